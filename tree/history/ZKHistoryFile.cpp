/*
 * Keeps an in-memory index of where node states start in the history stream, and finds a node's
 * latest state before a given point. Each entry links back to the same node's earlier entry, and
 * the newest link of each node sits in a table or a hash map, depending on its identifier.
 * Appending and truncating keep those heads in step with the list, while moving the current count
 * without truncating leaves them on undone entries, which lookups then skip.
 */
#include "tree/history/ZKHistoryFile.h"

#include <algorithm>

ZKHistoryFile::ZKHistoryFile() : ZKFile(kZKFileCache) {
    SetFileKind(kZKHistoryFileKind);
}

uint32_t ZKHistoryFile::ZKChunkList::LastOfNode(ZKNodeID id) const {
    if (id >= 0 && id < kDenseIDs) {
        const auto index = static_cast<size_t>(id);
        return index < fLastOfDenseNode.size() ? fLastOfDenseNode[index] : kNone;
    }
    const auto found = fLastOfNode.find(id);
    return found != fLastOfNode.end() ? found->second : kNone;
}

void ZKHistoryFile::ZKChunkList::SetLastOfNode(ZKNodeID id, uint32_t index) {
    if (id >= 0 && id < kDenseIDs) {
        const auto at = static_cast<size_t>(id);
        if (at >= fLastOfDenseNode.size()) {
            // At least doubles, so rising identifiers do not resize each time: with 1000 slots,
            // identifier 1500 gives max(1501, 2000) = 2000.
            const size_t grown = std::max(at + 1, 2 * fLastOfDenseNode.size());
            fLastOfDenseNode.resize(std::min(grown, static_cast<size_t>(kDenseIDs)), kNone);
        }
        fLastOfDenseNode[at] = index;
    } else if (index == kNone) {
        // Absence from the map already reads as kNone; a dense slot has to store it.
        fLastOfNode.erase(id);
    } else {
        fLastOfNode[id] = index;
    }
}

void ZKHistoryFile::ZKChunkList::AddChunkPos(uint64_t position, ZKNodeID id) {
    if (!fRecording) return;
    // Read before the head is replaced, or the link to the older entry would be lost. The current
    // count stays as it is until SetCurrChunkPos.
    const uint32_t previous = LastOfNode(id);
    SetLastOfNode(id, static_cast<uint32_t>(fEntries.size()));
    fEntries.push_back({{position, id}, previous});
}

void ZKHistoryFile::ZKChunkList::SetCurrChunkPos(uint64_t position, bool truncate) {
    // The first entry at or past the position, by halving: positions ascend. An action being
    // written asks for the end of the list, before and after it: that answer needs no search,
    // which in a long day's list would touch a cold block at every halving.
    size_t first = 0;
    size_t count = fEntries.size();
    if (count > 0 && fEntries.back().chunk.position < position) {
        first = count;
        count = 0;
    }
    // With positions 8, 40, 96, 200 and 96 sought, the halving tests 96, then 40, and ends at 2:
    // an entry exactly at the position is not current.
    for (; count > 0;) {
        const size_t half = count / 2;
        if (fEntries[first + half].chunk.position < position) {
            first += half + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    fCurrentCount = static_cast<uint32_t>(first);
    if (!truncate) return;
    // The newest entries go first, so each node's chain loses its head each time.
    while (fEntries.size() > fCurrentCount) {
        const Item& last = fEntries.back();
        SetLastOfNode(last.chunk.nodeID, last.previousOfNode);
        fEntries.pop_back();
    }
}

uint32_t ZKHistoryFile::ZKChunkList::LastOfNodeBelow(ZKNodeID id, uint32_t limit) const {
    // Links lead to ever smaller indices, so a chain 9, 5, 2 with limit 6 stops at 5.
    uint32_t index = LastOfNode(id);
    while (index != kNone && index >= limit) index = fEntries[index].previousOfNode;
    return index;
}

uint64_t ZKHistoryFile::ZKChunkList::GetCurrentChunkPosForNode(ZKNodeID id) const {
    const uint32_t index = LastOfNodeBelow(id, fCurrentCount);
    return index != kNone ? fEntries[index].chunk.position : 0;
}

uint64_t ZKHistoryFile::ZKChunkList::GetPreviousChunkPosForNode(ZKNodeID id) const {
    const uint32_t last = LastOfNodeBelow(id, fCurrentCount);
    if (last == kNone) return 0;
    // Needs no check against the count, since it lies below an entry that passed it.
    const uint32_t previous = fEntries[last].previousOfNode;
    return previous != kNone ? fEntries[previous].chunk.position : 0;
}

uint64_t ZKHistoryFile::ZKChunkList::GetLastChunkPosForNodeBefore(ZKNodeID id,
                                                                  uint64_t position) const {
    uint32_t index = LastOfNode(id);
    // Goes by position, not by the current count, so the answer is the same wherever the count
    // stands.
    while (index != kNone && fEntries[index].chunk.position >= position) {
        index = fEntries[index].previousOfNode;
    }
    return index != kNone ? fEntries[index].chunk.position : 0;
}

bool ZKHistoryFile::ZKChunkList::IsSortedByChunkPos() const {
    for (size_t i = 1; i < fEntries.size(); ++i) {
        if (fEntries[i - 1].chunk.position >= fEntries[i].chunk.position) return false;
    }
    return true;
}

void ZKHistoryFile::ZKChunkList::Clear() {
    fRecording = false;
    fCurrentCount = 0;
    fEntries.clear();
    fLastOfDenseNode.clear();
    fLastOfNode.clear();
}
