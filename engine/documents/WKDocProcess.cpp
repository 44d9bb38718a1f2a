/*
 * Drives the processes of a document's back layers by sending text calls and by polling flags and
 * instant properties. The operations on back layers go through ForEachBackLayer, which finds them
 * in the master layer's list and walks a copy of it. Two things are remembered between calls: the
 * node identifiers of started layers, and the sound description along with the path it was read
 * from. CheckChanums relies on that description to limit the channel choices.
 */
#include "engine/documents/WKDocProcess.h"

#include <algorithm>
#include <cstdio>

#include "engine/documents/WKDocument.h"
#include "engine/documents/WKTreeHandler.h"
#include "engine/prefs/WKDocPrefs.h"
#include "kernel/containers/ZKArgs.h"
#include "kernel/text/ZKString.h"
#include "kernel/values/ZKValue.h"
#include "objects/layers/ZKObjectLayerBack.h"
#include "objects/layers/ZKObjectMasterLayer.h"
#include "objects/plugin/ZKClass.h"
#include "objects/plugin/ZKMethodSlots.h"
#include "sound/providers/WKProviderMgr.h"
#include "sound/readers/WKSoundFileReader.h"
#include "tree/nodes/ZKNode.h"

namespace {

// Loads the sounds before the processes look for their samples.
constexpr int kLoadNow = 1;

// The instant property of a back layer as a double; missing when the layer does not answer.
bool InstantDouble(const ZKObject* layer, const char* key, double* out) {
    ZKValue value;
    if (layer->kalcGetInstantProperty(ZKString(key), &value) != 0) return false;
    return value.GetasFloat(out, true);
}

bool IsIdling(const ZKObject* layer) {
    return (layer->Flags() & kZKObjectFlagWantsIdle) != 0;
}

}  // namespace

WKDocProcess::WKDocProcess(const WKDocument* document) : fDocument(document) {}

// The first walk fills the shared fWalkLayers; a walk begun from inside a visit finds fWalking set
// and uses a local copy, because refilling the shared list would pull it from under the outer
// loop.
template <class Visit>
void WKDocProcess::ForEachBackLayer(Visit visit) const {
    const ZKObjectMasterLayer* master = fDocument->TreeHandler().GetObjectMasterLayer();
    if (master == nullptr) return;
    const ZKClassQCast back = ZKObjectLayerBack::_ClassQCastFlag();
    const auto walk = [&](const ZKObjectMasterLayer::LayerArray& layers) {
        for (ZKObjectLayer* layer : layers) {
            if (layer != nullptr && layer->IsKindOf(back))
                visit(static_cast<ZKObjectLayerBack*>(layer));
        }
    };
    // A copy: a call may make the master layer rebuild its list.
    if (fWalking) {
        const ZKObjectMasterLayer::LayerArray layers = master->GetLayers();
        walk(layers);
        return;
    }
    // The destructor ends the walk on every way out of the scope, an exception included; a flag
    // left set would send all later walks down the copying branch.
    struct Walking {
        const WKDocProcess* process;
        ~Walking() {
            process->fWalkLayers.clear();
            process->fWalking = false;
        }
    } walking{this};
    fWalking = true;
    fWalkLayers = master->GetLayers();
    walk(fWalkLayers);
}

void WKDocProcess::StartProcesses(int mode, bool onlyIfNotStarted) {
    WKProviderMgr::sShared.LoadAllProvidersSoundFile(kLoadNow);
    char call[32];
    // The text fits: 14 characters of prefix, at most 10 digits for a 32-bit unsigned and the
    // terminator make 25 of the 32 bytes. A mode of -1 is sent as 4294967295.
    std::snprintf(call, sizeof call, "process_start:%u", static_cast<unsigned int>(mode));
    const ZKArgs args(call, true);
    ForEachBackLayer([&](ZKObjectLayerBack* layer) {
        const int32_t id = layer->Node() != nullptr ? layer->Node()->ID() : 0;
        if (!onlyIfNotStarted || fStarted.count(id) == 0) layer->kallExecute(args);
        fStarted.insert(id);
    });
}

