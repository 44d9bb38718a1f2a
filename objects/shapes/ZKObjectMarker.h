#pragma once

#include <cstdint>

#include "graphics/geometry/ZGAffineTransform.h"
#include "graphics/geometry/ZGColor.h"
#include "graphics/geometry/ZGPoint.h"
#include "graphics/geometry/ZGRect.h"
#include "objects/draw/ZKFindParam.h"
#include "objects/shapes/ZKObjectShape.h"

class ZKDictionary;
class ZKGUIDesc;
class ZKObjectLayerMarker;
struct ZKGUIEvent;

// A point in time of a Score ("_marker"), optionally tied to a frequency and optionally weighted.
// Markers live in marker layers, which keep them sorted by time, give them their colour and
// weight threshold, and ask them to draw: a vertical line across the view, with a short tick at
// its frequency when it has one.
//
// Setters keep both coordinates ≥ 0 and the weight in 0..1; a record read from a file keeps its
// values as they stand, except that numbers that are not finite read as 0. A time that the user
// gives (the bounds that a move, a resize, a creation or a paste set, and the inspector's Time)
// is also held within the Score's sound, as the player's time is.
class ZKObjectMarker : public ZKObjectShape {
    ZK_DECLARE_CONCRETE_CLASS(ZKObjectMarker, "_marker")

public:
    // Options: the Y of the position is meaningful; the weight is meaningful.
    static constexpr uint32_t kOptionFrequency = 1;
    static constexpr uint32_t kOptionWeight = 2;
    // The width of a marker's map bounds.
    static constexpr double kMarkerWidth = 0.001;
    // The half height of the map bounds of a marker, about its frequency or about 0.
    static constexpr double kMarkerHalfHeight = 100000.0;

    // X: time in map units; Y: frequency in map units.
    const ZGPoint& GetPosition() const { return fPosition; }
    double GetWeight() const { return fWeight; }
    uint32_t GetOptions() const { return fOptions; }
    bool HasFrequency() const { return (fOptions & kOptionFrequency) != 0; }
    bool HasWeight() const { return (fOptions & kOptionWeight) != 0; }
    // The marker layer that last synchronised its array with the marker, while the marker's node
    // is still a child of that layer's node; null otherwise. A marker moved elsewhere keeps the
    // link until a layer synchronises it again, and its old layer may be gone by then. Defined
    // with the layers (objects/layers/ZKObjectMarkerColour.cpp).
    const ZKObjectLayerMarker* GetLayerLink() const;

    // X := the middle of r's x extent; with the Frequency option Y := the middle of its y extent,
    // else Y is kept; then held as LowHoldPosition says.
    void SetMapBounds(const ZGRect& r);
    // kMarkerWidth wide about X; with the Frequency option 2·kMarkerHalfHeight high about Y,
    // else from −kMarkerHalfHeight to kMarkerHalfHeight.
    ZGRect GetMapBounds() const;
    // Stores the layer link.
    void SynchronizeFLFastLinks(const ZKObjectLayerMarker* layer);

    // The colour the marker draws with: white without a layer link (GetLayerLink); otherwise the
    // layer's colour, dimmed (red, green and blue times 0.4) when the marker's weight is below the
    // layer's threshold. Defined with the layers, as GetLayerLink.
    ZGColor DrawingColour() const;
    // Draws the marker at the centre of the event's rectangle: its body is a 1-pixel line in the
    // drawing colour, its edges a 3-pixel line in kZGColorSelected
    // under the body line, as the event's flags and the marker's selection ask. 0.
    int DrawShape(const ZGContext& ctx, const ZKDrawEvent& event) const;
    // Draws the line through p (mapped through the context's transform and rounded to whole
    // pixels) across the context's height, and with the Frequency option a tick 8 pixels wide at
    // p's height, with a pen of the width and colour, alpha clamped to 0..1, in device pixels,
    // without clip or antialiasing. The last argument is not used.
    void LowDrawMarker(const ZGContext& ctx, const ZGPoint& p, double width, ZGColor colour,
                       double alpha, bool unused) const;

    // Whether the point (map units) hits the marker seen through the map-to-view transform: the
    // horizontal distance of their view images is within the tolerance. On a hit *zone (may be
    // null) receives kZKFindZoneFrequency when the marker shows its frequency tick and the
    // vertical distance is within the tolerance too, else the body (0).
    bool HitTest(const ZGPoint& point, const ZGAffineTransform& mapToView, double tolerance,
                 ZKFindZone* zone) const;

    // The inspector panel of the kind: 1 for one selected marker (name, time, frequency,
    // weight), any other for several (name with a Renumber button, frequency, weight). Built in
    // the locale domain "Application"; the application keeps it.
    static ZKGUIDesc* BuildInspectorGUIDesc(unsigned int kind);
    // The panels' callback: an open event fills the controls from the marker; a change applies
    // the control to the marker and names the change ("Change Marker Name", "Change Marker
    // Position", "Change Marker Frequency", "Change Marker Weight"). Renumber names the marker
    // with the name field's text numbered by its index among the edited markers (a number ending
    // the text grows by the index, else 1 + index is appended), and the last marker shows the
    // field numbered for the first. 0.
    int zkmInspector(ZKGUIDesc& description, ZKGUIEvent& event);

    // Defaults (position (0, 0), weight 1, no option), then "-pos:(x;y)" (each coordinate at
    // least 0; Y above 0 sets the Frequency option) and "-weight:" (clamped to 0..1; sets the
    // Weight option). 0.
    int zkmInitWithArgs(const ZKArgs& args);
    // The marker level: X and Y (64-bit floats), weight (32-bit float), options (32 bits), 8
    // reserved bytes, in the file's byte order. The first failing status.
    int zkmInitFromFile(const ZKFile& file, unsigned int mode);
    int zkmWriteToFile(ZKFile& file) const;
    void zkmDelete();
    // A marker never takes a default name: with onlyIfEmpty nothing changes (false); otherwise
    // the root's naming.
    bool zkmSetName(const ZKString& name, bool onlyIfEmpty);
    // "Position" (each coordinate at least 0), "Weight" (clamped), "Options" (the option names,
    // "Frequency" and "Weight"); absent keys change nothing. 0.
    int zkmSetObjectProperties(const ZKDictionary& dictionary);
    // Writes the three keys. 0.
    int zkmGetObjectProperties(ZKDictionary* dictionary) const;

private:
    // Both coordinates at least 0 and finite.
    static ZGPoint LowClampPosition(const ZGPoint& p);
    // LowClampPosition, then X at most the duration of the sound of the Score that the marker
    // stands in, when that sound can be read (no bound in a Library or without a sound).
    ZGPoint LowHoldPosition(const ZGPoint& p) const;

    ZGPoint fPosition;
    double fWeight = 1.0;
    uint32_t fOptions = 0;
    const ZKObjectLayerMarker* fLayer = nullptr;
};

// The entry procedure of "_marker".
int pluginMain_ZKObjectMarker(void* record);
