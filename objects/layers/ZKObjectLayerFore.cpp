/*
 * Keeps a sorted array of a fore layer's shapes and passes drawing, hit tests and snapping to the
 * symbol or marker layer. Stamps and a pending flag tell when the array is out of date;
 * LowRefreshFastLinks then refills it if needed, sorts it and takes a new array ID. The symbols'
 * hit index lives in the same block but is updated separately, by comparing change counts. Both
 * exist only between initialisation and zkmDelete, so each path tests for the block first.
 */
#include "objects/layers/ZKObjectLayerFore.h"

#include <algorithm>

#include "graphics/drawing/ZGContext.h"
#include "graphics/geometry/ZGGeometry.h"
#include "kernel/containers/ZKArgs.h"
#include "kernel/files/ZKFile.h"
#include "kernel/files/ZKFileChunk.h"
#include "objects/layers/ZKObjectLayerMarker.h"
#include "objects/layers/ZKObjectLayerSymbol.h"
#include "objects/plugin/ZKClassEntry.h"
#include "objects/shapes/ZKObjectMarker.h"
#include "objects/shapes/ZKObjectShape.h"
#include "objects/shapes/ZKObjectSymbol.h"
#include "tree/nodes/ZKNode.h"
#include "tree/nodes/ZKNodeLinkLog.h"

namespace {

constexpr unsigned int kReservedBytes = 16;
// The top of a fore layer's map bounds: 22050 Hz.
constexpr double kMapTop = 22050.0 * kZGHertzToMapUnit;

ZKClass* sClass = nullptr;
// Shared by all fore layers. The first ID given is 1, which leaves 0 for SynchronizeFLFastLinks to
// report that nothing changed.
uint32_t sLastArrayID = 0;

void DeclareSlots(ZKClass* cls) {
    ZKDeclareSlot<kZKSlotInitWithArgs>(cls, &ZKObjectLayerFore::zkmInitWithArgs);
    ZKDeclareSlot<kZKSlotInitFromFile>(cls, &ZKObjectLayerFore::zkmInitFromFile);
    ZKDeclareSlot<kZKSlotWriteToFile>(cls, &ZKObjectLayerFore::zkmWriteToFile);
    ZKDeclareSlot<kZKSlotDelete>(cls, &ZKObjectLayerFore::zkmDelete);
}

}  // namespace

int pluginMain_ZKObjectLayerFore(void* record) {
    return ZKClassEntry<ZKObjectLayerFore, ZKObjectLayer>(
        record, &sClass, {"ZKObjectLayerFore", "Application", "Fore Layer"}, &DeclareSlots);
}

uint32_t ZKObjectLayerFore::NextArrayID() {
    return ++sLastArrayID;
}

// Decides which children enter the array. A layer that is neither of the two kinds takes every
// child that is a shape.
ZKClassQCast ZKObjectLayerFore::ShapeClassMask() const {
    if (IsKindOf(ZKObjectLayerSymbol::_ClassQCastFlag())) return ZKObjectSymbol::_ClassQCastFlag();
    if (IsKindOf(ZKObjectLayerMarker::_ClassQCastFlag())) return ZKObjectMarker::_ClassQCastFlag();
    return ZKObjectShape::_ClassQCastFlag();
}

ZGContext ZKObjectLayerFore::FadedContext(const ZGContext& ctx) const {
    ZGContext faded(ctx);
    faded.alpha = DrawingAlpha(ctx);
    return faded;
}

int ZKObjectLayerFore::DrawShapes(const ZGContext& ctx, const ZKDrawEvent& event) const {
    // The class test is what makes the cast valid. The concrete layer must declare its own
    // DrawShapes: otherwise the name would lead back to this function and recurse without end. The
    // same holds for FindShape and FillMagneticGrid below.
    if (IsKindOf(ZKObjectLayerSymbol::_ClassQCastFlag()))
        return static_cast<const ZKObjectLayerSymbol*>(this)->DrawShapes(ctx, event);
    if (IsKindOf(ZKObjectLayerMarker::_ClassQCastFlag()))
        return static_cast<const ZKObjectLayerMarker*>(this)->DrawShapes(ctx, event);
    return -1;
}

bool ZKObjectLayerFore::FindShape(ZKFindParam& params, const ZGAffineTransform& mapToView) const {
    if (IsKindOf(ZKObjectLayerSymbol::_ClassQCastFlag()))
        return static_cast<const ZKObjectLayerSymbol*>(this)->FindShape(params, mapToView);
    if (IsKindOf(ZKObjectLayerMarker::_ClassQCastFlag()))
        return static_cast<const ZKObjectLayerMarker*>(this)->FindShape(params, mapToView);
    return false;
}

