/*
 * Checks how the shared provider manager saves its sounds as records in a dictionary, reads them
 * back and finds sounds whose files have moved. The first tests pin down the table from old to new
 * identifiers and the identifier's file and value forms. The record tests write or build a
 * "Providers" array, read it into the manager and follow old identifiers through that table. The
 * retrieval tests register paths that do not exist, put files under another folder and check the
 * counts, log lines and final paths. Because the manager is one shared object, the fixtures empty
 * it before and after each test.
 */
#include <gtest/gtest.h>
#include <sndfile.h>

#include <string>
#include <vector>

#include "ProviderFixtures.h"
#include "SoundFileFixtures.h"
#include "kernel/files/ZKFile.h"
#include "kernel/files/ZKFileTyped.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValue.h"
#include "kernel/values/ZKValueArray.h"
#include "kernel/values/ZKValueHelpers.h"
#include "sound/providers/WKProviderMgr.h"
#include "sound/providers/WKProviderStatus.h"
#include "sound/readers/WKSoundFileReader.h"
#include "tests/kernel/FileTestSupport.h"
#include "tests/kernel/LogCapture.h"

namespace {

constexpr double kRate = 44100.0;
constexpr int kWav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;

// A documents' side with one open document that uses the providers listed.
class OneDocument : public WKProviderDocuments {
public:
    // Whatever the array held is replaced, so the result does not depend on what the caller passes
    // in.
    void GrabOpenDocuments(ZTArray<const WKDocument*>* documents) const override {
        documents->assign(1, Key());
    }
    void MarkUsedProviders(const WKDocument* document, ZTArray<uint8_t>* marks) const override {
        if (document != Key()) return;
        for (WKProviderID id : fUsed) {
            // The marks are indexed by provider identifier, and the caller decides how many there
            // are. An identifier beyond the end is dropped rather than growing the array;
            // identifier 3 sets the fourth byte.
            if (id < marks->size()) (*marks)[id] = 1;
        }
    }
    // A key that is only compared, never dereferenced.
    static const WKDocument* Key() {
        // The address of a static stays unique and unchanged while the program runs, which is all
        // that a comparison by pointer needs.
        static char key;
        return reinterpret_cast<const WKDocument*>(&key);
    }
    // Tests fill this after SetUp has installed the object, which works because the manager is
    // given a pointer to it and asks again when it writes.
    std::vector<WKProviderID> fUsed;
};

class ProviderRecordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Providers left from an earlier test would change the counts checked here.
        fMgr.RemoveAllProviders();
        WKProviderMgr::InstallDocuments(&fDocument);
    }
    void TearDown() override {
        fMgr.RemoveAllProviders();
        // The installed pointer leads to a member of this fixture, so it has to be withdrawn
        // before the fixture is destroyed.
        WKProviderMgr::InstallDocuments(nullptr);
    }

    std::string WriteWav(const std::string& name, uint64_t frames = 3000, uint32_t channels = 2) {
        // A name such as "sounds/one.wav" needs its folder made first, as writing a file does not
        // create the folders above it.
        fFolder.MakeFolder(ZKFilePath(name).Path().c_str());
        const std::string path = fFolder / name;
        // This must be an EXPECT: the fatal ASSERT forms only work in functions that return void.
        EXPECT_TRUE(WriteSndFile(path, kWav16, channels, kRate, MakeTone(channels, frames, kRate)));
        return path;
    }

    // A record as a document file would hold it.
    static ZKValue Record(const char* id, const std::string& path, const std::string& relative) {
        ZKDictionary fields;
        // The identifier is text so that a null pointer can leave the field out, while "0" writes
        // a field holding zero. Both cases are tested as incomplete records.
        if (id != nullptr) fields.SetValue("ID", ZKValueSetasUInt(std::stoull(id)));
        if (!path.empty()) fields.SetValue("Path", ZKValueSetasZKFilePath(ZKFilePath(path)));
        if (!relative.empty()) {
            fields.SetValue("PathRel", ZKValueSetasZKFilePath(ZKFilePath(relative)));
        }
        ZKValue value;
        value.SetasZKDictionary(std::move(fields));
        return value;
    }
    static ZKDictionary Records(std::vector<ZKValue> records) {
        ZKValueArray array;
        // The vector is taken by value and emptied by these moves, so a caller that moves its
        // records in can use them only once.
        for (ZKValue& record : records) array.push_back(std::move(record));
        ZKValue value;
        value.SetasZKValueArray(std::move(array));
        ZKDictionary dictionary;
        dictionary.SetValue("Providers", std::move(value));
        return dictionary;
    }

    WKProviderMgr& fMgr = WKProviderMgr::sShared;
    OneDocument fDocument;
    TestFolder fFolder;
};

