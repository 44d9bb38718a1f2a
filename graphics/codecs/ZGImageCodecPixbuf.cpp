// The raster formats other than PNG, JPEG and TIFF (GIF, BMP, ICO, …) through the gdk-pixbuf
// loaders, each picked by the signature that its files start with. The loaders' own guess would
// also take a drawing (SVG) that may name other files and render for as long as it asks, or any
// other loader installed on the system; a file that no raster signature matches is not read.
// Apple icons and QuickTime images are left out too: their loaders hand what they hold to
// whichever loader guesses it, a drawing included. Only the first frame of an animation is taken
// and an orientation tag is left unapplied.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "graphics/images/ZGImageCodecs.h"

namespace {

uint32_t LittleEndian32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// The BMP loader takes buffers of the sizes that the file's headers declare (the info header's
// size, the offset of the pixels, the palette's colour count) before it looks at the picture, so
// a few bytes could make it ask for gigabytes: only the info header sizes that the BMP versions
// define pass, and the pixels and the palette must lie inside the file.
bool DeclaresSaneBmpHeaders(const uint8_t* data, size_t size) {
    constexpr size_t kFileHeader = 14;
    if (size < kFileHeader + 4 || LittleEndian32(data + 10) > size) return false;
    const uint32_t headerSize = LittleEndian32(data + kFileHeader);
    bool known = false;
    for (uint32_t defined : {12u, 16u, 40u, 52u, 56u, 64u, 108u, 124u}) {
        known = known || headerSize == defined;
    }
    // The headers of 40 bytes and more count the palette's colours at their byte 32.
    if (!known || headerSize < 40) return known;
    if (size < kFileHeader + 36) return false;
    const uint64_t paletteBytes = uint64_t{LittleEndian32(data + kFileHeader + 32)} * 4;
    return kFileHeader + headerSize + paletteBytes <= size;
}

// The icon loader likewise takes a buffer that reaches past each directory entry's bitmap header
// (at the offset the entry declares) and, for an uncompressed bitmap (the only kind it reads),
// past its palette, before it looks at the picture: both must lie inside the file.
bool DeclaresSaneIcoHeaders(const uint8_t* data, size_t size) {
    constexpr size_t kDirectory = 6, kEntry = 16, kBitmapHeader = 40;
    const size_t count = data[4];  // the signature allows 1 to 255 entries
    if (size < kDirectory + count * kEntry) return false;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t at = LittleEndian32(data + kDirectory + i * kEntry + 12);
        if (at > size || size - at < kBitmapHeader) return false;
        const uint8_t* header = data + at;
        const uint64_t paletteBytes = uint64_t{LittleEndian32(header + 32)} * 4;
        if (LittleEndian32(header + 16) == 0 && paletteBytes > size - at - kBitmapHeader) {
            return false;
        }
    }
    return true;
}

// ---- The sizes that the loaders without incremental reading declare ----
//
// The XPM and XBM loaders copy the whole file aside and parse it only when it is closed: they
// allocate the picture (and the XPM colour table, the XBM bit rows) at the declared sizes before
// the size check of the incremental loaders can run. Those sizes are read here first, as the
// loaders read them.

// The bytes one at a time, as a stream that the loaders read with getc; -1 at the end.
class ByteStream {
public:
    ByteStream(const uint8_t* data, size_t size, size_t at) : fData(data), fSize(size), fAt(at) {}
    int Get() { return fAt < fSize ? fData[fAt++] : -1; }
    size_t Position() const { return fAt; }

private:
    const uint8_t* fData;
    size_t fSize;
    size_t fAt;
};

// The XPM loader's search for a character outside C comments: a "/" that does not open a comment
// takes the byte after it along unseen.
bool XpmSeekChar(ByteStream* in, int wanted) {
    for (int b = in->Get(); b != -1; b = in->Get()) {
        if (b != wanted && b == '/') {
            b = in->Get();
            if (b == -1) return false;
            if (b == '*') {
                int before;
                b = -1;
                do {
                    before = b;
                    b = in->Get();
                    if (b == -1) return false;
                } while (!(before == '*' && b == '/'));
            }
        } else if (b == wanted) {
            return true;
        }
    }
    return false;
}

