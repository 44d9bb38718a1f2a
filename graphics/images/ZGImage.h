#pragma once

#include <cstdint>
#include <memory>

#include "graphics/geometry/ZGPoint.h"
#include "graphics/geometry/ZGRect.h"
#include "graphics/images/ZGImageFile.h"
#include "graphics/low/ZGNativeImage.h"
#include "kernel/files/ZKFilePath.h"
#include "kernel/text/ZKString.h"

class ZGBitmapBase;
class ZGContext;

// A native image as its users hold it. Images of the same resource share one through
// ZGSharedImages; an image of one's own is held by one ZGImage alone.
using ZGNativeImageRef = std::shared_ptr<ZGNativeImage>;

// What a ZGImage holds.
using ZGImageKind = uint32_t;
inline constexpr ZGImageKind kZGImageKindEmpty = 0;   // nothing
inline constexpr ZGImageKind kZGImageKindOwn = 1;     // an image of its own
inline constexpr ZGImageKind kZGImageKindShared = 2;  // the shared image of a resource

// Image option bit (the second byte of the graphics library's start options): shared images stay
// loaded when their last user lets them go, so that the next user finds them without a read.
inline constexpr uint32_t kZGImageOptionKeepShared = 0x100;

// The program's handle on a native raster image: one read from a file, the shared image of a
// resource file of the application's bundle (icons, button pictures), or a snapshot of a
// bitmap. Images are drawn through ZGContext::DrawImage and saved as JPEG, PNG or TIFF files.
// The library counts the native images it makes (GetImageGlobalCount). Main thread only.
class ZGImage {
public:
    // Empty: kind kZGImageKindEmpty, 0 × 0, no resource name.
    ZGImage() = default;
    // Empty, then Assign(other).
    ZGImage(const ZGImage& other);
    // Takes other's image as it stands, a shared image's use included, without copying pixels;
    // other is left empty.
    ZGImage(ZGImage&& other) noexcept;
    // Empty, then SetupFromBitmap(bitmap).
    explicit ZGImage(const ZGBitmapBase& bitmap);
    // Assign(other).
    ZGImage& operator=(const ZGImage& other);
    // Clear(), then takes other's image as the move constructor does; nothing for itself.
    ZGImage& operator=(ZGImage&& other) noexcept;
    // Clear().
    ~ZGImage();

    // Gives a shared image's use back (ZGSharedImages::UnregisterImage) or lets its own image go;
    // then empty.
    void Clear();
    // Whether there is no native image.
    bool IsEmpty() const { return fImage == nullptr; }
    // Nothing for itself. A shared other: SetupFromResources with its name (the name is
    // registered once more; no pixels are copied). An own other: this image lets its own go and
    // takes a copy of other's (empty when no copy can be made). An empty other: Clear().
    void Assign(const ZGImage& other);
    // Clear(), then a snapshot of the bitmap's pixels when it has a port with 4-byte pixels. True
    // when the image has its own picture.
    bool SetupFromBitmap(const ZGBitmapBase& bitmap);
    // Clear(), then the pixels as its own picture, taken without a copy when their layout is one
    // the native layer draws (see ZGNativeImageCreateWithPixels); otherwise the image stays empty
    // and the pixels as they were. True when the image has its own picture.
    bool SetupFromPixels(ZGImagePixels&& pixels);
    // Clear(), then the first picture of the image file (see ZGImageFile::ReadFromPath: any
    // format the readers know, regular files only, sizes checked before allocating). True when
    // it was read; an unreadable file leaves the image empty and logs nothing.
    bool SetupFromFile(const ZKFilePath& path);
    // The same, the picture read reduced where its format allows it (see
    // ZGImageFile::ReadReducedFromPath, which fills reduction): an image smaller than the
    // picture, which the caller draws stretched onto the picture's size.
    bool SetupFromFileReduced(const ZKFilePath& path, ZGImageReduction* reduction);
    // Makes this the shared image of the resource file name (see ZGSharedImages): an own image
    // is cleared first; an empty name clears and fails; the name already shown keeps its use;
    // another shared name is registered before the old one is given back. A missing or
    // unreadable resource logs −895 and leaves the image empty. True when the image is shared.
    bool SetupFromResources(const ZKString& name);
    // Writes the image to the path as a JPEG (kZGImageFileJPEG), PNG or TIFF file without alpha
    // (see ZGImageFile::WriteToPath): JPEG quality from quality, limited to 0…1; 144 dots per
    // inch with highResolution. False without image, with an empty path, another format or a
    // failed write.
    bool SaveToFile(const ZKFilePath& path, ZGImageFileFormat format, double quality,
                    bool highResolution) const;

