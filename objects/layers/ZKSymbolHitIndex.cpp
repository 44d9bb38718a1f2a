#include "objects/layers/ZKSymbolHitIndex.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "objects/shapes/ZKObjectSymbol.h"
#include "objects/shapes/ZKSymbolLifeLog.h"
#include "tree/nodes/ZKNode.h"

namespace {

// The hit test computes in floating point, each step within a few units of the last place of
// the numbers it adds; a slack of a billionth of those numbers' sum covers them many times over.
// Below it, subnormal results lose at most this much in view units.
constexpr double kRelativeSlack = 1e-9;
constexpr double kAbsoluteSlack = 1e-290;
// Within these sizes neither the hit test nor the bounds can overflow: numbers up to 10^200,
// view scales between 10^-100 and 10^100 keep every product below 10^301.
constexpr double kLargestNumber = 1e200;
constexpr double kSmallestScale = 1e-100;
constexpr double kLargestScale = 1e100;
// Entries per block: scanned in a row, they cost less than more levels of the trees.
constexpr size_t kBlockSize = 16;
// Entries per bucket of the order by left edge, when they spread evenly.
constexpr size_t kEntriesPerBucket = 4;
// Rebounded entries stay where they lay, widening their block; once more than one in this
// many was rebounded, the entries are sorted again.
constexpr size_t kReboundShareForSort = 8;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

bool IsModest(double v) {
    return std::fabs(v) <= kLargestNumber;
}

bool IsModestScale(double v) {
    return std::fabs(v) >= kSmallestScale && std::fabs(v) <= kLargestScale;
}

// The first slot of a symbol in a table of 2^bits slots: the top bits of its address times the
// golden ratio, which every bit of the address reaches.
size_t FirstSlot(const ZKObjectSymbol* symbol, unsigned int bits) {
    const auto address = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(symbol));
    return static_cast<size_t>((address * 0x9E3779B97F4A7C15ull) >> (64 - bits));
}

}  // namespace

const ZKObjectSymbol* ZKSymbolHitIndex::SymbolOf(const ZKNode* node) {
    const ZKObject* object = node->Object();
    if (object == nullptr || !object->IsKindOf(ZKObjectSymbol::_ClassQCastFlag())) return nullptr;
    return static_cast<const ZKObjectSymbol*>(object);
}

bool ZKSymbolHitIndex::Bound(Entry* entry, Box* box) {
    // The hit test turns the point back about the bounds' centre and compares it with the
    // bounds (in either order, as records read from files may hold them), with the same cosine
    // and sine: the points it accepts form the bounds turned about their centre.
    const ZKObjectSymbol* symbol = entry->candidate.symbol;
    const ZGRect& r = symbol->GetMapBounds();
    const double rotation = symbol->GetRotation();
    entry->cx = (r.x0 + r.x1) / 2.0;
    entry->cy = (r.y0 + r.y1) / 2.0;
    entry->halfWidth = std::fabs(r.x1 - r.x0) / 2.0;
    entry->halfHeight = std::fabs(r.y1 - r.y0) / 2.0;
    entry->cosine = rotation == 0.0 ? 1.0 : std::cos(rotation);
    entry->sine = rotation == 0.0 ? 0.0 : std::sin(rotation);
    const double c = std::fabs(entry->cosine);
    const double s = std::fabs(entry->sine);
    const double reachX = c * entry->halfWidth + s * entry->halfHeight;
    const double reachY = s * entry->halfWidth + c * entry->halfHeight;
    const double size =
        std::fabs(entry->cx) + std::fabs(entry->cy) + entry->halfWidth + entry->halfHeight;
    // Also false for a number that is not finite.
    if (!IsModest(size) || !IsModest(reachX) || !IsModest(reachY)) return false;
    entry->slack = kRelativeSlack * size + kAbsoluteSlack;
    *box = Box{entry->cx - reachX - entry->slack, entry->cx + reachX + entry->slack,
               entry->cy - reachY - entry->slack, entry->cy + reachY + entry->slack};
    return true;
}

