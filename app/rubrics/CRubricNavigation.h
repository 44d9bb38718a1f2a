#pragma once

#include <cstdint>

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/rubrics/CRubricBase.h"
#include "app/rubrics/CRubricNavHeader.h"
#include "engine/documents/WKDocument.h"
#include "tree/nodes/ZKNodeID.h"
#include "widgets/controller/JCController.h"
#include "widgets/controls/JCBlankComponent.h"
#include "widgets/controls/JCTableListBox.h"

class CSRendLayer;
class CSWindow;
class ZKObjectLayerFore;

// The rubric that lists the shapes of the layer edited in the active score window's current box,
// in time order, and keeps the table's selected rows and the view's selected shapes in step. It
// follows the window by polling on its idle calls. What it follows is kept as identifiers only,
// the document's and the layer node's, and the layer and the view are looked up again whenever
// they are needed, so that a repaint, a click or a header button handled after an undo, a merge
// or a close freed them reaches nothing. Main thread only.
class CRubricNavigation : public CRubricBase,
                          public juce::Button::Listener,
                          public JCController::Listener,
                          public JCTableListBoxModel {
public:
    static constexpr int kColumnTime = 1;
    static constexpr int kColumnName = 2;
    static constexpr int kColumnKind = 3;
    static constexpr int kTableOptions = kJCTableCompact | kJCTableShadeEvenRows |
                                         kJCTableCellSeparators | kJCTableVerticalScrollBar |
                                         kJCTableFitLastColumn | kJCTableMultipleSelection;

    CRubricNavigation(const juce::String& title, int number);
    ~CRubricNavigation() override;
    CRubricNavigation(const CRubricNavigation&) = delete;
    CRubricNavigation& operator=(const CRubricNavigation&) = delete;

    void idlingCallbackSub() override;
    void NotifyForceRefresh() override { fForceRefresh = true; }
    // Forgets what it follows, whatever the document: the next pass looks again.
    void NotifyDropFollowed(const WKDocument* document, bool closing) override;
    // The table's selected rows and the header's label follow the view's selected shapes.
    void NotifyCurrentTreeSelHasChanged();

    // The followed layer, looked up now through the document list and the document's tree: null
    // when the document or the node is gone or the node no longer holds a fore layer.
    ZKObjectLayerFore* GetCurrentForeLayer() const;
    // The current layer view of the active score window when it shows the followed document;
    // else null.
    CSRendLayer* GetCurrentRendLayer() const;
    WKDocumentID GetFollowedDocumentID() const { return fDocumentID; }
    ZKNodeID GetFollowedLayerID() const { return fLayerID; }
    uint32_t GetLayerArrayID() const { return fArrayID; }
    bool IsRelativeTime() const { return fRelativeTime; }

    CRubricNavHeader& Header() { return fHeader; }
    JCTableListBox& Table() { return fTable; }
    juce::ToggleButton& RelativeTimeToggle() { return fRelativeToggle; }
    // The text of a cell, as the table draws it.
    juce::String GetCellText(int row, int column);

    int getNumRows() override;
    void getCellContent(int rowNumber, int columnId, JCTableCellKind* kind, juce::String* text,
                        juce::Justification* justification, juce::Colour* colour) override;
    void selectedRowsChanged(int lastRowSelected) override;
    void cellClicked(int rowNumber, int columnId, const juce::MouseEvent& event) override;
    void cellDoubleClicked(int rowNumber, int columnId, const juce::MouseEvent& event) override;

    void buttonClicked(juce::Button* button) override;
    void controllerChanged(JCController* controller) override;
    void resized() override;

protected:
    // The active score window's body, or null [the application's].
    virtual CSWindow* FindActiveScoreWindow() const;
    // Runs the menu command on the view [its DoMenuCommand]; whether it ran.
    virtual bool SendRendererCommand(CSRendLayer& renderer, int command);

private:
    void ClearFollowed();

    bool fWasVisible = false;
    WKDocumentID fDocumentID = kWKNullDocumentID;
    ZKNodeID fLayerID = kZKNullNodeID;
    uint32_t fArrayID = 0;
    uint32_t fLastTreeSelID = 0;
    bool fForceRefresh = false;
    bool fRelativeTime = false;
    CRubricNavHeader fHeader;
    JCTableListBox fTable;
    JCBlankComponent fFooter;
    juce::ToggleButton fRelativeToggle;
};
