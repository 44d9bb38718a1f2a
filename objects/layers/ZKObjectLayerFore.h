#pragma once

#include <cstdint>
#include <memory>

#include "graphics/geometry/ZGAffineTransform.h"
#include "graphics/geometry/ZGRect.h"
#include "objects/layers/ZKObjectLayer.h"
#include "objects/layers/ZKSymbolHitIndex.h"
#include "objects/plugin/ZKNSClientID.h"
#include "objects/shapes/ZTObjectShapeArray.h"

class ZKMagneticGrid;
class ZKObjectShape;
struct ZKDrawEvent;
struct ZKFindParam;

// The abstract base of the layers that hold the user's shapes ("_lyFore"): marker layers and
// symbol layers. It keeps the layer's shapes of its kind in an array sorted by reference map X
// (its fast links), rebuilt when the layer's children changed and re-sorted when one of them was
// revised, beside the hit index of its symbols, and routes drawing, hit testing and snapping lines
// to the marker or the symbol layer.
//
// The array points to shapes that the tree may delete: every function that reads it (or the hit
// index) first synchronises when the children-links stamp moved since the last synchronisation
// or an edit of the children awaits publication (a links flag set: an action group publishes
// only at its end), so that after an edit made through the tree's notifier it holds no deleted
// shape; otherwise that check costs two comparisons. Its level of the object record is 16
// reserved bytes.
class ZKObjectLayerFore : public ZKObjectLayer {
    ZK_DECLARE_CLASS(ZKObjectLayerFore, "_lyFore")

public:
    using ShapeArray = ZTObjectShapeArray<ZKObjectShape>;

    // A new array ID: one more than the last one given in the process.
    static uint32_t NextArrayID();

    // The shapes, synchronised first when their links moved; null before initialisation and
    // after deletion.
    const ShapeArray* GetShapes() const;
    // Changes whenever the array is rebuilt or re-sorted.
    uint32_t GetArrayID() const { return fArrayID; }

    // The routes to the concrete layer, symbol layer first, then marker layer. Drawing: −1 for
    // another class.
    int DrawShapes(const ZGContext& ctx, const ZKDrawEvent& event) const;
    // Hit test: false for another class.
    bool FindShape(ZKFindParam& params, const ZGAffineTransform& mapToView) const;
    // Snapping lines: nothing for another class.
    void FillMagneticGrid(ZKMagneticGrid* grid, const ZGRect& area, ZKNSClientID client) const;
    // (0, 0) to (extent, 441) (441 is 22050 Hz in map units): the extent is the largest right
    // edge of the symbols' bounding boxes for a symbol layer, the largest X of the markers for a
    // marker layer, 0 for an empty layer or another class. Only the shapes of the array count.
    ZGRect GetGlobalMapBounds() const;
    // When the children-links stamp changed since the last call, or an edit of the links awaits
    // publication, refills the array with the children of the layer's shape class and sorts it;
    // when only the child-revised stamp changed, sorts it; a marker layer's markers then know
    // the layer. Either way a new array ID is taken and returned; 0 when nothing changed.
    uint32_t SynchronizeFLFastLinks() const;
    // Refills and sorts the array as a change of the children-links stamp does, and lets the hit
    // index of the symbols be built anew: for a caller that relinked the layer's children while
    // nothing advanced its stamps. The new array ID; 0 before initialisation and after deletion.
    uint32_t RebuildFastLinks();

    // Creates the empty array with a new array ID; 0.
    int zkmInitWithArgs(const ZKArgs& args);
    // A new object (mode not 0) is set up as from arguments; then the 16 reserved bytes are
    // skipped: the status. Reading into an existing layer keeps its array.
    int zkmInitFromFile(const ZKFile& file, unsigned int mode);
    // 16 zero bytes; the status.
    int zkmWriteToFile(ZKFile& file) const;
    // Frees the array.
    void zkmDelete();

protected:
    ZKObjectLayerFore() = default;

    // The fraction of a rectangle's size by which drawing widens it on each side.
    static constexpr double kDrawMargin = 0.050000000000000044;

    // SynchronizeFLFastLinks when the children's links moved or await publication; the readers
    // of the array call it first.
    void SyncLinksIfStale() const;
    // The shapes as the last synchronisation left them, for readers that synchronised already;
    // null before initialisation and after deletion.
    const ShapeArray* SyncedShapes() const { return fLinks ? &fLinks->shapes : nullptr; }
    // The quick-cast mask of the layer's shape class.
    ZKClassQCast ShapeClassMask() const;
    // A copy of the context drawing with the layer's alpha.
    ZGContext FadedContext(const ZGContext& ctx) const;
    // The hit index of the symbols among the layer's children, brought up to date first
    // (ZKSymbolHitIndex::Update): the symbols linked into the layer's node or unlinked from it
    // (the nodes' log of link changes), made in place or deleted (the symbols' life log), moved
    // or turned (their geometry log) since its last update are inserted, removed or moved one by
    // one; it is built anew from the children when the layer's node changed, the logs no longer
    // reach back, the children were relinked in a way the logs do not itemise, RebuildFastLinks
    // asked for it, or the symbols inserted, removed or moved to another block since its last
    // build exceed a quarter of its symbols. It needs no synchronisation of the array. Null
    // before initialisation, after deletion and without a node. It changes the layer's memory,
    // so it belongs to the thread that owns the tree, as the synchronisation does.
    ZKSymbolHitIndex* CurrentSymbolHits() const;

private:
    // The array and the index, in one block so that the layer keeps the layout that the
    // interface publishes.
    struct FastLinks {
        ShapeArray shapes;
        ZKSymbolHitIndex symbolHits;
    };

    // Refills the array when asked, and then lets the symbols' hit index be rebuilt; sorts it,
    // lets a marker layer's markers know the layer, and takes a new array ID, which it returns.
    uint32_t LowRefreshFastLinks(bool refill) const;

    // What the last synchronisation saw and made; the readers synchronise, so these change under
    // const.
    mutable ZKStampVers fLinksStampSeen = 0;
    mutable ZKStampVers fRevisionStampSeen = 0;
    std::unique_ptr<FastLinks> fLinks;
    mutable uint32_t fArrayID = 0;
};

// The entry procedure of "_lyFore".
int pluginMain_ZKObjectLayerFore(void* record);
