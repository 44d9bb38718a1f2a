#include "app/CUtilWindowConsole.h"

#include <algorithm>

#include "app/CApplication.h"
#include "app/rubrics/CRubrics.h"
#include "kernel/text/ZKString.h"
#include "objects/plugin/WKServices.h"
#include "widgets/conversions/JCConversions.h"
#include "widgets/windows/JCWindowPlacement.h"

namespace {

constexpr double kScreenRatio = 0.35;
constexpr int kMinWidth = 400;
constexpr int kMinHeight = 200;
// The bottom right corner of the screen (JCWindowOnScreen's placement flags).
constexpr unsigned int kScreenPlace = 0x04 | 0x08;
constexpr float kFontHeight = 12.0f;
constexpr float kOutlineAlpha = 0.8f;

// The rubric windows stand, always on top, in a column at the right edge of the screen, inside
// its margins: the console takes the bottom right corner of the room they leave, so that none
// of it hides under them. Only a screen too narrow for both gives the console its own corner.
void PlaceBesideTheRubrics(juce::DocumentWindow& console) {
    const juce::Rectangle<int> work = JCWindowOnScreen::GetParentScreenBounds(&console);
    const int marginX = JCWindowOnScreen::sCurrWindowMarginX;
    juce::Rectangle<int> room = work.withTrimmedRight(marginX + kCRubricGlobalWidth);
    if (room.getWidth() - 2 * marginX < kMinWidth) room = work;
    const int width = static_cast<int>(work.getWidth() * kScreenRatio);
    const int total = static_cast<int>(work.getHeight() * kScreenRatio);
    JCWindowOnScreen::SetBounds(
        &console, JCPlaceContentAtCorner(room, marginX, JCWindowOnScreen::sCurrWindowMarginY, width,
                                         total, kMinWidth, kMinHeight, kScreenPlace));
}

juce::String ConsoleTitle() {
    const juce::String name = CApplication::sShared != nullptr
                                  ? CApplication::sShared->getApplicationName()
                                  : juce::String("Zonoscribe");
    WKLocaleSetDomain("Application");
    return name + " " + juce::String(WKLocaleGetString("Console"));
}

}  // namespace

CUtilWindowConsole::CUtilWindowConsole(CConsoleTextStack* textStack)
    : CUtilWindow(ConsoleTitle(), true),
      fOwnTextStack(textStack == nullptr ? std::make_unique<CConsoleTextStack>() : nullptr),
      fTextStack(textStack != nullptr ? textStack : fOwnTextStack.get()) {
    fTextEditor.setReadOnly(true);
    fTextEditor.setCaretVisible(false);
    fTextEditor.setScrollbarsShown(true);
    fTextEditor.setMultiLine(true, true);
    fTextEditor.setReturnKeyStartsNewLine(false);
    fTextEditor.setFont(
        juce::Font(juce::Font::getDefaultMonospacedFontName(), kFontHeight, juce::Font::plain));
    fTextEditor.setColour(juce::TextEditor::outlineColourId,
                          juce::Colours::black.withAlpha(kOutlineAlpha));
    fTextEditor.setInputRestrictions(kMaxChars);
    setContentNonOwned(&fTextEditor, false);
    PlaceBesideTheRubrics(*this);
    Show(true);
    giveMeIdling(true);
}

CUtilWindowConsole::~CUtilWindowConsole() {
    giveMeIdling(false);
    clearContentComponent();
}

void CUtilWindowConsole::LogMessage(const char* text) {
    if (text == nullptr || text[0] == 0) return;
    if (!juce::MessageManager::existsAndIsCurrentThread()) {
        fTextStack->Push(text);
        return;
    }
    // The lines of other threads came first.
    if (!fTextStack->IsEmpty()) FlushTextStack();
    AppendTextToConsole(text);
}

void CUtilWindowConsole::Clear() {
    fTextEditor.clear();
}

void CUtilWindowConsole::idlingCallback() {
    if (!fTextStack->IsEmpty()) FlushTextStack();
}

void CUtilWindowConsole::FlushTextStack() {
    // Taken out in one step; the text is shown after the stack is let go, so that logging
    // threads never wait on the text editor.
    if (const char* text = fTextStack->Take()) AppendTextToConsole(text);
}

void CUtilWindowConsole::AppendTextToConsole(const char* text) {
    if (text == nullptr || text[0] == 0) return;
    const juce::String added = ZK2JCString(ZKString(text));
    const int length = added.length();
    if (length + fTextEditor.getTotalNumChars() >= kMaxChars) {
        fTextEditor.setHighlightedRegion(juce::Range<int>(0, std::max(kTrimChars, length)));
        fTextEditor.insertTextAtCaret(juce::String());
    }
    fTextEditor.moveCaretToEnd();
    fTextEditor.insertTextAtCaret(added);
}
