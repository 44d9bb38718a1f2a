// The console's text stack: what fits, the order of the lines, and threads filling it while the
// main thread takes.
#include "app/CConsoleTextStack.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string Taken(CConsoleTextStack& stack) {
    uint32_t length = 0;
    const char* text = stack.Take(&length);
    if (text == nullptr) return {};
    EXPECT_EQ(std::strlen(text), length);
    return std::string(text, length);
}

TEST(ConsoleTextStack, KeepsLinesInOrderAsOneTextAndEmptiesOnTake) {
    CConsoleTextStack stack;
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(stack.Take(), nullptr);
    EXPECT_TRUE(stack.Push("first\n"));
    EXPECT_TRUE(stack.Push("second\n"));
    EXPECT_TRUE(stack.Push(""));
    EXPECT_TRUE(stack.Push(nullptr));
    EXPECT_FALSE(stack.IsEmpty());
    // Two texts and the one terminating zero.
    EXPECT_EQ(stack.GetUsedBytes(), 6u + 7u + 1u);
    EXPECT_EQ(Taken(stack), "first\nsecond\n");
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(stack.Take(), nullptr);
    // The taken text stays readable while the next lines arrive in the other buffer.
    EXPECT_TRUE(stack.Push("third\n"));
    const char* taken = stack.Take();
    ASSERT_NE(taken, nullptr);
    EXPECT_TRUE(stack.Push("fourth\n"));
    EXPECT_STREQ(taken, "third\n");
    EXPECT_EQ(Taken(stack), "fourth\n");
}

// The bytes held, the text and its zero must stay below the capacity.
TEST(ConsoleTextStack, DropsWhatWouldReachTheCapacity) {
    struct Case {
        size_t held;    // a first text of that length (0: none)
        size_t length;  // the text pushed next
        bool fits;
    };
    const uint32_t cap = CConsoleTextStack::kCapacity;
    const Case cases[] = {
        {0, cap - 2, true},   // 32,718 bytes and a zero: 32,719
        {0, cap - 1, false},  // 32,719 bytes never fit
        {0, cap, false},       {0, cap + 100, false},
        {10, cap - 13, true},  // 11 held + 32,707 + 1 = 32,719
        {10, cap - 12, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "held " << c.held << ", pushed " << c.length);
        CConsoleTextStack stack;
        const std::string first(c.held, 'a');
        if (c.held > 0) {
            ASSERT_TRUE(stack.Push(first.c_str()));
        }
        const std::string text(c.length, 'b');
        EXPECT_EQ(stack.Push(text.c_str()), c.fits);
        EXPECT_EQ(Taken(stack), c.fits ? first + text : first);
    }
}

// Threads log while the main thread takes, as the console's idle calls do: the stack is never
// written past its end, every line that was accepted is taken exactly once, and each thread's
// lines come out in the order it logged them.
TEST(ConsoleTextStackThreads, EveryAcceptedLineIsTakenOnceInOrderPerThread) {
    constexpr int kThreads = 8;
    constexpr int kLines = 10000;
    CConsoleTextStack stack;
    std::vector<std::vector<char>> accepted(kThreads, std::vector<char>(kLines, 0));
    std::atomic<int> running{kThreads};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            char line[64];
            for (int i = 0; i < kLines; ++i) {
                std::snprintf(line, sizeof line, "thread %d line %05d of the worker's log\n", t, i);
                accepted[t][i] = stack.Push(line) ? 1 : 0;
            }
            running.fetch_sub(1);
        });
    }
    std::string shown;
    int takes = 0;
    while (running.load() > 0) {
        uint32_t length = 0;
        if (const char* text = stack.Take(&length)) {
            ASSERT_LT(length, CConsoleTextStack::kCapacity);
            shown.append(text, length);
            ++takes;
        }
        std::this_thread::yield();
    }
    for (std::thread& thread : threads) thread.join();
    shown += Taken(stack);
    EXPECT_GT(takes, 0);

    std::vector<int> next(kThreads, 0);
    std::vector<int> seen(kThreads, 0);
    size_t start = 0;
    while (start < shown.size()) {
        const size_t end = shown.find('\n', start);
        ASSERT_NE(end, std::string::npos) << "a line was cut";
        int t = -1;
        int i = -1;
        ASSERT_EQ(std::sscanf(shown.c_str() + start, "thread %d line %d", &t, &i), 2)
            << shown.substr(start, end - start);
        ASSERT_GE(t, 0);
        ASSERT_LT(t, kThreads);
        // The next accepted line of that thread, none skipped, none repeated.
        while (next[t] < kLines && !accepted[t][next[t]]) ++next[t];
        ASSERT_EQ(i, next[t]) << "thread " << t;
        ++next[t];
        ++seen[t];
        start = end + 1;
    }
    int acceptedTotal = 0;
    for (int t = 0; t < kThreads; ++t) {
        int count = 0;
        for (const char a : accepted[t]) count += a;
        EXPECT_EQ(seen[t], count) << "thread " << t;
        acceptedTotal += count;
    }
    EXPECT_GT(acceptedTotal, 0);
}

}  // namespace
