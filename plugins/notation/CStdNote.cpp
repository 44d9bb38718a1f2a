/*
 * Implements a music note object that holds GUIDO text with its engraving settings and draws it as
 * filled outlines. The settings arrive from defaults, a file record, a property dictionary or the
 * inspector panel, and the routes that take outside values bring the font size and the table
 * indices into range before storing them. zkmDraw has CGuidoPathBuilder engrave the music when no
 * path is held, then keeps the result in fPath for later draws. Code that changes a setting used
 * in engraving must therefore call DropPath, or the old music stays on screen.
 */
#include "plugins/notation/CStdNote.h"

#include <algorithm>
#include <cmath>

#include "graphics/drawing/ZGContext.h"
#include "graphics/geometry/ZGGeometry.h"
#include "graphics/low/ZGBrushFillMode.h"
#include "kernel/containers/ZKArgs.h"
#include "kernel/files/ZKFile.h"
#include "kernel/files/ZKFileTyped.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValueHelpers.h"
#include "objects/draw/ZKDrawEvent.h"
#include "objects/plugin/WKServices.h"
#include "objects/plugin/ZKClassEntry.h"
#include "objects/plugin/ZKGUIConstants.h"
#include "objects/plugin/ZKGUIDesc.h"
#include "objects/plugin/ZKGUIEvent.h"
#include "plugins/notation/CGuidoPathBuilder.h"
#include "plugins/notation/engraver/GuidoEngine.h"
#include "plugins/shapes/StdShapeSupport.h"

