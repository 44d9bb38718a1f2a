#pragma once

#include <cstdint>

#include <juce_gui_basics/juce_gui_basics.h>

#include "widgets/controller/JCController.h"

// The kernel's modifier bits, as objects read them in their panel and edit events.
inline constexpr uint32_t kJCKernelModShift = 0x1;
inline constexpr uint32_t kJCKernelModOption = 0x2;
inline constexpr uint32_t kJCKernelModCommand = 0x4;
inline constexpr uint32_t kJCKernelModControl = 0x8;

// The kernel's mouse states: none (also every press, drag, release or double-click of another
// button than the left one), moved, pressed, dragged, released, double-click.
inline constexpr uint32_t kJCKernelMouseNone = 0;
inline constexpr uint32_t kJCKernelMouseMoved = 1;
inline constexpr uint32_t kJCKernelMousePressed = 2;
inline constexpr uint32_t kJCKernelMouseDragged = 3;
inline constexpr uint32_t kJCKernelMouseReleased = 4;
inline constexpr uint32_t kJCKernelMouseDoubleClick = 5;

// JUCE's modifier flags as kernel bits: shift, alt as option, the command key as command and a
// control key that is not the command key as control. On Linux the command key is Ctrl, so Ctrl
// gives command and the control bit never shows. Mouse-button flags never count.
uint32_t JC2ZKModifiers(int juceFlags);
uint32_t JC2ZKModifiers(const juce::KeyPress& key);
uint32_t JC2ZKModifiers(const JCMouseEvent& event);

// A controller's mouse event as a kernel mouse state: move gives moved; down, drag, up and
// double-click give theirs only with the left button among the event's modifiers; enter, exit
// and anything else give none.
uint32_t JC2ZKMouseState(const JCMouseEvent& event);