void ZKSymbolHitIndex::Update(const Key& key) {
    if (fBuilt && fKey == key) return;
    const bool sameLinks = fBuilt && fKey.parent == key.parent &&
                           fKey.linksStamp == key.linksStamp &&
                           fKey.childLinkChanges == key.childLinkChanges;
    // Symbols made or deleted with the links as they were: an indexed symbol deleted since gives
    // up its entry, left in place as a hole that meets nothing and maps to no symbol, and a
    // symbol made since is no child, unless its node took it in place (then the index is built
    // anew). The deletions come before the geometry log, which may name a deleted symbol whose
    // address a new one took since.
    const auto dropDeleted = [&]() {
        std::vector<ZKSymbolLifeChange> changes;
        if (!ZKSymbolGetLifeChanges(fKey.lifeChanges, key.lifeChanges, &changes)) return false;
        if (fSlots.empty()) MapEntries();
        for (size_t k = 0; k < changes.size(); ++k) {
            const ZKObjectSymbol* symbol = changes[k].symbol;
            if (changes[k].deleted) {
                // Indexed before the key's count, so the entry's symbol is the one deleted.
                const size_t i = EntryOf(symbol);
                if (i != kNoEntry) {
                    fEntries[i].candidate.symbol = nullptr;
                    fBoxes[i] = Box{kInfinity, -kInfinity, kInfinity, -kInfinity};
                    IndexBlock(i / kBlockSize);
                    ++fReboundSinceSort;
                }
                std::erase_if(fUnbounded, [&](const Candidate& c) { return c.symbol == symbol; });
                continue;
            }
            const bool deletedLater =
                std::any_of(changes.begin() + static_cast<std::ptrdiff_t>(k) + 1, changes.end(),
                            [&](const ZKSymbolLifeChange& later) {
                                return later.deleted && later.symbol == symbol;
                            });
            if (deletedLater || EntryOf(symbol) != kNoEntry) continue;
            const ZKNode* node = symbol->Node();
            if (node != nullptr && node->Parent() == fKey.parent) return false;
        }
        return true;
    };
    const bool current = sameLinks && (fKey.lifeChanges == key.lifeChanges || dropDeleted()) &&
                         ReboundLogged(key.geometryChanges);
    fKey = key;
    fBuilt = true;
    if (!current) Rebuild(key);
}

bool ZKSymbolHitIndex::ReboundLogged(uint64_t newCount) {
    fLogged.clear();
    if (!ZKObjectSymbol::GetGeometryChanges(fKey.geometryChanges, newCount, &fLogged)) return false;
    if (fSlots.empty() && !fLogged.empty()) MapEntries();
    // The entries of the symbols deleted since the index was built were dropped, so the logged
    // symbols that map to an entry are alive; those of other parents, deleted ones, or those
    // that could not be bounded, map to none. Dropped entries count with the rebounded ones
    // towards sorting again, which removes them.
    for (const ZKObjectSymbol* symbol : fLogged) {
        const size_t i = EntryOf(symbol);
        if (i == kNoEntry) continue;
        Entry& entry = fEntries[i];
        if (!Bound(&entry, &fBoxes[i])) return false;
        fMaxCosine = std::max(fMaxCosine, std::fabs(entry.cosine));
        fMaxSine = std::max(fMaxSine, std::fabs(entry.sine));
        IndexBlock(i / kBlockSize);
        ++fReboundSinceSort;
    }
    if (fReboundSinceSort > fEntries.size() / kReboundShareForSort + kBlockSize) SortEntries();
    return true;
}

void ZKSymbolHitIndex::Rebuild(const Key& key) {
    fEntries.clear();
    fBoxes.clear();
    fUnbounded.clear();
    fMaxCosine = 0.0;
    fMaxSine = 0.0;
    uint32_t position = 0;
    for (ZKNode* node = key.parent != nullptr ? key.parent->Sub() : nullptr; node != nullptr;
         node = node->Next(), ++position) {
        const ZKObjectSymbol* symbol = SymbolOf(node);
        if (symbol == nullptr) continue;
        Entry entry{};
        entry.candidate = Candidate{node, symbol, position};
        Box box{};
        if (!Bound(&entry, &box)) {
            fUnbounded.push_back(entry.candidate);
            continue;
        }
        fMaxCosine = std::max(fMaxCosine, std::fabs(entry.cosine));
        fMaxSine = std::max(fMaxSine, std::fabs(entry.sine));
        fEntries.push_back(entry);
        fBoxes.push_back(box);
    }
    SortEntries();
}

