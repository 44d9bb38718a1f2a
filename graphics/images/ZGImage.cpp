/*
 * Manages the native image behind each handle and decides how it is given back. The setup methods
 * let the old image go, obtain a new one and hand it to Take, which keeps pointer, kind, size and
 * name in step. Pictures of one's own enter the global counts through LowAdoptNativeImage and
 * leave them in the deleter. Shared pictures are registered and unregistered by name, one use for
 * each handle, so those calls must stay balanced. The drawing functions at the end paint into a
 * temporary bitmap and return a snapshot of it.
 */
#include "graphics/images/ZGImage.h"

#include <utility>

#include "graphics/drawing/ZGContext.h"
#include "graphics/images/ZGBitmap.h"
#include "graphics/images/ZGSharedImages.h"
#include "graphics/low/ZGNativePort.h"
#include "kernel/files/ZKFilePath.h"

namespace {

// The native images alive that ZGImage made, and their bytes (width × height × 4 each).
struct GlobalCounts {
    uint32_t count = 0;
    uint64_t bytes = 0;
};
GlobalCounts sCounts;

uint64_t BytesOf(const ZGNativeImage& image) {
    // The first factor is widened so that the whole product is 64-bit: 40000 × 40000 × 4 is
    // 6,400,000,000, too much for 32 bits.
    return uint64_t{ZGNativeImageGetWidth(image)} * ZGNativeImageGetHeight(image) * 4;
}

// Releases a counted native image and takes it off the counts.
void DeleteCounted(ZGNativeImage* image) {
    sCounts.count -= 1;
    // The size is read from the image itself, so this must come before the deleter frees it.
    sCounts.bytes -= BytesOf(*image);
    ZGNativeImageDeleter()(image);
}

// Draws into a new image through draw(context, scale, area); see ZGImageCreateWithProc.
template <class Draw>
std::unique_ptr<ZGImage> CreateWithDrawing(const ZGSize& size, double f1, double f2, Draw draw) {
    // Written as negated comparisons so that a NaN side is refused too.
    if (!(size.width > 0.0) || !(size.height > 0.0)) return nullptr;
    const double s = f1 * f2;
    // With size 100 × 50, f1 2 and f2 1.5, s is 3 and the bitmap is 300 × 150, while the area
    // given to draw stays 100 × 50.
    const ZGBitmap bitmap(ZGSize{s * size.width, s * size.height}, kZGBitmapOptionZeroFill);
    ZGContext ctx = bitmap.GetContextOfBitmap();
    // The scale is combined with the context's own transform instead of replacing it, so the
    // mapping the bitmap's context starts with is kept.
    ctx.transform = ZGAffineTransformConcat(ZGAffineTransformMakeScale(s, s), ctx.transform);
    draw(ctx, s, ZGRect{0.0, 0.0, size.width, size.height});
    // The snapshot has to follow the drawing, and the bitmap itself ends with this call.
    return std::make_unique<ZGImage>(bitmap);
}

}  // namespace

uint32_t ZGImage::sImageOptions = 0;

ZGImage::ZGImage(const ZGImage& other) {
    Assign(other);
}

// Setting other's kind to empty keeps its destructor from unregistering the use that now belongs
// to this image.
ZGImage::ZGImage(ZGImage&& other) noexcept
    : fImage(std::move(other.fImage)),
      fKind(std::exchange(other.fKind, kZGImageKindEmpty)),
      fWidth(std::exchange(other.fWidth, 0)),
      fHeight(std::exchange(other.fHeight, 0)),
      fName(std::move(other.fName)) {
    other.fName.Clear();
}

ZGImage::ZGImage(const ZGBitmapBase& bitmap) {
    SetupFromBitmap(bitmap);
}

ZGImage& ZGImage::operator=(const ZGImage& other) {
    Assign(other);
    return *this;
}

