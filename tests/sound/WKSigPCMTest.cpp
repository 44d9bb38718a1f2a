/*
 * Feeds hand-built PCM bytes to the WKSig converters and compares the output, with exact equality,
 * to values reached without them. Known encodings come from a table that pairs raw bits with
 * samples, packed into bytes in either order; noise bytes are decoded by a small integer decoder
 * kept here. Templated checkers run the same cases for float and double destinations. The
 * remaining tests pin down refusals: destinations start at a value no conversion yields, so a
 * stray write shows, and the accepted encoding words must match those that WKAudioPCMInfoIsValid
 * accepts. WKSampleRawPCMData is held to the same set.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "sound/descriptions/WKAudioPCMInfo.h"
#include "sound/signal/WKSampleRawPCMData.h"
#include "sound/signal/WKSigPCM.h"

namespace {

// Flags sit above the low byte, which carries the bit width: 24 | kBig is 0x418. A word with
// neither order flag is read as little endian, which the tests rely on when they pass plain 16 or
// 24.
constexpr uint32_t kFloat = 0x100, kUnsigned = 0x200, kBig = 0x400, kLittle = 0x800;

// Appends the low `bytes` bytes of v in the given order.
void PutBytes(std::vector<uint8_t>* out, uint64_t v, int bytes, bool big) {
    for (int i = 0; i < bytes; ++i) {
        // Big endian puts the top byte first: with 3 bytes, i = 0 shifts by 16 and i = 2 by 0.
        // Little endian shifts by 0, 8, 16.
        const int shift = 8 * (big ? bytes - 1 - i : i);
        out->push_back(uint8_t(v >> shift));
    }
}

// raw and value run in parallel, so raw[k] must stand for value[k] and both need the same length;
// the checker takes its frame count from raw alone.
struct Encoding {
    uint32_t word;  // without byte order
    int bytes;
    // Raw values and the samples they stand for (double; float destinations round).
    std::vector<uint64_t> raw;
    std::vector<double> value;
};

// Copies the bit pattern with memcpy, since reading a float through an integer pointer is
// undefined behaviour. The result is widened so that PutBytes can take integers and floats alike.
uint64_t FloatBits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}
uint64_t DoubleBits(double d) {
    uint64_t b;
    std::memcpy(&b, &d, 8);
    return b;
}

// Integer rows cover both ends of the range, where scaling by 2^(bits − 1) is not symmetric: 0x80
// gives -1.0 but 0x7F only 127/128. The 24-bit 0xFFFFFF checks sign extension from a width no
// native integer has: it must come out as -1/8388608, not close to 2.
std::vector<Encoding> Encodings() {
    return {
        {8, 1, {0x80, 0x7F, 0x00, 0xC0}, {-1.0, 127.0 / 128, 0.0, -0.5}},
        {8 | kUnsigned, 1, {0x80, 0x00, 0xFF}, {0.0, -1.0, 127.0 / 128}},
        {16, 2, {0x8000, 0x7FFF, 0x0001, 0xC000}, {-1.0, 32767.0 / 32768, 1.0 / 32768, -0.5}},
        {24,
         3,
         {0x800000, 0x7FFFFF, 0x000001, 0xFFFFFF},
         {-1.0, 8388607.0 / 8388608, 1.0 / 8388608, -1.0 / 8388608}},
        {32,
         4,
         {0x80000000, 0x7FFFFFFF, 0x00000001, 0x40000000},
         {-1.0, 2147483647.0 / 2147483648.0, 1.0 / 2147483648.0, 0.5}},
        {32 | kFloat,
         4,
         {FloatBits(1.0f), FloatBits(-0.375f), FloatBits(1e-3f)},
         {1.0, -0.375, double(1e-3f)}},
        {64 | kFloat,
         8,
         {DoubleBits(1.0), DoubleBits(-0.375), DoubleBits(0.1)},
         {1.0, -0.375, 0.1}},
    };
}

// Packs every table row in each byte order, then converts it twice: once picking a channel out of
// interleaved source bytes, once writing a plain run of samples into one channel of an interleaved
// destination.
template <class T>
void CheckEveryEncoding() {
    for (const Encoding& e : Encodings()) {
        for (uint32_t order : {0u, kLittle, kBig}) {
            // A single byte has no order, so an 8-bit word carrying kBig must convert just as it
            // does without the flag.
            const bool big = order == kBig && e.bytes > 1;
            const uint32_t word = e.word | order;
            const uint32_t channels = 2, n = uint32_t(e.raw.size());
            // Two interleaved channels: the values, then their mirror order.
            std::vector<uint8_t> bytes;
            for (uint32_t k = 0; k < n; ++k) {
                PutBytes(&bytes, e.raw[k], e.bytes, big);
                PutBytes(&bytes, e.raw[n - 1 - k], e.bytes, big);
            }
            for (uint32_t c = 0; c < channels; ++c) {
                // 9 lies outside the -1 to 1 range of the table, so a sample left unwritten cannot
                // pass for a converted one.
                std::vector<T> out(n, T(9));
                ASSERT_TRUE(WKSig::CopyCastDeinterleavePCMData(out.data(), bytes.data(), word, c,
                                                               channels, n));
                for (uint32_t k = 0; k < n; ++k) {
                    const double v = e.value[c == 0 ? k : n - 1 - k];
                    // The expected double is rounded once to T. For a float destination the 32-bit
                    // 0x7FFFFFFF, 2147483647/2^31, therefore has to come out as exactly 1.0f.
                    EXPECT_EQ(out[k], T(v)) << std::hex << word << " channel " << c << " k " << k;
                }
            }
            // As it stands: every sample in order into the interleaved destination.
            std::vector<T> frames(2 * n * channels, T(9));
            // The same bytes are now read as one run of 2n samples and stored in channel 1 of a
            // two-channel destination, which is why frames holds 4n entries.
            ASSERT_TRUE(
                WKSig::CopyCastInterleavePCMData(frames.data(), bytes.data(), word, 1, 2, 2 * n));
            for (uint32_t k = 0; k < 2 * n; ++k) {
                // Even source samples are the values in order, odd ones the mirrored values. With
                // n = 4, sample 3 is the second channel of frame 1, so it is value[4 - 1 - 1] =
                // value[2].
                const double v = e.value[k % 2 == 0 ? k / 2 : n - 1 - k / 2];
                // Channel 0 was not asked for and must keep its fill value.
                EXPECT_EQ(frames[2 * k], T(9)) << std::hex << word;
                EXPECT_EQ(frames[2 * k + 1], T(v)) << std::hex << word << " k " << k;
            }
        }
    }
}

TEST(WKSigPCM, ConvertsEveryEncodingInBothByteOrdersToFloat) {
    CheckEveryEncoding<float>();
}

TEST(WKSigPCM, ConvertsEveryEncodingInBothByteOrdersToDouble) {
    CheckEveryEncoding<double>();
}

// The sample of an integer encoding of `bytes` bytes at p, decoded here on its own: the signed
// (or, for unsigned 8-bit, offset) integer over 2^(bits − 1).
double DecodeInteger(const uint8_t* p, int bytes, bool big, bool isUnsigned) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= uint64_t(p[big ? bytes - 1 - i : i]) << (8 * i);
    const double half = std::ldexp(1.0, 8 * bytes - 1);
    if (isUnsigned) return double(v) / half - 1.0;
    // Undoes two's complement by subtracting 2^bits from the upper half. For 16 bits, 0xC000 is
    // 49152; less 65536 that is -16384, and over 32768 it gives -0.5.
    const double s = v >= uint64_t(half) ? double(v) - 2 * half : double(v);
    return s / half;
}

// Every channel at once, and each channel alone, over frame counts that reach the wide loops and
// every length of their remainders, against the samples decoded by the test: noise bytes, so
// that every bit of a sample counts.
template <class T>
void CheckAllChannelsAgainstDecodedSamples() {
    // A xorshift generator with a fixed seed gives the same bytes on every run, so a failure can
    // be repeated. The seed must not be zero, because a zero state would stay zero. The state
    // carries on from case to case, so they don't share one noise pattern.
    uint32_t state = 2463534242u;
    const auto next = [&] {
        state ^= state << 13, state ^= state >> 17, state ^= state << 5;
        return uint8_t(state);
    };
    for (const uint32_t bits : {8u, 16u, 24u, 32u}) {
        for (const bool isUnsigned : {false, true}) {
            // Unsigned samples exist at 8 bits only; the wider unsigned words are among those the
            // converters must refuse.
            if (isUnsigned && bits != 8) continue;
            for (const bool big : {false, true}) {
                const uint32_t word = bits | (isUnsigned ? kUnsigned : 0) | (big ? kBig : 0);
                const int bytes = int(bits / 8);
                for (uint32_t channels = 1; channels <= 3; ++channels) {
                    for (uint64_t n : {1, 2, 3, 7, 8, 9, 15, 16, 17, 23, 31, 33, 40, 1000}) {
                        std::vector<uint8_t> pcm(n * channels * uint64_t(bytes));
                        for (uint8_t& b : pcm) b = next();
                        std::vector<std::vector<T>> rows(channels, std::vector<T>(n, T(9)));
                        std::vector<T*> ptrs;
                        for (auto& row : rows) ptrs.push_back(row.data());
                        ASSERT_TRUE(WKSig::CopyCastDeinterleaveAllPCMData(ptrs.data(), pcm.data(),
                                                                          word, channels, n));
                        for (uint32_t c = 0; c < channels; ++c) {
                            std::vector<T> alone(n, T(9));
                            ASSERT_TRUE(WKSig::CopyCastDeinterleavePCMData(alone.data(), pcm.data(),
                                                                           word, c, channels, n));
                            for (uint64_t k = 0; k < n; ++k) {
                                // Sample c of frame k starts at (k * channels + c) * bytes: with 3
                                // channels of 24 bits, frame 2, channel 1 starts at byte (6 + 1) *
                                // 3 = 21.
                                const double v =
                                    DecodeInteger(pcm.data() + (k * channels + c) * uint64_t(bytes),
                                                  bytes, big, isUnsigned);
                                ASSERT_EQ(rows[c][k], T(v))
                                    << std::hex << word << std::dec << " channels " << channels
                                    << " n " << n << " c " << c << " k " << k;
                                ASSERT_EQ(alone[k], T(v))
                                    << std::hex << word << std::dec << " channels " << channels
                                    << " n " << n << " c " << c << " k " << k;
                            }
                        }
                    }
                }
            }
        }
    }
}

TEST(WKSigPCM, ConvertsAllChannelsAtOnceAsChannelByChannelToFloat) {
    CheckAllChannelsAgainstDecodedSamples<float>();
}

TEST(WKSigPCM, ConvertsAllChannelsAtOnceAsChannelByChannelToDouble) {
    CheckAllChannelsAgainstDecodedSamples<double>();
}

TEST(WKSigPCM, AllChannelsRefuseWhatOneChannelRefusesAndNullRows) {
    const uint8_t bytes[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    float left[4] = {7, 7, 7, 7}, right[4] = {7, 7, 7, 7};
    float* rows[2] = {left, right};
    float* oneMissing[2] = {left, nullptr};
    EXPECT_FALSE(WKSig::CopyCastDeinterleaveAllPCMData(rows, bytes, 16 | kUnsigned, 2, 4));
    EXPECT_FALSE(WKSig::CopyCastDeinterleaveAllPCMData(rows, bytes, 16, 0, 4));
    EXPECT_FALSE(WKSig::CopyCastDeinterleaveAllPCMData(rows, bytes, 16, 2, 0));
    EXPECT_FALSE(WKSig::CopyCastDeinterleaveAllPCMData(rows, nullptr, 16, 2, 4));
    // The first row is valid and only the second is null, so left keeping its 7s shows that the
    // rows are checked before anything is written.
    EXPECT_FALSE(WKSig::CopyCastDeinterleaveAllPCMData(oneMissing, bytes, 16, 2, 4));
    // A bare nullptr names no sample type, so the cast picks the float conversion.
    EXPECT_FALSE(WKSig::CopyCastDeinterleaveAllPCMData(static_cast<float* const*>(nullptr), bytes,
                                                       16, 2, 4));
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(left[k], 7.0f);
        EXPECT_EQ(right[k], 7.0f);
    }
}

TEST(WKSigPCM, ReadsTheDocumentedSamples) {
    struct Case {
        std::vector<uint8_t> bytes;
        uint32_t word;
        double value;
    };
    const Case cases[] = {
        {{0x00, 0x80}, 16, -1.0},
        {{0xFF, 0x7F}, 16 | kLittle, 32767.0 / 32768},
        {{0x80}, 8 | kUnsigned, 0.0},
        {{0x80, 0x00, 0x00}, 24 | kBig, -1.0},
        {{0x3F, 0x80, 0x00, 0x00}, 32 | kFloat | kBig, 1.0},
        {{0x00, 0x00, 0x80, 0x3F}, 32 | kFloat, 1.0},
    };
    for (const Case& c : cases) {
        double d = 9;
        float f = 9;
        ASSERT_TRUE(WKSig::CopyCastDeinterleavePCMData(&d, c.bytes.data(), c.word, 0, 1, 1));
        ASSERT_TRUE(WKSig::CopyCastDeinterleavePCMData(&f, c.bytes.data(), c.word, 0, 1, 1));
        EXPECT_EQ(d, c.value) << std::hex << c.word;
        EXPECT_EQ(f, float(c.value)) << std::hex << c.word;
    }
}

TEST(WKSigPCM, RefusedEncodingsAndArgumentsWriteNothing) {
    const uint8_t bytes[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const uint32_t refused[] = {
        16 | kUnsigned,
        24 | kUnsigned,
        32 | kUnsigned,
        16 | kFloat,
        24 | kFloat,
        12,
        0,
        64,
        32 | kFloat | kUnsigned,
        16 | kBig | kLittle,
        0x80000000u | 16,
        // Bits that no flag names.
        0x1000u | 16,
        0x40000000u | 32 | kFloat,
    };
    for (uint32_t word : refused) {
        EXPECT_FALSE(WKSig::IsConvertiblePCMEncoding(word)) << std::hex << word;
        double d[2] = {7, 7};
        float f[2] = {7, 7};
        EXPECT_FALSE(WKSig::CopyCastDeinterleavePCMData(d, bytes, word, 0, 1, 2));
        EXPECT_FALSE(WKSig::CopyCastInterleavePCMData(f, bytes, word, 0, 1, 2));
        EXPECT_EQ(d[0], 7.0);
        EXPECT_EQ(d[1], 7.0);
        EXPECT_EQ(f[0], 7.0f);
        EXPECT_EQ(f[1], 7.0f);
    }
    // The encoding is valid from here on, and one argument at a time is wrong: a channel index
    // equal to the channel count, no frames, a null source, a null destination.
    double d = 7;
    EXPECT_FALSE(WKSig::CopyCastDeinterleavePCMData(&d, bytes, 16, 2, 2, 1));
    EXPECT_FALSE(WKSig::CopyCastDeinterleavePCMData(&d, bytes, 16, 0, 1, 0));
    EXPECT_FALSE(WKSig::CopyCastDeinterleavePCMData(&d, nullptr, 16, 0, 1, 1));
    EXPECT_FALSE(
        WKSig::CopyCastInterleavePCMData(static_cast<double*>(nullptr), bytes, 16, 0, 1, 1));
    EXPECT_EQ(d, 7.0);
}

TEST(WKSigPCM, ConvertsExactlyTheEncodingsThatTheDescriptionsCallValid) {
    // Eight bytes hold one frame of the widest valid encoding, 64-bit float in one channel, so no
    // accepted word reads past the array.
    const uint8_t bytes[8] = {};
    // The low range runs through every width byte with every mix of the four flags and the unnamed
    // bit 0x1000; the high parts add bits far above them.
    for (uint32_t low = 0; low < 0x2000; ++low) {
        for (uint32_t high : {0u, 0x10000u, 0x80000000u}) {
            const uint32_t word = low | high;
            const bool valid = WKAudioPCMInfoIsValid(word);
            double d = 7;
            ASSERT_EQ(WKSig::CopyCastDeinterleavePCMData(&d, bytes, word, 0, 1, 1), valid)
                << std::hex << word;
            ASSERT_EQ(WKSig::IsConvertiblePCMEncoding(word), valid) << std::hex << word;
            WKSampleRawPCMData view;
            ASSERT_EQ(view.AttachPCMData(bytes, word, 1, 1, 8000), valid) << std::hex << word;
        }
    }
}

TEST(WKSampleRawPCMData, AttachesAValidViewAndRefusesTheRest) {
    std::vector<uint8_t> bytes(3 * 2 * 3);
    WKSampleRawPCMData view;
    ASSERT_TRUE(view.AttachPCMData(bytes.data(), 24 | kBig, 2, 3, 48000));
    EXPECT_EQ(view.GetBytesPerSample(), 3u);
    EXPECT_EQ(view.GetSampleCount(), 6u);
    EXPECT_EQ(view.GetByteSize(), 18u);
    // Frame 2 starts after 2 frames of 2 channels of 3 bytes, at byte 12. Index 3 equals the frame
    // count, so it gets null rather than an end pointer.
    EXPECT_EQ(view.FramePtrConst(2), bytes.data() + 12);
    EXPECT_EQ(view.FramePtrConst(3), nullptr);

    struct Case {
        const void* data;
        uint32_t encoding, channels;
        uint64_t frames;
    };
    // In the last case 2^62 frames of 4 channels of 4 bytes make 2^66 bytes, which wraps to 0 in
    // 64 bits, so a plain product would look like an empty view.
    const Case refused[] = {
        {nullptr, 16, 2, 3},
        {bytes.data(), 16 | kUnsigned, 2, 3},
        {bytes.data(), 16, 0, 3},
        // A byte size beyond 64 bits.
        {bytes.data(), 32 | kFloat, 4, uint64_t(1) << 62},
    };
    for (const Case& c : refused) {
        // A valid view is attached first, so the checks below prove that a refused attach clears
        // the earlier view instead of leaving it in place. The sample rate is the exception: it
        // takes the refused call's 22050.
        ASSERT_TRUE(view.AttachPCMData(bytes.data(), 16, 2, 3, 44100));
        EXPECT_FALSE(view.AttachPCMData(c.data, c.encoding, c.channels, c.frames, 22050));
        EXPECT_EQ(view.GetData(), nullptr);
        EXPECT_EQ(view.GetFrameCount(), 0u);
        EXPECT_EQ(view.GetByteSize(), 0u);
        EXPECT_EQ(view.GetSampleRate(), 22050.0);
        EXPECT_EQ(view.FramePtrConst(0), nullptr);
    }
    // Detaching also resets the rate that the last refused attach left behind.
    view.DetachPCMData();
    EXPECT_EQ(view.GetSampleRate(), 0.0);
}

}  // namespace
