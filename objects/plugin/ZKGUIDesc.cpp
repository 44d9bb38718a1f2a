/*
 * Forwards panel operations to the host record behind fMirror, through this image's description
 * table gZKGUIDescWrap, and offers the operations of ZKGUICtrl by control ID. Panel calls such as
 * size, title, flags and dialogs go straight to the description table through LowCall or
 * ZKMirrorCallVoid. Per-control calls go through LowOnCtrl, which finds the control with
 * GetController and then runs the ZKGUICtrl method, which in turn uses the controller table. So a
 * per-control call can fall back at two points, when no control has the ID and when the control
 * found has no record, and both give the same default.
 */
#include "objects/plugin/ZKGUIDesc.h"

#include "kernel/system/ZKStatus.h"
#include "objects/plugin/ZKGUICtrl.h"
#include "objects/plugin/ZKMirrorCall.h"

namespace {

// The entry of this image's description table called on the mirror, or the fallback.
template <class Entry, class Fallback, class... Args>
decltype(auto) LowCall(ZKGUIDescMirror* mirror, Entry ZKGUIDescTable::*field, Fallback&& fallback,
                       Args&&... args) {
    // Works like the helper of the same name for controls, but on the description table. A
    // reference result stays a reference, as GetPanelTitle needs.
    return ZKMirrorCall(gZKGUIDescWrap, mirror, field, std::forward<Fallback>(fallback),
                        std::forward<Args>(args)...);
}

// The control operation on the first control with the ID, or the fallback (0 for operations
// without result) when there is none.
template <class Method, class Fallback, class... Args>
decltype(auto) LowOnCtrl(const ZKGUIDesc& description, unsigned int controlID, Method method,
                         Fallback&& fallback, Args&&... args) {
    // The lookup is repeated on each call. Code that does many operations on one control can call
    // GetController once and use the pointer while the control lives.
    ZKGUICtrl* control = description.GetController(controlID);
    using Result = decltype((control->*method)(std::forward<Args>(args)...));
    // The cast gives both return statements the same type, which decltype(auto) requires. It turns
    // nullptr into const char** for GetXPMIcon, keeps kZKNullString a const reference for the text
    // getters, and turns the 0 of operations without result into void, which makes the return
    // valid there.
    if (control == nullptr) return static_cast<Result>(std::forward<Fallback>(fallback));
    // This is the only place where the arguments are really forwarded; the same expression in the
    // decltype above is never evaluated, so nothing is consumed twice.
    return (control->*method)(std::forward<Args>(args)...);
}

}  // namespace

// The table entry takes a format and an argument list, so a panel with defaults passes a null
// format and an empty list. The list was never started with va_start, so it needs no va_end and
// holds nothing to read.
ZKGUIDesc::ZKGUIDesc() {
    va_list none{};
    LowMakeMirror(nullptr, none);
}

ZKGUIDesc::ZKGUIDesc(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    LowMakeMirror(fmt, args);
    va_end(args);
}

// When the table or its entry is absent, fMirror stays null. NewController then makes no controls,
// and the other operations give their defaults.
void ZKGUIDesc::LowMakeMirror(const char* fmt, va_list args) {
    if (gZKGUIDescWrap != nullptr && gZKGUIDescWrap->mirrorConstructor != nullptr) {
        fMirror = gZKGUIDescWrap->mirrorConstructor(this, fmt, args);
    }
}

// This class keeps no list of its controls, so their destruction is left to the host entry.
// Pointers from NewController or GetController must not be used after this.
ZKGUIDesc::~ZKGUIDesc() {
    if (gZKGUIDescWrap != nullptr && gZKGUIDescWrap->mirrorDestructor != nullptr) {
        gZKGUIDescWrap->mirrorDestructor(this);
    }
}

unsigned int ZKGUIDesc::DescID() const {
    return LowCall(fMirror, &ZKGUIDescTable::getPrivateInfo, 0u, kZKGUIInfoID);
}

