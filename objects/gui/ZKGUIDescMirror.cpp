/*
 * Keeps the state of one panel and links the class that describes it, the widget layer that shows
 * it and the objects it edits. The constructor parses the description and registers the record;
 * controls are added next, then a native panel is requested through gZKWrap, bound by
 * AttachNativePanel and released by DetachNativePanel. Events enter through DoCallbackPanel, which
 * needs a bound panel, a callback and at least one edited object, and calls the callback as a
 * member function of those objects. It also compares the objects' recorded forms over a whole
 * gesture, so that a change without effect loses its action name.
 */
#include "objects/gui/ZKGUIDescMirror.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "kernel/files/ZKFile.h"
#include "kernel/system/ZKLog.h"
#include "kernel/system/ZKStatus.h"
#include "objects/gui/ZKGUICtrlMirror.h"
#include "objects/gui/ZKGUITools.h"
#include "objects/plugin/ZKClass.h"
#include "objects/plugin/ZKGUICtrl.h"
#include "objects/plugin/ZKGUIDesc.h"
#include "objects/plugin/ZKGUIEvent.h"
#include "objects/plugin/ZKObject.h"

namespace {

// Panels rarely hold more controls than this.
constexpr unsigned int kControlsReserve = 30;

using RecordedForms = std::vector<std::optional<std::string>>;

// The object as the history records it; none when it cannot be written.
std::optional<std::string> RecordedForm(const ZKObject* object) {
    // The object writes itself to a file in memory and the bytes serve as its form, so two forms
    // can be compared without knowing the class. The null test comes first because Class() is
    // called on the object next.
    ZKFile file(kZKFileMemory);
    if (object == nullptr || object->Class() == nullptr || file.CreateForReadWrite() != 0 ||
        object->kalcWriteToFile(file) != 0)
        return std::nullopt;
    const void* data = nullptr;
    unsigned long long size = 0;
    if (file.GetMemoryStreamDataPtr(&data, &size) != 0) return std::nullopt;
    // The bytes are copied because the file is local to this function. The explicit size keeps
    // zero bytes inside the data.
    return std::string(static_cast<const char*>(data), size);
}

// Whether every object's form is as it was; an object that can't be written counts as changed.
bool NoneChanged(const RecordedForms& before, const RecordedForms& after) {
    // The sizes are compared first because this form of std::equal reads as many elements from the
    // second list as the first one has. has_value() is needed since two empty optionals compare
    // equal, and two failed writes would otherwise pass for an unchanged object.
    return before.size() == after.size() &&
           std::equal(before.begin(), before.end(), after.begin(),
                      [](const auto& was, const auto& is) { return was.has_value() && was == is; });
}

// The recorded forms of the objects, in order.
RecordedForms RecordedFormsOf(const ZTObjectArray<ZKObject>& objects) {
    RecordedForms forms;
    forms.reserve(objects.size());
    for (const ZKObject* object : objects) forms.push_back(RecordedForm(object));
    return forms;
}

}  // namespace

ZKGUIDescMirror::ZKGUIDescMirror(ZKGUIDesc* owner, const char* fmt, va_list args) : fOwner(owner) {
    fControls.reserve(kControlsReserve);
    ZKString text;
    // A refused text (already logged) leaves the panel with its defaults.
    if (ZKGUIFormatDescriptionv(&text, fmt, args) == 0) ZKGUIReadPanelDescription(text, &fFields);
    ZKGUITools::sShared.AddDesc(this);
}

ZKGUIDescMirror::~ZKGUIDescMirror() {
    while (!fControls.empty()) {
        // The record leaves the list before it is freed, so the list never holds a dead pointer
        // while destructors run. The interface object is deleted, not the record, because it owns
        // the record.
        ZKGUICtrlMirror* control = fControls.back();
        fControls.pop_back();
        delete control->Owner();
    }
    ZKGUITools::sShared.RemoveDesc(this);
}

ZKGUIDescMirror* ZKGUIDescMirror::KerMirrorConstructor(ZKGUIDesc* description, const char* fmt,
                                                       va_list args) {
    if (description == nullptr) return nullptr;
    description->fMirror = new ZKGUIDescMirror(description, fmt, args);
    return description->fMirror;
}

void ZKGUIDescMirror::KerMirrorDestructor(ZKGUIDesc* description) {
    if (description == nullptr) return;
    delete description->fMirror;
    // Cleared so that a second call deletes a null pointer, which does nothing.
    description->fMirror = nullptr;
}

unsigned int ZKGUIDescMirror::GetPrivateInfo(unsigned int number) const {
    switch (number) {
        case kZKGUIInfoID:
            return fFields.panelID;
        case kZKGUIInfoFlags:
            return fFields.flags;
        default:
            return 0;
    }
}

void ZKGUIDescMirror::SetPrivateInfo(unsigned int number, unsigned int value) {
    if (number == kZKGUIInfoFlags) fFields.flags = value;
}

void ZKGUIDescMirror::SetPanelSize(int width, int height) {
    fFields.width = width;
    fFields.height = height;
}

