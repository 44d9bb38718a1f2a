/*
 * Flattens the tree of layers below the master layer into two arrays and answers drawing, hit
 * tests, snapping and map bounds from them. The readers go through GetLayers or GetDrawingLayers,
 * which first bring the arrays up to date through SyncIfStale, SynchronizeFLFastLinks and
 * RebuildLayerArray. The drawing array is the shared order: drawing walks it forwards, so later
 * layers cover earlier ones, while hit tests and snapping walk it backwards. The arrays must have
 * been created by one of the two init methods before a rebuild can fill them.
 */
#include "objects/layers/ZKObjectMasterLayer.h"

#include <algorithm>

#include "sound/descriptions/WKAudioInfo.h"
#include "graphics/drawing/ZGContext.h"
#include "graphics/geometry/ZGGeometry.h"
#include "kernel/files/ZKFile.h"
#include "kernel/files/ZKFileChunk.h"
#include "objects/context/ZKContextObject.h"
#include "objects/draw/ZKDrawEvent.h"
#include "objects/draw/ZKFindParam.h"
#include "objects/layers/ZKObjectLayer.h"
#include "objects/layers/ZKObjectLayerFore.h"
#include "objects/layers/ZKObjectLayerGroup.h"
#include "objects/layers/ZKObjectLayerMarker.h"
#include "objects/layers/ZKObjectLayerSignal.h"
#include "objects/layers/ZKObjectLayerSpectro.h"
#include "objects/layers/ZKObjectLayerSymbol.h"
#include "objects/plugin/ZKClassEntry.h"
#include "tree/nodes/ZKNode.h"

namespace {

// Written by zkmWriteToFile and skipped by zkmInitFromFile: the two must agree, or whatever
// follows in the record is read from the wrong place.
constexpr unsigned int kReservedBytes = 16;
// Only a first capacity that spares reallocations; more layers than this still fit.
constexpr unsigned int kLayerReserve = 30;
// The reach of a hit when the caller gives none, in view units.
constexpr double kDefaultTolerance = 3.0;
// The least map bounds: one second, 22050 Hz.
constexpr double kMinMapRight = 1.0 * kZGSecondToMapUnit;
constexpr double kMinMapTop = 22050.0 * kZGHertzToMapUnit;

ZKClass* sClass = nullptr;

void DeclareSlots(ZKClass* cls) {
    ZKDeclareSlot<kZKSlotInitWithArgs>(cls, &ZKObjectMasterLayer::zkmInitWithArgs);
    ZKDeclareSlot<kZKSlotInitFromFile>(cls, &ZKObjectMasterLayer::zkmInitFromFile);
    ZKDeclareSlot<kZKSlotWriteToFile>(cls, &ZKObjectMasterLayer::zkmWriteToFile);
    ZKDeclareSlot<kZKSlotDelete>(cls, &ZKObjectMasterLayer::zkmDelete);
    ZKDeclareSlot<kZKSlotGetAuthoChildClasses>(cls, &ZKObjectMasterLayer::zkmGetAuthoChildClasses);
}

// Lets the getters return a reference even while the arrays do not exist.
const ZKObjectMasterLayer::LayerArray& EmptyLayers() {
    static const ZKObjectMasterLayer::LayerArray sEmpty;
    return sEmpty;
}

// The class test guards the static cast; a layer that is not a fore layer gives null, which
// callers use to skip it.
const ZKObjectLayerFore* AsFore(const ZKObjectLayer* layer) {
    return layer->IsKindOf(ZKObjectLayerFore::_ClassQCastFlag())
               ? static_cast<const ZKObjectLayerFore*>(layer)
               : nullptr;
}

}  // namespace

int pluginMain_ZKObjectMasterLayer(void* record) {
    return ZKClassEntry<ZKObjectMasterLayer, ZKObject>(
        record, &sClass, {"ZKObjectMasterLayer", "Application", "Master Layer"}, &DeclareSlots);
}

// The reference is to the member array itself, so a later rebuild changes its contents under a
// caller still holding it.
const ZKObjectMasterLayer::LayerArray& ZKObjectMasterLayer::GetLayers() const {
    SyncIfStale();
    return fLayers ? *fLayers : EmptyLayers();
}

const ZKObjectMasterLayer::LayerArray& ZKObjectMasterLayer::GetDrawingLayers() const {
    SyncIfStale();
    return fDrawingLayers ? *fDrawingLayers : EmptyLayers();
}

// A layer without a node counts as hidden.
bool ZKObjectMasterLayer::IsShown(const ZKObjectLayer* layer, ZKNSClientID client) {
    return layer->Node() != nullptr && layer->Node()->NState().IsRealvis(client);
}

