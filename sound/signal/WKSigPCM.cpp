#include "sound/signal/WKSigPCM.h"

#include <immintrin.h>

#include <bit>
#include <cstring>

namespace WKSig {

namespace {

enum class Kind { kNone, kS8, kU8, kS16, kS24, kS32, kF32, kF64 };

// The conversion of an encoding; the descriptions' validity rule decides which ones have one.
Kind KindOf(WKAudioPCMInfo e) {
    if (!WKAudioPCMInfoIsValid(e)) return Kind::kNone;
    const uint32_t bits = e & kWKAudioPCMBitCountMask;
    if (e & kWKAudioPCMFloat) return bits == 32 ? Kind::kF32 : Kind::kF64;
    if (e & kWKAudioPCMUnsigned) return Kind::kU8;
    switch (bits) {
        case 8:
            return Kind::kS8;
        case 16:
            return Kind::kS16;
        case 24:
            return Kind::kS24;
        default:
            return Kind::kS32;
    }
}

// Unsigned integer of B bytes at p in the given byte order. Whole words are loaded as one (and
// swapped when the order is not the host's), which lets the compiler vectorise the loops.
template <int B, bool Big>
inline uint64_t ReadBytes(const uint8_t* p) {
    constexpr bool kSwap = Big != (std::endian::native == std::endian::big);
    if constexpr (B == 2) {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return kSwap ? __builtin_bswap16(v) : v;
    } else if constexpr (B == 4) {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return kSwap ? __builtin_bswap32(v) : v;
    } else if constexpr (B == 8) {
        uint64_t v;
        std::memcpy(&v, p, 8);
        return kSwap ? __builtin_bswap64(v) : v;
    } else {
        uint64_t v = 0;
        if constexpr (Big) {
            for (int i = 0; i < B; ++i) v = (v << 8) | p[i];
        } else {
            for (int i = B - 1; i >= 0; --i) v = (v << 8) | p[i];
        }
        return v;
    }
}

// One sample of kind K as T. Integers go to T first and are scaled in T: the scales are powers of
// two, so the product is the exact quotient.
template <class T, Kind K, bool Big>
inline T ReadSample(const uint8_t* p) {
    if constexpr (K == Kind::kS8) {
        return static_cast<T>(static_cast<int8_t>(p[0])) * T(1.0 / 128);
    } else if constexpr (K == Kind::kU8) {
        return static_cast<T>(p[0]) * T(1.0 / 128) - T(1);
    } else if constexpr (K == Kind::kS16) {
        const auto v = static_cast<int16_t>(ReadBytes<2, Big>(p));
        return static_cast<T>(v) * T(1.0 / 32768);
    } else if constexpr (K == Kind::kS24) {
        const auto v = static_cast<int32_t>(static_cast<uint32_t>(ReadBytes<3, Big>(p)) << 8);
        return static_cast<T>(v) * T(1.0 / 2147483648.0);
    } else if constexpr (K == Kind::kS32) {
        const auto v = static_cast<int32_t>(ReadBytes<4, Big>(p));
        return static_cast<T>(v) * T(1.0 / 2147483648.0);
    } else if constexpr (K == Kind::kF32) {
        const auto bits = static_cast<uint32_t>(ReadBytes<4, Big>(p));
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return static_cast<T>(f);
    } else {
        const uint64_t bits = ReadBytes<8, Big>(p);
        double f;
        std::memcpy(&f, &bits, sizeof f);
        return static_cast<T>(f);
    }
}

// A 24-bit sample read through a whole 32-bit word, the byte after it shifted or masked away; the
// same value as ReadSample, in a form the compiler vectorises. The caller makes sure that the byte
// after the sample is inside the data.
template <bool Big>
inline int32_t ReadWord24(const uint8_t* p) {
    constexpr bool kHostBig = std::endian::native == std::endian::big;
    uint32_t w;
    std::memcpy(&w, p, 4);
    if constexpr (Big != kHostBig) w = __builtin_bswap32(w);
    return static_cast<int32_t>(Big ? (w & 0xFFFFFF00u) : (w << 8));
}

template <class T, bool Big>
inline T ReadSample24Wide(const uint8_t* p) {
    return static_cast<T>(ReadWord24<Big>(p)) * T(1.0 / 2147483648.0);
}

constexpr uint32_t BytesOf(Kind k) {
    switch (k) {
        case Kind::kS8:
        case Kind::kU8:
            return 1;
        case Kind::kS16:
            return 2;
        case Kind::kS24:
            return 3;
        case Kind::kS32:
        case Kind::kF32:
            return 4;
        default:
            return 8;
    }
}

// How a conversion walks memory: reading one column of interleaved frames into consecutive
// samples (deinterleave), or consecutive samples into one column (interleave). Each has its own
// loop so that the compiler sees one side contiguous and can vectorise it; stereo, the common
// layout, also gets its stride as a constant.
enum class Walk { kColumnToPlanar, kStereoColumnToPlanar, kPlanarToColumn };

// The samples of kind K at src into d, n of them, the other side `stride` samples apart.
template <class T, Kind K, bool Big, Walk W>
void Convert(T* d, const uint8_t* src, uint64_t stride, uint64_t n) {
    constexpr uint64_t kBytes = BytesOf(K);
    if constexpr (K == Kind::kS24 && W != Walk::kPlanarToColumn) {
        // Every sample but the last has a next one after it, so its word stays inside the data.
        const uint64_t step = (W == Walk::kStereoColumnToPlanar ? 2 : stride) * kBytes;
        // Four words gathered first and converted together: the strided loads stay scalar, and
        // the conversion of the four becomes one vector operation.
        uint64_t k = 0;
        for (; k + 4 < n; k += 4) {
            int32_t words[4];
            for (int j = 0; j < 4; ++j) words[j] = ReadWord24<Big>(src + (k + j) * step);
            for (int j = 0; j < 4; ++j) {
                d[k + j] = static_cast<T>(words[j]) * T(1.0 / 2147483648.0);
            }
        }
        for (; k + 1 < n; ++k) d[k] = ReadSample24Wide<T, Big>(src + k * step);
        d[n - 1] = ReadSample<T, K, Big>(src + (n - 1) * step);
    } else if constexpr (W == Walk::kColumnToPlanar) {
        const uint64_t step = stride * kBytes;
        for (uint64_t k = 0; k < n; ++k) d[k] = ReadSample<T, K, Big>(src + k * step);
    } else if constexpr (W == Walk::kStereoColumnToPlanar) {
        for (uint64_t k = 0; k < n; ++k) d[k] = ReadSample<T, K, Big>(src + k * 2 * kBytes);
    } else {
        for (uint64_t k = 0; k < n; ++k) d[k * stride] = ReadSample<T, K, Big>(src + k * kBytes);
    }
}

template <class T, Kind K, Walk W>
void ConvertOrder(bool big, T* d, const uint8_t* src, uint64_t stride, uint64_t n) {
    if (big) {
        Convert<T, K, true, W>(d, src, stride, n);
    } else {
        Convert<T, K, false, W>(d, src, stride, n);
    }
}

template <class T, Walk W>
void ConvertPCM(T* d, const uint8_t* src, uint64_t stride, Kind kind, bool big, uint64_t n) {
    switch (kind) {
        case Kind::kNone:
            break;
        case Kind::kS8:
            ConvertOrder<T, Kind::kS8, W>(big, d, src, stride, n);
            break;
        case Kind::kU8:
            ConvertOrder<T, Kind::kU8, W>(big, d, src, stride, n);
            break;
        case Kind::kS16:
            ConvertOrder<T, Kind::kS16, W>(big, d, src, stride, n);
            break;
        case Kind::kS24:
            ConvertOrder<T, Kind::kS24, W>(big, d, src, stride, n);
            break;
        case Kind::kS32:
            ConvertOrder<T, Kind::kS32, W>(big, d, src, stride, n);
            break;
        case Kind::kF32:
            ConvertOrder<T, Kind::kF32, W>(big, d, src, stride, n);
            break;
        case Kind::kF64:
            ConvertOrder<T, Kind::kF64, W>(big, d, src, stride, n);
            break;
    }
}

// Little-endian stereo of 16 or 24 bits into float, the most common sound files, read by vector
// code: both channels from one pass over the frames (either destination may be null to skip its
// channel). The baseline build targets every x86-64 processor, so that wider vectors are compiled
// into versions of their own and picked when the processor runs them. The values are those of
// ReadSample: a whole integer converted to float (rounded as a scalar conversion rounds) and
// scaled by a power of two, which is exact.
constexpr float kScale16 = 1.0f / 32768;
constexpr float kScale24 = float(1.0 / 2147483648.0);

// What the vector loops leave over, sample by sample.
void Stereo16Tail(float* l, float* r, const uint8_t* src, uint64_t k, uint64_t n) {
    for (; k < n; ++k) {
        if (l != nullptr) l[k] = ReadSample<float, Kind::kS16, false>(src + 4 * k);
        if (r != nullptr) r[k] = ReadSample<float, Kind::kS16, false>(src + 4 * k + 2);
    }
}

void Stereo24Tail(float* l, float* r, const uint8_t* src, uint64_t k, uint64_t n) {
    for (; k < n; ++k) {
        if (l != nullptr) l[k] = ReadSample<float, Kind::kS24, false>(src + 6 * k);
        if (r != nullptr) r[k] = ReadSample<float, Kind::kS24, false>(src + 6 * k + 3);
    }
}

// A frame of two 16-bit samples is one 32-bit lane: shifted up and back down with its sign, the
// lane gives the left sample; shifted down, the right one. The lanes stay in frame order.
void Stereo16Base(float* l, float* r, const uint8_t* src, uint64_t n) {
    const __m128 scale = _mm_set1_ps(kScale16);
    uint64_t k = 0;
    for (; k + 4 <= n; k += 4) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * k));
        if (l != nullptr) {
            const __m128i left = _mm_srai_epi32(_mm_slli_epi32(x, 16), 16);
            _mm_storeu_ps(l + k, _mm_mul_ps(_mm_cvtepi32_ps(left), scale));
        }
        if (r != nullptr) {
            _mm_storeu_ps(r + k, _mm_mul_ps(_mm_cvtepi32_ps(_mm_srai_epi32(x, 16)), scale));
        }
    }
    Stereo16Tail(l, r, src, k, n);
}

