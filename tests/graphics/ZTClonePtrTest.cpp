/*
 * Checks a pointer holder that clones its object on copy, hands it over on move and compares by
 * content. Part is the payload; pointer identity shows whether an object was cloned or moved, and
 * its values show whether the content survived.
 */
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "graphics/drawing/ZTClonePtr.h"

namespace {

// A part with memory of its own, so that a copy that shared it or freed it twice shows under
// AddressSanitizer.
struct Part {
    std::vector<int> values;

    // Gives the holders' comparison a content to compare: two Parts are equal when their vectors
    // are.
    friend bool operator==(const Part&, const Part&) = default;
};

using PartPtr = ZTClonePtr<Part>;

PartPtr MakePart(std::vector<int> values) {
    return PartPtr(std::make_unique<Part>(Part{std::move(values)}));
}

TEST(ClonePtr, CopiesOwnAnIndependentObject) {
    PartPtr a = MakePart({1, 2, 3});
    const PartPtr b(a);
    ASSERT_TRUE(b);
    EXPECT_NE(b.get(), a.get());
    EXPECT_EQ(b->values, (std::vector<int>{1, 2, 3}));

    PartPtr c = MakePart({9});
    // Assignment onto a holder that already owns an object, whose {9} must give way to a clone.
    c = a;
    ASSERT_TRUE(c);
    EXPECT_NE(c.get(), a.get());
    // Changing and then freeing the source must not show in either copy.
    a->values.push_back(4);
    a.reset();
    EXPECT_FALSE(a);
    EXPECT_EQ(b->values, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(c->values, (std::vector<int>{1, 2, 3}));

    // Copying an empty holder empties the target.
    c = a;
    EXPECT_FALSE(c);
    EXPECT_FALSE(PartPtr(a));
}

TEST(ClonePtr, AssigningAHolderToItselfKeepsItsObject) {
    PartPtr a = MakePart({5, 6});
    // The reference makes it a self-assignment that compilers do not warn about. Freeing the old
    // object before cloning the source would lose the values here.
    PartPtr& same = a;
    a = same;
    ASSERT_TRUE(a);
    EXPECT_EQ(a->values, (std::vector<int>{5, 6}));

    PartPtr empty;
    PartPtr& sameEmpty = empty;
    empty = sameEmpty;
    EXPECT_FALSE(empty);
}

TEST(ClonePtr, MovingHandsTheObjectOverAndLeavesTheSourceEmpty) {
    PartPtr a = MakePart({7});
    const Part* object = a.get();
    PartPtr b(std::move(a));
    // The same address proves that the object itself moved and no clone was made.
    EXPECT_EQ(b.get(), object);
    EXPECT_FALSE(a);

    PartPtr c = MakePart({8});
    c = std::move(b);
    EXPECT_EQ(c.get(), object);
    EXPECT_FALSE(b);

    // A moved-from holder is usable again.
    b = c;
    ASSERT_TRUE(b);
    EXPECT_EQ(b->values, (std::vector<int>{7}));
}

TEST(ClonePtr, ComparesByContent) {
    const PartPtr empty;
    EXPECT_EQ(empty, PartPtr());
    // A holder of an empty Part is not an empty holder, whichever side it stands on.
    EXPECT_NE(empty, MakePart({}));
    EXPECT_NE(MakePart({}), empty);
    EXPECT_EQ(MakePart({1, 2}), MakePart({1, 2}));
    EXPECT_NE(MakePart({1, 2}), MakePart({2, 1}));
}

}  // namespace
