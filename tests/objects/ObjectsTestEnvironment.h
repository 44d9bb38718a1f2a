#pragma once

#include <string>
#include <vector>

#include "kernel/text/ZKStringArray.h"

// The test program builds the class system once, before its first test, as the application
// does at start-up: the host tables installed, the size check, the built-in classes, stand-ins
// for the built-in vector-symbol lineage, the test program's own classes (good and faulty ones),
// the plug-in bundles of the plug-in folders, and the completion. Entry procedures set their
// classes up once per process, so every test works on that one registration.
//
// The plug-in folder (standard folder 7) holds "TestVect.bundle" (class "tstVect" under
// "_syVect"), "TestVectTwin.bundle" (a second class "tstVect"), "NoEntry.bundle" (no
// "pluginMain") and "NotElf.bundle" (a text file as executable); the user's plug-in folder
// (standard folder 14) is a link to it.
struct Registration {
    // The size check's status.
    int coherency = 0;
    // The status of each step, in order, by the name of the class or step.
    std::vector<std::pair<std::string, int>> steps;
    // The completion's status.
    int completion = 0;
    // The names listed as not loaded.
    ZKStringArray unloadedNames;
    // Every line logged meanwhile, by the application and by the bundles.
    std::vector<std::string> log;
};

// The registration done before the first test.
const Registration& TheRegistration();

// The faulty classes the test program registers, by class name, with the code that refuses
// each (the duplicate that is refused included).
struct RefusedClass {
    const char* className;
    int code;
};
const std::vector<RefusedClass>& RefusedTestClasses();

// The application's plug-in folder, with its bundles, ending with "/".
std::string PluginFolder();
