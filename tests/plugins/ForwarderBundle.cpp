// A bundle for the tests that hands out the application services of its own copy of the
// interface side, which no class set-up has given a kernel host table: what a plug-in answers
// without the application.
#include "kernel/system/ZKPlatformDefs.h"
#include "objects/plugin/WKServices.h"
#include "tests/plugins/ForwarderRecord.h"

ZK_PLUGIN_EXPORT int pluginMain(void* record) {
    auto* forwarders = static_cast<ForwarderRecord*>(record);
    forwarders->applicationProperty = &WKGetApplicationProperty;
    forwarders->standardPath = &WKGetStandardPath;
    forwarders->localeSetDomain = &WKLocaleSetDomain;
    forwarders->localeGetString = &WKLocaleGetString;
    return 0;
}
