/*
 * Paints table rows and cells by option bits, and adds selection calls and a stretching last
 * column to the table itself. The table's constructor hands its options to the model, which keeps
 * its own copy and derives the cell font from them; painting reads that copy, not the table. For
 * each cell, paintCell asks getCellContent for a description and then draws it. The selection
 * calls that take a notification all end in a single setSelectedRows.
 */
#include "widgets/controls/JCTableListBox.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kCompactRowHeight = 20;
constexpr int kCompactScrollBarThickness = 12;
constexpr int kLastColumnMinimumWidth = 20;

int CellMargin(int options) {
    return (options & kJCTableCompact) != 0 ? 3 : 4;
}

// A progress cell's number: what does not read as a number in 0..1 (NaN, or the huge values
// that text can hold) is brought back into it before it counts pixels.
double ProgressValue(const juce::String& text) {
    const double value = text.getDoubleValue();
    // Negated because NaN fails every comparison: a test for value <= 0.0 would let it through to
    // the pixel count.
    if (!(value > 0.0)) return 0.0;
    return std::min(value, 1.0);
}

}  // namespace

void JCTableListBoxModel::paintRowBackground(juce::Graphics& g, int rowNumber, int width,
                                             int height, bool rowIsSelected) {
    const bool fillsSelection =
        (fOptions & (kJCTableFillSelection | kJCTableMultipleSelection)) != 0;
    // The selection colour replaces the even-row shade; with neither selection bit, a selected row
    // keeps its ordinary background.
    if (fillsSelection && rowIsSelected) {
        g.setColour(kColorRowSelected);
        g.fillRect(0, 0, width, height);
    } else if ((fOptions & kJCTableShadeEvenRows) != 0 && rowNumber % 2 == 0) {
        g.setColour(kColorRowEven);
        g.fillRect(0, 0, width, height);
    }
}

void JCTableListBoxModel::paintCell(juce::Graphics& g, int rowNumber, int columnId, int width,
                                    int height, bool) {
    // Set afresh for each cell, so a model that fills in only some values gets defaults for the
    // rest, not the previous cell's.
    JCTableCellKind kind = kJCTableCellText;
    juce::String text;
    juce::Justification justification = juce::Justification::centredLeft;
    juce::Colour colour = kColorTextDefault;
    getCellContent(rowNumber, columnId, &kind, &text, &justification, &colour);

    const int margin = CellMargin(fOptions);
    const int textWidth = std::max(0, width - 2 * margin);
    switch (kind) {
        case kJCTableCellText:
            if (text.isNotEmpty()) {
                g.setColour(colour);
                g.setFont(fCellFont);
                g.drawText(text, margin, 0, textWidth, height, justification, true);
            }
            break;
        case kJCTableCellColorSquare: {
            // Four pixels stay free on each side, compact or not: a cell 50 wide and 20 high gets
            // a 12-pixel square.
            const int side = std::max(0, std::min(width, height) - 8);
            g.setColour(colour);
            g.fillRect(4, 4, side, side);
            g.setColour(kColorSquareBorder);
            g.drawRect(4, 4, side, side, 1);
            break;
        }
        case kJCTableCellProgress: {
            const double value = ProgressValue(text);
            // Rounded to the nearest pixel: a cell 100 wide with margin 4 leaves 92, so 0.333
            // fills 31.
            const int filled = static_cast<int>(std::floor(value * textWidth + 0.5));
            g.setColour(kColorProgressBar);
            g.fillRect(margin, margin, filled, std::max(0, height - 2 * margin));
            g.setColour(colour);
            g.setFont(fCellFont);
            g.drawText(juce::String::formatted("%.0lf %%", value * 100.0), margin, 0, textWidth,
                       height, juce::Justification::centred, true);
            break;
        }
        default:
            break;
    }
    // Drawn last, over the content, and for unknown kinds too.
    if ((fOptions & kJCTableCellSeparators) != 0) {
        g.setColour(kColorCellSeparator);
        g.fillRect(width - 1, 0, 1, height);
    }
}

