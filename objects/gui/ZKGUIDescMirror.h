#pragma once

#include <optional>
#include <string>
#include <vector>

#include <cstdarg>
#include <cstdint>

#include "kernel/containers/ZTArray.h"
#include "kernel/containers/ZTObjectArray.h"
#include "kernel/system/ZKPlatformDefs.h"
#include "kernel/text/ZKString.h"
#include "objects/gui/ZKGUIDescLanguage.h"
#include "objects/plugin/ZKClassID.h"
#include "objects/plugin/ZKInterfaceRecord.h"
#include "objects/plugin/ZKNSClientID.h"

class ZKClass;
class ZKGUICtrl;
class ZKGUICtrlMirror;
class ZKGUIDesc;
class ZKObject;
struct ZKGUIEvent;

// The application's record of one panel: its fields parsed from its description, its controls,
// the native panel the widget layer built from it, the callback and the objects it edits, and the
// class whose inspector it is. Object classes reach it through ZKGUIDesc and the description
// table, whose entries run the members below; the widget layer and the inspector use the rest.
//
// A record registers itself with ZKGUITools when made and unregisters when destroyed. It owns its
// controls (their interface objects, which own their records). Main thread only; nothing is
// locked, and the only guard is against a callback's own events (DoCallbackPanel).
class ZKGUIDescMirror {
public:
    // The record of the description, from the formatted panel description (a null format: every
    // default); description errors are logged and the record keeps what was read. Registered.
    ZKGUIDescMirror(ZKGUIDesc* owner, const char* fmt, va_list args) ZK_PRINTF_FORMAT(3, 0);
    // Frees the controls, the last first, and unregisters. The native panel must be gone.
    ~ZKGUIDescMirror();
    ZKGUIDescMirror(const ZKGUIDescMirror&) = delete;
    ZKGUIDescMirror& operator=(const ZKGUIDescMirror&) = delete;

    // The table's constructor entry: the record, stored in the description and returned; null
    // for a null description.
    static ZKGUIDescMirror* KerMirrorConstructor(ZKGUIDesc* description, const char* fmt,
                                                 va_list args) ZK_PRINTF_FORMAT(2, 0);
    // The table's destructor entry: deletes the description's record and clears its pointer;
    // nothing for a null description or record.
    static void KerMirrorDestructor(ZKGUIDesc* description);

    ZKGUIDesc* Owner() const { return fOwner; }
    uint32_t PanelID() const { return fFields.panelID; }
    uint32_t Flags() const { return fFields.flags; }
    // The size as kept (not rounded).
    double Width() const { return fFields.width; }
    double Height() const { return fFields.height; }

    // Private information: reads 2 the panel ID, 3 the flags word; 0 for any other number.
    unsigned int GetPrivateInfo(unsigned int number) const;
    // Sets 3 the flags word; ignores any other number.
    void SetPrivateInfo(unsigned int number, unsigned int value);
    // Stored as given.
    void SetPanelSize(int width, int height);
    // Each rounded to the nearest, within the int range (ZKGUIRoundPixels); null pointers
    // skipped.
    void GetPanelSize(int* width, int* height) const;
    void SetPanelTitle(const ZKString& title) { fFields.title = title; }
    const ZKString& GetPanelTitle() const { return fFields.title; }

    // Appends the control, which the panel then owns; warning 301 "In ZKGUI description,
    // controller ID [%u] is already allowed" when an earlier control has its non-zero ID. −1 (not
    // added) for a null control, one without record, one made for another panel or one added
    // already; else 0.
    int AddController(ZKGUICtrl* control);
    // The interface object of the first control with the ID; null for ID 0 or none.
    ZKGUICtrl* GetController(unsigned int controlID) const;
    unsigned int GetControllerCount() const { return static_cast<unsigned int>(fControls.size()); }
    // The record of the control at the index, in order of adding; null out of range.
    ZKGUICtrlMirror* GetControllerByIndex(unsigned int index) const;
    // The record of the first control with the ID; null for ID 0 or none.
    ZKGUICtrlMirror* GetControllerByID(unsigned int controlID) const;
    // The record bound to the native control; null for null or none.
    ZKGUICtrlMirror* GetControllerByNative(void* nativeControl) const;

