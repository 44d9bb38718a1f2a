#pragma once

#include "graphics/geometry/ZGInterval.h"
#include "graphics/geometry/ZGPoint.h"
#include "graphics/geometry/ZGRect.h"
#include "graphics/rulebar/ZGRulebarStyle.h"
#include "kernel/text/ZKString.h"
#include "widgets/controls/JCScrollbar.h"

class CBRenderer;
class JCRulebar;

// The scale's options (other bits of the same word are the renderer's).
inline constexpr unsigned int kCBScaleAnchorTop = 0x01;
inline constexpr unsigned int kCBScaleZoomable = 0x02;
inline constexpr unsigned int kCBScaleKeepCenterX = 0x04;
inline constexpr unsigned int kCBScaleKeepCenterY = 0x08;

inline constexpr ZGPoint kZoom11{1.0, 1.0};
inline constexpr double kScaleZoomCoeff = 1.4142135623730951;
inline constexpr double kScaleZoomMinX = 1.0 / 512.0;
inline constexpr double kScaleZoomMinY = 1.0 / 32.0;
inline constexpr double kScaleZoomMax = 16.0;

// The visible map rectangle for an origin: per axis the origin snapped to a whole pixel, then
// kept inside the reachable bounds with the view's extent (size × units per pixel).
ZGRect _LowComputeCurrentMapBounds(const ZGPoint& origin, const ZGRect& reachable,
                                   const ZGSize& ctxSize, const ZGPoint& unitsPerPixel);

// One renderer's coordinate keeper: the content's extent in map units (global bounds), the part
// of it shown (current bounds), the view's pixel size and the zoom, each derived from the others
// when one changes. Map y grows upward, as pixel y does in the view's context.
//
// The reachable bounds (the content grown to at least one view's extent) follow every change of
// the view size, the content or the units per pixel, so the view can never be scrolled before the
// content's start or, once zoomed in, past its end. An origin asked for before the view has both
// a size and a content (a renderer reading its stored settings before its first layout) is kept
// and applied by the first layout that gives it both, so a reopened view shows where it was left.
// Non-finite values are refused: they would reach every pixel computation.
//
// The bars are attached, never owned; any of them may be null. Main thread only.
class CBRendScale {
public:
    explicit CBRendScale(unsigned int options);
    CBRendScale(const CBRendScale&) = delete;
    CBRendScale& operator=(const CBRendScale&) = delete;

    unsigned int GetOptions() const { return fOptions; }
    const ZGRect& GetGlobalMapBounds() const { return fGlobalMapBounds; }
    const ZGRect& GetReachableMapBounds() const { return fReachableMapBounds; }
    const ZGRect& GetCurrentMapBounds() const { return fCurrentMapBounds; }
    ZGPoint GetCurrentMapOrigin() const { return {fCurrentMapBounds.x0, fCurrentMapBounds.y0}; }
    const ZGRect& GetCurrentCtxBounds() const { return fCtxBounds; }
    ZGSize GetCurrentCtxSize() const { return {fCtxBounds.Width(), fCtxBounds.Height()}; }
    const ZGPoint& GetMapUnitsPerPixel() const { return fUnitsPerPixel; }
    const ZGPoint& GetCurrentZoomRatio() const { return fZoom; }
    bool HasChanged() const { return fChanged; }
    void SetChanged() { fChanged = true; }
    // Whether an origin waits for the first layout.
    bool HasPendingOrigin() const { return fHasPendingOrigin; }

    // The view's new size: the centre stays on the axes whose option keeps it, except that a
    // view anchored at the top that shows the content's top keeps showing it.
    bool SetCurrentCtxSize(const ZGSize& size);
    bool SetGlobalMapBounds(const ZGRect& bounds, bool keepOrigin);
    bool SetGlobalMapWidth(double width, bool keepOrigin);
    bool SetGlobalMapHeight(double height, bool keepOrigin);

    // The shift pointers may be null; they get (0, 0) when nothing moved.
    bool SetCurrentMapOrigin(const ZGPoint& origin, ZGPoint* pixelShift);
    bool SetCurrentMapCenter(const ZGPoint& center, ZGPoint* pixelShift);
    bool SetCurrentMapOriginX(double x, ZGPoint* pixelShift);
    bool SetCurrentMapOriginY(double y, ZGPoint* pixelShift);

