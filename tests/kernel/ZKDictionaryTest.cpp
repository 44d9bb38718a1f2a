/*
 * Checks ZKDictionary as a container: writing, reading and removing values through dotted key
 * paths, and merging, copying and comparing whole dictionaries. A path such as a.b.c names an
 * entry of a dictionary inside a dictionary, and the tests look at the result both through the
 * path and through the inner dictionaries. The failure tests keep a copy from before the calls and
 * compare with it afterwards, so that a refused call that left a partial change would be noticed.
 */
#include "kernel/values/ZKDictionary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ValueItems.h"
#include "kernel/files/ZKFile.h"
#include "kernel/system/ZKStatus.h"
#include "kernel/values/ZKValueArray.h"

namespace {

// Collects the top-level keys in iteration order, so a comparison with its result checks the order
// as well as the names. Keys inside nested dictionaries are not listed.
std::vector<std::string> Keys(const ZKDictionary& d) {
    std::vector<std::string> keys;
    for (const auto& entry : d) keys.push_back(entry.first.str());
    return keys;
}

TEST(ZKDictionary, SetValueThroughAPathCreatesTheInnerDictionaries) {
    ZKDictionary d;
    ASSERT_EQ(d.SetValue("a.b.c", IntegerValue(3)), kZKNoErr);
    // Count covers the top level: the one entry is "a", which holds the rest of the path.
    EXPECT_EQ(d.Count(), 1u);
    EXPECT_TRUE(d.GetValue("a.b.c").IsEqual(IntegerValue(3)));
    const ZKDictionary* a = d.GetValue("a").GetasZKDictionary();
    // An ASSERT ends the test here, before the null pointer would be dereferenced below.
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Count(), 1u);
    const ZKDictionary* b = a->GetValue("b").GetasZKDictionary();
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->GetValue("c").IsEqual(IntegerValue(3)));
    EXPECT_TRUE(d.ContainsKey("a.b"));
    EXPECT_FALSE(d.ContainsKey("a.c"));
}

TEST(ZKDictionary, InvalidKeysAreRefusedAndChangeNothing) {
    // The refused forms are a path without characters, an empty component at the start, middle or
    // end, and characters such as blank, tab, hyphen and bytes above 127.
    const char* keys[] = {"", ".a", "a.", "a..b", "a b", "a-b", "\xE9t\xE9", ".", "a.b.", "a\tb"};
    for (const char* key : keys) {
        ZKDictionary d;
        d.SetValue("a", IntegerValue(1));
        const ZKDictionary before = d;
        EXPECT_EQ(d.SetValue(key, IntegerValue(2)), kZKErrKeyInvalid) << key;
        EXPECT_EQ(d.AddValue(key, IntegerValue(2)), kZKErrKeyInvalid) << key;
        EXPECT_EQ(d.ReplaceValue(key, IntegerValue(2)), kZKErrKeyInvalid) << key;
        EXPECT_EQ(d.RemoveValue(key), kZKErrKeyInvalid) << key;
        // The value starts as 5, so that the check for empty proves that the failed call cleared
        // it.
        ZKValue out = IntegerValue(5);
        EXPECT_EQ(d.GetValueCopy(key, &out), kZKErrKeyInvalid) << key;
        EXPECT_TRUE(out.IsEmpty()) << key;
        // The addresses are compared: a failed lookup has to return the shared null constant
        // itself, not merely some empty value.
        EXPECT_EQ(&d.GetValue(key), &kZKNullValue) << key;
        EXPECT_FALSE(d.ContainsKey(key)) << key;
        EXPECT_TRUE(d.IsEqual(before)) << key;
    }
}

TEST(ZKDictionary, KeyPathsReachAsDeepAsTheNestingLimit) {
    std::string atLimit = "v";
    // The loop starts at 1 because "v" is already one component. With a limit of 3 it would run
    // twice and give "k.k.v", which has exactly 3; the paths below are one and three components
    // longer.
    for (unsigned int i = 1; i < kZKValueMaxDepth; ++i) atLimit = "k." + atLimit;
    for (const std::string& tooDeep : {"k." + atLimit, "k.k.k." + atLimit}) {
        ZKDictionary d;
        EXPECT_EQ(d.SetValue(ZKString(tooDeep), IntegerValue(1)), kZKErrKeyInvalid);
        EXPECT_EQ(d.AddValue(ZKString(tooDeep), IntegerValue(1)), kZKErrKeyInvalid);
        EXPECT_TRUE(d.IsEmpty());
    }
    ZKDictionary d;
    ASSERT_EQ(d.SetValue(ZKString(atLimit), IntegerValue(1)), kZKNoErr);
    EXPECT_TRUE(d.GetValue(ZKString(atLimit)).IsEqual(IntegerValue(1)));
    // The nested dictionaries come back whole from their binary form.
    ZKFile file(kZKFileMemory);
    ASSERT_EQ(file.CreateForReadWrite(), kZKNoErr);
    ASSERT_EQ(d.WriteToFile(file), kZKNoErr);
    // Writing leaves the position behind the data, so it goes back to the start before reading.
    ASSERT_EQ(file.SetPos(0), kZKNoErr);
    ZKDictionary back;
    EXPECT_EQ(back.ReadFromFile(file), kZKNoErr);
    EXPECT_TRUE(back.IsEqual(d));
}

