#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <functional>
#include <utility>

#include "graphics/drawing/ZGBrush.h"
#include "graphics/images/ZGBitmap.h"
#include "views/base/CBRenderer.h"
#include "views/base/CBWindBox.h"
#include "views/base/CBWindow.h"

// One drawing call the base asked of the renderer.
struct RedrawCall {
    unsigned int buffer;
    ZGRect rect;
};

// A renderer over a map of 3000 × 2000 units whose items are seeded rectangles: pattern-filled
// ones in buffer 0 and translucent diamonds in buffer 1, some of them across the map's and so the
// view's edges. It counts the rebuilds and notes every drawing call. With dirty tracking it
// answers the rectangle given by SetDirtyCtxRect.
class LayeredRenderer : public CBRenderer {
public:
    static constexpr double kMapWidth = 3000.0;
    static constexpr double kMapHeight = 2000.0;

    LayeredRenderer(WKDocument* document, CBWindow* window, unsigned int options,
                    unsigned int bufferCount, uint32_t seed = 7, int itemCount = 160);

    void OnRendStateUpdateItems() override;
    void OnRendStateUpdateBounds(bool boundsOnly) override;
    void OnRendStateRedrawItems(const ZGContext& context, const ZGRect& dirty, unsigned int buffer,
                                unsigned int drawMode) override;
    int ApplyTreeActionPostTreatment(int commandID, const ZKTreeSel& selection) const override;
    ZGRect GetCurrentItemsDirtyCtxRect(const ZGRect& rect) const override;
    void OnMouseEvent(const CBMouseEvent& event, bool activating) override;
    void ListenToTracker(unsigned int message, ZKNode* node) override;
    ZKNode* FindNodeAtMapPos(const ZGPoint& position) const override;
    void OnRendStateRedrawOverAll(const ZGContext& context) override;
    bool DoDraggingFindNodeAtPoint(const ZKTreeSel& selection, const ZGPoint& point, ZKNode** node,
                                   ZKLinkMode* linkMode) override;
    ZGRect DoDraggingHiliteNode(const ZGContext& context, ZKNode* node,
                                ZKLinkMode linkMode) override;

    // Where a dragged selection would go at a map point; nowhere without it.
    std::function<bool(const ZGPoint&, ZKNode**, ZKLinkMode*)> findTarget;
    // The drop marks drawn, and the post-treatments asked, with their command and node count.
    std::vector<std::pair<ZKNode*, ZKLinkMode>> marksDrawn;
    mutable std::vector<std::pair<int, size_t>> postTreatments;

    // What a press, drag, release or double-click that no tracker took does (after it is noted).
    std::function<void(const CBMouseEvent&)> onMouse;
    // The node under a map point.
    std::function<ZKNode*(const ZGPoint&)> findNode;
    // A text shown in the view's corner.
    ZKString info;
    // Whether buffer 0 is first filled with the map's own opaque background.
    bool drawsMapBackground = true;
    // (kind, activating) of each event that reached OnMouseEvent.
    std::vector<std::pair<int, bool>> mouseHeard;
    // (message, node) of each tracker message.
    std::vector<std::pair<unsigned int, ZKNode*>> trackerHeard;

    void SetDirtyCtxRect(const ZGRect& rect) { fDirtyCtxRect = rect; }
    int ItemsBuilt() const { return fItemsBuilt; }
    int BoundsBuilt() const { return fBoundsBuilt; }
    const std::vector<RedrawCall>& Calls() const { return fCalls; }
    void ClearCalls() { fCalls.clear(); }
    // Calls of one buffer.
    std::vector<ZGRect> CallsOf(unsigned int buffer) const;

private:
    struct Item {
        ZGRect map;
        ZGBrush brush;
        unsigned int buffer;
    };

    uint32_t fSeed;
    int fItemCount;
    std::vector<Item> fItems;
    int fItemsBuilt = 0;
    int fBoundsBuilt = 0;
    std::vector<RedrawCall> fCalls;
    ZGRect fDirtyCtxRect;
};

// A box of two layered renderers side by side: the left one records its map transform for
// pasting (as the layer views do), the right one does not.
class LayeredBox : public CBWindBox {
public:
    LayeredBox(WKDocument* document, CBWindow* window);
    ~LayeredBox() override;
    void ResizeWindBox(const juce::Rectangle<int>& bounds) override;
    LayeredRenderer& Left() { return *fLeft; }
    LayeredRenderer& Right() { return *fRight; }

private:
    std::unique_ptr<LayeredRenderer> fLeft;
    std::unique_ptr<LayeredRenderer> fRight;
};

// A body of layered boxes laid out top to bottom by their ratios.
class LayeredBody : public CBWindow {
public:
    LayeredBody(WKDocument* document, juce::TopLevelWindow* window);
    CBWindBox* CreateWindBoxSelf() override;
    void NotifyWindBoxesHasChanged() override;
    void resized() override;
    LayeredBox& Box(int index) const { return *static_cast<LayeredBox*>(GetWindBox(index)); }

private:
    void Layout();
};

// A view's picture kept between paints, as the native view keeps its image.
class ViewPicture {
public:
    ViewPicture(int width, int height);
    void Paint(CBRenderer& renderer) const;
    const ZGBitmap& Bitmap() const { return *fBitmap; }
    int Width() const { return fWidth; }
    int Height() const { return fHeight; }

private:
    int fWidth;
    int fHeight;
    std::unique_ptr<ZGBitmap> fBitmap;
};

// The number of pixels that differ between two pictures of one size; every pixel when the sizes
// differ.
int64_t CountDifferentPixels(const ZGBitmap& a, const ZGBitmap& b);
// The number of distinct colours of a picture, to tell a drawn picture from a blank one.
int CountColours(const ZGBitmap& bitmap);