void ZKGUIDescMirror::GetPanelSize(int* width, int* height) const {
    // Rounding happens only on reading: a described width of 130.5 reads as 131 here, while
    // Width() still gives 130.5.
    if (width != nullptr) *width = ZKGUIRoundPixels(fFields.width);
    if (height != nullptr) *height = ZKGUIRoundPixels(fFields.height);
}

int ZKGUIDescMirror::AddController(ZKGUICtrl* control) {
    ZKGUICtrlMirror* record = control != nullptr ? control->Mirror() : nullptr;
    // A control added twice would be freed twice.
    if (record == nullptr || record->Panel() != this || fControls.Find(record)) {
        return kZKErrGeneric;
    }
    const uint32_t id = record->ControlID();
    // A repeated ID only draws a warning and the control is added all the same. Lookups by ID
    // return the first, so of two controls with ID 5 the second is reached by index or native
    // control. ID 0 may repeat freely.
    if (id != 0 && GetControllerByID(id) != nullptr) {
        ZKLogWarning(kZKWarnGUIDuplicateID,
                     "In ZKGUI description, controller ID [%u] is already allowed", id);
    }
    fControls.push_back(record);
    return 0;
}

ZKGUICtrl* ZKGUIDescMirror::GetController(unsigned int controlID) const {
    ZKGUICtrlMirror* record = GetControllerByID(controlID);
    return record != nullptr ? record->Owner() : nullptr;
}

ZKGUICtrlMirror* ZKGUIDescMirror::GetControllerByIndex(unsigned int index) const {
    return index < fControls.size() ? fControls[index] : nullptr;
}

ZKGUICtrlMirror* ZKGUIDescMirror::GetControllerByID(unsigned int controlID) const {
    // ID 0 stands for no ID; without this test it would find the first control that has none.
    if (controlID == 0) return nullptr;
    for (ZKGUICtrlMirror* record : fControls) {
        if (record->ControlID() == controlID) return record;
    }
    return nullptr;
}

ZKGUICtrlMirror* ZKGUIDescMirror::GetControllerByNative(void* nativeControl) const {
    // Without this test, null would match the first control that has no native control bound.
    if (nativeControl == nullptr) return nullptr;
    for (ZKGUICtrlMirror* record : fControls) {
        if (record->GetNativeController() == nativeControl) return record;
    }
    return nullptr;
}

int ZKGUIDescMirror::CreateNativePanel(unsigned int kind, void* parent, ZKGUICallback callback,
                                       int* result) {
    if (!ZKGUITools::IsUserCallbacksInstalled()) {
        ZKGUITools::sShared.ShowWarningOneTime();
        return kZKErrGUINoWidgetLayer;
    }
    if (callback == nullptr || fNativePanel != nullptr) return kZKErrGeneric;
    // Set before the call because a modal dialog runs its whole life inside createPanel, and its
    // events need the callback. The call's success is judged below by fNativePanel, which
    // AttachNativePanel sets, and not by the status.
    fCallback = callback;
    const int status = gZKWrap->createPanel(this, kind, parent, result);
    // A panel that was never built keeps no callback.
    if (fNativePanel == nullptr) fCallback = nullptr;
    return status;
}

int ZKGUIDescMirror::OpenModalDialog(ZKGUICallback callback, ZKObject* object, int* result) {
    if (callback == nullptr || object == nullptr) return kZKErrGeneric;
    // The object must be in place before the dialog is created, as DoCallbackPanel refuses events
    // while nothing is edited.
    SetCurrentEditedObjects(object, kZKNullNSClientID);
    const int status = CreateNativePanel(kZKGUIPanelModal, nullptr, callback, result);
    // A dialog that never showed must not leave the object edited: it may be deleted next.
    if (fNativePanel == nullptr) ResetCurrentEditedObjects();
    return status;
}

int ZKGUIDescMirror::CloseDialog(int code) {
    if (!ZKGUITools::IsUserCallbacksInstalled() || fNativePanel == nullptr) return kZKErrGeneric;
    // Nothing is cleared here: the panel counts as bound until DetachNativePanel is called.
    return gZKWrap->closePanel(this, fNativePanel, code);
}

int ZKGUIDescMirror::AttachNativePanel(void* nativePanel) {
    if (nativePanel == nullptr || fNativePanel != nullptr) return kZKErrGeneric;
    fNativePanel = nativePanel;
    return 0;
}

int ZKGUIDescMirror::DetachNativePanel(void* nativePanel) {
    // A pointer other than the bound one is refused, so a late notice about another panel can't
    // unbind this one.
    if (nativePanel == nullptr || nativePanel != fNativePanel) return kZKErrGeneric;
    // The controls stay in the list and lose only their native side, so CreateNativePanel can be
    // called on this record again.
    for (ZKGUICtrlMirror* record : fControls) record->DetachNativeController();
    fCallback = nullptr;
    fNativePanel = nullptr;
    ResetCurrentEditedObjects();
    return 0;
}

