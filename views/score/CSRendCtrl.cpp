/*
 * Shows a score's layers as a column of rows and lets the user fold, show, hide, select and drag
 * them and set their channels. OnRendStateUpdateItems rebuilds the rows from the layer tree,
 * OnRendStateUpdateBounds stacks them and OnRendStateRedrawItems draws those in the dirty area.
 * Fold, visibility, channel and selection states live on the tree nodes per client, so the rows
 * just read them, and commands change the nodes and then ask for a refresh.
 * RecalcLayerVisibilityState ties this together: it recomputes real visibility, rechecks the
 * edited layer and tells the score view when something is dirty.
 */
#include "views/score/CSRendCtrl.h"

#include <algorithm>
#include <cmath>

#include "app/CAppResources.h"
#include "app/CMenuBarHelpers.h"
#include "app/rubrics/CRubrics.h"
#include "engine/commands/WKCommands.h"
#include "engine/documents/WKDocument.h"
#include "engine/documents/WKTreeHandler.h"
#include "engine/prefs/WKDocPrefs.h"
#include "graphics/drawing/ZGContext.h"
#include "graphics/text/ZGFont.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValueArray.h"
#include "kernel/values/ZKValueHelpers.h"
#include "objects/layers/ZKObjectLayer.h"
#include "objects/layers/ZKObjectLayerFore.h"
#include "objects/layers/ZKObjectLayerGroup.h"
#include "objects/layers/ZKObjectLayerMarker.h"
#include "objects/layers/ZKObjectLayerSymbol.h"
#include "objects/layers/ZKObjectMasterLayer.h"
#include "objects/shapes/ZKObjectShape.h"
#include "sound/player/WKAudioSource.h"
#include "sound/player/WKSoundPlayer.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNode.h"
#include "tree/nodes/ZKNodeArray.h"
#include "tree/selections/ZKTreeSel.h"
#include "tree/states/ZKNStateProperties.h"
#include "tree/states/ZKNodeNState.h"
#include "views/base/CBRendTracker.h"
#include "views/score/CSRendLayer.h"
#include "widgets/controls/JCPopupMenu.h"
#include "widgets/conversions/JCConversions.h"

namespace {

// Names under which the edited layer and the states of the layers are saved and read back; after a
// rename, settings saved earlier would no longer be found.
const ZKString kKeyEditedID("EditedID");
const ZKString kKeyNStates("NStates");

// Built on the first call and then shared, so that names are measured, cut and drawn with the same
// font.
const ZGFont& ItemFont() {
    static const ZGFont font("Arial", 12.0, 0);
    return font;
}

const ZGFont& ChanumFont() {
    static const ZGFont font("Arial", 10.0, 0);
    return font;
}

// Every depth below a node.
constexpr unsigned int kAllDepths = 0xFFFFFFFFu;

// Row toggles' tracker messages.
constexpr unsigned int kMessageFold = 2;
constexpr unsigned int kMessageShow = 3;

// Link modes of the drop targets.
constexpr ZKLinkMode kLinkFirstChild = 1;
constexpr ZKLinkMode kLinkLastChild = 2;
// Before and after are meant in tree order. Siblings are listed last first with y growing upward,
// so after a node is the upper edge of its row and before it the lower edge.
constexpr ZKLinkMode kLinkBefore = 3;
constexpr ZKLinkMode kLinkAfter = 4;

// The part of the channel selector's picture, at its right, that its arrow takes.
constexpr double kChanumArrowWidth = 9.0;

// How far the pointer moves on a selected row before the rows are dragged.
constexpr double kDragDistance = 4.0;

// A null node, or one without an object, is of no kind, so callers may pass the result of a lookup
// unchecked.
bool IsKind(const ZKNode* node, ZKClassQCast flag) {
    return node != nullptr && node->Object() != nullptr && node->Object()->IsKindOf(flag);
}

bool IsGroup(const ZKNode* node) {
    return IsKind(node, ZKObjectLayerGroup::_ClassQCastFlag());
}

bool IsLayer(const ZKNode* node) {
    return IsKind(node, ZKObjectLayer::_ClassQCastFlag());
}

ZKObjectMasterLayer* MasterLayerOf(const ZKNode* node) {
    return IsKind(node, ZKObjectMasterLayer::_ClassQCastFlag())
               ? static_cast<ZKObjectMasterLayer*>(node->Object())
               : nullptr;
}

bool ExactlyKeys(unsigned int keys) {
    return JCKeyIsModifiersExactOR(keys, keys);
}

// Rectangles that merely share an edge do not overlap: for heights 0 to 10 and 10 to 20 the
// difference is 10 - 10 = 0. A dirty area that ends on a row's edge therefore leaves the
// neighbouring row out.
bool Overlaps(const ZGRect& a, const ZGRect& b) {
    return std::min(a.x1, b.x1) - std::max(a.x0, b.x0) > 0.0 &&
           std::min(a.y1, b.y1) - std::max(a.y0, b.y0) > 0.0;
}

// The edges count as inside, so a point on the border shared by two rows lies in both, and a
// caller that tests rows in turn takes the first.
bool Contains(const ZGRect& r, const ZGPoint& p) {
    return r.x0 <= p.x && p.x <= r.x1 && r.y0 <= p.y && p.y <= r.y1;
}

// The visibility picture of a row: silent when shown by the user under a hidden group.
const ZGImage& EyeImage(const ZKNodeNState& state, ZKNSClientID client) {
    if (state.IsUservis(client))
        return state.IsRealvis(client) ? kZGImage_LayerShown : kZGImage_LayerSilent;
    return kZGImage_LayerHidden;
}

void DrawRowBackground(const ZGContext& context, const CBRendItem& item) {
    if (!item.GetNode()->NState().IsSelected(item.GetNSClient())) return;
    // Works on a copy of the context, so the pen and brush of the caller stay as they were.
    ZGContext fill(context);
    fill.pen = ZGPen();
    fill.brush = ZGBrush();
    fill.brush.SetStyleSolid(CSRendCtrl::kColorItemSelected);
    fill.DrawRect(item.GetBounds());
}

void DrawRowBorders(const ZGContext& context, const ZGRect& row) {
    ZGContext line(context);
    line.flags &= ~kZGContextFlagAntialias;
    line.brush = ZGBrush();
    line.pen = ZGPen();
    line.pen.SetStyleSolid(CSRendCtrl::kColorItemBorder, 1.0, kZGPenSizeModeAbsolute);
    // The lines stop at kRowsRight whatever the width of the row. A row's lower edge has the same
    // y as the upper edge of the row under it, so two neighbours draw their common line at the
    // same place.
    line.DrawSegment({0.0, row.y1}, {CSRendCtrl::kRowsRight, row.y1});
    line.DrawSegment({0.0, row.y0}, {CSRendCtrl::kRowsRight, row.y0});
}

// The name cut to its box, and where it goes; nothing for a row without a name.
void PlaceName(const CBRendItem& item, const ZGRect& textBox, ZKString* label, ZGPoint* labelPos) {
    // Both outputs stay as they came in when the row has no name; OnRendStateRedrawItems then
    // finds an empty label and draws no text for the row.
    if (label == nullptr || labelPos == nullptr) return;
    const ZKString name = item.GetObjectName();
    if (name.IsEmpty()) return;
    *label = ItemFont().GetTextTruncated(name, textBox.Width());
    *labelPos = ItemFont().GetTextPosInBounds(textBox, -1, 0);
}

// Shrinks the box to the measured width of the name, for the frame of a drop mark. In a box from
// 36 to 136, a name 40 wide ends at 76, while one 150 wide keeps the whole box.
ZGRect TextBoundsIn(const ZGRect& box, const ZKString& name) {
    ZGRect bounds = box;
    const double width = ItemFont().GetTextExtent(name).width;
    if (width < box.Width()) bounds.x1 = box.x0 + width;
    return bounds;
}

// Marks a drop target and returns a rectangle for the mark. A drop into the row frames its name, 4
// units wider at either side and 2 units higher at top and bottom. A drop beside the row draws a
// line along its upper edge for after and its lower edge for before. Other modes draw nothing and
// return the null rectangle.
ZGRect HiliteRow(const ZGContext& context, const ZGRect& row, const ZGRect& textBounds,
                 ZKLinkMode mode) {
    ZGContext mark(context);
    mark.brush = ZGBrush();
    mark.pen = ZGPen();
    mark.pen.SetStyleSolid(CSRendCtrl::kColorItemHilited, 2.0, kZGPenSizeModeAbsolute);
    if (mode == kLinkFirstChild || mode == kLinkLastChild) {
        const ZGRect r{textBounds.x0 - 4.0, textBounds.y0 - 2.0, textBounds.x1 + 4.0,
                       textBounds.y1 + 2.0};
        mark.DrawRect(r);
        return r;
    }
    if (mode == kLinkAfter || mode == kLinkBefore) {
        const double y = mode == kLinkAfter ? row.y1 : row.y0;
        mark.DrawSegment({0.0, y}, {798.0, y});
        return {0.0, y, CSRendCtrl::kRowsRight, y + 2.0};
    }
    return kZGNullRect;
}

// A level of depth moves the text 15 units right and takes 15 from its width. The 76 is made of
// the 36 units left of the text and 40 kept free at the right. In a row 300 wide at depth 2, the
// text starts at 30 + 36 = 66, is 300 - 30 - 76 = 194 wide and ends at 260. A narrow row still
// gets a box 16 wide, which may then reach into the free part.
ZGRect TextBox(const ZGRect& row, unsigned int depth) {
    const double f = row.x0 + 15.0 * depth;
    const double width = std::max(16.0, row.Width() - 15.0 * depth - 76.0);
    return {f + 36.0, row.y0 + 4.0, f + 36.0 + width, row.y1 - 4.0};
}

}  // namespace

