#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "graphics/geometry/ZGAffineTransform.h"
#include "graphics/geometry/ZGPoint.h"
#include "objects/shapes/ZKSymbolLifeLog.h"
#include "tree/nodes/ZKNodeLinkLog.h"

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
// whatever the number of children. Each symbol carries an order that rises with its place among
// the children, so that the candidates come topmost first.
//
// It follows the children one change at a time: a symbol linked in or unlinked (the tree's log of
// link changes), made in place or deleted (the symbols' life log), moved or turned (their
// geometry log) is inserted, removed or moved into its block; the blocks keep free places for
// that. It is built anew from the children only when the logs no longer reach back to its last
// update, when the children were relinked in a way the logs do not itemise, or when the symbols
// inserted, removed or moved to another block since its last build exceed a quarter of its
// symbols. Its owner brings it up to date (Update) before each use.
class ZKSymbolHitIndex {
public:
    // What the index describes: the parent node, the parent node's count of link changes
    // (ZKNode::ChildLinkChanges), the count of its tree's link log (ZKNode::LinkLog) and the
    // process's counts of the symbols' logs (ZKObjectSymbol::GetLifeChangeCount,
    // GetGeometryChangeCount).
    struct Key {
        const ZKNode* parent = nullptr;
        uint32_t childLinkChanges = 0;
        uint64_t linkChanges = 0;
        uint64_t lifeChanges = 0;
        uint64_t geometryChanges = 0;

        friend bool operator==(const Key&, const Key&) = default;
    };

    // A symbol that may be hit: its node, the symbol, and its order among the children (higher
    // is later, drawn over the lower ones).
    struct Candidate {
        ZKNode* node;
        const ZKObjectSymbol* symbol;
        uint64_t order;
    };

    // The symbol that the node owns; null when it owns none or something else.
    static const ZKObjectSymbol* SymbolOf(const ZKNode* node);

    // Makes the next Update build the index anew from the children.
    void Invalidate() { fBuilt = false; }
    // Brings the index to the key: nothing when it was brought to it already; otherwise the
    // changes that the logs hold since its last update are followed one by one, or, when they
    // cannot be (see the class comment), the symbols among the children of key.parent (none for
    // a null parent) are indexed anew.
    void Update(const Key& key);
    // How many times the index was built anew from all the children.
    uint64_t GetBuildCount() const { return fBuildCount; }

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
    // numbers; with the symbol's candidate record. A free place holds no symbol and no node.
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
    // Open addressing from a node or a symbol to the place of its entry. A place that was freed
    // or reused keeps its slot: the entry found must be checked against what was looked for.
    struct PlaceTable {
        std::vector<std::pair<const void*, size_t>> slots;
        unsigned int bits = 1;
        size_t used = 0;

        // Empty, with room for count keys at most half full.
        void Reset(size_t count);
        // The key's place becomes place; false when the table is too full to take it.
        bool Put(const void* key, size_t place);
        // The place last put for the key; kNoEntry when none.
        size_t Find(const void* key) const;
    };
    // A node whose place among the children changed, and whether it is one of them now.
    struct Touched {
        ZKNode* node;
        bool child;
    };

