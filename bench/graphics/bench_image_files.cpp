// Encoding and decoding a 12-megapixel picture in each format through ZGImageFile, beside the
// same work done by bare library calls on the same pixels, to show what the layer costs.
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <png.h>
#include <cstdio>

#include <cstdlib>
#include <vector>

#include "graphics/images/ZGImageFile.h"

namespace {

constexpr uint32_t kWidth = 4000;
constexpr uint32_t kHeight = 3000;

const ZGImagePixels& Picture() {
    static const ZGImagePixels picture = [] {
        ZGImagePixels p;
        p.width = kWidth;
        p.height = kHeight;
        p.rowBytes = kWidth * 4;
        p.littleEndian = true;
        p.pixels.resize(size_t{p.rowBytes} * kHeight);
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

std::vector<uint8_t> Encoded(ZGImageFileFormat format) {
    std::vector<uint8_t> bytes;
    ZGImageFile::Encode(Picture(), format, 0.8, true, &bytes);
    return bytes;
}

void Encode(benchmark::State& state) {
    const auto format = static_cast<ZGImageFileFormat>(state.range(0));
    std::vector<uint8_t> bytes;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ZGImageFile::Encode(Picture(), format, 0.8, true, &bytes));
    }
}
BENCHMARK(Encode)
    ->Arg(kZGImageFileJPEG)
    ->Arg(kZGImageFilePNG)
    ->Arg(kZGImageFileTIFF)
    ->Unit(benchmark::kMillisecond);

void Decode(benchmark::State& state) {
    const std::vector<uint8_t> bytes = Encoded(static_cast<ZGImageFileFormat>(state.range(0)));
    ZGImagePixels image;
    image.littleEndian = true;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ZGImageFile::ReadFromMemory(bytes.data(), bytes.size(), &image));
    }
}
BENCHMARK(Decode)
    ->Arg(kZGImageFileJPEG)
    ->Arg(kZGImageFilePNG)
    ->Arg(kZGImageFileTIFF)
    ->Unit(benchmark::kMillisecond);

// The bare libraries, from and to the same 32-bit pixels (BGRA in memory).
void BareJpegEncode(benchmark::State& state) {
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
        c.in_color_space = JCS_EXT_BGRA;
        jpeg_set_defaults(&c);
        jpeg_set_quality(&c, 80, TRUE);
        jpeg_start_compress(&c, TRUE);
        while (c.next_scanline < kHeight) {
            JSAMPROW row = const_cast<uint8_t*>(
                &Picture().pixels[size_t{c.next_scanline} * Picture().rowBytes]);
            jpeg_write_scanlines(&c, &row, 1);
        }
        jpeg_finish_compress(&c);
        jpeg_destroy_compress(&c);
        std::free(out);
    }
}
BENCHMARK(BareJpegEncode)->Unit(benchmark::kMillisecond);

void BareJpegDecode(benchmark::State& state) {
    const std::vector<uint8_t> bytes = Encoded(kZGImageFileJPEG);
    std::vector<uint8_t> pixels(size_t{kWidth} * kHeight * 4);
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
            JSAMPROW row = &pixels[size_t{d.output_scanline} * kWidth * 4];
            jpeg_read_scanlines(&d, &row, 1);
        }
        jpeg_finish_decompress(&d);
        jpeg_destroy_decompress(&d);
    }
}
BENCHMARK(BareJpegDecode)->Unit(benchmark::kMillisecond);

void BarePngEncode(benchmark::State& state) {
    for (auto _ : state) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = kWidth;
        image.height = kHeight;
        image.format = PNG_FORMAT_BGR;
        png_alloc_size_t size = 0;
        // The simplified writer takes 3-byte pixels: the alpha byte cannot be skipped by it.
        std::vector<uint8_t> bgr(size_t{kWidth} * kHeight * 3);
        for (size_t i = 0, j = 0; i < bgr.size(); i += 3, j += 4) {
            bgr[i] = Picture().pixels[j], bgr[i + 1] = Picture().pixels[j + 1];
            bgr[i + 2] = Picture().pixels[j + 2];
        }
        png_image_write_get_memory_size(image, size, 0, bgr.data(), 0, nullptr);
        std::vector<uint8_t> out(size);
        png_image_write_to_memory(&image, out.data(), &size, 0, bgr.data(), 0, nullptr);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BarePngEncode)->Unit(benchmark::kMillisecond);

void BarePngDecode(benchmark::State& state) {
    const std::vector<uint8_t> bytes = Encoded(kZGImageFilePNG);
    std::vector<uint8_t> pixels(size_t{kWidth} * kHeight * 4);
    for (auto _ : state) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_memory(&image, bytes.data(), bytes.size());
        image.format = PNG_FORMAT_BGRA;
        png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
    }
}
BENCHMARK(BarePngDecode)->Unit(benchmark::kMillisecond);

}  // namespace
