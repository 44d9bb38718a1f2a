#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The option bits of a table list box and its model.
inline constexpr int kJCTableCompact = 0x01;            // rows 20 high, scroll bar 12, smaller font
inline constexpr int kJCTableShadeEvenRows = 0x02;      // rows 0, 2, 4 ... shaded
inline constexpr int kJCTableCellSeparators = 0x04;     // a line at the right edge of every cell
inline constexpr int kJCTableVerticalScrollBar = 0x08;  // shown when needed, never horizontal
inline constexpr int kJCTableFitLastColumn = 0x10;      // the last column takes the remaining width
inline constexpr int kJCTableFillSelection = 0x20;      // selected rows filled
inline constexpr int kJCTableMultipleSelection = 0x40;  // several rows, filled when selected

// What a table cell shows, as the model describes it.
using JCTableCellKind = int;
inline constexpr JCTableCellKind kJCTableCellText = 0;
inline constexpr JCTableCellKind kJCTableCellColorSquare = 1;
inline constexpr JCTableCellKind kJCTableCellProgress = 2;  // the text read as a number in 0..1

// A table model that describes each cell instead of painting it: text, a colour square or a
// progress bar, drawn with the program's look by the option bits its table hands it.
class JCTableListBoxModel : public juce::TableListBoxModel {
public:
    static inline const juce::Colour kColorRowEven{240, 240, 240};
    static inline const juce::Colour kColorRowSelected{173, 216, 230};
    static inline const juce::Colour kColorCellSeparator{
        juce::Colour::fromFloatRGBA(0.0f, 0.0f, 0.0f, 0.2f)};
    static inline const juce::Colour kColorTextDefault{0, 0, 0};
    static inline const juce::Colour kColorSquareBorder{
        juce::Colour::fromFloatRGBA(0.0f, 0.0f, 0.0f, 0.3f)};
    static inline const juce::Colour kColorProgressBar{211, 211, 211};

    JCTableListBoxModel() = default;

    void paintRowBackground(juce::Graphics& g, int rowNumber, int width, int height,
                            bool rowIsSelected) override;
    void paintCell(juce::Graphics& g, int rowNumber, int columnId, int width, int height,
                   bool rowIsSelected) override;

    // Fills in what the cell shows; the arguments arrive holding kind 0, the empty text, left
    // and vertically centred, black. Does nothing here.
    virtual void getCellContent(int rowNumber, int columnId, JCTableCellKind* kind,
                                juce::String* text, juce::Justification* justification,
                                juce::Colour* colour);

    // Stores the table's options and sets the cell font 2 points below JUCE's default when
    // compact, else 1 point below (from the default each time, so a second call does not shrink
    // it further).
    void setupOptionsInternal(int options);
    int getOptions() const { return fOptions; }
    const juce::Font& getCellFont() const { return fCellFont; }

private:
    int fOptions = 0;
    juce::Font fCellFont;
};

// A JUCE table with the program's look, set by option bits (kJCTable...). The owner adds its
// columns to the header and then attaches the same model with setModel. Without option 0x08 the
// table keeps JUCE's own scroll bars.
class JCTableListBox : public juce::TableListBox {
public:
    static inline const juce::Colour kColorBackground{255, 255, 255};
    static inline const juce::Colour kColorOutline{128, 128, 128};

    JCTableListBox(JCTableListBoxModel* model, int options);

    int getOptions() const { return fOptions; }

    // Clears the selection without telling the model, reloads the rows, repaints when asked.
    void updateAndRepaint(bool repaint);

    using juce::ListBox::deselectAllRows;
    using juce::ListBox::selectRangeOfRows;
    using juce::ListBox::selectRow;
    void deselectAllRows(juce::NotificationType notification);
    // That row alone; a row outside the table selects nothing.
    void selectRow(int row, juce::NotificationType notification);
    // Rows first to last as one range; nothing when last < first.
    void selectRangeOfRows(int first, int last, juce::NotificationType notification);
    // −1 when nothing is selected.
    int getFirstRowSelected() const;
    void scrollToEnsureSelectionIsOnscreen();

    void resized() override;
    // Gives the last column the width left of the list after the columns before it, keeping the
    // vertical scroll bar's room with option 0x08, and at least 20 pixels.
    void resizeLastColumnToFit();

private:
    int fOptions;
};
