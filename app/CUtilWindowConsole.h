#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "app/CConsoleLogRoute.h"
#include "app/CConsoleTextStack.h"
#include "app/CUtilWindow.h"
#include "widgets/idle/JCIdlingCenter.h"

// The console: a utility window that shows the program's log in a read-only text. Lines logged on
// the main thread are appended at once; lines of other threads wait in the text stack until the
// next idle call, so that they never touch the user interface. The text keeps the most recent
// 50,000 characters at most.
class CUtilWindowConsole : public CUtilWindow,
                           public JCIdlingClient,
                           public CConsoleLogRoute::Sink {
public:
    // The most characters the text holds, and how many of the oldest go when it is full.
    static constexpr int kMaxChars = 50000;
    static constexpr int kTrimChars = 25000;

    // Titled with the application's name and "Console", sized from the screen (0.35 of it, at
    // least 400 × 200 with the title bar) in the bottom right corner that the rubric windows'
    // column leaves, shown, and asking for idle calls. Other threads' lines wait in the given
    // stack, which must outlive the console (the application's log route owns one for the whole
    // process), or else in a stack of the console's own.
    explicit CUtilWindowConsole(CConsoleTextStack* textStack = nullptr);
    ~CUtilWindowConsole() override;

    // Any thread. A null or empty text is ignored. Other threads' texts go to the text stack (a
    // text that does not fit is lost); on the main thread the stack is shown first, then the text.
    void LogMessage(const char* text);
    // Main thread: empties the text.
    void Clear();
    // Shows the text stack's lines when there are any.
    void idlingCallback() override;
    // The log route's lines of the main thread.
    void LogMainThreadLine(const char* text) override { LogMessage(text); }

    juce::TextEditor& GetTextEditor() { return fTextEditor; }
    const CConsoleTextStack& GetTextStack() const { return *fTextStack; }

private:
    void FlushTextStack();
    void AppendTextToConsole(const char* text);

    juce::TextEditor fTextEditor;
    std::unique_ptr<CConsoleTextStack> fOwnTextStack;
    CConsoleTextStack* fTextStack;
};
