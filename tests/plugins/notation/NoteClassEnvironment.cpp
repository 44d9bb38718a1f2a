/*
 * Registers the note class for the tests through its linked entry procedure, with no preparation
 * hook for plug-in folders.
 */
#include <gtest/gtest.h>

#include "plugins/notation/CStdNote.h"
#include "tests/objects/ClassSystemEnvironment.h"

namespace {

[[maybe_unused]] ::testing::Environment* const sEnvironment =
    ::testing::AddGlobalTestEnvironment(NewClassSystemEnvironment(
        {
            {&CStdNote::pluginMain, "CStdNote", true},
        },
        nullptr));

}  // namespace
