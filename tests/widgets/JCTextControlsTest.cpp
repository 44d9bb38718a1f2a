/*
 * Drives text fields, combo boxes and popup menus through their public calls and compares the
 * text, value, selection or item that comes back. The text field cases put characters in by key
 * press, by value or by whole text, then read the text and the number it stands for, so writing
 * and reading are checked against each other. Tables hold the cases where one rule has many
 * inputs, and a fresh control is built for each row so that no state carries over. Where a
 * listener is told through the message loop, the messages have to be pumped before its count is
 * compared. The drawing case renders the field into an image and judges it by pixel colours.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include <juce_gui_extra/juce_gui_extra.h>

#include "GuiTestSupport.h"
#include "ScriptedResponder.h"
#include "engine/env/WKCommandInfo.h"
#include "widgets/controls/JCComboBox.h"
#include "widgets/controls/JCPopupMenu.h"
#include "widgets/controls/JCTextEditor.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Types each character as a key press with that text character, as the keyboard sends it.
void Type(juce::TextEditor& editor, const std::string& characters) {
    // Keys are handed straight to the editor, so neither a window nor keyboard focus is needed.
    // Each char is widened to a character code as it is, which suits ASCII text only.
    for (const char c : characters) {
        editor.keyPressed(
            juce::KeyPress(0, juce::ModifierKeys(), static_cast<juce::juce_wchar>(c)));
    }
}

// How a row puts its content into the field. It also decides which input column counts: kType and
// kSetText use typedOrText, kSetValue uses value.
enum class Op { kType, kSetValue, kSetText };

// The row labels tell the format numbers apart: 0 text, 1 integer, 2 positive integer, 3 number, 4
// positive number, 5 time, 6 positive time. A positive format does not refuse a minus sign when it
// is typed. The sign stays in the text and the value is raised to 0 on reading, so "-0:10" remains
// visible but reads as 0.
TEST(JCTextEditor, FormatsTakeEveryKeyWriteAndRead) {
    const std::string digits20 = "12345678901234567890";
    const std::string letters300(300, 'x');
    const struct {
        const char* what;
        JCTextEditFormat format;
        // Zero or a negative number picks the format's default, which the rows show as 256
        // characters for text and 16 for the integer and positive number. Twenty digits typed with
        // a limit of 5 leave "12345".
        int maxLength;
        int precision;  // -1: the default
        Op op;
        std::string typedOrText;
        double value;      // set by kSetValue
        // Null stands for 256 times the letter x, the part of letters300 that fits the default
        // text length.
        const char* text;  // expected text
        // The number follows from the text in the field, not from the value given: 1.005 written
        // with precision 2 shows "1.00" and reads back as 1.0. For a time, "-1:02:03.5" is -(3600
        // + 2 * 60 + 3.5) = -3723.5, the sign covering all the parts.
        double read;       // expected getValueLow
    } cases[] = {
        // Typing: every key goes in, up to the maximum length; what is no value reads as 0.
        {"positive integer takes - and .", 2, 0, -1, Op::kType, "-1.5", 0, "-1.5", 0},
        {"integer", 1, 0, -1, Op::kType, "-12.5x", 0, "-12.5x", 0},
        {"number", 3, 0, -1, Op::kType, "-1.5e3", 0, "-1.5e3", -1500},
        {"positive number", 4, 0, -1, Op::kType, "-1.5", 0, "-1.5", 0},
        {"time", 5, 0, -1, Op::kType, "-1:02:03.5", 0, "-1:02:03.5", -3723.5},
        {"time and a word", 5, 0, -1, Op::kType, "-1:02:03.5 h", 0, "-1:02:03.5 h", 0},
        {"positive time", 6, 0, -1, Op::kType, "-0:10", 0, "-0:10", 0},
        {"text takes anything", 0, 0, -1, Op::kType, "Ab -1.5:x", 0, "Ab -1.5:x", 0},
        {"text, default length 256", 0, 0, -1, Op::kType, letters300, 0, nullptr /* 256 x */, 0},
        {"integer, default length 16", 1, 0, -1, Op::kType, digits20, 0, "1234567890123456",
         1234567890123456.0},
        {"a length of its own", 3, 5, -1, Op::kType, digits20, 0, "12345", 12345},
        {"a negative length is the default", 4, -3, -1, Op::kType, digits20, 0, "1234567890123456",
         1234567890123456.0},
        // Writing: the integers round ties to the even integer.
        {"positive integer, -3.6", 2, 0, -1, Op::kSetValue, "", -3.6, "0", 0},
        {"positive integer, 2.5", 2, 0, -1, Op::kSetValue, "", 2.5, "2", 2},
        {"positive integer, 3.5", 2, 0, -1, Op::kSetValue, "", 3.5, "4", 4},
        {"integer, -2.5", 1, 0, -1, Op::kSetValue, "", -2.5, "-2", -2},
        {"integer, -3.6", 1, 0, -1, Op::kSetValue, "", -3.6, "-4", -4},
        // Values from documents may be anything: NaN is 0, the rest clamps to the int range.
        {"integer, NaN", 1, 0, -1, Op::kSetValue, "", kNaN, "0", 0},
        {"integer, 1e20", 1, 0, -1, Op::kSetValue, "", 1e20, "2147483647", 2147483647.0},
        {"integer, -1e20", 1, 0, -1, Op::kSetValue, "", -1e20, "-2147483648", -2147483648.0},
        {"integer, infinity", 1, 0, -1, Op::kSetValue, "", kInf, "2147483647", 2147483647.0},
        {"integer, the largest int", 1, 0, -1, Op::kSetValue, "", 2147483647.0, "2147483647",
         2147483647.0},
        {"integer, 2^31 - 0.4 rounds into range", 1, 0, -1, Op::kSetValue, "", 2147483647.4,
         "2147483647", 2147483647.0},
        {"positive integer, NaN", 2, 0, -1, Op::kSetValue, "", kNaN, "0", 0},
        {"positive integer, 1e20", 2, 0, -1, Op::kSetValue, "", 1e20, "2147483647", 2147483647.0},
        {"positive integer, -1e20", 2, 0, -1, Op::kSetValue, "", -1e20, "0", 0},
        {"number, default precision", 3, 0, -1, Op::kSetValue, "", -1.25, "-1.250000", -1.25},
        {"text writes a number too", 0, 0, 2, Op::kSetValue, "", 1.005, "1.00", 1.0},
        {"positive number, negative", 4, 0, 2, Op::kSetValue, "", -7.5, "0.00", 0},
        {"time, long form", 5, 0, 1, Op::kSetValue, "", 3723.5, "1:02:03.5", 3723.5},
        {"time, under a minute keeps the hours", 5, 0, 0, Op::kSetValue, "", -12, "-0:00:12", -12},
        {"positive time, negative", 6, 0, 0, Op::kSetValue, "", -90, "0:00:00", 0},
        // Reading.
        {"time text", 5, 0, -1, Op::kSetText, "1:02:03.5", 0, "1:02:03.5", 3723.5},
        {"time, unreadable", 5, 0, -1, Op::kSetText, "abc", 0, "abc", 0},
        {"time, minus zero minutes", 5, 0, -1, Op::kSetText, "-0:10", 0, "-0:10", -10},
        {"positive time, minus zero minutes", 6, 0, -1, Op::kSetText, "-0:10", 0, "-0:10", 0},
        {"integer reads rounded", 1, 0, -1, Op::kSetText, "2.5", 0, "2.5", 2},
        {"integer reads rounded, 3.5", 1, 0, -1, Op::kSetText, "3.5", 0, "3.5", 4},
        {"positive integer reads negatives as 0", 2, 0, -1, Op::kSetText, "-7", 0, "-7", 0},
        {"positive number reads negatives as 0", 4, 0, -1, Op::kSetText, "-7.5", 0, "-7.5", 0},
        {"number", 3, 0, -1, Op::kSetText, "-7.25", 0, "-7.25", -7.25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new field for each row keeps text and precision from leaking into the next one.
        JCTextEditor editor(c.format, c.maxLength);
        EXPECT_EQ(editor.getFormat(), c.format);
        // The precision has to be set before the value is written, since it shapes the text that
        // setValueLow produces. A row with -1 skips the call and so tests the default.
        if (c.precision >= 0) editor.setFloatPrecision(c.precision);
        switch (c.op) {
            case Op::kType:
                Type(editor, c.typedOrText);
                break;
            case Op::kSetValue:
                editor.setValueLow(c.value, false);
                break;
            case Op::kSetText:
                editor.setText(c.typedOrText, false);
                break;
        }
        if (c.text != nullptr) {
            EXPECT_EQ(editor.getText(), juce::String(c.text));
        } else {
            EXPECT_EQ(editor.getText(), juce::String(std::string(256, 'x')));
        }
        // This runs after all three operations, so rows that write a value also prove that the
        // text written can be read again by the same format.
        EXPECT_DOUBLE_EQ(editor.getValueLow(), c.read);
    }
}