// --- Rows ----------------------------------------------------------------------------------------

CSRendItemGroup::CSRendItemGroup(CSRendCtrl* column, unsigned int depth, ZKNode* node,
                                 ZKNSClientID client)
    : CBRendItem(depth, node, client), fColumn(column) {}

CSRendItemGroup::~CSRendItemGroup() = default;

// Drawing and hit testing share the rectangles computed here, so a click lands on what is seen.
// They must be set before either is used, and the text bounds follow the name as it was at this
// call: a renamed layer needs a new layout.
void CSRendItemGroup::UpdateBounds(const ZGRect& bounds) {
    SetBounds(bounds);
    const double f = bounds.x0 + 15.0 * GetDepth();
    fTextBox = TextBox(bounds, GetDepth());
    fTextBounds = TextBoundsIn(fTextBox, GetObjectName());
    fFoldRect = {f + 5.0, bounds.y0 + 8.0, f + 18.0, bounds.y0 + 21.0};
    fEyeRect = {f + 20.0, bounds.y0 + 8.0, f + 32.0, bounds.y0 + 20.0};
}

// Draws all of the row except its name, which goes back to the caller to be drawn together with
// the names of the other rows. The states are read from the node at each drawing, so a changed
// state needs a redraw and no new item.
void CSRendItemGroup::DrawItem(const ZGContext& context, ZKString* label, ZGPoint* labelPos) const {
    DrawRowBackground(context, *this);
    const ZKNodeNState& state = GetNode()->NState();
    context.DrawImage(state.IsOpened(GetNSClient()) ? kZGImage_FolderOpened : kZGImage_FolderClosed,
                      fFoldRect, true, 0);
    context.DrawImage(EyeImage(state, GetNSClient()), fEyeRect, true, 0);
    PlaceName(*this, fTextBox, label, labelPos);
    DrawRowBorders(context, GetBounds());
}

ZGRect CSRendItemGroup::HiliteItem(const ZGContext& context, ZKLinkMode linkMode) const {
    return HiliteRow(context, GetBounds(), fTextBounds, linkMode);
}

// Gives a new tracker for a left press on the fold or eye picture, and null otherwise, so that the
// press goes on to select the row. The column attaches the tracker, and the message given to it is
// what ListenToTracker uses to tell folding from showing.
CBRendTracker* CSRendItemGroup::AttemptTrack(const CBMouseEvent& event) {
    if (!event.event.mods.isLeftButtonDown() || event.mouseState != kJCMouseDown) return nullptr;
    const ZKNodeNState& state = GetNode()->NState();
    const ZKNSClientID client = GetNSClient();
    if (Contains(fFoldRect, event.mapPoint)) {
        const bool opened = state.IsOpened(client);
        return new CBRendTrackerToggle(fColumn, kMessageFold, GetNode(), fFoldRect,
                                       opened ? kZGImage_FolderOpened : kZGImage_FolderClosed,
                                       opened ? kZGImage_FolderOpenedCK : kZGImage_FolderClosedCK,
                                       opened ? kZGImage_FolderClosed : kZGImage_FolderOpened,
                                       kZGImage_FolderOpening);
    }
    if (Contains(fEyeRect, event.mapPoint)) {
        static const ZGImage kNoImage;
        if (state.IsUservis(client))
            return new CBRendTrackerToggle(
                fColumn, kMessageShow, GetNode(), fEyeRect, EyeImage(state, client),
                state.IsRealvis(client) ? kZGImage_LayerShownCK : kZGImage_LayerSilentCK,
                kZGImage_LayerHidden, kNoImage);
        return new CBRendTrackerToggle(
            fColumn, kMessageShow, GetNode(), fEyeRect, kZGImage_LayerHidden,
            kZGImage_LayerHiddenCK,
            state.IsRealvis(client) ? kZGImage_LayerShown : kZGImage_LayerSilent, kNoImage);
    }
    return nullptr;
}

// The kind of layer, whether it has a channel and the channel count of the sound are read once
// here, so a row keeps them until the items are rebuilt.
CSRendItemLayer::CSRendItemLayer(CSRendCtrl* column, unsigned int depth, ZKNode* node,
                                 ZKNSClientID client, unsigned int channelCount)
    : CBRendItem(depth, node, client),
      fColumn(column),
      fSymbolLayer(IsKind(node, ZKObjectLayerSymbol::_ClassQCastFlag())),
      fMarkerLayer(IsKind(node, ZKObjectLayerMarker::_ClassQCastFlag())),
      fHasChanum(node != nullptr && node->NState().HasChanum()),
      fChannelCount(channelCount) {}

CSRendItemLayer::~CSRendItemLayer() = default;

void CSRendItemLayer::UpdateBounds(const ZGRect& bounds) {
    SetBounds(bounds);
    const double f = bounds.x0 + 15.0 * GetDepth();
    fTextBox = TextBox(bounds, GetDepth());
    fTextBounds = TextBoundsIn(fTextBox, GetObjectName());
    fEyeRect = {f + 20.0, bounds.y0 + 8.0, f + 32.0, bounds.y0 + 20.0};
    // These three are placed from the right edge, so the depth does not move them. The edited mark
    // surrounds the badge, with 2 units to spare at the sides and 4 above and below.
    fBadgeRect = {bounds.x1 - 32.0, bounds.y0 + 8.0, bounds.x1 - 16.0, bounds.y0 + 20.0};
    fChanumRect = {bounds.x1 - 44.0, bounds.y0 + 2.0, bounds.x1 - 2.0, bounds.y0 + 25.0};
    fEditedRect = {bounds.x1 - 34.0, bounds.y0 + 4.0, bounds.x1 - 14.0, bounds.y0 + 24.0};
}

