/*
 * Keeps a layer's opacity and lets it be set from a file record, a dictionary or the inspector
 * panel. The dictionary and the panel go through SetOpacity, which limits the value, while a
 * record is taken as stored; DrawingAlpha therefore limits the product again when the layer draws.
 * The panel works in two steps: BuildInspectorGUIDesc lays out the controls, and zkmInspector
 * fills them on opening and applies their changes. The two meet only through the control IDs, so
 * an ID changed in one must change in the other.
 */
#include "objects/layers/ZKObjectLayer.h"

#include "graphics/drawing/ZGBrush.h"
#include "graphics/drawing/ZGContext.h"
#include "kernel/files/ZKFile.h"
#include "kernel/files/ZKFileChunk.h"
#include "kernel/files/ZKFileTyped.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValueHelpers.h"
#include "objects/layers/ZKObjectLayerGroup.h"
#include "objects/layers/ZKObjectLayerMarker.h"
#include "objects/layers/ZKObjectLayerSymbol.h"
#include "objects/plugin/WKServices.h"
#include "objects/plugin/ZKClassEntry.h"
#include "objects/plugin/ZKGUIDesc.h"
#include "objects/plugin/ZKGUIEvent.h"

namespace {

// Reading and writing share this count, which makes this level of the record 4 + 12 = 16 bytes. A
// change would shift everything read after it.
constexpr unsigned int kReservedBytes = 12;
// The inspector shows the opacity in percent.
constexpr double kPercent = 100.0;
// The opacity number field starts at 28 and is 22 high, so it ends at 50 and leaves 4 below it.
constexpr int kPanelHeight = 54;

const ZKString kKeyOpacity("Opacity");

ZKClass* sClass = nullptr;

void DeclareSlots(ZKClass* cls) {
    ZKDeclareSlot<kZKSlotInitWithArgs>(cls, &ZKObjectLayer::zkmInitWithArgs);
    ZKDeclareSlot<kZKSlotInitFromFile>(cls, &ZKObjectLayer::zkmInitFromFile);
    ZKDeclareSlot<kZKSlotWriteToFile>(cls, &ZKObjectLayer::zkmWriteToFile);
    ZKDeclareSlot<kZKSlotDelete>(cls, &ZKObjectLayer::zkmDelete);
    ZKDeclareSlot<kZKSlotSetObjectProperties>(cls, &ZKObjectLayer::zkmSetObjectProperties);
    ZKDeclareSlot<kZKSlotGetObjectProperties>(cls, &ZKObjectLayer::zkmGetObjectProperties);
    ZKDeclareSlot<kZKSlotInspector>(cls, &ZKObjectLayer::zkmInspector);
}

// The panel title of the layer's kind.
ZKString InspectorTitle(const ZKObjectLayer& layer) {
    // The first matching kind decides the title. For other classes the class's name fills the
    // placeholder: a user name "Spectrum" turns the untranslated text into "Layer (Spectrum)".
    if (layer.IsKindOf(ZKObjectLayerGroup::_ClassQCastFlag()))
        return ZKString(ZKObjectLayer::Translated("Layer (Group)"));
    if (layer.IsKindOf(ZKObjectLayerSymbol::_ClassQCastFlag()))
        return ZKString(ZKObjectLayer::Translated("Layer (Symbols)"));
    if (layer.IsKindOf(ZKObjectLayerMarker::_ClassQCastFlag()))
        return ZKString(ZKObjectLayer::Translated("Layer (Markers)"));
    // The translated text places the class's name; it is no format of ours.
    ZKString title(ZKObjectLayer::Translated("Layer (%s)"));
    title.ReplaceAll("%s", layer.Class()->UserName());
    return title;
}

}  // namespace

int pluginMain_ZKObjectLayer(void* record) {
    return ZKClassEntry<ZKObjectLayer, ZKObject>(
        record, &sClass, {"ZKObjectLayer", "Application", "Layer"}, &DeclareSlots);
}

const char* ZKObjectLayer::Translated(const char* text) {
    // Selected before each lookup, so the result does not depend on the domain chosen earlier by
    // other code. The domain stays selected afterwards.
    WKLocaleSetDomain("Application");
    return WKLocaleGetString(text);
}

void ZKObjectLayer::SetOpacity(double opacity) {
    fOpacity = ZGClampUnit(opacity);
}