TEST(ZKDictionary, ValidKeysAreAccepted) {
    const char* keys[] = {"a", "a.b", "A_1.x9", "_", "0.Z.z"};
    for (const char* key : keys) {
        ZKDictionary d;
        EXPECT_EQ(d.SetValue(key, IntegerValue(1)), kZKNoErr) << key;
        EXPECT_TRUE(d.GetValue(key).IsEqual(IntegerValue(1))) << key;
    }
}

TEST(ZKDictionary, ANulByteEndsTheKeyPath) {
    ZKDictionary d;
    // The length 5 brings the NUL and "cd" into the string; the key stored is "ab" all the same,
    // and the lookup below finds it with other bytes behind the NUL.
    EXPECT_EQ(d.SetValue(ZKString("ab\0cd", 5), IntegerValue(1)), kZKNoErr);
    EXPECT_EQ(Keys(d), std::vector<std::string>{"ab"});
    EXPECT_TRUE(d.GetValue(ZKString("ab\0zz", 5)).IsEqual(IntegerValue(1)));
}

TEST(ZKDictionary, AddReplaceAndSetFollowTheirPermissions) {
    ZKDictionary d;
    EXPECT_EQ(d.AddValue("k", IntegerValue(1)), kZKNoErr);
    EXPECT_EQ(d.AddValue("k", IntegerValue(2)), kZKErrKeyExists);
    EXPECT_TRUE(d.GetValue("k").IsEqual(IntegerValue(1)));
    EXPECT_EQ(d.SetValue("k", IntegerValue(3)), kZKNoErr);
    EXPECT_TRUE(d.GetValue("k").IsEqual(IntegerValue(3)));
    EXPECT_EQ(d.ReplaceValue("k", IntegerValue(4)), kZKNoErr);
    EXPECT_TRUE(d.GetValue("k").IsEqual(IntegerValue(4)));

    // Replacing must not create the path on the way: the key list below would show an "x" left
    // behind by the failed call.
    EXPECT_EQ(d.ReplaceValue("x.y", IntegerValue(5)), kZKErrKeyNotFound);
    EXPECT_EQ(d.ReplaceValue("z", IntegerValue(5)), kZKErrKeyNotFound);
    EXPECT_EQ(Keys(d), std::vector<std::string>{"k"});

    EXPECT_EQ(d.AddValue("p.q", IntegerValue(1)), kZKNoErr);
    EXPECT_EQ(d.AddValue("p.r", IntegerValue(2)), kZKNoErr);
    EXPECT_EQ(d.AddValue("p.q", IntegerValue(3)), kZKErrKeyExists);
    EXPECT_TRUE(d.GetValue("p.q").IsEqual(IntegerValue(1)));
    EXPECT_EQ(d.GetValue("p").GetasZKDictionary()->Count(), 2u);
}

TEST(ZKDictionary, APathThroughANonDictionaryFailsAndChangesNothing) {
    ZKDictionary d;
    d.SetValue("a", IntegerValue(1));
    d.SetValue("n.a", IntegerValue(2));
    const ZKDictionary before = d;
    EXPECT_EQ(d.SetValue("a.b", IntegerValue(9)), kZKErrKeyInvalid);
    EXPECT_EQ(d.SetValue("n.a.b.c", IntegerValue(9)), kZKErrKeyInvalid);
    EXPECT_EQ(d.ReplaceValue("a.b", IntegerValue(9)), kZKErrKeyInvalid);
    // AddValue answers differently from the other calls here: the path already meets the integer
    // stored at "a", which counts as an existing key. A caller that tells the two statuses apart
    // depends on this.
    EXPECT_EQ(d.AddValue("a.b", IntegerValue(9)), kZKErrKeyExists);
    EXPECT_EQ(d.RemoveValue("a.b"), kZKErrKeyInvalid);
    ZKValue out = IntegerValue(7);
    EXPECT_EQ(d.GetValueCopy("a.b", &out), kZKErrKeyInvalid);
    EXPECT_TRUE(out.IsEmpty());
    EXPECT_EQ(&d.GetValue("a.b"), &kZKNullValue);
    EXPECT_FALSE(d.ContainsKey("a.b"));
    EXPECT_TRUE(d.IsEqual(before));
}