// The line a full field shows in its window, when one shows; empty otherwise.
juce::String ShownFullNotice(juce::Component& field) {
    // The notice is a child of the window, not of the field, so the search starts at the top-level
    // component and looks at its direct children. A bubble that exists but is hidden counts as no
    // notice.
    for (juce::Component* child : field.getTopLevelComponent()->getChildren()) {
        auto* notice = dynamic_cast<juce::BubbleMessageComponent*>(child);
        if (notice != nullptr && notice->isShowing()) return notice->getTitle();
    }
    return {};
}

// A field with no room left says so: a key or a paste past its length beeps through the
// responder and shows a line beside the field naming the length, while what fits is taken. A
// text that fits, in the room of the selection it replaces too, says nothing.
TEST(JCTextEditor, AFullFieldSaysSoAndTakesWhatFits) {
    // Order of declaration matters here: the window is destroyed first, while the field it shows
    // and the responder are still alive.
    ScriptedResponder responder;
    JCTextEditor field(kJCTextEditFormatText, 5);
    field.setSize(120, 24);
    const std::unique_ptr<juce::DocumentWindow> window = ShowInWindow("full", field, {60, 60});
    // Any beep the script does not expect fails the case.
    field.insertTextAtCaret("abc");
    // Three of five characters are used, so nothing has been refused yet and no notice may show.
    EXPECT_EQ(ShownFullNotice(field), "");

    // The beep has to be scripted before the paste that causes it. Two places are left, so "de"
    // goes in and "fg" is dropped.
    responder.ExpectBeep();
    field.insertTextAtCaret("defg");
    EXPECT_EQ(field.getText(), "abcde");
    // No answers left means that the scripted beep was really asked for; without this check a
    // silent refusal would pass.
    EXPECT_EQ(responder.AnswersLeft(), 0u) << "the refused paste beeped";
    EXPECT_EQ(ShownFullNotice(field), "This field is full: it holds at most 5 characters.");

    responder.ExpectBeep();
    Type(field, "x");
    EXPECT_EQ(field.getText(), "abcde");
    EXPECT_EQ(responder.AnswersLeft(), 0u) << "the refused key beeped";

    // The range covers positions 1 and 2, the letters "bc". Replacing them with two characters
    // gives 5 - 2 + 2 = 5, which just fits, and since no beep is scripted here, one would fail the
    // case.
    field.setHighlightedRegion({1, 3});
    field.insertTextAtCaret("12");
    EXPECT_EQ(field.getText(), "a12de");
}

