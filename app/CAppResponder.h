#pragma once

#include "widgets/dialogs/JCResponder.h"

// The application's way to every question it asks: the splash screen goes first, so that it
// never stands over an alert or a chooser, then the question goes on to the responder that was in
// use when this one was made (the JUCE one, or one a test installed), or to the one given. It
// installs itself while it lives. Main thread only.
class CAppResponder : public JCResponder {
public:
    // next, when given, answers the questions in place of the responder in use.
    explicit CAppResponder(JCResponder* next = nullptr);
    // Puts back the responder it found installed, unless another one has been installed since.
    ~CAppResponder() override;
    CAppResponder(const CAppResponder&) = delete;
    CAppResponder& operator=(const CAppResponder&) = delete;

    int RunDialog(juce::DialogWindow::LaunchOptions& options) override;
    int Alert(const JCAlertQuestion& question) override;
    bool SaveFile(const JCFileQuestion& question, juce::File* chosen) override;
    bool OpenFiles(const JCFileQuestion& question, juce::Array<juce::File>* chosen) override;
    bool SaveFolder(const JCFileQuestion& question, juce::File* chosen) override;
    bool ChooseFolder(const JCFileQuestion& question, juce::File* chosen) override;
    int ShowPopupMenu(juce::PopupMenu& menu, const juce::PopupMenu::Options& options) override;
    void Beep() override;

    // True while a question is being asked: also while its window's loop unwinds once the window
    // has left the modal state, when JUCE counts no modal component any more.
    bool IsAsking() const { return fAsking > 0; }

private:
    // Counts a question for as long as it runs.
    class Asking {
    public:
        explicit Asking(int& depth) : fDepth(depth) { ++fDepth; }
        ~Asking() { --fDepth; }
        Asking(const Asking&) = delete;
        Asking& operator=(const Asking&) = delete;

    private:
        int& fDepth;
    };

    // What comes before any question; the responder that answers it.
    JCResponder& Next();

    JCResponder& fNext;
    JCResponder* fReplaced;
    int fAsking = 0;
};
