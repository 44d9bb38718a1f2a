#pragma once

#include <cstdint>

#include "objects/layers/ZKObjectLayer.h"
#include "objects/plugin/ZKNSClientID.h"

struct ZKDrawEvent;

// The abstract base of the layers drawn behind the user's shapes ("_lyBack"): renderings of the
// sound, whose concrete classes come from plug-ins and paint in their draw method (slot 11). A
// back layer is freed only at its tree's next idle call after its node is deleted (object option
// 8), since a view may still be drawing it. Its level of the object record is 16 reserved bytes.
class ZKObjectLayerBack : public ZKObjectLayer {
    ZK_DECLARE_CLASS(ZKObjectLayerBack, "_lyBack")

public:
    // Calls the object's draw method (slot 11 as its class resolves it) with a copy of the
    // context whose alpha is the layer's drawing alpha; its status.
    int DrawShapes(const ZGContext& ctx, const ZKDrawEvent& event) const;
    // The channel the view client shows in this layer: its entry of the table of slot 21; 0 for
    // a client number outside 1 … 32 or a class without a table.
    unsigned char kallViewedChannelNumber(ZKNSClientID client) const;

    // Sets object option 8; 0.
    int zkmInitWithArgs(const ZKArgs& args);
    // A new object (mode not 0) gets object option 8; skips the 16 reserved bytes: the status.
    int zkmInitFromFile(const ZKFile& file, unsigned int mode);
    // 16 zero bytes; the status.
    int zkmWriteToFile(ZKFile& file) const;
    void zkmDelete();

protected:
    ZKObjectLayerBack() = default;

    // The size of the viewed-channel table of the sound layers: one entry per client number.
    static constexpr unsigned int kChanumCount = kZKNSClientCount;

private:
    // Keeps the layout that plug-in layers build on; never read or written.
    uint8_t fReserved[16] = {};
};

// The entry procedure of "_lyBack".
int pluginMain_ZKObjectLayerBack(void* record);
