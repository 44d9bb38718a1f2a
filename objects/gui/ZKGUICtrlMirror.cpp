/*
 * Keeps the state of one panel control and pushes it to a native widget once one is bound. Typed
 * setters turn their value into text and pass through SetValueAsString, while typed getters parse
 * that text again on each call. Setters for parts that depend on the kind first ask the kind
 * table, then store, then call Refresh. The number setters also record a form, by which
 * ReadEnteredText later judges what a user typed; that method only converts, and storing the
 * result is left to its caller.
 */
#include "objects/gui/ZKGUICtrlMirror.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "kernel/system/ZKStatus.h"
#include "kernel/text/ZKStringForms.h"
#include "objects/gui/ZKGUIDescMirror.h"
#include "objects/gui/ZKGUITools.h"
#include "objects/plugin/ZKGUIConstants.h"
#include "objects/plugin/ZKGUICtrl.h"
#include "objects/plugin/ZKGUIDesc.h"

namespace {

// The range of value precisions: −1 ("%lf") to 16 decimals.
constexpr int kPrecisionMin = -1;
constexpr int kPrecisionMax = 16;

// The value text read with a text-form reader; the fallback when it cannot be read.
template <class T>
T LowRead(bool (*reader)(const char*, T*, T), const ZKString& text, T fallback) {
    // The reader's success flag is dropped, so a caller cannot tell a stored 0 from unreadable
    // text. GetMenuItem needs that difference and calls its reader directly.
    T value = fallback;
    reader(text.c_str(), &value, fallback);
    return value;
}

}  // namespace

ZKGUICtrlMirror::ZKGUICtrlMirror(ZKGUICtrl* owner, ZKGUIDescMirror* panel, const char* fmt,
                                 va_list args)
    : fOwner(owner), fPanel(panel) {
    ZKString text;
    // A refused text (already logged) leaves a control without kind rather than one built from
    // half a description.
    if (ZKGUIFormatDescriptionv(&text, fmt, args) == 0) {
        ZKGUIReadControlDescription(text, &fFields);
    }
}

ZKGUICtrlMirror* ZKGUICtrlMirror::KerMirrorConstructor(ZKGUICtrl* control, ZKGUIDesc* description,
                                                       const char* fmt, va_list args) {
    if (control == nullptr) return nullptr;
    ZKGUIDescMirror* panel = description != nullptr ? description->Mirror() : nullptr;
    // The control's pointer is the one through which KerMirrorDestructor later deletes the record.
    control->fMirror = new ZKGUICtrlMirror(control, panel, fmt, args);
    return control->fMirror;
}

void ZKGUICtrlMirror::KerMirrorDestructor(ZKGUICtrl* control) {
    if (control == nullptr) return;
    delete control->fMirror;
    // Clearing the pointer makes a second call harmless, since deleting null does nothing.
    control->fMirror = nullptr;
}

bool ZKGUICtrlMirror::HasCapability(bool ZKGUIKindInfo::*capability) const {
    // A kind the table does not know gives null and so no capability, which makes the setters that
    // ask for one refuse.
    const ZKGUIKindInfo* kind = ZKGUIFindKindByCode(Kind());
    return kind != nullptr && kind->*capability;
}

unsigned int ZKGUICtrlMirror::GetPrivateInfo(unsigned int number) const {
    switch (number) {
        case kZKGUIInfoKind:
            return Kind();
        case kZKGUIInfoID:
            return ControlID();
        case kZKGUIInfoFlags:
            return fFlags;
        case kZKGUIInfoVisible:
            return IsVisible() ? 1 : 0;
        case kZKGUIInfoEnabled:
            return IsEnabled() ? 1 : 0;
        case kZKGUIInfoHasValue:
            return HasValue() ? 1 : 0;
        case kZKGUIInfoHasRange:
            return HasRange() ? 1 : 0;
        case kZKGUIInfoHasTitle:
            return HasTitle() ? 1 : 0;
        case kZKGUIInfoHasItems:
            return HasItems() ? 1 : 0;
        case kZKGUIInfoHasIcon:
            return HasIcon() ? 1 : 0;
        default:
            return 0;
    }
}

