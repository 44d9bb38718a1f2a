#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class JCNativeComponent;
class JCNativeViewLinux;
// The platform's view behind a native component; opaque outside the platform layer.
using JCNativeView = JCNativeViewLinux;

// The bridge between native components and the platform's view, so that nothing else names it.
// The window argument of the creation is not used.
JCNativeView* JCNativeViewCreate(JCNativeComponent* owner, juce::TopLevelWindow* window);
// Deletes the view; null is ignored.
void JCNativeViewDelete(JCNativeView* view);
bool JCNativeViewActivateGPort(JCNativeView* view);
void JCNativeViewDeactivateGPort(JCNativeView* view);
// Redraws the whole view at the next paint.
void JCNativeViewRepaint(JCNativeView* view);
// Draws the view through the owner's nativeViewPaint into JUCE's graphics (the owner's paint).
void JCNativeViewPaint(JCNativeView* view, juce::Graphics& g);
// X11 has no promised-file drag: false, always.
bool JCNativeViewStartDragFileToSystem(void* view, const char* fileType);
