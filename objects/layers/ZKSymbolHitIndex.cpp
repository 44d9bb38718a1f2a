#include "objects/layers/ZKSymbolHitIndex.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "objects/shapes/ZKObjectSymbol.h"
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
// Places per block: scanned in a row, they cost less than more levels of the trees.
constexpr size_t kBlockSize = 16;
// Entries per block when they are laid out: the other places take the symbols inserted or moved
// there later.
constexpr size_t kBlockFill = 12;
// Blocks opened at the end for symbols whose blocks are full; past them the entries are laid out
// anew.
constexpr size_t kTailBlocks = 4;
// Entries per bucket of the order by left edge, when they spread evenly.
constexpr size_t kEntriesPerBucket = 4;
// The changes followed since the last build, beyond which the index is built anew: a quarter of
// its symbols, and at least this many.
constexpr size_t kFewestChangesForBuild = 64;
// The orders of the children as built: far apart, so that many symbols fit between two.
constexpr uint64_t kOrderStep = uint64_t{1} << 32;
// How many brothers may stand between an inserted node and the indexed one beside it.
constexpr int kNeighbourReach = 64;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

bool IsModest(double v) {
    return std::fabs(v) <= kLargestNumber;
}

bool IsModestScale(double v) {
    return std::fabs(v) >= kSmallestScale && std::fabs(v) <= kLargestScale;
}

// The first slot of a key in a table of 2^bits slots: the top bits of its address times the
// golden ratio, which every bit of the address reaches.
size_t FirstSlot(const void* key, unsigned int bits) {
    const auto address = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key));
    return static_cast<size_t>((address * 0x9E3779B97F4A7C15ull) >> (64 - bits));
}

}  // namespace

void ZKSymbolHitIndex::PlaceTable::Reset(size_t count) {
    bits = 1;
    while ((size_t{1} << bits) < 2 * count) ++bits;
    slots.assign(size_t{1} << bits, {nullptr, kNoEntry});
    used = 0;
}

bool ZKSymbolHitIndex::PlaceTable::Put(const void* key, size_t place) {
    const size_t mask = slots.size() - 1;
    size_t slot = FirstSlot(key, bits);
    while (slots[slot].first != nullptr && slots[slot].first != key) slot = (slot + 1) & mask;
    if (slots[slot].first == nullptr) {
        // Linear probing stays short while at most three slots in four are taken.
        if (4 * (used + 1) > 3 * slots.size()) return false;
        ++used;
    }
    slots[slot] = {key, place};
    return true;
}

size_t ZKSymbolHitIndex::PlaceTable::Find(const void* key) const {
    const size_t mask = slots.size() - 1;
    for (size_t slot = FirstSlot(key, bits); slots[slot].first != nullptr;
         slot = (slot + 1) & mask) {
        if (slots[slot].first == key) return slots[slot].second;
    }
    return kNoEntry;
}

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
    const bool followed = fBuilt && fKey.parent == key.parent && FollowChanges(key);
    fKey = key;
    fBuilt = true;
    if (!followed) Rebuild(key);
}

bool ZKSymbolHitIndex::FollowChanges(const Key& key) {
    fTouched.clear();
    if (!TakeLinkChanges(key) || !TakeLifeChanges(key)) return false;
    // A node touched several times counts as it stands now: the last change tells.
    std::stable_sort(fTouched.begin(), fTouched.end(), [](const Touched& a, const Touched& b) {
        return std::less<const ZKNode*>()(a.node, b.node);
    });
    size_t kept = 0;
    for (size_t i = 0; i < fTouched.size(); ++i) {
        if (i + 1 < fTouched.size() && fTouched[i + 1].node == fTouched[i].node) continue;
        fTouched[kept++] = fTouched[i];
    }
    fTouched.resize(kept);
    fChangesSinceBuild += fTouched.size();
    // Every touched node leaves first, so that those put back find their indexed neighbours
    // where the children are now.
    for (const Touched& t : fTouched) DropNode(t.node);
    for (const Touched& t : fTouched) {
        if (!t.child) continue;
        // The node's last change linked it here, and nothing unlinked it since: it is a child,
        // alive.
        if (t.node->Parent() != key.parent) return false;
        const ZKObjectSymbol* symbol = SymbolOf(t.node);
        if (symbol != nullptr && !InsertNode(t.node, symbol)) return false;
    }
    if (!ReboundLogged(key.geometryChanges)) return false;
    // Past a quarter of the symbols inserted, removed or moved to another block, a build costs
    // less than the free places and the orders used up.
    return fChangesSinceBuild <= std::max(kFewestChangesForBuild, fSymbolCount / 4);
}