namespace {

constexpr const char* kDomain = "StdNote";
// Both property methods use these keys, so a renamed key would no longer match dictionaries
// written before.
constexpr const char* kKey_Description = "Description";
constexpr const char* kKey_Proportional = "Proportional";
constexpr const char* kKey_FontSize = "FontSize";
constexpr const char* kKey_Options = "Options";
constexpr const char* kKey_Clef = "Clef";
constexpr const char* kKey_Signature = "Signature";
constexpr const char* kKey_Meter1 = "Meter1";
constexpr const char* kKey_Meter2 = "Meter2";
// Room at the end of the record, skipped on reading. It must stay a multiple of 4, because
// zkmWriteToFile fills it with whole 32-bit words.
constexpr unsigned int kReservedBytes = 20;
constexpr unsigned int kOldReservedBytes = 12;
// The older record counts its clefs from the treble one: Double Treble is the last.
constexpr uint32_t kOldClefMax = 4;
// Centred both ways with the aspect kept, or stretched both ways.
constexpr ZGPlacement kPlacementProportional = kZGPlacementHCenter | kZGPlacementVCenter;
constexpr ZGPlacement kPlacementStretched = 0x44;
constexpr unsigned int kPenJoinRound = 2;

const ZKValueEnums kEnums_Options[] = {{CStdNote::kOptionMeasure, "Measure"}, {0, ""}};
// The dictionary form stores these words, while files and menus use the numbers. Each number is
// also an index into the builder's tables and a position in the matching menu, so a reordered
// entry has to move in all of them.
const ZKValueEnums kEnums_Clef[] = {{0, "None"},  {1, "Treble"},        {2, "Bass"}, {3, "Alto"},
                                    {4, "Tenor"}, {5, "Double Treble"}, {0, ""}};
// Values 1 to 7 are flats and 8 to 14 are sharps, the order the builder's signature table expects.
const ZKValueEnums kEnums_Signat[] = {
    {0, "0"},  {1, "1b"}, {2, "2b"},  {3, "3b"},  {4, "4b"},  {5, "5b"},  {6, "6b"},  {7, "7b"},
    {8, "1#"}, {9, "2#"}, {10, "3#"}, {11, "4#"}, {12, "5#"}, {13, "6#"}, {14, "7#"}, {0, ""}};
const ZKValueEnums kEnums_Meter1[] = {{0, "1"},   {1, "2"},   {2, "3"},   {3, "4"},   {4, "5"},
                                      {5, "6"},   {6, "7"},   {7, "8"},   {8, "9"},   {9, "10"},
                                      {10, "11"}, {11, "12"}, {12, "13"}, {13, "14"}, {14, "15"},
                                      {15, "16"}, {0, ""}};
// The number is a position, not the beat unit itself: 2 means "4" and 4 means "8".
const ZKValueEnums kEnums_Meter2[] = {{0, "1"},  {1, "2"},  {2, "4"},  {3, "6"},  {4, "8"},
                                      {5, "10"}, {6, "12"}, {7, "14"}, {8, "16"}, {0, ""}};

// The lines of the help panel, with their tops.
struct HelpLine {
    int y;
    const char* text;
};
// An example sits 16 below its rule, the height of one text line, and the next rule 24 below the
// example. The words are also what WKLocaleGetString is asked for, so changing one here affects
// its translation.
constexpr HelpLine kHelpLines[] = {
    {7, "- Octave: note and +/- value."},
    {23, "   ex: la+1 is la 440 Hz."},
    {47, "- Duration: note and value."},
    {63, "   ex: la/4 is quarter note."},
    {87, "- Chord: { , }"},
    {103, "   ex: { do, mi, la }"},
    {127, "- System: { [ ] , [ ] }"},
    {143, "   ex: { [do re], [sol si] }"},
};

ZKClass* sClass = nullptr;

// Ties the host's slots to the methods that answer them; a further zkm method needs its own line
// here to be reached through a slot.
void DeclareSlots(ZKClass* cls) {
    ZKDeclareSlot<kZKSlotInitWithArgs>(cls, &CStdNote::zkmInitWithArgs);
    ZKDeclareSlot<kZKSlotInitFromFile>(cls, &CStdNote::zkmInitFromFile);
    ZKDeclareSlot<kZKSlotWriteToFile>(cls, &CStdNote::zkmWriteToFile);
    ZKDeclareSlot<kZKSlotDelete>(cls, &CStdNote::zkmDelete);
    ZKDeclareSlot<kZKSlotSetObjectProperties>(cls, &CStdNote::zkmSetObjectProperties);
    ZKDeclareSlot<kZKSlotGetObjectProperties>(cls, &CStdNote::zkmGetObjectProperties);
    ZKDeclareSlot<kZKSlotDraw>(cls, &CStdNote::zkmDraw);
    ZKDeclareSlot<kZKSlotInspector>(cls, &CStdNote::zkmInspector);
}

// False as soon as one edge is infinite or NaN, which lets zkmDraw stop before such a value enters
// the placement.
bool IsFinite(const ZGRect& r) {
    return std::isfinite(r.x0) && std::isfinite(r.y0) && std::isfinite(r.x1) && std::isfinite(r.y1);
}

bool IsFinite(const ZGAffineTransform& t) {
    return std::isfinite(t.a) && std::isfinite(t.b) && std::isfinite(t.c) && std::isfinite(t.d) &&
           std::isfinite(t.tx) && std::isfinite(t.ty);
}

ZKGUIDesc* BuildMainPanel() {
    WKLocaleSetDomain(kDomain);
    auto* desc = new ZKGUIDesc("-multisel:1");
    // Labels all carry id 0, since zkmInspector never has to read, set or enable them.
    const auto label = [desc](int y, const char* title) {
        desc->NewController("-id:%d -type:StaticText  -pos:(010;%d) -dim:(068;016) -title:\"%s\"",
                            0, y, WKLocaleGetString(title));
    };
    label(7, "Aspect");
    desc->NewController("-id:%d -type:PopupMenu   -pos:(082;%d) -dim:(144;017)",
                        CStdNote::kCtrlAspect, 5);
    label(33, "Font Size");
    // The number field and the slider show the same value, and zkmInspector rewrites both after
    // either one changes. The slider's own range is 4 to 200, but the limits that bind the stored
    // size are those in SetFontSize.
    desc->NewController("-id:%d -type:EditNum     -pos:(082;%d) -dim:(048;022) -prec:0",
                        CStdNote::kCtrlFontSizeNumber, 28);
    desc->NewController("-id:%d -type:Slider      -pos:(130;%d) -dim:(098;020) -range:(4;200)",
                        CStdNote::kCtrlFontSizeSlider, 28);
    label(59, "Clef");
    desc->NewController("-id:%d -type:PopupMenu   -pos:(082;%d) -dim:(144;017)",
                        CStdNote::kCtrlClef, 57);
    label(85, "Signature");
    desc->NewController("-id:%d -type:PopupMenu   -pos:(082;%d) -dim:(144;017)",
                        CStdNote::kCtrlSignature, 83);
    label(111, "Measure");
    desc->NewController("-id:%d -type:CheckBox    -pos:(086;%d) -dim:(016;016)",
                        CStdNote::kCtrlMeasure, 112);
    desc->NewController("-id:%d -type:PopupMenu   -pos:(108;%d) -dim:(056;017)",
                        CStdNote::kCtrlMeter1, 109);
    desc->NewController("-id:%d -type:PopupMenu   -pos:(170;%d) -dim:(056;017)",
                        CStdNote::kCtrlMeter2, 109);
    label(137, "Description");
    // The field takes as much music as the engraver reads.
    desc->NewController("-id:%d -type:EditText    -pos:(010;%d) -dim:(220;128) -maxlen:%u",
                        CStdNote::kCtrlDescription, 158,
                        static_cast<unsigned int>(kGuidoMaxTextBytes));
    desc->SetFlag(CStdNote::kCtrlDescription, kZKGUICtrlMultiLine, true);
    // The description field ends at 158 + 128 = 286, so the panel height has to be changed along
    // with it if the field moves or grows.
    desc->SetPanelSize(0, CStdNote::kMainPanelHeight);
    // The position is the meaning: item 0 stretches the music and item 1 keeps its proportions, as
    // zkmInspector reads it.
    desc->SetMenuItemList(CStdNote::kCtrlAspect,
                          ZKString(WKLocaleGetString("Scaled, Proportional")));
    // The chosen position goes straight into fClef, so a translated list must keep the same number
    // of items in the same order. The signature list below follows the same rule.
    desc->SetMenuItemList(
        CStdNote::kCtrlClef,
        ZKString(WKLocaleGetString("None, Treble, Bass, Alto, Tenor, Double Treble")));
    desc->SetMenuItemList(
        CStdNote::kCtrlSignature,
        ZKString(WKLocaleGetString("None, 1 b, 2 b, 3 b, 4 b, 5 b, 6 b, 7 b, 1 #, "
                                   "2 #, 3 #, 4 #, 5 #, 6 #, 7 #")));
    desc->SetMenuItemList(CStdNote::kCtrlMeter1,
                          ZKString("1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16"));
    // Has to list the same values as kEnums_Meter2: the fifth item, "8", is index 4 in both.
    desc->SetMenuItemList(CStdNote::kCtrlMeter2, ZKString("1, 2, 4, 6, 8, 10, 12, 14, 16"));
    return desc;
}

}  // namespace

