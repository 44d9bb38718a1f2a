// Drawing the shape plug-ins' symbols. 10^3 spirals of 10 turns at the finest step (3600 natural
// points each) are drawn through their class into a 1920 × 1080 bitmap, beside the graphics
// library filling and stroking the same spline paths, built once. A symbol showing a
// 12-megapixel JPEG in 300 × 200 is redrawn at that size beside drawing a 300 × 200 copy of the
// picture, and drawn at that size for the first time beside the picture drawn directly; zoomed
// wider than a 560 × 350 view, it scrolls by ten 20-pixel steps beside the same steps of the
// symbol lying inside the view. Each pair is timed in one run, its sides interleaved (their ratio
// is the counter "ratio"). Two views of one zoomed photo, and three views of it at three vertical
// zooms, repainted in turn count the copies they make, and forty photos drawn once and scrolled
// past give their resident memory beside four. Forty photos of a Score zoomed in four times, paged
// forward to the Score's end and back from there (every page of the way back a fraction of a pixel
// off those of the way forward), give their steps' times, the copies made and the pictures read
// again on the way back, and their peak memory, beside the same steps over four.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "graphics/drawing/ZGContext.h"
#include "graphics/geometry/ZGAffineTransform.h"
#include "graphics/geometry/ZGGeometry.h"
#include "graphics/images/ZGBitmap.h"
#include "graphics/images/ZGImage.h"
#include "graphics/images/ZGImageFile.h"
#include "graphics/images/ZGScaledImage.h"
#include "graphics/images/ZGScaledImageCache.h"
#include "graphics/low/ZGNativePort.h"
#include "graphics/paths/ZGPath.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValueHelpers.h"
#include "objects/draw/ZKDrawEvent.h"
#include "objects/host/ZKClassBuilder.h"
#include "objects/host/ZKClassMgr.h"
#include "objects/host/ZKHostTables.h"
#include "plugins/shapes/image/CStdImage.h"
#include "plugins/shapes/rectangle/CStdRect.h"
#include "plugins/shapes/spiral/CStdSpiral.h"

namespace {

constexpr uint32_t kWidth = 1920;
constexpr uint32_t kHeight = 1080;
constexpr int kSpiralCount = 1000;
constexpr uint32_t kPictureWidth = 4000;
constexpr uint32_t kPictureHeight = 3000;
constexpr uint32_t kThumbWidth = 300;
constexpr uint32_t kThumbHeight = 200;

void Fail(const char* what) {
    std::fprintf(stderr, "bench_shape_symbols: %s\n", what);
    std::abort();
}

void RegisterClasses() {
    static bool sDone = false;
    if (sDone) return;
    sDone = true;
    ZKHostTables::Install();
    if (ZKClassMgr::sShared.RegisterBegin() != 0 || ZKClassBuilder::BuildInternalClasses() != 0 ||
        ZKClassBuilder::CreateClassWithEntryProc(&CStdRect::pluginMain, "CStdRect", true) != 0 ||
        ZKClassBuilder::CreateClassWithEntryProc(&CStdSpiral::pluginMain, "CStdSpiral", true) !=
            0 ||
        ZKClassBuilder::CreateClassWithEntryProc(&CStdImage::pluginMain, "CStdImage", true) != 0 ||
        ZKClassMgr::sShared.RegisterComplete(nullptr) != 0) {
        Fail("registration");
    }
}

// The i-th spiral's rectangle: a grid of 40 × 25 cells over the picture.
ZGRect CellOf(int i) {
    const double w = kWidth / 40.0;
    const double h = kHeight / 25.0;
    const double x = (i % 40) * w;
    const double y = (i / 40) * h;
    return ZGRect{x + 2, y + 2, x + w - 2, y + h - 2};
}

struct Spirals {
    std::vector<CStdSpiral*> objects;
    ZGBrush brush;
    ZGPen pen;

