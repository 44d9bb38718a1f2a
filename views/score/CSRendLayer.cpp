/*
 * Draws a document's layers and shapes on a plane of time and frequency that can be zoomed and
 * scrolled, and turns mouse gestures, keys and menu commands into selections, zooms and edits. The
 * column behind fRendCtrl decides which layers show and which one is edited; the idle callback
 * compares identifiers and copies that state under this view's own client id. Drawing passes this
 * client id to the master layer, with back and fore layers in separate buffers, then lays
 * selection bands, playing cursor and info text on top. Mouse events first settle a cursor mode,
 * which picks the handler that attaches a tracker, zooms or changes the selection.
 */
#include "views/score/CSRendLayer.h"

#include <cmath>

#include "app/CAppResources.h"
#include "app/JCWindowProgress.h"
#include "app/rubrics/CRubrics.h"
#include "engine/commands/WKCommands.h"
#include "engine/commands/WKGandler.h"
#include "engine/commands/WKGandlerParam.h"
#include "engine/documents/WKDocument.h"
#include "engine/documents/WKTreeHandler.h"
#include "engine/prefs/WKDocPrefs.h"
#include "export/ZKScoxpMgr.h"
#include "export/ZKScoxpParam.h"
#include "graphics/drawing/ZGContext.h"
#include "graphics/paths/ZGPath.h"
#include "graphics/rulebar/ZGRulebarStyle.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValueHelpers.h"
#include "objects/draw/ZKDrawEvent.h"
#include "objects/layers/ZKObjectLayer.h"
#include "objects/layers/ZKObjectLayerBack.h"
#include "objects/layers/ZKObjectLayerFore.h"
#include "objects/layers/ZKObjectLayerMarker.h"
#include "objects/layers/ZKObjectLayerSymbol.h"
#include "objects/layers/ZKObjectMasterLayer.h"
#include "objects/plugin/WKServices.h"
#include "objects/plugin/ZKClass.h"
#include "objects/shapes/ZKMagneticGrid.h"
#include "objects/shapes/ZKObjectMarker.h"
#include "objects/shapes/ZKObjectShape.h"
#include "objects/shapes/ZKObjectSymbol.h"
#include "objects/shapes/ZTObjectShapeArray.h"
#include "sound/player/WKAudioSource.h"
#include "sound/player/WKSoundPlayer.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNode.h"
#include "tree/states/ZKNodeNState.h"
#include "tree/states/ZKTreeNState.h"
#include "views/base/CBWindow.h"
#include "views/dialogs/CBPanelFindSymbols.h"
#include "views/dialogs/CSPanelZoomEdit.h"
#include "views/score/CSInfoBar.h"
#include "views/score/CSRendCtrl.h"
#include "views/score/CSWindow.h"
#include "views/score/trackers/CSRendTrackerCreators.h"
#include "views/score/trackers/CSRendTrackerLayerHand.h"
#include "views/score/trackers/CSRendTrackerLayerZoom.h"
#include "views/score/trackers/CSRendTrackerShapeMover.h"
#include "views/score/trackers/CSRendTrackerShapeResizer.h"
#include "views/score/trackers/CSRendTrackerShapeSelector.h"
#include "views/score/trackers/CSRendTrackerSymbolModalEditor.h"
#include "widgets/conversions/JCConversions.h"
#include "widgets/dialogs/JCDialogs.h"

namespace {

// Scroll and Zoom are saved and restored as a pair: if one of them is missing or unreadable,
// neither is applied.
const ZKString kKeyScroll("Scroll");
const ZKString kKeyZoom("Zoom");
// Not a saved setting of this view: it is the name of a property asked of the first visible
// spectro layer, to choose between the logarithmic and the default frequency ruler.
const ZKString kKeyLogScale("LogScale");

// How long a text asked for a long display stays: in practice until it is replaced.
constexpr double kJCWaitingTimeHuge = 36000.0;

// Overlay colours of the selection bands.
constexpr ZGColor kColorSelectionFill{255, 255, 255, 60};
constexpr ZGColor kColorSelectionStroke{255, 255, 255, 220};

// Map units per second and per hertz.
constexpr double kSecondToMapUnit = 100.0;
// With these factors 3 s lies at x = 300, and 22050 Hz lies at y = 441. The time and cursor code
// below multiplies by the same constant, so a change here moves the drawing and the following
// scroll together.
constexpr double kHertzToMapUnit = 0.02;

// Halves go up on both sides of zero: 2.5 gives 3 and -2.5 gives -2, where std::round would give
// -3. A pixel position therefore rounds the same way whether it falls left or right of the origin.
double Round(double v) {
    return std::floor(v + 0.5);
}

// The reach of a hit, in pixels.
constexpr double kFindTolerance = 3.0;
// New shapes without a place of their own: squares of this many pixels, a tenth of their width
// apart.
constexpr double kDefaultSquare = 80.0;
// Centres of neighbouring squares are 1.1 * 80 = 88 pixels apart, which leaves a gap of 8 pixels
// between them.
constexpr double kDefaultSquareStep = 1.1;
// How far a duplicate or an alias lands from its original, in pixels.
constexpr double kDuplicateShift = 20.0;

// The four key bits of JUCE's modifiers (mouse buttons left out).
unsigned int KeyBits(const juce::ModifierKeys& mods) {
    // Without the mask, a press or drag would carry its mouse button bit and no comparison with a
    // plain key value could succeed while a button is down.
    return static_cast<unsigned int>(mods.getRawFlags()) & kJCModifierKeysMask;
}

// The match is exact: with Shift and Alt both down, neither the test for Shift nor the one for Alt
// succeeds.
bool IsExactly(const juce::ModifierKeys& mods, int keys) {
    return KeyBits(mods) == static_cast<unsigned int>(keys);
}

// Accepts a null node and a node without an object, so callers can pass the edited layer or a
// hit-test result without testing it first.
bool IsKindOf(const ZKNode* node, ZKClassQCast kind) {
    return node != nullptr && node->Object() != nullptr && node->Object()->IsKindOf(kind);
}

// A symbol whose class has its own edit operation.
bool EditsItself(const ZKNode* node) {
    // The kind test comes first because it also proves that the node and its object exist before
    // the class flags are read.
    return IsKindOf(node, ZKObjectSymbol::_ClassQCastFlag()) &&
           node->Object()->Class()->HasFlags(kZKClassFlagOwnEdit);
}

// Gives null for no node and for a layer of another kind, such as a back layer, so callers need a
// single null test before they use the shapes.
ZKObjectLayerFore* ForeLayerOf(const ZKNode* node) {
    return IsKindOf(node, ZKObjectLayerFore::_ClassQCastFlag())
               ? static_cast<ZKObjectLayerFore*>(node->Object())
               : nullptr;
}

ZKString LocalisedText(const char* text) {
    WKLocaleSetDomain("Application");
    return ZKString(WKLocaleGetString(text));
}

// Null covers three cases: no node, a node without an object, and an object of another kind.
// Callers treat it as nothing to draw, to hit or to copy.
ZKObjectMasterLayer* MasterLayerOf(const ZKNode* node) {
    if (node == nullptr || node->Object() == nullptr) return nullptr;
    ZKObject* object = node->Object();
    return object->IsKindOf(ZKObjectMasterLayer::_ClassQCastFlag())
               ? static_cast<ZKObjectMasterLayer*>(object)
               : nullptr;
}

}  // namespace

// The document may be null, and the window may be something other than a CSRendLayerHost; fPlayer
// and fHost are then null. The methods below test both before use, and new code has to do the
// same.
CSRendLayer::CSRendLayer(WKDocument* document, CBWindow* window)
    : CBRenderer(document, window, kRendererOptions, 2),
      fHost(dynamic_cast<CSRendLayerHost*>(window)),
      fPlayer(document != nullptr && document->AudioSource() != nullptr
                  ? &document->AudioSource()->Player()
                  : nullptr) {
    // Buffer 0 takes the back layers and buffer 1 the fore layers, as in OnRendStateRedrawItems,
    // so the two margins must not be swapped.
    SetupOffScreenExsetMargin(0, kBackExsetMargin);
    SetupOffScreenExsetMargin(1, kForeExsetMargin);
    SetBackgroundColor(ZGColor{0, 0, 0, 255});
}

CSRendLayer::~CSRendLayer() {
    // A tracker may still speak to this view as it goes.
    DeleteRendTracker();
}

// Restores origin and zoom together or not at all. Settings that lack either key, or hold a value
// that is not a point, leave the scale as it was, while the base's own settings have been applied
// by then.
void CSRendLayer::ApplyUserSettingsToRenderer(const ZKDictionary& settings) {
    CBRenderer::ApplyUserSettingsToRenderer(settings);
    ZGPoint origin;
    ZGPoint zoom;
    if (!ZKValueGetasZGPoint(settings.GetValue(kKeyScroll), &origin, false) ||
        !ZKValueGetasZGPoint(settings.GetValue(kKeyZoom), &zoom, false))
        return;
    // A damaged pair would leave the scale with no extent or an endless one.
    if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(zoom.x) ||
        !std::isfinite(zoom.y))
        return;
    // Origin and zoom go in with one call, so the scale does not pass through a state that mixes a
    // new origin with the old zoom.
    GetScale().SetCurrentMapBounds(origin, zoom);
}

// Writes the same two points that ApplyUserSettingsToRenderer reads; a change to a key or to its
// value type has to be made in both methods.
void CSRendLayer::GrabUserSettingsFromRenderer(ZKDictionary* settings) const {
    CBRenderer::GrabUserSettingsFromRenderer(settings);
    if (settings == nullptr) return;
    settings->SetValue(kKeyScroll, ZKValueSetasZGPoint(GetScale().GetCurrentMapOrigin()));
    settings->SetValue(kKeyZoom, ZKValueSetasZGPoint(GetScale().GetCurrentZoomRatio()));
}

// False without a document, so the selection setters then store the interval without asking for a
// redraw.
bool CSRendLayer::IsDrawSelections() const {
    return GetDocument() != nullptr && GetDocument()->Prefs().Gui_DrawSelections;
}

// --- Items and drawing -------------------------------------------------------------------------

void CSRendLayer::OnRendStateUpdateItems() {
    // The node is fetched again on each items update, because drawing uses this stored pointer and
    // the document's master layer may have changed since. Null makes OnRendStateRedrawItems return
    // without drawing.
    fMasterLayerNode =
        GetDocument() != nullptr ? GetDocument()->TreeHandler().GetNodeMasterLayer() : nullptr;
    const ZKObjectMasterLayer* master = MasterLayerOf(fMasterLayerNode);
    // Without a master layer the plane still needs an extent: one second by 22050 Hz, that is 100
    // by 441 map units.
    const ZGRect bounds = master != nullptr
                              ? master->GetGlobalMapBounds()
                              : ZGRect{0.0, 0.0, kSecondToMapUnit, 22050.0 * kHertzToMapUnit};
    GetScale().SetGlobalMapBounds(bounds, false);
}