// fStarted is left alone, so a stopped layer still counts as started and StartProcesses with
// onlyIfNotStarted skips it.
void WKDocProcess::StopProcesses() {
    const ZKArgs args("process_stop", true);
    ForEachBackLayer([&](ZKObjectLayerBack* layer) { layer->kallExecute(args); });
}

void WKDocProcess::ResetProcesses() {
    const ZKArgs args("process_reset", true);
    ForEachBackLayer([&](ZKObjectLayerBack* layer) { layer->kallExecute(args); });
}

bool WKDocProcess::IsProcessRunning() const {
    bool running = false;
    ForEachBackLayer([&](const ZKObjectLayerBack* layer) { running = running || IsIdling(layer); });
    return running;
}

// Three idling layers, at 0.4, at 0.7 and one without an answer, give a count of 3 and a progress
// of 0.4: the slowest process decides.
bool WKDocProcess::GetProcessesProgress(unsigned int* count, double* progress) const {
    unsigned int idling = 0;
    double smallest = 1.0;
    ForEachBackLayer([&](const ZKObjectLayerBack* layer) {
        if (!IsIdling(layer)) return;
        ++idling;
        double value = 1.0;
        if (!InstantDouble(layer, "Progress", &value)) value = 1.0;
        smallest = std::min(smallest, value);
    });
    // Without this, no idling layer would report the starting value 1.0, which reads as finished.
    if (idling == 0) smallest = 0.0;
    if (count != nullptr) *count = idling;
    if (progress != nullptr) *progress = smallest;
    return idling > 0;
}

// Layers that hold 12.5, 0 and 3.5 give a count of 2 and a total of 16.0.
bool WKDocProcess::GetProcessesOccupiedMBytes(unsigned int* count, double* mbytes) const {
    unsigned int holding = 0;
    double total = 0.0;
    ForEachBackLayer([&](const ZKObjectLayerBack* layer) {
        double value = 0.0;
        if (InstantDouble(layer, "OccupiedMBytes", &value) && value > 0.0) {
            ++holding;
            total += value;
        }
    });
    if (count != nullptr) *count = holding;
    if (mbytes != nullptr) *mbytes = total;
    return holding > 0;
}

const WKAudioInfo& WKDocProcess::GetCurrSoundInfo() const {
    const ZKFilePath& path = fDocument->Prefs().Sound_FilePath;
    if (!path.IsEqual(fSoundPath)) {
        // The path is stored before the reading, so a file that fails is not read again at each
        // poll; ForgetCurrSoundInfo clears it to force a new reading.
        fSoundPath = path;
        // A missing or unreadable file leaves the cleared description: the document reports
        // the missing sound elsewhere.
        WKSoundFileReader::ReadSoundInfo(fSoundPath, &fSoundInfo);
    }
    return fSoundInfo;
}

void WKDocProcess::CheckChanums() {
    const uint32_t channels = GetCurrSoundInfo().channelCount;
    // With a stereo sound the limit is 2: entries 0, 1 and 2 stay and 3 becomes 0. With one
    // channel or none the limit is 0 and any other entry is reset.
    const unsigned int limit = channels >= 2 ? channels : 0;
    ForEachBackLayer([&](ZKObjectLayerBack* layer) {
        const unsigned char* table = ZKCallSlot<kZKSlotGetNStateChanums>(
            layer, layer->Class()->ResolvedSlot(kZKSlotGetNStateChanums));
        if (table == nullptr) return;
        // The slot hands out the layer's own table, which its views edit in place.
        unsigned char* entries = const_cast<unsigned char*>(table);
        for (unsigned int i = 0; i < kZKNSClientCount; ++i) {
            if (entries[i] > limit) entries[i] = 0;
        }
    });
}

ZKNode* WKDocProcess::GetFirstNodeLayerOfClass(ZKClassID id) const {
    const ZKClass* cls = ZKClass::GetClassOfID(id);
    const ZKObjectMasterLayer* master = fDocument->TreeHandler().GetObjectMasterLayer();
    if (cls == nullptr || master == nullptr) return nullptr;
    // Walks the master layer's list in place, unlike ForEachBackLayer, since the loop only tests
    // classes and sends the layers no call.
    for (ZKObjectLayer* layer : master->GetLayers()) {
        if (layer != nullptr && layer->IsKindOf(cls)) return layer->Node();
    }
    return nullptr;
}
