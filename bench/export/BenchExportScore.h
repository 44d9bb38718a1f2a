#pragma once

// The Score the export benchmarks share: 10^3 rounded rectangles, filled and stroked, spread along
// 100 map units, 20 pages of 1200 x 600 points, and 20 s of a two-tone stereo sound attached through a provider; and the
// picture worker run on its own, pumped as the manager's idle passes pump it.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "bench/plugins/BenchRectangles.h"
#include "bench/tree/BenchTrees.h"
#include "engine/documents/WKDocument.h"
#include "engine/documents/WKDocumentMgr.h"
#include "engine/documents/WKDocumentTypeMgr.h"
#include "engine/documents/WKTreeHandler.h"
#include "export/ZKScoxpHelpers.h"
#include "export/ZKScoxpMgrProcess.h"
#include "export/ZKScoxpParam.h"
#include "objects/layers/ZKObjectLayerSymbol.h"
#include "sound/buffers/WTSampleBuffer.h"
#include "sound/player/WKAudioSource.h"
#include "sound/providers/WKProvider.h"
#include "sound/providers/WKProviderMgr.h"
#include "sound/writers/WKSoundFileWriter.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNode.h"
#include "tree/selections/ZKTreeSel.h"
#include "tree/states/ZKNodeNState.h"

namespace bench_export {

inline constexpr unsigned int kScoreType = 2;
inline constexpr int kSymbols = 1000;
inline constexpr unsigned int kPages = 20;
inline constexpr ZKNSClientID kView = ZKNSClientIDMake(2);
// The sound: 20 s of stereo at 44100 Hz, as 4 pages of 5 s.
inline constexpr double kSoundRate = 44100.0;
inline constexpr uint64_t kSoundFrames = 20 * 44100;
inline constexpr double kSoundSeconds = 20.0;
// The frames the worker writes at a time.
inline constexpr uint64_t kSoundBlock = ZKScoxpMgrProcessBuildAndSaveSound::kBlockFrames;

// n rectangles of the rectangle plug-in, symbols that draw (the tree's test symbols draw nothing),
// on a grid of 100 columns a map unit apart and 10 rows, 0.2 to 1.4 units wide and 1 to 3 high.
inline ZTObjectArray<ZKObject> SpreadRectangles(int n) {
    ZTObjectArray<ZKObject> made;
    for (int k = 0; k < n; ++k) {
        const double x = k % 100;
        const double y = (k / 100) % 10;
        made.push_back(BenchNewRectangle({x, y, x + 0.2 * (1 + k % 7), y + 1 + k % 3}));
    }
    return made;
}

// The share of a picture's pixels that differ from its commonest colour: the page's ground, which
// the layers paint opaque black, or the rectangles' fill where they overlap it.
inline double ShareBesideCommonest(const uint8_t* pixels, uint32_t width, uint32_t height,
                                   size_t rowBytes) {
    std::unordered_map<uint32_t, uint64_t> counts;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            uint32_t value;
            std::memcpy(&value, pixels + y * rowBytes + x * 4, 4);
            ++counts[value];
        }
    }
    const double all = static_cast<double>(width) * height;
    uint64_t commonest = 0;
    for (const auto& [value, count] : counts) commonest = std::max(commonest, count);
    return all == 0 ? 0.0 : (all - commonest) / all;
}

// About 50 rectangles overlap on each page, and their outlines alone cover about 7 % of it; a
// page of 3 rectangles shows 0.3 %. A page drawing less measures the frame, not the drawing.
inline constexpr double kLeastDrawnShare = 0.02;

// Ends the benchmark unless the page is substantially drawn.
inline void CheckDrawn(const char* what, const uint8_t* pixels, uint32_t width, uint32_t height,
                       size_t rowBytes) {
    const double share = ShareBesideCommonest(pixels, width, height, rowBytes);
    std::fprintf(stderr, "%s: %.1f %% of the pixels beside the commonest colour\n", what,
                 share * 100);
    if (!(share >= kLeastDrawnShare)) {
        BenchFail("a page is not drawn: the benchmark would measure nothing");
    }
}

// A new Score, registered with the document manager, whose symbol layer holds the rectangles
// spread along 100 map units, all visible in view.
inline WKDocument* NewScoreWithSymbols(int symbols, ZKNSClientID view) {
    BenchRegisterTreeClasses({kBenchRectangleClass});
    WKDocumentTypeMgr::RegisterEngineDocumentTypes();
    auto* document = new WKDocument(kScoreType, 0);
    if (document->OnDocumentNew("Bench", 0, true) != 0) BenchFail("no Score");
    ZKTree& tree = *document->Tree();
    ZKNode* layer = nullptr;
    for (const ZKNode* node : tree.Nodes()) {
        if (layer == nullptr && node->Object()->IsKindOf(ZKObjectLayerSymbol::_Class())) {
            layer = const_cast<ZKNode*>(node);
        }
    }
    if (layer == nullptr) BenchFail("no symbol layer");
    // Through the tree handler, as the application adds them, so that the layer lists them.
    ZTObjectArray<ZKObject> made = SpreadRectangles(symbols);
    if (document->TreeHandler().DoEasyAddNewObjects(&made, layer->Object(),
                                                    kZKLinkModeLastChild) != 0) {
        BenchFail("the symbols are not added");
    }
    for (const ZKNode* node : tree.Nodes()) {
        const_cast<ZKNode*>(node)->NState().SetRealvis(view, true);
    }
    WKDocumentMgr::sShared.AddDocument(document);
    return document;
}

