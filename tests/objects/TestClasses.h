#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "graphics/geometry/ZGColor.h"
#include "graphics/geometry/ZGRect.h"
#include "kernel/text/ZKString.h"
#include "graphics/geometry/ZGAffineTransform.h"
#include "objects/plugin/ZKEditEvent.h"
#include "objects/plugin/ZKGUIEvent.h"
#include "objects/plugin/ZKObject.h"
#include "objects/shapes/ZKObjectSymbol.h"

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
// slider gives x its value and the note "index/count" of the event. Every call is recorded
// (InspectorCalls), names the change "Move Test Point", runs sDuringInspector when set, and returns
// the count when it is negative (a refusal), else 0.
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

// A concrete symbol of the tests ("tstSymb", a plug-in class under "_symbol"). Its draw slot
// fills the event's rectangle, turned with the event, with the recommended brush when that
// appears and in kBodyColour otherwise; "-drawfail:N" makes it return N instead. "-natural:"
// sets its natural bounds (slot 13). Its level of the object record: the natural bounds (four
// 64-bit floats), the draw status (signed 32-bit), 4 reserved zero bytes.
class CTestSymbol : public ZKObjectSymbol {
    ZK_DECLARE_CONCRETE_CLASS(CTestSymbol, "tstSymb")

public:
    static constexpr ZGColor kBodyColour{255, 128, 0, 255};

    int zkmInitWithArgs(const ZKArgs& args);
    int zkmInitFromFile(const ZKFile& file, unsigned int mode);
    int zkmWriteToFile(ZKFile& file) const;
    int zkmDraw(const ZGContext& ctx, const ZKDrawEvent& event) const;
    ZGRect zkmGetNaturalBounds() const;

    static int pluginMain(void* record);

private:
    ZGRect fNatural;
    int32_t fDrawStatus = 0;
};

// A symbol that edits itself ("tstEdSy", a plug-in class under "_symbol", so its class has the
// own-edit flag). Its edit slot records every call (EditCalls: the event as it came and the
// transform) and then runs sEditScript when set, which may answer in the event, mark it modified
// or change the natural bounds; it returns 0. "-natural:" sets its natural bounds (slot 13,
// (0;0;1;1) without). Its level of the object record: the natural bounds (four 64-bit floats).
class CTestEditSymbol : public ZKObjectSymbol {
    ZK_DECLARE_CONCRETE_CLASS(CTestEditSymbol, "tstEdSy")

public:
    struct EditCall {
        const CTestEditSymbol* object;
        ZKEditEvent event;
        ZGAffineTransform transform;
    };
    static std::vector<EditCall>& EditCalls();
    static std::function<void(CTestEditSymbol&, ZKEditEvent&)> sEditScript;

    void SetNaturalBounds(const ZGRect& bounds) { fNatural = bounds; }

    int zkmInitWithArgs(const ZKArgs& args);
    int zkmInitFromFile(const ZKFile& file, unsigned int mode);
    int zkmWriteToFile(ZKFile& file) const;
    int zkmDraw(const ZGContext& ctx, const ZKDrawEvent& event) const;
    int zkmEdit(const ZGAffineTransform& transform, ZKEditEvent& event);
    ZGRect zkmGetNaturalBounds() const;

    static int pluginMain(void* record);

private:
    ZGRect fNatural;
};
