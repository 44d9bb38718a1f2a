/*
 * Places, draws and marks the two kinds of item in a library view: folder rows with a fold icon,
 * and cells that show a symbol or a marker. UpdateBounds derives the inner rectangles from the
 * item's bounds, and drawing, drop marks and the icon's hit test read them, so it has to run
 * first. Map y grows upwards, so y1 is the top of an item. DrawItem draws the shapes itself but
 * hands its label back for the renderer to draw with the others, unless the cell's picture already
 * contains it. Selection and opening are read from the node for the item's client.
 */
#include "views/library/CLRendItem.h"

#include <algorithm>
#include <cmath>

#include "app/CAppResources.h"
#include "graphics/drawing/ZGContext.h"
#include "graphics/text/ZGFont.h"
#include "objects/draw/ZKDrawEvent.h"
#include "objects/draw/ZKDrawStyles.h"
#include "objects/plugin/ZKClass.h"
#include "objects/plugin/ZKObject.h"
#include "objects/shapes/ZKObjectMarker.h"
#include "objects/shapes/ZKObjectSymbol.h"
#include "tree/nodes/ZKNode.h"
#include "views/base/CBMouseEvent.h"
#include "views/base/CBRendTracker.h"
#include "views/library/CLRenderer.h"

namespace {

// Folder rows reach this far to the right, whatever the view's width.
constexpr double kRowRight = 4000.0;

ZGPen SolidPen(ZGColor colour, double width) {
    ZGPen pen;
    pen.SetStyleSolid(colour, width, kZGPenSizeModeAbsolute);
    return pen;
}

// The context ready to outline in the drop-mark pen, without fill.
ZGContext HiliteContext(const ZGContext& context) {
    ZGContext hilite(context);
    hilite.brush = ZGBrush();
    hilite.pen = SolidPen(CLRenderer::kColorItemHilited, 2.0);
    return hilite;
}

// Points on the edges count as inside.
bool Contains(const ZGRect& r, const ZGPoint& p) {
    return p.x >= r.x0 && p.x <= r.x1 && p.y >= r.y0 && p.y <= r.y1;
}

}  // namespace

// The 0 is the depth, 1 for a cell. CLRenderer tells the two classes apart by it before it casts
// an item.
CLRendItemFolder::CLRendItemFolder(CLRenderer* renderer, ZKNode* node, ZKNSClientID client)
    : CBRendItem(0, node, client), fRenderer(renderer) {}

// An opened folder without children counts as closed here: it draws its lower line, gets no gap
// for cells and accepts a drop below it.
bool CLRendItemFolder::IsOpenedWithChildren() const {
    const ZKNode* node = GetNode();
    return node != nullptr && node->Sub() != nullptr && node->NState().IsOpened(GetNSClient());
}

// The row {0, -29, 4000, -1} gets the label {24, -25, 3992, -5} and the icon {9, -21, 22, -8}. The
// label is at least 16 wide even if the row is narrower than its margins.
void CLRendItemFolder::UpdateBounds(const ZGRect& r) {
    SetBounds(r);
    fLabel = {r.x0 + 24.0, r.y0 + 4.0, r.x0 + 24.0 + std::max(16.0, (r.x1 - r.x0) - 32.0),
              r.y1 - 4.0};
    // The name's rectangle is the label cut to the measured text, so that a drop mark frames the
    // name and not the whole row.
    const double nameWidth = CLRenderer::kItemFontFolder().GetTextExtent(GetObjectName()).width;
    fName = {fLabel.x0, fLabel.y0, fLabel.x0 + std::min(nameWidth, fLabel.Width()), fLabel.y1};
    fIcon = {r.x0 + 9.0, r.y0 + 8.0, r.x0 + 22.0, r.y0 + 21.0};
}

