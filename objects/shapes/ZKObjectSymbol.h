#pragma once

#include <cstdint>
#include <vector>

#include "graphics/geometry/ZGAffineTransform.h"
#include "graphics/geometry/ZGRect.h"
#include "objects/draw/ZKFindParam.h"
#include "objects/shapes/ZKObjectShape.h"

class ZKDictionary;
class ZKGUIDesc;
class ZKValue;
struct ZKGUIEvent;

// The abstract class of every graphic symbol placed on the map ("_symbol"): a rectangle in map
// coordinates (its map bounds), turned about its own centre by a rotation, drawn at an opacity.
// Subclasses draw the content inside the rectangle (method slot 11). This class keeps the
// geometry valid, draws a symbol through its class's draw slot with the selection frame, handles
// and error cross around it, and edits the common part of every symbol's inspector.
//
// After any setter the map bounds are normalised, at least 0.001 wide and high, with x1 and y1
// ≥ 0; the rotation lies in [0, 2π) with values within 0.001 of 0 or 2π made 0; the opacity
// lies in 0..1. A record read from a file keeps its values as they stand, except that numbers
// that are not finite read as 0. The bounds box follows every change of the bounds or the
// rotation.
class ZKObjectSymbol : public ZKObjectShape {
    ZK_DECLARE_CLASS(ZKObjectSymbol, "_symbol")

public:
    // The smallest width and height of the map bounds.
    static constexpr double kMinExtent = 0.001;
    // Rotations closer than this to 0 or 2π are made 0.
    static constexpr double kRotationEpsilon = 0.001;

    // The unrotated rectangle in map units.
    const ZGRect& GetMapBounds() const { return fMapBounds; }
    // The axis-aligned box of the map bounds turned by the rotation about their centre.
    const ZGRect& GetMapBoundsBox() const { return fBoundsBox; }
    // Radians, counter-clockwise.
    double GetRotation() const { return fRotation; }
    double GetOpacity() const { return fOpacity; }

    // Map bounds := the rectangle clamped as above; the bounds box follows.
    void SetMapBounds(const ZGRect& r);
    // Rotation := r brought into [0, 2π) (fmod(r, 2π), or 2π − fmod(−r, 2π) for a negative r;
    // within 0.001 of either end, or not finite, 0); the bounds box follows.
    void SetRotation(double r);
    // Opacity := 0 at or below 0, 1 above 1, else o (NaN gives 0).
    void SetOpacity(double o);
    // Bounds box := the map bounds turned by the rotation, boxed. Every change of the bounds or
    // the rotation ends here, and counts in GetGeometryChangeCount.
    void UpdateBoundsBox();

    // Counts that rise, stamps or not, whenever a symbol of the process is set up (from
    // arguments or from a file, re-reading in place included) or deleted (GetLifeChangeCount),
    // and whenever one is set up or changes its bounds or its rotation (GetGeometryChangeCount):
    // what caches of symbols (the symbol layers' hit index) compare to know that they may be
    // stale, and whether the symbols they point to may be gone. Safe from any thread.
    static uint64_t GetLifeChangeCount();
    static uint64_t GetGeometryChangeCount();
    // How many of the last geometry changes the log keeps.
    static constexpr unsigned int kGeometryLogSize = 256;
    // Appends the symbol of each geometry change from number first up to last, excluded (values
    // of GetGeometryChangeCount), in order; false, nothing appended, when they are not all
    // among the last kGeometryLogSize. A symbol may have been deleted since: it is to be read
    // only while GetLifeChangeCount shows that no symbol was. Changes made on other threads
    // meanwhile may be missed, as reading those symbols would race anyway.
    static bool GetGeometryChanges(uint64_t first, uint64_t last,
                                   std::vector<const ZKObjectSymbol*>* symbols);

    // Draws the symbol for the event, whose rectangle and angle the caller set to the symbol's
    // map bounds and rotation: the body through the class's draw slot (slot 11) at the context's
    // alpha times the opacity, then the edges (frame and eight handles), as the event's flags and
    // the symbol's selection ask. A failing body shows the error cross instead, unless the edges
    // are not drawn and the flags ask for no error mark. Returns the draw slot's status (0 when
    // the body was not drawn).
    int DrawShape(const ZGContext& ctx, const ZKDrawEvent& event) const;
    // The error cross: both diagonals and the frame of the event's rectangle in
    // kZGColorSelError, 1 pixel, turned with the event.
    void LowDrawError(const ZGContext& ctx, const ZKDrawEvent& event) const;
    // The selection frame of the event's rectangle in kZGColorSelected (kZGColorSelAlias for an
    // alias), 1 pixel, and the eight handles as white circles of 6 pixels ringed in that colour,
    // all turned with the event.
    void LowDrawEdges(const ZGContext& ctx, const ZKDrawEvent& event) const;

