#pragma once

#include <cstdint>

#include "objects/layers/ZKObjectLayerBack.h"

// The abstract base of waveform layers ("_lySigl"). It keeps the channel each view shows (not
// stored in the object record); its level of the record is 16 reserved bytes.
class ZKObjectLayerSignal : public ZKObjectLayerBack {
    ZK_DECLARE_CLASS(ZKObjectLayerSignal, "_lySigl")

public:
    // 0.
    int zkmInitWithArgs(const ZKArgs& args);
    // Skips the 16 reserved bytes; the status.
    int zkmInitFromFile(const ZKFile& file, unsigned int mode);
    // 16 zero bytes; the status.
    int zkmWriteToFile(ZKFile& file) const;
    void zkmDelete();
    // The viewed-channel table: entry i for the client number i + 1, 0 at creation.
    const unsigned char* zkmGetNStateChanums() const;

protected:
    ZKObjectLayerSignal() = default;

private:
    uint8_t fChanums[kChanumCount] = {};
    uint8_t fReserved[16] = {};
};

// The entry procedure of "_lySigl".
int pluginMain_ZKObjectLayerSignal(void* record);
