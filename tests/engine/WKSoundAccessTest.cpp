/*
 * Tests sound access at three levels: the SRAudioInfo record alone, SRSoundProvider over a fake
 * host table, and the installed table's entries over WAV files written to a test folder. For the
 * second level, RecordingTable points gZKWrap at fake entries and has the wait's sleeps recorded
 * instead of slept. These entries share the global gRecording with the tests: it scripts the
 * loader's states and collects the calls. The SoundAccess fixture installs the application's table
 * and empties the shared provider manager around each test. The table has to be in place before an
 * SRSoundProvider is made, because its constructor already opens a provider.
 */
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/repository/WKRepositoryMgr.h"
#include "engine/start/WKSoundAccess.h"
#include "objects/host/ZKHostTables.h"
#include "objects/plugin/SRSoundProvider.h"
#include "objects/plugin/ZKInterfaceRecord.h"
#include "objects/plugin/ZKObjectsStatus.h"
#include "sound/providers/WKProviderMgr.h"
#include "tests/kernel/FileTestSupport.h"
#include "tests/kernel/LogCapture.h"
#include "tests/sound/ProviderFixtures.h"
#include "tests/sound/SoundFileFixtures.h"

namespace {

// The WAV test compares the rate read back from the file with this value exactly, which works
// because it is a whole number.
constexpr double kRate = 44100.0;

// --- the record ---------------------------------------------------------------------------

struct SetupCase {
    uint32_t channels;
    uint64_t frames;
    double rate;
    bool valid;
    // Expected channels times frames, such as 6 * 96000 = 576000; a refused shape leaves 0.
    uint64_t samples;
    // Expected frames divided by rate, such as 96000 / 48000 = 2.0 seconds.
    double duration;
};

TEST(SRAudioInfo, SetupFillsValidShapesAndClearsTheOthers) {
    const double inf = std::numeric_limits<double>::infinity();
    // Zero frames is a valid, empty sound, while zero channels or a rate that is not positive and
    // finite is refused. The last row is refused for its product: 4 * (2^63 - 1) does not fit in
    // 64 bits.
    const SetupCase cases[] = {
        {2, 44100, 44100.0, true, 88200, 1.0},
        {1, 0, 48000.0, true, 0, 0.0},
        {6, 96000, 48000.0, true, 576000, 2.0},
        {0, 44100, 44100.0, false, 0, 0.0},
        {2, 44100, 0.0, false, 0, 0.0},
        {2, 44100, -44100.0, false, 0, 0.0},
        {2, 44100, std::nan(""), false, 0, 0.0},
        {2, 44100, inf, false, 0, 0.0},
        {4, std::numeric_limits<uint64_t>::max() / 2, 44100.0, false, 0, 0.0},
    };
    for (const SetupCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " " << c.frames << " " << c.rate);
        SRAudioInfo info;
        ASSERT_TRUE(info.Setup(3, 5, 10.0));  // a valid record first, so a clear shows
        EXPECT_EQ(info.Setup(c.channels, c.frames, c.rate), c.valid);
        EXPECT_EQ(info.valid, c.valid ? 1u : 0u);
        EXPECT_EQ(info.channelCount, c.valid ? c.channels : 0u);
        EXPECT_EQ(info.frameCount, c.valid ? c.frames : 0u);
        EXPECT_EQ(info.sampleCount, c.samples);
        EXPECT_EQ(info.sampleRate, c.valid ? c.rate : 0.0);
        EXPECT_DOUBLE_EQ(info.duration, c.duration);
    }
}

// --- SRSoundProvider over a recording table -------------------------------------------------

