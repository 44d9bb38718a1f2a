/*
 * Shows the folders of a library as rows and the children of opened folders as a wrapped grid of
 * cells, and handles their selection, folding, size, dragging and saved view settings. Actions
 * change the nodes' state for this view's client, or the size step, and then ask for a refresh. A
 * rebuild makes fItems from the tree, the layout gives the items their bounds, and the redraw
 * draws those that meet the dirty area, in that order. In fItems a folder is directly followed by
 * its cells, which the layout relies on. Finished cell faces are kept as pictures and copied in
 * later drawings.
 */
#include "views/library/CLRenderer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "app/CAppResources.h"
#include "app/rubrics/CRubrics.h"
#include "engine/commands/WKCommands.h"
#include "engine/documents/WKDocument.h"
#include "graphics/drawing/ZGContext.h"
#include "graphics/images/ZGBitmap.h"
#include "graphics/low/ZGNativePort.h"
#include "graphics/text/ZGFont.h"
#include "kernel/text/ZKStringArray.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValueArray.h"
#include "kernel/values/ZKValueHelpers.h"
#include "objects/folders/ZKObjectFolderShape.h"
#include "objects/plugin/ZKObject.h"
#include "objects/shapes/ZKObjectShape.h"
#include "objects/shapes/ZTObjectShapeArray.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNode.h"
#include "tree/nodes/ZKNodeArray.h"
#include "tree/selections/ZKTreeSel.h"
#include "tree/states/ZKNStateProperties.h"
#include "tree/states/ZKSearchObjectsParam.h"
#include "tree/states/ZKTreeNState.h"
#include "views/base/CBRendTracker.h"
#include "views/dialogs/CBPanelFindSymbols.h"
#include "views/library/CLRendItem.h"
#include "widgets/conversions/JCConversions.h"
#include "widgets/dialogs/JCDialogs.h"

namespace {

// These names are stored in the saved settings: a changed name leaves the earlier value unread and
// the default takes its place.
const char* const kKeyScroll = "Scroll";
const char* const kKeyZoom = "Zoom";
const char* const kKeyNStates = "NStates";

// The height of a folder row, the left margin of the cells and the room left under the list.
constexpr int kFolderRowHeight = 28;
// Also part of the column count and of the map's width, so that the grid and its scroll range
// agree.
constexpr int kCellsLeft = 20;
constexpr int kListBottomMargin = 56;
// Folder rows are laid out this wide whatever the view's width. CLRendItem.cpp draws their lines
// with a constant of its own of the same value.
constexpr double kRowRight = 4000.0;
// How far the pointer goes from the press before the selection is dragged.
constexpr double kDragThreshold = 4.0;
// How close to an edge a drop counts as before or after the item.
constexpr double kDropEdge = 4.0;

// These three tables are indexed by the dimension less 1. A label height of 0 goes with the steps
// at which CLRendItemShape makes no label, and the drop offsets are half the gaps.
constexpr int kGaps[kCLContentDimMax] = {4, 4, 4, 4, 8, 8, 8, 8, 10, 10, 10, 10};
constexpr int kLabels[kCLContentDimMax] = {0, 0, 18, 18, 24, 24, 24, 24, 24, 24, 24, 24};
constexpr int kDropOffsets[kCLContentDimMax] = {2, 2, 2, 2, 4, 4, 4, 4, 5, 5, 5, 5};

// Keeps the dimension less 1 a valid index into the tables above.
int ClampDimension(int dimension) {
    return std::clamp(dimension, kCLContentDimMin, kCLContentDimMax);
}

// JUCE's raw flags also hold the mouse buttons. Without the mask, shift with the left button down
// would not equal shift alone.
unsigned int KeyModifiers(const juce::ModifierKeys& mods) {
    return static_cast<unsigned int>(mods.getRawFlags()) & kJCModifierKeysMask;
}

// Exactly shift, or exactly command (Ctrl here): the keys that toggle one item.
bool IsToggleKeys(const juce::ModifierKeys& mods) {
    const unsigned int keys = KeyModifiers(mods);
    return keys == static_cast<unsigned int>(juce::ModifierKeys::shiftModifier) ||
           keys == static_cast<unsigned int>(juce::ModifierKeys::commandModifier);
}

// Exactly alt, or exactly alt and command: the keys that fold every folder at once.
bool IsFoldAllKeys(const juce::ModifierKeys& mods) {
    const unsigned int keys = KeyModifiers(mods);
    const auto alt = static_cast<unsigned int>(juce::ModifierKeys::altModifier);
    const auto command = static_cast<unsigned int>(juce::ModifierKeys::commandModifier);
    return keys == alt || keys == (alt | command);
}

// Rectangles that only touch do not overlap, so an item that ends where the dirty area begins is
// not drawn.
bool Overlaps(const ZGRect& a, const ZGRect& b) {
    return std::min(a.x1, b.x1) - std::max(a.x0, b.x0) > 0.0 &&
           std::min(a.y1, b.y1) - std::max(a.y0, b.y0) > 0.0;
}

// Whether v lies on a pixel boundary, give or take the rounding of the transforms.
bool CLIsOnWholePixel(double v) {
    return std::isfinite(v) && std::fabs(v - std::round(v)) < 1e-6;
}

}  // namespace

// Each step is a quarter larger than the one before, rounded to whole units: step 1 gives 32, and
// step 4 gives 62.5, which becomes 63. A dimension out of range gets the sizes of the nearest end.
CLContentSizes CLGetContentSizes(int contentDimension) {
    const int d = ClampDimension(contentDimension);
    const int thumbnail = static_cast<int>(std::floor(32.0 * std::pow(1.25, d - 1) + 0.5));
    return {thumbnail, kGaps[d - 1], kLabels[d - 1], kDropOffsets[d - 1]};
}

// These fonts live as long as the program, and their addresses identify them: the cell pictures'
// key and the label kept by CLRendItemShape compare fonts by pointer.
const ZGFont& CLRenderer::kItemFontFolder() {
    static const ZGFont font("Arial", 12.0, 0);
    return font;
}

const ZGFont& CLRenderer::kItemFontShape() {
    static const ZGFont font("Arial", 12.0, 0);
    return font;
}

