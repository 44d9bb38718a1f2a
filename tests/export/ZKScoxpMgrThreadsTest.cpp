#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/documents/WKDocumentMgr.h"
#include "export/ZKScoxpMgr.h"
#include "sound/providers/WKProviderMgr.h"
#include "tests/export/ExportManagerScore.h"

namespace {

class ZKScoxpMgrThreads : public ExportManagerScore {
protected:
    // The application's shut-down order in the middle of a movie, once the manager has shown the
    // phase: the manager's workers stop first (all of them, or those of the closed Score), then
    // the documents and the sound providers go, with nothing left running over them, and nothing
    // of the half-made movie is left on disk.
    void ShutDownWhile(const std::string& phase, bool onlyTheScoresJobs) {
        ASSERT_NE(Attach("voice.wav", 80000), nullptr);
        ui->setup = [this](ZKScoxpParam* job) {
            job->SetPageMode(ZKScoxpParam::kPageModeAll);
            job->SetMovieSndType(kZKScoxpSoundTypeWAV);
            job->SetExportDirPath(ZKFilePath(File("Movie")));
        };
        // Ten seconds of sound over 25 pages.
        ASSERT_TRUE(manager->ExportAsMovie(Job(1000.0), nullptr));
        ASSERT_EQ(manager->ProcessCount(), 2u);
        ASSERT_TRUE(PumpUntil([&] {
            const std::vector<RecordingLibext::Call> shown = ui->Of("show");
            return !shown.empty() && shown.back().text == phase && calls.back().what == "progress";
        }));

        if (onlyTheScoresJobs) {
            manager->StopJobsOfDocument(score->DocumentID());
            EXPECT_FALSE(manager->IsExportingDocument(score->DocumentID()));
            EXPECT_EQ(ui->Of("hide").size(), 1u) << "the progress window goes with the last job";
        } else {
            manager->StopAllProcesses();
        }
        EXPECT_EQ(manager->ProcessCount(), 0u);
        EXPECT_FALSE(manager->IsIdlingRegistered());
        WKDocumentMgr::sShared.Terminate();
        score = nullptr;
        WKProviderMgr::sShared.Terminate();
        EXPECT_TRUE(ui->Of("end").empty());
        EXPECT_TRUE(WKProviderMgr::sShared.GetProviders().empty()) << "no worker holds the sound";
        EXPECT_FALSE(std::filesystem::exists(File("Movie")))
            << ::testing::PrintToString(Names(File("Movie")));
    }
};

TEST_F(ZKScoxpMgrThreads, ShutDownWhileThePicturesAreWritten) {
    ShutDownWhile("Exporting Images...", false);
}

TEST_F(ZKScoxpMgrThreads, ShutDownWhileTheSoundIsWritten) {
    ShutDownWhile("Exporting Sound...", false);
}

TEST_F(ZKScoxpMgrThreads, AScoreClosedWhileItsPicturesAreWritten) {
    ShutDownWhile("Exporting Images...", true);
}

TEST_F(ZKScoxpMgrThreads, AScoreClosedWhileItsSoundIsWritten) {
    ShutDownWhile("Exporting Sound...", true);
}

}  // namespace