// Nothing to lay out here: this view keeps no rows or boxes of its own, and shapes are placed by
// the map transform when they are drawn.
void CSRendLayer::OnRendStateUpdateBounds(bool) {}

// Prepares the event that the master layer hands on to its layers. The rectangle is in map units,
// unlike the one the redraw callback receives, and the brush and pen pointers refer to global null
// objects, so they stay valid after this method returns.
void CSRendLayer::FillDrawEvent(ZKDrawEvent* event, const ZGRect& dirtyMap,
                                unsigned int drawMode) const {
    event->rect = dirtyMap;
    event->angle = 0.0;
    event->brush = &kZGNullBrush;
    event->pen = &kZGNullPen;
    event->flags = kDrawEventFlags | drawMode;
    // The flag takes something away: it is set when the preference to show error symbols is off.
    // Without a document it stays unset.
    if (GetDocument() != nullptr && !GetDocument()->Prefs().Gui_ShowErrorSymbols)
        event->flags |= kDrawEventNoErrorSymbols;
    // The client id selects whose node state counts; ShouldRecalcLayerVisibilityState has to have
    // copied the column's choices under this id for the right layers to show.
    event->client = GetNSClient();
}

// Draws one buffer per call, after turning the dirty rectangle from context pixels into map units.
void CSRendLayer::OnRendStateRedrawItems(const ZGContext& context, const ZGRect& dirty,
                                         unsigned int buffer, unsigned int drawMode) {
    const ZKObjectMasterLayer* master = MasterLayerOf(fMasterLayerNode);
    if (master == nullptr) return;
    const CBRendScale& scale = GetScale();
    const ZGRect& map = scale.GetCurrentMapBounds();
    const ZGRect& ctx = scale.GetCurrentCtxBounds();
    const ZGPoint& zoom = scale.GetCurrentZoomRatio();
    ZGRect dirtyMap = dirty;
    // Guards the divisions below against a zoom of zero, which a view without a size could have.
    if (zoom.x > 0.0 && zoom.y > 0.0) {
        // Inverse of the map to context mapping. With map.x0 = 200, ctx.x0 = 10 and a zoom of 2, a
        // dirty edge at pixel 50 becomes 200 + (50 - 10) / 2 = 220.
        dirtyMap =
            ZGRect{map.x0 + (dirty.x0 - ctx.x0) / zoom.x, map.y0 + (dirty.y0 - ctx.y0) / zoom.y,
                   map.x0 + (dirty.x1 - ctx.x0) / zoom.x, map.y0 + (dirty.y1 - ctx.y0) / zoom.y};
    }
    ZGContext drawing = GetMapDrawingContext(context);
    ZKDrawEvent event;
    FillDrawEvent(&event, dirtyMap, drawMode);
    // Splitting the two kinds of layer lets shapes be redrawn without drawing the back layers
    // again. Another buffer number draws nothing.
    if (buffer == 1)
        master->DrawForeLayers(drawing, event);
    else if (buffer == 0)
        master->DrawBackLayers(drawing, event);
}

// The order is the stacking order: bands first, the cursor over them and the text last, so that
// neither of them hides a message. These overlays are not part of the two layer buffers, so a
// moving cursor needs no layer redrawn.
void CSRendLayer::OnRendStateRedrawOverAll(const ZGContext& context) {
    if (IsDrawSelections()) RedrawMapSelection(context);
    RedrawPlayingCursor(context);
    if (!fInfoText.IsEmpty()) DoDisplayedInfoDraw(context);
}

// Draws a vertical band for the time selection and a horizontal one for the frequency selection,
// either of which may be missing. An interval whose begin is not below its end counts as empty.
void CSRendLayer::RedrawMapSelection(const ZGContext& context) const {
    if (!IsDrawSelections()) return;
    const CBRendScale& scale = GetScale();
    const ZGInterval sx = scale.GetMapSelectionX();
    const ZGInterval sy = scale.GetMapSelectionY();
    const bool hasX = sx.begin < sx.end;
    const bool hasY = sy.begin < sy.end;
    if (!hasX && !hasY) return;
    const ZGAffineTransform t = GetMapToCtxTransform();
    const ZGRect& ctx = scale.GetCurrentCtxBounds();
    ZGPath path;
    if (hasX) {
        // Only x is taken from the result, so the 0.0 given for y is a mere filler. Rounding to
        // whole pixels goes with the antialiasing switched off below and keeps the edges sharp.
        const double a = Round(ZGAffineTransformApply(t, {sx.begin, 0.0}).x);
        const double b = Round(ZGAffineTransformApply(t, {sx.end, 0.0}).x);
        // The extra 4 pixels push the top and bottom strokes outside the view, so that only the
        // two time edges of the band are seen. The frequency band does the same to its left and
        // right.
        path.AddRect({a, ctx.y0 - 4.0, b, ctx.y1 + 4.0}, true);
    }
    if (hasY) {
        const double a = Round(ZGAffineTransformApply(t, {0.0, sy.begin}).y);
        const double b = Round(ZGAffineTransformApply(t, {0.0, sy.end}).y);
        path.AddRect({ctx.x0 - 4.0, a, ctx.x1 + 4.0, b}, true);
    }
    // Works on a copy, so the changed flags, brush and pen do not reach what is drawn next with
    // the caller's context.
    ZGContext overlay(context);
    overlay.flags &= ~kZGContextFlagAntialias;
    overlay.brush = ZGBrush();
    overlay.brush.SetStyleSolid(kColorSelectionFill);
    // Both bands are in one path and filled once, so their crossing is not painted twice with the
    // half-transparent colour. Winding fill keeps that crossing filled, where an even-odd rule
    // would leave a hole.
    overlay.brush.SetFillMode(kZGBrushFillModeWinding);
    overlay.pen = ZGPen();
    overlay.pen.SetStyleSolid(kColorSelectionStroke, 1.0, kZGPenSizeModeAbsolute);
    overlay.DrawPath(path);
}

// Draws the cursor at the player's user time, whether or not it is playing.
void CSRendLayer::RedrawPlayingCursor(const ZGContext& context) const {
    if (fPlayer == nullptr) return;
    const CBRendScale& scale = GetScale();
    const ZGRect& map = scale.GetCurrentMapBounds();
    const ZGRect& ctx = scale.GetCurrentCtxBounds();
    const double zx = scale.GetCurrentZoomRatio().x;
    // With a time of 3 s, map.x0 = 200, a zoom of 2 and ctx.x0 = 10 this gives (300 - 200) * 2 +
    // 10 = 210. ComputeFollowingOrigin works out the same pixel to decide when to turn the page;
    // keep the two in step.
    const double x = Round((fPlayer->GetUserTime() * kSecondToMapUnit - map.x0) * zx) + ctx.x0;
    // The limits are strict and keep the 2 pixel wide line off the view's borders. A time outside
    // the visible part, or one that is not finite, draws no cursor.
    if (!std::isfinite(x) || !(ctx.x0 + 2.0 < x && x < ctx.x1 - 4.0)) return;
    const ZGColor colour = GetDocument() != nullptr ? GetDocument()->Prefs().Player_CursorColor
                                                    : ZGColor{255, 0, 0, 255};
    ZGContext overlay(context);
    overlay.flags &= ~kZGContextFlagAntialias;
    overlay.brush = ZGBrush();
    overlay.pen = ZGPen();
    overlay.pen.SetStyleSolid(colour, 2.0, kZGPenSizeModeAbsolute);
    overlay.DrawSegment({x, ctx.y0 + 2.0}, {x, ctx.y1 - 4.0});
}

void CSRendLayer::DoDisplayedInfoDraw(const ZGContext& context) const {
    if (fInfoText.IsEmpty()) return;
    CBRendHelpers::DisplayInfo(context, fInfoText, fInfoWarning);
}

void CSRendLayer::OnRendStateScaleHasChanged() {
    if (fHost != nullptr && GetDocument() != nullptr && GetDocument()->Prefs().Gui_SynchronizeBoxes)
        fHost->ShouldSynchronizeBoxesScroll(this);
}

// --- Idle, rulers -------------------------------------------------------------------------------

void CSRendLayer::idlingCallbackSub() {
    // Runs on each idle call, so it has to be cheap: without force it compares two identifiers and
    // returns when the column has not changed.
    ShouldRecalcLayerVisibilityState(false);
    if (!fInfoText.IsEmpty()) DoDisplayedInfoIdle();
}

// Takes messages from both rulers. The vertical one measures frequency, so it takes part in
// selections, while scrubbing and starting to play are left to the horizontal time ruler.
void CSRendLayer::rulebarChanged(JCRulebar* rulebar, const JCRulebar::MessArgs* args) {
    if (rulebar == nullptr || args == nullptr) return;
    const bool vertical = rulebar->IsVertical();
    switch (args->message) {
        case JCRulebar::kMessageSelection: {
            ZGInterval selection;
            // A ruler without a selection yields an empty interval, which is passed on like any
            // other and so clears the selection.
            if (!rulebar->GetRulerSelection(&selection.begin, &selection.end)) selection = {};
            if (vertical) {
                if (fHost != nullptr)
                    fHost->SetFreqSelection(selection);
                else
                    SetFreqSelection(selection);
            } else {
                if (fHost != nullptr)
                    fHost->SetTimeSelection(selection);
                else
                    SetTimeSelection(selection);
            }
            break;
        }
        case JCRulebar::kMessageScrub:
            if (vertical || fPlayer == nullptr) break;
            // A non-zero value starts or continues scrubbing at the mouse position, and zero ends
            // it. Scrub mode is switched on before the time is set, so the new time already counts
            // as scrubbing.
            if (args->value != 0.0) {
                fPlayer->SetUserScrubMode(true);
                fPlayer->SetUserTime(
                    rulebar->GetRulebarStyle().FuncMapToRulerUnit(rulebar->GetMouseMapPosition()));
            } else {
                fPlayer->SetUserScrubMode(false);
            }
            break;
        case JCRulebar::kMessagePlayStart:
            if (vertical || fPlayer == nullptr || GetDocument() == nullptr) break;
            // With the preference off, the click is ignored. Otherwise the time is set before
            // playing starts, so that playback begins at the clicked place and not at the old one.
            if (GetDocument()->Prefs().Player_StartOnClick) {
                fPlayer->SetUserTime(
                    rulebar->GetRulebarStyle().FuncMapToRulerUnit(rulebar->GetMouseMapPosition()));
                fPlayer->SetUserPlay(true);
            }
            break;
        default:
            break;
    }
}