// Registers the class first and starts the engraver only if that worked; a registration error goes
// back to the host unchanged.
int CStdNote::pluginMain(void* record) {
    const int err = ZKClassEntry<CStdNote, ZKObjectSymbolVect>(
        record, &sClass, {"CStdNote", kDomain, "Note"}, &DeclareSlots);
    if (err != 0) return err;
    // Without the music font the class still registers: every note then shows its error mark.
    CGuidoPathBuilder::Initialize();
    return 0;
}

// The file, dictionary and inspector routes all set the size through here, which holds them to one
// range and one default.
void CStdNote::SetFontSize(double size) {
    fFontSize = StdShapeClamp(size, kFontSizeMin, kFontSizeMax, kFontSizeDefault);
}

// Acts only on "-default"; with other arguments it returns 0 and leaves the fields as they are.
// The settings are reset first, and the style comes last because it has to be read from the object
// and written back.
int CStdNote::zkmInitWithArgs(const ZKArgs& args) {
    if (!args.IsParam("-default")) return 0;
    fDescription = ZKString();
    fProportional = true;
    fFontSize = kFontSizeDefault;
    fOptions = 0;
    fClef = kClefDefault;
    fSignature = 0;
    fMeter1 = kMeter1Default;
    fMeter2 = kMeter2Default;
    DropPath();

    // A new note is filled in its pen's colour and has no outline.
    ZKDictionary own;
    if (int err = kalcGetObjectProperties(&own)) return err;
    ZGBrush brush;
    ZGPen pen;
    brush.ReadFromValue(own.GetValue("Brush"), true);
    pen.ReadFromValue(own.GetValue("Pen"), true);
    // The colour is taken from the pen before the next line turns the pen off.
    brush.SetStyleSolid(pen.GetBrush().GetColor());
    pen.SetStyleNone();
    // Just the brush and pen go back, so the other properties read into the dictionary above are
    // not set a second time.
    ZKDictionary styles;
    ZKValue brushValue;
    brush.WriteToValue(&brushValue);
    ZKValue penValue;
    pen.WriteToValue(&penValue);
    styles.SetValue("Brush", std::move(brushValue));
    styles.SetValue("Pen", std::move(penValue));
    return kalcSetObjectProperties(styles);
}

