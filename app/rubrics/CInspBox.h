#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/CGUINative.h"
#include "widgets/controller/JCController.h"
#include "widgets/controls/JCPushButton.h"
#include "widgets/controls/JCToggleButton.h"

class CBRenderer;
class CBWindow;
class ZKClass;
class ZKGUIDescMirror;
class ZKTreeSel;

// The header colours of a shown box: one selected object, several.
inline const juce::Colour kColorBoxHeaderMonoSel(192, 192, 192);
inline const juce::Colour kColorBoxHeaderMultiSel(208, 128, 128);

// What a box reads of the rubric that holds it: the selection it edits, the view the selection
// comes from (whose client the objects are edited for) and that view's window, which records the
// edits. All three are the rubric's copies and pointers of its last pass; null when it follows
// nothing.
class CInspBoxOwner {
public:
    virtual ~CInspBoxOwner() = default;
    virtual const ZKTreeSel& GetInspectedTreeSel() const = 0;
    virtual CBRenderer* GetInspectedRenderer() const = 0;
    virtual CBWindow* GetInspectedWindow() const = 0;
};

// The header bar of a box: a fold button and a title button on the box's colour. A click on
// either folds or unfolds the box (the title button flips the fold button quietly) and becomes the
// header's own change.
class CInspBoxHeader : public JCController, public JCController::Listener {
public:
    CInspBoxHeader();
    ~CInspBoxHeader() override;
    CInspBoxHeader(const CInspBoxHeader&) = delete;
    CInspBoxHeader& operator=(const CInspBoxHeader&) = delete;

    void SetBoxHeaderColor(juce::Colour colour);
    juce::Colour GetBoxHeaderColor() const { return fColor; }
    JCToggleButton& FoldButton() { return fFold; }
    const JCToggleButton& FoldButton() const { return fFold; }
    JCPushButton& TitleButton() { return fTitle; }
    const JCPushButton& TitleButton() const { return fTitle; }

    void controllerChanged(JCController* controller) override;
    void mouseEvent(const JCMouseEvent& event) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    JCToggleButton fFold;
    JCPushButton fTitle;
    juce::Colour fColor = juce::Colours::lightgrey;
};

// A box of the inspector's list: its header and, once given, a panel (owned) that shows under the
// header while the box is open. A fold or unfold becomes the box's own change, for the list.
class CInspBoxBase : public JCController, public JCController::Listener {
public:
    // Heights and gaps of the list's layout.
    static constexpr int kHeaderHeight = 23;
    static constexpr int kPanelTop = 27;
    static constexpr int kOpenedGap = 9;
    static constexpr int kClosedGap = 1;

    CInspBoxBase();
    ~CInspBoxBase() override;
    CInspBoxBase(const CInspBoxBase&) = delete;
    CInspBoxBase& operator=(const CInspBoxBase&) = delete;

    // Nothing for a null panel or when the box has one; otherwise keeps the three values, adds the
    // panel hidden and sets the fold button quietly.
    void InitBox(juce::Component* panel, unsigned int order, int panelHeight, bool opened);
    // Places the box at y over the width, and moves y past it and its gap.
    void ResizeBox(int width, int* y);
    void SetBoxHeaderColor(juce::Colour colour) { fHeader.SetBoxHeaderColor(colour); }

    unsigned int GetOrder() const { return fOrder; }
    int GetPanelHeight() const { return fPanelHeight; }
    juce::Component* GetPanel() const { return fPanel; }
    bool IsOpened() const { return fHeader.FoldButton().getZuttonState(); }
    // Quietly; the owner lays the boxes out again.
    void SetOpened(bool opened) { fHeader.FoldButton().setZuttonState(opened, false); }
    CInspBoxHeader& Header() { return fHeader; }
    const CInspBoxHeader& Header() const { return fHeader; }

    void controllerChanged(JCController* controller) override;
    void mouseEvent(const JCMouseEvent& event) override;
    void resized() override;

private:
    unsigned int fOrder = 0;
    int fPanelHeight = 0;
    CInspBoxHeader fHeader;
    juce::Component* fPanel = nullptr;
};

// The box of one inspector description: its panel, built when the box is made, edits the objects
// of the owner's selection while the box is shown, and each of its events goes to the owner's
// window to be recorded. A description whose class has no inspector of its own, or whose panel
// could not be built, gives a box with a header only that no selection shows.
class CInspBox : public CInspBoxBase, public CGUINativePanelListener {
public:
    CInspBox(CInspBoxOwner* inspector, ZKGUIDescMirror* description);
    ~CInspBox() override;
    CInspBox(const CInspBox&) = delete;
    CInspBox& operator=(const CInspBox&) = delete;

    bool IsGUIDescOptionNomac() const;
    // Shows the box and fills its panel from the owner's selection when the selection's common
    // class and count fit the description; otherwise the description lets its objects go and the
    // box hides.
    void NotifyCurrentTreeSelHasChanged();
    // An idle event, for a description that edits objects and asked for idle calls.
    void DoBoxIdling();
    // The description lets its objects go (the box stays as it is).
    void ResetCurrentEditedObjects();
    // What a multi-line field of the panel holds and has not sent goes to the objects it edits,
    // as one recorded step, while the owner still follows them.
    void CommitTypedTexts();
    void ListenToGUINativePanel(const ZKGUIEvent& event) override;
    // The user's gesture in the panel is over: the window records what comes next as a step of
    // its own.
    void ListenToGUINativePanelGestureEnd() override;

    ZKGUIDescMirror* GetDescription() const { return fDescription; }
    // Null when no panel was made.
    const ZKClass* GetBoxClass() const { return fClass; }

private:
    CInspBoxOwner* fInspector;
    ZKGUIDescMirror* fDescription;
    const ZKClass* fClass = nullptr;
};

// The scrolling content of the inspector: the boxes (owned), ordered by their order values, the
// visible ones stacked from the top over the list's width.
class CInspBoxList : public juce::Component, public JCController::Listener {
public:
    // A width below 1 is taken as 100.
    explicit CInspBoxList(int width);
    ~CInspBoxList() override;
    CInspBoxList(const CInspBoxList&) = delete;
    CInspBoxList& operator=(const CInspBoxList&) = delete;

    // Before the first box of a greater order value; added hidden.
    void AddBoxOwned(CInspBoxBase* box);
    // The visible boxes placed from the top; the list as high as they are, plus 16, and as wide
    // as its width, or in a scrolling view as wide as the view leaves beside its scroll bar.
    void ComputeBoxesPlace();
    int GetBoxCount() const { return fBoxes.size(); }
    CInspBoxBase* GetBox(int index) const { return fBoxes[index]; }
    int GetListWidth() const { return fWidth; }

    // A box folded or unfolded: with exactly Alt (or Alt and Ctrl) held every visible box takes
    // its state; then the layout again.
    void controllerChanged(JCController* controller) override;

private:
    void PlaceBoxes(int width);

    juce::Array<CInspBoxBase*> fBoxes;
    int fWidth;
};