// What the recording table answers and what it saw.
struct Recording {
    // The one id the fake table knows. Setting it to 0 makes RecOpen answer as if no provider
    // could be registered.
    unsigned int id = 7;
    // The states that successive state calls answer; the last one repeats. A status other than
    // 0 answers as a provider that is gone.
    struct State {
        int status;
        unsigned int state;
        unsigned long long frames;
    };
    // Must hold at least one state, since RecState takes size() - 1 as the last index and that
    // wraps on an empty list.
    std::vector<State> states{{0, 0, 0}};
    // The position in the script. A test that installs several states has to set it back to 0, or
    // the script starts part of the way through.
    int stateCalls = 0;
    std::vector<double> sleeps;
    std::vector<unsigned int> loads;
};
// Global because the table's entries are plain function pointers, which can carry no object of
// their own.
Recording gRecording;

unsigned int RecOpen(const ZKFilePath&) {
    return gRecording.id;
}
int RecStatusInfos(unsigned int id, SRAudioInfo* info, ZKFilePath* path, ZKString* a, ZKString* b,
                   ZKString* c) {
    // An unknown id leaves the outputs untouched; the known one gets a description whose path
    // differs from the one opened, so a test can tell them apart.
    if (id != gRecording.id) return kSRErrNoProvider;
    info->Setup(2, 1000000, kRate);
    *path = ZKFilePath("/recorded/resolved.wav");
    *a = "format";
    *b = "name and duration";
    *c = "name and format";
    return 0;
}
int RecState(unsigned int, unsigned int* state, unsigned long long* frames, double* progress) {
    // The index stops at the last state: with three states, calls 0, 1 and 2 answer them in turn
    // and call 3 answers the third again.
    const size_t i = std::min<size_t>(gRecording.stateCalls, gRecording.states.size() - 1);
    ++gRecording.stateCalls;
    const Recording::State& s = gRecording.states[i];
    *state = s.state;
    *frames = s.frames;
    *progress = 0.5;
    return s.status;
}
int RecLoad(unsigned int id) {
    gRecording.loads.push_back(id);
    return 0;
}
// Returns at once, so the fifty waits of 100000 microseconds in the time-out test don't cost five
// real seconds.
void RecSleep(double microseconds) {
    gRecording.sleeps.push_back(microseconds);
}

// Points gZKWrap at a table of the recording entries for the life of the object.
class RecordingTable {
public:
    // fSaved takes the old pointer in the initialiser, before the body overwrites gZKWrap.
    // Clearing gRecording here keeps one test's script and calls out of the next.
    RecordingTable() : fSaved(gZKWrap) {
        gRecording = Recording();
        fTable.openProvider = &RecOpen;
        fTable.getStatusInfos = &RecStatusInfos;
        fTable.getState = &RecState;
        fTable.loadSoundSync = &RecLoad;
        gZKWrap = &fTable;
        SRSoundProvider::SetWaitSleep(&RecSleep);
    }
    ~RecordingTable() {
        gZKWrap = fSaved;
        SRSoundProvider::SetWaitSleep(nullptr);
    }
    // A copy would put the saved table back in its own destructor while the first object was still
    // in use.
    RecordingTable(const RecordingTable&) = delete;
    RecordingTable& operator=(const RecordingTable&) = delete;

private:
    ZKKernelHostTable fTable{};
    ZKKernelHostTable* fSaved;
};

struct ReadyCase {
    Recording::State state;
    uint32_t count;
    uint64_t first;
    bool ready;
    int status;
};

