/*
 * Gives each test an export manager of its own whose user interface only records what it is asked.
 * Set-up first builds the Score, then copies the movie template to the resources folder and hands
 * the recorder to the manager. Tear-down goes the other way: the manager is stopped and deleted
 * before the base class closes the Score.
 */
#include "tests/export/ExportManagerScore.h"

#include <algorithm>
#include <filesystem>

#include "objects/plugin/WKServices.h"
#include "sound/player/WKAudioSource.h"
#include "sound/providers/WKProvider.h"

void ExportManagerScore::SetUp() {
    ExportScore::SetUp();
    const std::string resources = WKGetStandardPath(kWKStdPathResources).c_str();
    ASSERT_FALSE(resources.empty());
    std::filesystem::create_directories(resources);
    templatePath = resources + kZKScoxpHtmlTemplateFileName;
    std::filesystem::copy_file(ZONO_HTML_TEMPLATE, templatePath,
                               std::filesystem::copy_options::overwrite_existing);
    manager = std::make_unique<ZKScoxpMgr>();
    auto recording = std::make_unique<RecordingLibext>();
    // The raw pointer is taken before ownership moves to the manager, and is valid only while the
    // manager lives.
    ui = recording.get();
    ui->calls = &calls;
    manager->SetZKLibExtendedFunctions(std::move(recording));
}

void ExportManagerScore::TearDown() {
    // Null when a fatal assertion ended SetUp early, since TearDown runs even then.
    if (manager != nullptr) {
        // A manager that a failed case left in the idle centre must not stay there once deleted.
        manager->StopAllProcesses();
        manager->GiveMeIdling(false);
        manager.reset();
    }
    std::filesystem::remove(templatePath);
    ExportScore::TearDown();
}

WKProvider* ExportManagerScore::Attach(const std::string& name, uint64_t frames) {
    EXPECT_TRUE(WriteWav(File(name), 1, frames, kRate));
    WKProvider* provider = LoadedProvider(File(name));
    EXPECT_NE(provider, nullptr);
    if (provider != nullptr) score->AudioSource()->Player().SetAttachedProvider(provider);
    return provider;
}

std::vector<std::string> ExportManagerScore::Names(const std::string& folder) {
    std::vector<std::string> names;
    if (!std::filesystem::is_directory(folder)) return names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no fixed order, so sorting makes the lists comparable.
    std::sort(names.begin(), names.end());
    return names;
}