    ZGImageKind GetKind() const { return fKind; }
    // The picture's size in pixels; 0 × 0 when empty.
    uint32_t GetWidth() const { return fWidth; }
    uint32_t GetHeight() const { return fHeight; }
    // For a shared image the resource name it is shared under; empty otherwise.
    const ZKString& GetResourceName() const { return fName; }
    // The native image, owned by this image or by the shared images; null when empty.
    const ZGNativeImage* GetNativeImage() const { return fImage.get(); }

    // The native images made by this class and the shared images that are alive, and their
    // bytes counted as width × height × 4.
    static uint32_t GetImageGlobalCount();
    static uint64_t GetImageGlobalBytes();
    // The names the shared images hold, those kept without users included.
    static uint32_t GetImageGlobalSharedCount();

    // Sets or clears bits of the image options.
    static void SetOption(uint32_t bits, bool on);
    static uint32_t GetOptions() { return sImageOptions; }
    // Starts the images: the options become options & 0xFF00.
    static void LowInitialize(uint32_t options);
    // Stops them: every shared image is let go whatever its use count, and the options cleared.
    static void LowTerminate();

    // The native image of the image file at the path, counted; null for an empty path or a file
    // that cannot be read as a picture. With a reduction, read as ReadReducedFromPath reads it.
    static ZGNativeImageRef LowReadImageFile(const ZKFilePath& path);
    static ZGNativeImageRef LowReadImageFile(const ZKFilePath& path, ZGImageReduction* reduction);
    // Takes a native image made for an image into the global counts; it leaves them when the
    // last reference goes. Null for null.
    static ZGNativeImageRef LowAdoptNativeImage(ZGNativeImagePtr image);

private:
    // Holds the image as its kind (size taken from it), or is empty for null.
    void Take(ZGNativeImageRef image, ZGImageKind kind, const ZKString& name);

    static uint32_t sImageOptions;

    ZGNativeImageRef fImage;
    ZGImageKind fKind = kZGImageKindEmpty;
    uint32_t fWidth = 0;
    uint32_t fHeight = 0;
    ZKString fName;
};

// The procedures that draw into a new image: the context (scaled so that they draw in the units
// of the size asked), the pixel scale, the drawing area (0, 0, width, height) in those units,
// [the scroll rectangle,] and the caller's data.
using ZGImageDrawProc = void (*)(const ZGContext& ctx, double scale, const ZGRect& area,
                                 const void* userData);
using ZGImageScrolledDrawProc = void (*)(const ZGContext& ctx, double scale, const ZGRect& area,
                                         const ZGRect& scrollRect, const void* userData);

// Draws proc into a new image of size × f1 × f2 pixels (each side pixel-rounded) over zeroed
// (transparent) pixels and returns it. Null, proc not called, when a side of size is not above 0.
// The image is empty when the pixels cannot be had (at most kZGNativePortMaxSide a side).
std::unique_ptr<ZGImage> ZGImageCreateWithProc(ZGImageDrawProc proc, const ZGSize& size, double f1,
                                               double f2, const void* userData);
// The same with a procedure that also receives scrollRect, unchanged.
std::unique_ptr<ZGImage> ZGImageScrolledCreateWithProc(ZGImageScrolledDrawProc proc,
                                                       const ZGSize& size, const ZGRect& scrollRect,
                                                       double f1, double f2, const void* userData);
