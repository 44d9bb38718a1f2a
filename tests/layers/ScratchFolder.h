#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

// A fixture with an empty folder of its own for the case, removed afterwards, into which the case
// writes the sources and tables it checks.
class ScratchFolder : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* unit = ::testing::UnitTest::GetInstance();
        root_ = std::filesystem::temp_directory_path() /
                ("zono-scratch-" + std::to_string(unit->random_seed()) + "-" +
                 unit->current_test_info()->test_suite_name() + "-" +
                 unit->current_test_info()->name());
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    // Writes the file at the path relative to the folder, making its folders.
    void Write(const std::string& relative, const std::string& text) {
        const std::filesystem::path p = root_ / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }

    std::filesystem::path root_;
};
