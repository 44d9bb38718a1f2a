#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kernel/text/ZKString.h"
#include "objects/plugin/ZKGUIEvent.h"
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
//
// Its inspector panel ("Test Point", shown for several objects too) holds a slider kSliderID over
// (0;10) with two decimals and a label. An open event shows x on the slider; a change event of the
// slider gives x its value and the note "index/count" of the event. Every call is recorded (InspectorCalls), names the change "Move Test
// Point", runs sDuringInspector when set, and returns the count when it is negative (a refusal),
// else 0.
//
// Its command records whether the handler is active and the arguments (LastCommand), names the
// change "Test Command" and returns the value of "-status:" (0 without).
class CTestPoint : public ZKObject {
    ZK_DECLARE_CONCRETE_CLASS(CTestPoint, "tstPnt")

public:
    // The code slot 0 returns for the argument "-fail", after taking its note.
    static constexpr int kInitFailure = -42;
    // The code of the instant property "Broken".
    static constexpr int kPropertyFailure = -43;
    // The slider of the inspector panel.
    static constexpr unsigned int kSliderID = 11;

    // One call of the inspector.
    struct InspectorCall {
        const CTestPoint* object;
        ZKGUISignal signal;
        uint32_t controlID;
        uint32_t objectIndex;
        uint32_t objectCount;
        ZKNSClientID client;
    };
    static std::vector<InspectorCall>& InspectorCalls();
    // Runs inside every inspector call, after it was recorded.
    static std::function<void(ZKGUIDesc&, ZKGUIEvent&)> sDuringInspector;

    // The last command performed.
    struct Command {
        bool active = false;
        std::vector<std::string> args;
    };
    static Command& LastCommand();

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
    int zkmExecute(ZKHandler& handler, const ZKArgs& args);
    int zkmInspector(ZKGUIDesc& description, ZKGUIEvent& event);

    static ZKGUIDesc* BuildInspectorGUIDesc();

    static int pluginMain(void* record);

private:
    double fX = 0;
    int32_t fCount = 0;
    ZKString* fNote = nullptr;
};

// Deletes the object through its class at the end of the scope.
struct ObjectGuard {
    explicit ObjectGuard(ZKObject* object) : object(object) {}
    ~ObjectGuard() { ZKClass::DeleteObject(object); }
    ObjectGuard(const ObjectGuard&) = delete;
    ObjectGuard& operator=(const ObjectGuard&) = delete;
    ZKObject* object;
};

// The entry procedures of the stand-ins for the built-in classes "_shape", "_symbol" and
// "_syVect" that plug-in symbol classes derive from: abstract classes without operations of
// their own, registered as built-in classes.
int pluginMain_TestShape(void* record);
int pluginMain_TestSymbol(void* record);
int pluginMain_TestSymbolVect(void* record);
