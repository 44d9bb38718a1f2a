#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "kernel/system/ZKPlatformDefs.h"

// Deletes an owned item with delete.
struct _ZKDefaultDeleter {
    template <class T>
    void operator()(T* item) const {
        delete item;
    }
};

// The program's growable array: a std::vector (items are moved and copied by their own
// constructors, never as raw bytes) with search, unique insertion and removal. Counts and indexes
// in its own operations are unsigned 32-bit; a missing index is 0xFFFFFFFF.
template <class T>
class ZTArray : public std::vector<T> {
    using Base = std::vector<T>;

public:
    using Base::Base;
    ZTArray() = default;

    // The first item equal to item; *index is its index, or 0xFFFFFFFF when absent.
    bool Find(const T& item, unsigned int* index = nullptr) const {
        return FindIf([&item](const T& candidate) { return candidate == item; }, index);
    }

    // The first item for which the predicate holds.
    template <class Predicate>
    bool FindIf(Predicate predicate, unsigned int* index = nullptr) const {
        for (size_t i = 0; i < this->size(); ++i) {
            if (predicate((*this)[i])) {
                if (index != nullptr) *index = static_cast<unsigned int>(i);
                return true;
            }
        }
        if (index != nullptr) *index = kZKNotFound;
        return false;
    }

    // On an array sorted ascending (by operator<): the index of the first item equal to key.
    template <class Key>
    bool BinarySearch(const Key& key, unsigned int* index = nullptr) const {
        auto it = std::lower_bound(this->begin(), this->end(), key);
        const bool found = it != this->end() && *it == key;
        if (index != nullptr) {
            *index = found ? static_cast<unsigned int>(it - this->begin()) : kZKNotFound;
        }
        return found;
    }

    // Appends the item unless an equal item is present; true when appended.
    bool PushUniqueItem(const T& item) {
        if (Find(item)) return false;
        this->push_back(item);
        return true;
    }

    // Pushes every source item uniquely, in order; true when anything was added.
    bool PushUniqueItems(const ZTArray& source) {
        if (source.empty() || *this == source) return false;
        if (this->empty()) {
            static_cast<Base&>(*this) = source;
            return true;
        }
        bool added = false;
        for (const T& item : source) added |= PushUniqueItem(item);
        return added;
    }

    // Removes the first equal item, keeping the order of the rest; false when absent.
    bool RemoveUniqueItem(const T& item) {
        unsigned int index;
        if (!Find(item, &index)) return false;
        this->erase(this->begin() + index);
        return true;
    }

    // Removes every equal item; returns how many.
    unsigned int RemoveItems(const T& item) {
        return RemoveIf([&item](const T& candidate) { return candidate == item; });
    }

    // Removes every item for which the predicate holds, keeping the order of the rest.
    template <class Predicate>
    unsigned int RemoveIf(Predicate predicate) {
        const size_t before = this->size();
        this->erase(std::remove_if(this->begin(), this->end(), predicate), this->end());
        return static_cast<unsigned int>(before - this->size());
    }

    // Of each run of equal neighbours only the first stays; returns how many were removed.
    unsigned int RemoveConsecutiveDuplicates() {
        const size_t before = this->size();
        this->erase(std::unique(this->begin(), this->end()), this->end());
        return static_cast<unsigned int>(before - this->size());
    }

    // Removes min(count, size − index) items from index; nothing for count 0 or an index past
    // the end.
    void Remove(unsigned int index, unsigned int count) {
        if (count == 0 || index >= this->size()) return;
        const size_t n = std::min<size_t>(count, this->size() - index);
        this->erase(this->begin() + index, this->begin() + static_cast<std::ptrdiff_t>(index + n));
    }

    // New items are default values.
    void Resize(unsigned int n) { this->resize(n); }

    // New items are all-zero bytes (plain items only).
    void ResizeAndFillNewItemsWithZeros(unsigned int n) {
        static_assert(std::is_trivially_copyable_v<T>, "zero-filled items must be plain data");
        T zero;
        std::memset(static_cast<void*>(&zero), 0, sizeof(T));
        this->resize(n, zero);
    }

    void Shrink() { this->shrink_to_fit(); }

    // The array becomes the single item.
    void SetupWithItems(const T& item) {
        this->clear();
        this->push_back(item);
    }

    // Same size and equal items in order (a NaN item is never equal); the same array is equal.
    bool IsEqual(const ZTArray& other) const {
        if (this == &other) return true;
        if (this->size() != other.size()) return false;
        for (size_t i = 0; i < this->size(); ++i) {
            if (!((*this)[i] == other[i])) return false;
        }
        return true;
    }
    bool operator==(const ZTArray& other) const { return IsEqual(other); }
    bool operator!=(const ZTArray& other) const { return !IsEqual(other); }

    // For arrays of owned pointers: deletes the items, last first, then empties the array.
    template <class Deleter = _ZKDefaultDeleter>
    void DeleteAllObjectsWithDeleter() {
        Deleter deleter;
        for (size_t i = this->size(); i > 0; --i) deleter((*this)[i - 1]);
        this->clear();
    }

    // The array becomes the count values converted to T; null or count 0 empties it.
    template <class S>
    void AssignWithCast(const S* values, unsigned int count) {
        this->clear();
        if (values == nullptr || count == 0) return;
        this->reserve(count);
        for (unsigned int i = 0; i < count; ++i) this->push_back(static_cast<T>(values[i]));
    }
};
