// The export preview turning a page of a Score of 10^3 vector symbols (20 pages of 1200 x 600
// points): the page picture built, handed to the panel and the whole panel painted by JUCE into an
// image of the window's size, beside building the same page pictures alone (expect 1.2×: showing a
// page adds one scaled copy of its picture and the panel's few controls to the drawing of the
// page). The pages go back and forth over the first two, so that every turn builds a picture. The
// first drawing, which loads the fonts, is made before any measurement. A program of its own main:
// it starts JUCE's GUI (run it under xvfb-run).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/CAppLookAndFeel.h"
#include "app/CAppResources.h"
#include "bench/app/BenchApplication.h"
#include "bench/export/BenchExportScore.h"
#include "bench/tree/BenchTrees.h"
#include "engine/documents/WKDocument.h"
#include "engine/documents/WKDocumentMgr.h"
#include "engine/documents/WKDocumentTypeMgr.h"
#include "engine/prefs/WKPrefs.h"
#include "export/ZKScoxpHelpers.h"
#include "export/ZKScoxpParam.h"
#include "export/ui/CSPanelScoxpPreview.h"
#include "graphics/manager/ZGGraphicsMgr.h"
#include "objects/layers/ZKObjectLayerSymbol.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNode.h"
#include "tree/selections/ZKTreeSel.h"
#include "tree/states/ZKNodeNState.h"

namespace {

using bench_export::kPages;
using bench_export::kSymbols;
using bench_export::kView;

// The window the preview opens for a 1200 x 600 picture: 1.2 times as wide, 1.6 times as high.
constexpr int kPanelWidth = 1440;
constexpr int kPanelHeight = 960;

// A Score whose symbol layer holds the symbols, registered with the document manager, and a job
// of its 20 pages: a view 5 map units wide over symbols spread along 100.
struct Score {
    Score() {
        document = bench_export::NewScoreWithSymbols(kSymbols, kView);
        folder = std::filesystem::temp_directory_path().string() + "/bench_export_preview/";
        std::filesystem::create_directories(folder);
        job = std::make_unique<ZKScoxpParam>(
            document, kView, ZKFilePath(folder + "Bench.zono"), ZGSize{1200.0, 600.0},
            ZGRect{0.0, 0.0, 5.0, 12.0}, ZGRect{0.0, 0.0, 100.0, 12.0}, kZGRulebarStyle_TimeDefault,
            kZGRulebarStyle_FreqDefault);
        job->SetKind(ZKScoxpParam::kKindImages);
        job->SetOptionHighResolution(false);
        job->SetOptionProportional(false);
        job->SetOptionShowRulebarH(true);
        job->SetOptionShowRulebarV(false);
        job->SetPageMode(ZKScoxpParam::kPageModeAll);
        job->SetImageType(kZKScoxpImageTypePNG);
        if (job->PageCount() != kPages) BenchFail("not 20 pages");
        // The first drawing loads the fonts of the rulebars.
        if (ZKScoxpHelpers::BuildOneImage(*job, 1).IsEmpty()) BenchFail("no picture");
    }

    WKDocument* document = nullptr;
    std::string folder;
    std::unique_ptr<ZKScoxpParam> job;
};

Score& TheScore() {
    static Score score;
    return score;
}

// The next page of the back and forth over pages 1 and 2.
int Turn(uint32_t current) {
    return current == 1 ? juce::KeyPress::rightKey : juce::KeyPress::leftKey;
}

void BM_PreviewPageFlip(benchmark::State& state) {
    const ZKScoxpParam& job = *TheScore().job;
    CSPanelScoxpPreview panel(job);
    panel.setSize(kPanelWidth, kPanelHeight);
    panel.RefreshAll();
    // In a window kept off the desktop: the picture view draws only inside one.
    juce::DocumentWindow window("Export Preview", juce::Colours::lightgrey, 0, false);
    window.setContentNonOwned(&panel, true);
    if (!panel.PictureView().hasNativeView()) BenchFail("the picture view draws nothing");
    juce::Image shown(juce::Image::ARGB, kPanelWidth, kPanelHeight, true);
    const int before = panel.ImageBuildCount();
    for (auto _ : state) {
        if (!panel.keyPressed(juce::KeyPress(Turn(panel.CurrentPage())))) BenchFail("key refused");
        juce::Graphics g(shown);
        panel.paintEntireComponent(g, false);
        benchmark::DoNotOptimize(shown.getPixelAt(kPanelWidth / 2, kPanelHeight / 4));
    }
    if (panel.ImageBuildCount() - before != static_cast<int>(state.iterations())) {
        BenchFail("a turn built no picture");
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_PreviewPageFlip)->Unit(benchmark::kMillisecond);

void BM_BuildOneImageAlone(benchmark::State& state) {
    const ZKScoxpParam& job = *TheScore().job;
    uint32_t page = 1;
    for (auto _ : state) {
        page = page == 1 ? 2 : 1;
        const ZGImage picture = ZKScoxpHelpers::BuildOneImage(job, page);
        if (picture.IsEmpty()) BenchFail("no picture");
        benchmark::DoNotOptimize(&picture);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_BuildOneImageAlone)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    BenchApplicationOptions options;
    // The program's pictures: the page buttons'.
    options.appFolder = ZONO_BENCH_APP_DIR;
    options.applicationLook = true;
    return BenchRunInApplication(argc, argv, options);
}
