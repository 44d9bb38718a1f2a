#pragma once

#include "objects/layers/ZKObjectLayerFore.h"

class ZKObjectSymbol;

// A layer of graphic symbols ("_lySymb"). It draws its symbols by walking its node's children
// (later children over earlier ones), testing each against the area first by its bounding box and
// only then by its turned rectangle, and hit-tests them through the hit index of its fore layer,
// which hands it the few children that could be hit, topmost first. Its level of the object
// record is 16 reserved bytes.
class ZKObjectLayerSymbol : public ZKObjectLayerFore {
    ZK_DECLARE_CONCRETE_CLASS(ZKObjectLayerSymbol, "_lySymb")

public:
    // Draws, first child first, each symbol whose widened rectangle meets the event's map
    // rectangle widened by about 5 %, with the layer's alpha. 0.
    int DrawShapes(const ZGContext& ctx, const ZKDrawEvent& event) const;
    // The topmost symbol under the point: selected symbols first in modes 2 and 4, only those in
    // modes 1 and 3, where moreover only a hit on a handle counts. On a hit the node and the zone
    // (a handle only for a selected symbol) go into the parameters: true. It answers as
    // FindShapeByScan does, for the children as its index knows them (CurrentSymbolHits):
    // symbols made, deleted, moved, turned or relinked (by an edit or by the nodes' own Link and
    // Unlink) are seen at once. It may bring the index up to date first.
    bool FindShape(ZKFindParam& params, const ZGAffineTransform& mapToView) const;
    // The same answer by testing every child from the last one: what FindShape does when its
    // index cannot bound the hits (a view that turns or shears the map, extreme scales, a point
    // or a tolerance that is not a finite number), and the reference the index is checked
    // against.
    bool FindShapeByScan(ZKFindParam& params, const ZGAffineTransform& mapToView) const;
    // For each unselected symbol whose bounding box meets the area: lines at its box's edges and
    // centres, bounded by the box. Nothing for an empty area.
    void FillMagneticGrid(ZKMagneticGrid* grid, const ZGRect& area, ZKNSClientID client) const;
    // The largest right edge of the bounding boxes of the symbols of the array; 0 without any.
    double GetMapExtent() const;

    // Named "Untitled Layer" when it has no name yet; 0.
    int zkmInitWithArgs(const ZKArgs& args);
    // Skips the 16 reserved bytes; the status.
    int zkmInitFromFile(const ZKFile& file, unsigned int mode);
    // 16 zero bytes; the status.
    int zkmWriteToFile(ZKFile& file) const;
    void zkmDelete();
    // {ZKObjectSymbol, null}.
    const ZKClass* const* zkmGetAuthoChildClasses() const;
};

// The entry procedure of "_lySymb".
int pluginMain_ZKObjectLayerSymbol(void* record);
