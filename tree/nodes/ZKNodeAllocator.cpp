#include "tree/nodes/ZKNodeAllocator.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

#include "tree/nodes/ZKNode.h"

static_assert(std::is_standard_layout_v<ZKNode>, "records are read through the node's layout");
static_assert(alignof(ZKNode) <= alignof(std::max_align_t), "blocks come from calloc");

// The raw storage of one node.
struct ZKNodeAllocator::Record {
    alignas(ZKNode) unsigned char bytes[sizeof(ZKNode)];
};

namespace {

// Each block holds at least this many records (the low bits of every block size are set).
constexpr unsigned int kBlockMask = 0xFFF;

}  // namespace

ZKNodeAllocator::ZKNodeAllocator() = default;
ZKNodeAllocator::~ZKNodeAllocator() = default;

bool ZKNodeAllocator::IsLive(const Record& record) {
    ZKNodeAllocator* owner;
    std::memcpy(&owner, record.bytes + offsetof(ZKNode, fAllocator), sizeof owner);
    return owner != nullptr;
}

// The slot holds next's address minus that of the record after this one, in unsigned arithmetic:
// zero chains a zeroed record to its neighbour, and the end of the list is a distance like any
// other.
ZKNodeAllocator::Record* ZKNodeAllocator::NextFree(const Record& record) {
    uintptr_t distance;
    std::memcpy(&distance, record.bytes + offsetof(ZKNode, fNext), sizeof distance);
    return reinterpret_cast<Record*>(distance + reinterpret_cast<uintptr_t>(&record + 1));
}

void ZKNodeAllocator::SetNextFree(Record* record, Record* next) {
    const uintptr_t distance =
        reinterpret_cast<uintptr_t>(next) - reinterpret_cast<uintptr_t>(record + 1);
    std::memcpy(record->bytes + offsetof(ZKNode, fNext), &distance, sizeof distance);
}

void ZKNodeAllocator::FreeRecords::operator()(Record* records) const {
    std::free(records);
}

void* ZKNodeAllocator::AllocateNodeMemory() {
    if (fFree == nullptr) ExpandMemory(1);
    Record* record = fFree;
    fFree = NextFree(*record);
    std::memset(record->bytes + offsetof(ZKNode, fNext), 0, sizeof(ZKNode*));
    return record;
}

void ZKNodeAllocator::FreeNodeMemory(void* memory) {
    if (memory == nullptr) return;
    auto* record = static_cast<Record*>(memory);
    std::memset(record->bytes, 0, sizeof record->bytes);
    SetNextFree(record, fFree);
    fFree = record;
}

void ZKNodeAllocator::ExpandMemory(unsigned int n) {
    if (n == 0) return;
    Block block;
    block.count = n | kBlockMask;
    // calloc, not new[] and a fill: a large block then comes as fresh zero pages, which the system
    // provides only when they are first touched.
    auto* records = static_cast<Record*>(std::calloc(block.count, sizeof(Record)));
    if (records == nullptr) throw std::bad_alloc();
    block.records.reset(records);
    // Zeroed records already chain each to the next.
    SetNextFree(&records[block.count - 1], fFree);
    fFree = records;
    fBlocks.push_back(std::move(block));
}

void ZKNodeAllocator::OptimizeMemory() {
    std::erase_if(fBlocks, [](const Block& block) {
        for (unsigned int i = 0; i < block.count; ++i) {
            if (IsLive(block.records[i])) return false;
        }
        return true;
    });
    // Rebuilt backwards so that the list runs in block and record order.
    fFree = nullptr;
    for (size_t b = fBlocks.size(); b > 0; --b) {
        const Block& block = fBlocks[b - 1];
        for (unsigned int i = block.count; i > 0; --i) {
            Record* record = &block.records[i - 1];
            if (IsLive(*record)) continue;
            SetNextFree(record, fFree);
            fFree = record;
        }
    }
}

unsigned int ZKNodeAllocator::CountAllocatedNodes() const {
    unsigned int live = 0;
    for (const Block& block : fBlocks) {
        for (unsigned int i = 0; i < block.count; ++i) live += IsLive(block.records[i]) ? 1 : 0;
    }
    return live;
}

unsigned int ZKNodeAllocator::CountRecords() const {
    unsigned int count = 0;
    for (const Block& block : fBlocks) count += block.count;
    return count;
}
