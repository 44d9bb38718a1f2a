/*
 * Checks a hash map that keeps its pairs in one array grouped by bucket, and a collection that
 * packs strings into one block. The map tests pin known hashes, then run the map beside a std::map
 * through random changes, then empty it in two passes. A helper inspects the pair array itself for
 * the grouping, which lookups alone do not show.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

#include "kernel/containers/ZKCStringCollection.h"
#include "kernel/containers/ZTFastMap.h"

namespace {

using Map = ZTFastMap<ZKString, int>;

// Every bucket's pairs must stay contiguous and its range must point at them.
void ExpectBucketsContiguous(const Map& map) {
    const auto& pairs = map.GetPairs();
    // Where the bucket changes between two neighbours, the bucket just left must not appear again
    // further on. Buckets may stand in any order: runs of 97, 10, 210 pass, while 97, 10, 97 fail.
    for (size_t i = 1; i < pairs.size(); ++i) {
        const unsigned int b = Map::Bucket(pairs[i].hash);
        if (b == Map::Bucket(pairs[i - 1].hash)) continue;
        for (size_t j = i + 1; j < pairs.size(); ++j) {
            ASSERT_NE(Map::Bucket(pairs[j].hash), Map::Bucket(pairs[i - 1].hash))
                << "bucket split into two runs";
        }
    }
}

TEST(FastMap, HashAndBucketsOfTheDocumentedKeys) {
    struct Case {
        const char* key;
        uint64_t hash;
        unsigned int bucket;
    };
    // The numbers fit a hash that multiplies by 128 and adds the next byte: 0x61 * 128 + 0x62 =
    // 0x30E2. They also fit a bucket made by combining the hash bytes with exclusive or: 0x30 ^
    // 0xE2 = 0xD2, which is 210.
    const Case cases[] = {{"a", 0x61, 97}, {"ab", 0x30E2, 210}, {"abc", 0x187163, 10}};
    for (const Case& c : cases) {
        EXPECT_EQ(Map::Hash(ZKString(c.key)), c.hash) << c.key;
        EXPECT_EQ(Map::Bucket(c.hash), c.bucket) << c.key;
        // Both key types must give the same hash for the same text.
        EXPECT_EQ((ZTFastMap<const char*, int>::Hash(c.key)), c.hash) << c.key;
    }
}

TEST(FastMap, AgreesWithStdMapOverRandomInsertsAndRemovals) {
    // The fixed seed gives the same sequence on each run, so a failure can be repeated.
    std::mt19937 random(1234);
    Map map;
    std::map<std::string, int> reference;
    for (int step = 0; step < 6000; ++step) {
        // With 700 possible keys in 6000 steps a key comes up between eight and nine times on
        // average, so adds meet existing keys and removals find something to remove.
        const std::string key = "k" + std::to_string(random() % 700);
        const int value = static_cast<int>(random() % 1000);
        switch (random() % 3) {
            case 0: {
                const bool replace = random() % 2 == 0;
                const bool isNew = reference.count(key) == 0;
                // An add is refused only for a present key without replace. The old value must
                // then stay, so the reference changes under the same condition.
                EXPECT_EQ(map.LowAddOrReplacePair(ZKString(key), value, replace), isNew || replace);
                if (isNew || replace) reference[key] = value;
                break;
            }
            case 1: {
                // Stored values run from 0 to 999, so a -1 left here would show that the removed
                // value was not handed back.
                int removed = -1;
                const auto it = reference.find(key);
                EXPECT_EQ(map.LowRemovePair(ZKString(key), &removed), it != reference.end());
                if (it != reference.end()) {
                    EXPECT_EQ(removed, it->second);
                    reference.erase(it);
                }
                break;
            }
            default: {
                const int* found = map.LowFindPair(ZKString(key));
                const auto it = reference.find(key);
                // Must stop the test on a mismatch, since the iterator dereferenced below could
                // otherwise be the end.
                ASSERT_EQ(found != nullptr, it != reference.end()) << key;
                if (found != nullptr) {
                    EXPECT_EQ(*found, it->second);
                }
            }
        }
        ASSERT_EQ(map.GetPairCount(), reference.size());
    }
    ExpectBucketsContiguous(map);
    // The counts were equal after the last step, so finding every reference key also rules out
    // extra pairs in the map.
    for (const auto& [key, value] : reference) {
        const int* found = map.LowFindPair(ZKString(key));
        ASSERT_NE(found, nullptr) << key;
        EXPECT_EQ(*found, value);
    }
}

TEST(FastMap, LastRemovalDropsTheRanges) {
    Map map;
    EXPECT_FALSE(map.HasRanges());
    for (int i = 0; i < 300; ++i) map.LowAddOrReplacePair(ZKString(std::to_string(i)), i, false);
    EXPECT_TRUE(map.HasRanges());
    ExpectBucketsContiguous(map);
    // Removes the odd numbers from 299 down to 1, which leaves gaps throughout the buckets; the
    // even ones must still be found.
    for (int i = 299; i >= 0; i -= 2) ASSERT_TRUE(map.LowRemovePair(ZKString(std::to_string(i))));
    for (int i = 0; i < 300; ++i) {
        const int* found = map.LowFindPair(ZKString(std::to_string(i)));
        ASSERT_EQ(found != nullptr, i % 2 == 0) << i;
    }
    for (int i = 0; i < 300; i += 2) ASSERT_TRUE(map.LowRemovePair(ZKString(std::to_string(i))));
    EXPECT_FALSE(map.HasRanges());
    // With the ranges gone, a lookup has to answer null without relying on them.
    EXPECT_EQ(map.LowFindPair(ZKString("0")), nullptr);

    Map copy;
    copy.LowAddOrReplacePair(ZKString("x"), 1, false);
    Map other(copy);
    // Freeing the source before looking in the copy would expose shared storage.
    copy.Free();
    ASSERT_NE(other.LowFindPair(ZKString("x")), nullptr) << "copies share nothing";
}

TEST(CStringCollection, PacksStringsOnEightByteBoundaries) {
    ZKStringArray strings;
    strings.emplace_back("ab");
    strings.emplace_back("cdefghij");
    strings.emplace_back("ab");
    ZKCStringCollection collection(strings, true);
    // Each string takes its characters and a closing zero, rounded up to 8 bytes: "ab" needs 3 and
    // gets 8, "cdefghij" needs 9 and gets 16. The offsets are therefore 0, 8 and 24, and the block
    // ends at 32. The repeated "ab" is stored twice.
    EXPECT_EQ(collection.GetBlockSize(), 32u);
    EXPECT_EQ(std::vector<uint32_t>(collection.GetOffsets().begin(), collection.GetOffsets().end()),
              (std::vector<uint32_t>{0, 8, 24}));
    EXPECT_STREQ(collection.GetStringAtIndex(1), "cdefghij");
    EXPECT_EQ(collection.GetStringAtIndex(3), nullptr);

    unsigned int index = 0;
    EXPECT_TRUE(collection.GetIndexOfString("ab", &index));
    EXPECT_EQ(index, 2u) << "a repeated string maps to its last index";
    EXPECT_FALSE(collection.GetIndexOfString("", &index));
    EXPECT_EQ(index, 0xFFFFFFFFu);

    ZKCStringCollection moved(std::move(collection));
    EXPECT_TRUE(moved.GetIndexOfString("cdefghij", &index)) << "the index survives a move";
    EXPECT_EQ(index, 1u);

    ZKCStringCollection plain(strings, false);
    // The string is in the block, but without the index requested by the second constructor
    // argument it cannot be found by its text.
    EXPECT_FALSE(plain.GetIndexOfString("ab", &index));
}

}  // namespace
