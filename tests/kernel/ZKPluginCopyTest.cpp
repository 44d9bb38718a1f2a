// The test bundle carries its own kernel copy: loaded beside the host's kernel, it keeps its own
// state and shares only the heap.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/system/ZKLog.h"
#include "kernel/system/ZKStatus.h"
#include "kernel/text/ZKString.h"
#include "tests/kernel/LogCapture.h"
#include "tests/kernel/TestPluginRecord.h"

namespace {

// Longer than any string kept inside the object, so that every text here is on the heap.
constexpr const char* kLongText = "a text long enough to be allocated on the heap, not in place";

// Loads the bundle for each test and lets its pluginMain fill fRecord with function pointers,
// through which the tests reach the bundle's own kernel copy. That copy stays in memory between
// tests, so whatever a test switches on in it must be switched off again.
class ZKPluginCopyTest : public ::testing::Test {
protected:
    // RTLD_NOW makes an unresolved function fail here instead of in the middle of a test, and
    // RTLD_LOCAL keeps the bundle's symbols out of the host's lookups. A failed ASSERT in this
    // method skips the test body.
    void SetUp() override {
        // Kept loaded, as the application keeps its bundles: unloading it would also unload the
        // drawing libraries that only it uses, leaving their caches unreachable.
        fHandle = dlopen(ZK_TEST_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        ASSERT_NE(fHandle, nullptr) << dlerror();
        auto entry = reinterpret_cast<int (*)(void*)>(dlsym(fHandle, "pluginMain"));
        ASSERT_NE(entry, nullptr) << dlerror();
        // Has to be set before the call, because pluginMain compares it with its own idea of the
        // record and refuses a different layout.
        fRecord.size = sizeof(TestPluginRecord);
        ASSERT_EQ(entry(&fRecord), 0);
    }

    void TearDown() override {
        if (fHandle == nullptr) return;
        // The pointer is null when SetUp stopped before the record was filled. Otherwise the
        // procedure is taken out, or the bundle would keep calling it in later tests.
        if (fRecord.setLogProc != nullptr) fRecord.setLogProc(nullptr, false);
        dlclose(fHandle);
    }

    void* fHandle = nullptr;
    TestPluginRecord fRecord{};
};

TEST_F(ZKPluginCopyTest, ExportsOnlyItsEntryProcedure) {
    // C++ functions are known to the loader by their mangled names, so those are looked up too. A
    // null answer means that the symbol is not exported.
    const char* const hidden[] = {"ZKLogError", "_Z10ZKLogErroriPKcz", "_ZN8ZKStringC2EPKc",
                                  "_Z25ZKSetCustomLogMessageProcPFvPKcEb"};
    for (const char* name : hidden) EXPECT_EQ(dlsym(fHandle, name), nullptr) << name;
}

TEST_F(ZKPluginCopyTest, RefusesARecordOfAnotherSize) {
    auto entry = reinterpret_cast<int (*)(void*)>(dlsym(fHandle, "pluginMain"));
    TestPluginRecord record{};
    // One byte short is enough to be refused.
    record.size = sizeof(TestPluginRecord) - 1;
    EXPECT_EQ(entry(&record), -1);
    EXPECT_EQ(entry(nullptr), -1);
}

// Host and bundle each have a procedure of their own. LogCapture sets only the host's, so the
// bundle's first line is lost, although its code comes back.
TEST_F(ZKPluginCopyTest, DeliversNothingUntilGivenAProcedure) {
    LogCapture hostLog;
    EXPECT_EQ(fRecord.logError(kZKErrFileCantOpen, "from the bundle"), kZKErrFileCantOpen);
    EXPECT_TRUE(hostLog.Take().empty());

    ZKLogError(kZKErrFileNotOpen, "from the host");
    EXPECT_EQ(hostLog.Take(), std::vector<std::string>{"# ZKLib Error -893: from the host.\n"});

    fRecord.setLogProc(&LogCapture::Record, false);
    fRecord.logError(kZKErrFileCantOpen, "from the bundle");
    EXPECT_EQ(hostLog.Take(), std::vector<std::string>{"# ZKLib Error -891: from the bundle.\n"});
}

// Checked in both directions: first the host is muted and only the bundle's line arrives, then the
// other way round.
TEST_F(ZKPluginCopyTest, MutesIndependentlyOfTheHost) {
    LogCapture hostLog;
    fRecord.setLogProc(&LogCapture::Record, false);
    ZKLogErrorMute();
    fRecord.logError(kZKErrFileCantOpen, "bundle");
    ZKLogError(kZKErrFileNotOpen, "host");
    ZKLogErrorUnmute();
    EXPECT_EQ(hostLog.Take(), std::vector<std::string>{"# ZKLib Error -891: bundle.\n"});

    fRecord.muteLog(true);
    fRecord.logError(kZKErrFileCantOpen, "bundle");
    ZKLogError(kZKErrFileNotOpen, "host");
    // The bundle stays loaded, so a mute left on would silence it in the tests that follow.
    fRecord.muteLog(false);
    EXPECT_EQ(hostLog.Take(), std::vector<std::string>{"# ZKLib Error -893: host.\n"});
}

// The bundle is given a working procedure first, so its silence cannot come from a missing one.
// The host's debug line does arrive.
TEST_F(ZKPluginCopyTest, HasItsDeveloperDiagnosticsCompiledOut) {
    LogCapture hostLog;
    fRecord.setLogProc(&LogCapture::Record, false);
    fRecord.logDebug("bundle debug");
    fRecord.assertFalse("bundle assertion");
    EXPECT_TRUE(hostLog.Take().empty());

    ZKLogDebug("host", "debug", "host debug");
    EXPECT_EQ(hostLog.Take(), std::vector<std::string>{"# Debug [host] [debug]: host debug\n"});
}

// A string may be made in one image, changed in the other and deleted in either, because both use
// the same heap. The first part goes from bundle to host, the second from host to bundle.
TEST_F(ZKPluginCopyTest, FreesStringsMadeInTheOtherImage) {
    ZKString* fromBundle = fRecord.newString(kLongText);
    EXPECT_STREQ(fromBundle->c_str(), kLongText);
    fromBundle->Append(" and grown by the host");
    delete fromBundle;

    auto* fromHost = new ZKString(kLongText);
    fRecord.assignString(fromHost, "replaced by the bundle with another long enough text");
    EXPECT_STREQ(fromHost->c_str(), "replaced by the bundle with another long enough text");
    fRecord.deleteString(fromHost);

    {
        // Ends up with a buffer allocated by the bundle, which the host's destructor frees at the
        // closing brace.
        ZKString onHostStack("short");
        fRecord.assignString(&onHostStack, kLongText);
        EXPECT_STREQ(onHostStack.c_str(), kLongText);
    }
}

TEST_F(ZKPluginCopyTest, DrawsAndTakesImagesWithItsOwnGraphicsCopy) {
    struct Case {
        uint32_t x, y;
        uint32_t pixel;
    };
    // The points (1, 1) and (2, 2) are covered, while (0, 0), (3, 1) and (1, 3) stay 0, so a
    // drawing that is shifted or too large fails.
    const Case cases[] = {{1, 1, 0xFF0000FF}, {2, 2, 0xFF0000FF}, {0, 0, 0}, {3, 1, 0}, {1, 3, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(fRecord.drawnPixel(c.x, c.y), c.pixel) << c.x << ", " << c.y;
    }
}

TEST_F(ZKPluginCopyTest, ReportsAMissingResourceImageThroughTheHostsLog) {
    LogCapture hostLog;
    fRecord.setLogProc(&LogCapture::Record, false);
    EXPECT_FALSE(fRecord.setupResourceImage("absent.png"));
    EXPECT_EQ(hostLog.Take(), std::vector<std::string>{
                                  "# ZKLib Error -895: Can't find resource \"absent.png\".\n"});
}

}  // namespace
