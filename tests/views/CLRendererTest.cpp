// The library view over Libraries of folders and "tstVect" symbols, and over the default shapes:
// the thumbnail steps, the layout of rows and cells, the settings it keeps, its picture, the
// mouse with JUCE's events, its commands, search, drops and the menu it pops up.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>

#include "GuiTestSupport.h"
#include "ScriptedResponder.h"
#include "engine/commands/WKCommands.h"
#include "engine/documents/WKTreeHandler.h"
#include "engine/start/WKLibStart.h"
#include "graphics/drawing/ZGContext.h"
#include "graphics/low/ZGNativePort.h"
#include "graphics/text/ZGFont.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValueArray.h"
#include "kernel/values/ZKValueHelpers.h"
#include "objects/folders/ZKObjectFolderShape.h"
#include "objects/plugin/ZKObject.h"
#include "objects/shapes/ZKObjectMarker.h"
#include "objects/shapes/ZKObjectSymbol.h"
#include "tests/views/LayeredRenderer.h"
#include "tests/views/LibraryTestSupport.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNode.h"
#include "tree/nodes/ZKNodeArray.h"
#include "tree/selections/ZKTreePasteboard.h"
#include "tree/selections/ZKTreeSel.h"
#include "tree/states/ZKSearchObjectsParam.h"
#include "tree/states/ZKTreeNState.h"
#include "views/base/CBRendTracker.h"
#include "views/dialogs/CBPanelFindSymbols.h"
#include "views/library/CLRendItem.h"

