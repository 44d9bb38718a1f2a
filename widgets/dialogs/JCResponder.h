#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

// Every modal question the program asks its user goes through one responder: dialogs, alerts,
// file and folder choosers, pop-up menus and the beep. The default one asks through JUCE; a test
// installs its own, which answers from a script, so that no question waits for a person.

// The answers of an alert: its first, second or third button, or none (Escape, closed, failed).
inline constexpr int kJCAlertFirstButton = 1;
inline constexpr int kJCAlertSecondButton = 0;
inline constexpr int kJCAlertThirdButton = 2;
inline constexpr int kJCAlertNoButton = -1;

struct JCAlertQuestion {
    // Never empty: the application's name stands for a title not given.
    juce::String title;
    juce::String message;
    // One to three texts, left to right; the first one answers Return.
    juce::StringArray buttons;
    // A warning or an error rather than a message.
    bool critical = false;
    // The alert is centred over this component's window when given.
    const juce::Component* near = nullptr;
};

struct JCFileQuestion {
    juce::String title;
    // Where the chooser starts: a folder, or a file whose folder it opens with the file's name
    // proposed; no file lets the chooser decide.
    juce::File start;
    // The extensions of the files offered, without dots, matched whatever their case; none: any.
    juce::StringArray extensions;
    // An open chooser that takes several files.
    bool multiple = false;
};

class JCResponder {
public:
    virtual ~JCResponder() = default;

    // Runs the dialog that the options describe (its content, title and looks) until it ends;
    // the code it ended with (0 when closed).
    virtual int RunDialog(juce::DialogWindow::LaunchOptions& options) = 0;
    // The button chosen: kJCAlertFirstButton, kJCAlertSecondButton, kJCAlertThirdButton or
    // kJCAlertNoButton.
    virtual int Alert(const JCAlertQuestion& question) = 0;
    // The choosers: true with the choice, false when cancelled (the result then untouched).
    // None of them asks about replacing an existing file or folder; their callers do.
    virtual bool SaveFile(const JCFileQuestion& question, juce::File* chosen) = 0;
    virtual bool OpenFiles(const JCFileQuestion& question, juce::Array<juce::File>* chosen) = 0;
    virtual bool SaveFolder(const JCFileQuestion& question, juce::File* chosen) = 0;
    virtual bool ChooseFolder(const JCFileQuestion& question, juce::File* chosen) = 0;
    // Shows the menu and waits; the chosen item's id, 0 when none was chosen.
    virtual int ShowPopupMenu(juce::PopupMenu& menu, const juce::PopupMenu::Options& options) = 0;
    virtual void Beep() = 0;
};

// The responder that asks through JUCE: alert windows, the desktop's file chooser when JUCE
// finds one (else JUCE's own), dialogs and JUCE's own chooser (with their Escape and Return
// wherever their keyboard focus is, JCDialogKeys) and menus in nested modal loops, JUCE's alert
// sound.
class JCJuceResponder : public JCResponder {
public:
    // useDesktopChoosers false keeps to JUCE's own file chooser even when the desktop has one.
    explicit JCJuceResponder(bool useDesktopChoosers = true);

    int RunDialog(juce::DialogWindow::LaunchOptions& options) override;
    int Alert(const JCAlertQuestion& question) override;
    bool SaveFile(const JCFileQuestion& question, juce::File* chosen) override;
    bool OpenFiles(const JCFileQuestion& question, juce::Array<juce::File>* chosen) override;
    bool SaveFolder(const JCFileQuestion& question, juce::File* chosen) override;
    bool ChooseFolder(const JCFileQuestion& question, juce::File* chosen) override;
    int ShowPopupMenu(juce::PopupMenu& menu, const juce::PopupMenu::Options& options) override;
    void Beep() override;

    // The alert window that Alert runs, built (centred over the near component's window, or
    // where JUCE centres alerts) but neither shown nor run: also what a picture of the question
    // draws.
    static std::unique_ptr<juce::AlertWindow> MakeAlertWindow(const JCAlertQuestion& question);

private:
    bool Choose(int browserFlags, const JCFileQuestion& question, juce::Array<juce::File>* chosen);

    bool fUseDesktopChoosers;
};

// The responder in use: the one installed, else the JUCE one. Main thread only.
JCResponder& JCGetResponder();
// Installs a responder (not owned; null goes back to the JUCE one); the one it replaces, null for
// the JUCE one.
JCResponder* JCSetResponder(JCResponder* responder);

// The extensions of a types text: its parts between "," and ";", trimmed, empty ones dropped.
juce::StringArray JCExtensionsFromTypes(const juce::String& types);
// The chooser's patterns for the types: "*.png;*.jpg", or "*.*" when there is no part.
juce::String JCWildcardFromTypes(const juce::String& types);
// Whether the file's extension is one of them, whatever the case; any file when there are none.
bool JCFileHasExtension(const juce::File& file, const juce::StringArray& extensions);

// The files a chooser offers: folders, and files with one of the extensions whatever the case,
// since names on Linux are case-sensitive and "*.png" alone would hide "X.PNG".
class JCExtensionFileFilter : public juce::FileFilter {
public:
    explicit JCExtensionFileFilter(const juce::StringArray& extensions);
    bool isFileSuitable(const juce::File& file) const override;
    bool isDirectorySuitable(const juce::File& file) const override;

private:
    juce::StringArray fExtensions;
};
