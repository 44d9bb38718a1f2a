/*
 * Starts the JUCE group frame with empty name and text.
 */
#include "widgets/controls/JCGroupComponent.h"

JCGroupComponent::JCGroupComponent() : juce::GroupComponent(juce::String(), juce::String()) {}