TEST(ProviderRenum, MapsEachOldIdentifierOnce) {
    WKProviderRenum renum;
    EXPECT_TRUE(renum.AddEntry(5, 9));
    // The first entry for an old identifier stands: 5 goes on giving 9 below, not 12.
    EXPECT_FALSE(renum.AddEntry(5, 12));
    struct Refused {
        WKProviderID oldID, newID;
    };
    // Zero and 16384 are refused on either side, while 16383 is accepted just below, so both
    // identifiers must lie in 1 to 16383.
    for (const Refused r : {Refused{16384, 1}, Refused{0, 1}, Refused{1, 0}, Refused{1, 16384}}) {
        EXPECT_FALSE(renum.AddEntry(r.oldID, r.newID)) << r.oldID << " → " << r.newID;
    }
    EXPECT_TRUE(renum.AddEntry(16383, 16383));
    WKProviderID id = 5;
    EXPECT_TRUE(renum.MatchID(&id));
    EXPECT_EQ(id, 9u);
    // A failed lookup also writes, setting the identifier to 0. The values 0 and 20000 could not
    // have been added as entries, yet looking them up must still work.
    for (WKProviderID unmapped : {6u, 0u, 20000u}) {
        id = unmapped;
        EXPECT_FALSE(renum.MatchID(&id));
        EXPECT_EQ(id, 0u);
    }
    WKProviderRenum copy;
    // The copy holds its own entries, so clearing the source leaves it able to answer.
    copy.Assign(renum);
    renum.Clear();
    id = 5;
    EXPECT_FALSE(renum.MatchID(&id));
    // The failed lookup has just set the identifier to 0, so it has to be restored before the next
    // one.
    id = 5;
    EXPECT_TRUE(copy.MatchID(&id));
    EXPECT_EQ(id, 9u);
}

TEST(ProviderIDForms, FileAndValueFormsRoundTrip) {
    for (const unsigned int order : {kZKFileBigEndian, kZKFileLittleEndian}) {
        ZKFile file(kZKFileMemory);
        ASSERT_EQ(file.CreateForReadWrite(), 0);
        // The four bytes all differ, so the first byte in the file shows the order used: 1 for big
        // endian, 4 for little endian.
        ASSERT_EQ(ZKFileWriteWKProviderID(file, 0x01020304u, order), 0);
        ASSERT_EQ(file.Seek(0, kZKFileSeekStart), 0);
        uint8_t first = 0;
        ASSERT_EQ(ZKFileReadUInt8(file, &first), 0);
        EXPECT_EQ(first, order == kZKFileBigEndian ? 1 : 4);
        ASSERT_EQ(file.Seek(0, kZKFileSeekStart), 0);
        WKProviderID id = 0;
        ASSERT_EQ(ZKFileReadWKProviderID(file, &id, order), 0);
        EXPECT_EQ(id, 0x01020304u);
    }
    const ZKValue value = ZKValueSetasWKProviderID(77);
    EXPECT_EQ(value.Type(), ZKValueSetasUInt(1).Type());
    EXPECT_EQ(ZKValueGetasWKProviderID(value), 77u);
    // Text is not converted to a number. A value of the wrong type gives 0, which the renumbering
    // table refuses as an identifier.
    EXPECT_EQ(ZKValueGetasWKProviderID(ZKValueSetasZKString(ZKString("77"))), 0u);
}

