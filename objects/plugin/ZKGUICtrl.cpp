/*
 * Forwards the operations of one panel control to the host record behind fMirror, through this
 * image's controller table gZKGUICtrlWrap. Construction asks the table for the record, and the
 * later calls reach its entries through LowCall when they have a result or ZKMirrorCallVoid when
 * they have none. Kind, ID, flags, visibility, enabling and capabilities share one pair of
 * entries, getPrivateInfo and setPrivateInfo, and are told apart by the kZKGUIInfo numbers. No
 * control state is cached here, so a getter asks the host anew each time.
 */
#include "objects/plugin/ZKGUICtrl.h"

#include "objects/plugin/ZKMirrorCall.h"

namespace {

// The entry of this image's controller table called on the mirror, or the fallback.
template <class Entry, class Fallback, class... Args>
decltype(auto) LowCall(ZKGUICtrlMirror* mirror, Entry ZKGUICtrlTable::*field, Fallback&& fallback,
                       Args&&... args) {
    // The return type decltype(auto) passes a reference result on as a reference, which the text
    // getters need: they return const ZKString& and must not refer to a temporary copy.
    return ZKMirrorCall(gZKGUICtrlWrap, mirror, field, std::forward<Fallback>(fallback),
                        std::forward<Args>(args)...);
}

}  // namespace

// The argument list is opened and closed here because va_end has to run in the function that ran
// va_start; LowMakeMirror only reads it in between.
ZKGUICtrl::ZKGUICtrl(ZKGUIDesc* description, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    LowMakeMirror(description, fmt, args);
    va_end(args);
}

// Takes a list that the caller has already started, as ZKGUIDesc::NewController does. The caller
// keeps the duty to call va_end and must not read further arguments from the list afterwards.
ZKGUICtrl::ZKGUICtrl(ZKGUIDesc* description, const char* fmt, va_list args) {
    LowMakeMirror(description, fmt, args);
}

// Both constructors end here. Without a table, or without this entry in it, fMirror keeps its
// initial null and the object stays usable, answering with the defaults.
void ZKGUICtrl::LowMakeMirror(ZKGUIDesc* description, const char* fmt, va_list args) {
    if (gZKGUICtrlWrap != nullptr && gZKGUICtrlWrap->mirrorConstructor != nullptr) {
        fMirror = gZKGUICtrlWrap->mirrorConstructor(this, description, fmt, args);
    }
}

// Passes the object itself, not the record, and does so even when fMirror is null, so the entry is
// also called for a control that never got a record.
ZKGUICtrl::~ZKGUICtrl() {
    if (gZKGUICtrlWrap != nullptr && gZKGUICtrlWrap->mirrorDestructor != nullptr) {
        gZKGUICtrlWrap->mirrorDestructor(this);
    }
}

// The fallback 0 makes an absent record read as no kind, ID 0, no flags, hidden, disabled and
// without capabilities.
unsigned int ZKGUICtrl::LowInfo(unsigned int number) const {
    return LowCall(fMirror, &ZKGUICtrlTable::getPrivateInfo, 0u, number);
}

uint32_t ZKGUICtrl::CtrlType() const {
    return LowInfo(kZKGUIInfoKind);
}

unsigned int ZKGUICtrl::CtrlID() const {
    return LowInfo(kZKGUIInfoID);
}

// The table only replaces the whole flags word, so the word is read, changed and written back.
// With flags 0x2, setting mask 0x8 writes 0xA; clearing 0x2 from that writes 0x8.
void ZKGUICtrl::SetFlag(uint32_t mask, bool on) {
    if (fMirror == nullptr) return;
    const uint32_t flags = LowInfo(kZKGUIInfoFlags);
    ZKMirrorCallVoid(gZKGUICtrlWrap, fMirror, &ZKGUICtrlTable::setPrivateInfo, kZKGUIInfoFlags,
                     on ? flags | mask : flags & ~mask);
}

// The early return matters for mask 0: without a record the flags read 0, and (0 & 0) == 0 would
// answer true where an absent control has to answer false.
bool ZKGUICtrl::HasFlag(uint32_t mask) const {
    if (fMirror == nullptr) return false;
    const uint32_t flags = LowInfo(kZKGUIInfoFlags);
    // Comparing with the mask demands all its bits: flags 0x2 against mask 0x6 give 0x2, so the
    // answer is false.
    return (flags & mask) == mask;
}

