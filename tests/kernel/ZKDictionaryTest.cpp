#include "kernel/values/ZKDictionary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/system/ZKStatus.h"
#include "kernel/values/ZKValueArray.h"

namespace {

ZKValue Integer(long long i) {
    ZKValue v;
    v.SetasInteger(i);
    return v;
}

std::vector<std::string> Keys(const ZKDictionary& d) {
    std::vector<std::string> keys;
    for (const auto& entry : d) keys.push_back(entry.first.str());
    return keys;
}

TEST(ZKDictionary, SetValueThroughAPathCreatesTheInnerDictionaries) {
    ZKDictionary d;
    ASSERT_EQ(d.SetValue("a.b.c", Integer(3)), kZKNoErr);
    EXPECT_EQ(d.Count(), 1u);
    EXPECT_TRUE(d.GetValue("a.b.c").IsEqual(Integer(3)));
    const ZKDictionary* a = d.GetValue("a").GetasZKDictionary();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Count(), 1u);
    const ZKDictionary* b = a->GetValue("b").GetasZKDictionary();
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->GetValue("c").IsEqual(Integer(3)));
    EXPECT_TRUE(d.ContainsKey("a.b"));
    EXPECT_FALSE(d.ContainsKey("a.c"));
}

TEST(ZKDictionary, InvalidKeysAreRefusedAndChangeNothing) {
    const char* keys[] = {"", ".a", "a.", "a..b", "a b", "a-b", "\xE9t\xE9", ".", "a.b.", "a\tb"};
    for (const char* key : keys) {
        ZKDictionary d;
        d.SetValue("a", Integer(1));
        const ZKDictionary before = d;
        EXPECT_EQ(d.SetValue(key, Integer(2)), kZKErrKeyInvalid) << key;
        EXPECT_EQ(d.AddValue(key, Integer(2)), kZKErrKeyInvalid) << key;
        EXPECT_EQ(d.ReplaceValue(key, Integer(2)), kZKErrKeyInvalid) << key;
        EXPECT_EQ(d.RemoveValue(key), kZKErrKeyInvalid) << key;
        ZKValue out = Integer(5);
        EXPECT_EQ(d.GetValueCopy(key, &out), kZKErrKeyInvalid) << key;
        EXPECT_TRUE(out.IsEmpty()) << key;
        EXPECT_EQ(&d.GetValue(key), &kZKNullValue) << key;
        EXPECT_FALSE(d.ContainsKey(key)) << key;
        EXPECT_TRUE(d.IsEqual(before)) << key;
    }
}

TEST(ZKDictionary, ValidKeysAreAccepted) {
    const char* keys[] = {"a", "a.b", "A_1.x9", "_", "0.Z.z"};
    for (const char* key : keys) {
        ZKDictionary d;
        EXPECT_EQ(d.SetValue(key, Integer(1)), kZKNoErr) << key;
        EXPECT_TRUE(d.GetValue(key).IsEqual(Integer(1))) << key;
    }
}

TEST(ZKDictionary, ANulByteEndsTheKeyPath) {
    ZKDictionary d;
    EXPECT_EQ(d.SetValue(ZKString("ab\0cd", 5), Integer(1)), kZKNoErr);
    EXPECT_EQ(Keys(d), std::vector<std::string>{"ab"});
    EXPECT_TRUE(d.GetValue(ZKString("ab\0zz", 5)).IsEqual(Integer(1)));
}

TEST(ZKDictionary, AddReplaceAndSetFollowTheirPermissions) {
    ZKDictionary d;
    EXPECT_EQ(d.AddValue("k", Integer(1)), kZKNoErr);
    EXPECT_EQ(d.AddValue("k", Integer(2)), kZKErrKeyExists);
    EXPECT_TRUE(d.GetValue("k").IsEqual(Integer(1)));
    EXPECT_EQ(d.SetValue("k", Integer(3)), kZKNoErr);
    EXPECT_TRUE(d.GetValue("k").IsEqual(Integer(3)));
    EXPECT_EQ(d.ReplaceValue("k", Integer(4)), kZKNoErr);
    EXPECT_TRUE(d.GetValue("k").IsEqual(Integer(4)));

    EXPECT_EQ(d.ReplaceValue("x.y", Integer(5)), kZKErrKeyNotFound);
    EXPECT_EQ(d.ReplaceValue("z", Integer(5)), kZKErrKeyNotFound);
    EXPECT_EQ(Keys(d), std::vector<std::string>{"k"});

    EXPECT_EQ(d.AddValue("p.q", Integer(1)), kZKNoErr);
    EXPECT_EQ(d.AddValue("p.r", Integer(2)), kZKNoErr);
    EXPECT_EQ(d.AddValue("p.q", Integer(3)), kZKErrKeyExists);
    EXPECT_TRUE(d.GetValue("p.q").IsEqual(Integer(1)));
    EXPECT_EQ(d.GetValue("p").GetasZKDictionary()->Count(), 2u);
}

