/*
 * Draws a tree view through a stack of off-screen buffers and turns mouse, key, menu and drag
 * input into commands on the document. Changes are requested with NeedsRefresh, which keeps the
 * strongest state asked for; RefreshIfNeeded then updates selection, items, bounds and bars and
 * calls repaint, and nativeViewPaint rebuilds the buffers and clears the request. Mouse events go
 * to the attached tracker if there is one, otherwise to OnMouseEvent, which may attach one. Menu
 * commands start from a cached action built from the current selection, and ListenToGandler
 * applies the resulting selection and refreshes.
 */
#include "views/base/CBRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/CAppResources.h"
#include "app/CApplication.h"
#include "engine/commands/WKCommands.h"
#include "engine/commands/WKGandler.h"
#include "engine/commands/WKGandlerParam.h"
#include "engine/documents/WKDocument.h"
#include "engine/documents/WKTreeHandler.h"
#include "engine/prefs/WKDocPrefs.h"
#include "graphics/drawing/ZGContext.h"
#include "graphics/offscreen/ZGOffScreen.h"
#include "graphics/paths/ZGPath.h"
#include "graphics/text/ZGFont.h"
#include "objects/plugin/ZKGUIEvent.h"
#include "objects/shapes/ZKObjectSymbolGroup.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNode.h"
#include "tree/states/ZKTreeNState.h"
#include "views/base/CBRendTracker.h"
#include "views/base/CBWindow.h"
#include "views/dialogs/CBSymbolChoices.h"
#include "views/dialogs/CSDialogSelectClass.h"
#include "widgets/controls/JCScrollbar.h"
#include "widgets/dialogs/JCResponder.h"

namespace {

// Halves go towards positive infinity, also below zero: 2.5 gives 3 and -2.5 gives -2.
int RoundHalfUp(double value) {
    return static_cast<int>(std::floor(value + 0.5));
}

// The rectangle common to both, or the empty rectangle.
ZGRect Intersection(const ZGRect& a, const ZGRect& b) {
    const ZGRect r{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1),
                   std::min(a.y1, b.y1)};
    return r.IsEmpty() ? kZGNullRect : r;
}

// The margin is added on each side, so a rectangle 100 wide with a margin of 10 becomes 120 wide.
ZGRect Grown(const ZGRect& r, const ZGSize& margin) {
    return {r.x0 - margin.width, r.y0 - margin.height, r.x1 + margin.width, r.y1 + margin.height};
}

const ZGFont& DisplayInfoFont() {
    static const ZGFont font("Lucida Grande", 12.0, 0);
    return font;
}

}  // namespace

// These statics are shared by all renderers. The null transform means that the last cut or copy
// recorded no place.
ZGAffineTransform CBRenderer::sPboardMapToCtxAFT = kZGNullAffineTransform;
ZKTreeSel CBRenderer::sCurrDDTreeSel;
ZGPoint CBRenderer::sMouseDropCtxPos;
const juce::var CBRenderer::kDragDescription("_zktreesel_");

// Works on a copy of the context, so the caller's pen, brush and flags stay as they were. The
// empty brush leaves the panel's content visible inside the frame.
void CBRendHelpers::HilitePanel(const ZGContext& context, bool high) {
    ZGContext frame(context);
    frame.flags &= ~kZGContextFlagAntialias;
    frame.brush = ZGBrush();
    frame.pen = ZGPen();
    frame.pen.SetStyleSolid(high ? kColorHilitedHigh : kColorHilited, 4.0, kZGPenSizeModeAbsolute);
    frame.DrawRect({1.0, 1.0, context.width - 1.0, context.height - 1.0});
}

// The box is as wide as the text plus its own height and ends 12 short of the right edge. With a
// font size of 12, p is floor(10.7) * 2 + 1 = 21; a text 100 wide in a context 400 wide then gives
// x from 267 to 388 and y from 12 to 33.
ZGRect CBRendHelpers::DisplayInfoRect(double contextWidth, const ZKString& text) {
    const ZGFont& font = DisplayInfoFont();
    const double p = std::floor(font.GetSize() * 0.85 + 0.5) * 2.0 + 1.0;
    const double w = std::floor(font.GetTextExtent(text).width + 0.5);
    return {contextWidth - w - p - 12.0, 12.0, contextWidth - 12.0, 12.0 + p};
}

// One brush serves twice: it fills the box first and is then switched to the text colour, so the
// order of the calls matters. An empty text draws no box at all.
void CBRendHelpers::DisplayInfo(const ZGContext& context, const ZKString& text, bool warning) {
    if (text.IsEmpty()) return;
    const ZGRect box = DisplayInfoRect(context.width, text);
    ZGContext info(context);
    info.pen = ZGPen();
    info.brush = ZGBrush();
    info.brush.SetStyleSolid(warning ? kColorBackWarning : kColorBackNormal);
    info.DrawRoundedRect(box, 1.0);
    info.brush.SetStyleSolid(kColorText);
    info.DrawText(text, DisplayInfoFont(), box, 0, 0);
}

// Takes a use of the document and registers with the tree's node states, which yields the client
// ID used for this view's selection and dirty marks. Both are undone in the destructor. With no
// buffers the clearing option is switched off, since the view then draws straight into the paint
// context.
CBRenderer::CBRenderer(WKDocument* document, CBWindow* window, unsigned int options,
                       unsigned int bufferCount)
    : fDocument(document),
      fTree(document != nullptr ? document->Tree() : nullptr),
      fScale(std::make_unique<CBRendScale>(options)),
      fWindow(window),
      fClearBeforeDrawing(bufferCount != 0 && (options & kCBRendClearBeforeDrawing) != 0),
      fRecordMapTransform((options & kCBRendRecordMapTransform) != 0),
      fDirtyTracking((options & kCBRendDirtyTracking) != 0),
      fHasWindow(window != nullptr),
      fBufferCount(bufferCount),
      fMargins(bufferCount),
      fCommandAction(fTree) {
    for (unsigned int i = 0; i < bufferCount; ++i) {
        fBuffers.push_back(std::make_unique<ZGOffScreen>());
        fBuffers.back()->SetBitmapCacheUsed(true);
    }
    if (fDocument != nullptr) fDocument->RetainUse();
    if (fTree != nullptr) fNSClient = fTree->NState().RegisterGUIClient(this);
    // The view takes the clicks itself and its child components get none.
    setInterceptsMouseClicks(true, false);
}

// The order matters: the tracker goes while the renderer is still whole, the bars are detached
// before the scale that holds them is destroyed, and the tree is used for the last time before the
// document's use is released, as that release may delete the document.
CBRenderer::~CBRenderer() {
    fTracker.reset();
    fLastPress.reset();
    fScale->AttachScrollbars(this, nullptr, nullptr);
    fScale->AttachRulebars(this, nullptr, nullptr);
    fScale.reset();
    if (fTree != nullptr) fTree->NState().UnregisterGUIClient(this);
    if (fDocument != nullptr && fDocument->ReleaseUse() <= 0) fDocument->Delete();
}