// The XPM header as its loader finds it: past the word "XPM" (the signature puts it at byte 3,
// the word ending at byte 6), the first "{" and then the first '"' outside comments, the text up
// to the next '"'. The loader then reads "width height colours characters-per-pixel" with
// sscanf, refuses the counts outside its bounds, and allocates a table of the colours and the
// picture before it reads either; each colour is a string of its own in the file, so the file
// bounds their count.
bool XpmDeclaresAcceptedSize(const uint8_t* data, size_t size, const ZGImageDecodeTarget& target) {
    constexpr size_t kAfterWord = 6;
    ByteStream in(data, size, kAfterWord);
    if (!XpmSeekChar(&in, '{') || !XpmSeekChar(&in, '"')) return false;
    std::string header;
    for (int b = in.Get(); b != '"'; b = in.Get()) {
        if (b == -1) return false;
        header += static_cast<char>(b);
    }
    int width = 0, height = 0, colours = 0, perPixel = 0, hotX = 0, hotY = 0;
    const int items = std::sscanf(header.c_str(), "%d %d %d %d %d %d", &width, &height, &colours,
                                  &perPixel, &hotX, &hotY);
    if ((items != 4 && items != 6) || width <= 0 || height <= 0 || colours <= 0 || perPixel <= 0) {
        return false;
    }
    return static_cast<uint64_t>(colours) <= size &&
           target.Accepts(static_cast<uint64_t>(width), static_cast<uint64_t>(height));
}

// The XBM size as its loader finds it: each line (the loader refuses one of 254 bytes or more)
// that sscanf reads as "#define NAME VALUE" with NAME ending in "_width" or "_height", or named
// so, sets that side; the bit rows are allocated at the last values before the data. Every such
// line is taken here, the largest value of each side checked.
bool XbmDeclaresAcceptedSize(const uint8_t* data, size_t size, const ZGImageDecodeTarget& target) {
    constexpr size_t kMaxLine = 254;
    uint64_t width = 0, height = 0;
    size_t start = 0;
    while (start < size) {
        const uint8_t* end =
            static_cast<const uint8_t*>(std::memchr(data + start, '\n', size - start));
        const size_t length = (end != nullptr ? static_cast<size_t>(end - data) : size) - start;
        if (length >= kMaxLine) return false;
        const std::string line(reinterpret_cast<const char*>(data + start), length);
        char name[kMaxLine + 1];
        int value = 0;
        if (std::sscanf(line.c_str(), "#define %254s %d", name, &value) == 2) {
            const char* underscore = std::strrchr(name, '_');
            const char* type = underscore != nullptr ? underscore + 1 : name;
            const uint64_t side = value > 0 ? static_cast<uint64_t>(value) : 0;
            if (std::strcmp(type, "width") == 0 && side > width) width = side;
            if (std::strcmp(type, "height") == 0 && side > height) height = side;
        }
        start += length + 1;
    }
    return width > 0 && height > 0 && target.Accepts(width, height);
}

// A signature as gdk-pixbuf's loaders declare theirs: the bytes that the file starts with, and
// per byte whether it must equal the pattern's (' '), may be anything ('x'), must be zero ('z')
// or must not be zero ('n'); with the check of the headers that the loader trusts, if any, and,
// for a loader that reads the whole file first, of the size it declares.
struct RasterSignature {
    const char* loader;
    const char* pattern;
    const char* mask;
    bool (*declaresSaneHeaders)(const uint8_t* data, size_t size) = nullptr;
    bool (*declaresAcceptedSize)(const uint8_t* data, size_t size,
                                 const ZGImageDecodeTarget& target) = nullptr;
};

// Animated cursors are left out: their frames go to an icon loader that the checks here cannot
// reach.
constexpr RasterSignature kRasterSignatures[] = {
    {"gif", "GIF8", "    "},
    {"bmp", "BM", "  ", &DeclaresSaneBmpHeaders},
    {"ico", "\0\0\1\0\0\0", "zz znz", &DeclaresSaneIcoHeaders},  // icons
    {"ico", "\0\0\2\0\0\0", "zz znz", &DeclaresSaneIcoHeaders},  // cursors
    {"pnm", "P1", "  "},
    {"pnm", "P2", "  "},
    {"pnm", "P3", "  "},
    {"pnm", "P4", "  "},
    {"pnm", "P5", "  "},
    {"pnm", "P6", "  "},
    {"xpm", "/* XPM */", "         ", nullptr, &XpmDeclaresAcceptedSize},
    {"xbm", "#define ", "        ", nullptr, &XbmDeclaresAcceptedSize},
    {"xbm", "/*", "  ", nullptr, &XbmDeclaresAcceptedSize},
    // Targa has no signature; its colour-map type and image type are what its loader checks.
    {"tga", "\0\1\1", "x  "},
    {"tga", "\0\1\11", "x  "},
    {"tga", "\0\0\2", "xz "},
    {"tga", "\0\0\3", "xz "},
    {"tga", "\0\0\12", "xz "},
    {"tga", "\0\0\13", "xz "},
};