// Keys typed into a field of each kind, then what the field reads: the value the person meant, or
// none (the reader keeps what it had), never a number made of what is left once the characters
// the field did not expect are dropped.
TEST(JCTextEditor, ReadsWhatIsTypedWholeOrNothing) {
    // A comma can serve as the decimal mark, so "0,25" is 0.25 and "1:05,5" is 65.5, yet "1,000"
    // is refused rather than taken as 1 or 1000. A negative entry in a positive format is a
    // successful read of 0, which is different from a refusal. Integers round ties to even, so
    // "-2,5" gives -2.
    const struct {
        const char* kind;
        JCTextEditFormat format;
        const char* typed;
        bool read;
        // Rows that are refused carry 0 here, because getValueLow has no way to report a refusal
        // and gives 0 instead.
        double value;
    } cases[] = {
        {"time", kJCTextEditFormatTimeHMS, "0:01:05", true, 65},
        {"time", kJCTextEditFormatTimeHMS, "1:05", true, 65},
        {"time", kJCTextEditFormatTimeHMS, "0:00:00.40", true, 0.4},
        {"time", kJCTextEditFormatTimeHMS, "65", true, 65},
        {"time", kJCTextEditFormatTimeHMS, "1:05,5", true, 65.5},
        {"time", kJCTextEditFormatTimeHMS, "-0:30", true, -30},
        {"time", kJCTextEditFormatTimeHMS, "0:01:05s", false, 0},
        {"time", kJCTextEditFormatTimeHMS, "1:2:3:4", false, 0},
        {"time", kJCTextEditFormatTimeHMS, "", false, 0},
        {"positive time", kJCTextEditFormatTimeHMSPositive, "-3", true, 0},
        {"positive time", kJCTextEditFormatTimeHMSPositive, "-0:01:00", true, 0},
        {"positive time", kJCTextEditFormatTimeHMSPositive, "2:30", true, 150},
        {"signed number", kJCTextEditFormatFloat, "-3", true, -3},
        {"signed number", kJCTextEditFormatFloat, "0,25", true, 0.25},
        {"signed number", kJCTextEditFormatFloat, "-0.5e1", true, -5},
        {"signed number", kJCTextEditFormatFloat, "1,000", false, 0},
        {"signed number", kJCTextEditFormatFloat, "0:01:05", false, 0},
        {"signed number", kJCTextEditFormatFloat, "3-", false, 0},
        {"signed number", kJCTextEditFormatFloat, "1.2.3", false, 0},
        {"signed integer", kJCTextEditFormatInteger, "-2,5", true, -2},
        {"signed integer", kJCTextEditFormatInteger, "-7", true, -7},
        {"unsigned number", kJCTextEditFormatFloatPositive, "0,25", true, 0.25},
        {"unsigned number", kJCTextEditFormatFloatPositive, "-3", true, 0},
        {"unsigned number", kJCTextEditFormatFloatPositive, "abc", false, 0},
        {"unsigned integer", kJCTextEditFormatIntegerPositive, "440", true, 440},
        {"unsigned integer", kJCTextEditFormatIntegerPositive, "-440", true, 0},
        {"unsigned integer", kJCTextEditFormatIntegerPositive, "4 40", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " \"" + c.typed + "\"");
        JCTextEditor editor(c.format, 0);
        Type(editor, c.typed);
        EXPECT_EQ(editor.getText(), juce::String(c.typed)) << "every key went in";
        // A marker that no row expects as a result, so a refused read that still wrote to the
        // output would be noticed.
        double value = -99.0;
        EXPECT_EQ(editor.readTypedValue(&value), c.read);
        // On refusal the caller's variable must keep what it held, here -99, which lets a reader
        // hold on to its previous value.
        EXPECT_DOUBLE_EQ(value, c.read ? c.value : -99.0);
        // The two ways of reading must agree on accepted text; they differ only on refused text,
        // where this one yields 0.
        EXPECT_DOUBLE_EQ(editor.getValueLow(), c.value);
    }
}

