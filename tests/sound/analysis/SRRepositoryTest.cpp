// Repository files and block pyramids: the layout, the saved flags, the file's bytes, its checks
// and the safe ways it is created and opened.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "kernel/files/ZKFile.h"
#include "kernel/files/ZKFileMmap.h"
#include "kernel/linux/ZKFileLinux.h"
#include "sound/analysis/SRBlockOffsetArray.h"
#include "sound/analysis/SRChannel.h"
#include "sound/analysis/SRStatus.h"
#include "tests/kernel/FileCalls.h"
#include "tests/kernel/LogCapture.h"
#include "tests/sound/analysis/AnalysisTestSupport.h"

namespace {

// Gives the index at which each level starts in the flat numbering of blocks, with the total count
// as the last entry. For n = 10, f = 4 the levels hold 10, 3 and 1 blocks, hence 0, 10, 13, 14.
// Arguments that cannot form a pyramid give an empty list.
std::vector<uint64_t> Offsets(uint32_t n, uint32_t f) {
    SRBlockOffsetArray layout;
    layout.SetupAndFill(n, f);
    return {layout.GetOffsets().begin(), layout.GetOffsets().end()};
}

// Each level has ⌈count / f⌉ blocks of the one below, and the pyramid ends at the first level of
// one block, so n = 1 has a single level. With f = 1 the levels would never shrink, and that
// layout stays empty, as does n = 0.
TEST(SRBlockOffsetArray, LevelsShrinkByExactCeilingUpToOneBlock) {
    const struct {
        uint32_t n, f;
        std::vector<uint64_t> offsets;
    } cases[] = {
        {10, 4, {0, 10, 13, 14}},
        {8, 2, {0, 8, 12, 14, 15}},
        {1, 4, {0, 1}},
        // ⌈525 / 75⌉ is 7; the quotient in doubles rounds up to 8.
        {525, 75, {0, 525, 532, 533}},
        {0, 4, {}},
        {10, 1, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Offsets(c.n, c.f), c.offsets) << "n = " << c.n << ", f = " << c.f;
    }
}

// A parent counts as saved only when all its children are. With 6 of 10 blocks and f = 4, parent 0
// covers 0 to 3 and is set, while parent 1 has only 4 and 5 of its four and is not. The last
// parent may have fewer children: with all 10 computed, parent 2 is complete with just 8 and 9.
TEST(SRBlockOffsetArray, SavedFlagsKeepEveryParentOfStoredChildren) {
    const struct {
        uint32_t n, f, computed;
        std::string flags;  // one digit per block, level 0 first
    } cases[] = {
        {10, 4, 6,
         "1111110000"
         "100"
         "0"},
        {10, 4, 0,
         "0000000000"
         "000"
         "0"},
        {10, 4, 10,
         "1111111111"
         "111"
         "1"},
        {8, 2, 8,
         "11111111"
         "1111"
         "11"
         "1"},
        {8, 2, 5,
         "11111000"
         "1100"
         "10"
         "0"},
        // ⌊(1/49)·49⌋ in doubles is 0: the parent of 49 stored children would read as missing.
        {98, 49, 49,
         std::string(49, '1') + std::string(49, '0') +
             "10"
             "0"},
    };
    for (const auto& c : cases) {
        SRBlockOffsetArray layout;
        layout.SetupAndFill(c.n, c.f);
        ZTArray<uint8_t> flags;
        layout.ComputeIntermediateBlocksSavedFlags(&flags, c.computed);
        std::string digits;
        // One digit per flag makes a mismatch readable in the failure message; any nonzero byte
        // counts as set.
        for (uint8_t flag : flags) digits += flag != 0 ? '1' : '0';
        EXPECT_EQ(digits, c.flags)
            << "n = " << c.n << ", f = " << c.f << ", computed " << c.computed;
    }
}

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A channel of n = 10, f = 4 with blocks of 100 bytes (one page each).
class SRChannelTest : public ::testing::Test {
protected:
    // Three levels of 10, 3 and 1 blocks, 14 in all; the positions and sizes expected below follow
    // from this.
    SRChannelTest() { fLayout.SetupAndFill(10, 4); }

