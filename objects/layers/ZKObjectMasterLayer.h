#pragma once

#include <cstdint>
#include <memory>

#include "graphics/geometry/ZGAffineTransform.h"
#include "graphics/geometry/ZGRect.h"
#include "kernel/containers/ZTArray.h"
#include "objects/plugin/ZKNSClientID.h"
#include "objects/plugin/ZKObject.h"

class ZGContext;
class ZKMagneticGrid;
class ZKObjectLayer;
class ZKObjectLayerBack;
struct ZKDrawEvent;
struct ZKFindParam;

// The one master layer of a Score ("_mastly"), below its root folder; the layers lie below it.
// It keeps a flat view of the layer tree for the views: every layer in tree order, and the layers
// to draw (spectrogram, then signal, then symbol, then marker layers), rebuilt when the tree's
// stamps show that links changed below it. With them it draws the back and the fore layers,
// finds the shape under a point, fills the magnetic grid and gives the map rectangle that the
// document covers.
//
// The arrays point to layers that the tree may delete: every function that reads them first
// synchronises when its links-below stamp moved since the last synchronisation or an edit below
// it awaits publication (a links flag set: an action group publishes only at its end), so that
// after an edit made through the tree's notifier no array holds a deleted layer. Otherwise that
// check costs two comparisons. Links changed without the notifier show only once
// RebuildLayerArray runs. Its level of the object record is 16 reserved bytes.
class ZKObjectMasterLayer : public ZKObject {
    ZK_DECLARE_CONCRETE_CLASS(ZKObjectMasterLayer, "_mastly")

public:
    using LayerArray = ZTArray<ZKObjectLayer*>;

    // Every layer below the master layer, groups included, in tree order (synchronised first);
    // empty without a node.
    const LayerArray& GetLayers() const;
    // The layers drawn, in drawing order (synchronised first).
    const LayerArray& GetDrawingLayers() const;

    // When links changed below the master layer since the last call, or an edit of them awaits
    // publication, rebuilds the arrays; when anything below changed, every fore layer
    // synchronises its shapes too. Nothing otherwise.
    void SynchronizeFLFastLinks() const;
    // Rebuilds both arrays from the tree: empty without a node.
    void RebuildLayerArray() const;

    // Draws the topmost spectrogram layer the event's view shows, or clears the context to the
    // score's background colour when there is none (opaque black outside a document); then
    // every signal layer the view shows, in order.
    void DrawBackLayers(const ZGContext& ctx, const ZKDrawEvent& event) const;
    // Draws every fore layer the event's view shows, symbol layers before marker layers.
    void DrawForeLayers(const ZGContext& ctx, const ZKDrawEvent& event) const;
    // The last spectrogram layer of the drawing order that the client shows; null when none.
    ZKObjectLayerBack* GetFirstVisibleLayerSpectro(ZKNSClientID client) const;
    // Asks the fore layers the client shows, topmost first, for a shape under the point, in
    // passes by the find mode (modes 2 and 4 look at selected shapes of every layer first), with
    // a tolerance of 3 when the given one is not above 0. The first hit's node and zone go into
    // the parameters: true. False (node null, zone 0) when nothing is hit.
    bool FindShape(ZKFindParam& params, const ZGAffineTransform& mapToView) const;
    // Each fore layer the client shows, from the last drawn, adds its snapping lines.
    void FillMagneticGrid(ZKMagneticGrid* grid, const ZGRect& area, ZKNSClientID client) const;
    // (0, 0, right, top) in map units: right is the largest of one second, the fore layers'
    // extents and the current sound's duration plus one second; top the larger of 22050 Hz and
    // the sound's Nyquist frequency. The sound counts only in a document with a valid sound.
    ZGRect GetGlobalMapBounds() const;

    // Creates both arrays, empty; 0.
    int zkmInitWithArgs(const ZKArgs& args);
    // A new object (mode not 0) gets both arrays; skips the 16 reserved bytes: the status.
    int zkmInitFromFile(const ZKFile& file, unsigned int mode);
    // 16 zero bytes; the status.
    int zkmWriteToFile(ZKFile& file) const;
    // Frees both arrays.
    void zkmDelete();
    // {ZKObjectLayer, null}: any layer.
    const ZKClass* const* zkmGetAuthoChildClasses() const;

private:
    // SynchronizeFLFastLinks when the links below moved or await publication.
    void SyncIfStale() const;
    // Appends the layers among the children of the node, each group followed by its own.
    void LowAppendLayers(const ZKNode* parent) const;
    // Appends to the drawing array the layers of the class, in tree order.
    void LowAppendDrawingLayers(ZKClassQCast mask) const;
    // Whether the layer's node is really visible for the client.
    static bool IsShown(const ZKObjectLayer* layer, ZKNSClientID client);

    // What the last synchronisation saw; the readers synchronise, so these change under const.
    mutable ZKStampVers fLinksBelowSeen = 0;
    mutable ZKStampVers fRevisionsBelowSeen = 0;
    std::unique_ptr<LayerArray> fLayers;
    std::unique_ptr<LayerArray> fDrawingLayers;
};

// The entry procedure of "_mastly".
int pluginMain_ZKObjectMasterLayer(void* record);
