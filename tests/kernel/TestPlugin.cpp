// A plug-in bundle for tests: its entry record reaches the bundle's own kernel copy.
#include "kernel/system/ZKPlatformDefs.h"
#include "kernel/text/ZKString.h"
#include "tests/kernel/TestPluginRecord.h"

namespace {

void MuteLog(bool mute) {
    if (mute) {
        ZKLogErrorMute();
    } else {
        ZKLogErrorUnmute();
    }
}

int LogError(int code, const char* text) {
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

void DeleteString(ZKString* string) {
    delete string;
}

void AssignString(ZKString* string, const char* text) {
    string->Assign(text);
}

}  // namespace

ZK_PLUGIN_EXPORT int pluginMain(void* record) {
    auto* entries = static_cast<TestPluginRecord*>(record);
    if (entries == nullptr || entries->size != sizeof(TestPluginRecord)) return -1;
    entries->setLogProc = &ZKSetCustomLogMessageProc;
    entries->muteLog = &MuteLog;
    entries->logError = &LogError;
    entries->logDebug = &LogDebug;
    entries->assertFalse = &AssertFalse;
    entries->newString = &NewString;
    entries->deleteString = &DeleteString;
    entries->assignString = &AssignString;
    return 0;
}