TEST(SRSoundProvider, ReadinessKeepsTheMarginBehindTheLoader) {
    RecordingTable table;
    SRSoundProvider sound(ZKFilePath("/recorded/tone.wav"));
    ASSERT_EQ(sound.GetProviderID(), 7u);
    // While loading (state 1), a read is ready only if first + count + 262144 is strictly below
    // the loaded frames: 733759 + 4096 + 262144 = 999999 passes, one more does not. The row near
    // the top of the 64-bit range would wrap to a small sum (2^64 - 9 + 16 gives 7) and look ready
    // if the addition were unchecked. States 2 and 3 drop the margin, so 999000 is ready there.
    // State 4 and a failed state call give the same error.
    const ReadyCase cases[] = {
        {{0, 1, 1000000}, 4096, 700000, true, 0},   // 966240 < 1000000
        {{0, 1, 1000000}, 4096, 800000, false, 0},  // 1066240 is beyond
        {{0, 1, 1000000}, 4096, 733759, true, 0},   // one frame short of the margin
        {{0, 1, 1000000}, 4096, 733760, false, 0},  // exactly at the margin
        {{0, 1, 100000}, 4096, 0, false, 0},        // the margin exceeds what is loaded
        {{0, 1, 1000000}, 16, ~uint64_t{0} - 8, false, 0},
        {{0, 0, 0}, 1, 0, false, 0},
        {{0, 2, 1000000}, 4096, 999000, true, 0},
        {{0, 3, 1000000}, 4096, 999000, true, 0},
        {{0, 4, 0}, 1, 0, false, kSRErrSoundNotOpened},
        {{kSRErrNoProvider, 0, 0}, 1, 0, false, kSRErrSoundNotOpened},
    };
    LogCapture log;
    for (const ReadyCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.state.state << " " << c.state.frames << " " << c.first);
        // stateCalls is not reset here; with a single state in the list, the clamp in RecState
        // answers it whatever the count.
        gRecording.states = {c.state};
        // Starts as the opposite of the expected answer, so the check fails if the call leaves it
        // unwritten, also on the error rows.
        bool ready = !c.ready;
        EXPECT_EQ(sound.IsReadyForReadFrames(&ready, c.count, c.first), c.status);
        EXPECT_EQ(ready, c.ready);
    }
    EXPECT_TRUE(log.Take().empty());  // the readiness check logs nothing
}

TEST(SRSoundProvider, WaitSleepsBetweenAnswersAndTimesOutAfterFiftyWaits) {
    RecordingTable table;
    SRSoundProvider sound(ZKFilePath("/recorded/tone.wav"));
    LogCapture log;

    // 1000 loaded frames can't satisfy a read of 4096 plus the margin, and as the last state
    // repeats, the wait can end only by its limit.
    gRecording.states = {{0, 1, 1000}};
    gRecording.stateCalls = 0;
    EXPECT_EQ(sound.WaitBeforeReadFramesIfNecessary(4096, 0), kSRErrSoundTimeOut);
    EXPECT_EQ(gRecording.stateCalls, 50);
    // As many sleeps as state calls: the wait also sleeps after the fiftieth answer before it
    // gives up.
    EXPECT_EQ(gRecording.sleeps, std::vector<double>(50, 100000.0));
    std::vector<std::string> lines = log.Take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("-497"), std::string::npos) << lines[0];
    // The message names the path the provider reported, not the one given to the constructor.
    EXPECT_NE(lines[0].find("Time-out waiting sound-file \"/recorded/resolved.wav\""),
              std::string::npos)
        << lines[0];

    // Ready at the third answer: two sleeps.
    gRecording.states = {{0, 0, 0}, {0, 1, 1000}, {0, 1, 2000000}};
    gRecording.stateCalls = 0;
    gRecording.sleeps.clear();
    // The third answer is enough because 0 + 4096 + 262144 = 266240 lies below 2000000.
    EXPECT_EQ(sound.WaitBeforeReadFramesIfNecessary(4096, 0), 0);
    EXPECT_EQ(gRecording.sleeps.size(), 2u);

    // An error at the second answer ends the wait with it, unlogged.
    gRecording.states = {{0, 1, 10}, {0, 4, 0}};
    gRecording.stateCalls = 0;
    gRecording.sleeps.clear();
    EXPECT_EQ(sound.WaitBeforeReadFramesIfNecessary(4096, 0), kSRErrSoundNotOpened);
    EXPECT_EQ(gRecording.stateCalls, 2);
    EXPECT_EQ(gRecording.sleeps.size(), 1u);
    // Nothing was taken from the log since the time-out, so this covers the successful wait above
    // as well.
    EXPECT_TRUE(log.Take().empty());
}

