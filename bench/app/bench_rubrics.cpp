// The rubrics' drawing cost. A playing pass of the player rubric (its idle work over a playing
// player, then its repaint into an image of the areas that the pass changed) beside the same three label texts and two meter
// fills drawn by juce::Graphics alone (expected within 2 times); before it, a check that a stopped
// player's passes ask for no repaint at all. One screen (800 × 600) of a JCTableListBox over 10^5 rows, scrolled
// to the middle, with the loaded-sounds panel's options (shaded rows, cell separators, filled
// selection), beside JUCE's TableListBox of the same size, rows and columns with a plain model
// that draws the same texts in the same font (expected within 1.3 times). A program of its own
// main: it starts JUCE's GUI (run it under xvfb-run).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/CAppLookAndFeel.h"
#include "app/CAppResources.h"
#include "bench/app/BenchApplication.h"
#include "app/rubrics/CRubricPlayer.h"
#include "app/rubrics/CRubricWindow.h"
#include "app/rubrics/CRubrics.h"
#include "engine/documents/WKDocument.h"
#include "engine/prefs/WKPrefs.h"
#include "graphics/manager/ZGGraphicsMgr.h"
#include "sound/player/WKAudioSource.h"
#include "sound/player/WKSoundPlayer.h"
#include "views/base/CBWindow.h"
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

// A player rubric that counts its paints: a label or meter that changes repaints the rubric
// behind it, since neither is opaque.
class CountingPlayer : public CRubricPlayer {
public:
    CountingPlayer() : CRubricPlayer("Player (F2)", CRubrics::kPlayer) {}
    void paint(juce::Graphics& g) override {
        ++paints;
        CRubricPlayer::paint(g);
    }
    int paints = 0;
};

// A score body with no boxes, only there for its document's player.
class PlayerBody : public CBWindow {
public:
    explicit PlayerBody(WKDocument* document) : CBWindow(document, nullptr) {}
    CBWindBox* CreateWindBoxSelf() override { return nullptr; }
};

// The player rubric in a shown rubric window, following a Score that is not registered with the
// documents (so nothing else plays or idles it).
struct PlayerSetup {
    PlayerSetup() : score(kWKDocumentTypeScore, kWKDocumentFlagNotRegistered), body(&score) {
        sBody = &body;
        CRubricPlayer::SetActiveScoreWindowQuery([]() -> CBWindow* { return sBody; });
        window.setBounds(100, 100, kCRubricGlobalWidth, kCRubricPlayerHeight);
        CAppLookAndFeelSetup(&window, kCAppLookAndFeelSmall);
        rubric = new CountingPlayer;
        window.AddRubricOwned(rubric);
        CAppLookAndFeelSetupAllChildren(&window, kCAppLookAndFeelSmall, true);
        CRubrics::sShared.AddRubricWindow(&window);
        rubric->idlingCallbackSub();
    }
    ~PlayerSetup() {
        CRubrics::sShared.RemoveRubricWindow(&window);
        CRubricPlayer::SetActiveScoreWindowQuery(nullptr);
        sBody = nullptr;
    }
    // Lets the window's pending repaints happen.
    static void Settle() { juce::MessageManager::getInstance()->runDispatchLoopUntil(100); }

    static inline CBWindow* sBody = nullptr;
    WKDocument score;
    PlayerBody body;
    CRubricWindow window{false};
    CountingPlayer* rubric = nullptr;
};

// A stopped player's passes change nothing, so they must not repaint anything either.
bool StoppedPassesRepaintNothing() {
    PlayerSetup setup;
    PlayerSetup::Settle();
    setup.rubric->paints = 0;
    for (int pass = 0; pass < 100; ++pass) setup.rubric->idlingCallbackSub();
    PlayerSetup::Settle();
    if (setup.rubric->paints != 0) {
        std::fprintf(stderr, "a stopped player's 100 passes painted %d times\n",
                     setup.rubric->paints);
        return false;
    }
    // The counter sees paints: one playing pass shows other texts and is painted.
    setup.score.AudioSource()->Player().SetUserPlay(true);
    setup.score.AudioSource()->Player().SetUserSpeed(0.5);
    setup.rubric->idlingCallbackSub();
    PlayerSetup::Settle();
    setup.score.AudioSource()->Player().SetUserPlay(false);
    if (setup.rubric->paints == 0) {
        std::fprintf(stderr, "a playing pass was not painted: the paint counter sees nothing\n");
        return false;
    }
    return true;
}

