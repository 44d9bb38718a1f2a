#pragma once

#include "graphics/paths/ZGPath.h"
#include "kernel/text/ZKString.h"

class CGuidoDevice;

// Turns a note's music text and settings into one path: writes the GUIDO text, has the engraver
// parse, lay out and draw it into one shared device, and hands back the device's outlines scaled
// by font size / 200 with the y axis turned upward. Main thread only: from another thread Build
// gives null (logged once), since the shared device has no lock.
class CGuidoPathBuilder {
public:
    // Creates the shared device and starts the engraver once; true when a device exists.
    static bool Initialize();
    // A new path owned by the caller, or null without a device or on any engraver error.
    static ZGPath* Build(const ZKString& description, double fontSize, unsigned options,
                         unsigned clef, unsigned signature, unsigned meter1, unsigned meter2);
    // Lets the engraver drop its state and destroys the shared device.
    static void Terminate();

    // The text Build gives the engraver for these settings.
    static ZKString MakeText(const ZKString& description, unsigned options, unsigned clef,
                             unsigned signature, unsigned meter1, unsigned meter2);
    // The shared device (null when none), for the tests.
    static const CGuidoDevice* GetSharedDevice();

private:
    static CGuidoDevice* sGuidoDevice;
};
