/*
 * Defines three classes that tests drive through plug-in slots: an object with its own note and
 * inspector panel, a symbol that fills a rectangle, and a symbol that records its edits. Each
 * pluginMain passes ZKClassEntry the class names, a static class pointer and a function that ties
 * methods to slots. Inspector, command and edit calls leave what they received in static stores
 * for the tests to read. The call lists and the two script hooks are shared by all objects of a
 * class and are not reset here, so one test's leftovers reach the next unless it clears them.
 */
#include "tests/objects/TestClasses.h"

#include "graphics/drawing/ZGContext.h"
#include "kernel/containers/ZKArgs.h"
#include "kernel/files/ZKFile.h"
#include "kernel/files/ZKFileTyped.h"
#include "kernel/text/ZKStringForms.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValue.h"
#include "kernel/values/ZKValueHelpers.h"
#include "objects/draw/ZKDrawEvent.h"
#include "objects/plugin/ZKClassEntry.h"
#include "objects/plugin/ZKGUIDesc.h"
#include "objects/plugin/ZKHandler.h"

namespace {

ZKClass* sPointClass = nullptr;

void DeclarePointSlots(ZKClass* cls) {
    ZKDeclareSlot<kZKSlotInitWithArgs>(cls, &CTestPoint::zkmInitWithArgs);
    ZKDeclareSlot<kZKSlotInitFromFile>(cls, &CTestPoint::zkmInitFromFile);
    ZKDeclareSlot<kZKSlotWriteToFile>(cls, &CTestPoint::zkmWriteToFile);
    ZKDeclareSlot<kZKSlotDelete>(cls, &CTestPoint::zkmDelete);
    ZKDeclareSlot<kZKSlotSetObjectProperties>(cls, &CTestPoint::zkmSetObjectProperties);
    ZKDeclareSlot<kZKSlotGetObjectProperties>(cls, &CTestPoint::zkmGetObjectProperties);
    ZKDeclareSlot<kZKSlotGetInstantProperty>(cls, &CTestPoint::zkmGetInstantProperty);
    ZKDeclareSlot<kZKSlotExecute>(cls, &CTestPoint::zkmExecute);
    ZKDeclareSlot<kZKSlotInspector>(cls, &CTestPoint::zkmInspector);
}

ZKClass* sSymbolClass = nullptr;

// No delete slot is tied here: the class adds only a rectangle and an integer, both held by value.
void DeclareSymbolSlots(ZKClass* cls) {
    ZKDeclareSlot<kZKSlotInitWithArgs>(cls, &CTestSymbol::zkmInitWithArgs);
    ZKDeclareSlot<kZKSlotInitFromFile>(cls, &CTestSymbol::zkmInitFromFile);
    ZKDeclareSlot<kZKSlotWriteToFile>(cls, &CTestSymbol::zkmWriteToFile);
    ZKDeclareSlot<kZKSlotDraw>(cls, &CTestSymbol::zkmDraw);
    ZKDeclareSlot<kZKSlotGetNaturalBounds>(cls, &CTestSymbol::zkmGetNaturalBounds);
}

ZKClass* sEditSymbolClass = nullptr;

void DeclareEditSymbolSlots(ZKClass* cls) {
    ZKDeclareSlot<kZKSlotInitWithArgs>(cls, &CTestEditSymbol::zkmInitWithArgs);
    ZKDeclareSlot<kZKSlotInitFromFile>(cls, &CTestEditSymbol::zkmInitFromFile);
    ZKDeclareSlot<kZKSlotWriteToFile>(cls, &CTestEditSymbol::zkmWriteToFile);
    ZKDeclareSlot<kZKSlotDraw>(cls, &CTestEditSymbol::zkmDraw);
    ZKDeclareSlot<kZKSlotEdit>(cls, &CTestEditSymbol::zkmEdit);
    ZKDeclareSlot<kZKSlotGetNaturalBounds>(cls, &CTestEditSymbol::zkmGetNaturalBounds);
}

}  // namespace

// The fallback is static so that the returned reference outlives the call. It serves an object
// whose note is null, before an init slot has run or after zkmDelete.
const ZKString& CTestPoint::Note() const {
    static const ZKString sNoNote;
    return fNote != nullptr ? *fNote : sNoNote;
}

// Expects a fresh object: fNote is overwritten without deleting an earlier string.
int CTestPoint::zkmInitWithArgs(const ZKArgs& args) {
    strGetasFloat64(args.GetParam("-x:").c_str(), &fX, 0);
    strGetasSInt32(args.GetParam("-count:").c_str(), &fCount, 0);
    fNote = new ZKString(args.GetParam("-note:"));
    // Checked last, so a failed init leaves an object that already owns its note and still needs
    // zkmDelete.
    return args.IsParam("-fail") ? kInitFailure : 0;
}

