// The rectangle bundle's one export.
#include "kernel/system/ZKPlatformDefs.h"
#include "plugins/shapes/rectangle/CStdRect.h"

ZK_PLUGIN_EXPORT int pluginMain(void* record) {
    return CStdRect::pluginMain(record);
}
