#pragma once

#include "graphics/geometry/ZGPoint.h"
#include "graphics/geometry/ZGRect.h"
#include "objects/shapes/ZKObjectSymbolVect.h"

class ZGContext;
class ZKArgs;
class ZKDictionary;
class ZKFile;
class ZKGUIDesc;
struct ZKDrawEvent;
struct ZKGUIEvent;

// A spiral curve that winds from an outer radius towards its centre ("stdSpir", under the vector
// symbols): open or closed, straight-segmented or smoothed into a spline (the curvature is its
// tension), stretched into the symbol's rectangle or kept in the proportion of its natural
// bounds, which it computes from its own geometry and keeps up to date.
//
// Its level of the object record: the natural bounds (four 64-bit floats), the flags (u32: bit 1
// proportional, bit 0 closed), curvature, whorl, step and phase as 32-bit floats, 12 zero bytes.
// Documents of version 2.0.0 hold step and phase as u32 integers; records are always written in
// the current form. Its dictionary form: "Proportional", "Closed", "Whorl", "Step", "Phase",
// "Curvature".
class CStdSpiral : public ZKObjectSymbolVect {
    ZK_DECLARE_CONCRETE_CLASS(CStdSpiral, "stdSpir")

public:
    // The ranges and the values of a new spiral.
    static constexpr double kWhorlMin = 0.1, kWhorlMax = 10.0, kWhorlDefault = 2.3;
    static constexpr double kStepMin = 1.0, kStepMax = 180.0, kStepDefault = 1.0;
    static constexpr double kPhaseMin = 0.0, kPhaseMax = 360.0, kPhaseDefault = 0.0;
    static constexpr double kCurvatureMin = 0.0, kCurvatureMax = 1.0, kCurvatureDefault = 0.0;
    // The most points a spiral has: the most turns at the smallest step.
    static constexpr unsigned int kMaxPoints = 3600;
    // The smallest width and height of the natural bounds.
    static constexpr double kMinNaturalExtent = 0.001;
    static constexpr unsigned int kRecordLevelSize = 64;
    // The document version whose records hold step and phase as integers.
    static constexpr unsigned int kDocumentVersionIntegerAngles = 0x00020000;
    static constexpr uint32_t kFlagClosed = 0x1;
    static constexpr uint32_t kFlagProportional = 0x2;

    // The inspector's controls.
    enum : unsigned int {
        kCtrlAspect = 1,
        kCtrlStyle = 2,
        kCtrlWhorlNumber = 3,
        kCtrlWhorlSlider = 4,
        kCtrlStepNumber = 5,
        kCtrlStepSlider = 6,
        kCtrlPhaseNumber = 7,
        kCtrlPhaseSlider = 8,
        kCtrlCurvatureNumber = 9,
        kCtrlCurvatureSlider = 10,
    };

    bool IsProportional() const { return fProportional; }
    bool IsClosed() const { return fClosed; }
    double GetWhorl() const { return fWhorl; }
    double GetStep() const { return fStep; }
    double GetPhase() const { return fPhase; }
    double GetCurvature() const { return fCurvature; }

    // The natural points: whorl × 360 / max(step, 1) of them (truncated), starting at the phase
    // on the outside and turning counter-clockwise towards the centre.
    void LowComputeNaturalPoints(ZGPointArray* points) const;
    // The natural bounds := the flattened box of the spline through the natural points, each
    // side at least kMinNaturalExtent (widened about its middle).
    void LowComputeNaturalBounds();

    // "-default" gives a new spiral's values and its natural bounds; nothing else is read.
    int zkmInitWithArgs(const ZKArgs& args);
    int zkmInitFromFile(const ZKFile& file, unsigned int mode);
    int zkmWriteToFile(ZKFile& file) const;
    void zkmDelete() {}
    // Each key present sets its field (numbers clamped to their ranges, NaN giving the default);
    // when any was read, the natural bounds are recomputed.
    int zkmSetObjectProperties(const ZKDictionary& dictionary);
    int zkmGetObjectProperties(ZKDictionary* dictionary) const;
    // Draws whorl, step, phase and curvature around their values by the amount; above 0.5 the
    // closed flag is drawn too. The natural bounds follow.
    int zkmRandomize(double amount);
    int zkmDraw(const ZGContext& ctx, const ZKDrawEvent& event) const;
    ZGRect zkmGetNaturalBounds() const { return fNatBounds; }
    int zkmInspector(ZKGUIDesc& desc, ZKGUIEvent& event);

    static ZKGUIDesc* BuildInspectorGUIDesc();

    // The class's entry procedure: what the bundle's exported entry calls, and what a program
    // that links the class itself registers.
    static int pluginMain(void* record);

private:
    // Fields from outside brought into their ranges (see the class comment of each setter).
    void SetWhorl(double whorl);
    void SetStep(double step);
    void SetPhase(double phase);
    void SetCurvature(double curvature);

    ZGRect fNatBounds;
    bool fProportional = false;
    bool fClosed = false;
    double fWhorl = 0.0;
    double fStep = 0.0;
    double fPhase = 0.0;
    double fCurvature = 0.0;
};
