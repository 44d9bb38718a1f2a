// Export pages of a Score of 10^3 vector symbols, 20 pages of 1200 x 600 points, each beside what
// it must do at least:
// - BuildOneImage beside the master layer drawing the same page into a plain bitmap;
// - SaveOneImage as JPEG and PNG beside that drawing followed by bare libjpeg or libpng writing
//   its pixels to a file;
// - the picture worker (drawing on the main thread, encoding and writing on its own) beside the
//   same pages drawn and saved one after the other on one thread.
// "page_time" is the time per page.
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <png.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/tree/BenchTrees.h"
#include "engine/documents/WKDocument.h"
#include "engine/documents/WKDocumentMgr.h"
#include "engine/documents/WKDocumentTypeMgr.h"
#include "engine/documents/WKTreeHandler.h"
#include "export/ZKScoxpHelpers.h"
#include "export/ZKScoxpMgrProcess.h"
#include "export/ZKScoxpParam.h"
#include "graphics/drawing/ZGContext.h"
#include "graphics/images/ZGBitmap.h"
#include "graphics/low/ZGNativeImage.h"
#include "objects/draw/ZKDrawEvent.h"
#include "objects/layers/ZKObjectLayerSymbol.h"
#include "objects/layers/ZKObjectMasterLayer.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNode.h"
#include "tree/selections/ZKTreeSel.h"
#include "tree/states/ZKNodeNState.h"

namespace {

constexpr unsigned int kScoreType = 2;
constexpr int kSymbols = 1000;
constexpr unsigned int kPages = 20;
constexpr ZKNSClientID kView = ZKNSClientIDMake(2);

void Report(benchmark::State& state, double pagesPerIteration) {
    state.counters["page_time"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * pagesPerIteration,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A Score whose symbol layer holds the symbols, registered with the document manager, and a job
// of its 20 pages: a view 5 map units wide over symbols spread along 100.
struct Score {
    Score() {
        BenchRegisterTreeClasses();
        WKDocumentTypeMgr::RegisterEngineDocumentTypes();
        document = new WKDocument(kScoreType, 0);
        if (document->OnDocumentNew("Bench", 0, true) != 0) BenchFail("no Score");
        ZKTree& tree = *document->Tree();
        ZKNode* layer = nullptr;
        for (const ZKNode* node : tree.Nodes()) {
            if (layer == nullptr && node->Object()->IsKindOf(ZKObjectLayerSymbol::_Class())) {
                layer = const_cast<ZKNode*>(node);
            }
        }
        if (layer == nullptr) BenchFail("no symbol layer");
        ZKTreeSel made;
        if (tree.DoTreeSelAddNewObjects(&made, nullptr, layer, kZKLinkModeLastChild,
                                        BenchSpreadSymbols(kSymbols)) != 0) {
            BenchFail("the symbols are not added");
        }
        for (const ZKNode* node : tree.Nodes()) {
            const_cast<ZKNode*>(node)->NState().SetRealvis(kView, true);
        }
        WKDocumentMgr::sShared.AddDocument(document);
        folder = std::filesystem::temp_directory_path().string() + "/bench_export_pages/";
        std::filesystem::create_directories(folder);
    }

    ZKScoxpParam Job(const ZKScoxpImageType& type) const {
        ZKScoxpParam job(document, kView, ZKFilePath(folder + "Bench.zono"), {1200.0, 600.0},
                         {0.0, 0.0, 5.0, 12.0}, {0.0, 0.0, 100.0, 12.0},
                         kZGRulebarStyle_TimeDefault, kZGRulebarStyle_FreqDefault);
        job.SetKind(ZKScoxpParam::kKindImages);
        job.SetOptionHighResolution(false);
        job.SetOptionProportional(false);
        job.SetPageMode(ZKScoxpParam::kPageModeAll);
        job.SetImageType(type);
        if (job.PageCount() != kPages) BenchFail("not 20 pages");
        return job;
    }

    WKDocument* document = nullptr;
    std::string folder;
};

Score& TheScore() {
    static Score score;
    return score;
}

// The reference drawing: the master layer into a plain bitmap of the picture's size.
std::unique_ptr<ZGBitmap> PlainDrawing(const ZKScoxpParam& job, unsigned int page) {
    const ZGSize size = job.ImageCtxSize();
    auto bitmap = std::make_unique<ZGBitmap>(static_cast<uint32_t>(size.width),
                                             static_cast<uint32_t>(size.height),
                                             kZGBitmapOptionZeroFill);
    ZGContext ctx = bitmap->GetContextOfBitmap();
    const ZGRect map = job.ScoreMapBounds(page);
    ctx.transform = ZGContextGetFitTransform(map, job.ScoreCtxBounds(), false);
    ZKDrawEvent event;
    event.rect = map;
    event.flags = 2;
    event.client = kView;
    const auto* master = static_cast<const ZKObjectMasterLayer*>(job.MasterLayerNode()->Object());
    master->DrawBackLayers(ctx, event);
    master->DrawForeLayers(ctx, event);
    return bitmap;
}

// Bare libjpeg and libpng over the bitmap's pixels, RGB rows as the export writes them.
void RowsOf(const ZGBitmap& bitmap, uint32_t y, std::vector<uint8_t>* row) {
    const uint8_t* pixels = bitmap.GetPixels() + static_cast<size_t>(y) * bitmap.GetBytesPerRow();
    const bool little = bitmap.IsLittleEndian();
    for (uint32_t x = 0; x < bitmap.GetWidth(); ++x) {
        const uint8_t* p = pixels + x * 4;
        (*row)[x * 3 + 0] = little ? p[2] : p[1];
        (*row)[x * 3 + 1] = little ? p[1] : p[2];
        (*row)[x * 3 + 2] = little ? p[0] : p[3];
    }
}

void BareJpeg(const ZGBitmap& bitmap, const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) BenchFail("no JPEG file");
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = bitmap.GetWidth();
    info.image_height = bitmap.GetHeight();
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 80, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(bitmap.GetWidth() * 3);
    while (info.next_scanline < info.image_height) {
        RowsOf(bitmap, info.next_scanline, &row);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
}

void BarePng(const ZGBitmap& bitmap, const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) BenchFail("no PNG file");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) != 0) BenchFail("libpng failed");
    png_init_io(png, file);
    png_set_IHDR(png, info, bitmap.GetWidth(), bitmap.GetHeight(), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> row(bitmap.GetWidth() * 3);
    for (uint32_t y = 0; y < bitmap.GetHeight(); ++y) {
        RowsOf(bitmap, y, &row);
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

void BM_BuildOneImage(benchmark::State& state) {
    const ZKScoxpParam job = TheScore().Job(kZKScoxpImageTypePNG);
    unsigned int page = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ZKScoxpHelpers::BuildOneImage(job, page % kPages + 1));
        ++page;
    }
    Report(state, 1);
}

void BM_PlainDrawing(benchmark::State& state) {
    const ZKScoxpParam job = TheScore().Job(kZKScoxpImageTypePNG);
    unsigned int page = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(PlainDrawing(job, page % kPages + 1)->GetPixels());
        ++page;
    }
    Report(state, 1);
}