namespace {

ZKNodeArray NodesOf(const std::vector<ZKNode*>& nodes) {
    return ZKNodeArray(nodes.begin(), nodes.end());
}

const juce::ModifierKeys kLeft(juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys kRight(juce::ModifierKeys::rightButtonModifier);
const juce::ModifierKeys kLeftShift(juce::ModifierKeys::leftButtonModifier |
                                    juce::ModifierKeys::shiftModifier);
const juce::ModifierKeys kLeftCtrl(juce::ModifierKeys::leftButtonModifier |
                                   juce::ModifierKeys::ctrlModifier);

struct SizesRow {
    int d;
    int thumbnail;
    int gap;
    int label;
    int offset;
};

TEST(LibraryContentSizes, EveryStepHasItsSizesAndStepsOutsideAreClamped) {
    const SizesRow rows[] = {{1, 32, 4, 0, 2},     {2, 40, 4, 0, 2},     {3, 50, 4, 18, 2},
                             {4, 63, 4, 18, 2},    {5, 78, 8, 24, 4},    {6, 98, 8, 24, 4},
                             {7, 122, 8, 24, 4},   {8, 153, 8, 24, 4},   {9, 191, 10, 24, 5},
                             {10, 238, 10, 24, 5}, {11, 298, 10, 24, 5}, {12, 373, 10, 24, 5}};
    for (const SizesRow& row : rows) {
        const CLContentSizes sizes = CLGetContentSizes(row.d);
        EXPECT_EQ(sizes.thumbnail, row.thumbnail) << row.d;
        EXPECT_EQ(sizes.gap, row.gap) << row.d;
        EXPECT_EQ(sizes.label, row.label) << row.d;
        EXPECT_EQ(sizes.dropMarkOffset, row.offset) << row.d;
    }
    EXPECT_EQ(CLGetContentSizes(0).thumbnail, 32);
    EXPECT_EQ(CLGetContentSizes(INT_MIN).thumbnail, 32);
    EXPECT_EQ(CLGetContentSizes(13).thumbnail, 373);
    EXPECT_EQ(CLGetContentSizes(INT_MAX).thumbnail, 373);
}

class LibraryView : public LibraryTest {
protected:
    // Made as a box makes it: the settings read (here none: every folder closed).
    void MakeView() {
        view = std::make_unique<CLRenderer>(library, nullptr);
        view->ApplyUserSettingsToRenderer(ZKDictionary());
        library->listener = [this](const ZKTreeActionParam& param) {
            if (view) view->ListenToGandler(param);
        };
    }
    void TearDown() override {
        library->listener = nullptr;
        view.reset();
        LibraryTest::TearDown();
    }
    const CLRendItemFolder* FolderItem(const ZKNode* node) const {
        return dynamic_cast<const CLRendItemFolder*>(view->GetItems().FindItemByNode(node));
    }
    const CLRendItemShape* CellItem(const ZKNode* node) const {
        return dynamic_cast<const CLRendItemShape*>(view->GetItems().FindItemByNode(node));
    }
    void Deliver(int kind, const ZGPoint& map, juce::ModifierKeys mods) {
        // Map units are pixels: the view's pixel from the top-left.
        const ZGRect& visible = view->GetScale().GetCurrentMapBounds();
        const juce::Point<int> at(static_cast<int>(std::lround(map.x - visible.x0)),
                                  static_cast<int>(std::lround(visible.y1 - map.y)));
        const juce::MouseEvent event =
            MakeMouseEvent(*view, at, mods, kind == kJCMouseDoubleClick ? 2 : 1);
        view->mouseEvent(JCMouseEvent(event, kind));
    }
    ZGPoint CentreOf(const ZKNode* node) const {
        return view->GetItems().GetItemCenterByNode(node);
    }
    std::vector<ZKNode*> Selected() const {
        std::vector<ZKNode*> nodes;
        for (ZKNode* node : library->Tree()->Nodes())
            if (node->NState().IsSelected(view->GetNSClient())) nodes.push_back(node);
        return nodes;
    }

    std::unique_ptr<CLRenderer> view;
};

// A first folder of 23 symbols, opened, at 10 columns: its row, its three rows of cells, and the
// next folder's row under them.
TEST_F(LibraryView, LaysOutTheFoldersAndTheCellsOfOpenedFolders) {
    BuildEmpty();
    ZKNode* many = AddFolder("Many", 23);
    ZKNode* next = AddFolder("Next", 2);
    MakeView();
    Layout(*view, 560, 400);
    EXPECT_EQ(view->GetColumnCount(), 10);
    EXPECT_EQ(view->GetScale().GetGlobalMapBounds().x1, 560.0);
    EXPECT_FALSE(view->AreCellsShown());

    many->NState().SetOpened(view->GetNSClient(), true);
    view->ImmediateRefresh(kCBRendStateItems, true);
    ASSERT_TRUE(view->AreCellsShown());
    EXPECT_EQ(FolderItem(many)->GetBounds(), (ZGRect{0.0, -29.0, 4000.0, -1.0}));
    ZKNode* cell = many->Sub();
    EXPECT_EQ(CellItem(cell)->GetBounds(), (ZGRect{20.0, -102.0, 70.0, -34.0}));
    EXPECT_EQ(CellItem(cell->Next())->GetBounds(), (ZGRect{74.0, -102.0, 124.0, -34.0}));
    ZKNode* eleventh = cell;
    for (int i = 0; i < 10; ++i) eleventh = eleventh->Next();
    EXPECT_EQ(CellItem(eleventh)->GetBounds(), (ZGRect{20.0, -174.0, 70.0, -106.0}));
    EXPECT_EQ(CellItem(many->LastChild())->GetBounds(), (ZGRect{128.0, -246.0, 178.0, -178.0}));
    EXPECT_EQ(FolderItem(next)->GetBounds(), (ZGRect{0.0, -282.0, 4000.0, -254.0}));
    // The closed folder ends the list; 56 pixels stay under it.
    EXPECT_EQ(view->GetScale().GetGlobalMapBounds().y0, -(282.0 + 56.0));
    EXPECT_EQ(view->GetItems().size(), 25u);

    // The thumbnail: a square at the top of the cell with a tenth of margin; the name under it.
    const CLRendItemShape* item = CellItem(cell);
    EXPECT_EQ(item->GetThumbnailRect(), (ZGRect{25.0, -79.0, 65.0, -39.0}));
    EXPECT_EQ(item->GetLabelRect(), (ZGRect{25.0, -102.0, 65.0, -79.0}));
    // The folder's name and icon.
    EXPECT_EQ(FolderItem(many)->GetIconRect(), (ZGRect{9.0, -21.0, 22.0, -8.0}));
    EXPECT_EQ(FolderItem(many)->GetLabelRect().x0, 24.0);
}

TEST_F(LibraryView, AResizeRelaysOutOnlyWhenTheColumnCountChanges) {
    BuildEmpty();
    ZKNode* many = AddFolder("Many", 23);
    MakeView();
    many->NState().SetOpened(view->GetNSClient(), true);
    Layout(*view, 560, 400);
    ZKNode* eleventh = many->Sub();
    for (int i = 0; i < 10; ++i) eleventh = eleventh->Next();
    const ZGRect before = CellItem(eleventh)->GetBounds();

    Layout(*view, 600, 400);
    EXPECT_EQ(view->GetColumnCount(), 10);
    EXPECT_EQ(CellItem(eleventh)->GetBounds(), before);

    // 9 columns: the tenth symbol starts the second row.
    Layout(*view, 550, 400);
    EXPECT_EQ(view->GetColumnCount(), 9);
    EXPECT_EQ(view->GetScale().GetGlobalMapBounds().x1, 9 * 54 + 20.0);
    EXPECT_EQ(CellItem(eleventh)->GetBounds().x0, 74.0);
    EXPECT_EQ(CellItem(eleventh)->GetBounds().y1, -106.0);
    // A view narrower than one cell still shows one column.
    Layout(*view, 10, 400);
    EXPECT_EQ(view->GetColumnCount(), 1);
}

TEST_F(LibraryView, SmallStepsShowNoNamesAndStepFiveHasItsSizes) {
    BuildEmpty();
    ZKNode* many = AddFolder("Many", 3);
    MakeView();
    ZKDictionary settings;
    ZKValue zoom;
    zoom.SetasInteger(2);
    settings.SetValue("Zoom", zoom);
    view->ApplyUserSettingsToRenderer(settings);
    many->NState().SetOpened(view->GetNSClient(), true);
    Layout(*view, 560, 400);
    EXPECT_EQ(view->GetContentDimension(), 2);
    EXPECT_TRUE(CellItem(many->Sub())->GetLabelRect().IsEmpty());
    EXPECT_EQ(CellItem(many->Sub())->GetBounds().Width(), 40.0);

    zoom.SetasInteger(5);
    settings.SetValue("Zoom", zoom);
    view->ApplyUserSettingsToRenderer(settings);
    many->NState().SetOpened(view->GetNSClient(), true);
    view->RefreshIfNeeded();
    EXPECT_EQ(view->GetContentDimension(), 5);
    const ZGRect cell = CellItem(many->Sub())->GetBounds();
    EXPECT_EQ(cell.Width(), 78.0);
    // A gap of 8 under the row, a name of 24 under the thumbnail.
    EXPECT_EQ(cell.y1, -(1.0 + 8 + 29));
    EXPECT_EQ(cell.y0, -(1.0 + 8 + 29 + 24 + 78));
    EXPECT_EQ(CellItem(many->Sub()->Next())->GetBounds().x0, 20.0 + 78 + 8);
}

struct ZoomRow {
    const char* what;
    std::function<void(ZKDictionary*)> store;
    int expected;
};

TEST_F(LibraryView, StoredZoomIsClampedAndAnythingButAnIntegerGivesThree) {
    BuildDefaultShapes();
    MakeView();
    auto integer = [](long long value) {
        return [value](ZKDictionary* d) {
            ZKValue v;
            v.SetasInteger(value);
            d->SetValue("Zoom", v);
        };
    };
    const ZoomRow rows[] = {
        {"absent", [](ZKDictionary*) {}, 3},
        {"0", integer(0), 1},
        {"13", integer(13), 12},
        {"2^31", integer(2147483648LL), 12},
        {"-2^63", integer(std::numeric_limits<long long>::min()), 1},
        {"5", integer(5), 5},
        {"2.5", [](ZKDictionary* d) { d->SetValue("Zoom", ZKValueSetasFloat64(2.5)); }, 3},
        {"NaN",
         [](ZKDictionary* d) {
             d->SetValue("Zoom", ZKValueSetasFloat64(std::numeric_limits<double>::quiet_NaN()));
         },
         3},
        {"\"x\"",
         [](ZKDictionary* d) {
             ZKValue v;
             v.SetasZKString(ZKString("x"));
             d->SetValue("Zoom", v);
         },
         3},
    };
    for (const ZoomRow& row : rows) {
        ZKDictionary settings;
        row.store(&settings);
        view->ApplyUserSettingsToRenderer(settings);
        EXPECT_EQ(view->GetContentDimension(), row.expected) << row.what;
        OpenAll(*view);
        Layout(*view, 300, 300);
        // The layout reads its sizes from the tables: a cell is as wide as the step says.
        const CLRendItemShape* cell = CellItem(TopFolder(0)->Sub());
        ASSERT_NE(cell, nullptr) << row.what;
        EXPECT_EQ(cell->GetBounds().Width(), CLGetContentSizes(row.expected).thumbnail) << row.what;
    }
}

TEST_F(LibraryView, ASavedLibraryReopensAtItsScrollStepAndOpenFolders) {
    BuildEmpty();
    AddFolder("A", 40);
    ZKNode* b = AddFolder("B", 40);
    AddFolder("C", 3);
    MakeView();
    b->NState().SetOpened(view->GetNSClient(), true);
    TopFolder(0)->NState().SetOpened(view->GetNSClient(), false);
    view->SetContentDimension(4);
    Layout(*view, 300, 200);
    view->ImmediateRefreshScrollTo({0.0, -500.0}, false);
    const ZGPoint origin = view->GetScale().GetCurrentMapOrigin();
    ASSERT_LT(origin.y, -300.0);
    ZKDictionary saved;
    view->GrabUserSettingsFromRenderer(&saved);
    EXPECT_EQ(saved.GetValue("Zoom"), ZKValueSetasSInt(4));
    ASSERT_NE(saved.GetValue("NStates").GetasZKValueArray(), nullptr);
    EXPECT_EQ(saved.GetValue("NStates").GetasZKValueArray()->size(), 3u);
    view.reset();

    MakeView();
    // Read before any layout, as a box reads them when it is made.
    view->ApplyUserSettingsToRenderer(saved);
    EXPECT_FALSE(TopFolder(0)->NState().IsOpened(view->GetNSClient()));
    EXPECT_TRUE(b->NState().IsOpened(view->GetNSClient()));
    EXPECT_FALSE(TopFolder(2)->NState().IsOpened(view->GetNSClient()));
    // Saved again before it was ever shown, it keeps the scroll it was given.
    ZKDictionary unshown;
    view->GrabUserSettingsFromRenderer(&unshown);
    EXPECT_EQ(ZKValueGetasZGPoint(unshown.GetValue("Scroll"), false), origin);
    Layout(*view, 300, 200);
    EXPECT_EQ(view->GetContentDimension(), 4);
    EXPECT_EQ(view->GetScale().GetCurrentMapOrigin(), origin);

    // A scroll that is not a finite pair is ignored.
    view.reset();
    MakeView();
    ZKDictionary broken = saved;
    broken.SetValue("Scroll", ZKValueSetasZGPoint({0.0, std::numeric_limits<double>::infinity()}));
    view->ApplyUserSettingsToRenderer(broken);
    Layout(*view, 300, 200);
    EXPECT_EQ(view->GetScale().GetCurrentMapOrigin().y, -200.0);
    // Without entries every folder is closed.
    view->ApplyUserSettingsToRenderer(ZKDictionary());
    EXPECT_FALSE(b->NState().IsOpened(view->GetNSClient()));
}

// Painted into a picture: the background, a selected folder's row and a selected cell in their
// colour, unselected cells in theirs, every thumbnail inside its cell, names in black, and the
// marker with a frequency showing its stroke where the other has none.
TEST_F(LibraryView, PaintsRowsCellsThumbnailsAndTheFrequencyStroke) {
    BuildDefaultShapes();
    AddFolder("Extra", 4);
    MakeView();
    OpenAll(*view);
    Layout(*view, 400, 500);
    ZKNode* markers = TopFolder(0);
    ZKNode* symbols = TopFolder(1);
    ZKNode* extra = TopFolder(2);
    const ZKNSClientID client = view->GetNSClient();
    extra->NState().SetSelected(client, true, false);
    ZKNode* chosen = symbols->Sub();
    ASSERT_NE(chosen, nullptr);
    chosen->NState().SetSelected(client, true, false);
    view->ImmediateRefresh(kCBRendStateAllBuffers, true);
    ViewPicture picture(400, 500);
    picture.Paint(*view);
    const ZGBitmap& bitmap = picture.Bitmap();

    // Right of the cells in the selected folder's row, and in the background under the list.
    const PixelBox row = MapToScreenBox(*view, FolderItem(extra)->GetBounds());
    EXPECT_EQ(PixelAtTop(bitmap, 300, (row.top + row.bottom) / 2),
              CLRenderer::kColorFolderSelected);
    const PixelBox markersRow = MapToScreenBox(*view, FolderItem(markers)->GetBounds());
    EXPECT_EQ(PixelAtTop(bitmap, 300, (markersRow.top + markersRow.bottom) / 2),
              CLRenderer::kColorBackground);
    EXPECT_EQ(PixelAtTop(bitmap, 5, 495), CLRenderer::kColorBackground);

    // A cell's corner area just inside the rounded rectangle's straight edge.
    auto cellInside = [&](const ZKNode* node) {
        const PixelBox box = MapToScreenBox(*view, CellItem(node)->GetBounds());
        return PixelAtTop(bitmap, box.left + 3, (box.top + box.bottom) / 2);
    };
    EXPECT_EQ(cellInside(chosen), CLRenderer::kColorShapeSelected);
    EXPECT_EQ(cellInside(extra->Sub()), CLRenderer::kColorShapeNormal);

    // Everything a cell draws stays inside the cell: the gaps between cells are background.
    for (const CBRendItem* item : view->GetItems()) {
        if (item->GetDepth() != 1) continue;
        const PixelBox box = MapToScreenBox(*view, item->GetBounds());
        for (int y = box.top + 1; y < box.bottom - 1; ++y) {
            EXPECT_EQ(PixelAtTop(bitmap, box.right + 2, y), CLRenderer::kColorBackground);
            EXPECT_EQ(PixelAtTop(bitmap, box.left - 2, y), CLRenderer::kColorBackground);
        }
    }
    // Some black text in the label of a cell with a name.
    const PixelBox label = MapToScreenBox(*view, CellItem(extra->Sub())->GetLabelRect());
    int dark = 0;
    for (int y = label.top; y < label.bottom; ++y)
        for (int x = label.left; x < label.right; ++x)
            if (PixelAtTop(bitmap, x, y).red < 100) ++dark;
    EXPECT_GT(dark, 5);

    // The two markers: the same line, and the stroke only on the one with a frequency.
    ZKNode* plain = markers->Sub();
    ZKNode* withFrequency = plain->Next();
    ASSERT_FALSE(static_cast<const ZKObjectMarker*>(plain->Object())->HasFrequency());
    ASSERT_TRUE(static_cast<const ZKObjectMarker*>(withFrequency->Object())->HasFrequency());
    auto strokePixels = [&](const ZKNode* node) {
        const ZGRect thumb = CellItem(node)->GetThumbnailRect();
        const double cx = (thumb.x0 + thumb.x1) / 2.0;
        const double cy = (thumb.y0 + thumb.y1) / 2.0;
        // Two pixels either side of the line, at the stroke's height.
        const PixelBox box = MapToScreenBox(*view, {cx - 2.0, cy - 2.0, cx + 2.0, cy});
        int count = 0;
        for (int y = box.top; y <= box.bottom; ++y)
            for (int x : {box.left, box.right - 1})
                if (PixelAtTop(bitmap, x, y) != CLRenderer::kColorShapeNormal) ++count;
        return count;
    };
    EXPECT_EQ(strokePixels(plain), 0);
    EXPECT_GT(strokePixels(withFrequency), 0);
}

// A cell face copied from its picture gives the pixels of the two fills and the label it stands
// for wherever the cell falls on whole pixels (the label kept to the cell), at one or two pixels a
// unit, upright or flipped as the view maps its cells; off whole pixels the fills are drawn and the label is left to the
// caller. One picture a selection state and label serves every cell, and a second drawing makes
// none. Cells inside a port with memory of its own and no clip are copied straight into it; a
// clip, or a cell reaching past the port, takes the drawn copy, with the same pixels.
TEST_F(LibraryView, CellFacesCopiedFromTheirPicturesGiveThePixelsOfTheFillsAndLabels) {
    BuildEmpty();
    MakeView();
    const ZGFont& font = CLRenderer::kItemFontShapeL();
    const struct {
        const char* what;
        ZGAffineTransform transform;
        double pixelScale;
        bool labels;
        int pictures;
        bool clipped;
        // Of the 12 faces of the two drawings.
        int directCopies;
    } cases[] = {
        {"upright", {1, 0, 0, 1, 10, 20}, 1, false, 2, false, 12},
        {"flipped", {1, 0, 0, -1, 10, 180}, 1, false, 2, false, 12},
        {"two pixels a unit", {1, 0, 0, -1, 10, 180}, 2, false, 2, false, 12},
        {"off whole pixels", {1, 0, 0, 1, 10.5, 20.25}, 1, false, 0, false, 0},
        {"labelled, upright", {1, 0, 0, 1, 10, 20}, 1, true, 4, false, 12},
        {"labelled, flipped", {1, 0, 0, -1, 10, 180}, 1, true, 4, false, 12},
        {"labelled, two pixels a unit", {1, 0, 0, -1, 10, 180}, 2, true, 4, false, 12},
        {"labelled, off whole pixels", {1, 0, 0, 1, 10.5, 20.25}, 1, true, 0, false, 0},
        {"clipped", {1, 0, 0, -1, 10, 180}, 1, false, 2, true, 0},
        {"labelled, clipped, two pixels a unit", {1, 0, 0, -1, 10, 180}, 2, true, 4, true, 0},
        {"labelled, first cell past the left edge", {1, 0, 0, 1, -20, 20}, 1, true, 4, false, 10},
        {"labelled, past the top, two pixels a unit", {1, 0, 0, 1, 10, 140}, 2, true, 4, false, 0},
    };
    for (const auto& c : cases) {
        const auto width = static_cast<uint32_t>(300 * c.pixelScale);
        const auto height = static_cast<uint32_t>(200 * c.pixelScale);
        ZGBitmap copied(width, height, kZGBitmapOptionZeroFill);
        ZGBitmap drawn(width, height, kZGBitmapOptionZeroFill);
        const int before = view->GetCellFacePictureCount();
        const int directBefore = view->GetCellFaceDirectCopyCount();
        for (int pass = 0; pass < 2; ++pass) {
            for (ZGBitmap* bitmap : {&copied, &drawn}) {
                const ZGNativePortPtr port = ZGNativePortCreateForPixels(
                    bitmap->GetPixels(), width, height, bitmap->GetBytesPerRow(), c.pixelScale);
                ASSERT_NE(port, nullptr) << c.what;
                ZGContext context(port.get(), ZGSize{300, 200});
                context.ClearPixels(CLRenderer::kColorBackground);
                context.transform = c.transform;
                // Wider than the port: it changes no pixel.
                if (c.clipped) context.SetClipRect({-100, -300, 400, 400});
                for (int i = 0; i < 6; ++i) {
                    const ZGRect cell{i * 45.0, 30.0, i * 45.0 + 38.0, 30.0 + 41.0};
                    // Two labels, each on a selected and an unselected cell, one of them twice,
                    // truncated to the label's place as the cells truncate them.
                    const ZGRect place{cell.x0 + 4, cell.y0, cell.x1 - 4, 42.0};
                    const ZKString label =
                        c.labels ? font.GetTextTruncated(i / 2 == 1 ? "Oval" : "Shape 12",
                                                         place.Width())
                                 : ZKString();
                    const ZGPoint at = font.GetTextPosInBounds(place, 0, 0);
                    ZKStringArray labels;
                    labels.push_back(label);
                    ZGPointArray points;
                    points.push_back(at);
                    if (bitmap == &copied) {
                        const bool drawnInPicture = view->DrawShapeCellFace(
                            context, cell, i % 2 == 1, label, at, c.labels ? &font : nullptr);
                        EXPECT_EQ(drawnInPicture, c.labels && c.pictures > 0) << c.what;
                        if (!drawnInPicture && c.labels)
                            CLRenderer::DrawCellLabels(context, labels, points, font);
                    } else {
                        CLRenderer::DrawShapeCellFills(context, cell, i % 2 == 1);
                        // A label in a picture keeps to its cell: the edge of a glyph's ink may
                        // pass the truncation's measure by a pixel.
                        ZGContext inCell(context);
                        if (c.pictures > 0) inCell.SetClipRect(cell);
                        if (c.labels) CLRenderer::DrawCellLabels(inCell, labels, points, font);
                    }
                }
                ZGNativePortFlush(port.get());
            }
            EXPECT_EQ(view->GetCellFacePictureCount() - before, c.pictures) << c.what;
        }
        EXPECT_EQ(view->GetCellFaceDirectCopyCount() - directBefore, c.directCopies) << c.what;
        int largest = 0;
        for (uint64_t i = 0; i < copied.GetByteLength(); ++i) {
            largest = std::max(largest, std::abs(copied.GetPixels()[i] - drawn.GetPixels()[i]));
        }
        EXPECT_LE(largest, 1) << c.what;
        // The faces were drawn at all: the selected colour shows inside the second cell.
        const double x = (c.transform.a * 50.0 + c.transform.tx) * c.pixelScale;
        const double y = (c.transform.d * 50.0 + c.transform.ty) * c.pixelScale;
        EXPECT_EQ(copied.GetPixelColor(static_cast<uint32_t>(x), static_cast<uint32_t>(y)),
                  CLRenderer::kColorShapeSelected)
            << c.what;
        // And the labels: dark text in the third cell's label.
        int dark = 0;
        for (int ly = 32; ly < 42; ++ly) {
            for (int lx = 94; lx < 124; ++lx) {
                const double px = (c.transform.a * lx + c.transform.tx) * c.pixelScale;
                const double py = (c.transform.d * ly + c.transform.ty) * c.pixelScale;
                if (copied.GetPixelColor(static_cast<uint32_t>(px), static_cast<uint32_t>(py))
                        .red < 100)
                    ++dark;
            }
        }
        if (c.labels) {
            EXPECT_GT(dark, 5) << c.what;
        } else {
            EXPECT_EQ(dark, 0) << c.what;
        }
    }
}

// A cell keeps its truncated name between drawings, and gives the new one after a rename or a
// change of step.
TEST_F(LibraryView, ACellsLabelFollowsItsNameAndStep) {
    BuildEmpty();
    AddFolder("Extra", 2);
    MakeView();
    OpenAll(*view);
    Layout(*view, 400, 500);
    ZKNode* cell = TopFolder(0)->Sub();
    // Off whole pixels the cell hands its label back rather than drawing it in a picture.
    ZGBitmap bitmap(400, 500, kZGBitmapOptionZeroFill);
    ZGContext context = bitmap.GetContextOfBitmap();
    context.transform = {1, 0, 0, 1, 0.5, 400.25};
    auto labelOf = [&] {
        ZKString label;
        ZGPoint at;
        CellItem(cell)->DrawItem(context, &label, &at);
        return label;
    };
    const ZGFont& font = CLRenderer::kItemFontShapeL();
    const double width = CellItem(cell)->GetLabelRect().Width();
    const ZKString first = labelOf();
    EXPECT_FALSE(first.IsEmpty());
    EXPECT_EQ(first, font.GetTextTruncated(cell->Object()->Name(), width));
    EXPECT_EQ(labelOf(), first);
    cell->Object()->kallSetName("Ov", false);
    EXPECT_EQ(labelOf(), ZKString("Ov"));
    cell->Object()->kallSetName("A name far too long for any cell of this step", false);
    const ZKString truncated = labelOf();
    EXPECT_LT(truncated.str().size(), 20u);
    view->SetContentDimension(8);
    Layout(*view, 400, 500);
    const ZKString wider = labelOf();
    EXPECT_GT(wider.str().size(), truncated.str().size());
}

// Past their budget, labelled pictures are no longer made within one drawing: the labels are left
// to the caller over the faces' plain pictures. The next drawing's labels replace them.
TEST_F(LibraryView, CellPicturesWithLabelsKeepToTheirBudget) {
    BuildEmpty();
    MakeView();
    const ZGFont& font = CLRenderer::kItemFontShapeL();
    // Large cells, so that a few pictures fill the budget.
    ZGBitmap bitmap(100, 100, kZGBitmapOptionZeroFill);
    ZGContext context = bitmap.GetContextOfBitmap();
    const ZGRect cell{0.0, 0.0, 800.0, 800.0};
    const size_t fit = CLRenderer::kCellPictureBudget / (size_t{4} * 800 * 800);
    ASSERT_GT(fit, 1u);
    const int before = view->GetCellFacePictureCount();
    size_t inPictures = 0;
    for (size_t i = 0; i < fit + 3; ++i) {
        if (view->DrawShapeCellFace(context, cell, false, ZKString(std::to_string(i).c_str()),
                                    {400.0, 10.0}, &font))
            ++inPictures;
    }
    EXPECT_EQ(inPictures, fit);
    // The labelled pictures made, and the plain face once.
    EXPECT_EQ(view->GetCellFacePictureCount() - before, static_cast<int>(fit) + 1);
    // A label already in a picture is still drawn from it.
    EXPECT_TRUE(view->DrawShapeCellFace(context, cell, false, ZKString("0"), {400.0, 10.0}, &font));
    // After a drawing of the view that used none of them, new labels take their place.
    Layout(*view, 300, 200);
    view->ImmediateRefresh(kCBRendStateAllBuffers, true);
    ViewPicture picture(300, 200);
    picture.Paint(*view);
    for (size_t i = 0; i < fit; ++i) {
        EXPECT_TRUE(view->DrawShapeCellFace(context, cell, true,
                                            ZKString(("new " + std::to_string(i)).c_str()),
                                            {400.0, 10.0}, &font))
            << i;
    }
}

TEST_F(LibraryView, AltOnAFolderIconOpensOrClosesThemAllAndAPlainClickOnlyThatOne) {
    BuildEmpty();
    ZKNode* a = AddFolder("A", 2);
    ZKNode* b = AddFolder("B", 2);
    ZKNode* c = AddFolder("C", 2);
    MakeView();
    view->ApplyUserSettingsToRenderer(ZKDictionary());
    Layout(*view, 300, 300);
    const ZKNSClientID client = view->GetNSClient();
    auto clickIcon = [&](ZKNode* folder) {
        const ZGRect icon = FolderItem(folder)->GetIconRect();
        const ZGPoint p{(icon.x0 + icon.x1) / 2.0, (icon.y0 + icon.y1) / 2.0};
        Deliver(kJCMouseDown, p, kLeft);
        EXPECT_TRUE(view->IsRendTrackerRunning());
        Deliver(kJCMouseUp, p, kLeft);
    };
    library->SetModified(kWKModifiedNone);
    clickIcon(b);
    EXPECT_TRUE(b->NState().IsOpened(client));
    EXPECT_FALSE(a->NState().IsOpened(client));
    EXPECT_EQ(library->ModifiedLevel(), kWKModifiedWeak);
    // A fold is no selection.
    EXPECT_TRUE(Selected().empty());

    juce::ModifierKeys::currentModifiers = juce::ModifierKeys(juce::ModifierKeys::altModifier);
    clickIcon(a);
    for (ZKNode* folder : {a, b, c}) EXPECT_TRUE(folder->NState().IsOpened(client));
    clickIcon(c);
    for (ZKNode* folder : {a, b, c}) EXPECT_FALSE(folder->NState().IsOpened(client));
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys();

    // A press on the icon that is released elsewhere changes nothing.
    const ZGRect icon = FolderItem(a)->GetIconRect();
    Deliver(kJCMouseDown, {icon.x0 + 2, icon.y0 + 2}, kLeft);
    Deliver(kJCMouseDrag, {200.0, icon.y0 + 2}, kLeft);
    Deliver(kJCMouseUp, {200.0, icon.y0 + 2}, kLeft);
    EXPECT_FALSE(a->NState().IsOpened(client));
}

TEST_F(LibraryView, PressesSelectAndShiftOrCtrlToggleAndAFourPixelDragStartsADrag) {
    BuildEmpty();
    ZKNode* a = AddFolder("A", 5);
    MakeView();
    OpenAll(*view);
    Layout(*view, 400, 300);
    ZKNode* first = a->Sub();
    ZKNode* second = first->Next();
    ZKNode* third = second->Next();

    Deliver(kJCMouseDown, CentreOf(first), kLeft);
    Deliver(kJCMouseUp, CentreOf(first), kLeft);
    EXPECT_EQ(Selected(), std::vector<ZKNode*>{first});
    Deliver(kJCMouseDown, CentreOf(second), kLeft);
    Deliver(kJCMouseUp, CentreOf(second), kLeft);
    EXPECT_EQ(Selected(), std::vector<ZKNode*>{second});

    // Shift adds, Ctrl (the command key here) adds, and either takes away again.
    Deliver(kJCMouseDown, CentreOf(third), kLeftShift);
    Deliver(kJCMouseUp, CentreOf(third), kLeft);
    EXPECT_EQ(Selected(), (std::vector<ZKNode*>{second, third}));
    Deliver(kJCMouseDown, CentreOf(first), kLeftCtrl);
    Deliver(kJCMouseUp, CentreOf(first), kLeft);
    EXPECT_EQ(Selected(), (std::vector<ZKNode*>{first, second, third}));
    Deliver(kJCMouseDown, CentreOf(second), kLeftCtrl);
    Deliver(kJCMouseUp, CentreOf(second), kLeft);
    EXPECT_EQ(Selected(), (std::vector<ZKNode*>{first, third}));
    // Shift and Ctrl together toggle nothing: the press selects the node alone.
    Deliver(kJCMouseDown, CentreOf(second),
            juce::ModifierKeys(kLeftCtrl.getRawFlags() | juce::ModifierKeys::shiftModifier));
    Deliver(kJCMouseUp, CentreOf(second), kLeft);
    EXPECT_EQ(Selected(), std::vector<ZKNode*>{second});

    // Pressing a selected cell keeps the selection; 3 pixels of drag do not drag, 4 do.
    Deliver(kJCMouseDown, CentreOf(third), kLeftShift);
    Deliver(kJCMouseUp, CentreOf(third), kLeft);
    CBRenderer::sCurrDDTreeSel = kZKNullTreeSel;
    const ZGPoint start = CentreOf(second);
    Deliver(kJCMouseDown, start, kLeft);
    EXPECT_EQ(Selected(), (std::vector<ZKNode*>{second, third}));
    Deliver(kJCMouseDrag, {start.x + 3, start.y}, kLeft);
    EXPECT_TRUE(CBRenderer::sCurrDDTreeSel.IsEmpty());
    Deliver(kJCMouseDrag, {start.x + 3, start.y - 4}, kLeft);
    EXPECT_EQ(CBRenderer::sCurrDDTreeSel.Nodes().size(), 2u);
    Deliver(kJCMouseUp, {start.x + 3, start.y - 4}, kLeft);
    CBRenderer::sCurrDDTreeSel = kZKNullTreeSel;

    // A plain left press on nothing clears the selection.
    Deliver(kJCMouseDown, {300.0, -280.0}, kLeft);
    Deliver(kJCMouseUp, {300.0, -280.0}, kLeft);
    EXPECT_TRUE(Selected().empty());
}

TEST_F(LibraryView, ShiftDragSelectsTheSiblingsPassedOver) {
    BuildEmpty();
    ZKNode* a = AddFolder("A", 5);
    MakeView();
    OpenAll(*view);
    Layout(*view, 400, 300);
    ZKNode* first = a->Sub();
    ZKNode* third = first->Next()->Next();
    Deliver(kJCMouseDown, CentreOf(first), kLeftShift);
    Deliver(kJCMouseDrag, CentreOf(third), kLeftShift);
    Deliver(kJCMouseUp, CentreOf(third), kLeft);
    EXPECT_EQ(Selected(), (std::vector<ZKNode*>{first, first->Next(), third}));
    EXPECT_FALSE(view->IsRendTrackerRunning());
}

struct OfferRow {
    int command;
    bool empty;     // a Library with no folder
    bool closed;    // folders, all closed, nothing selected
    bool opened;    // folders with cells shown, nothing selected
    bool selected;  // cells shown and one selected
};

TEST_F(LibraryView, OffersItsCommandsAsTheLibraryAllows) {
    const OfferRow rows[] = {
        {kWKCmdID_EditSelectAll, false, true, true, true},
        {kWKCmdID_EditSelectNone, false, true, true, true},
        {kWKCmdID_EditSelectInvert, false, false, true, true},
        {kWKCmdID_EditSelectSearch, false, true, true, true},
        {kWKCmdID_ViewZoomDefault, true, true, true, true},
        {kWKCmdID_ViewZoomOut, false, false, true, true},
        {kWKCmdID_ViewZoomIn, false, false, true, true},
        {kWKCmdID_ViewGotoSel, false, false, false, true},
    };
    BuildEmpty();
    MakeView();
    Layout(*view, 300, 300);
    for (const OfferRow& row : rows)
        EXPECT_EQ(view->CanMenuCommand(row.command), row.empty) << row.command;
    ZKNode* a = AddFolder("A", 3);
    AddFolder("B", 0);
    view->ApplyUserSettingsToRenderer(ZKDictionary());
    view->RefreshIfNeeded();
    for (const OfferRow& row : rows)
        EXPECT_EQ(view->CanMenuCommand(row.command), row.closed) << row.command;
    OpenAll(*view);
    for (const OfferRow& row : rows)
        EXPECT_EQ(view->CanMenuCommand(row.command), row.opened) << row.command;
    a->Sub()->NState().SetSelected(view->GetNSClient(), true, false);
    view->ImmediateRefresh(kCBRendStateInPlace, true);
    for (const OfferRow& row : rows)
        EXPECT_EQ(view->CanMenuCommand(row.command), row.selected) << row.command;

    // The step's ends: no smaller than 1, no larger than 12.
    view->SetContentDimension(1);
    EXPECT_FALSE(view->CanMenuCommand(kWKCmdID_ViewZoomOut));
    EXPECT_TRUE(view->DoMenuCommand(kWKCmdID_ViewZoomIn));
    EXPECT_EQ(view->GetContentDimension(), 2);
    view->SetContentDimension(12);
    EXPECT_FALSE(view->CanMenuCommand(kWKCmdID_ViewZoomIn));
    EXPECT_TRUE(view->DoMenuCommand(kWKCmdID_ViewZoomOut));
    EXPECT_EQ(view->GetContentDimension(), 11);
    library->SetModified(kWKModifiedNone);
    EXPECT_TRUE(view->DoMenuCommand(kWKCmdID_ViewZoomDefault));
    EXPECT_EQ(view->GetContentDimension(), 3);
    EXPECT_EQ(library->ModifiedLevel(), kWKModifiedWeak);
}

TEST_F(LibraryView, SelectAllNoneAndInvertWorkOnTheShownCells) {
    BuildEmpty();
    ZKNode* a = AddFolder("A", 3);
    ZKNode* b = AddFolder("B", 2);
    MakeView();
    view->ApplyUserSettingsToRenderer(ZKDictionary());
    Layout(*view, 300, 300);
    // Without cells: the folders.
    ASSERT_TRUE(view->DoMenuCommand(kWKCmdID_EditSelectAll));
    EXPECT_EQ(Selected(), (std::vector<ZKNode*>{a, b}));

    a->NState().SetOpened(view->GetNSClient(), true);
    view->ImmediateRefresh(kCBRendStateItems, true);
    ASSERT_TRUE(view->DoMenuCommand(kWKCmdID_EditSelectAll));
    EXPECT_EQ(Selected(), (std::vector<ZKNode*>{a->Sub(), a->Sub()->Next(), a->LastChild()}));

    a->Sub()->Next()->NState().SetSelected(view->GetNSClient(), false, false);
    ASSERT_TRUE(view->DoMenuCommand(kWKCmdID_EditSelectInvert));
    EXPECT_EQ(Selected(), std::vector<ZKNode*>{a->Sub()->Next()});

    ASSERT_TRUE(view->DoMenuCommand(kWKCmdID_EditSelectNone));
    EXPECT_TRUE(Selected().empty());
}

TEST_F(LibraryView, ASearchSelectsOpensAndShowsTheMatchesAndBeepsWithoutOne) {
    BuildEmpty();
    for (int i = 0; i < 8; ++i) AddFolder(("F" + std::to_string(i)).c_str(), 10);
    MakeView();
    view->ApplyUserSettingsToRenderer(ZKDictionary());
    Layout(*view, 300, 200);
    ZKSearchObjectsParam search;
    search.byType = false;
    search.byName = true;
    search.compare = ZKSearchObjectsParam::kCompareEquals;
    search.text = ZKString("F6 4");
    ASSERT_TRUE(view->DoSelectSearchWith(search));
    ZKNode* found = NodeNamed("F6 4");
    EXPECT_EQ(Selected(), std::vector<ZKNode*>{found});
    EXPECT_TRUE(TopFolder(6)->NState().IsOpened(view->GetNSClient()));
    EXPECT_FALSE(TopFolder(5)->NState().IsOpened(view->GetNSClient()));
    // Scrolled to it: its cell is in sight.
    const ZGPoint centre = CentreOf(found);
    const ZGRect& visible = view->GetScale().GetCurrentMapBounds();
    EXPECT_TRUE(centre.y >= visible.y0 && centre.y <= visible.y1);

    ScriptedResponder responder;
    responder.ExpectBeep();
    search.text = ZKString("nothing");
    EXPECT_FALSE(view->DoSelectSearchWith(search));
    EXPECT_EQ(responder.AnswersLeft(), 0u);
}

// Find... asks the find dialog over the shape classes and searches with what it confirms.
TEST_F(LibraryView, FindAsksTheDialogThenSelectsTheMatchesAndCancelChangesNothing) {
    BuildEmpty();
    for (int i = 0; i < 8; ++i) AddFolder(("F" + std::to_string(i)).c_str(), 10);
    MakeView();
    view->ApplyUserSettingsToRenderer(ZKDictionary());
    Layout(*view, 300, 200);
    const auto byName = [](const char* text, const char* button) {
        return [text, button](juce::Component& content) {
            auto& panel = dynamic_cast<CBPanelFindSymbols&>(content);
            // The library offers every kind of shape.
            juce::StringArray classes;
            for (int i = 0; i < panel.ClassBox().getNumItems(); ++i)
                classes.add(panel.ClassBox().getItemText(i));
            EXPECT_TRUE(classes.contains("Marker") && classes.contains("Vectorial Symbol"))
                << classes.joinIntoString(", ");
            panel.ModeBox().setSelectedItemIndex(0, juce::sendNotificationSync);
            panel.CompareBox().setSelectedItemIndex(1, juce::sendNotificationSync);  // Contains
            if (panel.TypeToggle().getToggleState()) {
                EXPECT_TRUE(ClickButtonNamed(content, "Type"));
            }
            if (!panel.NameToggle().getToggleState()) {
                EXPECT_TRUE(ClickButtonNamed(content, "Name"));
            }
            panel.NameField().setText(text, false);
            panel.textEditorReturnKeyPressed(panel.NameField());
            EXPECT_TRUE(ClickButtonNamed(content, button));
            return panel.Result();
        };
    };
    ScriptedResponder responder;
    responder.AnswerDialog(byName("F6 4", "Find"));
    ASSERT_TRUE(view->CanMenuCommand(kWKCmdID_EditSelectSearch));
    ASSERT_TRUE(view->DoMenuCommand(kWKCmdID_EditSelectSearch));
    EXPECT_EQ(responder.Last().title, "Find");
    ZKNode* found = NodeNamed("F6 4");
    EXPECT_EQ(Selected(), std::vector<ZKNode*>{found});
    EXPECT_TRUE(TopFolder(6)->NState().IsOpened(view->GetNSClient()));
    const ZGPoint centre = CentreOf(found);
    const ZGRect& visible = view->GetScale().GetCurrentMapBounds();
    EXPECT_TRUE(centre.y >= visible.y0 && centre.y <= visible.y1);

    // Cancelled: no search, no beep, the selection stays.
    responder.AnswerDialog(byName("F1", "Cancel"));
    ASSERT_TRUE(view->DoMenuCommand(kWKCmdID_EditSelectSearch));
    EXPECT_EQ(Selected(), std::vector<ZKNode*>{found});

    // Contains "F1 " matches ten symbols of one folder.
    responder.AnswerDialog(byName("F1 ", "Find"));
    ASSERT_TRUE(view->DoMenuCommand(kWKCmdID_EditSelectSearch));
    EXPECT_EQ(Selected().size(), 10u);
    for (ZKNode* node : Selected()) EXPECT_EQ(node->Parent(), TopFolder(1));

    responder.AnswerDialog(byName("nothing", "Find")).ExpectBeep();
    ASSERT_TRUE(view->DoMenuCommand(kWKCmdID_EditSelectSearch));
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(responder.AnswersLeft(), 0u);
}

TEST_F(LibraryView, GoToSelectionScrollsOnlyWhenTheSelectionIsOutOfSight) {
    BuildEmpty();
    ZKNode* a = AddFolder("A", 60);
    MakeView();
    OpenAll(*view);
    Layout(*view, 300, 200);
    a->Sub()->NState().SetSelected(view->GetNSClient(), true, false);
    view->ImmediateRefresh(kCBRendStateInPlace, true);
    const ZGPoint top = view->GetScale().GetCurrentMapOrigin();
    EXPECT_TRUE(view->DoMenuCommand(kWKCmdID_ViewGotoSel));
    EXPECT_EQ(view->GetScale().GetCurrentMapOrigin(), top);

    view->GetTree()->NState().DeselectAll(view->GetNSClient());
    a->LastChild()->NState().SetSelected(view->GetNSClient(), true, false);
    view->ImmediateRefresh(kCBRendStateInPlace, true);
    EXPECT_TRUE(view->DoMenuCommand(kWKCmdID_ViewGotoSel));
    const ZGPoint centre = CentreOf(a->LastChild());
    const ZGRect& visible = view->GetScale().GetCurrentMapBounds();
    EXPECT_TRUE(centre.y >= visible.y0 && centre.y <= visible.y1);
}

TEST_F(LibraryView, DropTargetsAreCellEdgesAndFolderRowsAndBelowTheListOnlyForFolders) {
    BuildEmpty();
    ZKNode* a = AddFolder("A", 3);
    ZKNode* b = AddFolder("B", 0);
    MakeView();
    view->ApplyUserSettingsToRenderer(ZKDictionary());
    a->NState().SetOpened(view->GetNSClient(), true);
    Layout(*view, 400, 400);
    const ZGRect cell = CellItem(a->Sub())->GetBounds();
    const ZGRect rowA = FolderItem(a)->GetBounds();
    const ZGRect rowB = FolderItem(b)->GetBounds();
    const ZKTreeSel symbols = ZKTreeSelWithRawSelNodes(library->Tree(), NodesOf({a->Sub()}));
    const ZKTreeSel folders = ZKTreeSelWithRawSelNodes(library->Tree(), NodesOf({a}));
    struct Row {
        ZGPoint point;
        bool found;
        ZKNode* node;
        ZKLinkMode mode;
    };
    const double midCell = (cell.y0 + cell.y1) / 2.0;
    const Row rows[] = {
        {{cell.x0 - 4.0, midCell}, true, a->Sub(), 3},
        {{cell.x0 + 4.0, midCell}, true, a->Sub(), 3},
        {{cell.x1 + 3.0, midCell}, true, a->Sub(), 4},
        {{(cell.x0 + cell.x1) / 2.0, midCell}, false, nullptr, 0},
        {{200.0, rowA.y1 - 2.0}, true, a, 3},
        // An opened folder with cells takes nothing after it at its bottom edge: into it.
        {{200.0, rowA.y0 + 2.0}, true, a, 2},
        {{200.0, (rowB.y0 + rowB.y1) / 2.0}, true, b, 2},
        {{200.0, rowB.y0 + 1.0}, true, b, 4},
    };
    for (const Row& row : rows) {
        ZKNode* node = nullptr;
        ZKLinkMode mode = 0;
        EXPECT_EQ(view->DoDraggingFindNodeAtPoint(symbols, row.point, &node, &mode), row.found)
            << row.point.x << " " << row.point.y;
        if (!row.found) continue;
        EXPECT_EQ(node, row.node) << row.point.x << " " << row.point.y;
        EXPECT_EQ(mode, row.mode) << row.point.x << " " << row.point.y;
    }
    const ZGPoint below{200.0, rowB.y0 - 30.0};
    ZKNode* node = nullptr;
    ZKLinkMode mode = 0;
    EXPECT_FALSE(view->DoDraggingFindNodeAtPoint(symbols, below, &node, &mode));
    ASSERT_TRUE(view->DoDraggingFindNodeAtPoint(folders, below, &node, &mode));
    EXPECT_EQ(node, Root());
    EXPECT_EQ(mode, 2);

    // Dropped there, the folder moves to the end of the list; symbols there stay where they are.
    EXPECT_TRUE(view->OnDraggingDrop(folders, below, false));
    EXPECT_EQ(Root()->LastChild(), a);
    EXPECT_FALSE(view->OnDraggingDrop(symbols, below, false));
    EXPECT_EQ(a->CountChildren(), 3u);
}

TEST_F(LibraryView, PastedAndDroppedShapesLoseTheirPlacement) {
    BuildEmpty();
    ZKNode* a = AddFolder("A", 1);
    ZKNode* b = AddFolder("B", 0);
    MakeView();
    OpenAll(*view);
    Layout(*view, 400, 400);
    auto* symbol = static_cast<ZKObjectSymbol*>(a->Sub()->Object());
    symbol->SetMapBounds({5.0, 6.0, 50.0, 60.0});
    a->Sub()->NState().SetSelected(view->GetNSClient(), true, false);
    view->ImmediateRefresh(kCBRendStateInPlace, true);
    ASSERT_TRUE(view->DoMenuCommand(kWKCmdID_EditCopy));
    view->GetTree()->NState().DeselectAll(view->GetNSClient());
    b->NState().SetSelected(view->GetNSClient(), true, false);
    view->ImmediateRefresh(kCBRendStateInPlace, true);
    ASSERT_TRUE(view->DoMenuCommand(kWKCmdID_EditPaste));
    ASSERT_EQ(b->CountChildren(), 1u);
    const auto* pasted = static_cast<const ZKObjectSymbol*>(b->Sub()->Object());
    EXPECT_EQ(pasted->GetMapBounds(), CLRenderer::kDefaultMapBounds);
    // The original keeps its bounds; other commands change nothing.
    EXPECT_EQ(symbol->GetMapBounds(), (ZGRect{5.0, 6.0, 50.0, 60.0}));
    const ZKTreeSel original = ZKTreeSelWithRawSelNodes(library->Tree(), NodesOf({a->Sub()}));
    EXPECT_EQ(view->ApplyTreeActionPostTreatment(kWKCmdID_EditDuplicate, original), 0);
    EXPECT_EQ(symbol->GetMapBounds(), (ZGRect{5.0, 6.0, 50.0, 60.0}));
}

TEST_F(LibraryView, TheContextualMenuListsWhatTheSelectionAllowsAndRunsTheChoice) {
    BuildEmpty();
    ZKNode* a = AddFolder("A", 2);
    MakeView();
    OpenAll(*view);
    Layout(*view, 400, 300);

    // Nothing selected: a new folder (paste only once something was copied).
    {
        ScriptedResponder responder;
        responder.AnswerMenu(0);
        Deliver(kJCMouseDown, {300.0, -250.0}, kRight);
        Deliver(kJCMouseUp, {300.0, -250.0}, kLeft);
        ASSERT_EQ(responder.Questions().size(), 1u);
        const juce::StringArray& items = responder.Last().items;
        EXPECT_TRUE(items.contains("New Folder"));
        EXPECT_FALSE(items.contains("Paste"));
        EXPECT_FALSE(items.contains("Copy"));
    }
    // A right press on a cell selects it; Copy from the menu runs.
    {
        ScriptedResponder responder;
        responder.AnswerMenu(kWKCmdID_EditCopy);
        Deliver(kJCMouseDown, CentreOf(a->Sub()), kRight);
        Deliver(kJCMouseUp, CentreOf(a->Sub()), kLeft);
        EXPECT_EQ(Selected(), std::vector<ZKNode*>{a->Sub()});
        ASSERT_EQ(responder.Questions().size(), 1u);
        const juce::StringArray& items = responder.Last().items;
        for (const char* name : {"Cut", "Copy", "Duplicate", "Delete"})
            EXPECT_TRUE(items.contains(name)) << name;
        EXPECT_FALSE(items.contains("New Folder"));
        // The items are the commands themselves: their ids, enabled, never ticked.
        const JCPopupMenu menu = view->BuildContextualMenu();
        const juce::PopupMenu::Item* copy = menu.findItemByID(kWKCmdID_EditCopy);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->text, "Copy");
        EXPECT_TRUE(copy->isEnabled);
        EXPECT_FALSE(copy->isTicked);
    }
    // In a read-only Library without folders nothing is offered: the menu would hold only its
    // header, so it is empty and not shown.
    view.reset();
    ListenedLibrary* locked =
        new ListenedLibrary(kWKDocumentFlagNotRegistered | kWKDocumentFlagReadOnly);
    ASSERT_EQ(locked->OnDocumentNew(ZKString("Locked"), 0, false), 0);
    {
        CLRenderer lockedView(locked, nullptr);
        Layout(lockedView, 300, 300);
        EXPECT_EQ(lockedView.BuildContextualMenu().getNumItems(), 0);
        ScriptedResponder responder;
        const juce::MouseEvent event = MakeMouseEvent(lockedView, {250, 250}, kRight);
        lockedView.mouseEvent(JCMouseEvent(event, kJCMouseDown));
        EXPECT_TRUE(responder.Questions().empty());
    }
    locked->Delete();
}

}  // namespace
