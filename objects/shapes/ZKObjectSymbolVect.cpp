/*
 * Gives a symbol a brush and a pen and carries both through records, dictionaries and two
 * inspector panels. A pen holds a brush of its own, so one set of brush code serves both panels:
 * the inspector picks the brush by the panel's identifier, edits a copy and stores it back. The
 * control numbers tie panel layout, filling, changing and visibility together, and some of the
 * code relies on their order. Angles are kept in radians and shown in degrees.
 */
#include "objects/shapes/ZKObjectSymbolVect.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "kernel/files/ZKFile.h"
#include "kernel/files/ZKFileChunk.h"
#include "kernel/text/ZKStringArray.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValue.h"
#include "objects/draw/ZKDrawStyles.h"
#include "objects/plugin/ZKClassEntry.h"
#include "objects/plugin/ZKGUICtrl.h"
#include "objects/plugin/ZKGUIDesc.h"

namespace {

constexpr unsigned int kReservedBytes = 16;
// Multiply to show an angle, divide to store it: π/2 appears as 90, and an entry of 90 is passed
// on as about 1.5708.
constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

const ZKString kKeyBrush("Brush");
const ZKString kKeyPen("Pen");

// The controls of both panels. The pen panel has all of them, the brush panel those from
// kCtrlStyle on.
enum : unsigned int {
    // The pen's own controls must stay one unbroken run, 1 to 7: on the pen panel zkmInspector
    // sends this range to ChangePen and the rest to ChangeBrush.
    kCtrlSizeMode = 1,
    kCtrlSize = 2,
    kCtrlSizeSlider = 3,
    kCtrlRatio = 4,
    kCtrlRatioSlider = 5,
    kCtrlPenAngle = 6,
    kCtrlPenAngleSlider = 7,
    kCtrlStyle = 8,
    kCtrlColor = 9,
    kCtrlColor2 = 10,
    // From here on the numbers form four groups of three, which LowComputeStateOfBrushPanel
    // reaches by arithmetic. Inserting or moving one would show and hide the wrong controls.
    kCtrlPatternTitle = 11,
    kCtrlPattern = 12,
    kCtrlPatternSlider = 13,
    kCtrlBlendTitle = 14,
    kCtrlBlend = 15,
    kCtrlBlendSlider = 16,
    kCtrlAngleTitle = 17,
    kCtrlAngle = 18,
    kCtrlAngleSlider = 19,
    kCtrlCenterTitle = 20,
    kCtrlCenterX = 21,
    kCtrlCenterY = 22,
};

// The first number is the control's identifier and the second its top. Labels that no code here
// has to address again get identifier 0.
constexpr const char* kStaticText =
    "-id:%d -type:StaticText  -pos:(010;%d) -dim:(068;016) -title:\"%s\"";
constexpr const char* kPopupMenu = "-id:%d -type:PopupMenu   -pos:(082;%d) -dim:(144;017)";
constexpr const char* kEditInteger =
    "-id:%d -type:EditNum     -pos:(082;%d) -dim:(048;022) -prec:0";
constexpr const char* kEditFraction =
    "-id:%d -type:EditNum     -pos:(082;%d) -dim:(048;022) -prec:2";
constexpr const char* kSliderUpTo =
    "-id:%d -type:Slider      -pos:(130;%d) -dim:(098;020) -range:(1;%d)";
constexpr const char* kSliderUnit =
    "-id:%d -type:Slider      -pos:(130;%d) -dim:(098;020) -range:(0;1)";

ZKClass* sClass = nullptr;

void DeclareSlots(ZKClass* cls) {
    ZKDeclareSlot<kZKSlotInitWithArgs>(cls, &ZKObjectSymbolVect::zkmInitWithArgs);
    ZKDeclareSlot<kZKSlotInitFromFile>(cls, &ZKObjectSymbolVect::zkmInitFromFile);
    ZKDeclareSlot<kZKSlotWriteToFile>(cls, &ZKObjectSymbolVect::zkmWriteToFile);
    ZKDeclareSlot<kZKSlotDelete>(cls, &ZKObjectSymbolVect::zkmDelete);
    ZKDeclareSlot<kZKSlotSetObjectProperties>(cls, &ZKObjectSymbolVect::zkmSetObjectProperties);
    ZKDeclareSlot<kZKSlotGetObjectProperties>(cls, &ZKObjectSymbolVect::zkmGetObjectProperties);
    ZKDeclareSlot<kZKSlotInspector>(cls, &ZKObjectSymbolVect::zkmInspector);
}

void StaticText(ZKGUIDesc* desc, unsigned int id, int top, const char* title) {
    desc->NewController(kStaticText, id, top, WKLocaleGetString(title));
}

// The pen's own settings in the pen panel.
void FillPenControls(ZKGUIDesc& desc, const ZGPen& pen) {
    desc.SetMenuIndex(kCtrlSizeMode, pen.GetSizeMode());
    desc.SetValueAsFloat64(kCtrlSize, pen.GetSize());
    desc.SetValueAsFloat64(kCtrlSizeSlider, pen.GetSize());
    desc.SetValueAsFloat64(kCtrlRatio, pen.GetRatio());
    desc.SetValueAsFloat64(kCtrlRatioSlider, pen.GetRatio());
    desc.SetValueAsFloat64(kCtrlPenAngle, pen.GetAngle() * kDegreesPerRadian);
    desc.SetValueAsFloat64(kCtrlPenAngleSlider, pen.GetAngle() * kDegreesPerRadian);
}

void FillBrushControls(ZKGUIDesc& desc, const ZGBrush& brush) {
    // The style's value doubles as the menu index, so the menu's entries must keep the order of
    // ZGBrushStyle.
    desc.SetMenuIndex(kCtrlStyle, brush.GetStyle());
    desc.SetValueAsZGColor(kCtrlColor, brush.GetColor());
    desc.SetValueAsZGColor(kCtrlColor2, brush.GetColor2());
    desc.SetValueAsUInt(kCtrlPattern, brush.GetPatternIndex());
    desc.SetValueAsUInt(kCtrlPatternSlider, brush.GetPatternIndex());
    desc.SetValueAsFloat64(kCtrlBlend, brush.GetGradientBlend());
    desc.SetValueAsFloat64(kCtrlBlendSlider, brush.GetGradientBlend());
    desc.SetValueAsFloat64(kCtrlAngle, brush.GetGradientAngle() * kDegreesPerRadian);
    desc.SetValueAsFloat64(kCtrlAngleSlider, brush.GetGradientAngle() * kDegreesPerRadian);
    desc.SetValueAsFloat64(kCtrlCenterX, brush.GetGradientCenterX());
    // The slider runs upward while the centre is measured from the top.
    desc.SetValueAsFloat64(kCtrlCenterY, 1.0 - brush.GetGradientCenterY());
    // Comes on top of filling the controls, hidden ones included: a later style change only
    // switches visibility, and the controls it reveals must already hold the brush's values.
    ZKObjectSymbolVect::LowComputeStateOfBrushPanel(desc, brush.GetStyle());
}

// Applies a change of a pen control; the action name, or null for a control of another part.
const char* ChangePen(ZKGUIDesc& desc, unsigned int control, ZGPen* pen) {
    switch (control) {
        case kCtrlSizeMode:
            // Index 0 is absolute; any other answer, a menu without selection included, becomes
            // relative.
            pen->SetSizeMode(desc.GetMenuIndex(kCtrlSizeMode) == 0 ? kZGPenSizeModeAbsolute
                                                                   : kZGPenSizeModeRelative);
            return "Change Symbol Pen Size Mode";
        case kCtrlSize:
        case kCtrlSizeSlider:
            // The value is read from whichever of the two controls changed, then both are written
            // from the pen, so they agree and show what the pen holds after the setter.
            pen->SetSize(desc.GetValueAsFloat64(control));
            desc.SetValueAsFloat64(kCtrlSize, pen->GetSize());
            desc.SetValueAsFloat64(kCtrlSizeSlider, pen->GetSize());
            return "Change Symbol Pen Size";
        case kCtrlRatio:
        case kCtrlRatioSlider:
            pen->SetRatio(desc.GetValueAsFloat64(control));
            desc.SetValueAsFloat64(kCtrlRatio, pen->GetRatio());
            desc.SetValueAsFloat64(kCtrlRatioSlider, pen->GetRatio());
            return "Change Symbol Pen Ratio";
        case kCtrlPenAngle:
        case kCtrlPenAngleSlider:
            pen->SetAngle(desc.GetValueAsFloat64(control) / kDegreesPerRadian);
            desc.SetValueAsFloat64(kCtrlPenAngle, pen->GetAngle() * kDegreesPerRadian);
            desc.SetValueAsFloat64(kCtrlPenAngleSlider, pen->GetAngle() * kDegreesPerRadian);
            return "Change Symbol Pen Angle";
        default:
            // Null tells the inspector that nothing changed, so no action name is set.
            return nullptr;
    }
}

// Changes only the brush passed in, which is the inspector's copy; nothing reaches the symbol
// until the caller stores it on a non-null result.
const char* ChangeBrush(ZKGUIDesc& desc, unsigned int control, ZGBrush* brush) {
    switch (control) {
        case kCtrlStyle: {
            // A menu without selection answers kZKNotFound: the last style, as any index past it.
            const unsigned int index = desc.GetMenuIndex(kCtrlStyle);
            // An index past the end, say 7, is brought down to the radial gradient before the
            // cast, so the style set stays one that the visibility table has a row for.
            brush->SetStyle(static_cast<ZGBrushStyle>(
                std::min<unsigned int>(index, kZGBrushStyleRadialGradient)));
            ZKObjectSymbolVect::LowComputeStateOfBrushPanel(desc, brush->GetStyle());
            return "Change Symbol Brush Style";
        }
        case kCtrlColor:
            brush->SetColor(desc.GetValueAsZGColor(kCtrlColor));
            return "Change Symbol Brush Color";
        case kCtrlColor2:
            brush->SetColor2(desc.GetValueAsZGColor(kCtrlColor2));
            return "Change Symbol Brush Color";
        case kCtrlPattern:
        case kCtrlPatternSlider:
            brush->SetPatternIndex(desc.GetValueAsUInt(control));
            desc.SetValueAsUInt(kCtrlPattern, brush->GetPatternIndex());
            desc.SetValueAsUInt(kCtrlPatternSlider, brush->GetPatternIndex());
            return "Change Symbol Brush Pattern";
        case kCtrlBlend:
        case kCtrlBlendSlider:
            brush->SetGradientBlend(desc.GetValueAsFloat64(control));
            desc.SetValueAsFloat64(kCtrlBlend, brush->GetGradientBlend());
            desc.SetValueAsFloat64(kCtrlBlendSlider, brush->GetGradientBlend());
            return "Change Symbol Brush Gradient";
        case kCtrlAngle:
        case kCtrlAngleSlider:
            brush->SetGradientAngle(desc.GetValueAsFloat64(control) / kDegreesPerRadian);
            desc.SetValueAsFloat64(kCtrlAngle, brush->GetGradientAngle() * kDegreesPerRadian);
            desc.SetValueAsFloat64(kCtrlAngleSlider, brush->GetGradientAngle() * kDegreesPerRadian);
            return "Change Symbol Brush Pattern";
        case kCtrlCenterX:
            brush->SetGradientCenterX(desc.GetValueAsFloat64(kCtrlCenterX));
            return "Change Symbol Brush Gradient";
        case kCtrlCenterY:
            // Undoes the flip made when the panel was filled: a centre of 0.25 shows as 0.75, and
            // reading 0.75 gives 0.25 back.
            brush->SetGradientCenterY(1.0 - desc.GetValueAsFloat64(kCtrlCenterY));
            return "Change Symbol Brush Gradient";
        default:
            return nullptr;
    }
}

}  // namespace