__attribute__((target("avx2"))) void Stereo16Avx2(float* l, float* r, const uint8_t* src,
                                                  uint64_t n) {
    const __m256 scale = _mm256_set1_ps(kScale16);
    uint64_t k = 0;
    for (; k + 8 <= n; k += 8) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 4 * k));
        if (l != nullptr) {
            const __m256i left = _mm256_srai_epi32(_mm256_slli_epi32(x, 16), 16);
            _mm256_storeu_ps(l + k, _mm256_mul_ps(_mm256_cvtepi32_ps(left), scale));
        }
        if (r != nullptr) {
            _mm256_storeu_ps(r + k,
                             _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_srai_epi32(x, 16)), scale));
        }
    }
    Stereo16Tail(l, r, src, k, n);
}

// Eight 6-byte frames in two registers whose 128-bit halves each hold two frames (bytes 0, 24
// and 12, 36 of the group): one byte shuffle puts each sample in the top three bytes of a lane,
// lefts before rights, and interleaving the registers' 64-bit halves lines up eight lefts and
// eight rights in frame order. The second register reads 4 bytes past the group, so the loop
// stops while a frame remains after it.
__attribute__((target("avx2"))) void Stereo24Avx2(float* l, float* r, const uint8_t* src,
                                                  uint64_t n) {
    const __m256i spread =
        _mm256_setr_epi8(-1, 0, 1, 2, -1, 6, 7, 8, -1, 3, 4, 5, -1, 9, 10, 11,  //
                         -1, 0, 1, 2, -1, 6, 7, 8, -1, 3, 4, 5, -1, 9, 10, 11);
    const __m256 scale = _mm256_set1_ps(kScale24);
    uint64_t k = 0;
    for (; k + 9 <= n; k += 8) {
        const __m256i a = _mm256_shuffle_epi8(
            _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(src + 6 * k + 24),
                                reinterpret_cast<const __m128i*>(src + 6 * k)),
            spread);
        const __m256i b = _mm256_shuffle_epi8(
            _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(src + 6 * k + 36),
                                reinterpret_cast<const __m128i*>(src + 6 * k + 12)),
            spread);
        if (l != nullptr) {
            const __m256i left = _mm256_unpacklo_epi64(a, b);
            _mm256_storeu_ps(l + k, _mm256_mul_ps(_mm256_cvtepi32_ps(left), scale));
        }
        if (r != nullptr) {
            const __m256i right = _mm256_unpackhi_epi64(a, b);
            _mm256_storeu_ps(r + k, _mm256_mul_ps(_mm256_cvtepi32_ps(right), scale));
        }
    }
    Stereo24Tail(l, r, src, k, n);
}