// --- Selections ---------------------------------------------------------------------------------

void CSRendLayer::SetTimeSelection(const ZGInterval& seconds) {
    // The interval is in the ruler's unit, seconds, and RedrawMapSelection reads it back from the
    // scale in map units. Only the overlay is redrawn, as no layer depends on the selection band.
    GetScale().SetRulerSelectionX(seconds, true);
    if (IsDrawSelections()) ImmediateRefresh(kCBRendStateHilite, false);
}

void CSRendLayer::SetFreqSelection(const ZGInterval& hertz) {
    // Same path as the time selection, but in hertz and on the vertical axis.
    GetScale().SetRulerSelectionY(hertz, true);
    if (IsDrawSelections()) ImmediateRefresh(kCBRendStateHilite, false);
}

// --- Following the player -----------------------------------------------------------------------

double CSRendLayer::ComputeFollowingOrigin(const FollowInput& in) {
    // Works on its input alone and returns the left edge the view should have, in map units; x0
    // means stay. The cases are tried in order: a selection that is fully visible, then centred
    // scrolling, then turning pages.
    const double x0 = in.visible.x0;
    const double width = in.visible.x1 - in.visible.x0;
    const double t = in.time;
    const double p = Round((t - x0) * in.zoomX) + in.ctx.x0;
    const double s0 = in.selection.begin;
    const double s1 = in.selection.end;
    const bool hasSelection = s0 < s1;
    // While the player is active and the whole selection is in view, the view holds still. This
    // comes first, so it also wins over continuous scrolling.
    if (in.active && hasSelection && x0 <= s0 && s1 <= in.visible.x1) return x0;
    if (in.continuousScroll && !in.scrubbing) {
        // Centres the time. With a width of 400 and t = 1000 the origin is 800; if the sound ends
        // at 1100 it is held at 1100 - 400 = 700.
        double origin = t - width / 2.0;
        if (origin > in.global.x1 - width) origin = in.global.x1 - width;
        // The left limit is applied last so that it wins when the sound is narrower than the view:
        // an end at 300 with a width of 400 gives -100, which becomes the start. Written as a
        // negated test, it also catches a value that is not a number.
        if (!(origin > in.global.x0)) origin = in.global.x0;
        return origin;
    }
    // Page mode, also used while scrubbing. Going forward, a cursor that has left on the left
    // side, or come within 4 pixels of the right edge, becomes the new left edge.
    if (in.speed > 0.0) {
        if (p < in.ctx.x0) return t;
        if (p > in.ctx.x1 - 4.0) {
            double origin = t;
            // Keeps the page from running past the end of the selection. With t = 397, a width of
            // 400 and a selection ending at 500, the origin becomes 100, which puts the
            // selection's end at the right edge.
            if (hasSelection && origin > s1 - width) origin = s1 - width;
            return origin;
        }
    } else if (in.speed < 0.0) {
        // Going backward mirrors this: the time becomes the right edge, so the page shows what
        // comes next in that direction. A speed of zero takes neither branch and the view stays.
        if (p > in.ctx.x1 || p < in.ctx.x0 + 4.0) return t - width;
    }
    return x0;
}

void CSRendLayer::UpdatePlayingCursor(double time) {
    // While a tracker runs the view neither scrolls nor redraws from here, as a scroll would move
    // the map away from under the pointer in the middle of a gesture.
    if (IsRendTrackerRunning() || fPlayer == nullptr) return;
    const CBRendScale& scale = GetScale();
    FollowInput in;
    in.time = time * kSecondToMapUnit;
    in.scrubbing = fPlayer->IsUserScrub();
    in.active = fPlayer->IsUserPlay() || fPlayer->IsUserRewind() || fPlayer->IsUserForward() ||
                in.scrubbing;
    // Sign gives the direction for ComputeFollowingOrigin: rewind is forced negative and fast
    // forward positive, whatever sign the stored winding speed has. Otherwise the user's own speed
    // is taken with its sign.
    in.speed = fPlayer->IsUserRewind()    ? -std::fabs(fPlayer->GetRwdFwdSpeed())
               : fPlayer->IsUserForward() ? std::fabs(fPlayer->GetRwdFwdSpeed())
                                          : fPlayer->GetUserSpeed();
    in.continuousScroll =
        GetDocument() != nullptr && GetDocument()->Prefs().Player_ContinuousScroll;
    // This is the player's selection in seconds, not the one kept by the scale; it is brought to
    // map units like the time above.
    const ZKTimeIntv selection = fPlayer->GetTimeSelection();
    in.selection = {selection.begin * kSecondToMapUnit, selection.end * kSecondToMapUnit};
    in.visible = scale.GetCurrentMapBounds();
    in.global = scale.GetGlobalMapBounds();
    in.ctx = scale.GetCurrentCtxBounds();
    in.zoomX = scale.GetCurrentZoomRatio().x;
    const double origin = ComputeFollowingOrigin(in);
    ZGPoint shift;
    // The scale is touched only when the origin is finite and new, since && stops at the first
    // failure. If the scale refuses the move, or it comes to no pixel shift, the overlay is still
    // redrawn, because the cursor itself has moved.
    if (std::isfinite(origin) && origin != in.visible.x0 &&
        GetScale().SetCurrentMapOrigin({origin, in.visible.y0}, &shift) &&
        (shift.x != 0.0 || shift.y != 0.0))
        ImmediateRefreshScrolled(shift);
    else
        ImmediateRefresh(kCBRendStateHilite, false);
}

// --- Displayed information ----------------------------------------------------------------------

void CSRendLayer::SetDisplayedInfoLow(const ZKString& text, bool warning, bool longDisplay,
                                      bool refreshNow) {
    // A change of text or of warning style calls for a redraw; asking again for the same message
    // does not.
    const bool changed = !(text == fInfoText) || warning != fInfoWarning;
    if (changed) {
        fInfoText = text;
        fInfoWarning = warning;
    }
    // The expiry is renewed even when the message is unchanged, so a warning repeated during a
    // drag stays up without being redrawn. An empty text has no expiry.
    fInfoExpiry = text.IsEmpty() ? 0.0
                                 : JCGetApplicationTime() +
                                       (longDisplay ? kJCWaitingTimeHuge : kJCWaitingTimeStandard);
    if (!changed) return;
    NeedsRefresh(kCBRendStateHilite, false);
    if (refreshNow) RefreshIfNeeded();
}

void CSRendLayer::DoDisplayedInfoIdle() {
    // Clears the fields before the redraw, since OnRendStateRedrawOverAll draws whatever text is
    // still set.
    if (fInfoText.IsEmpty() || JCGetApplicationTime() <= fInfoExpiry) return;
    fInfoText = ZKString();
    fInfoExpiry = 0.0;
    fInfoWarning = false;
    ImmediateRefresh(kCBRendStateHilite, false);
}

// --- The copy of the column's choices -----------------------------------------------------------

void CSRendLayer::ShouldRecalcLayerVisibilityState(bool force) {
    // Without a column the identifiers are 0 and the null id, which compare like real ones.
    const unsigned int selID = fRendCtrl != nullptr ? fRendCtrl->GetSelectionIdentifier() : 0;
    const ZKNodeID editedID =
        fRendCtrl != nullptr ? fRendCtrl->GetCurrentEditedLayerID() : kZKNullNodeID;
    if (!force && selID == fRendCtrlSelID && editedID == fEditedID) return;
    const ZKNodeID previous = fEditedID;
    // Both identifiers are stored before the copy, while the old edited id is kept aside in a
    // local, as the copy needs it to deselect shapes in the layer that was left.
    fRendCtrlSelID = selID;
    fEditedID = editedID;
    if (RecalcLayerVisibilityStateFromRendCtrl(previous, editedID)) RefreshIfNeeded();
}

// Copies the column's choices, layer by layer, from its client id to this view's, then sets the
// frequency ruler to match. Returns true when something has to be redrawn; the caller does the
// refresh.
bool CSRendLayer::RecalcLayerVisibilityStateFromRendCtrl(ZKNodeID oldEdited, ZKNodeID newEdited) {
    // The master layer is looked up afresh: the copy may run before this view's first rebuild.
    ZKNode* masterNode =
        GetDocument() != nullptr ? GetDocument()->TreeHandler().GetNodeMasterLayer() : nullptr;
    const ZKObjectMasterLayer* master = MasterLayerOf(masterNode);
    if (master == nullptr || fRendCtrl == nullptr) return false;
    const ZKNSClientID mine = GetNSClient();
    const ZKNSClientID theirs = fRendCtrl->GetNSClient();
    if (mine == kZKNullNSClientID || theirs == kZKNullNSClientID) return false;
    bool changed = false;
    for (const ZKObjectLayer* layer : master->GetLayers()) {
        ZKNode* node = layer != nullptr ? layer->Node() : nullptr;
        if (node == nullptr) continue;
        ZKNodeNState& state = node->NState();
        const bool visible = state.IsRealvis(theirs);
        // Both flags get the column's real visibility, which already takes the groups above a
        // layer into account. Here opened means visible, and the column's own fold state is not
        // copied.
        state.SetRealvis(mine, visible);
        state.SetOpened(mine, visible);
        // SetChanum tells whether the channel changed. A new channel alters the picture without
        // altering visibility, so the node is marked dirty by hand for the test below to count it.
        if (state.HasChanum() && state.SetChanum(mine, state.GetChanum(theirs)))
            state.SetDirty(mine);
        if (state.IsDirty(mine)) changed = true;
        // This view tracks no dirty rows: the mark has done its work once read.
        state.ResetDirty(mine);
    }
    if (oldEdited != newEdited && oldEdited != kZKNullNodeID && GetTree() != nullptr) {
        // The layer is looked up by id and not by a kept pointer, because it may have been deleted
        // since; then there is nothing to deselect. Otherwise its shapes lose their selection, so
        // that none stays selected in a layer no longer edited.
        if (ZKNode* old = GetTree()->GetNode(oldEdited)) {
            old->NState().SetChildrenSelected(mine, false);
            old->NState().ResetDirty(mine);
            changed = true;
        }
    }
    // The preference stands unless the first visible spectro layer gives its own answer. This has
    // to come after the loop, since visible is judged by this view's freshly copied state.
    bool logScale = GetDocument()->Prefs().Gui_LogScaleDefault;
    if (const ZKObjectLayerBack* spectro = master->GetFirstVisibleLayerSpectro(mine)) {
        ZKValue answer;
        bool value = false;
        if (spectro->kalcGetInstantProperty(kKeyLogScale, &answer) == 0 &&
            answer.GetasBool(&value, false))
            logScale = value;
    }
    // The logarithmic ruler is built from the sample rate; 44100 stands in when there is no valid
    // sound.
    const double sampleRate =
        fPlayer != nullptr && fPlayer->IsValidSoundFile() ? fPlayer->SoundSampleRate() : 44100.0;
    GetScale().SetRulebarYStyle(logScale ? ZGRulebarStyle::CreateDefaultLogFreq(sampleRate)
                                         : kZGRulebarStyle_FreqDefault);
    // Only marks the items for refresh. The caller then runs RefreshIfNeeded, so several changes
    // lead to a single redraw.
    if (changed) NeedsRefresh(kCBRendStateItems, true);
    return changed;
}

