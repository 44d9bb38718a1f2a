#pragma once

#include <cstddef>
#include <cstdint>

#include "kernel/text/ZKString.h"
#include "objects/plugin/ZKNSClientID.h"

// The signals of panel callbacks: 1 a panel starts editing objects, 2 an idle call of a panel
// that asks for them, 3 a user action on a control.
using ZKGUISignal = uint32_t;
inline constexpr ZKGUISignal kZKGUISignalOpen = 1;
inline constexpr ZKGUISignal kZKGUISignalIdle = 2;
inline constexpr ZKGUISignal kZKGUISignalChange = 3;

// The record handed to an object's panel callback. It crosses into plug-ins: its layout is fixed.
struct ZKGUIEvent {
    ZKGUISignal signal;
    uint32_t controlID;    // the control that changed (signal 3); 0 for panel events
    uint32_t inProgress;   // 1 while a slider or colour drag goes on
    uint32_t modifiers;    // keys held: 1 shift, 2 option, 4 command, 8 control
    uint32_t objectIndex;  // the edited object being called
    uint32_t objectCount;  // the number of edited objects
    ZKNSClientID client;   // the description's view client when the event was made
    uint64_t reserved;
    // Empty; a callback that changed object data writes the name of the change here, which
    // the undo history shows.
    ZKString actionName;
};
static_assert(offsetof(ZKGUIEvent, signal) == 0);
static_assert(offsetof(ZKGUIEvent, controlID) == 4);
static_assert(offsetof(ZKGUIEvent, inProgress) == 8);
static_assert(offsetof(ZKGUIEvent, modifiers) == 12);
static_assert(offsetof(ZKGUIEvent, objectIndex) == 16);
static_assert(offsetof(ZKGUIEvent, objectCount) == 20);
static_assert(offsetof(ZKGUIEvent, client) == 24);
static_assert(offsetof(ZKGUIEvent, reserved) == 32);
static_assert(offsetof(ZKGUIEvent, actionName) == 40);
static_assert(sizeof(ZKGUIEvent) == 40 + sizeof(ZKString));