bool ZKSymbolHitIndex::TakeLinkChanges(const Key& key) {
    uint32_t ours = 0;
    if (key.linkChanges != fKey.linkChanges) {
        fLinkLog.clear();
        if (key.parent == nullptr ||
            !key.parent->LinkLog().GetChanges(fKey.linkChanges, key.linkChanges, &fLinkLog)) {
            return false;
        }
        for (const ZKNodeLinkChange& change : fLinkLog) {
            if (change.parent != key.parent) continue;
            ++ours;
            if (change.kind == ZKNodeLinkKind::kRelinked) return false;
            fTouched.push_back(
                Touched{const_cast<ZKNode*>(change.node), change.kind == ZKNodeLinkKind::kLinked});
        }
    }
    // Every change that the parent counted must be one of those: one past the log would be
    // missed.
    return ours == key.childLinkChanges - fKey.childLinkChanges;
}

bool ZKSymbolHitIndex::TakeLifeChanges(const Key& key) {
    if (key.lifeChanges == fKey.lifeChanges) return true;
    fLifeLog.clear();
    if (!ZKSymbolGetLifeChanges(fKey.lifeChanges, key.lifeChanges, &fLifeLog)) return false;
    // The deletions come before the geometry log, which may name a deleted symbol whose address
    // a new one took since.
    for (size_t k = 0; k < fLifeLog.size(); ++k) {
        const ZKObjectSymbol* symbol = fLifeLog[k].symbol;
        if (fLifeLog[k].deleted) {
            // Indexed before the key's count, so the entry's symbol is the one deleted.
            const size_t place = EntryOfSymbol(symbol);
            if (place != kNoEntry) Free(place);
            fSymbolCount -= static_cast<size_t>(
                std::erase_if(fUnbounded, [&](const Candidate& c) { return c.symbol == symbol; }));
            continue;
        }
        const bool deletedLater = std::any_of(fLifeLog.begin() + static_cast<std::ptrdiff_t>(k) + 1,
                                              fLifeLog.end(), [&](const ZKSymbolLifeChange& later) {
                                                  return later.deleted && later.symbol == symbol;
                                              });
        // A symbol read again in place keeps its entry, which the geometry log bounds again.
        if (deletedLater || EntryOfSymbol(symbol) != kNoEntry) continue;
        // Alive: its node, if any, owns it. A node of the parent that took it is indexed anew.
        ZKNode* node = symbol->Node();
        if (node != nullptr && node->Parent() == key.parent)
            fTouched.push_back(Touched{node, true});
    }
    return true;
}

bool ZKSymbolHitIndex::ReboundLogged(uint64_t newCount) {
    fLogged.clear();
    if (!ZKObjectSymbol::GetGeometryChanges(fKey.geometryChanges, newCount, &fLogged)) return false;
    // The entries of the symbols deleted since the last update were dropped, so the logged
    // symbols that map to an entry are alive; those of other parents, deleted ones, or those
    // that could not be bounded, map to none.
    for (const ZKObjectSymbol* symbol : fLogged) {
        const size_t place = EntryOfSymbol(symbol);
        if (place == kNoEntry) continue;
        Entry entry = fEntries[place];
        Box box{};
        const bool bounded = Bound(&entry, &box);
        // A symbol set up since the last update is logged too, and was bounded when it was
        // inserted.
        if (bounded && std::memcmp(&box, &fBoxes[place], sizeof box) == 0 &&
            std::memcmp(&entry, &fEntries[place], sizeof entry) == 0) {
            continue;
        }
        if (!bounded) {
            Free(place);
            fUnbounded.push_back(entry.candidate);
            ++fSymbolCount;
            continue;
        }
        // Still within its block's span of left edges (or in a block opened at the end), it stays
        // where it is; otherwise it moves into the block of its new left edge.
        const size_t block = place / kBlockSize;
        const bool stays =
            block >= fLaidBlocks || ((block == 0 || box.x0 >= fBlockKeys[block]) &&
                                     (block + 1 >= fLaidBlocks || box.x0 <= fBlockKeys[block + 1]));
        if (stays) {
            fEntries[place] = entry;
            fBoxes[place] = box;
            fMaxCosine = std::max(fMaxCosine, std::fabs(entry.cosine));
            fMaxSine = std::max(fMaxSine, std::fabs(entry.sine));
            IndexBlock(block);
        } else {
            // A move takes a free place, as an insertion does; one in place takes nothing.
            Free(place);
            ++fSymbolCount;
            ++fChangesSinceBuild;
            Place(entry, box);
        }
    }
    return true;
}

