#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/text/ZKStringArray.h"
#include "objects/plugin/ZKClassID.h"
#include "objects/plugin/ZKInterfaceRecord.h"

// The class system of a test program, built once before its first test as the application
// does at start-up: the temporary folders, the host tables installed, the size check, the
// built-in classes, the program's own classes, the plug-in bundles of the plug-in folders, and
// the completion; the registry is terminated after the last test. Entry procedures set their
// classes up once per process, so every test works on that one registration.

// What the registration did.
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

// A class of the test program, registered after the built-in classes and before the bundles.
struct TestClassEntry {
    ZKEntryProc entry;
    const char* name;
    // Registered as a plug-in class rather than a built-in one.
    bool external;
};

// The global environment that registers the classes in order; prepareFolders (may be empty)
// runs after the temporary folders exist and before the standard folders are read, to lay out
// plug-in folders. The program adds it with ::testing::AddGlobalTestEnvironment.
::testing::Environment* NewClassSystemEnvironment(std::vector<TestClassEntry> classes,
                                                  std::function<void()> prepareFolders);

// The number of inspector panels bound to each class, by class ID, among the panels alive.
std::map<ZKClassID, int> PanelCountsByClass();
