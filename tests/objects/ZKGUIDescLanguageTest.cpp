/*
 * Exercises a small text language of "-name:value" words describing GUI controls and panels, along
 * with the kind lookup, pixel rounding and formatting that go with it. Most tests walk a table of
 * cases: a LogCapture is opened, one call is made, and the returned status, the resulting fields
 * and the logged lines are compared with the row. Failing descriptions are checked as closely as
 * good ones, because words before the bad one stay applied while words after it are not read. The
 * formatter tests cover the opposite direction, where a description is built from a format and
 * inserted values.
 */
#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "../kernel/LogCapture.h"
#include "objects/gui/ZKGUIDescLanguage.h"

namespace {

// Ties together the ways to reach a kind: its name, its numeric code and a "-type:" word in a
// description. The mixed spellings "pushbutton" and "CHECKBOX" are deliberate, since kind names
// match whatever their case. The booleans state which fields a kind carries, and the reader
// depends on them when it decides whether to keep a title.
TEST(GUIDescLanguage, EveryKindByNameAndCode) {
    struct Case {
        const char* name;
        uint32_t code;
        const char* letters;
        bool title, value, range, items, icon;
    };
    const Case cases[] = {
        {"Button", kZKGUIKindButton, "BUTN", true, false, false, false, false},
        {"pushbutton", kZKGUIKindPushButton, "BUTP", true, true, false, false, true},
        {"CHECKBOX", kZKGUIKindCheckBox, "CBOX", true, true, false, false, false},
        {"StaticText", kZKGUIKindStaticText, "TXTS", true, true, false, false, false},
        {"EditText", kZKGUIKindEditText, "TXTE", true, true, false, false, false},
        {"EditNum", kZKGUIKindEditNum, "TXTN", true, true, false, false, false},
        {"Slider", kZKGUIKindSlider, "SLID", false, true, true, false, false},
        {"ProgressBar", kZKGUIKindProgressBar, "PROG", false, true, true, false, false},
        {"PopupMenu", kZKGUIKindPopupMenu, "PMEN", false, true, false, true, false},
        {"ColorRGB", kZKGUIKindColorRGB, "COLR", false, true, false, false, false},
        {"ColorRGBA", kZKGUIKindColorRGBA, "COLA", false, true, false, false, false},
        {"StaticIcon", kZKGUIKindStaticIcon, "SICN", false, false, false, false, true},
        {"StaticLine", kZKGUIKindStaticLine, "SLIN", false, false, false, false, false},
        {"StaticBox", kZKGUIKindStaticBox, "SBOX", true, false, false, false, false},
        {"PlaceTable", kZKGUIKindPlaceTable, "PTAB", false, true, false, false, false},
    };
    for (const Case& c : cases) {
        // The first letter lands in the highest byte, so "BUTN" gives 0x4255544E. Going through
        // uint8_t stops a negative char from spreading its sign bits, and widening to uint32_t
        // before the shift keeps a 24-bit shift out of the sign bit of int.
        const uint32_t fromLetters =
            (uint32_t(uint8_t(c.letters[0])) << 24) | (uint32_t(uint8_t(c.letters[1])) << 16) |
            (uint32_t(uint8_t(c.letters[2])) << 8) | uint32_t(uint8_t(c.letters[3]));
        EXPECT_EQ(c.code, fromLetters) << c.name;
        const ZKGUIKindInfo* kind = ZKGUIFindKindByName(c.name);
        // ASSERT rather than EXPECT, because the pointer is dereferenced just below; a miss ends
        // the whole test, not just this row.
        ASSERT_NE(kind, nullptr) << c.name;
        EXPECT_EQ(kind->code, c.code) << c.name;
        // Compares pointers, not contents: both lookups must return the same entry.
        EXPECT_EQ(ZKGUIFindKindByCode(c.code), kind);
        EXPECT_EQ(kind->hasTitle, c.title) << c.name;
        EXPECT_EQ(kind->hasValue, c.value) << c.name;
        EXPECT_EQ(kind->hasRange, c.range) << c.name;
        EXPECT_EQ(kind->hasMenuItems, c.items) << c.name;
        EXPECT_EQ(kind->hasIcon, c.icon) << c.name;

        LogCapture capture;
        ZKGUICtrlFields control;
        EXPECT_EQ(ZKGUIReadControlDescription(ZKString("-id:1 -type:") + c.name, &control), 0);
        EXPECT_EQ(control.kind, c.code);
        EXPECT_TRUE(capture.Take().empty());
    }
    // Lookups that find nothing give null, and 0 is not the code of a kind, so it can stand for
    // "no type yet".
    EXPECT_EQ(ZKGUIFindKindByName("Knob"), nullptr);
    EXPECT_EQ(ZKGUIFindKindByCode(0), nullptr);
}

// Compares the whole result of reading a control, including the exact log text. Rows with status 0
// expect an empty log.
TEST(GUIDescLanguage, ControlDescriptions) {
    struct Case {
        const char* text;
        int status;
        std::vector<std::string> log;
        ZKGUICtrlFields expected;
    };
    // Starts from a default-built struct and applies the row's changes, so a row names just what
    // differs from the defaults. The defaults themselves are therefore not pinned here: changing
    // one moves both sides of the comparison.
    auto fields = [](auto change) {
        ZKGUICtrlFields f;
        change(f);
        return f;
    };
    // Among the failing rows at the end, "-Type:" is refused because word names are
    // case-sensitive, unlike kind names. The space in "(10; 20)" ends the word, so the log quotes
    // "-pos:(10;". "-enable:yes" fails yet leaves enabled false, and the "-visible:0" after it has
    // no effect. 4294967296 is 2^32, one more than a 32-bit unsigned id can hold.
    const Case cases[] = {
        {"-id:12 -type:Slider      -pos:(130;40) -dim:(098;020) -range:(0;1) -prec:3",
         0,
         {},
         fields([](ZKGUICtrlFields& f) {
             f.controlID = 12, f.kind = kZKGUIKindSlider, f.x = 130, f.y = 40, f.width = 98,
             f.height = 20;
             f.rangeMin = 0, f.rangeMax = 1, f.precision = 3;
         })},
        {"-id:3 -type:StaticText -title:\"Line width\"", 0, {}, fields([](ZKGUICtrlFields& f) {
             // For static text the title is also the value, so one word fills both fields.
             f.controlID = 3, f.kind = kZKGUIKindStaticText, f.title = "Line width",
             f.value = "Line width";
         })},
        {"-title:early -type:StaticText", 0, {}, fields([](ZKGUICtrlFields& f) {
             // Order matters: a title that comes before "-type:" is dropped without an error, as
             // no kind that takes a title is known at that point.
             f.kind = kZKGUIKindStaticText;
         })},
        {"-type:Slider -title:ignored -value:0.5", 0, {}, fields([](ZKGUICtrlFields& f) {
             // Sliders have no title, so that word is accepted and ignored. The value is kept as
             // text, not as a number.
             f.kind = kZKGUIKindSlider, f.value = "0.5";
         })},
        {"-type:EditText -value:abc", 0, {}, fields([](ZKGUICtrlFields& f) {
             // The mirroring works from the value side too: "-value:" on an edit field also sets
             // its title.
             f.kind = kZKGUIKindEditText, f.title = "abc", f.value = "abc";
         })},
        {"-type:CheckBox -title:Loop -value:1", 0, {}, fields([](ZKGUICtrlFields& f) {
             // A check box keeps the two apart: the title is its label and the value its state.
             f.kind = kZKGUIKindCheckBox, f.title = "Loop", f.value = "1";
         })},
        {"-type:EditNum -prec:20", 0, {}, fields([](ZKGUICtrlFields& f) {
             // A precision above 16 is cut to 16 and is not an error.
             f.kind = kZKGUIKindEditNum, f.precision = 16;
         })},
        {"-type:EditNum -prec:-5", 0, {}, fields([](ZKGUICtrlFields& f) {
             // A negative precision is not an error either; the field ends at its default.
             f.kind = kZKGUIKindEditNum;
         })},
        {"-type:Button -prec:3", 0, {}, fields([](ZKGUICtrlFields& f) {
             // A button has no use for a precision, so the word is read and the field stays
             // untouched.
             f.kind = kZKGUIKindButton;
         })},
        {"-type:StaticText -prec:3", 0, {}, fields([](ZKGUICtrlFields& f) {
             f.kind = kZKGUIKindStaticText, f.precision = 3;
         })},
        {"-type:EditText -maxlen:65536", 0, {}, fields([](ZKGUICtrlFields& f) {
             // 65536 is the first length that a 16-bit field would wrap to 0.
             f.kind = kZKGUIKindEditText, f.maxLength = 65536;
         })},
        {"-type:Button -dim:(-5;10)", 0, {}, fields([](ZKGUICtrlFields& f) {
             // A negative width ends at the default while the height beside it is still taken.
             f.kind = kZKGUIKindButton, f.height = 10;
         })},
        {"-type:Button -visible:0 -enable:0", 0, {}, fields([](ZKGUICtrlFields& f) {
             f.kind = kZKGUIKindButton, f.visible = false, f.enabled = false;
         })},
        {"",
         kZKErrGUINoType,
         {"# ZKLib Error -395: In ZKGUI description, no controller type defined.\n"},
         {}},
        {"-id:4 -Type:Button",
         kZKErrGUIBadArgument,
         {"# ZKLib Error -397: In ZKGUI description, bad argument: \"-Type:Button\".\n"},
         fields([](ZKGUICtrlFields& f) { f.controlID = 4; })},
        {"-type:Knob -id:4",
         kZKErrGUIUnknownType,
         {"# ZKLib Error -394: In ZKGUI description, unknown controller type: \"-type:Knob\".\n"},
         {}},
        {"-id:-7 -type:Button",
         kZKErrGUIBadParameter,
         {"# ZKLib Error -396: In ZKGUI description, bad parameter: \"-id:-7\".\n"},
         {}},
        {"-type:Button -pos:(10; 20)",
         kZKErrGUIBadParameter,
         {"# ZKLib Error -396: In ZKGUI description, bad parameter: \"-pos:(10;\".\n"},
         fields([](ZKGUICtrlFields& f) { f.kind = kZKGUIKindButton; })},
        {"-type:Button -enable:yes -visible:0",
         kZKErrGUIBadParameter,
         {"# ZKLib Error -396: In ZKGUI description, bad parameter: \"-enable:yes\".\n"},
         fields([](ZKGUICtrlFields& f) { f.kind = kZKGUIKindButton, f.enabled = false; })},
        {"-type:EditNum -prec:x",
         kZKErrGUIBadParameter,
         {"# ZKLib Error -396: In ZKGUI description, bad parameter: \"-prec:x\".\n"},
         fields([](ZKGUICtrlFields& f) { f.kind = kZKGUIKindEditNum, f.precision = 0; })},
        {"-type:EditText -maxlen:-1",
         kZKErrGUIBadParameter,
         {"# ZKLib Error -396: In ZKGUI description, bad parameter: \"-maxlen:-1\".\n"},
         fields([](ZKGUICtrlFields& f) { f.kind = kZKGUIKindEditText; })},
        {"-type:Button -id:4294967296",
         kZKErrGUIBadParameter,
         {"# ZKLib Error -396: In ZKGUI description, bad parameter: \"-id:4294967296\".\n"},
         fields([](ZKGUICtrlFields& f) { f.kind = kZKGUIKindButton; })},
    };
    for (const Case& c : cases) {
        LogCapture capture;
        ZKGUICtrlFields control;
        EXPECT_EQ(ZKGUIReadControlDescription(ZKString(c.text), &control), c.status) << c.text;
        // Compares the complete list of lines, so a second message for the same failure would also
        // break the row.
        EXPECT_EQ(capture.Take(), c.log) << c.text;
        const ZKGUICtrlFields& e = c.expected;
        EXPECT_EQ(control.kind, e.kind) << c.text;
        EXPECT_EQ(control.controlID, e.controlID) << c.text;
        EXPECT_EQ(control.visible, e.visible) << c.text;
        EXPECT_EQ(control.enabled, e.enabled) << c.text;
        EXPECT_EQ(control.x, e.x) << c.text;
        EXPECT_EQ(control.y, e.y) << c.text;
        EXPECT_EQ(control.width, e.width) << c.text;
        EXPECT_EQ(control.height, e.height) << c.text;
        EXPECT_EQ(control.rangeMin, e.rangeMin) << c.text;
        EXPECT_EQ(control.rangeMax, e.rangeMax) << c.text;
        EXPECT_EQ(control.precision, e.precision) << c.text;
        EXPECT_EQ(control.maxLength, e.maxLength) << c.text;
        EXPECT_EQ(control.title, e.title) << c.text;
        EXPECT_EQ(control.value, e.value) << c.text;
    }
}

// Unlike a control, a panel needs no type, so empty text succeeds with flags 0x3000. The rows show
// the bits: "-opened:0" clears 0x1000, a cleared "-monosel" loses 0x2000, and "-multisel:1" adds
// 0x4000, hence 0x5000 in the third row. Idle, yield and nomac together add 0x8300. "-monosel:2"
// is refused, but its bit is already cleared by then.
TEST(GUIDescLanguage, PanelDescriptions) {
    struct Case {
        const char* text;
        int status;
        uint32_t panelID;
        uint32_t flags;
        double width, height;
        const char* title;
    };
    const Case cases[] = {
        {"", 0, 0, 0x3000, 0, 0, ""},
        {"-title:\"Marker Settings\"", 0, 0, 0x3000, 0, 0, "Marker Settings"},
        {"-id:9 -monosel:0 -multisel:1", 0, 9, 0x5000, 0, 0, ""},
        {"-idle:1 -yield:1 -nomac:1 -dim:(-5;10)", 0, 0, 0xB300, 0, 10, ""},
        {"-opened:0", 0, 0, 0x2000, 0, 0, ""},
        {"-title:A -idle:yes -id:4", kZKErrGUIBadParameter, 0, 0x3000, 0, 0, "A"},
        {"-monosel:2", kZKErrGUIBadParameter, 0, 0x1000, 0, 0, ""},
        {"-dim:(200;300) -size:1", kZKErrGUIBadArgument, 0, 0x3000, 200, 300, ""},
    };
    for (const Case& c : cases) {
        LogCapture capture;
        ZKGUIPanelFields panel;
        EXPECT_EQ(ZKGUIReadPanelDescription(ZKString(c.text), &panel), c.status) << c.text;
        EXPECT_EQ(capture.Take().size(), c.status == 0 ? 0u : 1u) << c.text;
        EXPECT_EQ(panel.panelID, c.panelID) << c.text;
        EXPECT_EQ(panel.flags, c.flags) << c.text;
        EXPECT_EQ(panel.width, c.width) << c.text;
        EXPECT_EQ(panel.height, c.height) << c.text;
        EXPECT_EQ(panel.title.str(), c.title) << c.text;
    }
}

// Number parsers such as strtod accept "nan" and "inf", so the reader has to refuse them itself.
// Positions and sizes are also bounded: 1e15 in magnitude passes, 1.1e15 does not. Slider ranges
// are not pixels, so any finite value such as 1e300 is allowed there.
TEST(GUIDescLanguage, RefusesNumbersThatAreNoPixels) {
    struct Case {
        bool panel;
        const char* text;
        const char* badWord;  // null when the text is read
    };
    const Case cases[] = {
        {true, "-dim:(nan;10)", "-dim:(nan;10)"},
        {true, "-dim:(200;inf)", "-dim:(200;inf)"},
        {true, "-dim:(1e300;1)", "-dim:(1e300;1)"},
        {true, "-dim:(1e12;1e15)", nullptr},
        {false, "-type:Button -pos:(-infinity;0)", "-pos:(-infinity;0)"},
        {false, "-type:Button -pos:(-1.1e15;0)", "-pos:(-1.1e15;0)"},
        {false, "-type:Button -dim:(NAN;3)", "-dim:(NAN;3)"},
        {false, "-type:Slider -range:(0;nan)", "-range:(0;nan)"},
        {false, "-type:Slider -range:(-inf;1)", "-range:(-inf;1)"},
        {false, "-type:Button -pos:(-1e15;1e12) -dim:(1e12;0)", nullptr},
        {false, "-type:Slider -range:(-1e300;1e300)", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LogCapture capture;
        // Both structs are built whichever reader runs; the unused one keeps its defaults, which
        // lets the finiteness loop below cover both without branching.
        ZKGUIPanelFields panel;
        ZKGUICtrlFields control;
        const int status = c.panel ? ZKGUIReadPanelDescription(ZKString(c.text), &panel)
                                   : ZKGUIReadControlDescription(ZKString(c.text), &control);
        if (c.badWord == nullptr) {
            EXPECT_EQ(status, 0);
            EXPECT_TRUE(capture.Take().empty());
        } else {
            EXPECT_EQ(status, kZKErrGUIBadParameter);
            EXPECT_EQ(
                capture.Take(),
                std::vector<std::string>{
                    std::string("# ZKLib Error -396: In ZKGUI description, bad parameter: \"") +
                    c.badWord + "\".\n"});
        }
        // Runs for refused texts as well: a bad number must not be left behind in a field, even
        // though other failed words do alter theirs.
        for (double v : {panel.width, panel.height, control.x, control.y, control.width,
                         control.height, control.rangeMin, control.rangeMax}) {
            EXPECT_TRUE(std::isfinite(v)) << v;
        }
    }
}

// Halves go upwards, so 2.5 gives 3 but -2.5 gives -2, where std::round would give -3. Converting
// a double outside the range of int is undefined in C++, so large values are held at INT_MAX or
// INT_MIN and NaN becomes 0. This matters because the reader accepts pixel values up to 1e15.
TEST(GUIDescLanguage, RoundsPixelsToTheNearestIntWithinItsRange) {
    struct Case {
        double value;
        int rounded;
    };
    const Case cases[] = {
        {2.5, 3},
        {-2.5, -2},
        {2.4, 2},
        {2147483646.6, INT_MAX},
        {2147483647.5, INT_MAX},
        {1e12, INT_MAX},
        {-2147483648.4, INT_MIN},
        {-1e15, INT_MIN},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ZKGUIRoundPixels(c.value), c.rounded) << c.value;
}

TEST(GUIDescLanguage, FormattingWritesAPointWhateverTheLocale) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied at once, because a later setlocale call may overwrite the string that the pointer
    // refers to.
    const std::string saved = previous != nullptr ? previous : "C";
    // Returns null and leaves the locale unchanged when this one is not installed. With it active,
    // plain printf formatting would write 2.5 as "2,5".
    const bool comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    ZKString text;
    EXPECT_EQ(ZKGUIFormatDescription(&text, "-id:%d -type:Slider -pos:(%.1lf;%d) -title:\"%s\"", 5,
                                     2.5, 7, "Gain"),
              0);
    // The locale belongs to the whole process, so it is put back before the result is judged and
    // before another test can run under it.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(text.str(), "-id:5 -type:Slider -pos:(2.5;7) -title:\"Gain\"");
    // The comparison above has run either way; skipping just keeps a run without a comma locale
    // from counting as a pass.
    if (!comma) GTEST_SKIP() << "no comma locale here to prove the point";
}

// An inserted text must stay inside its quotes. The third row would otherwise close the title and
// append "-id:5" and a new "-type:" as words of their own. Line breaks and tabs are refused too,
// while a byte above 0x7F is accepted, which a check on a signed char could easily get wrong.
TEST(GUIDescLanguage, InsertedTextsCannotAddWords) {
    struct Case {
        const char* inserted;
        bool accepted;
    };
    const Case cases[] = {
        {"Plain title", true},  {"caf\x8E", true},    {"x\" -id:5 -type:\"EditText", false},
        {"line\nbreak", false}, {"tab\there", false},
    };
    for (const Case& c : cases) {
        LogCapture capture;
        // Starts non-empty to show that success replaces the old text and refusal clears it.
        ZKString text("stale");
        const int status =
            ZKGUIFormatDescription(&text, "-id:%u -type:StaticText -title:\"%s\"", 3u, c.inserted);
        if (c.accepted) {
            EXPECT_EQ(status, 0) << c.inserted;
            EXPECT_EQ(text.str(),
                      std::string("-id:3 -type:StaticText -title:\"") + c.inserted + "\"");
            EXPECT_TRUE(capture.Take().empty());
        } else {
            EXPECT_EQ(status, kZKErrGUIBadParameter) << c.inserted;
            EXPECT_TRUE(text.IsEmpty()) << c.inserted;
            const std::vector<std::string> lines = capture.Take();
            ASSERT_EQ(lines.size(), 1u);
            // The first newline must also be the last character, so a refused text containing a
            // line break cannot split the log message in two.
            EXPECT_EQ(lines[0].find('\n'), lines[0].size() - 1) << "the message stays one line";
        }
    }
    // A character inserted alone is checked as a text is.
    LogCapture capture;
    ZKString text("stale");
    // The refused quote appears in the log as an apostrophe, which keeps the message's own quoting
    // readable.
    EXPECT_EQ(ZKGUIFormatDescription(&text, "-title:\"a%cb\"", '"'), kZKErrGUIBadParameter);
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(capture.Take(),
              std::vector<std::string>{"# ZKLib Error -396: In ZKGUI description, bad parameter: "
                                       "\"'\".\n"});
    EXPECT_EQ(ZKGUIFormatDescription(&text, "-title:\"a%cb\"", 'x'), 0);
    EXPECT_EQ(text.str(), "-title:\"axb\"");
    // A null format counts as an empty description: status 0, and the "axb" from the previous call
    // is cleared.
    EXPECT_EQ(ZKGUIFormatDescription(&text, nullptr), 0);
    EXPECT_TRUE(text.IsEmpty());
}

}  // namespace
