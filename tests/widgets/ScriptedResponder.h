#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "widgets/dialogs/JCDialogKeys.h"
#include "widgets/dialogs/JCResponder.h"

// The responder of GUI tests: installed while it lives, it answers every question from its script
// in order, records each one, and fails the test on a question that the script does not answer
// next (which it then answers as cancelled) and on answers left over at its end.

enum class QuestionKind {
    kDialog,
    kAlert,
    kSaveFile,
    kOpenFiles,
    kSaveFolder,
    kChooseFolder,
    kPopupMenu,
    kBeep
};

const char* QuestionKindName(QuestionKind kind);

struct AskedQuestion {
    QuestionKind kind = QuestionKind::kAlert;
    // Dialogs, alerts and choosers.
    juce::String title;
    // Alerts.
    juce::String message;
    juce::StringArray buttons;
    bool critical = false;
    // Choosers.
    juce::File start;
    juce::StringArray extensions;
    bool multiple = false;
    // Pop-up menus: the texts of the items, sub-menus' items after their parent's.
    juce::StringArray items;
};

class ScriptedResponder : public JCResponder {
public:
    // Receives a dialog's content, drives it as a person would (a colour, a button) and gives
    // the code the dialog ends with.
    using Drive = std::function<int(juce::Component& content)>;

    ScriptedResponder();
    ~ScriptedResponder() override;
    ScriptedResponder(const ScriptedResponder&) = delete;
    ScriptedResponder& operator=(const ScriptedResponder&) = delete;

    // The script, answered in this order.
    ScriptedResponder& AnswerAlert(int answer);
    ScriptedResponder& AnswerSaveFile(const juce::File& file);
    ScriptedResponder& AnswerOpenFiles(const juce::Array<juce::File>& files);
    ScriptedResponder& AnswerSaveFolder(const juce::File& folder);
    ScriptedResponder& AnswerChooseFolder(const juce::File& folder);
    // A chooser of that kind confirmed with what it proposes, as a person who only presses its
    // confirming button: the start file it was given.
    ScriptedResponder& AcceptProposal(QuestionKind kind);
    // A chooser of that kind cancelled.
    ScriptedResponder& Cancel(QuestionKind kind);
    ScriptedResponder& AnswerDialog(Drive drive);
    ScriptedResponder& AnswerMenu(int itemId);
    ScriptedResponder& ExpectBeep();

    const std::vector<AskedQuestion>& Questions() const { return fQuestions; }
    // The last question, which must exist.
    const AskedQuestion& Last() const;
    size_t AnswersLeft() const { return fAnswers.size(); }

    int RunDialog(juce::DialogWindow::LaunchOptions& options) override;
    int Alert(const JCAlertQuestion& question) override;
    bool SaveFile(const JCFileQuestion& question, juce::File* chosen) override;
    bool OpenFiles(const JCFileQuestion& question, juce::Array<juce::File>* chosen) override;
    bool SaveFolder(const JCFileQuestion& question, juce::File* chosen) override;
    bool ChooseFolder(const JCFileQuestion& question, juce::File* chosen) override;
    int ShowPopupMenu(juce::PopupMenu& menu, const juce::PopupMenu::Options& options) override;
    void Beep() override;

private:
    struct Answer {
        QuestionKind kind;
        int code = 0;
        bool chosen = false;
        bool proposal = false;
        juce::Array<juce::File> files;
        Drive drive;
    };

    // The next answer when it is of the kind asked, else a failure and null.
    const Answer* Take(const AskedQuestion& question);
    bool AnswerFiles(QuestionKind kind, const JCFileQuestion& question,
                     juce::Array<juce::File>* chosen);

    std::vector<AskedQuestion> fQuestions;
    std::deque<Answer> fAnswers;
    Answer fTaken;
};

// Runs dialogs for real, on the desktop, as a modal loop that a posted key ends (with the keys
// the program's dialogs have), and answers the questions asked inside or after them from its
// script.
class RealDialogResponder : public ScriptedResponder {
public:
    int RunDialog(juce::DialogWindow::LaunchOptions& options) override {
        return JCDialogKeys::RunModal(options);
    }
};

// Clicks the button of the content whose text is that, as a mouse click would, and lets the
// click's messages run; false when no such button exists.
bool ClickButtonNamed(juce::Component& content, const juce::String& text);

// Selects the box's item whose text is that, as a pick from its list does (its listeners hear it
// at once); false when no item has the text.
bool ChooseItemNamed(juce::ComboBox& box, const juce::String& text);

// Posts a key press for whatever component is modal once the message loop runs: it waits, within
// the time, for a modal component to appear, then hands the key to the peer of its window, as the
// keyboard would. before, when given, runs on the modal component first.
void PostKeyToModal(const juce::KeyPress& key, int withinMilliseconds = 5000,
                    std::function<void(juce::Component&)> before = {});

// What a modal dialog does with keys typed while one of its components holds the keyboard, as a
// person gives them: once the next modal component shows (within the time), the component that
// pick finds in it is clicked at its centre through the window's peer, as the mouse does; once it
// holds the keyboard (and the window the display's), each key goes 40 ms after the one before to
// give, or by default to the window's peer, as the keyboard hands it to whatever has the focus.
// beforeLast, when given, sees the dialog and the picked component before the last key. A dialog
// still modal the time after the last key is closed (code 0, as its title bar's button closes it)
// and the failure recorded: a key the dialog ignores fails the test rather than leaving it
// waiting.
void PostKeysToModalComponent(
    std::function<juce::Component*(juce::Component& dialog)> pick, std::vector<juce::KeyPress> keys,
    std::function<void(juce::Component& dialog, juce::Component& picked)> beforeLast = {},
    int withinMilliseconds = 10000, std::function<void(const juce::KeyPress& key)> give = {});
// The key presses that type the text.
std::vector<juce::KeyPress> KeysTyping(const std::string& text);
