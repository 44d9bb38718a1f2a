#pragma once

#include <vector>

#include "sound/descriptions/WKAudioInfo.h"
#include "graphics/geometry/ZGColor.h"
#include "graphics/geometry/ZGRect.h"
#include "objects/context/ZKContextObject.h"
#include "objects/layers/ZKObjectLayerSignal.h"
#include "objects/layers/ZKObjectLayerSpectro.h"
#include "objects/layers/ZKObjectMasterLayer.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNode.h"

// One call of a test back layer's draw method: the layer, the alpha of the context it was given
// and the event's map rectangle.
struct BackLayerDraw {
    const ZKObject* layer;
    double alpha;
    ZGRect rect;
};

// The draw calls of the test back layers since the last Take.
class BackLayerDrawLog {
public:
    static void Record(const BackLayerDraw& draw) { Calls().push_back(draw); }
    static std::vector<BackLayerDraw> Take();

private:
    static std::vector<BackLayerDraw>& Calls();
};

// Concrete sound layers of the tests, standing in for the plug-in classes that paint the sound:
// their draw method records the call and returns 0. Deleting a waveform layer counts in sDeleted.
class CTestLayerSignal : public ZKObjectLayerSignal {
    ZK_DECLARE_CONCRETE_CLASS(CTestLayerSignal, "tstSigl")

public:
    static inline int sDeleted = 0;

    int zkmDraw(const ZGContext& ctx, const ZKDrawEvent& event) const;
    void zkmDelete();
    static int pluginMain(void* record);
};

class CTestLayerSpectro : public ZKObjectLayerSpectro {
    ZK_DECLARE_CONCRETE_CLASS(CTestLayerSpectro, "tstSpec")

public:
    int zkmDraw(const ZGContext& ctx, const ZKDrawEvent& event) const;
    static int pluginMain(void* record);
};

// What a Score document tells its objects: the background colour and the current sound.
struct ScoreDocument {
    ZGColor back;
    WKAudioInfo sound;
};

// A document's context as the document engine gives it, answering from a ScoreDocument.
class TestDocumentContext : public ZKContextObject {
public:
    TestDocumentContext(const ZKTree* tree, const ScoreDocument& document)
        : ZKContextObject(tree), fDocument(document) {}
    bool IsDocumentContext() const override { return true; }
    ZGColor GetScoreBackColor() const override { return fDocument.back; }
    const WKAudioInfo& GetScoreCurrSoundInfo() const override { return fDocument.sound; }

private:
    ScoreDocument fDocument;
};

// A valid sound description of the duration and sample rate.
WKAudioInfo SoundOf(double seconds, double sampleRate);

// A Score's tree: the root folder of a Score with a new master layer as its only child, and
// nodes added below any node as the tree's own, each with the next identifier. With a document
// the tree's context answers for it (TestDocumentContext); without one it keeps the plain context
// every tree makes. The tree deletes every node and object at the end. Node states are fresh:
// opened and user-visible for every client, really visible for none.
class LayerTree {
public:
    explicit LayerTree(const ScoreDocument* document = nullptr);

    ZKTree& Tree() { return fTree; }
    ZKObjectMasterLayer* Master() const;
    // The master layer's node.
    ZKNode* Top() const { return fTop; }
    // A new last child of the parent owning the object; the node.
    ZKNode* Add(ZKNode* parent, ZKObject* object);
    // Makes the node really visible for the client.
    static void Show(ZKNode* node, ZKNSClientID client);

private:
    ZKTree fTree;
    ZKNode* fTop = nullptr;
};