void ZKObjectMasterLayer::SyncIfStale() const {
    // Revisions alone do not count here, since they leave the arrays valid. While the pending flag
    // stays set, each read rebuilds again.
    if (Stamp(kZKObjectStampLinksBelow) != fLinksBelowSeen ||
        (Flags() & kZKObjectFlagLinksPending) != 0) {
        SynchronizeFLFastLinks();
    }
}

void ZKObjectMasterLayer::SynchronizeFLFastLinks() const {
    // Both stamps are taken before either is tested, so a change of links cannot leave the
    // revision stamp behind and cause a second pass later.
    const bool linksMoved = TakeStampChange(kZKObjectStampLinksBelow, &fLinksBelowSeen);
    const bool revised = TakeStampChange(kZKObjectStampRevisedBelow, &fRevisionsBelowSeen);
    // A group publishes at its end: until then its edits show only in the flags.
    const bool linksChanged = linksMoved || (Flags() & kZKObjectFlagLinksPending) != 0;
    // Must come before the loop below, which would otherwise walk pointers to layers that may be
    // deleted.
    if (linksChanged) RebuildLayerArray();
    if ((!linksChanged && !revised) || !fLayers) return;
    for (ZKObjectLayer* layer : *fLayers) {
        if (layer->IsKindOf(ZKObjectLayerFore::_ClassQCastFlag()))
            static_cast<const ZKObjectLayerFore*>(layer)->SynchronizeFLFastLinks();
    }
}

// Walks depth first: children A, group G holding B, then C give A, G, B, C.
void ZKObjectMasterLayer::LowAppendLayers(const ZKNode* parent) const {
    for (const ZKNode* node = parent->Sub(); node != nullptr; node = node->Next()) {
        ZKObject* object = node->Object();
        // A node that is no layer is skipped together with everything below it.
        if (object == nullptr || !object->IsKindOf(ZKObjectLayer::_ClassQCastFlag())) continue;
        fLayers->push_back(static_cast<ZKObjectLayer*>(object));
        if (object->IsKindOf(ZKObjectLayerGroup::_ClassQCastFlag())) LowAppendLayers(node);
    }
}

// Reads fLayers, so LowAppendLayers must have filled it first.
void ZKObjectMasterLayer::LowAppendDrawingLayers(ZKClassQCast mask) const {
    for (ZKObjectLayer* layer : *fLayers) {
        if (layer->IsKindOf(mask)) fDrawingLayers->push_back(layer);
    }
}

void ZKObjectMasterLayer::RebuildLayerArray() const {
    // Without the arrays, before an init or after zkmDelete, there is nothing to fill.
    if (!fLayers || !fDrawingLayers) return;
    fLayers->clear();
    fDrawingLayers->clear();
    if (Node() == nullptr) return;
    fLayers->reserve(kLayerReserve);
    LowAppendLayers(Node());
    fDrawingLayers->reserve(fLayers->size());
    // One pass per class sets the drawing order: a tree order of marker, spectrogram, symbol
    // becomes spectrogram, symbol, marker. A layer of none of these four classes, such as a plain
    // group, is left out.
    LowAppendDrawingLayers(ZKObjectLayerSpectro::_ClassQCastFlag());
    LowAppendDrawingLayers(ZKObjectLayerSignal::_ClassQCastFlag());
    LowAppendDrawingLayers(ZKObjectLayerSymbol::_ClassQCastFlag());
    LowAppendDrawingLayers(ZKObjectLayerMarker::_ClassQCastFlag());
}

ZKObjectLayerBack* ZKObjectMasterLayer::GetFirstVisibleLayerSpectro(ZKNSClientID client) const {
    const LayerArray& layers = GetDrawingLayers();
    // Backwards, because the last one in drawing order is the topmost.
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        if ((*it)->IsKindOf(ZKObjectLayerSpectro::_ClassQCastFlag()) && IsShown(*it, client))
            return static_cast<ZKObjectLayerBack*>(*it);
    }
    return nullptr;
}

void ZKObjectMasterLayer::DrawBackLayers(const ZGContext& ctx, const ZKDrawEvent& event) const {
    if (const ZKObjectLayerBack* spectro = GetFirstVisibleLayerSpectro(event.client)) {
        spectro->DrawShapes(ctx, event);
    } else {
        const ZKContextObject* context = Context();
        const ZGColor back = context != nullptr && context->IsDocumentContext()
                                 ? context->GetScoreBackColor()
                                 : kZGColorBlack;
        // The context comes in as const, so the clearing goes through a copy.
        ZGContext whole(ctx);
        whole.ClearPixels(back);
    }
    for (const ZKObjectLayer* layer : GetDrawingLayers()) {
        if (layer->IsKindOf(ZKObjectLayerSignal::_ClassQCastFlag()) && IsShown(layer, event.client))
            static_cast<const ZKObjectLayerBack*>(layer)->DrawShapes(ctx, event);
    }
}

