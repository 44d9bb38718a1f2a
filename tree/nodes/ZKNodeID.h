#pragma once

#include <cstdint>

#include "kernel/text/ZKString.h"

class ZKFile;
class ZKValue;

// The identifier of a node, unique within one tree. Identifiers, not pointers, leave memory: they
// link nodes in files and dictionaries and name nodes in histories, caches and view states.
// The root is 1 and ordinary nodes are positive; a negative identifier −k occurs only as the
// link of a top node of a saved sub-tree to node k outside the saved set.
using ZKNodeID = int32_t;

// Names no node; every link that points nowhere holds it.
inline constexpr ZKNodeID kZKNullNodeID = 0;
// The root node of every tree.
inline constexpr ZKNodeID kZKRootNodeID = 1;
// The largest identifier taken from outside input (2^31 − 2), so that the identifier after it
// still fits.
inline constexpr ZKNodeID kZKMaxNodeID = 2147483646;

// Where a node (or a chain of brothers) is put relative to a target node. 0 is no mode, which
// the operations that need one refuse.
using ZKLinkMode = unsigned int;
inline constexpr ZKLinkMode kZKLinkModeNone = 0;
inline constexpr ZKLinkMode kZKLinkModeFirstChild = 1;
inline constexpr ZKLinkMode kZKLinkModeLastChild = 2;
inline constexpr ZKLinkMode kZKLinkModeBefore = 3;
inline constexpr ZKLinkMode kZKLinkModeAfter = 4;

// The text read as a signed decimal number whatever the locale; any parsed value is returned as
// it is, a negative one included. A text that does not read as a number gives kZKNullNodeID.
ZKNodeID ZKNodeIDFromZKString(const ZKString& text);
// The decimal text of the identifier.
ZKString ZKStringFromZKNodeID(ZKNodeID id);

// One signed 32-bit number; order is the byte-order argument of the typed file functions (0 the
// file's own order). The file's status is returned.
int ZKFileReadZKNodeID(const ZKFile& file, ZKNodeID* id, unsigned int order = 0);
int ZKFileWriteZKNodeID(ZKFile& file, const ZKNodeID& id, unsigned int order = 0);

// Value form: an integer value ('intg'). Reading takes only an integer value, never converts, and
// leaves *id untouched on failure; the returning form gives kZKNullNodeID then.
bool ZKValueGetasZKNodeID(const ZKValue& value, ZKNodeID* id);
ZKNodeID ZKValueGetasZKNodeID(const ZKValue& value);
// Stores the identifier as a signed integer and returns the value.
ZKValue& ZKValueSetasZKNodeID(ZKValue* value, ZKNodeID id);
ZKValue ZKValueSetasZKNodeID(ZKNodeID id);
