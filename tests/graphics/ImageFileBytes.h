#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Bytes of image files as the image tests make and inspect them.
using Bytes = std::vector<uint8_t>;

// A whole file; empty when it cannot be read.
inline Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes a whole file.
inline void WriteBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// The big-endian 32-bit number at byte at.
inline uint32_t BigEndian32(const Bytes& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// The CRC of PNG chunks, to make headers that declare what a test wants.
inline uint32_t PngCrc(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Appends v as 4 big-endian bytes.
inline void AppendBigEndian32(Bytes* b, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) b->push_back(uint8_t(v >> shift));
}

// Appends a PNG chunk of that type and data with its length and CRC.
inline void AppendPngChunk(Bytes* png, const char* type, const Bytes& data) {
    AppendBigEndian32(png, uint32_t(data.size()));
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png->insert(png->end(), body.begin(), body.end());
    AppendBigEndian32(png, PngCrc(body.data(), body.size()));
}

// A PNG signature and header declaring a picture of that size, without any pixel data.
inline Bytes PngHeaderOnly(uint32_t width, uint32_t height) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    AppendBigEndian32(&header, width);
    AppendBigEndian32(&header, height);
    header.insert(header.end(), {8, 6, 0, 0, 0});
    AppendPngChunk(&png, "IHDR", header);
    return png;
}

// A small SVG drawing, as a document could name it for an image whatever its file name.
inline Bytes SmallSvg() {
    const std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\">"
        "<rect width=\"4\" height=\"4\" fill=\"#ff0000\"/></svg>\n";
    return Bytes(text.begin(), text.end());
}