void CBRenderer::ApplyUserSettingsToRenderer(const ZKDictionary&) {}

void CBRenderer::GrabUserSettingsFromRenderer(ZKDictionary*) const {}

namespace {

// The commands every renderer hands to the command engine with its selection; some ask for their
// choices first.
bool IsRendererGenericCommand(int id) {
    // The tests are inclusive ranges over the command IDs, so they depend on the order of the ID
    // constants: a new ID placed inside a range is accepted here without any other change.
    return (id >= kWKCmdID_EditCut && id <= kWKCmdID_EditDelete) ||
           (id >= kWKCmdID_EditGroup && id <= kWKCmdID_EditSendToBack) ||
           id == kWKCmdID_LibraryNewFolderShape ||
           (id >= kWKCmdID_ScoreNewAlgorithm && id <= kWKCmdID_ScoreAmalgamateLayers) ||
           (id >= kWKCmdID_SymbolsAlign && id <= kWKCmdID_SymbolsReify);
}

}  // namespace

// Returning false means the command is not one of this view's and leaves info untouched. Undo and
// redo also replace the menu text with the one the command engine supplies.
bool CBRenderer::OnMenuUpdate(int commandID, juce::ApplicationCommandInfo& info) const {
    WKGandlerParam param(fDocument);
    MakeCommandParam(&param);
    if (commandID == kWKCmdID_EditUndo || commandID == kWKCmdID_EditRedo) {
        ZKString text;
        const bool active = WKGandler::sShared.GetUndoRedoState(commandID, param, &text);
        info.shortName = juce::String::fromUTF8(text.c_str());
        info.setActive(active);
        return true;
    }
    if (!IsRendererGenericCommand(commandID)) return false;
    info.setActive(WKGandler::sShared.CanGenericCommand(commandID, param));
    return true;
}

// The result tells whether the command belongs to this view, not whether it succeeded: a cancelled
// dialog or a non-zero status still returns true.
bool CBRenderer::OnMenuCommand(const juce::ApplicationCommandTarget::InvocationInfo& info) {
    const int id = info.commandID;
    if (id != kWKCmdID_EditUndo && id != kWKCmdID_EditRedo && !IsRendererGenericCommand(id))
        return false;
    if (id == kWKCmdID_SymbolsAlign) return true;
    WKGandlerParam param(fDocument);
    MakeCommandParam(&param);
    int status = 0;
    if (id == kWKCmdID_SymbolsPasteReplace || id == kWKCmdID_SymbolsPasteReplaceSetup)
        status = DoCmd_SymbolsPasteReplace(param, id == kWKCmdID_SymbolsPasteReplaceSetup);
    else if (id == kWKCmdID_SymbolsRandom || id == kWKCmdID_SymbolsRandomSetup)
        status = DoCmd_SymbolsRandom(param, id == kWKCmdID_SymbolsRandomSetup);
    else if (id == kWKCmdID_ScoreNewAlgorithm)
        status = DoCmd_ScoreNewAlgorithm(param);
    else if (id == kWKCmdID_ScoreNewLayerBack)
        status = DoCmd_ScoreNewLayerBack(param);
    else
        status = WKGandler::sShared.DoGenericCommand(id, param, false);
    // Only a cut or a copy says where its shapes stood: a paste places them so in the view it
    // lands in. A view whose map units are not the Score's (a Library, the layer column) keeps no
    // transform, and what it copied gets the default place.
    if ((id == kWKCmdID_EditCut || id == kWKCmdID_EditCopy) && status == 0 &&
        param.Action().ResultKinds() != 0)
        sPboardMapToCtxAFT = fRecordMapTransform ? GetMapToCtxTransform() : kZGNullAffineTransform;
    return true;
}

// Without the dialog, the current parameters are used instead. If no choice is available, 0 is
// returned without calling the engine, which the caller cannot tell from a status of 0 after a
// command.
int CBRenderer::DoCmd_SymbolsPasteReplace(WKGandlerParam& param, bool withDialog) {
    ZKSymbolProp properties = 0;
    const bool chosen = withDialog ? DoBDialogPasteReplace(&properties, this)
                                   : DoBDialogPasteReplace_GetCurrentParam(&properties);
    if (!chosen) return 0;
    param.WithOptionAsUInt("SymbolProp", properties);
    return WKGandler::sShared.DoCmd_SymbolsPasteReplace(param);
}

int CBRenderer::DoCmd_SymbolsRandom(WKGandlerParam& param, bool withDialog) {
    ZKSymbolProp properties = 0;
    double variation = 0.0;
    const bool chosen = withDialog ? DoBDialogRandomSymbols(&properties, &variation, this)
                                   : DoBDialogRandomSymbols_GetCurrentParam(&properties, &variation);
    if (!chosen) return 0;
    param.WithOptionAsUInt("SymbolProp", properties);
    param.WithOptionAsFloat64("Variation", variation);
    return WKGandler::sShared.DoCmd_SymbolsRandom(param);
}

int CBRenderer::DoCmd_ScoreNewAlgorithm(WKGandlerParam& param) {
    ZKClassID classID = kZKNullClassID;
    if (!DoSDialogSelectClassAlgorithm(&classID, this)) return 0;
    param.WithOptionAsZKClassID("AlgoClassID", classID);
    return WKGandler::sShared.DoCmd_ScoreNewAlgorithm(param);
}

// The class is chosen first because the layer's arguments are derived from it and the document's
// preferences; without a document they are an empty string.
int CBRenderer::DoCmd_ScoreNewLayerBack(WKGandlerParam& param) {
    ZKClassID classID = kZKNullClassID;
    if (!DoSDialogSelectClassLayerBack(&classID, this)) return 0;
    const ZKString args = fDocument != nullptr ? CSNewLayerBackArgs(classID, fDocument->Prefs())
                                               : ZKString();
    param.WithOptionAsZKClassID("LayerClassID", classID);
    param.WithOptionAsZKString("Args", args);
    return WKGandler::sShared.DoCmd_ScoreNewLayerBack(param);
}

// Starts from the action cached by LowUpdateCurrentTreeSel. The client must be set after the
// assignment, which replaces the whole action. While the cached selection is invalid, the action
// carries the tree but no selection.
void CBRenderer::MakeCommandParam(WKGandlerParam* param) const {
    param->Reset(fDocument);
    param->Action() = fCommandAction;
    param->Action().WithPostTreatmentClient(this);
}