TEST_F(ProviderRecordsTest, WrittenRecordsReadBackDirectlyAndThroughXml) {
    const std::string one = WriteWav("sounds/one.wav", 3000);
    // Length and channel count both differ from the first sound, so descriptions swapped between
    // the two records would be noticed.
    const std::string two = WriteWav("sounds/two.wav", 4000, 1);
    WKProvider* a = fMgr.RegisterProvider(ZKFilePath(one));
    fMgr.RegisterProvider(ZKFilePath(WriteWav("sounds/unused.wav")));
    WKProvider* b = fMgr.RegisterProvider(ZKFilePath(two));
    // The middle sound is left out and the other two are listed in reverse. Two records must
    // result with the first sound leading, so their order does not come from this list.
    fDocument.fUsed = {b->GetID(), a->GetID()};
    const ZKFilePath base(fFolder.Path());
    ZKDictionary written;
    ASSERT_EQ(fMgr.WriteLinkedToDictionary(&written, base, OneDocument::Key()), 0);
    const ZKValueArray* records = written.GetValue("Providers").GetasZKValueArray();
    ASSERT_NE(records, nullptr);
    ASSERT_EQ(records->size(), 2u);
    const ZKDictionary& first = *(*records)[0].GetasZKDictionary();
    EXPECT_EQ(ZKValueGetasWKProviderID(first.GetValue("ID")), a->GetID());
    EXPECT_EQ(ZKValueGetasZKFilePath(first.GetValue("Path")), ZKFilePath(one));
    EXPECT_EQ(ZKValueGetasZKFilePath(first.GetValue("PathRel")), ZKFilePath("sounds/one.wav"));
    // Descriptions and identifiers are copied now, because the loop below empties the manager and
    // the old pointers must not be used after that.
    const WKAudioInfo infoA = a->GetFileInfo(), infoB = b->GetFileInfo();
    const WKProviderID idA = a->GetID(), idB = b->GetID();

    ZKString xml;
    ASSERT_EQ(written.SaveToXmlString(&xml, true), 0);
    ZKDictionary fromXml;
    ASSERT_EQ(fromXml.LoadFromXmlString(xml, true, nullptr), 0);
    for (const ZKDictionary* dictionary : {&written, &fromXml}) {
        SCOPED_TRACE(dictionary == &written ? "direct" : "xml");
        // Each pass starts from an empty manager, so the count of 2 below includes only what this
        // dictionary brought in.
        fMgr.RemoveAllProviders();
        WKProviderRenum renum;
        ASSERT_EQ(fMgr.ReadMoreFromDictionary(*dictionary, base, &renum), 0);
        ASSERT_EQ(fMgr.GetProviders().size(), 2u);
        for (const auto& [oldID, path, info] :
             {std::tuple{idA, one, infoA}, std::tuple{idB, two, infoB}}) {
            WKProviderID id = oldID;
            // The manager may give new identifiers while reading, so a saved one has to go through
            // the table before it is looked up.
            ASSERT_TRUE(renum.MatchID(&id));
            const WKProvider* provider = fMgr.GetProviderByID(id);
            ASSERT_NE(provider, nullptr);
            EXPECT_EQ(provider->GetFilePath(), ZKFilePath(path));
            EXPECT_EQ(provider->GetSavedInfo(), info);
        }
    }
}

// With no identifiers listed as used, the call succeeds and leaves the key out rather than writing
// an empty array.
TEST_F(ProviderRecordsTest, ADocumentUsingNoProviderWritesNoRecords) {
    fMgr.RegisterProvider(ZKFilePath(WriteWav("one.wav")));
    ZKDictionary written;
    EXPECT_EQ(
        fMgr.WriteLinkedToDictionary(&written, ZKFilePath(fFolder.Path()), OneDocument::Key()), 0);
    EXPECT_FALSE(written.ContainsKey("Providers"));
}

TEST_F(ProviderRecordsTest, TheRelativePathStandsInForAPathThatIsGone) {
    const std::string moved = WriteWav("doc/sounds/tone.wav");
    // The first record has a full path that leads nowhere and the second has none, so both fall
    // back on the relative path, which is joined to the "doc/" base folder. They reach the same
    // file, so one provider serves both and old identifiers 4 and 5 map to it.
    const ZKDictionary records =
        Records({Record("4", "/nowhere/sounds/tone.wav", "sounds/tone.wav"),
                 Record("5", "", "sounds/tone.wav")});
    WKProviderRenum renum;
    ASSERT_EQ(fMgr.ReadMoreFromDictionary(records, ZKFilePath(fFolder / "doc/"), &renum), 0);
    ASSERT_EQ(fMgr.GetProviders().size(), 1u);
    const WKProvider* provider = fMgr.GetProviders()[0];
    EXPECT_EQ(provider->GetFilePath(), ZKFilePath(moved));
    for (WKProviderID old : {4u, 5u}) {
        WKProviderID id = old;
        EXPECT_TRUE(renum.MatchID(&id));
        EXPECT_EQ(id, provider->GetID());
    }
}

