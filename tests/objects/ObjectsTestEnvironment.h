#pragma once

#include <string>
#include <vector>

#include "tests/objects/ClassSystemEnvironment.h"

// The object model's test program registers, beside the built-in classes
// (ClassSystemEnvironment.h), the test classes CTestPoint and CTestSymbol and faulty or clashing
// classes, and its plug-in folder (standard folder 7) holds "TestVect.bundle" (class "tstVect"
// under "_syVect"), "TestVectTwin.bundle" (a second class "tstVect"), "NoEntry.bundle" (no
// "pluginMain") and "NotElf.bundle" (a text file as executable); the user's plug-in folder
// (standard folder 14) is a link to it.

// The faulty classes the test program registers, by class name, with the code that refuses
// each (the duplicate that is refused included).
struct RefusedClass {
    const char* className;
    int code;
};
const std::vector<RefusedClass>& RefusedTestClasses();

// The application's plug-in folder, with its bundles, ending with "/".
std::string PluginFolder();
