#pragma once

#include <cstdint>

#include "graphics/geometry/ZGAffineTransform.h"
#include "graphics/geometry/ZGColor.h"
#include "graphics/geometry/ZGPlacement.h"
#include "graphics/geometry/ZGRect.h"
#include "graphics/images/ZGImage.h"
#include "graphics/images/ZGScaledImage.h"
#include "kernel/files/ZKFilePath.h"
#include "objects/shapes/ZKObjectSymbol.h"

class ZGContext;
class ZKArgs;
class ZKDictionary;
class ZKFile;
class ZKGUIDesc;
struct ZKDrawEvent;
struct ZKGUIEvent;

// A picture file shown inside the symbol's rectangle ("stdImag", under the plain symbols), placed
// by nine-way placement and turned with the symbol. The path is absolute in memory and stored
// relative to the document's working folder, so that a document and its pictures can move
// together; the picture is read again whenever the path is read or chosen. A picture that cannot
// be shown is replaced by the word "image?" in red, a symbol without path by "image".
//
// Its level of the object record: the relative path (file-path form), the placement (u32), 28
// zero bytes, the same in every document version. Its dictionary form: "Path" (relative),
// "Placement" (a placement's dictionary form).
class CStdImage : public ZKObjectSymbol {
    ZK_DECLARE_CONCRETE_CLASS(CStdImage, "stdImag")

public:
    static constexpr ZGRect kNatBounds{0.0, 0.0, 1.0, 1.0};
    // Centred both ways, aspect kept.
    static constexpr ZGPlacement kDefaultPlacement = 0x11;
    static constexpr unsigned int kReservedBytes = 28;
    // The picture files the chooser offers.
    static constexpr const char* kImageAuthTypes = "bmp;gif;jpeg;jpg;png;tiff;tif";
    // The placeholder's colours: the picture could not be read, no picture chosen.
    static constexpr ZGColor kColourUnreadable{255, 0, 0, 255};
    static constexpr ZGColor kColourNoPicture{102, 136, 170, 255};

    // The inspector's controls.
    enum : unsigned int {
        kCtrlFileName = 1,
        kCtrlErrorIcon = 2,
        kCtrlPlacement = 3,
        kCtrlSelect = 4,
    };

    const ZKFilePath& GetPath() const { return fPath; }
    // The decoded picture, read again from the file when it was let go (see ZGScaledImage).
    const ZGImage& GetImage() const { return fImage.GetImage(); }
    ZGPlacement GetPlacement() const { return fPlacement; }

    // "-default": no path, placement 0x11; nothing else is read.
    int zkmInitWithArgs(const ZKArgs& args);
    int zkmInitFromFile(const ZKFile& file, unsigned int mode);
    int zkmWriteToFile(ZKFile& file) const;
    void zkmDelete() {}
    // "Path" (made absolute, the picture read) and "Placement", each when present.
    int zkmSetObjectProperties(const ZKDictionary& dictionary);
    int zkmGetObjectProperties(ZKDictionary* dictionary) const;
    int zkmDraw(const ZGContext& ctx, const ZKDrawEvent& event) const;
    ZGRect zkmGetNaturalBounds() const { return kNatBounds; }
    int zkmInspector(ZKGUIDesc& desc, ZKGUIEvent& event);

    static ZKGUIDesc* BuildInspectorGUIDesc();
    // Control 1 shows the file name ("<No Image Selected>" without path); the error icon shows
    // only for a path whose picture could not be read.
    void RefreshImageName(ZKGUIDesc& desc) const;
    // Asks the application's open panel for a picture, starting at the path. True when the user
    // chose one: it becomes the path and is read. False (nothing changed) when cancelled or
    // without the application's panel.
    bool DoDialogOpenImage();

    // The class's entry procedure: what the bundle's exported entry calls, and what a program
    // that links the class itself registers.
    static int pluginMain(void* record);

private:
    // The document's working folder, or the null path outside a document.
    ZKFilePath WorkingFolder() const;
    // The path made absolute against the working folder, then the picture read from it.
    void TakePath(const ZKFilePath& path);
    // The path as stored: relative to the working folder where it can be.
    ZKFilePath StoredPath() const;

    // Drawn through a copy at the size on screen: a photo of many megapixels, scaled at every
    // draw, would stall each repaint; its decoded pixels are kept under a budget shared by all
    // photos, so that a Score of many stays within bounded memory.
    ZGScaledImage fImage;
    ZKFilePath fPath;
    ZGPlacement fPlacement = 0;
};

// Draws the picture placed into rect by the placement bits, then through transform; without a
// picture, the placeholder word ("image?" when hasPath, "image" otherwise) turned by 45° and
// centred in rect, then through transform.
void DrawStdImage(const ZGContext& ctx, const ZGRect& rect, const ZGAffineTransform& transform,
                  const ZGImage& image, bool hasPath, ZGPlacement placement);
// The same pixels, within rounding, with the picture drawn through its scaled copy
// (ZGScaledImage::Draw): what the symbol draws.
void DrawStdImage(const ZGContext& ctx, const ZGRect& rect, const ZGAffineTransform& transform,
                  const ZGScaledImage& image, bool hasPath, ZGPlacement placement);
