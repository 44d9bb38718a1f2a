/*
 * Converts a node identifier to and from text, a typed file and a value through the kernel's
 * integer routines, the shorter value forms calling those that take a pointer.
 */
#include "tree/nodes/ZKNodeID.h"

#include "kernel/files/ZKFileTyped.h"
#include "kernel/text/ZKStringForms.h"
#include "kernel/values/ZKValue.h"

ZKNodeID ZKNodeIDFromZKString(const ZKString& text) {
    int value = kZKNullNodeID;
    strGetasSInt32(text.c_str(), &value, kZKNullNodeID);
    return value;
}

ZKString ZKStringFromZKNodeID(ZKNodeID id) {
    // The longest text, -2147483648, takes 11 characters plus the terminator, so 16 hold any
    // identifier.
    char text[16];
    return ZKString(strSetasSInt32(text, id));
}

int ZKFileReadZKNodeID(const ZKFile& file, ZKNodeID* id, unsigned int order) {
    return ZKFileReadSInt32(file, id, order);
}

int ZKFileWriteZKNodeID(ZKFile& file, const ZKNodeID& id, unsigned int order) {
    return ZKFileWriteSInt32(file, id, order);
}

bool ZKValueGetasZKNodeID(const ZKValue& value, ZKNodeID* id) {
    long long number = 0;
    if (!value.GetasInteger(&number, false)) return false;
    *id = static_cast<ZKNodeID>(number);
    return true;
}

ZKNodeID ZKValueGetasZKNodeID(const ZKValue& value) {
    ZKNodeID id = kZKNullNodeID;
    // The result can be ignored: on failure id still holds the null identifier set above.
    ZKValueGetasZKNodeID(value, &id);
    return id;
}

ZKValue& ZKValueSetasZKNodeID(ZKValue* value, ZKNodeID id) {
    value->SetasInteger(id);
    return *value;
}

ZKValue ZKValueSetasZKNodeID(ZKNodeID id) {
    ZKValue value;
    return ZKValueSetasZKNodeID(&value, id);
}
