#pragma once

#include "graphics/geometry/ZGInterval.h"
#include "kernel/text/ZKString.h"
#include "objects/draw/ZKFindParam.h"
#include "tree/nodes/ZKNodeID.h"
#include "views/base/CBRenderer.h"
#include "widgets/controls/JCPopupMenu.h"
#include "widgets/controls/JCScrollbar.h"

class CSInfoBar;
class CSRendCtrl;
class CSRendLayer;
class CSToolBar;
class WKSoundPlayer;
class ZKMagneticGrid;
class ZKNode;
struct ZKDrawEvent;

// What a layer view asks of the score window that holds it: the current tool, the scrolling of the
// other boxes, and the selections, which belong to the window (it stores them and hands them to
// every box and to the player). The score window implements it beside its window base; a view in
// another window, or in none, keeps its selections to itself and works with the arrow tool.
class CSRendLayerHost {
public:
    virtual ~CSRendLayerHost() = default;

    // 0 select, 1 zoom, 2 scroll, 3 create.
    virtual unsigned int GetLayerViewTool() const = 0;
    virtual void ShouldSynchronizeBoxesScroll(CSRendLayer* source) = 0;
    // In seconds, and in hertz.
    virtual void SetTimeSelection(const ZGInterval& interval) = 0;
    virtual void SetFreqSelection(const ZGInterval& interval) = 0;
};

// The layer view of a score window box: a Score's layers over time (x, 100 map units a second)
// and frequency (y, one map unit every 50 Hz, growing upward), drawn
// through the master layer in two buffers, the back layers (sonograms, waveforms) in the first
// and the symbols and markers in the second, with the selections, the play cursor and a short
// text drawn over them. Which layers it shows is a copy of its box's layer column, taken into
// the view's own node-state client whenever the column's choices change. Main thread only.
class CSRendLayer : public CBRenderer {
public:
    // Margins of the two buffers: the back layers are costly and move little, the fore layers'
    // shapes reach beyond their anchors.
    static constexpr unsigned int kBackExsetMargin = 4;
    static constexpr unsigned int kForeExsetMargin = 16;
    static constexpr unsigned int kRendererOptions = 0x36;
    // Flags of every draw event of this view, and the one that hides the error symbols.
    static constexpr unsigned int kDrawEventFlags = 0x1002;
    static constexpr unsigned int kDrawEventNoErrorSymbols = 0x20000;

    CSRendLayer(WKDocument* document, CBWindow* window);
    ~CSRendLayer() override;

    // The stored "Scroll" and "Zoom" after the base's keys.
    void ApplyUserSettingsToRenderer(const ZKDictionary& settings) override;
    void GrabUserSettingsFromRenderer(ZKDictionary* settings) const override;

    void rulebarChanged(JCRulebar* rulebar, const JCRulebar::MessArgs* args) override;
    void idlingCallbackSub() override;

    void OnRendStateUpdateItems() override;
    void OnRendStateUpdateBounds(bool boundsOnly) override;
    void OnRendStateRedrawItems(const ZGContext& context, const ZGRect& dirty, unsigned int buffer,
                                unsigned int drawMode) override;
    void OnRendStateRedrawOverAll(const ZGContext& context) override;
    void OnRendStateScaleHasChanged() override;

    bool OnMenuUpdate(int commandID, juce::ApplicationCommandInfo& info) const override;
    bool OnMenuCommand(const juce::ApplicationCommandTarget::InvocationInfo& info) override;
    bool OnKeyPressed(const juce::KeyPress& key) override;
    const ZKTreeSel& GetCurrentTreeSelForInspector() const override;
    ZKNode* GetCurrentTargetNode() const override;
    bool GetCurrentSelMapPos(ZGPoint* position) const override;
    ZKNode* FindNodeAtMapPos(const ZGPoint& position) const override;
    // No tool acts while the player plays, rewinds, fast-forwards or scrubs.
    bool CanRunRendTracker() const override;
    bool CanRunRendTrackerForEdit() const override;
    void OnMouseEventLow(const CBMouseEvent& event) override;
    void OnMouseEvent(const CBMouseEvent& event, bool activating) override;
    void OnMouseMoved(const CBMouseEvent& event) override;
    bool OnDraggingDrop(const ZKTreeSel& selection, const ZGPoint& point, bool copy) override;
    void OnDraggingLeave() override;
    bool DoDraggingFindNodeAtPoint(const ZKTreeSel& selection, const ZGPoint& point, ZKNode** node,
                                   ZKLinkMode* linkMode) override;
    ZGRect DoDraggingHiliteNode(const ZGContext& context, ZKNode* node,
                                ZKLinkMode linkMode) override;
    // Places the shapes a paste, a duplicate, an alias or a drop of this view has just made.
    int ApplyTreeActionPostTreatment(int commandID, const ZKTreeSel& selection) const override;

