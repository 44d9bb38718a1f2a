#pragma once

#include <cstdint>
#include <vector>

class ZKObjectSymbol;

// The log of the changes that ZKObjectSymbol::GetLifeChangeCount counts: each symbol set up (from
// arguments or a file, re-reading in place included) or deleted, so that a cache of symbols (the
// symbol layers' hit index) can follow them one by one rather than start again.
struct ZKSymbolLifeChange {
    const ZKObjectSymbol* symbol;
    bool deleted;
};

// How many of the last life changes the log keeps.
inline constexpr unsigned int kZKSymbolLifeLogSize = 256;

// Appends the life changes from number first up to last, excluded (values of
// ZKObjectSymbol::GetLifeChangeCount), in order; false, nothing appended, when they are not all
// among the last kZKSymbolLifeLogSize. A symbol set up there may have been deleted after: only
// one whose last change in the range is not a deletion is still alive. Changes made on other
// threads meanwhile may be missed, as reading those symbols would race anyway.
bool ZKSymbolGetLifeChanges(uint64_t first, uint64_t last,
                            std::vector<ZKSymbolLifeChange>* changes);
