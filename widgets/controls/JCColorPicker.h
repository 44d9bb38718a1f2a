#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "graphics/geometry/ZGColor.h"
#include "widgets/controller/JCController.h"

// The option bits of a colour picker.
inline constexpr unsigned int kJCColorPickerNotifyLive = 0x01;       // also while it changes
inline constexpr unsigned int kJCColorPickerNotifyUnchanged = 0x02;  // at the end even if unchanged
inline constexpr unsigned int kJCColorPickerNoWheel = 0x04;          // the wheel leaves the alpha
inline constexpr unsigned int kJCColorPickerAlpha = 0x08;            // alpha shown and editable

// A colour swatch. A double-click opens the colour dialog on its colour; with the alpha option
// the swatch shows the alpha as a grey on its right quarter (black opaque, white transparent) and
// a vertical drag or the wheel changes it. Listeners read isEditing() to tell the notifications
// sent while a dialog or a drag goes on from the final one.
class JCColorPicker : public JCController, public juce::ChangeListener {
public:
    explicit JCColorPicker(unsigned int options);

    void setOptions(unsigned int options);
    void setOption(unsigned int bits, bool on);
    unsigned int getOptions() const { return fOptions; }

    // When the colour differs: stores it, repaints and, when asked, notifies.
    void setColorValue(juce::Colour colour, bool notify);
    void setZGColorValue(ZGColor colour, bool notify);
    juce::Colour getColorValue() const { return fColor; }
    ZGColor getZGColorValue() const;
    bool isEditing() const { return fEditing; }

    // The colour dialog's live changes.
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

    void paint(juce::Graphics& g) override;
    void mouseEvent(const JCMouseEvent& event) override;
    void mouseWheelMove(const juce::MouseEvent& event,
                        const juce::MouseWheelDetails& wheel) override;

private:
    bool has(unsigned int bit) const { return (fOptions & bit) != 0; }
    // Stores and repaints; true when the colour changed.
    bool store(juce::Colour colour);
    void runColorDialog();
    void resetDrag();

    unsigned int fOptions;
    juce::Colour fColor = juce::Colours::black;
    juce::Colour fDragStartColor = juce::Colours::black;
    int fDragStartY = 0;
    bool fChangedDuringDrag = false;
    bool fEditing = false;
};