    Spirals() {
        RegisterClasses();
        brush.SetStyleSolid(ZGColor{40, 80, 160, 255});
        ZGBrush ink;
        ink.SetStyleSolid(ZGColor{0, 0, 0, 255});
        pen.SetBrush(ink);
        pen.SetSize(1.0);
        ZKDictionary properties;
        properties.SetValue("Whorl", ZKValueSetasFloat64(10));
        properties.SetValue("Step", ZKValueSetasFloat64(1));
        properties.SetValue("Curvature", ZKValueSetasFloat64(0.5));
        for (int i = 0; i < kSpiralCount; ++i) {
            auto* spiral = ZKNew<CStdSpiral>("-default");
            if (spiral == nullptr || spiral->kalcSetObjectProperties(properties) != 0) {
                Fail("spiral");
            }
            objects.push_back(spiral);
        }
    }
    ~Spirals() {
        for (CStdSpiral* spiral : objects) ZKClass::DeleteObject(spiral);
    }
    ZKDrawEvent EventOf(int i) const {
        ZKDrawEvent event;
        event.rect = CellOf(i);
        event.brush = &brush;
        event.pen = &pen;
        return event;
    }
};

void BM_SpiralsThroughTheirClass(benchmark::State& state) {
    Spirals spirals;
    ZGBitmap bitmap(kWidth, kHeight, kZGBitmapOptionZeroFill);
    ZGContext ctx = bitmap.GetContextOfBitmap();
    const ZKMethod& draw = CStdSpiral::_Class()->ResolvedSlot(kZKSlotDraw);
    for (auto _ : state) {
        for (int i = 0; i < kSpiralCount; ++i) {
            ZKCallSlot<kZKSlotDraw>(spirals.objects[i], draw, ctx, spirals.EventOf(i));
        }
        benchmark::DoNotOptimize(bitmap.GetPixels()[0]);
    }
    state.SetItemsProcessed(state.iterations() * kSpiralCount);
}
BENCHMARK(BM_SpiralsThroughTheirClass)->Unit(benchmark::kMillisecond);

void BM_SpiralPathsBuiltOnce(benchmark::State& state) {
    Spirals spirals;
    // The same spline paths, placed once: what the class draws, with nothing computed per draw.
    std::vector<ZGPath> paths(kSpiralCount);
    for (int i = 0; i < kSpiralCount; ++i) {
        const CStdSpiral* spiral = spirals.objects[i];
        ZGPointArray points;
        spiral->LowComputeNaturalPoints(&points);
        const ZGRect natural = spiral->zkmGetNaturalBounds();
        const ZGRect cell = CellOf(i);
        const double sx = cell.Width() / natural.Width();
        const double sy = cell.Height() / natural.Height();
        const ZGAffineTransform place{
            sx, 0, 0, sy, cell.x0 - natural.x0 * sx, cell.y0 - natural.y0 * sy};
        ZGGeometry::ResamplePoints(&points, 2.0, &place);
        for (ZGPoint& p : points) p = ZGAffineTransformApply(place, p);
        paths[i].AddSplineCurves(points, spiral->GetCurvature(), spiral->IsClosed());
    }
    ZGBitmap bitmap(kWidth, kHeight, kZGBitmapOptionZeroFill);
    ZGContext ctx = bitmap.GetContextOfBitmap();
    ctx.brush = spirals.brush;
    ctx.pen = spirals.pen;
    ctx.pen.SetLineJoin(kZGPenLineJoinRound);
    for (auto _ : state) {
        for (const ZGPath& path : paths) ctx.DrawPath(path);
        benchmark::DoNotOptimize(bitmap.GetPixels()[0]);
    }
    state.SetItemsProcessed(state.iterations() * kSpiralCount);
}
BENCHMARK(BM_SpiralPathsBuiltOnce)->Unit(benchmark::kMillisecond);

// A 12-megapixel JPEG of smooth colours in a temporary folder, written once.
const std::string& PicturePath() {
    static const std::string path = [] {
        const std::string folder =
            (std::filesystem::temp_directory_path() / "bench_shape_symbols").string();
        std::filesystem::create_directories(folder);
        const std::string file = folder + "/picture.jpg";
        ZGBitmap bitmap(kPictureWidth, kPictureHeight, kZGBitmapOptionZeroFill);
        for (uint32_t y = 0; y < kPictureHeight; ++y) {
            for (uint32_t x = 0; x < kPictureWidth; ++x) {
                bitmap.SetPixelColor(
                    x, y,
                    ZGColor{static_cast<uint8_t>(x / 16), static_cast<uint8_t>(y / 12),
                            static_cast<uint8_t>((x + y) / 28), 255});
            }
        }
        if (!ZGImage(bitmap).SaveToFile(ZKFilePath(file), kZGImageFileJPEG, 0.8, false)) {
            Fail("picture");
        }
        return file;
    }();
    return path;
}

// A port of the Score's view: a bitmap and its context.
struct View {
    View(uint32_t width, uint32_t height)
        : bitmap(width, height, kZGBitmapOptionZeroFill), ctx(bitmap.GetContextOfBitmap()) {}

