/*
 * Fills a map with reproducible pseudo-random shapes, draws them through the renderer callbacks
 * and records those callbacks, so that a test can compare pictures and calls. Items are built in
 * map units by the update callback; the redraw callback then converts each to context coordinates
 * and draws those that meet the dirty rectangle. Mouse, drag and tracker callbacks log their
 * arguments, and some pass the question on to a replaceable function. A box holds two such
 * renderers and a body stacks the boxes. Pictures are painted into bitmaps and compared pixel by
 * pixel.
 */
#include "LayeredRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <set>

#include "graphics/drawing/ZGContext.h"
#include "graphics/paths/ZGPath.h"

LayeredRenderer::LayeredRenderer(WKDocument* document, CBWindow* window, unsigned int options,
                                 unsigned int bufferCount, uint32_t seed, int itemCount)
    : CBRenderer(document, window, options, bufferCount), fSeed(seed), fItemCount(itemCount) {}

void LayeredRenderer::OnRendStateUpdateItems() {
    ++fItemsBuilt;
    fItems.clear();
    // Seeding afresh on each rebuild gives the same items every time. All values come from this
    // one sequence, so adding, dropping or reordering a draw changes every item after it.
    std::mt19937 random(fSeed);
    std::uniform_real_distribution<double> x(-150.0, kMapWidth + 50.0);
    std::uniform_real_distribution<double> y(-150.0, kMapHeight + 50.0);
    std::uniform_real_distribution<double> side(20.0, 400.0);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<unsigned int> pattern(2, 40);
    for (int i = 0; i < fItemCount; ++i) {
        Item item;
        const double x0 = x(random);
        const double y0 = y(random);
        item.map = {x0, y0, x0 + side(random), y0 + side(random)};
        // Items 2, 5, 8 and so on go to buffer 1, a third of the total: 166 of 500.
        item.buffer = (i % 3 == 2) ? 1 : 0;
        const ZGColor c1{static_cast<uint8_t>(byte(random)), static_cast<uint8_t>(byte(random)),
                         static_cast<uint8_t>(byte(random)), 255};
        const ZGColor c2{static_cast<uint8_t>(byte(random)), static_cast<uint8_t>(byte(random)),
                         static_cast<uint8_t>(byte(random)), 255};
        // Alpha 150 lets what lies below show through, so a diamond drawn twice over the same
        // pixels, or in another order, changes the picture.
        if (item.buffer == 0)
            item.brush.SetStylePattern(c1, c2, pattern(random));
        else
            item.brush.SetStyleSolid(ZGColor{c1.red, c1.green, c1.blue, 150});
        fItems.push_back(item);
    }
}

void LayeredRenderer::OnRendStateUpdateBounds(bool) {
    ++fBoundsBuilt;
    // The bounds are the map's fixed rectangle, not the union of the items, which can start at
    // -150 and reach nearly 3450 across and 2450 down.
    GetScale().SetGlobalMapBounds({0.0, 0.0, kMapWidth, kMapHeight}, true);
}