// A Score whose symbol layer holds the symbols, registered with the document manager, and a job
// of its 20 pages: a view 5 map units wide over symbols spread along 100.
struct Score {
    Score() {
        document = NewScoreWithSymbols(kSymbols, kView);
        folder = std::filesystem::temp_directory_path().string() + "/bench_export_pages/";
        std::filesystem::create_directories(folder);
        AttachSound();
        // The first drawing loads the fonts of the rulebars.
        if (ZKScoxpHelpers::BuildOneImage(Job(kZKScoxpImageTypePNG), 1).IsEmpty()) {
            BenchFail("no picture");
        }
        // The score alone, without the rulebar's labels and ticks, must show the rectangles.
        for (unsigned int page : {1u, kPages}) {
            const ZGImagePixels drawn =
                ZKScoxpHelpers::BuildOnePixels(Job(kZKScoxpImageTypePNG, false), page);
            CheckDrawn("BuildOnePixels", drawn.pixels.data(), drawn.width, drawn.height,
                       drawn.rowBytes);
        }
    }

    // Two tones, one a channel, written as a 16-bit WAV file, loaded by a provider as the
    // application loads a Score's sound and played by the Score.
    void AttachSound() {
        const std::string path = folder + "sound.wav";
        tone.resize(static_cast<size_t>(kSoundFrames) * 2);
        for (uint64_t i = 0; i < kSoundFrames; ++i) {
            const double t = static_cast<double>(i) / kSoundRate;
            tone[i * 2] = 0.4 * std::sin(2.0 * M_PI * 440.0 * t);
            tone[i * 2 + 1] = 0.3 * std::sin(2.0 * M_PI * 660.0 * t);
        }
        std::unique_ptr<WKSoundFileWriter> writer = WKSoundFileWriter::New(
            ZKFilePath(path), kZKScoxpSoundTypeWAV.AudioFormat(), 2, kSoundRate, 0, 0.0);
        if (writer == nullptr || writer->Open() != 0 ||
            writer->WriteNextFrames(tone.data(), kSoundFrames) != 0 || writer->Close() != 0) {
            BenchFail("no sound file");
        }
        WKProvider* provider = WKProviderMgr::sShared.RegisterProvider(ZKFilePath(path));
        if (provider == nullptr || provider->LoadSoundSync() != 0) BenchFail("no provider");
        document->AudioSource()->Player().SetAttachedProvider(provider);
        // The samples as the provider gives them, for the bare encoder.
        WTSampleBuffer<double> buffer;
        if (!buffer.AllocateClean(2, kSoundFrames, kSoundRate) ||
            !provider->CopySampleBuffer(buffer, WKProvider::kAllChannels, WKProvider::kAllChannels,
                                        0, true)) {
            BenchFail("the sound is not read");
        }
        for (uint32_t c = 0; c < 2; ++c) {
            const double* samples = buffer.SamplePtrConst(c, 0);
            for (uint64_t i = 0; i < kSoundFrames; ++i) tone[i * 2 + c] = samples[i];
        }
    }

    // The pictures' job, with the time rulebar under the score as the export's settings have it
    // by default, or the score alone.
    ZKScoxpParam Job(const ZKScoxpImageType& type, bool rulebar = true) const {
        ZKScoxpParam job(document, kView, ZKFilePath(folder + "Bench.zono"), {1200.0, 600.0},
                         {0.0, 0.0, 5.0, 12.0}, {0.0, 0.0, 100.0, 12.0},
                         kZGRulebarStyle_TimeDefault, kZGRulebarStyle_FreqDefault);
        job.SetKind(ZKScoxpParam::kKindImages);
        job.SetOptionHighResolution(false);
        job.SetOptionProportional(false);
        job.SetOptionShowRulebarH(rulebar);
        job.SetOptionShowRulebarV(false);
        job.SetPageMode(ZKScoxpParam::kPageModeAll);
        job.SetImageType(type);
        if (job.PageCount() != kPages) BenchFail("not 20 pages");
        return job;
    }

    // A movie job of 4 pages of 5 s over the sound, written as MP3.
    ZKScoxpParam SoundJob() const {
        ZKScoxpParam job(document, kView, ZKFilePath(folder + "Bench.zono"), {1200.0, 600.0},
                         {0.0, 0.0, 500.0, 12.0}, {0.0, 0.0, 2000.0, 12.0},
                         kZGRulebarStyle_TimeDefault, kZGRulebarStyle_FreqDefault);
        job.SetKind(ZKScoxpParam::kKindMovie);
        job.SetPageMode(ZKScoxpParam::kPageModeAll);
        job.SetMovieSndType(kZKScoxpSoundTypeMP3);
        if (!job.InputSoundUsed() || job.GlobalDuration() != kSoundSeconds) {
            BenchFail("not 20 s of the Score's sound");
        }
        return job;
    }

    WKDocument* document = nullptr;
    std::string folder;
    // The sound's samples, interleaved.
    std::vector<double> tone;
};

inline Score& TheScore() {
    static Score score;
    return score;
}

// The job's pages through the picture worker into the folder, its main-thread step taken every
// 100 µs as the idle passes take it.
inline void RunPictureWorker(const ZKScoxpParam& job, const ZKFilePath& folder) {
    auto process = ZKScoxpMgrProcess::NewForBuildAndSaveImages(job, folder);
    if (process->Start() != 0) BenchFail("no worker");
    while (!process->IsDone()) {
        process->MainThreadStep();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    process->Stop();
    if (process->Status() != 0) BenchFail("the worker failed");
}

}  // namespace bench_export
