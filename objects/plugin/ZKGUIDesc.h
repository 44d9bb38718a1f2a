#pragma once

#include <cstdarg>
#include <cstdint>

#include "graphics/geometry/ZGColor.h"
#include "kernel/system/ZKPlatformDefs.h"
#include "kernel/text/ZKString.h"
#include "kernel/text/ZKStringArray.h"
#include "objects/plugin/ZKGUIConstants.h"
#include "objects/plugin/ZKGUIEvent.h"
#include "objects/plugin/ZKInterfaceRecord.h"

class ZKGUICtrl;
class ZKObject;

// A panel (an inspector box or a modal dialog) as object classes see it: every operation is one
// call of the GUI description table of this image on the panel's host record, which keeps the
// panel's state and its controls. Controls are addressed by their IDs; the per-control
// operations find the first control with the ID (ID 0 finds none) and act on it. For an absent
// control, or a description without record (no table), setters do nothing and return false,
// out-parameters stay untouched, texts are the shared null string, the colour is opaque black and
// every other getter 0, false or null.
//
// Descriptions are made on the heap. An object class builds its inspector description at class
// set-up and hands it to ZKClass::AddInspectorGUIDesc; the application keeps it from then on and
// destroys it when the engine stops. A description shown with OpenModalDialog belongs to the code
// that made it. A description owns its controls. Main thread only.
class ZKGUIDesc {
public:
    // A panel with every default (flags 0x3000: opened, shown for one selected object).
    ZKGUIDesc();
    // A panel from the formatted panel description (description language; texts that "%s"
    // inserts may hold no double quote or control character).
    explicit ZKGUIDesc(const char* fmt, ...) ZK_PRINTF_FORMAT(2, 3);
    // Destroys the record and every control of the panel.
    ~ZKGUIDesc();
    ZKGUIDesc(const ZKGUIDesc&) = delete;
    ZKGUIDesc& operator=(const ZKGUIDesc&) = delete;

    // The host record; null without one.
    ZKGUIDescMirror* Mirror() const { return fMirror; }

    // The panel's ID.
    unsigned int DescID() const;
    // Whether every bit of the mask is set in the panel's flags (the mask 0: true).
    bool IsDescFlag(uint32_t mask) const;
    // The panel's size in pixels, stored as given; reading rounds to the nearest int (what
    // passes the int range reads as its end).
    void SetPanelSize(int width, int height);
    void GetPanelSize(int* width, int* height) const;
    void SetPanelTitle(const ZKString& title);
    const ZKString& GetPanelTitle() const;
    // The idle flag (0x0100: idle events while objects are edited) and the yield flag (0x0200).
    void SetIdling(bool on);
    bool IsIdling() const;
    void SetYielding(bool on);
    bool IsYielding() const;

    // Makes a control from the formatted control description and adds it; the description owns
    // it. Null when the description has no record.
    ZKGUICtrl* NewController(const char* fmt, ...) ZK_PRINTF_FORMAT(2, 3);
    // Adds a control made for this description, which then owns it (warning 301 when another
    // control already has its non-zero ID). 0, or −1 (not added) for a null control, a control
    // without record or one made for another description.
    int AddController(ZKGUICtrl* control);
    // The first control with the ID; null for ID 0 or none.
    ZKGUICtrl* GetController(unsigned int controlID) const;
    unsigned int GetControllerCount() const;
    // Shows the panel as a modal dialog editing the object: the callback receives an open event
    // first and then each change; *result (when given) receives the code that ended the dialog.
    // 0 once the dialog ended; −1 for a null callback or object; −399 before the widget layer is
    // there.
    int OpenModalDialog(ZKGUICallback callback, ZKObject* object, int* result);
    // Ends the modal dialog that shows the panel with the code; −1 when none does.
    int CloseDialog(int code);

    // The operations of ZKGUICtrl on the first control with the ID.
    uint32_t CtrlType(unsigned int controlID) const;
    void SetFlag(unsigned int controlID, uint32_t mask, bool on);
    bool HasFlag(unsigned int controlID, uint32_t mask) const;
    void SetBounds(unsigned int controlID, int x, int y, int width, int height);
    void GetBounds(unsigned int controlID, int* x, int* y, int* width, int* height) const;
    void SetVisible(unsigned int controlID, bool visible);
    bool IsVisible(unsigned int controlID) const;
    void SetEnable(unsigned int controlID, bool enabled);
    bool IsEnable(unsigned int controlID) const;
    bool HasFeatureTitle(unsigned int controlID) const;
    bool SetTitle(unsigned int controlID, const ZKString& title);
    const ZKString& GetTitle(unsigned int controlID) const;
    bool HasFeatureItems(unsigned int controlID) const;
    bool SetMenuItemList(unsigned int controlID, const ZKStringArray& items);
    bool SetMenuItemList(unsigned int controlID, const ZKString& items);
    const ZKString& GetMenuItemAtIndex(unsigned int controlID, unsigned int index) const;
    unsigned int GetMenuItemCount(unsigned int controlID) const;
    bool SetMenuIndex(unsigned int controlID, unsigned int index);
    unsigned int GetMenuIndex(unsigned int controlID) const;
    bool SetMenuItem(unsigned int controlID, const ZKString& item);
    const ZKString& GetMenuItem(unsigned int controlID) const;
    bool HasFeatureIcon(unsigned int controlID) const;
    bool SetXPMIcon(unsigned int controlID, const char** icon);
    const char** GetXPMIcon(unsigned int controlID) const;
    bool HasFeatureRange(unsigned int controlID) const;
    bool SetRange(unsigned int controlID, double minimum, double maximum);
    void GetRange(unsigned int controlID, double* minimum, double* maximum) const;
    bool HasFeatureValue(unsigned int controlID) const;
    int GetValuePrecision(unsigned int controlID) const;
    const ZKString& GetValueAsString(unsigned int controlID) const;
    bool GetValueAsBool(unsigned int controlID) const;
    int GetValueAsSInt(unsigned int controlID) const;
    unsigned int GetValueAsUInt(unsigned int controlID) const;
    float GetValueAsFloat32(unsigned int controlID) const;
    double GetValueAsFloat64(unsigned int controlID) const;
    double GetValueAsTimeHMS(unsigned int controlID) const;
    ZGColor GetValueAsZGColor(unsigned int controlID) const;
    bool SetValuePrecision(unsigned int controlID, int precision);
    bool SetValueAsString(unsigned int controlID, const ZKString& value);
    bool SetValueAsBool(unsigned int controlID, bool value);
    bool SetValueAsSInt(unsigned int controlID, int value);
    bool SetValueAsUInt(unsigned int controlID, unsigned int value);
    bool SetValueAsFloat32(unsigned int controlID, float value);
    bool SetValueAsFloat64(unsigned int controlID, double value);
    bool SetValueAsTimeHMS(unsigned int controlID, double seconds);
    bool SetValueAsZGColor(unsigned int controlID, ZGColor value);
    void Refresh(unsigned int controlID) const;

private:
    friend class ZKGUIDescMirror;

    // Asks the application for the record (none without description table).
    void LowMakeMirror(const char* fmt, va_list args);
    // Sets or clears bits of the panel's flags word.
    void LowSetFlags(uint32_t mask, bool on);

    ZKGUIDescMirror* fMirror = nullptr;
};