// The null check keeps mask 0 from answering true on a panel without record, where the flags would
// read 0.
bool ZKGUIDesc::IsDescFlag(uint32_t mask) const {
    if (fMirror == nullptr) return false;
    const uint32_t flags = LowCall(fMirror, &ZKGUIDescTable::getPrivateInfo, 0u, kZKGUIInfoFlags);
    return (flags & mask) == mask;
}

// Reads the whole word and writes it back, so that the other bits survive. Turning idling on for a
// default panel makes 0x3000 into 0x3100, and turning it off again gives 0x3000.
void ZKGUIDesc::LowSetFlags(uint32_t mask, bool on) {
    if (fMirror == nullptr) return;
    const uint32_t flags = LowCall(fMirror, &ZKGUIDescTable::getPrivateInfo, 0u, kZKGUIInfoFlags);
    ZKMirrorCallVoid(gZKGUIDescWrap, fMirror, &ZKGUIDescTable::setPrivateInfo, kZKGUIInfoFlags,
                     on ? flags | mask : flags & ~mask);
}

void ZKGUIDesc::SetPanelSize(int width, int height) {
    ZKMirrorCallVoid(gZKGUIDescWrap, fMirror, &ZKGUIDescTable::setPanelSize, width, height);
}

// Without a record the two variables keep what the caller had in them.
void ZKGUIDesc::GetPanelSize(int* width, int* height) const {
    ZKMirrorCallVoid(gZKGUIDescWrap, fMirror, &ZKGUIDescTable::getPanelSize, width, height);
}

void ZKGUIDesc::SetPanelTitle(const ZKString& title) {
    ZKMirrorCallVoid(gZKGUIDescWrap, fMirror, &ZKGUIDescTable::setPanelTitle, title);
}

const ZKString& ZKGUIDesc::GetPanelTitle() const {
    return LowCall(fMirror, &ZKGUIDescTable::getPanelTitle, kZKNullString);
}

void ZKGUIDesc::SetIdling(bool on) {
    LowSetFlags(kZKGUIPanelIdle, on);
}

bool ZKGUIDesc::IsIdling() const {
    return IsDescFlag(kZKGUIPanelIdle);
}

void ZKGUIDesc::SetYielding(bool on) {
    LowSetFlags(kZKGUIPanelYield, on);
}

bool ZKGUIDesc::IsYielding() const {
    return IsDescFlag(kZKGUIPanelYield);
}

// Construction and adding are two steps, since a new control is not yet in the description.
// Ownership passes to the panel only when AddController returns 0, so the returned pointer is for
// use, not for deletion.
ZKGUICtrl* ZKGUIDesc::NewController(const char* fmt, ...) {
    // Checked before anything is allocated: a panel without record could not take the control.
    if (fMirror == nullptr) return nullptr;
    va_list args;
    va_start(args, fmt);
    // Picks the constructor with the va_list parameter, because an exact match is preferred to the
    // variadic one. The description text is consumed during construction, so the list can be
    // closed before the control is added.
    auto* control = new ZKGUICtrl(this, fmt, args);
    va_end(args);
    // Any result other than 0 means that the panel refused the control, for example because the
    // control got no record of its own.
    if (AddController(control) == 0) return control;
    // Not taken: nobody would ever free it.
    delete control;
    return nullptr;
}

// On failure the caller still owns the control and has to delete it, as NewController does.
int ZKGUIDesc::AddController(ZKGUICtrl* control) {
    return LowCall(fMirror, &ZKGUIDescTable::addController, kZKErrGeneric, control);
}

// Shared by all the per-control operations below. It is const but returns a control that can be
// changed, which lets LowOnCtrl work on a const description for getters and setters alike.
ZKGUICtrl* ZKGUIDesc::GetController(unsigned int controlID) const {
    return LowCall(fMirror, &ZKGUIDescTable::getController, nullptr, controlID);
}

unsigned int ZKGUIDesc::GetControllerCount() const {
    return LowCall(fMirror, &ZKGUIDescTable::getControllerCount, 0u);
}

