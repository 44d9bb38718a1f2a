#pragma once

#include "kernel/containers/ZTArray.h"

class ZKClass;
class ZKGUIDescMirror;

// The registry of live panel records, in order of creation, each once: the inspector finds every
// class's inspector panel here. It also tells whether the widget layer is there to build native
// panels. The application's one registry is sShared; it clears itself when the program ends.
// Main thread only.
class ZKGUITools {
public:
    ZKGUITools() = default;
    // ClearAll.
    ~ZKGUITools();
    ZKGUITools(const ZKGUITools&) = delete;
    ZKGUITools& operator=(const ZKGUITools&) = delete;

    // Adds a record not yet present / removes it keeping the order of the others; null ignored.
    void AddDesc(ZKGUIDescMirror* description);
    void RemoveDesc(ZKGUIDescMirror* description);
    // The record at the index; null out of range.
    ZKGUIDescMirror* GetDescByIndex(unsigned int index) const;
    unsigned int GetDescCount() const { return static_cast<unsigned int>(fDescriptions.size()); }

    // Whether the widget layer has filled its entries of the service table: create panel, close
    // panel and refresh control (the dialogs and the progress window are not needed for panels).
    static bool IsUserCallbacksInstalled();
    // Without the widget layer, reports −399 "GUITools are not initialized" the first time only.
    void ShowWarningOneTime();

    // Destroys every registered description (its interface object, which takes the record and
    // its controls along), the last made first, until none is left. The engine calls it when it
    // stops.
    void ClearAll();
    // Destroys the inspector descriptions bound to the class record, which the registry is
    // about to delete: a dropped class's panel must never serve another class of its ID.
    void DeleteInspectorDescsOf(const ZKClass* cls);

    static ZKGUITools sShared;

private:
    // Destroys the description of the record (the record alone when it has none).
    static void LowDestroy(ZKGUIDescMirror* description);

    ZTArray<ZKGUIDescMirror*> fDescriptions;
    bool fWarned = false;
};
