/*
 * Checks the renumbering of node identifiers: a list of old identifiers is mapped to consecutive
 * new ones by rank, starting at a base. MatchID rewrites the identifier it is given and tells
 * whether it is valid, so each row of a test states both results. What happens to an identifier
 * outside the list depends on whether the mapping is an identity and whether an outside test is
 * set.
 */
#include <gtest/gtest.h>

#include "tree/nodes/ZKTreeRenum.h"

namespace {

struct MatchRow {
    ZKNodeID id;
    bool allowNonPositive;
    bool valid;
    ZKNodeID mapped;
};

void ExpectMatches(const ZKTreeRenum& renum, std::initializer_list<MatchRow> rows) {
    for (const MatchRow& row : rows) {
        // A copy, because MatchID writes its result over the identifier.
        ZKNodeID id = row.id;
        EXPECT_EQ(renum.MatchID(&id, row.allowNonPositive), row.valid) << row.id;
        EXPECT_EQ(id, row.mapped) << row.id;
    }
}

// The rank follows the value, not the position in the list: 9 comes first but is third in size, so
// it becomes 3. Zero is valid and stays zero, while the unknown 5 is cleared.
TEST(ZKTreeRenum, MapsByRankFromTheBase) {
    const ZKTreeRenum renum(ZKNodeIDArray{9, 1, 4}, false, 1);
    EXPECT_FALSE(renum.IsIdentity());
    ExpectMatches(renum, {{1, false, true, 1},
                          {4, false, true, 2},
                          {9, false, true, 3},
                          {5, false, false, 0},
                          {0, false, true, 0},
                          {0, true, true, 0}});
}

// When the old identifiers already run on from the base there is nothing to map. An unknown one is
// still reported as invalid, but it keeps its value: 13 stays 13.
TEST(ZKTreeRenum, LeavesIdentifiersOfAnIdentityAlone) {
    const ZKTreeRenum renum(ZKNodeIDArray{10, 11, 12}, true, 10);
    EXPECT_TRUE(renum.IsIdentity());
    ExpectMatches(renum, {{11, false, true, 11}, {13, false, false, 13}, {9, false, false, 9}});

    const ZKTreeRenum compact(ZKNodeIDArray{1, 2, 3}, true, 1);
    EXPECT_TRUE(compact.IsIdentity());
    ExpectMatches(compact, {{2, false, true, 2}, {4, false, false, 4}});
}

TEST(ZKTreeRenum, CompactsTowardsTheBase) {
    const ZKTreeRenum renum(ZKNodeIDArray{2, 3}, true, 1);
    EXPECT_FALSE(renum.IsIdentity());
    ExpectMatches(renum, {{2, false, true, 1}, {3, false, true, 2}});
}

TEST(ZKTreeRenum, PassesNegativeIdentifiersOnlyWhenAllowed) {
    const ZKTreeRenum renum(ZKNodeIDArray{1, 2}, true, 1);
    ExpectMatches(renum, {{-5, true, true, -5}, {-5, false, false, 0}});
}

// An empty mapping does not count as an identity, so unknown identifiers are cleared to 0 here.
TEST(ZKTreeRenum, EmptyMappingKnowsNoIdentifier) {
    ZKTreeRenum renum(ZKNodeIDArray{}, false, 4);
    EXPECT_FALSE(renum.IsIdentity());
    ExpectMatches(renum, {{1, false, false, 0}, {7, false, false, 0}, {0, false, true, 0}});
    EXPECT_EQ(ZKTreeRenum().Base(), 1);
    EXPECT_FALSE(ZKTreeRenum().IsIdentity());
}

TEST(ZKTreeRenum, TakesBasesBelowOneAsOne) {
    for (ZKNodeID base : {0, -4}) {
        const ZKTreeRenum renum(ZKNodeIDArray{5, 6}, true, base);
        EXPECT_EQ(renum.Base(), 1);
        ExpectMatches(renum, {{5, false, true, 1}, {6, false, true, 2}});
    }
}

TEST(ZKTreeRenum, RefusesNumbersBeyondTheIdentifierRange) {
    const ZKTreeRenum renum(ZKNodeIDArray{1, 5}, true, 2147483647);
    // The second rank would be 2147483648, which does not fit a signed 32-bit identifier, so 5 is
    // treated as unknown instead of wrapping round.
    ExpectMatches(renum, {{1, false, true, 2147483647}, {5, false, false, 0}});
}

// The test is asked only about identifiers outside the list: 8 is even but still becomes 21. Once
// it is set, an identity clears what it rejects too.
TEST(ZKTreeRenum, AnOutsideTestKeepsWhatItAcceptsAndClearsTheRest) {
    auto keepsEven = [](ZKNodeID id) { return id % 2 == 0; };
    ZKTreeRenum mapped(ZKNodeIDArray{3, 8}, true, 20);
    mapped.SetOutsideTest(keepsEven);
    ExpectMatches(mapped, {{8, false, true, 21}, {4, false, true, 4}, {5, false, false, 0}});
    ZKTreeRenum identity(ZKNodeIDArray{20, 21}, true, 20);
    identity.SetOutsideTest(keepsEven);
    ExpectMatches(identity, {{21, false, true, 21}, {4, false, true, 4}, {5, false, false, 0}});
    // Clear drops the outside test along with the list, so after the new Setup 5 is left as it is
    // again.
    identity.Clear();
    identity.Setup(ZKNodeIDArray{20, 21}, true, 20);
    ExpectMatches(identity, {{5, false, false, 5}});
}

TEST(ZKTreeRenum, CopiesAndClears) {
    const ZKTreeRenum source(ZKNodeIDArray{3, 8}, true, 20);
    ZKTreeRenum copy;
    copy.Assign(source);
    // Assigning an object to itself must not empty it before the copy is made.
    copy.Assign(copy);
    EXPECT_EQ(copy.OldIDs(), source.OldIDs());
    EXPECT_EQ(copy.Base(), 20);
    ExpectMatches(copy, {{8, false, true, 21}});

    copy.Clear();
    EXPECT_TRUE(copy.OldIDs().empty());
    EXPECT_EQ(copy.Base(), 1);
    EXPECT_FALSE(copy.IsIdentity());
}

}  // namespace
