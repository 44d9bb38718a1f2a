// The find dialog: the classes it offers for a base class, its panel's controls and the criteria
// it remembers between openings, driven through the scripted responder, and one real run ended
// by Escape.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "ScriptedResponder.h"
#include "app/CAppLookAndFeel.h"
#include "objects/plugin/ZKClass.h"
#include "objects/shapes/ZKObjectMarker.h"
#include "objects/shapes/ZKObjectShape.h"
#include "objects/shapes/ZKObjectSymbol.h"
#include "objects/shapes/ZKObjectSymbolAlias.h"
#include "views/dialogs/CBPanelFindSymbols.h"
#include "widgets/conversions/JCConversions.h"

namespace {

// The fixture sets the look and feel and nothing else. Criteria that the dialog remembers are not
// reset here, so a test that depends on them has to leave them behind itself with an earlier
// opening.
class FindDialog : public ::testing::Test {
protected:
    void SetUp() override {
        juce::LookAndFeel::setDefaultLookAndFeel(&CAppLookAndFeelGetDefault());
    }
    // JUCE goes back to its built-in look and feel on null, so later tests do not draw with the
    // application's one by accident.
    void TearDown() override { juce::LookAndFeel::setDefaultLookAndFeel(nullptr); }
};

constexpr ZKClassID kSymbolID = ZKObjectSymbol::_ClassID();
constexpr ZKClassID kMarkerID = ZKObjectMarker::_ClassID();
constexpr ZKClassID kShapeID = ZKObjectShape::_ClassID();
// Made from its string because no header of that class is included here. The tests below find it
// under the user name "Vectorial Symbol".
constexpr ZKClassID kVectID = ZKClassIDMake("_syVect");

using Drive = ScriptedResponder::Drive;

// The cast to a reference throws std::bad_cast when the dialog holds some other content, so a
// drive stops there instead of working on the wrong component.
CBPanelFindSymbols& PanelOf(juce::Component& content) {
    return dynamic_cast<CBPanelFindSymbols&>(content);
}

// A text's place in the vector is its item index in the box; SetAll relies on that to turn a found
// name into a selection.
std::vector<std::string> ItemTexts(const juce::ComboBox& box) {
    std::vector<std::string> texts;
    for (int i = 0; i < box.getNumItems(); ++i) texts.push_back(box.getItemText(i).toStdString());
    return texts;
}

// Keeps the order of the array, so comparing the result with a list checks the sorting as well as
// the contents.
std::vector<std::string> UserNames(const ZKClassArray& classes) {
    std::vector<std::string> names;
    for (const ZKClass* cls : classes) names.push_back(cls->UserName().c_str());
    return names;
}

// Clicks the toggle when its state is not the one wanted, as the mouse would.
void SetToggle(juce::ToggleButton& toggle, bool on) {
    if (toggle.getToggleState() != on) {
        // The click goes through the parent and the button's text, so the toggle must already sit
        // in a component.
        EXPECT_TRUE(ClickButtonNamed(*toggle.getParentComponent(), toggle.getButtonText()));
    }
    // Checked whether or not a click was made: a click that had no effect, as on a disabled
    // toggle, shows up here rather than in a later step.
    EXPECT_EQ(toggle.getToggleState(), on);
}

// Types the text into the field as the keyboard does: character by character.
void Type(JCTextEditor& field, const juce::String& text) {
    for (juce::juce_wchar c : text) field.insertTextAtCaret(juce::String::charToString(c));
    // JUCE editors report a change of text by a posted message. Without this pump the caller could
    // read the state of the Find button from before the typing.
    PumpMessages(10);
}

void SelectIndex(juce::ComboBox& box, int index) {
    // The synchronous notification runs the box's change handling before this returns, so the next
    // step of a drive sees its effect.
    box.setSelectedItemIndex(index, juce::sendNotificationSync);
}

// A drive that sets every control to the criteria's values (the class by its user name, when
// there is one), then ends with the button.
Drive SetAll(const ZKSearchObjectsParam& criteria, const char* button) {
    // The criteria are copied into the drive because it runs later, when the dialog opens. The
    // button is kept as a bare pointer, so it has to outlive the drive; the callers pass string
    // literals.
    return [criteria, button](juce::Component& content) {
        CBPanelFindSymbols& panel = PanelOf(content);
        // The enum value serves as the item index, so the items have to stand in the order of the
        // enum: kModeAdd is expected at index 1 in the edge cases below.
        SelectIndex(panel.ModeBox(), static_cast<int>(criteria.mode));
        // Criteria without a class, such as byMode below, leave the box as the dialog opened it.
        if (const ZKClass* cls = ZKClassOfID(criteria.classID)) {
            const std::vector<std::string> texts = ItemTexts(panel.ClassBox());
            const auto at = std::find(texts.begin(), texts.end(), cls->UserName().c_str());
            EXPECT_NE(at, texts.end()) << cls->UserName().c_str();
            SelectIndex(panel.ClassBox(), static_cast<int>(at - texts.begin()));
        }
        SetToggle(panel.TypeToggle(), criteria.byType);
        // Switched on first whatever the criteria say, because the compare box, the name field and
        // the case toggle are disabled while it is off. The wanted state is set last: for byMode
        // the toggle goes on, the three controls are filled, then it goes off.
        SetToggle(panel.NameToggle(), true);
        SelectIndex(panel.CompareBox(), static_cast<int>(criteria.compare));
        panel.NameField().selectAll();
        // Removes a name remembered from an earlier opening, which would otherwise be joined to
        // the typed one. The true asks for the change message too.
        panel.NameField().setText({}, true);
        Type(panel.NameField(), ZK2JCString(criteria.text));
        SetToggle(panel.CaseToggle(), criteria.caseSensitive);
        SetToggle(panel.NameToggle(), criteria.byName);
        EXPECT_TRUE(ClickButtonNamed(content, button));
        // Read after the click, since the button is what sets the result; before that it is -1.
        return panel.Result();
    };
}

TEST_F(FindDialog, OverSymbolsTheAliasAndTheBaseLeaveAndTheRestIsSortedByUserName) {
    ZKClassArray all;
    ZKClass::GetClassCollection(&all, ZKObjectSymbol::_Class(), 0);
    // Guards the subtraction below: the size is unsigned, so with fewer than two classes, size
    // minus 2 would wrap to a huge number.
    ASSERT_GT(all.size(), 2u);
    ASSERT_TRUE(all.FindClass(ZKObjectSymbolAlias::_Class(), nullptr));
    ASSERT_TRUE(all.FindClass(ZKObjectSymbol::_Class(), nullptr));

    ZKClassArray offered;
    CBGetFindSymbolsClasses(kSymbolID, &offered);
    // Together with the two absences and the two names below, this fixes the whole collection at
    // four classes: the alias, the base and the two offered.
    EXPECT_EQ(offered.size(), all.size() - 2);
    EXPECT_FALSE(offered.FindClass(ZKObjectSymbolAlias::_Class(), nullptr));
    EXPECT_FALSE(offered.FindClass(ZKObjectSymbol::_Class(), nullptr));
    EXPECT_EQ(UserNames(offered), (std::vector<std::string>{"Symbols Group", "Vectorial Symbol"}));

    // The library's base: the symbol class stays, being a subclass there.
    CBGetFindSymbolsClasses(kShapeID, &offered);
    // The array still held the two names of the call before, so the exact list also shows that the
    // call replaces the contents instead of adding to them. The alias is missing over this base as
    // well.
    EXPECT_EQ(UserNames(offered),
              (std::vector<std::string>{"Marker", "Symbol", "Symbols Group", "Vectorial Symbol"}));

    // The dialog shows them in that order.
    ScriptedResponder responder;
    std::vector<std::string> shown;
    // The drive runs inside DoBDialogFindSymbols, so the vector it fills by reference must outlive
    // that call.
    responder.AnswerDialog([&shown](juce::Component& content) {
        shown = ItemTexts(PanelOf(content).ClassBox());
        EXPECT_TRUE(ClickButtonNamed(content, "Cancel"));
        return PanelOf(content).Result();
    });
    ZKSearchObjectsParam param;
    EXPECT_FALSE(DoBDialogFindSymbols(kSymbolID, &param, nullptr));
    EXPECT_EQ(responder.Last().title, "Find");
    EXPECT_EQ(shown, (std::vector<std::string>{"Symbols Group", "Vectorial Symbol"}));
}

TEST_F(FindDialog, NoClassToOfferOpensNoDialog) {
    ScriptedResponder responder;  // no answer: any question fails the test
    // Two ways to have nothing to offer: the null ID, and an ID that the test counts on no class
    // having.
    for (ZKClassID base : {kZKNullClassID, ZKClassIDMake("nonesch")}) {
        ZKSearchObjectsParam param;
        // Set beforehand so that a write to the caller's criteria would be noticed even though the
        // call returns false.
        param.text = ZKString("kept");
        param.mode = ZKSearchObjectsParam::kModeWithin;
        EXPECT_FALSE(DoBDialogFindSymbols(base, &param, nullptr));
        EXPECT_EQ(std::string(param.text.c_str()), "kept");
        EXPECT_EQ(param.mode, ZKSearchObjectsParam::kModeWithin);
    }
    EXPECT_TRUE(responder.Questions().empty());
}

// The cases of the dialog's edges: each row may first run the dialog once (prepare) to leave
// criteria behind, then opens it over its base class and drives it.
struct EdgeCase {
    const char* what;
    Drive prepare;  // null: no earlier run
    // Read only when there is a prepare drive; the rows without one put the null ID here.
    ZKClassID prepareBase;
    ZKClassID base;
    Drive drive;
    bool confirmed;
    // Runs after the dialog has returned, on the caller's criteria, for confirmed and cancelled
    // rows alike.
    std::function<void(const ZKSearchObjectsParam& param)> check;
};

TEST_F(FindDialog, EdgeCases) {
    ZKSearchObjectsParam byMode;
    byMode.mode = ZKSearchObjectsParam::kModeAdd;
    byMode.byName = false;
    ZKSearchObjectsParam vectorial;
    vectorial.classID = kVectID;
    vectorial.byName = false;

    // The rows share what the dialog remembers, so each one starts from the criteria left by the
    // row before it. That is why the drives set the toggles they depend on instead of assuming a
    // first opening.
    const EdgeCase cases[] = {
        {"markers are offered alone: a single class is not reduced", nullptr, kZKNullClassID,
         kMarkerID,
         [](juce::Component& content) {
             CBPanelFindSymbols& panel = PanelOf(content);
             EXPECT_EQ(ItemTexts(panel.ClassBox()), std::vector<std::string>{"Marker"});
             SetToggle(panel.TypeToggle(), true);
             // With the name off, the class is the one criterion left, and it must be enough to
             // enable Find.
             SetToggle(panel.NameToggle(), false);
             EXPECT_TRUE(panel.ClassBox().isEnabled());
             EXPECT_TRUE(panel.FindButton().isEnabled());
             EXPECT_TRUE(ClickButtonNamed(content, "Find"));
             return panel.Result();
         },
         true,
         [](const ZKSearchObjectsParam& param) {
             EXPECT_EQ(param.classID, kMarkerID);
             EXPECT_TRUE(param.byType);
             EXPECT_FALSE(param.byName);
         }},
        {"type off, name on and no name: Find is off until one character is typed", nullptr,
         kZKNullClassID, kSymbolID,
         [](juce::Component& content) {
             CBPanelFindSymbols& panel = PanelOf(content);
             SetToggle(panel.TypeToggle(), false);
             SetToggle(panel.NameToggle(), true);
             // A name left by an earlier opening would enable Find and hide the case under test.
             panel.NameField().setText({}, true);
             PumpMessages(10);
             EXPECT_FALSE(panel.ClassBox().isEnabled());
             EXPECT_TRUE(panel.NameField().isEnabled());
             EXPECT_FALSE(panel.FindButton().isEnabled());
             // A click on the disabled button does nothing.
             EXPECT_TRUE(ClickButtonNamed(content, "Find"));
             // ClickButtonNamed returned true although the button is disabled, so its return value
             // does not prove that the click acted. The result still being -1 does.
             EXPECT_EQ(panel.Result(), -1);
             Type(panel.NameField(), "a");
             EXPECT_TRUE(panel.FindButton().isEnabled());
             EXPECT_TRUE(ClickButtonNamed(content, "Find"));
             return panel.Result();
         },
         true,
         [](const ZKSearchObjectsParam& param) {
             EXPECT_FALSE(param.byType);
             EXPECT_TRUE(param.byName);
             EXPECT_EQ(std::string(param.text.c_str()), "a");
         }},
        {"cancel after a mode change: the caller's criteria stay, the mode is shown next time",
         SetAll(byMode, "Cancel"), kSymbolID, kSymbolID,
         [](juce::Component& content) {
             CBPanelFindSymbols& panel = PanelOf(content);
             // The earlier run ended with Cancel, yet its mode comes back. Cancel keeps the values
             // from the caller, not from the dialog's own memory.
             EXPECT_EQ(panel.ModeBox().getSelectedItemIndex(), 1);
             EXPECT_EQ(panel.ModeBox().getText(), "Append Result To Existing Selection");
             EXPECT_TRUE(ClickButtonNamed(content, "Cancel"));
             return panel.Result();
         },
         false,
         [](const ZKSearchObjectsParam& param) {
             // The caller's own values, not the dialog's.
             EXPECT_EQ(param.mode, ZKSearchObjectsParam::kModeWithin);
             EXPECT_EQ(std::string(param.text.c_str()), "caller's");
         }},
        {"a remembered class the new base does not offer becomes its first class",
         SetAll(vectorial, "Find"), kSymbolID, kMarkerID,
         [](juce::Component& content) {
             CBPanelFindSymbols& panel = PanelOf(content);
             EXPECT_EQ(panel.ClassBox().getText(), "Marker");
             // Read before a control is touched: the replacement is already in the panel's
             // criteria, not just in the text of the box.
             EXPECT_EQ(panel.Param().classID, kMarkerID);
             EXPECT_TRUE(ClickButtonNamed(content, "Find"));
             return panel.Result();
         },
         true, [](const ZKSearchObjectsParam& param) { EXPECT_EQ(param.classID, kMarkerID); }},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedResponder responder;
        if (c.prepare) {
            // Queued ahead of the row's own drive, because the first dialog to open takes the
            // first answer.
            responder.AnswerDialog(c.prepare);
            ZKSearchObjectsParam ignored;
            // The result is ignored, since a row may prepare with either Find or Cancel.
            DoBDialogFindSymbols(c.prepareBase, &ignored, nullptr);
        }
        responder.AnswerDialog(c.drive);
        ZKSearchObjectsParam param;
        param.mode = ZKSearchObjectsParam::kModeWithin;
        param.text = ZKString("caller's");
        EXPECT_EQ(DoBDialogFindSymbols(c.base, &param, nullptr), c.confirmed);
        c.check(param);
        // Shows that the dialog really opened. In the cancelled row, a call that returned false
        // without opening would otherwise pass.
        EXPECT_EQ(responder.AnswersLeft(), 0u);
    }
}

TEST_F(FindDialog, FindHandsOverEverySevenCriteriaAndTheNextOpeningShowsThem) {
    ZKSearchObjectsParam wanted;
    wanted.mode = ZKSearchObjectsParam::kModeWithin;
    wanted.byType = true;
    wanted.classID = kVectID;
    wanted.byName = true;
    wanted.compare = ZKSearchObjectsParam::kCompareContains;
    // Kernel text is Mac Roman: "é" crosses in both directions.
    wanted.text = JC2ZKString(juce::String::fromUTF8("Ré 3"));
    // Four characters that take five bytes in UTF-8, where "é" needs two. A length of 4 proves the
    // conversion to one byte per character before the dialog is involved.
    ASSERT_EQ(wanted.text.Length(), 4u);
    wanted.caseSensitive = false;

    ScriptedResponder responder;
    ZKSearchObjectsParam param;
    responder.AnswerDialog(SetAll(wanted, "Find"));
    ASSERT_TRUE(DoBDialogFindSymbols(kSymbolID, &param, nullptr));
    EXPECT_EQ(param.mode, wanted.mode);
    EXPECT_EQ(param.byType, wanted.byType);
    EXPECT_EQ(param.classID, wanted.classID);
    EXPECT_EQ(param.byName, wanted.byName);
    EXPECT_EQ(param.compare, wanted.compare);
    // Both sides are compared as kernel bytes, so "é" has to survive the way into the field and
    // back out.
    EXPECT_EQ(std::string(param.text.c_str()), std::string(wanted.text.c_str()));
    EXPECT_EQ(param.caseSensitive, wanted.caseSensitive);

    std::string screenshot;
    responder.AnswerDialog([&screenshot](juce::Component& content) {
        CBPanelFindSymbols& panel = PanelOf(content);
        // Taken before the toggles below change, so the picture shows the remembered criteria.
        screenshot = SaveScreenshot(Snapshot(panel), "dialog_find_symbols");
        EXPECT_EQ(panel.ModeBox().getText(), "Find In Existing Selection");
        EXPECT_TRUE(panel.TypeToggle().getToggleState());
        EXPECT_EQ(panel.ClassBox().getText(), "Vectorial Symbol");
        EXPECT_TRUE(panel.NameToggle().getToggleState());
        EXPECT_EQ(panel.CompareBox().getText(), "Contains");
        EXPECT_EQ(panel.NameField().getText(), juce::String::fromUTF8("Ré 3"));
        EXPECT_FALSE(panel.CaseToggle().getToggleState());
        // Name off: its three controls go grey; the class alone still searches.
        SetToggle(panel.NameToggle(), false);
        EXPECT_FALSE(panel.CompareBox().isEnabled());
        EXPECT_FALSE(panel.NameField().isEnabled());
        EXPECT_FALSE(panel.CaseToggle().isEnabled());
        EXPECT_TRUE(panel.FindButton().isEnabled());
        // Neither criterion: nothing to search.
        SetToggle(panel.TypeToggle(), false);
        EXPECT_FALSE(panel.ClassBox().isEnabled());
        EXPECT_FALSE(panel.FindButton().isEnabled());
        EXPECT_TRUE(ClickButtonNamed(content, "Cancel"));
        return panel.Result();
    });
    ZKSearchObjectsParam untouched;
    EXPECT_FALSE(DoBDialogFindSymbols(kSymbolID, &untouched, nullptr));
    // The dialog held the vectorial class while it was open; after Cancel the caller's fresh
    // criteria still have none.
    EXPECT_EQ(untouched.classID, kZKNullClassID);
    EXPECT_FALSE(screenshot.empty());
}

TEST_F(FindDialog, ARealRunEndsWithEscapeAndReturnsNothing) {
    std::string screenshot;
    // Arranged before the call, because DoBDialogFindSymbols does not return until the dialog has
    // ended. No responder exists here, so the dialog really runs.
    PostKeyToModal(juce::KeyPress(juce::KeyPress::escapeKey), 5000,
                   [&screenshot](juce::Component& dialog) {
                       screenshot = SaveScreenshot(Snapshot(dialog), "dialog_run_find_symbols");
                   });
    ZKSearchObjectsParam param;
    param.text = ZKString("kept");
    EXPECT_FALSE(DoBDialogFindSymbols(kShapeID, &param, nullptr));
    EXPECT_EQ(std::string(param.text.c_str()), "kept");
    // Filled by the callback, so it proves that a dialog was there when the key came.
    EXPECT_FALSE(screenshot.empty());
}

// The name field of the find dialog that the window shows.
juce::Component* NameFieldIn(juce::Component& dialog) {
    // Gives null for a modal component that is not a dialog window or does not hold this panel, so
    // the search can be tried on whatever is modal.
    auto* window = dynamic_cast<juce::DialogWindow*>(&dialog);
    auto* panel = window != nullptr
                      ? dynamic_cast<CBPanelFindSymbols*>(window->getContentComponent())
                      : nullptr;
    return panel != nullptr ? &panel->NameField() : nullptr;
}

// The cases whose keys go to the field that holds the display's keyboard: alone on the display,
// where another program's window would take it.
class FindDialogSerial : public FindDialog {};

// A click in the name field gives it the keyboard, as a person's click does: Escape pressed
// there still cancels the dialog, and Return takes "Find" with the name typed.
TEST_F(FindDialogSerial, EscapeAndReturnReachTheDialogFromTheNameField) {
    {
        // The search by name chosen at an opening before, which the next one shows.
        ScriptedResponder responder;
        // The name field is disabled while the name toggle is off and could not take the keyboard.
        // The responder lives in its own block so that it is gone before the real dialogs below.
        responder.AnswerDialog([](juce::Component& content) {
            SetToggle(PanelOf(content).NameToggle(), true);
            EXPECT_TRUE(ClickButtonNamed(content, "Cancel"));
            return PanelOf(content).Result();
        });
        // Run for what the dialog remembers; with Cancel there is nothing to hand over, so no
        // criteria are passed.
        EXPECT_FALSE(DoBDialogFindSymbols(kShapeID, nullptr, nullptr));
    }
    std::string screenshot;
    bool held = false;
    std::vector<juce::KeyPress> typed = KeysTyping("Gong");
    typed.push_back(juce::KeyPress(juce::KeyPress::escapeKey));
    PostKeysToModalComponent(
        NameFieldIn, typed, [&](juce::Component& dialog, juce::Component& field) {
            // Noted while the dialog is open, because the focus is gone once it closes. The false
            // asks about the field itself, not its children.
            held = field.hasKeyboardFocus(false);
            screenshot = SaveScreenshot(Snapshot(dialog), "dialog_find_escape_from_field");
        });
    ZKSearchObjectsParam param;
    param.text = ZKString("kept");
    EXPECT_FALSE(DoBDialogFindSymbols(kShapeID, &param, nullptr));
    EXPECT_TRUE(held) << "the field held the keyboard when Escape came";
    EXPECT_EQ(std::string(param.text.c_str()), "kept");
    EXPECT_FALSE(screenshot.empty());

    // Select-all comes first so that "Bell" replaces whatever name the field opens with, such as
    // the "Gong" typed before Escape. The exact comparison at the end would fail on a joined name.
    std::vector<juce::KeyPress> keys{juce::KeyPress('a', juce::ModifierKeys::commandModifier, 0)};
    for (const juce::KeyPress& key : KeysTyping("Bell")) keys.push_back(key);
    keys.push_back(juce::KeyPress(juce::KeyPress::returnKey));
    PostKeysToModalComponent(NameFieldIn, keys);
    EXPECT_TRUE(DoBDialogFindSymbols(kShapeID, &param, nullptr));
    EXPECT_TRUE(param.byName);
    EXPECT_EQ(std::string(param.text.c_str()), "Bell");
}

}  // namespace
