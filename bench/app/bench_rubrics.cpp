// The rubrics' drawing cost. One screen (800 × 600) of a JCTableListBox over 10^5 rows, scrolled
// to the middle, with the loaded-sounds panel's options (shaded rows, cell separators, filled
// selection), beside JUCE's TableListBox of the same size, rows and columns with a plain model
// that draws the same texts in the same font (expected within 1.3 times). A program of its own
// main: it starts JUCE's GUI (run it under xvfb-run).
#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "widgets/controls/JCTableListBox.h"

namespace {

constexpr int kRows = 100000;
constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kColumns = 4;
constexpr int kColumnWidth = 190;
constexpr int kOptions = 0x5F;

// The text of a cell, as a sounds list shows it.
juce::String CellText(int row, int column) {
    switch (column) {
        case 1:
            return "Sound " + juce::String(row) + ".wav";
        case 2:
            return juce::String::formatted("0:%02d:%02d.%03d", row / 3600 % 60, row / 60 % 60,
                                           row % 1000);
        case 3:
            return juce::String(44100 + row % 3 * 3900) + " Hz";
        default:
            return row % 2 == 0 ? "WAV 24 Bits" : "AIFF 16 Bits";
    }
}

class SoundsModel : public JCTableListBoxModel {
public:
    int getNumRows() override { return kRows; }
    void getCellContent(int row, int column, JCTableCellKind*, juce::String* text,
                        juce::Justification*, juce::Colour*) override {
        *text = CellText(row, column);
    }
};

// The reference: JUCE's own cell drawing of the same texts.
class PlainModel : public juce::TableListBoxModel {
public:
    explicit PlainModel(const juce::Font& font) : fFont(font) {}
    int getNumRows() override { return kRows; }
    void paintRowBackground(juce::Graphics&, int, int, int, bool) override {}
    void paintCell(juce::Graphics& g, int row, int column, int width, int height, bool) override {
        g.setColour(juce::Colours::black);
        g.setFont(fFont);
        g.drawText(CellText(row, column), 3, 0, width - 6, height, juce::Justification::centredLeft,
                   true);
    }

private:
    juce::Font fFont;
};

void AddColumns(juce::TableListBox& table) {
    for (int id = 1; id <= kColumns; ++id) {
        table.getHeader().addColumn("Column " + juce::String(id), id, kColumnWidth, 20);
    }
}

// Paints the table's whole screen into an image, as its window's repaint would.
void PaintScreens(benchmark::State& state, juce::TableListBox& table) {
    table.setBounds(0, 0, kWidth, kHeight);
    table.scrollToEnsureRowIsOnscreen(kRows / 2);
    table.selectRow(kRows / 2 + 3);
    juce::Image screen(juce::Image::ARGB, kWidth, kHeight, true, juce::SoftwareImageType());
    {
        // The first paint loads the glyphs both tables use.
        juce::Graphics g(screen);
        table.paintEntireComponent(g, false);
    }
    for (auto _ : state) {
        juce::Graphics g(screen);
        table.paintEntireComponent(g, false);
        benchmark::DoNotOptimize(screen.getPixelData());
    }
    state.counters["rows_on_screen"] = static_cast<double>(kHeight / table.getRowHeight());
}

void BM_JCTableListBoxScreen(benchmark::State& state) {
    SoundsModel model;
    JCTableListBox table(&model, kOptions);
    AddColumns(table);
    table.setModel(&model);
    PaintScreens(state, table);
}
BENCHMARK(BM_JCTableListBoxScreen)->Unit(benchmark::kMicrosecond);

void BM_JuceTableListBoxScreen(benchmark::State& state) {
    // The same cell font and row height as the program's table.
    SoundsModel program;
    program.setupOptionsInternal(kOptions);
    PlainModel model(program.getCellFont());
    juce::TableListBox table(juce::String(), &model);
    table.setRowHeight(JCTableListBox(&program, kOptions).getRowHeight());
    AddColumns(table);
    table.updateContent();
    PaintScreens(state, table);
}
BENCHMARK(BM_JuceTableListBoxScreen)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // JUCE counts the process as an application, as the program is.
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* {
        return nullptr;
    };
    const juce::ScopedJuceInitialiser_GUI gui;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