    // Whether the point (map units) hits the symbol seen through the map-to-view transform: the
    // point turned back by the rotation about the map bounds' centre, in view units, lies in the
    // view rectangle of the map bounds' corners widened by the tolerance on every side. On a hit
    // *zone (may be null) receives, for a selected symbol, the handle within the tolerance
    // (ZKFindZoneOfPoint over the view images of the corners (x0, y0) and (x1, y1)), and the body
    // (0) otherwise.
    bool HitTest(const ZGPoint& point, const ZGAffineTransform& mapToView, double tolerance,
                 bool selected, ZKFindZone* zone) const;

    // The inspector panel of the kind: 1 for one selected symbol (name, opacity, time and
    // frequency extents), any other for several (name with a Renumber button, opacity). Built in
    // the locale domain "Application"; the application keeps it.
    static ZKGUIDesc* BuildInspectorGUIDesc(unsigned int kind);
    // The panels' callback: an open event titles the panel ("Symbol (Alias)", "Symbol (Group)"
    // or "Symbol (<class name>)" for one symbol, "Symbol" for several), disables the name of an
    // alias, and fills the controls from the symbol; a change applies the control to the symbol
    // (clamped as the setters do) and names the change ("Change Symbol Name", "Change Symbol
    // Opacity", "Change Symbol Position"). Renumber works as for markers. 0.
    int zkmInspector(ZKGUIDesc& description, ZKGUIEvent& event);

    // Defaults (map bounds and bounds box {0, 0, 1, 1}, rotation 0, opacity 1), then "-bounds:"
    // (a rectangle, clamped), "-rotation:" (radians, normalised) and "-opacity:" (clamped); the
    // bounds box follows. Counts in GetLifeChangeCount. 0.
    int zkmInitWithArgs(const ZKArgs& args);
    // The symbol level: map bounds (four 64-bit floats), opacity and rotation (32-bit floats), 24
    // reserved bytes, in the file's byte order. The first failing status; the bounds box is
    // recomputed from what was read. Counts in GetLifeChangeCount.
    int zkmInitFromFile(const ZKFile& file, unsigned int mode);
    int zkmWriteToFile(ZKFile& file) const;
    // Counts in GetLifeChangeCount.
    void zkmDelete();
    // "Bounds" (clamped), "Opacity" (clamped) and "Rotation" (radians, normalised); absent keys
    // change nothing, so that older files without a rotation read unrotated. 0.
    int zkmSetObjectProperties(const ZKDictionary& dictionary);
    // Writes "Bounds" as stored, "Opacity" and "Rotation". 0.
    int zkmGetObjectProperties(ZKDictionary* dictionary) const;
    // "Bounds", "BoundsBox", and "NaturalBounds" (the class's slot 13); other keys leave the
    // value untouched. 0.
    int zkmGetInstantProperty(const ZKString& key, ZKValue* value) const;
    // {0, 0, 1, 1}.
    ZGRect zkmGetNaturalBounds() const;

protected:
    ZKObjectSymbol() = default;

private:
    // The rectangle normalised on each axis, widened to kMinExtent about its middle where it is
    // thinner, then moved right (up) until its right (top) edge is at least 0. Coordinates that
    // are not finite are taken as 0.
    static ZGRect _ClampMapBounds(const ZGRect& r);
    // The rotation normalised as SetRotation does.
    static double LowNormalizeRotation(double r);
    // The event's rectangle fitted to the aspect of the natural bounds, about its centre.
    ZGRect LowFitToNaturalAspect(const ZGRect& r) const;

    ZGRect fMapBounds;
    ZGRect fBoundsBox;
    double fRotation = 0.0;
    double fOpacity = 1.0;
};

// The entry procedure of "_symbol".
int pluginMain_ZKObjectSymbol(void* record);

// The largest rectangle of the aspect (height / width) centred in r, the sign of r's own aspect
// kept: narrowed about its centre when the aspect is steeper than r's, flattened otherwise.
ZGRect ZKShapeFitToAspect(const ZGRect& r, double aspect);

// Sets the recommended brush and pen of an event for the symbol: nothing for a null symbol or
// one that is not a vector symbol ("_syVect"); under the editing flag the editing brush and pen,
// else under the quick flag the quick ones, otherwise the vector symbol's own.
void ZKDrawEventSetupForSymbol(ZKDrawEvent& event, const ZKObjectSymbol* symbol);
