/*
 * Answers questions on the spot, so that no modal loop starts and the caller goes straight on.
 * Alerts and dialogs pass through ShowPictureOf, which freezes the window into an image and keeps
 * it on the desktop; choosers and pop-up menus are only logged. Pictures are added to fPictures
 * and not taken out again, so they stay on the screen until the responder is destroyed.
 */
#include "app/CScreenshotResponder.h"

#include "kernel/system/ZKLog.h"
#include "widgets/conversions/JCConversions.h"

namespace {

constexpr const char* kCancel = "Cancel";

// A question's picture on the screen: it shows, takes no click and no key.
class QuestionPicture : public juce::Component {
public:
    QuestionPicture(const juce::String& name, const juce::Image& image,
                    const juce::Rectangle<int>& bounds)
        : juce::Component(name), fImage(image) {
        setOpaque(false);
        setInterceptsMouseClicks(false, false);
        setWantsKeyboardFocus(false);
        setBounds(bounds);
        // The flags keep the picture out of the way of the windows beneath: no key and no click
        // goes to it.
        addToDesktop(juce::ComponentPeer::windowIsTemporary |
                     juce::ComponentPeer::windowIgnoresKeyPresses |
                     juce::ComponentPeer::windowIgnoresMouseClicks);
        setVisible(true);
        // False raises the picture without taking the keyboard focus from the window that has it.
        toFront(false);
    }

    void paint(juce::Graphics& g) override { g.drawImageAt(fImage, 0, 0); }

private:
    juce::Image fImage;
};

void LogQuestion(const char* kind, const juce::String& title, const juce::String& text,
                 const juce::String& answer) {
    ZKLog("# Screenshot: %s \"%s\" %s, answered %s\n", kind, JC2ZKString(title).c_str(),
          JC2ZKString(text).c_str(), JC2ZKString(answer).c_str());
}

}  // namespace

CScreenshotResponder::CScreenshotResponder() = default;

CScreenshotResponder::~CScreenshotResponder() = default;

// Looks at the first three buttons at most and compares the exact text, so a "Cancel" in another
// language or case is not found. Buttons "Save", "Don't Save", "Cancel" match at index 2 and give
// kJCAlertThirdButton; a lone "OK" matches nothing and gives kJCAlertFirstButton.
int CScreenshotResponder::DefaultAnswer(const JCAlertQuestion& question) {
    constexpr int kAnswers[] = {kJCAlertFirstButton, kJCAlertSecondButton, kJCAlertThirdButton};
    const int count = juce::jmin(question.buttons.size(), 3);
    for (int i = 0; i < count; ++i) {
        if (question.buttons[i] == kCancel) return kAnswers[i];
    }
    return kJCAlertFirstButton;
}

juce::Component* CScreenshotResponder::GetPicture(int index) const {
    return index >= 0 && index < GetPictureCount() ? fPictures[static_cast<size_t>(index)].get()
                                                   : nullptr;
}

// The window is drawn into an image of its own, so the picture does not depend on the window once
// this returns. The screen bounds put it where the window would stand.
void CScreenshotResponder::ShowPictureOf(juce::Component& window) {
    const juce::Image image = window.createComponentSnapshot(window.getLocalBounds());
    fPictures.push_back(
        std::make_unique<QuestionPicture>(window.getName(), image, window.getScreenBounds()));
}

int CScreenshotResponder::Alert(const JCAlertQuestion& question) {
    ShowPictureOf(*JCJuceResponder::MakeAlertWindow(question));
    const int answer = DefaultAnswer(question);
    // Turns the answer's constant back into a position among the buttons, for the log to name the
    // button by its text.
    const int index = answer == kJCAlertFirstButton ? 0 : answer == kJCAlertSecondButton ? 1 : 2;
    LogQuestion("alert", question.title, "\"" + question.message + "\"", question.buttons[index]);
    return answer;
}

int CScreenshotResponder::RunDialog(juce::DialogWindow::LaunchOptions& options) {
    // Made as running it would make it, pictured, and closed: a dialog closed changes nothing.
    const std::unique_ptr<juce::DialogWindow> dialog(options.create());
    // The dialog itself is deleted on return, without having run; only its picture stays up.
    if (dialog != nullptr) ShowPictureOf(*dialog);
    LogQuestion("dialog", options.dialogTitle, {}, "by closing it");
    return 0;
}

// The choosers do not pass on the caller's result pointer, so what it points to is left untouched
// and the false return alone tells of the cancelling.
bool CScreenshotResponder::Unanswered(const char* kind, const JCFileQuestion& question) {
    LogQuestion(kind, question.title, question.start.getFullPathName(), "by cancelling it");
    return false;
}

bool CScreenshotResponder::SaveFile(const JCFileQuestion& question, juce::File*) {
    return Unanswered("save chooser", question);
}

bool CScreenshotResponder::OpenFiles(const JCFileQuestion& question, juce::Array<juce::File>*) {
    return Unanswered("open chooser", question);
}

bool CScreenshotResponder::SaveFolder(const JCFileQuestion& question, juce::File*) {
    return Unanswered("folder chooser", question);
}

bool CScreenshotResponder::ChooseFolder(const JCFileQuestion& question, juce::File*) {
    return Unanswered("folder chooser", question);
}

int CScreenshotResponder::ShowPopupMenu(juce::PopupMenu&, const juce::PopupMenu::Options&) {
    LogQuestion("pop-up menu", {}, {}, "with nothing chosen");
    return 0;
}

void CScreenshotResponder::Beep() {}
