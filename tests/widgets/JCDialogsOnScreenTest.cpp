// The real JUCE alert, chooser, pop-up menu and colour dialog on the test display, each ended by
// a key posted before its modal loop starts; and the colour panel's layout and scripted runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "ScriptedResponder.h"
#include "tests/kernel/FileTestSupport.h"
#include "widgets/dialogs/JCColorChooser.h"
#include "widgets/dialogs/JCDialogs.h"
#include "widgets/dialogs/JCResponder.h"
#include "widgets/windows/JCWindowPlacement.h"

namespace {

using Rect = juce::Rectangle<int>;

const juce::KeyPress kReturn(juce::KeyPress::returnKey);
const juce::KeyPress kEscape(juce::KeyPress::escapeKey);

template <typename T>
T* FindChild(juce::Component& parent) {
    if (auto* found = dynamic_cast<T*>(&parent)) return found;
    for (juce::Component* child : parent.getChildren()) {
        if (T* found = FindChild<T>(*child)) return found;
    }
    return nullptr;
}

// Whether the picture holds some pixel unlike the one at its corner.
bool HasDrawing(const juce::Image& image) {
    const juce::Colour corner = PixelAt(image, 0, 0);
    for (int y = 0; y < image.getHeight(); y += 2) {
        for (int x = 0; x < image.getWidth(); x += 2) {
            if (PixelAt(image, x, y) != corner) return true;
        }
    }
    return false;
}

TEST(RealAlert, AnsweredByAPostedKeyGivesThatButtonsCode) {
    std::string screenshot;
    PostKeyToModal(kReturn, 5000, [&screenshot](juce::Component& alert) {
        const juce::Image image = Snapshot(alert);
        EXPECT_TRUE(HasDrawing(image));
        screenshot = SaveScreenshot(image, "alert-warning");
    });
    EXPECT_EQ(JCAlertCustom("The repository disk free space is getting low, that can cause some "
                            "problems if you want to generate spectrograms.\n\nYou can change "
                            "the directory of repository in the preferences dialog.",
                            "Continue", "Stop", "Later", {}, true),
              kJCAlertFirstButton);
    EXPECT_FALSE(screenshot.empty());

    PostKeyToModal(kEscape);
    EXPECT_EQ(JCAlertCustom("Leave?", "Yes", "No", {}, "Quit", false), kJCAlertNoButton);
    PostKeyToModal(kEscape);
    EXPECT_FALSE(JCAlertAskYesNo("Set as defaults?", true));
    PostKeyToModal(kReturn);
    EXPECT_TRUE(JCAlertAskYesNo("Set as defaults?", true));
}

// A message whose lines are wider than the display lets JUCE's alert be, one of them a single
// word: every line is broken to end inside the box, 10 pixels in from its right border.
TEST(RealAlert, LinesWiderThanTheBoxAreBrokenToFitInsideIt) {
    juce::String words;
    for (int i = 0; i < 60; ++i) words << "extension" << i << " / ";
    const juce::String path = "/home/" + juce::String::repeatedString("folder", 40) + "/sound.wav";
    int inkRight = -1;
    int width = 0;
    PostKeyToModal(kReturn, 5000, [&](juce::Component& alert) {
        const juce::Image image = Snapshot(alert);
        SaveScreenshot(image, "alert-long-lines");
        width = image.getWidth();
        int buttonTop = image.getHeight();
        for (juce::Component* child : alert.getChildren())
            if (dynamic_cast<juce::Button*>(child) != nullptr)
                buttonTop = std::min(buttonTop, child->getY());
        // Text: pixels nearer the text's colour than the background's, the outline aside.
        const float text = alert.findColour(juce::AlertWindow::textColourId).getBrightness();
        const float back = alert.findColour(juce::AlertWindow::backgroundColourId).getBrightness();
        for (int y = 4; y < buttonTop; ++y)
            for (int x = width - 5; x > inkRight; --x)
                if (std::abs(PixelAt(image, x, y).getBrightness() - text) <
                    std::abs(PixelAt(image, x, y).getBrightness() - back))
                    inkRight = x;
    });
    JCAlertMessage("Short first line.\n" + words + "\n" + path);
    ASSERT_GT(width, 0);
    EXPECT_GE(inkRight, width / 2) << "the lines are long";
    EXPECT_LT(inkRight, width - 10);
}

// The question of an Open chooser of Scores that starts in the folder, where it writes one.
JCFileQuestion OpenScoreIn(const TestFolder& folder) {
    folder.WriteFile("one.zks", "x");
    JCFileQuestion question;
    question.title = "Open";
    question.start = juce::File(folder.Path());
    question.extensions = juce::StringArray("zks");
    return question;
}

TEST(RealChooser, JucesOwnEndsByAPostedEscape) {
    TestFolder folder;
    const JCFileQuestion question = OpenScoreIn(folder);
    JCJuceResponder responder(false);
    bool shown = false;
    PostKeyToModal(kEscape, 5000, [&shown](juce::Component& box) {
        shown = FindChild<juce::FileBrowserComponent>(box) != nullptr;
    });
    juce::Array<juce::File> chosen;
    EXPECT_FALSE(responder.OpenFiles(question, &chosen));
    EXPECT_TRUE(shown);
    EXPECT_TRUE(chosen.isEmpty());
}

// The file field of JUCE's own chooser clicked, a name typed and Escape, given through the
// chooser's window as the keyboard gives them: the field keeps Escape for itself, yet the chooser
// is cancelled. Alone on the display: the field must keep the display's keyboard.
TEST(RealChooserSerial, JucesOwnIsCancelledByEscapeInItsFileField) {
    TestFolder folder;
    const JCFileQuestion question = OpenScoreIn(folder);
    JCJuceResponder responder(false);
    std::vector<juce::KeyPress> keys = KeysTyping("tw");
    keys.push_back(kEscape);
    bool held = false;
    PostKeysToModalComponent(
        [](juce::Component& box) -> juce::Component* {
            auto* browser = FindChild<juce::FileBrowserComponent>(box);
            if (browser == nullptr) return nullptr;
            for (juce::Component* child : browser->getChildren()) {
                if (auto* field = dynamic_cast<juce::TextEditor*>(child)) return field;
            }
            return nullptr;
        },
        keys,
        [&held](juce::Component&, juce::Component& field) {
            held = field.hasKeyboardFocus(false);
        });
    juce::Array<juce::File> chosen;
    EXPECT_FALSE(responder.OpenFiles(question, &chosen));
    EXPECT_TRUE(held) << "the file field held the keyboard";
    EXPECT_TRUE(chosen.isEmpty());
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

// JUCE's own chooser of a folder to save into, started at a name that nothing has yet, gives that
// very folder when Return confirms it unchanged: what a scripted proposal accepted stands for.
TEST(RealChooser, JucesOwnFolderChooserGivesItsProposalOnReturn) {
    TestFolder folder;
    folder.WriteFile("Demo.zks", "score");
    JCJuceResponder responder(false);
    JCFileQuestion question;
    question.title = "Export movie to directory";
    question.start = juce::File(folder / "Demo");
    PostKeyToModal(kReturn);
    juce::File chosen;
    EXPECT_TRUE(responder.SaveFolder(question, &chosen));
    EXPECT_EQ(chosen.getFullPathName().toStdString(), folder / "Demo");
}

TEST(RealPopupMenu, ReturnsTheItemThatPostedKeysChose) {
    juce::PopupMenu menu;
    menu.addItem(11, "Left");
    menu.addItem(12, "Right");
    menu.addItem(13, "Both");
    PostKeyToModal(kReturn, 5000, [](juce::Component& window) {
        window.keyPressed(juce::KeyPress(juce::KeyPress::downKey));
        window.keyPressed(juce::KeyPress(juce::KeyPress::downKey));
    });
    EXPECT_EQ(JCGetResponder().ShowPopupMenu(
                  menu, juce::PopupMenu::Options().withTargetScreenArea({200, 200, 1, 1})),
              12);
    PostKeyToModal(kEscape);
    EXPECT_EQ(JCGetResponder().ShowPopupMenu(
                  menu, juce::PopupMenu::Options().withTargetScreenArea({200, 200, 1, 1})),
              0);
}

TEST(ColourPanel, AtItsSmallestSizeBindsTheSelectorAndButtonsFromTheDesign) {
    CPanelChooseColor panel(juce::Colours::red, false, nullptr);
    EXPECT_EQ(panel.getBounds(), Rect(0, 0, 480, 320));
    const JCAutoResizer resizer({0, 0, 500, 400}, {0, 0, 480, 320}, 0);
    EXPECT_EQ(panel.Selector().getBounds(), resizer.Bind(0, 0, 500, 360, 15));
    EXPECT_EQ(panel.Selector().getBounds(), Rect(0, 0, 480, 280));
    EXPECT_EQ(panel.CancelButton().getBounds(), Rect(260, 288, 96, 24));
    EXPECT_EQ(panel.OkButton().getBounds(), Rect(368, 288, 96, 24));
    EXPECT_EQ(panel.CancelButton().getZuttonText(), "Cancel");
    EXPECT_EQ(panel.OkButton().getZuttonText(), "Ok");
    panel.setSize(960, 640);
    EXPECT_EQ(panel.Selector().getBounds(), Rect(0, 0, 960, 600));
    EXPECT_EQ(panel.OkButton().getBounds(), Rect(848, 608, 96, 24));
}

struct CountingListener : juce::ChangeListener {
    void changeListenerCallback(juce::ChangeBroadcaster*) override { ++fChanges; }
    int fChanges = 0;
};

TEST(ColourDialog, ScriptedOkGivesTheSelectorsColourAndTheListenerHearsIt) {
    CountingListener listener;
    ScriptedResponder script;
    script.AnswerDialog([](juce::Component& content) {
        auto* panel = dynamic_cast<CPanelChooseColor*>(&content);
        if (panel == nullptr) return -1;
        panel->Selector().setCurrentColour(juce::Colours::orange);
        PumpMessages(30);
        EXPECT_TRUE(ClickButtonNamed(content, "Ok"));
        return panel->GetExitCode();
    });
    juce::Colour colour = juce::Colours::blue;
    EXPECT_TRUE(JCDialogChooseColor(&colour, false, &listener));
    EXPECT_EQ(colour, juce::Colours::orange);
    EXPECT_EQ(script.Last().title, "Color Picker");
    EXPECT_GE(listener.fChanges, 1);
}

TEST(ColourDialog, ScriptedCancelLeavesTheColour) {
    ScriptedResponder script;
    script.AnswerDialog([](juce::Component& content) {
        auto* panel = dynamic_cast<CPanelChooseColor*>(&content);
        if (panel == nullptr) return -1;
        panel->Selector().setCurrentColour(juce::Colours::orange);
        EXPECT_TRUE(ClickButtonNamed(content, "Cancel"));
        return panel->GetExitCode();
    });
    juce::Colour colour = juce::Colours::blue;
    EXPECT_FALSE(JCDialogChooseColor(&colour, true, nullptr));
    EXPECT_EQ(colour, juce::Colours::blue);
}

// The hex value of green in the colour dialog, clicked, "00" typed over it and Return, each given
// through the dialog's window as the keyboard gives them: the dialog ends as Ok with the value
// typed taken, the green gone from the colour. Alone on the display: the value's field must keep
// the display's keyboard.
TEST(ColourDialogSerial, OnScreenHexValueTypedThenReturnIsTaken) {
    juce::Colour colour = juce::Colours::white;
    juce::String typed;
    std::vector<juce::KeyPress> keys = KeysTyping("00");
    keys.push_back(kReturn);
    PostKeysToModalComponent(
        [](juce::Component& dialog) -> juce::Component* {
            auto* panel = FindChild<CPanelChooseColor>(dialog);
            if (panel == nullptr) return nullptr;
            for (juce::Component* child : panel->Selector().getChildren()) {
                if (dynamic_cast<juce::Slider*>(child) != nullptr && child->getName() == "green")
                    return FindChild<juce::Label>(*child);
            }
            return nullptr;
        },
        keys,
        [&](juce::Component&, juce::Component& value) {
            if (auto* field = FindChild<juce::TextEditor>(value)) typed = field->getText();
        });
    EXPECT_TRUE(JCDialogChooseColor(&colour, false, nullptr));
    EXPECT_EQ(typed, "00") << "the keys reached the green value";
    EXPECT_EQ(colour, juce::Colour(0xffff00ff)) << colour.toDisplayString(true);
}

TEST(ColourDialog, OnScreenEscapeLeavesTheColourAndReturnTakesTheSelectors) {
    juce::Colour colour = juce::Colours::blue;
    PostKeyToModal(kEscape, 5000, [](juce::Component& dialog) {
        if (auto* panel = FindChild<CPanelChooseColor>(dialog)) {
            panel->Selector().setCurrentColour(juce::Colours::orange);
        }
    });
    EXPECT_FALSE(JCDialogChooseColor(&colour, false, nullptr));
    EXPECT_EQ(colour, juce::Colours::blue);

    const juce::Colour chosen = juce::Colour(0xff2a7f3c);
    std::string screenshot;
    bool drawn = false;
    PostKeyToModal(kReturn, 5000, [&](juce::Component& dialog) {
        auto* panel = FindChild<CPanelChooseColor>(dialog);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->getWidth(), 480);
        EXPECT_EQ(panel->getHeight(), 320);
        panel->Selector().setCurrentColour(chosen);
        PumpMessages(30);
        const juce::Image image = Snapshot(dialog);
        screenshot = SaveScreenshot(image, "colour-dialog");
        // Each child draws inside its own bounds, not only the panel's background.
        for (juce::Component* child : {static_cast<juce::Component*>(&panel->Selector()),
                                       static_cast<juce::Component*>(&panel->OkButton()),
                                       static_cast<juce::Component*>(&panel->CancelButton())}) {
            drawn = HasDrawing(Snapshot(*child));
            EXPECT_TRUE(drawn);
        }
    });
    EXPECT_TRUE(JCDialogChooseColor(&colour, false, nullptr));
    EXPECT_EQ(colour, chosen);
    EXPECT_FALSE(screenshot.empty());
    EXPECT_TRUE(drawn);
    // The dialog window goes once its loop has ended.
    PumpMessages(50);
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

}  // namespace
