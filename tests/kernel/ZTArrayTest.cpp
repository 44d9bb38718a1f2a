/*
 * Checks the array containers by their visible results: removal, unique insertion, searching,
 * equality, resizing, deletion of owned objects, tables indexed by identifier, and the search for
 * the nearest number. Two helper types make hidden behaviour visible: one points into itself, so a
 * move of raw bytes shows up, and the other records its own destruction. Searches that find
 * nothing are expected to set the index to 0xFFFFFFFF.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "kernel/containers/ZTArray.h"
#include "kernel/containers/ZTArrayDirectAccess.h"
#include "kernel/containers/ZTNumberArray.h"
#include "kernel/containers/ZTObjectArray.h"
#include "kernel/system/ZKSys.h"
#include "kernel/text/ZKStringArray.h"

namespace {

// Copying to a std::vector keeps the comparisons independent of the array's own equality and lets
// a failure print the items.
std::vector<int> Items(const ZTArray<int>& a) {
    return std::vector<int>(a.begin(), a.end());
}

TEST(Array, RemoveClipsToTheEnd) {
    struct Case {
        unsigned int index, count;
        std::vector<int> left;
    };
    // Index 5 with count 10 reaches past the eighth item and takes only the last three. Index 8 is
    // one past the end and takes nothing, and the largest count from index 0 empties the array.
    const Case cases[] = {
        {5, 10, {0, 1, 2, 3, 4}},
        {0, 0, {0, 1, 2, 3, 4, 5, 6, 7}},
        {8, 1, {0, 1, 2, 3, 4, 5, 6, 7}},
        {2, 3, {0, 1, 5, 6, 7}},
        {0, 0xFFFFFFFFu, {}},
    };
    for (const Case& c : cases) {
        ZTArray<int> a{0, 1, 2, 3, 4, 5, 6, 7};
        a.Remove(c.index, c.count);
        EXPECT_EQ(Items(a), c.left) << c.index << "," << c.count;
    }
}

TEST(Array, UniqueInsertionAndRemoval) {
    ZTArray<int> a;
    EXPECT_TRUE(a.PushUniqueItem(3));
    EXPECT_FALSE(a.PushUniqueItem(3));
    // The result is true although 3 is skipped as present; 1 and 4 are appended in the order of
    // the source.
    EXPECT_TRUE(a.PushUniqueItems(ZTArray<int>{1, 3, 4}));
    EXPECT_EQ(Items(a), (std::vector<int>{3, 1, 4}));
    EXPECT_FALSE(a.PushUniqueItems(ZTArray<int>{3, 1, 4})) << "same items in the same order";
    EXPECT_FALSE(a.PushUniqueItems(ZTArray<int>{}));
    ZTArray<int> empty;
    // Repeats within the source survive this case, so a true result does not mean that the array
    // is free of duplicates.
    EXPECT_TRUE(empty.PushUniqueItems(ZTArray<int>{2, 2}));
    EXPECT_EQ(Items(empty), (std::vector<int>{2, 2})) << "an empty destination takes a copy";

    ZTArray<int> b{1, 2, 1, 3, 1};
    // Only the first equal item goes, here the one at index 0, and the two later ones stay.
    // RemoveItems then takes both and leaves 2 and 3, and the predicate takes the 3.
    EXPECT_TRUE(b.RemoveUniqueItem(1));
    EXPECT_EQ(Items(b), (std::vector<int>{2, 1, 3, 1}));
    EXPECT_EQ(b.RemoveItems(1), 2u);
    EXPECT_FALSE(b.RemoveUniqueItem(9));
    EXPECT_EQ(b.RemoveIf([](int v) { return v > 2; }), 1u);
    EXPECT_EQ(Items(b), (std::vector<int>{2}));

    ZTArray<int> runs{1, 1, 2, 2, 2, 1, 3, 3};
    // Only neighbours are compared: one 1, two 2s and one 3 are removed, which makes 4, while the
    // single 1 after the 2s stays.
    EXPECT_EQ(runs.RemoveConsecutiveDuplicates(), 4u);
    EXPECT_EQ(Items(runs), (std::vector<int>{1, 2, 1, 3}));
}

TEST(Array, SearchReportsMissingIndexes) {
    const ZTArray<int> sorted{1, 3, 3, 5, 9};
    unsigned int at = 0;
    EXPECT_TRUE(sorted.BinarySearch(3, &at));
    EXPECT_EQ(at, 1u) << "the first equal item";
    // The 4 would lie between 3 and 5. The index is overwritten on failure instead of keeping the
    // 1 of the search before.
    EXPECT_FALSE(sorted.BinarySearch(4, &at));
    EXPECT_EQ(at, 0xFFFFFFFFu);
    EXPECT_TRUE(sorted.Find(9, &at));
    EXPECT_EQ(at, 4u);
    EXPECT_FALSE(sorted.FindIf([](int v) { return v > 100; }, &at));
    EXPECT_EQ(at, 0xFFFFFFFFu);
}

TEST(Array, EqualityNeverHoldsForNaN) {
    const double nan = std::nan("");
    ZTArray<double> a{1.0, nan};
    ZTArray<double> b{1.0, nan};
    // A NaN is unequal to itself, so arrays with the same bytes still differ; comparing raw memory
    // would give true here.
    EXPECT_FALSE(a == b);
    // The array holds a NaN, so this result cannot come from comparing its items with ==.
    EXPECT_TRUE(a.IsEqual(a)) << "the same array is equal";
    EXPECT_TRUE(ZTArray<double>{1.0} == ZTArray<double>{1.0});
    EXPECT_FALSE(ZTArray<double>{1.0} == (ZTArray<double>{1.0, 2.0}));
}

// An item that points into itself: moving it with raw bytes would leave the pointer behind.
struct SelfRef {
    int value = 0;
    int* self = &value;
    SelfRef() = default;
    explicit SelfRef(int v) : value(v) {}
    // Leaves self to its initialiser, which points it at the new object's own value. A defaulted
    // copy would take over the address inside the source.
    SelfRef(const SelfRef& o) : value(o.value) {}
    // self is not touched, since it already points into this object.
    SelfRef& operator=(const SelfRef& o) {
        value = o.value;
        return *this;
    }
    bool operator==(const SelfRef& o) const { return value == o.value; }
};

TEST(Array, ItemsMoveThroughTheirOwnConstructors) {
    ZTArray<SelfRef> a;
    // Appending, removing from the middle and inserting at the front each relocate items in their
    // own way: into larger storage, downwards and upwards. The loop at the end then checks every
    // pointer.
    for (int i = 0; i < 100; ++i) a.push_back(SelfRef(i));
    a.Remove(10, 5);
    a.RemoveUniqueItem(SelfRef(50));
    a.insert(a.begin(), SelfRef(-1));
    for (const SelfRef& item : a) EXPECT_EQ(item.self, &item.value);
}

TEST(Array, ResizingAndAssigning) {
    ZTArray<ZKString> strings;
    strings.Resize(2);
    EXPECT_TRUE(strings[1].IsEmpty());

    // Without member initialisers, default initialisation would leave these members indeterminate,
    // so the zeros below have to come from the filling.
    struct Plain {
        int a;
        double b;
    };
    ZTArray<Plain> plain;
    plain.ResizeAndFillNewItemsWithZeros(3);
    EXPECT_EQ(plain[2].a, 0);
    EXPECT_EQ(plain[2].b, 0.0);

    ZTArray<int> ints;
    const double values[] = {1.9, -2.5, 3.0};
    // The cast cuts towards zero: 1.9 gives 1 and -2.5 gives -2, not -3.
    ints.AssignWithCast(values, 3);
    EXPECT_EQ(Items(ints), (std::vector<int>{1, -2, 3}));
    // A null source empties the array whatever the count says. The type is spelled out because it
    // cannot be deduced from nullptr.
    ints.AssignWithCast<double>(nullptr, 3);
    EXPECT_TRUE(ints.empty());
    ints.SetupWithItems(7);
    EXPECT_EQ(Items(ints), std::vector<int>{7});

    ZTNumberArray<double> raw;
    const double list[] = {0.5, std::nan(""), 2.0, 0.0, 9.0};
    // No count is passed: the first 0.0 ends the list, so the 9.0 behind it is never reached and a
    // 0.0 cannot be stored this way.
    raw.AssignWithRawValues(list);
    ASSERT_EQ(raw.size(), 3u) << "stops before the first 0.0; a NaN is not 0";
    EXPECT_EQ(raw[2], 2.0);
    raw.AssignWithRawValues(nullptr);
    EXPECT_TRUE(raw.empty());
}

// The destructor writes through both pointers, so the counter and the list must outlive the
// object. The test declares them before the array for that reason.
struct Counted {
    explicit Counted(int* alive, std::vector<int>* order, int id)
        : fAlive(alive), fOrder(order), fID(id) {
        ++*fAlive;
    }
    ~Counted() {
        --*fAlive;
        fOrder->push_back(fID);
    }
    int GetID() const { return fID; }
    int* fAlive;
    std::vector<int>* fOrder;
    int fID;
};

TEST(Array, DeletesOwnedObjectsLastFirst) {
    int alive = 0;
    std::vector<int> order;
    ZTObjectArray<Counted> objects;
    for (int i = 0; i < 3; ++i) objects.push_back(new Counted(&alive, &order, i));
    objects.DeleteAllObjectsWithDeleter();
    EXPECT_EQ(alive, 0);
    EXPECT_TRUE(objects.empty());
    EXPECT_EQ(order, (std::vector<int>{2, 1, 0}));
}

struct WithID {
    int id;
    int GetID() const { return id; }
};

TEST(Array, DirectAccessPlacesObjectsAtTheirIdentifiers) {
    WithID five{5}, two{2}, big{10000}, last{9999};
    ZTArrayDirectAccess<WithID*> table;
    // The identifier is used as the index, and 10000 is the first one refused; 9999 is accepted
    // below and gives the largest table here, 10000 slots. A refusal leaves the table as it was.
    EXPECT_FALSE(table.SetAccess(&big));
    EXPECT_TRUE(table.empty());
    EXPECT_TRUE(table.SetAccess(&five));
    ASSERT_EQ(table.size(), 6u);
    // Identifier 5 needs slots 0 to 5, and the skipped ones must read as null. Placing identifier
    // 2 afterwards fills one of them without growing the table.
    for (unsigned int i = 0; i < 5; ++i) EXPECT_EQ(table[i], nullptr);
    EXPECT_TRUE(table.SetAccess(&two));
    EXPECT_EQ(table[2], &two);
    EXPECT_EQ(table.size(), 6u);
    EXPECT_TRUE(table.SetAccess(&last));
    EXPECT_EQ(table.size(), 10000u);

    ZTArray<WithID*> objects{&five, nullptr, &two};
    ZTArray<int32_t> ids;
    ZKArrayMore::GrabAnyObjectIDs(&ids, objects, true);
    EXPECT_EQ(std::vector<int32_t>(ids.begin(), ids.end()), (std::vector<int32_t>{5, 2}));
    // With false the null entry keeps a place in the list. The size is 3 and not 5, so the call
    // replaces the earlier identifiers instead of appending.
    ZKArrayMore::GrabAnyObjectIDs(&ids, objects, false);
    EXPECT_EQ(ids.size(), 3u);
}

TEST(Array, FindNearest) {
    const double list[] = {1.0, 4.0, 6.0, 6.0, 10.0};
    unsigned int at = 0;
    // 4.0 and 6.0 are both 1.0 away from 5.0.
    EXPECT_EQ(arh::findNearest(5.0, list, 5, &at), 4.0) << "the first of equally near elements";
    EXPECT_EQ(at, 1u);
    EXPECT_EQ(arh::findNearest(6.2, list, 5, &at), 6.0);
    EXPECT_EQ(at, 2u);
    EXPECT_EQ(arh::findNearest(-50.0, list, 5, &at), 1.0);
    EXPECT_EQ(at, 0u);
    // An empty list gives 0.0, which could also be an element, so only the index tells the two
    // apart. A null list behaves the same even with a count of 5.
    EXPECT_EQ(arh::findNearest(3.0, list, 0, &at), 0.0);
    EXPECT_EQ(at, 0xFFFFFFFFu);
    EXPECT_EQ(arh::findNearest<double>(3.0, nullptr, 5, &at), 0.0);
    EXPECT_EQ(at, 0xFFFFFFFFu);
}

}  // namespace