// Reads in the exact order zkmWriteToFile writes. An error returns at once and keeps what was read
// before it, so a failure at the count leaves the new x in place.
int CTestPoint::zkmInitFromFile(const ZKFile& file, unsigned int) {
    if (fNote == nullptr) fNote = new ZKString();
    if (int err = ZKFileReadFloat64(file, &fX)) return err;
    if (int err = ZKFileReadSInt32(file, &fCount)) return err;
    if (int err = ZKFileReadZKString(file, fNote)) return err;
    return file.Skip(4);
}

int CTestPoint::zkmWriteToFile(ZKFile& file) const {
    if (int err = ZKFileWriteFloat64(file, fX)) return err;
    if (int err = ZKFileWriteSInt32(file, fCount)) return err;
    // Note() rather than *fNote, so an object without a note writes an empty string.
    if (int err = ZKFileWriteZKString(file, Note())) return err;
    return ZKFileWriteUInt32(file, 0);
}

// Resetting the pointer makes a second call harmless and lets Note() fall back to its empty
// string.
void CTestPoint::zkmDelete() {
    delete fNote;
    fNote = nullptr;
}

int CTestPoint::zkmSetObjectProperties(const ZKDictionary& dictionary) {
    ZKValueGetasFloat64(dictionary.GetValue("X"), &fX, false);
    ZKValueGetasSInt(dictionary.GetValue("Count"), &fCount, false);
    ZKValueGetasZKString(dictionary.GetValue("Note"), fNote);
    return 0;
}

int CTestPoint::zkmGetObjectProperties(ZKDictionary* dictionary) const {
    dictionary->SetValue("X", ZKValueSetasFloat64(fX));
    dictionary->SetValue("Count", ZKValueSetasSInt(fCount));
    return dictionary->SetValue("Note", ZKValueSetasZKString(Note()));
}

// An unknown key also returns 0 and leaves the value untouched, so the status alone does not tell
// whether the property exists. The 2LL widens before multiplying: a count of 2000000000 gives
// 4000000000, which a 32-bit product could not hold.
int CTestPoint::zkmGetInstantProperty(const ZKString& key, ZKValue* value) const {
    if (key == "Broken") return kPropertyFailure;
    if (key == "Double") ZKValueSetasSInt(value, 2LL * fCount);
    return 0;
}

// Entries hold plain object pointers that they do not own, so after an object is deleted its entry
// is good for the other fields only.
std::vector<CTestPoint::InspectorCall>& CTestPoint::InspectorCalls() {
    static std::vector<InspectorCall> calls;
    return calls;
}

std::function<void(ZKGUIDesc&, ZKGUIEvent&)> CTestPoint::sDuringInspector;

CTestPoint::Command& CTestPoint::LastCommand() {
    static Command command;
    return command;
}

// The store is static, so the old arguments are cleared first, and the new ones are copied as
// strings to outlast the call. With "-status:7" the command returns 7, after everything has been
// recorded.
int CTestPoint::zkmExecute(ZKHandler& handler, const ZKArgs& args) {
    Command& command = LastCommand();
    command.active = handler.IsActive();
    command.args.clear();
    for (const ZKString& arg : args) command.args.push_back(arg.str());
    handler.SetActionName("Test Command");
    int status = 0;
    strGetasSInt32(args.GetParam("-status:").c_str(), &status, 0);
    return status;
}

// A change of the slider to 3.5, sent with index 1 and count 3, sets x to 3.5 and the note to
// "1/3". A negative count refuses only through the return value: with -5 the call returns -5, yet
// x and the note have changed.
int CTestPoint::zkmInspector(ZKGUIDesc& description, ZKGUIEvent& event) {
    // Recorded first, with the fields copied, because the hook below may alter the event.
    InspectorCalls().push_back(
        {this, event.signal, event.controlID, event.objectIndex, event.objectCount, event.client});
    if (event.signal == kZKGUISignalOpen) description.SetValueAsFloat64(kSliderID, fX);
    if (event.signal == kZKGUISignalChange && event.controlID == kSliderID) {
        fX = description.GetValueAsFloat64(kSliderID);
        fNote->Assignf("%u/%u", event.objectIndex, event.objectCount);
    }
    event.actionName = "Move Test Point";
    // Runs after the action name is set, so the hook can replace it. The test is needed because
    // calling an empty std::function throws.
    if (sDuringInspector) sDuringInspector(description, event);
    return fCount < 0 ? fCount : 0;
}