// Visibility has its own information number and is not a bit of the flags word, so SetFlag cannot
// change it. The same holds for SetEnable.
void ZKGUICtrl::SetVisible(bool visible) {
    ZKMirrorCallVoid(gZKGUICtrlWrap, fMirror, &ZKGUICtrlTable::setPrivateInfo, kZKGUIInfoVisible,
                     visible ? 1u : 0u);
}

bool ZKGUICtrl::IsVisible() const {
    return LowInfo(kZKGUIInfoVisible) != 0;
}

void ZKGUICtrl::SetEnable(bool enabled) {
    ZKMirrorCallVoid(gZKGUICtrlWrap, fMirror, &ZKGUICtrlTable::setPrivateInfo, kZKGUIInfoEnabled,
                     enabled ? 1u : 0u);
}

bool ZKGUICtrl::IsEnable() const {
    return LowInfo(kZKGUIInfoEnabled) != 0;
}

// The five capability queries read numbers that are read only: they follow from the control's kind
// and have no setter here.
bool ZKGUICtrl::HasFeatureValue() const {
    return LowInfo(kZKGUIInfoHasValue) != 0;
}

bool ZKGUICtrl::HasFeatureRange() const {
    return LowInfo(kZKGUIInfoHasRange) != 0;
}

bool ZKGUICtrl::HasFeatureTitle() const {
    return LowInfo(kZKGUIInfoHasTitle) != 0;
}

bool ZKGUICtrl::HasFeatureItems() const {
    return LowInfo(kZKGUIInfoHasItems) != 0;
}

bool ZKGUICtrl::HasFeatureIcon() const {
    return LowInfo(kZKGUIInfoHasIcon) != 0;
}

void ZKGUICtrl::SetBounds(int x, int y, int width, int height) {
    ZKMirrorCallVoid(gZKGUICtrlWrap, fMirror, &ZKGUICtrlTable::setBounds, x, y, width, height);
}

// The four pointers go to the host unchanged. Without a record nothing is written to them, so
// callers should initialise their variables first.
void ZKGUICtrl::GetBounds(int* x, int* y, int* width, int* height) const {
    ZKMirrorCallVoid(gZKGUICtrlWrap, fMirror, &ZKGUICtrlTable::getBounds, x, y, width, height);
}

bool ZKGUICtrl::SetTitle(const ZKString& title) {
    return LowCall(fMirror, &ZKGUICtrlTable::setTitle, false, title);
}

// The fallback is the shared object kZKNullString rather than a literal, because the returned
// reference must outlive this call.
const ZKString& ZKGUICtrl::GetTitle() const {
    return LowCall(fMirror, &ZKGUICtrlTable::getTitle, kZKNullString);
}

bool ZKGUICtrl::SetRange(double minimum, double maximum) {
    return LowCall(fMirror, &ZKGUICtrlTable::setRange, false, minimum, maximum);
}

void ZKGUICtrl::GetRange(double* minimum, double* maximum) const {
    ZKMirrorCallVoid(gZKGUICtrlWrap, fMirror, &ZKGUICtrlTable::getRange, minimum, maximum);
}

bool ZKGUICtrl::SetXPMIcon(const char** icon) {
    return LowCall(fMirror, &ZKGUICtrlTable::setXPMIcon, false, icon);
}

const char** ZKGUICtrl::GetXPMIcon() const {
    return LowCall(fMirror, &ZKGUICtrlTable::getXPMIcon, nullptr);
}

bool ZKGUICtrl::SetMenuItemList(const ZKStringArray& items) {
    return LowCall(fMirror, &ZKGUICtrlTable::setMenuItemList, false, items);
}

// Splits the text, then uses the array overload. The temporary array lives until the end of the
// full expression, so it is still valid during the host call.
bool ZKGUICtrl::SetMenuItemList(const ZKString& items) {
    return SetMenuItemList(items.SplitToArray());
}

const ZKString& ZKGUICtrl::GetMenuItemAtIndex(unsigned int index) const {
    return LowCall(fMirror, &ZKGUICtrlTable::getMenuItemAtIndex, kZKNullString, index);
}

unsigned int ZKGUICtrl::GetMenuItemCount() const {
    return LowCall(fMirror, &ZKGUICtrlTable::getMenuItemCount, 0u);
}