const ZGFont& CLRenderer::kItemFontShapeL() {
    static const ZGFont font("Arial", 11.0, 0);
    return font;
}

CLRenderer::CLRenderer(WKDocument* document, CBWindow* window)
    : CBRenderer(document, window, kCBRendDirtyTracking | kCBScaleKeepCenterY | kCBScaleAnchorTop,
                 0) {
    SetBackgroundColor(kColorBackground);
}

CLRenderer::~CLRenderer() {
    DeleteItems();
}

// The list owns its items through plain pointers. It is emptied at once so that no later search
// meets a deleted one.
void CLRenderer::DeleteItems() {
    for (CBRendItem* item : fItems) delete item;
    fItems.clear();
}

// Both the stored key and the lookup key hash their text as a string_view, so a picture can be
// found without copying the label. The places are hashed by their bits.
template <class Text>
size_t CLRenderer::CellFaceHash::operator()(const CellFaceKeyOf<Text>& k) const {
    size_t h = std::hash<std::string_view>()(std::string_view(k.label));
    const auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    mix(static_cast<size_t>(k.selected));
    mix(std::hash<const ZGFont*>()(k.font));
    for (const double v : k.place) mix(std::hash<uint64_t>()(std::bit_cast<uint64_t>(v)));
    return h;
}

void CLRenderer::DrawShapeCellFills(const ZGContext& context, const ZGRect& r, bool selected) {
    // The border as the cell filled in its colour over the cell filled white: two fills cost a
    // fraction of one stroke of the rounded outline.
    const double border = selected ? 2.0 : 1.0;
    // No pen, so that neither fill adds a stroke. A selected cell from 20 to 83 is white, or
    // rather in its selected colour, from 22 to 81, and the ring left around that is the border.
    ZGContext cell(context);
    cell.pen = ZGPen();
    cell.brush.SetStyleSolid(kColorShapeBorder);
    cell.DrawRoundedRect(r, 0.1);
    cell.brush.SetStyleSolid(selected ? kColorShapeSelected : kColorShapeNormal);
    cell.DrawRoundedRect({r.x0 + border, r.y0 + border, r.x1 - border, r.y1 - border}, 0.1);
}