// --- Cursor mode --------------------------------------------------------------------------------

int CSRendLayer::CursorModeFor(unsigned int tool, int keyBits) {
    // Maps a tool and the held keys to the mode OnMouseEvent switches on: 1 zooms in, 2 zooms out,
    // 3 is the hand, 4 creates and 0 is the arrow. The key bits are those ComputeCursorMode
    // builds: 1 for Shift, 4 for Alt, 8 for command.
    constexpr int kAlt = 4;
    constexpr int kCommand = 8;
    const int keys = keyBits & 0xF;
    switch (tool) {
        case 1:
            // Keys must match exactly: tool 1 with Alt (4) gives 2, with command (8) gives 3, and
            // with both (12) falls back to 1, its plain mode.
            return keys == kAlt ? 2 : keys == kCommand ? 3 : 1;
        case 2:
            return keys == kAlt ? 2 : keys == kCommand ? 1 : 3;
        case 3:
            return keys == kCommand ? 3 : 4;
        default:
            return 0;
    }
}

// The mode is frozen while a tracker runs, so that pressing or releasing a key in mid-gesture does
// not switch the tool.
void CSRendLayer::ComputeCursorMode() {
    if (IsRendTrackerRunning()) return;
    if (fHost == nullptr) {
        // The tool is asked of the host; without one the view works with the arrow.
        fCursorMode = 0;
        return;
    }
    const juce::ModifierKeys mods = juce::ModifierKeys::getCurrentModifiers();
    int keys = 0;
    if (mods.isShiftDown()) keys |= 1;
    // Ctrl is the command key here: it counts once, as command.
    if (mods.isAltDown()) keys |= 4;
    if (mods.isCommandDown()) keys |= 8;
    fCursorMode = CursorModeFor(fHost->GetLayerViewTool(), keys);
}

// --- Selection, target, hit test ----------------------------------------------------------------

ZKNode* CSRendLayer::GetEditedLayer() const {
    // Null when there is no column or no edited layer. A non-null result therefore also proves
    // that fRendCtrl is set, which the layer commands rely on.
    return fRendCtrl != nullptr ? fRendCtrl->GetCurrentEditedLayer() : nullptr;
}

// Idle means not playing, winding or scrubbing. A missing player counts as idle, so a document
// without sound can still be edited.
bool CSRendLayer::IsPlayerIdle() const {
    return fPlayer == nullptr || !(fPlayer->IsUserPlay() || fPlayer->IsUserRewind() ||
                                   fPlayer->IsUserForward() || fPlayer->IsUserScrub());
}

// Returned by value: when the base's selection is not valid, a new one is built from the node
// states, so callers see the selection as it is now and not as it was at the last refresh.
ZKTreeSel CSRendLayer::CurrentSelection() const {
    if (IsSelectionValid()) return CBRenderer::GetCurrentTreeSelForInspector();
    if (GetTree() == nullptr || GetNSClient() == kZKNullNSClientID) return kZKNullTreeSel;
    return ZKTreeSelWithNState(GetTree(), GetNSClient());
}

// Shared test of the four selection commands. Once it has passed, their Do methods may use
// GetEditedLayer() without a null test.
bool CSRendLayer::EditedLayerHasShapes() const {
    const ZKNode* layer = GetEditedLayer();
    return layer != nullptr && layer->Sub() != nullptr;
}

// The view's own shapes come first, then a row selected in the column, else nothing. It returns a
// reference, so each result is an object that outlives the call, not a selection built here.
const ZKTreeSel& CSRendLayer::GetCurrentTreeSelForInspector() const {
    const ZKTreeSel& mine = CBRenderer::GetCurrentTreeSelForInspector();
    if (!mine.IsEmpty()) return mine;
    if (fRendCtrl == nullptr) return kZKNullTreeSel;
    const ZKTreeSel& rows = fRendCtrl->GetCurrentTreeSelForInspector();
    // A row is passed on only when it is the sole one and is either a back layer or the edited
    // layer. Several rows, or another fore layer, would show properties unrelated to what this
    // view works on.
    if (rows.Nodes().size() != 1) return kZKNullTreeSel;
    const ZKNode* node = rows.Nodes()[0];
    if (IsKindOf(node, ZKObjectLayerBack::_ClassQCastFlag()) || node == GetEditedLayer())
        return rows;
    return kZKNullTreeSel;
}

// Selected shapes decide the target when there are some; otherwise the edited layer itself is the
// target, so that it can receive new shapes.
ZKNode* CSRendLayer::GetCurrentTargetNode() const {
    if (!CBRenderer::GetCurrentTreeSelForInspector().IsEmpty())
        return CBRenderer::GetCurrentTargetNode();
    return GetEditedLayer();
}

// Gives the centre of the first selected shape and not of the whole selection. It fails on an
// empty selection or when the first node is no shape; position may be null when only the answer
// matters.
bool CSRendLayer::GetCurrentSelMapPos(ZGPoint* position) const {
    const ZKTreeSel selection = CurrentSelection();
    if (selection.IsEmpty()) return false;
    const ZKNode* first = selection.Nodes()[0];
    if (!IsKindOf(first, ZKObjectShape::_ClassQCastFlag())) return false;
    const ZGRect bounds = ZKObjectShape::GetMapBounds(first->Object());
    if (position != nullptr) *position = {(bounds.x0 + bounds.x1) / 2, (bounds.y0 + bounds.y1) / 2};
    return true;
}

ZKFindParam CSRendLayer::MakeFindParam(const ZGPoint& mapPoint, int32_t mode) const {
    ZKFindParam param;
    param.point = mapPoint;
    param.tolerance = kFindTolerance;
    param.mode = mode;
    param.client = GetNSClient();
    return param;
}

ZKNode* CSRendLayer::FindNodeAtMapPos(const ZGPoint& position) const {
    ZKFindParam param = MakeFindParam(position, kZKFindModeAll);
    return FindNodeAtMapPosWithParam(param);
}

// The parameter carries the question in and the hit out. Node and zone are reset at once, so an
// early return cannot leave the result of a previous search behind.
ZKNode* CSRendLayer::FindNodeAtMapPosWithParam(ZKFindParam& param) const {
    param.node = nullptr;
    param.zone = kZKFindZoneBody;
    ZKNode* masterNode =
        GetDocument() != nullptr ? GetDocument()->TreeHandler().GetNodeMasterLayer() : nullptr;
    const ZKObjectMasterLayer* master = MasterLayerOf(masterNode);
    if (master == nullptr) return nullptr;
    const ZGAffineTransform mapToView = GetMapToCtxTransform();
    // The preference widens the search to the master layer; otherwise only the edited layer is
    // searched, and an edited layer that is not a fore layer gives no hit.
    if (GetDocument()->Prefs().Gui_SelectOnAllLayers) {
        master->FindShape(param, mapToView);
    } else if (const ZKObjectLayerFore* layer = ForeLayerOf(GetEditedLayer())) {
        // A layer alone makes one pass: the selected shapes first, then every shape, as the
        // master layer does over all of them.
        const int32_t mode = param.mode;
        if (mode == kZKFindModeSelectedFirst || mode == kZKFindModeSelectedHandlesFirst) {
            param.mode =
                mode == kZKFindModeSelectedFirst ? kZKFindModeSelected : kZKFindModeSelectedHandles;
            // First pass: selected shapes, or their handles. Only if it finds nothing does the
            // second pass look at every shape, so a selected shape wins over an unselected one
            // lying above it.
            if (!layer->FindShape(param, mapToView)) {
                param.mode = kZKFindModeAll;
                layer->FindShape(param, mapToView);
            }
            // The caller's mode is put back, as the parameter belongs to it and may be used for
            // another search.
            param.mode = mode;
        } else {
            layer->FindShape(param, mapToView);
        }
    }
    return param.node;
}

// The player must also be at rest: while it runs, UpdatePlayingCursor may scroll the view, and the
// points a gesture is based on would shift.
bool CSRendLayer::CanRunRendTracker() const {
    return CBRenderer::CanRunRendTracker() && IsPlayerIdle();
}

bool CSRendLayer::CanRunRendTrackerForEdit() const {
    return CBRenderer::CanRunRendTrackerForEdit() && IsPlayerIdle();
}

// Returns null when magnetism is switched off or there is no master layer, so whoever receives the
// grid has to accept null. The grid is made with new; here it goes straight to the shape mover.
ZKMagneticGrid* CSRendLayer::CreateMagneticGrid() const {
    if (GetDocument() == nullptr || !GetDocument()->Prefs().Gui_MagnetismEnabled) return nullptr;
    const ZKObjectMasterLayer* master =
        MasterLayerOf(GetDocument()->TreeHandler().GetNodeMasterLayer());
    if (master == nullptr) return nullptr;
    auto* grid = new ZKMagneticGrid(GetMapToCtxTransform());
    // Filled from the visible part of the map and for this view's client.
    master->FillMagneticGrid(grid, GetScale().GetCurrentMapBounds(), GetNSClient());
    return grid;
}

// --- Commands -----------------------------------------------------------------------------------

