/*
 * Checks a nine-cell placement chooser by clicking its buttons, setting placements directly and
 * comparing pixels. A fixture pairs one table with a listening recorder, so a test can tell what a
 * step changed from what it announced. The placement is one number: the low hex digit holds the
 * column, 0 left to 2 right, the high digit the row, 0 bottom to 2 top, and the 4 bit of either
 * digit stretches that direction. The tables share static images kept alive by an instance count,
 * so a table left over from one test would upset the test that expects the count to start at zero.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "GuiTestSupport.h"
#include "widgets/controls/JCPlacementTable.h"

namespace {

const juce::ModifierKeys kLeft(juce::ModifierKeys::leftButtonModifier);

// Notes the placement as it stands during each notification, so a test sees both how often the
// table called and with what value. If the sender is not a table, the ASSERT fails the test but
// leaves only this callback.
struct Recorder : JCController::Listener {
    void controllerChanged(JCController* controller) override {
        auto* table = dynamic_cast<JCPlacementTable*>(controller);
        ASSERT_NE(table, nullptr);
        placements.push_back(table->getPlacement());
    }
    std::vector<unsigned int> placements;
};

// The recorder is declared after the table and so is destroyed before it; the destructor's body
// unregisters it while both are still whole.
struct TableFixture {
    explicit TableFixture(bool withStretch) : table(withStretch) {
        table.setBounds(0, 0, 90, 90);
        table.listeners.add(&recorder);
    }
    ~TableFixture() { table.listeners.remove(&recorder); }
    JCPlacementTable table;
    Recorder recorder;
};

// A press and a release of the left button in the middle of the button.
void Click(JCPushButton& button) {
    const juce::Point<int> at = button.getLocalBounds().getCentre();
    DeliverMouse(button, kJCMouseDown, at, kLeft);
    DeliverMouse(button, kJCMouseUp, at, kLeft);
}

std::vector<int> BlockedCells(JCPlacementTable& table) {
    std::vector<int> blocked;
    for (int i = 0; i < JCPlacementTable::kCellCount; ++i) {
        if (table.getCell(i).isZuttonBlocked()) blocked.push_back(i);
    }
    return blocked;
}

// 0x11 is the middle row and the centre column, which is cell 4 when counted row by row from the
// top left.
TEST(JCPlacementTable, StartsCentredWithTheCentreCellBlockedAndTheCornerInert) {
    TableFixture f(true);
    EXPECT_EQ(f.table.getPlacement(), 0x11u);
    EXPECT_EQ(BlockedCells(f.table), std::vector<int>{4});
    EXPECT_TRUE(f.table.getCornerButton().isZuttonBlocked());
    for (int i = 0; i < JCPlacementTable::kCellCount; ++i) {
        EXPECT_EQ(f.table.getCell(i).getTag(), i);
        EXPECT_EQ(f.table.getCell(i).getZuttonOptions(), 0x12u);
    }
    EXPECT_EQ(f.table.getHorStretchButton().getZuttonOptions(), 0x02u);
    EXPECT_EQ(f.table.getCornerButton().getZuttonOptions(), 0u);
}

TEST(JCPlacementTable, ClicksChooseCellsAndToggleStretchesBlockingWhatIsChosen) {
    // Each step starts from the placement the step before left, so their order matters. A cell
    // replaces both positions but keeps the stretch bits: from 0x26, bottom left gives 0x04. A
    // stretch button flips one bit: 0x04 becomes 0x44. The blocked cells are those that match in
    // each direction not stretched: at 0x40 only the column counts, giving 0, 3 and 6, and at 0x44
    // nothing has to match, so all nine are blocked.
    const struct {
        const char* what;
        int cell;  // the cell clicked, or -1 horizontal stretch, -2 vertical stretch
        unsigned int placement;
        std::vector<int> blocked;
        bool notified;
    } steps[] = {
        {"top right", 2, 0x22, {2}, true},
        {"horizontal stretch", -1, 0x26, {0, 1, 2}, true},
        {"a cell of the chosen row is blocked", 1, 0x26, {0, 1, 2}, false},
        {"bottom left keeps the stretch", 6, 0x04, {6, 7, 8}, true},
        {"vertical stretch too", -2, 0x44, {0, 1, 2, 3, 4, 5, 6, 7, 8}, true},
        {"horizontal stretch off", -1, 0x40, {0, 3, 6}, true},
        {"vertical stretch off", -2, 0x00, {6}, true},
        {"middle centre", 4, 0x11, {4}, true},
        {"middle left", 3, 0x10, {3}, true},
        {"top centre", 1, 0x21, {1}, true},
    };
    TableFixture f(true);
    size_t notifications = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        JCPushButton& button = s.cell == -1   ? f.table.getHorStretchButton()
                               : s.cell == -2 ? f.table.getVerStretchButton()
                                              : f.table.getCell(s.cell);
        Click(button);
        EXPECT_EQ(f.table.getPlacement(), s.placement);
        EXPECT_EQ(BlockedCells(f.table), s.blocked);
        if (s.notified) ++notifications;
        // An ASSERT, because back() below must not be read from an empty list.
        ASSERT_EQ(f.recorder.placements.size(), notifications);
        if (s.notified) {
            EXPECT_EQ(f.recorder.placements.back(), s.placement);
        }
    }
}

TEST(JCPlacementTable, TheChosenCellChangesNothingEvenWhenItReportsAClick) {
    TableFixture f(false);
    f.table.setPlacement(0x22, false);
    // A blocked cell ignores the mouse; told of a click all the same, the table ignores it too.
    Click(f.table.getCell(2));
    f.table.controllerChanged(&f.table.getCell(2));
    f.table.controllerChanged(&f.table.getCornerButton());
    EXPECT_EQ(f.table.getPlacement(), 0x22u);
    EXPECT_TRUE(f.recorder.placements.empty());
}

TEST(JCPlacementTable, SetPlacementKeepsTheLowEightBitsAndNotifiesOnlyChangesWhenAsked) {
    TableFixture f(true);
    // 0x122 loses its 0x100 and becomes 0x22, silently. The next call asks for a notification but
    // brings the same value, so none is sent; 0x04 is both new and announced.
    f.table.setPlacement(0x122, false);
    EXPECT_EQ(f.table.getPlacement(), 0x22u);
    EXPECT_EQ(BlockedCells(f.table), std::vector<int>{2});
    f.table.setPlacement(0x22, true);
    EXPECT_TRUE(f.recorder.placements.empty());
    f.table.setPlacement(0x04, true);
    EXPECT_EQ(f.recorder.placements, std::vector<unsigned int>{0x04});
    EXPECT_EQ(BlockedCells(f.table), (std::vector<int>{6, 7, 8}));
}

TEST(JCPlacementTable, StretchButtonsShowTheLongBarWhenOn) {
    TableFixture f(true);
    EXPECT_TRUE(f.table.getHorStretchButton().getZuttonImage().getBounds() ==
                juce::Rectangle<int>(0, 0, 8, 2));
    EXPECT_EQ(f.table.getVerStretchButton().getZuttonImage().getBounds(),
              juce::Rectangle<int>(0, 0, 2, 8));
    // 0x55 is the centre placement 0x11 with both stretch bits, 0x04 and 0x40. The pictures must
    // follow a placement set from code as well as a click.
    f.table.setPlacement(0x55, false);
    EXPECT_EQ(f.table.getHorStretchButton().getZuttonImage().getBounds(),
              juce::Rectangle<int>(0, 0, 32, 2));
    EXPECT_EQ(f.table.getVerStretchButton().getZuttonImage().getBounds(),
              juce::Rectangle<int>(0, 0, 2, 32));
    // Without stretch the buttons are there but empty and without images.
    TableFixture plain(false);
    plain.table.setPlacement(0x55, false);
    EXPECT_FALSE(plain.table.getHorStretchButton().getZuttonImage().isValid());
    EXPECT_TRUE(plain.table.getHorStretchButton().getBounds().isEmpty());
    EXPECT_TRUE(plain.table.getCornerButton().getBounds().isEmpty());
}

TEST(JCPlacementTable, CellSizeFollowsTheShorterSideAndOutlinesOverlap) {
    // Three cells and a half-cell strip need 3.5 cells of the shorter side: 70 just fits 20 and 84
    // just fits 24, while 69 drops to 16 and 83 to 20. At 300 the cell is still 24.
    const struct {
        int w, h, cell;
    } cases[] = {{70, 70, 20}, {69, 200, 16}, {200, 69, 16},
                 {83, 90, 20}, {84, 84, 24},  {300, 300, 24}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        JCPlacementTable table(true);
        table.setBounds(0, 0, c.w, c.h);
        EXPECT_EQ(table.getCellSize(), c.cell);
        for (int i = 0; i < JCPlacementTable::kCellCount; ++i) {
            // Each button is one pixel larger than the step between cells, so neighbours share a
            // line: with 20-pixel cells the first covers 0 to 20 and the second starts at 20.
            EXPECT_EQ(
                table.getCell(i).getBounds(),
                juce::Rectangle<int>(c.cell * (i % 3), c.cell * (i / 3), c.cell + 1, c.cell + 1));
        }
        const int e = 3 * c.cell;
        const int h = c.cell / 2;
        EXPECT_EQ(table.getHorStretchButton().getBounds(), juce::Rectangle<int>(0, e, e + 1, h));
        EXPECT_EQ(table.getVerStretchButton().getBounds(), juce::Rectangle<int>(e, 0, h, e + 1));
        EXPECT_EQ(table.getCornerButton().getBounds(), juce::Rectangle<int>(e, e, h, h));
    }
}

TEST(JCPlacementTable, BlockedCellsAreDrawnSunkenAndDarkened) {
    TableFixture f(false);
    f.table.setBounds(0, 0, 60, 60);    // 16-pixel cells, 17 × 17 buttons
    f.table.setPlacement(0x24, false);  // the top row, stretched
    for (int i = 0; i < JCPlacementTable::kCellCount; ++i) {
        SCOPED_TRACE(i);
        const juce::Image image = Snapshot(f.table.getCell(i));
        const bool blocked = i < 3;
        // The light edge moves from the top left to the bottom right; the fill darkens.
        EXPECT_EQ(PixelAt(image, 0, 0), juce::Colours::black);
        EXPECT_EQ(PixelAt(image, 1, 1) == juce::Colours::white, !blocked);
        EXPECT_EQ(PixelAt(image, 14, 2),
                  blocked ? juce::Colour(126, 126, 126) : juce::Colours::lightgrey);
    }
}

// Whether pixel (x, y) of cell i's icon is black by the drawing rule of the icons: a horizontal
// bar on the cell's row and a vertical bar on its column, each running from the other bar to the
// far border, or from border to border on the centre row or column.
bool CellIconIsBlack(int i, int x, int y) {
    const int row = i / 3;
    const int column = i % 3;
    const int barRow = 1 + 2 * row;        // rows 1-2, 3-4 or 5-6
    const int barColumn = 1 + 2 * column;  // columns 1-2, 3-4 or 5-6
    const auto within = [](int v, int from, int to) { return v >= from && v <= to; };
    // Both ends of a range are included. For cell 2, row 0 and column 2, the bars lie on rows 1-2
    // and columns 5-6; the horizontal one runs from 0 to 6 and the vertical one from 1 to 7,
    // meeting in a corner at the top right.
    const int hFrom = column == 0 ? barColumn : 0;
    const int hTo = column == 2 ? barColumn + 1 : 7;
    const int vFrom = row == 0 ? barRow : 0;
    const int vTo = row == 2 ? barRow + 1 : 7;
    const bool onHorizontal = within(y, barRow, barRow + 1) && within(x, hFrom, hTo);
    const bool onVertical = within(x, barColumn, barColumn + 1) && within(y, vFrom, vTo);
    return onHorizontal || onVertical;
}

// Where the rule says black the pixel must be opaque black, elsewhere fully transparent. The
// ASSERT stops at the first mismatch instead of reporting each pixel, but it leaves only this
// function, so the caller goes on to its next image.
void ExpectPixels(const juce::Image& image, int w, int h,
                  const std::function<bool(int, int)>& black) {
    ASSERT_EQ(image.getWidth(), w);
    ASSERT_EQ(image.getHeight(), h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            ASSERT_EQ(PixelAt(image, x, y), black(x, y) ? juce::Colours::black : juce::Colour(0u))
                << x << "," << y;
        }
    }
}

TEST(JCPlacementTable, CompiledInIconsMatchTheirDrawingPixelByPixel) {
    // The images are static but null while no table exists, so one has to be alive here.
    JCPlacementTable table(true);
    for (int i = 0; i < JCPlacementTable::kCellCount; ++i) {
        SCOPED_TRACE(i);
        ExpectPixels(JCPlacementTable::kImgPlacement[i], 8, 8,
                     [i](int x, int y) { return CellIconIsBlack(i, x, y); });
        // Equality of juce::Image means the same shared pixel data, not merely equal pixels.
        EXPECT_TRUE(table.getCell(i).getZuttonImage() == JCPlacementTable::kImgPlacement[i]);
    }
    // A few pictures spelled out, so that the rule above is itself checked.
    EXPECT_TRUE(CellIconIsBlack(0, 7, 1) && CellIconIsBlack(0, 1, 7) && !CellIconIsBlack(0, 0, 1));
    EXPECT_TRUE(CellIconIsBlack(4, 0, 3) && CellIconIsBlack(4, 7, 4) && CellIconIsBlack(4, 3, 0));
    EXPECT_TRUE(CellIconIsBlack(8, 0, 5) && !CellIconIsBlack(8, 7, 5) && !CellIconIsBlack(8, 5, 7));
    const auto all = [](int, int) { return true; };
    ExpectPixels(JCPlacementTable::kImgHorStretch[0], 8, 2, all);
    ExpectPixels(JCPlacementTable::kImgHorStretch[1], 32, 2, all);
    ExpectPixels(JCPlacementTable::kImgVerStretch[0], 2, 8, all);
    ExpectPixels(JCPlacementTable::kImgVerStretch[1], 2, 32, all);
}

TEST(JCPlacementTable, SharedImagesLiveFromTheFirstTableToTheLast) {
    // Fails if a table from elsewhere is still alive, since the images would then be loaded
    // already.
    ASSERT_EQ(JCPlacementTable::sInstanceCount, 0);
    EXPECT_TRUE(JCPlacementTable::kImgPlacement[0].isNull());
    auto first = std::make_unique<JCPlacementTable>(true);
    // A copied juce::Image shares its pixel data by reference count. These copies outlive the
    // tables, so identity can still be compared later and the final count shows whether another
    // owner remains.
    const juce::Image held = JCPlacementTable::kImgPlacement[4];
    const juce::Image heldStretch = JCPlacementTable::kImgHorStretch[0];
    auto second = std::make_unique<JCPlacementTable>(false);
    EXPECT_EQ(JCPlacementTable::sInstanceCount, 2);
    // The second table shares the first one's pictures.
    EXPECT_TRUE(second->getCell(4).getZuttonImage() == held);
    // The creator of the images goes first; they must stay for the second table.
    first.reset();
    EXPECT_EQ(JCPlacementTable::sInstanceCount, 1);
    EXPECT_TRUE(JCPlacementTable::kImgPlacement[4] == held);
    second.reset();
    EXPECT_EQ(JCPlacementTable::sInstanceCount, 0);
    for (const juce::Image& image : JCPlacementTable::kImgPlacement) EXPECT_TRUE(image.isNull());
    for (const juce::Image& image : JCPlacementTable::kImgHorStretch) EXPECT_TRUE(image.isNull());
    for (const juce::Image& image : JCPlacementTable::kImgVerStretch) EXPECT_TRUE(image.isNull());
    // Nothing of the tables keeps the pictures: these copies are the last.
    EXPECT_EQ(held.getReferenceCount(), 1);
    EXPECT_EQ(heldStretch.getReferenceCount(), 1);
}

}  // namespace
