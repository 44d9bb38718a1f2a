#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "widgets/controller/JCController.h"
#include "widgets/controls/JCLabel.h"
#include "widgets/controls/JCPushButton.h"

class ZKObjectLayerFore;
class ZKTreeSel;

// The bar at the top of the inspector and navigation rubrics: a label naming what the rubric
// follows and three buttons asking the followed view for the previous, the current or the next
// selection. A button's click becomes the header's own change, during which GetCommand() names
// the menu command to run; the owner decides whether there is a view to send it to.
class CRubricNavHeader : public JCController, public JCController::Listener {
public:
    static constexpr int kCmdSelectPrevious = 8255;
    static constexpr int kCmdGoToSelection = 8254;
    static constexpr int kCmdSelectNext = 8256;

    CRubricNavHeader();
    ~CRubricNavHeader() override;
    CRubricNavHeader(const CRubricNavHeader&) = delete;
    CRubricNavHeader& operator=(const CRubricNavHeader&) = delete;

    // 0 except while the header tells its listeners of a button's click.
    int GetCommand() const { return fCommand; }

    // "No Selection" for an empty selection; else the count and kind of the selected objects.
    void RefreshInfoForCurrentTreeSel(const ZKTreeSel& selection);
    // The layer's name, or "No Selection" without a layer.
    void RefreshInfoForCurrentEditedLayer(const ZKObjectLayerFore* layer);

    const JCLabel& Label() const { return fLabel; }
    JCPushButton& PreviousButton() { return fPrevious; }
    JCPushButton& CurrentButton() { return fCurrent; }
    JCPushButton& NextButton() { return fNext; }

    // The label's text for a selection, as RefreshInfoForCurrentTreeSel sets it.
    static juce::String DescribeTreeSel(const ZKTreeSel& selection);

    void controllerChanged(JCController* controller) override;
    void mouseEvent(const JCMouseEvent& event) override;
    void resized() override;

private:
    int fCommand = 0;
    JCLabel fLabel;
    JCPushButton fPrevious;
    JCPushButton fCurrent;
    JCPushButton fNext;
};
