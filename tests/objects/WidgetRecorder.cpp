/*
 * Replaces the application's widget layer: a WidgetRecorder points host table entries at functions
 * that record each call and return answers set by the test. These plain functions get no recorder
 * argument and reach the live one through a static pointer, so only one may exist at a time.
 */
#include "tests/objects/WidgetRecorder.h"

#include <gtest/gtest.h>

#include "objects/gui/ZKGUICtrlMirror.h"
#include "objects/gui/ZKGUIDescMirror.h"
#include "objects/host/ZKHostTables.h"
#include "objects/plugin/ZKGUIEvent.h"

namespace {

WidgetRecorder* sRecorder = nullptr;

// Stand-ins for native panels and controls: only their addresses matter.
char sNativePanels[16];
char sNativeControls[64];

// The panel's number is the count before recording, so the first is 0. The panel is attached
// before its controls, and each control is refreshed once attached; if one fails, the panel is
// detached and the error returned.
int LowCreatePanel(ZKGUIDescMirror* description, unsigned int kind, void* parent, int* result) {
    if (result != nullptr) *result = 0;
    const auto n = static_cast<unsigned int>(sRecorder->created.size());
    sRecorder->created.push_back({description, kind, parent});
    void* panel = WidgetRecorder::NativePanel(n);
    if (description->AttachNativePanel(panel) != 0) return -1;
    for (unsigned int i = 0; i < description->GetControllerCount(); ++i) {
        ZKGUICtrlMirror* control = description->GetControllerByIndex(i);
        if (int err = control->AttachNativeController(WidgetRecorder::NativeControl(i))) {
            description->DetachNativePanel(panel);
            return err;
        }
        control->Refresh();
    }
    // Kind 2 runs start to finish within the call: the open event is sent, the panel detached and
    // modalCode given as result. Other kinds stay attached.
    if (kind == 2) {
        ZKGUIEvent open{};
        open.signal = kZKGUISignalOpen;
        open.client = description->GetClient();
        description->DoCallbackPanel(open);
        description->DetachNativePanel(panel);
        if (result != nullptr) *result = sRecorder->modalCode;
    }
    return 0;
}

int LowClosePanel(ZKGUIDescMirror* description, void* panel, int code) {
    sRecorder->closed.push_back({description, panel, code});
    return sRecorder->closeStatus;
}

void LowRefresh(const ZKGUICtrlMirror* control, void* nativeControl) {
    sRecorder->refreshed.push_back({control, nativeControl});
}

int LowDialog(bool save, ZKFilePath& path, const ZKString& types, const ZKString& title) {
    sRecorder->dialogs.push_back({save, types.str(), title.str(), path.String().str()});
    // Replaced after the incoming path was recorded, and whatever dialogAnswer says.
    path = sRecorder->chosenPath;
    return sRecorder->dialogAnswer;
}

int LowSave(ZKFilePath& path, const ZKString& types, const ZKString& title) {
    return LowDialog(true, path, types, title);
}

int LowOpen(ZKFilePath& path, const ZKString& types, const ZKString& title) {
    return LowDialog(false, path, types, title);
}

void LowProgress(unsigned int mode, double progress, const ZKString& text) {
    sRecorder->progress.push_back({mode, progress, text.str()});
}

}  // namespace

WidgetRecorder::WidgetRecorder(bool withDialogs) {
    EXPECT_EQ(sRecorder, nullptr) << "one widget layer at a time";
    sRecorder = this;
    ZKKernelHostTable& table = ZKHostTables::KernelTable();
    table.createPanel = &LowCreatePanel;
    table.closePanel = &LowClosePanel;
    table.refreshController = &LowRefresh;
    if (withDialogs) {
        table.dialogSaveFile = &LowSave;
        table.dialogOpenFile = &LowOpen;
        table.windowProgress = &LowProgress;
    }
}

// Clears all six entries, even those a recorder without dialogs never set; earlier values are not
// restored.
WidgetRecorder::~WidgetRecorder() {
    ZKKernelHostTable& table = ZKHostTables::KernelTable();
    table.createPanel = nullptr;
    table.closePanel = nullptr;
    table.refreshController = nullptr;
    table.dialogSaveFile = nullptr;
    table.dialogOpenFile = nullptr;
    table.windowProgress = nullptr;
    sRecorder = nullptr;
}

// Numbers wrap at the array size: panel 17 shares the address of panel 1.
void* WidgetRecorder::NativePanel(unsigned int n) {
    return &sNativePanels[n % sizeof(sNativePanels)];
}

void* WidgetRecorder::NativeControl(unsigned int n) {
    return &sNativeControls[n % sizeof(sNativeControls)];
}
