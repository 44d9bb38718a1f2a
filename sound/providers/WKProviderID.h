#pragma once

#include <cstdint>

#include "kernel/containers/ZTArray.h"

class ZKFile;
class ZKValue;

// A sound provider's identifier: providers are numbered from 1 in creation order within a run; 0
// is no provider.
using WKProviderID = uint32_t;
inline constexpr WKProviderID kWKNullProviderID = 0;

// File form: one 32-bit unsigned integer in the given byte order (kZKFileBigEndian or
// kZKFileLittleEndian; 0 takes the file's own). The file layer's status.
int ZKFileReadWKProviderID(const ZKFile& file, WKProviderID* id, unsigned int byteOrder);
int ZKFileWriteWKProviderID(ZKFile& file, WKProviderID id, unsigned int byteOrder);

// Value form: an unsigned integer value ('intg').
bool ZKValueGetasWKProviderID(const ZKValue& value, WKProviderID* id);
// 0 when the value does not read as a 32-bit unsigned integer.
WKProviderID ZKValueGetasWKProviderID(const ZKValue& value);
ZKValue& ZKValueSetasWKProviderID(ZKValue* value, WKProviderID id);
ZKValue ZKValueSetasWKProviderID(WKProviderID id);

// Maps the identifiers that a document recorded to the identifiers of this run. Old and new
// identifiers range over 1 to 16383.
class WKProviderRenum {
public:
    static constexpr WKProviderID kMaxID = 16383;

    WKProviderRenum() { fNewIDs.reserve(20); }
    WKProviderRenum(const WKProviderRenum&) = default;
    WKProviderRenum& operator=(const WKProviderRenum&) = default;

    void Assign(const WKProviderRenum& other) { fNewIDs = other.fNewIDs; }
    void Clear() { fNewIDs.clear(); }
    // False when either identifier lies outside 1 to 16383 or oldID is mapped already (a
    // collision); otherwise maps oldID to newID.
    bool AddEntry(WKProviderID oldID, WKProviderID newID);
    // Replaces *id by its mapping (true); an identifier without one becomes 0 (false).
    bool MatchID(WKProviderID* id) const;

private:
    ZTArray<WKProviderID> fNewIDs;  // by old identifier; 0 where none
};
