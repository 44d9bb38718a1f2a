/*
 * Translates JUCE modifier flags and controller mouse kinds into the kernel's own bits and states.
 * The key press and mouse event overloads both reduce to the raw-flag version, so one mapping
 * serves all.
 */
#include "widgets/controller/JCModifiers.h"

uint32_t JC2ZKModifiers(int juceFlags) {
    using Keys = juce::ModifierKeys;
    uint32_t bits = 0;
    if ((juceFlags & Keys::shiftModifier) != 0) bits |= kJCKernelModShift;
    if ((juceFlags & Keys::altModifier) != 0) bits |= kJCKernelModOption;
    if ((juceFlags & Keys::commandModifier) != 0) bits |= kJCKernelModCommand;
    // Where the command key is the control key, that key is command only.
    if (Keys::ctrlModifier != Keys::commandModifier && (juceFlags & Keys::ctrlModifier) != 0) {
        // Shift with Ctrl gives 0x1 | 0x8 = 0x9 where command is a separate key, but 0x1 | 0x4 =
        // 0x5 where Ctrl is the command key.
        bits |= kJCKernelModControl;
    }
    return bits;
}

uint32_t JC2ZKModifiers(const juce::KeyPress& key) {
    return JC2ZKModifiers(key.getModifiers().getRawFlags());
}

uint32_t JC2ZKModifiers(const JCMouseEvent& event) {
    return JC2ZKModifiers(event.mods.getRawFlags());
}

uint32_t JC2ZKMouseState(const JCMouseEvent& event) {
    // JUCE keeps the released button in a mouse-up event's modifiers, so this test also holds for
    // the release of the left button.
    const bool left = event.mods.isLeftButtonDown();
    switch (event.mouseState) {
        case kJCMouseMove:
            return kJCKernelMouseMoved;
        case kJCMouseDown:
            return left ? kJCKernelMousePressed : kJCKernelMouseNone;
        case kJCMouseDrag:
            return left ? kJCKernelMouseDragged : kJCKernelMouseNone;
        case kJCMouseUp:
            return left ? kJCKernelMouseReleased : kJCKernelMouseNone;
        case kJCMouseDoubleClick:
            return left ? kJCKernelMouseDoubleClick : kJCKernelMouseNone;
        default:
            return kJCKernelMouseNone;
    }
}
