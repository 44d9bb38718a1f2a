/*
 * Checks how the engine's basic switches are turned on and off, by construction, by reset, as a
 * full set and from a parameter text, and that the standard folders obey one of them. Most checks
 * go through one helper that compares all seven switches at once, so a change to a switch that
 * should have stayed put is caught too. The last test works on the global switches and needs its
 * own clean-up.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/env/WKLibBasicOptions.h"
#include "engine/env/WKLibEnv.h"
#include "tests/kernel/FileTestSupport.h"
#include "tests/kernel/LogCapture.h"

namespace {

// The order of the members counts: Read() and the expected values in the tests fill them by
// position.
struct Switches {
    bool realTime, hostIdle, undoRedo, waveform, persistIDs, stdPaths, tempFileCache;
};

Switches Read(const WKLibBasicOptions& options) {
    return {options.RealTime(),   options.HostIdle(), options.UndoRedo(),     options.Waveform(),
            options.PersistIDs(), options.StdPaths(), options.TempFileCache()};
}

void ExpectSwitches(const WKLibBasicOptions& options, const Switches& expected,
                    const char* context) {
    const Switches got = Read(options);
    EXPECT_EQ(got.realTime, expected.realTime) << context;
    EXPECT_EQ(got.hostIdle, expected.hostIdle) << context;
    EXPECT_EQ(got.undoRedo, expected.undoRedo) << context;
    EXPECT_EQ(got.waveform, expected.waveform) << context;
    EXPECT_EQ(got.persistIDs, expected.persistIDs) << context;
    EXPECT_EQ(got.stdPaths, expected.stdPaths) << context;
    EXPECT_EQ(got.tempFileCache, expected.tempFileCache) << context;
}

TEST(WKLibBasicOptionsTest, StartsAllOnAndResetsAllOff) {
    WKLibBasicOptions options;
    ExpectSwitches(options, {true, true, true, true, true, true, true}, "constructed");
    options.Reset();
    ExpectSwitches(options, {false, false, false, false, false, false, false}, "reset");
    EXPECT_EQ(options.SetupForCompleteApplication(), 0);
    ExpectSwitches(options, {true, true, true, true, true, true, true}, "complete");
}

TEST(WKLibBasicOptionsTest, SetsOnlyTheNamedSwitchesFromAParameterText) {
    WKLibBasicOptions options;
    LogCapture log;
    // The options start all on, yet only RealTime is on afterwards: a text first turns everything
    // off, then sets what it names. The unknown name and the wrong value "maybe" each cost a
    // warning, but the call still returns 0.
    EXPECT_EQ(options.SetupFromParametersString("RealTime=1; Bogus=1; UndoRedo=maybe"), 0);
    ExpectSwitches(options, {true, false, false, false, false, false, false}, "text");
    EXPECT_EQ(log.Take(),
              (std::vector<std::string>{
                  "# ZKLib Warning 507: Unknown parameter \"Bogus=1\".\n",
                  "# ZKLib Warning 508: Wrong value for parameter \"UndoRedo=maybe\".\n"}));

    // The two switches that a text cannot name stay off even when named.
    EXPECT_EQ(options.SetupFromParametersString(
                  "HostIdle=1;Waveform=1;PersistIDs=1;StdPaths=1;TempFileCache=1"),
              0);
    // RealTime was on from the first text and is off now, since this one doesn't name it.
    ExpectSwitches(options, {false, true, false, true, true, false, false}, "others");
    EXPECT_EQ(log.Take(), (std::vector<std::string>{
                              "# ZKLib Warning 507: Unknown parameter \"StdPaths=1\".\n",
                              "# ZKLib Warning 507: Unknown parameter \"TempFileCache=1\".\n"}));
}

// Puts the global switches and the folder table back, whatever the test did.
class WKLibBasicOptionsGlobalTest : public ::testing::Test {
protected:
    // The switches go first, because laying out the folders reads them; in the other order the
    // table would stay empty for later tests.
    void TearDown() override {
        gWKLib.SetupForCompleteApplication();
        WKLibEnv::InitStandardPaths();
    }
};

TEST_F(WKLibBasicOptionsGlobalTest, LeavesTheStandardFoldersEmptyWithoutStdPaths) {
    PrepareTestFolders();
    gWKLib.Reset();
    // The table is rebuilt explicitly, as the folders take up a changed switch when they are laid
    // out.
    WKLibEnv::InitStandardPaths();
    for (unsigned int index = 0; index < kWKStdPathCount; ++index) {
        EXPECT_TRUE(WKGetStandardPath(index).IsEmpty()) << index;
    }
    gWKLib.SetupForCompleteApplication();
    WKLibEnv::InitStandardPaths();
    EXPECT_FALSE(WKGetStandardPath(kWKStdPathSettings).IsEmpty());
}

}  // namespace