// An attached modal tracker gets the key first, and only its own answer decides whether the key
// was taken. If the tracker has already finished, the key is swallowed and the tracker deleted.
// Otherwise delete and backspace run the delete command, and count as taken even when that command
// is disabled.
bool CBRenderer::OnKeyPressed(const juce::KeyPress& key) {
    bool taken = false;
    if (IsRendTrackerRunningModal()) {
        taken = true;
        if (fTracker->IsRunning()) taken = fTracker->OnTrackerKeyPressed(key);
        if (fTracker->IsFinished()) DeleteRendTracker();
    } else if (key == juce::KeyPress(juce::KeyPress::backspaceKey) ||
               key == juce::KeyPress(juce::KeyPress::deleteKey)) {
        DoMenuCommand(kWKCmdID_EditDelete);
        taken = true;
    }
    RefreshIfNeeded();
    return taken;
}

bool CBRenderer::keyPressed(const juce::KeyPress& key) {
    return OnKeyPressed(key);
}

const ZKTreeSel& CBRenderer::GetCurrentTreeSelForInspector() const {
    return fCurrentTreeSel;
}

ZKNode* CBRenderer::GetCurrentTargetNode() const {
    return fCurrentTargetNode;
}

bool CBRenderer::GetCurrentSelMapPos(ZGPoint*) const {
    return false;
}

ZKNode* CBRenderer::FindNodeAtMapPos(const ZGPoint&) const {
    return nullptr;
}

CBRendItem* CBRenderer::FindItemAtMapPos(const ZGPoint&) const {
    return nullptr;
}

void CBRenderer::ListenToGandler(const ZKTreeActionParam& param) {
    // A tracker holds nodes and selections for its whole gesture: an edit it did not make
    // itself (a shortcut typed during a drag) may have freed them, so the gesture ends here,
    // without its command, and nothing it marked for drawing is drawn any more.
    if (fTracker != nullptr && !fTracker->IsFinished() && !fTrackerIssuingCommand) {
        // The tracker is only marked as finished here, not deleted, since one of its methods may
        // still be on the call stack. The event handlers delete it when they next find it
        // finished.
        fTracker->SetFinished();
        fDrawMode = 0;
        NeedsRefresh(kCBRendStateAllBuffers, false);
    }
    // Only the low byte of the result kinds counts here: a value of 0x100 is ignored and 0x101 is
    // not. A command ID of -1 always goes on to the refresh.
    if ((param.ResultKinds() & 0xFF) == 0 && param.CommandID() != -1) return;
    if (fTree != nullptr) fTree->NState().ApplyTreeSel(fNSClient, param.ResultTreeSel(), true);
    ImmediateRefresh(kCBRendStateItems, true);
}

bool CBRenderer::CanRunRendTracker() const {
    return fTracker == nullptr;
}

bool CBRenderer::CanRunRendTrackerForEdit() const {
    return CanRunRendTracker() && fTree != nullptr && !fTree->IsReadOnly();
}

// The bar is matched by address against the two attached to the scale. The scale works out the
// move and returns it as a pixel shift, so the buffers can be scrolled instead of redrawn.
void CBRenderer::scrollBarMoved(juce::ScrollBar* bar, double newRangeStart) {
    const JCScrollbar* attached = nullptr;
    if (bar == nullptr) return;
    // Only the bars attached to the scale count.
    for (JCScrollbar* candidate : {fScale->GetScrollbarX(), fScale->GetScrollbarY()})
        if (candidate != nullptr && static_cast<juce::ScrollBar*>(candidate) == bar)
            attached = candidate;
    ZGPoint shift;
    if (attached == nullptr || !fScale->HandleScrollbarEvent(attached, newRangeStart, &shift))
        return;
    NeedsRefreshScrolled(shift);
    RefreshIfNeeded();
}

void CBRenderer::rulebarChanged(JCRulebar*, const JCRulebar::MessArgs*) {}

void CBRenderer::idlingCallbackSub() {}

// The description only marks the drag as a tree selection; the selection itself travels in
// sCurrDDTreeSel.
bool CBRenderer::isInterestedInDragSource(const SourceDetails& details) {
    return details.description.isString() && details.description == kDragDescription;
}

void CBRenderer::itemDragEnter(const SourceDetails& details) {
    mouseDragAndDrop(1, details);
}

void CBRenderer::itemDragMove(const SourceDetails& details) {
    mouseDragAndDrop(2, details);
}

void CBRenderer::itemDragExit(const SourceDetails& details) {
    mouseDragAndDrop(3, details);
}

void CBRenderer::itemDropped(const SourceDetails& details) {
    mouseDragAndDrop(4, details);
}

// Clears the shared selection however the drag ended, so that no nodes from it are kept for the
// next one.
void CBRenderer::dragOperationEnded(const juce::DragAndDropTarget::SourceDetails&) {
    sCurrDDTreeSel = kZKNullTreeSel;
}

// The state is 1 for enter, 2 for move, 3 for exit and 4 for drop. JUCE counts y downwards and the
// map upwards, so y is flipped first: in a view 200 high, a pointer at y = 50 lies 150 pixels
// above the bottom, which is then scaled and added to map.y0.
void CBRenderer::mouseDragAndDrop(int state, const SourceDetails& details) {
    const ZGPoint& units = fScale->GetMapUnitsPerPixel();
    const ZGRect& map = fScale->GetCurrentMapBounds();
    const ZGPoint point{details.localPosition.x * units.x + map.x0,
                        (getHeight() - details.localPosition.y) * units.y + map.y0};
    bool copy = true;
    // A selection from another tree is always copied. Within one tree the default is a move, and a
    // copy needs alt alone among the masked modifier keys: alt with shift moves.
    if (sCurrDDTreeSel.Tree() == fTree)
        copy = (juce::ModifierKeys::currentModifiers.getRawFlags() &
                static_cast<int>(kJCModifierKeysMask)) == juce::ModifierKeys::altModifier;
    // Entering turns the drop frame on; leaving and dropping turn it off. Moves leave it alone, so
    // they cause no redraw unless the target changes.
    if (state != 2) {
        fDropTargetShown = state == 1;
        NeedsRefresh(kCBRendStateHilite, false);
    }
    switch (state) {
        case 1:
            OnDraggingOver(sCurrDDTreeSel, point, copy, true);
            break;
        case 2:
            OnDraggingOver(sCurrDDTreeSel, point, copy, false);
            break;
        case 3:
            OnDraggingLeave();
            break;
        case 4: {
            // The selection is taken out first: the drop's command may start a new drag.
            const ZKTreeSel dropped = sCurrDDTreeSel;
            sCurrDDTreeSel = kZKNullTreeSel;
            OnDraggingDrop(dropped, point, copy);
            fDropNode = nullptr;
            fDropLinkMode = 0;
            break;
        }
        default:
            break;
    }
    RefreshIfNeeded();
}

