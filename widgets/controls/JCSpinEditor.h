#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "widgets/controller/JCController.h"
#include "widgets/controls/JCTextEditor.h"

// The option bits of a spin editor.
inline constexpr unsigned int kJCSpinNotifyWhileDragging = 0x01;
inline constexpr unsigned int kJCSpinNotifyUnchanged = 0x02;  // at the end of a drag back home
inline constexpr unsigned int kJCSpinNoWheel = 0x04;

class JCSpinEditor;

// The up and down arrows beside a spin editor's field: a vertical drag changes the value by one
// every two pixels (upward increases).
class JCSpinController : public JCController {
public:
    static inline const juce::Colour kColorBorder = juce::Colours::black.withAlpha(0.2f);
    static inline const juce::Colour kColorArrowPath = juce::Colours::black.withAlpha(0.5f);

    // The owner is not owned.
    explicit JCSpinController(JCSpinEditor& owner);

    bool isDragging() const { return fDragging; }
    // The two triangles, built with the first arrow control.
    static const juce::Path& getContentPath() { return sContentPath; }

    void paint(juce::Graphics& g) override;
    void mouseEvent(const JCMouseEvent& event) override;

private:
    static juce::Path sContentPath;

    JCSpinEditor& fOwner;
    int fDragStartValue = 0;
    int fDragStartY = 0;
    bool fChangedDuringDrag = false;
    bool fDragging = false;
};

// An integer field held to a range, with arrows to drag and the wheel. Typed text becomes the
// value, rounded and held to the range, when the field loses the focus or takes Return; a text
// that is no number leaves the value as it was and shows it again.
class JCSpinEditor : public JCController, public juce::TextEditor::Listener {
public:
    static constexpr int kMinArrowWidth = 12;
    static constexpr int kMaxArrowWidth = 24;

    explicit JCSpinEditor(unsigned int options);
    ~JCSpinEditor() override;

    void setOptions(unsigned int options) { fOptions = options; }
    void setOption(unsigned int bits, bool on);
    unsigned int getOptions() const { return fOptions; }

    // The range between a and b in either order; the field then accepts the longer of the two
    // ends' texts plus two characters (at least four). The value is set again, held to the
    // range.
    void setValueRange(int a, int b, bool notify);
    int getMinimum() const { return fMinimum; }
    int getMaximum() const { return fMaximum; }

    // Held to the range and shown; stored and, when asked, notified when it differs.
    void setValueAsSInt(int value, bool notify);
    // The same for an unsigned value, compared with the range without turning negative.
    void setValueAsUInt(unsigned int value, bool notify);
    int getValueAsSInt() const { return fValue; }

    // Replaces the field's text when it differs (the value stays as it is).
    void setText(const juce::String& text, bool notify);

    JCTextEditor& getEditor() { return fEditor; }
    JCSpinController& getArrows() { return fArrows; }

    void textEditorFocusLost(juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void mouseWheelMove(const juce::MouseEvent& event,
                        const juce::MouseWheelDetails& wheel) override;
    void resized() override;
    // The arrows take the mouse.
    void mouseEvent(const JCMouseEvent&) override {}

private:
    int clamped(long long value) const;
    void takeTypedValue();

    unsigned int fOptions;
    int fValue = 0;
    int fMinimum = 0;
    int fMaximum = 100;
    JCTextEditor fEditor;
    JCSpinController fArrows;
};
