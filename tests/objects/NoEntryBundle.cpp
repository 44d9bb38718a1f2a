// A bundle whose executable lacks the entry procedure.
#include "kernel/system/ZKPlatformDefs.h"

ZK_PLUGIN_EXPORT int pluginEntry(void*) {
    return 0;
}