// Asked once at start-up, so that the conversions on the audio threads never wait on a guard.
const bool sHasAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();

bool HasAvx2() {
    return sHasAvx2;
}

// Converts little-endian stereo of kind into l and r (either may be null) when a vector version
// exists for it; false when the caller must convert itself.
bool StereoFloatFast(float* l, float* r, const uint8_t* src, Kind kind, bool big, uint64_t n) {
    if (big) return false;
    if (kind == Kind::kS16) {
        if (HasAvx2()) {
            Stereo16Avx2(l, r, src, n);
        } else {
            Stereo16Base(l, r, src, n);
        }
        return true;
    }
    if (kind == Kind::kS24 && HasAvx2()) {
        Stereo24Avx2(l, r, src, n);
        return true;
    }
    return false;
}

bool StereoFast(double*, double*, const uint8_t*, Kind, bool, uint64_t) {
    return false;
}
bool StereoFast(float* l, float* r, const uint8_t* src, Kind kind, bool big, uint64_t n) {
    return StereoFloatFast(l, r, src, kind, big, n);
}

template <class T>
bool Deinterleave(T* d, const void* src, WKAudioPCMInfo encoding, uint32_t channel,
                  uint32_t channels, uint64_t n) {
    if (channel >= channels || d == nullptr || src == nullptr || n == 0) return false;
    const Kind kind = KindOf(encoding);
    if (kind == Kind::kNone) return false;
    const bool big = (encoding & kWKAudioPCMBigEndian) != 0;
    const auto* bytes = static_cast<const uint8_t*>(src);
    if (channels == 2 &&
        StereoFast(channel == 0 ? d : nullptr, channel == 1 ? d : nullptr, bytes, kind, big, n)) {
        return true;
    }
    const auto* first = bytes + uint64_t(channel) * BytesOf(kind);
    if (channels == 2) {
        ConvertPCM<T, Walk::kStereoColumnToPlanar>(d, first, channels, kind, big, n);
    } else {
        ConvertPCM<T, Walk::kColumnToPlanar>(d, first, channels, kind, big, n);
    }
    return true;
}

