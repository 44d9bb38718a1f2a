// The analysis cache: computing a pyramid of 10^4 blocks step after step beside plain write()
// calls of the same bytes, and drawing a 1920 × 1080 view from stored blocks at three zooms beside
// Cairo scaling the same cells, coloured once into an image beforehand, with CAIRO_FILTER_GOOD.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "graphics/drawing/ZGContext.h"
#include "graphics/images/ZGBitmap.h"
#include "sound/analysis/SRChannel.h"
#include "sound/analysis/SRDataProvider.h"
#include "sound/analysis/SRDrawBlocks.h"
#include "sound/analysis/SREquatzTable.h"
#include "sound/analysis/SRProcess.h"
#include "sound/analysis/SRRepositoryFolder.h"

namespace {

[[noreturn]] void BenchFail(const char* what) {
    std::fprintf(stderr, "bench_analysis: %s\n", what);
    std::exit(1);
}

const std::string& Folder() {
    static const std::string folder = [] {
        const char* base = getenv("TMPDIR");
        std::string pattern =
            std::string(base != nullptr ? base : "/tmp") + "/bench_analysis_XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) BenchFail("no temporary folder");
        SRSetRepositoryFolder(ZKFilePath(pattern + "/"));
        return pattern + "/";
    }();
    return folder;
}

// Blocks of 64 × 32 cells (one page), each 64 map units wide: one map unit per cell at level 0.
constexpr uint32_t kCtxWidth = 64;
constexpr uint32_t kCtxHeight = 32;
constexpr uint32_t kBlockBytes = 2 * kCtxWidth * kCtxHeight;

SRProcessSetup Setup(uint32_t n) {
    return {1, n, kBlockBytes, 4, kCtxWidth, kCtxHeight, {0, 0, kCtxWidth, 100}};
}

// Cells that vary along both axes; a parent's cells are a constant that tells only whether its
// first child is there: reading the children through the mapping is the analysis's cost (its
// page faults took two thirds of the time), what is measured here is the cache's.
class BenchProvider : public SRDataProvider {
public:
    ~BenchProvider() override { StopProcess(); }
    int OnProcessStart(bool) override { return 0; }
    int ComputeBlockLevel0(const ZTArray<void*>& buffers, uint32_t index) override {
        auto* cells = static_cast<uint16_t*>(buffers[0]);
        for (uint32_t i = 0; i < kBlockBytes / 2; ++i) {
            cells[i] = static_cast<uint16_t>((index * 131 + i * 7) & 0x3FFF);
        }
        return 0;
    }
    int ComputeBlockLevelN(void* parent, const ZTArray<const void*>& children) override {
        std::memset(parent, children[0] != nullptr ? 0x11 : 0, kBlockBytes);
        return 0;
    }
    void OnProcessEnd(bool) override {}

