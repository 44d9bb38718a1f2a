#include "tree/history/ZKHistoryFile.h"

#include <algorithm>

ZKHistoryFile::ZKHistoryFile() : ZKFile(kZKFileCache) {
    SetFileKind(kZKHistoryFileKind);
}

void ZKHistoryFile::ZKChunkList::AddChunkPos(uint64_t position, ZKNodeID id) {
    if (!fRecording) return;
    const auto found = fLastOfNode.find(id);
    const uint32_t previous = found != fLastOfNode.end() ? found->second : kNone;
    fLastOfNode[id] = static_cast<uint32_t>(fEntries.size());
    fEntries.push_back({{position, id}, previous});
}

void ZKHistoryFile::ZKChunkList::SetCurrChunkPos(uint64_t position, bool truncate) {
    const auto first = std::partition_point(
        fEntries.begin(), fEntries.end(),
        [position](const Item& item) { return item.chunk.position < position; });
    fCurrentCount = static_cast<uint32_t>(first - fEntries.begin());
    if (!truncate) return;
    // The newest entries go first, so each node's chain loses its head each time.
    while (fEntries.size() > fCurrentCount) {
        const Item& last = fEntries.back();
        if (last.previousOfNode == kNone) {
            fLastOfNode.erase(last.chunk.nodeID);
        } else {
            fLastOfNode[last.chunk.nodeID] = last.previousOfNode;
        }
        fEntries.pop_back();
    }
}

uint32_t ZKHistoryFile::ZKChunkList::LastOfNodeBelow(ZKNodeID id, uint32_t limit) const {
    const auto found = fLastOfNode.find(id);
    uint32_t index = found != fLastOfNode.end() ? found->second : kNone;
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
    const uint32_t previous = fEntries[last].previousOfNode;
    return previous != kNone ? fEntries[previous].chunk.position : 0;
}

uint64_t ZKHistoryFile::ZKChunkList::GetLastChunkPosForNodeBefore(ZKNodeID id,
                                                                  uint64_t position) const {
    const auto found = fLastOfNode.find(id);
    uint32_t index = found != fLastOfNode.end() ? found->second : kNone;
    while (index != kNone && fEntries[index].chunk.position >= position) {
        index = fEntries[index].previousOfNode;
    }
    return index != kNone ? fEntries[index].chunk.position : 0;
}

bool ZKHistoryFile::ZKChunkList::IsSortedByChunkPos() const {
    return std::adjacent_find(fEntries.begin(), fEntries.end(), [](const Item& a, const Item& b) {
               return a.chunk.position >= b.chunk.position;
           }) == fEntries.end();
}

void ZKHistoryFile::ZKChunkList::Clear() {
    fRecording = false;
    fCurrentCount = 0;
    fEntries.clear();
    fLastOfNode.clear();
}