    ZGBitmap bitmap;
    ZGContext ctx;
};

// A new photo symbol over the picture.
CStdImage* NewPictureSymbol() {
    RegisterClasses();
    ZKDictionary properties;
    properties.SetValue("Path", ZKValueSetasZKFilePath(ZKFilePath(PicturePath())));
    auto* symbol = ZKNew<CStdImage>("-default");
    if (symbol == nullptr || symbol->kalcSetObjectProperties(properties) != 0 ||
        symbol->GetImage().GetWidth() != kPictureWidth) {
        Fail("picture symbol");
    }
    return symbol;
}

// The symbol's draw through its class, for its rectangle, as a layer draws it.
void DrawThroughClass(CStdImage* symbol, const ZGContext& ctx, const ZGRect& rect) {
    ZKDrawEvent event;
    event.rect = rect;
    ZKCallSlot<kZKSlotDraw>(symbol, CStdImage::_Class()->ResolvedSlot(kZKSlotDraw), ctx, event);
}

// The photo symbol over the picture, drawn for its rectangle (300 × 200 unless given) into a
// view of 300 × 200 pixels unless given.
struct PictureScene {
    explicit PictureScene(uint32_t width = kThumbWidth, uint32_t height = kThumbHeight,
                          ZGRect rect = ZGRect{0, 0, kThumbWidth, kThumbHeight})
        : symbol(NewPictureSymbol()), view(width, height) {
        event.rect = rect;
    }
    ~PictureScene() { ZKClass::DeleteObject(symbol); }

    void DrawSymbol() const {
        DrawThroughClass(symbol, view.ctx, event.rect);
        benchmark::DoNotOptimize(view.bitmap.GetPixels()[0]);
    }