// Reads one of two layouts, chosen by the document version. The order of the reads is the format
// itself, and for the newer layout it must match zkmWriteToFile word for word. A failed read
// returns its error at once and leaves the fields read before it changed.
int CStdNote::zkmInitFromFile(const ZKFile& file, unsigned int) {
    // Whatever is read, the music drawn so far may no longer be this note's.
    DropPath();
    if (file.GetDocumentVersion() == kDocumentVersionOldRecord) {
        // The clef goes through a local because its numbering differs: a stored 0 becomes 1,
        // treble, a stored 4 becomes 5, Double Treble, and a stored 7 is cut to 4 first and also
        // becomes 5.
        uint32_t clef = 0;
        if (int err = ZKFileReadZKString(file, &fDescription)) return err;
        if (int err = ZKFileReadUInt32(file, &clef)) return err;
        // Counted from the treble clef; clamped first, so that no stored value wraps round.
        fClef = std::min(clef, kOldClefMax) + 1;
        if (int err = ZKFileReadUInt32(file, &fSignature)) return err;
        fSignature = std::min(fSignature, kSignatureMax);
        if (int err = ZKFileReadUInt32(file, &fOptions)) return err;
        if (int err = ZKFileReadUInt32(file, &fMeter1)) return err;
        fMeter1 = std::min(fMeter1, kMeter1Max);
        if (int err = ZKFileReadUInt32(file, &fMeter2)) return err;
        fMeter2 = std::min(fMeter2, kMeter2Max);
        // The older record holds neither an aspect nor a size, so such notes are stretched to
        // their rectangle and engraved at the default size.
        fProportional = false;
        fFontSize = kFontSizeDefault;
        // Moves past the reserved bytes so that the file stands at the end of this record for
        // whatever is read next.
        return ZKFileSkipBytes(file, kOldReservedBytes);
    }
    uint32_t flags = 0;
    double size = 0.0;
    if (int err = ZKFileReadZKString(file, &fDescription)) return err;
    if (int err = ZKFileReadUInt32(file, &flags)) return err;
    fProportional = (flags & kFlagProportional) != 0;
    if (int err = ZKFileReadFloat32(file, &size)) return err;
    // A size of 0 or NaN would make the music vanish; the indices are clamped here rather than
    // only where the music is built, since the dictionary form has no word beyond its table.
    SetFontSize(size);
    // Taken whole, unlike the indices below: it is a set of bits, not a position in a table, and
    // the builder tests a single bit of it.
    if (int err = ZKFileReadUInt32(file, &fOptions)) return err;
    if (int err = ZKFileReadUInt32(file, &fClef)) return err;
    fClef = std::min(fClef, kClefMax);
    if (int err = ZKFileReadUInt32(file, &fSignature)) return err;
    fSignature = std::min(fSignature, kSignatureMax);
    if (int err = ZKFileReadUInt32(file, &fMeter1)) return err;
    fMeter1 = std::min(fMeter1, kMeter1Max);
    if (int err = ZKFileReadUInt32(file, &fMeter2)) return err;
    fMeter2 = std::min(fMeter2, kMeter2Max);
    return ZKFileSkipBytes(file, kReservedBytes);
}

