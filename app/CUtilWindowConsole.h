#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/CConsoleTextStack.h"
#include "app/CUtilWindow.h"
#include "widgets/idle/JCIdlingCenter.h"

// The console: a utility window that shows the program's log in a read-only text. Lines logged on
// the main thread are appended at once; lines of other threads wait in the text stack until the
// next idle call, so that they never touch the user interface. The text keeps the most recent
// 50,000 characters at most.
class CUtilWindowConsole : public CUtilWindow, public JCIdlingClient {
public:
    // The most characters the text holds, and how many of the oldest go when it is full.
    static constexpr int kMaxChars = 50000;
    static constexpr int kTrimChars = 25000;

    // Titled with the application's name and "Console", sized from the screen, shown, and
    // asking for idle calls.
    CUtilWindowConsole();
    ~CUtilWindowConsole() override;

    // Any thread. A null or empty text is ignored. Other threads' texts go to the text stack (a
    // text that does not fit is lost); on the main thread the stack is shown first, then the text.
    void LogMessage(const char* text);
    // Main thread: empties the text.
    void Clear();
    // Shows the text stack's lines when there are any.
    void idlingCallback() override;

    juce::TextEditor& GetTextEditor() { return fTextEditor; }
    const CConsoleTextStack& GetTextStack() const { return fTextStack; }

private:
    void FlushTextStack();
    void AppendTextToConsole(const char* text);

    juce::TextEditor fTextEditor;
    CConsoleTextStack fTextStack;
};