    // Every step on the calling thread, back to back, the worker held.
    void ComputeAll(uint32_t n) {
        if (!NeedAccessToBlocks() || StartProcess(kSRProcessModeCompute) != 0) {
            BenchFail("cannot start");
        }
        for (uint32_t i = 0; i < n; ++i) GetProcess()->ThreadCallback();
        EndAccessToBlocks();
        StopProcess();
    }
};

// 7500 level-0 blocks make a pyramid of 10^4 blocks with f = 4.
constexpr uint32_t kPyramidLevel0 = 7500;

void BM_PyramidSteps(benchmark::State& state) {
    const std::string file = Folder() + "ZONOS-bench-steps-000";
    for (auto _ : state) {
        // A stored analysis would only be reopened.
        state.PauseTiming();
        unlink(file.c_str());
        state.ResumeTiming();
        BenchProvider provider;
        if (provider.SetupProcess(Setup(kPyramidLevel0), "ZONOS-bench-steps") != 0) {
            BenchFail("no process");
        }
        provider.ComputeAll(kPyramidLevel0);
        if (!provider.IsProcessFinished()) BenchFail("not finished");
    }
    unlink(file.c_str());
}
BENCHMARK(BM_PyramidSteps)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same bytes written with plain write() calls, one block at a time after the header, and
// synced once at the end as the cache syncs before it marks the file complete.
void BM_PyramidWrite(benchmark::State& state) {
    SRBlockOffsetArray layout;
    layout.SetupAndFill(kPyramidLevel0, 4);
    const uint64_t page = GetRoundedToMemmapPageSize(kBlockBytes);
    std::vector<uint8_t> block(page, 0);
    for (uint32_t i = 0; i < kBlockBytes / 2; ++i) {
        reinterpret_cast<uint16_t*>(block.data())[i] = static_cast<uint16_t>(i * 7 & 0x3FFF);
    }
    const std::string path = Folder() + "plain-write";
    for (auto _ : state) {
        const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) BenchFail("cannot create");
        bool ok = write(fd, block.data(), page) == static_cast<ssize_t>(page);
        for (uint64_t i = 0; ok && i < layout.GetTotalCount(); ++i) {
            ok = write(fd, block.data(), page) == static_cast<ssize_t>(page);
        }
        ok = ok && fdatasync(fd) == 0;
        close(fd);
        if (!ok) BenchFail("cannot write");
    }
    unlink(path.c_str());
}
BENCHMARK(BM_PyramidWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

// A complete analysis wide enough for a 1920-pixel view at zoom-out 64.
constexpr uint32_t kDrawLevel0 = 2048;
constexpr uint32_t kViewWidth = 1920;
constexpr uint32_t kViewHeight = 1080;

BenchProvider& DrawProvider() {
    static BenchProvider* provider = [] {
        Folder();
        auto* p = new BenchProvider;
        if (p->SetupProcess(Setup(kDrawLevel0), "ZONOS-bench-draw") != 0) BenchFail("no process");
        p->ComputeAll(kDrawLevel0);
        return p;
    }();
    return *provider;
}

const SREquatzTables& Tables() {
    static SREquatzTables* tables = [] {
        auto* t = new SREquatzTables;
        t->GetTable(0)->ApplyPreset(6);
        return t;
    }();
    return *tables;
}

// The view's map rectangle at a zoom-out (cells per pixel at level 0).
ZGRect View(double zoom) {
    return {0.0, 0.0, kViewWidth * zoom, 100.0};
}

void BM_DrawBlocks(benchmark::State& state) {
    const double zoom = static_cast<double>(state.range(0)) / 10.0;
    BenchProvider& provider = DrawProvider();
    ZGBitmap bitmap(kViewWidth, kViewHeight, 0);
    ZGContext ctx = bitmap.GetContextOfBitmap();
    const ZGRect view = View(zoom);
    ctx.transform = {kViewWidth / view.x1, 0, 0, kViewHeight / view.y1, 0, 0};
    for (auto _ : state) {
        if (!SRDrawBlocksAsBitmap(ctx, view, provider, 0, Tables())) BenchFail("nothing drawn");
        benchmark::DoNotOptimize(bitmap.GetPixels());
    }
}
BENCHMARK(BM_DrawBlocks)->Arg(10)->Arg(25)->Arg(640)->Unit(benchmark::kMillisecond);

// The cells that the drawing reads, coloured once into an image, scaled onto the view by Cairo.
void BM_CairoScaledCells(benchmark::State& state) {
    const double zoom = static_cast<double>(state.range(0)) / 10.0;
    BenchProvider& provider = DrawProvider();
    const ZGRect view = View(zoom);
    ZTArray<const void*> blocks;
    ZGRect loaded;
    if (!provider.NeedAccessToBlocks()) BenchFail("no blocks");
    provider.LoadBlocks(&blocks, &loaded, nullptr, 0, {0, 0, kViewWidth, kViewHeight}, view, false);
    const int width = static_cast<int>(kCtxWidth * blocks.size());
    cairo_surface_t* cells = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, kCtxHeight);
    const ZGColor* colors = Tables().GetTable(0)->GetColtab();
    auto* pixels = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(cells));
    const int stride = cairo_image_surface_get_stride(cells) / 4;
    for (int x = 0; x < width; ++x) {
        const auto* block = static_cast<const uint16_t*>(blocks[x / kCtxWidth]);
        for (uint32_t y = 0; y < kCtxHeight; ++y) {
            const ZGColor c = colors[block[x % kCtxWidth + kCtxWidth * y] & 0x3FFF];
            pixels[y * stride + x] = 0xFF000000u | c.red << 16 | c.green << 8 | c.blue;
        }
    }
    provider.EndAccessToBlocks();
    cairo_surface_mark_dirty(cells);
    cairo_surface_t* target =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kViewWidth, kViewHeight);
    for (auto _ : state) {
        cairo_t* cr = cairo_create(target);
        cairo_scale(cr, kViewWidth / view.x1 * (loaded.x1 - loaded.x0) / width,
                    static_cast<double>(kViewHeight) / kCtxHeight);
        cairo_set_source_surface(cr, cells, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(target);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(target));
    }
    cairo_surface_destroy(target);
    cairo_surface_destroy(cells);
}
BENCHMARK(BM_CairoScaledCells)->Arg(10)->Arg(25)->Arg(640)->Unit(benchmark::kMillisecond);

}  // namespace
