#pragma once

#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/files/ZKFilePathArray.h"
#include "sound/providers/WKProviderID.h"
#include "widgets/controls/JCImageButton.h"
#include "widgets/controls/JCLabel.h"
#include "widgets/controls/JCTableListBox.h"
#include "widgets/idle/JCIdlingCenter.h"

class CUtilWindow;
class WKProviderMgr;

// The content of the "Loaded Sounds" window: every sound the engine holds, with its file's
// description and its loading state, and the buttons that load, purge, retrieve, replace and
// reveal sounds. Sound files dropped on it are loaded. While it shows, it follows the manager's
// list and load-state counters from an idle call. Main thread only.
class CPanelProviders : public juce::Component,
                        public juce::Button::Listener,
                        public JCTableListBoxModel,
                        public juce::FileDragAndDropTarget,
                        public JCIdlingClient {
public:
    // The table's columns, in order.
    enum Column {
        kColumnSound = 1,
        kColumnFormat,
        kColumnChannels,
        kColumnSampleRate,
        kColumnBitDepth,
        kColumnBitRate,
        kColumnDuration,
        kColumnReader,
        kColumnStatus,
        kColumnCharge,
        kColumnPath
    };
    static constexpr int kTableOptions = 0x3E;
    static constexpr int kIdlingPeriodMs = 200;
    static inline const juce::Colour kColorHilite{106, 106, 255};
    static inline const juce::Colour kColorError{255, 0, 0};
    static inline const juce::Colour kColorGrey{128, 128, 128};
    static constexpr int kHiliteFrame = 2;

    explicit CPanelProviders(WKProviderMgr& manager);
    ~CPanelProviders() override;
    CPanelProviders(const CPanelProviders&) = delete;
    CPanelProviders& operator=(const CPanelProviders&) = delete;

    // The table model.
    int getNumRows() override;
    void getCellContent(int rowNumber, int columnId, JCTableCellKind* kind, juce::String* text,
                        juce::Justification* justification, juce::Colour* colour) override;
    void selectedRowsChanged(int lastRowSelected) override;

    void buttonClicked(juce::Button* button) override;

    // Dropped files: only sound files count, and a drag that holds none is refused.
    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void fileDragEnter(const juce::StringArray& files, int x, int y) override;
    void fileDragMove(const juce::StringArray& files, int x, int y) override;
    void fileDragExit(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    // Idle calls while showing, none while hidden.
    void visibilityChanged() override;
    // Refreshes when the manager's list or load state moved since the last look.
    void idlingCallback() override;

    // Reloads the table (keeping the selected sound selected), the summary and the buttons.
    void RefreshAll();

    WKProviderID GetSelectedProviderID() const { return fSelectedID; }
    JCTableListBox& GetTable() { return fTable; }
    JCLabel& GetSummaryLabel() { return fLabel; }
    juce::Button& GetPlusButton() { return fPlusButton; }
    juce::Button& GetMinusButton() { return fMinusButton; }
    juce::TextButton& GetRetrieveButton() { return fRetrieveButton; }
    juce::TextButton& GetReplaceButton() { return fReplaceButton; }
    juce::TextButton& GetRevealButton() { return fRevealButton; }
    bool IsHovering() const { return fHovering; }
    // How often the panel painted and refreshed: a quiet panel does neither.
    int GetPaintCount() const { return fPaintCount; }
    int GetRefreshCount() const { return fRefreshCount; }

private:
    void ClearDrag();
    void Reveal();

    WKProviderMgr& fManager;
    WKProviderID fSelectedID = kWKNullProviderID;
    uint32_t fListStamp = 0;
    uint32_t fDataStamp = 0;
    bool fInterested = false;
    bool fHovering = false;
    ZKFilePathArray fDragPaths;
    // The dragged sound files whose names can't be held, as the system shows them: told when
    // dropped, never loaded.
    juce::StringArray fDragRefused;
    // The rows' sounds in the manager's order as of the last refresh, by identifier, so that a
    // sound removed meanwhile paints as an empty row rather than through a stale pointer.
    std::vector<WKProviderID> fRows;
    JCTableListBox fTable;
    JCLabel fLabel;
    JCImageButton fPlusButton;
    JCImageButton fMinusButton;
    juce::TextButton fRetrieveButton;
    juce::TextButton fReplaceButton;
    juce::TextButton fRevealButton;
    int fPaintCount = 0;
    int fRefreshCount = 0;
};

// The "Loaded Sounds" window over the shared manager: made on the first call and kept for the
// run (CUtilWindowMgr deletes it at shut-down); every call shows it and brings it to the front.
void DoShowWindowProviders();
// The window once made, else null.
CUtilWindow* GetWindowProviders();