// Decides who gets a mouse event. Without a tracker it goes to OnMouseEvent; if that attaches one,
// the same event also starts the tracker. An event that finds a tracker already finished is not
// passed on: it only gets the tracker deleted.
void CBRenderer::OnMouseEventLow(const CBMouseEvent& event) {
    bool activating = false;
    if (fHasWindow && fTracker == nullptr && event.mouseState == kJCMouseDown) {
        // Read before the window's target is changed, so that OnMouseEvent can tell a press that
        // activates the view from one in a view already active.
        activating = !IsCurrentRendererTarget();
        if (fWindow != nullptr) fWindow->SetCurrentRendererTarget(this, false);
    }
    if (fTracker == nullptr) {
        OnMouseEvent(event, activating);
        if (fTracker == nullptr) {
            RefreshIfNeeded();
            return;
        }
    }
    if (fTracker->IsRunning()) {
        fTracker->OnTrackerMouse(event, false);
    } else if (!fTracker->IsStarted()) {
        // Marked as started before the first call, because a modal loop sends later events back
        // through this method, where they must find the tracker running.
        fTracker->SetStarted();
        fTracker->OnTrackerMouse(event, true);
        // A gesture that ended on its first event has no loop to run.
        if (fTracker->IsModal() && !fTracker->IsFinished()) RunModalRenderer();
    }
    // The pointer is tested again because a modal loop may have run in between: the nested call
    // that handled the last event has then already deleted the tracker.
    if (fTracker != nullptr && fTracker->IsFinished()) DeleteRendTracker();
    RefreshIfNeeded();
}

void CBRenderer::OnMouseEvent(const CBMouseEvent&, bool) {}

void CBRenderer::OnMouseMoved(const CBMouseEvent&) {}

void CBRenderer::ListenToTracker(unsigned int, ZKNode*) {}

// An empty selection starts no drag. The selection is stored before startDragging so that it is in
// place when the first target asks for it.
bool CBRenderer::StartDragging(const CBMouseEvent&, const ZKTreeSel& selection, const ZGImage*) {
    if (selection.IsEmpty()) return false;
    sCurrDDTreeSel = selection;
    startDragging(kDragDescription, this, juce::ScaledImage(kJCImage_BasicAdd), true, nullptr);
    return true;
}

// Finds the node under the pointer and keeps it as the target only if the tree handler allows the
// copy or move there. The test is repeated on each call, so pressing alt during the drag can
// change the answer at the next move.
void CBRenderer::OnDraggingOver(const ZKTreeSel& selection, const ZGPoint& point, bool copy,
                                bool entering) {
    if (fTree == nullptr || fTree->IsReadOnly()) return;
    if (entering) {
        fDropNode = nullptr;
        fDropLinkMode = 0;
    }
    ZKNode* node = nullptr;
    ZKLinkMode mode = 0;
    if (DoDraggingFindNodeAtPoint(selection, point, &node, &mode)) {
        ZKTreeActionParam action(fTree);
        action.WithFarTreeSel(selection).WithTargetNode(node, mode);
        const WKTreeHandler& handler = fDocument->TreeHandler();
        if (!(copy ? handler.CanCopyTo(action) : handler.CanMoveTo(action))) {
            node = nullptr;
            mode = 0;
        }
    } else {
        node = nullptr;
        mode = 0;
    }
    // The same target as before needs no redraw. On entering, the test is skipped because the
    // remembered target has just been cleared.
    if (!entering && node == fDropNode && mode == fDropLinkMode) return;
    NeedsRefresh(kCBRendStateHilite, false);
    fDropNode = node;
    fDropLinkMode = mode;
}

// Searches again at the drop point instead of relying on the target remembered while hovering. It
// returns true once the command has been issued, even if the command changed nothing; the view
// becomes the window's target only if there was a result.
bool CBRenderer::OnDraggingDrop(const ZKTreeSel& selection, const ZGPoint& point, bool copy) {
    if (fTree == nullptr || fTree->IsReadOnly()) return false;
    ZKNode* node = nullptr;
    ZKLinkMode mode = 0;
    if (!DoDraggingFindNodeAtPoint(selection, point, &node, &mode)) return false;
    WKGandlerParam param(fDocument);
    param.Action().WithFarTreeSel(selection).WithTargetNode(node, mode);
    param.Action().WithPostTreatmentClient(this);
    param.WithOptionAsBool("CopyMode", copy);
    const ZGRect& map = fScale->GetCurrentMapBounds();
    const ZGPoint& zoom = fScale->GetCurrentZoomRatio();
    // The drop position is stored in whole pixels before the command runs. With map.x0 = 10 and a
    // zoom of 2, a drop at x = 15.3 gives 10.6, stored as 11.
    sMouseDropCtxPos = {static_cast<double>(RoundHalfUp((point.x - map.x0) * zoom.x)),
                        static_cast<double>(RoundHalfUp((point.y - map.y0) * zoom.y))};
    WKGandler::sShared.DoCmd_SmartDragAndDrop(param);
    if (param.Action().ResultKinds() != 0 && fHasWindow && fWindow != nullptr)
        fWindow->SetCurrentRendererTarget(this, false);
    return true;
}

void CBRenderer::OnDraggingLeave() {
    if (fTree == nullptr || fTree->IsReadOnly()) return;
    fDropNode = nullptr;
    fDropLinkMode = 0;
}

// By default no point accepts a drop; a view that takes drops must override this and fill in both
// the node and the mode.
bool CBRenderer::DoDraggingFindNodeAtPoint(const ZKTreeSel&, const ZGPoint&, ZKNode**,
                                           ZKLinkMode*) {
    return false;
}

ZGRect CBRenderer::DoDraggingHiliteNode(const ZGContext&, ZKNode*, ZKLinkMode) {
    return kZGNullRect;
}

void CBRenderer::OnRendStateRedrawOverAll(const ZGContext&) {}

void CBRenderer::OnRendStateScaleHasChanged() {}

ZGRect CBRenderer::GetCurrentItemsDirtyCtxRect(const ZGRect&) const {
    return kZGNullRect;
}

// Nothing is refreshed when the scale reports that the size did not change.
void CBRenderer::nativeViewResized(const ZGSize& size) {
    if (!fScale->SetCurrentCtxSize(size)) return;
    NeedsRefresh(kCBRendStateBoundsOnly, false);
    RefreshIfNeeded();
}