double ZKObjectLayer::DrawingAlpha(const ZGContext& ctx) const {
    // An alpha of 0.5 and an opacity of 0.5 give 0.25. An opacity of 1.5 read from a record, with
    // an alpha of 1, is limited to 1 here.
    return ZGClampUnit(ctx.alpha * fOpacity);
}

ZKGUIDesc* ZKObjectLayer::BuildInspectorGUIDesc() {
    auto* description = new ZKGUIDesc();
    description->SetPanelSize(0, kPanelHeight);
    // This label has ID 0 because nothing addresses it later. The opacity label has an ID of its
    // own, since zkmInspector hides it for groups.
    description->NewController(
        "-id:%d -type:StaticText  -pos:(010;%d) -dim:(042;016) -title:\"%s\"", 0, 7,
        Translated("Name"));
    description->NewController("-id:%d -type:EditText    -pos:(056;%d) -dim:(178;022)", kCtrlName,
                               2);
    description->NewController(
        "-id:%d -type:StaticText  -pos:(010;%d) -dim:(068;016) -title:\"%s\"", kCtrlOpacityLabel,
        33, Translated("Opacity"));
    description->NewController("-id:%d -type:EditNum     -pos:(082;%d) -dim:(048;022) -prec:0",
                               kCtrlOpacityNumber, 28);
    // The range 0 to 100 matches the scaling by kPercent in zkmInspector; the two must change
    // together.
    description->NewController(
        "-id:%d -type:Slider      -pos:(130;%d) -dim:(098;020) -range:(0;100)", kCtrlOpacitySlider,
        28);
    return description;
}

int ZKObjectLayer::zkmInitWithArgs(const ZKArgs&) {
    fOpacity = 1.0;
    return 0;
}

int ZKObjectLayer::zkmInitFromFile(const ZKFile& file, unsigned int) {
    // The record holds 32 bits while fOpacity is a double, so an opacity of 0.1 comes back as
    // about 0.1000000015.
    if (int err = ZKFileReadFloat32(file, &fOpacity)) return err;
    return file.Skip(kReservedBytes);
}

int ZKObjectLayer::zkmWriteToFile(ZKFile& file) const {
    if (int err = ZKFileWriteFloat32(file, fOpacity)) return err;
    return ZKFileWriteZeros(file, kReservedBytes);
}

void ZKObjectLayer::zkmDelete() {}

int ZKObjectLayer::zkmSetObjectProperties(const ZKDictionary& dictionary) {
    double opacity = 0.0;
    // Without a usable number the present opacity stays, and the 0.0 above is not applied.
    if (ZKValueGetasFloat64(dictionary.GetValue(kKeyOpacity), &opacity, true)) SetOpacity(opacity);
    return 0;
}

int ZKObjectLayer::zkmGetObjectProperties(ZKDictionary* dictionary) const {
    return dictionary->SetValue(kKeyOpacity, ZKValueSetasFloat64(fOpacity));
}

int ZKObjectLayer::zkmInspector(ZKGUIDesc& description, ZKGUIEvent& event) {
    if (event.signal == kZKGUISignalOpen) {
        description.SetPanelTitle(InspectorTitle(*this));
        const bool showOpacity = !IsKindOf(ZKObjectLayerGroup::_ClassQCastFlag());
        for (unsigned int id : {kCtrlOpacityLabel, kCtrlOpacityNumber, kCtrlOpacitySlider})
            description.SetVisible(id, showOpacity);
        description.SetValueAsString(kCtrlName, kallGetName());
        description.SetValueAsFloat64(kCtrlOpacityNumber, fOpacity * kPercent);
        description.SetValueAsFloat64(kCtrlOpacitySlider, fOpacity * kPercent);
    } else if (event.signal == kZKGUISignalChange) {
        if (event.controlID == kCtrlName) {
            kallSetName(description.GetValueAsString(kCtrlName), false);
            event.actionName = Translated("Change Layer Name");
        } else if (event.controlID == kCtrlOpacityNumber || event.controlID == kCtrlOpacitySlider) {
            SetOpacity(description.GetValueAsFloat64(event.controlID) / kPercent);
            // Both controls are written back, so the one not touched follows and a limited value
            // becomes visible: 150 typed in becomes 1.5, is limited to 1, and both show 100.
            description.SetValueAsFloat64(kCtrlOpacityNumber, fOpacity * kPercent);
            description.SetValueAsFloat64(kCtrlOpacitySlider, fOpacity * kPercent);
            event.actionName = Translated("Change Layer Opacity");
        }
    }
    return 0;
}
