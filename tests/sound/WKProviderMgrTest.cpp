/*
 * Exercises the shared manager of sound providers against real sound files written to a test
 * folder. Registering a path gives the provider that stands for the file, loading then advances
 * with the passes of the idling centre that the tests run by hand, and later calls look the
 * provider up, point it at another file, purge it or read its file again. Since the manager is one
 * object shared by the tests, the fixture empties it before and after each of them. The documents'
 * side is replaced by a small class that says which documents are open and which identifiers they
 * use. Several tests compare the samples a provider holds with those read straight from the file,
 * which tells old content from new.
 */
#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ProviderFixtures.h"
#include "SoundFileFixtures.h"
#include "kernel/files/ZKFileUtils.h"
#include "kernel/threads/ZKIdlingCenter.h"
#include "sound/providers/WKProviderMgr.h"
#include "sound/providers/WKProviderStatus.h"
#include "tests/kernel/FileTestSupport.h"
#include "tests/kernel/LogCapture.h"
#include "tests/kernel/WaitFor.h"

namespace {

constexpr double kRate = 44100.0;
// Two channels of 16 bits make 4 bytes a frame, the figure behind the file sizes and cut points
// used below.
constexpr int kWav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;

// Count the lines that contain text.
int CountLines(const std::vector<std::string>& lines, const std::string& text) {
    int n = 0;
    for (const std::string& line : lines) n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
}

// Taken before and after a change, two identities tell whether a path still leads to the same file
// or to another one put in its place.
ZKFileIdentity IdentityOf(const std::string& path) {
    ZKFileIdentity identity;
    ZKFileUtils::GetFileIdentity(ZKFilePath(path), &identity);
    return identity;
}

class ProviderMgrTest : public ::testing::Test {
protected:
    void SetUp() override { fMgr.RemoveAllProviders(); }
    void TearDown() override {
        fMgr.RemoveAllProviders();
        fMgr.SetSoundsBasePath(ZKFilePath());
        // The manager outlives the test, while the documents' side it points to is a local of the
        // test body, so the pointer must not stay installed for the next test.
        WKProviderMgr::InstallDocuments(nullptr);
    }

    // Writing a name a second time replaces the content under the same path; tests use this to
    // change a file behind its provider's back.
    std::string WriteWav(const std::string& name, uint64_t frames = 5000) {
        const std::string path = fFolder / name;
        EXPECT_TRUE(WriteSndFile(path, kWav16, 2, kRate, MakeTone(2, frames, kRate)));
        return path;
    }

