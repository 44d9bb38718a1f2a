#include "app/CConsoleLogRoute.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// A console as the route sees it: the main thread's lines, and the stack's lines when it takes
// them (as the console's idle calls do).
struct FakeConsole : CConsoleLogRoute::Sink {
    void LogMainThreadLine(const char* text) override { mainLines += text; }
    void TakeStack(CConsoleLogRoute& route) {
        if (const char* text = route.GetTextStack().Take()) workerText += text;
    }
    std::string mainLines;
    std::string workerText;
};

std::string LogFromWorker(CConsoleLogRoute& route, const char* text) {
    bool handed = false;
    std::thread worker([&] { handed = route.Log(text, false); });
    worker.join();
    return handed ? "handed" : "dropped";
}

TEST(ConsoleLogRoute, MainLinesReachTheAttachedConsoleAndOtherThreadsLinesItsStack) {
    CConsoleLogRoute route;
    FakeConsole console;
    // Nothing attached: every line is dropped, the stack stays empty.
    EXPECT_FALSE(route.Log("early\n", true));
    EXPECT_EQ(LogFromWorker(route, "early worker\n"), "dropped");
    EXPECT_TRUE(route.GetTextStack().IsEmpty());

    route.Attach(&console);
    EXPECT_TRUE(route.IsAttached());
    EXPECT_TRUE(route.Log("main\n", true));
    EXPECT_EQ(LogFromWorker(route, "worker\n"), "handed");
    EXPECT_FALSE(route.Log("", true));
    EXPECT_FALSE(route.Log(nullptr, false));
    EXPECT_EQ(console.mainLines, "main\n");
    EXPECT_TRUE(console.workerText.empty());  // only through the stack
    console.TakeStack(route);
    EXPECT_EQ(console.workerText, "worker\n");

    EXPECT_EQ(LogFromWorker(route, "left over\n"), "handed");
    route.Detach();
    EXPECT_FALSE(route.IsAttached());
    EXPECT_FALSE(route.Log("after\n", true));
    EXPECT_EQ(LogFromWorker(route, "after worker\n"), "dropped");
    EXPECT_EQ(console.mainLines, "main\n");

    // A new console does not inherit what the old one left unshown.
    FakeConsole next;
    route.Attach(&next);
    next.TakeStack(route);
    EXPECT_TRUE(next.workerText.empty());
    route.Detach();
}

// Workers log without pause while the main thread makes a console, shows their lines, closes the
// route and deletes the console, again and again, as a start and a shut-down do: no worker ever
// reaches a console (a deleted one would be seen by the sanitizers), and each worker's lines come
// out in the order logged.
TEST(ConsoleLogRouteThreads, ConsolesComeAndGoWhileOtherThreadsLog) {
    constexpr int kThreads = 4;
    constexpr int kCycles = 50;
    CConsoleLogRoute route;
    std::atomic<bool> stop{false};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([&, t] {
            char line[64];
            for (int i = 0; !stop.load(std::memory_order_relaxed); ++i) {
                std::snprintf(line, sizeof line, "worker %d line %d\n", t, i);
                route.Log(line, false);
                // Loggers pause between lines, as real ones do; a stack held without pause
                // would only measure who wins the flag.
                std::this_thread::sleep_for(std::chrono::microseconds(20));
            }
        });
    }
    std::string shown;
    int mainLinesSeen = 0;
    int expectedMainLines = 0;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        auto console = std::make_unique<FakeConsole>();
        route.Attach(console.get());
        // Each console lives until it has shown some workers' lines (within a bounded time),
        // so that its deletion falls while they are logging.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        int passes = 0;
        while (passes < 5 ||
               (console->workerText.empty() && std::chrono::steady_clock::now() < giveUp)) {
            route.Log("main line\n", true);
            ++passes;
            console->TakeStack(route);
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        EXPECT_FALSE(console->workerText.empty()) << "cycle " << cycle;
        expectedMainLines += passes;
        route.Detach();
        route.Log("main line after close\n", true);
        mainLinesSeen += static_cast<int>(console->mainLines.size() / 10);
        EXPECT_EQ(console->mainLines.find("after"), std::string::npos);
        shown += console->workerText;
        console.reset();
    }
    stop.store(true);
    for (std::thread& worker : workers) worker.join();
    EXPECT_EQ(mainLinesSeen, expectedMainLines);
    EXPECT_EQ(LogFromWorker(route, "late\n"), "dropped");

    std::vector<long> last(kThreads, -1);
    long lines = 0;
    size_t start = 0;
    while (start < shown.size()) {
        const size_t end = shown.find('\n', start);
        ASSERT_NE(end, std::string::npos) << "a line was cut";
        int t = -1;
        long i = -1;
        ASSERT_EQ(std::sscanf(shown.c_str() + start, "worker %d line %ld", &t, &i), 2);
        ASSERT_GE(t, 0);
        ASSERT_LT(t, kThreads);
        ASSERT_GT(i, last[t]) << "worker " << t << " out of order";
        last[t] = i;
        ++lines;
        start = end + 1;
    }
    EXPECT_GT(lines, 0);
}

}  // namespace
