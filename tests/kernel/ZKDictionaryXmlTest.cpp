/*
 * Checks how a ZKDictionary is written as an XML property list or as a bare dictionary element,
 * and how it is read back from strings, files and open streams. Most round trips save through
 * Save, load into a second dictionary and compare the two. The failure tests build their text with
 * PList or by hand and check the status, the reported line and often the log line caught by
 * LogCapture. A failed load is expected to leave the dictionary empty, and a failed save to leave
 * the old file as it was.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FileTestSupport.h"
#include "LogCapture.h"
#include "ValueItems.h"
#include "kernel/files/ZKFile.h"
#include "kernel/memory/ZKMemoryBlock.h"
#include "kernel/system/ZKStatus.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValueArray.h"

namespace {

// A property list whose dictionary holds the given lines.
std::string PList(const std::string& body, const char* version = "1.0") {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<plist version=\"") + version +
           "\">\n<dict>\n" + body + "</dict>\n</plist>\n";
}

std::string Save(const ZKDictionary& d, bool plist = true) {
    ZKString text;
    // Checks the status on the way, so a failed save is reported here and not just as a differing
    // text.
    EXPECT_EQ(d.SaveToXmlString(&text, plist), kZKNoErr);
    return text.str();
}

TEST(ZKDictionaryXml, SavesTheNineLinesOfTheExampleAndLoadsThemBack) {
    ZKDictionary d;
    // Width is set first, yet Visible comes first in the expected text, because entries are
    // written in key order.
    d.SetValue("Width", RealValue(12.5));
    d.SetValue("Visible", BoolValue(true));
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
        "<plist version=\"1.0\">\n"
        "    <dict>\n"
        "        <key>Visible</key>\n"
        "        <true />\n"
        "        <key>Width</key>\n"
        "        <real>12.500000</real>\n"
        "    </dict>\n"
        "</plist>\n";
    EXPECT_EQ(Save(d), expected);
    ZKDictionary back;
    // Starting at -1 shows that a successful load sets the line to 0 and does not just leave it
    // alone.
    int line = -1;
    EXPECT_EQ(back.LoadFromXmlString(ZKString(expected), true, &line), kZKNoErr);
    EXPECT_EQ(line, 0);
    EXPECT_TRUE(back.IsEqual(d));
}

TEST(ZKDictionaryXml, BareFormHasTheDictionaryAsRoot) {
    ZKDictionary d;
    EXPECT_EQ(Save(d, false), "<dict />\n");
    d.SetValue("a", IntegerValue(1));
    EXPECT_EQ(Save(d, false), "<dict>\n    <key>a</key>\n    <integer>1</integer>\n</dict>\n");
    ZKDictionary back;
    EXPECT_EQ(back.LoadFromXmlString(ZKString(Save(d, false)), false, nullptr), kZKNoErr);
    EXPECT_TRUE(back.IsEqual(d));
    // The flag must match the form of the text: a plist root is a bad structure when a bare
    // dictionary is asked for.
    EXPECT_EQ(back.LoadFromXmlString(ZKString(Save(d, true)), false, nullptr),
              kZKErrXmlBadStructure);
}

TEST(ZKDictionaryXml, EveryValueTypeRoundTrips) {
    const ZKDictionary d = DictionaryOfEveryType();
    const std::string text = Save(d);
    // The Mac Roman byte 8E is written as the UTF-8 pair C3 A9, and the markup characters and both
    // quotes as entities.
    EXPECT_NE(text.find("<string>caf\xC3\xA9 &lt;&amp;&gt; &quot;quoted&quot; &apos;single&apos;"
                        "</string>"),
              std::string::npos);
    EXPECT_NE(text.find("<string></string>"), std::string::npos);
    // The five bytes 00 01 FF 80 7A make one full group, AAH/, and a group of two bytes, gHo, with
    // one padding sign.
    EXPECT_NE(text.find("<data>AAH/gHo=</data>"), std::string::npos);
    EXPECT_NE(text.find("<data></data>"), std::string::npos);
    EXPECT_NE(text.find("<array />"), std::string::npos);
    ZKDictionary back;
    EXPECT_EQ(back.LoadFromXmlString(ZKString(text), true, nullptr), kZKNoErr);
    EXPECT_TRUE(back.IsEqual(d));
}

TEST(ZKDictionaryXml, SavesToAFileAndLoadsItBack) {
    TestFolder folder;
    const ZKFilePath path(folder / "prefs.plist");
    const ZKDictionary d = DictionaryOfEveryType();
    ASSERT_EQ(d.SaveToXmlFile(path, true), kZKNoErr);
    EXPECT_EQ(ReadFileText(folder / "prefs.plist"), Save(d));
    ZKDictionary back;
    // Loading replaces the content and does not merge into it, so this entry has to be gone for
    // the comparison to hold.
    back.SetValue("stale", IntegerValue(1));
    int line = -1;
    ASSERT_EQ(back.LoadFromXmlFile(path, true, &line), kZKNoErr);
    EXPECT_EQ(line, 0);
    EXPECT_TRUE(back.IsEqual(d));
}

TEST(ZKDictionaryXml, AMissingFileReturnsTheOpenStatusAndLeavesTheLineAlone) {
    TestFolder folder;
    LogCapture log;
    ZKDictionary d;
    d.SetValue("a", IntegerValue(1));
    // A file that cannot be opened has no line to name, so the caller's 42 stays; the old entries
    // are cleared nevertheless.
    int line = 42;
    EXPECT_EQ(d.LoadFromXmlFile(ZKFilePath(folder / "missing.plist"), true, &line),
              kZKErrFileCantOpen);
    EXPECT_EQ(line, 42);
    EXPECT_TRUE(d.IsEmpty());
}

TEST(ZKDictionaryXml, VersionsUpToOnePointZeroAreAccepted) {
    struct Case {
        const char* version;
        int status;
    } cases[] = {{"0.9", kZKNoErr},           {"1", kZKNoErr},
                 {"1.0", kZKNoErr},           {"1.1", kZKErrXmlBadVersion},
                 {"10", kZKErrXmlBadVersion}, {"2", kZKErrXmlBadVersion}};
    for (const Case& c : cases) {
        // A capture for this round alone: its destructor clears the recorded lines, so the next
        // case starts with an empty log.
        LogCapture log;
        ZKDictionary d;
        int line = -1;
        EXPECT_EQ(
            d.LoadFromXmlString(ZKString(PList("<key>a</key><true/>\n", c.version)), true, &line),
            c.status)
            << c.version;
        if (c.status == kZKNoErr) {
            EXPECT_EQ(line, 0);
            EXPECT_TRUE(d.GetValue("a").IsEqual(BoolValue(true)));
        } else {
            // The version stands on the plist element, which is the second line of the text.
            EXPECT_EQ(line, 2) << c.version;
            EXPECT_EQ(log.Take(), std::vector<std::string>{"# ZKLib Error -868: Bad version (" +
                                                           std::string(c.version) +
                                                           ") in Xml-file at line 2.\n"});
        }
    }
    // A plist element without a version is accepted too.
    ZKDictionary d;
    EXPECT_EQ(d.LoadFromXmlString(ZKString("<plist><dict><key>a</key><true/></dict></plist>"), true,
                                  nullptr),
              kZKNoErr);
}

TEST(ZKDictionaryXml, UnknownElementIsNamedWithItsLine) {
    LogCapture log;
    ZKDictionary d;
    int line = -1;
    const std::string text = PList("<key>a</key>\n<true />\n<key>b</key>\n\n<foo>1</foo>\n");
    EXPECT_EQ(d.LoadFromXmlString(ZKString(text), true, &line), kZKErrXmlUnknownElement);
    EXPECT_EQ(line, 8);
    EXPECT_EQ(log.Take(), std::vector<std::string>{
                              "# ZKLib Error -866: Unknown type <foo> in Xml-file at line 8.\n"});
    // The entry "a" had been read before the error; a failed load does not keep such a part.
    EXPECT_TRUE(d.IsEmpty());
}

TEST(ZKDictionaryXml, BadStructuresAreRefusedAtTheirLine) {
    // The line is 0 where there is no element to point at, as with a missing root or a missing
    // dictionary. A key without a value is reported at the key, and a value that does not read at
    // the value.
    struct Case {
        const char* name;
        std::string text;
        int line;
    } cases[] = {
        {"no root", "<?xml version=\"1.0\" ?>\n", 0},
        {"root not plist", "<?xml version=\"1.0\" ?>\n\n<dict/>\n", 3},
        {"no dictionary", "<plist version=\"1.0\">\n</plist>\n", 0},
        {"dictionary not dict", "<plist version=\"1.0\">\n<array/>\n</plist>\n", 2},
        {"value where the key belongs", PList("<true/>\n"), 4},
        {"empty key", PList("<key></key><true/>\n"), 4},
        {"key without value", PList("<key>a</key><true/>\n<key>b</key>\n"), 5},
        {"integer that does not read", PList("<key>a</key>\n<integer>x1</integer>\n"), 5},
        {"real that does not read", PList("<key>a</key>\n<real></real>\n"), 5},
        {"key where a value belongs", PList("<key>a</key>\n<key>b</key>\n"), 5},
        {"key in an array", PList("<key>a</key>\n<array>\n<key>b</key>\n</array>\n"), 6},
    };
    for (const Case& c : cases) {
        LogCapture log;
        ZKDictionary d;
        // An entry from before the load, which must disappear even though the load fails.
        d.SetValue("old", IntegerValue(1));
        int line = -1;
        EXPECT_EQ(d.LoadFromXmlString(ZKString(c.text), true, &line), kZKErrXmlBadStructure)
            << c.name;
        EXPECT_EQ(line, c.line) << c.name;
        EXPECT_EQ(
            log.Take(),
            std::vector<std::string>{"# ZKLib Error -867: Bad structure in Xml-file at line " +
                                     std::to_string(c.line) + ".\n"})
            << c.name;
        EXPECT_TRUE(d.IsEmpty()) << c.name;
    }
}

TEST(ZKDictionaryXml, UnparsableTextReportsTheParserLine) {
    struct Case {
        const char* name;
        std::string text;
        int line;
    } cases[] = {
        {"empty", "", 0},
        {"blank", "  \n ", 0},
        {"unclosed", "<plist>\n<dict>\n<key>a</key>\n", 4},
        {"wrong end tag", "<plist>\n<dict>\n</plist>\n", 3},
        {"CR LF line ends", "<plist>\r\n<dict>\r\n<key>a</key>\r\n<true x/>\r\n</dict>", 4},
        {"old Mac line ends", "<plist>\r<dict>\r\r<true x/>\r</dict>", 4},
        {"not UTF-8", "<plist>\n<dict>\n<key>\xE9</key><true/>\n</dict></plist>", 3},
        {"noncharacter", "<plist>\n<dict>\xEF\xBF\xBF</dict></plist>", 2},
    };
    for (const Case& c : cases) {
        LogCapture log;
        ZKDictionary d;
        int line = -1;
        EXPECT_EQ(d.LoadFromXmlString(ZKString(c.text), true, &line), kZKErrXmlCantRead) << c.name;
        EXPECT_EQ(line, c.line) << c.name;
        // The file name in the message is empty because the text came from a string.
        EXPECT_EQ(log.Take(),
                  std::vector<std::string>{
                      "# ZKLib Error -870: Can't read the Xml-file \"\" (error at line " +
                      std::to_string(c.line) + ").\n"})
            << c.name;
    }
}

TEST(ZKDictionaryXml, AByteOrderMarkIsAccepted) {
    ZKDictionary d;
    // The bytes EF BB BF are the UTF-8 byte order mark, placed before the declaration.
    EXPECT_EQ(
        d.LoadFromXmlString(ZKString("\xEF\xBB\xBF" + PList("<key>a</key><true/>")), true, nullptr),
        kZKNoErr);
    EXPECT_TRUE(d.GetValue("a").IsEqual(BoolValue(true)));
}

TEST(ZKDictionaryXml, CommentsAreSkipped) {
    ZKDictionary d;
    EXPECT_EQ(d.LoadFromXmlString(ZKString(PList("<!-- a comment -->\n<key>a</key><true/>\n")),
                                  true, nullptr),
              kZKNoErr);
    EXPECT_TRUE(d.IsEmpty());
    // Between a key and its value a comment is stepped over, and the integer still goes to "a".
    EXPECT_EQ(d.LoadFromXmlString(
                  ZKString(PList("<key>a</key>\n<!-- between -->\n<integer>4</integer>\n")), true,
                  nullptr),
              kZKNoErr);
    EXPECT_TRUE(d.GetValue("a").IsEqual(IntegerValue(4)));
}

TEST(ZKDictionaryXml, DottedKeysNestAndInvalidKeysFailWithoutALogLine) {
    ZKDictionary d;
    EXPECT_EQ(
        d.LoadFromXmlString(ZKString(PList("<key>a.b</key><integer>1</integer>\n")), true, nullptr),
        kZKNoErr);
    EXPECT_TRUE(d.GetValue("a.b").IsEqual(IntegerValue(1)));
    // The dot in the key made a real dictionary level, just as SetValue does with a path.
    EXPECT_EQ(d.GetValue("a").Type(), kZKValueTypeDictionary);

    LogCapture log;
    int line = -1;
    EXPECT_EQ(d.LoadFromXmlString(ZKString(PList("<key>ok</key><true/>\n<key>a b</key><true/>\n")),
                                  true, &line),
              kZKErrKeyInvalid);
    EXPECT_EQ(line, 5);
    EXPECT_TRUE(log.Take().empty());
    EXPECT_TRUE(d.IsEmpty());
}

TEST(ZKDictionaryXml, AnEmptyValueCannotBeSaved) {
    LogCapture log;
    ZKDictionary d;
    d.SetValue("a", ZKValue());
    // The old text must be gone after the failure, so that a caller cannot take it for the result.
    ZKString text("old");
    EXPECT_EQ(d.SaveToXmlString(&text, true), kZKErrXmlUnknownElement);
    EXPECT_TRUE(text.IsEmpty());
    // Saving has no source line, so the message carries -1; the type without an element name
    // appears as its number, 0.
    EXPECT_EQ(log.Take(), std::vector<std::string>{"# ZKLib Error -866: Unknown type <enum 0> in "
                                                   "Xml-file at line -1.\n"});
}

TEST(ZKDictionaryXml, AFailedBuildLeavesTheOldFileWhole) {
    TestFolder folder;
    const std::string old = folder.WriteFile("prefs.plist", "old content\n");
    LogCapture log;
    ZKDictionary d;
    // The value that cannot be written sits one level down, so the failure has to travel up from
    // the inner dictionary before the file is touched.
    d.SetValue("a.b", ZKValue());
    EXPECT_EQ(d.SaveToXmlFile(ZKFilePath(old), true), kZKErrXmlUnknownElement);
    EXPECT_EQ(ReadFileText(old), "old content\n");
}

TEST(ZKDictionaryXml, RealsAreWrittenWithSixDecimals) {
    struct Case {
        double value;
        const char* text;
        // The value expected after loading differs from the first where six decimals lose digits:
        // 0.1234567 comes back as 0.123457 and 1e-9 as 0.
        double readBack;
    } cases[] = {
        {0.1234567, "0.123457", 0.123457},
        {-2.0, "-2.000000", -2.0},
        {1e20, "100000000000000000000.000000", 1e20},
        {1e-9, "0.000000", 0.0},
    };
    for (const Case& c : cases) {
        ZKDictionary d;
        d.SetValue("r", RealValue(c.value));
        const std::string text = Save(d);
        EXPECT_NE(text.find(std::string("<real>") + c.text + "</real>"), std::string::npos)
            << c.text;
        ZKDictionary back;
        ASSERT_EQ(back.LoadFromXmlString(ZKString(text), true, nullptr), kZKNoErr);
        EXPECT_TRUE(back.GetValue("r").IsEqual(RealValue(c.readBack))) << c.text;
    }
}

TEST(ZKDictionaryXml, Base64IsWrittenPaddedAndReadLeniently) {
    // The lengths 1, 2 and 3 give two, one and no padding signs.
    struct Write {
        std::string bytes;
        const char* text;
    } writes[] = {
        {"", ""},        {"a", "YQ=="},         {"ab", "YWI="},
        {"abc", "YWJj"}, {"hello", "aGVsbG8="}, {std::string("\xFB\xFF\xBF", 3), "+/+/"},
    };
    for (const Write& w : writes) {
        ZKDictionary d;
        d.SetValue("d", BinaryValue(w.bytes));
        EXPECT_NE(Save(d).find(std::string("<data>") + w.text + "</data>"), std::string::npos)
            << w.text;
    }
    // Reading counts the symbols of the alphabet and skips the rest, so line breaks, missing or
    // surplus padding and stray characters do no harm. A lone Y carries six bits, less than a
    // byte, and gives an empty block.
    struct Read {
        const char* text;
        std::string bytes;
    } reads[] = {
        {"aGVsbG8=", "hello"},
        {"aGVs\n  bG8", "hello"},
        {"a G V s b G 8 = = =", "hello"},
        {"YWJj=", "abc"},
        {"YQ", "a"},
        {"Y", ""},
        {"", ""},
        {"*!YQ==", "a"},
    };
    for (const Read& r : reads) {
        ZKDictionary d;
        ASSERT_EQ(d.LoadFromXmlString(
                      ZKString(PList(std::string("<key>d</key><data>") + r.text + "</data>")), true,
                      nullptr),
                  kZKNoErr)
            << r.text;
        EXPECT_TRUE(d.GetValue("d").IsEqual(BinaryValue(r.bytes))) << r.text;
    }
}

TEST(ZKDictionaryXml, TextsReadTheParserWay) {
    // Runs of white space shrink to one blank and vanish at both ends, whereas a CDATA section
    // keeps its blanks. Characters are converted to Mac Roman, and one that it lacks becomes a
    // question mark.
    struct Case {
        const char* xml;
        ZKString text;
    } cases[] = {
        {"<string>  a  b\n\tc  </string>", ZKString("a b c")},
        {"<string/>", ZKString()},
        {"<string>caf&#xE9;</string>", ZKString("caf\x8E")},
        {"<string>\xE2\x82\xAC</string>", ZKString("\xDB")},  // the euro sign in Mac Roman
        {"<string>\xE4\xB8\x80</string>", ZKString("?")},     // not in Mac Roman
        {"<string><![CDATA[ <x> ]]></string>", ZKString(" <x> ")},
    };
    for (const Case& c : cases) {
        ZKDictionary d;
        ASSERT_EQ(d.LoadFromXmlString(ZKString(PList(std::string("<key>s</key>") + c.xml)), true,
                                      nullptr),
                  kZKNoErr)
            << c.xml;
        EXPECT_TRUE(d.GetValue("s").IsEqual(TextValue(c.text))) << c.xml;
    }
}

TEST(ZKDictionaryXml, TextsThatLookLikeCharacterReferencesRoundTrip) {
    // These texts hold an ampersand that is meant literally. If saving left "&#x41;" as it is,
    // loading would turn it into the letter A; the unfinished forms could upset the parser as
    // well.
    const ZKString texts[] = {"a &#x41; b", "&#x", "x&#xZZ;", "&#x41;]]>", "&amp;#x41;", "&&#x;"};
    for (const ZKString& text : texts) {
        ZKDictionary d;
        d.SetValue("s", TextValue(text));
        ZKDictionary back;
        ASSERT_EQ(back.LoadFromXmlString(ZKString(Save(d)), true, nullptr), kZKNoErr) << text.str();
        EXPECT_TRUE(back.IsEqual(d)) << text.str();
    }
}

TEST(ZKDictionaryXml, IntegersReadALeadingNumber) {
    ZKDictionary d;
    // The number ends at the first character that does not belong to it, so 12abc reads as 12. For
    // a boolean the element name decides and its content, here x, is ignored.
    ASSERT_EQ(d.LoadFromXmlString(ZKString(PList("<key>i</key><integer>12abc</integer>"
                                                 "<key>j</key><integer>-9223372036854775808"
                                                 "</integer><key>b</key><false>x</false>")),
                                  true, nullptr),
              kZKNoErr);
    EXPECT_TRUE(d.GetValue("i").IsEqual(IntegerValue(12)));
    // The smallest integer is written as a subtraction because 9223372036854775808 does not fit a
    // long long, and the minus sign is applied after the literal.
    EXPECT_TRUE(d.GetValue("j").IsEqual(IntegerValue(-9223372036854775807LL - 1)));
    EXPECT_TRUE(d.GetValue("b").IsEqual(BoolValue(false)));
}

// Containers nested n deep in the dictionary of a property list.
std::string Nested(unsigned int n) {
    std::string text = "<plist version=\"1.0\">\n<dict>\n";
    for (unsigned int i = 1; i < n; ++i) text += "<key>k</key><dict>\n";
    text += "<key>v</key><true/>\n";
    for (unsigned int i = 1; i < n; ++i) text += "</dict>\n";
    return text + "</dict>\n</plist>\n";
}

TEST(ZKDictionaryXml, NestingIsLimited) {
    ZKDictionary d;
    ASSERT_EQ(d.LoadFromXmlString(ZKString(Nested(kZKValueMaxDepth)), true, nullptr), kZKNoErr);
    std::string path;
    // One "k." for each dictionary inside the outer one, leading to the innermost, which holds
    // "v".
    for (unsigned int i = 1; i < kZKValueMaxDepth; ++i) path += "k.";
    EXPECT_TRUE(d.GetValue(ZKString(path + "v")).IsEqual(BoolValue(true)));
    // Saved and loaded again at the limit.
    ZKDictionary back;
    EXPECT_EQ(back.LoadFromXmlString(ZKString(Save(d)), true, nullptr), kZKNoErr);
    EXPECT_TRUE(back.IsEqual(d));

    LogCapture log;
    int line = -1;
    EXPECT_EQ(d.LoadFromXmlString(ZKString(Nested(kZKValueMaxDepth + 1)), true, &line),
              kZKErrXmlBadStructure);
    // The text is one level too deep, and its innermost dictionary is opened in round
    // kZKValueMaxDepth of the loop, hence on that line plus 2.
    EXPECT_EQ(line, static_cast<int>(kZKValueMaxDepth) + 2);
    EXPECT_TRUE(d.IsEmpty());
}

// A key path of n components, "k.k.….v".
std::string DottedKey(unsigned int n) {
    // The last component is "v", so n - 1 times "k." precede it: n = 3 gives "k.k.v", and n = 1
    // just "v".
    std::string key;
    for (unsigned int i = 1; i < n; ++i) key += "k.";
    return key + "v";
}

TEST(ZKDictionaryXml, KeyPathComponentsCountTowardTheNestingLimit) {
    // At the limit: the key's dictionaries fill it, and the result saves and loads back.
    ZKDictionary d;
    // A key path of n components creates n - 1 dictionaries inside the outer one, so with
    // kZKValueMaxDepth components the nesting is exactly as deep as allowed.
    ASSERT_EQ(d.LoadFromXmlString(
                  ZKString(PList("<key>" + DottedKey(kZKValueMaxDepth) + "</key><true/>\n")), true,
                  nullptr),
              kZKNoErr);
    EXPECT_TRUE(d.GetValue(ZKString(DottedKey(kZKValueMaxDepth))).IsEqual(BoolValue(true)));
    ZKDictionary back;
    EXPECT_EQ(back.LoadFromXmlString(ZKString(Save(d)), true, nullptr), kZKNoErr);
    EXPECT_TRUE(back.IsEqual(d));

    struct Case {
        const char* name;
        std::string body;
        int line;
    } cases[] = {
        {"one component too many", "<key>" + DottedKey(kZKValueMaxDepth + 1) + "</key><true/>\n",
         4},
        {"thousands of components", "<key>" + DottedKey(3000) + "</key><true/>\n", 4},
        {"a container value one level too deep",
         "<key>" + DottedKey(kZKValueMaxDepth) + "</key><array/>\n", 4},
        {"below a nested dictionary",
         "<key>a</key><dict>\n<key>" + DottedKey(kZKValueMaxDepth) + "</key><true/></dict>\n", 5},
        {"behind a key that was stored",
         "<key>a</key><true/>\n<key>" + DottedKey(100000) + "</key><true/>\n", 5},
    };
    for (const Case& c : cases) {
        LogCapture log;
        int line = -1;
        EXPECT_EQ(d.LoadFromXmlString(ZKString(PList(c.body)), true, &line), kZKErrXmlBadStructure)
            << c.name;
        EXPECT_EQ(line, c.line) << c.name;
        // The loads share d, which starts out filled from the load at the limit; this shows that
        // the old content goes too.
        EXPECT_TRUE(d.IsEmpty()) << c.name;
        // A single log line is expected, so the error must not be logged again at the levels it
        // passes on its way out.
        EXPECT_EQ(log.Take().size(), 1u) << c.name;
    }
}

TEST(ZKDictionaryXml, HugeNestingIsRefusedBeforeParsing) {
    // In the fourth case a round deepens the nesting by one: the end tags inside the comment, the
    // CDATA section and the quoted attribute do not count, and b closes itself. A count that took
    // them for real would see the depth fall. In the last case the quote does not hide the bracket
    // after it, so the element behind it does count.
    struct Case {
        const char* name;
        std::string open;
        std::string close;
    } cases[] = {
        {"dictionaries", "<key>k</key><dict>", "</dict>"},
        {"arrays", "<array>", "</array>"},
        {"unknown elements", "<a x='1' y=\"2\" z=3>", "</a>"},
        {"behind markup the parser steps over",
         "<!-- </a> --><![CDATA[</a>]]><?xml version='</a>'?><!x><b/><a>", "</a>"},
        {"behind a declaration that ends at its first >", "<?xml foo=\"><a>", "</a>"},
    };
    for (const Case& c : cases) {
        std::string text = "<plist><dict><key>k</key><array>";
        // The 100000 levels would exhaust the stack of a parser that recurses per element, which
        // is why the depth has to be judged beforehand.
        for (int i = 0; i < 100000; ++i) text += c.open;
        for (int i = 0; i < 100000; ++i) text += c.close;
        text += "</array></dict></plist>";
        LogCapture log;
        ZKDictionary d;
        EXPECT_EQ(d.LoadFromXmlString(ZKString(text), true, nullptr), kZKErrXmlBadStructure)
            << c.name;
    }
}

TEST(ZKDictionaryXml, MarkupThatHidesNoElementsIsNotCounted) {
    std::string text = "<plist><dict><key>k</key><string>";
    // The reverse of the test before: the tags inside comments and CDATA sections open nothing. If
    // they were counted, the depth would grow by two a round, to 2000 and more.
    for (int i = 0; i < 1000; ++i) text += "<!-- <a> --><![CDATA[<a>]]>";
    text += "</string></dict></plist>";
    ZKDictionary d;
    EXPECT_EQ(d.LoadFromXmlString(ZKString(text), true, nullptr), kZKNoErr);
}

TEST(ZKDictionaryXml, SavesIntoAnOpenFileFromItsStart) {
    ZKFile file(kZKFileMemory);
    ASSERT_EQ(file.CreateForReadWrite(), kZKNoErr);
    ZKDictionary d;
    d.SetValue("a", IntegerValue(1));
    ASSERT_EQ(d.SaveToOpenedXmlFile(file, false), kZKNoErr);
    // The second save must start at the beginning again. Appended to the first, it would leave two
    // root elements in the file.
    ASSERT_EQ(d.SaveToOpenedXmlFile(file, false), kZKNoErr);
    ZKDictionary back;
    // No SetPos precedes the load although the save left the position elsewhere, so loading has to
    // go to the start by itself.
    EXPECT_EQ(back.LoadFromOpenedXmlFile(file, false, nullptr), kZKNoErr);
    EXPECT_TRUE(back.IsEqual(d));

    LogCapture log;
    // This stream was never created or opened, so both directions fail with the file's own status,
    // and the caller's line stays 5.
    ZKFile closed(kZKFileMemory);
    EXPECT_EQ(d.SaveToOpenedXmlFile(closed, false), kZKErrFileNotOpen);
    int line = 5;
    EXPECT_EQ(back.LoadFromOpenedXmlFile(closed, false, &line), kZKErrFileNotOpen);
    EXPECT_EQ(line, 5);
}

TEST(ZKDictionaryXml, AFailedWriteReturnsCantWriteAndKeepsTheOldFile) {
    TestFolder folder;
    const std::string old = folder.WriteFile("prefs.plist", "the previous preferences\n");
    ZKDictionary d;
    // The 200 entries make the text long enough to run into the file size limit set below.
    for (int i = 0; i < 200; ++i) d.SetValue(ZKString().Assignf("Key%d", i), IntegerValue(i));
    EXPECT_TRUE(RunWithFileSizeLimit(64, [&] {
        LogCapture log;
        const int status = d.SaveToXmlFile(ZKFilePath(old), true);
        const std::vector<std::string> lines = log.Take();
        // The checks are combined into the returned value for the caller to test. The last log
        // line is compared because the file layer may log its own error before it; testing for an
        // empty list first keeps back() valid.
        return status == kZKErrXmlCantWrite && !lines.empty() &&
               lines.back() == "# ZKLib Error -869: Can't write the Xml-file \"" + old + "\".\n";
    }));
    EXPECT_EQ(ReadFileText(old), "the previous preferences\n");
    // The old file is the one entry left, so the failed save has not left a temporary file beside
    // it.
    EXPECT_EQ(CountFolderEntries(folder.Path()), 1);
}

}  // namespace
