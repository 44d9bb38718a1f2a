#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "engine/documents/WKDocumentMgr.h"
#include "engine/documents/WKTreeHandler.h"
#include "export/ZKScoxpHelpers.h"
#include "export/ZKScoxpMgrProcess.h"
#include "sound/player/WKAudioSource.h"
#include "sound/providers/WKProvider.h"
#include "sound/providers/WKProviderMgr.h"
#include "tests/export/ExportScore.h"
#include "tests/sound/ProviderFixtures.h"
#include "tree/actions/ZKTreeActionParam.h"

namespace {

constexpr int kMoveCommand = 8200;

using ZKScoxpProcessThreads = ExportScore;

// The main thread edits the Score, replaces and purges its sound and finally closes it, while a
// picture worker writes a long series and a sound worker the movie's sound: the sound replaced
// under it fails the sound worker, which never writes the rest as silence.
TEST_F(ZKScoxpProcessThreads, WorkersWriteWhileTheMainThreadEditsAndClosesTheScore) {
    ASSERT_TRUE(WriteWav(File("a.wav"), 1, 48000, 8000.0));
    ASSERT_TRUE(WriteWav(File("b.wav"), 2, 24000, 16000.0));
    WKProvider* provider = LoadedProvider(File("a.wav"));
    ASSERT_NE(provider, nullptr);
    score->AudioSource()->Player().SetAttachedProvider(provider);

    // 30 pages of 0.4 s, small enough to draw quickly.
    ZKScoxpParam job(score, kExportView, ZKFilePath(File("Movie.zono")), {64.0, 40.0},
                     {0.0, 0.0, 40.0, 40.0}, {0.0, 0.0, 1200.0, 40.0},
                     kZGRulebarStyle_TimeDefault, kZGRulebarStyle_FreqDefault);
    job.SetKind(ZKScoxpParam::kKindMovie);
    job.SetMovieSndType(kZKScoxpSoundTypeWAV);
    job.SetPageMode(ZKScoxpParam::kPageModeAll);
    ASSERT_EQ(job.PageCount(), 30u);
    const std::string images = File("images/");
    std::filesystem::create_directories(images);
    auto pictures = ZKScoxpMgrProcess::NewForBuildAndSaveImages(job, ZKFilePath(images));
    auto sound = ZKScoxpMgrProcess::NewForBuildAndSaveSound(job, ZKFilePath(File("sound.wav")));
    ASSERT_EQ(sound->Start(), 0);
    ASSERT_EQ(pictures->Start(), 0);

    auto* series = static_cast<ZKScoxpMgrProcessBuildAndSaveImages*>(pictures.get());
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    int pass = 0;
    bool replaced = false;
    while (!(pictures->IsDone() && sound->IsDone()) && std::chrono::steady_clock::now() < limit) {
        pictures->MainThreadStep();
        sound->MainThreadStep();
        if (score != nullptr) {
            for (ZKNode* shape : {symbols[pass % 2], marker}) {
                ZKTreeActionParam move(score->Tree());
                move.SetActionName(kMoveCommand, "Move");
                move.WithTreeRawSelNodes({shape});
                EXPECT_EQ(score->TreeHandler().DoTranslateShapes(move, {0.5, 0.25}), 0);
            }
        }
        if (!replaced && sound->Progress() > 0.2) {
            EXPECT_EQ(WKProviderMgr::sShared.ReplaceSoundProvider(ZKFilePath(File("a.wav")),
                                                                  ZKFilePath(File("b.wav")), true),
                      0);
            WKProviderMgr::sShared.RemoveUnusedProviders();
            replaced = true;
        }
        if (score != nullptr && series->PagesWritten() >= 5) {
            // Closing: the document leaves the manager and its tree goes.
            score->AudioSource()->Player().SetAttachedProvider(nullptr);
            score->Delete();
            score = nullptr;
        }
        ++pass;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(pictures->IsDone());
    ASSERT_TRUE(sound->IsDone());
    pictures->Stop();
    sound->Stop();
    EXPECT_TRUE(replaced);
    EXPECT_EQ(score, nullptr) << "the series ended before the Score was closed";
    EXPECT_EQ(pictures->Status(), kZKScoxpErrProcess);
    EXPECT_EQ(sound->Status(), kZKScoxpErrSoundChanged);

    uint32_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(images)) {
        EXPECT_FALSE(ReadPixels(entry.path().string()).IsEmpty()) << entry.path();
        ++files;
    }
    EXPECT_GE(files, 5u);
    EXPECT_LT(files, 30u);
    EXPECT_EQ(files, series->PagesWritten());
}

// Another program rewrites the mapped sound file in place while the sound worker copies from it
// and the main thread looks at the file on each pass: the look reads the sound again while the
// worker is kept out of it, and the worker then fails instead of writing the other recording.
TEST_F(ZKScoxpProcessThreads, ASoundRewrittenInPlaceWhileItIsWrittenFailsTheWorker) {
    settings.Mapping(true);
    ASSERT_TRUE(WriteWav(File("long.wav"), 1, 400000, 8000.0));
    ASSERT_TRUE(WriteWav(File("other.wav"), 1, 500000, 8000.0));
    WKProvider* provider = LoadedProvider(File("long.wav"));
    ASSERT_NE(provider, nullptr);
    ASSERT_EQ(provider->GetKind(), WKProvider::kKindMapped);
    score->AudioSource()->Player().SetAttachedProvider(provider);
    ZKScoxpParam job(score, kExportView, ZKFilePath(File("Movie.zono")), {64.0, 40.0},
                     {0.0, 0.0, 40.0, 40.0}, {0.0, 0.0, 5000.0, 40.0}, kZGRulebarStyle_TimeDefault,
                     kZGRulebarStyle_FreqDefault);
    job.SetKind(ZKScoxpParam::kKindMovie);
    job.SetMovieSndType(kZKScoxpSoundTypeWAV);
    job.SetPageMode(ZKScoxpParam::kPageModeAll);
    auto sound = ZKScoxpMgrProcess::NewForBuildAndSaveSound(job, ZKFilePath(File("sound.wav")));
    ASSERT_EQ(sound->Start(), 0);
    // The worker copies on its thread from here on, whatever it has written yet.
    ASSERT_TRUE(CopyInPlace(File("other.wav"), File("long.wav")));
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!sound->IsDone() && std::chrono::steady_clock::now() < limit) {
        sound->MainThreadStep();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(sound->IsDone());
    sound->Stop();
    EXPECT_EQ(sound->Status(), kZKScoxpErrSoundChanged);
    // The worker's own read may have seen the change before a pass looked at the file: the next
    // look, the window's, reads it again as it is now.
    WKProviderMgr::sShared.FollowFileOnDisk(provider);
    EXPECT_EQ(provider->GetFileInfo().frameCount, 500000u) << "read again as it is now";
}

}  // namespace