bool ZKSymbolHitIndex::OrderOf(const ZKNode* node, uint64_t* order) {
    const size_t place = EntryOfNode(node);
    if (place != kNoEntry) {
        *order = fEntries[place].candidate.order;
        return true;
    }
    for (const Candidate& c : fUnbounded) {
        if (c.node == node) {
            *order = c.order;
            return true;
        }
    }
    return false;
}

bool ZKSymbolHitIndex::InsertNode(ZKNode* node, const ZKObjectSymbol* symbol) {
    // The nearest indexed brothers on either side; the brothers between are no symbols, or
    // symbols that will be inserted next with an order of their own between the same ones.
    bool hasBefore = false;
    bool hasAfter = false;
    uint64_t before = 0;
    uint64_t after = 0;
    int steps = 0;
    for (const ZKNode* q = node->Prev(); q != nullptr && !hasBefore; q = q->Prev()) {
        if (++steps > kNeighbourReach) return false;
        hasBefore = OrderOf(q, &before);
    }
    steps = 0;
    for (const ZKNode* q = node->Next(); q != nullptr && !hasAfter; q = q->Next()) {
        if (++steps > kNeighbourReach) return false;
        hasAfter = OrderOf(q, &after);
    }
    uint64_t order = kOrderStep;
    if (hasBefore && hasAfter) {
        if (after <= before || after - before < 2) return false;
        order = before + (after - before) / 2;
    } else if (hasBefore) {
        if (before > UINT64_MAX - kOrderStep) return false;
        order = before + kOrderStep;
    } else if (hasAfter) {
        if (after < 2) return false;
        order = after / 2;
    }
    Entry entry{};
    entry.candidate = Candidate{node, symbol, order};
    Box box{};
    ++fSymbolCount;
    if (!Bound(&entry, &box)) {
        fUnbounded.push_back(entry.candidate);
        return true;
    }
    Place(entry, box);
    return true;
}

void ZKSymbolHitIndex::Place(const Entry& entry, const Box& box) {
    const size_t blocks = fEntries.size() / kBlockSize;
    size_t block = kNoEntry;
    if (fLaidBlocks > 0) {
        // The last block whose first left edge is at or before the entry's, then its neighbours.
        const auto keys = fBlockKeys.begin();
        const size_t after = static_cast<size_t>(
            std::upper_bound(keys, keys + static_cast<std::ptrdiff_t>(fLaidBlocks), box.x0) - keys);
        const size_t home = after > 0 ? after - 1 : 0;
        for (const size_t b : {home, home + 1, home - 1}) {
            if (b < fLaidBlocks && fBlockFree[b] > 0) {
                block = b;
                break;
            }
        }
    }
    for (size_t b = fLaidBlocks; block == kNoEntry && b < blocks; ++b) {
        if (fBlockFree[b] > 0) block = b;
    }
    if (block == kNoEntry && blocks - fLaidBlocks < kTailBlocks && blocks < fBlockLeaves) {
        block = blocks;
        fEntries.resize(fEntries.size() + kBlockSize, Entry{});
        fBoxes.resize(fBoxes.size() + kBlockSize,
                      Box{kInfinity, -kInfinity, kInfinity, -kInfinity});
        fBlockFree.push_back(kBlockSize);
    }
    fMaxCosine = std::max(fMaxCosine, std::fabs(entry.cosine));
    fMaxSine = std::max(fMaxSine, std::fabs(entry.sine));
    if (block == kNoEntry) {
        // Every block near it is full: the entries are laid out anew, with free places again.
        fEntries.push_back(entry);
        fBoxes.push_back(box);
        LayOut();
        return;
    }
    size_t place = block * kBlockSize;
    while (fEntries[place].candidate.symbol != nullptr) ++place;
    fEntries[place] = entry;
    fBoxes[place] = box;
    --fBlockFree[block];
    IndexBlock(block);
    if (fMapped && (!fSymbolPlaces.Put(entry.candidate.symbol, place) ||
                    !fNodePlaces.Put(entry.candidate.node, place))) {
        fMapped = false;
    }
}

void ZKSymbolHitIndex::Free(size_t place) {
    fEntries[place].candidate = Candidate{nullptr, nullptr, 0};
    fBoxes[place] = Box{kInfinity, -kInfinity, kInfinity, -kInfinity};
    ++fBlockFree[place / kBlockSize];
    IndexBlock(place / kBlockSize);
    --fSymbolCount;
}

void ZKSymbolHitIndex::DropNode(const ZKNode* node) {
    const size_t place = EntryOfNode(node);
    if (place != kNoEntry) Free(place);
    fSymbolCount -= static_cast<size_t>(
        std::erase_if(fUnbounded, [&](const Candidate& c) { return c.node == node; }));
}

