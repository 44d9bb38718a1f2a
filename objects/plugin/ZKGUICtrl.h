#pragma once

#include <cstdarg>
#include <cstdint>

#include "graphics/geometry/ZGColor.h"
#include "kernel/system/ZKPlatformDefs.h"
#include "kernel/text/ZKString.h"
#include "kernel/text/ZKStringArray.h"
#include "objects/plugin/ZKGUIConstants.h"
#include "objects/plugin/ZKInterfaceRecord.h"

class ZKGUIDesc;

// One control of a panel, as object classes see it: every operation is one call of the GUI
// controller table of this image on the control's host record, which holds all its state (kind,
// ID, flags, bounds, title, range, menu items, icon and the value, always kept as text). A
// control whose record is absent (no table, or after its destruction) answers with defaults:
// setters do nothing and return false, out-parameters stay untouched, texts are the shared null
// string, the colour is opaque black and every other getter 0, false or null.
//
// Controls are made on the heap. One made by ZKGUIDesc::NewController, or added to a description,
// belongs to that description, which destroys it; its creator must not delete it. Main thread
// only.
class ZKGUICtrl {
public:
    // A control of the description from the formatted control description (description
    // language; texts that "%s" inserts may hold no double quote or control character). It is
    // not added to the description.
    ZKGUICtrl(ZKGUIDesc* description, const char* fmt, ...) ZK_PRINTF_FORMAT(3, 4);
    ZKGUICtrl(ZKGUIDesc* description, const char* fmt, va_list args) ZK_PRINTF_FORMAT(3, 0);
    ~ZKGUICtrl();
    ZKGUICtrl(const ZKGUICtrl&) = delete;
    ZKGUICtrl& operator=(const ZKGUICtrl&) = delete;

    // The host record; null without one.
    ZKGUICtrlMirror* Mirror() const { return fMirror; }

    // The kind's four-character code (0 for a control without kind) and the control's ID.
    uint32_t CtrlType() const;
    unsigned int CtrlID() const;
    // Sets or clears the bits of the mask in the flags word, keeping the others.
    void SetFlag(uint32_t mask, bool on);
    // Whether every bit of the mask is set (the mask 0: true).
    bool HasFlag(uint32_t mask) const;
    void SetVisible(bool visible);
    bool IsVisible() const;
    void SetEnable(bool enabled);
    bool IsEnable() const;
    // What the kind carries.
    bool HasFeatureValue() const;
    bool HasFeatureRange() const;
    bool HasFeatureTitle() const;
    bool HasFeatureItems() const;
    bool HasFeatureIcon() const;

    // Bounds in panel pixels; negative sizes become 0. Reading rounds each to the nearest
    // int (a description may give up to 1e15 pixels; what passes the int range reads as its end).
    void SetBounds(int x, int y, int width, int height);
    void GetBounds(int* x, int* y, int* width, int* height) const;
    // Only kinds with a title; for StaticText, EditText and EditNum the value becomes the same
    // text. True when the title changed.
    bool SetTitle(const ZKString& title);
    const ZKString& GetTitle() const;
    // Only Slider and ProgressBar. True when the range changed.
    bool SetRange(double minimum, double maximum);
    void GetRange(double* minimum, double* maximum) const;
    // Only StaticIcon and PushButton: the XPM lines, which the caller keeps alive. True when
    // stored.
    bool SetXPMIcon(const char** icon);
    const char** GetXPMIcon() const;

    // PopupMenu only: the items, or a text split at "," and ";" with each piece trimmed of
    // blanks, tabs, CR and LF ("1, 2, 4" gives three items; the empty text none).
    bool SetMenuItemList(const ZKStringArray& items);
    bool SetMenuItemList(const ZKString& items);
    // The item, or the shared null string beyond the items.
    const ZKString& GetMenuItemAtIndex(unsigned int index) const;
    unsigned int GetMenuItemCount() const;
    // The value as the chosen item's index; false for other kinds.
    bool SetMenuIndex(unsigned int index);
    // The value read as an index (0 when unreadable); 0 for other kinds.
    unsigned int GetMenuIndex() const;
    // Chooses the first item equal to the text; false when none is.
    bool SetMenuItem(const ZKString& item);
    // The chosen item, or the shared null string when none is.
    const ZKString& GetMenuItem() const;

    // The number of decimals of written values: −1 ("%lf") to 16.
    int GetValuePrecision() const;
    // The value text read in the type; unreadable text gives 0 (the colour opaque black).
    const ZKString& GetValueAsString() const;
    bool GetValueAsBool() const;
    int GetValueAsSInt() const;
    unsigned int GetValueAsUInt() const;
    float GetValueAsFloat32() const;
    double GetValueAsFloat64() const;
    double GetValueAsTimeHMS() const;
    ZGColor GetValueAsZGColor() const;
    // Only kinds with a value: clamped to −1 … 16.
    bool SetValuePrecision(int precision);
    // Only kinds with a value: the value written as text (reals and times with the precision,
    // colours with alpha), then the native control refreshed, also when the text stays the same.
    // True when the value changed.
    bool SetValueAsString(const ZKString& value);
    bool SetValueAsBool(bool value);
    bool SetValueAsSInt(int value);
    bool SetValueAsUInt(unsigned int value);
    bool SetValueAsFloat32(float value);
    bool SetValueAsFloat64(double value);
    bool SetValueAsTimeHMS(double seconds);
    bool SetValueAsZGColor(ZGColor value);
    // Copies the record to the native control, when one is shown.
    void Refresh() const;

private:
    friend class ZKGUICtrlMirror;

    // Asks the application for the record of the description (none without controller table).
    void LowMakeMirror(ZKGUIDesc* description, const char* fmt, va_list args);
    // A private information number of the record (0 without one).
    unsigned int LowInfo(unsigned int number) const;

    ZKGUICtrlMirror* fMirror = nullptr;
};