// Brings the buffers up to date, copies the last one to the screen and draws the overlays on top.
// As the overlays are never stored in the buffers, a change of highlight needs no rebuild. Without
// buffers the items are drawn straight into the context.
void CBRenderer::nativeViewPaint(const ZGContext& context) {
    // A paint may arrive without a request from this view; raising the state to at least the
    // highlight level makes it copy the buffers without rebuilding them.
    fRefreshState = std::max(fRefreshState, kCBRendStateHilite);
    const ZGRect full{0.0, 0.0, context.width, context.height};
    if (fBufferCount == 0) {
        OnRendStateRedrawItemsLow(context, full, 0, nullptr, false);
    } else {
        ZGRect dirty = full;
        if (fRefreshState == kCBRendStateInPlace && fDirtyTracking)
            dirty = Intersection(GetCurrentItemsDirtyCtxRect(full), full);
        if (fRefreshState >= kCBRendStateInPlace) {
            LowRebuildOffScreens(full, fRefreshState, fScrollDelta, dirty);
            fBuffers.back()->InvalidateBitmapCache();
        }
        // An empty rectangle means that no item needs redrawing, but the paint must still show the
        // picture, so the whole buffer is copied. This comes after the rebuild, which relies on
        // the empty rectangle to skip its work.
        if (dirty.IsEmpty()) dirty = full;
        fBuffers.back()->DrawToContext(context, dirty);
    }
    // Dirty marks are read by the next visibility check: whatever path drew them, they are
    // shown now.
    if (fDirtyTracking && fTree != nullptr && fNSClient != kZKNullNSClientID)
        fTree->NState().ResetAllDirty(fNSClient);
    // Trackers and drop targets draw in map units, while OnRendStateRedrawOverAll and the panel
    // frames below get the plain pixel context.
    ZGContext overlay = GetMapDrawingContext(context);
    if (fTracker != nullptr && fTracker->IsRunning())
        fTracker->OnTrackerDraw(overlay);
    else if (fDropTargetShown && fDropNode != nullptr)
        DoDraggingHiliteNode(overlay, fDropNode, fDropLinkMode);
    OnRendStateRedrawOverAll(context);
    if (fHasWindow && fWindow != nullptr) {
        if (fDropTargetShown)
            CBRendHelpers::HilitePanel(context, true);
        else if (IsCurrentRendererTarget() && fWindow->HasSeveralRenderersShown())
            CBRendHelpers::HilitePanel(context, false);
    }
    // The request and the collected scroll are cleared only here, after the rebuild has used them;
    // left in place, the next paint would shift the buffers again.
    fRefreshState = kCBRendStateNone;
    fScrollDelta = kZGNullPoint;
}

// Picks the cheapest way to bring the buffers up to date: redraw the last buffer only, redraw them
// all, redraw a dirty rectangle in each, or shift the pixels and redraw the strips that came into
// view.
void CBRenderer::LowRebuildOffScreens(const ZGRect& full, CBRendState state, const ZGPoint& delta,
                                      const ZGRect& dirty) {
    const int dx = RoundHalfUp(delta.x);
    // The y shift is rounded with its sign reversed: a delta.y of 3.2 gives floor(-2.7) = -3. The
    // strip tests below count on this sign.
    const int dy = static_cast<int>(std::floor(0.5 - delta.y));
    bool resized = false;
    for (unsigned int i = 0; i < fBufferCount; ++i)
        if (fBuffers[i]->ResizeBitmap(Grown(full, fMargins[i]), false)) resized = true;
    // A resized buffer no longer holds a usable picture, so every buffer is redrawn whatever the
    // state. Otherwise a change in the last buffer alone can reuse the one below it.
    if (state > kCBRendStateScrolled || resized) {
        if (state == kCBRendStateLastBuffer && fBufferCount > 1 && !resized)
            LowRedrawBuffers(full, fBufferCount - 1, fBuffers[fBufferCount - 2].get());
        else
            LowRedrawBuffers(full, 0, nullptr);
        return;
    }
    const double width = full.Width();
    const double height = full.Height();
    // When three quarters or more of the view would be new, shifting saves little and everything
    // is redrawn. In a view 400 wide this starts at a shift of 300 pixels.
    if (std::abs(dx) >= RoundHalfUp(0.75 * width) || std::abs(dy) >= RoundHalfUp(0.75 * height)) {
        LowRedrawBuffers(full, 0, nullptr);
        return;
    }
    if (state == kCBRendStateInPlace) {
        if (dirty.IsEmpty()) return;
        // The buffers are handled from the bottom up, because each one first takes the dirty part
        // of the buffer below, which must already be current. The clip keeps items that reach
        // outside the rectangle from drawing over pixels that stay.
        for (unsigned int i = 0; i < fBufferCount; ++i) {
            ZGOffScreen& buffer = *fBuffers[i];
            if (i == 0)
                buffer.InvalidateBitmapCache();
            else
                buffer.CopyFromBitmap(fBuffers[i - 1].get(), dirty);
            ZGContext context = buffer.GetContextOfBitmap();
            context.SetClipRect(dirty);
            OnRendStateRedrawItemsLow(context, dirty, i, &buffer, i > 0);
        }
        return;
    }
    if (state != kCBRendStateScrolled || (dx == 0 && dy == 0)) return;
    // Here too the lower buffer must be shifted and repaired before the next one copies its strip
    // from it.
    for (unsigned int i = 0; i < fBufferCount; ++i) {
        ZGOffScreen& buffer = *fBuffers[i];
        const ZGSize& margin = fMargins[i];
        // The origin stays put while the pixels move under it.
        buffer.ResizeBitmap(Grown(full, margin), false);
        buffer.ScrollBitmapBy(dx, dy);
        if (dx != 0) {
            const double w = std::abs(dx);
            const ZGRect strip =
                dx > 0 ? ZGRect{width - w, 0.0, width, height} : ZGRect{0.0, 0.0, w, height};
            // The margin widens the strip inwards as well as outwards. With a width of 400, a
            // margin of 20 and dx = 10, the shift exposes 410 to 420, but 370 to 420 is redrawn.
            LowRedrawStrip(i, Grown(strip, margin));
        }
        if (dy != 0) {
            const double h = std::abs(dy);
            // A negative dy uncovers the band at the high end of y, a positive one the band that
            // starts at 0.
            const ZGRect strip =
                dy < 0 ? ZGRect{0.0, height - h, width, height} : ZGRect{0.0, 0.0, width, h};
            LowRedrawStrip(i, Grown(strip, margin));
        }
    }
}

// Each buffer starts as a copy of the one below and adds its own items, so the last one holds the
// complete picture. The below argument stands under the first buffer redrawn, and is null when
// that is the bottom one.
void CBRenderer::LowRedrawBuffers(const ZGRect& full, unsigned int first,
                                  const ZGOffScreen* below) {
    for (unsigned int i = first; i < fBufferCount; ++i) {
        ZGOffScreen& buffer = *fBuffers[i];
        const ZGRect grown = Grown(full, fMargins[i]);
        buffer.ResizeBitmap(grown, false);
        const ZGOffScreen* lower = i > first ? fBuffers[i - 1].get() : below;
        const bool copied = lower != nullptr && LowCopyBufferBelow(i, *lower, grown);
        // Without a lower buffer, the old pixels go; a clearing view fills the whole buffer
        // with its background just below, so it needs no pass of its own.
        if (lower == nullptr && !fClearBeforeDrawing) buffer.ClearPixels();
        OnRendStateRedrawItemsLow(buffer.GetContextOfBitmap(), grown, i, &buffer, copied);
    }
}