void ZKObjectLayerFore::FillMagneticGrid(ZKMagneticGrid* grid, const ZGRect& area,
                                         ZKNSClientID client) const {
    if (IsKindOf(ZKObjectLayerSymbol::_ClassQCastFlag())) {
        static_cast<const ZKObjectLayerSymbol*>(this)->FillMagneticGrid(grid, area, client);
    } else if (IsKindOf(ZKObjectLayerMarker::_ClassQCastFlag())) {
        static_cast<const ZKObjectLayerMarker*>(this)->FillMagneticGrid(grid, area, client);
    }
}

ZGRect ZKObjectLayerFore::GetGlobalMapBounds() const {
    double extent = 0.0;
    if (IsKindOf(ZKObjectLayerSymbol::_ClassQCastFlag())) {
        extent = static_cast<const ZKObjectLayerSymbol*>(this)->GetMapExtent();
    } else if (IsKindOf(ZKObjectLayerMarker::_ClassQCastFlag())) {
        extent = static_cast<const ZKObjectLayerMarker*>(this)->GetMapExtent();
    }
    return ZGRect{0.0, 0.0, extent, kMapTop};
}

const ZKObjectLayerFore::ShapeArray* ZKObjectLayerFore::GetShapes() const {
    SyncLinksIfStale();
    return SyncedShapes();
}

void ZKObjectLayerFore::SyncLinksIfStale() const {
    // The child-revised stamp is not looked at here. A revised shape is still in the array, and
    // sorting it anew waits for SynchronizeFLFastLinks.
    if (Stamp(kZKObjectStampChildrenLinks) != fLinksStampSeen ||
        (Flags() & kZKObjectFlagLinksPending) != 0) {
        SynchronizeFLFastLinks();
    }
}

uint32_t ZKObjectLayerFore::SynchronizeFLFastLinks() const {
    if (!fLinks) return 0;
    // Both stamps are taken in statements of their own. Joined with ||, a moved links stamp would
    // skip the second call, and the revision would show up next time as a needless sort.
    const bool linksMoved = TakeStampChange(kZKObjectStampChildrenLinks, &fLinksStampSeen);
    const bool revised = TakeStampChange(kZKObjectStampChildRevised, &fRevisionStampSeen);
    // A group publishes at its end: until then its edits show only in the flags.
    const bool linksChanged = linksMoved || (Flags() & kZKObjectFlagLinksPending) != 0;
    // While the pending flag stays set, each call refills the array and takes a new ID, because
    // the stamp can't yet tell whether more edits came.
    if (!linksChanged && !revised) return 0;
    return LowRefreshFastLinks(linksChanged);
}

uint32_t ZKObjectLayerFore::RebuildFastLinks() {
    if (!fLinks) return 0;
    // The index compares change counts, which a relinking that was not logged leaves as they were,
    // so it has to be told. The stamps are not taken here, and one that did move still causes a
    // refill at the next synchronisation.
    fLinks->symbolHits.Invalidate();
    return LowRefreshFastLinks(true);
}

uint32_t ZKObjectLayerFore::LowRefreshFastLinks(bool refill) const {
    // The hit index follows the children's links itself.
    if (refill) ZTObjectShapeArray_FillWithSubShapes(fLinks->shapes, this, ShapeClassMask());
    // Needed in both cases: a refill brings new entries, and a revision may have moved a shape
    // along X.
    ZTObjectShapeArray_SortByMapPosX(fLinks->shapes);
    if (IsKindOf(ZKObjectLayerMarker::_ClassQCastFlag()))
        static_cast<const ZKObjectLayerMarker*>(this)->LinkMarkers();
    fArrayID = NextArrayID();
    return fArrayID;
}

ZKSymbolHitIndex* ZKObjectLayerFore::CurrentSymbolHits() const {
    if (!fLinks || Node() == nullptr) return nullptr;
    // The life and geometry counts belong to the symbol class, not to one layer, so a change in
    // another layer can alter this key too.
    const ZKSymbolHitIndex::Key key{Node(), Node()->ChildLinkChanges(), Node()->LinkLog().Count(),
                                    ZKObjectSymbol::GetLifeChangeCount(),
                                    ZKObjectSymbol::GetGeometryChangeCount()};
    fLinks->symbolHits.Update(key);
    return &fLinks->symbolHits;
}

int ZKObjectLayerFore::zkmInitWithArgs(const ZKArgs&) {
    // A repeated initialisation frees the former block with its array and index and starts empty.
    fLinks = std::make_unique<FastLinks>();
    fArrayID = NextArrayID();
    return 0;
}

int ZKObjectLayerFore::zkmInitFromFile(const ZKFile& file, unsigned int mode) {
    // The arguments are ignored by the callee, so an empty set will do.
    if (mode != 0) zkmInitWithArgs(ZKArgs());
    return file.Skip(kReservedBytes);
}

int ZKObjectLayerFore::zkmWriteToFile(ZKFile& file) const {
    return ZKFileWriteZeros(file, kReservedBytes);
}

void ZKObjectLayerFore::zkmDelete() {
    // From here on GetShapes and CurrentSymbolHits give null and the synchronisation returns 0,
    // while fArrayID keeps its last value.
    fLinks.reset();
}