void ZKSymbolHitIndex::SortEntries() {
    // Counted out into buckets of equal spans of left edges, about kEntriesPerBucket entries
    // each when they spread evenly: one pass that reads the entries in order. A bucket holding
    // more than a block is sorted on its own, so that crowds still make narrow blocks.
    // The holes of dropped entries go first.
    size_t kept = 0;
    for (size_t i = 0; i < fEntries.size(); ++i) {
        if (fEntries[i].candidate.symbol == nullptr) continue;
        fEntries[kept] = fEntries[i];
        fBoxes[kept] = fBoxes[i];
        ++kept;
    }
    fEntries.resize(kept);
    fBoxes.resize(kept);
    const size_t count = fEntries.size();
    fReboundSinceSort = 0;
    fSlots.clear();
    if (count > 0) {
        double low = fBoxes[0].x0;
        double high = low;
        for (const Box& box : fBoxes) {
            low = std::min(low, box.x0);
            high = std::max(high, box.x0);
        }
        const size_t buckets = std::max<size_t>(1, count / kEntriesPerBucket);
        const double perBucket = high > low ? static_cast<double>(buckets) / (high - low) : 0.0;
        const auto bucketOf = [&](const Box& box) {
            return std::min(buckets - 1, static_cast<size_t>((box.x0 - low) * perBucket));
        };
        fBucketStarts.assign(buckets + 1, 0);
        for (const Box& box : fBoxes) ++fBucketStarts[bucketOf(box) + 1];
        for (size_t b = 0; b < buckets; ++b) fBucketStarts[b + 1] += fBucketStarts[b];
        fSortedEntries.resize(count);
        fSortedBoxes.resize(count);
        fBucketFill.assign(fBucketStarts.begin(), fBucketStarts.end() - 1);
        for (size_t i = 0; i < count; ++i) {
            const size_t to = fBucketFill[bucketOf(fBoxes[i])]++;
            fSortedEntries[to] = fEntries[i];
            fSortedBoxes[to] = fBoxes[i];
        }
        fEntries.swap(fSortedEntries);
        fBoxes.swap(fSortedBoxes);
        for (size_t b = 0; b < buckets; ++b) {
            if (fBucketStarts[b + 1] - fBucketStarts[b] > kBlockSize)
                SortRange(fBucketStarts[b], fBucketStarts[b + 1]);
        }
    }
    IndexBlocks();
}

void ZKSymbolHitIndex::SortRange(size_t first, size_t last) {
    // Sorting the left edges with their entry's index moves 16 bytes per swap, not an entry.
    fOrder.clear();
    for (size_t i = first; i < last; ++i) fOrder.emplace_back(fBoxes[i].x0, i);
    std::sort(fOrder.begin(), fOrder.end());
    fSortedEntries.resize(fOrder.size());
    fSortedBoxes.resize(fOrder.size());
    for (size_t i = 0; i < fOrder.size(); ++i) {
        fSortedEntries[i] = fEntries[fOrder[i].second];
        fSortedBoxes[i] = fBoxes[fOrder[i].second];
    }
    std::copy(fSortedEntries.begin(), fSortedEntries.end(),
              fEntries.begin() + static_cast<std::ptrdiff_t>(first));
    std::copy(fSortedBoxes.begin(), fSortedBoxes.end(),
              fBoxes.begin() + static_cast<std::ptrdiff_t>(first));
}

void ZKSymbolHitIndex::IndexBlocks() {
    const size_t blocks = (fEntries.size() + kBlockSize - 1) / kBlockSize;
    fBlockLeaves = 1;
    while (fBlockLeaves < blocks) fBlockLeaves *= 2;
    fMinLeft.assign(2 * fBlockLeaves, kInfinity);
    fMaxRight.assign(2 * fBlockLeaves, -kInfinity);
    for (size_t i = 0; i < fBoxes.size(); ++i) {
        const size_t leaf = fBlockLeaves + i / kBlockSize;
        fMinLeft[leaf] = std::min(fMinLeft[leaf], fBoxes[i].x0);
        fMaxRight[leaf] = std::max(fMaxRight[leaf], fBoxes[i].x1);
    }
    for (size_t i = fBlockLeaves - 1; i > 0; --i) {
        fMinLeft[i] = std::min(fMinLeft[2 * i], fMinLeft[2 * i + 1]);
        fMaxRight[i] = std::max(fMaxRight[2 * i], fMaxRight[2 * i + 1]);
    }
}

void ZKSymbolHitIndex::IndexBlock(size_t block) {
    size_t node = fBlockLeaves + block;
    fMinLeft[node] = kInfinity;
    fMaxRight[node] = -kInfinity;
    const size_t last = std::min(fBoxes.size(), (block + 1) * kBlockSize);
    for (size_t i = block * kBlockSize; i < last; ++i) {
        fMinLeft[node] = std::min(fMinLeft[node], fBoxes[i].x0);
        fMaxRight[node] = std::max(fMaxRight[node], fBoxes[i].x1);
    }
    for (node /= 2; node > 0; node /= 2) {
        fMinLeft[node] = std::min(fMinLeft[2 * node], fMinLeft[2 * node + 1]);
        fMaxRight[node] = std::max(fMaxRight[2 * node], fMaxRight[2 * node + 1]);
    }
}

void ZKSymbolHitIndex::MapEntries() {
    fSlotBits = 1;
    while ((size_t{1} << fSlotBits) < 2 * fEntries.size()) ++fSlotBits;
    const size_t mask = (size_t{1} << fSlotBits) - 1;
    fSlots.assign(mask + 1, {nullptr, kNoEntry});
    for (size_t i = 0; i < fEntries.size(); ++i) {
        if (fEntries[i].candidate.symbol == nullptr) continue;
        size_t slot = FirstSlot(fEntries[i].candidate.symbol, fSlotBits);
        while (fSlots[slot].first != nullptr) slot = (slot + 1) & mask;
        fSlots[slot] = {fEntries[i].candidate.symbol, i};
    }
}

