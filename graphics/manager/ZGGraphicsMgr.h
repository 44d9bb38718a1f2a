#pragma once

// Starts and stops the graphics library, once per process: the application calls Initialize at
// launch, before any window is drawn, and Terminate at shutdown. Main thread only.
class ZGGraphicsMgr {
public:
    // The option word of Initialize: the low byte is the font options (kZGFontOption…), the
    // second byte the image options (kZGImageOption…), kept in place. The application passes
    // this one: fonts shared, made at once and falling back to the default font, shared images
    // kept loaded.
    static constexpr unsigned kApplicationOptions = 0x107;

    // Nothing when started; otherwise reads the main screen's display scale into
    // gZGDisplayScale, starts the fonts (ZGFont::LowInitialize) and the images
    // (ZGImage::LowInitialize) with the options, and marks the library started.
    static void Initialize(unsigned options);
    // Only when started: stops the images (every shared image let go, image options cleared),
    // then the fonts, and marks the library stopped; a later Initialize starts it again.
    static void Terminate();
    // Whether the library is started.
    static bool IsInitialized() { return sInitialized; }

private:
    static bool sInitialized;
};
