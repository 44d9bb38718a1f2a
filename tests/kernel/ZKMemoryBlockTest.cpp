/*
 * Checks a block of bytes whose copies share one buffer until one of them is about to change.
 * Contents are read through Bytes(), and Data() pointers are compared where sharing itself
 * matters. The first tests settle what assigning, allocating, clearing, moving and swapping do to
 * size and contents on one thread. The last two then copy and write from eight threads, which
 * count their failures in a slot of their own that is checked after the joins.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "kernel/memory/ZKMemoryBlock.h"

namespace {

// An empty block has a null Data(), which std::string must not be given, so it is handled apart.
// The size is passed along, so zero bytes inside the block are kept.
std::string Bytes(const ZKMemoryBlock& block) {
    return block.IsEmpty() ? std::string()
                           : std::string(static_cast<const char*>(block.Data()), block.Size());
}

// Zeroset, MutableData and Allocate each have to give the changed copy bytes of its own first, so
// a reads "abcd" after all three.
TEST(MemoryBlock, CopiesShareBytesUntilOneIsChanged) {
    ZKMemoryBlock a("abcd", 4);
    ZKMemoryBlock b = a;
    EXPECT_EQ(b.Data(), a.Data());
    b.Zeroset();
    EXPECT_EQ(Bytes(a), "abcd");
    EXPECT_EQ(Bytes(b), std::string(4, '\0'));
    EXPECT_NE(b.Data(), a.Data());

    ZKMemoryBlock c = a;
    static_cast<char*>(c.MutableData())[0] = 'X';
    EXPECT_EQ(Bytes(a), "abcd");
    EXPECT_EQ(Bytes(c), "Xbcd");

    ZKMemoryBlock d = a;
    d.Allocate(2, false);
    EXPECT_EQ(Bytes(a), "abcd");
    EXPECT_EQ(Bytes(d), "ab");
}

// A size of 0 and a null source both leave the block without a buffer, even when the null source
// comes with a size of 3.
TEST(MemoryBlock, EmptyBlocksHoldNoBuffer) {
    const char text[] = "xyz";
    ZKMemoryBlock block(text, 0);
    EXPECT_TRUE(block.IsEmpty());
    EXPECT_EQ(block.Data(), nullptr);
    // Fills the block so that the next call has a buffer to let go.
    block.Assign(text, 3);
    block.Assign(text, 0);
    EXPECT_EQ(block.Data(), nullptr);
    block.Assign(nullptr, 3);
    EXPECT_TRUE(block.IsEmpty());
    EXPECT_EQ(block.MutableData(), nullptr);
    EXPECT_TRUE(block.IsEqual(kZKNullMemoryBlock));
    EXPECT_EQ(kZKNullMemoryBlock.Data(), nullptr);
}

// Without zeroing, the old bytes stay up to the smaller of the two sizes and any growth is filled
// with zeros: "abcd" grown to 8 is four letters and four zeros. With zeroing, the old bytes go
// too.
TEST(MemoryBlock, AllocateKeepsOrZeroesBytes) {
    struct Case {
        const char* start;
        unsigned int size;
        bool zero;
        std::string expected;
    };
    const Case cases[] = {
        {"abcd", 8, false, std::string("abcd\0\0\0\0", 8)},
        {"abcd", 8, true, std::string(8, '\0')},
        {"abcd", 2, false, "ab"},
        {"abcd", 0, false, ""},
        {"", 3, false, std::string(3, '\0')},
    };
    for (const Case& c : cases) {
        ZKMemoryBlock block(c.start, static_cast<unsigned int>(std::strlen(c.start)));
        block.Allocate(c.size, c.zero);
        EXPECT_EQ(Bytes(block), c.expected) << c.start << " " << c.size;
    }
}

TEST(MemoryBlock, ReusedBufferGrowsWithZerosNotOldBytes) {
    ZKMemoryBlock block("abcdefgh", 8);
    block.Clear();
    EXPECT_TRUE(block.IsEmpty());
    EXPECT_EQ(block.Data(), nullptr);
    // Must not bring "abcd" back, whether or not the old memory is used again.
    block.Allocate(4, false);
    EXPECT_EQ(Bytes(block), std::string(4, '\0'));
}

TEST(MemoryBlock, AssignsFromItsOwnBytes) {
    ZKMemoryBlock block("abcdef", 6);
    // The source lies inside the block's own buffer, so the bytes must be taken before that buffer
    // is freed or overwritten. Three bytes from offset 2 of "abcdef" are "cde".
    block.Assign(static_cast<const char*>(block.Data()) + 2, 3);
    EXPECT_EQ(Bytes(block), "cde");
    block.Assign(block);
    EXPECT_EQ(Bytes(block), "cde");
}

TEST(MemoryBlock, ComparesAndSwaps) {
    ZKMemoryBlock a("ab", 2), b("ab", 2), c("ac", 2), d("abc", 3);
    EXPECT_TRUE(a.IsEqual(b));
    EXPECT_FALSE(a.IsEqual(c));
    // The first two bytes agree, so the size has to be compared as well.
    EXPECT_FALSE(a.IsEqual(d));
    a.Swap(&d);
    EXPECT_EQ(Bytes(a), "abc");
    EXPECT_EQ(Bytes(d), "ab");
    ZKMemoryBlock moved = std::move(a);
    EXPECT_EQ(Bytes(moved), "abc");
    EXPECT_TRUE(a.IsEmpty());
}

TEST(MemoryBlockThreads, CopiesAcrossThreadsStayIndependent) {
    std::vector<unsigned char> pattern(4096);
    // Steps of 7 wrapped to one byte: 0, 7, 14 and so on up to 252, then 3.
    for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<unsigned char>(i * 7);
    const ZKMemoryBlock shared(pattern.data(), static_cast<unsigned int>(pattern.size()));
    std::vector<int> failures(8, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&shared, &pattern, &failures, t] {
            for (int round = 0; round < 200; ++round) {
                ZKMemoryBlock copy = shared;
                ZKMemoryBlock second = copy;
                if (std::memcmp(second.Data(), pattern.data(), pattern.size()) != 0) ++failures[t];
                // second and shared may still use the same bytes here, so copy must part from them
                // before it is written. Otherwise another thread's memcmp would see the change.
                static_cast<unsigned char*>(copy.MutableData())[round % pattern.size()] =
                    static_cast<unsigned char>(t);
                if (round % 3 == 0) copy.Zeroset();
                if (round % 5 == 0) second.Allocate(8192, false);
                ZKMemoryBlock third;
                third.Assign(second);
                third.Swap(&copy);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int count : failures) EXPECT_EQ(count, 0);
    EXPECT_EQ(std::memcmp(shared.Data(), pattern.data(), pattern.size()), 0);
}

TEST(MemoryBlockThreads, LastHolderWritesInPlaceAfterOthersLetGo) {
    for (int round = 0; round < 50; ++round) {
        const std::string text(256, 'a');
        std::vector<ZKMemoryBlock> copies;
        {
            // The original ends with this block, so the eight copies are the only holders left and
            // the last of them may write without copying.
            const ZKMemoryBlock original(text.data(), static_cast<unsigned int>(text.size()));
            copies.assign(8, original);
        }
        std::vector<int> failures(8, 0);
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t) {
            // Moving leaves no holder behind in copies, so the number of holders can really fall
            // to one. The lambda is mutable because MutableData() changes the captured block.
            threads.emplace_back([block = std::move(copies[t]), &failures, &text, t]() mutable {
                if (Bytes(block) != text) ++failures[t];
                if (t % 2 == 0) {
                    // Whoever writes last may find the buffer no longer shared and write in
                    // place; the others' reads must all come before.
                    std::memset(block.MutableData(), 'b', block.Size());
                    if (Bytes(block) != std::string(256, 'b')) ++failures[t];
                }
            });
        }
        for (std::thread& thread : threads) thread.join();
        for (int count : failures) EXPECT_EQ(count, 0);
    }
}

}  // namespace
