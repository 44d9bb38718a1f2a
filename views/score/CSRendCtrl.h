#pragma once

#include <memory>

#include "graphics/geometry/ZGColor.h"
#include "graphics/geometry/ZGRect.h"
#include "tree/nodes/ZKNodeID.h"
#include "views/base/CBRendItem.h"
#include "views/base/CBRenderer.h"

class CSRendCtrl;
class CSRendLayer;
class WKSoundPlayer;
class ZKNode;

// A layer group's row of the layer column: fold toggle, eye, name.
class CSRendItemGroup : public CBRendItem {
public:
    CSRendItemGroup(CSRendCtrl* column, unsigned int depth, ZKNode* node, ZKNSClientID client);
    ~CSRendItemGroup() override;

    void UpdateBounds(const ZGRect& bounds) override;
    void DrawItem(const ZGContext& context, ZKString* label, ZGPoint* labelPos) const override;
    ZGRect HiliteItem(const ZGContext& context, ZKLinkMode linkMode) const override;
    CBRendTracker* AttemptTrack(const CBMouseEvent& event) override;

    const ZGRect& GetTextBox() const { return fTextBox; }
    const ZGRect& GetTextBounds() const { return fTextBounds; }
    const ZGRect& GetFoldRect() const { return fFoldRect; }
    const ZGRect& GetEyeRect() const { return fEyeRect; }

private:
    CSRendCtrl* fColumn;
    ZGRect fTextBox;
    ZGRect fTextBounds;
    ZGRect fFoldRect;
    ZGRect fEyeRect;
};

// Any other layer's row: eye, name, edited mark, and a kind badge (symbols, markers) or a channel
// selector (back layers).
class CSRendItemLayer : public CBRendItem {
public:
    CSRendItemLayer(CSRendCtrl* column, unsigned int depth, ZKNode* node, ZKNSClientID client,
                    unsigned int channelCount);
    ~CSRendItemLayer() override;

    void UpdateBounds(const ZGRect& bounds) override;
    void DrawItem(const ZGContext& context, ZKString* label, ZGPoint* labelPos) const override;
    ZGRect HiliteItem(const ZGContext& context, ZKLinkMode linkMode) const override;
    CBRendTracker* AttemptTrack(const CBMouseEvent& event) override;
    // A right or control press on the channel selector opens the channel menu.
    bool AttemptPopup(const CBMouseEvent& event) override;

    const ZGRect& GetTextBox() const { return fTextBox; }
    const ZGRect& GetTextBounds() const { return fTextBounds; }
    const ZGRect& GetEyeRect() const { return fEyeRect; }
    const ZGRect& GetBadgeRect() const { return fBadgeRect; }
    const ZGRect& GetChanumRect() const { return fChanumRect; }
    const ZGRect& GetEditedRect() const { return fEditedRect; }
    bool IsSymbolLayer() const { return fSymbolLayer; }
    bool IsMarkerLayer() const { return fMarkerLayer; }
    bool HasChanum() const { return fHasChanum; }

private:
    CSRendCtrl* fColumn;
    ZGRect fTextBox;
    ZGRect fTextBounds;
    ZGRect fEyeRect;
    ZGRect fBadgeRect;
    ZGRect fChanumRect;
    ZGRect fEditedRect;
    bool fSymbolLayer;
    bool fMarkerLayer;
    bool fHasChanum;
    unsigned int fChannelCount;
};

// The layer column at the left of a score window box: one row per layer group and layer, last
// child on top. It owns, for its box, which layers are shown, which groups are unfolded, which
// channel each back layer shows and which symbol or marker layer is edited; the layer view of
// the box copies the first three into its own client and reads the fourth. Rows are drawn
// straight into the view (no buffer), map units being pixels with y upward from the top edge.
// Main thread only.
class CSRendCtrl : public CBRenderer {
public:
    static constexpr unsigned int kRendererOptions = 0x49;
    static constexpr double kRowHeight = 28.0;
    static constexpr double kFreeSpaceBelow = 56.0;
    static constexpr double kMinWidth = 64.0;
    // Rows end at this x whatever the width: the column is never wider.
    static constexpr double kRowsRight = 800.0;
    // Command ids of the channel submenu: the mix, then channels 1 to 8.
    static constexpr int kChanumFirstID = 12321;
    static constexpr int kChanumLastID = 12330;

    static constexpr ZGColor kColorBackground{211, 211, 211, 255};
    static constexpr ZGColor kColorItemSelected{205, 205, 255, 255};
    static constexpr ZGColor kColorItemBorder{255, 255, 255, 255};
    static constexpr ZGColor kColorItemText{0, 0, 0, 255};
    static constexpr ZGColor kColorItemHilited{0, 0, 0, 180};
    static constexpr ZGColor kColorChanumText0{100, 100, 100, 255};
    static constexpr ZGColor kColorChanumText1{255, 255, 255, 255};
    static constexpr ZGRect kDefaultMapBounds{0.0, 0.0, 1.0, 1.0};

