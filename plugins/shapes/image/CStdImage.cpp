/*
 * Shows a picture file inside a symbol's rectangle and carries its path and placement through
 * records, dictionaries, drawing and the inspector. Stored paths come in through TakePath, which
 * makes them absolute and reads the picture, and leave through StoredPath, which makes a relative
 * copy. The open panel also sets path and picture together, so fImage follows fPath at each
 * change. Drawing and the inspector then need only two tests, path empty and picture empty, to
 * tell a shown picture, an unreadable one and none chosen apart.
 */
#include "plugins/shapes/image/CStdImage.h"

#include <numbers>

#include "graphics/drawing/ZGContext.h"
#include "graphics/geometry/ZGGeometry.h"
#include "graphics/paths/ZGPath.h"
#include "graphics/text/ZGFont.h"
#include "kernel/containers/ZKArgs.h"
#include "kernel/files/ZKFile.h"
#include "kernel/files/ZKFileTyped.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValueHelpers.h"
#include "objects/draw/ZKDrawEvent.h"
#include "objects/plugin/WKServices.h"
#include "objects/plugin/ZKClassEntry.h"
#include "objects/plugin/ZKGUIConstants.h"
#include "objects/plugin/ZKGUICtrl.h"
#include "objects/plugin/ZKGUIDesc.h"
#include "objects/plugin/ZKGUIDialogs.h"
#include "objects/plugin/ZKGUIEvent.h"
#include "plugins/shapes/StdShapeSupport.h"

namespace {

constexpr const char* kDomain = "StdImage";
constexpr const char* kKey_Path = "Path";
constexpr const char* kKey_Placement = "Placement";
constexpr double kPlaceholderFontSize = 24.0;

// A red question mark, shown beside the file name when the picture cannot be read.
const char* kXPMIconError[] = {
    "12 12 2 1",    "o c none",     "B c #FFFF00000000", "oooooooooooo", "oooBBBBBBooo",
    "ooBBBBBBBBoo", "ooBBBooBBBoo", "oooooooBBBoo",      "oooooBBBBooo", "ooooBBBBoooo",
    "ooooBBBooooo", "oooooooooooo", "ooooBBBooooo",      "ooooBBBooooo", "oooooooooooo",
};

ZKClass* sClass = nullptr;

// Binds slot numbers to member functions; pluginMain hands this function to ZKClassEntry. A new
// zkm method needs a line here as well as its declaration, or its slot is not bound to it.
void DeclareSlots(ZKClass* cls) {
    ZKDeclareSlot<kZKSlotInitWithArgs>(cls, &CStdImage::zkmInitWithArgs);
    ZKDeclareSlot<kZKSlotInitFromFile>(cls, &CStdImage::zkmInitFromFile);
    ZKDeclareSlot<kZKSlotWriteToFile>(cls, &CStdImage::zkmWriteToFile);
    ZKDeclareSlot<kZKSlotDelete>(cls, &CStdImage::zkmDelete);
    ZKDeclareSlot<kZKSlotSetObjectProperties>(cls, &CStdImage::zkmSetObjectProperties);
    ZKDeclareSlot<kZKSlotGetObjectProperties>(cls, &CStdImage::zkmGetObjectProperties);
    ZKDeclareSlot<kZKSlotDraw>(cls, &CStdImage::zkmDraw);
    ZKDeclareSlot<kZKSlotGetNaturalBounds>(cls, &CStdImage::zkmGetNaturalBounds);
    ZKDeclareSlot<kZKSlotInspector>(cls, &CStdImage::zkmInspector);
}

// The pixel rectangle of a picture of width × height placed into rect, then through transform.
ZGAffineTransform PlacedPicture(uint32_t width, uint32_t height, const ZGRect& rect,
                                const ZGAffineTransform& transform, ZGPlacement placement) {
    // The picture's own pixel box is fitted to rect first and the caller's transform comes after,
    // so placement works on the unturned rectangle and a rotation turns the picture already
    // placed.
    const ZGRect pixels{0.0, 0.0, static_cast<double>(width), static_cast<double>(height)};
    return ZGAffineTransformConcat(ZGGeometry::GetPlacementAFT(pixels, rect, placement), transform);
}

// The placeholder word of a symbol without picture.
void DrawPlaceholder(const ZGContext& ctx, const ZGRect& rect, const ZGAffineTransform& transform,
                     bool hasPath) {
    // The domain is a setting shared by the text lookups that follow, and the other shapes set
    // theirs too, so each function here that looks up words sets it first.
    WKLocaleSetDomain(kDomain);
    const ZKString word(WKLocaleGetString(hasPath ? "image?" : "image"));
    ZGPath text;
    if (!text.AddText(word,
                      ZGFont(ZKString("Lucida Grande"), kPlaceholderFontSize, kZGFontStyleRegular),
                      ZGPoint{0.0, 0.0}, 0)) {
        return;
    }
    // The turn comes before the box is measured: the placement then centres the box of the slanted
    // word, not that of the level one.
    text.ApplyTransform(ZGAffineTransformMakeRotation(std::numbers::pi * 0.25));
    const ZGAffineTransform placed = ZGAffineTransformConcat(
        ZGGeometry::GetPlacementAFT(text.GetFlattenedBoundingBox(), rect,
                                    kZGPlacementHCenter | kZGPlacementVCenter),
        transform);
    // Works on a copy with its own alpha, pen and brush, so the caller's context stays as it was
    // and the word does not take on its translucency or colours.
    ZGContext fill(ctx);
    fill.alpha = 1.0;
    fill.pen = ZGPen();
    fill.brush = ZGBrush();
    fill.brush.SetStyleSolid(hasPath ? CStdImage::kColourUnreadable : CStdImage::kColourNoPicture);
    fill.DrawPath(text, placed);
}

}  // namespace

