// The spiral bundle's one export.
#include "kernel/system/ZKPlatformDefs.h"
#include "plugins/shapes/spiral/CStdSpiral.h"

ZK_PLUGIN_EXPORT int pluginMain(void* record) {
    return CStdSpiral::pluginMain(record);
}