    CStdImage* symbol = nullptr;
    View view;
    ZKDrawEvent event;
};

// Lets every copy of every picture go: the next draw of a symbol is its first at its size.
void DropAllCopies() {
    const size_t budget = ZGScaledImageCache::sShared.GetBudget();
    ZGScaledImageCache::sShared.SetBudget(0);
    ZGScaledImageCache::sShared.SetBudget(budget);
}

double Seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// The wall time that work takes, in seconds.
template <class Work>
double WallSeconds(const Work& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return Seconds(start);
}

// The processor time this thread has taken, in seconds: what a step costs on a machine whose
// other cores are busy, where the wall clock also counts the time the thread waited.
double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// Each iteration prepares (untimed), then times one draw of each side, the subject first; the
// manual time is the subject's, and the counters give both means and their ratio, in wall time
// and ("cpu_ratio") in the thread's processor time.
template <class Prepare, class Subject, class Reference>
void Paired(benchmark::State& state, const Prepare& prepare, const Subject& subject,
            const Reference& reference, const char* subjectName, const char* referenceName) {
    double subjectSeconds = 0.0;
    double referenceSeconds = 0.0;
    double subjectCpu = 0.0;
    double referenceCpu = 0.0;
    for (auto _ : state) {
        prepare();
        double cpu = ThreadSeconds();
        const double one = WallSeconds(subject);
        subjectCpu += ThreadSeconds() - cpu;
        cpu = ThreadSeconds();
        referenceSeconds += WallSeconds(reference);
        referenceCpu += ThreadSeconds() - cpu;
        subjectSeconds += one;
        state.SetIterationTime(one);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters[subjectName] = 1e6 * subjectSeconds / n;
    state.counters[referenceName] = 1e6 * referenceSeconds / n;
    state.counters["ratio"] = referenceSeconds > 0.0 ? subjectSeconds / referenceSeconds : 0.0;
    state.counters["cpu_ratio"] = referenceCpu > 0.0 ? subjectCpu / referenceCpu : 0.0;
}

// The photo symbol redrawn at an unchanged size, its scaled copy made by a first draw, beside a
// 300 × 200 copy of the picture made once and drawn into the same bitmap (expect within 2×;
// the symbol draws its copy of the 267 × 200 pixels that the picture covers, the reference the
// whole bitmap).
void BM_PictureSymbolRedrawn(benchmark::State& state) {
    const PictureScene scene;
    ZGImage picture;
    if (!picture.SetupFromFile(ZKFilePath(PicturePath()))) Fail("picture");
    ZGBitmap thumb(kThumbWidth, kThumbHeight, kZGBitmapOptionZeroFill);
    thumb.GetContextOfBitmap().DrawImage(picture, ZGRect{0, 0, kThumbWidth, kThumbHeight}, true,
                                         kZGImageQualityHigh);
    const ZGImage copy(thumb);
    ZGBitmap bitmap(kThumbWidth, kThumbHeight, kZGBitmapOptionZeroFill);
    const ZGContext ctx = bitmap.GetContextOfBitmap();
    const uint64_t made = ZGScaledImageCache::sShared.GetMadeCount();
    scene.DrawSymbol();
    Paired(
        state, [] {}, [&] { scene.DrawSymbol(); },
        [&] {
            ctx.DrawImage(copy, ZGPoint{0, 0}, kZGAffineTransformIdentity, kZGImageQualityHigh);
            benchmark::DoNotOptimize(bitmap.GetPixels()[0]);
        },
        "redraw_us", "copy_us");
    if (ZGScaledImageCache::sShared.GetMadeCount() != made + 1) {
        state.SkipWithError("the symbol did not draw one copy again and again");
    }
}
BENCHMARK(BM_PictureSymbolRedrawn)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The photo symbol's first draw at a size, its copies dropped before (it scales the picture
// into a new copy, then draws the copy), beside the picture scaled directly into the same
// bitmap as the symbol drew it before it kept copies (expect within 1.2×).
void BM_PictureSymbolFirstDraw(benchmark::State& state) {
    const PictureScene scene;
    ZGBitmap bitmap(kThumbWidth, kThumbHeight, kZGBitmapOptionZeroFill);
    const ZGContext ctx = bitmap.GetContextOfBitmap();
    const uint64_t made = ZGScaledImageCache::sShared.GetMadeCount();
    Paired(
        state, DropAllCopies, [&] { scene.DrawSymbol(); },
        [&] {
            DrawStdImage(ctx, scene.event.rect, kZGAffineTransformIdentity,
                         scene.symbol->GetImage(), true, scene.symbol->GetPlacement());
            benchmark::DoNotOptimize(bitmap.GetPixels()[0]);
        },
        "first_draw_us", "direct_us");
    if (ZGScaledImageCache::sShared.GetMadeCount() != made + state.iterations()) {
        state.SkipWithError("the symbol did not make a copy at every first draw");
    }
}
BENCHMARK(BM_PictureSymbolFirstDraw)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

constexpr uint32_t kPortWidth = 560;
constexpr uint32_t kPortHeight = 350;
constexpr int kScrollSteps = 10;
constexpr double kScrollStep = 20.0;
constexpr ZGColor kBackground{250, 250, 245, 255};

// A view's repaint with the Score zoomed by zoomX across and zoomY down and moved by (x, y): the
// background cleared, then the symbol drawn through its class, as a layer view repaints after a
// scroll.
void Repaint(CStdImage* symbol, const ZGRect& rect, const View& view, double x, double y,
             double zoomX = 1.0, double zoomY = 1.0) {
    view.ctx.ClearPixels(kBackground);
    ZGContext moved = view.ctx;
    moved.transform =
        ZGAffineTransformConcat(ZGAffineTransform{zoomX, 0, 0, zoomY, x, y}, view.ctx.transform);
    DrawThroughClass(symbol, moved, rect);
    benchmark::DoNotOptimize(view.bitmap.GetPixels()[0]);
}

uint64_t CopiesMade() {
    return ZGScaledImageCache::sShared.GetMadeCount();
}

// Ten 20-pixel scroll steps of the photo symbol zoomed to 1000 × 750 pixels (scale 0.25), wider
// and taller than the 560 × 350 view, beside ten steps of the same symbol at 340 × 255 (scale
// 0.085), inside the view all along. Each side's first draw at its size, which makes its copy, is
// done once, untimed; every iteration then scrolls ten steps from there (expect the mean zoomed
// step within 3× the inside one, and no copy made after the first draws).
void BM_PictureSymbolZoomedScroll(benchmark::State& state) {
    const PictureScene zoomed(kPortWidth, kPortHeight, ZGRect{0, 0, 1000, 750});
    const PictureScene inside(kPortWidth, kPortHeight, ZGRect{0, 0, 340, 255});
    const ZGPoint zoomedFrom{-300, -200};
    const ZGPoint insideFrom{10, 40};
    const auto scroll = [](const PictureScene& scene, ZGPoint from) {
        for (int step = 1; step <= kScrollSteps; ++step) {
            Repaint(scene.symbol, scene.event.rect, scene.view, from.x + kScrollStep * step,
                    from.y);
        }
    };
    DropAllCopies();
    const uint64_t before = CopiesMade();
    Repaint(zoomed.symbol, zoomed.event.rect, zoomed.view, zoomedFrom.x, zoomedFrom.y);
    const uint64_t firstDrawCopies = CopiesMade() - before;
    Repaint(inside.symbol, inside.event.rect, inside.view, insideFrom.x, insideFrom.y);
    const uint64_t afterFirstDraws = CopiesMade();
    Paired(
        state, [] {}, [&] { scroll(zoomed, zoomedFrom); }, [&] { scroll(inside, insideFrom); },
        "zoomed_ten_steps_us", "inside_ten_steps_us");
    const uint64_t stepCopies = CopiesMade() - afterFirstDraws;
    state.counters["zoomed_step_us"] = state.counters["zoomed_ten_steps_us"].value / kScrollSteps;
    state.counters["inside_step_us"] = state.counters["inside_ten_steps_us"].value / kScrollSteps;
    state.counters["copies_first_draw"] = static_cast<double>(firstDrawCopies);
    state.counters["copies_in_steps"] = static_cast<double>(stepCopies);
    if (firstDrawCopies != 1 || stepCopies != 0) {
        state.SkipWithError("the zoomed photo did not scroll through the copy of its first draw");
    }
}
BENCHMARK(BM_PictureSymbolZoomedScroll)->UseManualTime()->Unit(benchmark::kMicrosecond);

// One of the views of a split Score window: where it shows the Score, and its zoom.
struct SplitView {
    ZGPoint at;
    double zoomX;
    double zoomY;
};

// 560 × 350 views of one photo symbol shown at full size (4000 × 3000), repainted in turn ten
// times (a split Score window): each iteration's first round makes a copy for each view
// (untimed), and no later repaint makes one. The counters give the mean repaint, the copies of a
// first round and those made later (expect none).
void RepaintedInTurn(benchmark::State& state, const std::vector<SplitView>& split) {
    const PictureScene scene(kPortWidth, kPortHeight, ZGRect{0, 0, kPictureWidth, kPictureHeight});
    std::vector<std::unique_ptr<View>> others;
    std::vector<const View*> views{&scene.view};
    while (views.size() < split.size()) {
        others.push_back(std::make_unique<View>(kPortWidth, kPortHeight));
        views.push_back(others.back().get());
    }
    const auto repaint = [&](size_t v) {
        Repaint(scene.symbol, scene.event.rect, *views[v], split[v].at.x, split[v].at.y,
                split[v].zoomX, split[v].zoomY);
    };
    constexpr int kRounds = 10;
    uint64_t firstRoundCopies = 0;
    uint64_t laterCopies = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        DropAllCopies();
        uint64_t before = CopiesMade();
        for (size_t v = 0; v < split.size(); ++v) repaint(v);
        firstRoundCopies += CopiesMade() - before;
        before = CopiesMade();
        const double one = WallSeconds([&] {
            for (int round = 1; round < kRounds; ++round) {
                for (size_t v = 0; v < split.size(); ++v) repaint(v);
            }
        });
        laterCopies += CopiesMade() - before;
        seconds += one;
        state.SetIterationTime(one);
    }
    const auto n = static_cast<double>(state.iterations());
    const auto count = static_cast<double>(split.size());
    state.counters["repaint_us"] = 1e6 * seconds / (n * (kRounds - 1) * count);
    state.counters["copies_first_round"] = static_cast<double>(firstRoundCopies) / n;
    state.counters["copies_later"] = static_cast<double>(laterCopies);
    if (firstRoundCopies != split.size() * state.iterations() || laterCopies != 0) {
        state.SkipWithError("the views did not each keep their copy");
    }
}

// Two views in a Score zoomed 1.5 times (6000 × 4500 device pixels, beyond a copy's share of the
// budget, so that each view's copy holds its own part with margins), showing parts 3000 pixels
// apart.
void BM_PictureSymbolTwoViews(benchmark::State& state) {
    RepaintedInTurn(state, {{{-1000, -2000}, 1.5, 1.5}, {{-4000, -1500}, 1.5, 1.5}});
}
BENCHMARK(BM_PictureSymbolTwoViews)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Three views at one time zoom, each at its own vertical zoom: 1.5 (4000 × 4500 device pixels,
// beyond a copy's share: its part with margins), 1.2 and 0.9 (the whole picture, 55 and 41 MiB).
void BM_PictureSymbolThreeScales(benchmark::State& state) {
    RepaintedInTurn(
        state, {{{-1000, -2000}, 1.0, 1.5}, {{-2500, -1200}, 1.0, 1.2}, {{-300, -900}, 1.0, 0.9}});
}
BENCHMARK(BM_PictureSymbolThreeScales)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The process's resident memory and its peak (VmRSS, VmHWM), in MB.
void ReadResidentMemory(double* resident, double* peak) {
    *resident = 0.0;
    *peak = 0.0;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        double* field = line.rfind("VmRSS:", 0) == 0   ? resident
                        : line.rfind("VmHWM:", 0) == 0 ? peak
                                                       : nullptr;
        if (field != nullptr) *field = std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    }
}

// Whether two views show the same pixels within the rounding of a draw through a copy (as
// ScaledImageCacheTest compares them): no channel off by more than 3 units, at most one channel
// in 500 by more than one.
bool SamePixels(const View& a, const View& b) {
    ZGNativePortFlush(a.bitmap.GetPort());
    ZGNativePortFlush(b.bitmap.GetPort());
    const uint8_t* p = a.bitmap.GetPixels();
    const uint8_t* q = b.bitmap.GetPixels();
    const uint64_t bytes = a.bitmap.GetByteLength();
    uint64_t aboveOne = 0;
    for (uint64_t i = 0; i < bytes; ++i) {
        const int d = std::abs(int{p[i]} - int{q[i]});
        if (d > 3) return false;
        aboveOne += d > 1 ? 1 : 0;
    }
    return aboveOne * 500 <= bytes;
}

// The figures of work over four photos and over forty, once an iteration (the picture's file
// written first).
template <class Figures>
std::pair<Figures, Figures> FourAndForty(benchmark::State& state, Figures (*work)(int)) {
    PicturePath();
    Figures few;
    Figures many;
    for (auto _ : state) {
        few = work(4);
        many = work(40);
    }
    return {few, many};
}

// What a Score of photos costs in memory once scrolled past.
struct PhotoMemory {
    double baseMB = 0.0;      // resident before the photos
    double residentMB = 0.0;  // resident once every photo was drawn and scrolled past
    double peakMB = 0.0;      // the peak meanwhile
    double decodedMB = 0.0;   // the decoded pictures kept then
    int wrong = 0;            // photos that, scrolled back, did not show the direct draw's pixels
};

// What work returns, worked out in a child process of its own: its own peak memory, nothing kept
// from another count. Figures is a plain record, passed back through a pipe.
template <class Figures, class Work>
Figures InChildProcess(const Work& work) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) Fail("pipe");
    const pid_t child = fork();
    if (child < 0) Fail("fork");
    if (child == 0) {
        close(pipeEnds[0]);
        const Figures figures = work();
        const bool written = write(pipeEnds[1], &figures, sizeof figures) == sizeof figures;
        _exit(written ? 0 : 1);
    }
    close(pipeEnds[1]);
    Figures figures;
    const bool read = ::read(pipeEnds[0], &figures, sizeof figures) == sizeof figures;
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!read || !WIFEXITED(status) || WEXITSTATUS(status) != 0) Fail("a child process");
    return figures;
}

