#include "views/score/CSRendLayer.h"

#include <cmath>

#include "app/JCWindowProgress.h"
#include "engine/documents/WKDocument.h"
#include "engine/documents/WKTreeHandler.h"
#include "engine/prefs/WKDocPrefs.h"
#include "graphics/drawing/ZGContext.h"
#include "graphics/paths/ZGPath.h"
#include "graphics/rulebar/ZGRulebarStyle.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValueHelpers.h"
#include "objects/draw/ZKDrawEvent.h"
#include "objects/layers/ZKObjectLayer.h"
#include "objects/layers/ZKObjectLayerBack.h"
#include "objects/layers/ZKObjectMasterLayer.h"
#include "sound/player/WKAudioSource.h"
#include "sound/player/WKSoundPlayer.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNode.h"
#include "tree/states/ZKNodeNState.h"
#include "views/base/CBWindow.h"
#include "views/score/CSRendCtrl.h"
#include "widgets/conversions/JCConversions.h"

namespace {

const ZKString kKeyScroll("Scroll");
const ZKString kKeyZoom("Zoom");
const ZKString kKeyLogScale("LogScale");

// How long a text asked for a long display stays: in practice until it is replaced.
constexpr double kJCWaitingTimeHuge = 36000.0;

// Overlay colours of the selection bands.
constexpr ZGColor kColorSelectionFill{255, 255, 255, 60};
constexpr ZGColor kColorSelectionStroke{255, 255, 255, 220};

// Map units per second and per hertz.
constexpr double kSecondToMapUnit = 100.0;
constexpr double kHertzToMapUnit = 0.02;

double Round(double v) {
    return std::floor(v + 0.5);
}

ZKObjectMasterLayer* MasterLayerOf(const ZKNode* node) {
    if (node == nullptr || node->Object() == nullptr) return nullptr;
    ZKObject* object = node->Object();
    return object->IsKindOf(ZKObjectMasterLayer::_ClassQCastFlag())
               ? static_cast<ZKObjectMasterLayer*>(object)
               : nullptr;
}

}  // namespace

CSRendLayer::CSRendLayer(WKDocument* document, CBWindow* window)
    : CBRenderer(document, window, kRendererOptions, 2),
      fHost(dynamic_cast<CSRendLayerHost*>(window)),
      fPlayer(document != nullptr && document->AudioSource() != nullptr
                  ? &document->AudioSource()->Player()
                  : nullptr) {
    SetupOffScreenExsetMargin(0, kBackExsetMargin);
    SetupOffScreenExsetMargin(1, kForeExsetMargin);
    SetBackgroundColor(ZGColor{0, 0, 0, 255});
}

CSRendLayer::~CSRendLayer() = default;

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
    GetScale().SetCurrentMapBounds(origin, zoom);
}

void CSRendLayer::GrabUserSettingsFromRenderer(ZKDictionary* settings) const {
    CBRenderer::GrabUserSettingsFromRenderer(settings);
    if (settings == nullptr) return;
    settings->SetValue(kKeyScroll, ZKValueSetasZGPoint(GetScale().GetCurrentMapOrigin()));
    settings->SetValue(kKeyZoom, ZKValueSetasZGPoint(GetScale().GetCurrentZoomRatio()));
}

bool CSRendLayer::IsDrawSelections() const {
    return GetDocument() != nullptr && GetDocument()->Prefs().Gui_DrawSelections;
}

// --- Items and drawing -------------------------------------------------------------------------

void CSRendLayer::OnRendStateUpdateItems() {
    fMasterLayerNode =
        GetDocument() != nullptr ? GetDocument()->TreeHandler().GetNodeMasterLayer() : nullptr;
    const ZKObjectMasterLayer* master = MasterLayerOf(fMasterLayerNode);
    const ZGRect bounds = master != nullptr
                              ? master->GetGlobalMapBounds()
                              : ZGRect{0.0, 0.0, kSecondToMapUnit, 22050.0 * kHertzToMapUnit};
    GetScale().SetGlobalMapBounds(bounds, false);
}

