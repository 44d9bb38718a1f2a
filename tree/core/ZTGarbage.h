#pragma once

#include <cstddef>
#include <cstdint>

#include "kernel/containers/ZTArray.h"

// A queue of items waiting to be deleted a few passes late: each item carries a countdown that
// every pass lowers by one unless the item is held, and an item whose countdown was 1 or less
// before a pass is deleted in that pass. With countdown N an item never held is deleted on the
// N-th pass after it was pushed.
//
// The deleter type provides static IsHeld(item) and Delete(item). The queue owns its items:
// destroying it deletes them at once.
template <class T, class Deleter, uint32_t N>
class ZTGarbage {
public:
    struct Item {
        uint32_t countdown;
        T item;
    };

    ZTGarbage() = default;
    explicit ZTGarbage(size_t capacity) { fItems.reserve(capacity); }
    ~ZTGarbage() { ForcePurge(); }
    ZTGarbage(const ZTGarbage&) = delete;
    ZTGarbage& operator=(const ZTGarbage&) = delete;

    // Appends the item with a full countdown; a null item is ignored.
    void Push(T item) {
        if (item == nullptr) return;
        fItems.push_back(Item{N, item});
    }
    // One pass; the number of items deleted. Items stay in order.
    unsigned int DoIdling() {
        unsigned int deleted = 0;
        size_t kept = 0;
        // Deleting may reach code that pushes again: take the items out first.
        ZTArray<T> due;
        for (Item& entry : fItems) {
            if (Deleter::IsHeld(entry.item)) {
                fItems[kept++] = entry;
                continue;
            }
            if (entry.countdown <= 1) {
                due.push_back(entry.item);
                continue;
            }
            --entry.countdown;
            fItems[kept++] = entry;
        }
        fItems.resize(kept);
        for (T item : due) {
            Deleter::Delete(item);
            ++deleted;
        }
        return deleted;
    }
    // Deletes every item at once and empties the queue; their number.
    unsigned int ForcePurge() {
        ZTArray<Item> items;
        items.swap(fItems);
        for (Item& entry : items) Deleter::Delete(entry.item);
        return static_cast<unsigned int>(items.size());
    }

    bool IsEmpty() const { return fItems.empty(); }
    size_t Count() const { return fItems.size(); }
    const ZTArray<Item>& Items() const { return fItems; }

private:
    ZTArray<Item> fItems;
};