int pluginMain_ZKObjectSymbolVect(void* record) {
    return ZKClassEntry<ZKObjectSymbolVect, ZKObjectSymbol>(
        record, &sClass, {"ZKObjectSymbolVect", "Application", "Vectorial Symbol"}, &DeclareSlots);
}

int ZKObjectSymbolVect::zkmInitWithArgs(const ZKArgs&) {
    fBrush = kZGBrushDefault;
    fPen = kZGPenDefault;
    return 0;
}

int ZKObjectSymbolVect::zkmInitFromFile(const ZKFile& file, unsigned int) {
    // Brush, pen, reserved bytes: the order zkmWriteToFile uses. When the pen fails to read, its
    // status is returned after the brush has already been read.
    if (int err = fBrush.ReadFromFile(file)) return err;
    if (int err = fPen.ReadFromFile(file)) return err;
    return file.Skip(kReservedBytes);
}

int ZKObjectSymbolVect::zkmWriteToFile(ZKFile& file) const {
    if (int err = fBrush.WriteToFile(file)) return err;
    if (int err = fPen.WriteToFile(file)) return err;
    return ZKFileWriteZeros(file, kReservedBytes);
}

void ZKObjectSymbolVect::zkmDelete() {}

int ZKObjectSymbolVect::zkmSetObjectProperties(const ZKDictionary& dictionary) {
    const ZKValue& brush = dictionary.GetValue(kKeyBrush);
    // An empty value leaves the present brush alone, so a dictionary holding only a pen changes
    // only the pen.
    if (!brush.IsEmpty()) fBrush.ReadFromValue(brush, true);
    const ZKValue& pen = dictionary.GetValue(kKeyPen);
    if (!pen.IsEmpty()) fPen.ReadFromValue(pen, true);
    return 0;
}