void CSRendItemLayer::DrawItem(const ZGContext& context, ZKString* label, ZGPoint* labelPos) const {
    DrawRowBackground(context, *this);
    const ZKNodeNState& state = GetNode()->NState();
    const ZKNSClientID client = GetNSClient();
    const bool real = state.IsRealvis(client);
    context.DrawImage(EyeImage(state, client), fEyeRect, true, 0);
    PlaceName(*this, fTextBox, label, labelPos);
    // The edited mark is drawn before the badge, which lies inside its rectangle and would
    // otherwise be covered by it.
    if (fColumn != nullptr && fColumn->GetCurrentEditedLayer() == GetNode()) {
        const WKDocument* document = fColumn->GetDocument();
        const bool all = document != nullptr && document->Prefs().Gui_SelectOnAllLayers;
        context.DrawImage(all ? kZGImage_LayerEdited : kZGImage_LayerEditedLock, fEditedRect, true,
                          0);
    }
    if (fSymbolLayer) {
        context.DrawImage(real ? kZGImage_LayerStateSymbol1 : kZGImage_LayerStateSymbol0,
                          fBadgeRect, true, 0);
    } else if (fMarkerLayer) {
        context.DrawImage(real ? kZGImage_LayerStateMarker1 : kZGImage_LayerStateMarker0,
                          fBadgeRect, true, 0);
    } else if (fHasChanum) {
        context.DrawImage(real ? kZGImage_LayerStateBack1 : kZGImage_LayerStateBack0, fChanumRect,
                          false, 0);
        ZGContext text(context);
        text.pen = ZGPen();
        text.brush = ZGBrush();
        text.brush.SetStyleSolid(real ? CSRendCtrl::kColorChanumText1
                                      : CSRendCtrl::kColorChanumText0);
        // Placed as the names are: the line's start in map units, drawn upright; centred
        // beside the picture's arrow, which a long name ("Mono") would otherwise run into.
        const ZKStringArray name{
            CMenuBarHelpers::GetChannelName(fChannelCount, state.GetChanum(client))};
        ZGRect textBox = fChanumRect;
        // The selector is 42 units wide, from 44 to 2 before the row's right edge; without the
        // arrow's 9, the text is centred in the first 33.
        textBox.x1 -= kChanumArrowWidth;
        const ZGPointArray at{ChanumFont().GetTextPosInBounds(textBox, 0, 0)};
        text.DrawStrings(name, ChanumFont(), at, kZGAffineTransformIdentity,
                         kZGTextAlignmentCenter);
    }
    DrawRowBorders(context, GetBounds());
}

ZGRect CSRendItemLayer::HiliteItem(const ZGContext& context, ZKLinkMode linkMode) const {
    return HiliteRow(context, GetBounds(), fTextBounds, linkMode);
}

CBRendTracker* CSRendItemLayer::AttemptTrack(const CBMouseEvent& event) {
    if (!event.event.mods.isLeftButtonDown() || event.mouseState != kJCMouseDown) return nullptr;
    if (!Contains(fEyeRect, event.mapPoint)) return nullptr;
    static const ZGImage kNoImage;
    const ZKNodeNState& state = GetNode()->NState();
    const ZKNSClientID client = GetNSClient();
    if (state.IsUservis(client))
        return new CBRendTrackerToggle(
            fColumn, kMessageShow, GetNode(), fEyeRect, EyeImage(state, client),
            state.IsRealvis(client) ? kZGImage_LayerShownCK : kZGImage_LayerSilentCK,
            kZGImage_LayerHidden, kNoImage);
    return new CBRendTrackerToggle(
        fColumn, kMessageShow, GetNode(), fEyeRect, kZGImage_LayerHidden, kZGImage_LayerHiddenCK,
        state.IsRealvis(client) ? kZGImage_LayerShown : kZGImage_LayerSilent, kNoImage);
}

bool CSRendItemLayer::AttemptPopup(const CBMouseEvent& event) {
    // True tells OnMouseEvent that the click is used up, so the column's own menu stays away even
    // when the channel menu was dismissed without a choice.
    if (!fHasChanum || fColumn == nullptr || !Contains(fChanumRect, event.mapPoint)) return false;
    fColumn->RunContextualMenuForChanum(GetNode());
    return true;
}

// --- The column ----------------------------------------------------------------------------------

CSRendCtrl::CSRendCtrl(WKDocument* document, CBWindow* window)
    : CBRenderer(document, window, kRendererOptions, 0),
      fPlayer(document != nullptr && document->AudioSource() != nullptr
                  ? &document->AudioSource()->Player()
                  : nullptr) {
    SetBackgroundColor(kColorBackground);
}

CSRendCtrl::~CSRendCtrl() {
    ClearItems();
}

// The column owns its rows through raw pointers and frees them here. A row pointer taken before a
// rebuild is invalid after it.
void CSRendCtrl::ClearItems() {
    for (CBRendItem* item : fItems) delete item;
    fItems.clear();
}

unsigned int CSRendCtrl::GetChannelCount() const {
    // Without a valid sound file the count is 0, and the setters then refuse any channel above 0.
    return fPlayer != nullptr && fPlayer->IsValidSoundFile() ? fPlayer->SoundChannelCount() : 0;
}

unsigned int CSRendCtrl::GetSelectionIdentifier() const {
    return GetCurrentTreeSelForInspector().TreeSelID();
}

// --- Settings ------------------------------------------------------------------------------------

void CSRendCtrl::ApplyUserSettingsToRenderer(const ZKDictionary& settings) {
    CBRenderer::ApplyUserSettingsToRenderer(settings);
    ZKNodeID edited = kZKNullNodeID;
    // The ID alone is restored. The node is looked up by CheckForCurrentEditedLayer when the
    // refresh asked for below rebuilds the items. When no ID can be read, the current edited layer
    // stays.
    if (ZKValueGetasZKNodeID(settings.GetValue(kKeyEditedID), &edited)) {
        fEditedID = edited;
        fEditedNode = nullptr;
    }
    ZKNode* masterNode =
        GetDocument() != nullptr ? GetDocument()->TreeHandler().GetNodeMasterLayer() : nullptr;
    const ZKObjectMasterLayer* master = MasterLayerOf(masterNode);
    if (master == nullptr || GetNSClient() == kZKNullNSClientID) return;
    // May be null when the settings hold no such array; an empty array then stands in, so the
    // layers get the defaults.
    const ZKValueArray* entries = settings.GetValue(kKeyNStates).GetasZKValueArray();
    const ZKValueArray none;
    const ZKNSClientID client = GetNSClient();
    for (const ZKObjectLayer* layer : master->GetLayers()) {
        ZKNode* node = layer != nullptr ? layer->Node() : nullptr;
        if (node == nullptr) continue;
        bool opened = true;
        bool uservis = true;
        unsigned char chanum = 0;
        if (!GetNStateFromProperties(entries != nullptr ? *entries : none, node->ID(), &opened,
                                     &uservis, &chanum)) {
            // A layer without an entry is opened, shown and on channel 0. The defaults are set
            // again so that nothing the failed lookup may have written is kept.
            opened = true;
            uservis = true;
            chanum = 0;
        }
        ZKNodeNState& state = node->NState();
        state.SetOpened(client, opened);
        state.SetUservis(client, uservis);
        if (state.HasChanum()) state.SetChanum(client, chanum);
    }
    NeedsRefresh(kCBRendStateItems, true);
}