    bool SetCurrentMapBounds(const ZGRect& bounds);
    bool SetCurrentMapBounds(const ZGPoint& origin, const ZGPoint& zoom);

    bool SetCurrentZoomRatio(const ZGPoint& zoom);
    bool SetCurrentZoomRatioX(double zoom);
    bool SetCurrentZoomRatioY(double zoom);
    bool DoZoomDefault();
    bool DoZoomToFit();
    bool CanZoomOut(JCOrientation orientation) const;
    bool CanZoomIn(JCOrientation orientation) const;
    bool DoZoomOut(JCOrientation orientation);
    bool DoZoomIn(JCOrientation orientation);

    void SetRulebarXStyle(const ZGRulebarStyle& style);
    void SetRulebarYStyle(const ZGRulebarStyle& style);
    const ZGRulebarStyle& GetRulebarXStyle() const;
    const ZGRulebarStyle& GetRulebarYStyle() const;
    // "<x> <unit>  <y> <unit>" in the rulebars' styles.
    ZKString GetStringCoordinates(const ZGPoint& point) const;

    ZGInterval GetMapSelectionX() const;
    ZGInterval GetMapSelectionY() const;
    void SetMapSelectionX(const ZGInterval& interval, bool repaint);
    void SetMapSelectionY(const ZGInterval& interval, bool repaint);
    ZGInterval GetRulerSelectionX() const;
    ZGInterval GetRulerSelectionY() const;
    void SetRulerSelectionX(const ZGInterval& interval, bool repaint);
    void SetRulerSelectionY(const ZGInterval& interval, bool repaint);

    // The renderer listens to the bars attached; nulls detach.
    void AttachScrollbars(CBRenderer* renderer, JCScrollbar* horizontal, JCScrollbar* vertical);
    void AttachRulebars(CBRenderer* renderer, JCRulebar* horizontal, JCRulebar* vertical);
    JCScrollbar* GetScrollbarX() const { return fScrollbarX; }
    JCScrollbar* GetScrollbarY() const { return fScrollbarY; }
    JCRulebar* GetRulebarX() const { return fRulebarX; }
    JCRulebar* GetRulebarY() const { return fRulebarY; }

    // A move of an attached bar to newStart (in pixels): true when the origin moved.
    bool HandleScrollbarEvent(const JCScrollbar* bar, double newStart, ZGPoint* pixelShift);
    // Fills the visible bars from the current bounds, once per change.
    void UpdateBarsIfNeeded() const;

    ZGRect MapToCtxRect(const ZGRect& rect) const;

private:
    bool IsLaidOut() const;
    bool IsZoomable() const { return (fOptions & kCBScaleZoomable) != 0; }
    ZGPoint ClampZoom(const ZGPoint& zoom) const;
    void LowSetZoom(const ZGPoint& zoom);
    void LowComputeReachable();
    void LowComputeCurrent(const ZGPoint& origin);
    // The shift from the old origin to the current one.
    ZGPoint LowPixelShift(const ZGPoint& oldOrigin) const;
    bool LowMoveOrigin(const ZGPoint& origin, ZGPoint* pixelShift);
    // After a layout step: the kept origin, once there is a view and a content to show it in.
    bool LowApplyPendingOrigin();

    unsigned int fOptions;
    ZGRect fGlobalMapBounds;
    ZGRect fReachableMapBounds;
    ZGRect fCurrentMapBounds;
    ZGRect fCtxBounds;
    ZGPoint fUnitsPerPixel{1.0, 1.0};
    ZGPoint fZoom{1.0, 1.0};
    mutable bool fChanged = false;
    JCScrollbar* fScrollbarX = nullptr;
    JCScrollbar* fScrollbarY = nullptr;
    JCRulebar* fRulebarX = nullptr;
    JCRulebar* fRulebarY = nullptr;
    bool fHasPendingOrigin = false;
    ZGPoint fPendingOrigin;
};