TEST_F(ProviderRecordsTest, IncompleteAndCollidingRecordsAreReported) {
    const std::string one = WriteWav("one.wav");
    const std::string two = WriteWav("two.wav");
    struct Case {
        const char* name;
        std::vector<ZKValue> records;
        int incomplete;
        int collisions;
        size_t providers;
    };
    std::vector<Case> cases;
    cases.push_back({"no ID", {Record(nullptr, one, "")}, 1, 0, 0});
    cases.push_back({"ID 0", {Record("0", one, "")}, 1, 0, 0});
    cases.push_back({"no path", {Record("3", "", "")}, 1, 0, 0});
    // The second record cannot add its entry to the table, but its file is still registered, which
    // is why two providers are expected.
    cases.push_back({"one ID twice", {Record("3", one, ""), Record("3", two, "")}, 0, 1, 2});
    // The third record names a file that is already registered, so there are still two providers.
    // The warning comes once per read, not once per collision.
    cases.push_back({"two collisions, one warning",
                     {Record("3", one, ""), Record("3", two, ""), Record("3", two, "")},
                     0,
                     1,
                     2});
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        fMgr.RemoveAllProviders();
        LogCapture log;
        WKProviderRenum renum;
        // Incomplete and colliding records are reported in the log only; the read itself still
        // returns 0.
        ASSERT_EQ(fMgr.ReadMoreFromDictionary(Records(std::move(c.records)),
                                              ZKFilePath(fFolder.Path()), &renum),
                  0);
        const std::vector<std::string> lines = log.Take();
        EXPECT_EQ(CountCodeLines(lines, kWKWarnProviderRecordIncomplete), c.incomplete);
        EXPECT_EQ(CountCodeLines(lines, kWKWarnProviderRecordCollision), c.collisions);
        EXPECT_EQ(fMgr.GetProviders().size(), c.providers);
    }
}

// ---- Retrieval ----

class ProviderRetrieveTest : public ProviderRecordsTest {
protected:
    // This replaces the base fixture's SetUp, so no document source is installed here. The
    // inherited TearDown still runs.
    void SetUp() override {
        fMgr.RemoveAllProviders();
        WKProviderMgr::InstallDocuments(nullptr);
    }

    // A lost provider for a file of that name in a folder that does not exist, with the recorded
    // description when given.
    WKProvider* Lost(const std::string& folder, const std::string& name,
                     const WKAudioInfo* recorded) {
        // Nothing creates the "gone" folder, so the new provider starts out lost. Different folder
        // arguments give different paths, and so separate providers, for one file name.
        WKProvider* provider =
            fMgr.RegisterProvider(ZKFilePath(fFolder / ("gone/" + folder + "/" + name)));
        EXPECT_EQ(provider->GetError(), WKProvider::kErrorLost);
        if (recorded != nullptr) provider->SetSavedInfo(*recorded);
        return provider;
    }

    static WKAudioInfo Describe(const std::string& path, int64_t frameShift) {
        WKAudioInfo info;
        EXPECT_EQ(WKSoundFileReader::ReadSoundInfo(ZKFilePath(path), &info), 0);
        // The true description is kept apart from its length: a file of 3000 frames with a shift
        // of 1 is described as having 3001.
        info.Setup(info.channelCount, info.frameCount + frameShift, info.sampleRate);
        return info;
    }

    struct Counts {
        // No test expects 9, so a count that the first call fails to write shows up.
        uint32_t lost = 9, retrieved = 9, weak = 9, duplicates = 9;
    };
    int Retrieve(bool allowWeak, Counts* counts, std::vector<std::string>* lines,
                 const std::string& folder = "tree/") {
        LogCapture log;
        const int status =
            fMgr.RetrieveAllLostSounds(ZKFilePath(fFolder / folder), allowWeak, &counts->lost,
                                       &counts->retrieved, &counts->weak, &counts->duplicates);
        *lines = log.Take();
        return status;
    }
};