void CSRendCtrl::GrabUserSettingsFromRenderer(ZKDictionary* settings) const {
    CBRenderer::GrabUserSettingsFromRenderer(settings);
    if (settings == nullptr) return;
    // Written before the early return below, so the edited layer is saved even when there is no
    // master layer or client to take states from.
    settings->SetValue(kKeyEditedID, ZKValueSetasZKNodeID(fEditedID));
    ZKNode* masterNode =
        GetDocument() != nullptr ? GetDocument()->TreeHandler().GetNodeMasterLayer() : nullptr;
    const ZKObjectMasterLayer* master = MasterLayerOf(masterNode);
    if (master == nullptr || GetNSClient() == kZKNullNSClientID) return;
    const ZKNSClientID client = GetNSClient();
    ZKValueArray entries;
    for (const ZKObjectLayer* layer : master->GetLayers()) {
        const ZKNode* node = layer != nullptr ? layer->Node() : nullptr;
        if (node == nullptr) continue;
        const ZKNodeNState& state = node->NState();
        // A layer without a channel is saved with 0, and ApplyUserSettingsToRenderer does not
        // apply the channel to such a layer.
        SetNStateToProperties(entries, node->ID(), state.IsOpened(client), state.IsUservis(client),
                              state.HasChanum() ? state.GetChanum(client) : 0);
    }
    ZKValue value;
    value.SetasZKValueArray(std::move(entries));
    settings->SetValue(kKeyNStates, std::move(value));
}

// --- Visibility and the edited layer -------------------------------------------------------------

bool CSRendCtrl::RecalcRealVisibility() {
    ZKNode* master =
        GetDocument() != nullptr ? GetDocument()->TreeHandler().GetNodeMasterLayer() : nullptr;
    const ZKNSClientID client = GetNSClient();
    if (master == nullptr || client == kZKNullNSClientID) return false;
    bool dirty = false;
    // Each child is really visible when its parent is and the user shows it.
    struct Walker {
        ZKNSClientID client;
        bool* dirty;
        // Nodes that are not layers are passed over, and only groups are entered. Under a hidden
        // group, a child the user shows gets parentReal false and so is not really visible, while
        // its own user flag stays true; that pair is what gives the silent eye, and it brings the
        // child back when the group is shown again.
        void Walk(ZKNode* parent, bool parentReal) const {
            for (ZKNode* child = parent->Sub(); child != nullptr; child = child->Next()) {
                if (!IsLayer(child)) continue;
                ZKNodeNState& state = child->NState();
                const bool real = parentReal && state.IsUservis(client);
                state.SetRealvis(client, real);
                // Counts any dirty node, not just one whose visibility changed here. A node marked
                // dirty by a channel change is reported too, and the callers that set channels
                // depend on it.
                if (state.IsDirty(client)) *dirty = true;
                if (IsGroup(child)) Walk(child, real);
            }
        }
    };
    Walker{client, &dirty}.Walk(master, true);
    return dirty;
}

bool CSRendCtrl::IsWellCandidateForEditedLayer(const ZKNode* node) const {
    // A layer can be edited when it is a foreground layer and really visible, not just shown by
    // the user under a hidden group. The client is tested before it is used to read the state.
    return IsKind(node, ZKObjectLayerFore::_ClassQCastFlag()) &&
           GetNSClient() != kZKNullNSClientID && node->NState().IsRealvis(GetNSClient());
}

// Brings the cached node back in line with the ID, which is the lasting reference, since an edit
// of the tree can remove the node. A layer that is gone or no longer visible loses its role, and
// no other layer is chosen in its place.
void CSRendCtrl::CheckForCurrentEditedLayer() {
    if (fEditedID == kZKNullNodeID) {
        fEditedNode = nullptr;
        return;
    }
    ZKNode* node = GetTree() != nullptr ? GetTree()->GetNode(fEditedID) : nullptr;
    if (node == nullptr || !IsWellCandidateForEditedLayer(node)) {
        fEditedNode = nullptr;
        fEditedID = kZKNullNodeID;
        return;
    }
    fEditedNode = node;
}

bool CSRendCtrl::RecalcLayerVisibilityState() {
    if (GetDocument() == nullptr || GetDocument()->TreeHandler().GetNodeMasterLayer() == nullptr) {
        // With no master layer there is no visibility to compute, but an edited layer that no
        // longer exists must still be dropped.
        CheckForCurrentEditedLayer();
        return false;
    }
    const bool dirty = RecalcRealVisibility();
    // Has to follow the recalculation, because real visibility decides whether the edited layer
    // still qualifies.
    CheckForCurrentEditedLayer();
    if (dirty) {
        NeedsRefresh(kCBRendStateInPlace, true);
        if (fRendLayer != nullptr) fRendLayer->ShouldRecalcLayerVisibilityState(true);
    }
    return dirty;
}

// Returns true when the edited layer changed. A node that does not qualify does not clear the
// current layer: offering a hidden layer while a visible one is edited keeps the visible one,
// provided it still qualifies. With neither fit, no layer is edited.
bool CSRendCtrl::SetCurrentEditedLayer(ZKNode* node) {
    ZKNode* candidate = nullptr;
    if (IsWellCandidateForEditedLayer(node)) {
        candidate = node;
    } else if (fEditedID != kZKNullNodeID && GetTree() != nullptr) {
        ZKNode* current = GetTree()->GetNode(fEditedID);
        if (IsWellCandidateForEditedLayer(current)) candidate = current;
    }
    const ZKNodeID id = candidate != nullptr ? candidate->ID() : kZKNullNodeID;
    if (id == fEditedID) {
        // The same layer as before: the cached pointer is renewed, and nothing is marked dirty or
        // redrawn.
        fEditedNode = candidate;
        return false;
    }
    const ZKNSClientID client = GetNSClient();
    // Both the layer that loses the role and the one that gains it are marked dirty.
    if (fEditedID != kZKNullNodeID && GetTree() != nullptr) {
        if (ZKNode* previous = GetTree()->GetNode(fEditedID)) previous->NState().SetDirty(client);
    }
    if (candidate != nullptr) {
        candidate->NState().SetDirty(client);
        // Rows exist just for the children of opened groups, so closed groups above the new edited
        // layer are opened to give it a row. That adds rows, hence a refresh of the items and not
        // merely of the drawing.
        if (!candidate->NState().IsParentsOpened(client, ZKObjectLayer::_Class())) {
            candidate->NState().SetParentsOpened(client, ZKObjectLayer::_Class());
            NeedsRefresh(kCBRendStateItems, true);
        }
    }
    NeedsRefresh(kCBRendStateInPlace, false);
    fEditedID = id;
    fEditedNode = candidate;
    if (fRendLayer != nullptr) fRendLayer->ShouldRecalcLayerVisibilityState(true);
    return true;
}

void CSRendCtrl::OfferEditedLayer(ZKNode* node) {
    // A layer shown by the user but lying under a hidden group passes this test;
    // SetCurrentEditedLayer then refuses it by its real visibility.
    if (node != nullptr && GetNSClient() != kZKNullNSClientID &&
        node->NState().IsUservis(GetNSClient()))
        SetCurrentEditedLayer(node);
}

// --- Folding and showing -------------------------------------------------------------------------