// In a child process of its own: count photo symbols in a row 600 units apart, as a Score's layer
// holds them, each drawn once as the view scrolls onto it, then scrolled past; the memory then;
// then each scrolled back to and compared with the picture drawn directly at the same device
// pixels.
PhotoMemory PhotosScrolledPast(int count) {
    return InChildProcess<PhotoMemory>([count] {
        PhotoMemory figures;
        double peak = 0.0;
        ReadResidentMemory(&figures.baseMB, &peak);
        std::vector<CStdImage*> symbols;
        const auto rectOf = [](int i) { return ZGRect{600.0 * i, 0, 600.0 * i + 360, 270}; };
        // The view shows photo i at (100, 40).
        const auto viewOf = [](int i) { return ZGPoint{100.0 - 600.0 * i, 40}; };
        const View view(kPortWidth, kPortHeight);
        for (int i = 0; i < count; ++i) {
            symbols.push_back(NewPictureSymbol());
            Repaint(symbols[i], rectOf(i), view, viewOf(i).x, viewOf(i).y);
        }
        ReadResidentMemory(&figures.residentMB, &figures.peakMB);
        figures.decodedMB = static_cast<double>(ZGDecodedPictures::sShared.GetBytes()) / 1048576.0;
        // Every photo lands on the same device pixels: one direct draw is the reference of all.
        ZGImage picture;
        if (!picture.SetupFromFile(ZKFilePath(PicturePath()))) Fail("picture");
        const View direct(kPortWidth, kPortHeight);
        direct.ctx.ClearPixels(kBackground);
        ZGContext moved = direct.ctx;
        moved.transform = ZGAffineTransformConcat(
            ZGAffineTransformMakeTranslation(viewOf(0).x, viewOf(0).y), direct.ctx.transform);
        DrawStdImage(moved, rectOf(0), kZGAffineTransformIdentity, picture, true,
                     CStdImage::kDefaultPlacement);
        for (int i = count - 1; i >= 0; --i) {
            Repaint(symbols[i], rectOf(i), view, viewOf(i).x, viewOf(i).y);
            figures.wrong += SamePixels(view, direct) ? 0 : 1;
        }
        return figures;
    });
}

