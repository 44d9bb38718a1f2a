#pragma once

#include <functional>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/CCommandTargets.h"

class CBWindow;
class CCommonMenuBar;
class CDocument;
class ZKDictionary;
class ZKTreeActionParam;

// The top-level window of one document: it shows the document's body (the view of a Score or a
// Library) under the document type's own menu bar, keeps its bounds with the document's settings,
// passes commands and keys to the body first and then to the document's commands, makes its
// document the active one when it becomes active, asks the close question from its close button,
// and enters and leaves full screen through JUCE's kiosk mode. The document owns the window; the
// window owns its body and bar. Main thread only.
class CDocWindow : public juce::DocumentWindow, public CDocCommandTarget {
public:
    // Makes the body of a window of that document type (null: none), in place of the views' own
    // (a Score's score window); installed by whoever provides other views of the types.
    using BodyMaker = std::function<CBWindow*(CDocument& document, CDocWindow& window)>;
    static void SetBodyMaker(BodyMaker maker);

    // Hidden until its document is ready; placed by the screen's size, listed in the Window menu.
    explicit CDocWindow(CDocument* document);
    ~CDocWindow() override;
    CDocWindow(const CDocWindow&) = delete;
    CDocWindow& operator=(const CDocWindow&) = delete;

    CDocument* GetDocWindowDocument() const { return fDocument; }
    CBWindow* GetBody() const { return fBody; }
    CCommonMenuBar* GetMenuBar() const { return fMenuBar.get(); }

    // Full screen: only one window at a time; a second window's request does nothing.
    void SetFullScreen(bool on);
    bool IsFullScreen() const;
    bool CanFullScreen() const { return true; }
    void DoToggleFullScreen() { SetFullScreen(!IsFullScreen()); }

    // The "Window" entry of the document's settings: "Bounds" {"PosX", "PosY", "Width",
    // "Height"} of the window on the screen, and the body's own keys.
    void ApplyUserSettingsToDocWindow(const ZKDictionary& settings);
    void GrabUserSettingsFromDocWindow(ZKDictionary* settings) const;

    // An edit of the document's tree, for the body.
    void NotifyGandlerListeners(const ZKTreeActionParam& param);

    void getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info) override;
    bool perform(const InvocationInfo& info) override;
    // The body's keys first; F2 to F5 show and hide the rubrics.
    bool keyPressed(const juce::KeyPress& key) override;
    // Makes its document the active one when the window holds the keyboard focus: a window
    // only moved or resized stands in front without being the user's choice.
    void broughtToFront() override;
    // The window manager's activation, which comes where bringing to front is not reported.
    void activeWindowStatusChanged() override;
    // Closes the document, asking about unsaved changes.
    void closeButtonPressed() override;

private:
    CDocument* fDocument;
    std::unique_ptr<CCommonMenuBar> fMenuBar;
    CBWindow* fBody = nullptr;
};