template <class T>
bool DeinterleaveAll(T* const* d, const void* src, WKAudioPCMInfo encoding, uint32_t channels,
                     uint64_t n) {
    if (d == nullptr || src == nullptr || n == 0 || channels == 0) return false;
    for (uint32_t c = 0; c < channels; ++c) {
        if (d[c] == nullptr) return false;
    }
    const Kind kind = KindOf(encoding);
    if (kind == Kind::kNone) return false;
    const bool big = (encoding & kWKAudioPCMBigEndian) != 0;
    if (channels == 2 && StereoFast(d[0], d[1], static_cast<const uint8_t*>(src), kind, big, n)) {
        return true;
    }
    for (uint32_t c = 0; c < channels; ++c) Deinterleave(d[c], src, encoding, c, channels, n);
    return true;
}

template <class T>
bool Interleave(T* d, const void* src, WKAudioPCMInfo encoding, uint32_t channel, uint32_t channels,
                uint64_t n) {
    if (channel >= channels || d == nullptr || src == nullptr || n == 0) return false;
    const Kind kind = KindOf(encoding);
    if (kind == Kind::kNone) return false;
    const bool big = (encoding & kWKAudioPCMBigEndian) != 0;
    ConvertPCM<T, Walk::kPlanarToColumn>(d + channel, static_cast<const uint8_t*>(src), channels,
                                         kind, big, n);
    return true;
}

}  // namespace

bool IsConvertiblePCMEncoding(WKAudioPCMInfo encoding) {
    return WKAudioPCMInfoIsValid(encoding);
}

bool CopyCastDeinterleavePCMData(float* d, const void* src, WKAudioPCMInfo encoding,
                                 uint32_t channel, uint32_t channels, uint64_t n) {
    return Deinterleave(d, src, encoding, channel, channels, n);
}
bool CopyCastDeinterleavePCMData(double* d, const void* src, WKAudioPCMInfo encoding,
                                 uint32_t channel, uint32_t channels, uint64_t n) {
    return Deinterleave(d, src, encoding, channel, channels, n);
}
bool CopyCastDeinterleaveAllPCMData(float* const* d, const void* src, WKAudioPCMInfo encoding,
                                    uint32_t channels, uint64_t n) {
    return DeinterleaveAll(d, src, encoding, channels, n);
}
bool CopyCastDeinterleaveAllPCMData(double* const* d, const void* src, WKAudioPCMInfo encoding,
                                    uint32_t channels, uint64_t n) {
    return DeinterleaveAll(d, src, encoding, channels, n);
}
bool CopyCastInterleavePCMData(float* d, const void* src, WKAudioPCMInfo encoding, uint32_t channel,
                               uint32_t channels, uint64_t n) {
    return Interleave(d, src, encoding, channel, channels, n);
}
bool CopyCastInterleavePCMData(double* d, const void* src, WKAudioPCMInfo encoding,
                               uint32_t channel, uint32_t channels, uint64_t n) {
    return Interleave(d, src, encoding, channel, channels, n);
}

}  // namespace WKSig
