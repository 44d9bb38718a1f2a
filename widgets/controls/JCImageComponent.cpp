#include "widgets/controls/JCImageComponent.h"

// Sets the placement first; the image constructor delegates here before adding its picture.
JCImageComponent::JCImageComponent() {
    setImagePlacement(juce::RectanglePlacement(kPlacement));
}

JCImageComponent::JCImageComponent(const juce::Image& image) : JCImageComponent() {
    setImage(image);
}