bool CSRendLayer::OnMenuUpdate(int commandID, juce::ApplicationCommandInfo& info) const {
    // Each case asks the Can method of its command. The same tests guard the commands when they
    // run, since a state seen by the menu may have changed by then. Commands not listed here
    // belong to the base.
    bool active = false;
    switch (commandID) {
        case kWKCmdID_DocumentExportAsMovie:
        case kWKCmdID_DocumentExportAsImages:
        case kWKCmdID_DocumentPageSetup:
        case kWKCmdID_DocumentPrint:
            active = CanExport(commandID);
            break;
        case kWKCmdID_EditSelectAll:
            active = CanSelectAll();
            break;
        case kWKCmdID_EditSelectNone:
            active = CanSelectNone();
            break;
        case kWKCmdID_EditSelectInvert:
            active = CanSelectInvert();
            break;
        case kWKCmdID_EditSelectSearch:
            active = CanSelectSearch();
            break;
        case kWKCmdID_ViewZoomDefault:
            active = CanZoomDefault();
            break;
        case kWKCmdID_ViewZoomToFit:
            active = CanZoomToFit();
            break;
        case kWKCmdID_ViewZoomEdit:
            active = CanZoomEdit();
            break;
        case kWKCmdID_ViewZoomOut:
            active = CanZoomOut(kJCOrientationBoth);
            break;
        case kWKCmdID_ViewZoomOutX:
            active = CanZoomOut(kJCOrientationHorizontal);
            break;
        case kWKCmdID_ViewZoomOutY:
            active = CanZoomOut(kJCOrientationVertical);
            break;
        case kWKCmdID_ViewZoomIn:
            active = CanZoomIn(kJCOrientationBoth);
            break;
        case kWKCmdID_ViewZoomInX:
            active = CanZoomIn(kJCOrientationHorizontal);
            break;
        case kWKCmdID_ViewZoomInY:
            active = CanZoomIn(kJCOrientationVertical);
            break;
        case kWKCmdID_ViewGotoSel:
            active = CanGotoSel(0);
            break;
        case kWKCmdID_ViewGotoSelPrev:
            active = CanGotoSel(-1);
            break;
        case kWKCmdID_ViewGotoSelNext:
            active = CanGotoSel(1);
            break;
        case kWKCmdID_ZiewShowOneLayer:
            active = CanShowOneLayer();
            break;
        case kWKCmdID_ZiewShowAllLayers:
            active = CanShowAllLayers();
            break;
        case kWKCmdID_ZiewHideAllLayers:
            active = CanHideAllLayers();
            break;
        case kWKCmdID_ZiewShapeSelToTimeSel:
            active = CanShapeSelToTimeSel();
            break;
        case kWKCmdID_MarkerNewAtPlayTime:
            active = CanMarkerNewAtPlayTime();
            break;
        case kWKCmdID_SymbolGraphicEdit:
            active = CanGraphicEditSymbol();
            break;
        default:
            return CBRenderer::OnMenuUpdate(commandID, info);
    }
    info.setActive(active);
    return true;
}

bool CSRendLayer::OnMenuCommand(const juce::ApplicationCommandTarget::InvocationInfo& info) {
    // The listed commands return true even when their Do method finds nothing to do: the command
    // has been handled and must not be passed on to another target.
    const int id = static_cast<int>(info.commandID);
    switch (id) {
        case kWKCmdID_DocumentExportAsMovie:
        case kWKCmdID_DocumentExportAsImages:
        case kWKCmdID_DocumentPageSetup:
        case kWKCmdID_DocumentPrint:
            // The test stands here because DoExport does not call CanExport itself, unlike the
            // other Do methods, which check their own condition.
            if (CanExport(id)) DoExport(id);
            return true;
        case kWKCmdID_EditSelectAll:
            DoSelectAll();
            return true;
        case kWKCmdID_EditSelectNone:
            DoSelectNone();
            return true;
        case kWKCmdID_EditSelectInvert:
            DoSelectInvert();
            return true;
        case kWKCmdID_EditSelectSearch:
            DoSelectSearch();
            return true;
        case kWKCmdID_ViewZoomDefault:
            DoZoomDefault();
            return true;
        case kWKCmdID_ViewZoomToFit:
            DoZoomToFit();
            return true;
        case kWKCmdID_ViewZoomEdit:
            DoZoomEdit();
            return true;
        case kWKCmdID_ViewZoomOut:
            DoZoomOut(kJCOrientationBoth);
            return true;
        case kWKCmdID_ViewZoomOutX:
            DoZoomOut(kJCOrientationHorizontal);
            return true;
        case kWKCmdID_ViewZoomOutY:
            DoZoomOut(kJCOrientationVertical);
            return true;
        case kWKCmdID_ViewZoomIn:
            DoZoomIn(kJCOrientationBoth);
            return true;
        case kWKCmdID_ViewZoomInX:
            DoZoomIn(kJCOrientationHorizontal);
            return true;
        case kWKCmdID_ViewZoomInY:
            DoZoomIn(kJCOrientationVertical);
            return true;
        case kWKCmdID_ViewGotoSel:
            DoGotoSel(0);
            return true;
        case kWKCmdID_ViewGotoSelPrev:
            DoGotoSel(-1);
            return true;
        case kWKCmdID_ViewGotoSelNext:
            DoGotoSel(1);
            return true;
        case kWKCmdID_ZiewShowOneLayer:
            DoShowOneLayer();
            return true;
        case kWKCmdID_ZiewShowAllLayers:
            DoShowAllLayers();
            return true;
        case kWKCmdID_ZiewHideAllLayers:
            DoHideAllLayers();
            return true;
        case kWKCmdID_ZiewShapeSelToTimeSel:
            DoShapeSelToTimeSel();
            return true;
        case kWKCmdID_MarkerNewAtPlayTime:
            DoMarkerNewAtPlayTime();
            return true;
        case kWKCmdID_SymbolGraphicEdit:
            DoGraphicEditSymbol(false);
            return true;
        default:
            return CBRenderer::OnMenuCommand(info);
    }
}

// --- Export -------------------------------------------------------------------------------------

bool CSRendLayer::CanExport(int commandID) const {
    // Page setup and printing exist only as entries that report failure: this view never offers
    // them.
    return commandID == kWKCmdID_DocumentExportAsMovie ||
           commandID == kWKCmdID_DocumentExportAsImages;
}

void CSRendLayer::DoExport(int commandID) {
    const juce::Component* window = GetWindow();
    const ZKGUICaller* caller = window != nullptr ? window : this;
    // Handled before the document test, as this dialog takes only the caller.
    if (commandID == kWKCmdID_DocumentPageSetup) {
        ZKScoxpMgr::sShared.PageSetupDialog(caller);
        return;
    }
    WKDocument* document = GetDocument();
    if (document == nullptr) return;
    // The job takes the sound as its file holds it now: one that another program changed is
    // read again, and the window shows it, before the pages and the sound are measured.
    if (auto* score = dynamic_cast<CSWindow*>(GetWindow())) score->FollowSoundFileOnDisk();
    // A document not saved yet exports under its name, where its first save would go.
    const ZKFilePath path = document->PathForPanels();
    const CBRendScale& scale = GetScale();
    // The job receives this view's client id, context size, map bounds and rulers, so the export
    // works from what this view shows. It is built after the sound has been followed, since that
    // may change the bounds it reads.
    const ZKScoxpParam job(document, GetNSClient(), path, scale.GetCurrentCtxSize(),
                           scale.GetCurrentMapBounds(), scale.GetGlobalMapBounds(),
                           scale.GetRulebarXStyle(), scale.GetRulebarYStyle());
    // The manager reports its own failures.
    switch (commandID) {
        case kWKCmdID_DocumentExportAsMovie:
            ZKScoxpMgr::sShared.ExportAsMovie(job, caller);
            break;
        case kWKCmdID_DocumentExportAsImages:
            ZKScoxpMgr::sShared.ExportAsImages(job, caller);
            break;
        case kWKCmdID_DocumentPrint:
            ZKScoxpMgr::sShared.ExportForPrint(job, caller);
            break;
        default:
            break;
    }
}

// --- Selection commands -------------------------------------------------------------------------

bool CSRendLayer::CanSelectAll() const {
    return EditedLayerHasShapes();
}

bool CSRendLayer::CanSelectNone() const {
    return EditedLayerHasShapes();
}

bool CSRendLayer::CanSelectInvert() const {
    return EditedLayerHasShapes();
}

bool CSRendLayer::CanSelectSearch() const {
    return EditedLayerHasShapes();
}

// Acts on the children of the edited layer and leaves other layers alone. Shapes are drawn with
// the fore layers, so refreshing the last buffer is enough and the back layers are not drawn
// again.
void CSRendLayer::DoSelectAll() {
    if (!CanSelectAll()) return;
    GetEditedLayer()->NState().SetChildrenSelected(GetNSClient(), true);
    ImmediateRefresh(kCBRendStateLastBuffer, true);
}

void CSRendLayer::DoSelectNone() {
    if (!CanSelectNone()) return;
    GetEditedLayer()->NState().SetChildrenSelected(GetNSClient(), false);
    ImmediateRefresh(kCBRendStateLastBuffer, true);
}

void CSRendLayer::DoSelectInvert() {
    if (!CanSelectInvert()) return;
    GetEditedLayer()->NState().SetChildrenSelectionInvert(GetNSClient());
    ImmediateRefresh(kCBRendStateLastBuffer, true);
}

void CSRendLayer::DoSelectSearch() {
    if (!CanSelectSearch()) return;
    ZKNode* layer = GetEditedLayer();
    // The dialog is offered the class of shape the edited layer holds: symbols, markers, or the
    // null class for other layers.
    const ZKClassID offered =
        IsKindOf(layer, ZKObjectLayerSymbol::_ClassQCastFlag())   ? ZKObjectSymbol::_ClassID()
        : IsKindOf(layer, ZKObjectLayerMarker::_ClassQCastFlag()) ? ZKObjectMarker::_ClassID()
                                                                  : kZKNullClassID;
    ZKSearchObjectsParam search;
    // Leaving the dialog without confirming keeps the selection as it was.
    if (!DoBDialogFindSymbols(offered, &search, this)) return;
    bool changed = false;
    // Matched and changed are separate answers. A search that finds exactly the shapes already
    // selected changes nothing and needs no redraw, yet the view still goes to them; a search
    // without a match beeps.
    const bool matched =
        layer->NState().SetChildrenSelectionSearch(GetNSClient(), search, false, &changed);
    if (changed) ImmediateRefresh(kCBRendStateLastBuffer, true);
    if (matched)
        DoGotoSel(0);
    else
        JCBeep();
}

// --- Zoom ---------------------------------------------------------------------------------------

void CSRendLayer::ZoomChanged(const ZGRect& mapBefore, const ZGPoint& zoomBefore) {
    // The scale may report a change that left it as it was: only a real one counts.
    const CBRendScale& scale = GetScale();
    if (scale.GetCurrentMapBounds() == mapBefore && scale.GetCurrentZoomRatio() == zoomBefore)
        return;
    ImmediateRefresh(kCBRendStateAllBuffers, false);
    // Origin and zoom are part of the settings GrabUserSettingsFromRenderer saves, so a zoom marks
    // the document, with the weak degree of modification.
    if (GetDocument() != nullptr) GetDocument()->SetModified(kWKModifiedWeak);
}

bool CSRendLayer::CanZoomOut(JCOrientation orientation) const {
    return GetScale().CanZoomOut(orientation);
}

bool CSRendLayer::CanZoomIn(JCOrientation orientation) const {
    return GetScale().CanZoomIn(orientation);
}