TEST(ZKDictionary, MissingKeysAnswerNotFound) {
    ZKDictionary d;
    d.SetValue("a.b", IntegerValue(1));
    ZKValue out = IntegerValue(7);
    EXPECT_EQ(d.GetValueCopy("a.c", &out), kZKErrKeyNotFound);
    EXPECT_TRUE(out.IsEmpty());
    // Here the first component is missing, where above it was the last; both give the same status.
    EXPECT_EQ(d.GetValueCopy("x.b", &out), kZKErrKeyNotFound);
    EXPECT_EQ(d.RemoveValue("a.c"), kZKErrKeyNotFound);
    EXPECT_EQ(d.RemoveValue("x"), kZKErrKeyNotFound);
    EXPECT_EQ(d.GetValueCopy("a.b", &out), kZKNoErr);
    EXPECT_TRUE(out.IsEqual(IntegerValue(1)));
}

TEST(ZKDictionary, RemovingTheLastInnerEntryKeepsTheInnerDictionary) {
    ZKDictionary d;
    d.SetValue("a.b", IntegerValue(1));
    EXPECT_EQ(d.RemoveValue("a.b"), kZKNoErr);
    ASSERT_NE(d.GetValue("a").GetasZKDictionary(), nullptr);
    // Removal does not tidy up the path: "a" stays as an empty dictionary until it is removed by
    // its own key.
    EXPECT_TRUE(d.GetValue("a").GetasZKDictionary()->IsEmpty());
    EXPECT_EQ(d.RemoveValue("a"), kZKNoErr);
    EXPECT_TRUE(d.IsEmpty());
}

TEST(ZKDictionary, EntriesAreVisitedInUnsignedByteOrder) {
    ZKDictionary d;
    for (const char* key : {"b", "B", "_", "a", "ab", "9", "Z"}) d.SetValue(key, IntegerValue(1));
    // The byte values give the order: 9 is 0x39, B 0x42, Z 0x5A, _ 0x5F, a 0x61 and b 0x62.
    // Capitals therefore come before small letters, and "a" before the longer "ab".
    EXPECT_EQ(Keys(d), (std::vector<std::string>{"9", "B", "Z", "_", "a", "ab", "b"}));
}

TEST(ZKDictionary, MergeKeepsOrReplacesExistingValues) {
    ZKDictionary mine, theirs;
    mine.SetValue("both", IntegerValue(1));
    mine.SetValue("mine", IntegerValue(2));
    mine.SetValue("inner.x", IntegerValue(3));
    theirs.SetValue("both", IntegerValue(10));
    theirs.SetValue("theirs", IntegerValue(20));
    theirs.SetValue("inner.y", IntegerValue(30));

    // Both merges start from a copy of mine, so the second does not see the outcome of the first.
    ZKDictionary keep = mine;
    keep.Merge(theirs, false);
    EXPECT_TRUE(keep.GetValue("both").IsEqual(IntegerValue(1)));
    EXPECT_TRUE(keep.GetValue("mine").IsEqual(IntegerValue(2)));
    EXPECT_TRUE(keep.GetValue("theirs").IsEqual(IntegerValue(20)));
    // Nested dictionaries are not merged: the inner dictionary is taken whole.
    EXPECT_TRUE(keep.ContainsKey("inner.x"));
    EXPECT_FALSE(keep.ContainsKey("inner.y"));

    ZKDictionary replace = mine;
    replace.Merge(theirs, true);
    EXPECT_TRUE(replace.GetValue("both").IsEqual(IntegerValue(10)));
    EXPECT_TRUE(replace.GetValue("mine").IsEqual(IntegerValue(2)));
    EXPECT_TRUE(replace.GetValue("theirs").IsEqual(IntegerValue(20)));
    EXPECT_FALSE(replace.ContainsKey("inner.x"));
    EXPECT_TRUE(replace.ContainsKey("inner.y"));
    // The source keeps its three entries: both, theirs and inner.
    EXPECT_EQ(theirs.Count(), 3u);
}