    // The entry's rectangle and box for its symbol as it is now; false when the symbol's
    // numbers are too large or not finite to be bounded.
    static bool Bound(Entry* entry, Box* box);
    // Indexes the children of key.parent anew.
    void Rebuild(const Key& key);
    // Follows the changes logged from fKey to the key; false when the index must be built anew
    // (it may then be half changed).
    bool FollowChanges(const Key& key);
    // Adds the nodes that the link log shows linked into or unlinked from the parent to
    // fTouched; false when the log does not reach back or does not itemise every change.
    bool TakeLinkChanges(const Key& key);
    // Drops the symbols deleted and adds the nodes of the parent that took a symbol made in
    // place to fTouched; false when the log does not reach back.
    bool TakeLifeChanges(const Key& key);
    // Bounds again the indexed symbols that the geometry log names, moving those that left their
    // block; false when the log does not reach back.
    bool ReboundLogged(uint64_t newCount);
    // Indexes the node's symbol with an order between those of its indexed neighbours; false
    // when no such order is left or the neighbours lie too far.
    bool InsertNode(ZKNode* node, const ZKObjectSymbol* symbol);
    // The order of the indexed node; false when it is not indexed.
    bool OrderOf(const ZKNode* node, uint64_t* order);
    // Puts the bounded entry into a free place of its block, of a block beside it or of the
    // blocks at the end, or lays the entries out anew with it.
    void Place(const Entry& entry, const Box& box);
    // Frees the place.
    void Free(size_t place);
    // Drops the node's entry (bounded or not); nothing when it has none.
    void DropNode(const ZKNode* node);
    // Sorts the entries by their boxes' left edges into blocks with free places, and indexes
    // them.
    void LayOut();
    // Sorts the entries from first to last, excluded, by their boxes' left edges.
    void SortRange(size_t first, size_t last);
    // The tree over all the blocks.
    void IndexBlocks();
    // The smallest left and largest right edge of the block, then of each node above it.
    void IndexBlock(size_t block);
    // The tables from symbol and node to place, made when first needed after the entries moved.
    void MapEntries();
    // The place of the symbol's or the node's entry; kNoEntry when it has none.
    size_t EntryOfSymbol(const ZKObjectSymbol* symbol);
    size_t EntryOfNode(const ZKNode* node);
    // Appends to Candidates() the entries whose box meets the area and whose rectangle,
    // widened by the reach (map units along the rectangle's own axes), holds the point within
    // the slack.
    void CollectEntries(const ZGPoint& point, const Box& area, double reachX, double reachY,
                        double slack);

    static constexpr size_t kNoEntry = SIZE_MAX;

    Key fKey;
    bool fBuilt = false;
    uint64_t fBuildCount = 0;
    // The symbols indexed (bounded or not), and the changes followed since the last build.
    size_t fSymbolCount = 0;
    size_t fChangesSinceBuild = 0;
    // The entries and their boxes (apart, for the scan), in blocks of kBlockSize places, free
    // places included; the blocks laid out in order of their first left edges (fBlockKeys)
    // come first, then the blocks opened at the end since; the free places of each block; and
    // the implicit trees (root at 1, block i at fBlockLeaves + i) of the smallest x0 and largest
    // x1 below each node.
    std::vector<Entry> fEntries;
    std::vector<Box> fBoxes;
    std::vector<double> fBlockKeys;
    std::vector<uint8_t> fBlockFree;
    size_t fLaidBlocks = 0;
    std::vector<double> fMinLeft;
    std::vector<double> fMaxRight;
    size_t fBlockLeaves = 0;
    bool fMapped = false;
    PlaceTable fSymbolPlaces;
    PlaceTable fNodePlaces;
    // Symbols that cannot be bounded: tested at every query.
    std::vector<Candidate> fUnbounded;
    // The largest |cos| and |sin| of the indexed symbols' rotations, at least: how far the
    // tolerance, turned with a symbol, reaches along each axis of the map.
    double fMaxCosine = 0.0;
    double fMaxSine = 0.0;
    // Scratch: the buckets' starts and fill marks, the sort order and the entries in it; the
    // logs read and the nodes touched; the query's results.
    std::vector<size_t> fBucketStarts;
    std::vector<size_t> fBucketFill;
    std::vector<std::pair<double, size_t>> fOrder;
    std::vector<Entry> fSortedEntries;
    std::vector<Box> fSortedBoxes;
    std::vector<ZKNodeLinkChange> fLinkLog;
    std::vector<ZKSymbolLifeChange> fLifeLog;
    std::vector<const ZKObjectSymbol*> fLogged;
    std::vector<Touched> fTouched;
    std::vector<Candidate> fCandidates;
};
