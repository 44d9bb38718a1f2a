/*
 * Links track zones to sounds held by the shared provider manager and lays them end to end. The
 * fixture writes two WAV files, registers them and keeps their identifiers. A zone starts with
 * just an identifier, and RelinkZonesProviders turns it into a provider pointer. That has to
 * happen before UpdateZonesLocalTime for the channel count to be known.
 */
#include <gtest/gtest.h>
#include <sndfile.h>

#include <string>

#include "sound/player/WKTrackZone.h"
#include "sound/providers/WKProviderMgr.h"
#include "tests/kernel/FileTestSupport.h"
#include "tests/sound/SoundFileFixtures.h"

namespace {

constexpr double kRate = 44100.0;

// Zones over sounds that the real provider manager holds: a mono and a stereo WAV.
class WKTrackZoneProviders : public ::testing::Test {
protected:
    void SetUp() override {
        // The manager is shared by the whole process, so it is emptied before and after each test
        // to keep one test's providers out of another.
        fMgr.RemoveAllProviders();
        fMono = Register("mono.wav", 1);
        fStereo = Register("stereo.wav", 2);
    }
    void TearDown() override { fMgr.RemoveAllProviders(); }

    // The checks use EXPECT because gtest's ASSERT macros need a void function; a failed
    // registration gives the null identifier. 4410 frames at 44100 Hz make 0.1 s of sound.
    WKProviderID Register(const std::string& name, uint32_t channels) {
        const std::string path = fFolder / name;
        EXPECT_TRUE(WriteSndFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, channels, kRate,
                                 MakeTone(channels, 4410, kRate)));
        WKProvider* provider = fMgr.RegisterProvider(ZKFilePath(path));
        EXPECT_NE(provider, nullptr);
        return provider == nullptr ? kWKNullProviderID : provider->GetID();
    }

    WKProviderMgr& fMgr = WKProviderMgr::sShared;
    TestFolder fFolder;
    WKProviderID fMono = kWKNullProviderID;
    WKProviderID fStereo = kWKNullProviderID;
};

TEST_F(WKTrackZoneProviders, RelinksEveryZoneByItsIdentifier) {
    WKTrackZoneArray zones;
    zones.push_back(WKTrackZone::Make(fStereo, 0, 0.1));
    zones.push_back(WKTrackZone::Make(fMono, 0, 0.1));
    EXPECT_TRUE(zones.RelinkZonesProviders());
    EXPECT_EQ(zones[0].provider, fMgr.GetProviderByID(fStereo));
    EXPECT_EQ(zones[1].provider, fMgr.GetProviderByID(fMono));

    zones.push_back(WKTrackZone::Make(fStereo + 100, 0, 0.1));
    zones.back().provider = zones[0].provider;  // a stale link goes
    // One unknown identifier makes the whole call return false, yet the other zones are still
    // linked.
    EXPECT_FALSE(zones.RelinkZonesProviders());
    EXPECT_EQ(zones.back().provider, nullptr);
    EXPECT_NE(zones[1].provider, nullptr);
    EXPECT_TRUE(WKTrackZoneArray().RelinkZonesProviders());
}

TEST_F(WKTrackZoneProviders, LaysZonesEndToEndAndFindsTheWidestSound) {
    WKTrackZoneArray zones;
    zones.push_back(WKTrackZone::Make(fMono, 0, 0.1));
    zones.push_back(WKTrackZone::Make(fStereo, 0.02, 0.05));
    zones.back().scale = -2;  // backwards, twice as slow: 0.1 s
    double total = -1;
    uint32_t channels = 99;
    zones.UpdateZonesLocalTime(&total, &channels);
    EXPECT_EQ(channels, 0u);  // nothing linked yet
    ASSERT_TRUE(zones.RelinkZonesProviders());
    zones.UpdateZonesLocalTime(&total, &channels);
    // The total is 0.1 s from the first zone plus 0.05 s × 2 from the second. The channel count is
    // the larger of 1 and 2, not their sum.
    EXPECT_DOUBLE_EQ(total, 0.2);
    EXPECT_EQ(channels, 2u);
    EXPECT_DOUBLE_EQ(zones[1].localBegin, 0.1);
    // The default zone fade border, 0.005 s.
    EXPECT_DOUBLE_EQ(zones[1].fadeBegin, 0.1 - 0.0025);
    EXPECT_DOUBLE_EQ(zones[1].fadeEnd, 0.2 + 0.0025);

    WKTrackZoneArray empty;
    empty.UpdateZonesLocalTime(&total, &channels);
    EXPECT_EQ(total, 0.0);
    EXPECT_EQ(channels, 0u);
}

}  // namespace
