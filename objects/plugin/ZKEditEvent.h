#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/geometry/ZGPoint.h"
#include "graphics/geometry/ZGRect.h"
#include "objects/plugin/ZKNSClientID.h"

// What the host tells an object's edit operation, and what the object answers in the same field:
// 1 the editing begins, 2 it ends, 3 a mouse event, 4 a key press; as answers, 2 ends the
// editing, 5 asks for the overlay to be drawn again, 6 for the layer.
using ZKEditSignal = uint32_t;
inline constexpr ZKEditSignal kZKEditSignalBegin = 1;
inline constexpr ZKEditSignal kZKEditSignalEnd = 2;
inline constexpr ZKEditSignal kZKEditSignalMouse = 3;
inline constexpr ZKEditSignal kZKEditSignalKey = 4;
inline constexpr ZKEditSignal kZKEditSignalRedrawOverlay = 5;
inline constexpr ZKEditSignal kZKEditSignalRedrawLayer = 6;

// The left button's part in a mouse event; none for other buttons and for keys.
using ZKMouseState = uint32_t;
inline constexpr ZKMouseState kZKMouseStateNone = 0;
inline constexpr ZKMouseState kZKMouseStateMoved = 1;
inline constexpr ZKMouseState kZKMouseStatePressed = 2;
inline constexpr ZKMouseState kZKMouseStateDragged = 3;
inline constexpr ZKMouseState kZKMouseStateReleased = 4;
inline constexpr ZKMouseState kZKMouseStateDoubleClick = 5;

// The record handed to an object's edit operation while the pointer and the keys belong to it.
// It crosses into plug-ins: its layout is fixed.
struct ZKEditEvent {
    ZKEditSignal signal;
    ZKMouseState mouseState;
    ZGPoint viewPosition;  // pixels of the view, y upward
    ZGPoint mapPosition;
    uint32_t modifiers;  // keys held: 1 shift, 2 option, 4 command, 8 control
    uint32_t reserved;   // 0
    uint32_t keyCode;    // of a key press; 0 for the mouse
    uint32_t character;  // the key press's character; 0 for the mouse
    ZGRect bounds;       // the object's map bounds when the editing began
    double rotation;     // radians, when the editing began
    ZKNSClientID client;
    // False on entry; the object sets it when it changed itself.
    bool modified;
};
static_assert(offsetof(ZKEditEvent, signal) == 0);
static_assert(offsetof(ZKEditEvent, mouseState) == 4);
static_assert(offsetof(ZKEditEvent, viewPosition) == 8);
static_assert(offsetof(ZKEditEvent, mapPosition) == 24);
static_assert(offsetof(ZKEditEvent, modifiers) == 40);
static_assert(offsetof(ZKEditEvent, reserved) == 44);
static_assert(offsetof(ZKEditEvent, keyCode) == 48);
static_assert(offsetof(ZKEditEvent, character) == 52);
static_assert(offsetof(ZKEditEvent, bounds) == 56);
static_assert(offsetof(ZKEditEvent, rotation) == 88);
static_assert(offsetof(ZKEditEvent, client) == 96);
static_assert(offsetof(ZKEditEvent, modified) == 104);
static_assert(sizeof(ZKEditEvent) == 112);
