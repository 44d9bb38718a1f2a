#pragma once

#include <cstdint>

#include "objects/layers/ZKObjectLayerBack.h"

class ZKValue;

// The abstract base of sonogram layers ("_lySpec"). The master layer draws only the topmost one
// that a view shows. It keeps the channel each view shows (not stored in the object record); its
// level of the record is 16 reserved bytes.
class ZKObjectLayerSpectro : public ZKObjectLayerBack {
    ZK_DECLARE_CLASS(ZKObjectLayerSpectro, "_lySpec")

public:
    // 0.
    int zkmInitWithArgs(const ZKArgs& args);
    // Skips the 16 reserved bytes; the status.
    int zkmInitFromFile(const ZKFile& file, unsigned int mode);
    // 16 zero bytes; the status.
    int zkmWriteToFile(ZKFile& file) const;
    void zkmDelete();
    // "LogScale" is false (a class that draws on a logarithmic scale answers it first); other
    // keys leave the value alone. 0.
    int zkmGetInstantProperty(const ZKString& key, ZKValue* value) const;
    // The viewed-channel table: entry i for the client number i + 1, 0 at creation.
    const unsigned char* zkmGetNStateChanums() const;

protected:
    ZKObjectLayerSpectro() = default;

private:
    uint8_t fChanums[kChanumCount] = {};
    uint8_t fReserved[16] = {};
};

// The entry procedure of "_lySpec".
int pluginMain_ZKObjectLayerSpectro(void* record);
