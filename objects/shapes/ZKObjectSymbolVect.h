#pragma once

#include "graphics/drawing/ZGBrush.h"
#include "graphics/drawing/ZGPen.h"
#include "objects/shapes/ZKObjectSymbol.h"

class ZKArgs;
class ZKDictionary;
class ZKFile;
class ZKGUIDesc;
struct ZKGUIEvent;

// The abstract class of the symbols drawn with a pen and a brush of their own ("_syVect"), the
// base of the plug-in symbol classes that draw vector content. It keeps the brush and the pen,
// stores them in records and dictionaries and edits them in two inspector panels, "Pen" (ID 1:
// the pen's settings and the pen's own brush) and "Brush" (ID 2: the fill). It draws nothing: a
// subclass gives the draw slot (11), whose event recommends this symbol's brush and pen (or the
// quick or editing ones).
class ZKObjectSymbolVect : public ZKObjectSymbol {
    ZK_DECLARE_CLASS(ZKObjectSymbolVect, "_syVect")

public:
    // The inspector panels, in the order the class adds them.
    static constexpr unsigned int kInspectorPen = 1;
    static constexpr unsigned int kInspectorBrush = 2;
    // The byte size of this class's level of the object record.
    static constexpr unsigned int kRecordLevelSize = 136;

    const ZGBrush& GetBrush() const { return fBrush; }
    const ZGPen& GetPen() const { return fPen; }
    void SetBrush(const ZGBrush& brush) { fBrush = brush; }
    void SetPen(const ZGPen& pen) { fPen = pen; }

    // Brush := kZGBrushDefault, pen := kZGPenDefault; reads no argument. 0.
    int zkmInitWithArgs(const ZKArgs& args);
    // The level: the brush record (40 bytes), the pen record (80 bytes, its brush included) and
    // 16 reserved bytes, in the file's byte order. Stops at the first failing status and returns
    // it; 0 on success.
    int zkmInitFromFile(const ZKFile& file, unsigned int mode);
    int zkmWriteToFile(ZKFile& file) const;
    void zkmDelete();
    // "Brush" and "Pen" through the brush's and the pen's own readers: an absent or empty value
    // leaves them as they are. 0.
    int zkmSetObjectProperties(const ZKDictionary& dictionary);
    // Writes "Brush" and "Pen": the first failing status, or 0.
    int zkmGetObjectProperties(ZKDictionary* dictionary) const;

    // The panel of the kind: kInspectorPen the pen panel, any other kind the brush panel. The
    // caller owns it.
    static ZKGUIDesc* BuildInspectorGUIDesc(unsigned int kind);
    // Shows the brush controls that the style uses (second colour, pattern, blend, gradient angle,
    // gradient centre) and hides the others; styles above 4 count as 4.
    static void LowComputeStateOfBrushPanel(ZKGUIDesc& desc, ZGBrushStyle style);
    // Open (signal 1) fills the panel from this symbol; change (signal 3) applies the control
    // through the clamping setters of the pen and the brush, shows the stored value and names
    // the change. The pen panel edits the pen and its brush, the brush panel the fill; a panel of
    // another ID edits nothing. 0.
    int zkmInspector(ZKGUIDesc& desc, ZKGUIEvent& event);

protected:
    ZKObjectSymbolVect() = default;

private:
    ZGBrush fBrush;
    ZGPen fPen;
};

// The entry procedure of "_syVect".
int pluginMain_ZKObjectSymbolVect(void* record);