TEST(JCTextEditor, PrecisionDefaultsToSix) {
    JCTextEditor editor(kJCTextEditFormatFloat, 0);
    EXPECT_EQ(editor.getFloatPrecision(), 6);
    editor.setFloatPrecision(3);
    // 2/3 with three decimals is rounded to 0.667, not cut to 0.666.
    editor.setValueLow(2.0 / 3.0, false);
    EXPECT_EQ(editor.getText(), "0.667");
    // A negative precision restores the default of six instead of being stored, and the next value
    // written shows it: 0.5 becomes "0.500000".
    editor.setFloatPrecision(-2);
    EXPECT_EQ(editor.getFloatPrecision(), 6);
    editor.setValueLow(0.5, false);
    EXPECT_EQ(editor.getText(), "0.500000");
}

// Counts the change messages and ignores which editor sent them, so it should be attached to one
// editor at a time.
class TextChanges : public juce::TextEditor::Listener {
public:
    void textEditorTextChanged(juce::TextEditor&) override { ++changes; }
    int changes = 0;
};

TEST(JCTextEditor, SetValueNotifiesOnlyWhenAsked) {
    JCTextEditor editor(kJCTextEditFormatInteger, 0);
    TextChanges listener;
    editor.addListener(&listener);
    editor.setValueLow(5, false);
    // TextEditor posts its change message instead of calling listeners at once. Without the pump a
    // count of 0 would prove nothing, because an unwanted message could still be waiting.
    PumpMessages(30);
    EXPECT_EQ(listener.changes, 0);
    editor.setValueLow(6, true);
    PumpMessages(30);
    EXPECT_EQ(listener.changes, 1);
    EXPECT_EQ(editor.getText(), "6");
    // The listener is declared after the editor and is destroyed before it, so it is detached
    // while both still exist.
    editor.removeListener(&listener);
}

