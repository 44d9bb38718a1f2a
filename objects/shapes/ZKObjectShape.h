#pragma once

#include <cstdint>

#include "graphics/geometry/ZGRect.h"
#include "objects/plugin/ZKObject.h"

class ZGContext;
class ZKArgs;
class ZKFile;
class ZKGUIDesc;
struct ZKDrawEvent;
struct ZKGUIEvent;

// The abstract class of everything placed on the map of a Score ("_shape"): symbols
// (ZKObjectSymbol and its subclasses) and time markers (ZKObjectMarker). It adds no behaviour
// through the method slots; its shape operations test the object's kind, symbol first, then
// marker, and forward to that class. The set of shape kinds is closed to these two branches.
//
// Map coordinates: X is time in map units of 0.01 s, Y frequency in map units of 50 Hz.
//
// The shape operations are static and take any object, or null, by pointer: a member function
// cannot be called on a null object, nor an object that is no shape be taken as one.
class ZKObjectShape : public ZKObject {
    ZK_DECLARE_CLASS(ZKObjectShape, "_shape")

public:
    // The left edge of a symbol's bounds box, a marker's X; 0 for anything else.
    static double GetReferenceMapPosX(const ZKObject* shape);
    // A symbol's or a marker's own SetMapBounds; nothing for anything else.
    static void SetMapBounds(ZKObject* shape, const ZGRect& r);
    // A symbol's map bounds as stored, a marker's GetMapBounds; {0, 0, 0, 0} otherwise.
    static ZGRect GetMapBounds(const ZKObject* shape);
    // A symbol's bounds box as stored, a marker's GetMapBounds; {0, 0, 0, 0} otherwise.
    static ZGRect GetMapBoundsBox(const ZKObject* shape);
    // A symbol's own setter; nothing for anything else.
    static void SetRotation(ZKObject* shape, double radians);
    // A symbol's rotation; 0 otherwise.
    static double GetRotation(const ZKObject* shape);
    // A symbol's own setter; nothing for anything else.
    static void SetOpacity(ZKObject* shape, double opacity);
    // A symbol's opacity; 1 otherwise.
    static double GetOpacity(const ZKObject* shape);
    // A symbol's or a marker's DrawShape; −1 for anything else.
    static int DrawShape(const ZKObject* shape, const ZGContext& ctx, const ZKDrawEvent& event);

    // Whether the shape's node is selected for the view client; false outside a tree.
    bool IsSelectedFor(ZKNSClientID client) const;

    // The shape level of the object record: 16 reserved bytes, written as zeros and skipped when
    // read.
    //
    // Ignores the arguments; 0.
    int zkmInitWithArgs(const ZKArgs& args);
    // Skips the reserved bytes: the status of the skip.
    int zkmInitFromFile(const ZKFile& file, unsigned int mode);
    // Writes the reserved bytes: the status of the write.
    int zkmWriteToFile(ZKFile& file) const;
    void zkmDelete();

protected:
    ZKObjectShape() = default;

    // The inspector panels of markers and symbols begin alike: the name field (control 1) and,
    // on the panel for several shapes, a Renumber button (control 2).
    static constexpr unsigned int kNameControl = 1;
    static constexpr unsigned int kRenumberControl = 2;
    // A new panel of the kind (1: one selected shape; any other: several) in the locale domain
    // "Application", with the name row and, for several shapes, the Renumber button; *top
    // receives the first free row (28, or 60 under the button). The name field follows every
    // key typed (control flag 8).
    static ZKGUIDesc* LowBuildNamePanel(unsigned int kind, int* top);
    // Applies a change of the name field (the shape takes its text) or of the Renumber button
    // (the shape takes the text numbered by its index among the edited shapes; the last one
    // shows the field numbered for the first), naming the change actionName. False, nothing
    // done, for any other control.
    bool LowApplyNameControl(ZKGUIDesc& description, ZKGUIEvent& event, const char* actionName);

private:
    // Held in every shape so that the layout of the shape classes stays that of the interface;
    // never read or written.
    uint8_t fReserved[16] = {};
};

// The entry procedure of "_shape".
int pluginMain_ZKObjectShape(void* record);

// Replaces a value that is not a finite number by 0: coordinates and angles read from outside
// would otherwise break every comparison made with them.
double ZKShapeFiniteOrZero(double v);
