#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "views/base/CBRenderer.h"
#include "widgets/idle/JCIdlingCenter.h"

class CBWindBox;
class WKDocument;
class ZKDictionary;
class ZKTree;
class ZKTreeActionParam;
class ZKTreeSel;
struct ZKGUIEvent;

// The commands and menu items that the body answers itself.
inline constexpr int kCBCmdWindBoxCloseCurrent = 8257;
inline constexpr int kCBCmdWindBoxSplitCurrent = 8258;
inline constexpr int kCBCmdWindBoxSplitNBox = 8260;
inline constexpr int kCBCmdSymbolInspectorModify = 8289;
// The panel-count items: the first stands for one box.
inline constexpr int kCBMenuWindBoxCountFirst = 12310;
inline constexpr int kCBMenuWindBoxCountLast = 12319;

// The most boxes a body stacks, and the least height a splitter drag leaves a box.
inline constexpr int kCBWindBoxMaxCount = 9;
inline constexpr int kCBWindBoxMinDragHeight = 68;

// The body of a document window: a vertical stack of one to nine boxes, top first, sharing the
// height by ratios that sum to 1. It splits, resizes and closes boxes, keeps the current box and
// renderer (where keys, menu commands and the panel hilite go), passes commands, keys and the
// command engine's notifications on to the renderers, and keeps its layout in the window
// settings that the document stores ("Boxes": one dictionary per box, "Ratio" and "Renderers").
//
// A closed box leaves the stack at once (its renderers closed) but is deleted at the next idle
// call, so a box may close itself from its own control's callback. The body holds a use of the
// document for its life. Settings come from files: ratios that are not finite and positive read
// as 1, and the ratios read are scaled to sum 1. Main thread only.
class CBWindow : public juce::Component, public JCIdlingClient {
public:
    // The top-level window is the document window that holds the body: the boxes' native views
    // are completed in it (it may be null until the body is placed).
    CBWindow(WKDocument* document, juce::TopLevelWindow* documentWindow);
    ~CBWindow() override;

    // 1. Settings.
    virtual void ApplyUserSettingsToWindow(const ZKDictionary& settings);
    virtual void GrabUserSettingsFromWindow(ZKDictionary* settings) const;
    // 2. Menu commands: the current renderer's first.
    virtual bool OnMenuUpdate(int commandID, juce::ApplicationCommandInfo& info) const;
    virtual bool OnMenuCommand(const juce::ApplicationCommandTarget::InvocationInfo& info);
    // 3. Keys: the current renderer's; false without one.
    virtual bool OnKeyPressed(const juce::KeyPress& key);
    // 4. After every tree action: every renderer of every box.
    virtual void ListenToGandler(const ZKTreeActionParam& param);
    // 5. Idle: closed boxes deleted, then the subclass's and the renderers' idle work.
    void idlingCallback() override;
    virtual void idlingCallbackSub();
    // 6. A new box of the subclass's kind.
    virtual CBWindBox* CreateWindBoxSelf() = 0;
    // 7. The subclass lays the boxes out again [nothing].
    virtual void NotifyWindBoxIsResizing(unsigned int index);
    virtual void NotifyWindBoxesHasChanged();

    bool CanMenuCommand(int commandID) const;
    bool DoMenuCommand(int commandID);

    // Null when the stack is full.
    CBWindBox* LowWindBoxCreate(unsigned int index, const ZKDictionary* settings);
    void LowWindBoxDestroy(unsigned int index);

    // Each true when it changed something.
    bool DoWindBoxSplitNBox(unsigned int count);
    bool DoWindBoxClose(unsigned int index);
    bool DoWindBoxSplitAtRatio(unsigned int index, double ratio);
    bool DoWindBoxSplitOnMiddle(unsigned int index);
    bool DoWindBoxResizing(unsigned int index, int dy);
    bool DoWindBoxResizingEnd(unsigned int index);

    int GetWindBoxIndex(const CBWindBox* box) const;
    bool IsLastWindBox(const CBWindBox* box) const;
    CBWindBox* FindWindBoxFromRenderer(const CBRenderer* renderer) const;
    bool HasSeveralRenderersShown() const;

    void SetCurrentRendererTarget(CBRenderer* renderer, bool hiliteNow);
    CBWindBox* GetCurrentWindBox() const { return fCurrentBox; }
    CBRenderer* GetCurrentRenderer() const { return fCurrentRenderer; }

    // index −1: every renderer of every box; otherwise the renderer at that index in each box.
    void RedrawAllRenderers(CBRendState state, unsigned int index);

    // An inspector panel changed the selected objects: the renderers show it, and a finished
    // change with a name is recorded as one undoable revision.
    void OnEditingTreeSelObjectsContent(const ZKGUIEvent& event, const ZKTreeSel& selection);
    // The inspector's gesture that made those changes is over (a value given, a field left, a
    // control released): the next change is a step of its own, never merged into the last.
    void OnEditingGestureEnded();

    WKDocument* GetDocument() const { return fDocument; }
    ZKTree* GetTree() const { return fTree; }
    juce::TopLevelWindow* GetDocumentWindow() const { return fDocumentWindow; }
    void SetDocumentWindow(juce::TopLevelWindow* window) { fDocumentWindow = window; }
    int GetWindBoxCount() const { return fBoxes.size(); }
    CBWindBox* GetWindBox(int index) const { return fBoxes[index]; }
    int GetWindBoxesToFreeCount() const { return fBoxesToFree.size(); }

private:
    // The ratios made finite, positive and summing to 1.
    void LowNormalizeRatios();
    void LowMarkModified();

    WKDocument* fDocument;
    ZKTree* fTree;
    juce::TopLevelWindow* fDocumentWindow;
    juce::Array<CBWindBox*> fBoxes;
    juce::Array<CBWindBox*> fBoxesToFree;
    CBWindBox* fCurrentBox = nullptr;
    CBRenderer* fCurrentRenderer = nullptr;
};
