// The native view's bridge between JUCE and the graphics library, beside the graphics library or
// JUCE alone doing the same work: a full-screen repaint of 10^4 paths through the bridge beside the
// same paths drawn into a bitmap; an empty repaint beside JUCE drawing an image of that size; a
// 1920-pixel rulebar repaint beside the renderer alone. The counter "allocations" is how many
// times the view made its image and port over a whole run (1: once for its one size).
#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "graphics/drawing/ZGContext.h"
#include "graphics/images/ZGBitmap.h"
#include "graphics/paths/ZGPath.h"
#include "graphics/rulebar/ZGRulebarRender.h"
#include "widgets/native/JCNativeComponent.h"
#include "widgets/native/JCNativeViewLinux.h"
#include "widgets/rulebar/JCRulebar.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kPathCount = 10000;

// 10^4 small filled and stroked triangles spread over the screen.
void DrawPaths(const ZGContext& context) {
    ZGContext c(context);
    c.ClearPixels(ZGColor{255, 255, 255, 255});
    c.brush = ZGBrush(kZGBrushStyleSolid, ZGColor{200, 60, 40, 255}, ZGColor{});
    c.pen = ZGPen(kZGBrushStyleSolid, ZGColor{20, 20, 120, 255}, ZGColor{}, 1.0,
                  kZGPenSizeModeAbsolute);
    for (int i = 0; i < kPathCount; ++i) {
        const double x = (i * 37) % (kWidth - 20);
        const double y = (i * 53) % (kHeight - 20);
        ZGPath path;
        path.StartSubPath({x, y});
        path.AddLine({x + 14, y + 3});
        path.AddLine({x + 5, y + 12});
        path.CloseSubPath();
        c.DrawPath(path);
    }
}

class PathsView : public JCNativeComponent {
public:
    void nativeViewResized(const ZGSize&) override {}
    void nativeViewPaint(const ZGContext& context) override {
        if (drawPaths) DrawPaths(context);
    }
    void mouseEvent(const JCMouseEvent&) override {}
    bool drawPaths = true;
};

// A window off the screen holding one native component of the size, completed.
template <typename View>
struct Hosted {
    Hosted(int width, int height) {
        view.setBounds(0, 0, width, height);
        window.addAndMakeVisible(view);
        view.completeCreationIfNeeded();
    }
    ~Hosted() { window.removeAllChildren(); }
    juce::TopLevelWindow window{"bench", false};
    View view;
};

void RepaintThroughBridge(benchmark::State& state, bool drawPaths) {
    Hosted<PathsView> hosted(kWidth, kHeight);
    hosted.view.drawPaths = drawPaths;
    juce::Image screen(juce::Image::ARGB, kWidth, kHeight, true, juce::SoftwareImageType());
    {
        // The first paint makes the view's image and port, and loads what the drawing uses.
        juce::Graphics g(screen);
        hosted.view.paint(g);
    }
    for (auto _ : state) {
        juce::Graphics g(screen);
        hosted.view.paint(g);
        benchmark::DoNotOptimize(screen.getPixelData());
    }
    state.counters["allocations"] = hosted.view.getNativeView()->getAllocationCount();
}

void BM_BridgeRepaintPaths(benchmark::State& state) {
    RepaintThroughBridge(state, true);
}
BENCHMARK(BM_BridgeRepaintPaths)->Unit(benchmark::kMillisecond);

void BM_BitmapPaths(benchmark::State& state) {
    ZGBitmap bitmap(kWidth, kHeight, kZGBitmapOptionZeroFill);
    for (auto _ : state) {
        DrawPaths(bitmap.GetContextOfBitmap());
        benchmark::DoNotOptimize(bitmap.GetPixels());
    }
}
BENCHMARK(BM_BitmapPaths)->Unit(benchmark::kMillisecond);

void BM_BridgeRepaintEmpty(benchmark::State& state) {
    RepaintThroughBridge(state, false);
}
BENCHMARK(BM_BridgeRepaintEmpty)->Unit(benchmark::kMillisecond);

void BM_JuceDrawImageAt(benchmark::State& state) {
    juce::Image screen(juce::Image::ARGB, kWidth, kHeight, true, juce::SoftwareImageType());
    juce::Image image(juce::Image::ARGB, kWidth, kHeight, true, juce::SoftwareImageType());
    for (auto _ : state) {
        juce::Graphics g(screen);
        g.drawImageAt(image, 0, 0);
        benchmark::DoNotOptimize(screen.getPixelData());
    }
}
BENCHMARK(BM_JuceDrawImageAt)->Unit(benchmark::kMillisecond);

void BM_RulebarRepaint(benchmark::State& state) {
    Hosted<JCRulebar> hosted(kWidth, 24);
    hosted.view.SetRulebarStyle(kZGRulebarStyle_TimeSec, false);
    hosted.view.SetMapRange(0, 600000, false);
    hosted.view.SetMapSelection(100000, 250000, false);
    juce::Image screen(juce::Image::ARGB, kWidth, 24, true, juce::SoftwareImageType());
    {
        juce::Graphics g(screen);
        hosted.view.paint(g);
    }
    for (auto _ : state) {
        juce::Graphics g(screen);
        hosted.view.paint(g);
        benchmark::DoNotOptimize(screen.getPixelData());
    }
    state.counters["allocations"] = hosted.view.getNativeView()->getAllocationCount();
}
BENCHMARK(BM_RulebarRepaint)->Unit(benchmark::kMicrosecond);

void BM_RulebarRenderer(benchmark::State& state) {
    ZGBitmap bitmap(kWidth, 24, kZGBitmapOptionZeroFill);
    const ZGRect rect{0, 0, kWidth, 24};
    const auto draw = [&] {
        ZGRulebarRender::DrawHorizontalRulebar(
            bitmap.GetContextOfBitmap(), kZGRulebarStyle_TimeSec, rect, ZGInterval{0, 600000},
            ZGInterval{100000, 250000}, kZGRulebarFlagNoFrame, kZGRulebarTextFontDefault,
            kZGRulebarColorsDefault);
    };
    draw();
    for (auto _ : state) {
        draw();
        benchmark::DoNotOptimize(bitmap.GetPixels());
    }
}
BENCHMARK(BM_RulebarRenderer)->Unit(benchmark::kMicrosecond);

}  // namespace

// JUCE's GUI lives for the whole run.
int main(int argc, char** argv) {
    const juce::ScopedJuceInitialiser_GUI gui;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
