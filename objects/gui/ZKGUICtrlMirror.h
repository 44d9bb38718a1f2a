#pragma once

#include <cstdarg>
#include <cstdint>

#include "graphics/geometry/ZGColor.h"
#include "kernel/system/ZKPlatformDefs.h"
#include "kernel/text/ZKString.h"
#include "kernel/text/ZKStringArray.h"
#include "objects/gui/ZKGUIDescLanguage.h"

class ZKGUICtrl;
class ZKGUIDesc;
class ZKGUIDescMirror;

// The application's record of one control of a panel: everything about it, parsed from its
// description, with the value always kept as text. Object classes reach it through ZKGUICtrl and
// the controller table, whose entries run the members below; the widget layer binds a native
// control to it, copies it there on every refresh and stores the user's values back into it.
//
// Setting what the control's kind does not carry (title, value, range, items, icon, precision)
// does nothing and returns false, without a report. Main thread only.
class ZKGUICtrlMirror {
public:
    // The record of the control, for the panel record (may be null), from the formatted control
    // description; description errors are logged and the record keeps what was read.
    ZKGUICtrlMirror(ZKGUICtrl* owner, ZKGUIDescMirror* panel, const char* fmt, va_list args)
        ZK_PRINTF_FORMAT(4, 0);
    ZKGUICtrlMirror(const ZKGUICtrlMirror&) = delete;
    ZKGUICtrlMirror& operator=(const ZKGUICtrlMirror&) = delete;

    // The table's constructor entry: the record of the control for the description's record,
    // stored in the control and returned (it is not added to the panel); null for a null control.
    static ZKGUICtrlMirror* KerMirrorConstructor(ZKGUICtrl* control, ZKGUIDesc* description,
                                                 const char* fmt, va_list args)
        ZK_PRINTF_FORMAT(3, 0);
    // The table's destructor entry: deletes the control's record and clears its pointer; nothing
    // for a null control or record.
    static void KerMirrorDestructor(ZKGUICtrl* control);

    ZKGUICtrl* Owner() const { return fOwner; }
    // The panel record the control was made for.
    ZKGUIDescMirror* Panel() const { return fPanel; }
    uint32_t Kind() const { return fFields.kind; }
    uint32_t ControlID() const { return fFields.controlID; }
    uint32_t Flags() const { return fFlags; }
    bool IsVisible() const { return fFields.visible; }
    bool IsEnabled() const { return fFields.enabled; }
    // Position and size as kept (not rounded).
    double X() const { return fFields.x; }
    double Y() const { return fFields.y; }
    double Width() const { return fFields.width; }
    double Height() const { return fFields.height; }
    const ZKStringArray& MenuItems() const { return fMenuItems; }

    // Private information: reads 1 kind, 2 ID, 3 flags, 4 visible, 5 enabled (0 or 1), 10 to 14
    // whether the kind has a value, range, title, menu items, icon; 0 for any other number.
    unsigned int GetPrivateInfo(unsigned int number) const;
    // Sets 3 the flags word, 4 visible, 5 enabled (non-zero is true), refreshing when it changed;
    // ignores any other number.
    void SetPrivateInfo(unsigned int number, unsigned int value);
    // Negative sizes become 0; nothing when all four equal the rounded current values; else
    // stored and refreshed.
    void SetBounds(int x, int y, int width, int height);
    // Each rounded to the nearest, within the int range (ZKGUIRoundPixels); null pointers
    // skipped.
    void GetBounds(int* x, int* y, int* width, int* height) const;
    // Kinds with a title: false when equal; else stored (the value too for the text kinds),
    // refreshed, true.
    bool SetTitle(const ZKString& title);
    const ZKString& GetTitle() const { return fFields.title; }
    // Slider and ProgressBar: false when both equal; else stored, refreshed, true.
    bool SetRange(double minimum, double maximum);
    // Null pointers skipped.
    void GetRange(double* minimum, double* maximum) const;
    // StaticIcon and PushButton: the lines (not owned) stored and refreshed; true.
    bool SetXPMIcon(const char** icon);
    const char** GetXPMIcon() const { return fIcon; }
    // PopupMenu: the items copied and refreshed; true.
    bool SetMenuItemList(const ZKStringArray& items);
    // The item, or the shared null string out of range.
    const ZKString& GetMenuItemAtIndex(unsigned int index) const;
    unsigned int GetMenuItemCount() const { return static_cast<unsigned int>(fMenuItems.size()); }
    // PopupMenu: the value set to the index (SetValueAsUInt); false for other kinds.
    bool SetMenuIndex(unsigned int index);
    // PopupMenu: the value read as unsigned, 0 when unreadable; 0 for other kinds.
    unsigned int GetMenuIndex() const;
    // PopupMenu: the index of the first item equal to the text (byte-wise) set as the value,
    // true; false (value kept) when no item is.
    bool SetMenuItem(const ZKString& item);
    // PopupMenu: the item at the value's index; the shared null string when the value reads as
    // no index of an item, and for other kinds.
    const ZKString& GetMenuItem() const;