void CSRendLayer::DoZoomDefault() {
    // Bounds and zoom are copied, not kept as references: the scale changes in place, and a
    // reference would show the new values and make ZoomChanged see no difference. The other zoom
    // commands do the same.
    const ZGRect map = GetScale().GetCurrentMapBounds();
    const ZGPoint zoom = GetScale().GetCurrentZoomRatio();
    GetScale().DoZoomDefault();
    ZoomChanged(map, zoom);
}

void CSRendLayer::DoZoomToFit() {
    const ZGRect map = GetScale().GetCurrentMapBounds();
    const ZGPoint zoom = GetScale().GetCurrentZoomRatio();
    GetScale().DoZoomToFit();
    ZoomChanged(map, zoom);
}

// The dialog starts from the visible bounds and edits the rectangle in place; a cancelled dialog
// leaves the view alone.
void CSRendLayer::DoZoomEdit() {
    ZGRect rect = GetScale().GetCurrentMapBounds();
    if (!DoSDialogZoomEdit(&rect, this)) return;
    DoZoomSel(rect);
}

void CSRendLayer::DoZoomOut(JCOrientation orientation) {
    const ZGRect map = GetScale().GetCurrentMapBounds();
    const ZGPoint zoom = GetScale().GetCurrentZoomRatio();
    GetScale().DoZoomOut(orientation);
    ZoomChanged(map, zoom);
}

void CSRendLayer::DoZoomIn(JCOrientation orientation) {
    const ZGRect map = GetScale().GetCurrentMapBounds();
    const ZGPoint zoom = GetScale().GetCurrentZoomRatio();
    GetScale().DoZoomIn(orientation);
    ZoomChanged(map, zoom);
}

// Makes the given map rectangle the visible part, then lets ZoomChanged judge whether the scale
// really moved.
void CSRendLayer::DoZoomSel(const ZGRect& rect) {
    const ZGRect map = GetScale().GetCurrentMapBounds();
    const ZGPoint zoom = GetScale().GetCurrentZoomRatio();
    GetScale().SetCurrentMapBounds(rect);
    ZoomChanged(map, zoom);
}

// --- Layers -------------------------------------------------------------------------------------

bool CSRendLayer::CanShowOneLayer() const {
    ZKNode* edited = GetEditedLayer();
    // An edited layer exists only with a column, so fRendCtrl needs no test of its own here.
    return edited != nullptr && fRendCtrl->CanShowOneLayer(edited);
}

bool CSRendLayer::CanShowAllLayers() const {
    return fRendCtrl != nullptr && fRendCtrl->CanShowAllLayers();
}

bool CSRendLayer::CanHideAllLayers() const {
    return fRendCtrl != nullptr && fRendCtrl->CanHideAllLayers();
}

void CSRendLayer::DoShowOneLayer() {
    if (!CanShowOneLayer()) return;
    fRendCtrl->DoShowOneLayer(GetEditedLayer());
    // The column is brought up to date first, then its new state is copied at once; otherwise this
    // view would show the old layers until the next idle call. The two commands below keep the
    // same order.
    fRendCtrl->RefreshIfNeeded();
    ShouldRecalcLayerVisibilityState(false);
}

void CSRendLayer::DoShowAllLayers() {
    if (!CanShowAllLayers()) return;
    fRendCtrl->DoShowAllLayers();
    fRendCtrl->RefreshIfNeeded();
    ShouldRecalcLayerVisibilityState(false);
}

void CSRendLayer::DoHideAllLayers() {
    if (!CanHideAllLayers()) return;
    fRendCtrl->DoHideAllLayers();
    fRendCtrl->RefreshIfNeeded();
    ShouldRecalcLayerVisibilityState(false);
}

// --- Going through the selection ----------------------------------------------------------------

bool CSRendLayer::CanGotoSel(int direction) const {
    // Zero means go to the current selection, which needs one and an idle player. Stepping with -1
    // or 1 needs only a shape in the edited layer and is allowed while the player runs.
    if (direction == 0) return HasSelection() && IsPlayerIdle();
    const ZKObjectLayerFore* layer = ForeLayerOf(GetEditedLayer());
    const ZKObjectLayerFore::ShapeArray* shapes = layer != nullptr ? layer->GetShapes() : nullptr;
    return shapes != nullptr && !shapes->empty();
}

// Works in two parts: a step first moves the selection to the previous or next shape, then the
// view scrolls to the selection if it is out of sight.
void CSRendLayer::DoGotoSel(int direction) {
    if (direction != 0) {
        ZKNode* edited = GetEditedLayer();
        const ZKObjectLayerFore* layer = ForeLayerOf(edited);
        const ZKObjectLayerFore::ShapeArray* shapes =
            layer != nullptr ? layer->GetShapes() : nullptr;
        uint32_t index = 0;
        if (shapes != nullptr &&
            ZTObjectShapeArray_FindNextSelectedShape(*shapes, direction, GetNSClient(), &index) &&
            index < shapes->size() && (*shapes)[index]->Node() != nullptr) {
            // The old selection is cleared before the new shape is selected; in the other order
            // the new one would be cleared too.
            edited->NState().SetChildrenSelected(GetNSClient(), false);
            (*shapes)[index]->Node()->NState().SetSelected(GetNSClient(), true, false);
            ImmediateRefresh(kCBRendStateLastBuffer, true);
        }
    }
    // While the player runs the selection may step on, but the view is not scrolled, as following
    // the cursor would compete with it.
    if (!IsPlayerIdle()) return;
    ZGPoint centre;
    if (!GetCurrentSelMapPos(&centre)) return;
    const ZGRect& visible = GetScale().GetCurrentMapBounds();
    // Only the centre has to be visible, edges included. A large shape that is partly cut off
    // therefore causes no scroll.
    if (centre.x >= visible.x0 && centre.x <= visible.x1 && centre.y >= visible.y0 &&
        centre.y <= visible.y1)
        return;
    ImmediateRefreshScrollTo(centre, true);
}

// --- Time interval, markers, moves --------------------------------------------------------------

bool CSRendLayer::CanGraphicEditSymbol() const {
    if (!CanRunRendTrackerForEdit() || GetEditedLayer() == nullptr) return false;
    const ZKTreeSel selection = CurrentSelection();
    // Exactly one node has to be selected, and its class must have its own edit operation.
    return selection.Nodes().size() == 1 && EditsItself(selection.Nodes()[0]);
}

void CSRendLayer::DoGraphicEditSymbol(bool) {
    if (!CanGraphicEditSymbol()) return;
    // CurrentSelection() returns a temporary, but the tracker is given the node pointer taken out
    // of it, and the node lives in the tree.
    AttachRendTracker(
        new CSRendTrackerSymbolModalEditor(this, CurrentSelection().Nodes()[0], GetEditedLayer()));
}

bool CSRendLayer::CanShapeSelToTimeSel() const {
    if (!HasSelection()) return false;
    const ZKObjectLayerFore* layer = ForeLayerOf(GetEditedLayer());
    const ZKObjectLayerFore::ShapeArray* shapes = layer != nullptr ? layer->GetShapes() : nullptr;
    // Called with a null interval, the search only tells whether the selected shapes yield one;
    // DoShapeSelToTimeSel repeats it with a place to store the result.
    return shapes != nullptr &&
           ZTObjectShapeArray_FindTimeSelectionFromShapeSelection(*shapes, GetNSClient(), nullptr);
}

void CSRendLayer::DoShapeSelToTimeSel() {
    if (!CanShapeSelToTimeSel()) return;
    const ZKObjectLayerFore::ShapeArray* shapes = ForeLayerOf(GetEditedLayer())->GetShapes();
    ZGInterval interval;
    if (!ZTObjectShapeArray_FindTimeSelectionFromShapeSelection(*shapes, GetNSClient(), &interval))
        return;
    // With a host the interval goes through it, as it does for ruler selections; alone, the view
    // sets its own.
    if (fHost != nullptr)
        fHost->SetTimeSelection(interval);
    else
        SetTimeSelection(interval);
}

bool CSRendLayer::CanMarkerNewAtPlayTime() const {
    // The time must be above 0, so a player standing at the very start offers no marker. The
    // edited layer has to be a marker layer, since it receives the new one.
    return fPlayer != nullptr && fPlayer->IsValidSoundFile() && fPlayer->GetUserTime() > 0.0 &&
           IsKindOf(GetEditedLayer(), ZKObjectLayerMarker::_ClassQCastFlag());
}

void CSRendLayer::DoMarkerNewAtPlayTime() {
    if (!CanMarkerNewAtPlayTime()) return;
    WKGandlerParam param(GetDocument());
    // The marker is added as the last child of the edited layer.
    param.Action().WithTargetNode(GetEditedLayer(), kZKLinkModeLastChild);
    WKGandler::sShared.DoCmd_MarkerNewAtPlayTime(param);
}

void CSRendLayer::DoActionTranslateShapes(int dx, int dy) {
    if (GetDocument() == nullptr) return;
    const ZGPoint& units = GetScale().GetMapUnitsPerPixel();
    WKGandlerParam param(GetDocument());
    param.Action().WithTreeSel(CurrentSelection());
    param.Action().WithPostTreatmentClient(this);
    // Pixels become map units, so one key press moves shapes the same distance on screen at
    // whatever zoom. At 0.5 units per pixel, 10 pixels are 5 units.
    param.WithOptionAsZGPoint("MapOffset", {dx * units.x, dy * units.y});
    WKGandler::sShared.DoCmd_ShapesTranslate(param);
}

// --- Keys ---------------------------------------------------------------------------------------

bool CSRendLayer::OnKeyPressed(const juce::KeyPress& key) {
    // A modal tracker has first claim on keys. The second call is made only when the first did not
    // use the key and the tracker has ended.
    if (IsRendTrackerRunningModal()) {
        if (CBRenderer::OnKeyPressed(key)) return true;
        // The key may have ended the gesture: then it counts as typed in the view.
        return !IsRendTrackerRunningModal() && CBRenderer::OnKeyPressed(key);
    }
    const int code = key.getKeyCode();
    const bool arrow = code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey ||
                       code == juce::KeyPress::upKey || code == juce::KeyPress::downKey;
    if (!arrow) return CBRenderer::OnKeyPressed(key);
    // With the navigation rubric visible, arrows walk through the shapes instead of moving them:
    // left and up go to the previous one, right and down to the next.
    if (CRubrics::sShared.IsVisible(CRubrics::kNavigation)) {
        DoGotoSel(code == juce::KeyPress::leftKey || code == juce::KeyPress::upKey ? -1 : 1);
        RefreshIfNeeded();
        return true;
    }
    // Alt alone makes the step 10 pixels. Alt together with Shift is no exact match and gives 1.
    const int step = IsExactly(key.getModifiers(), juce::ModifierKeys::altModifier) ? 10 : 1;
    const int dx = code == juce::KeyPress::leftKey    ? -step
                   : code == juce::KeyPress::rightKey ? step
                                                      : 0;
    // Up is the positive direction on the map's vertical axis.
    const int dy = code == juce::KeyPress::upKey     ? step
                   : code == juce::KeyPress::downKey ? -step
                                                     : 0;
    DoActionTranslateShapes(dx, dy);
    RefreshIfNeeded();
    return true;
}

