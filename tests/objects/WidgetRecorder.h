#pragma once

#include <string>
#include <vector>

#include "kernel/files/ZKFilePath.h"

class ZKGUICtrlMirror;
class ZKGUIDescMirror;

// A widget layer for the tests: while it exists, the application's service table holds its
// recording functions for the panel, dialog and progress entries, which the destructor empties
// again. Creating a panel does what the widget layer must: binds a native panel and a native
// control per control, refreshes each control and, for a modal dialog, sends the open event,
// ends the dialog with modalCode and unbinds the panel. Only one exists at a time.
class WidgetRecorder {
public:
    struct Created {
        ZKGUIDescMirror* description;
        unsigned int kind;
        void* parent;
    };
    struct Closed {
        ZKGUIDescMirror* description;
        void* panel;
        int code;
    };
    struct Refreshed {
        const ZKGUICtrlMirror* control;
        void* nativeControl;
    };
    struct Dialog {
        bool save;
        std::string types;
        std::string title;
        std::string startPath;
    };
    struct Progress {
        unsigned int mode;
        double progress;
        std::string text;
    };

    // Installs the panel entries, and the dialog and progress entries when withDialogs.
    explicit WidgetRecorder(bool withDialogs = true);
    ~WidgetRecorder();
    WidgetRecorder(const WidgetRecorder&) = delete;
    WidgetRecorder& operator=(const WidgetRecorder&) = delete;

    // The native panel bound to the nth panel created, and the native control of a control.
    static void* NativePanel(unsigned int n);
    static void* NativeControl(unsigned int n);

    std::vector<Created> created;
    std::vector<Closed> closed;
    std::vector<Refreshed> refreshed;
    std::vector<Dialog> dialogs;
    std::vector<Progress> progress;
    // What the dialog of a modal panel ends with, what closing returns, the path that the file
    // dialogs choose and what they return.
    int modalCode = 0;
    int closeStatus = 0;
    ZKFilePath chosenPath;
    int dialogAnswer = 1;
};