ZGImage& ZGImage::operator=(ZGImage&& other) noexcept {
    // Without this test, Clear would drop the very image about to be taken.
    if (&other == this) return *this;
    // Our own use of a shared image is given back before other's is taken over: both uses were
    // counted, so an image shared by both stays registered.
    Clear();
    fImage = std::move(other.fImage);
    fKind = std::exchange(other.fKind, kZGImageKindEmpty);
    fWidth = std::exchange(other.fWidth, 0);
    fHeight = std::exchange(other.fHeight, 0);
    fName = std::move(other.fName);
    other.fName.Clear();
    return *this;
}

ZGImage::~ZGImage() {
    Clear();
}

// Does not unregister a shared name: callers give the old use back first, since fName is
// overwritten here. A null image makes the kind empty whatever kind was passed, which is why
// callers can test fKind for success.
void ZGImage::Take(ZGNativeImageRef image, ZGImageKind kind, const ZKString& name) {
    if (image == nullptr) {
        fImage.reset();
        fKind = kZGImageKindEmpty;
        fWidth = fHeight = 0;
        fName.Clear();
        return;
    }
    // The size is read before the move, which leaves the parameter null.
    fWidth = ZGNativeImageGetWidth(*image);
    fHeight = ZGNativeImageGetHeight(*image);
    fImage = std::move(image);
    fKind = kind;
    fName = name;
}

void ZGImage::Clear() {
    // Must come before Take, which clears the name needed here.
    if (fKind == kZGImageKindShared) ZGSharedImages::sShared.UnregisterImage(fName);
    Take(nullptr, kZGImageKindEmpty, ZKString());
}

void ZGImage::Assign(const ZGImage& other) {
    if (&other == this) return;
    switch (other.fKind) {
        case kZGImageKindShared:
            // Registering again gives this handle a use of its own, to be given back independently
            // of other's.
            SetupFromResources(other.fName);
            break;
        case kZGImageKindOwn:
            // Clearing first cannot touch the source, because self-assignment has already
            // returned.
            Clear();
            Take(LowAdoptNativeImage(ZGNativeImageCreateCopy(*other.fImage)), kZGImageKindOwn,
                 ZKString());
            break;
        default:
            Clear();
            break;
    }
}

bool ZGImage::SetupFromBitmap(const ZGBitmapBase& bitmap) {
    Clear();
    if (bitmap.HasPixels()) {
        Take(LowAdoptNativeImage(ZGNativeImageCreateFromPort(bitmap.GetPort())), kZGImageKindOwn,
             ZKString());
    }
    // False both for a bitmap without pixels and for a snapshot that could not be made, as either
    // leaves the kind empty.
    return fKind == kZGImageKindOwn;
}

bool ZGImage::SetupFromPixels(ZGImagePixels&& pixels) {
    Clear();
    Take(LowAdoptNativeImage(ZGNativeImageCreateWithPixels(std::move(pixels))), kZGImageKindOwn,
         ZKString());
    return fKind == kZGImageKindOwn;
}

bool ZGImage::SetupFromFile(const ZKFilePath& path) {
    ZGImageReduction whole;
    return SetupFromFileReduced(path, &whole);
}

bool ZGImage::SetupFromFileReduced(const ZKFilePath& path, ZGImageReduction* reduction) {
    Clear();
    Take(LowReadImageFile(path, reduction), kZGImageKindOwn, ZKString());
    return fKind == kZGImageKindOwn;
}

bool ZGImage::SetupFromResources(const ZKString& name) {
    // An own image has no registered use to protect, so it can go before the new one is loaded.
    if (fKind == kZGImageKindOwn) Clear();
    if (name.IsEmpty()) {
        Clear();
        return false;
    }
    // A second registration would add a use that the single unregistering in Clear could not
    // balance.
    if (fKind == kZGImageKindShared && fName == name) return true;
    // The new name first: an image shared under both names is never let go in between.
    ZGNativeImageRef image = ZGSharedImages::sShared.RegisterImage(name);
    // The old use is given back even when the new name failed. Going from a loaded A to a missing
    // B therefore ends empty, not still showing A.
    if (fKind == kZGImageKindShared) ZGSharedImages::sShared.UnregisterImage(fName);
    Take(std::move(image), kZGImageKindShared, name);
    return fKind == kZGImageKindShared;
}