// Check the returned status before reading *result: without a record the call fails with
// kZKErrGeneric and leaves *result as it was. The status tells whether the dialog ran, while
// *result carries the code that ended it.
int ZKGUIDesc::OpenModalDialog(ZKGUICallback callback, ZKObject* object, int* result) {
    return LowCall(fMirror, &ZKGUIDescTable::openModalDialog, kZKErrGeneric, callback, object,
                   result);
}

int ZKGUIDesc::CloseDialog(int code) {
    return LowCall(fMirror, &ZKGUIDescTable::closeDialog, kZKErrGeneric, code);
}

// The result 0 stands both for a missing control and for one without kind; GetController tells the
// two apart.
uint32_t ZKGUIDesc::CtrlType(unsigned int controlID) const {
    return LowOnCtrl(*this, controlID, &ZKGUICtrl::CtrlType, 0u);
}

void ZKGUIDesc::SetFlag(unsigned int controlID, uint32_t mask, bool on) {
    LowOnCtrl(*this, controlID, &ZKGUICtrl::SetFlag, 0, mask, on);
}

// Mask 0 gives true for a control with a record but false when no control has the ID.
bool ZKGUIDesc::HasFlag(unsigned int controlID, uint32_t mask) const {
    return LowOnCtrl(*this, controlID, &ZKGUICtrl::HasFlag, false, mask);
}

void ZKGUIDesc::SetBounds(unsigned int controlID, int x, int y, int width, int height) {
    LowOnCtrl(*this, controlID, &ZKGUICtrl::SetBounds, 0, x, y, width, height);
}

// When the ID finds no control the pointers are not touched, so one set of variables reused for
// several IDs would still hold the bounds of the control before.
void ZKGUIDesc::GetBounds(unsigned int controlID, int* x, int* y, int* width, int* height) const {
    LowOnCtrl(*this, controlID, &ZKGUICtrl::GetBounds, 0, x, y, width, height);
}

void ZKGUIDesc::SetVisible(unsigned int controlID, bool visible) {
    LowOnCtrl(*this, controlID, &ZKGUICtrl::SetVisible, 0, visible);
}

// False means hidden or not found. The same goes for IsEnable, where it means disabled or not
// found.
bool ZKGUIDesc::IsVisible(unsigned int controlID) const {
    return LowOnCtrl(*this, controlID, &ZKGUICtrl::IsVisible, false);
}

void ZKGUIDesc::SetEnable(unsigned int controlID, bool enabled) {
    LowOnCtrl(*this, controlID, &ZKGUICtrl::SetEnable, 0, enabled);
}

bool ZKGUIDesc::IsEnable(unsigned int controlID) const {
    return LowOnCtrl(*this, controlID, &ZKGUICtrl::IsEnable, false);
}

bool ZKGUIDesc::HasFeatureTitle(unsigned int controlID) const {
    return LowOnCtrl(*this, controlID, &ZKGUICtrl::HasFeatureTitle, false);
}

bool ZKGUIDesc::SetTitle(unsigned int controlID, const ZKString& title) {
    return LowOnCtrl(*this, controlID, &ZKGUICtrl::SetTitle, false, title);
}

// The reference passes through LowOnCtrl without a copy of the text, and refers to the shared null
// string when the control is missing.
const ZKString& ZKGUIDesc::GetTitle(unsigned int controlID) const {
    return LowOnCtrl(*this, controlID, &ZKGUICtrl::GetTitle, kZKNullString);
}

bool ZKGUIDesc::HasFeatureItems(unsigned int controlID) const {
    return LowOnCtrl(*this, controlID, &ZKGUICtrl::HasFeatureItems, false);
}

bool ZKGUIDesc::SetMenuItemList(unsigned int controlID, const ZKStringArray& items) {
    using Method = bool (ZKGUICtrl::*)(const ZKStringArray&);
    // SetMenuItemList is overloaded, so its bare name would not tell the template which method to
    // take; the cast selects the one for an array.
    return LowOnCtrl(*this, controlID, static_cast<Method>(&ZKGUICtrl::SetMenuItemList), false,
                     items);
}