// Draws the face of a cell, from a kept picture when the cell lies on whole pixels and by plain
// fills otherwise. The picture is made at first need, then written straight into the port's memory
// or drawn as an image. Returns true only if the label is already in what was drawn; on false the
// caller still has to draw it as text.
bool CLRenderer::DrawShapeCellFace(const ZGContext& context, const ZGRect& r, bool selected,
                                   const ZKString& label, const ZGPoint& labelPos,
                                   const ZGFont* font) {
    const ZGAffineTransform& t = context.transform;
    const ZGNativePortPixels pixels = ZGNativePortGetPixels(context.port);
    // Pixels to one unit of the port. A context without width gives 0, which fails the test below
    // and leads to the plain fills.
    const double pixelScale = context.width > 0.0 ? pixels.width / context.width : 0.0;
    // The cell in the port's units.
    const double x0 = t.a * r.x0 + t.tx;
    const double x1 = t.a * r.x1 + t.tx;
    const double y0 = t.d * r.y0 + t.ty;
    const double y1 = t.d * r.y1 + t.ty;
    // A picture copied gives the pixels of the fills only when the cell's corners fall on whole
    // pixels, nothing turns or shears it, and nothing changes its colours.
    const bool onPixels = t.b == 0.0 && t.c == 0.0 && pixelScale > 0.0 && context.alpha == 1.0 &&
                          context.colorFactor == 1.0 &&
                          (context.flags & kZGContextFlagAntialias) != 0 && x0 != x1 && y0 != y1 &&
                          CLIsOnWholePixel(x0 * pixelScale) && CLIsOnWholePixel(x1 * pixelScale) &&
                          CLIsOnWholePixel(y0 * pixelScale) && CLIsOnWholePixel(y1 * pixelScale);
    if (!onPixels) {
        DrawShapeCellFills(context, r, selected);
        return false;
    }
    // The transform may flip an axis, so the lower corner is sought and not assumed.
    const double left = std::min(x0, x1);
    const double bottom = std::min(y0, y1);
    const double width = std::fabs(x1 - x0);
    const double height = std::fabs(y1 - y0);
    // A picture is good for one cell size, scale and set of flags. When any of these differs, for
    // instance after a change of the thumbnail step, none of the kept pictures fits and all are
    // dropped.
    const CellFaceGeometry geometry{r.Width(), r.Height(), t.a, t.d, pixelScale, context.flags};
    if (!(geometry == fCellFaceGeometry)) {
        fCellFaces.clear();
        fCellFaceBytes = 0;
        fCellFaceGeometry = geometry;
    }
    // Four bytes to a pixel: a cell of 63 by 81 at two pixels to the unit is 126 by 162 pixels, or
    // 81648 bytes.
    const auto pixelWidth = static_cast<uint32_t>(std::lround(width * pixelScale));
    const auto pixelHeight = static_cast<uint32_t>(std::lround(height * pixelScale));
    const size_t pictureBytes = size_t{4} * pixelWidth * pixelHeight;
    // The key: the selection, then with a label its font, its place in the cell and its text.
    const bool withLabel = font != nullptr && !label.IsEmpty();
    // Only views the caller's text. The label is copied into a key of its own when a new picture
    // is stored.
    CellFaceLookup lookup;
    lookup.selected = selected;
    if (withLabel) {
        lookup.font = font;
        // The place is relative to the cell, not the map, so that cells with the same name share a
        // picture wherever they stand and scrolling does not make new ones.
        lookup.place = {font->GetSize(), labelPos.x - r.x0, labelPos.y - r.y0};
        lookup.label = std::string_view(label.str());
    }
    // Only labelled pictures are held to the budget. Without a label there are at most two keys
    // for one geometry, selected or not.
    auto found = fCellFaces.find(lookup);
    if (found == fCellFaces.end() && withLabel &&
        fCellFaceBytes + pictureBytes > kCellPictureBudget) {
        // Renamed or scrolled away: what this drawing has not used makes room.
        for (auto it = fCellFaces.begin(); it != fCellFaces.end();) {
            // A picture used in the current drawing stays, as OnRendStateRedrawItems raises the
            // count once for each drawing. The erase returns the next entry, so the loop must not
            // advance by itself after it.
            if (it->second.usedIn == fDrawingCount) {
                ++it;
                continue;
            }
            fCellFaceBytes -= it->second.bytes;
            it = fCellFaces.erase(it);
        }
        // The call below passes no label and so cannot enter this block again. Its result is
        // ignored: the label is not in the face, whichever way that was drawn.
        if (fCellFaceBytes + pictureBytes > kCellPictureBudget) {
            // Over the budget the labels are drawn as text over the plain faces.
            DrawShapeCellFace(context, r, selected);
            return false;
        }
    }
    if (found == fCellFaces.end()) {
        // The same fills and text at the same place within whole pixels, over the background
        // the view clears under its cells: opaque, so the copy replaces what it covers.
        const ZGBitmap bitmap(pixelWidth, pixelHeight, kZGBitmapOptionZeroFill);
        ZGContext drawing = bitmap.GetContextOfBitmap();
        drawing.ClearPixels(kColorBackground);
        drawing.flags = context.flags;
        // Moves the cell's lower left corner to the picture's origin. With a positive scale, t.a *
        // r.x0 + t.tx is left, so r.x0 lands on 0 and r.x1 on pixelWidth.
        drawing.transform = {t.a * pixelScale,
                             0.0,
                             0.0,
                             t.d * pixelScale,
                             (t.tx - left) * pixelScale,
                             (t.ty - bottom) * pixelScale};
        DrawShapeCellFills(drawing, r, selected);
        // Goes through the same function as the labels drawn as text, so a name looks alike in a
        // picture and outside one.
        if (withLabel) {
            ZKStringArray labels;
            labels.push_back(label);
            ZGPointArray points;
            points.push_back(labelPos);
            DrawCellLabels(drawing, labels, points, *font);
        }
        const uint8_t* drawn = ZGNativePortGetPixels(drawing.port).data;
        // Without pixels in memory there is nothing to keep: the cell is filled directly and
        // nothing enters the cache.
        if (drawn == nullptr || bitmap.GetPixels() == nullptr) {
            DrawShapeCellFills(context, r, selected);
            return false;
        }
        // What has been drawn must have reached the memory before the rows are read from it.
        ZGNativePortFlush(drawing.port);
        CellPicture made;
        made.width = pixelWidth;
        made.height = pixelHeight;
        made.bytes = pictureBytes;
        const size_t rowBytes = size_t{4} * pixelWidth;
        // The rows are kept packed, without the padding that a bitmap's rows may have, and are
        // therefore copied one at a time.
        made.rows.resize(rowBytes * pixelHeight);
        for (uint32_t row = 0; row < pixelHeight; ++row)
            std::memcpy(made.rows.data() + row * rowBytes, bitmap.PixelAddress(0, row), rowBytes);
        ++fCellFacePictures;
        // This sum must follow every picture added or erased, as the budget is tested against it
        // alone.
        fCellFaceBytes += pictureBytes;
        CellFaceKey key{lookup.selected, lookup.font, lookup.place, std::string(lookup.label)};
        found = fCellFaces.emplace(std::move(key), std::move(made)).first;
    }
    CellPicture& cell = found->second;
    // Protects the picture from being dropped for another cell of the same drawing.
    cell.usedIn = fDrawingCount;
    // Where the port keeps its pixels in memory and nothing clips the drawing, the rows go
    // straight there: the same pixels as the copy below, without its state and pattern set up
    // for every cell.
    const double top = bottom + height;
    // Rows in memory count from the top while the port's y grows upwards. In a port 600 pixels
    // high at two pixels to the unit, a cell whose top is at 290 starts at row 20.
    const double firstRow = std::round(static_cast<double>(pixels.height) - top * pixelScale);
    const double firstColumn = std::round(left * pixelScale);
    // The copy of rows knows no clipping, so the whole cell must lie inside the port. One that is
    // partly scrolled out takes the image path below.
    if (pixels.data != nullptr && pixels.bitsPerPixel == 32 && !context.HasClip() &&
        firstRow >= 0.0 && firstColumn >= 0.0 &&
        firstRow + cell.height <= static_cast<double>(pixels.height) &&
        firstColumn + cell.width <= static_cast<double>(pixels.width)) {
        // Earlier drawing still pending has to be in memory before the rows go over it, and the
        // port is told afterwards that its pixels were changed from outside.
        ZGNativePortFlush(context.port);
        const size_t rowBytes = size_t{4} * cell.width;
        const auto row0 = static_cast<size_t>(firstRow);
        const size_t offset = size_t{4} * static_cast<size_t>(firstColumn);
        for (uint32_t row = 0; row < cell.height; ++row)
            std::memcpy(pixels.data + (row0 + row) * pixels.bytesPerRow + offset,
                        cell.rows.data() + row * rowBytes, rowBytes);
        ZGNativePortMarkDirty(context.port);
        ++fCellFaceDirectCopies;
        return withLabel;
    }
    // The image is made the first time this path needs it and stays with the picture, since cells
    // written straight to memory do without it.
    if (cell.picture.IsEmpty()) {
        const ZGBitmap bitmap(cell.width, cell.height, kZGBitmapOptionZeroFill);
        if (bitmap.GetPixels() != nullptr) {
            const size_t rowBytes = size_t{4} * cell.width;
            for (uint32_t row = 0; row < cell.height; ++row)
                std::memcpy(bitmap.PixelAddress(0, row), cell.rows.data() + row * rowBytes,
                            rowBytes);
            ZGNativePortMarkDirty(bitmap.GetPort());
            cell.picture = ZGImage(bitmap);
        }
        if (cell.picture.IsEmpty()) {
            // The view cleared under the cell: the fills alone show the same face.
            DrawShapeCellFills(context, r, selected);
            return false;
        }
    }
    ZGContext copy(context);
    // The corners computed above are already in the port's units; the map transform would be
    // applied twice.
    copy.transform = kZGAffineTransformIdentity;
    copy.DrawImage(cell.picture, ZGRect{left, bottom, left + width, bottom + height}, false,
                   kZGImageQualityDefault);
    return withLabel;
}

