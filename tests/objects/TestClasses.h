#pragma once

#include <cstdint>

#include "kernel/text/ZKString.h"
#include "objects/plugin/ZKObject.h"

class ZKArgs;
class ZKDictionary;
class ZKValue;
class ZKFile;

// A concrete object class of the tests, registered as a plug-in class under "_object". Its level
// of the object record: x (64-bit float), count (signed 32-bit), the note (string), 4 reserved
// zero bytes; of the dictionary form: "X", "Count", "Note". Its instant property "Double" is
// twice its count; "Broken" fails. It owns its note, so that a missed delete chain shows as a
// leak.
class CTestPoint : public ZKObject {
    ZK_DECLARE_CONCRETE_CLASS(CTestPoint, "tstPnt")

public:
    // The code slot 0 returns for the argument "-fail", after taking its note.
    static constexpr int kInitFailure = -42;
    // The code of the instant property "Broken".
    static constexpr int kPropertyFailure = -43;

    double X() const { return fX; }
    int32_t Count() const { return fCount; }
    const ZKString& Note() const;

    // "-x:", "-count:" and "-note:" set the fields.
    int zkmInitWithArgs(const ZKArgs& args);
    int zkmInitFromFile(const ZKFile& file, unsigned int mode);
    int zkmWriteToFile(ZKFile& file) const;
    void zkmDelete();
    int zkmSetObjectProperties(const ZKDictionary& dictionary);
    int zkmGetObjectProperties(ZKDictionary* dictionary) const;
    int zkmGetInstantProperty(const ZKString& key, ZKValue* value) const;

    static int pluginMain(void* record);

private:
    double fX = 0;
    int32_t fCount = 0;
    ZKString* fNote = nullptr;
};

// The entry procedures of the stand-ins for the built-in classes "_shape", "_symbol" and
// "_syVect" that plug-in symbol classes derive from: abstract classes without operations of
// their own, registered as built-in classes.
int pluginMain_TestShape(void* record);
int pluginMain_TestSymbol(void* record);
int pluginMain_TestSymbolVect(void* record);