// Always writes the newer layout. After the description come 48 bytes: flags and size at 4 each,
// five settings at 20 together, and 20 reserved.
int CStdNote::zkmWriteToFile(ZKFile& file) const {
    if (int err = ZKFileWriteZKString(file, fDescription)) return err;
    if (int err = ZKFileWriteUInt32(file, fProportional ? kFlagProportional : 0)) return err;
    if (int err = ZKFileWriteFloat32(file, fFontSize)) return err;
    // The order of this list is the order in which zkmInitFromFile reads the words back.
    for (uint32_t value : {fOptions, fClef, fSignature, fMeter1, fMeter2}) {
        if (int err = ZKFileWriteUInt32(file, value)) return err;
    }
    // 20 / 4 gives five zero words, exactly what the reader skips.
    for (unsigned int i = 0; i < kReservedBytes / 4; ++i) {
        if (int err = ZKFileWriteUInt32(file, 0)) return err;
    }
    return 0;
}

void CStdNote::zkmDelete() {
    DropPath();
}

// Takes a partial update: a field changes only when its value could be read, so a dictionary may
// hold any few of the keys. Values that cannot be read are passed over, and the result is 0 either
// way.
int CStdNote::zkmSetObjectProperties(const ZKDictionary& dictionary) {
    bool read = false;
    ZKString text;
    bool flag = false;
    double number = 0.0;
    uint32_t index = 0;
    if (ZKValueGetasZKString(dictionary.GetValue(kKey_Description), &text)) {
        fDescription = text;
        read = true;
    }
    if (ZKValueGetasBool(dictionary.GetValue(kKey_Proportional), &flag, true)) {
        fProportional = flag;
        read = true;
    }
    if (ZKValueGetasFloat64(dictionary.GetValue(kKey_FontSize), &number, true)) {
        SetFontSize(number);
        read = true;
    }
    if (ZKValueGetasFlags(dictionary.GetValue(kKey_Options), &index, kEnums_Options)) {
        fOptions = index;
        read = true;
    }
    // One row for each setting that is a table position, so the loop below treats all four alike.
    // The field pointers lead into this very object, which is why the rows are built anew on each
    // call.
    struct Indexed {
        const char* key;
        const ZKValueEnums* table;
        uint32_t max;
        uint32_t* field;
    };
    const Indexed indexed[] = {{kKey_Clef, kEnums_Clef, kClefMax, &fClef},
                               {kKey_Signature, kEnums_Signat, kSignatureMax, &fSignature},
                               {kKey_Meter1, kEnums_Meter1, kMeter1Max, &fMeter1},
                               {kKey_Meter2, kEnums_Meter2, kMeter2Max, &fMeter2}};
    for (const Indexed& entry : indexed) {
        if (ZKValueGetasEnum(dictionary.GetValue(entry.key), &index, entry.table)) {
            *entry.field = std::min(index, entry.max);
            read = true;
        }
    }
    // A dictionary with none of these keys, say one with just a Brush, keeps the engraved path and
    // spares a rebuild. A key that was read drops the path even if its value is the same as
    // before.
    if (read) DropPath();
    return 0;
}

