#pragma once

#include "objects/layers/ZKObjectLayer.h"

// A group of layers ("_lyGrup"), which may hold any layer, groups included. It is not drawn
// itself: the master layer draws the layers inside it. Its level of the object record is 16
// reserved bytes.
class ZKObjectLayerGroup : public ZKObjectLayer {
    ZK_DECLARE_CONCRETE_CLASS(ZKObjectLayerGroup, "_lyGrup")

public:
    // Names the group "Untitled Layer" when it has no name yet; 0.
    int zkmInitWithArgs(const ZKArgs& args);
    // Skips the 16 reserved bytes; the status.
    int zkmInitFromFile(const ZKFile& file, unsigned int mode);
    // 16 zero bytes; the status.
    int zkmWriteToFile(ZKFile& file) const;
    void zkmDelete();
    // {ZKObjectLayer, null}: any layer.
    const ZKClass* const* zkmGetAuthoChildClasses() const;
};

// The entry procedure of "_lyGrup".
int pluginMain_ZKObjectLayerGroup(void* record);
