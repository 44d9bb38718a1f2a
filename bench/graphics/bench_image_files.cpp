// Encoding and decoding a 12-megapixel picture in each format through ZGImageFile, beside the
// same work done by bare library calls on the same pixels, to show what the layer costs. Both
// sides start from and end in the same 32-bit pixels (blue, green, red, alpha in memory), use the
// same compression settings (libjpeg quality 80; libpng's and libtiff's defaults, TIFF without
// compression), write into memory and reuse their output buffers from one iteration to the next.
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "graphics/images/ZGImageFile.h"

namespace {

constexpr uint32_t kWidth = 4000;
constexpr uint32_t kHeight = 3000;
constexpr size_t kRowBytes = size_t{kWidth} * 4;
// The uncompressed TIFF cases are bound by memory, and each run's first iteration faults in the
// pages of its output: half a second leaves a few iterations, whose mean that first one skews.
// Every case takes the same minimum, so that each layer call and its bare calls are measured alike.
constexpr double kMinSeconds = 3.0;

const ZGImagePixels& Picture() {
    static const ZGImagePixels picture = [] {
        ZGImagePixels p;
        p.width = kWidth;
        p.height = kHeight;
        p.rowBytes = kRowBytes;
        p.littleEndian = true;
        p.pixels.resize(kRowBytes * kHeight);
        for (uint32_t y = 0; y < kHeight; ++y) {
            for (uint32_t x = 0; x < kWidth; ++x) {
                uint8_t* px = &p.pixels[size_t{y} * p.rowBytes + size_t{x} * 4];
                px[0] = uint8_t(x * 255 / kWidth), px[1] = uint8_t(y * 255 / kHeight);
                px[2] = uint8_t((x ^ y) & 0x3F), px[3] = 255;
            }
        }
        return p;
    }();
    return picture;
}

const uint8_t* Row(uint32_t y) {
    return &Picture().pixels[size_t{y} * kRowBytes];
}

std::vector<uint8_t> Encoded(ZGImageFileFormat format) {
    std::vector<uint8_t> bytes;
    ZGImageFile::Encode(Picture(), format, 0.8, true, &bytes);
    return bytes;
}

void Encode(benchmark::State& state) {
    const auto format = static_cast<ZGImageFileFormat>(state.range(0));
    const ZGImagePixels& picture = Picture();
    std::vector<uint8_t> bytes;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ZGImageFile::Encode(picture, format, 0.8, true, &bytes));
    }
}
BENCHMARK(Encode)
    ->Arg(kZGImageFileJPEG)
    ->Arg(kZGImageFilePNG)
    ->Arg(kZGImageFileTIFF)
    ->MinTime(kMinSeconds)
    ->Unit(benchmark::kMillisecond);

void Decode(benchmark::State& state) {
    const std::vector<uint8_t> bytes = Encoded(static_cast<ZGImageFileFormat>(state.range(0)));
    ZGImagePixels image;
    image.littleEndian = true;
    // The picture's memory is touched once before the timing, as the bare calls' is.
    ZGImageFile::ReadFromMemory(bytes.data(), bytes.size(), &image);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ZGImageFile::ReadFromMemory(bytes.data(), bytes.size(), &image));
    }
}
BENCHMARK(Decode)
    ->Arg(kZGImageFileJPEG)
    ->Arg(kZGImageFilePNG)
    ->Arg(kZGImageFileTIFF)
    ->MinTime(kMinSeconds)
    ->Unit(benchmark::kMillisecond);

void BareJpegEncode(benchmark::State& state) {
    Picture();
    for (auto _ : state) {
        jpeg_compress_struct c{};
        jpeg_error_mgr errors{};
        c.err = jpeg_std_error(&errors);
        jpeg_create_compress(&c);
        unsigned char* out = nullptr;
        unsigned long size = 0;
        jpeg_mem_dest(&c, &out, &size);
        c.image_width = kWidth;
        c.image_height = kHeight;
        c.input_components = 4;
        c.in_color_space = JCS_EXT_BGRX;
        jpeg_set_defaults(&c);
        jpeg_set_quality(&c, 80, TRUE);
        jpeg_start_compress(&c, TRUE);
        while (c.next_scanline < kHeight) {
            JSAMPROW row = const_cast<uint8_t*>(Row(c.next_scanline));
            jpeg_write_scanlines(&c, &row, 1);
        }
        jpeg_finish_compress(&c);
        jpeg_destroy_compress(&c);
        std::free(out);
    }
}
BENCHMARK(BareJpegEncode)->MinTime(kMinSeconds)->Unit(benchmark::kMillisecond);

void BareJpegDecode(benchmark::State& state) {
    const std::vector<uint8_t> bytes = Encoded(kZGImageFileJPEG);
    std::vector<uint8_t> pixels(kRowBytes * kHeight);
    for (auto _ : state) {
        jpeg_decompress_struct d{};
        jpeg_error_mgr errors{};
        d.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&d);
        jpeg_mem_src(&d, bytes.data(), bytes.size());
        jpeg_read_header(&d, TRUE);
        d.out_color_space = JCS_EXT_BGRA;
        jpeg_start_decompress(&d);
        while (d.output_scanline < d.output_height) {
            JSAMPROW row = &pixels[size_t{d.output_scanline} * kRowBytes];
            jpeg_read_scanlines(&d, &row, 1);
        }
        jpeg_finish_decompress(&d);
        jpeg_destroy_decompress(&d);
    }
}
BENCHMARK(BareJpegDecode)->MinTime(kMinSeconds)->Unit(benchmark::kMillisecond);

