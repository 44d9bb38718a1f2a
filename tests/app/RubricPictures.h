#pragma once

#include <filesystem>
#include <string>

#include "app/CAppResources.h"
#include "graphics/manager/ZGGraphicsMgr.h"
#include "tests/kernel/FileTestSupport.h"

// The program's pictures, as the build drew them, copied into the test program's application
// folder and loaded as the application loads them; released when it goes.
class ScopedProgramPictures {
public:
    ScopedProgramPictures() {
        namespace fs = std::filesystem;
        const std::string folder = TestRoot() + "app/Resources/";
        fs::create_directories(folder);
        for (const auto& entry : fs::directory_iterator(ZONOSCRIBE_PICTURES_DIR)) {
            if (entry.path().extension() == ".png") {
                fs::copy_file(entry.path(), folder + entry.path().filename().string(),
                              fs::copy_options::overwrite_existing);
            }
        }
        ZGGraphicsMgr::Initialize(ZGGraphicsMgr::kApplicationOptions);
        CAppResources::Initialize();
    }
    ~ScopedProgramPictures() {
        CAppResources::Terminate();
        ZGGraphicsMgr::Terminate();
    }
    ScopedProgramPictures(const ScopedProgramPictures&) = delete;
    ScopedProgramPictures& operator=(const ScopedProgramPictures&) = delete;
};