TEST(ZKDictionary, MergeWithAnInnerDictionaryOfItself) {
    ZKDictionary d;
    d.SetValue("inner.inner", IntegerValue(1));
    d.SetValue("other", IntegerValue(2));
    // The argument lives inside d. Merging replaces the dictionary "inner" by its own entry
    // "inner", the integer 1, and so destroys the source during the merge; Merge must not read
    // from it after that.
    d.Merge(*d.GetValue("inner").GetasZKDictionary(), true);
    EXPECT_TRUE(d.GetValue("inner").IsEqual(IntegerValue(1)));
    EXPECT_TRUE(d.GetValue("other").IsEqual(IntegerValue(2)));
    // With itself as the source, the merge must not disturb the iteration or change the count.
    d.Merge(d, true);
    EXPECT_EQ(d.Count(), 2u);
}

TEST(ZKDictionary, SettingAValueFromInsideTheDictionary) {
    ZKDictionary d;
    d.SetValue("a.b.c", IntegerValue(1));
    // The new value is a reference into the very "a" that it replaces, so it must be taken over
    // before the old one goes. Afterwards "a" holds c = 1.
    EXPECT_EQ(d.SetValue("a", d.GetValue("a.b")), kZKNoErr);
    EXPECT_TRUE(d.GetValue("a.c").IsEqual(IntegerValue(1)));
    // By now a.c is an integer, so no path can lead through it.
    EXPECT_EQ(d.SetValue("a.c.d", d.GetValue("a")), kZKErrKeyInvalid);
    // Here a dictionary is stored inside itself. The value is the state of "a" before the call, c
    // = 1, so a.x has a "c" but no "x" of its own.
    EXPECT_EQ(d.SetValue("a.x", d.GetValue("a")), kZKNoErr);
    EXPECT_TRUE(d.GetValue("a.x.c").IsEqual(IntegerValue(1)));
    EXPECT_FALSE(d.ContainsKey("a.x.x"));
}

TEST(ZKDictionary, CopiesAssignmentsAndSwapsAreDeep) {
    ZKDictionary d;
    d.SetValue("a.b", IntegerValue(1));
    ZKDictionary copy;
    copy.Assign(d);
    // Assigning to itself must not clear the content first.
    copy.Assign(copy);
    // The original changes after the copy was taken; a copy that shared the inner dictionary would
    // now read 2.
    d.SetValue("a.b", IntegerValue(2));
    EXPECT_TRUE(copy.GetValue("a.b").IsEqual(IntegerValue(1)));
    ZKDictionary other;
    other.SetValue("z", IntegerValue(9));
    other.Swap(&copy);
    EXPECT_TRUE(other.GetValue("a.b").IsEqual(IntegerValue(1)));
    EXPECT_TRUE(copy.GetValue("z").IsEqual(IntegerValue(9)));
    copy.Clear();
    EXPECT_TRUE(copy.IsEmpty());
}

TEST(ZKDictionary, EqualityComparesKeysAndValuesInOrder) {
    ZKDictionary a, b;
    EXPECT_TRUE(a.IsEqual(b));
    a.SetValue("k", IntegerValue(1));
    EXPECT_FALSE(a.IsEqual(b));
    // Keys differ by case, so "K" and "k" with the same value are not equal.
    b.SetValue("K", IntegerValue(1));
    EXPECT_FALSE(a.IsEqual(b));
    b.RemoveValue("K");
    b.SetValue("k", IntegerValue(1));
    EXPECT_TRUE(a.IsEqual(b));
    b.SetValue("k", IntegerValue(2));
    EXPECT_FALSE(a.IsEqual(b));
}

TEST(ZKDictionary, UniqueSubKeyOnlyForASingleEntry) {
    ZKDictionary d;
    // Both no entry and two entries give an empty key; with one entry the key is its top-level
    // name, "Document" and not the path "Document.x".
    EXPECT_TRUE(d.GetUniqueSubKey().IsEmpty());
    d.SetValue("Document.x", IntegerValue(1));
    EXPECT_EQ(d.GetUniqueSubKey(), ZKString("Document"));
    d.SetValue("Other", IntegerValue(1));
    EXPECT_TRUE(d.GetUniqueSubKey().IsEmpty());
}

TEST(ZKDictionary, SharedNullConstantsAreEmpty) {
    EXPECT_TRUE(kZKNullDictionary.IsEmpty());
    EXPECT_TRUE(kZKNullValue.IsEmpty());
    EXPECT_TRUE(kZKNullValueArray.empty());
    EXPECT_TRUE(kZKNullKey.IsEmpty());
}

}  // namespace