void BM_PlayerRubricPlayingPass(benchmark::State& state) {
    PlayerSetup setup;
    WKSoundPlayer& player = setup.score.AudioSource()->Player();
    player.SetUserPlay(true);
    CountingPlayer& rubric = *setup.rubric;
    juce::Image screen(juce::Image::ARGB, kCRubricGlobalWidth, kCRubricPlayerHeight, true,
                       juce::SoftwareImageType());
    double speed = 1.0;
    for (auto _ : state) {
        // Every pass shows other numbers, as a playing sound does.
        speed = speed > 3.0 ? 0.5 : speed + 0.25;
        player.SetUserSpeed(speed);
        player.SetUserScrubMode(true);
        rubric.idlingCallbackSub();
        // What the window repaints of it: the areas of the controls that a playing pass
        // changes (the footer's labels, the meters, and while scrubbing the speed slider and the
        // direction button).
        juce::Graphics g(screen);
        juce::RectangleList<int> changed;
        changed.add(0, kCRubricPlayerHeight - 21, kCRubricGlobalWidth, 21);
        changed.add(rubric.LevelMeter(0).getBounds().getUnion(rubric.LevelMeter(1).getBounds()));
        changed.add(rubric.SpeedSlider().getBounds());
        changed.add(rubric.DirectionButton().getBounds());
        g.reduceClipRegion(changed);
        rubric.paintEntireComponent(g, false);
        benchmark::DoNotOptimize(screen.getPixelData());
    }
    player.SetUserScrubMode(false);
    player.SetUserPlay(false);
}
BENCHMARK(BM_PlayerRubricPlayingPass)->Unit(benchmark::kMicrosecond);

// The reference: the three footer texts and the two meter bars drawn directly.
void BM_PlayerTextsAndMetersAlone(benchmark::State& state) {
    juce::Image screen(juce::Image::ARGB, kCRubricGlobalWidth, kCRubricPlayerHeight, true,
                       juce::SoftwareImageType());
    const juce::Font font = kCAppLookAndFeelFontSmall();
    double speed = 1.0;
    int frame = 0;
    for (auto _ : state) {
        speed = speed > 3.0 ? 0.5 : speed + 0.25;
        ++frame;
        juce::Graphics g(screen);
        g.setFont(font);
        g.setColour(juce::Colours::black);
        g.drawText(CRubricPlayer::TimeText(frame * 0.05), 8, 137, 76, 16,
                   juce::Justification::centredLeft, true);
        g.drawText(CRubricPlayer::SpeedText(speed), 86, 137, 80, 16, juce::Justification::centred,
                   true);
        g.drawText(CRubricPlayer::VolumeText(0.0, -42.0), 168, 137, 80, 16,
                   juce::Justification::centred, true);
        for (int c = 0; c < 2; ++c) {
            g.setColour(juce::Colour(200, 255, 200));
            g.fillRect(200 + 20 * c, 30, 16, 81);
            g.setColour(juce::Colour(120, 153, 120));
            g.fillRect(200 + 20 * c, 30 + 81 - (frame % 60), 16, frame % 60);
        }
        benchmark::DoNotOptimize(screen.getPixelData());
    }
}
BENCHMARK(BM_PlayerTextsAndMetersAlone)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    BenchApplicationOptions options;
    options.appFolder = ZONO_BENCH_APP_DIR;
    options.prepare = StoppedPassesRepaintNothing;
    return BenchRunInApplication(argc, argv, options);
}