bool Matches(const RasterSignature& signature, const uint8_t* data, size_t size) {
    const size_t length = std::strlen(signature.mask);
    if (size < length) return false;
    for (size_t i = 0; i < length; ++i) {
        const auto expected = static_cast<uint8_t>(signature.pattern[i]);
        const char rule = signature.mask[i];
        if ((rule == ' ' && data[i] != expected) || (rule == 'z' && data[i] != 0) ||
            (rule == 'n' && data[i] == 0)) {
            return false;
        }
    }
    return true;
}

// The signature of the raster format that the bytes start with; null for any other file.
const RasterSignature* RasterSignatureOf(const uint8_t* data, size_t size) {
    for (const RasterSignature& signature : kRasterSignatures) {
        if (Matches(signature, data, size)) return &signature;
    }
    return nullptr;
}

struct SizeCheck {
    const ZGImageDecodeTarget* target;
    bool refused = false;
};

// Called with the declared size before the loader allocates its picture; asking for 0 × 0 then
// makes the loader stop without allocating.
void CheckDeclaredSize(GdkPixbufLoader* loader, gint width, gint height, gpointer data) {
    auto* check = static_cast<SizeCheck*>(data);
    if (width > 0 && height > 0 &&
        check->target->Accepts(static_cast<uint64_t>(width), static_cast<uint64_t>(height))) {
        return;
    }
    check->refused = true;
    gdk_pixbuf_loader_set_size(loader, 0, 0);
}

struct LoaderOwner {
    GdkPixbufLoader* loader;
    ~LoaderOwner() {
        // Closing a loader that failed still reports the failure, which is already known.
        gdk_pixbuf_loader_close(loader, nullptr);
        g_object_unref(loader);
    }
};

}  // namespace

bool ZGImageDecodeOther(const uint8_t* data, size_t size, ZGImageDecodeTarget* target) {
    const RasterSignature* signature = RasterSignatureOf(data, size);
    if (signature == nullptr ||
        (signature->declaresSaneHeaders != nullptr &&
         !signature->declaresSaneHeaders(data, size)) ||
        (signature->declaresAcceptedSize != nullptr &&
         !signature->declaresAcceptedSize(data, size, *target))) {
        return false;
    }
    // Null when that loader is not installed.
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type(signature->loader, nullptr);
    if (loader == nullptr) return false;
    LoaderOwner owner{loader};
    SizeCheck check{target};
    g_signal_connect(owner.loader, "size-prepared", G_CALLBACK(&CheckDeclaredSize), &check);
    const bool written = gdk_pixbuf_loader_write(owner.loader, data, size, nullptr) != FALSE;
    const bool closed = written && gdk_pixbuf_loader_close(owner.loader, nullptr) != FALSE;
    if (!closed || check.refused) return false;
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(owner.loader);
    if (pixbuf == nullptr || gdk_pixbuf_get_colorspace(pixbuf) != GDK_COLORSPACE_RGB ||
        gdk_pixbuf_get_bits_per_sample(pixbuf) != 8) {
        return false;
    }
    const int width = gdk_pixbuf_get_width(pixbuf);
    const int height = gdk_pixbuf_get_height(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf) != FALSE;
    if (!target->Begin(static_cast<uint64_t>(width), static_cast<uint64_t>(height), alpha) ||
        channels != (alpha ? 4 : 3)) {
        return false;
    }
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guint8* source = gdk_pixbuf_read_pixels(pixbuf);
    for (int y = 0; y < height; ++y) {
        const guint8* in = source + static_cast<size_t>(y) * stride;
        uint8_t* out = target->Row(static_cast<uint32_t>(y));
        for (int x = 0; x < width; ++x, in += channels, out += 4) {
            std::memcpy(out, in, 3);
            out[3] = alpha ? in[3] : 255;
        }
    }
    target->Finish(ZGImageRowLayout::kRGBA, false);
    return true;
}
