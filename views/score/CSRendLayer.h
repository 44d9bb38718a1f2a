#pragma once

#include "graphics/geometry/ZGInterval.h"
#include "kernel/text/ZKString.h"
#include "tree/nodes/ZKNodeID.h"
#include "views/base/CBRenderer.h"

class CSInfoBar;
class CSRendCtrl;
class CSRendLayer;
class CSToolBar;
class WKSoundPlayer;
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
    int ApplyTreeActionPostTreatment(int commandID, const ZKTreeSel& selection) const override;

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

    // Zooms in one step on the axes, or shows the map rectangle; a change of the scale redraws
    // every buffer at once and marks the document modified (level 1).
    void DoZoomIn(JCOrientation orientation);
    void DoZoomSel(const ZGRect& rect);

    // The cursor mode from the current tool and the key modifiers; not while a tracker runs.
    void ComputeCursorMode();
    int GetCursorMode() const { return fCursorMode; }
    // The mode a tool gives with the key bits (shift 1, control 2, alt 4, command 8).
    static int CursorModeFor(unsigned int tool, int keyBits);

    // The draw event of a buffer's drawing, for the dirty map rectangle and the draw mode.
    void FillDrawEvent(ZKDrawEvent* event, const ZGRect& dirtyMap, unsigned int drawMode) const;

private:
    bool IsDrawSelections() const;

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
