/*
 * Computes the 64-bit XXH64 hash of bytes that arrive in pieces. Add mixes whole 32-byte stripes
 * into four lanes and keeps the rest, always fewer than 32 bytes, in a pending buffer that the
 * next call fills up first. Value folds the lanes, the total length and the pending bytes into the
 * result without changing any of them, so adding can go on afterwards. The constants, rotations
 * and their order define the hash: changing one changes the digests.
 */
#include "kernel/values/ZKDigest.h"

#include <bit>
#include <cstring>

namespace {

// The primes of XXH64.
constexpr uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
constexpr uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;
constexpr uint64_t kPrime3 = 0x165667B19E3779F9ull;
constexpr uint64_t kPrime4 = 0x85EBCA77C2B2AE63ull;
constexpr uint64_t kPrime5 = 0x27D4EB2F165667C5ull;

// bits must be 1 to 63; with 0 the right shift would be by 64, which is undefined.
uint64_t Rotate(uint64_t value, int bits) {
    return (value << bits) | (value >> (64 - bits));
}

// The bytes are read as little-endian numbers, whatever the processor's order.
template <class T>
T ReadLittle(const unsigned char* p) {
    T value;
    // Copied because p may have any alignment.
    std::memcpy(&value, p, sizeof value);
    if constexpr (std::endian::native == std::endian::big) {
        value = sizeof value == 8 ? static_cast<T>(__builtin_bswap64(value))
                                  : static_cast<T>(__builtin_bswap32(static_cast<uint32_t>(value)));
    }
    return value;
}

uint64_t Read64(const unsigned char* p) {
    return ReadLittle<uint64_t>(p);
}

uint32_t Read32(const unsigned char* p) {
    return ReadLittle<uint32_t>(p);
}

uint64_t Round(uint64_t lane, uint64_t input) {
    return Rotate(lane + input * kPrime2, 31) * kPrime1;
}

uint64_t MergeLane(uint64_t hash, uint64_t lane) {
    return (hash ^ Round(0, lane)) * kPrime1 + kPrime4;
}

// Takes whole stripes from data into the lanes; returns where the bytes left over begin.
const unsigned char* TakeStripes(uint64_t* lanes, const unsigned char* data,
                                 const unsigned char* end) {
    // 70 bytes give two stripes and leave 6.
    while (end - data >= 32) {
        lanes[0] = Round(lanes[0], Read64(data));
        lanes[1] = Round(lanes[1], Read64(data + 8));
        lanes[2] = Round(lanes[2], Read64(data + 16));
        lanes[3] = Round(lanes[3], Read64(data + 24));
        data += 32;
    }
    return data;
}

}  // namespace

// The starting lanes for seed 0; the unsigned sums and the difference wrap on purpose.
ZKDigest::ZKDigest() : fLanes{kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1}, fPending{} {}

void ZKDigest::Add(const void* data, size_t n) {
    // Returns before data, which may be null here, is used.
    if (n == 0) return;
    const auto* bytes = static_cast<const unsigned char*>(data);
    const unsigned char* end = bytes + n;
    fTotal += n;
    // With 20 bytes pending, 5 more are only stored, making 25. With 50 more, 12 complete the
    // stripe, 32 go straight into the lanes and 6 are left pending.
    if (fPendingSize + n < kStripe) {
        std::memcpy(fPending + fPendingSize, bytes, n);
        fPendingSize += n;
        return;
    }
    if (fPendingSize > 0) {
        const size_t fill = kStripe - fPendingSize;
        std::memcpy(fPending + fPendingSize, bytes, fill);
        TakeStripes(fLanes, fPending, fPending + kStripe);
        bytes += fill;
        fPendingSize = 0;
    }
    bytes = TakeStripes(fLanes, bytes, end);
    fPendingSize = static_cast<size_t>(end - bytes);
    std::memcpy(fPending, bytes, fPendingSize);
}

uint64_t ZKDigest::Value() const {
    uint64_t hash;
    // Below 32 bytes no stripe has reached the lanes, so a constant starts the hash instead.
    if (fTotal >= kStripe) {
        hash = Rotate(fLanes[0], 1) + Rotate(fLanes[1], 7) + Rotate(fLanes[2], 12) +
               Rotate(fLanes[3], 18);
        for (const uint64_t lane : fLanes) hash = MergeLane(hash, lane);
    } else {
        hash = kPrime5;
    }
    hash += fTotal;
    const unsigned char* p = fPending;
    const unsigned char* end = fPending + fPendingSize;
    // A rest of 15 bytes is taken as one run of 8, one of 4 and three single bytes.
    for (; end - p >= 8; p += 8) hash = Rotate(hash ^ Round(0, Read64(p)), 27) * kPrime1 + kPrime4;
    if (end - p >= 4) {
        hash = Rotate(hash ^ (Read32(p) * kPrime1), 23) * kPrime2 + kPrime3;
        p += 4;
    }
    for (; p < end; ++p) hash = Rotate(hash ^ (*p * kPrime5), 11) * kPrime1;
    // The final shifts and products spread each input bit over the whole result.
    hash ^= hash >> 33;
    hash *= kPrime2;
    hash ^= hash >> 29;
    hash *= kPrime3;
    hash ^= hash >> 32;
    return hash;
}

uint64_t ZKDigest::Of(const void* data, size_t n) {
    ZKDigest digest;
    digest.Add(data, n);
    return digest.Value();
}
