#pragma once

#include <cstdint>
#include <memory>

#include "graphics/paths/ZGPath.h"
#include "kernel/text/ZKString.h"
#include "objects/shapes/ZKObjectSymbolVect.h"

class ZGContext;
class ZKArgs;
class ZKDictionary;
class ZKFile;
class ZKGUIDesc;
struct ZKDrawEvent;
struct ZKGUIEvent;

// A few bars of music typed as a short note text ("stdNote", under the vector symbols): the text,
// a clef, a key signature and, with the Measure option, a time signature are engraved into one
// path, which is filled in the symbol's brush inside its rectangle, centred with its aspect kept
// or stretched. The path is cached from the first draw until a change may alter it.
//
// Its level of the object record: the description (kernel string form), the flags (u32: bit 1
// proportional), the font size (f32), options, clef, signature, meter 1 and meter 2 (u32 each),
// 20 zero bytes. Documents of version 2.0.0 hold the description, the clef counted without
// "None", signature, options, meter 1 and meter 2, and 12 zero bytes; records are always written
// in the current form. Every number is brought into its range as it is read, from records,
// dictionaries and the panel alike, so that what is drawn, written and copied agrees.
class CStdNote : public ZKObjectSymbolVect {
    ZK_DECLARE_CONCRETE_CLASS(CStdNote, "stdNote")

public:
    static constexpr double kFontSizeMin = 4.0;
    static constexpr double kFontSizeMax = 200.0;
    static constexpr double kFontSizeDefault = 36.0;
    // The largest index of each table: clef, signature, meter numerator and denominator.
    static constexpr uint32_t kClefMax = 5;
    static constexpr uint32_t kSignatureMax = 14;
    static constexpr uint32_t kMeter1Max = 15;
    static constexpr uint32_t kMeter2Max = 8;
    static constexpr uint32_t kClefDefault = 1;
    static constexpr uint32_t kMeter1Default = 3;
    static constexpr uint32_t kMeter2Default = 2;
    // Option bit: show the time signature.
    static constexpr uint32_t kOptionMeasure = 0x1;
    static constexpr uint32_t kFlagProportional = 0x2;
    // The document version whose records hold the older level.
    static constexpr unsigned int kDocumentVersionOldRecord = 0x00020000;
    // The panel heights.
    static constexpr int kMainPanelHeight = 288;
    static constexpr int kHelpPanelHeight = 162;

    // The inspector's controls.
    enum : unsigned int {
        kCtrlAspect = 1,
        kCtrlFontSizeNumber = 2,
        kCtrlFontSizeSlider = 3,
        kCtrlClef = 4,
        kCtrlSignature = 5,
        kCtrlMeasure = 6,
        kCtrlMeter1 = 7,
        kCtrlMeter2 = 8,
        kCtrlDescription = 9,
    };

    const ZKString& GetDescription() const { return fDescription; }
    bool IsProportional() const { return fProportional; }
    double GetFontSize() const { return fFontSize; }
    uint32_t GetOptions() const { return fOptions; }
    uint32_t GetClef() const { return fClef; }
    uint32_t GetSignature() const { return fSignature; }
    uint32_t GetMeter1() const { return fMeter1; }
    uint32_t GetMeter2() const { return fMeter2; }
    // The engraved music kept since the last draw, or null.
    const ZGPath* GetCachedPath() const { return fPath.get(); }

    // Nothing unless "-default": then a new note's values, filled in its pen's colour without an
    // outline.
    int zkmInitWithArgs(const ZKArgs& args);
    // Reading into an existing note (undo re-reads objects in place) drops its cached music.
    int zkmInitFromFile(const ZKFile& file, unsigned int mode);
    int zkmWriteToFile(ZKFile& file) const;
    void zkmDelete();
    // "Description", "Proportional", "FontSize", "Options", "Clef", "Signature", "Meter1",
    // "Meter2"; a missing key leaves its field. The cached music is dropped when any was read.
    int zkmSetObjectProperties(const ZKDictionary& dictionary);
    int zkmGetObjectProperties(ZKDictionary* dictionary) const;
    // −1, nothing drawn, when the music cannot be engraved; the next draw tries again.
    int zkmDraw(const ZGContext& ctx, const ZKDrawEvent& event) const;
    int zkmInspector(ZKGUIDesc& desc, ZKGUIEvent& event);

    // Kind 1 the main panel, any other the help panel. The caller owns it.
    static ZKGUIDesc* BuildInspectorGUIDesc(unsigned int kind);
    static ZKGUIDesc* BuildInspectorGUIDescForHelp();

    // The class's entry procedure: what the bundle's exported entry calls, and what a program
    // that links the class itself registers.
    static int pluginMain(void* record);

private:
    void SetFontSize(double size);
    void DropPath() { fPath.reset(); }

    ZKString fDescription;
    bool fProportional = false;
    double fFontSize = 0.0;
    uint32_t fOptions = 0;
    uint32_t fClef = 0;
    uint32_t fSignature = 0;
    uint32_t fMeter1 = 0;
    uint32_t fMeter2 = 0;
    mutable std::unique_ptr<ZGPath> fPath;
};