void CLRenderer::DrawCellLabels(const ZGContext& context, const ZKStringArray& labels,
                                const ZGPointArray& points, const ZGFont& font) {
    ZGContext text(context);
    text.pen = ZGPen();
    text.brush = ZGBrush();
    text.brush.SetStyleSolid(kColorItemText);
    text.DrawStrings(labels, font, points, kZGAffineTransformIdentity, kZGTextAlignmentCenter);
}

// The first node of the tree is the root, whose children are the folders. Null without a tree or
// without nodes, which callers have to check.
ZKNode* CLRenderer::GetRoot() const {
    ZKTree* tree = GetTree();
    if (tree == nullptr || tree->Nodes().empty()) return nullptr;
    return tree->Nodes()[0];
}

bool CLRenderer::RootHasChildren() const {
    const ZKNode* root = GetRoot();
    return root != nullptr && root->Sub() != nullptr;
}

// Looks only at nodes that have an item, so a selected child of a closed folder does not count.
bool CLRenderer::HasSelection() const {
    const ZKNSClientID client = GetNSClient();
    for (const CBRendItem* item : fItems)
        if (item->GetNode() != nullptr && item->GetNode()->NState().IsSelected(client)) return true;
    return false;
}

// Restores the scroll origin, the size step and which folders are open. A missing or unsuitable
// zoom gives the default step, and a folder without an entry is closed. The items are rebuilt at
// the end, as the opened folders decide which cells exist.
void CLRenderer::ApplyUserSettingsToRenderer(const ZKDictionary& settings) {
    if (settings.ContainsKey(kKeyScroll)) {
        ZGPoint origin;
        // A stored origin waits in the scale for the first layout, which can reach it.
        if (ZKValueGetasZGPoint(settings.GetValue(kKeyScroll), &origin, false) &&
            std::isfinite(origin.x) && std::isfinite(origin.y)) {
            GetScale().SetCurrentMapOrigin(origin, nullptr);
            // Kept beside the scale so that GrabUserSettingsFromRenderer can return it while the
            // first layout is still to come.
            fPendingScroll = origin;
        }
    }
    int dimension = kCLContentDimDefault;
    long long stored = 0;
    // A value of another type is ignored. The clamp is done on the long long, before the cast, so
    // that a huge number ends at the largest step instead of wrapping round.
    if (settings.ContainsKey(kKeyZoom) &&
        settings.GetValue(kKeyZoom).Type() == kZKValueTypeInteger &&
        settings.GetValue(kKeyZoom).GetasInteger(&stored, false))
        dimension =
            static_cast<int>(std::clamp<long long>(stored, kCLContentDimMin, kCLContentDimMax));
    fContentDimension = dimension;
    ZKNode* root = GetRoot();
    const ZKNSClientID client = GetNSClient();
    // The opened state belongs to a client, so without one there is nothing to set.
    if (root != nullptr && client != kZKNullNSClientID) {
        const ZKValueArray* entries = settings.ContainsKey(kKeyNStates)
                                          ? settings.GetValue(kKeyNStates).GetasZKValueArray()
                                          : nullptr;
        for (ZKNode* folder = root->Sub(); folder != nullptr; folder = folder->Next()) {
            bool opened = false;
            if (entries == nullptr ||
                !GetNStateFromProperties(*entries, folder->ID(), &opened, nullptr, nullptr))
                opened = false;
            folder->NState().SetOpened(client, opened);
        }
    }
    NeedsRefresh(kCBRendStateItems, true);
}

// The counterpart of ApplyUserSettingsToRenderer, with the same keys and value types. A library
// without folders returns before the folder states are written.
void CLRenderer::GrabUserSettingsFromRenderer(ZKDictionary* settings) const {
    if (settings == nullptr) return;
    // A view saved before its first layout keeps the origin it was given.
    const ZGPoint origin =
        GetScale().HasPendingOrigin() ? fPendingScroll : GetScale().GetCurrentMapOrigin();
    settings->SetValue(kKeyScroll, ZKValueSetasZGPoint(origin));
    ZKValue zoom;
    zoom.SetasInteger(fContentDimension);
    settings->SetValue(kKeyZoom, zoom);
    const ZKNode* root = GetRoot();
    if (root == nullptr || root->Sub() == nullptr) return;
    const ZKNSClientID client = GetNSClient();
    // One entry for each folder, closed ones included, found again by the folder's ID when the
    // settings are applied.
    ZKValueArray entries;
    for (const ZKNode* folder = root->Sub(); folder != nullptr; folder = folder->Next())
        SetNStateToProperties(entries, folder->ID(), folder->NState().IsOpened(client),
                              folder->NState().IsUservis(client), 0);
    ZKValue value;
    value.SetasZKValueArray(std::move(entries));
    settings->SetValue(kKeyNStates, std::move(value));
}

// The commands answered here and those carried out in OnMenuCommand must stay the same set; the
// rest go to the base class in both.
bool CLRenderer::OnMenuUpdate(int commandID, juce::ApplicationCommandInfo& info) const {
    bool active = false;
    switch (commandID) {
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
        case kWKCmdID_ViewZoomOut:
            active = CanZoomOut();
            break;
        case kWKCmdID_ViewZoomIn:
            active = CanZoomIn();
            break;
        case kWKCmdID_ViewGotoSel:
            active = CanGotoSel(0);
            break;
        default:
            return CBRenderer::OnMenuUpdate(commandID, info);
    }
    info.setActive(active);
    return true;
}

bool CLRenderer::OnMenuCommand(const juce::ApplicationCommandTarget::InvocationInfo& info) {
    switch (info.commandID) {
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
        case kWKCmdID_ViewZoomOut:
            DoZoomOut();
            return true;
        case kWKCmdID_ViewZoomIn:
            DoZoomIn();
            return true;
        case kWKCmdID_ViewGotoSel:
            DoGotoSel(0);
            return true;
        default:
            return CBRenderer::OnMenuCommand(info);
    }
}

