// The document properties dialogs: the tabs driven through their callbacks, the main panel's
// buttons through the scripted responder, and one real run of each ended by Escape.
#include "views/dialogs/CSPanelPref.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "ScriptedResponder.h"
#include "app/CAppLookAndFeel.h"
#include "engine/prefs/WKPrefs.h"
#include "kernel/files/ZKFilePath.h"
#include "tests/kernel/FileTestSupport.h"
#include "tests/sound/ProviderFixtures.h"

namespace {

// Checks the document properties dialogs over one preferences object that each case edits through
// the controls. The cases build a tab or the main panel directly on it, hand the dialog to a
// scripted answer, or run it for real with keys posted beforehand. Their verdict mostly comes from
// comparing it with a copy taken earlier, by its fields through IsEqual and by its change stamp,
// which counts writes. The shared default preferences, the remembered tab and the default look
// outlive a case, so the fixture sets the first and the last anew for each one.
class DocumentProperties : public ::testing::Test {
protected:
    void SetUp() override {
        juce::LookAndFeel::setDefaultLookAndFeel(&CAppLookAndFeelGetDefault());
        prefs.SetupDefaults();
        // The shared defaults belong to the process and one case overwrites them through "Set As
        // Defaults...", so each case starts by putting the plain ones back.
        WKPrefs::sShared.SetDefaultDocPrefs(prefs);
    }
    // The default look is a pointer held by JUCE for the whole process; null makes JUCE use its
    // own again.
    void TearDown() override { juce::LookAndFeel::setDefaultLookAndFeel(nullptr); }

    // The panel keeps working on p itself: its controls write there after this returns, so p must
    // outlive the panel. With no dialog window around it, the panel gets its design size here.
    static std::unique_ptr<CSPanelPrefMain> Main(WKDocPrefs& p, int tab,
                                                 CSPanelPrefMain::Kind kind) {
        auto panel = std::make_unique<CSPanelPrefMain>(p, tab, kind);
        panel->setSize(CSPanelPrefMain::kDesignWidth, CSPanelPrefMain::kDesignHeight);
        return panel;
    }
    // Types into the field, then leaves it, as moving to another field does.
    static void TypeAndLeave(CSPanelPref& tab, JCTextEditor& field, const juce::String& text) {
        // The false keeps the editor from announcing the change, so whatever reaches the
        // preferences comes from the focus callback called next.
        field.setText(text, false);
        tab.textEditorFocusLost(field);
    }

