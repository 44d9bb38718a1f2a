#pragma once

#include "objects/plugin/ZKObject.h"

class ZGContext;
class ZKArgs;
class ZKDictionary;
class ZKFile;
class ZKGUIDesc;
struct ZKGUIEvent;

// The abstract base of every layer of a Score ("_layer"): back layers that show the sound, fore
// layers that hold the user's shapes, and layer groups. It keeps the layer's opacity, edits the
// name and the opacity in its inspector panel, and stores the opacity in the object record (as a
// 32-bit float) and in the dictionary form ("Opacity").
class ZKObjectLayer : public ZKObject {
    ZK_DECLARE_CLASS(ZKObjectLayer, "_layer")

public:
    // The inspector's control IDs.
    static constexpr unsigned int kCtrlName = 1;
    static constexpr unsigned int kCtrlOpacityLabel = 2;
    static constexpr unsigned int kCtrlOpacityNumber = 3;
    static constexpr unsigned int kCtrlOpacitySlider = 4;

    double GetOpacity() const { return fOpacity; }
    // The opacity becomes the value limited to 0..1 (0 for a value that is not a number).
    void SetOpacity(double opacity);
    // The context's alpha times the opacity, limited to 0..1: the alpha a layer draws with.
    double DrawingAlpha(const ZGContext& ctx) const;

    // The text shown for a text of the application's locale domain.
    static const char* Translated(const char* text);

    // The panel that edits a layer's name and opacity: five controls, height 54.
    static ZKGUIDesc* BuildInspectorGUIDesc();

    // Opacity 1; 0.
    int zkmInitWithArgs(const ZKArgs& args);
    // The opacity as stored, not limited, then 12 reserved bytes skipped; the first failure.
    int zkmInitFromFile(const ZKFile& file, unsigned int mode);
    // The opacity as a 32-bit float, then 12 zero bytes; the first failure.
    int zkmWriteToFile(ZKFile& file) const;
    void zkmDelete();
    // A number under "Opacity" becomes the opacity, limited; 0.
    int zkmSetObjectProperties(const ZKDictionary& dictionary);
    // Sets "Opacity"; the dictionary's status.
    int zkmGetObjectProperties(ZKDictionary* dictionary) const;
    // Open: titles the panel by the layer's kind, hides the opacity of a group, shows the name
    // and the opacity in percent. Change of the name or of either opacity control: applies it
    // and names the change. Always 0.
    int zkmInspector(ZKGUIDesc& description, ZKGUIEvent& event);

protected:
    ZKObjectLayer() = default;

private:
    double fOpacity = 1.0;
};

// The entry procedure of "_layer".
int pluginMain_ZKObjectLayer(void* record);