bool ZKGUIDesc::SetMenuItemList(unsigned int controlID, const ZKString& items) {
    using Method = bool (ZKGUICtrl::*)(const ZKString&);
    // The cast selects the overload for a text, which splits it into items and then calls the
    // array one.
    return LowOnCtrl(*this, controlID, static_cast<Method>(&ZKGUICtrl::SetMenuItemList), false,
                     items);
}

// The null string comes back both for an index beyond the items and for an unknown control;
// compare the index with GetMenuItemCount to tell them apart.
const ZKString& ZKGUIDesc::GetMenuItemAtIndex(unsigned int controlID, unsigned int index) const {
    return LowOnCtrl(*this, controlID, &ZKGUICtrl::GetMenuItemAtIndex, kZKNullString, index);
}

unsigned int ZKGUIDesc::GetMenuItemCount(unsigned int controlID) const {
    return LowOnCtrl(*this, controlID, &ZKGUICtrl::GetMenuItemCount, 0u);
}

bool ZKGUIDesc::SetMenuIndex(unsigned int controlID, unsigned int index) {
    return LowOnCtrl(*this, controlID, &ZKGUICtrl::SetMenuIndex, false, index);
}

unsigned int ZKGUIDesc::GetMenuIndex(unsigned int controlID) const {
    return LowOnCtrl(*this, controlID, &ZKGUICtrl::GetMenuIndex, 0u);
}

bool ZKGUIDesc::SetMenuItem(unsigned int controlID, const ZKString& item) {
    return LowOnCtrl(*this, controlID, &ZKGUICtrl::SetMenuItem, false, item);
}

// Safer than GetMenuIndex for asking whether something is chosen, because no choice gives the null
// string and not an index of 0.
const ZKString& ZKGUIDesc::GetMenuItem(unsigned int controlID) const {
    return LowOnCtrl(*this, controlID, &ZKGUICtrl::GetMenuItem, kZKNullString);
}

bool ZKGUIDesc::HasFeatureIcon(unsigned int controlID) const {
    return LowOnCtrl(*this, controlID, &ZKGUICtrl::HasFeatureIcon, false);
}

// Only the pointer is handed on, so the XPM lines must stay alive as long as the control may use
// them.
bool ZKGUIDesc::SetXPMIcon(unsigned int controlID, const char** icon) {
    return LowOnCtrl(*this, controlID, &ZKGUICtrl::SetXPMIcon, false, icon);
}

const char** ZKGUIDesc::GetXPMIcon(unsigned int controlID) const {
    return LowOnCtrl(*this, controlID, &ZKGUICtrl::GetXPMIcon, nullptr);
}

bool ZKGUIDesc::HasFeatureRange(unsigned int controlID) const {
    return LowOnCtrl(*this, controlID, &ZKGUICtrl::HasFeatureRange, false);
}

bool ZKGUIDesc::SetRange(unsigned int controlID, double minimum, double maximum) {
    return LowOnCtrl(*this, controlID, &ZKGUICtrl::SetRange, false, minimum, maximum);
}

// As with GetBounds, the limits are left untouched when no control is found.
void ZKGUIDesc::GetRange(unsigned int controlID, double* minimum, double* maximum) const {
    LowOnCtrl(*this, controlID, &ZKGUICtrl::GetRange, 0, minimum, maximum);
}

bool ZKGUIDesc::HasFeatureValue(unsigned int controlID) const {
    return LowOnCtrl(*this, controlID, &ZKGUICtrl::HasFeatureValue, false);
}

// The fallback 0 is also a valid precision, so it does not show that the control is missing.
int ZKGUIDesc::GetValuePrecision(unsigned int controlID) const {
    return LowOnCtrl(*this, controlID, &ZKGUICtrl::GetValuePrecision, 0);
}

const ZKString& ZKGUIDesc::GetValueAsString(unsigned int controlID) const {
    return LowOnCtrl(*this, controlID, &ZKGUICtrl::GetValueAsString, kZKNullString);
}