// Forty 12-megapixel photo symbols drawn once and scrolled past beside four (each count in a
// process of its own): the resident memory then (expect the forty within 1.5× the four, their
// decoded pictures within ZGDecodedPictures' budget), and every photo scrolled back showing the
// pixels of the direct draw.
void BM_PictureSymbolsMemory(benchmark::State& state) {
    const auto [few, many] = FourAndForty(state, &PhotosScrolledPast);
    state.counters["base_MB"] = many.baseMB;
    state.counters["resident4_MB"] = few.residentMB;
    state.counters["resident40_MB"] = many.residentMB;
    state.counters["ratio"] = many.residentMB / few.residentMB;
    state.counters["peak4_MB"] = few.peakMB;
    state.counters["peak40_MB"] = many.peakMB;
    state.counters["decoded4_MB"] = few.decodedMB;
    state.counters["decoded40_MB"] = many.decodedMB;
    state.counters["wrong_photos"] = few.wrong + many.wrong;
    if (few.wrong + many.wrong != 0) state.SkipWithError("a photo scrolled back drew wrong");
    if (many.residentMB > 1.5 * few.residentMB) {
        state.SkipWithError("forty photos took more than 1.5 times the memory of four");
    }
}
BENCHMARK(BM_PictureSymbolsMemory)->Iterations(1)->Unit(benchmark::kSecond);

