// The score window's layout of nine boxes (each box placing its parts on its cell grid) beside
// setBounds of the same children from a table of their rectangles (expect within 2×). A program
// of its own main: it starts JUCE's GUI for the components (run it under xvfb-run).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "engine/documents/WKDocument.h"
#include "views/base/CBWindBox.h"
#include "views/score/CSWindBox.h"
#include "views/score/CSWindow.h"

namespace {

constexpr int kBoxes = 9;

// A Score without a file, kept out of the document manager.
class BenchScore : public WKDocument {
public:
    BenchScore() : WKDocument(kWKDocumentTypeScore, kWKDocumentFlagNotRegistered) {}
};

struct Fixture {
    Fixture() {
        document = new BenchScore();
        window = std::make_unique<CSWindow>(document, nullptr);
        ZKDictionary settings;
        window->ApplyUserSettingsToWindow(settings);
        window->DoWindBoxSplitNBox(kBoxes);
        window->setSize(1600, 1200);
        window->ResizeWindowContent();
    }
    ~Fixture() { window.reset(); }

    // The first box's ratio in one of two states a couple of pixels apart, so that a layout moves
    // every box below it. The window's size is left alone: its setBounds would lay the content out
    // itself (and ask the display for the mouse buttons) before the call measured.
    void SetFirstRatio(bool taller) {
        CBWindBox* first = window->GetWindBox(0);
        if (baseRatio < 0.0) baseRatio = first->GetRatio();
        first->SetRatio(taller ? baseRatio + 2.0 / 1200.0 : baseRatio);
    }

    // Every child of the window and of its boxes with the rectangle it has now.
    void Record() {
        table.clear();
        for (juce::Component* child : window->getChildren()) {
            table.push_back({child, child->getBounds()});
            for (juce::Component* part : child->getChildren()) table.push_back({part, part->getBounds()});
        }
    }

    BenchScore* document = nullptr;
    std::unique_ptr<CSWindow> window;
    std::vector<std::pair<juce::Component*, juce::Rectangle<int>>> table;
    double baseRatio = -1.0;
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

void BM_ResizeWindowContent(benchmark::State& state) {
    Fixture& f = Shared();
    bool taller = false;
    for (auto _ : state) {
        // Alternate two ratios so that every pass moves the boxes and their parts.
        taller = !taller;
        f.SetFirstRatio(taller);
        f.window->ResizeWindowContent();
    }
    f.SetFirstRatio(false);
    f.window->ResizeWindowContent();
}
BENCHMARK(BM_ResizeWindowContent);

void BM_SetBoundsFromTable(benchmark::State& state) {
    Fixture& f = Shared();
    f.SetFirstRatio(false);
    f.window->ResizeWindowContent();
    f.Record();
    auto first = f.table;
    f.SetFirstRatio(true);
    f.window->ResizeWindowContent();
    f.Record();
    auto second = f.table;
    f.SetFirstRatio(false);
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        for (const auto& [component, bounds] : flip ? first : second) component->setBounds(bounds);
    }
}
BENCHMARK(BM_SetBoundsFromTable);

}  // namespace

int main(int argc, char** argv) {
    juce::ScopedJuceInitialiser_GUI gui;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Shared().window.reset();
    return 0;
}
