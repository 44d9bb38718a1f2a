// Analysis processes and data providers: computing, resuming, sharing and surviving a crash.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "kernel/linux/ZKFileLinux.h"
#include "sound/analysis/SRDataProvider.h"
#include "sound/analysis/SRProcess.h"
#include "sound/analysis/SRStatus.h"
#include "tests/kernel/FileCalls.h"
#include "tests/sound/analysis/AnalysisTestSupport.h"
#include "tests/sound/analysis/TestDataProvider.h"

namespace {

// Two channels, f = 4, blocks of 64 cells.
SRProcessSetup TwoChannels(uint32_t n) {
    // 8 × 8 cells of two bytes fill the 128 bytes of a block.
    return {2, n, 128, 4, 8, 8, {0.0, 0.0, 10.0, 100.0}};
}

const char* const kName = "ZONOS-A1-x";

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty string, so a missing file shows up as a
    // difference and not as a crash.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Where two files' bytes first differ; −1 when they are the same (the bytes are too many to
// print).
long FirstDifference(const std::string& a, const std::string& b) {
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        if (a[i] != b[i]) return static_cast<long>(i);
    }
    // When one file is the beginning of the other, the answer is the shorter length: 3 for abc and
    // abcd.
    return a.size() == b.size() ? -1 : static_cast<long>(common);
}

uint32_t HeaderComputed(const std::string& path) {
    const std::string bytes = FileBytes(path);
    // The count of computed blocks is at bytes 8 to 11 of the header. A file too short to hold it
    // yields this value, which matches none of the counts the tests expect.
    uint32_t computed = 0xFFFFFFFF;
    if (bytes.size() >= 12) std::memcpy(&computed, bytes.data() + 8, 4);
    return computed;
}