void BM_SaveOneImage(benchmark::State& state) {
    const bool jpeg = state.range(0) == 0;
    const ZKScoxpParam job = TheScore().Job(jpeg ? kZKScoxpImageTypeJPEG : kZKScoxpImageTypePNG);
    const ZKFilePath file(TheScore().folder + (jpeg ? "one.jpg" : "one.png"));
    unsigned int page = 0;
    for (auto _ : state) {
        if (ZKScoxpHelpers::SaveOneImage(file, job, page % kPages + 1) != 0) BenchFail("not saved");
        ++page;
    }
    Report(state, 1);
}

void BM_PlainDrawingAndBareEncoder(benchmark::State& state) {
    const bool jpeg = state.range(0) == 0;
    const ZKScoxpParam job = TheScore().Job(kZKScoxpImageTypePNG);
    const std::string file = TheScore().folder + (jpeg ? "bare.jpg" : "bare.png");
    unsigned int page = 0;
    for (auto _ : state) {
        const std::unique_ptr<ZGBitmap> bitmap = PlainDrawing(job, page % kPages + 1);
        if (jpeg) {
            BareJpeg(*bitmap, file);
        } else {
            BarePng(*bitmap, file);
        }
        ++page;
    }
    Report(state, 1);
}

// The 20 pages through the picture worker, pumped as the manager's idle passes pump it.
void BM_WorkerPipeline(benchmark::State& state) {
    const ZKScoxpParam job = TheScore().Job(kZKScoxpImageTypePNG);
    for (auto _ : state) {
        auto process = ZKScoxpMgrProcess::NewForBuildAndSaveImages(job, TheScore().folder);
        if (process->Start() != 0) BenchFail("no worker");
        while (!process->IsDone()) {
            process->MainThreadStep();
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        process->Stop();
        if (process->Status() != 0) BenchFail("the worker failed");
    }
    Report(state, kPages);
}

// The same pages drawn and saved one after the other on one thread.
void BM_OneThread(benchmark::State& state) {
    const ZKScoxpParam job = TheScore().Job(kZKScoxpImageTypePNG);
    for (auto _ : state) {
        for (unsigned int page = 1; page <= kPages; ++page) {
            const ZKFilePath file =
                ZKScoxpHelpers::GetOneImageFileName(TheScore().folder, "png", page);
            if (ZKScoxpHelpers::SaveOneImage(file, job, page) != 0) BenchFail("not saved");
        }
    }
    Report(state, kPages);
}

BENCHMARK(BM_BuildOneImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainDrawing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveOneImage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainDrawingAndBareEncoder)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorkerPipeline)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OneThread)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
