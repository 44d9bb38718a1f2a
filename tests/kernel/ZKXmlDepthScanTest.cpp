#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "kernel/values/ZKXmlDepthScan.h"

namespace {

// The deepest element nesting of the document the parser builds from the text, the way the
// property-list reader calls it; −1 when the parser fails. An empty tag ("<c/>") makes an element
// as deep as "<c></c>" does, though the parser opens no level to read it.
int ParsedDepth(const TiXmlNode* node) {
    int deepest = 0;
    for (const TiXmlNode* child = node->FirstChild(); child != nullptr;
         child = child->NextSibling()) {
        if (child->ToElement() != nullptr) deepest = std::max(deepest, 1 + ParsedDepth(child));
    }
    return deepest;
}

int ParsedDepth(const std::string& text) {
    TiXmlDocument document;
    document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
    return document.Error() ? -1 : ParsedDepth(&document);
}

// The least depth limit that the scan lets the text through (up to a bound, in case it never does).
unsigned int ScannedDepth(const std::string& text) {
    size_t position = 0;
    unsigned int limit = 0;
    while (limit < 100 && !ZKXmlIsWithinDepth(text, limit, &position)) ++limit;
    return limit;
}

struct Case {
    const char* name;
    std::string text;
    // The nesting depth that the scan finds, and where it refuses a limit one lower.
    unsigned int depth;
    size_t refusedAt;
    // Whether the deepest element is an empty tag, one level deeper than the scan counts.
    bool emptyAtBottom;
};

// Documents that the parser reads whole: the scan must count the levels the parser opens to read
// their elements, whatever the markup around and inside them hides.
const Case kParsedCases[] = {
    {"elements", "<a><b><c/></b><b><c></c></b></a>", 3, 17, false},
    {"empty tags", "<a><b/><b><c/></b></a>", 2, 7, true},
    {"siblings at the top", "<a></a><b><c></c></b>", 2, 10, false},
    {"comments", "<a><!-- <b><c> --><!-- --><b></b></a>", 2, 26, false},
    {"comments holding dashes and '>'", "<a><!-- -> <b> -- > --><b/></a>", 1, 0, true},
    {"a comment before the root", "<!-- <a> --><a></a>", 1, 12, false},
    {"CDATA sections", "<a><![CDATA[<b><c>]]><b></b></a>", 2, 21, false},
    {"CDATA holding ']]' and '>'", "<a><![CDATA[ ]] > <b> ]]]><b></b></a>", 2, 26, false},
    {"the declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<a><b></b></a>", 2, 43,
     false},
    {"a declaration spelled in capitals", "<?XML version='1.0'?><a><b></b></a>", 2, 24, false},
    {"quoted '>' and '<' in the declaration", "<?xml version='><a>' encoding=\"<b>\"?><a></a>", 1,
     37, false},
    {"processing instructions", "<?pi data?><a><?pi <b?><b/></a>", 1, 11, true},
    {"a document type", "<!DOCTYPE a><a><b></b></a>", 2, 15, false},
    {"quoted '<' and '>' in attributes",
     "<a x='<b>' y=\"</a>\"><c z = '>' w=\"<<\"></c><c></c></a>", 2, 20, false},
    {"quotes of the other kind inside attributes", "<a x=\"'<b>'\" y='\"></a>\"'><c></c></a>", 2,
     25, false},
    {"unquoted attributes", "<a x=1 y=2><b z=3/><b z=4></b></a>", 2, 19, false},
    {"text beside the elements", "<a>x &lt; y<b>z</b> w</a>", 2, 11, false},
    {"a leading byte order mark", "\xEF\xBB\xBF<a><b></b></a>", 2, 6, false},
    {"white space around the elements", " \n\t<a>\n <b >\n </b >\n</a >\n", 2, 8, false},
};

TEST(XmlDepthScan, CountsTheLevelsTheParserOpens) {
    for (const Case& c : kParsedCases) {
        ASSERT_EQ(ParsedDepth(c.text), static_cast<int>(c.depth + (c.emptyAtBottom ? 1 : 0)))
            << c.name;
        EXPECT_EQ(ScannedDepth(c.text), c.depth) << c.name;
        size_t position = 12345;
        EXPECT_FALSE(ZKXmlIsWithinDepth(c.text, c.depth - 1, &position)) << c.name;
        EXPECT_EQ(position, c.refusedAt) << c.name;
    }
}

TEST(XmlDepthScan, RefusesTheFirstStartTagBeyondTheLimit) {
    std::string text;
    for (int i = 0; i < 1000; ++i) text += "<a>";
    for (int i = 0; i < 1000; ++i) text += "</a>";
    size_t position = 0;
    EXPECT_TRUE(ZKXmlIsWithinDepth(text, 1000, &position));
    EXPECT_FALSE(ZKXmlIsWithinDepth(text, 999, &position));
    EXPECT_EQ(position, 999u * 3);
    EXPECT_FALSE(ZKXmlIsWithinDepth(text, 0, &position));
    EXPECT_EQ(position, 0u);
    // Levels closed in between are counted again.
    EXPECT_TRUE(ZKXmlIsWithinDepth("<a><b></b><b></b><b><c/></b></a>", 2, &position));
}

// Where the parser stops on an error, the walk stops too: what follows is never built, so it
// cannot nest too deep. The walk never counts less than the parser builds.
TEST(XmlDepthScan, StopsWhereTheParserStops) {
    const struct {
        const char* name;
        const char* text;
        unsigned int depth;
    } cases[] = {
        {"an unclosed comment", "<a><!-- <b><c><d>", 1},
        {"an unclosed CDATA section", "<a><![CDATA[<b><c><d>", 1},
        {"a declaration with an unclosed quote", "<?xml version='1.0 <a><b><c>", 0},
        {"an unclosed quote", "<a x='<b><c><d>", 0},
        {"an attribute without a value", "<a x><b><c><d>", 0},
        {"a quote inside an unquoted value", "<a x=1'2'><b><c><d>", 0},
        {"text before the root", "x<a><b><c><d>", 0},
        {"an unclosed start tag", "<a><b", 1},
        {"a '/' that does not close the tag", "<a/ ><b><c>", 0},
        // The declaration ends at its first ">" outside its values, here the one of "<a>".
        {"a declaration left open", "<?xml version='1.0' <a><b><c>", 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScannedDepth(c.text), c.depth) << c.name;
        EXPECT_LE(ParsedDepth(c.text), static_cast<int>(c.depth)) << c.name;
    }
}

// Every prefix of a document is walked without reading beyond its end (each copied into a buffer
// of its own size, so that the sanitizer sees an overrun), and none nests deeper than the whole.
TEST(XmlDepthScan, WalksEveryPrefixWithinItsBounds) {
    const std::string document =
        "\xEF\xBB\xBF<?xml version='1.0' encoding=\"UTF-8\"?><!DOCTYPE p><?pi x?>"
        "<p v=1 w='<' x=\">\"><!-- c --><![CDATA[<q>]]>t\xC3\xA9<q/><q a='b'><r></r></q></p>";
    ASSERT_EQ(ParsedDepth(document), 3);
    for (size_t length = 0; length <= document.size(); ++length) {
        const auto copy = std::make_unique<char[]>(length == 0 ? 1 : length);
        std::memcpy(copy.get(), document.data(), length);
        size_t position = 0;
        EXPECT_TRUE(ZKXmlIsWithinDepth(std::string_view(copy.get(), length), 3, &position))
            << length;
    }
}

}  // namespace