void CSRendCtrl::DoToggleOpenLayerGroup(ZKNode* group) {
    if (group == nullptr || GetNSClient() == kZKNullNSClientID) return;
    const ZKNSClientID client = GetNSClient();
    const unsigned int alt = juce::ModifierKeys::altModifier;
    const unsigned int command = juce::ModifierKeys::commandModifier;
    // Alt with command reaches all layers below the group's parent, so the group, its siblings and
    // what they hold take the opposite of the group's present state. Alt alone toggles the group
    // and gives its new state to the layers below it. Otherwise the group toggles by itself.
    if (JCKeyIsModifiersExactAND(alt, command) && group->Parent() != nullptr) {
        const bool open = !group->NState().IsOpened(client);
        group->Parent()->NState().SetRChildrenOpened(client, open, kAllDepths,
                                                     ZKObjectLayer::_Class());
    } else if (ExactlyKeys(alt)) {
        const bool open = group->NState().ToggleOpened(client);
        group->NState().SetRChildrenOpened(client, open, kAllDepths, ZKObjectLayer::_Class());
    } else {
        group->NState().ToggleOpened(client);
    }
    // Kept until the next OnRendStateUpdateBounds, which hands it to the scale with the new map
    // bounds and then clears it.
    fRowsToggled = true;
    NeedsRefresh(kCBRendStateItems, true);
    RecalcLayerVisibilityState();
    if (GetDocument() != nullptr) GetDocument()->SetModified(1);
}

void CSRendCtrl::DoToggleShowLayer(ZKNode* node) {
    if (node == nullptr || GetNSClient() == kZKNullNSClientID) return;
    const ZKNSClientID client = GetNSClient();
    ZKNodeNState& state = node->NState();
    // With alt, showing a layer also shows its parents, so that it becomes really visible instead
    // of silent under a hidden group. Hiding it leaves the parents alone. Without alt, the flag of
    // this one node is toggled.
    if (ExactlyKeys(juce::ModifierKeys::altModifier)) {
        if (state.IsUservis(client)) {
            state.SetUservis(client, false);
        } else {
            state.SetUservis(client, true);
            state.SetParentsUservis(client, ZKObjectLayer::_Class());
        }
    } else {
        state.ToggleUservis(client);
    }
    NeedsRefresh(kCBRendStateAllBuffers, false);
    RecalcLayerVisibilityState();
    // Comes after the recalculation, since a layer can be edited only once its real visibility is
    // up to date. A layer that was just hidden is not offered.
    OfferEditedLayer(node);
    if (GetDocument() != nullptr) GetDocument()->SetModified(1);
}

bool CSRendCtrl::CanShowOneLayer(ZKNode* node) const {
    const ZKNode* master = fMasterLayerNode;
    if (master == nullptr || master->Sub() == nullptr) return false;
    // Null stands for the selection, which must then hold exactly one node; DoShowOneLayer relies
    // on this when it takes the first selected node without checking.
    if (node == nullptr) {
        const ZKTreeSel& selection = GetCurrentTreeSelForInspector();
        if (selection.Nodes().size() != 1) return false;
        node = selection.Nodes()[0];
    }
    return IsLayer(node);
}

void CSRendCtrl::DoShowOneLayer(ZKNode* node) {
    if (!CanShowOneLayer(node)) return;
    if (node == nullptr) node = GetCurrentTreeSelForInspector().Nodes()[0];
    const ZKNSClientID client = GetNSClient();
    // The order matters: all layers are hidden first, then those below the node, the node itself
    // and its parents are shown. For a group holding A and B, showing A leaves A and the group
    // shown and B hidden. The node needs its own call because setting its descendants does not
    // include it.
    fMasterLayerNode->NState().SetRChildrenUservis(client, false, kAllDepths,
                                                   ZKObjectLayer::_Class());
    node->NState().SetRChildrenUservis(client, true, kAllDepths, ZKObjectLayer::_Class());
    node->NState().SetUservis(client, true);
    node->NState().SetParentsUservis(client, ZKObjectLayer::_Class());
    RecalcLayerVisibilityState();
    OfferEditedLayer(node);
    NeedsRefresh(kCBRendStateAllBuffers, false);
    if (GetDocument() != nullptr) GetDocument()->SetModified(1);
}

bool CSRendCtrl::CanShowAllLayers() const {
    return fMasterLayerNode != nullptr && fMasterLayerNode->Sub() != nullptr;
}

void CSRendCtrl::DoShowAllLayers() {
    if (!CanShowAllLayers()) return;
    fMasterLayerNode->NState().SetRChildrenUservis(GetNSClient(), true, kAllDepths,
                                                   ZKObjectLayer::_Class());
    RecalcLayerVisibilityState();
    NeedsRefresh(kCBRendStateAllBuffers, false);
    if (GetDocument() != nullptr) GetDocument()->SetModified(1);
}

bool CSRendCtrl::CanHideAllLayers() const {
    return CanShowAllLayers();
}

void CSRendCtrl::DoHideAllLayers() {
    if (!CanHideAllLayers()) return;
    fMasterLayerNode->NState().SetRChildrenUservis(GetNSClient(), false, kAllDepths,
                                                   ZKObjectLayer::_Class());
    // With no layer really visible any more, the check inside this call also drops the current
    // edited layer.
    RecalcLayerVisibilityState();
    NeedsRefresh(kCBRendStateAllBuffers, false);
    if (GetDocument() != nullptr) GetDocument()->SetModified(1);
}

// --- Channels ------------------------------------------------------------------------------------

bool CSRendCtrl::CanSetBackLayersChanum() const {
    return GetDocument() != nullptr &&
           GetDocument()->TreeHandler().GetNodeMasterLayer() != nullptr && fPlayer != nullptr &&
           fPlayer->IsValidSoundFile();
}

void CSRendCtrl::DoSetBackLayersChanum(unsigned int channel) {
    // Channels run from 0 to the count inclusive: for a sound with two channels, 0, 1 and 2 are
    // taken and 3 is refused.
    if (!CanSetBackLayersChanum() || channel > GetChannelCount()) return;
    ZKNode* master = GetDocument()->TreeHandler().GetNodeMasterLayer();
    const ZKNSClientID client = GetNSClient();
    if (client == kZKNullNSClientID) return;
    for (ZKNode* node = master->Sub(); node != nullptr;) {
        ZKNodeNState& state = node->NState();
        // A foreground layer is stepped over together with what lies below it, so its channel is
        // never set here.
        if (IsKind(node, ZKObjectLayerFore::_ClassQCastFlag())) {
            node = node->NextAfterRChildren(master);
            continue;
        }
        if (state.HasChanum() && state.SetChanum(client, static_cast<unsigned char>(channel)))
            state.SetDirty(client);
        // Enters groups and steps past the other layers, staying below the master layer, until no
        // node is left.
        node = IsGroup(node) ? node->NextInRChildren(master) : node->NextAfterRChildren(master);
    }
    NeedsRefresh(kCBRendStateInPlace, true);
    // Needed although no visibility changed: it finds the nodes marked dirty above and passes the
    // change on to the score view.
    RecalcLayerVisibilityState();
    RefreshIfNeeded();
    GetDocument()->SetModified(1);
}

unsigned int CSRendCtrl::ChanumFromMenuID(int itemID) {
    // The first ID, and anything below it, means channel 0. Above it the distance counts, held to
    // 8: the first ID plus 3 gives channel 3, and plus 12 gives 8.
    if (itemID < kChanumFirstID + 1) return 0;
    return static_cast<unsigned int>(std::min(itemID - kChanumFirstID, 8));
}

bool CSRendCtrl::ApplyChanumMenuChoice(ZKNode* node, int itemID) {
    // An item ID of 0 is a dismissed menu. It has to be caught here, because ChanumFromMenuID
    // would turn it into channel 0.
    if (node == nullptr || !node->NState().HasChanum() || itemID == 0) return false;
    const unsigned int channel = ChanumFromMenuID(itemID);
    const ZKNSClientID client = GetNSClient();
    // Refuses a channel the sound does not have, and treats the channel already set as no change,
    // so the document is not marked modified for it.
    if (client == kZKNullNSClientID || channel > GetChannelCount() ||
        channel == node->NState().GetChanum(client))
        return false;
    node->NState().SetChanum(client, static_cast<unsigned char>(channel));
    node->NState().SetDirty(client);
    NeedsRefresh(kCBRendStateInPlace, true);
    RecalcLayerVisibilityState();
    if (GetDocument() != nullptr) GetDocument()->SetModified(2);
    return true;
}