void LayeredRenderer::OnRendStateRedrawItems(const ZGContext& context, const ZGRect& dirty,
                                             unsigned int buffer, unsigned int) {
    // Noted before any filtering, so a call that draws no item still counts. The list grows until
    // ClearCalls.
    fCalls.push_back({buffer, dirty});
    ZGContext drawing(context);
    // Antialiased edges come out a level or two apart depending on where in memory the span
    // starts and on the clip, which is not what these pictures compare.
    drawing.flags &= ~kZGContextFlagAntialias;
    drawing.pen = ZGPen();
    if (buffer == 0 && drawsMapBackground) {
        // The map's own background, so that a strip shows where it was not redrawn.
        drawing.brush.SetStyleSolid(ZGColor{250, 248, 240, 255});
        drawing.DrawRect(dirty);
    }
    for (const Item& item : fItems) {
        // With a single off-screen buffer there is no second pass to draw the diamonds, so the
        // buffer number is ignored and all items are drawn in list order.
        if (item.buffer != buffer && GetOffScreenCount() > 1) continue;
        const ZGRect r = GetScale().MapToCtxRect(item.map);
        // Both rectangles are in context coordinates. An item that merely touches the dirty edge
        // is kept, and it is drawn whole rather than cut to the dirty rectangle.
        if (r.x1 < dirty.x0 || r.x0 > dirty.x1 || r.y1 < dirty.y0 || r.y0 > dirty.y1) continue;
        drawing.brush = item.brush;
        if (item.buffer == 0) {
            drawing.DrawRect(r);
        } else {
            // Whole-pixel corners: a shape moved by whole pixels then covers exactly the same
            // fractions of its edge pixels, as a shape with a fractional centre would not.
            const double cx = std::floor((r.x0 + r.x1) / 2.0);
            // Floor keeps the rounding the same on both sides of zero: edges -5 and 2 give -2, and
            // moved by 3 they give 1. Truncation would give -1 and 1, a move of only 2.
            const double cy = std::floor((r.y0 + r.y1) / 2.0);
            ZGPointArray points;
            points.push_back({cx, r.y0});
            points.push_back({r.x1, cy});
            points.push_back({cx, r.y1});
            points.push_back({r.x0, cy});
            ZGPath path;
            path.AddLines(points, true);
            drawing.DrawPath(path);
        }
    }
}

int LayeredRenderer::ApplyTreeActionPostTreatment(int commandID,
                                                   const ZKTreeSel& selection) const {
    postTreatments.push_back({commandID, selection.Nodes().size()});
    return 0;
}

bool LayeredRenderer::DoDraggingFindNodeAtPoint(const ZKTreeSel&, const ZGPoint& point,
                                                ZKNode** node, ZKLinkMode* linkMode) {
    // Without a handler the answer is false and neither output is written.
    return findTarget && findTarget(point, node, linkMode);
}

ZGRect LayeredRenderer::DoDraggingHiliteNode(const ZGContext&, ZKNode* node, ZKLinkMode linkMode) {
    marksDrawn.push_back({node, linkMode});
    return {0.0, 0.0, 10.0, 10.0};
}

ZGRect LayeredRenderer::GetCurrentItemsDirtyCtxRect(const ZGRect&) const {
    return fDirtyCtxRect;
}

void LayeredRenderer::OnMouseEvent(const CBMouseEvent& event, bool activating) {
    // Noted first, so a handler that reads mouseHeard finds its own event there.
    mouseHeard.push_back({event.mouseState, activating});
    if (onMouse) onMouse(event);
}

void LayeredRenderer::ListenToTracker(unsigned int message, ZKNode* node) {
    // Only the pointer is kept, so it may outlive its node: compare it, but follow it only while
    // the node is known to exist.
    trackerHeard.push_back({message, node});
}

ZKNode* LayeredRenderer::FindNodeAtMapPos(const ZGPoint& position) const {
    return findNode ? findNode(position) : nullptr;
}

void LayeredRenderer::OnRendStateRedrawOverAll(const ZGContext& context) {
    CBRendHelpers::DisplayInfo(context, info, false);
}

LayeredBox::LayeredBox(WKDocument* document, CBWindow* window) : CBWindBox(document, window) {
    fLeft = std::make_unique<LayeredRenderer>(
        document, window, kCBScaleZoomable | kCBRendClearBeforeDrawing | kCBRendRecordMapTransform,
        2, 11, 500);
    fRight = std::make_unique<LayeredRenderer>(document, window, kCBScaleZoomable, 1, 12, 500);
    AddRenderer(fLeft.get());
    AddRenderer(fRight.get());
}

LayeredBox::~LayeredBox() {
    // The box owns the renderers, and its members are destroyed before the base class. They must
    // be removed here, while the base can still be told of them.
    RemoveRenderer(fRight.get());
    RemoveRenderer(fLeft.get());
}