// --- Info bar -----------------------------------------------------------------------------------

void CSRendLayer::DisplayInfoBarCoordinates(const ZGPoint& point) const {
    if (fInfoBar == nullptr) return;
    // The point (0, 0) stands for no position and blanks the display; OnMouseMoved passes the null
    // point when the pointer leaves the view.
    const bool none = point.x == 0.0 && point.y == 0.0;
    fInfoBar->DisplayCoordinates(none ? juce::String()
                                      : ZK2JCString(GetScale().GetStringCoordinates(point)));
}

void CSRendLayer::ShowWarning(const char* text, bool longDisplay) {
    SetDisplayedWarning(LocalisedText(text), longDisplay, true);
}

// --- Mouse --------------------------------------------------------------------------------------

void CSRendLayer::OnMouseEventLow(const CBMouseEvent& event) {
    CBRenderer::OnMouseEventLow(event);
    DisplayInfoBarCoordinates(event.mapPoint);
}

void CSRendLayer::OnMouseMoved(const CBMouseEvent& event) {
    // Modifier keys can change between two moves without a mouse event of their own, so the mode
    // is worked out again each time.
    ComputeCursorMode();
    DisplayInfoBarCoordinates(event.mouseState == kJCMouseExit ? kZGNullPoint : event.mapPoint);
}

void CSRendLayer::OnMouseEvent(const CBMouseEvent& event, bool activating) {
    // The mode is settled before the event is handed out, and the pop-up menu comes after the
    // handler: with the arrow, a right press has then already selected the shape under the
    // pointer, and the menu applies to it.
    ComputeCursorMode();
    switch (fCursorMode) {
        case 1:
            OnMouseEventZoom(event, true);
            break;
        case 2:
            OnMouseEventZoom(event, false);
            break;
        case 3:
            OnMouseEventHand(event);
            break;
        case 4:
            OnMouseEventCreate(event);
            break;
        default:
            OnMouseEventArrow(event, activating);
            break;
    }
    // The menu opens on the system's pop-up gesture: the right button here, where Ctrl is the
    // command key.
    if (event.mouseState != kJCMouseDown || !event.mods.isPopupMenu() || !CanRunContextualMenu())
        return;
    // Shows the new selection before the menu opens and waits for a choice.
    RefreshIfNeeded();
    // The shape menu needs the arrow and a selection. With another tool, or nothing selected, the
    // window's menu opens instead, and its commands are run by the window.
    if (fCursorMode != 0 || !HasSelection()) {
        auto* window = dynamic_cast<CSWindow*>(GetWindow());
        if (window == nullptr) return;
        JCPopupMenu menu = window->BuildContextualMenu();
        const int chosen = RunContextualMenu(menu);
        if (chosen > 0) window->DoMenuCommand(chosen);
    } else {
        JCPopupMenu menu = BuildContextualMenu();
        const int chosen = RunContextualMenu(menu);
        if (chosen > 0) DoMenuCommand(chosen);
    }
}

void CSRendLayer::OnMouseEventZoom(const CBMouseEvent& event, bool zoomIn) {
    // Zooming in attaches a tracker on press or drag. Zooming out acts on the press alone,
    // otherwise each drag event would zoom out one step further.
    if (!CanRunRendTracker() || !event.mods.isLeftButtonDown()) return;
    const bool press = event.mouseState == kJCMouseDown;
    if (zoomIn) {
        if (press || event.mouseState == kJCMouseDrag)
            AttachRendTracker(new CSRendTrackerLayerZoom(this, event.ctxPressPoint));
    } else if (press) {
        DoZoomOut(kJCOrientationBoth);
    }
}

void CSRendLayer::OnMouseEventHand(const CBMouseEvent& event) {
    if (!CanRunRendTracker() || !event.mods.isLeftButtonDown()) return;
    // The hand starts with the first drag event, so a plain click does nothing. It is anchored at
    // the press point, so the distance covered before that event is not lost.
    if (event.mouseState == kJCMouseDrag)
        AttachRendTracker(new CSRendTrackerLayerHand(this, event.ctxPressPoint));
}

void CSRendLayer::OnMouseEventCreate(const CBMouseEvent& event) {
    if (!CanRunRendTracker()) return;
    ZKNode* layer = GetEditedLayer();
    if (layer == nullptr) {
        ShowWarning("Select a layer", false);
        return;
    }
    const bool left = event.mods.isLeftButtonDown();
    const bool press = left && event.mouseState == kJCMouseDown;
    const bool drag = left && event.mouseState == kJCMouseDrag;
    const bool symbols = IsKindOf(layer, ZKObjectLayerSymbol::_ClassQCastFlag());
    const bool markers = IsKindOf(layer, ZKObjectLayerMarker::_ClassQCastFlag());
    // The palette's selection is the pattern for the new shape. It must be a single node of the
    // kind the edited layer holds; otherwise a warning is shown and no tracker starts.
    const ZKTreeSel model = CRubrics::sShared.GetCurrentShapeModel();
    const bool oneModel = model.Nodes().size() == 1;
    if (drag && symbols) {
        // The selection is cleared before the model is checked, so it is gone even when just the
        // warning follows. Symbols need a drag, while the marker branch below also accepts a
        // press.
        GetTree()->NState().DeselectAll(GetNSClient());
        ImmediateRefresh(kCBRendStateLastBuffer, true);
        if (oneModel && IsKindOf(model.Nodes()[0], ZKObjectSymbol::_ClassQCastFlag())) {
            AttachRendTracker(
                new CSRendTrackerSymbolCreator(this, layer, model, event.ctxPressPoint));
        } else {
            ShowWarning("Select a unique symbol in palette", false);
        }
    } else if ((press || drag) && markers) {
        GetTree()->NState().DeselectAll(GetNSClient());
        ImmediateRefresh(kCBRendStateLastBuffer, true);
        if (oneModel && IsKindOf(model.Nodes()[0], ZKObjectMarker::_ClassQCastFlag())) {
            AttachRendTracker(
                new CSRendTrackerMarkerCreator(this, layer, model, event.ctxPressPoint));
        } else {
            ShowWarning("Select a unique marker in palette", false);
        }
    }
}

// Runs in stages: hit-test the press point, start a tracker on a drag, open the editor on a
// double-click, and change the selection on a press. A started tracker ends the handling, as it
// owns the rest of the gesture.
void CSRendLayer::OnMouseEventArrow(const CBMouseEvent& event, bool activating) {
    const bool down = event.mouseState == kJCMouseDown;
    const bool left = event.mods.isLeftButtonDown();
    const bool press = down && left;
    const bool popup = down && event.mods.isPopupMenu();
    const bool drag = event.mouseState == kJCMouseDrag && left;
    const bool twice = event.mouseState == kJCMouseDoubleClick && left;
    const bool noKeys = KeyBits(event.mods) == 0;
    ZKNode* layer = GetEditedLayer();
    const ZKNSClientID client = GetNSClient();
    ZKTree* tree = GetTree();
    if (tree == nullptr) return;

    ZKNode* node = nullptr;
    bool hitTested = false;
    ZKFindZone zone = kZKFindZoneBody;
    bool hitSelected = false;
    // This careful hit test, which prefers selected handles, is for left-button events with an
    // edited layer and an idle player. Other events use the plain search further down.
    if ((press || drag || twice) && layer != nullptr && CanRunRendTracker()) {
        // A drag hit-tests where its gesture began: its first event comes only once the
        // pointer has left the press, maybe off a thin edge or off the shape.
        ZKFindParam param = MakeFindParam(event.mapPressPoint, kZKFindModeSelectedHandlesFirst);
        node = FindNodeAtMapPosWithParam(param);
        zone = param.zone;
        hitSelected =
            IsKindOf(node, ZKObjectShape::_ClassQCastFlag()) && node->NState().IsSelected(client);
        hitTested = true;
    }

    if (drag && hitTested) {
        const ZKTreeSel selection = CurrentSelection();
        // Dragging a selected shape without keys resizes it when a handle was hit and it is the
        // only one selected; with several selected, or a hit on the body, the whole selection
        // moves.
        if (noKeys && hitSelected) {
            if (zone != kZKFindZoneBody && selection.Nodes().size() == 1)
                AttachRendTracker(
                    new CSRendTrackerShapeResizer(this, node, layer, event.ctxPressPoint, zone));
            else
                AttachRendTracker(new CSRendTrackerShapeMover(
                    this, selection, node, layer, CreateMagneticGrid(), event.ctxPressPoint));
            return;
        }
        const juce::ModifierKeys keys = juce::ModifierKeys::getCurrentModifiers();
        // A drag from empty space starts a selection gesture. It is allowed with no key, or with
        // exactly Shift or command; other key combinations start nothing.
        if (node == nullptr &&
            (KeyBits(keys) == 0 || IsExactly(keys, juce::ModifierKeys::shiftModifier) ||
             IsExactly(keys, juce::ModifierKeys::commandModifier))) {
            AttachRendTracker(
                new CSRendTrackerShapeSelector(this, selection, layer, event.ctxPressPoint));
            return;
        }
    }

    if (twice && noKeys && node != nullptr) {
        if (HasWindow()) CRubrics::sShared.SetVisible(CRubrics::kInspector, true);
        // The press before the double-click has selected the node: the editor takes the
        // selection, and this double-click starts it.
        if (EditsItself(node)) DoGraphicEditSymbol(false);
    }

    // If a tracker was attached above, the selection must stay as the tracker received it.
    if (IsRendTrackerRunning() || !(press || popup || drag || twice)) return;
    // Fallback for events that skipped the first hit test, such as a right press; here the
    // pointer's current position is used.
    if (!hitTested) node = FindNodeAtMapPos(event.mapPoint);
    bool changed = false;
    if (node != nullptr) {
        if (twice && noKeys) {
            if (HasWindow()) CRubrics::sShared.SetVisible(CRubrics::kInspector, true);
        } else if (press || popup) {
            const juce::ModifierKeys keys = juce::ModifierKeys::getCurrentModifiers();
            // Shift or command alone, with the left button, adds or removes a shape. A right press
            // never toggles, so the menu finds its shape selected.
            const bool toggle = press && (IsExactly(keys, juce::ModifierKeys::shiftModifier) ||
                                          IsExactly(keys, juce::ModifierKeys::commandModifier));
            // Toggling is limited to children of the edited layer, so it cannot build a selection
            // that spans layers.
            if (toggle && node->Parent() == layer && layer != nullptr) {
                node->NState().ToggleSelected(client, false);
                changed = true;
            } else if (!toggle && !node->NState().IsSelected(client)) {
                // Reached when the shape is not yet selected. Pressing one that is keeps a
                // multiple selection intact, so that the drag that may follow can move all of it.
                tree->NState().DeselectAll(client);
                node->NState().SetSelected(client, true, false);
                changed = true;
                // When shapes can be picked in all layers, the edited layer follows the picked
                // shape to its parent, and the column is redrawn if that changed it.
                if (GetDocument()->Prefs().Gui_SelectOnAllLayers && fRendCtrl != nullptr &&
                    fRendCtrl->SetCurrentEditedLayer(node->Parent()))
                    fRendCtrl->ImmediateRefresh(kCBRendStateInPlace, false);
            }
        }
    } else if (popup || (press && noKeys && !activating)) {
        // Pressing empty space clears the selection, except with keys held, which announce an
        // addition to it, or when the click merely activates the window. A pop-up press clears it
        // in each case, so that the window's menu opens.
        tree->NState().DeselectAll(client);
        changed = true;
    }
    // Just marks the last buffer; the call below redraws, and also serves requests made earlier in
    // the event.
    if (changed) NeedsRefresh(kCBRendStateLastBuffer, true);
    RefreshIfNeeded();
}

