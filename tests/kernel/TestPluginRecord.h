#pragma once

#include <cstdint>

#include "kernel/system/ZKLog.h"

class ZKString;

// The test bundle's entry record: its pluginMain fills in these entries into the bundle's own
// kernel and graphics copies, so that a test reaches them beside the host's.
struct TestPluginRecord {
    unsigned int size;  // sizeof(TestPluginRecord), set by the host and checked by the bundle
    void (*setLogProc)(ZKLogMessageProc proc, bool anyThread);
    void (*muteLog)(bool mute);
    int (*logError)(int code, const char* text);
    void (*logDebug)(const char* text);
    void (*assertFalse)(const char* text);
    ZKString* (*newString)(const char* text);
    void (*deleteString)(ZKString* string);
    void (*assignString)(ZKString* string, const char* text);
    // The bundle's graphics copy: fills the rectangle (1, 1)–(3, 3) of a 4 × 4 bitmap in red,
    // takes an image of it, draws that image into a second bitmap and returns the pixel (x, y)
    // of the second, as 0xRRGGBBAA.
    uint32_t (*drawnPixel)(uint32_t x, uint32_t y);
    // Sets up an image from the bundle's resource of that name; true when found.
    bool (*setupResourceImage)(const char* name);
};