// The brightest channel of any pixel, and how many pixels are exactly the colour.
std::pair<int, int> Brightest(const juce::Image& image, juce::Colour colour) {
    // Taking the highest of the three channels makes a bright tint of any hue count. The exact
    // count compares whole colours, so blended pixels on the edges of letters are left out of it.
    // An image without pixels gives {0, 0}.
    int brightest = 0;
    int exact = 0;
    for (int y = 0; y < image.getHeight(); ++y) {
        for (int x = 0; x < image.getWidth(); ++x) {
            const juce::Colour p = image.getPixelAt(x, y);
            brightest = std::max({brightest, int(p.getRed()), int(p.getGreen()), int(p.getBlue())});
            if (p == colour) ++exact;
        }
    }
    return {brightest, exact};
}

TEST(JCTextEditor, DisabledTextIsGreyAndTakesItsColourBack) {
    JCTextEditor editor(kJCTextEditFormatText, 0);
    const juce::Colour enabledColour = editor.findColour(juce::TextEditor::textColourId);
    const juce::Colour grey = juce::Colours::grey;
    // The comparisons below rest on this: only if the normal text is brighter than grey can the
    // brightest pixel tell the two states apart.
    ASSERT_GT(enabledColour.getBrightness(), grey.getBrightness());
    // With background and outlines black, whatever is bright in the picture comes from the
    // letters.
    for (auto id : {juce::TextEditor::backgroundColourId, juce::TextEditor::outlineColourId,
                    juce::TextEditor::focusedOutlineColourId}) {
        editor.setColour(id, juce::Colours::black);
    }
    // Large, wide letters have strokes thick enough to contain pixels of the pure text colour,
    // which the exact counts need.
    editor.setFont(juce::Font(24.0f));
    editor.setBounds(0, 0, 140, 34);
    editor.setText("WWW MMM", false);
    // A colour given after construction is not the one the field returns to.
    editor.applyColourToAllText(juce::Colour(255, 255, 0));

    editor.setEnabled(false);
    EXPECT_EQ(editor.findColour(juce::TextEditor::textColourId), grey);
    const juce::Image disabled = Snapshot(editor);
    SaveScreenshot(disabled, "text-editor-disabled");
    const auto [disabledBrightest, greyPixels] = Brightest(disabled, grey);
    // Grey has equal channels, so its red value stands for all three. A letter still drawn in the
    // yellow given above would push the maximum to 255.
    EXPECT_EQ(disabledBrightest, grey.getRed()) << "the existing text took the grey";
    EXPECT_GT(greyPixels, 20);

    editor.setEnabled(true);
    // The field returns to the colour it had when it was built, not to the yellow applied later.
    EXPECT_EQ(editor.findColour(juce::TextEditor::textColourId), enabledColour);
    // The colour id alone would not show that the existing letters were recoloured, so the picture
    // is taken again and searched for the restored colour.
    const auto [brightest, enabledPixels] = Brightest(Snapshot(editor), enabledColour);
    EXPECT_GT(brightest, grey.getRed());
    EXPECT_GT(enabledPixels, 20);
}