// Gives the centre of the first selected item in the order of the list. The position may be null
// for a caller that only asks whether there is one.
bool CLRenderer::GetCurrentSelMapPos(ZGPoint* position) const {
    const ZKNSClientID client = GetNSClient();
    for (const CBRendItem* item : fItems) {
        const ZKNode* node = item->GetNode();
        if (node == nullptr || !node->NState().IsSelected(client)) continue;
        if (position != nullptr) *position = fItems.GetItemCenterByNode(node);
        return true;
    }
    return false;
}

ZKNode* CLRenderer::FindNodeAtMapPos(const ZGPoint& position) const {
    const CBRendItem* item = FindItemAtMapPos(position);
    return item != nullptr ? item->GetNode() : nullptr;
}

CBRendItem* CLRenderer::FindItemAtMapPos(const ZGPoint& position) const {
    return fItems.FindItemAtMapPos(position);
}

// Either axis is enough: 4 across starts a drag, 3 across and 3 up does not. The distance is taken
// in the view's own units, so the map's scale does not change it.
bool CLRenderer::MovedEnoughToDrag(const ZGPoint& ctxPoint) const {
    return std::abs(ctxPoint.x - fPressPoint.x) >= kDragThreshold ||
           std::abs(ctxPoint.y - fPressPoint.y) >= kDragThreshold;
}

// Works in three stages. A press may first attach a tracker, for toggling an item or for a
// folder's icon; if none is running, the selection, a drag or a double click is handled; last, a
// right press opens the menu on the selection just made.
void CLRenderer::OnMouseEvent(const CBMouseEvent& event, bool activating) {
    const juce::ModifierKeys& mods = event.mods;
    const bool leftPress = event.mouseState == kJCMouseDown && mods.isLeftButtonDown();
    const bool rightPress = event.mouseState == kJCMouseDown && mods.isRightButtonDown();
    const bool leftDrag = event.mouseState == kJCMouseDrag && mods.isLeftButtonDown();
    const bool leftDouble = event.mouseState == kJCMouseDoubleClick && mods.isLeftButtonDown();
    const ZKNSClientID client = GetNSClient();
    ZKNode* node = nullptr;

    if ((leftPress || rightPress) && CanRunRendTracker()) {
        CBRendItem* item = FindItemAtMapPos(event.mapPoint);
        node = item != nullptr ? item->GetNode() : nullptr;
        if (node != nullptr) {
            // The toggle keys go first, so shift on a folder's icon selects the row instead of
            // folding it.
            if (leftPress && IsToggleKeys(mods))
                AttachRendTracker(new CBRendTrackerSelector(this, 1, node));
            else if (CBRendTracker* tracker = item->AttemptTrack(event))
                AttachRendTracker(tracker);
        }
    }

    if ((leftPress || rightPress || leftDrag || leftDouble) && !IsRendTrackerRunning()) {
        // A drag starts from the cell pressed, wherever its first motion lands.
        if (leftDrag || leftDouble) node = FindNodeAtMapPos(event.mapPressPoint);
        ZKTree* tree = GetTree();
        const bool plainDouble = leftDouble && KeyModifiers(mods) == 0;
        if (node != nullptr && !plainDouble && tree != nullptr) {
            if (leftPress || rightPress) {
                if (IsToggleKeys(mods)) {
                    node->NState().ToggleSelected(client, false);
                    NeedsRefresh(kCBRendStateInPlace, true);
                } else if (node->NState().IsSelected(client)) {
                    // A press on a selected item leaves the selection alone, since it may begin a
                    // drag of several items. Only the starting point is noted.
                    fPressPoint = event.ctxPoint;
                } else {
                    tree->NState().DeselectAll(client);
                    node->NState().SetSelected(client, true, false);
                    fPressPoint = event.ctxPoint;
                    NeedsRefresh(kCBRendStateInPlace, true);
                }
            } else if (leftDrag && node->NState().IsSelected(client) &&
                       MovedEnoughToDrag(event.ctxPoint)) {
                StartDragging(event, ZKTreeSelWithNState(tree, client), nullptr);
            }
        } else if (node != nullptr && plainDouble) {
            if (HasWindow()) CRubrics::sShared.SetVisible(CRubrics::kInspector, true);
        } else if (node == nullptr && tree != nullptr &&
                   (rightPress || (leftPress && KeyModifiers(mods) == 0 && !activating))) {
            tree->NState().DeselectAll(client);
            NeedsRefresh(kCBRendStateInPlace, true);
        }
        // Done before the menu opens, so that the view already shows the selection its commands
        // will act on.
        RefreshIfNeeded();
    }

    // The contextual menu opens on the right button only: Ctrl is the command key here.
    if (rightPress && CanRunContextualMenu()) {
        // Built only now because its entries depend on the selection. A result of 0 means that the
        // menu was closed without a choice.
        juce::PopupMenu menu = BuildContextualMenu();
        const int chosen = RunContextualMenu(menu);
        if (chosen > 0) DoMenuCommand(chosen);
    }
}

// Message 2 is the number that CLRendItemFolder::AttemptTrack gives its tracker; others are
// ignored.
void CLRenderer::ListenToTracker(unsigned int message, ZKNode* node) {
    if (message == 2) DoToggleOpenFolder(node);
}

// Folds or unfolds the one folder, or all of them with the fold-all keys. All then take the state
// opposite to that of the clicked folder: pressing an open one closes them all, even those that
// were closed already.
void CLRenderer::DoToggleOpenFolder(ZKNode* node) {
    if (node == nullptr) return;
    const ZKNSClientID client = GetNSClient();
    ZKNode* root = GetRoot();
    if (IsFoldAllKeys(juce::ModifierKeys::getCurrentModifiers()) && root != nullptr)
        root->NState().SetRChildrenOpened(client, !node->NState().IsOpened(client), 1, nullptr);
    else
        node->NState().ToggleOpened(client);
    // Holds the scroll position through the next layout, which clears the flag again. It has to be
    // set before that layout runs.
    fKeepOrigin = true;
    NeedsRefresh(kCBRendStateItems, true);
    if (GetDocument() != nullptr) GetDocument()->SetModified(kWKModifiedWeak);
}