TEST_F(ProviderRetrieveTest, MatchesNameChannelsRateAndLengthWithSlackForMp3) {
    const std::string mp3 = fFolder / "tree/deep/song.mp3";
    fFolder.MakeFolder("tree/deep");
    WriteBytes(mp3, EncodeMp3(2, 40000, kRate, 128, true));
    const std::string wav = WriteWav("tree/take.wav");
    const std::string cased = WriteWav("tree/Other.wav");
    // The recorded MP3 length is 2000 frames short and must still match, whereas one frame too
    // many is enough to refuse the WAV below.
    const WKAudioInfo mp3Short = Describe(mp3, -2000);
    const WKAudioInfo wavLong = Describe(wav, 1);
    const WKAudioInfo casedInfo = Describe(cased, 0);
    WKProvider* song = Lost("a", "song.mp3", &mp3Short);
    WKProvider* take = Lost("a", "take.wav", &wavLong);
    // The name differs from the file's only in the case of its first letter, and that is enough to
    // prevent a match, although the description is exact.
    WKProvider* other = Lost("a", "other.wav", &casedInfo);
    Counts counts;
    std::vector<std::string> lines;
    EXPECT_EQ(Retrieve(false, &counts, &lines), 0);
    EXPECT_EQ(lines,
              std::vector<std::string>{"# PROVIDERS: Has retrieved 1 sound(s) on a total of 3.\n"});
    // This is the number lost when the search began, including the one it then found.
    EXPECT_EQ(counts.lost, 3u);
    EXPECT_EQ(counts.retrieved, 1u);
    EXPECT_EQ(counts.weak, 0u);
    EXPECT_EQ(counts.duplicates, 0u);
    EXPECT_EQ(song->GetFilePath(), ZKFilePath(mp3));
    EXPECT_EQ(song->GetError(), WKProvider::kErrorNone);
    EXPECT_EQ(take->GetError(), WKProvider::kErrorLost);
    EXPECT_EQ(other->GetError(), WKProvider::kErrorLost);
}

TEST_F(ProviderRetrieveTest, ANameAloneMatchesOnlyWhenWeakMatchingIsAllowed) {
    const std::string wav = WriteWav("tree/take.wav");
    WKProvider* take = Lost("a", "take.wav", nullptr);
    Counts counts;
    std::vector<std::string> lines;
    EXPECT_EQ(Retrieve(false, &counts, &lines), 0);
    EXPECT_EQ(lines,
              std::vector<std::string>{"# PROVIDERS: Has retrieved 0 sound(s) on a total of 1.\n"});
    EXPECT_EQ(take->GetError(), WKProvider::kErrorLost);
    // The strict search left the provider lost, so the second call starts from the same state and
    // only the flag differs.
    EXPECT_EQ(Retrieve(true, &counts, &lines), 0);
    EXPECT_EQ(lines, std::vector<std::string>{
                         "# PROVIDERS: Has retrieved 1 sound(s) on a total of 1. WARNING: 1 of "
                         "those sound(s) have been identified weakly (only by their file "
                         "name).\n"});
    EXPECT_EQ(counts.retrieved, 1u);
    // A weak match is counted within the retrieved ones, so a single sound gives 1 in both counts.
    EXPECT_EQ(counts.weak, 1u);
    EXPECT_EQ(take->GetFilePath(), ZKFilePath(wav));
}

TEST_F(ProviderRetrieveTest, TwoLostProvidersOfOneFileBecomeOne) {
    const std::string wav = WriteWav("tree/take.wav");
    const WKAudioInfo info = Describe(wav, 0);
    // The two pointers are not kept, because one of these providers is gone from the manager after
    // the search.
    Lost("a", "take.wav", &info);
    Lost("b", "take.wav", &info);
    Counts counts;
    std::vector<std::string> lines;
    EXPECT_EQ(Retrieve(false, &counts, &lines), 0);
    // Both providers count as retrieved, although only one remains. The release of the duplicate
    // is logged before the summary.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "# PROVIDERS: Has released 1 duplicated sound(s).\n",
                         "# PROVIDERS: Has retrieved 2 sound(s) on a total of 2. 1 duplicate(s) "
                         "have been removed.\n"}));
    EXPECT_EQ(counts.duplicates, 1u);
    ASSERT_EQ(fMgr.GetProviders().size(), 1u);
    EXPECT_EQ(fMgr.GetProviders()[0]->GetFilePath(), ZKFilePath(wav));
}

TEST_F(ProviderRetrieveTest, NothingLostOrNoFolderChangesNothing) {
    WriteWav("tree/take.wav");
    Counts counts;
    std::vector<std::string> lines;
    EXPECT_EQ(Retrieve(true, &counts, &lines), 0);
    EXPECT_EQ(lines,
              std::vector<std::string>{"# PROVIDERS: Has retrieved 0 sound(s) on a total of 0.\n"});
    EXPECT_EQ(counts.lost, 0u);

    WKProvider* take = Lost("a", "take.wav", nullptr);
    // A folder that does not exist gives a nonzero status, and the lost count is 0 even though one
    // provider is lost at this point.
    EXPECT_NE(Retrieve(true, &counts, &lines, "no such folder/"), 0);
    EXPECT_EQ(counts.lost, 0u);
    EXPECT_EQ(counts.retrieved, 0u);
    EXPECT_EQ(take->GetError(), WKProvider::kErrorLost);
}

}  // namespace
