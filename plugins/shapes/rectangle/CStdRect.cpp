/*
 * Draws a rectangle with rounded corners and keeps one number, the rounding, in step between
 * record, dictionary and inspector. Values from outside reach fRounding through SetRounding, so
 * drawing and writing rely on its range without testing it again. No geometry is cached: each draw
 * builds the path afresh from the event's rectangle, and a changed rounding needs no further
 * update.
 */
#include "plugins/shapes/rectangle/CStdRect.h"

#include "graphics/drawing/ZGContext.h"
#include "graphics/paths/ZGPath.h"
#include "kernel/containers/ZKArgs.h"
#include "kernel/files/ZKFile.h"
#include "kernel/files/ZKFileTyped.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValueHelpers.h"
#include "objects/draw/ZKDrawEvent.h"
#include "objects/plugin/WKServices.h"
#include "objects/plugin/ZKClassEntry.h"
#include "objects/plugin/ZKGUIDesc.h"
#include "objects/plugin/ZKGUIEvent.h"
#include "plugins/shapes/StdShapeSupport.h"

namespace {

constexpr const char* kDomain = "StdRectangle";
constexpr const char* kKey_Rounding = "Rounding";
// The reserved bytes after the rounding in the record.
constexpr unsigned int kReservedBytes = 12;

ZKClass* sClass = nullptr;

void DeclareSlots(ZKClass* cls) {
    ZKDeclareSlot<kZKSlotInitWithArgs>(cls, &CStdRect::zkmInitWithArgs);
    ZKDeclareSlot<kZKSlotInitFromFile>(cls, &CStdRect::zkmInitFromFile);
    ZKDeclareSlot<kZKSlotWriteToFile>(cls, &CStdRect::zkmWriteToFile);
    ZKDeclareSlot<kZKSlotDelete>(cls, &CStdRect::zkmDelete);
    ZKDeclareSlot<kZKSlotSetObjectProperties>(cls, &CStdRect::zkmSetObjectProperties);
    ZKDeclareSlot<kZKSlotGetObjectProperties>(cls, &CStdRect::zkmGetObjectProperties);
    ZKDeclareSlot<kZKSlotDraw>(cls, &CStdRect::zkmDraw);
    ZKDeclareSlot<kZKSlotGetNaturalBounds>(cls, &CStdRect::zkmGetNaturalBounds);
    ZKDeclareSlot<kZKSlotInspector>(cls, &CStdRect::zkmInspector);
}

}  // namespace

int CStdRect::pluginMain(void* record) {
    return ZKClassEntry<CStdRect, ZKObjectSymbolVect>(
        record, &sClass, {"CStdRect", kDomain, "Rectangle"}, &DeclareSlots);
}

void CStdRect::SetRounding(double rounding) {
    // 1.7 becomes 1 and -0.2 becomes 0, and infinities go to the ends in the same way. NaN needs
    // its own answer, 0.5, because comparisons with it are false and it would pass both limits
    // unchanged.
    fRounding = StdShapeClamp(rounding, 0.0, 1.0, kDefaultRounding);
}

int CStdRect::zkmInitWithArgs(const ZKArgs& args) {
    if (args.IsParam("-default")) fRounding = kDefaultRounding;
    return 0;
}

int CStdRect::zkmInitFromFile(const ZKFile& file, unsigned int) {
    double rounding = 0.0;
    if (int err = ZKFileReadFloat32(file, &rounding)) return err;
    // Older or foreign writers may have stored anything: the panel's slider only knows 0..1.
    SetRounding(rounding);
    // The skip reaches the end of this level, 4 + 12 = 16 bytes, so that the next reader starts in
    // the right place. Its error is returned after the rounding has been set.
    return ZKFileSkipBytes(file, kReservedBytes);
}

int CStdRect::zkmWriteToFile(ZKFile& file) const {
    if (int err = ZKFileWriteFloat32(file, fRounding)) return err;
    for (unsigned int i = 0; i < kReservedBytes / 4; ++i) {
        if (int err = ZKFileWriteUInt32(file, 0)) return err;
    }
    return 0;
}

int CStdRect::zkmSetObjectProperties(const ZKDictionary& dictionary) {
    double rounding = 0.0;
    if (ZKValueGetasFloat64(dictionary.GetValue(kKey_Rounding), &rounding, true)) {
        SetRounding(rounding);
    }
    return 0;
}

int CStdRect::zkmGetObjectProperties(ZKDictionary* dictionary) const {
    return dictionary->SetValue(kKey_Rounding, ZKValueSetasFloat64(fRounding));
}

int CStdRect::zkmDraw(const ZGContext& ctx, const ZKDrawEvent& event) const {
    ZGContext body(ctx);
    event.SetupContextWithRecommendedBrushAndPen(&body);
    body.pen.SetLineJoin(kZGPenLineJoinRound);
    // Tested after the recommended brush and pen are in place, since they decide whether there is
    // anything to see.
    if (body.alpha < kZGContextMinAlpha || (!body.brush.Appears() && !body.pen.Appears())) {
        return 0;
    }
    ZGPath path;
    // Built unturned, with the angle left to the transform given to DrawPath, so the corners
    // depend on the rectangle's own sides: 200 by 100 with rounding 0.5 gives a radius of 100 ×
    // 0.5 × 0.5 = 25.
    path.AddRoundedRect(event.rect, fRounding, false);
    body.DrawPath(path, StdShapeRotationAbout(event.rect, event.angle));
    return 0;
}

int CStdRect::zkmInspector(ZKGUIDesc& desc, ZKGUIEvent& event) {
    WKLocaleSetDomain(kDomain);
    if (event.signal == kZKGUISignalOpen) {
        desc.SetValueAsFloat64(kCtrlRoundingNumber, fRounding);
        desc.SetValueAsFloat64(kCtrlRoundingSlider, fRounding);
    } else if (event.signal == kZKGUISignalChange &&
               (event.controlID == kCtrlRoundingNumber || event.controlID == kCtrlRoundingSlider)) {
        // The value comes from whichever control changed, and both are then written from the
        // clamped field: typing 3 shows 1 in the number field and the slider alike.
        SetRounding(desc.GetValueAsFloat64(event.controlID));
        desc.SetValueAsFloat64(kCtrlRoundingNumber, fRounding);
        desc.SetValueAsFloat64(kCtrlRoundingSlider, fRounding);
        event.actionName = WKLocaleGetString("Change Rectangle Curvature");
    }
    return 0;
}

ZKGUIDesc* CStdRect::BuildInspectorGUIDesc() {
    WKLocaleSetDomain(kDomain);
    auto* desc = new ZKGUIDesc("-multisel:1");
    desc->NewController("-id:%d -type:StaticText  -pos:(010;%d) -dim:(068;016) -title:\"%s\"", 0, 7,
                        WKLocaleGetString("Curvature"));
    desc->NewController("-id:%d -type:EditNum     -pos:(082;%d) -dim:(048;022) -prec:2",
                        kCtrlRoundingNumber, 2);
    // The slider starts at 130, where the number field ends (82 + 48), and its range repeats the
    // limits of SetRounding.
    desc->NewController("-id:%d -type:Slider      -pos:(130;%d) -dim:(098;020) -range:(0;1)",
                        kCtrlRoundingSlider, 2);
    desc->SetPanelSize(0, 28);
    return desc;
}