void CSRendLayer::OnRendStateUpdateBounds(bool) {}

void CSRendLayer::FillDrawEvent(ZKDrawEvent* event, const ZGRect& dirtyMap,
                                unsigned int drawMode) const {
    event->rect = dirtyMap;
    event->angle = 0.0;
    event->brush = &kZGNullBrush;
    event->pen = &kZGNullPen;
    event->flags = kDrawEventFlags | drawMode;
    if (GetDocument() != nullptr && !GetDocument()->Prefs().Gui_ShowErrorSymbols)
        event->flags |= kDrawEventNoErrorSymbols;
    event->client = GetNSClient();
}

void CSRendLayer::OnRendStateRedrawItems(const ZGContext& context, const ZGRect& dirty,
                                         unsigned int buffer, unsigned int drawMode) {
    const ZKObjectMasterLayer* master = MasterLayerOf(fMasterLayerNode);
    if (master == nullptr) return;
    const CBRendScale& scale = GetScale();
    const ZGRect& map = scale.GetCurrentMapBounds();
    const ZGRect& ctx = scale.GetCurrentCtxBounds();
    const ZGPoint& zoom = scale.GetCurrentZoomRatio();
    ZGRect dirtyMap = dirty;
    if (zoom.x > 0.0 && zoom.y > 0.0) {
        dirtyMap =
            ZGRect{map.x0 + (dirty.x0 - ctx.x0) / zoom.x, map.y0 + (dirty.y0 - ctx.y0) / zoom.y,
                   map.x0 + (dirty.x1 - ctx.x0) / zoom.x, map.y0 + (dirty.y1 - ctx.y0) / zoom.y};
    }
    ZGContext drawing(context);
    drawing.transform = ZGAffineTransformConcat(GetMapToCtxTransform(), context.transform);
    ZKDrawEvent event;
    FillDrawEvent(&event, dirtyMap, drawMode);
    if (buffer == 1)
        master->DrawForeLayers(drawing, event);
    else if (buffer == 0)
        master->DrawBackLayers(drawing, event);
}

void CSRendLayer::OnRendStateRedrawOverAll(const ZGContext& context) {
    if (IsDrawSelections()) RedrawMapSelection(context);
    RedrawPlayingCursor(context);
    if (!fInfoText.IsEmpty()) DoDisplayedInfoDraw(context);
}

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
        const double a = Round(ZGAffineTransformApply(t, {sx.begin, 0.0}).x);
        const double b = Round(ZGAffineTransformApply(t, {sx.end, 0.0}).x);
        path.AddRect({a, ctx.y0 - 4.0, b, ctx.y1 + 4.0}, true);
    }
    if (hasY) {
        const double a = Round(ZGAffineTransformApply(t, {0.0, sy.begin}).y);
        const double b = Round(ZGAffineTransformApply(t, {0.0, sy.end}).y);
        path.AddRect({ctx.x0 - 4.0, a, ctx.x1 + 4.0, b}, true);
    }
    ZGContext overlay(context);
    overlay.flags &= ~kZGContextFlagAntialias;
    overlay.brush = ZGBrush();
    overlay.brush.SetStyleSolid(kColorSelectionFill);
    overlay.brush.SetFillMode(kZGBrushFillModeWinding);
    overlay.pen = ZGPen();
    overlay.pen.SetStyleSolid(kColorSelectionStroke, 1.0, kZGPenSizeModeAbsolute);
    overlay.DrawPath(path);
}