void JCTableListBoxModel::getCellContent(int, int, JCTableCellKind*, juce::String*,
                                         juce::Justification*, juce::Colour*) {}

void JCTableListBoxModel::setupOptionsInternal(int options) {
    fOptions = options;
    const float smaller = (options & kJCTableCompact) != 0 ? 2.0f : 1.0f;
    fCellFont = juce::Font();
    fCellFont.setHeight(fCellFont.getHeight() - smaller);
}

JCTableListBox::JCTableListBox(JCTableListBoxModel* model, int options)
    : juce::TableListBox(juce::String(), nullptr), fOptions(options) {
    setColour(juce::ListBox::backgroundColourId, kColorBackground);
    setColour(juce::ListBox::outlineColourId, kColorOutline);
    setOutlineThickness(1);
    setMultipleSelectionEnabled((options & kJCTableMultipleSelection) != 0);
    if ((options & kJCTableCompact) != 0) {
        setRowHeight(kCompactRowHeight);
        getViewport()->setScrollBarThickness(kCompactScrollBarThickness);
    }
    if ((options & kJCTableVerticalScrollBar) != 0) getViewport()->setScrollBarsShown(true, false);
    // The model gets its options here but is not attached, since the base was given nullptr; JUCE
    // asks it for no rows until setModel.
    if (model != nullptr) model->setupOptionsInternal(options);
}

void JCTableListBox::updateAndRepaint(bool repaintNow) {
    // Cleared before the reload, because JUCE's updateContent tells the model when it has to trim
    // a selection that runs past the new row count.
    deselectAllRows(juce::dontSendNotification);
    updateContent();
    if (repaintNow) repaint();
}

void JCTableListBox::deselectAllRows(juce::NotificationType notification) {
    setSelectedRows(juce::SparseSet<int>(), notification);
}

void JCTableListBox::selectRow(int row, juce::NotificationType notification) {
    selectRangeOfRows(row, row, notification);
}

void JCTableListBox::selectRangeOfRows(int first, int last, juce::NotificationType notification) {
    juce::SparseSet<int> rows;
    // Rows before the first do not exist; JUCE drops those past the last one.
    const int begin = std::max(first, 0);
    // The end is exclusive: rows 2 to 4 give 2 and 5, and rows −3 to 1 give 0 and 2. For 5 to 0
    // both ends are 5, and the empty set still replaces the old selection.
    const int end = std::max(last, first - 1) + 1;
    if (end > begin) rows.addRange({begin, end});
    setSelectedRows(rows, notification);
}

int JCTableListBox::getFirstRowSelected() const {
    const juce::SparseSet<int> rows = getSelectedRows();
    // The set is kept in ascending order, so this is the topmost selected row, not the one clicked
    // first.
    return rows.isEmpty() ? -1 : rows[0];
}

void JCTableListBox::scrollToEnsureSelectionIsOnscreen() {
    const int first = getFirstRowSelected();
    if (first >= 0) scrollToEnsureRowIsOnscreen(first);
}

void JCTableListBox::resized() {
    if ((fOptions & kJCTableFitLastColumn) != 0) resizeLastColumnToFit();
    juce::TableListBox::resized();
}

void JCTableListBox::resizeLastColumnToFit() {
    juce::TableHeaderComponent& header = getHeader();
    // Visible columns only, here and in the lookups below, so a hidden column at the end is passed
    // over.
    const int count = header.getNumColumns(true);
    if (count == 0) return;
    const int reserve = (fOptions & kJCTableVerticalScrollBar) != 0
                            ? getViewport()->getScrollBarThickness() + 2
                            : 0;
    const int x = header.getColumnPosition(count - 1).getX();
    // With a list 300 wide, a column starting at 200 and a reserve of 14, the width is 86;
    // starting at 290, it is 34 − 14 = 20.
    const int width = std::max(getWidth() - x, reserve + kLastColumnMinimumWidth) - reserve;
    header.setColumnWidth(header.getColumnIdOfIndex(count - 1, true), width);
}
