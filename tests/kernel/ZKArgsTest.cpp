/*
 * Checks how ZKArgs splits a command line into arguments and how they are looked up by prefix or
 * index. The splitting cases run through both the C string and the ZKString constructor and are
 * compared as standard strings through StringItems. The index test builds its arguments from an
 * argv array instead.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StringItems.h"
#include "kernel/containers/ZKArgs.h"

namespace {

TEST(Args, SplitsAtBlanksOutsideQuotes) {
    struct Case {
        const char* text;
        bool dropQuotes;
        std::vector<std::string> args;
    };
    // A quote may open inside an argument: a"b c"d e gives "ab cd" and "e". One that is never
    // closed runs to the end and keeps its trailing blanks.
    const Case cases[] = {
        {" a  b ", true, {"a", "b"}},
        {"a  ", true, {"a"}},
        {"x \"y z\" w", true, {"x", "y z", "w"}},
        {"x \"y z\" w", false, {"x", "\"y z\"", "w"}},
        {"\"\" x", true, {"", "x"}},
        {"x \"\"", true, {"x", ""}},
        {"-name:\"two words\"\tnext", true, {"-name:two words", "next"}},
        {"a\"b c\"d e", true, {"ab cd", "e"}},
        {"open \"never closed  ", true, {"open", "never closed  "}},
        {"", true, {}},
        {" \t \t", true, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StringItems(ZKArgs(c.text, c.dropQuotes)), c.args) << c.text;
        EXPECT_EQ(StringItems(ZKArgs(ZKString(c.text), c.dropQuotes)), c.args) << c.text;
    }
    // The cast picks the C string constructor, as a bare nullptr names no type.
    EXPECT_TRUE(ZKArgs(static_cast<const char*>(nullptr), true).empty());
}

TEST(Args, ParametersByPrefix) {
    const ZKArgs args("-id:3 -name:foo -name:bar", true);
    EXPECT_EQ(args.GetParam("-name:").str(), "foo");
    EXPECT_EQ(args.GetParam("-size:").str(), "");
    // The old content shows that a failed lookup empties the output.
    ZKString value("stale");
    EXPECT_FALSE(args.GetParam("-size:", &value));
    EXPECT_TRUE(value.IsEmpty());
    EXPECT_TRUE(args.GetParam("-id:", &value));
    EXPECT_EQ(value.str(), "3");
    EXPECT_TRUE(args.IsParam("-id"));
    EXPECT_FALSE(args.IsParam("-default"));
}

TEST(Args, IndexedAccess) {
    // A null entry inside the range reads as an empty string, whereas an index outside it gives a
    // null pointer.
    const char* const argv[] = {"prog", nullptr, "x"};
    const ZKArgs args(3, argv);
    EXPECT_EQ(args.size(), 3u);
    EXPECT_STREQ(args.argv(0), "prog");
    EXPECT_STREQ(args.argv(1), "");
    EXPECT_EQ(args.argv(3), nullptr);
    EXPECT_EQ(args.argv(-1), nullptr);
    EXPECT_EQ(args.GetArg(2).str(), "x");
    EXPECT_TRUE(args.GetArg(7).IsEmpty());
    EXPECT_TRUE(ZKArgs(2, nullptr).empty());
}

}  // namespace