void LayeredBox::ResizeWindBox(const juce::Rectangle<int>& bounds) {
    // Positions are relative to the box, with a gap of 2 between the halves. Width 801 gives 400
    // on the left and 399 from 402; a width below 2 leaves the right one at zero.
    const int half = bounds.getWidth() / 2;
    fLeft->setBounds(0, 0, half, bounds.getHeight());
    fRight->setBounds(half + 2, 0, std::max(0, bounds.getWidth() - half - 2), bounds.getHeight());
}

LayeredBody::LayeredBody(WKDocument* document, juce::TopLevelWindow* window)
    : CBWindow(document, window) {}

CBWindBox* LayeredBody::CreateWindBoxSelf() {
    // LayeredBody::Box casts to LayeredBox unchecked, so it relies on this being the type created.
    return new LayeredBox(GetDocument(), this);
}

void LayeredBody::NotifyWindBoxesHasChanged() {
    Layout();
}

void LayeredBody::resized() {
    Layout();
}

void LayeredBody::Layout() {
    const int count = GetWindBoxCount();
    int y = 0;
    for (int i = 0; i < count; ++i) {
        CBWindBox* box = GetWindBox(i);
        // Boxes share the height equally and the last one takes the rounding remainder: three
        // boxes in 100 get 33, 33 and 34.
        const int bottom = i + 1 == count ? getHeight() : y + getHeight() / std::max(1, count);
        const juce::Rectangle<int> bounds(0, y, getWidth(), std::max(0, bottom - y));
        box->setBounds(bounds);
        box->ResizeWindBox(bounds);
        y = bounds.getBottom();
    }
}

std::vector<ZGRect> LayeredRenderer::CallsOf(unsigned int buffer) const {
    std::vector<ZGRect> rects;
    for (const RedrawCall& call : fCalls)
        if (call.buffer == buffer) rects.push_back(call.rect);
    return rects;
}

ViewPicture::ViewPicture(int width, int height)
    : fWidth(width),
      fHeight(height),
      fBitmap(std::make_unique<ZGBitmap>(static_cast<uint32_t>(width),
                                         static_cast<uint32_t>(height),
                                         kZGBitmapOptionZeroFill)) {}

void ViewPicture::Paint(CBRenderer& renderer) const {
    // The bitmap is not cleared between paints, so pixels a paint leaves alone keep the earlier
    // picture.
    renderer.nativeViewPaint(fBitmap->GetContextOfBitmap());
}

int64_t CountDifferentPixels(const ZGBitmap& a, const ZGBitmap& b) {
    // Different sizes never count as equal: the larger pixel count is returned.
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return static_cast<int64_t>(std::max(a.GetWidth() * a.GetHeight(),
                                             b.GetWidth() * b.GetHeight()));
    int64_t count = 0;
    for (uint32_t y = 0; y < a.GetHeight(); ++y)
        for (uint32_t x = 0; x < a.GetWidth(); ++x)
            if (a.GetPixelColor(x, y) != b.GetPixelColor(x, y)) {
                // Only the first five differences are printed; counting goes on.
                if (count < 5) {
                    const ZGColor p = a.GetPixelColor(x, y);
                    const ZGColor q = b.GetPixelColor(x, y);
                    std::printf("differs at column %u row %u: %d %d %d %d against %d %d %d %d\n", x, y,
                                p.red, p.green, p.blue, p.alpha, q.red, q.green, q.blue, q.alpha);
                }
                ++count;
            }
    return count;
}

int CountColours(const ZGBitmap& bitmap) {
    std::set<uint32_t> colours;
    // Samples every third row and column, so 90 by 60 pixels give 600 samples. A colour lying only
    // between them is missed, which makes the result a lower bound.
    for (uint32_t y = 0; y < bitmap.GetHeight(); y += 3)
        for (uint32_t x = 0; x < bitmap.GetWidth(); x += 3)
            colours.insert(bitmap.GetPixelColor(x, y).Word());
    return static_cast<int>(colours.size());
}
