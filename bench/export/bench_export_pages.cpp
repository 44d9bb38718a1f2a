// Export pages of a Score of 10^3 rectangles, 20 pages of 1200 x 600 points, each beside what
// it must do at least:
// - BuildOneImage beside the master layer drawing the same page into a plain bitmap;
// - SaveOneImage as JPEG and PNG beside that drawing followed by bare libjpeg or libpng writing
//   its pixels to a file;
// - the picture worker (drawing on the main thread, encoding and writing on two threads of its
//   own) beside the same pages drawn and saved one after the other on one thread (real time, run
//   pinned to two processors);
// - the sound worker writing 20 s of a provider's stereo sound as MP3 beside bare LAME encoding
//   the same samples, held in memory, with the same settings into a file (the CPU time of the
//   whole process, as the worker encodes on its own thread).
// "page_time" is the time per page. The first drawing, which loads the fonts, is made before
// any measurement, and the benchmark ends unless the pages show the rectangles. Each run writes
// over the files of the last: on ext4, putting a new file in place of an old one flushes it,
// about as long as a sync.
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <lame/lame.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/export/BenchExportScore.h"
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
#include "graphics/images/ZGImageFile.h"
#include "graphics/low/ZGNativeImage.h"
#include "objects/draw/ZKDrawEvent.h"
#include "objects/layers/ZKObjectLayerSymbol.h"
#include "objects/layers/ZKObjectMasterLayer.h"
#include "sound/buffers/WTSampleBuffer.h"
#include "sound/player/WKAudioSource.h"
#include "sound/providers/WKProvider.h"
#include "sound/providers/WKProviderMgr.h"
#include "sound/writers/WKSoundFileWriter.h"
#include "sound/writers/WKSoundFileWriterLibLame.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNode.h"
#include "tree/selections/ZKTreeSel.h"
#include "tree/states/ZKNodeNState.h"