// The typed getters read the same stored text, each in its own type. A missing control and
// unreadable text therefore give the same result, here false.
bool ZKGUIDesc::GetValueAsBool(unsigned int controlID) const {
    return LowOnCtrl(*this, controlID, &ZKGUICtrl::GetValueAsBool, false);
}

int ZKGUIDesc::GetValueAsSInt(unsigned int controlID) const {
    return LowOnCtrl(*this, controlID, &ZKGUICtrl::GetValueAsSInt, 0);
}

unsigned int ZKGUIDesc::GetValueAsUInt(unsigned int controlID) const {
    return LowOnCtrl(*this, controlID, &ZKGUICtrl::GetValueAsUInt, 0u);
}

float ZKGUIDesc::GetValueAsFloat32(unsigned int controlID) const {
    return LowOnCtrl(*this, controlID, &ZKGUICtrl::GetValueAsFloat32, 0.0f);
}

double ZKGUIDesc::GetValueAsFloat64(unsigned int controlID) const {
    return LowOnCtrl(*this, controlID, &ZKGUICtrl::GetValueAsFloat64, 0.0);
}

double ZKGUIDesc::GetValueAsTimeHMS(unsigned int controlID) const {
    return LowOnCtrl(*this, controlID, &ZKGUICtrl::GetValueAsTimeHMS, 0.0);
}

// The fallback is opaque black, the same colour that unreadable text gives.
ZGColor ZKGUIDesc::GetValueAsZGColor(unsigned int controlID) const {
    return LowOnCtrl(*this, controlID, &ZKGUICtrl::GetValueAsZGColor, kZGColorBlack);
}

bool ZKGUIDesc::SetValuePrecision(unsigned int controlID, int precision) {
    return LowOnCtrl(*this, controlID, &ZKGUICtrl::SetValuePrecision, false, precision);
}

// The value setters below share this pattern: false can mean an unknown ID, a kind without value
// or a value that did not change, so it should not be treated as a failure by itself.
bool ZKGUIDesc::SetValueAsString(unsigned int controlID, const ZKString& value) {
    return LowOnCtrl(*this, controlID, &ZKGUICtrl::SetValueAsString, false, value);
}

bool ZKGUIDesc::SetValueAsBool(unsigned int controlID, bool value) {
    return LowOnCtrl(*this, controlID, &ZKGUICtrl::SetValueAsBool, false, value);
}

bool ZKGUIDesc::SetValueAsSInt(unsigned int controlID, int value) {
    return LowOnCtrl(*this, controlID, &ZKGUICtrl::SetValueAsSInt, false, value);
}

bool ZKGUIDesc::SetValueAsUInt(unsigned int controlID, unsigned int value) {
    return LowOnCtrl(*this, controlID, &ZKGUICtrl::SetValueAsUInt, false, value);
}

bool ZKGUIDesc::SetValueAsFloat32(unsigned int controlID, float value) {
    return LowOnCtrl(*this, controlID, &ZKGUICtrl::SetValueAsFloat32, false, value);
}

bool ZKGUIDesc::SetValueAsFloat64(unsigned int controlID, double value) {
    return LowOnCtrl(*this, controlID, &ZKGUICtrl::SetValueAsFloat64, false, value);
}

// Takes seconds as a real number; how many decimals the stored text keeps depends on the control's
// precision, so set that first.
bool ZKGUIDesc::SetValueAsTimeHMS(unsigned int controlID, double seconds) {
    return LowOnCtrl(*this, controlID, &ZKGUICtrl::SetValueAsTimeHMS, false, seconds);
}

bool ZKGUIDesc::SetValueAsZGColor(unsigned int controlID, ZGColor value) {
    return LowOnCtrl(*this, controlID, &ZKGUICtrl::SetValueAsZGColor, false, value);
}

// Needed after direct changes to the record that should show at once; the value setters already
// refresh the native control themselves.
void ZKGUIDesc::Refresh(unsigned int controlID) const {
    LowOnCtrl(*this, controlID, &ZKGUICtrl::Refresh, 0);
}