TEST(SRSoundProvider, TakesTheProvidersDescriptionOrTheShortNameWithoutOne) {
    RecordingTable table;
    SRSoundProvider sound(ZKFilePath("/recorded/tone.wav"));
    EXPECT_EQ(sound.GetProviderID(), 7u);
    EXPECT_EQ(sound.GetAudioInfo().frameCount, 1000000u);
    EXPECT_EQ(sound.GetPath(), ZKFilePath("/recorded/resolved.wav"));
    // The short name comes from the path given to the constructor: the provider's own path would
    // have made it "resolved".
    EXPECT_EQ(sound.GetShortName(), ZKString("tone"));
    EXPECT_EQ(sound.GetDisplayName(), ZKString("tone"));
    EXPECT_EQ(sound.GetStatusText(0), ZKString("format"));
    EXPECT_EQ(sound.GetStatusText(2), ZKString("name and format"));
    EXPECT_EQ(sound.LoadSoundSync(), 0);
    EXPECT_EQ(gRecording.loads, std::vector<unsigned int>{7u});

    gRecording.id = 0;  // nothing registers
    sound.OpenProvider(ZKFilePath("/recorded/other.aif"));
    EXPECT_EQ(sound.GetProviderID(), 0u);
    EXPECT_EQ(sound.GetAudioInfo().valid, 0u);
    EXPECT_EQ(sound.GetPath(), ZKFilePath("/recorded/other.aif"));
    for (unsigned int i = 0; i < 3; ++i) EXPECT_EQ(sound.GetStatusText(i), ZKString("other"));
    LogCapture log;
    // Without a provider the load fails before it reaches the table, which is why the recorded
    // loads stay at the one made above.
    EXPECT_EQ(sound.LoadSoundSync(), kSRErrSoundNotOpened);
    EXPECT_EQ(CountCodeLines(log.Take(), kSRErrSoundNotOpened), 1);
    EXPECT_EQ(gRecording.loads.size(), 1u);
}

// --- the application's entries on files the test writes -------------------------------------

// The application's kernel table with the sound entries, as the start installs it.
class SoundAccess : public testing::Test {
protected:
    // The manager is shared by the whole process, so providers left by another test are dropped
    // here as well as in TearDown.
    void SetUp() override {
        ZKHostTables::Install();
        WKInstallSoundAccess(ZKHostTables::KernelTable());
        WKProviderMgr::sShared.RemoveAllProviders();
    }
    void TearDown() override { WKProviderMgr::sShared.RemoveAllProviders(); }

    std::string WriteTone(const std::string& name, uint32_t channels, uint64_t frames) {
        const std::string path = fFolder / name;
        // EXPECT rather than ASSERT, because a gtest ASSERT can't be used in a function that
        // returns a value.
        EXPECT_TRUE(WriteSndFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, channels, kRate,
                                 MakeTone(channels, frames, kRate)));
        return path;
    }

    TestFolder fFolder;
};

