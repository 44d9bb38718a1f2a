/*
 * Checks a level meter and a table list box by painting them into images and comparing pixels with
 * computed colours, and by querying their state. The meter tests derive the expected bar from the
 * control's size and the level, and count repaint requests through an object installed as the
 * meter's cached image. The table tests use a model that serves cells from a map and counts
 * selection notices. A small helper struct builds model, table and columns in the order the layout
 * needs: columns and model first, then the size.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <utility>
#include <vector>

#include "GuiTestSupport.h"
#include "RepaintRequestCounter.h"
#include "widgets/controls/JCLevelMeters.h"
#include "widgets/controls/JCTableListBox.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The colour a pixel of the meter's bar should have, counted from the bar's start.
juce::Colour MeterColourAt(int along, int full, int pixels) {
    // Two boundaries give four colours: full is the mark, pixels the end of the bar. With a mark
    // at 80 and a bar of 40, pixels 0 to 39 are lit and the rest shows the two backgrounds. With a
    // bar of 88, pixels 80 to 87 take the clipped colour.
    if (along < std::min(full, pixels)) return JCLevelMeters::kColorEnerNormal;
    if (along < full) return JCLevelMeters::kColorBackNormal;
    if (along < pixels) return JCLevelMeters::kColorEnerClipped;
    return JCLevelMeters::kColorBackClipped;
}

TEST(JCLevelMeters, BarFillsFromTheStartWithTheMarkAtFourFifths) {
    // The scale ends at 1.25, so the mark for 1.0 lies at 100 / 1.25 = 80 and the bar is 80 ×
    // level rounded: 0.3 gives 24, 1.1 gives 88. Out-of-range levels are changed before they are
    // stored, so kept differs from level for them.
    const struct {
        const char* what;
        double level;
        double kept;
        int pixels;  // of the 100 along the inner bar; the mark is at 80
    } cases[] = {
        {"full scale reaches the mark", 1.0, 1.0, 80},
        {"2.0 is held to 1.25, the bar full", 2.0, 1.25, 100},
        {"half", 0.5, 0.5, 40},
        {"rounds to the nearest pixel", 0.3, 0.3, 24},
        {"just above full scale", 1.1, 1.1, 88},
        {"-1 is empty", -1.0, 0.0, 0},
        {"NaN is empty", kNaN, 0.0, 0},
        {"infinity is held to 1.25", std::numeric_limits<double>::infinity(), 1.25, 100},
    };
    for (const bool vertical : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (vertical ? " (vertical)" : " (horizontal)"));
            JCLevelMeters meter;
            // Inner bar 100 long and 10 across, inside the 2-pixel frame.
            meter.setBounds(0, 0, vertical ? 14 : 104, vertical ? 104 : 14);
            meter.setEnergyLevel(c.level);
            EXPECT_EQ(meter.getEnergyLevel(), c.kept);
            const juce::Image image = Snapshot(meter);
            EXPECT_EQ(image.getPixelAt(0, 0), juce::Colour(0, 0, 0)) << "the control's outline";
            for (int along = 0; along < 100; ++along) {
                const juce::Colour expected = MeterColourAt(along, 80, c.pixels);
                for (int across = 0; across < 10; ++across) {
                    const int x = vertical ? 2 + across : 2 + along;
                    // A vertical bar grows upwards: its start is y = 101, the lowest row inside
                    // the frame, and pixel 99 is y = 2.
                    const int y = vertical ? 101 - along : 2 + across;
                    ASSERT_EQ(image.getPixelAt(x, y), expected) << "along " << along;
                }
            }
        }
    }
}

// Sizes that do not divide evenly, or leave no room at all, still have to give a bar that stays
// inside the frame.
TEST(JCLevelMeters, OddSizesKeepTheBarInsideTheFrame) {
    const struct {
        int w, h;
        double level;
    } cases[] = {{3, 3, 1.0},  {4, 40, 1.25}, {40, 4, 0.7},  {6, 40, 1.25},
                 {40, 6, 0.7}, {0, 0, 1.0},   {17, 61, 0.99}};
    for (const auto& c : cases) {
        SCOPED_TRACE(juce::String(c.w) + " x " + juce::String(c.h));
        JCLevelMeters meter;
        meter.setBounds(0, 0, c.w, c.h);
        meter.setEnergyLevel(c.level);
        if (c.w == 0) continue;  // nothing to draw into; painting must merely not fail
        const juce::Image image = Snapshot(meter);
        // The longer side less 2 pixels of frame at both ends; a 3 × 3 meter would give −1 and is
        // held at 0.
        const int length = std::max(0, std::max(c.w, c.h) - 4);
        // For 17 × 61 the length is 57 and 57 / 1.25 = 45.6, so the mark is at 46.
        const int full = static_cast<int>(std::floor(length / 1.25 + 0.5));
        // The mark is already rounded, so the product can pass the end: at a length of 57, a level
        // of 1.25 would give 46 × 1.25 = 57.5 and so 58. The minimum holds the bar to its length.
        const int pixels = std::min(length, static_cast<int>(std::floor(full * c.level + 0.5)));
        const bool vertical = c.h > c.w;
        if (std::min(c.w, c.h) <= 4) {
            // No room across the bar: only the control's frame shows.
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x)
                    for (const juce::Colour meter :
                         {JCLevelMeters::kColorBackNormal, JCLevelMeters::kColorBackClipped,
                          JCLevelMeters::kColorEnerNormal, JCLevelMeters::kColorEnerClipped})
                        ASSERT_NE(image.getPixelAt(x, y), meter) << x << "," << y;
            continue;
        }
        for (int along = 0; along < length; ++along) {
            // Samples a single line through the middle of the bar. In the vertical case h − 3 is
            // the last row above the 2-pixel frame: for a height of 61 the bar runs from y = 58 up
            // to y = 2.
            const int x = vertical ? c.w / 2 : 2 + along;
            const int y = vertical ? c.h - 3 - along : c.h / 2;
            ASSERT_EQ(image.getPixelAt(x, y), MeterColourAt(along, full, pixels)) << along;
        }
    }
}

TEST(JCLevelMeters, RepaintsOnlyWhenTheShownLevelChanges) {
    JCLevelMeters meter;
    meter.setBounds(0, 0, 14, 104);
    // JUCE drops repaint requests of an invisible component, so the counter would stay at 0.
    meter.setVisible(true);
    auto* counter = new RepaintRequestCounter(meter);
    meter.setCachedComponentImage(counter);  // owned by the meter

    // The steps build on one another, as the level left by one decides whether the next changes
    // anything. NaN is unequal to itself, so comparing the incoming value would ask for a repaint
    // every time; comparing the held level, 0 for NaN, does not. Likewise 2.0 and 3.0 are both
    // held at 1.25.
    const struct {
        const char* what;
        double level;
        bool repaints;
    } steps[] = {
        {"a level", 0.5, true},
        {"the same level", 0.5, false},
        {"NaN empties the bar", kNaN, true},
        {"NaN again", kNaN, false},
        {"-1 is the same empty bar", -1.0, false},
        {"0 as well", 0.0, false},
        {"2.0", 2.0, true},
        {"3.0 shows the same 1.25", 3.0, false},
        {"NaN after a level", kNaN, true},
        {"NaN once more", kNaN, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        const int before = counter->requests;
        meter.setEnergyLevel(step.level);
        // A change must ask exactly once, so a doubled request fails as well.
        EXPECT_EQ(counter->requests - before, step.repaints ? 1 : 0);
    }
}

// A model whose cells come from a table set by the test; every other cell is empty text.
struct Cell {
    JCTableCellKind kind = kJCTableCellText;
    juce::String text;
    juce::Colour colour = juce::Colours::black;
};

class TestModel : public JCTableListBoxModel {
public:
    int getNumRows() override { return rows; }
    void getCellContent(int row, int column, JCTableCellKind* kind, juce::String* text,
                        juce::Justification*, juce::Colour* colour) override {
        // The key is row first, then column id, the reverse of the order getCellPosition takes.
        const auto found = cells.find({row, column});
        if (found == cells.end()) {
            // The defaults the table hands in.
            EXPECT_EQ(*kind, kJCTableCellText);
            EXPECT_TRUE(text->isEmpty());
            EXPECT_EQ(*colour, JCTableListBoxModel::kColorTextDefault);
            // The outputs stay as they came, so an unset cell is painted with the table's
            // defaults.
            return;
        }
        *kind = found->second.kind;
        *text = found->second.text;
        *colour = found->second.colour;
    }
    void selectedRowsChanged(int) override { ++selectionNotices; }

    int rows = 10;
    std::map<std::pair<int, int>, Cell> cells;
    int selectionNotices = 0;
};

// Columns with ids 1, 2, 3 ... of the widths, at least 10 wide.
void AddColumns(JCTableListBox& table, const std::vector<int>& widths) {
    // Ids start at 1 because JUCE's table header does not accept 0 as a column id.
    int id = 1;
    for (const int w : widths) {
        table.getHeader().addColumn("C" + juce::String(id), id, w, 10);
        ++id;
    }
}

// A table over a test model with its columns, laid out at the size.
struct Tab {
    // The table takes the model's address in its constructor. The model is declared before the
    // table, so it is built first and destroyed last.
    Tab(int options, int width, int height, const std::vector<int>& widths)
        : table(&model, options) {
        AddColumns(table, widths);
        table.setModel(&model);
        // The size comes last, since the fitting of the last column happens on a resize and needs
        // the columns to be there.
        table.setBounds(0, 0, width, height);
    }
    TestModel model;
    JCTableListBox table;
};

TEST(JCTableListBox, OptionsSetTheLook) {
    const struct {
        const char* what;
        int options;
        int rowHeight;
        int scrollBar;  // 0: JUCE's default thickness
        float fontSmaller;
        bool multiple;
    } cases[] = {
        {"plain", 0, 22, 0, 1.0f, false},
        {"compact", kJCTableCompact, 20, 12, 2.0f, false},
        {"multiple", kJCTableMultipleSelection, 22, 0, 1.0f, true},
        {"loaded sounds", 0x5F, 20, 12, 2.0f, true},
    };
    // Asked of a plain list box, so the test does not depend on the number JUCE uses.
    const int defaultThickness = juce::ListBox().getViewport()->getScrollBarThickness();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestModel model;
        JCTableListBox table(&model, c.options);
        EXPECT_EQ(model.getOptions(), c.options);
        EXPECT_EQ(table.getOptions(), c.options);
        EXPECT_EQ(table.getRowHeight(), c.rowHeight);
        EXPECT_EQ(table.getViewport()->getScrollBarThickness(),
                  c.scrollBar == 0 ? defaultThickness : c.scrollBar);
        EXPECT_FLOAT_EQ(model.getCellFont().getHeight(), juce::Font().getHeight() - c.fontSmaller);
        EXPECT_EQ(table.findColour(juce::ListBox::backgroundColourId), juce::Colours::white);
        EXPECT_EQ(table.findColour(juce::ListBox::outlineColourId), juce::Colour(128, 128, 128));
        EXPECT_EQ(table.getOutlineThickness(), 1);
        EXPECT_EQ(table.getModel(), nullptr) << "the owner attaches the model";
        // A Ctrl-click adds a row only to a table of multiple selection.
        table.setModel(&model);
        table.selectRow(1, juce::dontSendNotification);
        // Row 1 is already selected. With multiple selection the Ctrl-click on row 3 joins it,
        // giving 2 rows; otherwise row 3 replaces it.
        table.selectRowsBasedOnModifierKeys(3, juce::ModifierKeys(juce::ModifierKeys::ctrlModifier),
                                            false);
        EXPECT_EQ(table.getNumSelectedRows(), c.multiple ? 2 : 1);
        // A second hand-over does not shrink the font again.
        model.setupOptionsInternal(c.options);
        EXPECT_FLOAT_EQ(model.getCellFont().getHeight(), juce::Font().getHeight() - c.fontSmaller);
    }
}

// The first two columns take 250, and the last gets what is left of the table's width.
TEST(JCTableListBox, LastColumnFitsTheRemainingWidth) {
    const struct {
        const char* what;
        int options;
        int width;
        int expected;  // the last column's width after the resize
    } cases[] = {
        {"scroll bar 12 kept clear",
         kJCTableFitLastColumn | kJCTableVerticalScrollBar | kJCTableCompact, 300, 50 - 14},
        {"at least 20", kJCTableFitLastColumn | kJCTableVerticalScrollBar | kJCTableCompact, 255,
         20},
        {"no scroll bar, no room kept", kJCTableFitLastColumn, 300, 50},
        {"wide", kJCTableFitLastColumn | kJCTableVerticalScrollBar | kJCTableCompact, 600,
         350 - 14},
        {"without the option the column keeps its width", kJCTableVerticalScrollBar, 600, 70},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Tab t(c.options, c.width, 200, {150, 100, 70});
        // getColumnPosition counts from 0, so 2 is the third column; getColumnWidth takes the id,
        // which is 3 for the same column.
        EXPECT_EQ(t.table.getHeader().getColumnPosition(2).getX(), 250);
        EXPECT_EQ(t.table.getHeader().getColumnWidth(3), c.expected);
    }
    // No columns: nothing to fit.
    TestModel model;
    JCTableListBox empty(&model, kJCTableFitLastColumn);
    empty.setModel(&model);
    empty.setBounds(0, 0, 300, 100);
    EXPECT_EQ(empty.getHeader().getNumColumns(true), 0);
}

// The columns add up to 450 in a table 200 wide, yet no horizontal bar may show.
TEST(JCTableListBox, VerticalScrollBarOnlyWhenNeeded) {
    Tab t(kJCTableVerticalScrollBar, 200, 150, {150, 150, 150});
    t.model.rows = 100;
    // The table keeps its own count of rows, so it must be told after the model changes. The
    // layout is then redone to let the bar appear.
    t.table.updateContent();
    t.table.resized();
    EXPECT_TRUE(t.table.getViewport()->canScrollVertically());
    EXPECT_TRUE(t.table.getViewport()->isVerticalScrollBarShown());
    EXPECT_FALSE(t.table.getViewport()->isHorizontalScrollBarShown());
    EXPECT_FALSE(t.table.getHorizontalScrollBar().isVisible());
}

// The steps share one table, and each selection replaces the one before.
TEST(JCTableListBox, SelectionCallsTellTheModelOnlyWhenAsked) {
    Tab t(kJCTableMultipleSelection, 300, 300, {100, 100, 100});
    t.model.rows = 10;
    t.table.updateContent();
    const auto rows = [&] {
        std::vector<int> out;
        const juce::SparseSet<int> set = t.table.getSelectedRows();
        for (int i = 0; i < set.size(); ++i) out.push_back(set[i]);
        return out;
    };
    // A range is cut to the 10 rows, so 8 to 20 gives 8 and 9. A single row outside, or a range
    // given backwards, clears the selection instead of leaving the old one. The notices column
    // shows that a change made with dontSendNotification does not reach the model.
    const struct {
        const char* what;
        std::function<void()> act;
        std::vector<int> selected;
        int notices;
    } steps[] = {
        {"3 to 5", [&] { t.table.selectRangeOfRows(3, 5, juce::sendNotification); }, {3, 4, 5}, 1},
        {"5 to 3 selects nothing",
         [&] { t.table.selectRangeOfRows(5, 3, juce::dontSendNotification); },
         {},
         0},
        {"5 to 5 is one row",
         [&] { t.table.selectRangeOfRows(5, 5, juce::sendNotification); },
         {5},
         1},
        {"one row alone", [&] { t.table.selectRow(7, juce::dontSendNotification); }, {7}, 0},
        {"a range past the end stops at the last row",
         [&] { t.table.selectRangeOfRows(8, 20, juce::dontSendNotification); },
         {8, 9},
         0},
        {"a range from before the first row starts at 0",
         [&] { t.table.selectRangeOfRows(-3, 1, juce::sendNotification); },
         {0, 1},
         1},
        {"a row outside selects nothing",
         [&] { t.table.selectRow(12, juce::dontSendNotification); },
         {},
         0},
        {"negative row", [&] { t.table.selectRow(-1, juce::dontSendNotification); }, {}, 0},
        {"again",
         [&] { t.table.selectRangeOfRows(2, 4, juce::dontSendNotification); },
         {2, 3, 4},
         0},
        {"deselect all, told", [&] { t.table.deselectAllRows(juce::sendNotification); }, {}, 1},
        {"again", [&] { t.table.selectRow(6, juce::dontSendNotification); }, {6}, 0},
        {"update clears silently", [&] { t.table.updateAndRepaint(true); }, {}, 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        const int before = t.model.selectionNotices;
        step.act();
        EXPECT_EQ(rows(), step.selected);
        EXPECT_EQ(t.model.selectionNotices - before, step.notices);
        EXPECT_EQ(t.table.getFirstRowSelected(),
                  step.selected.empty() ? -1 : step.selected.front());
    }
}

TEST(JCTableListBox, ScrollsToTheFirstSelectedRow) {
    Tab t(0, 300, 200, {100, 100, 100});
    t.model.rows = 1000;
    t.table.updateContent();
    t.table.scrollToEnsureSelectionIsOnscreen();
    EXPECT_EQ(t.table.getViewport()->getViewPositionY(), 0) << "nothing selected: no scroll";
    t.table.selectRangeOfRows(500, 505, juce::dontSendNotification);
    t.table.scrollToEnsureSelectionIsOnscreen();
    // With rows 22 high, row 500 spans 11000 to 11022. The view must start at or above the first
    // and end at or below the second, so the whole row is visible.
    const int y = t.table.getViewport()->getViewPositionY();
    EXPECT_LE(y, 500 * t.table.getRowHeight());
    EXPECT_GE(y + t.table.getViewport()->getViewHeight(), 501 * t.table.getRowHeight());
}

// A cell's rectangle in the table's snapshot.
juce::Rectangle<int> CellArea(JCTableListBox& table, int column, int row) {
    // The last argument asks for a position relative to the table itself, header included, which
    // matches the coordinates of a snapshot. The column is given by id.
    return table.getCellPosition(column, row, true);
}

TEST(JCTableListBox, RowBackgroundsFollowTheOptions) {
    const juce::Colour white(255, 255, 255);
    const juce::Colour even = JCTableListBoxModel::kColorRowEven;
    const juce::Colour selected = JCTableListBoxModel::kColorRowSelected;
    const struct {
        const char* what;
        int options;
        std::pair<int, int> range;       // selected rows
        std::vector<juce::Colour> rows;  // the backgrounds of rows 0 to 5
    } cases[] = {
        {"plain: nothing shaded or filled", 0, {2, 2}, {white, white, white, white, white, white}},
        {"0x02 shades even rows",
         kJCTableShadeEvenRows,
         {2, 2},
         {even, white, even, white, even, white}},
        {"0x20 fills the selection over the shading",
         kJCTableShadeEvenRows | kJCTableFillSelection,
         {2, 2},
         {even, white, selected, white, even, white}},
        {"0x40 fills every selected row",
         kJCTableMultipleSelection,
         {1, 3},
         {white, selected, selected, selected, white, white}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Tab t(c.options, 320, 220, {100, 100, 100});
        // Silent, as the test concerns painting alone.
        t.table.selectRangeOfRows(c.range.first, c.range.second, juce::dontSendNotification);
        const juce::Image image = Snapshot(t.table);
        for (int row = 0; row < 6; ++row) {
            // The cells hold no text, so the centre shows pure background.
            const juce::Point<int> middle = CellArea(t.table, 1, row).getCentre();
            EXPECT_EQ(image.getPixelAt(middle.x, middle.y), c.rows[static_cast<size_t>(row)])
                << "row " << row;
        }
    }
}

// The channels of two colours differ by at most one step.
bool Near(juce::Colour a, juce::Colour b) {
    // Blending a translucent colour may round differently in the renderer and in overlaidWith, so
    // exact equality would be too strict for blended pixels.
    return std::abs(a.getRed() - b.getRed()) <= 1 && std::abs(a.getGreen() - b.getGreen()) <= 1 &&
           std::abs(a.getBlue() - b.getBlue()) <= 1 && std::abs(a.getAlpha() - b.getAlpha()) <= 1;
}

TEST(JCTableListBox, SeparatorsAndColourSquares) {
    const juce::Colour white(255, 255, 255);
    // The squares are checked in both rounds, so separators must not disturb them.
    for (const int options : {0, kJCTableCellSeparators}) {
        SCOPED_TRACE(options);
        Tab t(options, 320, 220, {100, 60, 120});
        t.model.cells[{1, 2}] = {kJCTableCellColorSquare, {}, juce::Colour(200, 30, 40)};
        const juce::Image image = Snapshot(t.table);
        // The separator is blended over the white row, so its visible colour has to be computed.
        const juce::Colour separator = white.overlaidWith(JCTableListBoxModel::kColorCellSeparator);
        for (const int column : {1, 2, 3}) {
            const juce::Rectangle<int> cell = CellArea(t.table, column, 3);
            // The line sits in the cell's last pixel column; the pixel before it must stay white,
            // which shows that it is one pixel wide.
            const juce::Colour edge = image.getPixelAt(cell.getRight() - 1, cell.getCentreY());
            if (options == 0) {
                EXPECT_EQ(edge, white) << column;
            } else {
                EXPECT_TRUE(Near(edge, separator)) << column << " " << edge.toDisplayString(true);
            }
            EXPECT_EQ(image.getPixelAt(cell.getRight() - 2, cell.getCentreY()), white);
        }
        // The square: e = min(60, 22) - 8 = 14 at (4, 4), its border in black at 30 %.
        const juce::Rectangle<int> cell = CellArea(t.table, 2, 1);
        const int e = std::min(cell.getWidth(), cell.getHeight()) - 8;
        ASSERT_EQ(e, 14);
        const juce::Colour fill(200, 30, 40);
        const juce::Colour border = fill.overlaidWith(JCTableListBoxModel::kColorSquareBorder);
        const int x0 = cell.getX() + 4;
        const int y0 = cell.getY() + 4;
        // From 1 to 12 in both directions the fill must be exact. The same index walks the four
        // border lines and leaves out the corners.
        for (int i = 1; i < e - 1; ++i) {
            for (int j = 1; j < e - 1; ++j) {
                ASSERT_EQ(image.getPixelAt(x0 + i, y0 + j), fill) << i << "," << j;
            }
            EXPECT_TRUE(Near(image.getPixelAt(x0, y0 + i), border)) << i;
            EXPECT_TRUE(Near(image.getPixelAt(x0 + e - 1, y0 + i), border)) << i;
            EXPECT_TRUE(Near(image.getPixelAt(x0 + i, y0), border)) << i;
            EXPECT_TRUE(Near(image.getPixelAt(x0 + i, y0 + e - 1), border)) << i;
        }
        // The pixels just left of, right of and below the square must be bare.
        EXPECT_EQ(image.getPixelAt(x0 - 1, y0 + 5), white);
        EXPECT_EQ(image.getPixelAt(x0 + e, y0 + 5), white);
        EXPECT_EQ(image.getPixelAt(x0 + 5, y0 + e), white);
    }
}

// The pixels of a cell, cut out of the table's snapshot.
juce::Image CellImage(const juce::Image& table, juce::Rectangle<int> cell) {
    // The clipped image shares the table's pixels; the copy gives the cell pixels of its own.
    return table.getClippedImage(cell).createCopy();
}

bool SameImages(const juce::Image& a, const juce::Image& b) {
    // Different sizes count as different, and the loops below can then use one set of coordinates
    // for both.
    if (a.getBounds() != b.getBounds()) return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y)) return false;
    return true;
}

TEST(JCTableListBox, ProgressCellsKeepTheirValueInZeroToOne) {
    const juce::Colour white(255, 255, 255);
    const juce::Colour bar = JCTableListBoxModel::kColorProgressBar;
    // The bar is 192 × value, with the value held to 0 to 1: 0.25 gives 48, 1.7 the full 192 and
    // nan nothing. For the out-of-range texts the whole cell is compared with that of 0 or 1, so
    // the printed percentage must be held as well.
    const struct {
        const char* text;
        int filled;          // pixels of the 200 − 2·4 = 192 of a plain table
        const char* sameAs;  // a cell that must look exactly alike
    } cases[] = {
        {"0.5", 96, nullptr},  {"1", 192, nullptr}, {"0", 0, nullptr},
        {"0.25", 48, nullptr}, {"1.7", 192, "1"},   {"nan", 0, "0"},
        {"1e300", 192, "1"},   {"-3", 0, "0"},      {"inf", 192, "1"},
    };
    // The nine cases fit in the model's ten rows, and the height of 400 shows them all without
    // scrolling.
    Tab t(0, 420, 400, {200, 60, 120});
    int row = 0;
    std::map<juce::String, int> rowOf;
    for (const auto& c : cases) {
        t.model.cells[{row, 1}] = {kJCTableCellProgress, c.text, juce::Colours::black};
        rowOf[c.text] = row++;
    }
    t.table.updateContent();
    const juce::Image image = Snapshot(t.table);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const juce::Rectangle<int> cell = CellArea(t.table, 1, rowOf[c.text]);
        ASSERT_EQ(cell.getWidth(), 200);
        // The bar's top row, above the centred percentage.
        const int y = cell.getY() + 4;
        const int x0 = cell.getX() + 4;
        // An empty bar has no first or last pixel to check.
        if (c.filled > 0) {
            EXPECT_EQ(image.getPixelAt(x0, y), bar);
            EXPECT_EQ(image.getPixelAt(x0 + c.filled - 1, y), bar);
        }
        // The first pixel after the bar: the margin for a full bar, the bar's own start for an
        // empty one.
        EXPECT_EQ(image.getPixelAt(x0 + c.filled, y), white);
        EXPECT_EQ(image.getPixelAt(x0 - 1, y), white);
        EXPECT_EQ(image.getPixelAt(x0, cell.getY() + 3), white) << "the margin above";
        if (c.sameAs != nullptr) {
            const juce::Rectangle<int> other = CellArea(t.table, 1, rowOf[c.sameAs]);
            EXPECT_TRUE(SameImages(CellImage(image, cell), CellImage(image, other)))
                << "differs from " << c.sameAs;
        }
    }
    // The percentage is drawn in the cell's colour.
    const juce::Rectangle<int> half = CellArea(t.table, 1, rowOf["0.5"]);
    // Looks for any dark pixel in the half-filled cell; this tells text from bar as long as the
    // bar's colour has a brightness of at least 0.5.
    bool darkText = false;
    for (int x = half.getX(); x < half.getRight(); ++x)
        for (int yy = half.getY(); yy < half.getBottom(); ++yy)
            if (image.getPixelAt(x, yy).getBrightness() < 0.5f) darkText = true;
    EXPECT_TRUE(darkText);
    SaveScreenshot(image, "table_progress_cells");
}

TEST(JCTableListBox, TextCellsDrawInTheirColourWithinTheMargins) {
    Tab t(kJCTableCompact, 320, 200, {100, 60, 120});
    // Twenty wide letters are far too long for 100 pixels, so the text has to be shortened.
    t.model.cells[{0, 1}] = {kJCTableCellText, "WWWWWWWWWWWWWWWWWWWW", juce::Colour(0, 0, 255)};
    t.model.cells[{1, 1}] = {kJCTableCellText, "", juce::Colour(0, 0, 255)};
    t.table.updateContent();
    const juce::Image image = Snapshot(t.table);
    // Gives the first and last pixel column with blue ink, counted from the cell's left side, or
    // −1 twice if there is none.
    const auto blueColumns = [&](int row) {
        const juce::Rectangle<int> cell = CellArea(t.table, 1, row);
        int first = -1, last = -1;
        for (int x = cell.getX(); x < cell.getRight(); ++x) {
            for (int y = cell.getY(); y < cell.getBottom(); ++y) {
                const juce::Colour p = image.getPixelAt(x, y);
                // White has a red of 255 and fails the second test. A smoothed edge pixel passes
                // once the ink covers about two fifths of it, so faint fringes do not count.
                if (p.getBlue() > 200 && p.getRed() < 150) {
                    if (first < 0) first = x - cell.getX();
                    last = x - cell.getX();
                }
            }
        }
        return std::make_pair(first, last);
    };
    const auto [first, last] = blueColumns(0);
    EXPECT_GE(first, 3) << "the compact margin";
    // The cell's columns are 0 to 99, so a margin of 3 leaves 96 as the last one allowed.
    EXPECT_LE(last, 100 - 3 - 1) << "shortened within the margin";
    EXPECT_GT(last, 50) << "text drawn across the cell";
    EXPECT_EQ(blueColumns(1).first, -1) << "empty text draws nothing";
}

}  // namespace
