#pragma once

#include <cstdint>
#include <set>

#include "kernel/files/ZKFilePath.h"
#include "objects/layers/ZKObjectMasterLayer.h"
#include "objects/plugin/ZKClassID.h"
#include "sound/descriptions/WKAudioInfo.h"

class WKDocument;
class ZKNode;
class ZKObject;

// The document's remote control of the analysis processes behind its back layers (the sonogram
// and waveform layers that plug-ins provide): it sends each back layer a text call to start, stop
// or reset its process, reads how far the processes are and how much cache memory they hold,
// keeps the description of the current sound file, and repairs the layers' per-view channel
// choices when the sound changes. The layer classes talk to the analysis framework; this class
// only sends calls and reads answers. A Library, or a Score without master layer or layers, has
// no back layer, and every operation does nothing. Main thread only.
class WKDocProcess {
public:
    explicit WKDocProcess(const WKDocument* document);
    WKDocProcess(const WKDocProcess&) = delete;
    WKDocProcess& operator=(const WKDocProcess&) = delete;

    // Loads every sound now, then sends "process_start:<mode>" to every back layer, skipping
    // those started before when onlyIfNotStarted is set; every back layer counts as started then.
    void StartProcesses(int mode, bool onlyIfNotStarted);
    // Send "process_stop" (respectively "process_reset") to every back layer.
    void StopProcesses();
    void ResetProcesses();
    // Whether some back layer is idling (its process runs).
    bool IsProcessRunning() const;
    // The count of idling back layers and the smallest "Progress" among them (a layer that does
    // not answer counts as 1): true when the count is positive; 0 and 0 and false otherwise.
    // Either pointer may be null.
    bool GetProcessesProgress(unsigned int* count, double* progress) const;
    // The count of back layers whose "OccupiedMBytes" is positive and the sum: true when the
    // count is positive; 0 and 0 and false otherwise.
    bool GetProcessesOccupiedMBytes(unsigned int* count, double* mbytes) const;
    // The description of the file that Sound_FilePath names, read again only when the path
    // changed since the last call; a file that cannot be described (missing, a FIFO, not a sound)
    // leaves the description the reader left: not valid.
    const WKAudioInfo& GetCurrSoundInfo() const;
    // The next GetCurrSoundInfo reads the description again, as after a change of path: the file
    // at the path changed on disk.
    void ForgetCurrSoundInfo() { fSoundPath.Clear(); }
    // Sets to 0 every per-view channel choice of the back layers above the current sound's
    // channel count (every non-zero choice for a mono sound or none).
    void CheckChanums();
    // The node of the first layer, in tree order, of the class or a subclass; null when the class
    // is not registered or no layer matches.
    ZKNode* GetFirstNodeLayerOfClass(ZKClassID id) const;

private:
    template <class Visit>
    void ForEachBackLayer(Visit visit) const;

    const WKDocument* fDocument;
    // The back layers started so far, by node identifier: identifiers are never reused in a tree,
    // so a layer created later is not taken for one started before.
    std::set<int32_t> fStarted;
    mutable ZKFilePath fSoundPath;
    mutable WKAudioInfo fSoundInfo;
    // The copy of the layer list that a walk goes over, kept between walks so that the polls the
    // windows make on every timer tick allocate nothing; a walk inside a walk takes its own.
    mutable ZKObjectMasterLayer::LayerArray fWalkLayers;
    mutable bool fWalking = false;
};
