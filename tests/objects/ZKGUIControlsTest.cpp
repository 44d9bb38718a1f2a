// Panels and controls as object classes drive them: through ZKGUIDesc and ZKGUICtrl, the
// application's tables and the records behind them.
#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "objects/gui/ZKGUICtrlMirror.h"
#include "objects/gui/ZKGUIDescMirror.h"
#include "objects/host/ZKHostTables.h"
#include "objects/plugin/ZKGUICtrl.h"
#include "objects/plugin/ZKGUIDesc.h"
#include "tests/kernel/LogCapture.h"
#include "tests/objects/ObjectsTestEnvironment.h"
#include "tests/objects/WidgetRecorder.h"

namespace {

// The numeric conventions of a locale with a decimal comma while it exists (when the system has
// one), the previous ones afterwards.
class CommaLocale {
public:
    CommaLocale() {
        const char* previous = std::setlocale(LC_NUMERIC, nullptr);
        // Copied into a string before the next call, because setlocale() may reuse the memory
        // behind the pointer it returned.
        fSaved = previous != nullptr ? previous : "C";
        // Where the system lacks this locale, setlocale() returns null and changes nothing. The
        // tests then run with the former decimal point.
        std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    }
    ~CommaLocale() { std::setlocale(LC_NUMERIC, fSaved.c_str()); }
    // A copy would run the destructor a second time and could set the saved locale back at the
    // wrong moment.
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

private:
    std::string fSaved;
};

// A panel with one control of the kind under ID 1.
std::unique_ptr<ZKGUIDesc> PanelWith(const char* kind) {
    auto description = std::make_unique<ZKGUIDesc>();
    // A non-fatal check, since the fatal ones return without a value and can't be used in a
    // function that returns one. A null control is reported with its kind, and the tests still get
    // a panel.
    EXPECT_NE(description->NewController("-id:1 -type:%s", kind), nullptr) << kind;
    return description;
}

// A panel with the one control that the description (a literal: it is the format) gives.
#define PANEL_WITH_CONTROL(description)                        \
    [] {                                                       \
        auto panel = std::make_unique<ZKGUIDesc>();            \
        EXPECT_NE(panel->NewController(description), nullptr); \
        return panel;                                          \
    }()

TEST(GUIControls, PopupMenuChoosesItemsByTextAndByIndex) {
    auto panel = PanelWith("PopupMenu");
    EXPECT_TRUE(panel->SetMenuItemList(1, ZKString("One, Two")));
    ASSERT_EQ(panel->GetMenuItemCount(1), 2u);
    EXPECT_TRUE(panel->SetMenuItem(1, "Two"));
    // The value of a popup menu is the index of the chosen item as text, starting at 0, so
    // choosing "Two" stores "1".
    EXPECT_EQ(panel->GetValueAsString(1), "1");
    EXPECT_EQ(panel->GetMenuItem(1), "Two");
    EXPECT_EQ(panel->GetMenuIndex(1), 1u);
    // Text that matches no item is refused, and the earlier choice stays.
    EXPECT_FALSE(panel->SetMenuItem(1, "Three"));
    EXPECT_EQ(panel->GetValueAsString(1), "1");
    EXPECT_FALSE(panel->SetMenuItem(1, "two")) << "items are compared byte-wise";
    EXPECT_TRUE(panel->SetMenuIndex(1, 0));
    EXPECT_EQ(panel->GetMenuItem(1), "One");
    // One index past the end, one below 0 and one text that is no number. Each is accepted as a
    // value but names no item.
    for (const char* value : {"7", "-1", "none"}) {
        panel->SetValueAsString(1, value);
        // Compares addresses: the getter must return the shared null string itself, not just some
        // empty string.
        EXPECT_EQ(&panel->GetMenuItem(1), &kZKNullString) << value;
    }
    // The value is still "none" from the loop. The index getter reads it as 0, although the item
    // getter above found no item for it.
    EXPECT_EQ(panel->GetMenuIndex(1), 0u) << "an unreadable index reads 0";
    EXPECT_EQ(&panel->GetMenuItemAtIndex(1, 2), &kZKNullString);
}

TEST(GUIControls, MenuItemListsSplitAtCommasAndSemicolons) {
    auto panel = PanelWith("PopupMenu");
    struct Case {
        const char* text;
        std::vector<std::string> items;
    };
    // Blanks, tabs and line ends around an item are dropped, and a text without items gives an
    // empty list.
    const Case cases[] = {
        {"", {}},
        {"1, 2, 4, 6, 8, 10, 12, 14, 16", {"1", "2", "4", "6", "8", "10", "12", "14", "16"}},
        {" Low ;\tHigh\r\n", {"Low", "High"}},
    };
    for (const Case& c : cases) {
        // The same control takes each list in turn, so the nine items must be gone when the two of
        // the last case are read.
        panel->SetMenuItemList(1, ZKString(c.text));
        std::vector<std::string> items;
        for (unsigned int i = 0; i < panel->GetMenuItemCount(1); ++i) {
            items.push_back(panel->GetMenuItemAtIndex(1, i).str());
        }
        EXPECT_EQ(items, c.items) << c.text;
    }
}

TEST(GUIControls, WritesValuesInTheirTextForms) {
    struct Case {
        const char* kind;
        int precision;
        std::function<bool(ZKGUICtrl&)> set;
        const char* text;
    };
    // A precision of -1 writes six decimals, and 16 is kept by the control but yields nine in the
    // text. The time 3725.5 is 1 hour, 2 minutes and 5.5 seconds. 4000000000 does not fit a signed
    // int, and 0x21 is written in decimal as 33.
    const Case cases[] = {
        {"Slider", 3, [](ZKGUICtrl& c) { return c.SetValueAsFloat64(0.5); }, "0.500"},
        {"Slider", -1, [](ZKGUICtrl& c) { return c.SetValueAsFloat64(0.5); }, "0.500000"},
        {"Slider", 16, [](ZKGUICtrl& c) { return c.SetValueAsFloat64(0.5); }, "0.500000000"},
        {"ProgressBar", 2, [](ZKGUICtrl& c) { return c.SetValueAsFloat32(0.3f); }, "0.30"},
        {"EditNum", 1, [](ZKGUICtrl& c) { return c.SetValueAsTimeHMS(3725.5); }, "1:02:05.5"},
        {"CheckBox", -1, [](ZKGUICtrl& c) { return c.SetValueAsBool(true); }, "1"},
        {"EditNum", -1, [](ZKGUICtrl& c) { return c.SetValueAsSInt(-12); }, "-12"},
        {"PopupMenu", -1, [](ZKGUICtrl& c) { return c.SetValueAsUInt(4000000000u); }, "4000000000"},
        {"ColorRGB", -1,
         [](ZKGUICtrl& c) {
             return c.SetValueAsZGColor(ZGColor{1, 2, 3, 4});
         },
         "(001;002;003;004)"},
        {"PlaceTable", -1, [](ZKGUICtrl& c) { return c.SetValueAsUInt(0x21); }, "33"},
    };
    for (const Case& c : cases) {
        auto panel = PanelWith(c.kind);
        ZKGUICtrl* control = panel->GetController(1);
        ASSERT_NE(control, nullptr);
        // Set before the value, since the number of decimals has to be known when the text is
        // made.
        EXPECT_TRUE(control->SetValuePrecision(c.precision));
        {
            // The locale covers the setter alone. The stored text must have a decimal point all
            // the same, because it is compared with "0.500" and the like below.
            CommaLocale comma;
            EXPECT_TRUE(c.set(*control)) << c.kind << " " << c.text;
        }
        EXPECT_EQ(control->GetValueAsString(), c.text) << c.kind;
        // The setters return whether the text changed, so the second identical call gives false.
        EXPECT_FALSE(c.set(*control)) << "the same value again changes nothing";
    }
}

TEST(GUIControls, ReadsValuesAndGivesZeroForUnreadableText) {
    struct Case {
        const char* value;
        bool asBool;
        int asSInt;
        unsigned int asUInt;
        double asFloat64;
        double asTime;
        ZGColor asColor;
    };
    // Each getter takes what it can from the start of the text: "1:30" is 1 as a number but 90
    // seconds as a time. A negative number reads 0 as unsigned. The boolean is true just in the
    // rows whose integer reads 1, so "2.75" and "-3" are false. Colour parts are decimal: 010 is
    // 10.
    const Case cases[] = {
        {"1", true, 1, 1, 1.0, 1.0, kZGColorBlack},
        {"-3", false, -3, 0, -3.0, -3.0, kZGColorBlack},
        {"2.75", false, 2, 2, 2.75, 2.75, kZGColorBlack},
        {"1:30", true, 1, 1, 1.0, 90.0, kZGColorBlack},
        {"(010;020;030;040)", false, 0, 0, 0.0, 0.0, ZGColor{10, 20, 30, 40}},
        {"abc", false, 0, 0, 0.0, 0.0, kZGColorBlack},
        {"", false, 0, 0, 0.0, 0.0, kZGColorBlack},
    };
    // A text field stores whatever it is given, so the getters are tried on unreadable texts too.
    auto panel = PanelWith("EditText");
    for (const Case& c : cases) {
        panel->SetValueAsString(1, c.value);
        EXPECT_EQ(panel->GetValueAsBool(1), c.asBool) << c.value;
        EXPECT_EQ(panel->GetValueAsSInt(1), c.asSInt) << c.value;
        EXPECT_EQ(panel->GetValueAsUInt(1), c.asUInt) << c.value;
        EXPECT_EQ(panel->GetValueAsFloat64(1), c.asFloat64) << c.value;
        // Exact equality works here because the numbers in the table, 2.75 included, have exact
        // float values.
        EXPECT_EQ(panel->GetValueAsFloat32(1), static_cast<float>(c.asFloat64)) << c.value;
        EXPECT_EQ(panel->GetValueAsTimeHMS(1), c.asTime) << c.value;
        EXPECT_EQ(panel->GetValueAsZGColor(1), c.asColor) << c.value;
    }
}

// A user's entry into a number field is read whole in the form its value was last written in,
// and stored as that form's reader reads it: the class then reads what the user meant, or the
// entry is refused and the value stays.
TEST(GUIControls, AnEntryIsReadInTheFormItsValueWasWrittenIn) {
    // Names the typed setters that fix how a later entry is read.
    enum class Form { kTime, kReal, kSigned, kUnsigned };
    struct Case {
        Form form;
        const char* typed;
        bool read;
        const char* stored;
        double value;  // as the form's getter reads the stored text
    };
    // A single decimal comma is stored as a point. A real field takes "0,25" but not "1,000", and
    // it refuses a time. Whole-number fields store an integer: "2,6" becomes "3" and "-2,5"
    // becomes "-2". Out-of-range entries are refused and not cut: 3000000000 is above the largest
    // int, and 4294967296 is one above the largest unsigned int.
    const Case cases[] = {
        {Form::kTime, "0:01:05", true, "0:01:05", 65},
        {Form::kTime, "1:05", true, "1:05", 65},
        {Form::kTime, "65,5", true, "65.5", 65.5},
        {Form::kTime, "0:01:05,5", true, "0:01:05.5", 65.5},
        {Form::kTime, "0:01:05x", false, "", 0},
        {Form::kTime, "abc", false, "", 0},
        {Form::kReal, "0,25", true, "0.25", 0.25},
        {Form::kReal, "-3", true, "-3", -3},
        {Form::kReal, "1e2", true, "1e2", 100},
        {Form::kReal, "0:01:05", false, "", 0},
        {Form::kReal, "1,000", false, "", 0},
        {Form::kReal, "", false, "", 0},
        {Form::kSigned, "-2,5", true, "-2", -2},
        {Form::kSigned, "7", true, "7", 7},
        {Form::kSigned, "1:05", false, "", 0},
        {Form::kSigned, "3000000000", false, "", 0},
        {Form::kUnsigned, "2,6", true, "3", 3},
        {Form::kUnsigned, "4294967295", true, "4294967295", 4294967295.0},
        {Form::kUnsigned, "-1", false, "", 0},
        {Form::kUnsigned, "4294967296", false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        auto panel = PANEL_WITH_CONTROL("-id:1 -type:EditNum -prec:2");
        // The typed setter is called for the form it leaves behind. The value it writes plays no
        // part in the checks.
        switch (c.form) {
            case Form::kTime:
                panel->SetValueAsTimeHMS(1, 1.5);
                break;
            case Form::kReal:
                panel->SetValueAsFloat64(1, 1.5);
                break;
            case Form::kSigned:
                panel->SetValueAsSInt(1, 1);
                break;
            case Form::kUnsigned:
                panel->SetValueAsUInt(1, 1);
                break;
        }
        const ZKGUICtrlMirror* control = panel->Mirror()->GetControllerByID(1);
        ASSERT_NE(control, nullptr);
        // A marker text: if it is still there after a refused entry, the function did not write to
        // its output.
        ZKString stored("untouched");
        EXPECT_EQ(control->ReadEnteredText(ZKString(c.typed), &stored), c.read);
        if (!c.read) {
            EXPECT_EQ(stored, ZKString("untouched"));
            // After a refusal there is no stored text to read back.
            continue;
        }
        EXPECT_EQ(stored, ZKString(c.stored));
        // Puts the text back in the way a class sees it, as a plain string, and then reads it with
        // the getter of the same form. This closes the circle from typed text to number.
        panel->SetValueAsString(1, stored);
        switch (c.form) {
            case Form::kTime:
                EXPECT_DOUBLE_EQ(panel->GetValueAsTimeHMS(1), c.value);
                break;
            case Form::kReal:
                EXPECT_DOUBLE_EQ(panel->GetValueAsFloat64(1), c.value);
                break;
            case Form::kSigned:
                EXPECT_EQ(panel->GetValueAsSInt(1), static_cast<int>(c.value));
                break;
            case Form::kUnsigned:
                EXPECT_EQ(panel->GetValueAsUInt(1), static_cast<unsigned int>(c.value));
                break;
        }
    }
    // A text written by the class leaves the form as it was; another kind takes any text.
    auto panel = PANEL_WITH_CONTROL("-id:1 -type:EditNum -prec:2");
    panel->SetValueAsTimeHMS(1, 3.0);
    // Writing a string keeps the time form set one line above. Otherwise "1:05" would be refused,
    // as it is in the real and whole-number cases.
    panel->SetValueAsString(1, "0:00:04.00");
    ZKString stored;
    EXPECT_TRUE(panel->Mirror()->GetControllerByID(1)->ReadEnteredText(ZKString("1:05"), &stored));
    EXPECT_EQ(stored, ZKString("1:05"));
    // A text field has no numeric form, so "a,b:c" comes back unchanged, comma included.
    auto text = PanelWith("EditText");
    EXPECT_TRUE(text->Mirror()->GetControllerByID(1)->ReadEnteredText(ZKString("a,b:c"), &stored));
    EXPECT_EQ(stored, ZKString("a,b:c"));
}

TEST(GUIControls, TextKindsKeepTitleAndValueAsOneText) {
    struct Case {
        const char* kind;
        bool setTitle;  // else the value is set
        const char* title;
        const char* value;
    };
    // For the text kinds one call changes both: a new title is also the new value and the other
    // way round. Check boxes and push buttons keep them apart, so each row expects one of the
    // starting texts, "Loop" or "0", to stay.
    const Case cases[] = {
        {"EditText", true, "Name", "Name"},  {"EditNum", true, "12", "12"},
        {"StaticText", false, "Low", "Low"}, {"EditText", false, "Text", "Text"},
        {"CheckBox", true, "Repeat", "0"},   {"CheckBox", false, "Loop", "1"},
        {"PushButton", true, "Play", "0"},
    };
    for (const Case& c : cases) {
        // A fresh panel for each case, so both texts start from the description.
        auto panel = std::make_unique<ZKGUIDesc>();
        EXPECT_NE(panel->NewController("-id:1 -type:%s -title:Loop -value:0", c.kind), nullptr);
        if (c.setTitle) {
            EXPECT_TRUE(panel->SetTitle(1, c.title)) << c.kind;
        } else {
            EXPECT_TRUE(panel->SetValueAsString(1, c.value)) << c.kind;
        }
        EXPECT_EQ(panel->GetTitle(1), c.title) << c.kind;
        EXPECT_EQ(panel->GetValueAsString(1), c.value) << c.kind;
    }
}

TEST(GUIControls, KindsIgnoreWhatTheyDoNotCarry) {
    struct Case {
        const char* kind;
        const char* what;
        std::function<bool(ZKGUIDesc&)> set;
        std::function<bool(ZKGUIDesc&)> unchanged;
    };
    // The smallest XPM picture: one pixel wide and high, one colour, one character for each pixel,
    // then the colour line and the single row.
    const char* icon[] = {"1 1 1 1", "a c #000000", "a", nullptr};
    // Each row pairs a setter the kind does not support with a look at the state it might have
    // changed. An EditNum still reports the range 0 to 100.
    const Case cases[] = {
        {"EditNum", "range", [](ZKGUIDesc& d) { return d.SetRange(1, 0, 1); },
         [](ZKGUIDesc& d) {
             // Both start at -1, so the test sees that GetRange() really writes its outputs.
             double low = -1, high = -1;
             d.GetRange(1, &low, &high);
             return low == 0 && high == 100;
         }},
        {"CheckBox", "menu index", [](ZKGUIDesc& d) { return d.SetMenuIndex(1, 1); },
         [](ZKGUIDesc& d) { return d.GetValueAsString(1) == "0" && d.GetMenuIndex(1) == 0; }},
        {"Button", "icon", [&icon](ZKGUIDesc& d) { return d.SetXPMIcon(1, icon); },
         [](ZKGUIDesc& d) { return d.GetXPMIcon(1) == nullptr; }},
        {"Slider", "title", [](ZKGUIDesc& d) { return d.SetTitle(1, "Gain"); },
         [](ZKGUIDesc& d) { return d.GetTitle(1).IsEmpty(); }},
        {"StaticLine", "value", [](ZKGUIDesc& d) { return d.SetValueAsString(1, "1"); },
         [](ZKGUIDesc& d) { return d.GetValueAsString(1).IsEmpty(); }},
        {"StaticBox", "precision", [](ZKGUIDesc& d) { return d.SetValuePrecision(1, 3); },
         [](ZKGUIDesc& d) { return d.GetValuePrecision(1) == -1; }},
        {"Button", "menu items", [](ZKGUIDesc& d) { return d.SetMenuItemList(1, ZKString("a,b")); },
         [](ZKGUIDesc& d) { return d.GetMenuItemCount(1) == 0; }},
        {"EditText", "menu item", [](ZKGUIDesc& d) { return d.SetMenuItem(1, "x"); },
         [](ZKGUIDesc& d) { return d.GetValueAsString(1) == "0"; }},
    };
    for (const Case& c : cases) {
        auto panel = std::make_unique<ZKGUIDesc>();
        EXPECT_NE(panel->NewController("-id:1 -type:%s -value:0", c.kind), nullptr);
        EXPECT_FALSE(c.set(*panel)) << c.kind << " " << c.what;
        // The false result is not enough by itself, since setters also return false when a
        // supported value stays the same. The second function shows that nothing was stored.
        EXPECT_TRUE(c.unchanged(*panel)) << c.kind << " " << c.what;
    }
    auto withIcon = PanelWith("StaticIcon");
    EXPECT_TRUE(withIcon->SetXPMIcon(1, icon));
    // The same pointer comes back, so the control keeps the address and not a copy of the picture.
    // The array has to outlive every control that uses it.
    EXPECT_EQ(withIcon->GetXPMIcon(1), icon);
    auto slider = PanelWith("Slider");
    EXPECT_TRUE(slider->SetRange(1, -1, 1));
    // A slider carries a range, and the same range again still gives false because nothing
    // changes.
    EXPECT_FALSE(slider->SetRange(1, -1, 1));
}

TEST(GUIControls, PrecisionIsClampedForKindsWithAValue) {
    struct Case {
        const char* kind;
        int given;
        int kept;
    };
    // Kept values lie between -1 and 16: 20 is cut to 16 and -5 is raised to -1. The call still
    // reports success after cutting.
    const Case cases[] = {
        {"EditNum", 20, 16},
        {"EditNum", -5, -1},
        {"Slider", 4, 4},
        {"StaticText", 3, 3},
    };
    for (const Case& c : cases) {
        auto panel = PanelWith(c.kind);
        EXPECT_TRUE(panel->SetValuePrecision(1, c.given)) << c.kind;
        EXPECT_EQ(panel->GetValuePrecision(1), c.kept) << c.kind << " " << c.given;
    }
}

TEST(GUIControls, PrivateInformationByNumber) {
    // The two controls are made opposite on purpose: the popup menu is hidden but enabled, the
    // push button visible but disabled.
    auto panel = PANEL_WITH_CONTROL("-id:1 -type:PopupMenu -visible:0");
    panel->NewController("-id:2 -type:PushButton -enable:0");
    struct Case {
        unsigned int number;
        unsigned int popup;
        unsigned int push;
    };
    // The columns give the answers of the popup menu and of the push button. The last three
    // numbers stand for no information and answer 0 for both.
    const Case cases[] = {
        {kZKGUIInfoKind, kZKGUIKindPopupMenu, kZKGUIKindPushButton},
        {kZKGUIInfoID, 1, 2},
        {kZKGUIInfoFlags, 0, 0},
        {kZKGUIInfoVisible, 0, 1},
        {kZKGUIInfoEnabled, 1, 0},
        {kZKGUIInfoHasValue, 1, 1},
        {kZKGUIInfoHasRange, 0, 0},
        {kZKGUIInfoHasTitle, 0, 1},
        {kZKGUIInfoHasItems, 1, 0},
        {kZKGUIInfoHasIcon, 0, 1},
        {0, 0, 0},
        {6, 0, 0},
        {99, 0, 0},
    };
    const ZKGUICtrlMirror* popup = panel->GetController(1)->Mirror();
    const ZKGUICtrlMirror* push = panel->GetController(2)->Mirror();
    for (const Case& c : cases) {
        EXPECT_EQ(popup->GetPrivateInfo(c.number), c.popup) << c.number;
        EXPECT_EQ(push->GetPrivateInfo(c.number), c.push) << c.number;
    }
    // The same facts once more, now asked through the panel and the control as object classes do.
    EXPECT_EQ(panel->CtrlType(2), kZKGUIKindPushButton);
    EXPECT_EQ(panel->GetController(2)->CtrlID(), 2u);
    EXPECT_FALSE(panel->IsVisible(1));
    EXPECT_FALSE(panel->IsEnable(2));
    EXPECT_TRUE(panel->HasFeatureItems(1));
    EXPECT_TRUE(panel->HasFeatureIcon(2));
    EXPECT_FALSE(panel->HasFeatureRange(2));
}

TEST(GUIControls, FlagMasksKeepEachOther) {
    auto panel = PanelWith("EditText");
    // A mask passes when all its bits are set, so the empty mask passes for any control that
    // exists.
    EXPECT_TRUE(panel->HasFlag(1, 0));
    panel->SetFlag(1, kZKGUICtrlReadOnly, true);
    panel->SetFlag(1, kZKGUICtrlLiveEdit, true);
    EXPECT_TRUE(panel->HasFlag(1, kZKGUICtrlReadOnly | kZKGUICtrlLiveEdit));
    panel->SetFlag(1, kZKGUICtrlReadOnly, false);
    EXPECT_FALSE(panel->HasFlag(1, kZKGUICtrlReadOnly));
    EXPECT_TRUE(panel->HasFlag(1, kZKGUICtrlLiveEdit));
    // One of the two bits is still set, which is not enough: the combined mask needs both.
    EXPECT_FALSE(panel->HasFlag(1, kZKGUICtrlReadOnly | kZKGUICtrlLiveEdit));

    ZKGUIDesc empty;
    // A new panel has the bits 0x3000 from the start. Idling and yielding add 0x300, which makes
    // 0x3300, and switching one off must leave the other and the first two alone.
    EXPECT_TRUE(empty.IsDescFlag(0x3000));
    EXPECT_TRUE(empty.IsDescFlag(0));
    empty.SetIdling(true);
    empty.SetYielding(true);
    EXPECT_TRUE(empty.IsIdling());
    EXPECT_TRUE(empty.IsYielding());
    EXPECT_EQ(empty.Mirror()->Flags(), 0x3300u);
    empty.SetIdling(false);
    EXPECT_FALSE(empty.IsIdling());
    EXPECT_TRUE(empty.IsYielding());
    EXPECT_TRUE(empty.IsDescFlag(0x3000));
}

TEST(GUIControls, AnAbsentControlAnswersWithDefaults) {
    auto panel = PANEL_WITH_CONTROL("-id:1 -type:EditText -title:Kept -pos:(4;5) -dim:(6;7)");
    // ID 0 belongs to anonymous controls and is not found by a lookup, and 99 was not given to any
    // control. Both must behave alike.
    for (unsigned int id : {0u, 99u}) {
        // Unlikely starting values show that the getters leave their outputs untouched when there
        // is no control.
        int x = -7, y = -7, w = -7, h = -7;
        double low = -7, high = -7;
        panel->GetBounds(id, &x, &y, &w, &h);
        panel->GetRange(id, &low, &high);
        EXPECT_EQ(std::vector<double>({double(x), double(y), double(w), double(h), low, high}),
                  std::vector<double>(6, -7))
            << id;
        EXPECT_EQ(&panel->GetValueAsString(id), &kZKNullString);
        EXPECT_EQ(&panel->GetTitle(id), &kZKNullString);
        EXPECT_EQ(&panel->GetMenuItem(id), &kZKNullString);
        EXPECT_EQ(&panel->GetMenuItemAtIndex(id, 0), &kZKNullString);
        EXPECT_EQ(panel->GetValueAsZGColor(id), kZGColorBlack);
        EXPECT_EQ(panel->GetValueAsFloat64(id), 0.0);
        EXPECT_EQ(panel->GetValueAsSInt(id), 0);
        EXPECT_FALSE(panel->GetValueAsBool(id));
        EXPECT_EQ(panel->GetValuePrecision(id), 0);
        EXPECT_EQ(panel->CtrlType(id), 0u);
        // An existing control passes the empty mask, an absent one does not, so this call can tell
        // the two apart.
        EXPECT_FALSE(panel->HasFlag(id, 0));
        EXPECT_FALSE(panel->IsVisible(id));
        EXPECT_EQ(panel->GetXPMIcon(id), nullptr);
        EXPECT_FALSE(panel->SetTitle(id, "Lost"));
        EXPECT_FALSE(panel->SetValueAsFloat64(id, 2));
        // These calls return nothing. Their check is that the test goes on and that control 1 is
        // found unchanged after the loop.
        panel->SetBounds(id, 1, 1, 1, 1);
        panel->SetVisible(id, false);
        panel->Refresh(id);
    }
    int x = 0, y = 0, w = 0, h = 0;
    panel->GetBounds(1, &x, &y, &w, &h);
    EXPECT_EQ(std::vector<int>({x, y, w, h}), std::vector<int>({4, 5, 6, 7}));
    EXPECT_EQ(panel->GetTitle(1), "Kept");
    EXPECT_TRUE(panel->IsVisible(1));
}

TEST(GUIControls, WithoutTheApplicationsTablesEverythingAnswersWithDefaults) {
    // The two global pointers are saved and put back by hand. The checks in between are all
    // non-fatal: a fatal one would leave the function early, and the tests that follow would run
    // without tables.
    const ZKGUIDescTable* descTable = gZKGUIDescWrap;
    const ZKGUICtrlTable* ctrlTable = gZKGUICtrlWrap;
    gZKGUIDescWrap = nullptr;
    gZKGUICtrlWrap = nullptr;
    {
        // The inner block ends before the tables return, so the destructors of the control and the
        // panel also run without them.
        ZKGUIDesc panel("-id:5 -title:Lost");
        ZKGUICtrl control(&panel, "-id:1 -type:EditText -value:Lost");
        EXPECT_EQ(panel.Mirror(), nullptr);
        EXPECT_EQ(control.Mirror(), nullptr);
        EXPECT_EQ(panel.DescID(), 0u);
        // With the tables present, the empty mask passes for every panel. Here the answer is false
        // because there is no record to ask.
        EXPECT_FALSE(panel.IsDescFlag(0));
        EXPECT_EQ(&panel.GetPanelTitle(), &kZKNullString);
        EXPECT_EQ(panel.NewController("-id:2 -type:Button"), nullptr);
        EXPECT_EQ(panel.AddController(&control), -1);
        EXPECT_EQ(panel.GetControllerCount(), 0u);
        EXPECT_EQ(panel.CloseDialog(0), -1);
        EXPECT_EQ(control.CtrlType(), 0u);
        EXPECT_FALSE(control.HasFlag(0));
        EXPECT_FALSE(control.SetValueAsString("x"));
        EXPECT_EQ(&control.GetValueAsString(), &kZKNullString);
        EXPECT_EQ(control.GetValueAsZGColor(), kZGColorBlack);
    }
    gZKGUIDescWrap = descTable;
    gZKGUICtrlWrap = ctrlTable;
}

TEST(GUIControls, SecondControlWithAnIDIsWarnedAboutAndTheFirstAnswers) {
    ZKGUIDesc panel;
    LogCapture capture;
    ASSERT_NE(panel.NewController("-id:7 -type:EditText -value:first"), nullptr);
    ASSERT_NE(panel.NewController("-id:0 -type:StaticLine"), nullptr);
    ASSERT_NE(panel.NewController("-id:0 -type:StaticLine"), nullptr);
    // Taking the lines here also empties the capture, so the comparison below sees the second
    // control with ID 7 alone.
    EXPECT_TRUE(capture.Take().empty()) << "anonymous controls share ID 0";
    ASSERT_NE(panel.NewController("-id:7 -type:EditText -value:second"), nullptr);
    EXPECT_EQ(capture.Take(), std::vector<std::string>{"# ZKLib Warning 301: In ZKGUI description, "
                                                       "controller ID [7] is already allowed.\n"});
    // The warning does not keep the control out: the panel holds all four, and a lookup of 7 finds
    // the one added first.
    EXPECT_EQ(panel.GetControllerCount(), 4u);
    // The description sets just the value. A text field has one text for both, so the title reads
    // "first".
    EXPECT_EQ(panel.GetTitle(7), "first");
    EXPECT_EQ(panel.GetController(0), nullptr);
}

TEST(GUIControls, APanelTakesOnlyItsOwnControlsOnce) {
    ZKGUIDesc first;
    ZKGUIDesc second;
    // Made with new because the panel that accepts a control frees it later. The constructor ties
    // it to the first panel but does not add it, so the refusals by the second panel come before
    // anyone owns it.
    auto* control = new ZKGUICtrl(&first, "-id:3 -type:CheckBox");
    EXPECT_EQ(second.AddController(control), -1);
    EXPECT_EQ(second.AddController(nullptr), -1);
    EXPECT_EQ(second.GetControllerCount(), 0u);
    EXPECT_EQ(first.AddController(control), 0);
    EXPECT_EQ(first.AddController(control), -1) << "a control added twice would be freed twice";
    EXPECT_EQ(first.GetControllerCount(), 1u);
    EXPECT_EQ(first.GetController(3), control);
}

TEST(GUIControls, PanelSizeIsKeptAsGivenAndReadRounded) {
    // The title needs the quotes in the format because it contains a blank. The %u needs an
    // unsigned argument, hence 4u.
    ZKGUIDesc panel("-dim:(10.6;2.4) -title:\"%s\" -id:%u", "Sound Layer", 4u);
    int width = 0, height = 0;
    panel.GetPanelSize(&width, &height);
    // The fractions are rounded when the size is read: 10.6 gives 11 and 2.4 gives 2.
    EXPECT_EQ(width, 11);
    EXPECT_EQ(height, 2);
    EXPECT_EQ(panel.DescID(), 4u);
    EXPECT_EQ(panel.GetPanelTitle(), "Sound Layer");
    panel.SetPanelSize(300, -20);
    panel.SetPanelTitle("Other");
    // Either output may be null, so a caller can ask for one side alone.
    panel.GetPanelSize(&width, nullptr);
    panel.GetPanelSize(nullptr, &height);
    EXPECT_EQ(width, 300);
    // Panels keep a negative size, while the bounds of a control raise it to 0, as GUIRefreshTest
    // shows.
    EXPECT_EQ(height, -20) << "stored as given";
    EXPECT_EQ(panel.GetPanelTitle(), "Other");
}

TEST(GUIControls, FarBoundsReadAsTheEndsOfTheIntRange) {
    ZKGUIDesc panel("-dim:(1e12;1e15)");
    auto* control =
        panel.NewController("-id:1 -type:Button -pos:(-1e12;2147483647.5) -dim:(3;1e12)");
    ASSERT_NE(control, nullptr);
    int width = 0, height = 0;
    panel.GetPanelSize(&width, &height);
    EXPECT_EQ(std::vector<int>({width, height}), std::vector<int>({INT_MAX, INT_MAX}));
    int x = 0, y = 0, w = 0, h = 0;
    control->GetBounds(&x, &y, &w, &h);
    EXPECT_EQ(std::vector<int>({x, y, w, h}), std::vector<int>({INT_MIN, INT_MAX, 3, INT_MAX}));
}

TEST(GUIControls, DescriptionsAreFormattedWithAPointWhateverTheLocale) {
    // Comes first so that both descriptions are formatted, and then read, under the comma locale.
    CommaLocale comma;
    ZKGUIDesc panel("-dim:(%lf;%lf)", 12.5, 3.0);
    auto* control = panel.NewController("-id:1 -type:Slider -range:(%lf;%lf)", 0.5, 2.5);
    ASSERT_NE(control, nullptr);
    int width = 0, height = 0;
    panel.GetPanelSize(&width, &height);
    // 12.5 is exactly half way and reads as 13.
    EXPECT_EQ(width, 13);
    EXPECT_EQ(height, 3);
    double low = 0, high = 0;
    control->GetRange(&low, &high);
    EXPECT_EQ(low, 0.5);
    EXPECT_EQ(high, 2.5);
}

TEST(GUIControls, RefusesInsertedTextsThatWouldAddWords) {
    LogCapture capture;
    // The inserted text closes the quotes and brings an -id word of its own. The whole description
    // is refused: the ID is 0, neither the 4 of the format nor the inserted 9.
    ZKGUIDesc panel("-title:\"%s\" -id:4", "a\" -id:9 \"");
    // The panel itself still gets its record. A refusal leaves it with defaults, so callers need
    // not expect a panel without one.
    ASSERT_NE(panel.Mirror(), nullptr);
    EXPECT_EQ(panel.DescID(), 0u);
    EXPECT_TRUE(panel.GetPanelTitle().IsEmpty());
    // A line break is enough for a refusal even inside quotes.
    auto* control = panel.NewController("-id:2 -type:EditText -title:\"%s\"", "two\nlines");
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->CtrlType(), 0u) << "a refused description makes a control without kind";
    const std::vector<std::string> log = capture.Take();
    ASSERT_EQ(log.size(), 2u);
    // Just the beginning of the line is compared, so the wording after the code may change without
    // breaking the test.
    EXPECT_EQ(log[0].rfind("# ZKLib Error -396: ", 0), 0u);
    EXPECT_EQ(log[1].rfind("# ZKLib Error -396: ", 0), 0u);
}

TEST(GUIControls, RefusesUnquotedInsertionsThatWouldAddWords) {
    LogCapture capture;
    ZKGUIDesc panel;
    // The first text adds a word after its blank. The second is one word, but it would be read as
    // an option and not as the title.
    for (const char* inserted : {"x -id:99", "-id:99"}) {
        auto* control = panel.NewController("-id:5 -type:StaticText -title:%s", inserted);
        ASSERT_NE(control, nullptr) << inserted;
        EXPECT_EQ(control->CtrlType(), 0u) << inserted;
        EXPECT_EQ(panel.GetController(99), nullptr) << inserted;
        // ID 5 stands in the format itself, yet it is not applied: a refused description is
        // dropped whole.
        EXPECT_EQ(panel.GetController(5), nullptr) << inserted;
        // Each turn expects a single line, which works because Take() empties the capture.
        const std::vector<std::string> log = capture.Take();
        ASSERT_EQ(log.size(), 1u) << inserted;
        EXPECT_EQ(log[0].rfind("# ZKLib Error -396: ", 0), 0u) << inserted;
    }
    // Quoted, the same text is one title; unquoted, one word is one title.
    auto* quoted = panel.NewController("-id:6 -type:StaticText -title:\"%s\"", "x -id:99");
    ASSERT_NE(quoted, nullptr);
    EXPECT_EQ(panel.GetController(6), quoted);
    EXPECT_EQ(panel.GetController(99), nullptr);
    auto* word = panel.NewController("-id:7 -type:StaticText -title:%s", "x");
    EXPECT_EQ(panel.GetController(7), word);
    EXPECT_TRUE(capture.Take().empty());
}

// Refreshes reach the widget layer only when it is there, a native control is bound and
// refreshing is not muted; setters refresh when they change something (values always).
class GUIRefreshTest : public ::testing::Test {
protected:
    void SetUp() override {
        fPanel = PANEL_WITH_CONTROL("-id:1 -type:EditNum -pos:(1;2) -dim:(30;10)");
        // Borrowed from the control inside fPanel, so it is valid as long as the panel keeps that
        // control.
        fControl = fPanel->GetController(1)->Mirror();
        // Refreshes are counted through this binding. A fatal failure in SetUp() also keeps the
        // test body from running.
        ASSERT_EQ(fControl->AttachNativeController(WidgetRecorder::NativeControl(0)), 0);
    }