// A Score's photos in a row: 90 × 67.5 units each, 100 units apart from x 10 on, 10 units above
// the time axis, zoomed in four times (360 × 270 device pixels each) and paged through the
// 560 × 350 view by its width, as the scroll bar's track pages. The page held at the Score's end
// stands 10.34 units past the last photo's right edge: a fraction of a device pixel off the
// pages of the way forward, as are all the pages back from there.
constexpr double kPagedZoom = 4.0;
constexpr double kPagedSpacing = 100.0;
constexpr double kPagedPhotoWidth = 90.0;
constexpr double kPagedPhotoHeight = 67.5;
constexpr double kPagedEndMargin = 10.34;
constexpr double kPagedTop = 10.0;

// What a Score of photos costs, paged forward to its end and back from there.
struct PagedPhotos {
    double forwardMedianMs = 0.0;
    double forwardWorstMs = 0.0;
    double backMedianMs = 0.0;
    double backWorstMs = 0.0;
    // The same in the thread's processor time, which other processes' load does not stretch.
    double backMedianCpuMs = 0.0;
    double backWorstCpuMs = 0.0;
    int backSteps = 0;
    uint64_t backCopies = 0;  // copies made on the way back
    uint64_t backReads = 0;   // pictures read again from their files on the way back
    int blankSteps = 0;       // steps whose view showed no photo
    double peakMB = 0.0;      // the process's peak resident memory
};