void CBRenderer::LowRedrawStrip(unsigned int buffer, const ZGRect& strip) {
    // The strip is drawn straight into the buffer under a clip: the pixels outside it were
    // shifted in and must stay as they are.
    ZGOffScreen& target = *fBuffers[buffer];
    // The strip is cut to the bitmap, since its margins can reach past it.
    const ZGRect rect = Intersection(strip, target.BitmapBounds());
    if (rect.IsEmpty()) return;
    bool copied = false;
    if (buffer > 0) copied = LowCopyBufferBelow(buffer, *fBuffers[buffer - 1], rect);
    ZGContext context = target.GetContextOfBitmap();
    context.SetClipRect(rect);
    OnRendStateRedrawItemsLow(context, rect, buffer, &target, copied);
}

bool CBRenderer::LowCopyBufferBelow(unsigned int buffer, const ZGOffScreen& below,
                                    const ZGRect& rect) {
    ZGOffScreen& target = *fBuffers[buffer];
    // A failed copy returns false, which tells the drawing step that it must lay the background
    // itself.
    if (!target.CopyFromBitmap(&below, rect)) return false;
    // A buffer with wider margins than the one below keeps a frame that the copy does not
    // reach. A clearing view lays its background there, as its first buffer holds it: left
    // see-through, the frame alone would make every paint blend the whole buffer instead of
    // copying it. The frame lies outside the view, and any scroll that brings it in redraws it.
    if (!fClearBeforeDrawing) return true;
    const ZGRect area = Intersection(rect, target.BitmapBounds());
    const ZGRect b = below.BitmapBounds();
    // The bands are left, right, low y and high y. The first two take the full height and the
    // others only the width of the lower buffer, so corners are not filled twice. With the lower
    // buffer from 0 to 100 and an area from -10 to 110, the left band is -10 to 0 and the low one
    // runs from 0 to 100 in x. Bands without width or height are skipped.
    const ZGRect bands[4] = {
        {area.x0, area.y0, std::min(area.x1, b.x0), area.y1},
        {std::max(area.x0, b.x1), area.y0, area.x1, area.y1},
        {std::max(area.x0, b.x0), area.y0, std::min(area.x1, b.x1), std::min(area.y1, b.y0)},
        {std::max(area.x0, b.x0), std::max(area.y0, b.y1), std::min(area.x1, b.x1), area.y1}};
    for (const ZGRect& band : bands)
        if (band.x0 < band.x1 && band.y0 < band.y1) target.ClearPixelsRect(fBackgroundColor, band);
    return true;
}

// Clears to the background only when nothing was copied from below; otherwise the clearing would
// wipe out the lower layers.
void CBRenderer::OnRendStateRedrawItemsLow(const ZGContext& context, const ZGRect& rect,
                                           unsigned int buffer, ZGOffScreen* target,
                                           bool somethingCopied) {
    if (context.port == nullptr) return;
    ZGContext drawing(context);
    if (target != nullptr && fClearBeforeDrawing && !somethingCopied)
        target->ClearPixelsRect(fBackgroundColor, rect);
    const ZGPoint bufferOrigin = target != nullptr ? target->GetOrigin() : kZGNullPoint;
    const ZGPoint origin = fScale->GetCurrentMapOrigin();
    const ZGPoint& zoom = fScale->GetCurrentZoomRatio();
    // Ties patterns to the zero point of the map, so they move with the content when the view
    // scrolls. With an origin of 50, a zoom of 2 and a buffer origin of -20, the phase is -100 +
    // 20 = -80.
    drawing.patternPhase = {RoundHalfUp((0.0 - origin.x) * zoom.x) - bufferOrigin.x,
                            RoundHalfUp((0.0 - origin.y) * zoom.y) - bufferOrigin.y};
    OnRendStateRedrawItems(drawing, rect, buffer, fDrawMode);
}

// Scales and shifts the map bounds onto the context bounds. A map from 10 to 110 on a context from
// 0 to 200 gives a scale of 2 and a shift of -20, so 60 lands on 100. An empty map gives the null
// transform, which avoids a division by zero.
ZGAffineTransform CBRenderer::GetMapToCtxTransform() const {
    const ZGRect& map = fScale->GetCurrentMapBounds();
    const ZGRect& ctx = fScale->GetCurrentCtxBounds();
    if (map.x0 == map.x1 || map.y0 == map.y1) return kZGNullAffineTransform;
    const double a = ctx.Width() / map.Width();
    const double d = ctx.Height() / map.Height();
    return {a, 0.0, 0.0, d, ctx.x0 - map.x0 * a, ctx.y0 - map.y0 * d};
}

ZGContext CBRenderer::GetMapDrawingContext(const ZGContext& context) const {
    const ZGAffineTransform toCtx = GetMapToCtxTransform();
    ZGContext drawing(context);
    // Map units go to context pixels first and then through the transform the context already had.
    drawing.transform = ZGAffineTransformConcat(toCtx, context.transform);
    if (context.HasClip()) {
        ZGPath clip;
        // The clip path is in context pixels, so it is taken back through the inverse transform to
        // match the map units used for drawing.
        clip.AddPath(*context.GetClipPath(), ZGAffineTransformInvert(toCtx));
        drawing.SetClipPath(clip);
    }
    return drawing;
}

void CBRenderer::SetupOffScreenExsetMargin(unsigned int buffer, unsigned int margin) {
    SetupOffScreenExsetMargin(buffer, margin, margin);
}

// Margins are capped at kCBRendMaxExsetMargin, and an index past the last buffer is ignored. Only
// the number is stored: the bitmap takes its new size at the next rebuild, which then redraws all
// buffers.
void CBRenderer::SetupOffScreenExsetMargin(unsigned int buffer, unsigned int marginX,
                                           unsigned int marginY) {
    if (buffer >= fBufferCount) return;
    fMargins[buffer] = {static_cast<double>(std::min(marginX, kCBRendMaxExsetMargin)),
                        static_cast<double>(std::min(marginY, kCBRendMaxExsetMargin))};
}

void CBRenderer::SetupAllOffScreensExsetMargin(unsigned int margin) {
    SetupAllOffScreensExsetMargin(margin, margin);
}

void CBRenderer::SetupAllOffScreensExsetMargin(unsigned int marginX, unsigned int marginY) {
    for (unsigned int i = 0; i < fBufferCount; ++i) SetupOffScreenExsetMargin(i, marginX, marginY);
}

ZGSize CBRenderer::GetOffScreenExsetMargin(unsigned int buffer) const {
    return buffer < fBufferCount ? fMargins[buffer] : ZGSize{};
}

const ZGOffScreen* CBRenderer::GetOffScreen(unsigned int buffer) const {
    return buffer < fBufferCount ? fBuffers[buffer].get() : nullptr;
}

// Flips y from JUCE's downward count to the upward one of the context: in a view 300 high, y = 20
// becomes 280.
ZGPoint CBRenderer::CtxPointOf(juce::Point<int> position) const {
    return {static_cast<double>(position.x), static_cast<double>(getHeight() - position.y)};
}