    // Export of what this view shows: movie and images only.
    bool CanExport(int commandID) const;
    void DoExport(int commandID);

    // Selection of the edited layer's shapes.
    bool CanSelectAll() const;
    bool CanSelectNone() const;
    bool CanSelectInvert() const;
    bool CanSelectSearch() const;
    void DoSelectAll();
    void DoSelectNone();
    void DoSelectInvert();
    void DoSelectSearch();

    // Zooms; each one that changes the scale redraws at once and marks the view settings changed.
    bool CanZoomDefault() const { return true; }
    bool CanZoomToFit() const { return true; }
    bool CanZoomEdit() const { return true; }
    bool CanZoomSel() const { return true; }
    bool CanZoomOut(JCOrientation orientation) const;
    bool CanZoomIn(JCOrientation orientation) const;
    void DoZoomDefault();
    void DoZoomToFit();
    void DoZoomEdit();
    void DoZoomOut(JCOrientation orientation);
    void DoZoomIn(JCOrientation orientation);
    void DoZoomSel(const ZGRect& rect);

    // The column's layer visibility, for the edited layer.
    bool CanShowOneLayer() const;
    bool CanShowAllLayers() const;
    bool CanHideAllLayers() const;
    void DoShowOneLayer();
    void DoShowAllLayers();
    void DoHideAllLayers();

    // −1 the shape before the selection, +1 the one after, 0 only brings the selection into view.
    bool CanGotoSel(int direction) const;
    void DoGotoSel(int direction);
    bool CanMarkerNewAtPlayTime() const;
    void DoMarkerNewAtPlayTime();
    // Hands the one selected symbol, when its class edits itself, to its own editing, which the
    // next event in the view starts (the flag is not used).
    bool CanGraphicEditSymbol() const;
    void DoGraphicEditSymbol(bool);
    bool CanShapeSelToTimeSel() const;
    void DoShapeSelToTimeSel();
    // Moves the selected shapes by pixels (y upward) in one command.
    void DoActionTranslateShapes(int dx, int dy);

    void OnMouseEventArrow(const CBMouseEvent& event, bool activating);
    void OnMouseEventZoom(const CBMouseEvent& event, bool zoomIn);
    void OnMouseEventHand(const CBMouseEvent& event);
    void OnMouseEventCreate(const CBMouseEvent& event);

    // The hit test of the tools: the found node, null when none.
    ZKNode* FindNodeAtMapPosWithParam(ZKFindParam& param) const;
    // The snapping lines of what this view shows; null with magnetism off. The caller owns it.
    ZKMagneticGrid* CreateMagneticGrid() const;
    // The view's menu, for a selection; empty when it would hold nothing but its header.
    JCPopupMenu BuildContextualMenu() const;
    // The map point's coordinates in the info bar; the null point clears them.
    void DisplayInfoBarCoordinates(const ZGPoint& point) const;

    // The column's edited layer; null without a column or an edited layer.
    ZKNode* GetEditedLayer() const;
    // Neither playing, rewinding, fast-forwarding nor scrubbing.
    bool IsPlayerIdle() const;

    // The box links its column and the view both ways after making them.
    void SetRendCtrl(CSRendCtrl* column) { fRendCtrl = column; }
    CSRendCtrl* GetRendCtrl() const { return fRendCtrl; }
    // The window's toolbar and info bar, set by the box (not owned; may stay null).
    void SetToolBar(CSToolBar* toolBar) { fToolBar = toolBar; }
    void SetInfoBar(CSInfoBar* infoBar) { fInfoBar = infoBar; }
    CSToolBar* GetToolBar() const { return fToolBar; }
    CSInfoBar* GetInfoBar() const { return fInfoBar; }
    // The window seen as a score window; null in any other.
    CSRendLayerHost* GetHost() const { return fHost; }
    WKSoundPlayer* GetPlayer() const { return fPlayer; }
    // Null until the first item update, or when the document has no master layer.
    ZKNode* GetMasterLayerNode() const { return fMasterLayerNode; }