// Offers what can be done now: a new folder and pasting without a selection, the editing and
// symbol groups with one. When no command was added the menu is emptied, so that the header does
// not stand alone.
JCPopupMenu CLRenderer::BuildContextualMenu() const {
    JCPopupMenu menu;
    menu.addSectionHeader(kStrMenu_Library.isNotEmpty() ? kStrMenu_Library
                                                        : juce::String("Library"));
    int items = 0;
    auto add = [&](int id) {
        if (!CanMenuCommand(id)) return;
        menu.addWKCommandItem(WKCommands::GetByID(id), true, false);
        ++items;
    };
    // The lead command decides for the whole group, separator included: when copying is not
    // possible, the editing group is left out even if pasting would be.
    auto addGroupIf = [&](int lead, std::initializer_list<int> ids) {
        if (!CanMenuCommand(lead)) return;
        menu.addSeparator();
        for (int id : ids) add(id);
    };
    if (!HasSelection()) {
        if (CanMenuCommand(kWKCmdID_LibraryNewFolderShape)) {
            menu.addSeparator();
            add(kWKCmdID_LibraryNewFolderShape);
        }
        if (CanMenuCommand(kWKCmdID_EditPaste)) {
            menu.addSeparator();
            add(kWKCmdID_EditPaste);
        }
    } else {
        addGroupIf(kWKCmdID_EditCopy, {kWKCmdID_EditCut, kWKCmdID_EditCopy, kWKCmdID_EditPaste,
                                       kWKCmdID_EditDuplicate, kWKCmdID_EditDelete});
        addGroupIf(kWKCmdID_SymbolsPasteReplace,
                   {kWKCmdID_SymbolsPasteReplace, kWKCmdID_SymbolsPasteReplaceSetup});
        addGroupIf(kWKCmdID_SymbolsRandom, {kWKCmdID_SymbolsRandom, kWKCmdID_SymbolsRandomSetup});
    }
    if (items == 0) menu.clear();
    return menu;
}

bool CLRenderer::CanSelectAll() const {
    return RootHasChildren();
}

bool CLRenderer::CanSelectNone() const {
    return RootHasChildren();
}

// Inverting works on the cells of opened folders, so at least one cell has to be shown.
bool CLRenderer::CanSelectInvert() const {
    return RootHasChildren() && fCellsShown;
}

bool CLRenderer::CanSelectSearch() const {
    return RootHasChildren();
}

bool CLRenderer::CanZoomDefault() const {
    return true;
}

// The size step changes nothing visible while no cell is shown.
bool CLRenderer::CanZoomOut() const {
    return fCellsShown && fContentDimension > kCLContentDimMin;
}

bool CLRenderer::CanZoomIn() const {
    return fCellsShown && fContentDimension < kCLContentDimMax;
}

bool CLRenderer::CanGotoSel(int) const {
    return HasSelection();
}

// When cells are shown, selects the children of the opened folders and deselects the folders
// themselves. When none is shown, the folders are what gets selected, after everything else has
// been cleared.
void CLRenderer::DoSelectAll() {
    ZKNode* root = GetRoot();
    ZKTree* tree = GetTree();
    if (root == nullptr || tree == nullptr) return;
    const ZKNSClientID client = GetNSClient();
    if (fCellsShown) {
        for (ZKNode* folder = root->Sub(); folder != nullptr; folder = folder->Next()) {
            folder->NState().SetSelected(client, false, false);
            if (folder->NState().IsOpened(client))
                folder->NState().SetChildrenSelected(client, true);
        }
    } else {
        tree->NState().DeselectAll(client);
        for (ZKNode* folder = root->Sub(); folder != nullptr; folder = folder->Next())
            folder->NState().SetSelected(client, true, false);
    }
    ImmediateRefresh(kCBRendStateAllBuffers, true);
}

void CLRenderer::DoSelectNone() {
    if (GetTree() == nullptr) return;
    GetTree()->NState().DeselectAll(GetNSClient());
    ImmediateRefresh(kCBRendStateAllBuffers, true);
}

// Folders end up deselected, and only the children of opened ones are inverted; those of closed
// folders keep their state.
void CLRenderer::DoSelectInvert() {
    ZKNode* root = GetRoot();
    if (root == nullptr) return;
    const ZKNSClientID client = GetNSClient();
    for (ZKNode* folder = root->Sub(); folder != nullptr; folder = folder->Next()) {
        folder->NState().SetSelected(client, false, false);
        if (folder->NState().IsOpened(client)) folder->NState().SetChildrenSelectionInvert(client);
    }
    ImmediateRefresh(kCBRendStateAllBuffers, true);
}

void CLRenderer::DoSelectSearch() {
    ZKSearchObjectsParam search;
    if (!DoBDialogFindSymbols(ZKObjectShape::_ClassID(), &search, this)) return;
    DoSelectSearchWith(search);
}

// Selects the matching children in all folders, closed ones included, and returns whether there
// was a match. Folders are deselected first, so that the result consists of children alone.
bool CLRenderer::DoSelectSearchWith(const ZKSearchObjectsParam& search) {
    ZKNode* root = GetRoot();
    if (root == nullptr) return false;
    const ZKNSClientID client = GetNSClient();
    bool anyChanged = false;
    bool anyMatch = false;
    bool opened = false;
    for (ZKNode* folder = root->Sub(); folder != nullptr; folder = folder->Next()) {
        if (folder->NState().IsSelected(client)) {
            folder->NState().SetSelected(client, false, false);
            anyChanged = true;
        }
    }
    for (ZKNode* folder = root->Sub(); folder != nullptr; folder = folder->Next()) {
        bool changed = false;
        if (folder->NState().SetChildrenSelectionSearch(client, search, true, &changed)) {
            anyMatch = true;
            // A match in a closed folder would have no item, and then neither DoGotoSel nor
            // HasSelection could find it.
            if (!folder->NState().IsOpened(client)) {
                folder->NState().SetOpened(client, true);
                opened = true;
            }
        }
        anyChanged = anyChanged || changed;
    }
    // A folder opened for a match brings new cells: the items are rebuilt, not only redrawn.
    if (opened) {
        fKeepOrigin = true;
        ImmediateRefresh(kCBRendStateItems, true);
    } else if (anyChanged) {
        ImmediateRefresh(kCBRendStateAllBuffers, true);
    }
    // Must come after the refresh, because DoGotoSel looks for the selection and its position in
    // the items just rebuilt or redrawn.
    if (anyMatch)
        DoGotoSel(0);
    else
        JCBeep();
    return anyMatch;
}

