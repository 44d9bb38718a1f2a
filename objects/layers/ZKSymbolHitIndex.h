#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "graphics/geometry/ZGAffineTransform.h"
#include "graphics/geometry/ZGPoint.h"
#include "kernel/values/ZKConstants.h"

class ZKNode;
class ZKObjectSymbol;

// A spatial index of the symbols among the children of a node, for hit tests that must answer
// what testing every child from the last one answers, without testing them all. For each symbol
// it keeps the rectangle that its hit test (ZKObjectSymbol::HitTest) turns the point back into,
// and the box of that rectangle turned, in map units, each widened by a rounding slack relative
// to the numbers' size; a query widens them by the tolerance taken back to map units, so that no
// hit is missed at any scale, handle reach included. The entries lie in blocks ordered by their
// boxes' left edges under a tree of the smallest left and the largest right edge below each
// branch: the symbols that may be hit come out in logarithmic time and the number found,
// whatever the number of children.
//
// It describes the children as they were linked when it was last built from them; its owner
// brings it up to date (Update) before each use.
class ZKSymbolHitIndex {
public:
    // What the index was built from: the parent node, the parent object's children-links stamp,
    // the parent node's count of link changes (ZKNode::ChildLinkChanges, which moves on every
    // relink, recorded or not), and the symbols' life and geometry change counts
    // (ZKObjectSymbol::GetLifeChangeCount, GetGeometryChangeCount).
    struct Key {
        const ZKNode* parent = nullptr;
        ZKStampVers linksStamp = 0;
        uint32_t childLinkChanges = 0;
        uint64_t lifeChanges = 0;
        uint64_t geometryChanges = 0;

        friend bool operator==(const Key&, const Key&) = default;
    };

    // A symbol that may be hit: its node, the symbol and its place among the children.
    struct Candidate {
        ZKNode* node;
        const ZKObjectSymbol* symbol;
        uint32_t position;
    };

    // The symbol that the node owns; null when it owns none or something else.
    static const ZKObjectSymbol* SymbolOf(const ZKNode* node);

    // Makes the next Update rebuild the index from the children.
    void Invalidate() { fBuilt = false; }
    // Brings the index to the key. Nothing when it was built for it. When only the geometry
    // count differs (no symbol made or deleted, links as they were) and the symbols' log of
    // geometry changes reaches back to the key's count, the indexed symbols it names are bounded
    // again where they lie. Otherwise the symbols among the children of key.parent (none for a
    // null parent) are indexed anew.
    void Update(const Key& key);

    // Fills Candidates() with every indexed symbol whose hit test could accept the point seen
    // through the transform with the tolerance, topmost (last child) first; other symbols
    // cannot accept it. False, and Candidates() empty, when the index cannot bound the hits: a
    // transform that turns or shears the map, that is singular or scales beyond 10^±100, or a
    // point, translation or tolerance that is not a finite number or exceeds 10^200 in size;
    // the caller then tests every child. Symbols whose numbers exceed 10^200 in size are always
    // candidates.
    bool FindCandidates(const ZGPoint& point, const ZGAffineTransform& mapToView, double tolerance);
    const std::vector<Candidate>& Candidates() const { return fCandidates; }

private:
    // A box in map units.
    struct Box {
        double x0;
        double x1;
        double y0;
        double y1;
    };
    // A symbol's rectangle as its hit test turns the point back into it: the centre, the half
    // width and height, the cosine and sine of the rotation, and the rounding slack of its
    // numbers; with the symbol's candidate record.
    struct Entry {
        double cx;
        double cy;
        double halfWidth;
        double halfHeight;
        double cosine;
        double sine;
        double slack;
        Candidate candidate;
    };

    // The entry's rectangle and box for its symbol as it is now; false when the symbol's
    // numbers are too large or not finite to be bounded.
    static bool Bound(Entry* entry, Box* box);
    // Indexes the children of key.parent anew.
    void Rebuild(const Key& key);
    // Bounds again, where they lie, the indexed symbols that the log names from the key's count
    // to the new one; false when the log does not reach back that far or a symbol can no longer
    // be bounded.
    bool ReboundLogged(uint64_t newCount);
    // Orders the entries by their boxes' left edges, closely enough for narrow blocks, and
    // indexes them.
    void SortEntries();
    // Sorts the entries from first to last, excluded, by their boxes' left edges.
    void SortRange(size_t first, size_t last);
    // The tree over all the blocks.
    void IndexBlocks();
    // The smallest left and largest right edge of the block, then of each node above it.
    void IndexBlock(size_t block);
    // The hash table from symbol to entry, made when first needed after the entries moved.
    void MapEntries();
    // The entry of the symbol; kNoEntry when it is not indexed.
    size_t EntryOf(const ZKObjectSymbol* symbol) const;
    // Appends to Candidates() the entries whose box meets the area and whose rectangle,
    // widened by the reach (map units along the rectangle's own axes), holds the point within
    // the slack.
    void CollectEntries(const ZGPoint& point, const Box& area, double reachX, double reachY,
                        double slack);

    static constexpr size_t kNoEntry = SIZE_MAX;

    Key fKey;
    bool fBuilt = false;
    // The entries and their boxes (apart, for the scan), in blocks, and the implicit trees
    // (root at 1, block i at fBlockLeaves + i) of the smallest x0 and largest x1 below each
    // node. Rebounding a symbol leaves its entry in place, which only the trees follow.
    std::vector<Entry> fEntries;
    std::vector<Box> fBoxes;
    std::vector<double> fMinLeft;
    std::vector<double> fMaxRight;
    size_t fBlockLeaves = 0;
    // Entries rebounded since they were last sorted.
    size_t fReboundSinceSort = 0;
    // Open addressing from symbol to entry: 2^fSlotBits slots, at least twice as many as
    // entries; empty until mapped.
    std::vector<std::pair<const ZKObjectSymbol*, size_t>> fSlots;
    unsigned int fSlotBits = 1;
    // Symbols that cannot be bounded: tested at every query.
    std::vector<Candidate> fUnbounded;
    // The largest |cos| and |sin| of the indexed symbols' rotations, at least: how far the
    // tolerance, turned with a symbol, reaches along each axis of the map.
    double fMaxCosine = 0.0;
    double fMaxSine = 0.0;
    // Scratch: the buckets' starts and fill marks, the sort order and the entries in it; the
    // logged symbols; the query's results.
    std::vector<size_t> fBucketStarts;
    std::vector<size_t> fBucketFill;
    std::vector<std::pair<double, size_t>> fOrder;
    std::vector<Entry> fSortedEntries;
    std::vector<Box> fSortedBoxes;
    std::vector<const ZKObjectSymbol*> fLogged;
    std::vector<Candidate> fCandidates;
};