    // As a member of the fixture it is destroyed after the panels, which are locals of the cases
    // and refer to it.
    WKDocPrefs prefs{nullptr};
};

// The rule kept is step <= size, both from 7 to 13, with item i of a box standing for i + 7. All
// 49 pairs are tried in both directions. With start 10 and index 2, chosen is 9: as a size it
// lowers the step from 10 to 9 (item 2); as a step it leaves the size at 10 (item 3).
TEST_F(DocumentProperties, AWindowSizeLowersTheStepToItAndAStepRaisesTheSizeToIt) {
    for (unsigned int start = 7; start <= 13; ++start) {
        for (int index = 0; index < 7; ++index) {
            const unsigned int chosen = static_cast<unsigned int>(index) + 7;
            // The size chosen over a step of start (a size of 13 before).
            WKDocPrefs p = prefs;
            // 13 is the top of the range, so any start step forms a valid pair before the choice.
            p.Spectro_WindSizeL2 = 13;
            p.Spectro_WindStepL2 = start;
            CSPanelPrefProcess tab(p);
            tab.RefreshAll();
            // The synchronous notification runs the tab's callback before this returns, so the
            // results can be read at once without a message loop.
            tab.SizeBox().setSelectedItemIndex(index, juce::sendNotificationSync);
            EXPECT_EQ(p.Spectro_WindSizeL2, chosen) << start << " " << index;
            EXPECT_EQ(p.Spectro_WindStepL2, std::min(start, chosen)) << start << " " << index;
            EXPECT_EQ(tab.StepBox().getSelectedItemIndex(),
                      static_cast<int>(std::min(start, chosen)) - 7);
            // The step chosen under a size of start.
            WKDocPrefs q = prefs;
            q.Spectro_WindSizeL2 = start;
            // 7 is the bottom of the range, so it fits under any start size.
            q.Spectro_WindStepL2 = 7;
            // A second tab over its own copy keeps the first half's adjustments out of this half.
            CSPanelPrefProcess other(q);
            other.RefreshAll();
            other.StepBox().setSelectedItemIndex(index, juce::sendNotificationSync);
            EXPECT_EQ(q.Spectro_WindStepL2, chosen) << start << " " << index;
            EXPECT_EQ(q.Spectro_WindSizeL2, std::max(start, chosen)) << start << " " << index;
            EXPECT_EQ(other.SizeBox().getSelectedItemIndex(),
                      static_cast<int>(std::max(start, chosen)) - 7);
        }
    }
}

// The stamp tells a real write from a repeated one: it stays at before for the refused file, goes
// to before + 1 for the chosen sound, stays there for the same sound and for a cancelled chooser,
// and ends at before + 2 after "Clear".
TEST_F(DocumentProperties, TheSoundPathShowsNoneClearsAtOnceAndTheSamePathChangesNothing) {
    ScriptedResponder responder;
    CSPanelPrefSound tab(prefs);
    tab.setSize(CSPanelPref::kDesignWidth, CSPanelPref::kDesignHeight);
    tab.RefreshAll();
    EXPECT_EQ(tab.PathField().getText(), "<None>");
    EXPECT_TRUE(tab.PathField().isReadOnly());

    TestFolder folder;
    const juce::File sound(folder / "sound.wav");
    // The chosen file has to be one a reader accepts, since an unreadable one raises an alert. The
    // case stops here if it cannot be written.
    ASSERT_TRUE(WriteSparseWav16(sound.getFullPathName().toStdString(), 1, 100, 44100));
    // A file that no reader takes is said at once and, cancelled, changes nothing.
    const juce::File text(folder.WriteFile("notes.wav", "not a sound"));
    // One click asks two questions, so two answers are queued in that order: the chooser's, then
    // the alert's.
    responder.AnswerOpenFiles({text}).AnswerAlert(kJCAlertSecondButton);
    const ZKStampVers before = prefs.ChangeStamp();
    EXPECT_TRUE(ClickButtonNamed(tab, "Select..."));
    EXPECT_TRUE(responder.Last().message.startsWith("The sound file \"notes.wav\" cannot be read."))
        << responder.Last().message;
    EXPECT_EQ(tab.PathField().getText(), "<None>");
    EXPECT_EQ(prefs.ChangeStamp(), before);

    responder.AnswerOpenFiles({sound});
    EXPECT_TRUE(ClickButtonNamed(tab, "Select..."));
    // The chooser being the last question also shows that no alert followed it for a readable
    // sound.
    EXPECT_EQ(responder.Last().title, "Choose a Sound File");
    EXPECT_EQ(std::string(prefs.Sound_FilePath.c_str()), sound.getFullPathName().toStdString());
    EXPECT_EQ(tab.PathField().getText(), sound.getFullPathName());
    EXPECT_EQ(prefs.ChangeStamp(), before + 1);

    responder.AnswerOpenFiles({sound});
    EXPECT_TRUE(ClickButtonNamed(tab, "Select..."));
    EXPECT_EQ(prefs.ChangeStamp(), before + 1);
    responder.Cancel(QuestionKind::kOpenFiles);
    EXPECT_TRUE(ClickButtonNamed(tab, "Select..."));
    EXPECT_EQ(prefs.ChangeStamp(), before + 1);

    EXPECT_TRUE(ClickButtonNamed(tab, "Clear"));
    EXPECT_TRUE(prefs.Sound_FilePath.IsEmpty());
    // "<None>" is just how the field shows an empty path; the preference itself is empty.
    EXPECT_EQ(tab.PathField().getText(), "<None>");
    EXPECT_EQ(prefs.ChangeStamp(), before + 2);
}

// The size and the title reach the preferences as soon as they are edited, while a toggle waits
// for "Ok". Defaults saved in between therefore hold the new size and title but the old toggle.
TEST_F(DocumentProperties, DefaultsTakeWhatTheTabsWroteAtOnceAndOkWritesTheToggles) {
    // Set before the panel is built, so that switching the toggle off below is a real change.
    prefs.Player_StartOnClick = true;
    ScriptedResponder responder;
    auto main = Main(prefs, 0, CSPanelPrefMain::Kind::kScore);
    main->SoundTab()->StartOnClickToggle().setToggleState(false, juce::sendNotificationSync);
    // Item 2 stands for 2 + 7 = 9, the value expected in the defaults.
    main->ProcessTab()->SizeBox().setSelectedItemIndex(2, juce::sendNotificationSync);
    TypeAndLeave(main->CommentsTab(), main->CommentsTab().TitleField(), "Nocturne");
    responder.AnswerAlert(kJCAlertFirstButton);
    EXPECT_TRUE(ClickButtonNamed(*main, "Set As Defaults..."));
    EXPECT_EQ(responder.Last().kind, QuestionKind::kAlert);
    const WKDocPrefs& defaults = WKPrefs::sShared.DefaultDocPrefs();
    EXPECT_TRUE(defaults.Player_StartOnClick);
    EXPECT_EQ(defaults.Spectro_WindSizeL2, 9u);
    EXPECT_EQ(std::string(defaults.Comment_Title.c_str()), "Nocturne");
    // The result is -1 while the panel is undecided, 1 after "Ok" and 0 after "Cancel".
    EXPECT_EQ(main->Result(), -1);

    EXPECT_TRUE(ClickButtonNamed(*main, "Ok"));
    EXPECT_EQ(main->Result(), 1);
    EXPECT_FALSE(prefs.Player_StartOnClick);
    // "Ok" writes the toggle to the document alone: the defaults keep the value they were given
    // earlier.
    EXPECT_TRUE(WKPrefs::sShared.DefaultDocPrefs().Player_StartOnClick);
}

TEST_F(DocumentProperties, CancelGivesBackThePreferencesAsTheyWereStampIncluded) {
    prefs.SetCommentTitle("Before");
    prefs.SetSoundFilePath(ZKFilePath("/tmp/zono_dialogs_before.wav"));
    // Taken after the two setters, so that cancelling must bring back a title, a path and a stamp
    // that differ from those of fresh preferences.
    const WKDocPrefs before = prefs;
    ScriptedResponder responder;
    auto main = Main(prefs, 3, CSPanelPrefMain::Kind::kScore);
    CSPanelPrefComments& comments = main->CommentsTab();
    // Leaving a field unchanged writes nothing.
    TypeAndLeave(comments, comments.TitleField(), "Before");
    EXPECT_EQ(prefs.ChangeStamp(), before.ChangeStamp());
    TypeAndLeave(comments, comments.TitleField(), "After");
    EXPECT_EQ(prefs.ChangeStamp(), before.ChangeStamp() + 1);
    main->Tabs().setCurrentTabIndex(0);
    EXPECT_TRUE(ClickButtonNamed(*main, "Clear"));
    main->ProcessTab()->StepBox().setSelectedItemIndex(0, juce::sendNotificationSync);
    // Makes sure that the edits took effect; without it the checks after "Cancel" would also pass
    // for a panel that wrote nothing.
    EXPECT_FALSE(prefs.IsEqual(before));
    EXPECT_TRUE(ClickButtonNamed(*main, "Cancel"));
    EXPECT_EQ(main->Result(), 0);
    EXPECT_TRUE(prefs.IsEqual(before));
    EXPECT_EQ(prefs.IsModified(), before.IsModified());
    // Writing the old values back through the setters would raise the stamp further, so an equal
    // stamp shows that the whole state was put back.
    EXPECT_EQ(prefs.ChangeStamp(), before.ChangeStamp());
}

TEST_F(DocumentProperties, TheTabIsRememberedAndOkWithoutChangeLeavesThemUnmodified) {
    ScriptedResponder responder;
    // The function stands in for the user: it gets the dialog's content, acts on it, and the
    // result it returns decides what the dialog call returns.
    responder.AnswerDialog([](juce::Component& content) {
        // A cast to a reference throws if the content is of another type, so a wrong dialog fails
        // the case here.
        auto& main = dynamic_cast<CSPanelPrefMain&>(content);
        main.Tabs().setCurrentTabIndex(2);
        EXPECT_TRUE(ClickButtonNamed(content, "Ok"));
        return main.Result();
    });
    const WKDocPrefs before = prefs;
    EXPECT_TRUE(DoSDialogDocPrefs(&prefs, nullptr));
    EXPECT_EQ(responder.Last().title, "Score Properties");
    EXPECT_TRUE(prefs.IsEqual(before));
    EXPECT_FALSE(prefs.IsModified());
    EXPECT_EQ(prefs.ChangeStamp(), before.ChangeStamp());
    // The index outlives the dialog that set it, and the next dialog opens on it. The two runs
    // must therefore stay in this order.
    EXPECT_EQ(CSPanelPrefCurrentTabIndex(), 2);

    responder.AnswerDialog([](juce::Component& content) {
        auto& main = dynamic_cast<CSPanelPrefMain&>(content);
        EXPECT_EQ(main.CurrentTabIndex(), 2);
        SaveScreenshot(Snapshot(main), "dialog_score_properties_edition");
        main.Tabs().setCurrentTabIndex(1);
        SaveScreenshot(Snapshot(main), "dialog_score_properties_processes");
        main.Tabs().setCurrentTabIndex(3);
        SaveScreenshot(Snapshot(main), "dialog_score_properties_comments");
        main.Tabs().setCurrentTabIndex(0);
        SaveScreenshot(Snapshot(main), "dialog_score_properties_sound");
        EXPECT_TRUE(ClickButtonNamed(content, "Cancel"));
        return main.Result();
    });
    EXPECT_FALSE(DoSDialogDocPrefs(&prefs, nullptr));
    // Cancelling gives back the preferences but still remembers the last tab shown, here 0.
    EXPECT_EQ(CSPanelPrefCurrentTabIndex(), 0);
}

TEST_F(DocumentProperties, OkWritesEveryTabIntoTheCopy) {
    auto main = Main(prefs, 0, CSPanelPrefMain::Kind::kScore);
    CSPanelPrefEdition& edition = *main->EditionTab();
    edition.BackSwatch().setZGColorValue(ZGColor{10, 20, 30, 255}, false);
    // Flipping each toggle, instead of setting a fixed value, makes its preference differ from
    // before whatever the default is. No notification is sent, so "Ok" has to read the controls
    // itself.
    for (int t = 0; t < CSPanelPrefEdition::kToggleCount; ++t) {
        auto& toggle = edition.ToggleAt(static_cast<CSPanelPrefEdition::Toggle>(t));
        toggle.setToggleState(!toggle.getToggleState(), juce::dontSendNotification);
    }
    main->SoundTab()->ContinuousScrollToggle().setToggleState(false, juce::dontSendNotification);
    main->ProcessTab()->AutoStartToggle().setToggleState(!prefs.Process_AutoStart,
                                                         juce::dontSendNotification);
    // Taken after the controls changed but before "Ok". Had a control written at once, this copy
    // would hold the new value too and the comparisons below would fail.
    const WKDocPrefs before = prefs;
    EXPECT_TRUE(ClickButtonNamed(*main, "Ok"));
    // The outer parentheses keep the macro from splitting the braces at their commas.
    EXPECT_EQ(prefs.Gui_ScoreBackColor, (ZGColor{10, 20, 30, 255}));
    EXPECT_NE(prefs.Gui_SynchronizeBoxes, before.Gui_SynchronizeBoxes);
    EXPECT_NE(prefs.Gui_LogScaleDefault, before.Gui_LogScaleDefault);
    EXPECT_NE(prefs.Gui_DrawSelections, before.Gui_DrawSelections);
    EXPECT_NE(prefs.Gui_SaveSelections, before.Gui_SaveSelections);
    EXPECT_NE(prefs.Gui_SelectOnAllLayers, before.Gui_SelectOnAllLayers);
    EXPECT_NE(prefs.Gui_MagnetismEnabled, before.Gui_MagnetismEnabled);
    EXPECT_NE(prefs.Process_AutoStart, before.Process_AutoStart);
    EXPECT_FALSE(prefs.Player_ContinuousScroll);
    EXPECT_TRUE(prefs.IsModified());
}

TEST_F(DocumentProperties, TheLibraryDialogEditsTheCommentsAlone) {
    ScriptedResponder responder;
    const WKDocPrefs before = prefs;
    responder.AnswerDialog([](juce::Component& content) {
        auto& main = dynamic_cast<CSPanelPrefMain&>(content);
        EXPECT_EQ(main.Tabs().getNumTabs(), 1);
        // SoundTab gives a null pointer in this kind of dialog, so callers must check it;
        // CommentsTab gives a reference and exists in both kinds.
        EXPECT_EQ(main.SoundTab(), nullptr);
        CSPanelPrefComments& comments = main.CommentsTab();
        // The text is set without a notification or a loss of focus, so "Ok" must collect a field
        // that is still being edited.
        comments.TitleField().setText("Shapes", false);
        SaveScreenshot(Snapshot(main), "dialog_library_properties");
        // False means that no such button could be clicked, so the Library's dialog does not offer
        // its preferences as defaults.
        EXPECT_FALSE(ClickButtonNamed(content, "Set As Defaults..."));
        EXPECT_TRUE(ClickButtonNamed(content, "Ok"));
        return main.Result();
    });
    EXPECT_TRUE(DoLDialogDocPrefs(&prefs, nullptr));
    EXPECT_EQ(responder.Last().title, "Library Properties");
    EXPECT_EQ(std::string(prefs.Comment_Title.c_str()), "Shapes");
    // The old preferences with the new title alone: being equal to them shows that no other field
    // was touched.
    WKDocPrefs onlyTitle = before;
    onlyTitle.SetCommentTitle("Shapes");
    EXPECT_TRUE(prefs.IsEqual(onlyTitle));

    responder.AnswerDialog([](juce::Component& content) {
        auto& main = dynamic_cast<CSPanelPrefMain&>(content);
        TypeAndLeave(main.CommentsTab(), main.CommentsTab().AuthorField(), "Someone");
        EXPECT_TRUE(ClickButtonNamed(content, "Cancel"));
        return main.Result();
    });
    EXPECT_FALSE(DoLDialogDocPrefs(&prefs, nullptr));
    EXPECT_TRUE(prefs.Comment_Author.IsEmpty());
    // The cancelled second dialog goes back to the state at its own opening, so the title accepted
    // in the first one stays.
    EXPECT_TRUE(prefs.IsEqual(onlyTitle));
}

TEST_F(DocumentProperties, RealRunsEndWithEscapeAndChangeNothing) {
    for (bool score : {true, false}) {
        const WKDocPrefs before = prefs;
        std::string screenshot;
        // The key is posted first, because the dialog call below does not return until the dialog
        // has ended.
        PostKeyToModal(juce::KeyPress(juce::KeyPress::escapeKey), 5000,
                       [&screenshot, score](juce::Component& dialog) {
                           screenshot = SaveScreenshot(Snapshot(dialog),
                                                       score ? "dialog_run_score_properties"
                                                             : "dialog_run_library_properties");
                       });
        EXPECT_FALSE(score ? DoSDialogDocPrefs(&prefs, nullptr)
                           : DoLDialogDocPrefs(&prefs, nullptr));
        // The text is filled in by the callback alone, so this shows that a dialog really came up
        // and the false result is not from a call that opened nothing.
        EXPECT_FALSE(screenshot.empty());
        EXPECT_TRUE(prefs.IsEqual(before));
        EXPECT_EQ(prefs.ChangeStamp(), before.ChangeStamp());
    }
}

// The comments tab's field of the Library's properties dialog the window shows, chosen by pick.
std::function<juce::Component*(juce::Component&)> CommentsTabField(
    JCTextEditor& (CSPanelPrefComments::*field)()) {
    // The member pointer is captured by value, since the function runs later, once the dialog is
    // up. It gives null for a window that is not a dialog or has other content.
    return [field](juce::Component& dialog) -> juce::Component* {
        auto* window = dynamic_cast<juce::DialogWindow*>(&dialog);
        auto* main = window != nullptr
                         ? dynamic_cast<CSPanelPrefMain*>(window->getContentComponent())
                         : nullptr;
        return main != nullptr ? &(main->CommentsTab().*field)() : nullptr;
    };
}

// The cases whose keys go to the field that holds the display's keyboard: alone on the display,
// where another program's window would take it.
class DocumentPropertiesSerial : public DocumentProperties {};

// In the comments, a multi-line field, Return starts a line and the dialog stays; Escape there
// still cancels it. In the title, a single line, Return takes "Ok" with what was typed.
TEST_F(DocumentPropertiesSerial, AMultiLineFieldKeepsItsReturnAndASingleLineOneConfirms) {
    const WKDocPrefs before = prefs;
    // The keys are "do", Return, "re", Escape. A Return that closed the dialog would leave "re"
    // untyped.
    std::vector<juce::KeyPress> keys = KeysTyping("do");
    keys.push_back(juce::KeyPress(juce::KeyPress::returnKey));
    for (const juce::KeyPress& key : KeysTyping("re")) keys.push_back(key);
    keys.push_back(juce::KeyPress(juce::KeyPress::escapeKey));
    juce::String typed;
    bool open = false;
    std::string screenshot;
    PostKeysToModalComponent(CommentsTabField(&CSPanelPrefComments::CommentsField), keys,
                             [&](juce::Component& dialog, juce::Component& field) {
                                 typed = dynamic_cast<JCTextEditor&>(field).getText();
                                 // With false, the dialog counts as modal even if another modal
                                 // component is in front of it.
                                 open = dialog.isCurrentlyModal(false);
                                 screenshot = SaveScreenshot(Snapshot(dialog),
                                                             "dialog_library_comments_typed");
                             });
    EXPECT_FALSE(DoLDialogDocPrefs(&prefs, nullptr));
    EXPECT_TRUE(open) << "Return in the comments left the dialog open";
    EXPECT_TRUE(typed.contains("do\nre")) << typed;
    EXPECT_TRUE(prefs.IsEqual(before));
    EXPECT_FALSE(screenshot.empty());

    // Command-A selects the whole title first, so that the typed text replaces it instead of being
    // added to it.
    keys = {juce::KeyPress('a', juce::ModifierKeys::commandModifier, 0)};
    for (const juce::KeyPress& key : KeysTyping("Nocturne")) keys.push_back(key);
    keys.push_back(juce::KeyPress(juce::KeyPress::returnKey));
    PostKeysToModalComponent(CommentsTabField(&CSPanelPrefComments::TitleField), keys);
    EXPECT_TRUE(DoLDialogDocPrefs(&prefs, nullptr));
    EXPECT_EQ(std::string(prefs.Comment_Title.c_str()), "Nocturne");
}

// The dark pixels of the left part of a toggle's picture at twice its size, where its box is
// drawn before the text begins.
struct BoxPixels {
    juce::Rectangle<int> bounds;  // of the dark pixels
    int leftEdgeRows = 0;         // rows dark in the bounds' leftmost column
    int inside = 0;               // dark pixels inside, clear of the outline and its corners
};

// Works in two passes: the first joins the dark pixels into one bounding rectangle, the second
// counts inside it. With no dark pixel the rectangle is empty, the second pass does not run, and
// both counts stay 0.
BoxPixels DarkPixelsOfBox(const juce::Image& image) {
    // In pixels of a picture at scale 2, so 39 columns are 19.5 units of the toggle; the text
    // starts beyond them.
    constexpr int kBoxPart = 39;
    // Two units on each side at scale 2. A box from x = 6 to 25 is thus searched for a tick from x
    // = 10 to 21.
    constexpr int kOutline = 4;
    const auto dark = [&image](int x, int y) {
        const juce::Colour c = PixelAt(image, x, y);
        // Alpha is tested as well because a transparent pixel may read as black without being
        // drawn.
        return c.getAlpha() > 128 && c.getBrightness() < 0.5f;
    };
    BoxPixels box;
    for (int y = 0; y < image.getHeight(); ++y) {
        for (int x = 0; x < kBoxPart && x < image.getWidth(); ++x) {
            if (dark(x, y))
                box.bounds = box.bounds.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1)
                                                  : box.bounds.getUnion({x, y, 1, 1});
        }
    }
    for (int y = box.bounds.getY(); y < box.bounds.getBottom(); ++y) {
        // The bool adds 1 for a dark row and 0 otherwise.
        box.leftEdgeRows += dark(box.bounds.getX(), y);
        for (int x = box.bounds.getX() + kOutline; x < box.bounds.getRight() - kOutline; ++x)
            box.inside += y >= box.bounds.getY() + kOutline &&
                          y < box.bounds.getBottom() - kOutline && dark(x, y);
    }
    return box;
}