void ZKGUICtrlMirror::SetPrivateInfo(unsigned int number, unsigned int value) {
    switch (number) {
        case kZKGUIInfoFlags:
            if (value == fFlags) return;
            fFlags = value;
            break;
        case kZKGUIInfoVisible:
            // The number is reduced to true or false before comparing, so 2 for a control already
            // visible is no change and causes no refresh.
            if ((value != 0) == fFields.visible) return;
            fFields.visible = value != 0;
            break;
        case kZKGUIInfoEnabled:
            if ((value != 0) == fFields.enabled) return;
            fFields.enabled = value != 0;
            break;
        default:
            return;
    }
    // Reached only after a real change; equal values and other numbers have returned above.
    Refresh();
}

void ZKGUICtrlMirror::SetFlag(uint32_t mask, bool on) {
    // With flags 0x5, clearing mask 0x4 gives 0x1 and refreshes; setting 0x4 gives 0x5 again,
    // which SetPrivateInfo drops as unchanged.
    SetPrivateInfo(kZKGUIInfoFlags, on ? fFlags | mask : fFlags & ~mask);
}

void ZKGUICtrlMirror::SetVisible(bool visible) {
    SetPrivateInfo(kZKGUIInfoVisible, visible ? 1 : 0);
}

void ZKGUICtrlMirror::SetEnable(bool enabled) {
    SetPrivateInfo(kZKGUIInfoEnabled, enabled ? 1 : 0);
}

void ZKGUICtrlMirror::SetBounds(int x, int y, int width, int height) {
    // Clamping comes before the comparison, so a width of -5 for a control of width 0 counts as
    // unchanged.
    width = std::max(width, 0);
    height = std::max(height, 0);
    // The kept values may have fractions. Comparing them rounded lets a caller write back what
    // GetBounds returned without losing them: an x of 10.4 reads as 10, and setting 10 leaves
    // 10.4. Once one of the four differs, all are replaced by whole numbers.
    if (x == ZKGUIRoundPixels(fFields.x) && y == ZKGUIRoundPixels(fFields.y) &&
        width == ZKGUIRoundPixels(fFields.width) && height == ZKGUIRoundPixels(fFields.height)) {
        return;
    }
    fFields.x = x;
    fFields.y = y;
    fFields.width = width;
    fFields.height = height;
    Refresh();
}

void ZKGUICtrlMirror::GetBounds(int* x, int* y, int* width, int* height) const {
    if (x != nullptr) *x = ZKGUIRoundPixels(fFields.x);
    if (y != nullptr) *y = ZKGUIRoundPixels(fFields.y);
    if (width != nullptr) *width = ZKGUIRoundPixels(fFields.width);
    if (height != nullptr) *height = ZKGUIRoundPixels(fFields.height);
}

bool ZKGUICtrlMirror::SetTitle(const ZKString& title) {
    if (!HasTitle() || title == fFields.title) return false;
    fFields.title = title;
    // The value is written directly rather than through SetValueAsString, which would refresh a
    // second time.
    if (HasFeatureSameTitleAndValue()) fFields.value = title;
    Refresh();
    return true;
}

bool ZKGUICtrlMirror::SetRange(double minimum, double maximum) {
    if (!HasRange() || (minimum == fFields.rangeMin && maximum == fFields.rangeMax)) return false;
    // The value is not adjusted and may lie outside the new range.
    fFields.rangeMin = minimum;
    fFields.rangeMax = maximum;
    Refresh();
    return true;
}

void ZKGUICtrlMirror::GetRange(double* minimum, double* maximum) const {
    if (minimum != nullptr) *minimum = fFields.rangeMin;
    if (maximum != nullptr) *maximum = fFields.rangeMax;
}

bool ZKGUICtrlMirror::SetXPMIcon(const char** icon) {
    if (!HasIcon()) return false;
    // Only the pointer is stored, so the lines must stay alive while the record can still hand
    // them out.
    fIcon = icon;
    Refresh();
    return true;
}