void AppendPng(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// libpng's writer with its default filters and compression, as the layer uses it; libpng itself
// drops the alpha byte and swaps blue and red.
void BarePngEncode(benchmark::State& state) {
    Picture();
    std::vector<uint8_t> out;
    for (auto _ : state) {
        out.clear();
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_set_write_fn(png, &out, &AppendPng, nullptr);
        png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        png_set_bgr(png);
        png_set_filler(png, 0, PNG_FILLER_AFTER);
        for (uint32_t y = 0; y < kHeight; ++y) png_write_row(png, Row(y));
        png_write_end(png, info);
        png_destroy_write_struct(&png, &info);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BarePngEncode)->MinTime(kMinSeconds)->Unit(benchmark::kMillisecond);

void BarePngDecode(benchmark::State& state) {
    const std::vector<uint8_t> bytes = Encoded(kZGImageFilePNG);
    std::vector<uint8_t> pixels(kRowBytes * kHeight);
    for (auto _ : state) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_memory(&image, bytes.data(), bytes.size());
        image.format = PNG_FORMAT_BGRA;
        png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
    }
}
BENCHMARK(BarePngDecode)->MinTime(kMinSeconds)->Unit(benchmark::kMillisecond);

// libtiff reads and writes through callbacks: a file held in memory, or one that grows at its end.
struct TiffBytes {
    std::vector<uint8_t>* bytes;
    uint64_t at = 0;
};

tmsize_t TiffRead(thandle_t h, void* to, tmsize_t n) {
    auto* f = static_cast<TiffBytes*>(h);
    const uint64_t size = f->bytes->size();
    const uint64_t count = f->at < size ? std::min<uint64_t>(n, size - f->at) : 0;
    if (count > 0) std::memcpy(to, f->bytes->data() + f->at, count);
    f->at += count;
    return static_cast<tmsize_t>(count);
}

tmsize_t TiffWrite(thandle_t h, void* from, tmsize_t n) {
    auto* f = static_cast<TiffBytes*>(h);
    const auto* p = static_cast<const uint8_t*>(from);
    if (f->at > f->bytes->size()) f->bytes->resize(f->at);
    const size_t inside = std::min<size_t>(n, f->bytes->size() - f->at);
    if (inside > 0) std::memcpy(f->bytes->data() + f->at, p, inside);
    f->bytes->insert(f->bytes->end(), p + inside, p + n);
    f->at += n;
    return n;
}

toff_t TiffSeek(thandle_t h, toff_t offset, int whence) {
    auto* f = static_cast<TiffBytes*>(h);
    f->at = (whence == SEEK_CUR ? f->at : whence == SEEK_END ? f->bytes->size() : 0) + offset;
    return f->at;
}

int TiffClose(thandle_t) {
    return 0;
}
toff_t TiffSize(thandle_t h) {
    return static_cast<TiffBytes*>(h)->bytes->size();
}
int TiffMap(thandle_t, void**, toff_t*) {
    return 0;
}
void TiffUnmap(thandle_t, void*, toff_t) {}

TIFF* TiffOpen(TiffBytes* file, const char* mode) {
    return TIFFClientOpen("memory", mode, file, &TiffRead, &TiffWrite, &TiffSeek, &TiffClose,
                          &TiffSize, &TiffMap, &TiffUnmap);
}

// 8-bit RGB strips of libtiff's default size: the alpha byte dropped and blue and red swapped by
// hand, since libtiff takes no other layout.
void BareTiffEncode(benchmark::State& state) {
    Picture();
    std::vector<uint8_t> out;
    std::vector<uint8_t> rgb(size_t{kWidth} * 3);
    for (auto _ : state) {
        out.clear();
        out.reserve(size_t{kWidth} * 3 * kHeight + 4096);
        TiffBytes file{&out};
        TIFF* t = TiffOpen(&file, "wm");
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, kWidth);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, kHeight);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
        TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(t, TIFFTAG_XRESOLUTION, 144.0f);
        TIFFSetField(t, TIFFTAG_YRESOLUTION, 144.0f);
        for (uint32_t y = 0; y < kHeight; ++y) {
            const uint8_t* p = Row(y);
            for (uint32_t x = 0; x < kWidth; ++x, p += 4) {
                rgb[3 * x] = p[2], rgb[3 * x + 1] = p[1], rgb[3 * x + 2] = p[0];
            }
            TIFFWriteScanline(t, rgb.data(), y, 0);
        }
        TIFFWriteDirectory(t);
        TIFFClose(t);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BareTiffEncode)->MinTime(kMinSeconds)->Unit(benchmark::kMillisecond);

// The same strips read row by row and widened to 4 bytes.
void BareTiffDecode(benchmark::State& state) {
    std::vector<uint8_t> bytes = Encoded(kZGImageFileTIFF);
    std::vector<uint8_t> pixels(kRowBytes * kHeight);
    std::vector<uint8_t> rgb(size_t{kWidth} * 3);
    for (auto _ : state) {
        TiffBytes file{&bytes};
        TIFF* t = TiffOpen(&file, "rm");
        for (uint32_t y = 0; y < kHeight; ++y) {
            TIFFReadScanline(t, rgb.data(), y, 0);
            uint8_t* p = &pixels[size_t{y} * kRowBytes];
            for (uint32_t x = 0; x < kWidth; ++x, p += 4) {
                p[0] = rgb[3 * x + 2], p[1] = rgb[3 * x + 1], p[2] = rgb[3 * x], p[3] = 255;
            }
        }
        TIFFClose(t);
    }
}
BENCHMARK(BareTiffDecode)->MinTime(kMinSeconds)->Unit(benchmark::kMillisecond);

}  // namespace
