#pragma once

// The set-up of the benchmark programs that draw as the running application does: JUCE counted as
// an application, the graphics library, the program's pictures from the build's application folder
// and the default preferences, kept for the whole run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/CAppLookAndFeel.h"
#include "app/CAppResources.h"
#include "engine/prefs/WKPrefs.h"
#include "graphics/manager/ZGGraphicsMgr.h"

struct BenchApplicationOptions {
    // The build's application folder, where the program's pictures are.
    const char* appFolder = nullptr;
    // Whether JUCE's widgets take the application's look, as in the program's dialogs.
    bool applicationLook = false;
    // Run once everything is set up, before the benchmarks; false ends the program with 1.
    std::function<bool()> prepare;
    // Run after the benchmarks, while everything is still set up: what the cases kept.
    std::function<void()> release;
};

// Runs the benchmarks named on the command line in that environment; the program's exit code.
inline int BenchRunInApplication(int argc, char** argv, const BenchApplicationOptions& options) {
    setenv("ZONOSCRIBE_APP_DIR", options.appFolder, 1);
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* {
        return nullptr;
    };
    const juce::ScopedJuceInitialiser_GUI gui;
    ZGGraphicsMgr::Initialize(ZGGraphicsMgr::kApplicationOptions);
    CAppResources::Initialize();
    WKPrefs::sShared.SetupDefaults();
    if (options.applicationLook) {
        juce::LookAndFeel::setDefaultLookAndFeel(&CAppLookAndFeelGetDefault());
    }
    int status = 0;
    if (options.prepare && !options.prepare()) {
        status = 1;
    } else {
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
            status = 1;
        } else {
            benchmark::RunSpecifiedBenchmarks();
        }
        benchmark::Shutdown();
    }
    if (options.release) options.release();
    if (options.applicationLook) juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    CAppResources::Terminate();
    ZGGraphicsMgr::Terminate();
    return status;
}
