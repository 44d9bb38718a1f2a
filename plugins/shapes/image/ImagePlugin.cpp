// The image bundle's one export.
#include "kernel/system/ZKPlatformDefs.h"
#include "plugins/shapes/image/CStdImage.h"

ZK_PLUGIN_EXPORT int pluginMain(void* record) {
    return CStdImage::pluginMain(record);
}
