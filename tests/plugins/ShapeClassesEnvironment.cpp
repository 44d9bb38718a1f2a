/*
 * Hands gtest a global environment during static initialisation, so the rectangle, spiral and
 * image classes' entry procedures are on the list before main can run a test.
 */
#include <gtest/gtest.h>

#include "plugins/shapes/image/CStdImage.h"
#include "plugins/shapes/rectangle/CStdRect.h"
#include "plugins/shapes/spiral/CStdSpiral.h"
#include "tests/objects/ClassSystemEnvironment.h"

namespace {

[[maybe_unused]] ::testing::Environment* const sEnvironment =
    ::testing::AddGlobalTestEnvironment(NewClassSystemEnvironment(
        {
            {&CStdRect::pluginMain, "CStdRect", true},
            {&CStdSpiral::pluginMain, "CStdSpiral", true},
            {&CStdImage::pluginMain, "CStdImage", true},
        },
        nullptr));

}  // namespace