int ZKObjectSymbolVect::zkmGetObjectProperties(ZKDictionary* dictionary) const {
    ZKValue brush;
    fBrush.WriteToValue(&brush);
    if (int err = dictionary->SetValue(kKeyBrush, std::move(brush))) return err;
    ZKValue pen;
    fPen.WriteToValue(&pen);
    return dictionary->SetValue(kKeyPen, std::move(pen));
}

ZKGUIDesc* ZKObjectSymbolVect::BuildInspectorGUIDesc(unsigned int kind) {
    // Must precede the WKLocaleGetString calls, which look their texts up in the current domain.
    WKLocaleSetDomain("Application");
    // Any kind other than kInspectorPen builds the brush panel. The identifier put into the
    // description is the one zkmInspector later reads to tell the panels apart.
    const bool penPanel = kind == kInspectorPen;
    auto* desc = penPanel ? new ZKGUIDesc("-id:%d -title:\"%s\" -opened:0 -multisel:1 -nomac:1",
                                          kInspectorPen, WKLocaleGetString("Pen"))
                          : new ZKGUIDesc("-id:%d -title:\"%s\" -opened:0 -multisel:1",
                                          kInspectorBrush, WKLocaleGetString("Brush"));
    StaticText(desc, 0, 7, "Style");
    desc->NewController(kPopupMenu, kCtrlStyle, 5);
    // Top of the rows both panels share. The pen panel moves it below its own rows, at 54, 80 and
    // 106 with a spacing of 26, to 132; the label of the colours then sits at 137 instead of 33.
    int top = 28;
    if (penPanel) {
        StaticText(desc, 0, 33, "Mode");
        desc->NewController(kPopupMenu, kCtrlSizeMode, 31);
        StaticText(desc, 0, 59, "Size");
        desc->NewController(kEditInteger, kCtrlSize, 54);
        desc->NewController(kSliderUpTo, kCtrlSizeSlider, 54, static_cast<int>(kZGPenMaxSize));
        StaticText(desc, 0, 85, "Ratio");
        desc->NewController(kEditFraction, kCtrlRatio, 80);
        desc->NewController(kSliderUnit, kCtrlRatioSlider, 80);
        StaticText(desc, 0, 111, "Angle");
        desc->NewController(kEditInteger, kCtrlPenAngle, 106);
        desc->NewController("-id:%d -type:Slider      -pos:(130;%d) -dim:(098;020) -range:(0;180)",
                            kCtrlPenAngleSlider, 106);
        top = 132;
    }
    StaticText(desc, 0, top + 5, "Colors");
    desc->NewController("-id:%d -type:ColorRGBA   -pos:(082;%d) -dim:(048;020)", kCtrlColor,
                        top + 3);
    desc->NewController("-id:%d -type:ColorRGBA   -pos:(136;%d) -dim:(048;020)", kCtrlColor2,
                        top + 3);
    // Pattern and blend occupy the same row, as angle and centre do the next one. They can overlap
    // because no style in the visibility table shows both of a pair.
    StaticText(desc, kCtrlPatternTitle, top + 31, "Pattern");
    desc->NewController("-id:%d -type:EditNum     -pos:(082;%d) -dim:(048;022)", kCtrlPattern,
                        top + 26);
    desc->NewController(kSliderUpTo, kCtrlPatternSlider, top + 26,
                        static_cast<int>(kZGBrushPatternCount));
    StaticText(desc, kCtrlBlendTitle, top + 31, "Blend");
    desc->NewController(kEditFraction, kCtrlBlend, top + 26);
    desc->NewController(kSliderUnit, kCtrlBlendSlider, top + 26);
    StaticText(desc, kCtrlAngleTitle, top + 57, "Angle");
    desc->NewController(kEditInteger, kCtrlAngle, top + 52);
    desc->NewController("-id:%d -type:Slider      -pos:(130;%d) -dim:(098;020) -range:(0;360)",
                        kCtrlAngleSlider, top + 52);
    StaticText(desc, kCtrlCenterTitle, top + 57, "Center");
    desc->NewController("-id:%d -type:Slider      -pos:(082;%d) -dim:(072;020) -range:(0;1)",
                        kCtrlCenterX, top + 52);
    desc->NewController("-id:%d -type:Slider      -pos:(156;%d) -dim:(072;020) -range:(0;1)",
                        kCtrlCenterY, top + 52);
    // The height allows for both switched rows whatever the style: 106 for the brush panel, 210
    // for the pen panel.
    desc->SetPanelSize(0, top + 78);

    desc->SetMenuItemList(kCtrlSizeMode, ZKString(WKLocaleGetString("Absolute, Relative")));
    const ZKString styles(
        WKLocaleGetString("None, Solid, Hatched, Linear Gradient, Radial Gradient"));
    if (penPanel) {
        // A pen cannot stroke with a gradient: the panel marks those styles.
        ZKStringArray items = styles.SplitToArray();
        // Starts at the linear gradient, so the last two names get the mark but stay in the menu.
        // The bound is the size of the split text, so a translation with fewer entries is not
        // overrun.
        for (unsigned int i = kZGBrushStyleLinearGradient; i < items.size(); ++i) {
            items[i] += " *";
        }
        desc->SetMenuItemList(kCtrlStyle, items);
    } else {
        desc->SetMenuItemList(kCtrlStyle, styles);
    }
    return desc;
}

