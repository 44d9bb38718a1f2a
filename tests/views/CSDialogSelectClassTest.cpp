// The class choosers, the symbol setups and the zoom dialog: panels driven through their callbacks,
// the dialogs through the scripted responder, one real run each ended by Escape.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "ScriptedResponder.h"
#include "app/CAppLookAndFeel.h"
#include "engine/prefs/WKDocPrefs.h"
#include "objects/folders/ZKObjectAlgo.h"
#include "objects/layers/ZKObjectLayerBack.h"
#include "objects/plugin/ZKClass.h"
#include "views/dialogs/CBSymbolChoices.h"
#include "views/dialogs/CSDialogSelectClass.h"
#include "views/dialogs/CSPanelZoomEdit.h"

namespace {

// The application's looks, as the dialogs appear in it.
class AppLooks : public ::testing::Test {
protected:
    // The default look is shared by the whole process, so it is set for each test and given back
    // afterwards. Passing null in TearDown makes JUCE return to its own default, and later tests
    // do not inherit this one.
    void SetUp() override {
        juce::LookAndFeel::setDefaultLookAndFeel(&CAppLookAndFeelGetDefault());
    }
    void TearDown() override { juce::LookAndFeel::setDefaultLookAndFeel(nullptr); }
};
using ClassChooser = AppLooks;
using ZoomValues = AppLooks;
using SymbolSetups = AppLooks;

// The first two are classes of the back layer kind, the third is an algorithm. The tests rely on
// that split: kCounter also serves as an ID that the list of layers does not contain.
constexpr ZKClassID kSpec = ZKClassIDMake("stdSpec");
constexpr ZKClassID kBare = ZKClassIDMake("tstBare");
constexpr ZKClassID kCounter = ZKClassIDMake("tstCnt");

// A drive that picks the item of the class box, then clicks the button.
ScriptedResponder::Drive Pick(int index, const char* button) {
    // The values are captured by copy because the drive runs later, when Pick has long returned.
    // The button text is kept as a pointer only, so pass a literal.
    return [index, button](juce::Component& content) {
        auto& panel = dynamic_cast<CSPanelSelectClass&>(content);
        // A negative index leaves the box at the class the dialog proposed. The synchronous
        // notification lets the panel hear the new choice before the button is clicked.
        if (index >= 0) panel.ClassBox().setSelectedItemIndex(index, juce::sendNotificationSync);
        EXPECT_TRUE(ClickButtonNamed(content, button));
        return panel.Result();
    };
}

TEST_F(ClassChooser, OffersOnlyThePluginClassesOfTheKindSortedByUserName) {
    ZKClassArray backs;
    CSGetPluginClassesOfKind(ZKObjectLayerBack::_Class(), &backs);
    // The size is asserted, not just expected, because the lines below index into the array.
    ASSERT_EQ(backs.size(), 2u);
    EXPECT_EQ(backs[0]->ClassID(), kBare);  // "Bare Layer" before "Spectrogram"
    EXPECT_EQ(backs[1]->ClassID(), kSpec);
    ZKClassArray algorithms;
    CSGetPluginClassesOfKind(ZKObjectAlgo::_Class(), &algorithms);
    ASSERT_EQ(algorithms.size(), 1u);
    EXPECT_EQ(algorithms[0]->ClassID(), kCounter);

    // The list is sorted, so the proposed kSpec is the second item, and the panel must open with
    // index 1 and that class's comment instead of the first item.
    CSPanelSelectClass panel(backs, kSpec);
    panel.setSize(CSPanelSelectClass::kDesignWidth, CSPanelSelectClass::kDesignHeight);
    ASSERT_EQ(panel.ClassBox().getNumItems(), 2);
    EXPECT_EQ(panel.ClassBox().getItemText(0), "Bare Layer");
    EXPECT_EQ(panel.ClassBox().getItemText(1), "Spectrogram");
    EXPECT_EQ(panel.ClassBox().getSelectedItemIndex(), 1);
    EXPECT_EQ(panel.CommentsLabel().getText(), " Shows the sound's spectrum over time.");
    SaveScreenshot(Snapshot(panel), "dialog_new_back_layer");
    // The synchronous notification updates the panel inside this call, so the ID and the comment
    // can be read on the next lines without running the message loop. A class without a comment
    // shows a fixed text.
    panel.ClassBox().setSelectedItemIndex(0, juce::sendNotificationSync);
    EXPECT_EQ(panel.ClassID(), kBare);
    EXPECT_EQ(panel.CommentsLabel().getText(), "No Comment.");
}

TEST_F(ClassChooser, AnUnknownProposalBecomesTheFirstClassAndAnEmptyListOffersNothing) {
    ZKClassArray backs;
    CSGetPluginClassesOfKind(ZKObjectLayerBack::_Class(), &backs);
    // An algorithm's ID proposed to a list of layers matches no item, so the choice falls to the
    // first one, kBare.
    CSPanelSelectClass proposed(backs, kCounter);
    EXPECT_EQ(proposed.ClassID(), kBare);

    const ZKClassArray none;
    CSPanelSelectClass empty(none, kSpec);
    // With no classes the disabled box shows a text in its first item, yet the ID is the null
    // class. Ok stays enabled, so a caller has to be ready for a confirmed null class.
    EXPECT_EQ(empty.ClassID(), kZKNullClassID);
    EXPECT_EQ(empty.ClassBox().getItemText(0), "No Available Class");
    EXPECT_FALSE(empty.ClassBox().isEnabled());
    EXPECT_TRUE(empty.OkButton().isEnabled());
}

TEST_F(ClassChooser, CancelGivesTheNullClassAndTheNextOpeningProposesTheClassLastShown) {
    ScriptedResponder responder;
    // The drive selects Spectrogram and then cancels, so the class last shown differs from the
    // first in the list and the next opening can tell the two apart.
    responder.AnswerDialog(Pick(1, "Cancel"));
    // It starts with a real ID, so the null class found afterwards must have been written by the
    // cancelled dialog.
    ZKClassID chosen = kCounter;
    EXPECT_FALSE(DoSDialogSelectClassLayerBack(&chosen, nullptr));
    EXPECT_EQ(chosen, kZKNullClassID);
    EXPECT_EQ(responder.Last().title, "New Back Layer");

    responder.AnswerDialog([](juce::Component& content) {
        auto& panel = dynamic_cast<CSPanelSelectClass&>(content);
        // The variable passed in holds the null class by now, so this proposal comes from what the
        // last run showed, even though that run was cancelled. Without that memory the first item,
        // Bare Layer, would be selected.
        EXPECT_EQ(panel.ClassBox().getText(), "Spectrogram");
        EXPECT_TRUE(ClickButtonNamed(content, "Ok"));
        return panel.Result();
    });
    EXPECT_TRUE(DoSDialogSelectClassLayerBack(&chosen, nullptr));
    EXPECT_EQ(chosen, kSpec);

    // Nothing is picked, so Ok takes the proposal. The variable still holds a layer class on
    // entry, and the algorithm dialog answers with its own only class.
    responder.AnswerDialog(Pick(-1, "Ok"));
    EXPECT_TRUE(DoSDialogSelectClassAlgorithm(&chosen, nullptr));
    EXPECT_EQ(chosen, kCounter);
    EXPECT_EQ(responder.Last().title, "New Algorithm");
    // Closed by its window: the null class.
    responder.AnswerDialog([](juce::Component&) { return 0; });
    EXPECT_FALSE(DoSDialogSelectClassAlgorithm(&chosen, nullptr));
    EXPECT_EQ(chosen, kZKNullClassID);
}

TEST_F(ClassChooser, TheSpectrogramLayerTakesTheDocumentsAnalysisWindow) {
    WKDocPrefs prefs(nullptr);
    prefs.SetupDefaults();
    prefs.Spectro_WindSizeL2 = 12;
    prefs.Spectro_WindStepL2 = 8;
    // The two preferences are written into the argument text as they stand, 12 and 8. The other
    // layer class takes no arguments and gets an empty text.
    EXPECT_EQ(std::string(CSNewLayerBackArgs(kSpec, prefs).c_str()),
              "-anaWindSizeL2:12, -anaWindStepL2:8");
    EXPECT_TRUE(CSNewLayerBackArgs(kBare, prefs).IsEmpty());
}

TEST_F(ClassChooser, ARealRunEndsWithEscape) {
    for (bool back : {true, false}) {
        std::string screenshot;
        // The key is arranged before the dialog opens, because the call below does not return
        // until the dialog has ended. The callback runs during that call, so it may write to the
        // local screenshot by reference.
        PostKeyToModal(juce::KeyPress(juce::KeyPress::escapeKey), 5000,
                       [&screenshot, back](juce::Component& dialog) {
                           screenshot =
                               SaveScreenshot(Snapshot(dialog), back ? "dialog_run_new_back_layer"
                                                                     : "dialog_run_new_algorithm");
                       });
        ZKClassID chosen = kSpec;
        EXPECT_FALSE(back ? DoSDialogSelectClassLayerBack(&chosen, nullptr)
                          : DoSDialogSelectClassAlgorithm(&chosen, nullptr));
        EXPECT_EQ(chosen, kZKNullClassID);
        // The name is filled in only by the callback, so this shows that a dialog really came up
        // and was pictured before Escape ended it.
        EXPECT_FALSE(screenshot.empty());
    }
}

// Types into the field and confirms with Return, as the keyboard does; the field tells its
// listeners through the message loop.
void Type(JCTextEditor& field, const juce::String& text) {
    // The text is put in whole, not key by key. Return then makes the field report it, and the
    // pumping delivers that report to the panel; without it the rectangle would still be the old
    // one.
    field.setText(text, false);
    field.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    PumpMessages(10);
}

TEST_F(ZoomValues, EachFieldUpdatesTheRectangleAsItsRowSays) {
    struct Case {
        CSPanelZoomEdit::Field field;
        const char* typed;
        ZGRect expected;
    };
    // Start: 1 s to 3 s, 100 Hz to 1000 Hz.
    const ZGRect start{100.0, 2.0, 300.0, 20.0};
    // Moving one end past the other takes the other along: a start of 5 s gives 500 to 500, an end
    // of 0.5 s gives 50 to 50. Duration and interval keep the start and move the end, so 10 s
    // gives 100 + 1000 = 1100 and 500 Hz gives 2 + 10 = 12.
    const Case cases[] = {
        {CSPanelZoomEdit::kTimeStart, "0:00:02", {200.0, 2.0, 300.0, 20.0}},
        {CSPanelZoomEdit::kTimeStart, "0:00:05", {500.0, 2.0, 500.0, 20.0}},
        {CSPanelZoomEdit::kTimeEnd, "0:00:00.5", {50.0, 2.0, 50.0, 20.0}},
        {CSPanelZoomEdit::kTimeEnd, "0:00:04", {100.0, 2.0, 400.0, 20.0}},
        {CSPanelZoomEdit::kDuration, "0:00:10", {100.0, 2.0, 1100.0, 20.0}},
        {CSPanelZoomEdit::kFreqStart, "75", {100.0, 1.5, 300.0, 20.0}},
        {CSPanelZoomEdit::kFreqStart, "2000", {100.0, 40.0, 300.0, 40.0}},
        {CSPanelZoomEdit::kFreqEnd, "50", {100.0, 1.0, 300.0, 1.0}},
        {CSPanelZoomEdit::kInterval, "500", {100.0, 2.0, 300.0, 12.0}},
    };
    for (const Case& c : cases) {
        // Each case gets a new panel, because an accepted value changes the rectangle and would
        // shift the start of the next case.
        CSPanelZoomEdit panel(start);
        Type(panel.FieldAt(c.field), c.typed);
        const ZGRect& r = panel.Rect();
        EXPECT_DOUBLE_EQ(r.x0, c.expected.x0) << c.typed;
        EXPECT_DOUBLE_EQ(r.y0, c.expected.y0) << c.typed;
        EXPECT_DOUBLE_EQ(r.x1, c.expected.x1) << c.typed;
        EXPECT_DOUBLE_EQ(r.y1, c.expected.y1) << c.typed;
    }
    CSPanelZoomEdit panel(start);
    Type(panel.FieldAt(CSPanelZoomEdit::kFreqStart), "75");
    EXPECT_EQ(panel.FieldAt(CSPanelZoomEdit::kFreqStart).getText(), "75");
    // The other rows follow an edit: 1000 - 75 = 925 Hz. The duration is untouched and its value
    // is in seconds, 2.0, not in the 200 units of the rectangle.
    EXPECT_EQ(panel.FieldAt(CSPanelZoomEdit::kInterval).getText(), "925");
    EXPECT_EQ(panel.FieldAt(CSPanelZoomEdit::kDuration).getValueLow(), 2.0);
}

// Keys typed into a field as the keyboard gives them, then Return, each after the one before
// was heard.
void TypeKeys(JCTextEditor& field, const std::string& text) {
    // The field is emptied first, so the keys do not add to the value already shown.
    field.setText({}, false);
    for (const char c : text)
        field.keyPressed(juce::KeyPress(c, {}, static_cast<juce::juce_wchar>(c)));
    field.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    // A failed ASSERT leaves only this function, not the test that called it, so the caller wraps
    // the call in ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(HandlePostedMessages());
}

// What a person types is read as meant: the time fields take "h:m:s", "m:s" and plain seconds, a
// decimal comma is a point, a negative duration gives none; what is no value of the field is
// refused, the rectangle kept and the row shown again, never read as the digits found in it.
TEST_F(ZoomValues, TypedTextsAreReadAsMeantOrRefused) {
    struct Case {
        CSPanelZoomEdit::Field field;
        const char* typed;
        ZGRect expected;
        const char* shown;
    };
    // Start: 1 s to 3 s, 100 Hz to 1000 Hz.
    const ZGRect start{100.0, 2.0, 300.0, 20.0};
    // The three spellings of 65 seconds all end at 100 + 6500 = 6600 and are shown in one form. A
    // refused text gives back both the start rectangle and the old text of the row. A negative
    // duration or interval is not refused but becomes zero, so the end meets the start.
    const Case cases[] = {
        {CSPanelZoomEdit::kDuration, "0:01:05", {100.0, 2.0, 6600.0, 20.0}, "0:01:05.00"},
        {CSPanelZoomEdit::kDuration, "1:05", {100.0, 2.0, 6600.0, 20.0}, "0:01:05.00"},
        {CSPanelZoomEdit::kDuration, "65", {100.0, 2.0, 6600.0, 20.0}, "0:01:05.00"},
        {CSPanelZoomEdit::kDuration, "0,5", {100.0, 2.0, 150.0, 20.0}, "0:00:00.50"},
        {CSPanelZoomEdit::kDuration, "-3", {100.0, 2.0, 100.0, 20.0}, "0:00:00.00"},
        {CSPanelZoomEdit::kDuration, "0:01:05s", start, "0:00:02.00"},
        {CSPanelZoomEdit::kDuration, "abc", start, "0:00:02.00"},
        {CSPanelZoomEdit::kTimeEnd, "0:00:02,5", {100.0, 2.0, 250.0, 20.0}, "0:00:02.50"},
        {CSPanelZoomEdit::kTimeEnd, "00:03", {100.0, 2.0, 300.0, 20.0}, "0:00:03.00"},
        {CSPanelZoomEdit::kTimeEnd, "1:2:3:4", start, "0:00:03.00"},
        {CSPanelZoomEdit::kFreqEnd, "1500", {100.0, 2.0, 300.0, 30.0}, "1500"},
        {CSPanelZoomEdit::kFreqEnd, "1,000", start, "1000"},
        {CSPanelZoomEdit::kFreqEnd, "12 00", start, "1000"},
        {CSPanelZoomEdit::kInterval, "-450", {100.0, 2.0, 300.0, 2.0}, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        CSPanelZoomEdit panel(start);
        JCTextEditor& field = panel.FieldAt(c.field);
        ASSERT_NO_FATAL_FAILURE(TypeKeys(field, c.typed));
        EXPECT_EQ(panel.Rect(), c.expected);
        // The edited row itself is read back, so an accepted value must also appear in the field's
        // own format, such as "0:01:05.00" for "65".
        EXPECT_EQ(field.getText(), c.shown);
    }
}

TEST_F(ZoomValues, NoTypedTextGivesARectangleThatIsNotFiniteOrNegative) {
    const ZGRect start{100.0, 2.0, 300.0, 20.0};
    // Each text goes into every field, also where it makes no sense. 1e400 is beyond the range of
    // a double, and 99999 hours is large but still finite. No exact result is expected, only
    // finite values of zero or more, with each start not above its end.
    for (const char* typed : {"nan", "inf", "-5", "", "99999:00:00", "1e400", "-inf"}) {
        for (int f = 0; f < CSPanelZoomEdit::kFieldCount; ++f) {
            CSPanelZoomEdit panel(start);
            Type(panel.FieldAt(static_cast<CSPanelZoomEdit::Field>(f)), typed);
            const ZGRect& r = panel.Rect();
            for (double v : {r.x0, r.y0, r.x1, r.y1}) {
                EXPECT_TRUE(std::isfinite(v)) << typed << " in field " << f;
                EXPECT_GE(v, 0.0) << typed << " in field " << f;
            }
            EXPECT_LE(r.x0, r.x1) << typed;
            EXPECT_LE(r.y0, r.y1) << typed;
        }
    }
    // A caller's rectangle that is not finite is shown and kept sane too.
    CSPanelZoomEdit odd({std::nan(""), -4.0, INFINITY, 3.0});
    for (double v : {odd.Rect().x0, odd.Rect().y0, odd.Rect().x1, odd.Rect().y1})
        EXPECT_TRUE(std::isfinite(v) && v >= 0.0);
}

TEST_F(ZoomValues, OkGivesTheEditedRectangleCancelAndAZeroDurationLeaveIt) {
    ScriptedResponder responder;
    const ZGRect start{100.0, 2.0, 300.0, 20.0};
    ZGRect rect = start;
    responder.AnswerDialog([](juce::Component& content) {
        auto& panel = dynamic_cast<CSPanelZoomEdit&>(content);
        SaveScreenshot(Snapshot(panel), "dialog_zoom_values");
        // Type pumps the messages, so the panel has the new duration before Ok is clicked. One
        // second from the start at 100 gives an end of 200.
        Type(panel.FieldAt(CSPanelZoomEdit::kDuration), "0:00:01");
        EXPECT_TRUE(ClickButtonNamed(content, "Ok"));
        return panel.Result();
    });
    EXPECT_TRUE(DoSDialogZoomEdit(&rect, nullptr));
    EXPECT_EQ(responder.Last().title, "Zoom Values");
    EXPECT_DOUBLE_EQ(rect.x1, 200.0);
    EXPECT_DOUBLE_EQ(rect.x0, 100.0);

    // The first dialog's result is the starting point for the next two, which must both leave it
    // alone.
    const ZGRect before = rect;
    responder.AnswerDialog([](juce::Component& content) {
        auto& panel = dynamic_cast<CSPanelZoomEdit&>(content);
        // One minute is 6000 units, past the end at 200, so the edit changes the panel's rectangle
        // strongly; Cancel must still keep all of it from the caller.
        Type(panel.FieldAt(CSPanelZoomEdit::kTimeStart), "0:01:00");
        EXPECT_TRUE(ClickButtonNamed(content, "Cancel"));
        return panel.Result();
    });
    EXPECT_FALSE(DoSDialogZoomEdit(&rect, nullptr));
    EXPECT_EQ(rect, before);

    responder.AnswerDialog([](juce::Component& content) {
        auto& panel = dynamic_cast<CSPanelZoomEdit&>(content);
        Type(panel.FieldAt(CSPanelZoomEdit::kDuration), "0");
        EXPECT_TRUE(ClickButtonNamed(content, "Ok"));
        return panel.Result();
    });
    // A duration of zero makes start and end equal, and a view cannot be zoomed to that. Ok
    // therefore reports false here, as Cancel does, and the caller's rectangle stays.
    EXPECT_FALSE(DoSDialogZoomEdit(&rect, nullptr));
    EXPECT_EQ(rect, before);
}

TEST_F(SymbolSetups, RealRunsEndWithEscapeAndKeepTheChoiceShown) {
    for (bool paste : {true, false}) {
        std::string screenshot;
        PostKeyToModal(juce::KeyPress(juce::KeyPress::escapeKey), 5000,
                       [&screenshot, paste](juce::Component& dialog) {
                           screenshot = SaveScreenshot(
                               Snapshot(dialog),
                               paste ? "dialog_run_paste_replace" : "dialog_run_randomize_symbols");
                       });
        // Both variables start at 9 so that a value written by the dialog can be seen: the
        // cancelled run must leave the properties at 0, not at what the caller passed in.
        ZKSymbolProp properties = 9;
        double variation = 9.0;
        EXPECT_FALSE(paste ? DoBDialogPasteReplace(&properties, nullptr)
                           : DoBDialogRandomSymbols(&properties, &variation, nullptr));
        EXPECT_EQ(properties, 0u);
        EXPECT_FALSE(screenshot.empty());
    }
}

// The cases whose keys go to the field that holds the display's keyboard: alone on the display,
// where another program's window would take it.
class ZoomValuesSerial : public ZoomValues {};

// A click in the duration, a value typed over it and Return: the dialog takes the value and
// ends as "Ok" ends it, with the keyboard still in the field.
TEST_F(ZoomValuesSerial, ReturnInAFieldTakesItsValueAndConfirms) {
    // Select-all comes first, so the typed keys replace the old duration instead of being inserted
    // into it.
    std::vector<juce::KeyPress> keys{juce::KeyPress('a', juce::ModifierKeys::commandModifier, 0)};
    for (const juce::KeyPress& key : KeysTyping("0:00:03")) keys.push_back(key);
    // This single key has two effects, as the test expects: the field hands over its value, and
    // the dialog ends as confirmed.
    keys.push_back(juce::KeyPress(juce::KeyPress::returnKey));
    bool held = false;
    std::string screenshot;
    PostKeysToModalComponent(
        [](juce::Component& dialog) -> juce::Component* {
            // The modal component is the dialog window, and the panel is its content. Null is
            // returned for a dialog of another kind, so no wrong component gets the keys.
            auto* window = dynamic_cast<juce::DialogWindow*>(&dialog);
            auto* panel = window != nullptr
                              ? dynamic_cast<CSPanelZoomEdit*>(window->getContentComponent())
                              : nullptr;
            return panel != nullptr ? &panel->FieldAt(CSPanelZoomEdit::kDuration) : nullptr;
        },
        keys,
        [&](juce::Component& dialog, juce::Component& field) {
            // The argument asks for the field itself and not for one of its children. The answer
            // is stored here because the field cannot be asked once the dialog call has returned.
            held = field.hasKeyboardFocus(false);
            screenshot = SaveScreenshot(Snapshot(dialog), "dialog_zoom_values_typed");
        });
    ZGRect rect{100.0, 0.0, 500.0, 100.0};
    EXPECT_TRUE(DoSDialogZoomEdit(&rect, nullptr));
    EXPECT_TRUE(held);
    // Three seconds from the start at 100 move the end from 500 to 400; the frequencies stay as
    // they were.
    EXPECT_EQ(rect, (ZGRect{100.0, 0.0, 400.0, 100.0}));
    EXPECT_FALSE(screenshot.empty());
}

TEST_F(ZoomValues, ARealRunEndsWithEscape) {
    std::string screenshot;
    PostKeyToModal(juce::KeyPress(juce::KeyPress::escapeKey), 5000,
                   [&screenshot](juce::Component& dialog) {
                       screenshot = SaveScreenshot(Snapshot(dialog), "dialog_run_zoom_values");
                   });
    // Unlike the class choosers, which overwrite their result with the null class, this dialog
    // leaves the caller's rectangle untouched when Escape ends it.
    ZGRect rect{0.0, 0.0, 500.0, 100.0};
    EXPECT_FALSE(DoSDialogZoomEdit(&rect, nullptr));
    EXPECT_EQ(rect, (ZGRect{0.0, 0.0, 500.0, 100.0}));
    EXPECT_FALSE(screenshot.empty());
}

}  // namespace