size_t ZKSymbolHitIndex::EntryOf(const ZKObjectSymbol* symbol) const {
    const size_t mask = fSlots.size() - 1;
    for (size_t slot = FirstSlot(symbol, fSlotBits); fSlots[slot].first != nullptr;
         slot = (slot + 1) & mask) {
        // A dropped entry keeps its slot, and its symbol's address may be a new symbol's.
        if (fSlots[slot].first == symbol) {
            const size_t i = fSlots[slot].second;
            return fEntries[i].candidate.symbol == symbol ? i : kNoEntry;
        }
    }
    return kNoEntry;
}

void ZKSymbolHitIndex::CollectEntries(const ZGPoint& point, const Box& area, double reachX,
                                      double reachY, double slack) {
    struct Branch {
        size_t node;
        size_t firstBlock;
        size_t blockCount;
    };
    // One pending right branch per level at most, and the trees have at most 64 levels.
    std::array<Branch, 2 * 64> pending;
    size_t top = 0;
    pending[top++] = Branch{1, 0, fBlockLeaves};
    while (top > 0) {
        const Branch b = pending[--top];
        if (fMinLeft[b.node] > area.x1 || fMaxRight[b.node] < area.x0) continue;
        if (b.blockCount > 1) {
            const size_t half = b.blockCount / 2;
            pending[top++] = Branch{2 * b.node + 1, b.firstBlock + half, half};
            pending[top++] = Branch{2 * b.node, b.firstBlock, half};
            continue;
        }
        const size_t last = std::min(fBoxes.size(), (b.firstBlock + 1) * kBlockSize);
        for (size_t i = b.firstBlock * kBlockSize; i < last; ++i) {
            const Box& box = fBoxes[i];
            if (box.x0 > area.x1 || box.x1 < area.x0 || box.y0 > area.y1 || box.y1 < area.y0)
                continue;
            // The point turned back as the hit test turns it, against the rectangle widened by
            // the reach: only the symbols that may really be hit are read.
            const Entry& e = fEntries[i];
            const double dx = point.x - e.cx;
            const double dy = point.y - e.cy;
            const double margin = slack + e.slack;
            if (std::fabs(e.cosine * dx + e.sine * dy) <= e.halfWidth + reachX + margin &&
                std::fabs(e.cosine * dy - e.sine * dx) <= e.halfHeight + reachY + margin) {
                fCandidates.push_back(e.candidate);
            }
        }
    }
}

bool ZKSymbolHitIndex::FindCandidates(const ZGPoint& point, const ZGAffineTransform& mapToView,
                                      double tolerance) {
    fCandidates.clear();
    // Only a view that scales and moves each axis on its own maps the reach of the tolerance
    // back to a box in map units.
    if (mapToView.b != 0.0 || mapToView.c != 0.0) return false;
    if (!IsModestScale(mapToView.a) || !IsModestScale(mapToView.d)) return false;
    if (!IsModest(mapToView.tx) || !IsModest(mapToView.ty) || !IsModest(point.x) ||
        !IsModest(point.y) || !IsModest(tolerance)) {
        return false;
    }
    const double scaleX = std::fabs(mapToView.a);
    const double scaleY = std::fabs(mapToView.d);
    // A negative tolerance narrows the hits: bounding them without it stays a superset.
    const double reach = std::max(tolerance, 0.0);
    const double reachX = reach / scaleX;
    const double reachY = reach / scaleY;
    // The tolerance is applied along the symbol's own axes: turned back to the map's, each axis
    // gets |cos| of one and |sin| of the other.
    const double marginX = fMaxCosine * reachX + fMaxSine * reachY;
    const double marginY = fMaxSine * reachX + fMaxCosine * reachY;
    const double size = std::fabs(point.x) + std::fabs(point.y) +
                        (std::fabs(mapToView.tx) + reach) / scaleX +
                        (std::fabs(mapToView.ty) + reach) / scaleY;
    const double slack =
        kRelativeSlack * size + kAbsoluteSlack * (1.0 + 1.0 / scaleX + 1.0 / scaleY);
    const Box area{point.x - marginX - slack, point.x + marginX + slack, point.y - marginY - slack,
                   point.y + marginY + slack};
    CollectEntries(point, area, reachX, reachY, slack);
    fCandidates.insert(fCandidates.end(), fUnbounded.begin(), fUnbounded.end());
    std::sort(fCandidates.begin(), fCandidates.end(),
              [](const Candidate& a, const Candidate& b) { return a.position > b.position; });
    return true;
}