ZKGUIDesc* CTestPoint::BuildInspectorGUIDesc() {
    auto* description = new ZKGUIDesc("-title:\"%s\" -multisel:1", "Test Point");
    description->NewController(
        "-id:%u -type:Slider -pos:(80;%d) -dim:(100;20) -range:(0;10) -prec:2", kSliderID, 10);
    // The label has identifier 0, so its events never match kSliderID in zkmInspector.
    description->NewController("-id:0 -type:StaticText -pos:(10;%d) -dim:(60;16) -title:\"%s\"", 10,
                               "Position");
    return description;
}

int CTestPoint::pluginMain(void* record) {
    return ZKClassEntry<CTestPoint, ZKObject>(
        record, &sPointClass, {"CTestPoint", "Tests", "Test Point"}, &DeclarePointSlots);
}

int CTestSymbol::zkmInitWithArgs(const ZKArgs& args) {
    strGetasZGRect(args.GetParam("-natural:").c_str(), &fNatural, ZGRect{0, 0, 1, 1});
    strGetasSInt32(args.GetParam("-drawfail:").c_str(), &fDrawStatus, 0);
    return 0;
}

int CTestSymbol::zkmInitFromFile(const ZKFile& file, unsigned int) {
    if (int err = ZKFileReadZGRect(file, &fNatural)) return err;
    if (int err = ZKFileReadSInt32(file, &fDrawStatus)) return err;
    return file.Skip(4);
}

int CTestSymbol::zkmWriteToFile(ZKFile& file) const {
    if (int err = ZKFileWriteZGRect(file, fNatural)) return err;
    if (int err = ZKFileWriteSInt32(file, fDrawStatus)) return err;
    return ZKFileWriteUInt32(file, 0);
}

// A non-zero status returns before anything is drawn. Otherwise the work is done on a copy of the
// context, so the caller's brush, pen and rotation stay as they were.
int CTestSymbol::zkmDraw(const ZGContext& ctx, const ZKDrawEvent& event) const {
    if (fDrawStatus != 0) return fDrawStatus;
    ZGContext body(ctx);
    event.SetupContextWithRecommendedBrushAndPen(&body);
    if (!body.brush.Appears()) body.brush.SetStyleSolid(kBodyColour);
    // Cleared after the setup call, which may have set a pen, so that only the fill is drawn.
    body.pen = ZGPen();
    event.SetupContextRotation(&body);
    body.DrawRect(event.rect);
    return 0;
}

ZGRect CTestSymbol::zkmGetNaturalBounds() const {
    return fNatural;
}

int CTestSymbol::pluginMain(void* record) {
    return ZKClassEntry<CTestSymbol, ZKObjectSymbol>(
        record, &sSymbolClass, {"CTestSymbol", "Tests", "Test Symbol"}, &DeclareSymbolSlots);
}

std::vector<CTestEditSymbol::EditCall>& CTestEditSymbol::EditCalls() {
    static std::vector<EditCall> calls;
    return calls;
}

std::function<void(CTestEditSymbol&, ZKEditEvent&)> CTestEditSymbol::sEditScript;

int CTestEditSymbol::zkmInitWithArgs(const ZKArgs& args) {
    strGetasZGRect(args.GetParam("-natural:").c_str(), &fNatural, ZGRect{0, 0, 1, 1});
    return 0;
}

// This level ends with the rectangle; unlike CTestSymbol it has no reserved bytes to skip, and
// zkmWriteToFile must stay in step.
int CTestEditSymbol::zkmInitFromFile(const ZKFile& file, unsigned int) {
    return ZKFileReadZGRect(file, &fNatural);
}

int CTestEditSymbol::zkmWriteToFile(ZKFile& file) const {
    return ZKFileWriteZGRect(file, fNatural);
}

int CTestEditSymbol::zkmDraw(const ZGContext& ctx, const ZKDrawEvent& event) const {
    ZGContext body(ctx);
    event.SetupContextWithRecommendedBrushAndPen(&body);
    if (!body.brush.Appears()) body.brush.SetStyleSolid(CTestSymbol::kBodyColour);
    body.pen = ZGPen();
    event.SetupContextRotation(&body);
    body.DrawRect(event.rect);
    return 0;
}

// The event is copied into the list before the script gets the original by reference, so the
// record shows the event as it came and the caller sees the script's answer.
int CTestEditSymbol::zkmEdit(const ZGAffineTransform& transform, ZKEditEvent& event) {
    EditCalls().push_back({this, event, transform});
    if (sEditScript) sEditScript(*this, event);
    return 0;
}

ZGRect CTestEditSymbol::zkmGetNaturalBounds() const {
    return fNatural;
}

int CTestEditSymbol::pluginMain(void* record) {
    return ZKClassEntry<CTestEditSymbol, ZKObjectSymbol>(
        record, &sEditSymbolClass, {"CTestEditSymbol", "Tests", "Test Edit Symbol"},
        &DeclareEditSymbolSlots);
}