void CSRendLayer::RedrawPlayingCursor(const ZGContext& context) const {
    if (fPlayer == nullptr) return;
    const CBRendScale& scale = GetScale();
    const ZGRect& map = scale.GetCurrentMapBounds();
    const ZGRect& ctx = scale.GetCurrentCtxBounds();
    const double zx = scale.GetCurrentZoomRatio().x;
    const double x = Round((fPlayer->GetUserTime() * kSecondToMapUnit - map.x0) * zx) + ctx.x0;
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

int CSRendLayer::ApplyTreeActionPostTreatment(int, const ZKTreeSel&) const {
    return 0;
}

// --- Idle, rulers -------------------------------------------------------------------------------

void CSRendLayer::idlingCallbackSub() {
    ShouldRecalcLayerVisibilityState(false);
    if (!fInfoText.IsEmpty()) DoDisplayedInfoIdle();
}

void CSRendLayer::rulebarChanged(JCRulebar* rulebar, const JCRulebar::MessArgs* args) {
    if (rulebar == nullptr || args == nullptr) return;
    const bool vertical = rulebar->IsVertical();
    switch (args->message) {
        case JCRulebar::kMessageSelection: {
            ZGInterval selection;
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
    GetScale().SetRulerSelectionX(seconds, true);
    if (IsDrawSelections()) ImmediateRefresh(kCBRendStateHilite, false);
}

void CSRendLayer::SetFreqSelection(const ZGInterval& hertz) {
    GetScale().SetRulerSelectionY(hertz, true);
    if (IsDrawSelections()) ImmediateRefresh(kCBRendStateHilite, false);
}

// --- Following the player -----------------------------------------------------------------------

double CSRendLayer::ComputeFollowingOrigin(const FollowInput& in) {
    const double x0 = in.visible.x0;
    const double width = in.visible.x1 - in.visible.x0;
    const double t = in.time;
    const double p = Round((t - x0) * in.zoomX) + in.ctx.x0;
    const double s0 = in.selection.begin;
    const double s1 = in.selection.end;
    const bool hasSelection = s0 < s1;
    if (in.active && hasSelection && x0 <= s0 && s1 <= in.visible.x1) return x0;
    if (in.continuousScroll && !in.scrubbing) {
        double origin = t - width / 2.0;
        if (origin > in.global.x1 - width) origin = in.global.x1 - width;
        if (!(origin > in.global.x0)) origin = in.global.x0;
        return origin;
    }
    if (in.speed > 0.0) {
        if (p < in.ctx.x0) return t;
        if (p > in.ctx.x1 - 4.0) {
            double origin = t;
            if (hasSelection && origin > s1 - width) origin = s1 - width;
            return origin;
        }
    } else if (in.speed < 0.0) {
        if (p > in.ctx.x1 || p < in.ctx.x0 + 4.0) return t - width;
    }
    return x0;
}

void CSRendLayer::UpdatePlayingCursor(double time) {
    if (IsRendTrackerRunning() || fPlayer == nullptr) return;
    const CBRendScale& scale = GetScale();
    FollowInput in;
    in.time = time * kSecondToMapUnit;
    in.scrubbing = fPlayer->IsUserScrub();
    in.active = fPlayer->IsUserPlay() || fPlayer->IsUserRewind() || fPlayer->IsUserForward() ||
                in.scrubbing;
    in.speed = fPlayer->IsUserRewind()    ? -std::fabs(fPlayer->GetRwdFwdSpeed())
               : fPlayer->IsUserForward() ? std::fabs(fPlayer->GetRwdFwdSpeed())
                                          : fPlayer->GetUserSpeed();
    in.continuousScroll =
        GetDocument() != nullptr && GetDocument()->Prefs().Player_ContinuousScroll;
    const ZKTimeIntv selection = fPlayer->GetTimeSelection();
    in.selection = {selection.begin * kSecondToMapUnit, selection.end * kSecondToMapUnit};
    in.visible = scale.GetCurrentMapBounds();
    in.global = scale.GetGlobalMapBounds();
    in.ctx = scale.GetCurrentCtxBounds();
    in.zoomX = scale.GetCurrentZoomRatio().x;
    const double origin = ComputeFollowingOrigin(in);
    ZGPoint shift;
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
    const bool changed = !(text == fInfoText) || warning != fInfoWarning;
    if (changed) {
        fInfoText = text;
        fInfoWarning = warning;
    }
    fInfoExpiry = text.IsEmpty() ? 0.0
                                 : JCGetApplicationTime() +
                                       (longDisplay ? kJCWaitingTimeHuge : kJCWaitingTimeStandard);
    if (!changed) return;
    NeedsRefresh(kCBRendStateHilite, false);
    if (refreshNow) RefreshIfNeeded();
}

void CSRendLayer::DoDisplayedInfoIdle() {
    if (fInfoText.IsEmpty() || JCGetApplicationTime() <= fInfoExpiry) return;
    fInfoText = ZKString();
    fInfoExpiry = 0.0;
    fInfoWarning = false;
    ImmediateRefresh(kCBRendStateHilite, false);
}

// --- The copy of the column's choices -----------------------------------------------------------

void CSRendLayer::ShouldRecalcLayerVisibilityState(bool force) {
    const unsigned int selID = fRendCtrl != nullptr ? fRendCtrl->GetSelectionIdentifier() : 0;
    const ZKNodeID editedID =
        fRendCtrl != nullptr ? fRendCtrl->GetCurrentEditedLayerID() : kZKNullNodeID;
    if (!force && selID == fRendCtrlSelID && editedID == fEditedID) return;
    const ZKNodeID previous = fEditedID;
    fRendCtrlSelID = selID;
    fEditedID = editedID;
    if (RecalcLayerVisibilityStateFromRendCtrl(previous, editedID)) RefreshIfNeeded();
}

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
        state.SetRealvis(mine, visible);
        state.SetOpened(mine, visible);
        if (state.HasChanum() && state.SetChanum(mine, state.GetChanum(theirs)))
            state.SetDirty(mine);
        if (state.IsDirty(mine)) changed = true;
        // This view tracks no dirty rows: the mark has done its work once read.
        state.ResetDirty(mine);
    }
    if (oldEdited != newEdited && oldEdited != kZKNullNodeID && GetTree() != nullptr) {
        if (ZKNode* old = GetTree()->GetNode(oldEdited)) {
            old->NState().SetChildrenSelected(mine, false);
            old->NState().ResetDirty(mine);
            changed = true;
        }
    }
    bool logScale = GetDocument()->Prefs().Gui_LogScaleDefault;
    if (const ZKObjectLayerBack* spectro = master->GetFirstVisibleLayerSpectro(mine)) {
        ZKValue answer;
        bool value = false;
        if (spectro->kalcGetInstantProperty(kKeyLogScale, &answer) == 0 &&
            answer.GetasBool(&value, false))
            logScale = value;
    }
    const double sampleRate =
        fPlayer != nullptr && fPlayer->IsValidSoundFile() ? fPlayer->SoundSampleRate() : 44100.0;
    GetScale().SetRulebarYStyle(logScale ? ZGRulebarStyle::CreateDefaultLogFreq(sampleRate)
                                         : kZGRulebarStyle_FreqDefault);
    if (changed) NeedsRefresh(kCBRendStateItems, true);
    return changed;
}

// --- Zoom ---------------------------------------------------------------------------------------

void CSRendLayer::DoZoomIn(JCOrientation orientation) {
    if (!GetScale().DoZoomIn(orientation)) return;
    ImmediateRefresh(kCBRendStateAllBuffers, false);
    if (GetDocument() != nullptr) GetDocument()->SetModified(1);
}

void CSRendLayer::DoZoomSel(const ZGRect& rect) {
    if (!GetScale().SetCurrentMapBounds(rect)) return;
    ImmediateRefresh(kCBRendStateAllBuffers, false);
    if (GetDocument() != nullptr) GetDocument()->SetModified(1);
}

// --- Cursor mode --------------------------------------------------------------------------------

int CSRendLayer::CursorModeFor(unsigned int tool, int keyBits) {
    constexpr int kAlt = 4;
    constexpr int kCommand = 8;
    const int keys = keyBits & 0xF;
    switch (tool) {
        case 1:
            return keys == kAlt ? 2 : keys == kCommand ? 3 : 1;
        case 2:
            return keys == kAlt ? 2 : keys == kCommand ? 1 : 3;
        case 3:
            return keys == kCommand ? 3 : 4;
        default:
            return 0;
    }
}

void CSRendLayer::ComputeCursorMode() {
    if (IsRendTrackerRunning()) return;
    if (fHost == nullptr) {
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