double MedianOf(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// In a child process of its own: count photo symbols, each read from its file as a Score's
// opening reads them, then paged through as above, each step the view cleared and the photos it
// shows drawn through their class.
PagedPhotos PhotosPagedForwardAndBack(int count) {
    return InChildProcess<PagedPhotos>([count] {
        std::vector<CStdImage*> symbols;
        std::vector<ZGRect> rects;
        for (int i = 0; i < count; ++i) {
            symbols.push_back(NewPictureSymbol());
            const double x = kPagedTop + kPagedSpacing * i;
            rects.push_back(
                ZGRect{x, kPagedTop, x + kPagedPhotoWidth, kPagedTop + kPagedPhotoHeight});
        }
        const View view(kPortWidth, kPortHeight);
        const double end = kPagedZoom * (rects.back().x1 + kPagedEndMargin) - kPortWidth;
        // The view's left edge at offset (device pixels): a page; whether a photo showed.
        const auto page = [&](double offset) {
            view.ctx.ClearPixels(kBackground);
            ZGContext moved = view.ctx;
            moved.transform = ZGAffineTransformConcat(
                ZGAffineTransform{kPagedZoom, 0, 0, kPagedZoom, -offset, 0}, view.ctx.transform);
            bool shown = false;
            for (int i = 0; i < count; ++i) {
                if (kPagedZoom * rects[i].x1 <= offset ||
                    kPagedZoom * rects[i].x0 >= offset + kPortWidth) {
                    continue;
                }
                DrawThroughClass(symbols[i], moved, rects[i]);
                shown = true;
            }
            benchmark::DoNotOptimize(view.bitmap.GetPixels()[0]);
            return shown;
        };
        PagedPhotos figures;
        std::vector<double> forward;
        std::vector<double> back;
        std::vector<double> backCpu;
        for (double offset = 0.0;; offset = std::min(offset + kPortWidth, end)) {
            bool shown = false;
            forward.push_back(1e3 * WallSeconds([&] { shown = page(offset); }));
            figures.blankSteps += shown ? 0 : 1;
            if (offset == end) break;
        }
        const uint64_t made = CopiesMade();
        const uint64_t reads = ZGDecodedPictures::sShared.GetReadAgainCount();
        for (double offset = end - kPortWidth;; offset = std::max(offset - kPortWidth, 0.0)) {
            bool shown = false;
            const double cpu = ThreadSeconds();
            back.push_back(1e3 * WallSeconds([&] { shown = page(offset); }));
            backCpu.push_back(1e3 * (ThreadSeconds() - cpu));
            figures.blankSteps += shown ? 0 : 1;
            if (offset == 0.0) break;
        }
        figures.backCopies = CopiesMade() - made;
        figures.backReads = ZGDecodedPictures::sShared.GetReadAgainCount() - reads;
        figures.forwardMedianMs = MedianOf(forward);
        figures.forwardWorstMs = *std::max_element(forward.begin(), forward.end());
        figures.backMedianMs = MedianOf(back);
        figures.backWorstMs = *std::max_element(back.begin(), back.end());
        figures.backMedianCpuMs = MedianOf(backCpu);
        figures.backWorstCpuMs = *std::max_element(backCpu.begin(), backCpu.end());
        figures.backSteps = static_cast<int>(back.size());
        double resident = 0.0;
        ReadResidentMemory(&resident, &figures.peakMB);
        return figures;
    });
}

// Forty 12-megapixel photo symbols of a Score zoomed in four times, paged forward to its end and
// back from there, beside four paged the same way (each count in a process of its own; the
// decoded pictures' budget holds five): the way back makes no copy and reads no picture again,
// since every photo draws from the copy of its way forward a fraction of a pixel off (expect 0
// and 0); a step of the way back, median and worst, beside the same step over four photos
// (expect within 2×), in wall time and ("cpu_") in the thread's processor time, which a loaded
// machine does not stretch; the peak memory beside four's (expect within 1.5×). The way forward
// draws every photo for the first time at this scale, reading the pictures let go again: its
// figures are given, without a goal.
void BM_PictureSymbolsPagedBack(benchmark::State& state) {
    const auto [few, many] = FourAndForty(state, &PhotosPagedForwardAndBack);
    state.counters["back_steps40"] = many.backSteps;
    state.counters["back_copies40"] = static_cast<double>(many.backCopies);
    state.counters["back_reads40"] = static_cast<double>(many.backReads);
    state.counters["back_median4_ms"] = few.backMedianMs;
    state.counters["back_median40_ms"] = many.backMedianMs;
    state.counters["back_worst4_ms"] = few.backWorstMs;
    state.counters["back_worst40_ms"] = many.backWorstMs;
    state.counters["step_ratio"] = many.backMedianMs / few.backMedianMs;
    state.counters["worst_ratio"] = many.backWorstMs / few.backWorstMs;
    state.counters["cpu_step_ratio"] = many.backMedianCpuMs / few.backMedianCpuMs;
    state.counters["cpu_worst_ratio"] = many.backWorstCpuMs / few.backWorstCpuMs;
    state.counters["forward_median40_ms"] = many.forwardMedianMs;
    state.counters["forward_worst40_ms"] = many.forwardWorstMs;
    state.counters["peak4_MB"] = few.peakMB;
    state.counters["peak40_MB"] = many.peakMB;
    state.counters["peak_ratio"] = many.peakMB / few.peakMB;
    if (few.blankSteps + many.blankSteps != 0) state.SkipWithError("a page showed no photo");
    if (many.backCopies != 0 || many.backReads != 0 || few.backCopies != 0) {
        state.SkipWithError("the way back made copies or read pictures again");
    }
}
BENCHMARK(BM_PictureSymbolsPagedBack)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
