// TIFF through libtiff, over bytes in memory: 8-bit RGB in strips read row by row, every other
// layout as RGBA through its general picture reader; written as 8-bit RGB strips with a
// resolution in dots per inch.
#include <tiffio.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <vector>

#include "graphics/images/ZGImageCodecs.h"

namespace {

// The largest single buffer libtiff may take while reading, so that a small file cannot make it
// allocate without bound (the picture's own pixels are counted by the decode target).
constexpr tmsize_t kMaxSingleAllocation = tmsize_t{256} << 20;

constexpr float kDotsPerInch = 72;
constexpr float kDotsPerInchHighResolution = 144;

// The file that libtiff reads or writes: the bytes given, or a growing vector.
struct MemoryFile {
    const uint8_t* data = nullptr;
    std::vector<uint8_t>* output = nullptr;
    uint64_t size = 0;
    uint64_t position = 0;
};

tmsize_t ReadMemory(thandle_t handle, void* buffer, tmsize_t length) {
    auto* file = static_cast<MemoryFile*>(handle);
    if (file->data == nullptr || length < 0 || file->position >= file->size) return 0;
    const uint64_t count =
        std::min<uint64_t>(static_cast<uint64_t>(length), file->size - file->position);
    std::memcpy(buffer, file->data + file->position, count);
    file->position += count;
    return static_cast<tmsize_t>(count);
}

tmsize_t WriteMemory(thandle_t handle, void* buffer, tmsize_t length) {
    auto* file = static_cast<MemoryFile*>(handle);
    if (file->output == nullptr || length < 0) return -1;
    std::vector<uint8_t>& output = *file->output;
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    const uint64_t end = file->position + static_cast<uint64_t>(length);
    // Most writes append: they go on the end without filling it with zeros first. Holes that a
    // seek beyond the end leaves are zeros.
    if (file->position > output.size()) output.resize(file->position);
    const size_t overwritten = static_cast<size_t>(
        std::min<uint64_t>(static_cast<uint64_t>(length), output.size() - file->position));
    if (overwritten > 0) std::memcpy(output.data() + file->position, bytes, overwritten);
    output.insert(output.end(), bytes + overwritten, bytes + length);
    file->position = end;
    file->size = std::max(file->size, end);
    return length;
}

toff_t SeekMemory(thandle_t handle, toff_t offset, int whence) {
    auto* file = static_cast<MemoryFile*>(handle);
    const uint64_t base = whence == SEEK_CUR ? file->position : whence == SEEK_END ? file->size : 0;
    file->position = base + offset;
    return file->position;
}

int CloseMemory(thandle_t) {
    return 0;
}

toff_t SizeOfMemory(thandle_t handle) {
    return static_cast<MemoryFile*>(handle)->size;
}

int MapNothing(thandle_t, void**, toff_t*) {
    return 0;
}

void UnmapNothing(thandle_t, void*, toff_t) {}

// Messages are dropped: failures are told by the results.
int IgnoreMessage(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

struct CloseTiff {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffPtr = std::unique_ptr<TIFF, CloseTiff>;

struct FreeOptions {
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

TiffPtr OpenMemory(MemoryFile* file, const char* mode) {
    std::unique_ptr<TIFFOpenOptions, FreeOptions> options(TIFFOpenOptionsAlloc());
    if (!options) return nullptr;
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), kMaxSingleAllocation);
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), &IgnoreMessage, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), &IgnoreMessage, nullptr);
    return TiffPtr(TIFFClientOpenExt("memory", mode, file, &ReadMemory, &WriteMemory, &SeekMemory,
                                     &CloseMemory, &SizeOfMemory, &MapNothing, &UnmapNothing,
                                     options.get()));
}

// Whether libtiff's picture reader gives the picture alpha: an extra sample named alpha, or one
// it takes as associated alpha, the first extra sample left unnamed or the fourth sample of RGB
// that names none.
bool HasAlpha(TIFF* tiff) {
    uint16_t count = 0;
    uint16_t* kinds = nullptr;
    if (TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &count, &kinds) != 1) count = 0;
    const bool named = std::any_of(kinds, kinds + count, [](uint16_t kind) {
        return kind == EXTRASAMPLE_ASSOCALPHA || kind == EXTRASAMPLE_UNASSALPHA;
    });
    if (named) return true;
    uint16_t samples = 0, photometric = 0;
    if (TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples) != 1) return false;
    if (count > 0) return kinds[0] == EXTRASAMPLE_UNSPECIFIED && samples > 3;
    return samples == 4 && TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric) == 1 &&
           photometric == PHOTOMETRIC_RGB;
}