// Builds the menu for selected shapes group by group, each behind a separator and present only
// when its main command is available.
JCPopupMenu CSRendLayer::BuildContextualMenu() const {
    JCPopupMenu menu;
    menu.addSectionHeader(kStrMenu_Score.isNotEmpty() ? kStrMenu_Score
                                                      : ZK2JCString(LocalisedText("Score")));
    int items = 0;
    // Counts real entries, since the header and separators do not make a menu worth opening.
    const auto add = [&](int id) {
        menu.addWKCommandItem(WKCommands::GetByID(id), true, false);
        ++items;
    };
    const auto addOffered = [&](int id) {
        if (CanMenuCommand(id)) add(id);
    };
    // Copy decides for the whole editing group; within it each entry is tested again, so paste may
    // be missing while copy is there.
    if (CanMenuCommand(kWKCmdID_EditCopy)) {
        menu.addSeparator();
        for (int id : {kWKCmdID_EditCut, kWKCmdID_EditCopy, kWKCmdID_EditPaste,
                       kWKCmdID_EditDuplicate, kWKCmdID_EditDelete})
            addOffered(id);
    }
    if (CanMenuCommand(kWKCmdID_SymbolGraphicEdit)) {
        menu.addSeparator();
        add(kWKCmdID_SymbolGraphicEdit);
    }
    if (CanMenuCommand(kWKCmdID_SymbolsPasteReplace)) {
        // The setup entry has no test of its own: it comes with the command it configures. The
        // random group below works the same way.
        menu.addSeparator();
        add(kWKCmdID_SymbolsPasteReplace);
        add(kWKCmdID_SymbolsPasteReplaceSetup);
    }
    if (CanMenuCommand(kWKCmdID_SymbolsRandom)) {
        menu.addSeparator();
        add(kWKCmdID_SymbolsRandom);
        add(kWKCmdID_SymbolsRandomSetup);
    }
    // Either command brings the separator, and then each is added only if available.
    if (CanMenuCommand(kWKCmdID_EditGroup) || CanMenuCommand(kWKCmdID_EditUngroup)) {
        menu.addSeparator();
        addOffered(kWKCmdID_EditGroup);
        addOffered(kWKCmdID_EditUngroup);
    }
    if (CanMenuCommand(kWKCmdID_EditBringToFront)) {
        menu.addSeparator();
        add(kWKCmdID_EditBringToFront);
        add(kWKCmdID_EditSendToBack);
    }
    if (CanMenuCommand(kWKCmdID_SymbolsAlign)) {
        // One test stands for all six alignments: three horizontal ones, then three vertical ones.
        menu.addSeparator();
        for (int id : {kWKCmdID_SymbolsAlignHorBottom, kWKCmdID_SymbolsAlignHorCenter,
                       kWKCmdID_SymbolsAlignHorTop})
            add(id);
        menu.addSeparator();
        for (int id : {kWKCmdID_SymbolsAlignVerLeft, kWKCmdID_SymbolsAlignVerCenter,
                       kWKCmdID_SymbolsAlignVerRight})
            add(id);
    }
    // Drops the lone header, so the caller gets an empty menu.
    if (items == 0) menu.clear();
    return menu;
}

// --- Drag and drop ------------------------------------------------------------------------------

bool CSRendLayer::DoDraggingFindNodeAtPoint(const ZKTreeSel& selection, const ZGPoint&,
                                            ZKNode** node, ZKLinkMode* linkMode) {
    // Either output pointer may be null. The link mode is set even for a refusal, while a null
    // target makes the answer false.
    const auto answer = [&](ZKNode* target) {
        if (node != nullptr) *node = target;
        if (linkMode != nullptr) *linkMode = kZKLinkModeLastChild;
        return target != nullptr;
    };
    ZKNode* edited = GetEditedLayer();
    // The class common to the dragged nodes decides; the drop position plays no part.
    const ZKClass* common = selection.CommonBaseClass();
    if (common != nullptr && common->IsKindOf(ZKObjectSymbol::_Class())) {
        if (IsKindOf(edited, ZKObjectLayerSymbol::_ClassQCastFlag())) return answer(edited);
        // The long display keeps the warning up as long as the drag hovers here; OnDraggingDrop
        // and OnDraggingLeave take it away.
        ShowWarning("Select a layer of symbols", true);
        return answer(nullptr);
    }
    if (common != nullptr && common->IsKindOf(ZKObjectMarker::_Class())) {
        if (IsKindOf(edited, ZKObjectLayerMarker::_ClassQCastFlag())) return answer(edited);
        ShowWarning("Select a layer of markers", true);
        return answer(nullptr);
    }
    return answer(nullptr);
}

// The target is the edited layer as a whole, not a place in the view, so nothing is highlighted
// and no rectangle has to be redrawn.
ZGRect CSRendLayer::DoDraggingHiliteNode(const ZGContext&, ZKNode*, ZKLinkMode) {
    return kZGNullRect;
}

bool CSRendLayer::OnDraggingDrop(const ZKTreeSel& selection, const ZGPoint& point, bool copy) {
    const bool dropped = CBRenderer::OnDraggingDrop(selection, point, copy);
    // Cleared after the drop whether or not it succeeded, since a long warning would otherwise
    // remain on screen.
    ClearDisplayedInfo(true);
    return dropped;
}

void CSRendLayer::OnDraggingLeave() {
    CBRenderer::OnDraggingLeave();
    ClearDisplayedInfo(true);
}

// --- Placement of new shapes --------------------------------------------------------------------

int CSRendLayer::ApplyTreeActionPostTreatment(int commandID, const ZKTreeSel& selection) const {
    // Places shapes that a command has just made. Nodes that are no shapes are left out, and a
    // selection without shapes ends here.
    ZTObjectShapeArray<ZKObjectShape> shapes;
    ZTObjectShapeArray_FillWithShapesOfNodes(shapes, selection.Nodes(),
                                             ZKObjectShape::_Class()->QCastMask());
    if (shapes.empty()) return 0;
    const ZGAffineTransform mapToCtx = GetMapToCtxTransform();
    const ZGAffineTransform ctxToMap = ZGAffineTransformInvert(mapToCtx);
    // Squares of the default size from a pixel point on, side by side.
    const auto placeDefault = [&](const ZGPoint& centre) {
        ZGRectArray rects;
        const double half = kDefaultSquare / 2;
        for (size_t i = 0; i < shapes.size(); ++i) {
            // The first square is centred on the given point and the others follow to the right:
            // the third, with i = 2, lies 2 * 1.1 * 80 = 176 pixels further.
            const double x =
                centre.x + static_cast<double>(i) * kDefaultSquareStep * kDefaultSquare;
            // Corners are worked out in pixels and then converted, so the squares have the same
            // size on screen at whatever zoom. One rectangle is added per shape, in the same
            // order, as the two arrays are matched by index.
            const ZGPoint a = ZGAffineTransformApply(ctxToMap, {x - half, centre.y - half});
            const ZGPoint b = ZGAffineTransformApply(ctxToMap, {x + half, centre.y + half});
            rects.push_back({a.x, a.y, b.x, b.y});
        }
        ZTObjectShapeArray_SetShapesMapBounds(shapes, rects);
    };
    switch (commandID) {
        case kWKCmdID_EditPaste:
            if (!(sPboardMapToCtxAFT == kZGNullAffineTransform)) {
                // Goes from the source's map to its pixels, then from those pixels to this view's
                // map, so pasted shapes keep their place and size on screen. A width of 100 units
                // copied at zoom 2 is 200 pixels, which is 50 units at zoom 4.
                ZTObjectShapeArray_ApplyTransformOnShapesMapBounds(
                    shapes, ZGAffineTransformConcat(sPboardMapToCtxAFT, ctxToMap));
            } else {
                const ZGRect& ctx = GetScale().GetCurrentCtxBounds();
                // Without a stored transform, shapes start near the left edge: the first centre is
                // at x = 80, so its square runs from 40 to 120. In a view from 0 to 400 its
                // vertical centre is (400 - 80) / 2 = 160.
                placeDefault({kDefaultSquare, (ctx.y0 + ctx.y1 - kDefaultSquare) / 2});
            }
            break;
        case kWKCmdID_EditDuplicate:
        case kWKCmdID_SymbolsAlias: {
            const ZGPoint& units = GetScale().GetMapUnitsPerPixel();
            const ZKObject* first = shapes[0];
            // The first shape decides for the whole group. Symbols shift by 20 pixels both ways,
            // markers only sideways, as dy stays 0, and other kinds are not moved.
            double dy = 0.0;
            if (first->IsKindOf(ZKObjectSymbol::_ClassQCastFlag()))
                dy = -kDuplicateShift * units.y;
            else if (!first->IsKindOf(ZKObjectMarker::_ClassQCastFlag()))
                break;
            ZTObjectShapeArray_ApplyTransformOnShapesMapBounds(
                shapes, ZGAffineTransformMakeTranslation(kDuplicateShift * units.x, dy));
            break;
        }
        case kWKCmdID_SmartDragAndDrop:
            // The first shape is centred where the mouse let go, in context pixels, and further
            // ones line up to its right.
            placeDefault(sMouseDropCtxPos);
            break;
        default:
            break;
    }
    return 0;
}