TEST_F(SoundAccess, EntriesDescribeLoadAndCopyAWav) {
    const std::string wav = WriteTone("tone.wav", 2, 30000);
    // Samples are compared with the file read back, not with the generated tone, since storing it
    // as 16-bit PCM rounds the values.
    const std::vector<float> reference = ReadSndFileFloats(wav);
    ASSERT_EQ(reference.size(), 60000u);
    const ZKKernelHostTable& table = ZKHostTables::KernelTable();

    SRAudioInfo info;
    table.readSoundInfo(ZKFilePath(wav), &info);
    EXPECT_EQ(info.valid, 1u);
    EXPECT_EQ(info.channelCount, 2u);
    EXPECT_EQ(info.frameCount, 30000u);
    EXPECT_EQ(info.sampleRate, kRate);
    EXPECT_TRUE(WKProviderMgr::sShared.GetProviders().empty());  // read without registering

    const unsigned int id = table.openProvider(ZKFilePath(wav));
    ASSERT_NE(id, 0u);
    // Opening the same path again gives the provider already registered, not a second one.
    EXPECT_EQ(table.openProvider(ZKFilePath(wav)), id);
    const WKProvider* provider = WKProviderMgr::sShared.GetProviderByID(id);
    ASSERT_NE(provider, nullptr);

    // The odd starting values show that getState writes its outputs even where the answer is 0.
    unsigned int state = 99;
    unsigned long long frames = 99;
    double progress = 99.0;
    EXPECT_EQ(table.getState(id, &state, &frames, &progress), 0);
    EXPECT_EQ(state, 0u);
    EXPECT_EQ(frames, 0u);
    EXPECT_EQ(table.loadSoundSync(id), 0);
    EXPECT_EQ(table.getState(id, &state, &frames, &progress), 0);
    EXPECT_EQ(state, 3u);
    EXPECT_EQ(frames, 30000u);
    EXPECT_EQ(progress, 1.0);

    ZKFilePath path;
    ZKString format, nameDuration, nameFormat;
    SRAudioInfo described;
    EXPECT_EQ(table.getStatusInfos(id, &described, &path, &format, &nameDuration, &nameFormat), 0);
    EXPECT_EQ(described.sampleCount, 60000u);
    EXPECT_EQ(path, provider->GetFilePath());
    EXPECT_EQ(format, provider->GetFormatString());
    EXPECT_EQ(nameDuration, provider->GetNameAndDurationString());
    EXPECT_EQ(nameFormat, provider->GetNameAndFormatString());
    EXPECT_FALSE(format.IsEmpty());

    ZKString uuid;
    EXPECT_EQ(table.getSoundFileChecksumUUID(id, &uuid), 0);
    EXPECT_EQ(uuid.Length(), 16u);
    EXPECT_EQ(uuid, WKRepositoryMgr::sShared.GetSoundFileChecksumUUID(ZKFilePath(wav)));

    // A span that runs past the end: the frames copied, the rest zeroed.
    std::vector<float> f32(2 * 1000, 7.0f);
    unsigned int count = 1000;
    // Unlike the status entries, the copy entries return non-zero on success. Only 30000 - 29500 =
    // 500 frames exist here, so count comes back as 500, and of the 2000 interleaved samples the
    // first 1000 match the file.
    EXPECT_NE(table.copySampleBufferFloat32(id, f32.data(), &count, 29500), 0);
    EXPECT_EQ(count, 500u);
    for (size_t i = 0; i < 1000; ++i) EXPECT_EQ(f32[i], reference[29500 * 2 + i]) << i;
    for (size_t i = 1000; i < 2000; ++i) EXPECT_EQ(f32[i], 0.0f) << i;
    std::vector<double> f64(2 * 256, 7.0);
    // count is both request and result, so it has to be set again before each call.
    count = 256;
    EXPECT_NE(table.copySampleBufferFloat64(id, f64.data(), &count, 100), 0);
    EXPECT_EQ(count, 256u);
    for (size_t i = 0; i < f64.size(); ++i) {
        EXPECT_EQ(f64[i], static_cast<double>(reference[100 * 2 + i])) << i;
    }
    count = 16;
    EXPECT_EQ(table.copySampleBufferFloat32(id, f32.data(), &count, 40000), 0);  // beyond the end
    EXPECT_EQ(count, 0u);
}