bool ZKGUICtrl::SetMenuIndex(unsigned int index) {
    return LowCall(fMirror, &ZKGUICtrlTable::setMenuIndex, false, index);
}

// A result of 0 does not prove that an item is chosen, since an unreadable value, another kind and
// an absent record give 0 too.
unsigned int ZKGUICtrl::GetMenuIndex() const {
    return LowCall(fMirror, &ZKGUICtrlTable::getMenuIndex, 0u);
}

bool ZKGUICtrl::SetMenuItem(const ZKString& item) {
    return LowCall(fMirror, &ZKGUICtrlTable::setMenuItem, false, item);
}

const ZKString& ZKGUICtrl::GetMenuItem() const {
    return LowCall(fMirror, &ZKGUICtrlTable::getMenuItem, kZKNullString);
}

int ZKGUICtrl::GetValuePrecision() const {
    return LowCall(fMirror, &ZKGUICtrlTable::getValuePrecision, 0);
}

const ZKString& ZKGUICtrl::GetValueAsString() const {
    return LowCall(fMirror, &ZKGUICtrlTable::getValueAsString, kZKNullString);
}

bool ZKGUICtrl::GetValueAsBool() const {
    return LowCall(fMirror, &ZKGUICtrlTable::getValueAsBool, false);
}

int ZKGUICtrl::GetValueAsSInt() const {
    return LowCall(fMirror, &ZKGUICtrlTable::getValueAsSInt, 0);
}

unsigned int ZKGUICtrl::GetValueAsUInt() const {
    return LowCall(fMirror, &ZKGUICtrlTable::getValueAsUInt, 0u);
}

float ZKGUICtrl::GetValueAsFloat32() const {
    return LowCall(fMirror, &ZKGUICtrlTable::getValueAsFloat32, 0.0f);
}

double ZKGUICtrl::GetValueAsFloat64() const {
    return LowCall(fMirror, &ZKGUICtrlTable::getValueAsFloat64, 0.0);
}

double ZKGUICtrl::GetValueAsTimeHMS() const {
    return LowCall(fMirror, &ZKGUICtrlTable::getValueAsTimeHMS, 0.0);
}

// Black is the fallback here, so a control without a record cannot be told from one whose colour
// really is black.
ZGColor ZKGUICtrl::GetValueAsZGColor() const {
    return LowCall(fMirror, &ZKGUICtrlTable::getValueAsZGColor, kZGColorBlack);
}

bool ZKGUICtrl::SetValuePrecision(int precision) {
    return LowCall(fMirror, &ZKGUICtrlTable::setValuePrecision, false, precision);
}

// As in the other value setters, false is not necessarily an error: it also comes back when the
// value was already the same.
bool ZKGUICtrl::SetValueAsString(const ZKString& value) {
    return LowCall(fMirror, &ZKGUICtrlTable::setValueAsString, false, value);
}

bool ZKGUICtrl::SetValueAsBool(bool value) {
    return LowCall(fMirror, &ZKGUICtrlTable::setValueAsBool, false, value);
}

bool ZKGUICtrl::SetValueAsSInt(int value) {
    return LowCall(fMirror, &ZKGUICtrlTable::setValueAsSInt, false, value);
}

bool ZKGUICtrl::SetValueAsUInt(unsigned int value) {
    return LowCall(fMirror, &ZKGUICtrlTable::setValueAsUInt, false, value);
}

bool ZKGUICtrl::SetValueAsFloat32(float value) {
    return LowCall(fMirror, &ZKGUICtrlTable::setValueAsFloat32, false, value);
}

bool ZKGUICtrl::SetValueAsFloat64(double value) {
    return LowCall(fMirror, &ZKGUICtrlTable::setValueAsFloat64, false, value);
}

bool ZKGUICtrl::SetValueAsTimeHMS(double seconds) {
    return LowCall(fMirror, &ZKGUICtrlTable::setValueAsTimeHMS, false, seconds);
}

bool ZKGUICtrl::SetValueAsZGColor(ZGColor value) {
    return LowCall(fMirror, &ZKGUICtrlTable::setValueAsZGColor, false, value);
}

void ZKGUICtrl::Refresh() const {
    ZKMirrorCallVoid(gZKGUICtrlWrap, fMirror, &ZKGUICtrlTable::refresh);
}
