// A plug-in bundle for tests: its entry record reaches the bundle's own kernel and graphics
// copies.
#include "graphics/drawing/ZGContext.h"
#include "graphics/images/ZGBitmap.h"
#include "graphics/images/ZGImage.h"
#include "kernel/system/ZKPlatformDefs.h"
#include "kernel/text/ZKString.h"
#include "tests/kernel/TestPluginRecord.h"

namespace {

// Takes the wanted state as a flag, so that the one record entry reaches both the mute and the
// unmute call of the bundle's own log.
void MuteLog(bool mute) {
    if (mute) {
        ZKLogErrorMute();
    } else {
        ZKLogErrorUnmute();
    }
}

int LogError(int code, const char* text) {
    // The text goes in as the argument of "%s", so a percent sign in it is logged as it stands and
    // not read as a format.
    return ZKLogError(code, "%s", text);
}

void LogDebug(const char* text) {
    ZKLogDebug("TestPlugin", "debug", "%s", text);
}

void AssertFalse(const char* text) {
    ZKAssert(__FILE__, __func__, __LINE__, false, text);
}

ZKString* NewString(const char* text) {
    return new ZKString(text);
}

// Frees a string from NewString in the bundle, so that new and delete come from the same module.
void DeleteString(ZKString* string) {
    delete string;
}

void AssignString(ZKString* string, const char* text) {
    string->Assign(text);
}

uint32_t DrawnPixel(uint32_t x, uint32_t y) {
    // The zero fill gives the pixels that the rectangle leaves out a known value to compare with.
    const ZGBitmap source(4, 4, kZGBitmapOptionZeroFill);
    ZGContext ctx = source.GetContextOfBitmap();
    ctx.brush.SetStyleSolid(ZGColor{255, 0, 0, 255});
    ctx.DrawRect(ZGRect{1, 1, 3, 3});
    const ZGImage image(source);
    const ZGBitmap target(4, 4, kZGBitmapOptionZeroFill);
    target.GetContextOfBitmap().DrawImage(image, kZGNullPoint, kZGAffineTransformIdentity,
                                          kZGImageQualityDefault);
    const ZGColor c = target.GetPixelColor(x, y);
    // The colour parts are widened to uint32_t before the shift, as 255 << 24 would overflow an
    // int. Opaque red (255, 0, 0, 255) gives 0xFF0000FF.
    return uint32_t{c.red} << 24 | uint32_t{c.green} << 16 | uint32_t{c.blue} << 8 | c.alpha;
}

bool SetupResourceImage(const char* name) {
    return ZGImage().SetupFromResources(name);
}

}  // namespace

ZK_PLUGIN_EXPORT int pluginMain(void* record) {
    auto* entries = static_cast<TestPluginRecord*>(record);
    // The size is compared before an entry is written: a null record or one of another layout gets
    // -1 and stays untouched.
    if (entries == nullptr || entries->size != sizeof(TestPluginRecord)) return -1;
    entries->setLogProc = &ZKSetCustomLogMessageProc;
    entries->muteLog = &MuteLog;
    entries->logError = &LogError;
    entries->logDebug = &LogDebug;
    entries->assertFalse = &AssertFalse;
    entries->newString = &NewString;
    entries->deleteString = &DeleteString;
    entries->assignString = &AssignString;
    entries->drawnPixel = &DrawnPixel;
    entries->setupResourceImage = &SetupResourceImage;
    return 0;
}
