#pragma once

#include <cstdint>

// A message to the objects of a tree, delivered to each object's method slot 19 by the tree. The
// system itself defines no kinds; the root class ignores every message.
class ZKMessage {
public:
    ZKMessage(uint32_t kind, int32_t value) : kind(kind), value(value) {}

    // What the message is about.
    uint32_t kind;
    // Its argument.
    int32_t value;
};