int CStdImage::pluginMain(void* record) {
    return ZKClassEntry<CStdImage, ZKObjectSymbol>(record, &sClass, {"CStdImage", kDomain, "Image"},
                                                   &DeclareSlots);
}

ZKFilePath CStdImage::WorkingFolder() const {
    // Only an object of a document has a working folder; asking without one is an error.
    if (Context() == nullptr) return ZKFilePath();
    return kallGetDocumentWorkingPath();
}

// The picture is read after the path is absolute, because a relative path means something only
// against the working folder: "pics/a.png" with the folder /work is read from /work/pics/a.png.
// The path is kept even when no picture comes of it; that pair, a path and an empty picture,
// brings up the word "image?" and the error icon.
void CStdImage::TakePath(const ZKFilePath& path) {
    fPath = path;
    fPath.MakeAbsolute(WorkingFolder());
    if (fPath.IsEmpty()) {
        fImage.Clear();
    } else {
        fImage.SetupFromFile(fPath);
    }
}

ZKFilePath CStdImage::StoredPath() const {
    ZKFilePath stored = fPath;
    stored.MakeRelative(WorkingFolder());
    return stored;
}

int CStdImage::zkmInitWithArgs(const ZKArgs& args) {
    // Without the flag the members keep what they had; on a fresh object that is placement 0, not
    // 0x11, until a record or dictionary fills it.
    if (!args.IsParam("-default")) return 0;
    fPath.Clear();
    fImage.Clear();
    fPlacement = kDefaultPlacement;
    return 0;
}

int CStdImage::zkmInitFromFile(const ZKFile& file, unsigned int) {
    ZKFilePath path;
    uint32_t placement = 0;
    // The reads go into locals, and the members change only after the last one has succeeded, so a
    // record that ends early leaves the object as it was.
    if (int err = ZKFileReadZKFilePath(file, &path)) return err;
    if (int err = ZKFileReadUInt32(file, &placement)) return err;
    if (int err = ZKFileSkipBytes(file, kReservedBytes)) return err;
    fPlacement = placement;
    TakePath(path);
    return 0;
}

int CStdImage::zkmWriteToFile(ZKFile& file) const {
    if (int err = ZKFileWriteZKFilePath(file, StoredPath())) return err;
    if (int err = ZKFileWriteUInt32(file, fPlacement)) return err;
    // 28 / 4 gives seven zero words, the same bytes that zkmInitFromFile skips. Both sides have to
    // agree, or whatever follows in the record is read from the wrong place.
    for (unsigned int i = 0; i < kReservedBytes / 4; ++i) {
        if (int err = ZKFileWriteUInt32(file, 0)) return err;
    }
    return 0;
}

int CStdImage::zkmSetObjectProperties(const ZKDictionary& dictionary) {
    ZGPlacement placement = 0;
    // The two keys are independent: a dictionary with only a placement leaves path and picture
    // alone and causes no file read.
    if (ZKValueGetasZGPlacement(dictionary.GetValue(kKey_Placement), &placement, false)) {
        fPlacement = placement;
    }
    ZKFilePath path;
    if (ZKValueGetasZKFilePath(dictionary.GetValue(kKey_Path), &path)) TakePath(path);
    return 0;
}

int CStdImage::zkmGetObjectProperties(ZKDictionary* dictionary) const {
    if (int err = dictionary->SetValue(kKey_Path, ZKValueSetasZKFilePath(StoredPath()))) {
        return err;
    }
    return dictionary->SetValue(kKey_Placement, ZKValueSetasZGPlacement(fPlacement));
}

int CStdImage::zkmDraw(const ZGContext& ctx, const ZKDrawEvent& event) const {
    DrawStdImage(ctx, event.rect, StdShapeRotationAbout(event.rect, event.angle), fImage,
                 !fPath.IsEmpty(), fPlacement);
    return 0;
}

