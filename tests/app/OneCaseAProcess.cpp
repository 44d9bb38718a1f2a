// The whole application starts once per process: its class registry closes for good once the
// start has registered the classes, since the entry procedures of the built-in and bundled
// classes set them up only once in a process's life. A second case's application in the same
// process would find the plug-ins refused and every new document failing. So when this program
// is asked for more than one case (run by hand, or whole), each selected case runs in a fresh
// copy of the program, one after the other, and this process only reports (its own run shows
// them skipped). CTest's shards hold one case each and run it in place.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Set in a copy's environment: that copy runs its one case itself.
constexpr const char* kOneCaseVariable = "ZONO_APP_TESTS_ONE_CASE";

// The copy's environment: this one without the sharding variables (the copy's filter names its
// one case) and with the one-case mark.
std::vector<std::string> ChildEnvironment() {
    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable(*entry);
        if (variable.rfind("GTEST_TOTAL_SHARDS=", 0) == 0 ||
            variable.rfind("GTEST_SHARD_INDEX=", 0) == 0 ||
            variable.rfind("GTEST_SHARD_STATUS_FILE=", 0) == 0) {
            continue;
        }
        variables.push_back(variable);
    }
    variables.push_back(std::string(kOneCaseVariable) + "=1");
    return variables;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Runs the case in a copy of this program; true when it passed.
bool RunInCopy(const std::string& fullName) {
    std::vector<std::string> arguments = {"/proc/self/exe", "--gtest_filter=" + fullName,
                                          "--gtest_color=no"};
    if (GTEST_FLAG_GET(also_run_disabled_tests)) {
        arguments.push_back("--gtest_also_run_disabled_tests");
    }
    std::vector<std::string> environment = ChildEnvironment();
    std::vector<char*> argv = Pointers(arguments);
    std::vector<char*> envp = Pointers(environment);
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t child = 0;
    if (posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv.data(), envp.data()) != 0) {
        std::fprintf(stderr, "could not start a copy of the test program for %s: %s\n",
                     fullName.c_str(), std::strerror(errno));
        return false;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class OneCaseAProcess : public ::testing::Environment {
public:
    void SetUp() override {
        if (std::getenv(kOneCaseVariable) != nullptr) return;
        const ::testing::UnitTest& tests = *::testing::UnitTest::GetInstance();
        if (tests.test_to_run_count() <= 1) return;
        std::vector<std::string> failed;
        size_t run = 0;
        for (int s = 0; s < tests.total_test_suite_count(); ++s) {
            const ::testing::TestSuite& suite = *tests.GetTestSuite(s);
            for (int t = 0; t < suite.total_test_count(); ++t) {
                const ::testing::TestInfo& test = *suite.GetTestInfo(t);
                if (!test.should_run()) continue;
                const std::string fullName = std::string(suite.name()) + "." + test.name();
                ++run;
                if (!RunInCopy(fullName)) failed.push_back(fullName);
            }
        }
        for (const std::string& name : failed) {
            ADD_FAILURE() << name << " failed in its own process";
        }
        const std::string summary =
            std::to_string(run) + " cases ran, each in a process of its own: " +
            std::to_string(run - failed.size()) + " passed, " + std::to_string(failed.size()) +
            " failed";
        // The cases ran in the copies: this process runs none of them again (a fatal failure or a
        // skip here stops them all) and keeps its environments' tear-down (the test folders go).
        if (!failed.empty()) FAIL() << summary;
        GTEST_SKIP() << summary;
    }
};

const auto* const sOneCaseAProcess =
    ::testing::AddGlobalTestEnvironment(new OneCaseAProcess);  // owned by GoogleTest

}  // namespace
