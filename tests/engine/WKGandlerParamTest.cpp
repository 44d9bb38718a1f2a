/*
 * Exercises the parameter object handed to commands: its options, stored and read by key and type,
 * and the tree action it carries for a document. The first test is a table whose rows pair a store
 * step with a typed read of the same key, and each row runs on a parameter of its own. The others
 * check a full round trip of the option types, the lookup of a node from a stored identifier, and
 * the binding to a document's tree with its reset. The options need no document, so those tests
 * pass null; the last one sets up a document-to-tree map before it builds parameters.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/commands/WKGandlerParam.h"
#include "engine/documents/WKDocument.h"
#include "tests/engine/CommandsTestEnvironment.h"
#include "tests/tree/GrownTree.h"
#include "tree/selections/ZKTreeSel.h"

namespace {

// A read of one option with its destination preset to a mark: whether the getter answered true,
// and whether the destination then held what it should (the value read, or the mark).
struct ReadOutcome {
    bool accepted;
    // Judged against the getter's own answer, not the row's, so a wrong answer and a wrongly
    // written destination show up as separate failures.
    bool destinationRight;
};
using OptionRead = std::function<ReadOutcome(const WKGandlerParam&)>;

// Mark and expected share one deduced type, which must also fit the getter's pointer argument,
// hence the suffixes in the rows, as in 99u and 3u or 99ll and -5ll. In a row meant to succeed the
// mark has to differ from the expected value, or a getter that answers true without writing would
// pass.
template <class T, class Getter>
OptionRead Read(Getter getter, T mark, T expected) {
    // Captures by value because the returned reader outlives this call and runs later, from the
    // table loop.
    return [=](const WKGandlerParam& param) {
        T out = mark;
        const bool accepted = (param.*getter)("Level", &out);
        // For an unsigned read of an option last stored as a boolean, out starts at 99; the getter
        // answers false, so out is compared with 99 and the expected 3 is not used. Had it
        // answered true, out would be compared with 3.
        return ReadOutcome{accepted, out == (accepted ? expected : mark)};
    };
}

using UIntGetter = bool (WKGandlerParam::*)(const ZKString&, unsigned*) const;
using UInt64Getter = bool (WKGandlerParam::*)(const ZKString&, unsigned long long*) const;
using SIntGetter = bool (WKGandlerParam::*)(const ZKString&, int*) const;
using SInt64Getter = bool (WKGandlerParam::*)(const ZKString&, long long*) const;

// The unsigned getter is overloaded on its destination, so its bare name can't be deduced as a
// template argument of Read. The typed pointers here and below each pick one overload by width.
constexpr UIntGetter kUInt = &WKGandlerParam::GetOptionAsUInt;
constexpr UInt64Getter kUInt64 = &WKGandlerParam::GetOptionAsUInt;
constexpr SIntGetter kSInt = &WKGandlerParam::GetOptionAsSInt;
constexpr SInt64Getter kSInt64 = &WKGandlerParam::GetOptionAsSInt;

TEST(GandlerParam, OptionsAreReadStrictlyAndARefusedReadLeavesTheDestination) {
    using Store = std::function<void(WKGandlerParam&)>;
    struct Case {
        const char* what;
        // Fills the row's fresh parameter under the key "Level", the one key Read asks for.
        Store store;
        OptionRead read;
        bool accepted;
    };
    // Stores twice under one key with different types; the rows using it expect the second store
    // to replace both the value and the type of the first.
    const Store uintThenBool = [](WKGandlerParam& p) {
        p.WithOptionAsUInt("Level", 3).WithOptionAsBool("Level", true);
    };
    const Store negative = [](WKGandlerParam& p) { p.WithOptionAsSInt("Level", -5); };
    // 2.5 is exact in both float and double, so the readers can compare with plain equality.
    const Store real = [](WKGandlerParam& p) { p.WithOptionAsFloat64("Level", 2.5); };
    const Store integer = [](WKGandlerParam& p) { p.WithOptionAsSInt("Level", 7); };
    const Store text = [](WKGandlerParam& p) { p.WithOptionAsZKString("Level", "12"); };
    const Store point = [](WKGandlerParam& p) { p.WithOptionAsZGPoint("Level", ZGPoint{1, 2}); };
    // Stores nothing, so the key is absent and the read must be refused like one of the wrong
    // type.
    const Store none = [](WKGandlerParam&) {};
    // In a refused row the last argument of Read is just the value a lenient conversion would have
    // given, such as 12 from the text "12"; it isn't compared unless the getter accepts.
    const Case cases[] = {
        {"a boolean stored over an unsigned is no unsigned", uintThenBool, Read(kUInt, 99u, 3u),
         false},
        {"the boolean over it reads as itself", uintThenBool,
         Read(&WKGandlerParam::GetOptionAsBool, false, true), true},
        {"a negative integer is no 32-bit unsigned", negative, Read(kUInt, 99u, 0u), false},
        {"a negative integer is no 64-bit unsigned", negative, Read(kUInt64, 99ull, 0ull), false},
        {"a negative integer reads as 32-bit signed", negative, Read(kSInt, 99, -5), true},
        {"a negative integer reads as 64-bit signed", negative, Read(kSInt64, 99ll, -5ll), true},
        {"a real is no 32-bit integer", real, Read(kSInt, 99, 0), false},
        {"a real is no 64-bit integer", real, Read(kSInt64, 99ll, 0ll), false},
        {"a real is no unsigned", real, Read(kUInt, 99u, 0u), false},
        {"a real is no boolean", real, Read(&WKGandlerParam::GetOptionAsBool, false, false), false},
        {"a real reads as a double", real, Read(&WKGandlerParam::GetOptionAsFloat64, 9.0, 2.5),
         true},
        {"a real reads as a float", real, Read(&WKGandlerParam::GetOptionAsFloat32, 9.0f, 2.5f),
         true},
        {"a real reads as a time", real, Read(&WKGandlerParam::GetOptionAsZKTime, 9.0, 2.5), true},
        {"an integer is no double", integer, Read(&WKGandlerParam::GetOptionAsFloat64, 9.0, 7.0),
         false},
        {"an integer is no float", integer, Read(&WKGandlerParam::GetOptionAsFloat32, 9.0f, 7.0f),
         false},
        {"an integer is no time", integer, Read(&WKGandlerParam::GetOptionAsZKTime, 9.0, 7.0),
         false},
        {"an integer is no boolean", integer, Read(&WKGandlerParam::GetOptionAsBool, false, true),
         false},
        {"an integer reads as a node identifier", integer,
         Read(&WKGandlerParam::GetOptionAsZKNodeID, ZKNodeID{99}, ZKNodeID{7}), true},
        {"a number's text is no integer", text, Read(kSInt, 99, 12), false},
        {"a number's text is no real", text, Read(&WKGandlerParam::GetOptionAsFloat64, 9.0, 12.0),
         false},
        {"a number's text is no node identifier", text,
         Read(&WKGandlerParam::GetOptionAsZKNodeID, ZKNodeID{99}, ZKNodeID{12}), false},
        {"a point is no rectangle", point,
         Read(&WKGandlerParam::GetOptionAsZGRect, ZGRect{9, 9, 9, 9}, ZGRect{}), false},
        {"a point is no time interval", point,
         Read(&WKGandlerParam::GetOptionAsZKTimeIntv, ZKTimeIntv{9, 9}, ZKTimeIntv{}), false},
        {"an absent option", none, Read(kUInt, 99u, 0u), false},
        {"an absent text", none,
         Read(&WKGandlerParam::GetOptionAsZKString, ZKString("mark"), ZKString()), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new parameter per row keeps an option stored by one row from answering the read of the
        // next.
        WKGandlerParam param(nullptr);
        c.store(param);
        const ReadOutcome outcome = c.read(param);
        EXPECT_EQ(outcome.accepted, c.accepted);
        EXPECT_TRUE(outcome.destinationRight);
    }
}

// The integers have a magnitude of 2 to the 40th, 1099511627776, so a store or read that cut them
// to 32 bits would fail. The fractions are exact in binary, which lets the reads compare with
// equality.
TEST(GandlerParam, SettersChainAndEveryTypeReadsBackAsStored) {
    ZKStringArray texts;
    texts.push_back("one");
    texts.push_back("two");
    ZKFilePathArray paths;
    paths.push_back(ZKFilePath("/sounds/a.wav"));
    WKGandlerParam param(nullptr);
    WKGandlerParam& chained = param.WithOptionAsBool("Bool", true)
                                  .WithOptionAsSInt("SInt", -(1ll << 40))
                                  .WithOptionAsUInt("UInt", 1ull << 40)
                                  .WithOptionAsFloat32("Float32", 0.25f)
                                  .WithOptionAsFloat64("Float64", -1.5)
                                  .WithOptionAsZKTime("Time", 12.75)
                                  .WithOptionAsZKTimeIntv("Intv", ZKTimeIntv{1.5, 3.0})
                                  .WithOptionAsZKClassID("Class", ZKClassIDFromText("_syVect"))
                                  .WithOptionAsZKNodeID("Node", 42)
                                  .WithOptionAsZKString("Name", "Star")
                                  .WithOptionAsZKFilePath("Path", ZKFilePath("/docs/a.zks"))
                                  .WithOptionAsZKStringArray("Texts", texts)
                                  .WithOptionAsZKFilePathArray("Paths", paths)
                                  .WithOptionAsZGPoint("Offset", ZGPoint{3, -4})
                                  .WithOptionAsZGRect("Bounds", ZGRect{1, 2, 3, 4});
    // The chain must hand back the very object it began on, since callers go on using the original
    // after chaining.
    EXPECT_EQ(&chained, &param);

    // The numbers and the boolean start at values other than the stored ones, so a getter that
    // answers true without writing is caught.
    bool b = false;
    long long s = 0;
    unsigned long long u = 0;
    float f = 0;
    double d = 0, t = 0;
    ZKTimeIntv intv;
    ZKClassID cls = kZKNullClassID;
    ZKNodeID node = kZKNullNodeID;
    ZKString name;
    ZKFilePath path;
    ZKStringArray textsRead;
    ZKFilePathArray pathsRead;
    ZGPoint offset;
    ZGRect bounds;
    EXPECT_TRUE(param.GetOptionAsBool("Bool", &b) && b);
    EXPECT_TRUE(param.GetOptionAsSInt("SInt", &s) && s == -(1ll << 40));
    EXPECT_TRUE(param.GetOptionAsUInt("UInt", &u) && u == 1ull << 40);
    EXPECT_TRUE(param.GetOptionAsFloat32("Float32", &f) && f == 0.25f);
    EXPECT_TRUE(param.GetOptionAsFloat64("Float64", &d) && d == -1.5);
    EXPECT_TRUE(param.GetOptionAsZKTime("Time", &t) && t == 12.75);
    // The extra parentheses keep the comma inside the braces from splitting the macro's argument.
    EXPECT_TRUE(param.GetOptionAsZKTimeIntv("Intv", &intv) && intv == (ZKTimeIntv{1.5, 3.0}));
    EXPECT_TRUE(param.GetOptionAsZKClassID("Class", &cls) && cls == ZKClassIDFromText("_syVect"));
    EXPECT_TRUE(param.GetOptionAsZKNodeID("Node", &node) && node == 42);
    EXPECT_TRUE(param.GetOptionAsZKString("Name", &name) && name == "Star");
    EXPECT_TRUE(param.GetOptionAsZKFilePath("Path", &path) && path == ZKFilePath("/docs/a.zks"));
    EXPECT_TRUE(param.GetOptionAsZKStringArray("Texts", &textsRead) && textsRead == texts);
    EXPECT_TRUE(param.GetOptionAsZKFilePathArray("Paths", &pathsRead) && pathsRead == paths);
    EXPECT_TRUE(param.GetOptionAsZGPoint("Offset", &offset) && offset == (ZGPoint{3, -4}));
    EXPECT_TRUE(param.GetOptionAsZGRect("Bounds", &bounds) && bounds == (ZGRect{1, 2, 3, 4}));
    EXPECT_TRUE(param.HasOption("Bounds"));
    EXPECT_FALSE(param.HasOption("Level"));
}

// The option holds an identifier, not a node; the node is found in whichever tree the caller
// passes at read time. A null tree, an unknown identifier, an option of another type and an absent
// key all give null.
TEST(GandlerParam, NodeOptionNeedsATreeAndANodeOfThatIdentifier) {
    GrownTree grown;
    GrowSample(grown);
    WKGandlerParam param(nullptr);
    // "Text" holds the digits of an identifier that "Target" also names, so its null result comes
    // from the option's type and not from a missing node.
    param.WithOptionAsZKNodeID("Target", 4)
        .WithOptionAsZKNodeID("Missing", 77)
        .WithOptionAsZKString("Text", "4");
    struct Case {
        const char* key;
        const ZKTree* tree;
        ZKNode* node;
    };
    const Case cases[] = {
        {"Target", &grown.tree(), grown.node(4)}, {"Target", nullptr, nullptr},
        {"Missing", &grown.tree(), nullptr},      {"Text", &grown.tree(), nullptr},
        {"Absent", &grown.tree(), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(param.GetOptionAsZKNode(c.key, c.tree), c.node);
    }
}

// Reset has to drop everything tied to the old document, since the nodes and selections set here
// belong to the first tree and would be foreign to the second.
TEST(GandlerParam, IsBuiltOnItsDocumentsTreeAndResetEmptiesEverything) {
    GrownTree first;
    GrowSample(first);
    GrownTree second;
    WKDocument one(kWKDocumentTypeScore, 0);
    WKDocument other(kWKDocumentTypeScore, 0);
    WKDocument treeless(kWKDocumentTypeScore, 0);
    TestDocuments documents;
    // Filled before the parameters below are built, as they are expected to have their document's
    // tree from construction on. The treeless document is left out of the map. The trees are
    // declared earlier and so outlive both the map and the parameter.
    documents.trees = {{&one, &first.tree()}, {&other, &second.tree()}};

    WKGandlerParam param(&one);
    EXPECT_EQ(param.Document(), &one);
    EXPECT_EQ(param.Action().Tree(), &first.tree());
    EXPECT_TRUE(param.HasTreeOwner(&one));
    EXPECT_FALSE(param.HasTreeOwner(&other));
    EXPECT_FALSE(param.HasTreeOwner(nullptr));
    // Without a tree, a document doesn't count as tree owner even for a parameter built on it.
    EXPECT_FALSE(WKGandlerParam(&treeless).HasTreeOwner(&treeless));
    EXPECT_EQ(WKGandlerParam(nullptr).Action().Tree(), nullptr);

    // Gives the options, selection, target and link mode contents first, so that the checks after
    // Reset can tell cleared state from state that was never set.
    param.WithOptionAsUInt("Level", 2)
        .Action()
        .WithTreeNode(first.node(3))
        .WithTargetNode(first.node(2), kZKLinkModeLastChild);
    param.Action().SetResultKinds(kZKTreeActionDone | kZKTreeActionDeleted);
    param.Action().SetResultTreeSel(ZKTreeSelWithNode(&first.tree(), first.node(5)));
    // Moves to another document instead of the same one, so the tree has to be looked up anew as
    // well as the contents emptied.
    param.Reset(&other);
    EXPECT_EQ(param.Document(), &other);
    EXPECT_EQ(param.Action().Tree(), &second.tree());
    EXPECT_TRUE(param.HasTreeOwner(&other));
    EXPECT_TRUE(param.Options().IsEmpty());
    EXPECT_TRUE(param.Action().TreeSel().IsEmpty());
    EXPECT_EQ(param.Action().TargetNode(), nullptr);
    EXPECT_EQ(param.Action().LinkMode(), kZKLinkModeNone);
    EXPECT_EQ(param.Action().ResultKinds(), 0u);
    EXPECT_TRUE(param.Action().ResultTreeSel().IsEmpty());
}

}  // namespace