TEST(ZKDictionary, APathThroughANonDictionaryFailsAndChangesNothing) {
    ZKDictionary d;
    d.SetValue("a", Integer(1));
    d.SetValue("n.a", Integer(2));
    const ZKDictionary before = d;
    EXPECT_EQ(d.SetValue("a.b", Integer(9)), kZKErrKeyInvalid);
    EXPECT_EQ(d.SetValue("n.a.b.c", Integer(9)), kZKErrKeyInvalid);
    EXPECT_EQ(d.ReplaceValue("a.b", Integer(9)), kZKErrKeyInvalid);
    EXPECT_EQ(d.AddValue("a.b", Integer(9)), kZKErrKeyExists);
    EXPECT_EQ(d.RemoveValue("a.b"), kZKErrKeyInvalid);
    ZKValue out = Integer(7);
    EXPECT_EQ(d.GetValueCopy("a.b", &out), kZKErrKeyInvalid);
    EXPECT_TRUE(out.IsEmpty());
    EXPECT_EQ(&d.GetValue("a.b"), &kZKNullValue);
    EXPECT_FALSE(d.ContainsKey("a.b"));
    EXPECT_TRUE(d.IsEqual(before));
}

TEST(ZKDictionary, MissingKeysAnswerNotFound) {
    ZKDictionary d;
    d.SetValue("a.b", Integer(1));
    ZKValue out = Integer(7);
    EXPECT_EQ(d.GetValueCopy("a.c", &out), kZKErrKeyNotFound);
    EXPECT_TRUE(out.IsEmpty());
    EXPECT_EQ(d.GetValueCopy("x.b", &out), kZKErrKeyNotFound);
    EXPECT_EQ(d.RemoveValue("a.c"), kZKErrKeyNotFound);
    EXPECT_EQ(d.RemoveValue("x"), kZKErrKeyNotFound);
    EXPECT_EQ(d.GetValueCopy("a.b", &out), kZKNoErr);
    EXPECT_TRUE(out.IsEqual(Integer(1)));
}

TEST(ZKDictionary, RemovingTheLastInnerEntryKeepsTheInnerDictionary) {
    ZKDictionary d;
    d.SetValue("a.b", Integer(1));
    EXPECT_EQ(d.RemoveValue("a.b"), kZKNoErr);
    ASSERT_NE(d.GetValue("a").GetasZKDictionary(), nullptr);
    EXPECT_TRUE(d.GetValue("a").GetasZKDictionary()->IsEmpty());
    EXPECT_EQ(d.RemoveValue("a"), kZKNoErr);
    EXPECT_TRUE(d.IsEmpty());
}

TEST(ZKDictionary, EntriesAreVisitedInUnsignedByteOrder) {
    ZKDictionary d;
    for (const char* key : {"b", "B", "_", "a", "ab", "9", "Z"}) d.SetValue(key, Integer(1));
    EXPECT_EQ(Keys(d), (std::vector<std::string>{"9", "B", "Z", "_", "a", "ab", "b"}));
}