// The inverse of the map to context transform, for one point. A view without width or height
// returns a default point instead of dividing by zero.
ZGPoint CBRenderer::MapPointOfCtx(const ZGPoint& ctx) const {
    const ZGRect& map = fScale->GetCurrentMapBounds();
    const ZGRect& view = fScale->GetCurrentCtxBounds();
    ZGPoint mapPoint;
    if (view.Width() != 0.0 && view.Height() != 0.0) {
        mapPoint.x = map.x0 + (ctx.x - view.x0) * (map.Width() / view.Width());
        mapPoint.y = map.y0 + (ctx.y - view.y0) * (map.Height() / view.Height());
    }
    return mapPoint;
}

CBMouseEvent CBRenderer::MakeMouseEvent(const JCMouseEvent& event) const {
    const ZGPoint ctx = CtxPointOf(event.getPosition());
    const bool inGesture = event.mouseState == kJCMouseDrag || event.mouseState == kJCMouseUp;
    // Only a drag or a release has an earlier press; for other events the press point is the
    // event's own. The press is converted with the current map bounds, so its map position shifts
    // if the view scrolls during the gesture.
    const ZGPoint press = inGesture ? CtxPointOf(event.event.getMouseDownPosition()) : ctx;
    return CBMouseEvent(event, ctx, MapPointOfCtx(ctx), press, MapPointOfCtx(press));
}

void CBRenderer::mouseEvent(const JCMouseEvent& event) {
    const CBMouseEvent mouse = MakeMouseEvent(event);
    // Kept before the event is handled, because handling a press may stay in a modal loop, during
    // which modifierKeysChanged needs it.
    if (mouse.mouseState == kJCMouseDown || mouse.mouseState == kJCMouseDrag)
        fLastPress = std::make_unique<CBMouseEvent>(mouse);
    OnMouseEventLow(mouse);
    if (mouse.mouseState == kJCMouseUp) fLastPress.reset();
}

void CBRenderer::mouseMoved(const JCMouseEvent& event) {
    const CBMouseEvent mouse = MakeMouseEvent(event);
    if (IsRendTrackerRunningModal() && fTracker->IsRunning()) fTracker->OnTrackerMouseMoved(mouse);
    OnMouseMoved(mouse);
    RefreshIfNeeded();
}

// The two signs differ because the wheel's y and the map's y run in opposite directions: a
// positive deltaX lowers the origin's x, a positive deltaY raises its y.
void CBRenderer::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& wheel) {
    const ZGPoint& units = fScale->GetMapUnitsPerPixel();
    ZGPoint origin = fScale->GetCurrentMapOrigin();
    origin.x -= units.x * kMouseWheelCoeff * wheel.deltaX;
    origin.y -= units.y * kMouseWheelCoeff * -wheel.deltaY;
    NeedsRefreshScrollTo(origin, false);
    RefreshIfNeeded();
}

void CBRenderer::modifierKeysChanged(const juce::ModifierKeys& modifiers) {
    if (fTracker == nullptr || fLastPress == nullptr) return;
    // The kept press with the new keys and its buttons, as if sent again now: the tracker
    // follows a key change while the mouse stands still.
    const juce::MouseEvent& e = fLastPress->event;
    // The buttons come from the kept press and only the keys from the new state, so the tracker
    // still sees its button held down.
    const int buttons = e.mods.getRawFlags() & juce::ModifierKeys::allMouseButtonModifiers;
    const juce::ModifierKeys mods(
        (modifiers.getRawFlags() & static_cast<int>(kJCModifierKeysMask)) | buttons);
    const juce::MouseEvent again(e.source, e.position, mods, e.pressure, e.orientation, e.rotation,
                                 e.tiltX, e.tiltY, e.eventComponent, e.originalComponent,
                                 juce::Time::getCurrentTime(), e.mouseDownPosition, e.mouseDownTime,
                                 e.getNumberOfClicks(), e.mouseWasDraggedSinceMouseDown());
    // The new event is built completely from the old one before the old one is freed by the
    // assignment. Positions and press points are carried over unchanged.
    fLastPress = std::make_unique<CBMouseEvent>(
        JCMouseEvent(again, fLastPress->mouseState), fLastPress->ctxPoint, fLastPress->mapPoint,
        fLastPress->ctxPressPoint, fLastPress->mapPressPoint);
    if (fTracker->IsRunning()) fTracker->OnTrackerMouse(*fLastPress, false);
    if (fTracker->IsFinished()) DeleteRendTracker();
    RefreshIfNeeded();
}

// Takes ownership in every case: a refused tracker is deleted here, so the caller must not use the
// pointer after false. Attaching the current tracker again is accepted and changes nothing.
// Trackers that edit the tree are also refused when it is read-only or absent.
bool CBRenderer::AttachRendTracker(CBRendTracker* tracker) {
    if (tracker == nullptr) return false;
    if (tracker == fTracker.get()) return true;
    if (!CanRunRendTracker() || (tracker->EditsTree() && !CanRunRendTrackerForEdit())) {
        delete tracker;
        return false;
    }
    fTracker.reset(tracker);
    return true;
}

void CBRenderer::DeleteRendTracker() {
    fTracker.reset();
}

bool CBRenderer::IsRendTrackerRunningModal() const {
    return fTracker != nullptr && fTracker->IsModal();
}

// Blocks until the modal state ends, while mouse and key events keep arriving through nested
// calls. The tracker may be gone on return, so it is not touched here.
void CBRenderer::RunModalRenderer() {
    CApplication* application = CApplication::sShared;
    if (application != nullptr) application->SetCommandManagerSilent(true);
    // JUCE sends the keys to the modal component: the gesture's keys reach this view. Focus can
    // be taken only on screen.
    enterModalState(isShowing());
    runModalLoop();
    if (application != nullptr) application->SetCommandManagerSilent(false);
}

void CBRenderer::EndModalRendererIfRunning() {
    // Passing false asks whether this view is modal at all, even behind another modal component. A
    // tracker that finishes on its first event has not entered the loop yet, and then nothing is
    // done.
    if (isCurrentlyModal(false)) exitModalState(0);
}

bool CBRenderer::CanRunContextualMenu() const {
    return CanRunRendTracker();
}

int CBRenderer::RunContextualMenu(juce::PopupMenu& menu) {
    if (menu.getNumItems() == 0) return 0;
    return JCGetResponder().ShowPopupMenu(
        menu, juce::PopupMenu::Options().withMousePosition().withTargetComponent(this));
}

// Asks OnMenuUpdate with fresh info, so the answer matches the state the menu shows. An ID of 0 or
// a command the view does not know gives false.
bool CBRenderer::CanMenuCommand(int commandID) const {
    if (commandID == 0) return false;
    juce::ApplicationCommandInfo info(commandID);
    return OnMenuUpdate(commandID, info) &&
           (info.flags & juce::ApplicationCommandInfo::isDisabled) == 0;
}