    // Each call makes a separate object over the same file name, so a test can write through one
    // channel and check through another. They are all given the address of the fixture's layout.
    std::unique_ptr<SRChannel> Channel(const char* name = "ZONOS-A1-x-000") const {
        return std::make_unique<SRChannel>(name, H(), B(), &fLayout);
    }
    // A file mapping must start at a multiple of the page size, so the header is padded and block
    // 0 begins on a page boundary.
    static uint64_t H() { return GetRoundedToMemmapPageSize(kSRRepFileHeaderSize); }
    static uint64_t B() { return GetRoundedToMemmapPageSize(100); }
    uint64_t FileSize() const { return H() + B() * fLayout.GetTotalCount(); }

    RepositoryFolder fRepository;
    SRBlockOffsetArray fLayout;
};

TEST_F(SRChannelTest, NewFileHoldsHeaderAndEveryBlockSlot) {
    auto channel = Channel();
    ASSERT_EQ(channel->OpenRepository(0, true), kSRNoErr);
    const std::string path = fRepository / "ZONOS-A1-x-000";
    const std::string bytes = FileBytes(path);
    ASSERT_EQ(bytes.size(), FileSize());
    // Signature and byte-order mark, then the computed count 0 at byte 8 and the level-0 count 10
    // at byte 12, both little-endian. The name field starts with its length, 16: 14 characters and
    // two zero bytes. The explicit lengths 16 and 20 are needed because the literals contain
    // zeros, which would otherwise end the strings early.
    const std::string expected = std::string("REP2LITE\0\0\0\0\x0A\0\0\0", 16) +
                                 std::string("\x10\0\0\0ZONOS-A1-x-000\0\0", 20);
    EXPECT_EQ(bytes.substr(0, expected.size()), expected);
    // Blocks not yet written read as zeros, though the file already has its full size.
    EXPECT_EQ(bytes.find_first_not_of('\0', expected.size()), std::string::npos);
    EXPECT_EQ(PermissionBits(path), 0600);
    // Nothing is left beside it.
    EXPECT_EQ(CountFolderEntries(fRepository.Folder().Path()), 1);
}

TEST_F(SRChannelTest, BlocksBeyondThePyramidAreNull) {
    auto channel = Channel();
    ASSERT_EQ(channel->OpenRepository(0, true), kSRNoErr);
    // Each of these three indexes is the first one past the end: level 3 of 3, block 10 of 10,
    // block 3 of 3.
    EXPECT_EQ(channel->GetBlock(fLayout.GetLevelCount(), 0), nullptr);
    EXPECT_EQ(channel->GetBlock(0, 10), nullptr);
    EXPECT_EQ(channel->GetBlock(1, 3), nullptr);
    ASSERT_NE(channel->GetBlock(0, 9), nullptr);
    EXPECT_EQ(channel->GetBlock(0, 9)->GetPosition(), H() + 9 * B());
    // Blocks lie level after level: the top block follows the 10 + 3 blocks below it, so its slot
    // is 13.
    EXPECT_EQ(channel->GetBlock(2, 0)->GetPosition(), H() + 13 * B());
}

TEST_F(SRChannelTest, SavedBlocksReadBackThroughTheMapping) {
    auto channel = Channel();
    ASSERT_EQ(channel->OpenRepository(0, true), kSRNoErr);
    SRBlock* block = channel->GetBlock(0, 3);
    // The slot exists in the file, but a block that was never saved loads as null rather than as
    // zeros.
    EXPECT_EQ(block->LoadRawBuffer(), nullptr);
    std::vector<uint8_t> data(B(), 0x5A);
    // A refused null leaves the block unsaved, which is why the next save still succeeds.
    EXPECT_EQ(block->SaveRawBuffer(nullptr), kSRErrRefused);
    ASSERT_EQ(block->SaveRawBuffer(data.data()), kSRNoErr);
    // A block is written once; a second save is refused even with the same data.
    EXPECT_EQ(block->SaveRawBuffer(data.data()), kSRErrRefused);
    const void* loaded = block->LoadRawBuffer();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(std::memcmp(loaded, data.data(), data.size()), 0);
    // Loading again returns the same address, so the pointer from the first load is still good.
    EXPECT_EQ(block->LoadRawBuffer(), loaded);
}

TEST_F(SRChannelTest, ReopenedFileMarksTheComputedBlocksSaved) {
    {
        auto channel = Channel();
        ASSERT_EQ(channel->OpenRepository(0, true), kSRNoErr);
        // No block was saved here: the flags checked after reopening come from the count in the
        // header alone.
        channel->UpdateRepository(6);
    }
    auto channel = Channel();
    // This value asks for no particular count; the check replaces it with the one found in the
    // file.
    uint32_t computed = 0xFFFFFFFF;
    ASSERT_TRUE(channel->CheckRepository(&computed));
    EXPECT_EQ(computed, 6u);
    ASSERT_EQ(channel->OpenRepository(computed, false), kSRNoErr);
    EXPECT_TRUE(channel->GetBlock(0, 5)->IsSaved());
    EXPECT_FALSE(channel->GetBlock(0, 6)->IsSaved());
    // Six stored blocks complete only the first parent, as ⌊6 / 4⌋ = 1, and one complete parent of
    // three is not enough for the top block.
    EXPECT_TRUE(channel->GetBlock(1, 0)->IsSaved());
    EXPECT_FALSE(channel->GetBlock(1, 1)->IsSaved());
    EXPECT_FALSE(channel->GetBlock(2, 0)->IsSaved());
}

// Rewrites bytes of the repository file at a position.
void Patch(const std::string& path, long position, const std::string& bytes) {
    // Opening for both reading and writing keeps the existing contents; output alone would
    // truncate the file and lose the bytes around the patch.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(position);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST_F(SRChannelTest, CheckRefusesForeignFilesSilently) {
    const std::string path = fRepository / "ZONOS-A1-x-000";
    const struct {
        const char* what;
        void (*damage)(const std::string& path, uint64_t size);
        // The count the caller expects; 0xFFFFFFFF accepts whatever valid count the file holds.
        uint32_t asked;
    } cases[] = {
        {"wrong size", [](const std::string& p, uint64_t size) { truncate(p.c_str(), size - 1); },
         0xFFFFFFFF},
        {"another name", [](const std::string& p, uint64_t) { Patch(p, 20, "Y"); }, 0xFFFFFFFF},
        {"bad signature", [](const std::string& p, uint64_t) { Patch(p, 0, "REP3"); }, 0xFFFFFFFF},
        {"bad byte-order mark", [](const std::string& p, uint64_t) { Patch(p, 4, "ETIL"); },
         0xFFFFFFFF},
        {"computed above the level-0 count",
         [](const std::string& p, uint64_t) { Patch(p, 8, std::string("\x0B\0\0\0", 4)); },
         0xFFFFFFFF},
        {"computed 5 against 7",
         [](const std::string& p, uint64_t) { Patch(p, 8, std::string("\x05\0\0\0", 4)); }, 7},
        {"a link to a valid file",
         [](const std::string& p, uint64_t) {
             // The file behind the link stays intact, so the link itself is the only ground for
             // refusal.
             rename(p.c_str(), (p + ".real").c_str());
             symlink((p + ".real").c_str(), p.c_str());
         },
         0xFFFFFFFF},
    };
    for (const auto& c : cases) {
        {
            auto writer = Channel();
            ASSERT_EQ(writer->OpenRepository(0, true), kSRNoErr);
        }
        uint32_t computed = 0xFFFFFFFF;
        // The undamaged file must pass first; otherwise a refusal below would prove nothing about
        // the damage.
        ASSERT_TRUE(Channel()->CheckRepository(&computed)) << c.what;
        c.damage(path, FileSize());
        LogCapture log;
        computed = c.asked;
        EXPECT_FALSE(Channel()->CheckRepository(&computed)) << c.what;
        EXPECT_TRUE(log.Take().empty()) << c.what;
        // Both names are cleared so that the next case starts from a new file; the second exists
        // only after the link case, and its failure otherwise is harmless.
        unlink(path.c_str());
        unlink((path + ".real").c_str());
    }
}

TEST_F(SRChannelTest, OpeningRefusesLinksAndWhatIsNotARegularFile) {
    const std::string path = fRepository / "ZONOS-A1-x-000";
    {
        auto writer = Channel();
        ASSERT_EQ(writer->OpenRepository(0, true), kSRNoErr);
    }
    rename(path.c_str(), (path + ".real").c_str());
    ASSERT_EQ(symlink((path + ".real").c_str(), path.c_str()), 0);
    EXPECT_NE(Channel()->OpenRepository(0, false), kSRNoErr);
    unlink(path.c_str());
    // A plain blocking open of a FIFO for reading waits for a writer, so a channel that opened it
    // that way would hang here instead of failing.
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    EXPECT_NE(Channel()->OpenRepository(0, false), kSRNoErr);
    uint32_t computed = 0xFFFFFFFF;
    EXPECT_FALSE(Channel()->CheckRepository(&computed));
}

TEST_F(SRChannelTest, CreatingReplacesALinkWithoutFollowingIt) {
    const std::string path = fRepository / "ZONOS-A1-x-000";
    const std::string target = fRepository.Folder().WriteFile("elsewhere", "keep me");
    ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
    auto channel = Channel();
    ASSERT_EQ(channel->OpenRepository(0, true), kSRNoErr);
    EXPECT_EQ(ReadFileText(target), "keep me");
    // lstat describes the path itself; stat would follow a link that was still there and report
    // its target as a regular file.
    struct stat st {};
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(static_cast<uint64_t>(st.st_size), FileSize());
}

TEST_F(SRChannelTest, CreatingLeavesTheOldFileWholeForThoseWhoMapIt) {
    const std::string path = fRepository / "ZONOS-A1-x-000";
    {
        auto writer = Channel();
        ASSERT_EQ(writer->OpenRepository(0, true), kSRNoErr);
        std::vector<uint8_t> data(B(), 0x77);
        ASSERT_EQ(writer->GetBlock(0, 9)->SaveRawBuffer(data.data()), kSRNoErr);
    }
    // Another copy of the program maps the old file while this one recreates it.
    const int fd = open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    const auto* old =
        static_cast<const uint8_t*>(mmap(nullptr, FileSize(), PROT_READ, MAP_SHARED, fd, 0));
    // The mapping stays valid after its descriptor is closed.
    close(fd);
    ASSERT_NE(old, MAP_FAILED);
    auto channel = Channel("ZONOS-A1-x-000");
    // The new file must take over the name as a separate inode. The old one then lives on, with
    // its size and bytes, as long as the mapping holds it.
    ASSERT_EQ(channel->OpenRepository(0, true), kSRNoErr);
    // A truncated file would raise SIGBUS here.
    EXPECT_EQ(old[H() + 9 * B() + 50], 0x77);
    munmap(const_cast<uint8_t*>(old), FileSize());
}

// The writes and data syncs that reach the system, in order: "W<position>" and "S".
std::vector<std::string>& Events() {
    // The recording lambdas capture nothing, so they reach the list through this function's
    // static.
    static std::vector<std::string> events;
    return events;
}

ZKFileLinuxCalls RecordingCalls() {
    // Starts from the real table, so the calls not replaced below behave as usual.
    ZKFileLinuxCalls calls = ZKFileLinux::kSystemCalls;
    calls.write = [](int fd, const void* data, size_t size) {
        // Seeking by 0 from the current position reads the offset without moving it. It is taken
        // before the write, so it is where the write starts.
        Events().push_back("W" + std::to_string(lseek(fd, 0, SEEK_CUR)));
        return ZKFileLinux::kSystemCalls.write(fd, data, size);
    };
    calls.syncData = [](int fd) {
        Events().push_back("S");
        return ZKFileLinux::kSystemCalls.syncData(fd);
    };
    return calls;
}

TEST_F(SRChannelTest, RaisedCountReachesTheHeaderOnlyAfterTheBlocks) {
    auto channel = Channel();
    ASSERT_EQ(channel->OpenRepository(0, true), kSRNoErr);
    std::vector<uint8_t> data(B(), 1);
    // Recording starts after the file is created, so the writes of its creation are not in the
    // list.
    Events().clear();
    {
        CallsGuard guard(RecordingCalls());
        ASSERT_EQ(channel->GetBlock(0, 0)->SaveRawBuffer(data.data()), kSRNoErr);
        channel->UpdateRepository(1);
        // A count written again, or lowered, claims nothing new.
        channel->UpdateRepository(1);
    }
    const std::string block = "W" + std::to_string(H());
    // The sync must come between the block and the header: if the raised count reached the disk
    // first, a crash could leave a header that claims a block whose data was lost. The second
    // update repeats count 1 and so writes the header, at position 0, without a sync.
    EXPECT_EQ(Events(), (std::vector<std::string>{block, "S", "W0", "W0"}));
}

}  // namespace