void CSRendCtrl::RunContextualMenuForChanum(ZKNode* node) {
    if (node == nullptr || !node->NState().HasChanum()) return;
    juce::PopupMenu menu = CMenuBarHelpers::BuildSubMenuChanum(
        GetChannelCount(), node->NState().GetChanum(GetNSClient()));
    // The menu returns 0 when nothing was chosen, which ApplyChanumMenuChoice ignores.
    const int chosen = RunContextualMenu(menu);
    ApplyChanumMenuChoice(node, chosen);
}

// --- Selection -----------------------------------------------------------------------------------

bool CSRendCtrl::CanSelectAll() const {
    return !fItems.empty();
}

bool CSRendCtrl::CanSelectNone() const {
    return !fItems.empty();
}

void CSRendCtrl::DoSelectAll() {
    // Goes through the rows, so layers inside closed groups, which have no row, are not selected
    // by this loop.
    for (CBRendItem* item : fItems)
        item->GetNode()->NState().SetSelected(GetNSClient(), true, false);
    ImmediateRefresh(kCBRendStateInPlace, true);
}

void CSRendCtrl::DoSelectNone() {
    for (CBRendItem* item : fItems)
        item->GetNode()->NState().SetSelected(GetNSClient(), false, false);
    ImmediateRefresh(kCBRendStateInPlace, true);
}

// --- Commands ------------------------------------------------------------------------------------

bool CSRendCtrl::OnMenuUpdate(int commandID, juce::ApplicationCommandInfo& info) const {
    switch (commandID) {
        case kWKCmdID_EditSelectAll:
            info.setActive(CanSelectAll());
            return true;
        case kWKCmdID_EditSelectNone:
            info.setActive(CanSelectNone());
            return true;
        case kWKCmdID_ZiewShowOneLayer:
            info.setActive(CanShowOneLayer(nullptr));
            return true;
        case kWKCmdID_ZiewShowAllLayers:
            info.setActive(CanShowAllLayers());
            return true;
        case kWKCmdID_ZiewHideAllLayers:
            info.setActive(CanHideAllLayers());
            return true;
        case kWKCmdID_ZiewSetBackLayersChanum:
            info.setActive(CanSetBackLayersChanum());
            return true;
        default:
            break;
    }
    // The entries of the channel submenu have consecutive IDs, so they are tested as a range
    // rather than as cases.
    if (commandID >= kChanumFirstID && commandID <= kChanumLastID) {
        info.setActive(CanSetBackLayersChanum());
        return true;
    }
    // The base renderer is asked after the column's own commands, and the score view last.
    // OnMenuCommand keeps the same order, so that a command is carried out by the same part that
    // reported its state.
    if (CBRenderer::OnMenuUpdate(commandID, info)) return true;
    return fRendLayer != nullptr && fRendLayer->OnMenuUpdate(commandID, info);
}

bool CSRendCtrl::OnMenuCommand(const juce::ApplicationCommandTarget::InvocationInfo& info) {
    const int id = info.commandID;
    switch (id) {
        case kWKCmdID_EditSelectAll:
            DoSelectAll();
            return true;
        case kWKCmdID_EditSelectNone:
            DoSelectNone();
            return true;
        case kWKCmdID_ZiewShowOneLayer:
            DoShowOneLayer(nullptr);
            return true;
        case kWKCmdID_ZiewShowAllLayers:
            DoShowAllLayers();
            return true;
        case kWKCmdID_ZiewHideAllLayers:
            DoHideAllLayers();
            return true;
        // This is just the head of the channel submenu. The choice itself arrives as an ID in the
        // channel range below, so the command is taken and nothing is done.
        case kWKCmdID_ZiewSetBackLayersChanum:
            return true;
        default:
            break;
    }
    if (id >= kChanumFirstID && id <= kChanumLastID) {
        // The first ID stands for channel 0, so the distance from it is the channel;
        // DoSetBackLayersChanum refuses one beyond the count.
        DoSetBackLayersChanum(static_cast<unsigned int>(id - kChanumFirstID));
        return true;
    }
    if (CBRenderer::OnMenuCommand(info)) return true;
    return fRendLayer != nullptr && fRendLayer->OnMenuCommand(info);
}

juce::PopupMenu CSRendCtrl::BuildContextualMenu() {
    JCPopupMenu menu;
    menu.addSectionHeader(kStrMenu_Score.isNotEmpty() ? kStrMenu_Score : juce::String("Score"));
    // Leaves out a command that is not possible at the moment. The lambda after this one adds
    // without asking, for commands whose availability was settled by the test around them.
    const auto addIf = [&](int id) {
        if (CanMenuCommand(id)) menu.addItem(id, ZK2JCString(WKCommands::GetByID(id).MenuText()));
    };
    const auto addAlways = [&](int id) {
        menu.addItem(id, ZK2JCString(WKCommands::GetByID(id).MenuText()));
    };
    const auto addChanum = [&](bool ticked) {
        if (!CanMenuCommand(kWKCmdID_ZiewSetBackLayersChanum)) return;
        const unsigned int count = GetChannelCount();
        // Stands for no current channel. With a selection, it is replaced by the channel of the
        // first selected node that has one, even if other selected nodes differ.
        unsigned int current = 0xFFFFFFFFu;
        if (ticked && GetNSClient() != kZKNullNSClientID) {
            for (const ZKNode* node : GetCurrentTreeSelForInspector().Nodes()) {
                if (node != nullptr && node->NState().HasChanum()) {
                    current = node->NState().GetChanum(GetNSClient());
                    break;
                }
            }
        }
        menu.addWKSubMenu(WKCommands::GetByID(kWKCmdID_ZiewSetBackLayersChanum),
                          CMenuBarHelpers::BuildSubMenuChanum(count, current));
    };
    // The selection picks the menu: without one it offers showing all, hiding all, channels and
    // paste, and with one also the commands that act on the selected layers. The entries for new
    // layers come last in both.
    const bool anySelected = !GetCurrentTreeSelForInspector().Nodes().empty();
    const bool showOffered = CanMenuCommand(kWKCmdID_ZiewShowAllLayers);
    if (!anySelected) {
        if (showOffered) {
            menu.addSeparator();
            addAlways(kWKCmdID_ZiewShowAllLayers);
            addAlways(kWKCmdID_ZiewHideAllLayers);
            addChanum(false);
        }
        if (CanMenuCommand(kWKCmdID_EditPaste)) {
            menu.addSeparator();
            addAlways(kWKCmdID_EditPaste);
        }
    } else {
        if (showOffered) {
            menu.addSeparator();
            addIf(kWKCmdID_ZiewShowOneLayer);
            addAlways(kWKCmdID_ZiewShowAllLayers);
            addAlways(kWKCmdID_ZiewHideAllLayers);
            addChanum(true);
        }
        if (CanMenuCommand(kWKCmdID_EditCopy)) {
            menu.addSeparator();
            for (int id : {kWKCmdID_EditCut, kWKCmdID_EditCopy, kWKCmdID_EditPaste,
                           kWKCmdID_EditDuplicate, kWKCmdID_EditDelete})
                addIf(id);
        }
        if (CanMenuCommand(kWKCmdID_ScoreAmalgamateLayers)) {
            menu.addSeparator();
            addAlways(kWKCmdID_ScoreAmalgamateLayers);
        }
        if (CanMenuCommand(kWKCmdID_EditBringToFront)) {
            menu.addSeparator();
            addAlways(kWKCmdID_EditBringToFront);
            addIf(kWKCmdID_EditSendToBack);
        }
    }
    if (CanMenuCommand(kWKCmdID_ScoreNewLayerSymbol)) {
        menu.addSeparator();
        for (int id : {kWKCmdID_ScoreNewLayerSymbol, kWKCmdID_ScoreNewLayerMarker,
                       kWKCmdID_ScoreNewLayerBack, kWKCmdID_ScoreNewLayerGroup})
            addIf(id);
    }
    // A header alone is no menu.
    if (menu.getNumItems() <= 1) return juce::PopupMenu();
    return menu;
}