void DrawStdImage(const ZGContext& ctx, const ZGRect& rect, const ZGAffineTransform& transform,
                  const ZGImage& image, bool hasPath, ZGPlacement placement) {
    if (image.IsEmpty()) {
        DrawPlaceholder(ctx, rect, transform, hasPath);
        return;
    }
    ctx.DrawImage(image, ZGPoint{0.0, 0.0},
                  PlacedPicture(image.GetWidth(), image.GetHeight(), rect, transform, placement),
                  kZGImageQualityHigh);
}

void DrawStdImage(const ZGContext& ctx, const ZGRect& rect, const ZGAffineTransform& transform,
                  const ZGScaledImage& image, bool hasPath, ZGPlacement placement) {
    if (image.IsEmpty()) {
        DrawPlaceholder(ctx, rect, transform, hasPath);
        return;
    }
    // Placed by its size alone: a picture let go is read again only when no copy serves.
    image.Draw(ctx, ZGPoint{0.0, 0.0},
               PlacedPicture(image.GetWidth(), image.GetHeight(), rect, transform, placement),
               kZGImageQualityHigh);
}

void CStdImage::RefreshImageName(ZKGUIDesc& desc) const {
    WKLocaleSetDomain(kDomain);
    if (fPath.IsEmpty()) {
        desc.SetValueAsString(kCtrlFileName, ZKString(WKLocaleGetString("<No Image Selected>")));
        desc.SetVisible(kCtrlErrorIcon, false);
    } else {
        desc.SetValueAsString(kCtrlFileName, fPath.FileName());
        desc.SetVisible(kCtrlErrorIcon, fImage.IsEmpty());
    }
}

bool CStdImage::DoDialogOpenImage() {
    WKLocaleSetDomain(kDomain);
    // The panel works on a copy of the path, so cancelling leaves the member untouched. After a
    // choice the picture is set up again even when the same file was picked.
    ZKFilePath chosen = fPath;
    if (ZKGUIDialogOpenFile(chosen, ZKString(kImageAuthTypes),
                            ZKString(WKLocaleGetString("Select Image..."))) == 0) {
        return false;
    }
    fPath = chosen;
    fImage.SetupFromFile(fPath);
    return true;
}

int CStdImage::zkmInspector(ZKGUIDesc& desc, ZKGUIEvent& event) {
    WKLocaleSetDomain(kDomain);
    if (event.signal == kZKGUISignalOpen) {
        RefreshImageName(desc);
        desc.SetValueAsUInt(kCtrlPlacement, fPlacement);
    } else if (event.signal == kZKGUISignalChange && event.controlID == kCtrlSelect) {
        if (DoDialogOpenImage()) {
            RefreshImageName(desc);
            event.actionName = WKLocaleGetString("Change Image");
        }
    } else if (event.signal == kZKGUISignalChange && event.controlID == kCtrlPlacement) {
        fPlacement = desc.GetValueAsUInt(kCtrlPlacement);
        event.actionName = WKLocaleGetString("Change Image Place");
    }
    return 0;
}

ZKGUIDesc* CStdImage::BuildInspectorGUIDesc() {
    WKLocaleSetDomain(kDomain);
    // The description is allocated here and not kept, so it passes to the caller. Controls with id
    // 0 are labels and a frame that zkmInspector does not address.
    auto* desc = new ZKGUIDesc();
    desc->NewController("-id:%d -type:StaticText  -pos:(010;%d) -dim:(042;016) -title:\"%s\"", 0, 7,
                        WKLocaleGetString("File"));
    ZKGUICtrl* name = desc->NewController("-id:%d -type:EditText    -pos:(056;%d) -dim:(178;022)",
                                          kCtrlFileName, 2);
    if (name != nullptr) name->SetFlag(kZKGUICtrlReadOnly, true);
    ZKGUICtrl* icon = desc->NewController("-id:%d -type:StaticIcon  -pos:(082;%d) -dim:(016;016)",
                                          kCtrlErrorIcon, 35);
    if (icon != nullptr) icon->SetXPMIcon(kXPMIconError);
    desc->NewController("-id:%d -type:Button      -pos:(106;%d) -dim:(120;020) -title:\"%s\"",
                        kCtrlSelect, 34, WKLocaleGetString("Select Image..."));
    desc->NewController("-id:%d -type:StaticBox   -pos:(068;%d) -dim:(108;108)", 0, 70);
    // The table spans 88 to 158 across and 90 to 160 down, inside the box's 68 to 176 and 70 to
    // 178, so the two have to be moved together.
    desc->NewController("-id:%d -type:PlaceTable  -pos:(088;%d) -dim:(070;070)", kCtrlPlacement,
                        90);
    desc->SetPanelSize(0, 182);
    return desc;
}