void ZKObjectSymbolVect::LowComputeStateOfBrushPanel(ZKGUIDesc& desc, ZGBrushStyle style) {
    // By style: second colour, pattern, blend, gradient angle, gradient centre.
    static constexpr bool kCtrlStates[5][5] = {
        {false, false, false, false, false}, {false, false, false, false, false},
        {true, true, false, false, false},   {true, false, true, true, false},
        {true, false, true, false, true},
    };
    // The clamp keeps the index inside the five rows for a style value past the last one.
    const bool* row = kCtrlStates[std::min<ZGBrushStyle>(style, kZGBrushStyleRadialGradient)];
    desc.SetVisible(kCtrlColor2, row[0]);
    for (unsigned int group = 1; group < 5; ++group) {
        // Group 1 starts at 11, group 2 at 14, group 3 at 17 and group 4 at 20. For a hatched
        // brush only 11 to 13 of these show, together with the second colour. The first colour
        // control is not touched here and keeps its state.
        const unsigned int first = kCtrlPatternTitle + (group - 1) * 3;
        for (unsigned int id = first; id < first + 3; ++id) desc.SetVisible(id, row[group]);
    }
}

int ZKObjectSymbolVect::zkmInspector(ZKGUIDesc& desc, ZKGUIEvent& event) {
    const unsigned int panel = desc.DescID();
    if (panel != kInspectorPen && panel != kInspectorBrush) return 0;
    // Null stands for the brush panel in the rest of the method.
    ZGPen* pen = panel == kInspectorPen ? &fPen : nullptr;
    // The pen's brush is edited through a copy that goes back into the pen.
    ZGBrush brush = pen != nullptr ? fPen.GetBrush() : fBrush;
    if (event.signal == kZKGUISignalOpen) {
        if (pen != nullptr) FillPenControls(desc, *pen);
        FillBrushControls(desc, brush);
        return 0;
    }
    if (event.signal != kZKGUISignalChange) return 0;
    const char* action = nullptr;
    // On the pen panel controls 1 to 7 change the pen directly. Its colour control, 9, falls
    // outside that range and goes through the brush copy, which SetBrush then puts into the pen.
    if (pen != nullptr && event.controlID >= kCtrlSizeMode &&
        event.controlID <= kCtrlPenAngleSlider) {
        action = ChangePen(desc, event.controlID, pen);
    } else {
        action = ChangeBrush(desc, event.controlID, &brush);
        // Stored only when ChangeBrush recognised the control, and into one owner: the pen's brush
        // on the pen panel, the symbol's own brush otherwise.
        if (action != nullptr && pen != nullptr) pen->SetBrush(brush);
        if (action != nullptr && pen == nullptr) fBrush = brush;
    }
    if (action != nullptr) event.actionName = action;
    return 0;
}