// --- Hit tests -----------------------------------------------------------------------------------

bool CSRendCtrl::GetCurrentSelMapPos(ZGPoint* position) const {
    const ZKTreeSel& selection = GetCurrentTreeSelForInspector();
    // Answers for the first selected node alone, and leaves the position untouched when nothing is
    // selected.
    if (selection.Nodes().empty() || position == nullptr) return false;
    *position = fItems.GetItemCenterByNode(selection.Nodes()[0]);
    return true;
}

CBRendItem* CSRendCtrl::FindItemAtMapPos(const ZGPoint& position) const {
    return fItems.FindItemAtMapPos(position);
}

ZKNode* CSRendCtrl::FindNodeAtMapPos(const ZGPoint& position) const {
    const CBRendItem* item = FindItemAtMapPos(position);
    return item != nullptr ? item->GetNode() : nullptr;
}

// --- Mouse ---------------------------------------------------------------------------------------

void CSRendCtrl::OnMouseEvent(const CBMouseEvent& event, bool activating) {
    const juce::ModifierKeys& mods = event.mods;
    const bool down = event.mouseState == kJCMouseDown;
    // A popup click can be made with the left button, as a control-click on macOS is, so it must
    // not count as a press as well.
    const bool press = down && mods.isLeftButtonDown() && !mods.isPopupMenu();
    const bool popup = down && mods.isPopupMenu();
    const bool drag = event.mouseState == kJCMouseDrag && mods.isLeftButtonDown();
    const bool dbl = event.mouseState == kJCMouseDoubleClick;
    const unsigned int shift = juce::ModifierKeys::shiftModifier;
    const unsigned int command = juce::ModifierKeys::commandModifier;
    const ZKNSClientID client = GetNSClient();

    ZKNode* node = nullptr;
    bool looked = false;
    // Trackers get the first chance at a click. With exactly shift or command held, a press starts
    // a selector instead of the row's own tracker, so the fold and eye pictures do not react to
    // it.
    if ((press || popup) && CanRunRendTracker()) {
        CBRendItem* item = FindItemAtMapPos(event.mapPoint);
        node = item != nullptr ? item->GetNode() : nullptr;
        looked = true;
        if (item != nullptr && node != nullptr) {
            CBRendTracker* tracker = nullptr;
            if (press && (JCKeyIsModifiersExactOR(shift, shift) ||
                          JCKeyIsModifiersExactOR(command, command)))
                tracker = new CBRendTrackerSelector(this, 1, node);
            else
                tracker = item->AttemptTrack(event);
            if (tracker != nullptr) AttachRendTracker(tracker);
        }
    }
    // While a tracker runs, it has taken the press, and the selection below is left alone.
    if (!IsRendTrackerRunning() && (press || popup || drag || dbl) && client != kZKNullNSClientID) {
        // A drag starts from the row pressed, wherever its first motion lands.
        if (!looked) node = FindNodeAtMapPos(event.mapPressPoint);
        // Away from the rows, a popup click or a plain press clears the selection. A press with a
        // modifier, or one that arrives with activating set, keeps it.
        if (node == nullptr) {
            if (popup ||
                (press && (mods.getRawFlags() & kJCModifierKeysMask) == 0 && !activating)) {
                if (GetTree() != nullptr) GetTree()->NState().DeselectAll(client);
                NeedsRefresh(kCBRendStateInPlace, true);
                RecalcLayerVisibilityState();
            }
        } else if (dbl) {
            if ((mods.getRawFlags() & kJCModifierKeysMask) == 0 && HasWindow())
                CRubrics::sShared.SetVisible(CRubrics::kInspector, true);
        } else if (press || popup) {
            if (JCKeyIsModifiersExactOR(shift, shift) ||
                JCKeyIsModifiersExactOR(command, command)) {
                node->NState().ToggleSelected(client, false);
                NeedsRefresh(kCBRendStateInPlace, true);
                RecalcLayerVisibilityState();
            } else if (node->NState().IsSelected(client)) {
                // The other selected rows stay selected, so that a drag from here can take them
                // all along. Just the press point is noted, for the drag test below.
                fLastPress = event.ctxPoint;
                OfferEditedLayer(node);
            } else {
                if (GetTree() != nullptr) GetTree()->NState().DeselectAll(client);
                // A plain click on an unselected row makes it the whole selection, including for a
                // popup click, so the menu that follows acts on the row under the pointer.
                node->NState().SetSelected(client, true, false);
                fLastPress = event.ctxPoint;
                NeedsRefresh(kCBRendStateInPlace, true);
                RecalcLayerVisibilityState();
                OfferEditedLayer(node);
            }
        } else if (drag && node->NState().IsSelected(client)) {
            // Moving 4 along either axis is enough: an offset of (4, 0) starts the drag, while (3,
            // 3) does not, although its straight distance is about 4.2.
            if (std::fabs(event.ctxPoint.x - fLastPress.x) >= kDragDistance ||
                std::fabs(event.ctxPoint.y - fLastPress.y) >= kDragDistance) {
                RefreshIfNeeded();
                if (IsSelectionValid())
                    StartDragging(event, GetCurrentTreeSelForInspector(), nullptr);
            }
        }
        RefreshIfNeeded();
    }
    if (popup && CanRunContextualMenu()) {
        // Looked up again, because the refresh above may have rebuilt the rows and freed the item
        // found earlier. The row is asked before the column's menu is built, since its channel
        // selector has a menu of its own.
        CBRendItem* item = FindItemAtMapPos(event.mapPoint);
        if (item != nullptr && item->GetNode() != nullptr && item->AttemptPopup(event)) return;
        juce::PopupMenu menu = BuildContextualMenu();
        const int chosen = RunContextualMenu(menu);
        if (chosen != 0) DoMenuCommand(chosen);
    }
}

void CSRendCtrl::ListenToTracker(unsigned int message, ZKNode* node) {
    if (message == kMessageShow)
        DoToggleShowLayer(node);
    else if (message == kMessageFold)
        DoToggleOpenLayerGroup(node);
}

// --- Drop targets --------------------------------------------------------------------------------

bool CSRendCtrl::DoDraggingFindNodeAtPoint(const ZKTreeSel&, const ZGPoint& point, ZKNode** node,
                                           ZKLinkMode* linkMode) {
    if (node == nullptr || linkMode == nullptr) return false;
    // Rows are tried from top to bottom and the first match wins. For a closed row from -60 to
    // -30, a point at -32 is near the upper edge and means after, -58 is near the lower edge and
    // means before, and -45 means into the row. The bands reach 4 units past the edges, so at a
    // shared edge the upper row is asked first.
    for (const CBRendItem* item : fItems) {
        const ZGRect& r = item->GetBounds();
        if (point.x < 0.0 || point.x > kRowsRight) continue;
        if (r.y1 - 4.0 <= point.y && point.y <= r.y1 + 4.0) {
            *node = item->GetNode();
            *linkMode = kLinkAfter;
            return true;
        }
        const ZKNode* n = item->GetNode();
        // Under an opened group come its own children, so its lower edge does not stand for the
        // place before the group. A point just inside that edge means into the group, and one just
        // under it falls to the first child's row.
        const bool openedGroup =
            IsGroup(n) && n->Sub() != nullptr && n->NState().IsOpened(GetNSClient());
        if (!openedGroup && r.y0 - 4.0 <= point.y && point.y <= r.y0 + 4.0) {
            *node = item->GetNode();
            *linkMode = kLinkBefore;
            return true;
        }
        if (Contains(r, point)) {
            *node = item->GetNode();
            *linkMode = kLinkLastChild;
            return true;
        }
    }
    *node = fMasterLayerNode;
    *linkMode = kLinkFirstChild;
    // When no row matches, the target is the first child of the master layer, the bottom place in
    // the column since rows are listed last first. Without a master layer there is no target.
    return fMasterLayerNode != nullptr;
}