void ZKSymbolHitIndex::Rebuild(const Key& key) {
    ++fBuildCount;
    fEntries.clear();
    fBoxes.clear();
    fUnbounded.clear();
    fMaxCosine = 0.0;
    fMaxSine = 0.0;
    fChangesSinceBuild = 0;
    uint64_t order = 0;
    for (ZKNode* node = key.parent != nullptr ? key.parent->Sub() : nullptr; node != nullptr;
         node = node->Next()) {
        order += kOrderStep;
        const ZKObjectSymbol* symbol = SymbolOf(node);
        if (symbol == nullptr) continue;
        Entry entry{};
        entry.candidate = Candidate{node, symbol, order};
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
    fSymbolCount = fEntries.size() + fUnbounded.size();
    LayOut();
}

void ZKSymbolHitIndex::LayOut() {
    // Counted out into buckets of equal spans of left edges, about kEntriesPerBucket entries
    // each when they spread evenly: one pass that reads the entries in order. A bucket holding
    // more than a block is sorted on its own, so that crowds still make narrow blocks. Free
    // places are left out first.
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
    fMapped = false;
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
    // Spread into blocks of kBlockFill entries, the rest of each block free.
    fLaidBlocks = (count + kBlockFill - 1) / kBlockFill;
    fSortedEntries.assign(fLaidBlocks * kBlockSize, Entry{});
    fSortedBoxes.assign(fLaidBlocks * kBlockSize,
                        Box{kInfinity, -kInfinity, kInfinity, -kInfinity});
    fBlockKeys.resize(fLaidBlocks);
    fBlockFree.assign(fLaidBlocks, 0);
    for (size_t b = 0; b < fLaidBlocks; ++b) {
        const size_t first = b * kBlockFill;
        const size_t filled = std::min(kBlockFill, count - first);
        std::copy_n(fEntries.begin() + static_cast<std::ptrdiff_t>(first), filled,
                    fSortedEntries.begin() + static_cast<std::ptrdiff_t>(b * kBlockSize));
        std::copy_n(fBoxes.begin() + static_cast<std::ptrdiff_t>(first), filled,
                    fSortedBoxes.begin() + static_cast<std::ptrdiff_t>(b * kBlockSize));
        fBlockKeys[b] = fBoxes[first].x0;
        fBlockFree[b] = static_cast<uint8_t>(kBlockSize - filled);
    }
    fEntries.swap(fSortedEntries);
    fBoxes.swap(fSortedBoxes);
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
    // Room in the trees for the blocks that may open at the end.
    const size_t blocks = fLaidBlocks + kTailBlocks;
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
    // Above a node that kept its edges, every node keeps its own.
    for (node /= 2; node > 0; node /= 2) {
        const double minLeft = std::min(fMinLeft[2 * node], fMinLeft[2 * node + 1]);
        const double maxRight = std::max(fMaxRight[2 * node], fMaxRight[2 * node + 1]);
        if (minLeft == fMinLeft[node] && maxRight == fMaxRight[node]) break;
        fMinLeft[node] = minLeft;
        fMaxRight[node] = maxRight;
    }
}

void ZKSymbolHitIndex::MapEntries() {
    // Room for the places of the blocks that may open at the end, and for those put again.
    const size_t room = fEntries.size() + kTailBlocks * kBlockSize;
    fSymbolPlaces.Reset(room);
    fNodePlaces.Reset(room);
    for (size_t i = 0; i < fEntries.size(); ++i) {
        const Candidate& c = fEntries[i].candidate;
        if (c.symbol == nullptr) continue;
        fSymbolPlaces.Put(c.symbol, i);
        fNodePlaces.Put(c.node, i);
    }
    fMapped = true;
}

size_t ZKSymbolHitIndex::EntryOfSymbol(const ZKObjectSymbol* symbol) {
    if (!fMapped) MapEntries();
    const size_t place = fSymbolPlaces.Find(symbol);
    return place != kNoEntry && place < fEntries.size() &&
                   fEntries[place].candidate.symbol == symbol
               ? place
               : kNoEntry;
}

size_t ZKSymbolHitIndex::EntryOfNode(const ZKNode* node) {
    if (!fMapped) MapEntries();
    const size_t place = fNodePlaces.Find(node);
    return place != kNoEntry && place < fEntries.size() && fEntries[place].candidate.node == node
               ? place
               : kNoEntry;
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
              [](const Candidate& a, const Candidate& b) { return a.order > b.order; });
    return true;
}
