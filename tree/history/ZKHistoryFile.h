#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "kernel/files/ZKFile.h"
#include "kernel/files/ZKFileChunk.h"
#include "tree/nodes/ZKNodeID.h"

// The kind code of history files, which the node writer looks for.
inline constexpr unsigned int kZKHistoryFileKind = ZKFourCC("HIST");

// Where one "NODE" chunk starts in a history file, and the node it holds.
struct ZKChunkPos {
    uint64_t position;
    ZKNodeID nodeID;
};

// The file of an undo/redo history: a snapshot of the tree, then one chunk per recorded action.
// It is a cache file (kZKFileCache: a memory stream or a private temporary file, as the process
// prefers) and keeps, beside its bytes, the list of where each node state it holds starts, so
// that an undo reaches a node's earlier state without reading the file through.
class ZKHistoryFile : public ZKFile {
public:
    // The positions of the "NODE" chunks written while recording is on, in writing order, which
    // is ascending order of position: an action's chunks are only ever written after the entries
    // from its position on were dropped. The entries before the current count are the states
    // that exist at the history's present point; the others belong to undone actions.
    class ZKChunkList {
    public:
        ZKChunkList() = default;

        bool IsRecording() const { return fRecording; }
        void SetRecording(bool recording) { fRecording = recording; }
        uint32_t CurrentCount() const { return fCurrentCount; }
        uint32_t Count() const { return static_cast<uint32_t>(fEntries.size()); }
        ZKChunkPos Entry(uint32_t index) const { return fEntries[index].chunk; }

        // Appends an entry when recording is on; nothing otherwise.
        void AddChunkPos(uint64_t position, ZKNodeID id);
        // Current count := the number of entries that start before the position; with truncate,
        // the others are removed.
        void SetCurrChunkPos(uint64_t position, bool truncate);
        // The position of the node's last current entry; 0 when it has none.
        uint64_t GetCurrentChunkPosForNode(ZKNodeID id) const;
        // The position of the node's second-to-last current entry; 0 when it has fewer than two.
        uint64_t GetPreviousChunkPosForNode(ZKNodeID id) const;
        // The position of the node's last entry that starts before the position: the node's
        // state before whatever was written there. 0 when there is none.
        uint64_t GetLastChunkPosForNodeBefore(ZKNodeID id, uint64_t position) const;
        // Positions strictly ascending.
        bool IsSortedByChunkPos() const;
        // Recording off, no entries.
        void Clear();
        void DebugPrint() const {}

    private:
        static constexpr uint32_t kNone = UINT32_MAX;
        struct Item {
            ZKChunkPos chunk;
            // The node's entry before this one, or kNone: each node's entries form a chain from
            // its last, so that a lookup costs the entries of that node it passes, not the list.
            uint32_t previousOfNode;
        };
        // The node's last entry below the limit index, or kNone.
        uint32_t LastOfNodeBelow(ZKNodeID id, uint32_t limit) const;
        // The node's last entry, or kNone; and its replacement.
        uint32_t LastOfNode(ZKNodeID id) const;
        void SetLastOfNode(ZKNodeID id, uint32_t index);

        // Identifiers below this find their last entry by index, the others by hashing: a tree's
        // identifiers are mostly dense, and a snapshot lists every node.
        static constexpr ZKNodeID kDenseIDs = 1 << 20;

        // The entries in segments of a fixed size that never move once made: a day's history
        // lists millions of node states, and a list that doubled would copy them all into new
        // memory each time, every page of it faulted in afresh. Segments emptied by a
        // truncation are kept for the entries written next.
        class Entries {
        public:
            size_t size() const { return fSize; }
            Item& operator[](size_t index) {
                return fSegments[index >> kSegmentBits][index & kSegmentMask];
            }
            const Item& operator[](size_t index) const {
                return fSegments[index >> kSegmentBits][index & kSegmentMask];
            }
            const Item& back() const { return (*this)[fSize - 1]; }
            void push_back(const Item& item) {
                if ((fSize >> kSegmentBits) == fSegments.size()) {
                    fSegments.push_back(std::make_unique_for_overwrite<Item[]>(kSegmentItems));
                }
                (*this)[fSize++] = item;
            }
            void pop_back() { --fSize; }
            // No entries and no segments.
            void clear() {
                fSegments.clear();
                fSize = 0;
            }

        private:
            static constexpr unsigned int kSegmentBits = 13;
            static constexpr size_t kSegmentItems = size_t{1} << kSegmentBits;
            static constexpr size_t kSegmentMask = kSegmentItems - 1;
            std::vector<std::unique_ptr<Item[]>> fSegments;
            size_t fSize = 0;
        };

        bool fRecording = false;
        uint32_t fCurrentCount = 0;
        Entries fEntries;
        std::vector<uint32_t> fLastOfDenseNode;
        std::unordered_map<ZKNodeID, uint32_t> fLastOfNode;
    };

    // A cache file of kind "HIST"; its form (memory or temporary) follows the preference at
    // construction.
    ZKHistoryFile();

    ZKChunkList& ChunkList() { return fChunkList; }
    const ZKChunkList& ChunkList() const { return fChunkList; }

private:
    ZKChunkList fChunkList;
};
