#pragma once

#include <memory>
#include <vector>

#include "widgets/dialogs/JCResponder.h"

// The responder of a screenshot run (--screenshot), where nobody is there to answer: no question
// waits. An alert or a dialog is built as the JUCE responder builds it and its picture put on the
// screen where it would stand, in front of the windows, so that the screenshot shows it; then it is
// answered as a person who only pressed Return would, except that "Cancel", where there is one,
// is taken rather than anything that could change or lose work. Dialogs end closed, choosers
// cancelled, pop-up menus with nothing chosen. Each question and its answer is logged. Main thread
// only.
class CScreenshotResponder : public JCResponder {
public:
    CScreenshotResponder();
    ~CScreenshotResponder() override;
    CScreenshotResponder(const CScreenshotResponder&) = delete;
    CScreenshotResponder& operator=(const CScreenshotResponder&) = delete;

    // The answer given to an alert: its "Cancel" button when it has one, else its first.
    static int DefaultAnswer(const JCAlertQuestion& question);

    int RunDialog(juce::DialogWindow::LaunchOptions& options) override;
    int Alert(const JCAlertQuestion& question) override;
    bool SaveFile(const JCFileQuestion& question, juce::File* chosen) override;
    bool OpenFiles(const JCFileQuestion& question, juce::Array<juce::File>* chosen) override;
    bool SaveFolder(const JCFileQuestion& question, juce::File* chosen) override;
    bool ChooseFolder(const JCFileQuestion& question, juce::File* chosen) override;
    int ShowPopupMenu(juce::PopupMenu& menu, const juce::PopupMenu::Options& options) override;
    void Beep() override;

    // The pictures of the questions asked so far, front one last.
    int GetPictureCount() const { return static_cast<int>(fPictures.size()); }
    juce::Component* GetPicture(int index) const;

private:
    // Puts a picture of the window, as it would show, at the window's place on the screen.
    void ShowPictureOf(juce::Component& window);
    // A chooser that nobody answers: logged, cancelled.
    bool Unanswered(const char* kind, const JCFileQuestion& question);

    std::vector<std::unique_ptr<juce::Component>> fPictures;
};