void CLRendItemFolder::DrawItem(const ZGContext& context, ZKString* label,
                                ZGPoint* labelPos) const {
    const ZKNode* node = GetNode();
    if (node == nullptr) return;
    const ZKNSClientID client = GetNSClient();
    const ZGRect& r = GetBounds();
    ZGContext ctx(context);
    // The selection is filled first, or it would cover the icon and the border lines.
    if (node->NState().IsSelected(client)) {
        ctx.pen = ZGPen();
        ctx.brush.SetStyleSolid(CLRenderer::kColorFolderSelected);
        ctx.DrawRect(r);
    }
    const bool opened = node->NState().IsOpened(client);
    ctx.DrawImage(opened ? kZGImage_FolderOpened : kZGImage_FolderClosed, fIcon, true, 0);
    const ZKString name = GetObjectName();
    if (!name.IsEmpty() && label != nullptr && labelPos != nullptr) {
        const ZGFont& font = CLRenderer::kItemFontFolder();
        *label = font.GetTextTruncated(name, fLabel.Width());
        *labelPos = font.GetTextPosInBounds(fLabel, -1, 0);
    }
    ZGContext lines(context);
    lines.flags &= ~kZGContextFlagAntialias;
    lines.brush = ZGBrush();
    lines.pen = SolidPen(CLRenderer::kColorFolderBorder, 1.0);
    lines.DrawSegment({0.0, r.y1}, {kRowRight, r.y1});
    // The lower line is left out when cells follow, so the folder and its cells read as one block.
    if (!IsOpenedWithChildren()) lines.DrawSegment({0.0, r.y0}, {kRowRight, r.y0});
}

// Modes 1 and 2 frame the name for a drop into the folder, 3 draws a line along the top for a drop
// before it, and 4 along the bottom for one after it. The rectangle returned tells the caller
// where the mark is; another mode draws nothing and returns the null one.
ZGRect CLRendItemFolder::HiliteItem(const ZGContext& context, ZKLinkMode linkMode) const {
    const ZGContext hilite = HiliteContext(context);
    const ZGRect& r = GetBounds();
    switch (linkMode) {
        case 1:
        case 2: {
            const ZGRect mark{fName.x0 - 4.0, fName.y0 - 2.0, fName.x1 + 4.0, fName.y1 + 2.0};
            hilite.DrawRect(mark);
            return mark;
        }
        case 3:
            hilite.DrawSegment({0.0, r.y1}, {kRowRight - 2.0, r.y1});
            return {0.0, r.y1, kRowRight, r.y1 + 2.0};
        case 4:
            hilite.DrawSegment({0.0, r.y0}, {kRowRight - 2.0, r.y0});
            return {0.0, r.y0, kRowRight, r.y0 + 2.0};
        default:
            return kZGNullRect;
    }
}

// Null leaves the press to the renderer's own selection handling. Otherwise the caller attaches
// the new tracker, whose message 2 reaches CLRenderer::ListenToTracker and folds or unfolds the
// node.
CBRendTracker* CLRendItemFolder::AttemptTrack(const CBMouseEvent& event) {
    if (event.mouseState != kJCMouseDown || !event.mods.isLeftButtonDown()) return nullptr;
    if (!Contains(fIcon, event.mapPoint) || GetNode() == nullptr) return nullptr;
    if (GetNode()->NState().IsOpened(GetNSClient()))
        return new CBRendTrackerToggle(fRenderer, 2, GetNode(), fIcon, kZGImage_FolderOpened,
                                       kZGImage_FolderOpenedCK, kZGImage_FolderClosed,
                                       kZGImage_FolderOpening);
    return new CBRendTrackerToggle(fRenderer, 2, GetNode(), fIcon, kZGImage_FolderClosed,
                                   kZGImage_FolderClosedCK, kZGImage_FolderOpened,
                                   kZGImage_FolderOpening);
}

CLRendItemShape::CLRendItemShape(CLRenderer* renderer, ZKNode* node, ZKNSClientID client)
    : CBRendItem(1, node, client), fRenderer(renderer) {}

// The thumbnail is a square at the top of the cell with a margin of a tenth, rounded. A cell 63
// wide has a margin of 6 and a square of 51; the label takes all that lies below the square.
void CLRendItemShape::UpdateBounds(const ZGRect& r) {
    SetBounds(r);
    const double t = r.x1 - r.x0;
    const double m = std::floor(t * 0.1 + 0.5);
    fThumbnail = {r.x0 + m, r.y1 - m - (t - 2.0 * m), r.x1 - m, r.y1 - m};
    // Steps 1 and 2 have no label height in CLRenderer's table, so their cells have no room for a
    // name.
    if (fRenderer->GetContentDimension() > 2)
        fLabel = {fThumbnail.x0, r.y0, fThumbnail.x1, fThumbnail.y0};
    else
        fLabel = kZGNullRect;
}