    int GetValuePrecision() const { return fFields.precision; }
    // The most characters a text field takes ("-maxlen:"); 0 for the widget's default.
    uint32_t GetMaxLength() const { return fFields.maxLength; }
    // The value text read in the type; unreadable text gives 0 (the colour opaque black).
    const ZKString& GetValueAsString() const { return fFields.value; }
    bool GetValueAsBool() const;
    int GetValueAsSInt() const;
    unsigned int GetValueAsUInt() const;
    float GetValueAsFloat32() const;
    double GetValueAsFloat64() const;
    double GetValueAsTimeHMS() const;
    ZGColor GetValueAsZGColor() const;
    // Kinds with a value: clamped to −1 … 16 and refreshed; true.
    bool SetValuePrecision(int precision);
    // Kinds with a value: a text that differs from the value is stored (and copied to the title
    // for the text kinds); then the control is refreshed in every case. True when the value
    // changed; false, with nothing done, for kinds without value.
    bool SetValueAsString(const ZKString& value);
    // A user's entry made the value's text: for EditNum, the text read whole in the form the
    // value was last written in (a time when SetValueAsTimeHMS wrote it, taking "h:m:s", "m:s"
    // and plain seconds; an integer after SetValueAsSInt, rounded, and after SetValueAsUInt,
    // refusing a negative value; a number otherwise; a decimal comma reads as the point,
    // strGetasEnteredFloat64), stored as that form's reader reads it. False, value untouched,
    // when the text is no value of that form: the control keeps its value. Any text for the
    // other kinds.
    bool ReadEnteredText(const ZKString& text, ZKString* value) const;
    // Each writes its text and calls SetValueAsString: reals and times with the precision,
    // colours with alpha. The number setters also set the form an entry is read in.
    bool SetValueAsBool(bool value);
    bool SetValueAsSInt(int value);
    bool SetValueAsUInt(unsigned int value);
    bool SetValueAsFloat32(float value);
    bool SetValueAsFloat64(double value);
    bool SetValueAsTimeHMS(double seconds);
    bool SetValueAsZGColor(ZGColor value);
    // When the widget layer is there, a native control is bound and refreshing is not muted:
    // copies the record to the native control (the service's refresh entry). Otherwise nothing.
    void Refresh() const;

    // Binds the widget layer's control: −1 for null or when one is bound already; else 0.
    int AttachNativeController(void* nativeControl);
    // Forgets the native control (its panel is going).
    void DetachNativeController() { fNativeControl = nullptr; }
    void* GetNativeController() const { return fNativeControl; }
    // While muted, refreshes do nothing: the widget layer stores a value that came from the
    // native control itself, which must not echo back.
    void SetMuteRefresh(bool muted) { fRefreshMuted = muted; }
    bool IsRefreshMuted() const { return fRefreshMuted; }
    // The flags word with the mask's bits set or cleared; visible and enabled. Each refreshes
    // when it changed something.
    void SetFlag(uint32_t mask, bool on);
    void SetVisible(bool visible);
    void SetEnable(bool enabled);
    // True for StaticText, EditText and EditNum, whose title and value are one text.
    bool HasFeatureSameTitleAndValue() const { return ZKGUIKindCouplesTitleAndValue(Kind()); }

private:
    // The capabilities of the kind (all false for a control without kind).
    bool HasCapability(bool ZKGUIKindInfo::*capability) const;
    bool HasTitle() const { return HasCapability(&ZKGUIKindInfo::hasTitle); }
    bool HasValue() const { return HasCapability(&ZKGUIKindInfo::hasValue); }
    bool HasRange() const { return HasCapability(&ZKGUIKindInfo::hasRange); }
    bool HasItems() const { return HasCapability(&ZKGUIKindInfo::hasMenuItems); }
    bool HasIcon() const { return HasCapability(&ZKGUIKindInfo::hasIcon); }

    // The form in which a number was last written into the value, which a user's entry into an
    // EditNum is read in (SetValueAsString leaves it).
    enum class NumberForm { kReal, kSignedInteger, kUnsignedInteger, kTimeHMS };

    bool SetNumberAsString(const ZKString& value, NumberForm form);

    ZKGUICtrl* fOwner;
    ZKGUIDescMirror* fPanel;
    ZKGUICtrlFields fFields;
    uint32_t fFlags = 0;
    ZKStringArray fMenuItems;
    const char** fIcon = nullptr;
    void* fNativeControl = nullptr;
    bool fRefreshMuted = false;
    NumberForm fNumberForm = NumberForm::kReal;
};