// The tree has one editor at each depth: direct in the panel, inBox one level down and deep two
// levels down.
TEST(JCTextEditor, ChildrenFloatPrecisionAtAnyDepth) {
    juce::Component panel;
    juce::Component box;
    juce::Component inner;
    JCTextEditor direct(kJCTextEditFormatFloat, 0);
    JCTextEditor inBox(kJCTextEditFormatFloat, 0);
    JCTextEditor deep(kJCTextEditFormatFloat, 0);
    panel.addChildComponent(direct);
    panel.addChildComponent(box);
    box.addChildComponent(inBox);
    box.addChildComponent(inner);
    inner.addChildComponent(deep);
    // Starting from 2 keeps an untouched editor distinct from both the 4 set next and the default
    // 6.
    for (JCTextEditor* e : {&direct, &inBox, &deep}) e->setFloatPrecision(2);

    // With false, only editors that are immediate children change; the box is not entered, so the
    // other two stay at 2.
    JCTextEditor::setChildrenFloatPrecision(&panel, 4, false);
    EXPECT_EQ(direct.getFloatPrecision(), 4);
    EXPECT_EQ(inBox.getFloatPrecision(), 2);
    EXPECT_EQ(deep.getFloatPrecision(), 2);

    // With true the whole tree is walked, and -1 brings back the default just as it does on a
    // single editor.
    JCTextEditor::setChildrenFloatPrecision(&panel, -1, true);
    EXPECT_EQ(direct.getFloatPrecision(), 6);
    EXPECT_EQ(inBox.getFloatPrecision(), 6);
    EXPECT_EQ(deep.getFloatPrecision(), 6);
    // A null parent is accepted. There is nothing to compare, so the call only has to return.
    JCTextEditor::setChildrenFloatPrecision(nullptr, 3, true);
}

// Counts how often the box reports a change, so that both missing and surplus notifications show.
class ComboChanges : public juce::ComboBox::Listener {
public:
    void comboBoxChanged(juce::ComboBox*) override { ++changes; }
    int changes = 0;
};

TEST(JCComboBox, ItemListsStopAtTheFirstEmptyText) {
    const struct {
        const char* what;
        int firstId;
        std::vector<juce::String> texts;  // the eight arguments
        std::vector<std::pair<int, juce::String>> items;
        // The id that follows the last item added: firstId plus the number of items, so 10 + 2 =
        // 12, and firstId itself when the first text is empty.
        int next;
    } cases[] = {
        {"stops at the empty text",
         10,
         {"A", "B", "", "C", "", "", "", ""},
         {{10, "A"}, {11, "B"}},
         12},
        {"all eight",
         1,
         {"1", "2", "3", "4", "5", "6", "7", "8"},
         {{1, "1"}, {2, "2"}, {3, "3"}, {4, "4"}, {5, "5"}, {6, "6"}, {7, "7"}, {8, "8"}},
         9},
        {"none", 5, {"", "X", "", "", "", "", "", ""}, {}, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        JCComboBox box;
        // A selected item from before the list is set makes the clearing visible: the item, its
        // selection and its text all have to go, without a notification.
        box.addItem("old", 99);
        box.setSelectedId(99, juce::dontSendNotification);
        ComboChanges listener;
        box.addListener(&listener);
        const auto& t = c.texts;
        box.setItemList(c.firstId, t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7]);
        // The count is asserted, not just expected, because the loop below uses the box's index on
        // the expected items and would run past their end if the box held more.
        ASSERT_EQ(box.getNumItems(), static_cast<int>(c.items.size()));
        // The kept texts are the items', the old one gone.
        ASSERT_EQ(box.getItemTexts().size(), box.getNumItems());
        for (int i = 0; i < box.getNumItems(); ++i) {
            EXPECT_EQ(box.getItemId(i), c.items[static_cast<size_t>(i)].first);
            EXPECT_EQ(box.getItemText(i), c.items[static_cast<size_t>(i)].second);
            EXPECT_EQ(box.getItemTexts()[i], box.getItemText(i));
        }
        EXPECT_EQ(box.getNextItemID(), c.next);
        // A notification sent later would still be on its way, so the messages are pumped before
        // zero is accepted.
        PumpMessages(20);
        EXPECT_EQ(listener.changes, 0) << "cleared without notification";
        box.removeListener(&listener);
        EXPECT_EQ(box.getSelectedTextIndex(), -1) << "the old selection went with its item";
        // Going from the last item to the first means that each step really changes the selection,
        // and the index has to follow it.
        for (int i = box.getNumItems() - 1; i >= 0; --i) {
            box.setSelectedItemIndex(i, juce::dontSendNotification);
            EXPECT_EQ(box.getSelectedTextIndex(), i);
        }
        // addItem puts an entry into the box but not into the kept texts, so selecting it gives -1
        // even though the box has a selection.
        box.addItem("added", 100);
        box.setSelectedId(100, juce::dontSendNotification);
        EXPECT_EQ(box.getSelectedTextIndex(), -1) << "an item added otherwise is none of the texts";
    }
}