// Waits until the provider's process is no longer running (at most ten seconds).
bool WaitForEnd(const SRDataProvider& provider) {
    for (int i = 0; i < 10000 && provider.IsProcessRunning(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Asks once more, so that a timeout is told from an end in the last round.
    return !provider.IsProcessRunning();
}

// The two files of a complete run of n blocks in the current repository folder.
std::vector<std::string> CompleteRun(const RepositoryFolder& folder, uint32_t n) {
    TestDataProvider provider;
    // EXPECT is used because the function returns a value, which rules out the ASSERT macros.
    EXPECT_EQ(provider.SetupProcess(TwoChannels(n), kName), kSRNoErr);
    EXPECT_EQ(provider.StartProcess(kSRProcessModeCompute), kSRNoErr);
    EXPECT_TRUE(WaitForEnd(provider));
    EXPECT_TRUE(provider.IsProcessFinished());
    return {FileBytes(folder / "ZONOS-A1-x-000"), FileBytes(folder / "ZONOS-A1-x-001")};
}

// The cells of a stored block.
const uint16_t* Cells(const SRDataProvider& provider, uint32_t channel, uint32_t level,
                      uint32_t index) {
    SRBlock* block = provider.GetProcess()->GetBlock(channel, level, index);
    // Gives null both for a block that does not exist and for one whose cells are not stored yet,
    // so callers test for null before reading cells.
    return block != nullptr ? static_cast<const uint16_t*>(block->LoadRawBuffer()) : nullptr;
}

TEST(SRProcess, LastLevel0BlockFinishesThePyramidBeforeItCounts) {
    RepositoryFolder folder;
    TestDataProvider provider;
    ASSERT_TRUE(provider.StartHeld(TwoChannels(10), kName));
    // Ten blocks with four children to a parent make 3 blocks at level 1 and 1 at level 2, so the
    // last step also has to complete two parents above it.
    provider.Step(10);
    EXPECT_EQ(provider.GetProgress(), 1.0);
    for (uint32_t c = 0; c < 2; ++c) {
        // Level-1 block 2 has children 8 and 9, the level-2 block level-1 blocks 0 to 2.
        const uint16_t* last = Cells(provider, c, 1, 2);
        const uint16_t* top = Cells(provider, c, 2, 0);
        ASSERT_NE(last, nullptr);
        ASSERT_NE(top, nullptr);
        // Cell 0 of a parent has one bit for each child it was built from: two children give
        // 0b0011, and three give 0b0111 below.
        EXPECT_EQ(last[0], 0b0011);
        // The other cells are the sums of the same cell in the children.
        EXPECT_EQ(last[5],
                  TestDataProvider::Level0Cell(8, c, 5) + TestDataProvider::Level0Cell(9, c, 5));
        EXPECT_EQ(top[0], 0b0111);
    }
    EXPECT_EQ(provider.GetProcessState(false), kSRProcessStateComplete);
    provider.EndAccessToBlocks();
    // The header must show all ten blocks, for a later run goes by this count.
    EXPECT_EQ(HeaderComputed(folder / "ZONOS-A1-x-000"), 10u);
}

TEST(SRProcess, StopRecordsProgressAndResumeEndsByteIdentical) {
    std::vector<std::string> whole;
    {
        // This folder lives in a block of its own because its destructor clears the repository
        // folder. If it lasted longer, it would take away the setting made by the next one.
        RepositoryFolder folder;
        whole = CompleteRun(folder, 40);
    }
    RepositoryFolder folder;
    {
        // The provider must be gone before the next one is set up. Providers of one name share a
        // process, and the test wants the state read back from the files.
        TestDataProvider provider;
        ASSERT_TRUE(provider.StartHeld(TwoChannels(40), kName));
        // Stops in the middle of a group: blocks 0 to 35 complete the level-1 blocks 0 to 8, while
        // block 36 starts parent 9, which still lacks three children.
        provider.Step(37);
        provider.StopProcess();
        EXPECT_EQ(provider.GetProcessState(false), kSRProcessStateIncomplete);
        EXPECT_EQ(provider.ends.load(), 1);
        // The end is reported for a stopped run too, but marked as not finished.
        EXPECT_FALSE(provider.lastEndFinished.load());
    }
    EXPECT_EQ(HeaderComputed(folder / "ZONOS-A1-x-000"), 37u);
    EXPECT_EQ(HeaderComputed(folder / "ZONOS-A1-x-001"), 37u);
    TestDataProvider provider;
    ASSERT_EQ(provider.SetupProcess(TwoChannels(40), kName), kSRNoErr);
    // Open mode takes up the stored state without computing, so the progress is exactly what the
    // files say.
    ASSERT_EQ(provider.StartProcess(kSRProcessModeOpen), kSRNoErr);
    EXPECT_EQ(provider.GetProgress(), 37.0 / 40.0);
    // The 37 blocks and their completed parents are there to read.
    EXPECT_NE(Cells(provider, 1, 0, 36), nullptr);
    EXPECT_NE(Cells(provider, 1, 1, 8), nullptr);
    // Block 37 is the first one not computed, as 37 blocks are 0 to 36.
    EXPECT_EQ(Cells(provider, 1, 0, 37), nullptr);
    ASSERT_EQ(provider.StartProcess(kSRProcessModeCompute), kSRNoErr);
    ASSERT_TRUE(WaitForEnd(provider));
    // Only 40 − 37 = 3 blocks may be computed again, and the start from scratch must not have been
    // used.
    EXPECT_EQ(provider.level0Computed.load(), 3u);
    EXPECT_EQ(provider.fromScratchStarts, 0);
    // The comparison covers whole files, headers included, so a resumed run may leave no trace of
    // the interruption.
    EXPECT_EQ(FirstDifference(FileBytes(folder / "ZONOS-A1-x-000"), whole[0]), -1);
    EXPECT_EQ(FirstDifference(FileBytes(folder / "ZONOS-A1-x-001"), whole[1]), -1);
}

TEST(SRProcess, ChannelsThatDisagreeAreRecomputed) {
    RepositoryFolder folder;
    const std::vector<std::string> whole = CompleteRun(folder, 10);
    {
        std::fstream file(folder / "ZONOS-A1-x-001",
                          std::ios::in | std::ios::out | std::ios::binary);
        // Sets the computed count of channel 1 to 5, low byte first, while channel 0 still says
        // 10. The length is passed as 4 because the bytes contain zeros.
        file.seekp(8);
        file.write("\x05\0\0\0", 4);
    }
    TestDataProvider provider;
    ASSERT_EQ(provider.SetupProcess(TwoChannels(10), kName), kSRNoErr);
    ASSERT_EQ(provider.StartProcess(kSRProcessModeCompute), kSRNoErr);
    ASSERT_TRUE(WaitForEnd(provider));
    // With no count that holds for both channels, the run starts over: all ten blocks are
    // computed, not just the five that channel 1 seems to lack.
    EXPECT_EQ(provider.fromScratchStarts, 1);
    EXPECT_EQ(provider.level0Computed.load(), 10u);
    EXPECT_EQ(FirstDifference(FileBytes(folder / "ZONOS-A1-x-001"), whole[1]), -1);
}

TEST(SRProcess, OpenModeCreatesNothingAndComputeModeThen) {
    RepositoryFolder folder;
    TestDataProvider provider;
    ASSERT_EQ(provider.SetupProcess(TwoChannels(10), kName), kSRNoErr);
    EXPECT_EQ(provider.StartProcess(kSRProcessModeOpen), kSRNoErr);
    EXPECT_EQ(provider.GetProcessState(false), kSRProcessStateNone);
    // Opening a name without stored files must not leave empty ones behind.
    EXPECT_EQ(CountFolderEntries(folder.Folder().Path()), 0);
    ASSERT_EQ(provider.StartProcess(kSRProcessModeCompute), kSRNoErr);
    ASSERT_TRUE(WaitForEnd(provider));
    EXPECT_TRUE(provider.IsProcessFinished());
    // One file for each of the two channels.
    EXPECT_EQ(CountFolderEntries(folder.Folder().Path()), 2);
}

TEST(SRProcess, FailedStepKeepsTheHeadersCounts) {
    RepositoryFolder folder;
    TestDataProvider provider;
    // Set before the start, as the worker reads it once it is running.
    provider.failAt = 4;
    ASSERT_EQ(provider.SetupProcess(TwoChannels(10), kName), kSRNoErr);
    ASSERT_EQ(provider.StartProcess(kSRProcessModeCompute), kSRNoErr);
    ASSERT_TRUE(WaitForEnd(provider));
    EXPECT_FALSE(provider.lastEndFinished.load());
    EXPECT_EQ(provider.GetProcessState(false), kSRProcessStateIncomplete);
    // Unlike a requested stop, a failure does not record the progress made so far, so the count
    // stays at the 0 it had at the start.
    EXPECT_EQ(HeaderComputed(folder / "ZONOS-A1-x-000"), 0u);
}

TEST(SRProcess, BlocksAreRefusedWhileTheWorkerRunsUnpaused) {
    RepositoryFolder folder;
    TestDataProvider provider;
    ASSERT_EQ(provider.SetupProcess(TwoChannels(10), kName), kSRNoErr);
    ASSERT_EQ(provider.StartProcess(kSRProcessModeCompute), kSRNoErr);
    // Starts with one entry, so that an empty array afterwards shows that the refused call cleared
    // it.
    ZTArray<const void*> blocks{nullptr};
    // Called without NeedAccessToBlocks first, which is what makes it fail.
    EXPECT_FALSE(provider.LoadBlocks(&blocks, nullptr, nullptr, 0, 0, 0, 10, true));
    EXPECT_TRUE(blocks.empty());
    ASSERT_TRUE(WaitForEnd(provider));
    // Access is requested in the same way after the worker has ended, so readers need no separate
    // path for a finished process.
    ASSERT_TRUE(provider.NeedAccessToBlocks());
    EXPECT_TRUE(provider.LoadBlocks(&blocks, nullptr, nullptr, 0, 0, 0, 10, false));
    EXPECT_EQ(blocks.size(), 10u);
    provider.EndAccessToBlocks();
}

TEST(SRProcess, LoadBlocksPicksTheLevelAndBoundsTheMissingPart) {
    RepositoryFolder folder;
    TestDataProvider provider;
    ASSERT_TRUE(provider.StartHeld(TwoChannels(10), kName));
    // Five blocks complete the level-1 block 0 from children 0 to 3; block 1 would need 4 to 7 and
    // stays missing.
    provider.Step(5);
    ZTArray<const void*> blocks;
    ZGRect loaded, missing;
    // One map unit a pixel: level 0, blocks of 10 units, the first five stored.
    EXPECT_TRUE(provider.LoadBlocks(&blocks, &loaded, &missing, 0, {0, 0, 100, 10}, {0, 0, 100, 50},
                                    false));
    EXPECT_EQ(blocks.size(), 5u);
    // Five blocks of 10 units reach 50. The rectangles cover whole blocks, so their height is 100
    // although the view is just 50 high.
    EXPECT_EQ(loaded, (ZGRect{0, 0, 50, 100}));
    EXPECT_EQ(missing, (ZGRect{50, 0, 100, 100}));
    // 4 map units a pixel: level 1, whose first block (children 0 to 3) is stored.
    EXPECT_TRUE(
        provider.LoadBlocks(&blocks, &loaded, &missing, 0, {0, 0, 25, 10}, {0, 0, 100, 50}, true));
    // A level-1 block is 4 × 10 = 40 units wide, so 100 units need three. With the last argument
    // true, missing blocks stay in the array as null.
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_NE(blocks[0], nullptr);
    EXPECT_EQ(blocks[1], nullptr);
    // Null entries count as loaded here: 3 × 40 = 120, past the 100 units of data, which leaves no
    // missing part.
    EXPECT_EQ(loaded, (ZGRect{0, 0, 120, 100}));
    EXPECT_EQ(missing, kZGNullRect);
    provider.EndAccessToBlocks();
    provider.StopProcess();
}

// The crash test's child: runs the whole analysis on its own thread and kills itself at its
// killAt-th file write.
std::atomic<int> sWritesLeft{0};

[[noreturn]] void RunChildUntilKilled(int killAt) {
    sWritesLeft = killAt;
    ZKFileLinuxCalls calls = ZKFileLinux::kSystemCalls;
    // The lambda captures nothing, so its countdown is kept in sWritesLeft.
    calls.write = [](int fd, const void* data, size_t size) {
        // With killAt 3 two writes reach the system and the process dies before the third. SIGKILL
        // cannot be caught, so no destructor or cleanup gets to tidy the files.
        if (--sWritesLeft == 0) raise(SIGKILL);
        return ZKFileLinux::kSystemCalls.write(fd, data, size);
    };
    ZKFileLinux::SetCalls(calls);
    {
        // The provider is destroyed before the exit below, so writes made while it goes away are
        // part of the countdown too.
        TestDataProvider provider;
        provider.StartHeld(TwoChannels(6), kName);
        provider.Step(6);
        provider.StopProcess();
    }
    // Skips the exit handlers and static destructors that the child inherited from the test
    // program. Status 0 tells the parent that no kill happened.
    _exit(0);
}

TEST(SRProcess, KilledWriterNeverLeavesBlocksItDidNotFinish) {
    std::vector<std::string> whole;
    {
        RepositoryFolder folder;
        whole = CompleteRun(folder, 6);
    }
    bool completed = false;
    // Moves the kill one write further each round, until a child gets through without reaching its
    // killAt-th write.
    for (int k = 1; !completed && k < 200; ++k) {
        RepositoryFolder folder;
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child does not come back from this call, so what follows runs in the parent alone.
        if (child == 0) RunChildUntilKilled(k);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A killed child has not exited normally, so WIFEXITED is false for it.
        completed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        {
            // The reader is limited to this block, as the finisher uses the same name and would
            // otherwise share its process instead of opening the files afresh.
            TestDataProvider reader;
            ASSERT_EQ(reader.SetupProcess(TwoChannels(6), kName), kSRNoErr);
            ASSERT_EQ(reader.StartProcess(kSRProcessModeOpen), kSRNoErr);
            if (completed) {
                EXPECT_TRUE(reader.IsProcessFinished());
            }
            // A child killed very early may leave nothing that can be opened; the blocks are
            // visited only if both channels are there.
            for (uint32_t c = 0; c < 2 && reader.ChannelCount() == 2; ++c) {
                for (uint32_t level = 0; level < reader.BlockLevelCount(); ++level) {
                    for (uint32_t i = 0; i < reader.BlockCountAtLevel(level); ++i) {
                        SRBlock* block = reader.GetProcess()->GetBlock(c, level, i);
                        const void* cells = block->LoadRawBuffer();
                        // A block may be missing after a kill. What is not allowed is one that is
                        // handed out with wrong cells.
                        if (cells == nullptr) continue;
                        // Blocks have the same place in every run of the same set-up, so the
                        // block's own position finds the matching bytes in the complete file.
                        EXPECT_EQ(std::memcmp(cells, whole[c].data() + block->GetPosition(),
                                              block->GetSize()),
                                  0)
                            << "write " << k << ", channel " << c << ", level " << level
                            << ", block " << i;
                    }
                }
            }
        }
        TestDataProvider finisher;
        ASSERT_EQ(finisher.SetupProcess(TwoChannels(6), kName), kSRNoErr);
        // Wherever the kill fell, a new run must resume or start over and end with the same files
        // as an undisturbed one.
        ASSERT_EQ(finisher.StartProcess(kSRProcessModeCompute), kSRNoErr);
        ASSERT_TRUE(WaitForEnd(finisher));
        EXPECT_EQ(FirstDifference(FileBytes(folder / "ZONOS-A1-x-000"), whole[0]), -1)
            << "write " << k;
        EXPECT_EQ(FirstDifference(FileBytes(folder / "ZONOS-A1-x-001"), whole[1]), -1)
            << "write " << k;
    }
    // Fails if the loop used up its rounds without a child that ran to the end, as the later
    // writes would then be untested.
    EXPECT_TRUE(completed);
}

TEST(SRDataProvider, ProvidersOfOneNameShareOneProcess) {
    RepositoryFolder folder;
    TestDataProvider first, second, other;
    ASSERT_EQ(first.SetupProcess(TwoChannels(10), kName), kSRNoErr);
    ASSERT_EQ(second.SetupProcess(TwoChannels(10), kName), kSRNoErr);
    EXPECT_EQ(first.GetProcess(), second.GetProcess());
    // The provider that was bound first is the main one, which does the computing for all that
    // share the process.
    EXPECT_TRUE(first.GetProcess()->IsMainDataProvider(&first));
    EXPECT_FALSE(first.GetProcess()->IsMainDataProvider(&second));
    // Another set-up under the same name is refused.
    EXPECT_EQ(other.SetupProcess(TwoChannels(11), kName), kSRErrRefused);
    EXPECT_EQ(other.GetProcess(), nullptr);
    // The same name keeps the process, whatever the set-up.
    SRProcess* process = first.GetProcess();
    // Success here does not mean that the set-up with 11 blocks was taken over; the provider keeps
    // what it has.
    EXPECT_EQ(first.SetupProcess(TwoChannels(11), kName), kSRNoErr);
    EXPECT_EQ(first.GetProcess(), process);
    // The main provider leaves: the next one computes.
    first.SetNoProcess();
    // The process outlives its first provider because the second still uses it, so the pointer
    // taken above remains usable.
    EXPECT_TRUE(process->IsMainDataProvider(&second));
    ASSERT_EQ(second.StartProcess(kSRProcessModeCompute), kSRNoErr);
    ASSERT_TRUE(WaitForEnd(second));
    // The counters belong to the providers, so they show that the work went to the second and not
    // to the one that left.
    EXPECT_EQ(second.level0Computed.load(), 10u);
    EXPECT_EQ(first.level0Computed.load(), 0u);
}

TEST(SRDataProvider, RefusesSetupsAndNamesItCannotUse) {
    RepositoryFolder folder;
    SRProcessSetup invalid = TwoChannels(10);
    invalid.blockCtxWidth = 6;  // not a multiple of f
    // Status and binding are separate: a null set-up or an empty name asks for no process, which
    // succeeds but leaves the provider unbound. Channel files add four bytes such as -000 to the
    // name, and Linux file systems commonly allow 255: 251 + 4 fits, 252 + 4 does not.
    const struct {
        const char* what;
        SRProcessSetup setup;
        std::string name;
        int status;
        bool bound;
    } cases[] = {
        {"valid", TwoChannels(10), kName, kSRNoErr, true},
        {"invalid set-up", invalid, kName, kSRErrRefused, false},
        {"null set-up", kSRNullProcessSetup, kName, kSRNoErr, false},
        {"empty name", TwoChannels(10), "", kSRNoErr, false},
        {"slash", TwoChannels(10), "ZONOS-a/b", kSRErrRefused, false},
        {"parent folder", TwoChannels(10), "..", kSRErrRefused, false},
        {"hidden", TwoChannels(10), ".ZONOS", kSRErrRefused, false},
        {"control character", TwoChannels(10), "ZONOS-a\nb", kSRErrRefused, false},
        {"251 bytes with -000", TwoChannels(10), std::string(251, 'a'), kSRNoErr, true},
        {"252 bytes with -000", TwoChannels(10), std::string(252, 'a'), kSRErrRefused, false},
    };
    for (const auto& c : cases) {
        TestDataProvider provider;
        EXPECT_EQ(provider.SetupProcess(c.setup, c.name.c_str()), c.status) << c.what;
        EXPECT_EQ(provider.IsProcessSetupOk(), c.bound) << c.what;
    }
}

TEST(SRDataProvider, WithoutProcessEveryQueryIsEmpty) {
    TestDataProvider provider;
    // Filled beforehand, so the check below shows that the array is emptied even without a
    // process.
    ZTArray<const void*> blocks{nullptr};
    EXPECT_EQ(provider.StartProcess(kSRProcessModeCompute), kSRErrRefused);
    EXPECT_FALSE(provider.NeedAccessToBlocks());
    EXPECT_FALSE(provider.LoadBlocks(&blocks, nullptr, nullptr, 0, 0, 0, 1, true));
    EXPECT_TRUE(blocks.empty());
    EXPECT_EQ(provider.BlockLevelCount(), 0u);
    EXPECT_EQ(provider.GetProgress(), 0.0);
}

TEST(SRDataProvider, BuildsRepositoryNamesFromTheAnalysisIdentity) {
    // The first two parts are required, and without either of them the name is empty; the third is
    // appended only when it is given.
    const struct {
        const char *a, *b, *c, *name;
    } cases[] = {
        {"A1", "", "", ""},
        {"", "x", "", ""},
        {"A1", "x", "", "ZONOS-A1-x"},
        {"A1", "x", "y", "ZONOS-A1-x-y"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(SRDataProvider::BuildRepositoryFileNameString(c.a, c.b, c.c).c_str(), c.name);
    }
}

TEST(SRDataProvider, LastProviderGoingAwayRecordsProgressAndEndsTheProcess) {
    RepositoryFolder folder;
    {
        TestDataProvider provider;
        ASSERT_TRUE(provider.StartHeld(TwoChannels(40), kName));
        // Leaves the block without StopProcess, so it is up to the destructor to end the worker
        // and record the count.
        provider.Step(12);
    }
    // The manager must no longer find the name, or a later provider would be bound to a process
    // that has ended.
    EXPECT_EQ(SRProcessMgr::sShared.GetProcessByRepFileName(kName), nullptr);
    EXPECT_EQ(HeaderComputed(folder / "ZONOS-A1-x-000"), 12u);
}

}  // namespace
