#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ZKFilePath;

// A JUCE label without name or text, with a shortcut for a plain font of a given height.
class JCLabel : public juce::Label {
public:
    JCLabel();

    void setFontHeight(float height);
    // The plain font of the notes under a control: 3 points below JUCE's default, at least 9.
    void setFontSmallest();
    // The path's text, as the system names the file, as the label's text.
    void setZKFilePath(const ZKFilePath& path, juce::NotificationType notification);
};