    size_t Refreshes() const { return fWidgets.refreshed.size(); }

    // Declared before the panel on purpose: members are destroyed in reverse order, so the
    // recorder is still there while the panel and its control go.
    WidgetRecorder fWidgets;
    std::unique_ptr<ZKGUIDesc> fPanel;
    ZKGUICtrlMirror* fControl = nullptr;
};

TEST_F(GUIRefreshTest, BoundsClampNegativeSizesAndRefreshOnlyOnChange) {
    // The width of -4 is stored as 0, and the other three numbers stay as given.
    fPanel->SetBounds(1, 5, 6, -4, 8);
    int x = 0, y = 0, w = -1, h = 0;
    fPanel->GetBounds(1, &x, &y, &w, &h);
    EXPECT_EQ(std::vector<int>({x, y, w, h}), std::vector<int>({5, 6, 0, 8}));
    EXPECT_EQ(Refreshes(), 1u);
    fPanel->SetBounds(1, 5, 6, -4, 8);
    // The sizes must be compared after the cut: the given -4 differs from the stored 0, but the
    // result is the same and causes no refresh.
    EXPECT_EQ(Refreshes(), 1u);
    ASSERT_EQ(fWidgets.refreshed.size(), 1u);
    // The record names both sides of the binding: the control that changed and the native control
    // attached in SetUp().
    EXPECT_EQ(fWidgets.refreshed[0].control, fControl);
    EXPECT_EQ(fWidgets.refreshed[0].nativeControl, WidgetRecorder::NativeControl(0));
}

TEST_F(GUIRefreshTest, SettersRefreshWhenTheyChangeSomethingAndValuesAlways) {
    struct Step {
        const char* what;
        std::function<void(ZKGUIDesc&)> apply;
        size_t refreshes;  // after the step
    };
    // The steps build on each other, and the numbers are totals since the start of the test, so a
    // step can't be moved or removed alone. "Same value" writes the "4" that the title already
    // stored, because an EditNum has one text for both, and still adds a refresh. The last step
    // adds none, since an EditNum takes no range.
    const Step steps[] = {
        {"new title", [](ZKGUIDesc& d) { d.SetTitle(1, "4"); }, 1},
        {"same title", [](ZKGUIDesc& d) { d.SetTitle(1, "4"); }, 1},
        {"same value", [](ZKGUIDesc& d) { d.SetValueAsString(1, "4"); }, 2},
        {"typed value", [](ZKGUIDesc& d) { d.SetValueAsSInt(1, 4); }, 3},
        {"precision", [](ZKGUIDesc& d) { d.SetValuePrecision(1, 2); }, 4},
        {"hidden", [](ZKGUIDesc& d) { d.SetVisible(1, false); }, 5},
        {"hidden again", [](ZKGUIDesc& d) { d.SetVisible(1, false); }, 5},
        {"disabled", [](ZKGUIDesc& d) { d.SetEnable(1, false); }, 6},
        {"flag", [](ZKGUIDesc& d) { d.SetFlag(1, kZKGUICtrlLiveEdit, true); }, 7},
        {"same flag", [](ZKGUIDesc& d) { d.SetFlag(1, kZKGUICtrlLiveEdit, true); }, 7},
        {"refresh", [](ZKGUIDesc& d) { d.Refresh(1); }, 8},
        {"range of an EditNum", [](ZKGUIDesc& d) { d.SetRange(1, 0, 1); }, 8},
    };
    for (const Step& step : steps) {
        step.apply(*fPanel);
        EXPECT_EQ(Refreshes(), step.refreshes) << step.what;
    }
}

TEST_F(GUIRefreshTest, NothingReachesTheWidgetLayerWhileMutedOrUnbound) {
    fControl->SetMuteRefresh(true);
    // Muting stops the refresh, not the change: the setter still reports success.
    EXPECT_TRUE(fPanel->SetValueAsString(1, "9"));
    EXPECT_EQ(Refreshes(), 0u);
    // Muting ends before the control is detached, so each of the two is tested as the one reason
    // for silence.
    fControl->SetMuteRefresh(false);
    fControl->DetachNativeController();
    EXPECT_TRUE(fPanel->SetValueAsString(1, "8"));
    EXPECT_EQ(Refreshes(), 0u);
    // A null native control is refused. The next call succeeds because the first binding was
    // released above, and the one after it fails because a control holds one binding at a time.
    EXPECT_EQ(fControl->AttachNativeController(nullptr), -1);
    EXPECT_EQ(fControl->AttachNativeController(WidgetRecorder::NativeControl(1)), 0);
    EXPECT_EQ(fControl->AttachNativeController(WidgetRecorder::NativeControl(2)), -1);
    // The control is bound and not muted at this point, so the entry taken out of the table is the
    // one thing that can hold the refresh back.
    ZKHostTables::KernelTable().closePanel = nullptr;
    EXPECT_TRUE(fPanel->SetValueAsString(1, "7"));
    EXPECT_EQ(Refreshes(), 0u) << "a widget layer without every panel entry is not there";
}

}  // namespace