TEST(ZKDictionary, MergeKeepsOrReplacesExistingValues) {
    ZKDictionary mine, theirs;
    mine.SetValue("both", Integer(1));
    mine.SetValue("mine", Integer(2));
    mine.SetValue("inner.x", Integer(3));
    theirs.SetValue("both", Integer(10));
    theirs.SetValue("theirs", Integer(20));
    theirs.SetValue("inner.y", Integer(30));

    ZKDictionary keep = mine;
    keep.Merge(theirs, false);
    EXPECT_TRUE(keep.GetValue("both").IsEqual(Integer(1)));
    EXPECT_TRUE(keep.GetValue("mine").IsEqual(Integer(2)));
    EXPECT_TRUE(keep.GetValue("theirs").IsEqual(Integer(20)));
    // Nested dictionaries are not merged: the inner dictionary is taken whole.
    EXPECT_TRUE(keep.ContainsKey("inner.x"));
    EXPECT_FALSE(keep.ContainsKey("inner.y"));

    ZKDictionary replace = mine;
    replace.Merge(theirs, true);
    EXPECT_TRUE(replace.GetValue("both").IsEqual(Integer(10)));
    EXPECT_TRUE(replace.GetValue("mine").IsEqual(Integer(2)));
    EXPECT_TRUE(replace.GetValue("theirs").IsEqual(Integer(20)));
    EXPECT_FALSE(replace.ContainsKey("inner.x"));
    EXPECT_TRUE(replace.ContainsKey("inner.y"));
    EXPECT_EQ(theirs.Count(), 3u);
}

TEST(ZKDictionary, MergeWithAnInnerDictionaryOfItself) {
    ZKDictionary d;
    d.SetValue("inner.inner", Integer(1));
    d.SetValue("other", Integer(2));
    d.Merge(*d.GetValue("inner").GetasZKDictionary(), true);
    EXPECT_TRUE(d.GetValue("inner").IsEqual(Integer(1)));
    EXPECT_TRUE(d.GetValue("other").IsEqual(Integer(2)));
    d.Merge(d, true);
    EXPECT_EQ(d.Count(), 2u);
}

TEST(ZKDictionary, SettingAValueFromInsideTheDictionary) {
    ZKDictionary d;
    d.SetValue("a.b.c", Integer(1));
    EXPECT_EQ(d.SetValue("a", d.GetValue("a.b")), kZKNoErr);
    EXPECT_TRUE(d.GetValue("a.c").IsEqual(Integer(1)));
    EXPECT_EQ(d.SetValue("a.c.d", d.GetValue("a")), kZKErrKeyInvalid);
    EXPECT_EQ(d.SetValue("a.x", d.GetValue("a")), kZKNoErr);
    EXPECT_TRUE(d.GetValue("a.x.c").IsEqual(Integer(1)));
    EXPECT_FALSE(d.ContainsKey("a.x.x"));
}

TEST(ZKDictionary, CopiesAssignmentsAndSwapsAreDeep) {
    ZKDictionary d;
    d.SetValue("a.b", Integer(1));
    ZKDictionary copy;
    copy.Assign(d);
    copy.Assign(copy);
    d.SetValue("a.b", Integer(2));
    EXPECT_TRUE(copy.GetValue("a.b").IsEqual(Integer(1)));
    ZKDictionary other;
    other.SetValue("z", Integer(9));
    other.Swap(&copy);
    EXPECT_TRUE(other.GetValue("a.b").IsEqual(Integer(1)));
    EXPECT_TRUE(copy.GetValue("z").IsEqual(Integer(9)));
    copy.Clear();
    EXPECT_TRUE(copy.IsEmpty());
}

TEST(ZKDictionary, EqualityComparesKeysAndValuesInOrder) {
    ZKDictionary a, b;
    EXPECT_TRUE(a.IsEqual(b));
    a.SetValue("k", Integer(1));
    EXPECT_FALSE(a.IsEqual(b));
    b.SetValue("K", Integer(1));
    EXPECT_FALSE(a.IsEqual(b));
    b.RemoveValue("K");
    b.SetValue("k", Integer(1));
    EXPECT_TRUE(a.IsEqual(b));
    b.SetValue("k", Integer(2));
    EXPECT_FALSE(a.IsEqual(b));
}

TEST(ZKDictionary, UniqueSubKeyOnlyForASingleEntry) {
    ZKDictionary d;
    EXPECT_TRUE(d.GetUniqueSubKey().IsEmpty());
    d.SetValue("Document.x", Integer(1));
    EXPECT_EQ(d.GetUniqueSubKey(), ZKString("Document"));
    d.SetValue("Other", Integer(1));
    EXPECT_TRUE(d.GetUniqueSubKey().IsEmpty());
}

TEST(ZKDictionary, SharedNullConstantsAreEmpty) {
    EXPECT_TRUE(kZKNullDictionary.IsEmpty());
    EXPECT_TRUE(kZKNullValue.IsEmpty());
    EXPECT_TRUE(kZKNullValueArray.empty());
    EXPECT_TRUE(kZKNullKey.IsEmpty());
}

}  // namespace