void ZKObjectMasterLayer::DrawForeLayers(const ZGContext& ctx, const ZKDrawEvent& event) const {
    for (const ZKObjectLayer* layer : GetDrawingLayers()) {
        const ZKObjectLayerFore* fore = AsFore(layer);
        if (fore != nullptr && IsShown(fore, event.client)) fore->DrawShapes(ctx, event);
    }
}

bool ZKObjectMasterLayer::FindShape(ZKFindParam& params, const ZGAffineTransform& mapToView) const {
    // Reset first, so that a miss never leaves the caller with the node of an earlier search.
    params.node = nullptr;
    params.zone = kZKFindZoneBody;
    const LayerArray& layers = GetDrawingLayers();
    if (layers.empty()) return false;
    // Unlisted modes keep this default: a single pass over all shapes.
    int32_t passes[2] = {kZKFindModeAll, kZKFindModeAll};
    unsigned int passCount = 1;
    switch (params.mode) {
        case kZKFindModeSelected:
        case kZKFindModeSelectedHandles:
            passes[0] = params.mode;
            break;
        case kZKFindModeSelectedFirst:
            passes[0] = kZKFindModeSelected;
            passCount = 2;
            break;
        case kZKFindModeSelectedHandlesFirst:
            passes[0] = kZKFindModeSelectedHandles;
            passCount = 2;
            break;
        default:
            break;
    }
    // Each pass covers every shown layer before the next begins. With kZKFindModeSelectedFirst, a
    // selected shape in a lower layer therefore wins over an unselected one above it.
    for (unsigned int pass = 0; pass < passCount; ++pass) {
        // Working on a copy keeps the caller's mode and tolerance unchanged; only the node and
        // zone of a hit are copied back.
        ZKFindParam passParams = params;
        passParams.mode = passes[pass];
        // The negated test also catches a tolerance that is not a number.
        if (!(passParams.tolerance > 0.0)) passParams.tolerance = kDefaultTolerance;
        for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
            const ZKObjectLayerFore* fore = AsFore(*it);
            if (fore == nullptr || !IsShown(fore, params.client)) continue;
            if (fore->FindShape(passParams, mapToView)) {
                params.node = passParams.node;
                params.zone = passParams.zone;
                return true;
            }
        }
    }
    return false;
}

void ZKObjectMasterLayer::FillMagneticGrid(ZKMagneticGrid* grid, const ZGRect& area,
                                           ZKNSClientID client) const {
    const LayerArray& layers = GetDrawingLayers();
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        const ZKObjectLayerFore* fore = AsFore(*it);
        if (fore != nullptr && IsShown(fore, client)) fore->FillMagneticGrid(grid, area, client);
    }
}

ZGRect ZKObjectMasterLayer::GetGlobalMapBounds() const {
    double right = kMinMapRight;
    double top = kMinMapTop;
    // Hidden layers count too, so showing or hiding a layer does not change the bounds.
    for (const ZKObjectLayer* layer : GetDrawingLayers()) {
        if (const ZKObjectLayerFore* fore = AsFore(layer))
            right = std::max(right, fore->GetGlobalMapBounds().x1);
    }
    const ZKContextObject* context = Context();
    if (context != nullptr && context->IsDocumentContext()) {
        const WKAudioInfo& sound = context->GetScoreCurrSoundInfo();
        if (sound.valid != 0) {
            // A sound of 10 seconds at 96000 Hz gives a right edge at 11 seconds and a top at
            // 48000 Hz; at 44100 Hz the top stays at the minimum of 22050 Hz.
            right = std::max(right, (sound.duration + 1.0) * kZGSecondToMapUnit);
            top = std::max(top, sound.sampleRate * 0.5 * kZGHertzToMapUnit);
        }
    }
    return ZGRect{0.0, 0.0, right, top};
}

int ZKObjectMasterLayer::zkmInitWithArgs(const ZKArgs&) {
    fLayers = std::make_unique<LayerArray>();
    fDrawingLayers = std::make_unique<LayerArray>();
    return 0;
}

int ZKObjectMasterLayer::zkmInitFromFile(const ZKFile& file, unsigned int mode) {
    // With mode 0 the object keeps the arrays it has; the reserved bytes are skipped either way.
    if (mode != 0) {
        fLayers = std::make_unique<LayerArray>();
        fDrawingLayers = std::make_unique<LayerArray>();
    }
    return file.Skip(kReservedBytes);
}

int ZKObjectMasterLayer::zkmWriteToFile(ZKFile& file) const {
    return ZKFileWriteZeros(file, kReservedBytes);
}

// Afterwards the getters return the shared empty array and RebuildLayerArray does nothing.
void ZKObjectMasterLayer::zkmDelete() {
    fLayers.reset();
    fDrawingLayers.reset();
}

const ZKClass* const* ZKObjectMasterLayer::zkmGetAuthoChildClasses() const {
    return ZKClassListOf<ZKObjectLayer>();
}
