#pragma once

#include "graphics/geometry/ZGRect.h"
#include "objects/shapes/ZKObjectSymbolVect.h"

class ZGContext;
class ZKArgs;
class ZKDictionary;
class ZKFile;
class ZKGUIDesc;
struct ZKDrawEvent;
struct ZKGUIEvent;

// A filled and outlined rectangle whose corners can be rounded ("stdRect", under the vector
// symbols). Its one field, the rounding, is the corner curvature 0..1: the corner radius is
// min(width, height) × rounding × 0.5, and 0.02 or less gives square corners.
//
// Its level of the object record: the rounding as a 32-bit float, then 12 zero bytes, the same
// in every document version. Its dictionary form: "Rounding" (64-bit float).
class CStdRect : public ZKObjectSymbolVect {
    ZK_DECLARE_CONCRETE_CLASS(CStdRect, "stdRect")

public:
    static constexpr ZGRect kNatBounds{0.0, 0.0, 1.0, 1.0};
    static constexpr double kDefaultRounding = 0.5;
    static constexpr unsigned int kRecordLevelSize = 16;
    // The inspector's controls: the number field and the slider that both show the rounding.
    static constexpr unsigned int kCtrlRoundingNumber = 1;
    static constexpr unsigned int kCtrlRoundingSlider = 2;

    double GetRounding() const { return fRounding; }
    // Clamped to 0..1; NaN gives the default.
    void SetRounding(double rounding);

    // "-default" sets the rounding to 0.5; nothing else is read.
    int zkmInitWithArgs(const ZKArgs& args);
    int zkmInitFromFile(const ZKFile& file, unsigned int mode);
    int zkmWriteToFile(ZKFile& file) const;
    void zkmDelete() {}
    // "Rounding" when it holds a number; a missing key or another value keeps the field.
    int zkmSetObjectProperties(const ZKDictionary& dictionary);
    int zkmGetObjectProperties(ZKDictionary* dictionary) const;
    // The rounded rectangle of the event's rectangle, turned with the event, in the recommended
    // brush and pen with round joins; nothing when neither appears or the context is
    // transparent. 0.
    int zkmDraw(const ZGContext& ctx, const ZKDrawEvent& event) const;
    ZGRect zkmGetNaturalBounds() const { return kNatBounds; }
    // Open shows the rounding in both controls; a change of either sets it (clamped), shows it
    // in both and names the change "Change Rectangle Curvature". 0.
    int zkmInspector(ZKGUIDesc& desc, ZKGUIEvent& event);

    static ZKGUIDesc* BuildInspectorGUIDesc();

    // The class's entry procedure: what the bundle's exported entry calls, and what a program
    // that links the class itself registers.
    static int pluginMain(void* record);

private:
    double fRounding = 0.0;
};