    // Runs idle passes until loading ends (at most `passes`); the passes run.
    int PumpUntilLoaded(int passes = 20000) {
        int n = 0;
        while (n < passes && fMgr.IsLoading()) {
            ZKIdlingCenter::sShared.DoGlobalIdling();
            ++n;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return n;
    }

    // Runs exactly the number of passes asked for, loading or not, which the test of the delayed
    // start needs to count them.
    void Pump(int passes) {
        for (int i = 0; i < passes; ++i) ZKIdlingCenter::sShared.DoGlobalIdling();
    }

    WKProviderMgr& fMgr = WKProviderMgr::sShared;
    // Members are destroyed only after TearDown, so whatever their destructors undo is undone once
    // the providers are gone.
    TestFolder fFolder;
    ProviderSettings fSettings;
};

// A documents' side that the tests fill: the open documents and the identifiers each marks.
class RecordingDocuments : public WKProviderDocuments {
public:
    struct Document {
        const WKDocument* key;
        std::vector<WKProviderID> used;
    };
    // The list is rebuilt from fOpen at every call, so a test can open or close documents after
    // installing this object and the manager sees the change at its next question.
    void GrabOpenDocuments(ZTArray<const WKDocument*>* documents) const override {
        documents->clear();
        for (const Document& d : fOpen) documents->push_back(d.key);
    }
    // The marks are indexed by provider identifier and only ever set here, so the marks of several
    // documents can gather in one array. An identifier beyond the end of the array is skipped, and
    // a document that is not open marks nothing.
    void MarkUsedProviders(const WKDocument* document, ZTArray<uint8_t>* marks) const override {
        for (const Document& d : fOpen) {
            if (d.key != document) continue;
            for (WKProviderID id : d.used) {
                if (id < marks->size()) (*marks)[id] = 1;
            }
        }
    }
    // A document key that is only compared, never dereferenced.
    static const WKDocument* Key(int n) {
        // The addresses of four static bytes serve as keys, so n must lie between 0 and 3; equal n
        // gives equal keys.
        static char keys[4];
        return reinterpret_cast<const WKDocument*>(&keys[n]);
    }
    std::vector<Document> fOpen;
};

TEST_F(ProviderMgrTest, RegisteringFindsOneProviderPerFile) {
    const std::string path = WriteWav("tone.wav");
    // The base path is what lets the bare name below lead to the same file as the absolute path.
    fMgr.SetSoundsBasePath(ZKFilePath(fFolder.Path()));
    WKProvider* absolute = fMgr.RegisterProvider(ZKFilePath(path));
    ASSERT_NE(absolute, nullptr);
    EXPECT_EQ(fMgr.RegisterProvider(ZKFilePath("tone.wav")), absolute);
    // The folder x does not exist, so this can match only if the path is simplified as text before
    // it is compared.
    EXPECT_EQ(fMgr.RegisterProvider(ZKFilePath("./x/../tone.wav")), absolute);
    EXPECT_EQ(fMgr.RegisterProvider(ZKFilePath()), nullptr);
    const std::string byID = "#" + std::to_string(absolute->GetID());
    EXPECT_EQ(fMgr.RegisterProvider(ZKFilePath(byID)), absolute);
    // Registering an identifier is a plain lookup: it gives what GetProviderByID gives, null
    // included, and adds nothing to the list, as the size checked next shows.
    EXPECT_EQ(fMgr.RegisterProvider(ZKFilePath("#3")), fMgr.GetProviderByID(3));
    EXPECT_EQ(fMgr.GetProviders().size(), 1u);

    struct Case {
        std::string path;
        bool allowID;
        WKProvider* want;
    };
    // A "#" with no number, with a letter or with a number nobody has finds nothing. With
    // identifiers not allowed, the valid "#" form is taken as an ordinary path and fails too,
    // while relative and absolute paths still work.
    const Case cases[] = {
        {"#", true, nullptr},          {"#x", true, nullptr},   {"#0", true, nullptr},
        {"#99999", true, nullptr},     {byID, true, absolute},  {byID, false, nullptr},
        {"tone.wav", false, absolute}, {path, false, absolute}, {"other.wav", false, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fMgr.GetProviderByPath(ZKFilePath(c.path), c.allowID), c.want) << c.path;
    }
    EXPECT_EQ(fMgr.GetProviderByID(absolute->GetID()), absolute);
    EXPECT_EQ(fMgr.GetProviderByID(kWKNullProviderID), nullptr);
}

// Finding a provider by its path follows every change of the list: registrations, a provider
// pointed at another file (its old path then finds nothing, its new one the first provider
// registered with it), removals and the emptying.
TEST_F(ProviderMgrTest, PathLookupsFollowEveryChangeOfTheList) {
    const ZKFilePath a(WriteWav("a.wav")), b(WriteWav("b.wav")), c(WriteWav("c.wav"));
    WKProvider* pa = fMgr.RegisterProvider(a);
    WKProvider* pb = fMgr.RegisterProvider(b);
    ASSERT_NE(pa, nullptr);
    ASSERT_NE(pb, nullptr);
    EXPECT_EQ(fMgr.GetProviderByPath(a, false), pa);
    EXPECT_EQ(fMgr.GetProviderByPath(b, false), pb);
    EXPECT_EQ(fMgr.GetProviderByPath(c, false), nullptr);

    ASSERT_EQ(fMgr.ReplaceSoundProvider(b, c, false), 0);
    EXPECT_EQ(fMgr.GetProviderByPath(b, false), nullptr);
    EXPECT_EQ(fMgr.GetProviderByPath(c, false), pb);
    // Now two providers share c. The provider pb was pointed at it first, but pa was registered
    // first, and the order of registration decides: the lookup gives pa, and falls back to pb once
    // pa is removed.
    ASSERT_EQ(fMgr.ReplaceSoundProvider(a, c, false), 0);
    EXPECT_EQ(fMgr.GetProviderByPath(a, false), nullptr);
    EXPECT_EQ(fMgr.GetProviderByPath(c, false), pa);
    EXPECT_TRUE(fMgr.RemoveProvider(pa));
    EXPECT_EQ(fMgr.GetProviderByPath(c, false), pb);

    // A path that a provider got by replacement counts as registered, so no second provider of c
    // is made. Nothing has path a any more, so registering that one adds a provider and the list
    // holds two.
    EXPECT_EQ(fMgr.RegisterProvider(c), pb);
    WKProvider* again = fMgr.RegisterProvider(a);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, pb);
    EXPECT_EQ(fMgr.GetProviderByPath(a, false), again);
    EXPECT_EQ(fMgr.GetProviders().size(), 2u);
    fMgr.RemoveAllProviders();
    EXPECT_EQ(fMgr.GetProviderByPath(a, false), nullptr);
    EXPECT_EQ(fMgr.GetProviderByPath(c, false), nullptr);
}

TEST_F(ProviderMgrTest, ReplacingKeepsTheIdentifierAndLoadsTheNewFile) {
    const std::string first = WriteWav("first.wav", 5000);
    const std::string second = WriteWav("second.wav", 7000);
    WKProvider* provider = fMgr.RegisterProvider(ZKFilePath(first));
    ASSERT_EQ(provider->LoadSoundSync(), 0);
    const WKProviderID id = provider->GetID();
    const uint32_t stamp = fMgr.GetListStamp();

    LogCapture log;
    // Replacing a file by itself succeeds without effect: the list stamp does not move and the
    // loaded samples stay.
    EXPECT_EQ(fMgr.ReplaceSoundProvider(ZKFilePath(first), ZKFilePath(first), true), 0);
    EXPECT_EQ(fMgr.GetListStamp(), stamp);
    EXPECT_EQ(provider->GetLoadState(), WKProvider::kLoadDone);
    // An identifier may name the provider to change but not the new file, so "#2" is refused as
    // not valid. An unknown old path gives a different error, and each failure logs exactly one
    // line with its code.
    EXPECT_EQ(fMgr.ReplaceSoundProvider(ZKFilePath(first), ZKFilePath("#2"), true),
              kWKErrProviderNotValid);
    EXPECT_EQ(
        fMgr.ReplaceSoundProvider(ZKFilePath(fFolder / "unknown.wav"), ZKFilePath(second), true),
        kWKErrProviderNotFound);
    const std::vector<std::string> lines = log.Take();
    EXPECT_EQ(CountCodeLines(lines, kWKErrProviderNotValid), 1);
    EXPECT_EQ(CountCodeLines(lines, kWKErrProviderNotFound), 1);

    // The provider object and its identifier survive, so whoever refers to it by either now gets
    // the second file. The load state goes back to the start because the samples in memory
    // belonged to the first file.
    EXPECT_EQ(
        fMgr.ReplaceSoundProvider(ZKFilePath("#" + std::to_string(id)), ZKFilePath(second), true),
        0);
    EXPECT_EQ(fMgr.GetProviderByID(id), provider);
    EXPECT_EQ(provider->GetFilePath(), ZKFilePath(second));
    EXPECT_EQ(provider->GetLoadState(), WKProvider::kLoadToDo);
    EXPECT_NE(fMgr.GetListStamp(), stamp);
    fMgr.LoadAllProvidersSoundFile(kWKLoadModeNowAndIdle);
    PumpUntilLoaded();
    EXPECT_EQ(provider->GetLoadState(), WKProvider::kLoadDone);
    // 7000 is the length of the second file, where the first had 5000, so the count proves which
    // one was loaded.
    EXPECT_EQ(provider->LoadingFrameCount(), 7000u);
}

TEST_F(ProviderMgrTest, PurgesKeepProvidersThatAreHeldOrUsedByADocument) {
    const std::string a = WriteWav("a.wav");
    WKProvider* held = fMgr.RegisterProvider(ZKFilePath(WriteWav("held.wav")));
    WKProvider* free1 = fMgr.RegisterProvider(ZKFilePath(WriteWav("free.wav")));
    WKProvider* marked = fMgr.RegisterProvider(ZKFilePath(WriteWav("marked.wav")));
    // Two providers of a.wav, the second made a duplicate by replacing its file.
    WKProvider* first = fMgr.RegisterProvider(ZKFilePath(a));
    WKProvider* heldCopy = fMgr.RegisterProvider(ZKFilePath(WriteWav("b.wav")));
    // Registering a.wav twice would return the same provider, so the duplicate has to be made by
    // pointing another provider at it. This one comes later in the list than its twin but is the
    // one held.
    ASSERT_EQ(fMgr.ReplaceSoundProvider(ZKFilePath(heldCopy->GetFilePath()), ZKFilePath(a), false),
              0);
    held->Hold();
    heldCopy->Hold();

    // With a document open, duplicates stay and the marked provider counts as used.
    RecordingDocuments documents;
    documents.fOpen.push_back({RecordingDocuments::Key(0), {marked->GetID()}});
    WKProviderMgr::InstallDocuments(&documents);
    // Starting at 9 shows that a purge that removes nothing still writes its count.
    uint32_t count = 9;
    EXPECT_FALSE(fMgr.RemoveUnusedDuplicates(&count));
    EXPECT_EQ(count, 0u);
    ZTArray<WKProviderID> ids;
    fMgr.GrabActiveProviderIDsInDocument(&ids, RecordingDocuments::Key(0));
    EXPECT_EQ(ids, ZTArray<WKProviderID>{marked->GetID()});

    // No document open: the held member of the pair is the one kept.
    documents.fOpen.clear();
    // The identifier is noted before the purge, since the provider itself may not be asked for it
    // once it is removed.
    const WKProviderID firstID = first->GetID();
    EXPECT_TRUE(fMgr.RemoveUnusedDuplicates(&count));
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(fMgr.GetProviderByID(firstID), nullptr);
    // The earlier twin was the one found for this path until now; with it gone, the lookup moves
    // on to the held one.
    EXPECT_EQ(fMgr.GetProviderByPath(ZKFilePath(a), false), heldCopy);

    documents.fOpen.push_back({RecordingDocuments::Key(1), {marked->GetID()}});
    const WKProviderID freeID = free1->GetID();
    // Unlike the purge of duplicates, this one works with a document open. Of the four providers
    // left, two are held and one is marked, so only free.wav goes, and the others keep their
    // order.
    EXPECT_TRUE(fMgr.RemoveUnusedProviders(&count));
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(fMgr.GetProviderByID(freeID), nullptr);
    ZTArray<WKProvider*> left = fMgr.GetProviders();
    EXPECT_EQ(left, (ZTArray<WKProvider*>{held, marked, heldCopy}));

    held->Unhold();
    heldCopy->Unhold();
    documents.fOpen.clear();
    // With no holder and no document, nothing protects the last three: held.wav, marked.wav and
    // the remaining provider of a.wav.
    EXPECT_TRUE(fMgr.RemoveUnusedProviders(&count));
    EXPECT_EQ(count, 3u);
    EXPECT_TRUE(fMgr.GetProviders().empty());
}

TEST_F(ProviderMgrTest, PacedLoaderLoadsInRegistrationOrderAndStops) {
    // A preference of 0 loads as 1 does.
    for (const uint32_t simultaneous : {1u, 0u}) {
        SCOPED_TRACE(simultaneous);
        fMgr.RemoveAllProviders();
        // Each file has 300000 frames, which is 1.2 MB on disk and 2.4 MB as floats. Either way it
        // exceeds a block of 1 MB, so loading one sound takes several steps and an overlap between
        // sounds would have time to show.
        fSettings.Simultaneous(simultaneous).BlockMB(1).Mapping(false);
        std::vector<WKProvider*> providers;
        for (const char* name : {"one.wav", "two.wav", "three.wav"}) {
            providers.push_back(fMgr.RegisterProvider(ZKFilePath(WriteWav(name, 300000))));
        }
        LogCapture log;
        fMgr.LoadAllProvidersSoundFile(kWKLoadModeNow);
        // The request alone sets the pacing going, before any idle pass has run.
        EXPECT_TRUE(fMgr.Thread().IsRunning());
        std::vector<WKProvider*> started;
        int passes = 0;
        // The pass limit keeps a stuck loader from hanging the test; the state checks after the
        // loop then fail instead.
        while (fMgr.IsLoading() && passes++ < 20000) {
            ZKIdlingCenter::sShared.DoGlobalIdling();
            int busy = 0;
            for (WKProvider* p : providers) {
                const uint32_t state = p->GetLoadState();
                // A sound whose data is read but not yet finished still occupies its place, so
                // both states count as busy.
                busy += state == WKProvider::kLoadLoading || state == WKProvider::kLoadRead;
                // A provider is noted the first time it is seen out of its initial state. The list
                // then holds the order of the starts, to be compared with the order of
                // registration.
                if (state != WKProvider::kLoadToDo &&
                    std::find(started.begin(), started.end(), p) == started.end()) {
                    started.push_back(p);
                }
            }
            ASSERT_LE(busy, 1);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        EXPECT_EQ(started, providers);
        for (WKProvider* p : providers) {
            EXPECT_EQ(p->GetLoadState(), WKProvider::kLoadDone);
            EXPECT_EQ(p->GetError(), WKProvider::kErrorNone);
        }
        EXPECT_EQ(CountLines(log.Take(),
                             "# PROVIDERS: Has finished to load some sounds (3 in total).\n\n"),
                  1);
        // Once nothing is left to load, the loader must also withdraw from the idling centre, or
        // it would go on costing a call at each pass.
        EXPECT_FALSE(fMgr.Thread().IsRunning());
        EXPECT_FALSE(fMgr.IsIdlingRegistered());
        // The second round expects 3 again, not 6, so the totals must not carry over from the
        // providers removed at its start.
        EXPECT_EQ(fMgr.GetFinishedCount(), 3u);
        // Samples are held as floats: 3 sounds × 300000 frames × 2 channels × 4 bytes is 7200000
        // bytes.
        EXPECT_EQ(fMgr.GetMemory(), 3u * 300000 * 2 * 4);
    }
}

TEST_F(ProviderMgrTest, ADelayedStartWaitsTwentyPassesUnlessAskedAtOnce) {
    struct Case {
        const char* name;
        int interject;  // mode requested after 5 passes, −1 for none
        bool startsAtOnce;
    };
    // Asking for "now" during the wait does not shorten it; only the mode that also runs a pass
    // starts the loading inside the call itself.
    const Case cases[] = {
        {"no request", -1, false},
        {"now", kWKLoadModeNow, false},
        {"now with a pass", kWKLoadModeNowAndIdle, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fMgr.RemoveAllProviders();
        WKProvider* provider = fMgr.RegisterProvider(ZKFilePath(WriteWav("tone.wav")));
        fMgr.LoadAllProvidersSoundFile(kWKLoadModeDelayed);
        Pump(5);
        if (c.interject >= 0) fMgr.LoadAllProvidersSoundFile(c.interject);
        EXPECT_EQ(provider->GetLoadState() != WKProvider::kLoadToDo, c.startsAtOnce);
        if (c.startsAtOnce) continue;
        // With the 5 passes above this makes 20, after which the sound is still untouched; the
        // single pass that follows, the 21st, starts it.
        Pump(15);
        EXPECT_EQ(provider->GetLoadState(), WKProvider::kLoadToDo);
        EXPECT_TRUE(fMgr.Thread().IsRunning());
        Pump(1);
        EXPECT_NE(provider->GetLoadState(), WKProvider::kLoadToDo);
        PumpUntilLoaded();
        EXPECT_EQ(provider->GetLoadState(), WKProvider::kLoadDone);
    }
}

TEST_F(ProviderMgrTest, WithoutRealTimeLoadsAtOnce) {
    WKSoundSettings::sShared.SetRealTime(false);
    WKProvider* a = fMgr.RegisterProvider(ZKFilePath(WriteWav("a.wav")));
    WKProvider* b = fMgr.RegisterProvider(ZKFilePath(WriteWav("b.wav")));
    // Even the delayed mode is overridden here: both sounds are loaded before the call returns, no
    // idle pass is run, and nothing is left registered for idling.
    fMgr.LoadAllProvidersSoundFile(kWKLoadModeDelayed);
    EXPECT_EQ(a->GetLoadState(), WKProvider::kLoadDone);
    EXPECT_EQ(b->GetLoadState(), WKProvider::kLoadDone);
    EXPECT_FALSE(fMgr.IsLoading());
    EXPECT_FALSE(fMgr.IsIdlingRegistered());
}

TEST_F(ProviderMgrTest, LostSoundsAreCounted) {
    fMgr.RegisterProvider(ZKFilePath(fFolder / "gone.wav"));
    fMgr.RegisterProvider(ZKFilePath(WriteWav("here.wav")));
    fMgr.RegisterProvider(ZKFilePath(fFolder / "gone too.wav"));
    // A file that does not exist still gets a provider, which is listed and counted like the
    // others and also counted as lost.
    EXPECT_EQ(fMgr.GetTotalLostSoundCount(), 2);
    // Names drop the extension and sort as "gone", "gone too", "here", so the sound registered
    // second comes last.
    EXPECT_EQ(fMgr.GetSortedProviders()[0]->GetName(), ZKString("gone"));
    EXPECT_EQ(fMgr.GetSortedProviders()[2]->GetName(), ZKString("here"));
    EXPECT_EQ(fMgr.GetProviderIDs().size(), 3u);
    EXPECT_NE(fMgr.GetProviderByRandom(), nullptr);
}

TEST_F(ProviderMgrTest, TheReportListsEveryProvider) {
    fSettings.Mapping(true);
    WKProvider* provider = fMgr.RegisterProvider(ZKFilePath(WriteWav("tone.wav")));
    ASSERT_EQ(provider->LoadSoundSync(), 0);
    LogCapture log;
    fMgr.LogInfo(2);
    // The frame is 82 characters between two plus signs, so a rule line is 84 wide. The comparison
    // below covers the exact text and order of the lines, including the empty one at the end.
    const std::string equals = "+" + std::string(82, '=') + "+\n";
    char id[32];
    std::snprintf(id, sizeof id, "| ID:       %04u\n", provider->GetID());
    const std::vector<std::string> want = {
        equals,
        "| Provider-Manager has 1 Provider(s) that occupied 0 MB\n",
        equals,
        id,
        "| Data:     \"tone\" " + std::string(provider->GetFormatString().c_str()) + "\n",
        "| File:     \"" + std::string(provider->GetFilePath().c_str()) + "\"\n",
        "| Format:   [wav]  PCM:[" +
            std::string(WKAudioPCMInfoToZKString(provider->GetFileInfo().pcmInfo, false).c_str()) +
            "]  Pos:44  (Mapped)\n",
        "+" + std::string(82, '-') + "+\n",
        "\n",
    };
    EXPECT_EQ(log.Take(), want);
}

// A sound file as another program leaves it: the tone at another level, so that its samples tell
// it from the file it replaces.
std::vector<double> QuieterTone(uint64_t frames) {
    std::vector<double> tone = MakeTone(2, frames, kRate);
    for (double& sample : tone) sample *= 0.25;
    return tone;
}

// The provider's frames, all channels interleaved as the file holds them.
std::vector<float> ProviderFrames(const WKProvider& provider) {
    const uint64_t frames = provider.GetFileInfo().frameCount;
    std::vector<float> interleaved(frames * 2, 1.0f);
    WTSampleBuffer<float> buffer;
    if (frames == 0 || !buffer.Allocate(2, frames, kRate, false)) return {};
    if (!provider.CopySampleBuffer(buffer, WKProvider::kAllChannels, WKProvider::kAllChannels, 0,
                                   false)) {
        return {};
    }
    for (uint64_t f = 0; f < frames; ++f) {
        for (uint32_t c = 0; c < 2; ++c) interleaved[f * 2 + c] = *buffer.SamplePtrConst(c, f);
    }
    return interleaved;
}

// A document that binds to a sound file changed on disk since its provider read it reads it as it
// is now, however it changed, as a new run would; a provider that something still holds, or that
// an open document marks, keeps what it read. An unchanged file is not read again.
TEST_F(ProviderMgrTest, BindingReadsAFileChangedOnDiskAgainUnlessItsProviderIsUsed) {
    struct Change {
        const char* what;
        // Changes the file at the path; empty for no change.
        std::function<void(const std::string&)> make;
        uint64_t frames;
        uint32_t error;
    };
    const auto overwrite = [](uint64_t frames) {
        return [frames](const std::string& path) {
            ASSERT_TRUE(WriteSndFile(path, kWav16, 2, kRate, QuieterTone(frames)));
        };
    };
    const Change changes[] = {
        {"unchanged", nullptr, 5000, WKProvider::kErrorNone},
        {"overwritten with a longer sound", overwrite(9000), 9000, WKProvider::kErrorNone},
        {"overwritten with a shorter sound", overwrite(2000), 2000, WKProvider::kErrorNone},
        {"replaced by a file renamed over it",
         [](const std::string& path) {
             // Writing beside the file and renaming puts a different file under the same path,
             // where the two cases above rewrite the content.
             const std::string beside = path + ".part";
             ASSERT_TRUE(WriteSndFile(beside, kWav16, 2, kRate, QuieterTone(7000)));
             std::filesystem::rename(beside, path);
         },
         7000, WKProvider::kErrorNone},
        {"deleted", [](const std::string& path) { std::filesystem::remove(path); }, 0,
         WKProvider::kErrorLost},
    };
    enum Use { kUnused, kHeld, kMarked };
    // Decoded: a mapping would show a file rewritten in place under any provider.
    fSettings.Mapping(false);
    for (const Change& change : changes) {
        // Each change meets each kind of use, since the answer depends on both: only an unused
        // provider of a changed file is read again.
        for (const Use use : {kUnused, kHeld, kMarked}) {
            SCOPED_TRACE(std::string(change.what) + ", use " + std::to_string(use));
            fMgr.RemoveAllProviders();
            const std::string path = WriteWav("sound.wav", 5000);
            // Read from the file before the change, as the reference for a provider that must keep
            // its old samples.
            const std::vector<float> before = ReadSndFileFloats(path);
            WKProvider* provider = fMgr.RegisterProvider(ZKFilePath(path));
            ASSERT_EQ(provider->LoadSoundSync(), 0);
            RecordingDocuments documents;
            if (use == kHeld) provider->Hold();
            if (use == kMarked) {
                documents.fOpen.push_back({RecordingDocuments::Key(0), {provider->GetID()}});
                WKProviderMgr::InstallDocuments(&documents);
            }
            if (change.make) change.make(path);
            const std::vector<float> now = ReadSndFileFloats(path);

            WKProvider* bound = fMgr.RegisterProviderAsOnDisk(ZKFilePath(path));
            // Whether or not the file is read again, binding returns the provider already there,
            // so its identifier stays good and no duplicate appears.
            ASSERT_EQ(bound, provider);
            EXPECT_EQ(fMgr.GetProviders().size(), 1u);
            const bool readAgain = use == kUnused && change.make;
            if (!readAgain) {
                // What it read, loaded, whatever the file is now.
                EXPECT_EQ(provider->GetLoadState(), WKProvider::kLoadDone);
                EXPECT_EQ(provider->GetFileInfo().frameCount, 5000u);
                EXPECT_EQ(provider->GetError(), WKProvider::kErrorNone);
                EXPECT_EQ(ProviderFrames(*provider), before);
            } else if (change.error == WKProvider::kErrorNone) {
                // Binding renews only the description, which already gives the new length. The
                // samples wait for a load, which the test then asks for.
                EXPECT_EQ(provider->GetLoadState(), WKProvider::kLoadToDo);
                EXPECT_EQ(provider->GetFileInfo().frameCount, change.frames);
                ASSERT_EQ(provider->LoadSoundSync(), 0);
                EXPECT_EQ(ProviderFrames(*provider), now);
            } else {
                // A deleted file is a change like any other: an unused provider stops describing
                // the old sound and becomes lost.
                EXPECT_EQ(provider->GetError(), change.error);
                EXPECT_FALSE(provider->GetFileInfo().valid);
                EXPECT_EQ(fMgr.GetTotalLostSoundCount(), 1);
            }
            if (use == kHeld) provider->Unhold();
            // The documents are a local of this round, so they must be uninstalled before the
            // round ends and destroys them.
            WKProviderMgr::InstallDocuments(nullptr);
        }
    }
}

// A sound missing when it was registered and there again later is read by the next document
// that binds to it; one still missing stays lost, without being described again.
TEST_F(ProviderMgrTest, BindingReadsASoundThatCameBackAfterItWasLost) {
    const std::string path = fFolder / "late.wav";
    WKProvider* provider = fMgr.RegisterProvider(ZKFilePath(path));
    ASSERT_EQ(provider->GetError(), WKProvider::kErrorLost);
    // The stamp moves whenever the file is described anew, so an equal stamp after the second
    // binding shows that no new description was made.
    const uint32_t stamp = provider->GetDescriptionStamp();
    EXPECT_EQ(fMgr.RegisterProviderAsOnDisk(ZKFilePath(path)), provider);
    EXPECT_EQ(provider->GetDescriptionStamp(), stamp);

    // The file appears under the path the lost provider already has. The next binding finds it,
    // clears the error and takes the sound out of the count of lost ones.
    WriteWav("late.wav", 3000);
    EXPECT_EQ(fMgr.RegisterProviderAsOnDisk(ZKFilePath(path)), provider);
    EXPECT_NE(provider->GetDescriptionStamp(), stamp);
    EXPECT_EQ(provider->GetError(), WKProvider::kErrorNone);
    EXPECT_EQ(provider->GetFileInfo().frameCount, 3000u);
    EXPECT_EQ(fMgr.GetTotalLostSoundCount(), 0);
}

// The loaded sounds' total counts what each sound holds now: a sound pointed at another file, or
// read again after its file changed, leaves its old samples out of it.
TEST_F(ProviderMgrTest, ASoundDescribedAgainLeavesItsOldLoadOutOfTheTotal) {
    WKSoundSettings::sShared.SetRealTime(true);
    // Starts the loading and runs idle passes until it ends; the result is false if the wait gives
    // up first.
    const auto loadAll = [this] {
        fMgr.LoadAllProvidersSoundFile(kWKLoadModeNowAndIdle);
        return WaitFor([this] {
            ZKIdlingCenter::sShared.DoGlobalIdling();
            return !fMgr.IsLoading();
        });
    };
    const std::string ten = WriteWav("ten.wav", 40000);
    const std::string three = WriteWav("three.wav", 12000);
    WKProvider* provider = fMgr.RegisterProvider(ZKFilePath(ten));
    ASSERT_TRUE(loadAll());
    ASSERT_EQ(provider->GetLoadState(), WKProvider::kLoadDone);
    // With a single provider the total must equal what that provider uses. The same equality is
    // checked after each change below, and it would break if an earlier load stayed in the sum.
    EXPECT_EQ(fMgr.GetMemory(), provider->GetUsedMemory());
    EXPECT_GT(fMgr.GetMemory(), 0u);

    // Going from 40000 frames to 12000, a total that kept the old load would stand at 52000
    // frames' worth. The finished count likewise stays at 1 and does not become 2.
    ASSERT_EQ(fMgr.ReplaceSoundProvider(ZKFilePath(ten), ZKFilePath(three), true), 0);
    ASSERT_TRUE(loadAll());
    ASSERT_EQ(provider->GetFileInfo().frameCount, 12000u);
    EXPECT_EQ(fMgr.GetMemory(), provider->GetUsedMemory());
    EXPECT_EQ(fMgr.GetFinishedCount(), 1u);

    // Same path, new content: nobody holds the provider and no document is open, so binding reads
    // the file again and the total must follow once more.
    WriteWav("three.wav", 20000);
    ASSERT_EQ(fMgr.RegisterProviderAsOnDisk(ZKFilePath(three)), provider);
    ASSERT_TRUE(loadAll());
    ASSERT_EQ(provider->GetFileInfo().frameCount, 20000u);
    EXPECT_EQ(fMgr.GetMemory(), provider->GetUsedMemory());
    EXPECT_EQ(fMgr.GetFinishedCount(), 1u);
}

// Another program changes the file of a sound that a Score plays (its provider held, as a
// player holds it), and the file is looked at: one that holds the same bytes under a new date or
// inode number is the same sound, nothing read again and nothing said; any other change reads
// the sound again, as a new open would read it, whoever uses it, and a line says so. Mapped
// sounds show a file rewritten in place at once, decoded ones keep what they read: both follow.
TEST_F(ProviderMgrTest, FollowingTheFileReadsAChangedSoundAgainWhileItIsUsed) {
    struct Change {
        const char* what;
        std::function<void(const std::string&)> make;
        WKProviderMgr::FollowResult result;
        uint64_t frames;
        uint32_t error;
    };
    const std::string shorter = fFolder / "shorter.wav";
    const std::string longer = fFolder / "longer.wav";
    ASSERT_TRUE(WriteSndFile(shorter, kWav16, 2, kRate, QuieterTone(2000)));
    ASSERT_TRUE(WriteSndFile(longer, kWav16, 2, kRate, QuieterTone(9000)));
    const auto copyOver = [](const std::string& from) {
        return [from](const std::string& path) {
            // Checks that the copy really rewrote the existing file. Had it created a new one, a
            // mapped provider would keep showing the old file and the case would test something
            // else.
            const ZKFileIdentity before = IdentityOf(path);
            ASSERT_TRUE(CopyInPlace(from, path));
            ASSERT_TRUE(IdentityOf(path).IsSameFile(before)) << "not rewritten in place";
        };
    };
    // The same bytes under a new date or in a new file are told apart from a real change by
    // content, so both give the same result and keep the stamp. A file too short for its header
    // fails, whereas a missing one is lost.
    const Change changes[] = {
        {"untouched", [](const std::string&) {}, WKProviderMgr::kFollowUnchanged, 5000,
         WKProvider::kErrorNone},
        {"its times refreshed",
         [](const std::string& path) {
             // A whole hour is far above the time resolution of a file system, so the new date is
             // sure to differ.
             std::filesystem::last_write_time(
                 path, std::filesystem::last_write_time(path) + std::chrono::hours(1));
         },
         WKProviderMgr::kFollowSameBytes, 5000, WKProvider::kErrorNone},
        {"its bytes copied beside it and renamed over it",
         [](const std::string& path) {
             std::filesystem::copy_file(path, path + ".part");
             std::filesystem::rename(path + ".part", path);
         },
         WKProviderMgr::kFollowSameBytes, 5000, WKProvider::kErrorNone},
        {"a shorter sound copied over it", copyOver(shorter), WKProviderMgr::kFollowReread, 2000,
         WKProvider::kErrorNone},
        {"a longer sound copied over it", copyOver(longer), WKProviderMgr::kFollowReread, 9000,
         WKProvider::kErrorNone},
        {"cut to 1000 bytes", [](const std::string& path) { ASSERT_TRUE(CutFile(path, 1000)); },
         WKProviderMgr::kFollowReread, (1000 - kCanonicalWavHeader) / 4, WKProvider::kErrorNone},
        {"cut inside its header", [](const std::string& path) { ASSERT_TRUE(CutFile(path, 20)); },
         WKProviderMgr::kFollowReread, 0, WKProvider::kErrorFailed},
        {"deleted", [](const std::string& path) { std::filesystem::remove(path); },
         WKProviderMgr::kFollowReread, 0, WKProvider::kErrorLost},
    };
    for (const bool mapped : {true, false}) {
        fSettings.Mapping(mapped);
        for (const Change& change : changes) {
            SCOPED_TRACE(std::string(change.what) + (mapped ? ", mapped" : ", decoded"));
            fMgr.RemoveAllProviders();
            const std::string path = WriteWav("sound.wav", 5000);
            WKProvider* provider = fMgr.RegisterProvider(ZKFilePath(path));
            ASSERT_EQ(provider->LoadSoundSync(), 0);
            // The digest of what was loaded is what a later look compares the file with; without
            // it, the same bytes could not be recognised as the same.
            ASSERT_TRUE(provider->IsDigestKnown());
            // A held provider keeps its old samples when a document binds to the file, but
            // following the file reads it again all the same.
            provider->Hold();
            const std::vector<float> before = ProviderFrames(*provider);
            const uint32_t stamp = provider->GetDescriptionStamp();
            change.make(path);

            LogCapture log;
            EXPECT_EQ(fMgr.FollowFileOnDisk(provider), change.result);
            const std::vector<std::string> lines = log.Take();
            EXPECT_EQ(provider->GetError(), change.error);
            EXPECT_EQ(provider->GetFileInfo().frameCount, change.frames);
            if (change.result != WKProviderMgr::kFollowReread) {
                EXPECT_EQ(provider->GetDescriptionStamp(), stamp);
                EXPECT_EQ(provider->GetLoadState(), WKProvider::kLoadDone);
                EXPECT_EQ(ProviderFrames(*provider), before);
                EXPECT_EQ(CountLines(lines, "changed on disk"), 0);
                // The identity found is taken: the next look is a cheap one, and finds nothing.
                EXPECT_EQ(provider->LookOnDisk(), WKProvider::kDiskUnchanged);
            } else {
                EXPECT_NE(provider->GetDescriptionStamp(), stamp);
                EXPECT_EQ(CountLines(lines, "changed on disk"), 1);
                // Its loading started: the samples are the file's once it ends.
                ASSERT_TRUE(WaitFor([this] {
                    ZKIdlingCenter::sShared.DoGlobalIdling();
                    return !fMgr.IsLoading();
                }));
                if (change.error == WKProvider::kErrorNone) {
                    EXPECT_EQ(provider->GetLoadState(), WKProvider::kLoadDone);
                    EXPECT_EQ(ProviderFrames(*provider), ReadSndFileFloats(path));
                }
                // The new state of the file has been taken over, even when that state is a broken
                // or missing file, so a second look neither reads nor reports it again.
                EXPECT_EQ(fMgr.FollowFileOnDisk(provider), WKProviderMgr::kFollowUnchanged);
            }
            provider->Unhold();
        }
    }
}

// A file changed while it loads has no digest of its own: looked at later, the sound is read
// again even when its size and content seem the same, never taken for what was read.
TEST_F(ProviderMgrTest, ASoundChangedWhileItLoadedIsReadAgain) {
    // The file holds 1.2 MB of samples against blocks of 1 MB, so the first step does not finish
    // it and the date can change in the middle of the load.
    fSettings.Mapping(true).BlockMB(1);
    const std::string path = WriteWav("sound.wav", 300000);
    WKProvider* provider = fMgr.RegisterProvider(ZKFilePath(path));
    ASSERT_EQ(provider->LowLoadStart(), 0);
    ASSERT_EQ(provider->LowLoadNext(), 0);
    // Only the date moves and the bytes stay as they were. After a complete load this would be
    // taken for the same sound; during the load it leaves the digest unknown.
    std::filesystem::last_write_time(
        path, std::filesystem::last_write_time(path) + std::chrono::hours(1));
    while (provider->GetLoadState() == WKProvider::kLoadLoading)
        ASSERT_EQ(provider->LowLoadNext(), 0);
    // The steps must run in this order: start, next until the state leaves loading, then end. The
    // digest is judged after the end.
    provider->LowLoadEnd();
    EXPECT_FALSE(provider->IsDigestKnown());
    EXPECT_EQ(provider->LookOnDisk(), WKProvider::kDiskChanged);
    const uint32_t stamp = provider->GetDescriptionStamp();
    // With no digest to compare, identical content cannot be proved, so the provider is described
    // again.
    EXPECT_EQ(fMgr.FollowFileOnDisk(provider), WKProviderMgr::kFollowReread);
    EXPECT_NE(provider->GetDescriptionStamp(), stamp);
}

}  // namespace
