#pragma once

#include "kernel/system/ZKLog.h"

class ZKString;

// The test bundle's entry record: its pluginMain fills in these entries into the bundle's own
// kernel copy, so that a test reaches that copy beside the host's.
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
};