namespace {

using namespace bench_export;

void Report(benchmark::State& state, double pagesPerIteration) {
    state.counters["page_time"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * pagesPerIteration,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The reference drawing: the master layer into a plain bitmap of the picture's size.
std::unique_ptr<ZGBitmap> PlainDrawing(const ZKScoxpParam& job, unsigned int page) {
    const ZGSize size = job.ImageCtxSize();
    auto bitmap =
        std::make_unique<ZGBitmap>(static_cast<uint32_t>(size.width),
                                   static_cast<uint32_t>(size.height), kZGBitmapOptionZeroFill);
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

// The reference must draw the rectangles as the export does, or the ratios compare nothing.
void CheckPlainDrawingDrawn(const ZKScoxpParam& job) {
    const std::unique_ptr<ZGBitmap> bitmap = PlainDrawing(job, 1);
    CheckDrawn("PlainDrawing", bitmap->GetPixels(), bitmap->GetWidth(), bitmap->GetHeight(),
               bitmap->GetBytesPerRow());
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

void BareJpeg(const ZGBitmap& bitmap, int quality, const std::string& path) {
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
    jpeg_set_quality(&info, quality, TRUE);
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

// Argument "rulebar": 1 for the time rulebar under the score (the default settings), 0 for
// the score alone; the plain drawing fills a bitmap of the same picture size.
void BM_BuildOneImage(benchmark::State& state) {
    const ZKScoxpParam job = TheScore().Job(kZKScoxpImageTypePNG, state.range(0) != 0);
    unsigned int page = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ZKScoxpHelpers::BuildOneImage(job, page % kPages + 1));
        ++page;
    }
    Report(state, 1);
}

void BM_PlainDrawing(benchmark::State& state) {
    const ZKScoxpParam job = TheScore().Job(kZKScoxpImageTypePNG, state.range(0) != 0);
    CheckPlainDrawingDrawn(job);
    unsigned int page = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(PlainDrawing(job, page % kPages + 1)->GetPixels());
        ++page;
    }
    Report(state, 1);
}

// Arguments "png" (0: JPEG, 1: PNG) and "rulebar".
void BM_SaveOneImage(benchmark::State& state) {
    const bool jpeg = state.range(0) == 0;
    const ZKScoxpParam job =
        TheScore().Job(jpeg ? kZKScoxpImageTypeJPEG : kZKScoxpImageTypePNG, state.range(1) != 0);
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
    const ZKScoxpParam job =
        TheScore().Job(jpeg ? kZKScoxpImageTypeJPEG : kZKScoxpImageTypePNG, state.range(1) != 0);
    const std::string file = TheScore().folder + (jpeg ? "bare.jpg" : "bare.png");
    CheckPlainDrawingDrawn(job);
    unsigned int page = 0;
    for (auto _ : state) {
        const std::unique_ptr<ZGBitmap> bitmap = PlainDrawing(job, page % kPages + 1);
        if (jpeg) {
            BareJpeg(*bitmap, ZGImageFile::JpegQuality(job.ImageQuality() * 0.01), file);
        } else {
            BarePng(*bitmap, file);
        }
        ++page;
    }
    Report(state, 1);
}

// The 20 pages through the picture worker, pumped as the manager's idle passes pump it.
// Argument "png" as above.
// An empty folder for one series of pages, made while the clock is stopped. Both sides of the
// pipeline's ratio write a series into a new folder, as a first export does: overwriting the last
// iteration's files would make the file system flush each replaced file at its rename (ext4 does
// for files replaced by a rename), a wait on the disk that no number of threads shortens.
std::string FreshSeriesFolder(benchmark::State& state) {
    state.PauseTiming();
    const std::string folder = TheScore().folder + "series/";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    state.ResumeTiming();
    return folder;
}

void BM_WorkerPipeline(benchmark::State& state) {
    const bool jpeg = state.range(0) == 0;
    const ZKScoxpParam job = TheScore().Job(jpeg ? kZKScoxpImageTypeJPEG : kZKScoxpImageTypePNG);
    for (auto _ : state) RunPictureWorker(job, ZKFilePath(FreshSeriesFolder(state)));
    Report(state, kPages);
}

// The same pages drawn and saved one after the other on one thread.
void BM_OneThread(benchmark::State& state) {
    const bool jpeg = state.range(0) == 0;
    const ZKScoxpParam job = TheScore().Job(jpeg ? kZKScoxpImageTypeJPEG : kZKScoxpImageTypePNG);
    for (auto _ : state) {
        const std::string folder = FreshSeriesFolder(state);
        for (unsigned int page = 1; page <= kPages; ++page) {
            const ZKFilePath file =
                ZKScoxpHelpers::GetOneImageFileName(folder, job.ImageType().FileExtension(), page);
            if (ZKScoxpHelpers::SaveOneImage(file, job, page) != 0) BenchFail("not saved");
        }
    }
    Report(state, kPages);
}

// The job's sound through the sound worker, pumped as the manager pumps it.
void BM_SoundWorkerMp3(benchmark::State& state) {
    const ZKScoxpParam job = TheScore().SoundJob();
    const ZKFilePath file(TheScore().folder + "sound.mp3");
    for (auto _ : state) {
        auto process = ZKScoxpMgrProcess::NewForBuildAndSaveSound(job, file);
        if (process->Start() != 0) BenchFail("no worker");
        while (!process->IsDone()) {
            process->MainThreadStep();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        process->Stop();
        if (process->Status() != 0) BenchFail("the sound worker failed");
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kSoundFrames));
}

// The same samples through bare LAME, as the worker sets it for a stereo source: joint stereo at
// the bit rate of the job's sound quality.
void BM_BareLame(benchmark::State& state) {
    const ZKScoxpParam job = TheScore().SoundJob();
    const int bitRate = WKSoundFileWriterLibLame::DefaultBitRate(
        ZKScoxpMgrProcessBuildAndSaveSound::EncoderQualityOf(job.MovieSndQuality()));
    const std::string path = TheScore().folder + "bare.mp3";
    const std::vector<double>& tone = TheScore().tone;
    std::vector<unsigned char> out(static_cast<size_t>(1.25 * kSoundBlock + 7200));
    std::vector<unsigned char> flushed(16384);
    for (auto _ : state) {
        FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr) BenchFail("no MP3 file");
        lame_t lame = lame_init();
        lame_set_mode(lame, JOINT_STEREO);
        lame_set_num_channels(lame, 2);
        lame_set_in_samplerate(lame, static_cast<int>(kSoundRate));
        lame_set_out_samplerate(lame, static_cast<int>(kSoundRate));
        lame_set_brate(lame, bitRate);
        lame_set_bWriteVbrTag(lame, 0);
        if (lame_init_params(lame) != 0) BenchFail("LAME refused its settings");
        for (uint64_t start = 0; start < kSoundFrames; start += kSoundBlock) {
            const int n = lame_encode_buffer_interleaved_ieee_double(
                lame, tone.data() + start * 2,
                static_cast<int>(std::min(kSoundBlock, kSoundFrames - start)), out.data(),
                static_cast<int>(out.size()));
            if (n < 0) BenchFail("LAME failed");
            std::fwrite(out.data(), 1, static_cast<size_t>(n), file);
        }
        const int n = lame_encode_flush(lame, flushed.data(), static_cast<int>(flushed.size()));
        if (n < 0) BenchFail("LAME failed");
        std::fwrite(flushed.data(), 1, static_cast<size_t>(n), file);
        lame_close(lame);
        std::fclose(file);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kSoundFrames));
}

BENCHMARK(BM_BuildOneImage)->ArgName("rulebar")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainDrawing)->ArgName("rulebar")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveOneImage)
    ->ArgNames({"png", "rulebar"})
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainDrawingAndBareEncoder)
    ->ArgNames({"png", "rulebar"})
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorkerPipeline)
    ->ArgName("png")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_OneThread)
    ->ArgName("png")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_SoundWorkerMp3)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_BareLame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
