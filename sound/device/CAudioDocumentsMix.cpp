/*
 * Passes each call of the audio device on to one document manager, chosen at construction and held
 * by reference, so that manager must outlive this object; a null argument selects the shared one.
 */
#include "sound/device/CAudioDocumentsMix.h"

#include "engine/documents/WKDocumentMgr.h"

CAudioDocumentsMix::CAudioDocumentsMix(WKDocumentMgr* documents)
    : fDocuments(documents != nullptr ? *documents : WKDocumentMgr::sShared) {}

void CAudioDocumentsMix::PrepareRealTimeAudioResources(const WKAudioInfo& info) {
    fDocuments.PrepareRealTimeAudioResources(info);
}

void CAudioDocumentsMix::ReleaseRealTimeAudioResources() {
    fDocuments.ReleaseRealTimeAudioResources();
}

void CAudioDocumentsMix::GetNextRealTimeAudioBlock(WTSampleBuffer<double>** out, uint64_t frames) {
    fDocuments.GetNextRealTimeAudioBlock(out, frames);
}

void CAudioDocumentsMix::ForceRefreshAllDocuments() {
    fDocuments.ForceRefreshAllDocuments();
}
