/*
 * Pins down ZKString and ZKStringArray by comparing literal inputs with literal results. Most
 * tests walk a local table of cases and stream the row's text into the failure message, so a
 * failing row can be picked out. StringItems turns an array into a vector of std::string, so that
 * a whole split or assignment compares at once. The tests outside the tables often edit one object
 * step by step, and each expectation there depends on the edits before it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StringItems.h"
#include "kernel/text/ZKString.h"
#include "kernel/text/ZKStringArray.h"

namespace {

// Null separators split at least on commas and semicolons, and a null trim set strips spaces and
// tabs from each piece. An empty separator string turns splitting off but not trimming, so " a;b "
// stays one piece. Empty text gives no piece at all, while text of blanks gives one empty piece.
TEST(String, SplitToArrayKeepsEmptyPiecesAndTrims) {
    struct Case {
        const char* text;
        const char* separators;
        const char* trim;
        std::vector<std::string> pieces;
    };
    const Case cases[] = {
        {"a,;b", nullptr, nullptr, {"a", "", "b"}},
        {" x , y ,", nullptr, nullptr, {"x", "y", ""}},
        {"", nullptr, nullptr, {}},
        {"  \t ", nullptr, nullptr, {""}},
        {" a;b ", "", nullptr, {"a;b"}},
        {"1|2||3", "|", "", {"1", "2", "", "3"}},
        {"--a--:b", ":", "-", {"a", "b"}},
        {";", nullptr, nullptr, {"", ""}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StringItems(ZKString(c.text).SplitToArray(c.separators, c.trim)), c.pieces)
            << c.text;
    }
}

// The search resumes behind the inserted text, so X to XX in "aXbXc" ends after 2 replacements
// instead of matching its own output. Matches don't overlap: "aaaa" holds "aa" at 0 and 2, which
// gives "bb". An empty search text, or a replacement equal to what it replaces, counts as 0.
TEST(String, ReplaceNeverSearchesInsertedText) {
    struct Case {
        const char* text;
        const char* what;
        const char* with;
        // Offset where the search begins: with 2, the X at 1 in "aXbXc" is passed over and only
        // the one at 3 changes.
        unsigned int start;
        bool all;
        unsigned int count;
        const char* result;
    };
    const Case cases[] = {
        {"aXbXc", "X", "XX", 0, true, 2, "aXXbXXc"}, {"aXbXc", "X", "", 0, true, 2, "abc"},
        {"aXbXc", "X", "Y", 2, true, 1, "aXbYc"},    {"aXbXc", "X", "Y", 0, false, 1, "aYbXc"},
        {"aaaa", "aa", "b", 0, true, 2, "bb"},       {"abc", "", "z", 0, true, 0, "abc"},
        {"abc", "b", "b", 0, true, 0, "abc"},        {"abc", "b", "z", 3, true, 0, "abc"},
        {"abc", "q", "z", 0, true, 0, "abc"},
    };
    for (const Case& c : cases) {
        ZKString s(c.text);
        const unsigned int n =
            c.all ? s.ReplaceAll(c.what, c.with, c.start) : s.ReplaceFirst(c.what, c.with, c.start);
        EXPECT_EQ(n, c.count) << c.text << " " << c.what;
        EXPECT_EQ(s.str(), c.result) << c.text << " " << c.what;
    }
}

// The argument is the very object being edited, so its text must not be read from a buffer that
// the edit has already changed. Replacing "a" in "ab" by "ab" gives "abb", then each of the next
// two calls doubles the length, 3 to 6 to 12.
TEST(String, ReplaceWithItsOwnTextIsSafe) {
    ZKString s("ab");
    EXPECT_EQ(s.ReplaceAll(s.SubString(0, 1), s), 1u);
    EXPECT_EQ(s.str(), "abb");
    s.Append(s);
    EXPECT_EQ(s.str(), "abbabb");
    s.Prepend(s);
    EXPECT_EQ(s.str(), "abbabbabbabb");
}

// A token begins exactly at the given position: GetToken neither skips ahead to a word nor backs
// up to its start. Position 2 of "ab-" is the dash, hence an empty token, and so is a position
// past the end.
TEST(String, TokensAreLettersDigitsAndUnderscores) {
    struct Case {
        const char* text;
        unsigned int position;
        const char* token;
    };
    // One literal is written as two pieces because b is a hexadecimal digit: joined to the escape
    // before it, it would become part of that escape.
    const Case cases[] = {
        {"ab-cd", 0, "ab"},
        {"ab-", 0, "ab"},
        {"ab-", 2, ""},
        {"ab-cd", 3, "cd"},
        {"x_1 y", 0, "x_1"},
        {"ab", 9, ""},
        {"\xC4"
         "b",
         0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZKString(c.text).GetToken(c.position).str(), c.token) << c.text << c.position;
    }
    ZKString withZero("ab", 2);
    // The length is passed to std::string because building it from the bare literal would stop at
    // the leading 0 byte and append nothing.
    withZero.Append(std::string("\0cd", 3));
    EXPECT_EQ(withZero.GetToken(0).str(), "ab") << "a 0 byte ends the token";
}

TEST(String, ClassesOfBytes) {
    // Empty text has no byte that fails the check, so it counts as all digits.
    EXPECT_TRUE(ZKString().IsDigit());
    EXPECT_FALSE(ZKString("12a").IsDigit());
    EXPECT_TRUE(ZKString("123").IsDigit());
    EXPECT_TRUE(ZKString("aZ").IsAlpha());
    EXPECT_FALSE(ZKString("a\xE9").IsAlpha()) << "bytes above 0x7F never qualify";
    EXPECT_TRUE(ZKString("a1").IsAlphaNum());

    // Receives the index of the first byte that fails, or 0xFFFFFFFF when there is none. Tab, CR
    // and LF pass, while the control byte 0x01 and bytes above 0x7F don't.
    unsigned int at = 0;
    EXPECT_TRUE(ZKString("tab\there\r\n").IsPureAscii(&at));
    EXPECT_EQ(at, 0xFFFFFFFFu);
    EXPECT_FALSE(ZKString("ok\x01no").IsPureAscii(&at));
    EXPECT_EQ(at, 2u);
    EXPECT_FALSE(ZKString("ok\x8A").IsPureAscii(&at));
    EXPECT_EQ(at, 2u);
}

TEST(String, CountLinesTreatsEveryCrAndLfAsALineEnd) {
    struct Case {
        const char* text;
        unsigned int line, column;
    };
    const Case cases[] = {
        {"a\r\nb", 3, 2}, {"", 0, 0}, {"abc", 1, 4}, {"a\nb\rc", 3, 2}, {"\n", 2, 1},
    };
    for (const Case& c : cases) {
        // The 99s show that both outputs are written even when the text is empty.
        unsigned int line = 99, column = 99;
        EXPECT_EQ(ZKString(c.text).CountLinesToEnd(&line, &column), c.line) << c.text;
        EXPECT_EQ(line, c.line) << c.text;
        EXPECT_EQ(column, c.column) << c.text;
    }
    unsigned int line, column;
    ZKString("ab\ncd").CountLinesToPosition(4, &line, &column);
    EXPECT_EQ(line, 2u);
    EXPECT_EQ(column, 2u);
}

TEST(String, SearchAndPieces) {
    // The dots stand at 3 and 7 and the length is 13, which the positions below rely on.
    const ZKString s("one.two.three");
    unsigned int at = 0;
    EXPECT_TRUE(s.Find(".", 0, &at));
    EXPECT_EQ(at, 3u);
    EXPECT_TRUE(s.Find(".", 4, &at));
    EXPECT_EQ(at, 7u);
    // An empty search text is never found, and a failed search overwrites the position with
    // 0xFFFFFFFF, so an earlier result doesn't survive it.
    EXPECT_FALSE(s.Find("", 0, &at));
    EXPECT_EQ(at, 0xFFFFFFFFu);
    EXPECT_FALSE(s.Find(".", 13, &at));
    // With 0 the backward search takes in the last dot, at 7; with 6 it passes over that one and
    // finds the dot at 3.
    EXPECT_TRUE(s.FindFromEnd(".", 0, &at));
    EXPECT_EQ(at, 7u);
    EXPECT_TRUE(s.FindFromEnd(".", 6, &at));
    EXPECT_EQ(at, 3u);

    EXPECT_EQ(s.AfterFirst(".").str(), "two.three");
    EXPECT_EQ(s.BeforeFirst(".").str(), "one");
    EXPECT_EQ(s.AfterLast(".").str(), "three");
    EXPECT_EQ(s.BeforeLast(".").str(), "one.two");
    EXPECT_EQ(s.AfterFirst("/").str(), "");
    // The second argument is an end index, not a count, so (5, 5) is empty. An end past the text
    // is cut to its length.
    EXPECT_EQ(s.SubString(4, 100).str(), "two.three");
    EXPECT_EQ(s.SubString(5, 5).str(), "");
    EXPECT_EQ(s.SubString(20, 30).str(), "");

    ZKString rest("x");
    EXPECT_TRUE(s.StartsWith("one.", &rest));
    EXPECT_EQ(rest.str(), "two.three");
    EXPECT_TRUE(s.EndsWith(".three", &rest));
    EXPECT_EQ(rest.str(), "one.two");
    // A failed match clears the remainder instead of leaving the previous "one.two" in it.
    EXPECT_FALSE(s.StartsWith("two", &rest));
    EXPECT_TRUE(rest.IsEmpty());
}

TEST(String, ContainsAndCompare) {
    const ZKString s("Hello");
    EXPECT_TRUE(s.Contains(s));
    EXPECT_TRUE(s.Contains(""));
    // Empty text contains nothing, not even the empty string that any non-empty text here
    // contains.
    EXPECT_FALSE(ZKString().Contains(""));
    EXPECT_FALSE(s.Contains("hell"));
    EXPECT_TRUE(s.Contains("hELL", false));

    EXPECT_LT(ZKString("ab"), ZKString("abc"));
    // As signed chars, 0xE0 would be negative and sort before "a".
    EXPECT_LT(ZKString("a"), ZKString("\xE0")) << "bytes compare unsigned";
    EXPECT_EQ(ZKString("abc").Compare(ZKString("ABC"), false), 0);
    EXPECT_TRUE(ZKString("abc").IsEqual(ZKString("AbC"), false));
    EXPECT_FALSE(ZKString("abc").IsEqual(ZKString("AbC")));
    EXPECT_GT(ZKString("b").Compare(ZKString("A"), false), 0);
}

TEST(String, EditsAtTheEnds) {
    struct Case {
        const char* text;
        const char* result;
    };
    // Each end loses a quote of either kind on its own, without needing a partner. A text that is
    // a single quote is both ends at once and must become empty, not be cut twice.
    const Case quotes[] = {
        {"\"abc'", "abc"}, {"'a", "a"}, {"a\"", "a"}, {"\"", ""}, {"abc", "abc"}};
    for (const Case& c : quotes) {
        ZKString s(c.text);
        s.RemoveExtraQuotes();
        EXPECT_EQ(s.str(), c.result) << c.text;
    }
    // A line feed isn't a blank here, so it also shields the space behind it.
    const Case blanks[] = {{" \t a b \t", "a b"}, {"\n a", "\n a"}, {"   ", ""}};
    for (const Case& c : blanks) {
        ZKString s(c.text);
        s.RemoveExtraSpacesAndTabs();
        EXPECT_EQ(s.str(), c.result) << c.text;
    }

    ZKString s("abcdef");
    // The result tells whether the text changed: removing 0 characters, or removing from empty
    // text, returns false. Asking for 10 of the 3 left empties the string and returns true.
    EXPECT_FALSE(s.RemoveFirstChars(0));
    EXPECT_TRUE(s.RemoveFirstChars(2));
    EXPECT_TRUE(s.RemoveLastChars(1));
    EXPECT_EQ(s.str(), "cde");
    EXPECT_TRUE(s.RemoveLastChars(10));
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_FALSE(s.RemoveLastChars(1));

    ZKString z(std::string("ab\0\0", 4));
    EXPECT_TRUE(z.RemoveTrailingZeros());
    EXPECT_EQ(z.Length(), 2u);

    ZKString cap("hELLO wORLD");
    // Only the first letter of the whole text goes to upper case; the second word is lowered too.
    cap.ToCapitalized();
    EXPECT_EQ(cap.str(), "Hello world");
    cap.Reverse();
    EXPECT_EQ(cap.str(), "dlrow olleH");
    EXPECT_TRUE(cap.SetMaxLength(3));
    EXPECT_FALSE(cap.SetMaxLength(3));
    EXPECT_EQ(cap.str(), "dlr");
}

TEST(String, FormattingHasNoLengthLimitAndClearsOnEmptyFormat) {
    ZKString s;
    const std::string big(5000, 'x');
    // The result is 5000 characters plus the two brackets, long enough to overrun a modest fixed
    // buffer.
    s.Assignf("<%s>", big.c_str());
    EXPECT_EQ(s.Length(), 5002u);
    s.Assignf("%d-%s", 42, "z");
    EXPECT_EQ(s.str(), "42-z");
    s.Appendf("%c", '!');
    s.Prependf("%s", ">");
    EXPECT_EQ(s.str(), ">42-z!");
    s.Assignf(nullptr);
    EXPECT_TRUE(s.IsEmpty());
}

TEST(String, ScanfReadsFromAPosition) {
    int a = 0, b = 0;
    EXPECT_EQ(ZKString("x=12,34").Scanf(2, "%d,%d", &a, &b), 2);
    EXPECT_EQ(a, 12);
    EXPECT_EQ(b, 34);
    // A start past the end yields 0 conversions, not the EOF that sscanf gives for empty input.
    EXPECT_EQ(ZKString("12").Scanf(5, "%d", &a), 0);
    EXPECT_EQ(ZKString("abc").Scanf(0, "%d", &a), 0);
}

// A separator is added only once the result holds text: the first "" adds nothing, then "a", "a,"
// and "a,,b" follow. Without a count, the array is read up to its null pointer.
TEST(StringArray, JoinsWithoutLeadingSeparators) {
    ZKStringArray array;
    const char* const items[] = {"", "a", "", "b", nullptr};
    array.AssignWithCStrings(items);
    EXPECT_EQ(array.ConcatToString(",").str(), "a,,b");
    array.AssignWithCStrings(items, 2);
    EXPECT_EQ(array.size(), 2u);
    array.AssignWithCStrings(nullptr);
    EXPECT_TRUE(array.empty());
    const char* const withNull[] = {"x", nullptr, "y"};
    // With a count, a null pointer no longer ends the list but becomes an empty item.
    array.AssignWithCStrings(withNull, 3);
    EXPECT_EQ(StringItems(array), (std::vector<std::string>{"x", "", "y"}));
    array.ToUpperCase();
    EXPECT_EQ(array.ConcatToString("+").str(), "X++Y");
}

}  // namespace