bool CBRenderer::DoMenuCommand(int commandID) {
    if (!CanMenuCommand(commandID)) return false;
    return OnMenuCommand(juce::ApplicationCommandTarget::InvocationInfo(commandID));
}

// Requests are merged by keeping the highest state, so the numeric order of the states matters: a
// weak request cannot cancel a stronger one still waiting for its paint.
void CBRenderer::NeedsRefresh(CBRendState state, bool invalidateSelection) {
    fRefreshState = std::max(fRefreshState, state);
    if (invalidateSelection && fSelectionValid) LowInvalidateCurrentTreeSel();
}

void CBRenderer::ImmediateRefresh(CBRendState state, bool invalidateSelection) {
    NeedsRefresh(state, invalidateSelection);
    RefreshIfNeeded();
}

void CBRenderer::RefreshHiliteness(bool now) {
    NeedsRefresh(kCBRendStateHilite, false);
    if (now) RefreshIfNeeded();
}

// Shifts add up until the next paint: two scrolls of 3 and 4 pixels move the buffers once by 7.
void CBRenderer::NeedsRefreshScrolled(const ZGPoint& pixels) {
    NeedsRefresh(kCBRendStateScrolled, false);
    fScrollDelta.x += pixels.x;
    fScrollDelta.y += pixels.y;
}

void CBRenderer::ImmediateRefreshScrolled(const ZGPoint& pixels) {
    NeedsRefreshScrolled(pixels);
    RefreshIfNeeded();
}

// The scale clips or accepts the position and reports the pixel shift; if it did not move, no
// refresh is requested.
void CBRenderer::NeedsRefreshScrollTo(const ZGPoint& mapPoint, bool centre) {
    ZGPoint shift;
    const bool moved = centre ? fScale->SetCurrentMapCenter(mapPoint, &shift)
                              : fScale->SetCurrentMapOrigin(mapPoint, &shift);
    if (moved) NeedsRefreshScrolled(shift);
}

void CBRenderer::ImmediateRefreshScrollTo(const ZGPoint& mapPoint, bool centre) {
    NeedsRefreshScrollTo(mapPoint, centre);
    RefreshIfNeeded();
}

// Does the updates that the requested state calls for and then calls repaint, which only schedules
// the painting. The state is left as it is, since nativeViewPaint still needs it to choose how to
// rebuild.
bool CBRenderer::RefreshIfNeeded() {
    if (fRefreshState <= kCBRendStateNone) return false;
    // The selection is not rebuilt while a tracker is attached, so a gesture that marks nodes does
    // not update the menus at each step.
    if (!fSelectionValid && fTracker == nullptr) {
        LowUpdateCurrentTreeSel();
        if (CApplication::sShared != nullptr) CApplication::sShared->UpdateMenuBarCommands();
    }
    // Items come first, then bounds, then the scale with its bars, so that each step works on the
    // results of the one before.
    if (fRefreshState >= kCBRendStateItems) OnRendStateUpdateItems();
    if (fRefreshState >= kCBRendStateBoundsOnly)
        OnRendStateUpdateBounds(fRefreshState == kCBRendStateBoundsOnly);
    if (fRefreshState >= kCBRendStateBounds) fScale->SetChanged();
    if (fScale->HasChanged()) {
        fScale->UpdateBarsIfNeeded();
        OnRendStateScaleHasChanged();
    }
    repaint();
    return true;
}

void CBRenderer::AttachScrollbars(JCScrollbar* horizontal, JCScrollbar* vertical) {
    fScale->AttachScrollbars(this, horizontal, vertical);
}

void CBRenderer::AttachRulebars(JCRulebar* horizontal, JCRulebar* vertical) {
    fScale->AttachRulebars(this, horizontal, vertical);
}

bool CBRenderer::IsCurrentRendererTarget() const {
    return fWindow != nullptr && fWindow->GetCurrentRenderer() == this;
}

void CBRenderer::SetAsCurrentRendererTarget(bool hiliteNow) {
    if (fWindow != nullptr) fWindow->SetCurrentRendererTarget(this, hiliteNow);
}

void CBRenderer::OnEditingTreeSelObjectsContent(const ZKGUIEvent& event,
                                                const ZKTreeSel& selection) {
    // The flag holds only for the length of this call, so it reaches the update steps run by
    // RefreshIfNeeded but not the paint that follows later.
    fChangeInProgress = event.inProgress != 0;
    // With dirty tracking, the edited nodes are marked so that the redraw can be limited to them,
    // and a lower state is enough.
    if (fDirtyTracking) {
        selection.SetNStateDirty(fNSClient);
        NeedsRefresh(2, false);
    } else {
        NeedsRefresh(4, false);
    }
    RefreshIfNeeded();
    fChangeInProgress = false;
}

// Cuts the links to the bars, the window and the node states while the view itself lives on. The
// null client ID makes later selection updates yield an empty selection, and the cleared window
// pointer keeps later events from using the window.
void CBRenderer::OnClosing() {
    fTracker.reset();
    fScale->AttachScrollbars(this, nullptr, nullptr);
    fScale->AttachRulebars(this, nullptr, nullptr);
    fWindow = nullptr;
    fHasWindow = false;
    if (fTree != nullptr) fTree->NState().UnregisterGUIClient(this);
    fNSClient = kZKNullNSClientID;
}

// Rebuilds the selection, the target node and the command action together, so that they agree.
// Everything is emptied first, so the early return without a tree or client leaves an empty but
// valid selection.
void CBRenderer::LowUpdateCurrentTreeSel() {
    fSelectionValid = true;
    fCurrentTreeSel = kZKNullTreeSel;
    fCurrentTargetNode = nullptr;
    fCommandAction = ZKTreeActionParam(fTree);
    if (fTree == nullptr || fNSClient == kZKNullNSClientID) return;
    fCurrentTreeSel = ZKTreeSelWithNState(fTree, fNSClient);
    // A target exists only when exactly one node is selected, it accepts children and its object
    // is not a symbol group. With two nodes selected the target stays null.
    if (fCurrentTreeSel.Nodes().size() == 1) {
        ZKNode* node = fCurrentTreeSel.Nodes()[0];
        if (node != nullptr && node->CanAcceptChildren() &&
            dynamic_cast<const ZKObjectSymbolGroup*>(node->Object()) == nullptr)
            fCurrentTargetNode = node;
    }
    fCommandAction = ZKTreeActionParam(fTree);
    fCommandAction.WithTreeSel(fCurrentTreeSel);
    fCommandAction.WithTargetNode(GetCurrentTargetNode(), 2);
}

// Drops the node pointers at once instead of only clearing the flag, since the nodes may be freed
// before the next update. Commands prepared until then carry no selection.
void CBRenderer::LowInvalidateCurrentTreeSel() {
    fSelectionValid = false;
    fCurrentTreeSel = kZKNullTreeSel;
    fCurrentTargetNode = nullptr;
    fCommandAction = ZKTreeActionParam(fTree);
}
