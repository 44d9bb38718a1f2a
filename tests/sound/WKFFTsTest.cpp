#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "sound/descriptions/WKSoundStatus.h"
#include "sound/fft/WKFFTs.h"
#include "sound/fft/WKSigFFT.h"

namespace {

constexpr int32_t kOrder = 11;
constexpr uint32_t kN = 2048;

// Holds the FFT tables of kOrder for one test and gives them back.
class FFTUser {
public:
    FFTUser() { EXPECT_EQ(WKSig::FFTPrepare(kOrder), 0); }
    ~FFTUser() { WKSig::FFTRelease(); }
};

// The packed spectrum of a pure signal holds exactly one value; every other stays below 1e-9.
TEST(FFT, PureSignalsLandInTheirPackedSlotOnly) {
    constexpr double kTwoPi = 2 * std::numbers::pi;
    struct Case {
        const char* name;
        double (*sample)(uint32_t i);
        uint32_t slot;
        double value;
    };
    const Case cases[] = {
        {"cosine of bin 46 gives Re46", [](uint32_t i) { return std::cos(kTwoPi * 46 * i / kN); },
         92, kN / 2.0},
        {"sine of bin 3 gives a negative Im3",
         [](uint32_t i) { return std::sin(kTwoPi * 3 * i / kN); }, 7, -(kN / 2.0)},
        {"DC gives Re0 in data[0]", [](uint32_t) { return 1.0; }, 0, kN},
        {"Nyquist gives Re(N/2) in data[1]", [](uint32_t i) { return i % 2 == 0 ? 0.5 : -0.5; }, 1,
         kN / 2.0},
    };
    FFTUser fft;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> data(kN);
        for (uint32_t i = 0; i < kN; ++i) data[i] = c.sample(i);
        ASSERT_TRUE(rffts(data.data(), kOrder, 1));
        for (uint32_t k = 0; k < kN; ++k) {
            if (k == c.slot)
                EXPECT_NEAR(data[k], c.value, 1e-9);
            else
                ASSERT_LE(std::fabs(data[k]), 1e-9) << "slot " << k;
        }
    }
}

// Any array works, aligned as the planner's or not, one frame or several in a row.
TEST(FFT, InverseOfForwardGivesEveryFrameBack) {
    FFTUser fft;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    std::vector<double> storage(3 * kN + 1);
    for (double& v : storage) v = uniform(random);
    for (size_t offset : {0u, 1u}) {
        for (int32_t rows : {1, 3}) {
            SCOPED_TRACE(testing::Message() << "offset " << offset << ", rows " << rows);
            std::vector<double> copy = storage;
            double* data = copy.data() + offset;
            ASSERT_TRUE(rffts(data, kOrder, rows));
            EXPECT_GT(std::fabs(data[2] - storage[offset + 2]), 1e-6);  // really transformed
            ASSERT_TRUE(riffts(data, kOrder, rows));
            for (size_t k = 0; k < size_t(rows) * kN; ++k)
                ASSERT_NEAR(data[k], storage[offset + k], 1e-12) << "value " << k;
        }
    }
}

TEST(FFT, TablesLiveFromTheFirstPrepareToTheLastRelease) {
    ASSERT_EQ(WKSig::sFFTInitCount, 0);
    ASSERT_FALSE(fftHasTables(kOrder));
    EXPECT_EQ(WKSig::FFTPrepare(kOrder), 0);
    EXPECT_EQ(WKSig::FFTPrepare(kOrder), 0);
    EXPECT_EQ(WKSig::sFFTInitCount, 2);
    EXPECT_TRUE(fftHasTables(kOrder));
    WKSig::FFTRelease();
    EXPECT_TRUE(fftHasTables(kOrder));
    WKSig::FFTRelease();
    EXPECT_FALSE(fftHasTables(kOrder));
    WKSig::FFTRelease();
    EXPECT_EQ(WKSig::sFFTInitCount, 0);
}

TEST(FFT, RefusesOrdersItHasNoTablesFor) {
    EXPECT_EQ(fftInit(0), kWKErrFFTSetup);
    EXPECT_EQ(fftInit(kFFTOrderMax + 1), kWKErrFFTSetup);
    std::vector<double> data(kN, 0.5);
    EXPECT_FALSE(rffts(data.data(), kOrder, 1));
    EXPECT_FALSE(riffts(data.data(), kOrder, 1));
    EXPECT_EQ(data, std::vector<double>(kN, 0.5));
}

// Which packed values survive a band at 44.1 kHz: [first, last) of the kept slots.
TEST(FFTBandPass, KeepsTheBinPairsOfTheBand) {
    struct Case {
        double low, high, rate;
        uint32_t first, last;
    };
    const Case cases[] = {
        {1000, 4000, 44100, 92, 372},     // bins 46 and 186: pairs 46 … 185
        {4000, 1000, 44100, 92, 372},     // the ends in either order
        {0, 22050, 44100, 0, kN},         // the whole band: nothing cleared
        {10, 20, 44100, 0, 2},            // bins 0 and 1: DC and Nyquist stay
        {1000, 4000, 0, 0, kN},           // no rate: nothing
        {20000, 90000, 44100, 1858, kN},  // above Nyquist: the upper end is the last bin
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "[" << c.low << ", " << c.high << "] at " << c.rate);
        std::vector<double> data(kN, 1.0);
        WKSig::FFTBandPass(data.data(), kOrder, c.low, c.high, c.rate);
        for (uint32_t k = 0; k < kN; ++k)
            ASSERT_EQ(data[k], k >= c.first && k < c.last ? 1.0 : 0.0) << "slot " << k;
    }
}

}  // namespace
