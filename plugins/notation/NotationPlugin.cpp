// The notation bundle's one export.
#include "kernel/system/ZKPlatformDefs.h"
#include "plugins/notation/CStdNote.h"

ZK_PLUGIN_EXPORT int pluginMain(void* record) {
    return CStdNote::pluginMain(record);
}