// Writes the settings under the keys that zkmSetObjectProperties reads, with the indices as words
// from the enum tables. It stops at the first error, and the keys set before it stay in the
// dictionary.
int CStdNote::zkmGetObjectProperties(ZKDictionary* dictionary) const {
    if (int err = dictionary->SetValue(kKey_Description, ZKValueSetasZKString(fDescription))) {
        return err;
    }
    if (int err = dictionary->SetValue(kKey_Proportional, ZKValueSetasBool(fProportional))) {
        return err;
    }
    if (int err = dictionary->SetValue(kKey_FontSize, ZKValueSetasFloat64(fFontSize))) return err;
    if (int err = dictionary->SetValue(kKey_Options, ZKValueSetasFlags(fOptions, kEnums_Options))) {
        return err;
    }
    if (int err = dictionary->SetValue(kKey_Clef, ZKValueSetasEnum(fClef, kEnums_Clef))) return err;
    if (int err =
            dictionary->SetValue(kKey_Signature, ZKValueSetasEnum(fSignature, kEnums_Signat))) {
        return err;
    }
    if (int err = dictionary->SetValue(kKey_Meter1, ZKValueSetasEnum(fMeter1, kEnums_Meter1))) {
        return err;
    }
    return dictionary->SetValue(kKey_Meter2, ZKValueSetasEnum(fMeter2, kEnums_Meter2));
}

// Returns 0 when the note was drawn or there is nothing to show, and -1 when its music cannot be
// engraved or has no usable bounds. The method is const, yet it fills fPath, which holds derived
// outlines and not a setting.
int CStdNote::zkmDraw(const ZGContext& ctx, const ZKDrawEvent& event) const {
    // The pen and brush changes below go into this copy, so the caller's context stays as it was.
    ZGContext body(ctx);
    event.SetupContextWithRecommendedBrushAndPen(&body);
    // Tested before the path is built, so a note that would not be seen costs no engraving.
    if (body.alpha < kZGContextMinAlpha || (!body.brush.Appears() && !body.pen.Appears())) {
        return 0;
    }
    // A failed build leaves fPath null, so the next draw tries again and does not remember the
    // failure.
    if (fPath == nullptr) {
        fPath.reset(CGuidoPathBuilder::Build(fDescription, fFontSize, fOptions, fClef, fSignature,
                                             fMeter1, fMeter2));
        if (fPath == nullptr) return -1;
    }
    const ZGRect box = fPath->GetBoundingBox();
    if (!IsFinite(box)) return -1;
    // The rotation is worked out about event.rect, which is where the placement puts the music, so
    // the placement has to be applied before it.
    const ZGAffineTransform transform = ZGAffineTransformConcat(
        ZGGeometry::GetPlacementAFT(box, event.rect,
                                    fProportional ? kPlacementProportional : kPlacementStretched),
        StdShapeRotationAbout(event.rect, event.angle));
    // Unlike bad bounds above, a placement that is not finite is no error: the note is just left
    // undrawn.
    if (!IsFinite(transform)) return 0;
    // Round joins keep a visible pen from throwing long spikes at the sharp corners of the
    // outlines.
    body.pen.SetLineJoin(kPenJoinRound);
    // Bars, symbols and text lie in one path and may overlap; an even-odd fill would open holes
    // where they cross.
    body.brush.SetFillMode(kZGBrushFillModeWinding);
    body.DrawPath(*fPath, transform);
    return 0;
}

