// Every format but PNG, JPEG and TIFF (GIF, BMP, …) through the gdk-pixbuf loaders, which pick
// the format from the bytes themselves. Only the first frame of an animation is taken and an
// orientation tag is left unapplied.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstring>

#include "graphics/images/ZGImageCodecs.h"

namespace {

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

uint32_t LittleEndian32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// The BMP loader takes buffers of the sizes that the file's headers declare (the info header's
// size, the offset of the pixels) before it looks at the picture, so a few bytes could make it ask
// for gigabytes: only the info header sizes that the BMP versions define pass, and pixels must
// start inside the file.
bool DeclaresSaneBmpHeaders(const uint8_t* data, size_t size) {
    if (size < 2 || data[0] != 'B' || data[1] != 'M') return true;
    if (size < 18 || LittleEndian32(data + 10) > size) return false;
    const uint32_t headerSize = LittleEndian32(data + 14);
    for (uint32_t known : {12u, 16u, 40u, 52u, 56u, 64u, 108u, 124u}) {
        if (headerSize == known) return true;
    }
    return false;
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
    if (!DeclaresSaneBmpHeaders(data, size)) return false;
    LoaderOwner owner{gdk_pixbuf_loader_new()};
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
