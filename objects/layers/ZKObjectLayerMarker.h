#pragma once

#include <cstdint>

#include "graphics/geometry/ZGColor.h"
#include "objects/layers/ZKObjectLayerFore.h"

class ZKObjectMarker;

// A layer of time markers ("_lyMark"). It gives its markers their colour and the weight threshold
// below which they are drawn dimmed, and finds, draws and snaps to them through its array sorted
// by time, touching only the markers around the area asked for.
//
// Its level of the object record: the threshold (32-bit float), the colour (4 bytes as in
// memory), 24 reserved bytes. Its dictionary form: "Threshold" and "Color".
class ZKObjectLayerMarker : public ZKObjectLayerFore {
    ZK_DECLARE_CONCRETE_CLASS(ZKObjectLayerMarker, "_lyMark")

public:
    // The inspector's control IDs.
    static constexpr unsigned int kCtrlColor = 1;
    static constexpr unsigned int kCtrlThresholdNumber = 2;
    static constexpr unsigned int kCtrlThresholdSlider = 3;

    double GetThreshold() const { return fThreshold; }
    ZGColor GetColor() const { return fColor; }
    // The threshold limited to 0..1.
    void SetThreshold(double threshold);
    void SetColor(ZGColor color) { fColor = color; }

    // Draws, from the last marker at or before the event's left edge to the first one after its
    // right edge, each marker at its position with the layer's flags and client. 0.
    int DrawShapes(const ZGContext& ctx, const ZKDrawEvent& event) const;
    // Tests the one marker nearest the point in time: in find modes 1 and 3 only when it is
    // selected. On a hit the node and zone go into the parameters: true.
    bool FindShape(ZKFindParam& params, const ZGAffineTransform& mapToView) const;
    // For the markers around the area: a horizontal line at the frequency of those that have
    // one, and an unbounded vertical line at each one's time. Nothing for an empty area.
    void FillMagneticGrid(ZKMagneticGrid* grid, const ZGRect& area, ZKNSClientID client) const;
    // The largest X of the markers of the array; 0 without any.
    double GetMapExtent() const;
    // Makes this layer the one that gives the markers of the array their colour and threshold.
    void LinkMarkers() const;

    // The panel "Markers": colour and threshold.
    static ZKGUIDesc* BuildInspectorGUIDesc();

    // Threshold 0, colour white, named "Untitled Layer" when it has no name yet; 0.
    int zkmInitWithArgs(const ZKArgs& args);
    // The level as stored (the threshold not limited); a new layer's colour becomes opaque. The
    // first failure.
    int zkmInitFromFile(const ZKFile& file, unsigned int mode);
    int zkmWriteToFile(ZKFile& file) const;
    void zkmDelete();
    // {ZKObjectMarker, null}.
    const ZKClass* const* zkmGetAuthoChildClasses() const;
    // "Threshold" (limited to 0..1) and "Color" when present and readable; 0.
    int zkmSetObjectProperties(const ZKDictionary& dictionary);
    // Sets both keys; the dictionary's status.
    int zkmGetObjectProperties(ZKDictionary* dictionary) const;
    // Open: shows the colour and the threshold. Change of the colour or of either threshold
    // control: applies it, keeps both threshold controls in step and names the change. Always 0.
    int zkmInspector(ZKGUIDesc& description, ZKGUIEvent& event);

private:
    // Marker i of the array.
    ZKObjectMarker* MarkerAt(uint32_t i) const;
    // The indexes from the last marker at or before x0 to the first one after x1; false for an
    // empty array.
    bool MarkerRange(double x0, double x1, uint32_t* first, uint32_t* last) const;

    double fThreshold = 0.0;
    ZGColor fColor = kZGColorWhite;
};

// The entry procedure of "_lyMark".
int pluginMain_ZKObjectLayerMarker(void* record);
