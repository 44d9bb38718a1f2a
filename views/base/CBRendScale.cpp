/*
 * Turns requests to resize, scroll or zoom a view into one consistent set of content, reachable
 * and visible rectangles. A change first works out the wanted origin from the old state, then
 * stores the new size, content or zoom, then recomputes the reachable bounds and last the visible
 * ones, which snap and limit that origin. Requests made before the first layout wait in a pending
 * origin. Recomputing the visible bounds marks the scale changed, and the attached bars are filled
 * from it later, when UpdateBarsIfNeeded() is called.
 */
#include "views/base/CBRendScale.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "views/base/CBRenderer.h"
#include "widgets/controls/JCScrollbar.h"
#include "widgets/rulebar/JCRulebar.h"

namespace {

// floor(v + 0.5) as a double: the snaps stay exact for map values far beyond an int's range.
double RoundHalfUp(double v) {
    return std::floor(v + 0.5);
}

// floor(v + 0.5) as an int, held inside the int range (bars and pixel rectangles are ints).
int RoundToInt(double v) {
    const double r = RoundHalfUp(v);
    // The negated comparison is also true for NaN, which becomes 0; a plain r <= INT_MIN would let
    // it through to a cast with undefined behaviour.
    if (!(r > INT_MIN)) return std::isnan(r) ? 0 : INT_MIN;
    if (!(r < INT_MAX)) return INT_MAX;
    return static_cast<int>(r);
}

bool IsFinite(const ZGPoint& p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

bool IsFinite(const ZGRect& r) {
    return std::isfinite(r.x0) && std::isfinite(r.y0) && std::isfinite(r.x1) && std::isfinite(r.y1);
}

void ComputeAxis(double origin, double r0, double r1, double size, double units, double* lo,
                 double* hi) {
    // With 0.5 units per pixel, an origin of 10.3 is 20.6 pixels and snaps to 21, which is 10.5.
    // For a view of 40 pixels over 0 to 100 the extent is 20, so an origin of 95 is held at 80.
    // The low edge is tested first. The high limit stays at or above it because the reachable
    // bounds are at least one extent long.
    const double snapped = RoundHalfUp(origin / units) * units;
    const double extent = size * units;
    const double o = snapped <= r0 ? r0 : std::min(r1 - extent, snapped);
    *lo = o;
    *hi = o + extent;
}

}  // namespace

ZGRect _LowComputeCurrentMapBounds(const ZGPoint& origin, const ZGRect& reachable,
                                   const ZGSize& ctxSize, const ZGPoint& unitsPerPixel) {
    ZGRect r;
    ComputeAxis(origin.x, reachable.x0, reachable.x1, ctxSize.width, unitsPerPixel.x, &r.x0, &r.x1);
    ComputeAxis(origin.y, reachable.y0, reachable.y1, ctxSize.height, unitsPerPixel.y, &r.y0,
                &r.y1);
    return r;
}

CBRendScale::CBRendScale(unsigned int options) : fOptions(options) {}

bool CBRendScale::IsLaidOut() const {
    return !fCtxBounds.IsEmpty() && !fGlobalMapBounds.IsEmpty();
}

ZGPoint CBRendScale::ClampZoom(const ZGPoint& zoom) const {
    // NaN fails both comparisons and would come out unchanged, so callers pass finite ratios only.
    auto clamp = [](double z, double lo) {
        if (z <= lo) return lo;
        return z > kScaleZoomMax ? kScaleZoomMax : z;
    };
    return {clamp(zoom.x, kScaleZoomMinX), clamp(zoom.y, kScaleZoomMinY)};
}

// Zoom and units per pixel are reciprocals and must change together. The caller still has to
// recompute the reachable and then the current bounds, which depend on the units.
void CBRendScale::LowSetZoom(const ZGPoint& zoom) {
    fZoom = zoom;
    fUnitsPerPixel = {1.0 / zoom.x, 1.0 / zoom.y};
}

void CBRendScale::LowComputeReachable() {
    // Content of 0 to 100 in a view 300 units high becomes 0 to 300, or -200 to 100 when anchored
    // at the top: the spare room goes below the rows instead of above them.
    const double width = std::max(fGlobalMapBounds.Width(), fCtxBounds.Width() * fUnitsPerPixel.x);
    const double height =
        std::max(fGlobalMapBounds.Height(), fCtxBounds.Height() * fUnitsPerPixel.y);
    const double x0 = fGlobalMapBounds.x0;
    const double y0 =
        (fOptions & kCBScaleAnchorTop) != 0 ? fGlobalMapBounds.y1 - height : fGlobalMapBounds.y0;
    fReachableMapBounds = {x0, y0, x0 + width, y0 + height};
}

// Reads the reachable bounds, the view size and the units, so all three must be up to date before
// the call.
void CBRendScale::LowComputeCurrent(const ZGPoint& origin) {
    fCurrentMapBounds = _LowComputeCurrentMapBounds(origin, fReachableMapBounds,
                                                    GetCurrentCtxSize(), fUnitsPerPixel);
    fChanged = true;
}

ZGPoint CBRendScale::LowPixelShift(const ZGPoint& oldOrigin) const {
    // The difference is negated on return, so the shift has the direction in which the origin
    // moved: from 10 to 15 at zoom 2 gives 10 pixels.
    const double dx = RoundHalfUp((oldOrigin.x - fCurrentMapBounds.x0) * fZoom.x);
    const double dy = RoundHalfUp((oldOrigin.y - fCurrentMapBounds.y0) * fZoom.y);
    // −0 would compare equal anyway, but reads oddly in the tests' messages.
    return {dx == 0.0 ? 0.0 : -dx, dy == 0.0 ? 0.0 : -dy};
}

bool CBRendScale::LowApplyPendingOrigin() {
    if (!fHasPendingOrigin || !IsLaidOut()) return false;
    // The flag is cleared before use, so the kept origin is applied once and later layouts leave
    // the view where the user scrolled it.
    fHasPendingOrigin = false;
    LowComputeCurrent(fPendingOrigin);
    return true;
}

bool CBRendScale::SetCurrentCtxSize(const ZGSize& size) {
    if (!std::isfinite(size.width) || !std::isfinite(size.height)) return false;
    if (size == GetCurrentCtxSize()) return false;
    // The new origin is worked out while the old size and visible bounds are still stored; the
    // difference between old and new size would be lost after the assignment below.
    ZGPoint origin = GetCurrentMapOrigin();
    const bool hadSize = !fCtxBounds.IsEmpty();
    if (hadSize && size.width > 0 && size.height > 0) {
        // Half of the added extent goes to each side. Growing from 100 to 140 pixels at 0.5 units
        // per pixel moves an origin of 20 to 10, and the centre stays at 45.
        if ((fOptions & kCBScaleKeepCenterX) != 0)
            origin.x += (size.width - fCtxBounds.Width()) * fUnitsPerPixel.x * -0.5;
        // A list anchored at the top that shows its first rows keeps them. Its centre may lie in
        // the room below the rows: kept there, a view made smaller (a box split in three) would
        // be left on the last rows.
        const bool showsTop =
            (fOptions & kCBScaleAnchorTop) != 0 && fCurrentMapBounds.y1 >= fGlobalMapBounds.y1;
        // The upper edge is held and the origin, which is the lower edge, follows the new height.
        if (showsTop)
            origin.y = fCurrentMapBounds.y1 - size.height * fUnitsPerPixel.y;
        else if ((fOptions & kCBScaleKeepCenterY) != 0)
            origin.y += (size.height - fCtxBounds.Height()) * fUnitsPerPixel.y * -0.5;
    }
    // The reachable bounds depend on the new size and the visible ones on both, so this order is
    // needed. A pending origin comes last and replaces the one just computed.
    fCtxBounds = {0.0, 0.0, size.width, size.height};
    LowComputeReachable();
    LowComputeCurrent(origin);
    LowApplyPendingOrigin();
    return true;
}

bool CBRendScale::SetGlobalMapBounds(const ZGRect& bounds, bool keepOrigin) {
    if (!IsFinite(bounds)) return false;
    if (bounds == fGlobalMapBounds) return false;
    const ZGPoint oldOrigin = GetCurrentMapOrigin();
    ZGPoint origin = oldOrigin;
    if (!fGlobalMapBounds.IsEmpty() && !bounds.IsEmpty()) {
        const ZGRect& old = fGlobalMapBounds;
        const ZGRect& cur = fCurrentMapBounds;
        // A view that showed the whole old content keeps its place from the start: its centre's
        // relative position lies past the old content, and scaled to a longer content it would
        // open the view near the end (a new Zonogram showed the last seconds of its sound).
        if ((fOptions & kCBScaleKeepCenterX) != 0) {
            // The centre keeps its relative place in the content. With 40 to 60 shown of 0 to 100,
            // the centre is at one half; for content of 0 to 200 the origin becomes 90 and 90 to
            // 110 is shown.
            const double centre = (cur.x0 + cur.x1) * 0.5;
            origin.x = cur.Width() >= old.Width()
                           ? bounds.x0 + (cur.x0 - old.x0)
                           : bounds.x0 + bounds.Width() * ((centre - old.x0) / old.Width()) -
                                 cur.Width() / 2.0;
        }
        // Content anchored at the top starts there: kept from the bottom, a list that grew under
        // a view showing all of it would jump to its last rows.
        if ((fOptions & kCBScaleKeepCenterY) != 0) {
            const double centre = (cur.y0 + cur.y1) * 0.5;
            // Three cases: a view smaller than the old content keeps its relative centre;
            // otherwise the distance is kept from the top edge if anchored there, or else from the
            // bottom. Anchored, a view of -200 to 100 over 0 to 100 becomes -150 to 150 when the
            // content grows to 150.
            if (cur.Height() < old.Height())
                origin.y = bounds.y0 + bounds.Height() * ((centre - old.y0) / old.Height()) -
                           cur.Height() / 2.0;
            else if ((fOptions & kCBScaleAnchorTop) != 0)
                origin.y = bounds.y1 - (old.y1 - cur.y0);
            else
                origin.y = bounds.y0 + (cur.y0 - old.y0);
        }
    }
    fGlobalMapBounds = bounds;
    LowComputeReachable();
    LowComputeCurrent(origin);
    // The origin kept for the first layout wins over the one the view had before it.
    if (!LowApplyPendingOrigin() && keepOrigin && IsLaidOut())
        SetCurrentMapOrigin(oldOrigin, nullptr);
    return true;
}

bool CBRendScale::SetGlobalMapWidth(double width, bool keepOrigin) {
    ZGRect bounds = fGlobalMapBounds;
    bounds.x1 = bounds.x0 + width;
    return SetGlobalMapBounds(bounds, keepOrigin);
}

bool CBRendScale::SetGlobalMapHeight(double height, bool keepOrigin) {
    ZGRect bounds = fGlobalMapBounds;
    // The bottom edge stays and the top moves, also for content anchored at the top.
    bounds.y1 = bounds.y0 + height;
    return SetGlobalMapBounds(bounds, keepOrigin);
}

bool CBRendScale::LowMoveOrigin(const ZGPoint& origin, ZGPoint* pixelShift) {
    // Cleared before the first test, so the early returns below leave a zero shift and not the
    // caller's old value.
    if (pixelShift != nullptr) *pixelShift = kZGNullPoint;
    if (!IsFinite(origin)) return false;
    if (!IsLaidOut()) {
        // Kept for the first layout; a later request replaces it.
        fPendingOrigin = origin;
        fHasPendingOrigin = true;
        return false;
    }
    // A direct move after layout supersedes an origin still waiting.
    fHasPendingOrigin = false;
    const ZGPoint oldOrigin = GetCurrentMapOrigin();
    if (origin == oldOrigin) return false;
    LowComputeCurrent(origin);
    if (pixelShift != nullptr) *pixelShift = LowPixelShift(oldOrigin);
    return true;
}

bool CBRendScale::SetCurrentMapOrigin(const ZGPoint& origin, ZGPoint* pixelShift) {
    return LowMoveOrigin(origin, pixelShift);
}

bool CBRendScale::SetCurrentMapCenter(const ZGPoint& center, ZGPoint* pixelShift) {
    // The centre is turned into an origin with the extent now shown, so near the content's edges
    // the limits win and the point ends off centre.
    return LowMoveOrigin(
        {center.x - fCurrentMapBounds.Width() / 2.0, center.y - fCurrentMapBounds.Height() / 2.0},
        pixelShift);
}

bool CBRendScale::SetCurrentMapOriginX(double x, ZGPoint* pixelShift) {
    // Before the first layout the other axis comes from the pending origin. Setting x to 5 and
    // then y to 7 therefore keeps (5, 7); the current origin would discard the 5.
    const ZGPoint base = fHasPendingOrigin ? fPendingOrigin : GetCurrentMapOrigin();
    return LowMoveOrigin({x, base.y}, pixelShift);
}

bool CBRendScale::SetCurrentMapOriginY(double y, ZGPoint* pixelShift) {
    const ZGPoint base = fHasPendingOrigin ? fPendingOrigin : GetCurrentMapOrigin();
    return LowMoveOrigin({base.x, y}, pixelShift);
}

bool CBRendScale::SetCurrentMapBounds(const ZGRect& bounds) {
    if (!IsFinite(bounds)) return false;
    if (bounds == fCurrentMapBounds || bounds.IsEmpty()) return false;
    // The zoom is what makes the asked width fill the view: 50 units over 400 pixels need 8.
    // Asking for 10 units needs 40, which is limited to 16, so 25 units are shown from the same
    // origin.
    return SetCurrentMapBounds({bounds.x0, bounds.y0}, {fCtxBounds.Width() / bounds.Width(),
                                                        fCtxBounds.Height() / bounds.Height()});
}

bool CBRendScale::SetCurrentMapBounds(const ZGPoint& origin, const ZGPoint& zoom) {
    if (!IsZoomable()) return false;
    if (!IsFinite(origin) || !IsFinite(zoom)) return false;
    const ZGPoint clamped = ClampZoom(zoom);
    if (clamped != fZoom) {
        LowSetZoom(clamped);
    } else if (origin == GetCurrentMapOrigin() && !fHasPendingOrigin) {
        return false;
    }
    LowComputeReachable();
    // The zoom takes effect at once even without a layout; only the origin has to wait.
    if (!IsLaidOut()) {
        fPendingOrigin = origin;
        fHasPendingOrigin = true;
    } else {
        fHasPendingOrigin = false;
    }
    LowComputeCurrent(origin);
    return true;
}

bool CBRendScale::SetCurrentZoomRatio(const ZGPoint& zoom) {
    if (!IsZoomable() || !IsFinite(zoom)) return false;
    const ZGPoint clamped = ClampZoom(zoom);
    if (clamped == fZoom) return false;
    // Saved because LowSetZoom() overwrites the units, and the correction below needs the
    // difference.
    const ZGPoint oldUnits = fUnitsPerPixel;
    LowSetZoom(clamped);
    ZGPoint origin = GetCurrentMapOrigin();
    // Half of the change in extent moves the origin. At 400 pixels, going from zoom 1 to 2 changes
    // the units from 1 to 0.5 and moves an origin of 0 to 100: 0 to 400 becomes 100 to 300, both
    // centred on 200.
    if ((fOptions & kCBScaleKeepCenterX) != 0)
        origin.x += fCtxBounds.Width() * (fUnitsPerPixel.x - oldUnits.x) * -0.5;
    if ((fOptions & kCBScaleKeepCenterY) != 0)
        origin.y += fCtxBounds.Height() * (fUnitsPerPixel.y - oldUnits.y) * -0.5;
    LowComputeReachable();
    LowComputeCurrent(origin);
    return true;
}

bool CBRendScale::SetCurrentZoomRatioX(double zoom) {
    return SetCurrentZoomRatio({zoom, fZoom.y});
}

bool CBRendScale::SetCurrentZoomRatioY(double zoom) {
    return SetCurrentZoomRatio({fZoom.x, zoom});
}

// Works without the zoomable option too, unlike the other zoom changes, and drops a pending origin
// so that a later layout cannot undo the reset.
bool CBRendScale::DoZoomDefault() {
    LowSetZoom(kZoom11);
    LowComputeReachable();
    fHasPendingOrigin = false;
    LowComputeCurrent({fGlobalMapBounds.x0, fGlobalMapBounds.y0});
    return true;
}

bool CBRendScale::DoZoomToFit() {
    if (!IsZoomable()) return false;
    ZGPoint zoom = kZoom11;
    // Only a laid-out scale has non-empty content to divide by; before that the zoom falls back to
    // 1:1. Each axis is fitted by itself, so the proportions may change: 3200 units in 800 pixels
    // give 0.25 on that axis. Content too long for the lowest zoom stays partly outside the view.
    if (IsLaidOut()) {
        zoom = ClampZoom({fCtxBounds.Width() / fGlobalMapBounds.Width(),
                          fCtxBounds.Height() / fGlobalMapBounds.Height()});
    }
    LowSetZoom(zoom);
    LowComputeReachable();
    fHasPendingOrigin = false;
    LowComputeCurrent({fGlobalMapBounds.x0, fGlobalMapBounds.y0});
    return true;
}

bool CBRendScale::CanZoomOut(JCOrientation orientation) const {
    // For both orientations one axis with room left is enough; the zoom step then moves that axis
    // while the limit holds the other.
    return ((orientation & kJCOrientationHorizontal) != 0 && fZoom.x > kScaleZoomMinX) ||
           ((orientation & kJCOrientationVertical) != 0 && fZoom.y > kScaleZoomMinY);
}

bool CBRendScale::CanZoomIn(JCOrientation orientation) const {
    return ((orientation & kJCOrientationHorizontal) != 0 && fZoom.x < kScaleZoomMax) ||
           ((orientation & kJCOrientationVertical) != 0 && fZoom.y < kScaleZoomMax);
}

bool CBRendScale::DoZoomOut(JCOrientation orientation) {
    switch (orientation) {
        case kJCOrientationBoth:
            // The factor is the square root of two, so two steps halve the zoom. A step past the
            // limit lands on it, and once the limited zoom equals the present one the call returns
            // false.
            return SetCurrentZoomRatio({fZoom.x / kScaleZoomCoeff, fZoom.y / kScaleZoomCoeff});
        case kJCOrientationHorizontal:
            return SetCurrentZoomRatioX(fZoom.x / kScaleZoomCoeff);
        case kJCOrientationVertical:
            return SetCurrentZoomRatioY(fZoom.y / kScaleZoomCoeff);
        default:
            return false;
    }
}

bool CBRendScale::DoZoomIn(JCOrientation orientation) {
    switch (orientation) {
        case kJCOrientationBoth:
            return SetCurrentZoomRatio({fZoom.x * kScaleZoomCoeff, fZoom.y * kScaleZoomCoeff});
        case kJCOrientationHorizontal:
            return SetCurrentZoomRatioX(fZoom.x * kScaleZoomCoeff);
        case kJCOrientationVertical:
            return SetCurrentZoomRatioY(fZoom.y * kScaleZoomCoeff);
        default:
            return false;
    }
}

void CBRendScale::SetRulebarXStyle(const ZGRulebarStyle& style) {
    if (fRulebarX != nullptr) fRulebarX->SetRulebarStyle(style, true);
}

void CBRendScale::SetRulebarYStyle(const ZGRulebarStyle& style) {
    if (fRulebarY != nullptr) fRulebarY->SetRulebarStyle(style, true);
}

const ZGRulebarStyle& CBRendScale::GetRulebarXStyle() const {
    // Without a rulebar the default style stands in, so coordinates can be formatted for views
    // that have none.
    return fRulebarX != nullptr ? fRulebarX->GetRulebarStyle() : kZGRulebarStyle_TimeDefault;
}

const ZGRulebarStyle& CBRendScale::GetRulebarYStyle() const {
    return fRulebarY != nullptr ? fRulebarY->GetRulebarStyle() : kZGRulebarStyle_FreqDefault;
}

ZKString CBRendScale::GetStringCoordinates(const ZGPoint& point) const {
    const ZGRulebarStyle& x = GetRulebarXStyle();
    const ZGRulebarStyle& y = GetRulebarYStyle();
    ZKString text = x.GetFormattedStringOfMapValue(point.x, -1);
    text += " ";
    text += x.GetUnit();
    text += "  ";
    text += y.GetFormattedStringOfMapValue(point.y, -1);
    text += " ";
    text += y.GetUnit();
    return text;
}

namespace {

ZGInterval MapSelectionOf(const JCRulebar* bar, bool ruler) {
    ZGInterval interval;
    if (bar == nullptr) return interval;
    // The bar's answer decides, not the fields: whatever it left in the interval is replaced by
    // the null interval when it reports no selection.
    const bool has = ruler ? bar->GetRulerSelection(&interval.begin, &interval.end)
                           : bar->GetMapSelection(&interval.begin, &interval.end);
    return has ? interval : kZGNullInterval;
}

}  // namespace

ZGInterval CBRendScale::GetMapSelectionX() const {
    return MapSelectionOf(fRulebarX, false);
}

ZGInterval CBRendScale::GetMapSelectionY() const {
    return MapSelectionOf(fRulebarY, false);
}

void CBRendScale::SetMapSelectionX(const ZGInterval& interval, bool repaint) {
    // The selection lives in the rulebar; without one it is dropped, not kept for a bar attached
    // later.
    if (fRulebarX != nullptr) fRulebarX->SetMapSelection(interval.begin, interval.end, repaint);
}

void CBRendScale::SetMapSelectionY(const ZGInterval& interval, bool repaint) {
    if (fRulebarY != nullptr) fRulebarY->SetMapSelection(interval.begin, interval.end, repaint);
}

ZGInterval CBRendScale::GetRulerSelectionX() const {
    return MapSelectionOf(fRulebarX, true);
}

ZGInterval CBRendScale::GetRulerSelectionY() const {
    return MapSelectionOf(fRulebarY, true);
}

void CBRendScale::SetRulerSelectionX(const ZGInterval& interval, bool repaint) {
    if (fRulebarX != nullptr) fRulebarX->SetRulerSelection(interval.begin, interval.end, repaint);
}

void CBRendScale::SetRulerSelectionY(const ZGInterval& interval, bool repaint) {
    if (fRulebarY != nullptr) fRulebarY->SetRulerSelection(interval.begin, interval.end, repaint);
}

void CBRendScale::AttachScrollbars(CBRenderer* renderer, JCScrollbar* horizontal,
                                   JCScrollbar* vertical) {
    juce::ScrollBar::Listener* listener = renderer;
    // The old bars are released before the fields are overwritten, as nothing else here remembers
    // them. Pass the renderer they were attached with, or it stays registered on them. A bar
    // attached again is removed and added, so it is listened to once.
    for (JCScrollbar* bar : {fScrollbarX, fScrollbarY})
        if (bar != nullptr && listener != nullptr) bar->removeListener(listener);
    fScrollbarX = horizontal;
    fScrollbarY = vertical;
    for (JCScrollbar* bar : {fScrollbarX, fScrollbarY})
        if (bar != nullptr && listener != nullptr) bar->addListener(listener);
    // The new bars know nothing of the present bounds yet; this makes the next update fill them.
    fChanged = true;
}

void CBRendScale::AttachRulebars(CBRenderer* renderer, JCRulebar* horizontal, JCRulebar* vertical) {
    JCRulebar::Listener* listener = renderer;
    for (JCRulebar* bar : {fRulebarX, fRulebarY})
        if (bar != nullptr && listener != nullptr) bar->listeners.remove(listener);
    fRulebarX = horizontal;
    fRulebarY = vertical;
    for (JCRulebar* bar : {fRulebarX, fRulebarY})
        if (bar != nullptr && listener != nullptr) bar->listeners.add(listener);
    fChanged = true;
}

bool CBRendScale::HandleScrollbarEvent(const JCScrollbar* bar, double newStart,
                                       ZGPoint* pixelShift) {
    if (pixelShift != nullptr) *pixelShift = kZGNullPoint;
    if (bar == nullptr || !std::isfinite(newStart)) return false;
    ZGPoint origin = GetCurrentMapOrigin();
    if (bar == fScrollbarX) {
        // The bar counts whole pixels from the low end of the reachable bounds, so its start is
        // scaled to map units and offset by that end.
        origin.x = RoundHalfUp(newStart) * fUnitsPerPixel.x + fReachableMapBounds.x0;
    } else if (bar == fScrollbarY) {
        // The vertical bar counts down from the top while map y grows upward. With a limit of 1000
        // and a thumb of 200, a start of 0 lies 800 pixels above the bottom, which at 0.5 units
        // per pixel is 400 map units above the reachable low edge.
        const double fromBottom =
            bar->getMaximumRangeLimit() - bar->getCurrentRangeSize() - newStart;
        origin.y = RoundHalfUp(fromBottom) * fUnitsPerPixel.y + fReachableMapBounds.y0;
    } else {
        return false;
    }
    return LowMoveOrigin(origin, pixelShift);
}

namespace {

struct BarRange {
    int limit;
    int size;
    int position;
};

BarRange BarRangeOf(double reachableLo, double reachableHi, double currentLo, double currentHi,
                    double units) {
    const double z = 1.0 / units;
    BarRange r{};
    // Reachable bounds of 0 to 1000 with 250 to 450 shown at 0.5 units per pixel give a limit of
    // 2000, a size of 400 and a position of 500. Limit and size are at least 1, and the size is
    // capped by the limit before the position is, so that limit minus size cannot be negative.
    r.limit = std::max(1, RoundToInt((reachableHi - reachableLo) * z));
    r.size = RoundToInt((currentHi - currentLo) * z);
    if (r.size < 2) r.size = 1;
    r.size = std::min(r.size, r.limit);
    r.position = RoundToInt((currentLo - reachableLo) * z);
    if (r.position < 1) r.position = 0;
    r.position = std::min(r.position, r.limit - r.size);
    return r;
}

}  // namespace

void CBRendScale::UpdateBarsIfNeeded() const {
    if (!fChanged) return;
    // One flag serves all four bars and is cleared even if some are hidden and skipped. A bar
    // shown later needs SetChanged() or another change to be filled.
    fChanged = false;
    const ZGRect& cur = fCurrentMapBounds;
    const ZGRect& reach = fReachableMapBounds;
    if (fRulebarX != nullptr && fRulebarX->isVisible())
        fRulebarX->SetMapRange(cur.x0, cur.x1, true);
    if (fRulebarY != nullptr && fRulebarY->isVisible())
        fRulebarY->SetMapRange(cur.y0, cur.y1, true);
    if (fScrollbarX != nullptr && fScrollbarX->isVisible()) {
        const BarRange r = BarRangeOf(reach.x0, reach.x1, cur.x0, cur.x1, fUnitsPerPixel.x);
        // The limits go first because JUCE constrains the current range to them. Notifications are
        // off, as the listening renderer would otherwise take this update for a scroll by the
        // user.
        fScrollbarX->setRangeLimits(0.0, r.limit, juce::dontSendNotification);
        fScrollbarX->setCurrentRange(r.position, r.size, juce::dontSendNotification);
    }
    if (fScrollbarY != nullptr && fScrollbarY->isVisible()) {
        const BarRange r = BarRangeOf(reach.y0, reach.y1, cur.y0, cur.y1, fUnitsPerPixel.y);
        fScrollbarY->setRangeLimits(0.0, r.limit, juce::dontSendNotification);
        // The reverse of the flip in HandleScrollbarEvent(): limit 2000, size 400 and position 500
        // from the bottom give a start of 1100 from the top.
        fScrollbarY->setCurrentRange(r.limit - r.size - r.position, r.size,
                                     juce::dontSendNotification);
    }
}

ZGRect CBRendScale::MapToCtxRect(const ZGRect& rect) const {
    const ZGPoint o = GetCurrentMapOrigin();
    // Each edge is rounded by itself instead of rounding a width, so neighbours sharing a map edge
    // share a pixel edge: at zoom 1 from origin 0, 0 to 1.5 and 1.5 to 3 become 0 to 2 and 2 to 3,
    // without gap or overlap.
    return {static_cast<double>(RoundToInt((rect.x0 - o.x) * fZoom.x)),
            static_cast<double>(RoundToInt((rect.y0 - o.y) * fZoom.y)),
            static_cast<double>(RoundToInt((rect.x1 - o.x) * fZoom.x)),
            static_cast<double>(RoundToInt((rect.y1 - o.y) * fZoom.y))};
}