    // Follows the player at time seconds: moves the cursor, scrolls when it leaves the page.
    void UpdatePlayingCursor(double time);
    // The new x origin that following the player asks for at time T (map units), or the current
    // one when the view stays; see UpdatePlayingCursor.
    struct FollowInput {
        double time = 0.0;  // map units
        double speed = 0.0;
        bool active = false;  // playing, rewinding, fast-forwarding or scrubbing
        bool scrubbing = false;
        bool continuousScroll = false;
        ZGInterval selection;  // the player's time selection, map units
        ZGRect visible;        // the visible map rectangle
        ZGRect global;         // the global map bounds
        ZGRect ctx;            // the view's pixel rectangle
        double zoomX = 1.0;
    };
    static double ComputeFollowingOrigin(const FollowInput& input);

    // Only show the selection: the stored one and the player's belong to the window.
    void SetTimeSelection(const ZGInterval& seconds);
    void SetFreqSelection(const ZGInterval& hertz);

    void RedrawMapSelection(const ZGContext& context) const;
    void RedrawPlayingCursor(const ZGContext& context) const;
    void DoDisplayedInfoDraw(const ZGContext& context) const;

    void SetDisplayedInfoLow(const ZKString& text, bool warning, bool longDisplay, bool refreshNow);
    void SetDisplayedInfo(const ZKString& text, bool longDisplay, bool refreshNow) {
        SetDisplayedInfoLow(text, false, longDisplay, refreshNow);
    }
    void SetDisplayedWarning(const ZKString& text, bool longDisplay, bool refreshNow) {
        SetDisplayedInfoLow(text, true, longDisplay, refreshNow);
    }
    void ClearDisplayedInfo(bool refreshNow) {
        SetDisplayedInfoLow(ZKString(), false, false, refreshNow);
    }
    void DoDisplayedInfoIdle();
    const ZKString& GetDisplayedInfo() const { return fInfoText; }
    bool IsDisplayedInfoWarning() const { return fInfoWarning; }
    double GetDisplayedInfoExpiry() const { return fInfoExpiry; }

    // Copies the column's choices when they changed since the last copy (always when forced).
    void ShouldRecalcLayerVisibilityState(bool force);
    // True when anything this view draws changed.
    bool RecalcLayerVisibilityStateFromRendCtrl(ZKNodeID oldEdited, ZKNodeID newEdited);

    // The cursor mode from the current tool and the key modifiers; not while a tracker runs.
    void ComputeCursorMode();
    int GetCursorMode() const { return fCursorMode; }
    // The mode a tool gives with the key bits (shift 1, control 2, alt 4, command 8).
    static int CursorModeFor(unsigned int tool, int keyBits);

    // The draw event of a buffer's drawing, for the dirty map rectangle and the draw mode.
    void FillDrawEvent(ZKDrawEvent* event, const ZGRect& dirtyMap, unsigned int drawMode) const;

private:
    bool IsDrawSelections() const;
    // The view's own selection; read from the node states when a request left the kept one
    // stale.
    ZKTreeSel CurrentSelection() const;
    bool HasSelection() const { return !CurrentSelection().IsEmpty(); }
    bool EditedLayerHasShapes() const;
    // A zoom that changed the scale is shown at once and marks the document's view settings.
    void ZoomChanged(const ZGRect& mapBefore, const ZGPoint& zoomBefore);
    ZKFindParam MakeFindParam(const ZGPoint& mapPoint, int32_t mode) const;
    // The warnings of this view, localised.
    void ShowWarning(const char* text, bool longDisplay);

    ZKNode* fMasterLayerNode = nullptr;
    CSRendLayerHost* fHost = nullptr;
    WKSoundPlayer* fPlayer = nullptr;
    CSToolBar* fToolBar = nullptr;
    CSInfoBar* fInfoBar = nullptr;
    CSRendCtrl* fRendCtrl = nullptr;
    unsigned int fRendCtrlSelID = 0;
    ZKNodeID fEditedID = kZKNullNodeID;
    int fCursorMode = 0;
    ZKString fInfoText;
    double fInfoExpiry = 0.0;
    bool fInfoWarning = false;
};