TEST_F(SoundAccess, AReleasedProviderAnswersAsNone) {
    const std::string wav = WriteTone("gone.wav", 1, 5000);
    // Braces are needed: with parentheses, sound(ZKFilePath(wav)) would declare a function that
    // takes a parameter named wav.
    SRSoundProvider sound{ZKFilePath(wav)};
    const unsigned int id = sound.GetProviderID();
    ASSERT_NE(id, 0u);
    EXPECT_EQ(sound.LoadSoundSync(), 0);
    EXPECT_TRUE(sound.IsOpened());
    EXPECT_EQ(sound.LoadingState(), SRSoundProvider::kStateDone);
    bool ready = false;
    EXPECT_EQ(sound.IsReadyForReadFrames(&ready, 100, 0), 0);
    EXPECT_TRUE(ready);

    // The provider goes while the SRSoundProvider still holds its id, so the calls below test a
    // stale id.
    ASSERT_TRUE(WKProviderMgr::sShared.RemoveProvider(WKProviderMgr::sShared.GetProviderByID(id)));
    const ZKKernelHostTable& table = ZKHostTables::KernelTable();
    unsigned int state = 9;
    unsigned long long frames = 9;
    double progress = 9.0;
    EXPECT_EQ(table.getState(id, &state, &frames, &progress), kSRErrNoProvider);
    EXPECT_EQ(state, 0u);
    EXPECT_EQ(frames, 0u);
    EXPECT_EQ(progress, 0.0);
    EXPECT_EQ(table.loadSoundSync(id), kSRErrNoProvider);
    SRAudioInfo info;
    // Filled in first so that the failing call can be seen to clear it. That call also passes two
    // null outputs, which the entry accepts.
    info.Setup(1, 1, 1.0);
    ZKFilePath path("/x");
    ZKString text("x");
    EXPECT_EQ(table.getStatusInfos(id, &info, &path, &text, nullptr, nullptr), kSRErrNoProvider);
    EXPECT_EQ(info.valid, 0u);
    EXPECT_TRUE(path.IsEmpty());
    EXPECT_TRUE(text.IsEmpty());
    text = "x";
    EXPECT_EQ(table.getSoundFileChecksumUUID(id, &text), kSRErrNoProvider);
    EXPECT_TRUE(text.IsEmpty());
    float sample = 1.0f;
    unsigned int count = 1;
    EXPECT_EQ(table.copySampleBufferFloat32(id, &sample, &count, 0), 0);

    EXPECT_FALSE(sound.IsOpened());
    // A released provider looks like one still to be loaded here; the readiness check below is
    // what tells them apart, with an error.
    EXPECT_EQ(sound.LoadingState(), SRSoundProvider::kStateToLoad);
    EXPECT_EQ(sound.IsReadyForReadFrames(&ready, 100, 0), kSRErrSoundNotOpened);
    EXPECT_FALSE(ready);
    EXPECT_TRUE(sound.GetSoundFileChecksumUUID().IsEmpty());
}

TEST_F(SoundAccess, EmptyAndMissingPathsAreNotOpened) {
    LogCapture log;
    SRSoundProvider empty{ZKFilePath()};
    EXPECT_EQ(empty.GetProviderID(), 0u);
    EXPECT_EQ(empty.GetDisplayName(), ZKString("No Sound"));
    EXPECT_EQ(empty.GetStatusText(1), ZKString("No Sound"));
    float sample = 0.0f;
    uint32_t count = 1;
    EXPECT_EQ(empty.ReadFramesAsFloat32(&sample, &count, 0), kSRErrSoundNotOpened);
    double wide = 0.0;
    EXPECT_EQ(empty.ReadFramesAsFloat64(&wide, &count, 0), kSRErrSoundNotOpened);
    EXPECT_EQ(empty.CheckIfOpened(), kSRErrSoundNotOpened);
    // One line each for the two reads and CheckIfOpened; asking for the names and the id logged
    // none.
    EXPECT_EQ(CountCodeLines(log.Take(), kSRErrSoundNotOpened), 3);

    // A missing file still gets a provider, which records the file as lost.
    SRSoundProvider missing{ZKFilePath(fFolder / "missing.wav")};
    EXPECT_NE(missing.GetProviderID(), 0u);
    EXPECT_EQ(missing.LoadingState(), SRSoundProvider::kStateError);
    EXPECT_FALSE(missing.IsOpened());
    EXPECT_EQ(missing.GetShortName(), ZKString("missing"));
    EXPECT_EQ(SRSoundProvider::ReadSoundInfo(ZKFilePath(fFolder / "missing.wav")).valid, 0u);
    count = 1;
    // The missing file has a provider, so the read fails as unreadable and not as unopened.
    EXPECT_EQ(missing.ReadFramesAsFloat32(&sample, &count, 0), kSRErrSoundCantRead);
}

}  // namespace
