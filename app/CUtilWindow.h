#pragma once

#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/CCommandTargets.h"

// A floating window of the application's own (the console, the loaded sounds, the progress): it
// hides instead of closing (close button, Ctrl+W, Escape) and lives until CUtilWindowMgr deletes
// every such window at shut-down. It shows no menu bar: its keys reach the application's
// commands through its command target, and the Window menu lists it while it is visible. Main
// thread only.
class CUtilWindow : public juce::DocumentWindow, public CAppCommandTarget {
public:
    // A light grey window on the desktop with the native title bar, the minimise and close
    // buttons and, when resizable, the maximise button (no corner resizer); listed with
    // CUtilWindowMgr. Not yet visible.
    CUtilWindow(const juce::String& title, bool resizable);
    // The same, then the content is owned by the window, which takes that content size where
    // the work area holds it (else the work area's room) and is centred there.
    CUtilWindow(juce::Component* content, const juce::String& title, int width, int height,
                bool resizable);
    ~CUtilWindow() override;
    CUtilWindow(const CUtilWindow&) = delete;
    CUtilWindow& operator=(const CUtilWindow&) = delete;

    // True shows the window and brings it to the front with the keyboard focus; false hides it,
    // and when it held the focus, gives the focus back to the component that had it before the
    // window showed, in its window brought to the front: the next shortcut works without a
    // click.
    void Show(bool show);

    void closeButtonPressed() override;
    // Ctrl+W (the command modifier alone) and Escape (no modifier) hide the window and are
    // consumed; any other key goes on.
    bool keyPressed(const juce::KeyPress& key) override;
    // Tells the content component that the window was shown or hidden, and enters the Window
    // menu while visible.
    void visibilityChanged() override;

private:
    juce::Component::SafePointer<juce::Component> fFocusBefore;
};

// The living utility windows, deleted together at shut-down. Main thread only.
class CUtilWindowMgr {
public:
    static CUtilWindowMgr sShared;

    CUtilWindowMgr() { fWindows.reserve(32); }
    CUtilWindowMgr(const CUtilWindowMgr&) = delete;
    CUtilWindowMgr& operator=(const CUtilWindowMgr&) = delete;

    // Appends a window not yet listed; removes a listed one.
    void AddWindow(CUtilWindow* window);
    void RemoveWindow(CUtilWindow* window);
    bool HasWindow(const CUtilWindow* window) const;
    int GetWindowCount() const { return static_cast<int>(fWindows.size()); }

    // Deletes the last window while any is left (each deletion leaves the list).
    void CloseAndDeleteAllWindows();
    void Terminate() { CloseAndDeleteAllWindows(); }

private:
    std::vector<CUtilWindow*> fWindows;
};