// A node without an object, or with one that is neither symbol nor marker, returns before the
// cell's face is drawn, so its place stays background.
void CLRendItemShape::DrawItem(const ZGContext& context, ZKString* label, ZGPoint* labelPos) const {
    const ZKNode* node = GetNode();
    const ZKObject* object = node != nullptr ? node->Object() : nullptr;
    if (object == nullptr) return;
    const auto* symbol = object->IsKindOf(ZKObjectSymbol::_Class())
                             ? static_cast<const ZKObjectSymbol*>(object)
                             : nullptr;
    const auto* marker = object->IsKindOf(ZKObjectMarker::_Class())
                             ? static_cast<const ZKObjectMarker*>(object)
                             : nullptr;
    if (symbol == nullptr && marker == nullptr) return;
    const ZKNSClientID client = GetNSClient();
    const bool selected = node->NState().IsSelected(client);
    const bool inProgress = fRenderer->IsChangeInProgress();

    // A symbol's name is read where it stands: every cell of every refresh passes here.
    ZKString markerName;
    // A marker is labelled with its class's user name; without a class the text stays empty and no
    // label is made.
    if (symbol == nullptr && marker->Class() != nullptr) markerName = marker->Class()->UserName();
    const ZKString& text = symbol != nullptr ? symbol->Name() : markerName;
    // A font that stays null means no label. DrawShapeCellFace then ignores fLabelText, which may
    // still hold an earlier text.
    const ZGFont* font = nullptr;
    ZGPoint textPos;
    if (fRenderer->GetContentDimension() > 2 && !text.IsEmpty() && label != nullptr &&
        labelPos != nullptr) {
        // The choice of font must match the one in CLRenderer::OnRendStateRedrawItems, which draws
        // the labels truncated and placed here.
        font = fRenderer->GetContentDimension() > 4 ? &CLRenderer::kItemFontShape()
                                                    : &CLRenderer::kItemFontShapeL();
        // Truncating measures every character: done again only when name, place or font change.
        if (text != fLabelFrom || !(fLabel == fLabelFromRect) || font != fLabelFromFont) {
            fLabelText = font->GetTextTruncated(text, fLabel.Width());
            fLabelPos = font->GetTextPosInBounds(fLabel, 0, 0);
            fLabelFrom = text;
            fLabelFromRect = fLabel;
            fLabelFromFont = font;
        }
        textPos = fLabelPos;
    }
    const bool labelDrawn =
        fRenderer->DrawShapeCellFace(context, GetBounds(), selected, fLabelText, textPos, font);

    if (symbol != nullptr) {
        ZKDrawEvent event;
        event.rect = fThumbnail;
        event.angle = 0.0;
        event.brush = &kZGNullBrush;
        event.pen = &kZGNullPen;
        event.client = client;
        event.flags = inProgress ? 0x13001 : 0x10001;
        symbol->DrawShape(context, event);
    } else {
        const double cx = (fThumbnail.x0 + fThumbnail.x1) / 2.0;
        const double cy = (fThumbnail.y0 + fThumbnail.y1) / 2.0;
        ZGContext line(context);
        line.brush = ZGBrush();
        line.pen = kZGPenDefault;
        line.DrawSegment({cx, fThumbnail.y0}, {cx, fThumbnail.y1});
        if (marker->HasFrequency()) line.DrawSegment({cx - 2.0, cy - 1.0}, {cx + 2.0, cy - 1.0});
    }
    // The label is handed back only if the face did not include it; otherwise the renderer would
    // draw it a second time.
    if (font != nullptr && !labelDrawn) {
        *label = fLabelText;
        *labelPos = textPos;
    }
    if (inProgress) {
        ZGContext edges(context);
        edges.brush = ZGBrush();
        edges.pen = SolidPen(CLRenderer::kColorShapeEdges, 1.0);
        edges.DrawRect(fThumbnail);
    }
}

// The offset is half the gap between cells, so the line runs down the middle of it. With a gap of
// 4, a cell from 20 to 83 has its "after" line at 85, and the next cell, which starts at 87, has
// its "before" line at the same place.
ZGRect CLRendItemShape::HiliteItem(const ZGContext& context, ZKLinkMode linkMode) const {
    const ZGContext hilite = HiliteContext(context);
    const ZGRect& r = GetBounds();
    const double offset = fRenderer->GetContentSizes().dropMarkOffset;
    switch (linkMode) {
        case 1:
        case 2:
            hilite.DrawRoundedRect(r, 0.1);
            return r;
        case 3:
        case 4: {
            const double x = linkMode == 4 ? r.x1 + offset : r.x0 - offset;
            hilite.DrawSegment({x, r.y0}, {x, r.y1 - 2.0});
            return {x, r.y0, x + 2.0, r.y1};
        }
        default:
            return kZGNullRect;
    }
}