bool ZGImage::SaveToFile(const ZKFilePath& path, ZGImageFileFormat format, double quality,
                         bool highResolution) const {
    if (fImage == nullptr || path.IsEmpty()) return false;
    if (format != kZGImageFileJPEG && format != kZGImageFilePNG && format != kZGImageFileTIFF) {
        return false;
    }
    return ZGImageFile::WriteToPath(path, ZGNativeImageGetPixels(*fImage), format, quality,
                                    highResolution);
}

uint32_t ZGImage::GetImageGlobalCount() {
    return sCounts.count;
}

uint64_t ZGImage::GetImageGlobalBytes() {
    return sCounts.bytes;
}

uint32_t ZGImage::GetImageGlobalSharedCount() {
    return ZGSharedImages::sShared.GetImageCount();
}

void ZGImage::SetOption(uint32_t bits, bool on) {
    // Bits outside the mask keep their value either way.
    sImageOptions = on ? sImageOptions | bits : sImageOptions & ~bits;
}

void ZGImage::LowInitialize(uint32_t options) {
    // Keeps bits 8 to 15 only, so 0x1234 becomes 0x1200.
    sImageOptions = options & 0xFF00;
}

void ZGImage::LowTerminate() {
    ZGSharedImages::sShared.DeleteAllImages();
    sImageOptions = 0;
}

ZGNativeImageRef ZGImage::LowReadImageFile(const ZKFilePath& path) {
    ZGImageReduction whole;
    return LowReadImageFile(path, &whole);
}

ZGNativeImageRef ZGImage::LowReadImageFile(const ZKFilePath& path, ZGImageReduction* reduction) {
    reduction->ClearTold();
    if (path.IsEmpty()) return nullptr;
    ZGImagePixels pixels;
    // Must be set before the read, since decoders choose their channel order by it: PNG data comes
    // out as BGRA when little-endian, else as ARGB.
    pixels.littleEndian = ZGNativePortPixelsAreLittleEndian();
    if (!ZGImageFile::ReadReducedFromPath(path, &pixels, reduction)) return nullptr;
    return LowAdoptNativeImage(ZGNativeImageCreateWithPixels(std::move(pixels)));
}

ZGNativeImageRef ZGImage::LowAdoptNativeImage(ZGNativeImagePtr image) {
    if (image == nullptr) return nullptr;
    // Counted before the reference is built: if its construction throws, shared_ptr calls the
    // deleter, which takes the image off again.
    sCounts.count += 1;
    sCounts.bytes += BytesOf(*image);
    return ZGNativeImageRef(image.release(), &DeleteCounted);
}

std::unique_ptr<ZGImage> ZGImageCreateWithProc(ZGImageDrawProc proc, const ZGSize& size, double f1,
                                               double f2, const void* userData) {
    if (proc == nullptr) return nullptr;
    // Capturing by reference is enough, as the lambda is called before this function returns.
    return CreateWithDrawing(size, f1, f2,
                             [&](const ZGContext& ctx, double scale, const ZGRect& area) {
                                 proc(ctx, scale, area, userData);
                             });
}

std::unique_ptr<ZGImage> ZGImageScrolledCreateWithProc(ZGImageScrolledDrawProc proc,
                                                       const ZGSize& size, const ZGRect& scrollRect,
                                                       double f1, double f2, const void* userData) {
    if (proc == nullptr) return nullptr;
    return CreateWithDrawing(size, f1, f2,
                             [&](const ZGContext& ctx, double scale, const ZGRect& area) {
                                 // scrollRect is passed on unscaled.
                                 proc(ctx, scale, area, scrollRect, userData);
                             });
}
