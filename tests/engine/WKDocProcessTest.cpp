/*
 * Drives WKDocProcess over real documents and checks which back layers it reaches, what it sums up
 * from their answers and what it knows of the document's sound. ScoreWithBackLayers builds a Score
 * and adds CTestBackLayer objects through the tree handler. Those layers note their calls in one
 * static list shared by all tests, so a test clears it before the part it measures. Their public
 * fields supply the answers for progress and memory. Small WAV files written here stand for the
 * sound that the preferences point to.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/documents/WKDocProcess.h"
#include "engine/documents/WKDocument.h"
#include "engine/documents/WKTreeHandler.h"
#include "engine/prefs/WKDocPrefs.h"
#include "objects/layers/ZKObjectLayerGroup.h"
#include "objects/layers/ZKObjectLayerSymbol.h"
#include "tests/engine/DocumentsTestSupport.h"
#include "tree/actions/ZKTreeActionParam.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNode.h"

namespace {

// A Score with its default folders and back layers in its first group.
struct ScoreWithBackLayers {
    // Clearing the shared call list comes last, so calls made while the document was built, or
    // left by an earlier test, are not mistaken for those under test.
    explicit ScoreWithBackLayers(int count) : score(NewDocument(kWKDocumentTypeScore)) {
        EXPECT_EQ(score->OnDocumentNew(ZKString(), 0, true), 0);
        for (int i = 0; i < count; ++i) Add();
        CTestBackLayer::Calls().clear();
    }
    // Puts a layer at the end of the first layer group found in node order. Because each one
    // becomes the last child, the order in the layers vector is also the order in the tree, which
    // the expected call lists rely on.
    CTestBackLayer* Add() {
        CTestBackLayer* layer = ZKNew<CTestBackLayer>(nullptr);
        ZKNode* group = nullptr;
        for (ZKNode* node : score->Tree()->Nodes()) {
            if (node->Object()->IsKindOf(ZKObjectLayerGroup::_Class())) {
                group = node;
                break;
            }
        }
        ZKTreeActionParam param(score->Tree());
        param.WithNewObject(layer).WithTargetNode(group, kZKLinkModeLastChild);
        EXPECT_EQ(score->TreeHandler().DoAddNewObjects(param), 0);
        layers.push_back(layer);
        return layer;
    }
    // Builds a record as the test layer writes it, the node's identifier followed by the call, so
    // a comparison shows both which layer was reached and when.
    std::string Call(size_t layer, const char* text) const {
        return std::to_string(layers[layer]->Node()->ID()) + " " + text;
    }
    DocumentPtr score;
    // Plain pointers in the order of adding, for use while the score and its tree are alive.
    std::vector<CTestBackLayer*> layers;
};

using Calls = std::vector<std::string>;

TEST(DocProcessTest, StartsEachLayerOnceWhenOnlyIfNotStarted) {
    ScoreWithBackLayers s(2);
    WKDocProcess& process = s.score->Process();
    // With true as second argument a layer that was already started is passed over, so the two
    // calls together leave one record per layer.
    process.StartProcesses(1, true);
    process.StartProcesses(1, true);
    EXPECT_EQ(CTestBackLayer::Calls(),
              (Calls{s.Call(0, "process_start:1"), s.Call(1, "process_start:1")}));

    // A layer created afterwards is the only one the next such start reaches.
    s.Add();
    CTestBackLayer::Calls().clear();
    process.StartProcesses(0, true);
    EXPECT_EQ(CTestBackLayer::Calls(), (Calls{s.Call(2, "process_start:0")}));

    CTestBackLayer::Calls().clear();
    // With false the three layers are started again although they have been started before. The
    // expected list also fixes the order: each operation goes through the layers in turn before
    // the next operation begins.
    process.StartProcesses(1, false);
    process.StopProcesses();
    process.ResetProcesses();
    EXPECT_EQ(
        CTestBackLayer::Calls(),
        (Calls{s.Call(0, "process_start:1"), s.Call(1, "process_start:1"),
               s.Call(2, "process_start:1"), s.Call(0, "process_stop"), s.Call(1, "process_stop"),
               s.Call(2, "process_stop"), s.Call(0, "process_reset"), s.Call(1, "process_reset"),
               s.Call(2, "process_reset")}));
}

TEST(DocProcessTest, ProgressIsTheSmallestOfTheIdlingLayers) {
    ScoreWithBackLayers s(3);
    WKDocProcess& process = s.score->Process();
    // The outputs begin at 9, so the zeros expected below must have been written by the call, even
    // though it returns false.
    unsigned int count = 9;
    double progress = 9.0;
    EXPECT_FALSE(process.IsProcessRunning());
    EXPECT_FALSE(process.GetProcessesProgress(&count, &progress));
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(progress, 0.0);

    s.layers[0]->progress = 0.8;
    s.layers[1]->progress = 0.3;
    s.layers[2]->progress = 0.1;  // not idling: not counted
    ASSERT_EQ(s.layers[0]->kallSetIdling(true), 0);
    ASSERT_EQ(s.layers[1]->kallSetIdling(true), 0);
    EXPECT_TRUE(process.IsProcessRunning());
    // The smallest value among the two idling layers is 0.3; the 0.1 of the third is left out, as
    // it is not idling.
    EXPECT_TRUE(process.GetProcessesProgress(&count, &progress));
    EXPECT_EQ(count, 2u);
    EXPECT_DOUBLE_EQ(progress, 0.3);

    // A layer that does not answer counts as done.
    s.layers[1]->progress = -1.0;
    // The answer -1 is replaced by done, so the smallest is now 0.8 from the other idling layer.
    // Taken as it stands, -1 would have won.
    EXPECT_TRUE(process.GetProcessesProgress(&count, &progress));
    EXPECT_DOUBLE_EQ(progress, 0.8);
}

TEST(DocProcessTest, OccupiedMemoryAddsThePositiveAnswers) {
    ScoreWithBackLayers s(3);
    unsigned int count = 9;
    double mbytes = 9.0;
    EXPECT_FALSE(s.score->Process().GetProcessesOccupiedMBytes(&count, &mbytes));
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(mbytes, 0.0);
    s.layers[0]->occupiedMBytes = 1.5;
    s.layers[1]->occupiedMBytes = 0.0;
    s.layers[2]->occupiedMBytes = 2.0;
    EXPECT_TRUE(s.score->Process().GetProcessesOccupiedMBytes(&count, &mbytes));
    // The layer answering 0.0 is left out of the count as well as the sum: 1.5 + 2.0 gives 3.5
    // from two layers.
    EXPECT_EQ(count, 2u);
    EXPECT_DOUBLE_EQ(mbytes, 3.5);
}

// The calls must be accepted on a document without layers: they do nothing, and the queries return
// false and write zeros.
TEST(DocProcessTest, LibraryHasNoProcesses) {
    DocumentPtr library = NewDocument(kWKDocumentTypeLibrary);
    ASSERT_EQ(library->OnDocumentNew(ZKString(), 0, true), 0);
    WKDocProcess& process = library->Process();
    CTestBackLayer::Calls().clear();
    process.StartProcesses(1, false);
    process.StopProcesses();
    process.ResetProcesses();
    process.CheckChanums();
    EXPECT_TRUE(CTestBackLayer::Calls().empty());
    unsigned int count = 9;
    double value = 9.0;
    EXPECT_FALSE(process.IsProcessRunning());
    EXPECT_FALSE(process.GetProcessesProgress(&count, &value));
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(value, 0.0);
    // Set back to 9, because the progress query has already zeroed both and would hide a memory
    // query that writes nothing.
    count = 9;
    value = 9.0;
    EXPECT_FALSE(process.GetProcessesOccupiedMBytes(&count, &value));
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(value, 0.0);
    EXPECT_EQ(process.GetFirstNodeLayerOfClass(CTestBackLayer::_ClassID()), nullptr);
}

// A 16-bit PCM WAV file of silence.
void WriteWav(const std::string& path, uint16_t channels, uint32_t frames) {
    // Two bytes per sample, so 100 stereo frames take 100 * 2 * 2 = 400 bytes.
    const uint32_t rate = 8000, dataBytes = frames * channels * 2;
    std::string bytes;
    // Writes the low byte first, as WAV requires, whatever the byte order of the machine running
    // the test.
    auto put = [&bytes](uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    bytes += "RIFF";
    // The size field counts what follows it: 4 bytes for "WAVE", 24 for the format chunk with its
    // header and 8 for the data chunk's header make 36, plus the samples.
    put(36 + dataBytes, 4);
    bytes += "WAVEfmt ";
    put(16, 4);
    put(1, 2);
    put(channels, 2);
    put(rate, 4);
    put(rate * channels * 2, 4);
    put(channels * 2, 2);
    put(16, 2);
    bytes += "data";
    put(dataBytes, 4);
    bytes.append(dataBytes, '\0');
    WriteBytes(path, bytes);
}

TEST(DocProcessTest, ChannelChoicesFollowTheSound) {
    const std::string folder = FreshFolder("Chanums");
    WriteWav(folder + "stereo.wav", 2, 100);
    WriteWav(folder + "mono.wav", 1, 100);
    ScoreWithBackLayers s(1);
    // For a stereo sound 0, 1 and 2 are kept, while 3 and 5 exceed its two channels and become 0.
    // For a mono sound even 1 becomes 0.
    const unsigned char choices[] = {0, 1, 2, 3, 5};
    struct Case {
        const char* sound;
        std::vector<int> expected;
    };
    const Case cases[] = {{"stereo.wav", {0, 1, 2, 0, 0}}, {"mono.wav", {0, 0, 0, 0, 0}}};
    for (const Case& c : cases) {
        // The check changes the choices in place, so they are filled in again before each sound.
        std::copy(std::begin(choices), std::end(choices), s.layers[0]->chanums);
        s.score->Prefs().SetSoundFilePath(ZKFilePath(folder + c.sound));
        s.score->Process().CheckChanums();
        EXPECT_EQ(std::vector<int>(s.layers[0]->chanums, s.layers[0]->chanums + 5), c.expected)
            << c.sound;
    }
}

TEST(DocProcessTest, DescribesTheSoundOncePerPath) {
    const std::string folder = FreshFolder("SoundInfo");
    WriteWav(folder + "a.wav", 2, 100);
    WriteWav(folder + "b.wav", 1, 300);
    ScoreWithBackLayers s(0);
    WKDocPrefs& prefs = s.score->Prefs();
    prefs.SetSoundFilePath(ZKFilePath(folder + "a.wav"));
    EXPECT_EQ(s.score->Process().GetCurrSoundInfo().channelCount, 2u);
    // The same path is not read again: the file's change goes unseen.
    WriteWav(folder + "a.wav", 1, 50);
    EXPECT_EQ(s.score->Process().GetCurrSoundInfo().channelCount, 2u);
    // Another path makes the next query read again, which the 300 frames of the second file show.
    prefs.SetSoundFilePath(ZKFilePath(folder + "b.wav"));
    EXPECT_EQ(s.score->Process().GetCurrSoundInfo().frameCount, 300u);
}

TEST(DocProcessTest, AFifoAsSoundDoesNotBlockAndDescribesNoSound) {
    const std::string folder = FreshFolder("Fifo");
    const std::string fifo = folder + "sound.wav";
    // Nothing writes to this FIFO, so opening it for plain blocking reading would wait without
    // end.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ScoreWithBackLayers s(0);
    s.score->Prefs().SetSoundFilePath(ZKFilePath(fifo));
    const WKAudioInfo& info = s.score->Process().GetCurrSoundInfo();
    EXPECT_EQ(info.valid, 0u);
    EXPECT_EQ(info.channelCount, 0u);
}

TEST(DocProcessTest, FindsTheFirstLayerOfAClass) {
    ScoreWithBackLayers s(2);
    const WKDocProcess& process = s.score->Process();
    EXPECT_EQ(process.GetFirstNodeLayerOfClass(CTestBackLayer::_ClassID()), s.layers[0]->Node());
    // The search accepts derived classes: asking for the base class finds the same test layer.
    EXPECT_EQ(process.GetFirstNodeLayerOfClass(ZKObjectLayerBack::_ClassID()), s.layers[0]->Node());
    const ZKNode* symbols = process.GetFirstNodeLayerOfClass(ZKObjectLayerSymbol::_ClassID());
    // Asserted, since the next line dereferences the node. This layer comes from the Score's
    // default folders, not from the fixture.
    ASSERT_NE(symbols, nullptr);
    EXPECT_TRUE(symbols->Object()->IsKindOf(ZKObjectLayerSymbol::_Class()));
    EXPECT_EQ(process.GetFirstNodeLayerOfClass(ZKClassIDMake("noClass")), nullptr);
}

}  // namespace