bool ZKGUICtrlMirror::SetMenuItemList(const ZKStringArray& items) {
    if (!HasItems()) return false;
    // The chosen index stays as it is: with index 4 kept and a new list of three items,
    // GetMenuItem returns the null string.
    fMenuItems = items;
    Refresh();
    return true;
}

const ZKString& ZKGUICtrlMirror::GetMenuItemAtIndex(unsigned int index) const {
    return index < fMenuItems.size() ? fMenuItems[index] : kZKNullString;
}

bool ZKGUICtrlMirror::SetMenuIndex(unsigned int index) {
    // The index is not checked against the list, and false can also mean that it was already the
    // value.
    return HasItems() && SetValueAsUInt(index);
}

unsigned int ZKGUICtrlMirror::GetMenuIndex() const {
    return HasItems() ? GetValueAsUInt() : 0;
}

bool ZKGUICtrlMirror::SetMenuItem(const ZKString& item) {
    unsigned int index = 0;
    if (!HasItems() || !fMenuItems.Find(item, &index)) return false;
    // The result is ignored because choosing the item that is already chosen still counts as
    // success.
    SetValueAsUInt(index);
    return true;
}

const ZKString& ZKGUICtrlMirror::GetMenuItem() const {
    unsigned int index = 0;
    // A value that reads as no index ("-1": nothing chosen) names no item, not the first one.
    if (!HasItems() || !strGetasUInt32(fFields.value.c_str(), &index, 0)) return kZKNullString;
    return GetMenuItemAtIndex(index);
}

bool ZKGUICtrlMirror::GetValueAsBool() const {
    return LowRead(&strGetasBool, fFields.value, false);
}

int ZKGUICtrlMirror::GetValueAsSInt() const {
    return LowRead(&strGetasSInt32, fFields.value, 0);
}

unsigned int ZKGUICtrlMirror::GetValueAsUInt() const {
    return LowRead(&strGetasUInt32, fFields.value, 0u);
}

float ZKGUICtrlMirror::GetValueAsFloat32() const {
    return LowRead(&strGetasFloat32, fFields.value, 0.0f);
}

double ZKGUICtrlMirror::GetValueAsFloat64() const {
    return LowRead(&strGetasFloat64, fFields.value, 0.0);
}

double ZKGUICtrlMirror::GetValueAsTimeHMS() const {
    return LowRead(&strGetasTimeHMS, fFields.value, 0.0);
}

ZGColor ZKGUICtrlMirror::GetValueAsZGColor() const {
    return LowRead(&strGetasZGColor, fFields.value, kZGColorBlack);
}

bool ZKGUICtrlMirror::SetValuePrecision(int precision) {
    if (!HasValue()) return false;
    // A precision of 20 becomes 16 and -5 becomes -1. The stored text is not written anew; the new
    // precision takes effect with the next real or time setter.
    fFields.precision = std::clamp(precision, kPrecisionMin, kPrecisionMax);
    Refresh();
    return true;
}

bool ZKGUICtrlMirror::SetValueAsString(const ZKString& value) {
    if (!HasValue()) return false;
    const bool changed = value != fFields.value;
    if (changed) {
        fFields.value = value;
        if (HasFeatureSameTitleAndValue()) fFields.title = value;
    }
    // Refreshing even without a change puts the record's text back into a widget that shows
    // something else.
    Refresh();
    return changed;
}