// Whether the picture is 8-bit unsigned RGB of three interleaved samples in strips, top row first:
// its rows are then read as they are and give what the general reader gives (opaque pixels)
// without its work per pixel.
bool IsPlainRgb(TIFF* tiff, uint32_t width) {
    uint16_t bits = 0, samples = 0, format = 0, photometric = 0, planar = 0, orientation = 0;
    return TIFFIsTiled(tiff) == 0 &&
           TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits) == 1 && bits == 8 &&
           TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples) == 1 && samples == 3 &&
           TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &format) == 1 &&
           format == SAMPLEFORMAT_UINT &&
           TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric) == 1 &&
           photometric == PHOTOMETRIC_RGB &&
           TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar) == 1 &&
           planar == PLANARCONFIG_CONTIG &&
           TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation) == 1 &&
           orientation == ORIENTATION_TOPLEFT &&
           TIFFScanlineSize64(tiff) == 3 * static_cast<uint64_t>(width);
}

// Widens a row of width RGB pixels into opaque pixels of the image's order, front to back from a
// separate row, so that the destination is written once and in order.
template <int R, int G, int B, int A>
void WidenRgbRow(const uint8_t* rgb, uint8_t* out, uint32_t width) {
    for (uint32_t x = 0; x < width; ++x, rgb += 3, out += 4) {
        const uint8_t r = rgb[0], g = rgb[1], b = rgb[2];
        out[R] = r;
        out[G] = g;
        out[B] = b;
        out[A] = 255;
    }
}

bool ReadPlainRgb(TIFF* tiff, uint32_t width, uint32_t height, ZGImageDecodeTarget* target) {
    // IsPlainRgb has checked that a row holds this many bytes. Read into the picture's own rows,
    // the widening would have to run backwards over each row in place.
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * 3);
    const bool littleEndian = target->IsLittleEndian();
    for (uint32_t y = 0; y < height; ++y) {
        if (TIFFReadScanline(tiff, rgb.data(), y, 0) != 1) return false;
        if (littleEndian) {
            WidenRgbRow<2, 1, 0, 3>(rgb.data(), target->Row(y), width);
        } else {
            WidenRgbRow<1, 2, 3, 0>(rgb.data(), target->Row(y), width);
        }
    }
    target->Finish(ZGImageRowLayout::kImageOrder, true);
    return true;
}

}  // namespace

// libtiff hands each pixel as a 32-bit word with red in its low byte, which is the byte order
// red, green, blue, alpha in memory only on little-endian processors.
static_assert(std::endian::native == std::endian::little);

bool ZGImageDecodeTIFF(const uint8_t* data, size_t size, ZGImageDecodeTarget* target) {
    MemoryFile file;
    file.data = data;
    file.size = size;
    const TiffPtr tiff = OpenMemory(&file, "rm");
    if (!tiff) return false;
    uint32_t width = 0;
    uint32_t height = 0;
    char message[1024];
    if (TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width) != 1 ||
        TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height) != 1 ||
        !TIFFRGBAImageOK(tiff.get(), message) ||
        !target->Begin(width, height, HasAlpha(tiff.get()))) {
        return false;
    }
    if (IsPlainRgb(tiff.get(), width)) return ReadPlainRgb(tiff.get(), width, height, target);
    // The general reader gives every layout, depth and colour model as RGBA with its alpha
    // multiplied into the colours; associated alpha comes as stored, which a file may give with
    // colours above their alpha, and Finish holds those to it.
    auto* raster = reinterpret_cast<uint32_t*>(target->Row(0));
    if (TIFFReadRGBAImageOriented(tiff.get(), width, height, raster, ORIENTATION_TOPLEFT, 1) != 1) {
        return false;
    }
    target->Finish(ZGImageRowLayout::kRGBA, true);
    return true;
}

bool ZGImageEncodeTIFF(const ZGImagePixels& image, bool highResolution,
                       std::vector<uint8_t>* bytes) {
    MemoryFile file;
    file.output = bytes;
    TiffPtr tiff = OpenMemory(&file, "wm");
    if (!tiff) return false;
    TIFF* t = tiff.get();
    const float dpi = highResolution ? kDotsPerInchHighResolution : kDotsPerInch;
    const bool fields = TIFFSetField(t, TIFFTAG_IMAGEWIDTH, image.width) == 1 &&
                        TIFFSetField(t, TIFFTAG_IMAGELENGTH, image.height) == 1 &&
                        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8) == 1 &&
                        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3) == 1 &&
                        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) == 1 &&
                        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) == 1 &&
                        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_NONE) == 1 &&
                        TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT) == 1 &&
                        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0)) == 1 &&
                        TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH) == 1 &&
                        TIFFSetField(t, TIFFTAG_XRESOLUTION, dpi) == 1 &&
                        TIFFSetField(t, TIFFTAG_YRESOLUTION, dpi) == 1;
    if (!fields) return false;
    // The strips take three bytes a pixel; the header and the strip tables a little more.
    bytes->reserve(static_cast<size_t>(image.width) * 3 * image.height + 4096);
    std::vector<uint8_t> rgb(static_cast<size_t>(image.width) * 3);
    for (uint32_t y = 0; y < image.height; ++y) {
        ZGImageRowToRGB(image, y, rgb.data());
        if (TIFFWriteScanline(t, rgb.data(), y, 0) != 1) return false;
    }
    const bool written = TIFFWriteDirectory(t) == 1;
    // Closing flushes what libtiff still holds into the bytes.
    tiff.reset();
    return written;
}
