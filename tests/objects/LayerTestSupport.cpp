/*
 * Supplies the layer tests with two concrete sound layers that record their draw calls instead of
 * painting, and with a small document tree to hold them. The entry procedures put the layers'
 * methods into class slots, and both draw methods append to one shared log that a test empties
 * with Take. LayerTree sets up the root first and hangs the master layer below it.
 */
#include "tests/objects/LayerTestSupport.h"

#include <gtest/gtest.h>

#include "graphics/drawing/ZGContext.h"
#include "objects/draw/ZKDrawEvent.h"
#include "objects/plugin/ZKClassEntry.h"
#include "tests/objects/TreeGrowth.h"

namespace {

ZKClass* sSignalClass = nullptr;
ZKClass* sSpectroClass = nullptr;

void DeclareSignalSlots(ZKClass* cls) {
    ZKDeclareSlot<kZKSlotDraw>(cls, &CTestLayerSignal::zkmDraw);
    ZKDeclareSlot<kZKSlotDelete>(cls, &CTestLayerSignal::zkmDelete);
}

void DeclareSpectroSlots(ZKClass* cls) {
    ZKDeclareSlot<kZKSlotDraw>(cls, &CTestLayerSpectro::zkmDraw);
}

}  // namespace

// A function-local static is built on first use, so the log does not depend on the order of static
// initialisation.
std::vector<BackLayerDraw>& BackLayerDrawLog::Calls() {
    static std::vector<BackLayerDraw> sCalls;
    return sCalls;
}

std::vector<BackLayerDraw> BackLayerDrawLog::Take() {
    // Swapping with an empty vector hands the calls over and empties the log in one step.
    std::vector<BackLayerDraw> calls;
    calls.swap(Calls());
    return calls;
}

int CTestLayerSignal::zkmDraw(const ZGContext& ctx, const ZKDrawEvent& event) const {
    BackLayerDrawLog::Record({this, ctx.alpha, event.rect});
    return 0;
}

void CTestLayerSignal::zkmDelete() {
    ++sDeleted;
}

int CTestLayerSignal::pluginMain(void* record) {
    return ZKClassEntry<CTestLayerSignal, ZKObjectLayerSignal>(
        record, &sSignalClass, {"CTestLayerSignal", "Tests", "Test Waveform"}, &DeclareSignalSlots);
}

int CTestLayerSpectro::zkmDraw(const ZGContext& ctx, const ZKDrawEvent& event) const {
    BackLayerDrawLog::Record({this, ctx.alpha, event.rect});
    return 0;
}

int CTestLayerSpectro::pluginMain(void* record) {
    return ZKClassEntry<CTestLayerSpectro, ZKObjectLayerSpectro>(
        record, &sSpectroClass, {"CTestLayerSpectro", "Tests", "Test Sonogram"},
        &DeclareSpectroSlots);
}

WKAudioInfo SoundOf(double seconds, double sampleRate) {
    WKAudioInfo sound;
    sound.valid = 1;
    sound.channelCount = 1;
    sound.sampleRate = sampleRate;
    sound.duration = seconds;
    return sound;
}

namespace {

// The document type whose root folder accepts the master layer.
constexpr unsigned int kScoreType = 2;

}  // namespace

LayerTree::LayerTree(const ScoreDocument* document) : fTree(0) {
    if (document != nullptr) {
        // The context copies the document, so the caller's may end before the tree does.
        fTree.SetupCustomContextObject(new TestDocumentContext(&fTree, *document));
    }
    EXPECT_EQ(fTree.InitDefault(kScoreType), 0);
    ZKNode* root = fTree.GetNode(kZKRootNodeID);
    EXPECT_NE(root, nullptr);
    // The failed expectation above does not stop the constructor, hence the null check. Without a
    // root fTop stays null, and Master must not be called.
    if (root != nullptr) fTop = Add(root, ZKNew<ZKObjectMasterLayer>(nullptr));
}

ZKObjectMasterLayer* LayerTree::Master() const {
    // The cast is unchecked; it holds because the constructor gives the top node a
    // ZKObjectMasterLayer.
    return static_cast<ZKObjectMasterLayer*>(Top()->Object());
}

ZKNode* LayerTree::Add(ZKNode* parent, ZKObject* object) {
    return AddTreeNode(fTree, parent, object, kZKLinkModeLastChild);
}

void LayerTree::Show(ZKNode* node, ZKNSClientID client) {
    node->NState().SetRealvis(client, true);
}
