#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#include "kernel/containers/ZTArray.h"
#include "kernel/text/ZKString.h"
#include "kernel/text/ZKStringUtils.h"

// Key behaviour of ZTFastMap: ZKString keys hash and compare all their bytes; text keys
// (const char*) the bytes before their 0 byte. Text keys are not owned by the map.
template <class K>
struct ZTFastMapKey;

template <>
struct ZTFastMapKey<ZKString> {
    static const char* Bytes(const ZKString& key) { return key.data(); }
    static size_t Size(const ZKString& key) { return key.Length(); }
    static bool Equal(const ZKString& a, const ZKString& b) { return a == b; }
};

template <>
struct ZTFastMapKey<const char*> {
    static const char* Bytes(const char* key) { return key != nullptr ? key : ""; }
    static size_t Size(const char* key) { return key != nullptr ? std::strlen(key) : 0; }
    static bool Equal(const char* a, const char* b) { return std::strcmp(Bytes(a), Bytes(b)) == 0; }
};

// A hash map with 256 buckets whose pairs lie in one array, the pairs of a bucket contiguous.
// A lookup compares the stored 64-bit hash before any key and touches only its bucket's pairs.
template <class K, class V>
class ZTFastMap {
public:
    static constexpr unsigned int kBucketCount = 256;

    struct Range {
        int32_t first = -1;  // index of the bucket's first pair, −1 when empty
        uint32_t count = 0;  // pairs in the bucket
    };
    struct Pair {
        uint64_t hash;
        K key;
        V value;
    };

    // The key's 64-bit hash: h = rotl(h, 7) + byte for every byte.
    static uint64_t Hash(const K& key) {
        return ZKStringComputeHashCode64(
            ZKStringPiece(ZTFastMapKey<K>::Bytes(key), ZTFastMapKey<K>::Size(key)));
    }
    // The bucket of a hash.
    static unsigned int Bucket(uint64_t h) {
        const uint64_t f = h ^ (h >> 16) ^ (h >> 32) ^ (h >> 48);
        return static_cast<unsigned int>(((f >> 8) ^ f) & 0xFF);
    }

    // The value's address, or null.
    V* LowFindPair(const K& key) {
        unsigned int index, bucket;
        uint64_t hash;
        return LowFindPairDetailed(key, &index, &hash, &bucket);
    }
    const V* LowFindPair(const K& key) const {
        return const_cast<ZTFastMap*>(this)->LowFindPair(key);
    }

    // The value's address or null; *index is the pair's index when found, else the index at
    // which the key would be inserted.
    V* LowFindPairDetailed(const K& key, unsigned int* index, uint64_t* hash,
                           unsigned int* bucket) {
        const uint64_t h = Hash(key);
        const unsigned int b = Bucket(h);
        *hash = h;
        *bucket = b;
        const Range range = fRanges ? fRanges[b] : Range{};
        if (range.first < 0) {
            *index = static_cast<unsigned int>(fPairs.size());
            return nullptr;
        }
        const unsigned int first = static_cast<unsigned int>(range.first);
        for (unsigned int i = first; i < first + range.count; ++i) {
            Pair& pair = fPairs[i];
            if (pair.hash == h && ZTFastMapKey<K>::Equal(pair.key, key)) {
                *index = i;
                return &pair.value;
            }
        }
        *index = first + range.count;
        return nullptr;
    }

    // Inserts a new pair; an existing key takes the new value only when replace is true. True when
    // the map changed.
    bool LowAddOrReplacePair(const K& key, const V& value, bool replace) {
        unsigned int index, bucket;
        uint64_t hash;
        if (V* existing = LowFindPairDetailed(key, &index, &hash, &bucket)) {
            if (!replace) return false;
            *existing = value;
            return true;
        }
        if (!fRanges) fRanges = std::make_unique<Range[]>(kBucketCount);
        Range& own = fRanges[bucket];
        if (own.count == 0) {
            own = Range{static_cast<int32_t>(index), 1};
        } else {
            ++own.count;
        }
        const bool atEnd = index == fPairs.size();
        fPairs.insert(fPairs.begin() + index, Pair{hash, key, value});
        if (!atEnd) {
            for (unsigned int b = 0; b < kBucketCount; ++b) {
                if (b != bucket && fRanges[b].first >= static_cast<int32_t>(index))
                    ++fRanges[b].first;
            }
        }
        return true;
    }

    // Removes the pair and hands its value out (when value is not null); false when absent.
    bool LowRemovePair(const K& key, V* value = nullptr) {
        unsigned int index, bucket;
        uint64_t hash;
        V* found = LowFindPairDetailed(key, &index, &hash, &bucket);
        if (found == nullptr) return false;
        if (value != nullptr) *value = std::move(*found);
        Range& own = fRanges[bucket];
        if (own.count == 1) {
            own = Range{};
        } else {
            --own.count;
        }
        fPairs.erase(fPairs.begin() + index);
        if (fPairs.empty()) {
            fRanges.reset();
            return true;
        }
        for (unsigned int b = 0; b < kBucketCount; ++b) {
            if (fRanges[b].first > static_cast<int32_t>(index)) --fRanges[b].first;
        }
        return true;
    }

    // Empties the map and releases its storage.
    void Free() {
        fRanges.reset();
        ZTArray<Pair>().swap(fPairs);
    }

    ZTFastMap() = default;
    ZTFastMap(const ZTFastMap& other) : fPairs(other.fPairs) {
        if (other.fRanges) {
            fRanges = std::make_unique<Range[]>(kBucketCount);
            std::copy_n(other.fRanges.get(), kBucketCount, fRanges.get());
        }
    }
    ZTFastMap& operator=(const ZTFastMap& other) {
        if (this != &other) {
            ZTFastMap copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    ZTFastMap(ZTFastMap&&) noexcept = default;
    ZTFastMap& operator=(ZTFastMap&&) noexcept = default;

    unsigned int GetPairCount() const { return static_cast<unsigned int>(fPairs.size()); }
    bool IsEmpty() const { return fPairs.empty(); }
    // Whether the bucket ranges exist (from the first insertion until the map is empty again).
    bool HasRanges() const { return fRanges != nullptr; }
    // Every pair, the pairs of a bucket contiguous.
    const ZTArray<Pair>& GetPairs() const { return fPairs; }

private:
    std::unique_ptr<Range[]> fRanges;
    ZTArray<Pair> fPairs;
};