// On opening, copies the settings into the controls; on a change, reads back the control that
// changed and names the action. Other signals do nothing.
int CStdNote::zkmInspector(ZKGUIDesc& desc, ZKGUIEvent& event) {
    WKLocaleSetDomain(kDomain);
    // The meter menus stay in place when the measure is off and are merely disabled.
    const auto showMeters = [&desc](bool on) {
        desc.SetEnable(kCtrlMeter1, on);
        desc.SetEnable(kCtrlMeter2, on);
    };
    const bool measure = (fOptions & kOptionMeasure) != 0;
    if (event.signal == kZKGUISignalOpen) {
        desc.SetMenuIndex(kCtrlAspect, fProportional ? 1 : 0);
        desc.SetValueAsFloat64(kCtrlFontSizeNumber, fFontSize);
        desc.SetValueAsFloat64(kCtrlFontSizeSlider, fFontSize);
        desc.SetMenuIndex(kCtrlClef, fClef);
        desc.SetMenuIndex(kCtrlSignature, fSignature);
        desc.SetValueAsBool(kCtrlMeasure, measure);
        desc.SetMenuIndex(kCtrlMeter1, fMeter1);
        desc.SetMenuIndex(kCtrlMeter2, fMeter2);
        desc.SetValueAsString(kCtrlDescription, fDescription);
        showMeters(measure);
        return 0;
    }
    if (event.signal != kZKGUISignalChange) return 0;
    switch (event.controlID) {
        case kCtrlAspect:
            fProportional = desc.GetMenuIndex(kCtrlAspect) != 0;
            event.actionName = WKLocaleGetString("Change Note Aspect");
            break;
        case kCtrlFontSizeNumber:
        case kCtrlFontSizeSlider:
            // Either control may have sent the event, so the value comes from the sender. Writing
            // the stored size to both keeps them in step and shows the user the corrected number
            // when the input was out of range.
            SetFontSize(desc.GetValueAsFloat64(event.controlID));
            desc.SetValueAsFloat64(kCtrlFontSizeNumber, fFontSize);
            desc.SetValueAsFloat64(kCtrlFontSizeSlider, fFontSize);
            event.actionName = WKLocaleGetString("Change Note Font Size");
            break;
        case kCtrlClef:
            // Cut to the last clef, as the file and dictionary routes do, so that the stored index
            // has a word in its table.
            fClef = std::min(desc.GetMenuIndex(kCtrlClef), kClefMax);
            event.actionName = WKLocaleGetString("Change Note Clef");
            break;
        case kCtrlSignature:
            fSignature = std::min(desc.GetMenuIndex(kCtrlSignature), kSignatureMax);
            event.actionName = WKLocaleGetString("Change Note Signature");
            break;
        case kCtrlMeasure: {
            const bool on = desc.GetValueAsBool(kCtrlMeasure);
            // Touches the one bit and leaves the others. fMeter1 and fMeter2 keep their values, so
            // ticking the box again brings the same meter back.
            fOptions = on ? (fOptions | kOptionMeasure) : (fOptions & ~kOptionMeasure);
            showMeters(on);
            event.actionName = WKLocaleGetString("Change Note Measure");
            break;
        }
        case kCtrlMeter1:
            fMeter1 = std::min(desc.GetMenuIndex(kCtrlMeter1), kMeter1Max);
            event.actionName = WKLocaleGetString("Change Note Measure");
            break;
        case kCtrlMeter2:
            fMeter2 = std::min(desc.GetMenuIndex(kCtrlMeter2), kMeter2Max);
            event.actionName = WKLocaleGetString("Change Note Measure");
            break;
        case kCtrlDescription:
            fDescription = desc.GetValueAsString(kCtrlDescription);
            event.actionName = WKLocaleGetString("Change Note");
            break;
        default:
            break;
    }
    // The action name doubles as the sign that a setting changed: the default case leaves it empty
    // and the path is kept. A new case must set a name, or the old music goes on being drawn. This
    // counts on the event arriving with an empty name.
    if (!event.actionName.IsEmpty()) DropPath();
    return 0;
}

// Kind 1 is the settings panel, and any other number gives the help. The panel is newly allocated
// on each call and passes to the caller.
ZKGUIDesc* CStdNote::BuildInspectorGUIDesc(unsigned int kind) {
    return kind == 1 ? BuildMainPanel() : BuildInspectorGUIDescForHelp();
}

ZKGUIDesc* CStdNote::BuildInspectorGUIDescForHelp() {
    WKLocaleSetDomain(kDomain);
    auto* desc = new ZKGUIDesc("-title:\"%s\" -multisel:1", WKLocaleGetString("Help"));
    for (const HelpLine& line : kHelpLines) {
        desc->NewController("-id:%d -type:StaticText  -pos:(010;%d) -dim:(220;016) -title:\"%s\"",
                            0, line.y, WKLocaleGetString(line.text));
    }
    // The last help line ends at 143 + 16 = 159, so kHelpPanelHeight has to follow when lines are
    // added to kHelpLines.
    desc->SetPanelSize(0, kHelpPanelHeight);
    return desc;
}
