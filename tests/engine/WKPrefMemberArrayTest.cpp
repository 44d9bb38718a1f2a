/*
 * Tests a preferences table whose members are registered with a name, a dictionary key, a field
 * and flags, and are then read, written, compared, logged and set from text through that table. A
 * sample table has fields of each registered type, and filling it gives them values that differ
 * from the registration values, so an operation that skips a member shows as a difference.
 * Dictionaries use the dotted keys, such as "Gui.Span", while lookups, parameter texts and log
 * lines use the names, such as "Gui_Span". Lines are checked through a log capture that hands out
 * what was logged since it was last asked, so the order of logging and taking matters.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/prefs/WKPrefMemberArray.h"
#include "graphics/geometry/ZGColor.h"
#include "graphics/geometry/ZGInterval.h"
#include "kernel/files/ZKFilePath.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValueHelpers.h"
#include "tests/kernel/LogCapture.h"

namespace {

// One member of every type, members of every tag kind and a transient one.
class SamplePrefs : public WKPrefMemberArray {
public:
    // The order of registration is the order in which LogDescriptions writes its lines. The field
    // initialisers run before this body, so what registration does to a field is what stands
    // afterwards. With withExtra the table gets one member more at its end, for comparing tables
    // of unequal length.
    explicit SamplePrefs(bool withExtra = false) {
        RegisterMember("Player_SpeedMax", "Player.SpeedMax", &speed, 0);
        RegisterMember("Player_Loop", "Player.Loop", &loop, 0);
        RegisterMember("Player_Count", "Player.Count", &count, 0);
        RegisterMember("Player_Offset", "Player.Offset", &offset, 0);
        RegisterMember("Player_Ratio", "Player.Ratio", &ratio, 0);
        RegisterMember("Doc_Title", "Doc.Title", &title, 0);
        RegisterMember("Doc_Path", "Doc.Path", &path, 0);
        RegisterMember("Gui_Color", "Gui.Color", &color, 0);
        RegisterMember("Gui_Span", "Gui.Span", &span, 0);
        // 0xF0 contains both 0x20 and 0x40, so this member is selected by either tag. Members with
        // flags 0 belong to no tag and are written whatever the tag is.
        RegisterMember("Tag_All", "Tag.All", &tagAll, 0xF0);
        RegisterMember("Tag_20", "Tag.Tag20", &tag20, 0x20);
        RegisterMember("Tag_40", "Tag.Tag40", &tag40, 0x40);
        // Carries the tag bit 0x20 as well, to show that the transient flag wins over a matching
        // tag.
        RegisterMember("Internal_Hidden", "Internal.Hidden", &hidden, kWKPrefFlagTransient | 0x20);
        if (withExtra) RegisterMember("Extra_Flag", "Extra.Flag", &extra, 0);
    }
    // The copy takes the table over together with the fields. The members must then reach the
    // fields of the copy, not those of the object they were registered in.
    SamplePrefs(const SamplePrefs&) = default;
    SamplePrefs& operator=(const SamplePrefs&) = default;

    // A change as the setters of real preferences make it.
    void Touch() { MarkModified(); }

    // Set, so that copying a table whose members were never read copies defined values.
    double speed = 0.0;
    bool loop = false;
    unsigned int count = 0;
    int offset = 0;
    float ratio = 0.0f;
    ZKString title;
    ZKFilePath path;
    ZGColor color;
    ZGInterval span;
    unsigned int tagAll = 0;
    unsigned int tag20 = 0;
    unsigned int tag40 = 0;
    unsigned int hidden = 0;
    // In the table only if the constructor got withExtra; otherwise no table operation reaches it.
    bool extra = false;
};

// Gives every member a value other than its registration value.
void Fill(SamplePrefs* prefs) {
    // The fractions here have exact binary forms, so tests can compare them without a tolerance.
    prefs->speed = 6.5;
    prefs->loop = true;
    prefs->count = 7;
    prefs->offset = -3;
    prefs->ratio = 0.25f;
    prefs->title = "Title";
    prefs->path = "/a/b.wav";
    prefs->color = ZGColor{1, 2, 3, 4};
    prefs->span = ZGInterval{1.5, 2.5};
    prefs->tagAll = 1;
    prefs->tag20 = 2;
    prefs->tag40 = 3;
    prefs->hidden = 4;
}

// Lookup goes by the whole name and minds the case: "gui_span" and the empty name give a null
// pointer.
TEST(WKPrefMemberArrayTest, RegistrationResetsNumbersAndKeepsTexts) {
    SamplePrefs prefs;
    EXPECT_EQ(prefs.speed, 0.0);
    EXPECT_FALSE(prefs.loop);
    EXPECT_EQ(prefs.color, kZGNullColor);
    EXPECT_EQ(prefs.span, kZGNullInterval);
    EXPECT_TRUE(prefs.title.IsEmpty());
    // Asserted, because the next line dereferences the result.
    ASSERT_NE(prefs.FindMemberByName("Gui_Span"), nullptr);
    EXPECT_EQ(prefs.FindMemberByName("Gui_Span")->Key(), "Gui.Span");
    EXPECT_EQ(prefs.FindMemberByName("gui_span"), nullptr);
    EXPECT_EQ(prefs.FindMemberByName(""), nullptr);
}

TEST(WKPrefMemberArrayTest, WritesAndReadsTheMembersThatTheTagSelects) {
    struct Row {
        uint32_t tag;
        bool all, tag20, tag40;
    };
    // A member with tag bits is selected when it shares one with the tag. For 0x20, 0xF0 & 0x20 is
    // not zero and selects Tag.All, while 0x40 & 0x20 is 0 and leaves Tag.Tag40 out.
    const Row rows[] = {
        {0, true, true, true},
        {0x20, true, true, false},
        {0x40, true, false, true},
        {0x08, true, true, true},  // no tag bits: every member
    };
    SamplePrefs source;
    Fill(&source);
    // Holds 9 for each tagged member, and their fields start at 0, so a field equals 9 exactly
    // when the read selected it. The hidden key is put in by hand, since writing leaves it out.
    ZKDictionary full;
    for (const char* key : {"Tag.All", "Tag.Tag20", "Tag.Tag40", "Internal.Hidden"}) {
        full.SetValue(key, ZKValueSetasUInt(9));
    }
    for (const Row& row : rows) {
        ZKDictionary written;
        EXPECT_EQ(source.WriteToDictionary(&written, row.tag), 0);
        EXPECT_EQ(written.ContainsKey("Tag.All"), row.all) << row.tag;
        EXPECT_EQ(written.ContainsKey("Tag.Tag20"), row.tag20) << row.tag;
        EXPECT_EQ(written.ContainsKey("Tag.Tag40"), row.tag40) << row.tag;
        EXPECT_TRUE(written.ContainsKey("Player.SpeedMax")) << row.tag;
        EXPECT_FALSE(written.ContainsKey("Internal.Hidden")) << row.tag;

        // A new target for each row, so no 9 is left from the row before.
        SamplePrefs target;
        EXPECT_EQ(target.ReadFromDictionary(full, row.tag), 0);
        EXPECT_EQ(target.tagAll == 9, row.all) << row.tag;
        EXPECT_EQ(target.tag20 == 9, row.tag20) << row.tag;
        EXPECT_EQ(target.tag40 == 9, row.tag40) << row.tag;
        EXPECT_EQ(target.hidden, 0u) << row.tag;
    }
}

// Goes through the dictionary alone, without a file, so a difference comes from the conversion of
// a member's value.
TEST(WKPrefMemberArrayTest, RoundTripsEveryTypeThroughADictionary) {
    SamplePrefs source;
    Fill(&source);
    ZKDictionary dictionary;
    source.WriteToDictionary(&dictionary, 0);
    // A colour is stored as text, each component padded to three digits and the alpha included:
    // {1, 2, 3, 4} gives this.
    EXPECT_EQ(ZKValueGetasZKString(dictionary.GetValue("Gui.Color")), "(001;002;003;004)");
    EXPECT_EQ(dictionary.GetValue("Player.SpeedMax").Type(), kZKValueTypeFloat);

    SamplePrefs read;
    read.ReadFromDictionary(dictionary, 0);
    EXPECT_EQ(read.hidden, 0u);
    // The transient member does not travel, but it does count in the comparison. Setting it by
    // hand leaves the stored members as the one possible cause of a difference.
    read.hidden = source.hidden;
    EXPECT_TRUE(read.AreEqualMemberValues(source));
    EXPECT_EQ(read.path, ZKFilePath("/a/b.wav"));
    EXPECT_EQ(read.offset, -3);
}

TEST(WKPrefMemberArrayTest, KeepsFieldsForMissingOrMistypedValues) {
    SamplePrefs prefs;
    Fill(&prefs);
    const SamplePrefs before = prefs;
    prefs.ReadFromDictionary(ZKDictionary(), 0);
    EXPECT_TRUE(prefs.AreEqualMemberValues(before));

    // No conversion is tried: the text "8" is not taken as a number, 1 not as a bool, -2 not as an
    // unsigned count. "red" has the right type but is no colour. The span refuses the text "(1;2)"
    // from a dictionary, though SetupFromStringValue accepts an interval written as text.
    ZKDictionary wrong;
    wrong.SetValue("Player.SpeedMax", ZKValueSetasZKString("8"));
    wrong.SetValue("Player.Loop", ZKValueSetasUInt(1));
    wrong.SetValue("Player.Count", ZKValueSetasSInt(-2));
    wrong.SetValue("Doc.Path", ZKValueSetasUInt(1));
    wrong.SetValue("Gui.Color", ZKValueSetasZKString("red"));
    wrong.SetValue("Gui.Span", ZKValueSetasZKString("(1;2)"));
    prefs.ReadFromDictionary(wrong, 0);
    EXPECT_TRUE(prefs.AreEqualMemberValues(before));
}

TEST(WKPrefMemberArrayTest, SetsMembersFromAParameterText) {
    SamplePrefs prefs;
    LogCapture log;
    // The result is true although one item is unknown: one member set is enough. Blanks around "="
    // are dropped, and the empty items between the semicolons bring no warning.
    EXPECT_TRUE(prefs.SetupFromParametersString("Player_SpeedMax = 8;Player_Bogus=1;;\n;"));
    EXPECT_EQ(prefs.speed, 8.0);
    EXPECT_EQ(log.Take(), std::vector<std::string>{
                              "# ZKLib Warning 507: Unknown parameter \"Player_Bogus=1\".\n"});

    struct Row {
        const char* text;
        bool result;
        std::vector<std::string> lines;
    };
    // An item without "=" is reported as unknown even if its name exists, while a known name with
    // a bad value gets warning 508. Blanks are removed inside values too, so "/my folder/a b.wav"
    // arrives as "/myfolder/ab.wav".
    const Row rows[] = {
        {"Doc_Path=/my folder/a b.wav", true, {}},
        {"Player_Loop", false, {"# ZKLib Warning 507: Unknown parameter \"Player_Loop\".\n"}},
        {"Player_Loop=yes",
         false,
         {"# ZKLib Warning 508: Wrong value for parameter \"Player_Loop=yes\".\n"}},
        {"Player_Offset=-4;Player_Ratio=0.5;Doc_Title=T x", true, {}},
        {"", false, {}},
        {nullptr, false, {}},
    };
    // Set to true first, so that a refused "yes" that still cleared the field would show below.
    prefs.loop = true;
    for (const Row& row : rows) {
        EXPECT_EQ(prefs.SetupFromParametersString(row.text), row.result)
            << (row.text ? row.text : "null");
        EXPECT_EQ(log.Take(), row.lines) << (row.text ? row.text : "null");
    }
    EXPECT_EQ(prefs.path, ZKFilePath("/myfolder/ab.wav"));
    EXPECT_TRUE(prefs.loop);
    EXPECT_EQ(prefs.offset, -4);
    EXPECT_EQ(prefs.ratio, 0.5f);
    EXPECT_EQ(prefs.title, "Tx");
    // Setting from a parameter text does not count as a change, so it alone is no reason to save.
    EXPECT_FALSE(prefs.IsModified());
}

// Colours and intervals hold ";", which separates the items of a parameter text: they are set from
// a text one member at a time.
TEST(WKPrefMemberArrayTest, SetsColoursAndIntervalsFromTheirTexts) {
    SamplePrefs prefs;
    const WKPrefMember& color = *prefs.FindMemberByName("Gui_Color");
    const WKPrefMember& span = *prefs.FindMemberByName("Gui_Span");
    // The object is passed in, because a member describes a field and is not tied to one object.
    // The refused texts come after the accepted ones, so the final comparisons also show that a
    // refusal leaves the field as it was.
    EXPECT_TRUE(color.SetupFromStringValue(&prefs, "(1;2;3)"));
    EXPECT_TRUE(span.SetupFromStringValue(&prefs, "(0.5;1.5)"));
    EXPECT_FALSE(color.SetupFromStringValue(&prefs, "red"));
    EXPECT_FALSE(span.SetupFromStringValue(&prefs, "0.5"));
    // Three components are enough: the alpha is then 255.
    EXPECT_EQ(prefs.color, (ZGColor{1, 2, 3, 255}));
    EXPECT_EQ(prefs.span, (ZGInterval{0.5, 1.5}));
}

TEST(WKPrefMemberArrayTest, ComparesMemberByMember) {
    SamplePrefs a;
    Fill(&a);
    SamplePrefs b = a;
    EXPECT_TRUE(a.AreEqualMemberValues(b));
    b.hidden = 99;  // transient members still compare
    EXPECT_FALSE(a.AreEqualMemberValues(b));
    // Brings hidden back in line, so that the alpha alone makes the next comparison fail.
    b = a;
    b.color.alpha = 5;
    EXPECT_FALSE(a.AreEqualMemberValues(b));

    // The shared members are equal here, so the extra one decides. Both directions are tried,
    // since a loop over the shorter table alone would find no difference.
    SamplePrefs longer(true);
    Fill(&longer);
    EXPECT_FALSE(a.AreEqualMemberValues(longer));
    EXPECT_FALSE(longer.AreEqualMemberValues(a));

    // Not a number is unequal to itself, in another object and in the same one's copy.
    SamplePrefs n = a;
    n.speed = std::numeric_limits<double>::quiet_NaN();
    SamplePrefs m = n;
    EXPECT_FALSE(n.AreEqualMemberValues(m));
    EXPECT_FALSE(n.AreEqualMemberValues(a));
    m.ratio = std::numeric_limits<float>::quiet_NaN();
    // With the speed a number again, the float member is the one left to make m unequal to its
    // copy.
    m.speed = a.speed;
    const SamplePrefs mCopy = m;
    EXPECT_FALSE(m.AreEqualMemberValues(mCopy));
}

TEST(WKPrefMemberArrayTest, LogsOneLinePerMember) {
    SamplePrefs prefs;
    Fill(&prefs);
    LogCapture log;
    prefs.LogDescriptions();
    const std::vector<std::string> lines = log.Take();
    // One line for each member, transient ones included. Asserted, because the lines are indexed
    // below.
    ASSERT_EQ(lines.size(), prefs.MemberCount());
    const std::string expected[] = {
        "Player_SpeedMax                      Float64      6.500000\n",
        "Player_Loop                          bool         true\n",
        "Player_Count                         UInt         7\n",
        "Player_Offset                        SInt         -3\n",
        "Player_Ratio                         Float32      0.250000\n",
        "Doc_Title                            ZKString     \"Title\"\n",
        "Doc_Path                             ZKFilePath   \"/a/b.wav\"\n",
        "Gui_Color                            ZGColor      (001;002;003;004)\n",
        "Gui_Span                             ZGInterval   (1.500000;2.500000)\n",
    };
    for (size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(lines[i], expected[i]);
}

// The members find their fields in a copy, whether made by construction or by assignment.
TEST(WKPrefMemberArrayTest, EveryOperationServesCopies) {
    SamplePrefs source;
    Fill(&source);
    // Sets the modified flag, so that the copies have something to carry over.
    source.Touch();
    SamplePrefs assigned;
    assigned = source;
    SamplePrefs constructed(source);
    for (SamplePrefs* copy : {&constructed, &assigned}) {
        EXPECT_TRUE(copy->IsModified());
        EXPECT_EQ(copy->ChangeStamp(), source.ChangeStamp());
        EXPECT_TRUE(copy->AreEqualMemberValues(source));

        EXPECT_TRUE(copy->SetupFromParametersString("Player_SpeedMax=3;Doc_Title=copy"));
        EXPECT_EQ(copy->speed, 3.0);
        // The source keeps 6.5: the copy's table wrote into the copy, not through an address left
        // over from the source.
        EXPECT_EQ(source.speed, 6.5);
        EXPECT_FALSE(copy->AreEqualMemberValues(source));

        ZKDictionary written;
        copy->WriteToDictionary(&written, 0);
        EXPECT_EQ(ZKValueGetasFloat64(written.GetValue("Player.SpeedMax"), false), 3.0);
        EXPECT_EQ(ZKValueGetasZKString(written.GetValue("Doc.Title")), "copy");

        ZKDictionary input;
        input.SetValue("Player.Count", ZKValueSetasUInt(40));
        copy->ReadFromDictionary(input, 0);
        EXPECT_EQ(copy->count, 40u);
        EXPECT_EQ(source.count, 7u);

        // Begun after the changes, so the first line taken is the first member's, with the copy's
        // value.
        LogCapture log;
        copy->LogDescriptions();
        EXPECT_EQ(log.Take()[0], "Player_SpeedMax                      Float64      3.000000\n");
    }
}

}  // namespace