// A dimension that clamps to the current one returns early, without a new layout and without
// marking the document.
void CLRenderer::SetContentDimension(int dimension) {
    const int clamped = ClampDimension(dimension);
    if (clamped == fContentDimension) return;
    fContentDimension = clamped;
    ImmediateRefresh(kCBRendStateBounds, false);
    if (GetDocument() != nullptr) GetDocument()->SetModified(kWKModifiedWeak);
}

void CLRenderer::DoZoomDefault() {
    fContentDimension = kCLContentDimDefault;
    ImmediateRefresh(kCBRendStateBounds, false);
    if (GetDocument() != nullptr) GetDocument()->SetModified(kWKModifiedWeak);
}

void CLRenderer::DoZoomOut() {
    if (!CanZoomOut()) return;
    SetContentDimension(fContentDimension - 1);
}

void CLRenderer::DoZoomIn() {
    if (!CanZoomIn()) return;
    SetContentDimension(fContentDimension + 1);
}

// Scrolls only if the centre of the first selected item lies outside the visible map. A cell cut
// by the edge but with its centre in view stays where it is.
void CLRenderer::DoGotoSel(int) {
    ZGPoint centre;
    if (!GetCurrentSelMapPos(&centre)) return;
    const ZGRect& visible = GetScale().GetCurrentMapBounds();
    if (centre.x >= visible.x0 && centre.x <= visible.x1 && centre.y >= visible.y0 &&
        centre.y <= visible.y1)
        return;
    ImmediateRefreshScrollTo(centre, true);
}

// Replaces all items, so pointers to earlier ones are dead afterwards, while their nodes live on.
// Closed folders get no cells, and each folder is followed by its own cells, the order that the
// layout reads. The new items have no bounds until OnRendStateUpdateBounds has run.
void CLRenderer::OnRendStateUpdateItems() {
    DeleteItems();
    fCellsShown = false;
    ZKNode* root = GetRoot();
    if (root == nullptr) return;
    const ZKNSClientID client = GetNSClient();
    for (ZKNode* folder = root->Sub(); folder != nullptr; folder = folder->Next()) {
        fItems.push_back(new CLRendItemFolder(this, folder, client));
        if (!folder->NState().IsOpened(client)) continue;
        for (ZKNode* child = folder->Sub(); child != nullptr; child = child->Next()) {
            fItems.push_back(new CLRendItemShape(this, child, client));
            fCellsShown = true;
        }
    }
}

// Places the items from the top down and tells the scale how large the map is. With cells of 63, a
// gap of 4 and a view 800 wide, (800 - 20) / 67 gives 11 columns and a map width of 757.
void CLRenderer::OnRendStateUpdateBounds(bool boundsOnly) {
    const CLContentSizes sizes = GetContentSizes();
    const int t = sizes.thumbnail;
    const int g = sizes.gap;
    const int L = sizes.label;
    const double w = GetScale().GetCurrentCtxSize().width;
    // A view narrower than 64 is treated as 64 wide, and there is at least one column, which keeps
    // the wrapping below from never filling a row.
    const int columns = std::max(1, static_cast<int>((std::max(w, 64.0) - kCellsLeft) / (g + t)));
    const double globalWidth = columns * (g + t) + kCellsLeft;
    // With as many columns as before the cells keep their places, and only the width has to be
    // passed on.
    if (boundsOnly && columns == fColumnCount) {
        GetScale().SetGlobalMapWidth(globalWidth, false);
        return;
    }
    // Counts downwards from the top and is negated for the map, whose y grows upwards from there.
    double y = 1.0;
    size_t i = 0;
    while (i < fItems.size()) {
        // The inner loop takes all cells that follow, so what stands here is a folder, provided
        // that the list begins with one.
        auto* folder = static_cast<CLRendItemFolder*>(fItems[i++]);
        folder->UpdateBounds({0.0, -(y + kFolderRowHeight), kRowRight, -y});
        const bool withCells = folder->IsOpenedWithChildren();
        // Closed rows follow at exactly 28 and share their border line. An opened one at 1 with a
        // gap of 4 puts its first cells at 34.
        y += withCells ? g + kFolderRowHeight + 1 : kFolderRowHeight;
        double x = kCellsLeft;
        int k = 0;
        while (i < fItems.size() && fItems[i]->GetDepth() == 1) {
            fItems[i++]->UpdateBounds({x, -(y + L + t), x + t, -y});
            x += g + t;
            // A full row moves down at once and resets the count, so the line after the loop adds
            // only a row that is partly filled. In 11 columns, 11 cells make one row, and the
            // twelfth adds a second.
            if (++k == columns) {
                y += g + L + t;
                x = kCellsLeft;
                k = 0;
            }
        }
        if (k > 0) y += g + L + t;
        if (withCells) y += g;
    }
    // The keep flag serves this one layout and is cleared below, so later ones do not hold the
    // position by accident.
    GetScale().SetGlobalMapBounds({0.0, -(y + kListBottomMargin), globalWidth, 0.0}, fKeepOrigin);
    fColumnCount = columns;
    fKeepOrigin = false;
}

