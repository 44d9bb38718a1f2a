/*
 * Reads and writes provider identifiers as 32-bit unsigned numbers, in files and as values, and
 * keeps the table that translates a document's recorded identifiers into those of this run.
 */
#include "sound/providers/WKProviderID.h"

#include "kernel/files/ZKFileTyped.h"
#include "kernel/values/ZKValue.h"
#include "kernel/values/ZKValueHelpers.h"

int ZKFileReadWKProviderID(const ZKFile& file, WKProviderID* id, unsigned int byteOrder) {
    return ZTNumbersLow<unsigned int, 32>::ReadFromFile(file, id, 1, sizeof(WKProviderID),
                                                        byteOrder);
}

int ZKFileWriteWKProviderID(ZKFile& file, WKProviderID id, unsigned int byteOrder) {
    return ZTNumbersLow<unsigned int, 32>::WriteToFile(file, &id, 1, sizeof(WKProviderID),
                                                       byteOrder);
}

bool ZKValueGetasWKProviderID(const ZKValue& value, WKProviderID* id) {
    return ZKValueGetasUInt(value, id, false);
}

WKProviderID ZKValueGetasWKProviderID(const ZKValue& value) {
    WKProviderID id = kWKNullProviderID;
    return ZKValueGetasWKProviderID(value, &id) ? id : kWKNullProviderID;
}

ZKValue& ZKValueSetasWKProviderID(ZKValue* value, WKProviderID id) {
    return ZKValueSetasUInt(value, id);
}

ZKValue ZKValueSetasWKProviderID(WKProviderID id) {
    return ZKValueSetasUInt(id);
}

// The table is indexed by old identifier, with 0 where nothing is mapped. The range test comes
// first, so the table never grows beyond 16384 places. On an empty table, AddEntry(5, 12) makes
// six places, 0 to 4 unmapped; a second entry for 5 is refused and the 12 stays.
bool WKProviderRenum::AddEntry(WKProviderID oldID, WKProviderID newID) {
    if (oldID == 0 || oldID > kMaxID || newID == 0 || newID > kMaxID) return false;
    if (oldID < fNewIDs.size() && fNewIDs[oldID] != kWKNullProviderID) return false;
    if (oldID >= fNewIDs.size()) fNewIDs.resize(oldID + 1, kWKNullProviderID);
    fNewIDs[oldID] = newID;
    return true;
}

bool WKProviderRenum::MatchID(WKProviderID* id) const {
    const WKProviderID mapped = *id < fNewIDs.size() ? fNewIDs[*id] : kWKNullProviderID;
    *id = mapped;
    return mapped != kWKNullProviderID;
}