void ZKGUIDescMirror::SetCurrentEditedObjects(ZKObject* object, ZKNSClientID client) {
    // The gesture is not touched: at the next change DoCallbackPanel compares the object lists and
    // takes new forms if they differ.
    fEditedObjects.clear();
    if (object != nullptr) fEditedObjects.push_back(object);
    fClient = client;
}

void ZKGUIDescMirror::SetCurrentEditedObjects(const ZTObjectArray<ZKObject>& objects,
                                              ZKNSClientID client) {
    fEditedObjects = objects;
    fClient = client;
}

void ZKGUIDescMirror::ResetCurrentEditedObjects() {
    fEditedObjects.clear();
    fClient = kZKNullNSClientID;
    // The objects may go now: a gesture left unfinished must not compare with their forms.
    ForgetGesture();
}

void ZKGUIDescMirror::ForgetGesture() {
    fGestureObjects.clear();
    fGestureForms.clear();
}

int ZKGUIDescMirror::DoCallbackPanel(ZKGUIEvent& event) {
    if (fOwner == nullptr || fNativePanel == nullptr || fCallback == nullptr ||
        fEditedObjects.empty() || fInCallback) {
        return kZKErrGeneric;
    }
    const bool panelEvent =
        (event.signal == kZKGUISignalOpen || event.signal == kZKGUISignalIdle) &&
        event.controlID == 0;
    const bool controlEvent = event.signal == kZKGUISignalChange && event.controlID != 0;
    if (!panelEvent && !controlEvent) return kZKErrGeneric;
    // A copy, because a callback that leads to DetachNativePanel sets fCallback to null while the
    // loop below may still be running.
    const ZKGUICallback callback = fCallback;
    event.objectIndex = 0;
    event.objectCount = static_cast<uint32_t>(fEditedObjects.size());
    fInCallback = true;
    int status = 0;
    if (panelEvent) {
        // This path leaves the gesture alone, so an idle event in the middle of a drag doesn't
        // lose the forms taken at its start.
        status = (fEditedObjects[0]->*callback)(*fOwner, event);
    } else {
        // A change that leaves every object as it was (a value clamped back to the one it had)
        // names no step: its undo would seem to do nothing. A drag in progress names none.
        // The objects are compared with what they were when the gesture began: a drag's own
        // events in progress have changed them by its end.
        if (fGestureObjects.empty() || fGestureObjects != fEditedObjects) {
            // Taken before the first callback, while the objects are still unchanged. In a drag
            // whose events have inProgress 1, 1, 0, the first takes the forms, the second keeps
            // them and the third compares and forgets them. A single click with inProgress 0 does
            // all of it in one call.
            fGestureObjects = fEditedObjects;
            fGestureForms = RecordedFormsOf(fGestureObjects);
        }
        // The callback may change the edited objects: the list is read again after each call.
        for (uint32_t i = 0; i < fEditedObjects.size() && status == 0; ++i) {
            // The size is tested anew on each turn, so a callback that empties the list ends the
            // loop. objectCount is not updated: it keeps the number from before the first call.
            event.objectIndex = i;
            status = (fEditedObjects[i]->*callback)(*fOwner, event);
        }
        if (event.inProgress == 0) {
            // The cheap tests stand first, so the objects are written out again only when the
            // callbacks succeeded and the panel still edits the same list.
            if (status == 0 && fEditedObjects == fGestureObjects &&
                NoneChanged(fGestureForms, RecordedFormsOf(fGestureObjects))) {
                event.actionName = ZKString();
            }
            // Also done after a failure, so that the next change takes fresh forms instead of
            // comparing with those of an ended gesture.
            ForgetGesture();
        }
    }
    // Members are used after the callbacks return, so a callback must not destroy this record.
    fInCallback = false;
    return status;
}

int ZKGUIDescMirror::SetInspectorAssocClassID(ZKClassID id) {
    if (id == kZKNullClassID || fInspectorClassID != kZKNullClassID) return kZKErrGeneric;
    fInspectorClassID = id;
    return 0;
}

int ZKGUIDescMirror::SetInspectorAssocClass(const ZKClass* cls) {
    if (cls == nullptr) return kZKErrGeneric;
    // The ID goes first, as it holds the set-once rule: the class pointer is kept only when the ID
    // was accepted. If an ID was set alone before, this returns the error and the pointer stays
    // null.
    if (int err = SetInspectorAssocClassID(cls->ClassID())) return err;
    fInspectorClass = cls;
    return 0;
}

void ZKGUIDescMirror::LowSetFlag(uint32_t mask, bool on) {
    // Other bits are kept: SetIdling(false) on 0x0300 leaves 0x0200, the yield bit.
    fFields.flags = on ? fFields.flags | mask : fFields.flags & ~mask;
}

void ZKGUIDescMirror::SetIdling(bool on) {
    LowSetFlag(kZKGUIPanelIdle, on);
}

void ZKGUIDescMirror::SetYielding(bool on) {
    LowSetFlag(kZKGUIPanelYield, on);
}
