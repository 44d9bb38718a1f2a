// The score window's layout of nine boxes (each box placing its parts on its cell grid) beside
// setBounds of the same children from a table of their rectangles (expect within 2×). A program
// of its own main: it starts JUCE's GUI for the components (run it under xvfb-run).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "engine/documents/WKDocument.h"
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
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

void BM_ResizeWindowContent(benchmark::State& state) {
    Fixture& f = Shared();
    int height = 1200;
    for (auto _ : state) {
        // Alternate two heights so that every pass moves every child.
        height = height == 1200 ? 1201 : 1200;
        f.window->setBounds(0, 0, 1600, height);
        f.window->ResizeWindowContent();
    }
}
BENCHMARK(BM_ResizeWindowContent);

void BM_SetBoundsFromTable(benchmark::State& state) {
    Fixture& f = Shared();
    f.window->setBounds(0, 0, 1600, 1200);
    f.window->ResizeWindowContent();
    f.Record();
    auto first = f.table;
    f.window->setBounds(0, 0, 1600, 1201);
    f.window->ResizeWindowContent();
    f.Record();
    auto second = f.table;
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
