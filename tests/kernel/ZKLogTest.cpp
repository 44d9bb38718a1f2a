/*
 * Exercises the kernel's logging calls and compares what they deliver, character for character,
 * with expected lines. A LogCapture is set up at the start of a test, gathers what reaches the
 * message procedure, and hands the gathered lines over in Take(). The mute count, the installed
 * procedure and the errno kept for each thread outlive a single call, so a test that changes them
 * has to leave them neutral for the next one. The last two tests run several threads at once to
 * show that lines and reason texts of different threads never mix.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "LogCapture.h"
#include "kernel/system/ZKLog.h"
#include "kernel/system/ZKLogReason.h"
#include "kernel/system/ZKStatus.h"

namespace {

// Formats through a non-literal format, as callers that pass a message on do.
const char* Empty() {
    return "";
}

// The sign of the code picks the word, whichever function is called: below zero writes Error,
// above zero writes Warning. ZKLogError hands a negative code back, so -5 returns -5, and turns a
// positive one such as 3 into 0.
TEST(Log, StatusLinesFollowTheSignOfTheCode) {
    LogCapture capture;
    EXPECT_EQ(ZKLogError(-5, "%s", Empty()), -5);  // a format, so the ": " piece comes
    EXPECT_EQ(ZKLogError(3, "odd %d", 7), 0);
    ZKLogWarning(-1, "negative warning");
    // Without a format the ": " is left out as well, so the line is the header and a full stop.
    ZKLogWarning(2, nullptr);
    const std::vector<std::string> expected = {
        "# ZKLib Error -5: .\n",
        "# ZKLib Warning 3: odd 7.\n",
        "# ZKLib Error -1: negative warning.\n",
        "# ZKLib Warning 2.\n",
    };
    EXPECT_EQ(capture.Take(), expected);
}

// An empty format counts as no message, just like a null one. This differs from a "%s" with an
// empty argument, which still writes the ": " before the full stop.
TEST(Log, EmptyFormatGivesTheBareHeader) {
    LogCapture capture;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-zero-length"  // the empty format is the case under test
    EXPECT_EQ(ZKLogError(-5, ""), -5);
#pragma GCC diagnostic pop
    EXPECT_EQ(ZKLogError(-5, nullptr), -5);
    EXPECT_EQ(capture.Take(),
              (std::vector<std::string>{"# ZKLib Error -5.\n", "# ZKLib Error -5.\n"}));
}

// The errno piece follows the full stop of the message, in parentheses, and a second full stop
// ends the line. With errno 0 the whole piece is left out. The numbers and words in the table are
// those of Linux.
TEST(Log, ErrnoPieceNamesTheErrorBySymbol) {
    LogCapture capture;
    struct Case {
        int err;
        std::string expected;
    };
    const Case cases[] = {
        {ENOENT,
         "# ZKLib Error -891: Can't open file \"x\". (errno 2: ENOENT: No such file or "
         "directory).\n"},
        {0, "# ZKLib Error -891: Can't open file \"x\".\n"},
        // Reasons without a row in the log's table read as the system says them: a FUSE disk
        // whose driver is gone, a call the disk does not offer, a network disk.
        {ENOTCONN,
         "# ZKLib Error -891: Can't open file \"x\". (errno 107: ENOTCONN: Transport endpoint is "
         "not connected).\n"},
        {ENOSYS,
         "# ZKLib Error -891: Can't open file \"x\". (errno 38: ENOSYS: Function not "
         "implemented).\n"},
        {EOPNOTSUPP,
         "# ZKLib Error -891: Can't open file \"x\". (errno 95: EOPNOTSUPP: Operation not "
         "supported).\n"},
        {ESTALE,
         "# ZKLib Error -891: Can't open file \"x\". (errno 116: ESTALE: Stale file handle).\n"},
        {ETIMEDOUT,
         "# ZKLib Error -891: Can't open file \"x\". (errno 110: ETIMEDOUT: Connection timed "
         "out).\n"},
        // A number that the system has no name for either.
        {4000, "# ZKLib Error -891: Can't open file \"x\". (errno 4000: Unknown error 4000).\n"},
        // Linux numbers EDEADLK 35; its row is kept by name, while 11 (EAGAIN here) has none and
        // reads as the system says it.
        {EDEADLK,
         "# ZKLib Error -891: Can't open file \"x\". (errno 35: EDEADLK: Resource deadlock "
         "avoided).\n"},
        {EAGAIN,
         "# ZKLib Error -891: Can't open file \"x\". (errno 11: EAGAIN: Resource temporarily "
         "unavailable).\n"},
        {ENAMETOOLONG,
         "# ZKLib Error -891: Can't open file \"x\". (errno 36: ENAMETOOLONG: File name too "
         "long).\n"},
    };
    for (const Case& c : cases) {
        // Set right before the call, because the checks of the previous round run library code
        // that may change errno.
        errno = c.err;
        EXPECT_EQ(ZKLogErrorWithErrno(kZKErrFileCantOpen, "Can't open file \"%s\"", "x"), -891);
        EXPECT_EQ(errno, c.err) << "logging must leave errno as it found it";
        // Take() also empties the capture, so each round sees its own line and nothing from
        // earlier ones.
        EXPECT_EQ(capture.Take(), std::vector<std::string>{c.expected});
    }
}

// A logged failure replaces the kept reason only when errno is not 0. ENOSPC therefore survives
// two later failures, and EROFS then takes its place although its line is muted.
TEST(Log, KeepsTheSystemReasonOfTheThreadsLastFailureEvenWhenMuted) {
    LogCapture capture;
    // Earlier tests log with an errno on this same thread, so the kept value has to be cleared
    // first.
    ZKLogSetLastErrno(0);
    errno = ENOSPC;
    ZKLogErrorWithErrno(kZKErrFileWrite, "full");
    EXPECT_EQ(ZKLogLastErrno(), ENOSPC);
    // A later failure without a reason of the system's leaves the kept one.
    ZKLogError(kZKErrFileWrite, "no errno");
    // Logging leaves errno at ENOSPC, so without this reset the next call would store the same
    // reason again and prove nothing.
    errno = 0;
    ZKLogErrorWithErrno(kZKErrFileWrite, "errno 0");
    EXPECT_EQ(ZKLogLastErrno(), ENOSPC);
    ZKLogErrorMute();
    errno = EROFS;
    ZKLogErrorWithErrno(kZKErrFileCantOpen, "muted");
    ZKLogErrorUnmute();
    EXPECT_EQ(ZKLogLastErrno(), EROFS) << "a muted line still keeps its reason";
    int other = -1;
    // errno is separate for each thread, so the EACCES set in the worker cannot reach the main
    // thread. The join comes before other is read, which is why a plain int is enough.
    std::thread([&other] {
        errno = EACCES;
        ZKLogErrorWithErrno(kZKErrFileCantOpen, "another thread");
        other = ZKLogLastErrno();
    }).join();
    EXPECT_EQ(other, EACCES);
    EXPECT_EQ(ZKLogLastErrno(), EROFS) << "another thread's failure is not this thread's";
    // Leaves no EROFS behind for tests that run later on this thread.
    ZKLogSetLastErrno(0);
    EXPECT_EQ(ZKLogLastErrno(), 0);
    capture.Take();
}

// Muting is a count, not a switch. It goes 1, 2, 1, so code -2 is still silent, and the unmutes
// after the plain line bring it to 0 and hold it there, so code -3 is heard.
TEST(Log, MutingSilencesStatusLinesButNotPlainOnes) {
    LogCapture capture;
    ZKLogErrorMute();
    ZKLogErrorMute();
    ZKLogErrorUnmute();
    EXPECT_EQ(ZKLogError(-2, "muted"), -2) << "the code comes back while muted";
    ZKLog("plain %d\n", 1);
    ZKLogErrorUnmute();
    ZKLogErrorUnmute();  // at 0 already: stays 0
    ZKLogError(-3, "heard");
    EXPECT_EQ(capture.Take(),
              (std::vector<std::string>{"plain 1\n", "# ZKLib Error -3: heard.\n"}));
}

TEST(Log, PlainLogDeliversTheTextUnchangedAndNothingWhenEmpty) {
    LogCapture capture;
    // Here the formatted result decides, not the format: an empty result delivers no message at
    // all, where a status line would still be written.
    ZKLog("%s", Empty());
    ZKLog(nullptr);
    ZKLog("no line end");
    EXPECT_EQ(capture.Take(), std::vector<std::string>{"no line end"});
}

// The capture is set up only after the call, so a line held back for a later procedure would show
// up in Take(). The code is returned even though nobody receives the line.
TEST(Log, NothingWithoutProcedure) {
    ZKSetCustomLogMessageProc(nullptr, true);
    EXPECT_EQ(ZKLogError(-7, "lost"), -7);
    LogCapture capture;
    EXPECT_TRUE(capture.Take().empty());
}

// The header "# ZKLib Error -1: " takes 18 characters, so 32749 of the 40000 letters fit into the
// 32767 that are delivered.
TEST(Log, LongMessageIsCutAtTheBufferEnd) {
    LogCapture capture;
    const std::string message(40000, 'm');
    ZKLogError(-1, "%s", message.c_str());
    const std::vector<std::string> lines = capture.Take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].size(), 32767u);
    EXPECT_EQ(lines[0].back(), 'm') << "no '.' and no line end after a cut message";

    // A plain line has no header but the same limit, so here all 32767 characters are letters.
    ZKLog("%s", message.c_str());
    EXPECT_EQ(capture.Take().at(0).size(), 32767u);
}

// A line that has no room for its errno piece is cut inside that piece, rather than being dropped
// or sent without it.
TEST(Log, CutErrnoPieceStillDeliversTheLine) {
    LogCapture capture;
    const std::string header = "# ZKLib Error -1: ";
    // Leaves room for the "." but not for the whole errno piece.
    const std::string message(32767 - header.size() - 1 - 10, 'm');
    errno = ENOENT;
    ZKLogErrorWithErrno(-1, "%s", message.c_str());
    const std::vector<std::string> lines = capture.Take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].size(), 32767u);
    // The header and the message fill 18 + 32738 = 32756 characters, which leaves 11: the ten
    // compared here and the ":" that follows the errno number.
    EXPECT_EQ(lines[0].substr(header.size() + message.size(), 10), ". (errno 2");
}

TEST(Log, WorkerLinesAreDroppedUnlessTheProcedureAcceptsAnyThread) {
    {
        // Each capture has its own block, so the first is gone before the second is set up with
        // the other setting. A dropped line is lost for good, as the capture is still empty after
        // the join.
        LogCapture capture(false);
        std::thread([] { ZKLogError(-1, "from a worker"); }).join();
        EXPECT_TRUE(capture.Take().empty());
    }
    {
        LogCapture capture(true);
        std::thread([] { ZKLogError(-1, "from a worker"); }).join();
        EXPECT_EQ(capture.Take(), std::vector<std::string>{"# ZKLib Error -1: from a worker.\n"});
    }
}

// The name is an empty string and not null, even for -893, the number of kZKErrFileNotOpen.
TEST(Log, StatusRawNameIsAlwaysEmpty) {
    EXPECT_STREQ(ZKGetStatusRawName(-893), "");
}

// Three calls give two lines. A failed ZKAssert logs with code -1 and so reads as an Error, while
// ZKAssertWarning logs with 1 and reads as a Warning; both return, and the test goes on.
TEST(Log, FailedAssertionLogsAndHoldingOneDoesNot) {
    LogCapture capture;
    ZKAssert("file.cpp", "Function", 12, true, "holds");
    ZKAssert("file.cpp", "Function", 12, false, "count > 0");
    ZKAssertWarning("file.cpp", "Function", 13, false, "odd");
    const std::vector<std::string> lines = capture.Take();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0],
              "# ZKLib Error -1: Assertion failed in Function (file.cpp:12): count > 0.\n");
    EXPECT_EQ(lines[1], "# ZKLib Warning 1: Assertion failed in Function (file.cpp:13): odd.\n");
}

TEST(LogThreads, EightThreadsLogAtOnceWithoutMixingLines) {
    LogCapture capture(true);
    constexpr int kThreads = 8;
    constexpr int kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) {
                // The code and the text both carry t, so thread 3 writes code -4 and a line put
                // together from two threads would not add up.
                ZKLogError(-(t + 1), "thread %d line %d", t, i);
                // True at 0, 50, 100 and 150, which spreads 32 short mutes over the 1600 lines
                // while other threads are logging.
                if (i % 50 == 0) {
                    ZKLogErrorMute();
                    ZKLogErrorUnmute();
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    const std::vector<std::string> lines = capture.Take();
    // Mutes from other threads may silence some lines; every line delivered must be whole.
    EXPECT_GT(lines.size(), 0u);
    for (const std::string& line : lines) {
        int code, t, i;
        char end = 0;
        // The last %c picks up the character behind the full stop, which has to be the line end. A
        // result of 4 means that each field was found in its place.
        ASSERT_EQ(std::sscanf(line.c_str(), "# ZKLib Error %d: thread %d line %d.%c", &code, &t, &i,
                              &end),
                  4)
            << line;
        EXPECT_EQ(code, -(t + 1));
        EXPECT_EQ(end, '\n');
    }
}

// Each thread has the text of its own failure, even when others ask for theirs at the same time.
TEST(LogThreads, EachThreadReadsTheSystemsWordsForItsOwnReason) {
    const std::pair<int, std::string> reasons[] = {
        {ENOSYS, "ENOSYS: Function not implemented"},
        {ENOTCONN, "ENOTCONN: Transport endpoint is not connected"},
        {ESTALE, "ESTALE: Stale file handle"},
        {4001, "Unknown error 4001"},
    };
    std::vector<std::thread> threads;
    // Atomic because four threads may add to it. It is checked once after the joins instead of in
    // each of the 8000 comparisons.
    std::atomic<int> wrong{0};
    for (const auto& [err, text] : reasons) {
        // A structured binding cannot be captured by its plain name before C++20, so both are
        // copied into captures of the same name.
        threads.emplace_back([&wrong, err = err, text = text] {
            for (int i = 0; i < 2000; ++i) {
                if (ZKGetErrnoText(err) != text) ++wrong;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