    // Asks the widget layer for a native panel of the kind (1 embedded in parent, 2 modal
    // dialog) whose events go to the callback; for kind 2 the call returns when the dialog has
    // ended, its code in *result (when given). −399 "GUITools are not initialized" (logged once
    // per process) before the widget layer is there; −1 for a null callback or when a native
    // panel is bound already; else the widget layer's status.
    int CreateNativePanel(unsigned int kind, void* parent, ZKGUICallback callback, int* result);
    // Shows the panel as a modal dialog editing the one object (null client). −1 for a null
    // callback or object; else as CreateNativePanel with kind 2. When no native panel is left
    // (the dialog ended, or never showed) the panel edits nothing any more.
    int OpenModalDialog(ZKGUICallback callback, ZKObject* object, int* result);
    // Ends the modal dialog that holds the native panel with the code: the widget layer's status,
    // or −1 without widget layer or native panel.
    int CloseDialog(int code);
    // Binds the widget layer's panel: −1 for null or when one is bound; else 0.
    int AttachNativePanel(void* nativePanel);
    // Unbinds it (the widget layer destroyed it): every control's native control, the callback,
    // the edited objects and the client are cleared. −1 unless it is the bound panel; else 0.
    int DetachNativePanel(void* nativePanel);
    void* GetNativePanel() const { return fNativePanel; }
    ZKGUICallback GetCallback() const { return fCallback; }

    // The objects the panel edits (none for a null object) and the view client they are edited
    // for; Reset empties them and sets the null client.
    void SetCurrentEditedObjects(ZKObject* object, ZKNSClientID client);
    void SetCurrentEditedObjects(const ZTObjectArray<ZKObject>& objects, ZKNSClientID client);
    void ResetCurrentEditedObjects();
    const ZTObjectArray<ZKObject>& GetCurrentEditedObjects() const { return fEditedObjects; }
    ZKNSClientID GetClient() const { return fClient; }

    // Dispatches the event to the edited objects through the callback. Signals 1 and 2 with
    // control ID 0 reach the first object once (index 0, count the number of objects); signal 3
    // with a non-zero control ID reaches each object in order (index set before each call, the
    // objects read again after each) until one returns non-zero, whose result is returned; 0
    // when all returned 0. −1, without a call, when no native panel is bound, there is no
    // callback or no object, for other signal and ID combinations (the event untouched), and for
    // an event that arrives while a callback of this panel runs: it is dropped, never recursed.
    // A finished change (not in progress) that leaves every object's recorded form as it was
    // has its action name cleared: it makes no undo step.
    int DoCallbackPanel(ZKGUIEvent& event);

    // The class whose inspector the panel is: set once. −1 for a null ID or a second one; else 0.
    int SetInspectorAssocClassID(ZKClassID id);
    ZKClassID GetInspectorAssocClassID() const { return fInspectorClassID; }
    // The same from the class record, which is also kept: a class dropped by the registry takes
    // its panels with it, even when another class of its ID stays. −1 for null or a second one.
    int SetInspectorAssocClass(const ZKClass* cls);
    const ZKClass* GetInspectorAssocClass() const { return fInspectorClass; }

    // The idle (0x0100) and yield (0x0200) bits of the flags.
    void SetIdling(bool on);
    bool IsIdling() const { return (fFields.flags & kZKGUIPanelIdle) != 0; }
    void SetYielding(bool on);
    bool IsYielding() const { return (fFields.flags & kZKGUIPanelYield) != 0; }

private:
    void LowSetFlag(uint32_t mask, bool on);
    // Ends the gesture under way: the next change starts another.
    void ForgetGesture();

    ZKGUIDesc* fOwner;
    ZTArray<ZKGUICtrlMirror*> fControls;
    ZKGUIPanelFields fFields;
    void* fNativePanel = nullptr;
    ZKGUICallback fCallback = nullptr;
    ZKClassID fInspectorClassID = kZKNullClassID;
    const ZKClass* fInspectorClass = nullptr;
    ZTObjectArray<ZKObject> fEditedObjects;
    // The recorded forms of the edited objects when the gesture under way began (its first
    // event in progress), and those objects; empty between gestures.
    std::vector<std::optional<std::string>> fGestureForms;
    ZTObjectArray<ZKObject> fGestureObjects;
    ZKNSClientID fClient = kZKNullNSClientID;
    bool fInCallback = false;
};
