#include <gtest/gtest.h>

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
    // phase: the manager's workers stop first, then the documents and the sound providers go,
    // with nothing left running over them.
    void ShutDownWhile(const std::string& phase) {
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

        manager->StopAllProcesses();
        EXPECT_EQ(manager->ProcessCount(), 0u);
        EXPECT_FALSE(manager->IsIdlingRegistered());
        WKDocumentMgr::sShared.Terminate();
        score = nullptr;
        WKProviderMgr::sShared.Terminate();
        EXPECT_TRUE(ui->Of("end").empty());
        EXPECT_TRUE(WKProviderMgr::sShared.GetProviders().empty()) << "no worker holds the sound";
    }
};

TEST_F(ZKScoxpMgrThreads, ShutDownWhileThePicturesAreWritten) {
    ShutDownWhile("Exporting Images...");
}

TEST_F(ZKScoxpMgrThreads, ShutDownWhileTheSoundIsWritten) {
    ShutDownWhile("Exporting Sound...");
}

}  // namespace