    CSRendCtrl(WKDocument* document, CBWindow* window);
    ~CSRendCtrl() override;

    // "EditedID" and "NStates" after the base's keys.
    void ApplyUserSettingsToRenderer(const ZKDictionary& settings) override;
    void GrabUserSettingsFromRenderer(ZKDictionary* settings) const override;
    bool OnMenuUpdate(int commandID, juce::ApplicationCommandInfo& info) const override;
    bool OnMenuCommand(const juce::ApplicationCommandTarget::InvocationInfo& info) override;
    bool GetCurrentSelMapPos(ZGPoint* position) const override;
    ZKNode* FindNodeAtMapPos(const ZGPoint& position) const override;
    CBRendItem* FindItemAtMapPos(const ZGPoint& position) const override;
    void OnMouseEvent(const CBMouseEvent& event, bool activating) override;
    void ListenToTracker(unsigned int message, ZKNode* node) override;
    bool DoDraggingFindNodeAtPoint(const ZKTreeSel& selection, const ZGPoint& point, ZKNode** node,
                                   ZKLinkMode* linkMode) override;
    ZGRect DoDraggingHiliteNode(const ZGContext& context, ZKNode* node,
                                ZKLinkMode linkMode) override;
    void OnRendStateUpdateItems() override;
    void OnRendStateUpdateBounds(bool boundsOnly) override;
    void OnRendStateRedrawItems(const ZGContext& context, const ZGRect& dirty, unsigned int buffer,
                                unsigned int drawMode) override;
    ZGRect GetCurrentItemsDirtyCtxRect(const ZGRect& rect) const override;
    int ApplyTreeActionPostTreatment(int commandID, const ZKTreeSel& selection) const override;

    // The box links the column and the view both ways after making them.
    void SetRendLayer(CSRendLayer* view) { fRendLayer = view; }
    CSRendLayer* GetRendLayer() const { return fRendLayer; }
    WKSoundPlayer* GetPlayer() const { return fPlayer; }
    ZKNode* GetMasterLayerNode() const { return fMasterLayerNode; }
    // The sound's channel count; 0 without a valid sound.
    unsigned int GetChannelCount() const;

    // The edited layer (null, kZKNullNodeID when none).
    ZKNode* GetCurrentEditedLayer() const { return fEditedNode; }
    ZKNodeID GetCurrentEditedLayerID() const { return fEditedID; }
    // True when the edited layer changed.
    bool SetCurrentEditedLayer(ZKNode* node);
    bool IsWellCandidateForEditedLayer(const ZKNode* node) const;
    void CheckForCurrentEditedLayer();
    // True when anything became dirty.
    bool RecalcLayerVisibilityState();

    void DoToggleOpenLayerGroup(ZKNode* group);
    void DoToggleShowLayer(ZKNode* node);
    bool CanShowOneLayer(ZKNode* node) const;
    void DoShowOneLayer(ZKNode* node);
    bool CanShowAllLayers() const;
    void DoShowAllLayers();
    bool CanHideAllLayers() const;
    void DoHideAllLayers();
    bool CanSetBackLayersChanum() const;
    void DoSetBackLayersChanum(unsigned int channel);
    bool CanSelectAll() const;
    void DoSelectAll();
    bool CanSelectNone() const;
    void DoSelectNone();
    void RunContextualMenuForChanum(ZKNode* node);
    // Sets the channel a menu item of the channel submenu chose for the node; true when it
    // changed.
    bool ApplyChanumMenuChoice(ZKNode* node, int itemID);
    // The channel an item id of the channel submenu stands for: ids below the first give the
    // mix, ids beyond the last give channel 8.
    static unsigned int ChanumFromMenuID(int itemID);
    juce::PopupMenu BuildContextualMenu();

    // The rows, top first.
    const CBRendItemArray& GetItems() const { return fItems; }
    // The identifier of the column's current selection, renewed whenever visibility, folding or
    // channels change.
    unsigned int GetSelectionIdentifier() const;

private:
    void ClearItems();
    void RebuildItems(ZKNode* node, unsigned int depth);
    // Real visibility recomputed from the master layer; true when any node became dirty.
    bool RecalcRealVisibility();
    void OfferEditedLayer(ZKNode* node);

    CSRendLayer* fRendLayer = nullptr;
    WKSoundPlayer* fPlayer = nullptr;
    ZKNode* fMasterLayerNode = nullptr;
    ZKNode* fEditedNode = nullptr;
    ZKNodeID fEditedID = kZKNullNodeID;
    CBRendItemArray fItems;
    double fLastWidth = -1.0;
    bool fRowsToggled = false;
    ZGPoint fLastPress;
};