TEST_F(DocumentProperties, AnUntickedToggleShowsTheSameSquareBoxAsATickedOne) {
    for (bool small : {false, true}) {
        SCOPED_TRACE(small ? "small look" : "default look");
        juce::ToggleButton off("Option");
        juce::ToggleButton on("Option");
        for (juce::ToggleButton* toggle : {&off, &on}) {
            if (small) toggle->setLookAndFeel(&CAppLookAndFeelGetSmall());
            toggle->setSize(140, 24);
        }
        on.setToggleState(true, juce::dontSendNotification);
        // The scale has to stay 2, since the limits in DarkPixelsOfBox are in pixels of that
        // scale.
        const juce::Image offPicture = Snapshot(off, 2.0f);
        const juce::Image onPicture = Snapshot(on, 2.0f);
        SaveScreenshot(offPicture, small ? "toggle_small_off" : "toggle_off");
        SaveScreenshot(onPicture, small ? "toggle_small_on" : "toggle_on");
        const BoxPixels empty = DarkPixelsOfBox(offPicture);
        const BoxPixels ticked = DarkPixelsOfBox(onPicture);
        // A square outline with a straight left side (a circle touches its bounds in a few rows
        // only), empty inside; the ticked one has the same outline with its tick inside.
        ASSERT_GE(empty.bounds.getWidth(), 16);
        EXPECT_NEAR(empty.bounds.getWidth(), empty.bounds.getHeight(), 1);
        // At least 70% of the rows, in whole numbers: a box 30 high needs 21 dark rows in its left
        // column.
        EXPECT_GE(empty.leftEdgeRows * 10, empty.bounds.getHeight() * 7);
        EXPECT_EQ(empty.inside, 0);
        EXPECT_EQ(ticked.bounds, empty.bounds);
        EXPECT_GT(ticked.inside, 10);
        for (juce::ToggleButton* toggle : {&off, &on}) toggle->setLookAndFeel(nullptr);
    }
}

}  // namespace
