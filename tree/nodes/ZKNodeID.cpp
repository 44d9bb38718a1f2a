#include "tree/nodes/ZKNodeID.h"

#include "kernel/files/ZKFileTyped.h"
#include "kernel/text/ZKStringForms.h"

ZKNodeID ZKNodeIDFromZKString(const ZKString& text) {
    int value = kZKNullNodeID;
    strGetasSInt32(text.c_str(), &value, kZKNullNodeID);
    return value;
}

ZKString ZKStringFromZKNodeID(ZKNodeID id) {
    char text[16];
    return ZKString(strSetasSInt32(text, id));
}

int ZKFileReadZKNodeID(const ZKFile& file, ZKNodeID* id, unsigned int order) {
    return ZKFileReadSInt32(file, id, order);
}

int ZKFileWriteZKNodeID(ZKFile& file, const ZKNodeID& id, unsigned int order) {
    return ZKFileWriteSInt32(file, id, order);
}