bool ZKGUICtrlMirror::ReadEnteredText(const ZKString& text, ZKString* value) const {
    if (Kind() != kZKGUIKindEditNum) {
        *value = text;
        return true;
    }
    double read = 0.0;
    // Times have a reader of their own; the other three forms are first read as a real number, and
    // integers are rounded from it below.
    if (fNumberForm == NumberForm::kTimeHMS) {
        if (!strGetasEnteredTimeHMS(text.c_str(), &read, 0.0)) return false;
    } else if (!strGetasEnteredFloat64(text.c_str(), &read, 0.0)) {
        return false;
    }
    // The readers of the value scan what they can and stop: the text stored is one they read
    // whole, as the entry was read.
    char written[64];
    switch (fNumberForm) {
        case NumberForm::kSignedInteger:
        case NumberForm::kUnsignedInteger: {
            // In the default rounding mode halves go to the even neighbour: 2.5 becomes 2 and 3.5
            // becomes 4.
            const double rounded = std::nearbyint(read);
            const double lowest = fNumberForm == NumberForm::kUnsignedInteger ? 0.0 : INT32_MIN;
            const double highest =
                fNumberForm == NumberForm::kUnsignedInteger ? UINT32_MAX : INT32_MAX;
            // The test follows the rounding, so -0.4 is accepted as 0 for an unsigned value while
            // -0.6 becomes -1 and is refused. It precedes the cast because converting a double
            // beyond the range of long long is undefined.
            if (rounded < lowest || rounded > highest) return false;
            *value = strSetasSInt64(written, static_cast<long long>(rounded));
            return true;
        }
        default: {
            // Reals and times keep the user's own digits instead of being formatted with the
            // precision: "1,50" is returned as "1.50".
            ZKString entry = text;
            entry.ReplaceAll(",", ".");
            *value = entry;
            return true;
        }
    }
}

bool ZKGUICtrlMirror::SetNumberAsString(const ZKString& value, NumberForm form) {
    // The form is set before the text is stored, since storing refreshes the widget, and also when
    // the text is equal: 5 written as signed and then as unsigned leaves "5" but changes which
    // entries are accepted.
    fNumberForm = form;
    return SetValueAsString(value);
}

bool ZKGUICtrlMirror::SetValueAsBool(bool value) {
    char text[4];
    return SetValueAsString(strSetasBool(text, value));
}

bool ZKGUICtrlMirror::SetValueAsSInt(int value) {
    char text[16];
    return SetNumberAsString(strSetasSInt32(text, value), NumberForm::kSignedInteger);
}

bool ZKGUICtrlMirror::SetValueAsUInt(unsigned int value) {
    char text[16];
    return SetNumberAsString(strSetasUInt32(text, value), NumberForm::kUnsignedInteger);
}

bool ZKGUICtrlMirror::SetValueAsFloat32(float value) {
    char text[64];
    return SetNumberAsString(strSetasFloat32(text, value, fFields.precision), NumberForm::kReal);
}

bool ZKGUICtrlMirror::SetValueAsFloat64(double value) {
    // In fixed notation a double can have 309 digits before the point; with sign, point, 16
    // decimals and terminator that makes 328 characters. A float, with 39 digits, needs 58 of its
    // 64.
    char text[512];
    return SetNumberAsString(strSetasFloat64(text, value, fFields.precision), NumberForm::kReal);
}

bool ZKGUICtrlMirror::SetValueAsTimeHMS(double seconds) {
    char text[512];
    return SetNumberAsString(strSetasTimeHMS(text, seconds, fFields.precision, false),
                             NumberForm::kTimeHMS);
}

bool ZKGUICtrlMirror::SetValueAsZGColor(ZGColor value) {
    char text[32];
    // Like the boolean setter, this bypasses SetNumberAsString and leaves the number form alone.
    return SetValueAsString(strSetasZGColor(text, value, true));
}

void ZKGUICtrlMirror::Refresh() const {
    // The last test also guards gZKWrap, which is used only when the widget layer's callbacks are
    // installed.
    if (fNativeControl == nullptr || fRefreshMuted || !ZKGUITools::IsUserCallbacksInstalled()) {
        return;
    }
    gZKWrap->refreshController(this, fNativeControl);
}

int ZKGUICtrlMirror::AttachNativeController(void* nativeControl) {
    // An existing binding wins, so changing the widget takes a DetachNativeController first.
    // Binding does not refresh; the new widget receives the record's state with the next Refresh.
    if (nativeControl == nullptr || fNativeControl != nullptr) return kZKErrGeneric;
    fNativeControl = nativeControl;
    return 0;
}