TEST(JCComboBox, SelectedItemTextNotifiesLater) {
    JCComboBox box;
    // "Linear" appears twice, with ids 1 and 3, so that the search below has to choose between
    // them.
    box.setItemList(1, "Linear", "Log", "Linear");
    ComboChanges listener;
    box.addListener(&listener);
    // A text that is not in the list returns false, leaves nothing selected (id 0) and sends no
    // notification, not even a late one.
    EXPECT_FALSE(box.setSelectedItemText("Cubic"));
    EXPECT_EQ(box.getSelectedId(), 0);
    PumpMessages(20);
    EXPECT_EQ(listener.changes, 0);

    // The selection changes before the call returns, but the listener hears of it only once
    // messages run, so the count is checked on both sides of the pump.
    EXPECT_TRUE(box.setSelectedItemText("Log"));
    EXPECT_EQ(box.getSelectedId(), 2);
    EXPECT_EQ(listener.changes, 0) << "asynchronous";
    PumpMessages(30);
    EXPECT_EQ(listener.changes, 1);

    EXPECT_TRUE(box.setSelectedItemText("Linear"));
    EXPECT_EQ(box.getSelectedId(), 1) << "the first item with the text";
    EXPECT_FALSE(box.setSelectedItemText("linear")) << "texts compare exactly";
    EXPECT_EQ(box.getSelectedId(), 1);
    PumpMessages(30);
    // Two in total, one for "Log" and one for "Linear"; the refused "linear" adds none.
    EXPECT_EQ(listener.changes, 2);
    box.removeListener(&listener);
}

// The search goes through items in menu order and enters a submenu when it reaches it. Id 2 is
// present twice, and "Second two" inside Sub wins over the top-level "Two" because Sub comes
// earlier.
TEST(JCPopupMenu, FindsItemsByIdInsideSubMenus) {
    // The menus are built from the innermost outwards, since addSubMenu takes its own copy and
    // items added to the original afterwards would not appear in it.
    juce::PopupMenu deeper;
    deeper.addItem(40, "Deep");
    juce::PopupMenu sub;
    sub.addItem(30, "Thirty");
    sub.addSubMenu("Deeper", deeper);
    sub.addItem(2, "Second two");
    JCPopupMenu menu;
    menu.addItem(1, "One");
    menu.addSeparator();
    menu.addSubMenu("Sub", sub);
    menu.addItem(2, "Two");

    const struct {
        int id;
        const char* text;  // null: not found
    } cases[] = {
        {1, "One"}, {30, "Thirty"}, {40, "Deep"}, {2, "Second two"}, {99, nullptr}, {-1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const juce::PopupMenu::Item* item = menu.findItemByID(c.id);
        if (c.text == nullptr) {
            EXPECT_EQ(item, nullptr);
        } else {
            // Asserted so that the test stops here instead of reading through a null pointer
            // below.
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->text, c.text);
            EXPECT_EQ(item->itemID, c.id);
        }
    }
}

// The item takes the command's number as its id, which is what lets findItemByID locate it
// afterwards. The two commands are added with opposite flags, so an item that ignored them and
// kept fixed states would fail on one of the two.
TEST(JCPopupMenuTest, CommandItemsCarryTheCommandsIdAndMenuText) {
    const WKCommandInfo sync(8266, nullptr, "Synchronized Panels", nullptr, nullptr, nullptr,
                             nullptr);
    const WKCommandInfo split(8259, nullptr, "Split Automatically", nullptr, nullptr, nullptr,
                              nullptr);
    JCPopupMenu menu;
    menu.addWKCommandItem(sync, true, true);
    menu.addWKCommandItem(split, false, false);

    const juce::PopupMenu::Item* first = menu.findItemByID(8266);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text, "Synchronized Panels");
    EXPECT_TRUE(first->isEnabled);
    EXPECT_TRUE(first->isTicked);
    const juce::PopupMenu::Item* second = menu.findItemByID(8259);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->text, "Split Automatically");
    EXPECT_FALSE(second->isEnabled);
    EXPECT_FALSE(second->isTicked);
}

}  // namespace