ZGRect CSRendCtrl::DoDraggingHiliteNode(const ZGContext& context, ZKNode* node,
                                        ZKLinkMode linkMode) {
    // The master layer has no row, so a drop aimed at it gets no mark and an empty area.
    const CBRendItem* item = fItems.FindItemByNode(node);
    return item != nullptr ? item->HiliteItem(context, linkMode) : kZGNullRect;
}

// --- Refresh states ------------------------------------------------------------------------------

void CSRendCtrl::RebuildItems(ZKNode* node, unsigned int depth) {
    const unsigned int count = GetChannelCount();
    // Last child first: the newest layer shows at the top.
    ZKNodeArray children;
    node->GrabChildren(&children);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        ZKNode* child = *it;
        if (!IsLayer(child)) continue;
        if (IsGroup(child)) {
            fItems.push_back(new CSRendItemGroup(this, depth, child, GetNSClient()));
            // The children follow their group directly in the list, one level deeper, so the items
            // are in the order they show from top to bottom, which the layout and hit tests rely
            // on. A closed group adds no rows but its own.
            if (child->NState().IsOpened(GetNSClient())) RebuildItems(child, depth + 1);
        } else {
            fItems.push_back(new CSRendItemLayer(this, depth, child, GetNSClient(), count));
        }
    }
}

void CSRendCtrl::OnRendStateUpdateItems() {
    // The node is fetched anew at each rebuild, and the show and hide commands then work with this
    // pointer.
    fMasterLayerNode =
        GetDocument() != nullptr ? GetDocument()->TreeHandler().GetNodeMasterLayer() : nullptr;
    // Comes before the edited layer is checked, which needs current real visibility, and before
    // the rows are made.
    if (fMasterLayerNode != nullptr) RecalcRealVisibility();
    CheckForCurrentEditedLayer();
    ClearItems();
    if (fMasterLayerNode != nullptr && GetNSClient() != kZKNullNSClientID)
        RebuildItems(fMasterLayerNode, 0);
    // Laid out again whatever the width: the rows are new.
    fLastWidth = -1.0;
}

void CSRendCtrl::OnRendStateUpdateBounds(bool boundsOnly) {
    const double width = std::max(kMinWidth, GetScale().GetCurrentCtxSize().width);
    // With the same rows, their places depend on the width alone, so an unchanged width needs no
    // work. OnRendStateUpdateItems sets the last width to -1, which no real width equals, to get
    // past this test.
    if (boundsOnly && width == fLastWidth) return;
    double p = 1.0;
    for (CBRendItem* item : fItems) {
        p += kRowHeight;
        // The rows stack downward from 1 unit below 0. With height H the first goes from -(1 + H)
        // to -1 and the second from -(1 + 2H) to -(1 + H), so neighbours share an edge.
        item->UpdateBounds({0.0, -p, width, kRowHeight - p});
    }
    // The map reaches kFreeSpaceBelow past the last row, which leaves an empty area to click or
    // drop on.
    GetScale().SetGlobalMapBounds({0.0, -(p + kFreeSpaceBelow), width, 0.0}, fRowsToggled);
    fLastWidth = width;
    fRowsToggled = false;
}

void CSRendCtrl::OnRendStateRedrawItems(const ZGContext& context, const ZGRect& dirty, unsigned int,
                                        unsigned int) {
    const CBRendScale& scale = GetScale();
    const ZGRect& map = scale.GetCurrentMapBounds();
    const ZGRect& ctx = scale.GetCurrentCtxBounds();
    const ZGPoint& zoom = scale.GetCurrentZoomRatio();
    // Written as a negated comparison so that a zoom that is not a number is refused as well,
    // before anything is divided by it.
    if (!(zoom.x > 0.0) || !(zoom.y > 0.0)) return;
    // Converts the dirty area from context to map units: the offset from the visible area's
    // corner, divided by the zoom, is added to the map's corner. With a map corner at 10, a
    // context corner at 0 and a zoom of 2, a dirty x of 40 becomes 10 + 40 / 2 = 30.
    const ZGRect dirtyMap{
        map.x0 + (dirty.x0 - ctx.x0) / zoom.x, map.y0 + (dirty.y0 - ctx.y0) / zoom.y,
        map.x0 + (dirty.x1 - ctx.x0) / zoom.x, map.y0 + (dirty.y1 - ctx.y0) / zoom.y};
    // No buffer keeps a background for the rows: the column lays its own.
    context.ClearPixelsRect(GetBackgroundColor(), dirty);
    ZGContext drawing = GetMapDrawingContext(context);
    ZKStringArray names;
    ZGPointArray positions;
    for (const CBRendItem* item : fItems) {
        if (!Overlaps(item->GetBounds(), dirtyMap)) continue;
        ZKString name;
        ZGPoint position;
        item->DrawItem(drawing, &name, &position);
        // Name and position are added together or not at all, so the two arrays stay the same
        // length and the same index means the same row.
        if (name.IsEmpty()) continue;
        names.push_back(name);
        positions.push_back(position);
    }
    if (names.empty()) return;
    drawing.pen = ZGPen();
    drawing.brush = ZGBrush();
    drawing.brush.SetStyleSolid(kColorItemText);
    // The names of all drawn rows go out in one call, after the backgrounds and pictures, so a
    // later row's background cannot cover them.
    drawing.DrawStrings(names, ItemFont(), positions, kZGAffineTransformIdentity,
                        kZGTextAlignmentLeft);
}

ZGRect CSRendCtrl::GetCurrentItemsDirtyCtxRect(const ZGRect& rect) const {
    const CBRendScale& scale = GetScale();
    const ZGRect& map = scale.GetCurrentMapBounds();
    const ZGRect& ctx = scale.GetCurrentCtxBounds();
    const ZGPoint& zoom = scale.GetCurrentZoomRatio();
    if (!(zoom.x > 0.0) || !(zoom.y > 0.0)) return kZGNullRect;
    const ZGRect clip{map.x0 + (rect.x0 - ctx.x0) / zoom.x, map.y0 + (rect.y0 - ctx.y0) / zoom.y,
                      map.x0 + (rect.x1 - ctx.x0) / zoom.x, map.y0 + (rect.y1 - ctx.y0) / zoom.y};
    ZGRect dirty;
    // The search runs in map units within the converted rectangle, and its result goes back to
    // context units. With nothing dirty there, the null rectangle is returned.
    if (!fItems.GetCurrentItemsDirtyMapRect(&dirty, clip)) return kZGNullRect;
    return scale.MapToCtxRect(dirty);
}

int CSRendCtrl::ApplyTreeActionPostTreatment(int commandID, const ZKTreeSel& selection) const {
    // Objects in the selection after a paste or a drop get the column's default map bounds; other
    // commands leave bounds as they are.
    if (commandID != kWKCmdID_EditPaste && commandID != kWKCmdID_SmartDragAndDrop) return 0;
    for (ZKNode* node : selection.Nodes()) {
        if (node != nullptr) ZKObjectShape::SetMapBounds(node->Object(), kDefaultMapBounds);
    }
    return 0;
}
