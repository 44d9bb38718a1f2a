#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/rubrics/CInspBox.h"
#include "app/rubrics/CRubricBase.h"
#include "app/rubrics/CRubricNavHeader.h"
#include "tree/selections/ZKTreeSel.h"
#include "widgets/controller/JCController.h"
#include "widgets/controls/JCBlankComponent.h"
#include "widgets/controls/JCLabel.h"
#include "widgets/controls/JCSeparator.h"

class CBRenderer;
class CBWindow;

// The rubric that edits the selection of the active document window through the inspector
// panels of the selected objects' classes: one box per inspector description, made once, shown
// when its class and the selection's count fit, stacked in a scrolling list under the header that
// names the selection. It follows the active window by polling on its idle calls; it keeps the
// window, the view and a copy of the view's selection as plain pointers and a copy, which
// NotifyDropFollowed lets go of at once when objects or a document may be freed before the next
// pass. Main thread only.
class CRubricInspector : public CRubricBase, public JCController::Listener, public CInspBoxOwner {
public:
    // The idle passes that idling descriptions get after a pass that saw an analysis running.
    static constexpr int kBoxIdlePasses = 2;

    CRubricInspector(const juce::String& title, int number);
    ~CRubricInspector() override;
    CRubricInspector(const CRubricInspector&) = delete;
    CRubricInspector& operator=(const CRubricInspector&) = delete;

    // One box for every registered description whose class declares its own inspector.
    void CreateAllInspBoxes();
    // The header, the boxes, the list's layout and the note follow the kept selection.
    void NotifyCurrentTreeSelHasChanged();

    void idlingCallbackSub() override;
    void NotifyForceRefresh() override { fForceRefresh = true; }
    // Every box lets its objects go, window and view are forgotten, and the next pass takes the
    // selection again; whatever the document, since the kept selection may reach into any.
    void NotifyDropFollowed(const WKDocument* document, bool closing) override;

    const ZKTreeSel& GetInspectedTreeSel() const override { return fTreeSel; }
    CBRenderer* GetInspectedRenderer() const override { return fRenderer; }
    CBWindow* GetInspectedWindow() const override { return fWindow; }

    CRubricNavHeader& Header() { return fHeader; }
    CInspBoxList& BoxList() { return fList; }
    juce::Viewport& ListViewport() { return fViewport; }
    const JCLabel& Note() const { return fNote; }
    int GetBoxIdleCountdown() const { return fBoxIdleCountdown; }
    bool IsForceRefreshSet() const { return fForceRefresh; }

    void controllerChanged(JCController* controller) override;
    void resized() override;

protected:
    // The body of the active document window, or null [the application's].
    virtual CBWindow* FindActiveWindow() const;
    // Whether the window is a Score's whose analysis processes run.
    virtual bool IsWindowProcessRunning(const CBWindow* window) const;

private:
    // The shown panels send what their multi-line fields hold, to the objects and window of the
    // selection still followed, before the rubric follows another or none.
    void CommitTypedTexts();
    void ClearFollowed();

    bool fWasVisible = false;
    CBWindow* fWindow = nullptr;
    CBRenderer* fRenderer = nullptr;
    ZKTreeSel fTreeSel;
    uint32_t fLastTreeSelID = 0;
    int fBoxIdleCountdown = 0;
    bool fForceRefresh = false;
    CRubricNavHeader fHeader;
    juce::Viewport fViewport;
    CInspBoxList fList;
    JCBlankComponent fFooter;
    JCSeparator fSeparator;
    JCLabel fNote;
};
