#pragma once

#include "tree/nodes/ZKNodeID.h"

class ZKDictionary;
class ZKTreeRenum;
class ZKValueArray;

// The node-state entries that views save with a document's window settings: one dictionary per
// node a view shows, {"ID": identifier, "NS": bit 0 opened, bit 1 user-visible, "CH": channel
// number, only when not 0}. A view keeps its entries under "NStates" in its renderer's settings,
// at the path "Window" → "Boxes" (array) → "Renderers" (array) → "NStates" (array).

// Appends the entry of one node.
void SetNStateToProperties(ZKValueArray& entries, ZKNodeID id, bool opened, bool uservis,
                           unsigned char chanum);
// The first entry of the identifier: false when there is none; otherwise true, and each output
// that is given is filled (a missing "NS" or "CH" reads as 0).
bool GetNStateFromProperties(const ZKValueArray& entries, ZKNodeID id, bool* opened, bool* uservis,
                             unsigned char* chanum);
// Maps the "ID" of every entry along the path through the renumbering (non-positive identifiers
// refused), replacing it where it changed: an identifier unknown to a renumbering that is not an
// identity becomes 0; so does each renderer's "EditedID" (the layer its column edits). A missing
// level, or an element that is not a dictionary, is skipped.
void RenumberNStateInProperties(ZKDictionary* properties, const ZKTreeRenum& renum);