void CLRenderer::OnRendStateRedrawItems(const ZGContext& context, const ZGRect& dirty, unsigned int,
                                        unsigned int) {
    // Nothing else clears under the items: the view has no buffer of its own.
    context.ClearPixelsRect(kColorBackground, dirty);
    // Marks a new drawing: pictures last used under an earlier count may now be dropped to make
    // room.
    ++fDrawingCount;
    const ZGPoint origin = GetScale().GetCurrentMapOrigin();
    const ZGPoint& units = GetScale().GetMapUnitsPerPixel();
    // The dirty area comes in the view's units and the items' bounds are in map units, so it is
    // converted once before the loop.
    const ZGRect map{origin.x + dirty.x0 * units.x, origin.y + dirty.y0 * units.y,
                     origin.x + dirty.x1 * units.x, origin.y + dirty.y1 * units.y};
    ZGContext drawing = GetMapDrawingContext(context);
    ZKStringArray folderLabels;
    ZGPointArray folderPoints;
    ZKStringArray cellLabels;
    ZGPointArray cellPoints;
    for (const CBRendItem* item : fItems) {
        if (!Overlaps(item->GetBounds(), map)) continue;
        ZKString label;
        ZGPoint position;
        item->DrawItem(drawing, &label, &position);
        // Empty for an item without a name, one that draws nothing, or a cell whose picture
        // already contains its label.
        if (label.IsEmpty()) continue;
        if (item->GetDepth() == 0) {
            folderLabels.push_back(label);
            folderPoints.push_back(position);
        } else {
            cellLabels.push_back(label);
            cellPoints.push_back(position);
        }
    }
    // The labels are drawn after all the items, one call for each kind, so no face can cover a
    // name and the text state is set up only once for a group.
    ZGContext text(drawing);
    text.pen = ZGPen();
    text.brush = ZGBrush();
    text.brush.SetStyleSolid(kColorItemText);
    if (!folderLabels.empty())
        text.DrawStrings(folderLabels, kItemFontFolder(), folderPoints, kZGAffineTransformIdentity,
                         kZGTextAlignmentLeft);
    if (!cellLabels.empty())
        DrawCellLabels(drawing, cellLabels, cellPoints,
                       fContentDimension > 4 ? kItemFontShape() : kItemFontShapeL());
}

// Converts the area to the map, gathers the dirty items in it and converts the result back. The
// margin of 20 is added in view units and so is the same at any scale; without a dirty item the
// null rectangle is returned.
ZGRect CLRenderer::GetCurrentItemsDirtyCtxRect(const ZGRect& rect) const {
    const ZGPoint origin = GetScale().GetCurrentMapOrigin();
    const ZGPoint& units = GetScale().GetMapUnitsPerPixel();
    const ZGRect map{origin.x + rect.x0 * units.x, origin.y + rect.y0 * units.y,
                     origin.x + rect.x1 * units.x, origin.y + rect.y1 * units.y};
    ZGRect dirty;
    if (!fItems.GetCurrentItemsDirtyMapRect(&dirty, map)) return kZGNullRect;
    const ZGRect pixels = GetScale().MapToCtxRect(dirty);
    return {pixels.x0 - 20.0, pixels.y0 - 20.0, pixels.x1 + 20.0, pixels.y1 + 20.0};
}

// The first item in the list that accepts the point decides. Modes are 3 for before, 4 for after
// and 2 for into; they are the ones that HiliteItem draws. Either output may be null.
bool CLRenderer::DoDraggingFindNodeAtPoint(const ZKTreeSel& selection, const ZGPoint& p,
                                           ZKNode** node, ZKLinkMode* linkMode) {
    auto answer = [&](ZKNode* target, ZKLinkMode mode) {
        if (node != nullptr) *node = target;
        if (linkMode != nullptr) *linkMode = mode;
        return true;
    };
    for (CBRendItem* item : fItems) {
        const ZGRect& r = item->GetBounds();
        if (item->GetDepth() == 1) {
            if (p.y < r.y0 || p.y > r.y1) continue;
            // A cell takes drops only near its left and right edges; its middle is passed over. In
            // a gap of 4 both neighbours are in reach, and the earlier one answers: between cells
            // ending at 83 and starting at 87, a point at 85 means after the first.
            if (p.x >= r.x0 - kDropEdge && p.x <= r.x0 + kDropEdge)
                return answer(item->GetNode(), 3);
            if (p.x >= r.x1 - kDropEdge && p.x <= r.x1 + kDropEdge)
                return answer(item->GetNode(), 4);
            continue;
        }
        if (p.x < 0.0 || p.x > kRowRight) continue;
        const auto* folder = static_cast<const CLRendItemFolder*>(item);
        // The edges are tested before the inside, so a row from -29 to -1 means "before" down to
        // -5, "into" below that, and "after" from -25 on. With cells below it there is no "after",
        // and its lower edge still means "into".
        if (std::abs(p.y - r.y1) <= kDropEdge) return answer(item->GetNode(), 3);
        if (std::abs(p.y - r.y0) <= kDropEdge && !folder->IsOpenedWithChildren())
            return answer(item->GetNode(), 4);
        if (p.y >= r.y0 && p.y <= r.y1) return answer(item->GetNode(), 2);
    }
    // Beyond all the items, the root takes the drop, but only when everything dragged is a folder;
    // symbols have to go into or beside something.
    ZKNode* root = GetRoot();
    if (root != nullptr && selection.HasAllNodesOfClass(ZKObjectFolderShape::_Class()))
        return answer(root, 2);
    return false;
}

// The root has no item of its own, so a drop on it draws no mark and returns the null rectangle.
ZGRect CLRenderer::DoDraggingHiliteNode(const ZGContext& context, ZKNode* node,
                                        ZKLinkMode linkMode) {
    const CBRendItem* item = fItems.FindItemByNode(node);
    return item != nullptr ? item->HiliteItem(context, linkMode) : kZGNullRect;
}

// Acts on pasted and dropped nodes only and gives all the shapes found the same default bounds,
// whatever bounds they arrived with. The result is 0 in either case.
int CLRenderer::ApplyTreeActionPostTreatment(int commandID, const ZKTreeSel& selection) const {
    if (commandID != kWKCmdID_EditPaste && commandID != kWKCmdID_SmartDragAndDrop) return 0;
    // Symbols kept in a library carry no placement.
    ZTObjectShapeArray<ZKObjectShape> shapes;
    ZTObjectShapeArray_FillWithShapesOfNodes(shapes, selection.Nodes(),
                                             ZKObjectShape::_Class()->QCastMask());
    ZTObjectShapeArray_SetShapesMapBounds(shapes, kDefaultMapBounds);
    return 0;
}
