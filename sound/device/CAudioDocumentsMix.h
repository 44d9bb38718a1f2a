#pragma once

#include <cstdint>

#include "sound/device/CAudioMix.h"

class WKDocumentMgr;

// The mix of the open documents as the device plays it: every call goes to the document manager's
// real-time part (its playing Scores) and its refresh. Installed with CAudioDeviceMgr::SetMix.
class CAudioDocumentsMix : public CAudioMix {
public:
    // The manager is not owned; the process's unless a test gives its own.
    explicit CAudioDocumentsMix(WKDocumentMgr* documents = nullptr);

    void PrepareRealTimeAudioResources(const WKAudioInfo& info) override;
    void ReleaseRealTimeAudioResources() override;
    // The manager's mix of the prepared length, whatever frame count is asked.
    void GetNextRealTimeAudioBlock(WTSampleBuffer<double>** out, uint64_t frames) override;
    void ForceRefreshAllDocuments() override;

private:
    WKDocumentMgr& fDocuments;
};
