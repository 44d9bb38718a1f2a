/*
 * Exercises a store of name and text pairs that is read from XML and written back to it, first as
 * text in memory and then as files. A load takes the expected root element name and a string for
 * the reason of a refusal. A refused load is expected to leave the store empty, even when it held
 * values before. One parameterised test runs this check over a table of bad texts; the last tests
 * repeat it for a size limit and for paths that cannot be opened.
 */
#include "kernel/values/ZKXmlProperties.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <utility>
#include <vector>

#include "FileTestSupport.h"
#include "LogCapture.h"
#include "kernel/system/ZKStatus.h"

namespace {

constexpr const char* kRoot = "PROPERTIES";

// The deep nesting case needs this: 30000 copies of "<a>" make 90000 bytes of opened elements with
// no closing one.
std::string Repeated(const std::string& piece, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += piece;
    return text;
}

// The file as the toolkit's properties wrote it before: its declaration, a blank line, two
// spaces of indent, and the line break of the recent files as character references.
constexpr const char* kToolkitWritten =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
    "  <VALUE name=\"RecentFiles\" val=\"/home/ana/caf&#233;.zks&#13;&#10;/home/ana/B &amp; "
    "C.zks\"/>\n</PROPERTIES>\n";

TEST(ZKXmlProperties, ReadsTheFileTheToolkitWrote) {
    ZKXmlProperties properties;
    std::string reason;
    ASSERT_EQ(properties.LoadFromText(kToolkitWritten, kRoot, &reason), kZKNoErr) << reason;
    ASSERT_EQ(properties.Values().size(), 1u);
    const std::string* text = properties.Find("RecentFiles");
    // Ends the test on a null pointer, because the next line dereferences it.
    ASSERT_NE(text, nullptr);
    // The references are resolved while loading: &#233; becomes the two UTF-8 bytes C3 A9,
    // &#13;&#10; a carriage return and a line feed, &amp; a plain ampersand. The declaration in
    // the text matters: the refusal table holds the same &#233; without one, and there the value
    // is rejected as not UTF-8.
    EXPECT_EQ(*text, "/home/ana/caf\xC3\xA9.zks\r\n/home/ana/B & C.zks");
    EXPECT_EQ(properties.Find("Other"), nullptr);
}

TEST(ZKXmlProperties, PrintedTextsReadBackUnchanged) {
    // Each text holds something that printing could damage: nothing at all, line breaks, markup
    // and both quotes, UTF-8 sequences of two to four bytes, a tab, outer spaces. The text
    // "&#x41;" must come back as those six characters and not as the letter A, so its ampersand
    // has to be escaped when printed.
    const std::vector<std::string> texts = {
        "",
        "/home/ana/Score.zks\n/home/ana/Other.zks",
        "<a> & \"b\" 'c'",
        "&#x41; &amp; &#65;",
        "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8E\xB5",
        "tab\there\r\nand CR\r",
        "  leading and trailing  ",
    };
    ZKXmlProperties written;
    // The names T0 to T6 follow the list, so comparing the whole value lists below checks the
    // order too.
    for (size_t i = 0; i < texts.size(); ++i) written.Set("T" + std::to_string(i), texts[i]);
    const std::string printed = written.PrintToText(kRoot);
    // rfind from position 0 can match only at the very start, which makes this a prefix check. The
    // printed declaration has a space before "?>", which the toolkit's text above does not have.
    EXPECT_EQ(printed.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<PROPERTIES>\n", 0), 0u)
        << printed;
    ZKXmlProperties read;
    std::string reason;
    ASSERT_EQ(read.LoadFromText(printed, kRoot, &reason), kZKNoErr) << reason << "\n" << printed;
    EXPECT_EQ(read.Values(), written.Values()) << printed;
}

TEST(ZKXmlProperties, SetReplacesANameAndKeepsTheOrder) {
    ZKXmlProperties properties;
    properties.Set("a", "1");
    properties.Set("b", "2");
    // The second text for "a" is stored in place, so the pair stays ahead of "b" instead of moving
    // to the end.
    properties.Set("a", "3");
    const std::vector<std::pair<std::string, std::string>> expected = {{"a", "3"}, {"b", "2"}};
    EXPECT_EQ(properties.Values(), expected);
    // The last of two values of one name is the one kept, as the toolkit read them.
    std::string reason;
    ASSERT_EQ(properties.LoadFromText("<P><VALUE name=\"a\" val=\"1\"/><VALUE name=\"a\" "
                                      "val=\"2\"/></P>",
                                      "P", &reason),
              kZKNoErr);
    ASSERT_NE(properties.Find("a"), nullptr);
    EXPECT_EQ(*properties.Find("a"), "2");
    // Erased values leave the others in their order, each still found by its name.
    properties.Set("b", "3");
    properties.Set("c", "4");
    // The store holds a, b and c here, so two pairs go and c moves from third to first place. A
    // lookup that still used the old positions would go wrong in the next calls, where "a" has to
    // be appended as new and "c" replaced where it stands.
    EXPECT_EQ(properties.EraseIf([](const std::string& name) { return name != "c"; }), 2u);
    properties.Set("a", "5");
    properties.Set("c", "6");
    const std::vector<std::pair<std::string, std::string>> left = {{"c", "6"}, {"a", "5"}};
    EXPECT_EQ(properties.Values(), left);
    EXPECT_EQ(properties.Find("b"), nullptr);
}

struct Refused {
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    const char* label;
    // A std::string rather than a C string, because some rows contain zero bytes that would end a
    // C string early.
    std::string text;
    int status;
    const char* reason;
};

class ZKXmlPropertiesRefusal : public testing::TestWithParam<Refused> {};

TEST_P(ZKXmlPropertiesRefusal, LeavesNoValueAndTellsWhy) {
    const Refused& c = GetParam();
    LogCapture log;
    ZKXmlProperties properties;
    // Shows that a refused load clears earlier content rather than keeping it.
    properties.Set("Kept", "before");
    std::string reason;
    EXPECT_EQ(properties.LoadFromText(c.text, kRoot, &reason), c.status);
    EXPECT_TRUE(properties.Values().empty());
    EXPECT_EQ(reason, c.reason);
    // The caller tells the file and the reason in its own line.
    EXPECT_TRUE(log.Take().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ZKXmlPropertiesRefusal,
    testing::Values(
        Refused{"Deep", Repeated("<a>", 30000), kZKErrXmlCantRead, "nested too deep at line 1"},
        Refused{"DeepInsideTheRoot",
                "<PROPERTIES>\n<VALUE name=\"a\" val=\"b\">\n<x></x></VALUE></PROPERTIES>",
                kZKErrXmlCantRead, "nested too deep at line 3"},
        Refused{"InstructionThenText", "<PROPERTIES><?a?>b</PROPERTIES>", kZKErrXmlBadStructure,
                "not a value at line 1"},
        Refused{"NotUTF8", "<PROPERTIES>\xFF", kZKErrXmlCantRead, "not UTF-8 at line 1"},
        Refused{"NotUTF8Later", "<PROPERTIES>\n\n<VALUE name=\"caf\xE9\" val=\"\"/></PROPERTIES>",
                kZKErrXmlCantRead, "not UTF-8 at line 3"},
        Refused{"ToolkitBinary", std::string("PROP\x01\x00\x00\x00RecentFiles\x00/a.zks\x00", 25),
                kZKErrXmlCantRead, "not XML at line 0: Error document empty."},
        Refused{"ToolkitCompressed", std::string("CPRP\x78\xDA\xED\xC1\x01\x0D\x00\x00", 12),
                kZKErrXmlCantRead, "not UTF-8 at line 1"},
        Refused{"Empty", "", kZKErrXmlCantRead, "not XML at line 0: Error document empty."},
        Refused{"Truncated", "<PROPERTIES><VALUE name=\"a\" val=\"/x", kZKErrXmlCantRead,
                "not XML at line 1: Error parsing Element."},
        Refused{"AnotherRoot", "<plist/>", kZKErrXmlBadStructure, "another root element at line 1"},
        Refused{"AnotherElement", "<PROPERTIES>\n<KEY name=\"a\" val=\"b\"/></PROPERTIES>",
                kZKErrXmlBadStructure, "not a value at line 2"},
        Refused{"NoText", "<PROPERTIES><VALUE name=\"a\"/></PROPERTIES>", kZKErrXmlBadStructure,
                "a value without name or text at line 1"},
        Refused{"NoName", "<PROPERTIES><VALUE val=\"a\"/></PROPERTIES>", kZKErrXmlBadStructure,
                "a value without name or text at line 1"},
        Refused{"ReferenceToALatin1Byte",
                "<PROPERTIES><VALUE name=\"a\" val=\"caf&#233;\"/></PROPERTIES>",
                kZKErrXmlBadStructure, "a value not UTF-8 at line 1"},
        Refused{"ReferenceToAZeroByte",
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?><PROPERTIES><VALUE name=\"a\" "
                "val=\"/a.zks&#0;.bak\"/></PROPERTIES>",
                kZKErrXmlBadStructure, "a value not UTF-8 at line 1"}),
    [](const testing::TestParamInfo<Refused>& info) { return info.param.label; });

TEST(ZKXmlProperties, CommentsAndABlankRootAreAccepted) {
    ZKXmlProperties properties;
    std::string reason;
    // Comments are skipped both before the root and inside it, and a root without values is a
    // valid empty store rather than an error.
    EXPECT_EQ(properties.LoadFromText("<!-- kept by hand -->\n<PROPERTIES>\n  <!-- none -->\n"
                                      "</PROPERTIES>\n",
                                      kRoot, &reason),
              kZKNoErr)
        << reason;
    EXPECT_TRUE(properties.Values().empty());
}

TEST(ZKXmlProperties, FilesAreSavedInOneStepAndReadWithinTheirSize) {
    TestFolder folder;
    const std::string path = folder / "Caches.xml";
    ZKXmlProperties written;
    written.Set("RecentFiles", "/home/ana/Score.zks");
    ASSERT_EQ(written.SaveToFile(ZKFilePath(path.c_str()), kRoot), kZKNoErr);
    ZKXmlProperties read;
    std::string reason;
    ASSERT_EQ(read.LoadFromFile(ZKFilePath(path.c_str()), kRoot, 4096, &reason), kZKNoErr)
        << reason;
    EXPECT_EQ(read.Values(), written.Values());
    // A file larger than the caller allows is not read.
    EXPECT_EQ(read.LoadFromFile(ZKFilePath(path.c_str()), kRoot, 16, &reason), kZKErrXmlCantRead);
    EXPECT_EQ(reason, "larger than 16 bytes");
    EXPECT_TRUE(read.Values().empty());
}

TEST(ZKXmlProperties, AMissingFileOrAFifoGivesTheOpenStatusWithoutWaiting) {
    TestFolder folder;
    ZKXmlProperties properties;
    std::string reason;
    LogCapture log;
    // Only the sign of the status is compared, while the reason has to match word for word.
    EXPECT_LT(
        properties.LoadFromFile(ZKFilePath((folder / "none.xml").c_str()), kRoot, 4096, &reason),
        0);
    EXPECT_EQ(reason, "not a file that can be opened");
    const std::string fifo = folder / "fifo.xml";
    // No process opens this fifo for writing, so an ordinary blocking open for reading would wait
    // forever and hang the test. The load has to return at once, with the same reason as for a
    // missing file.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_LT(properties.LoadFromFile(ZKFilePath(fifo.c_str()), kRoot, 4096, &reason), 0);
    EXPECT_EQ(reason, "not a file that can be opened");
}

}  // namespace
