// XPM pictures, the text arrays of the program's icons and of the plug-ins' panel buttons. Input:
// any bytes, split at line feeds into the decoder's lines (a 0 byte ends a line early, as in a C
// string). The client records what it is asked and checks it: one image at most, of a side the
// decoder accepts, and every pixel inside it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "widgets/drawing/XPMDecoder.h"

namespace {

class CheckingClient : public XPMDecoderClient {
public:
    int CreateImage(unsigned int width, unsigned int height) override {
        Check(!created);
        Check(width >= 1 && width <= kXPMMaxSide && height >= 1 && height <= kXPMMaxSide);
        created = true;
        fWidth = width;
        fHeight = height;
        return 0;
    }
    void SetMaskColor(unsigned char, unsigned char, unsigned char) override { Check(created); }
    void SetPixel(unsigned int x, unsigned int y, unsigned char, unsigned char,
                  unsigned char) override {
        Check(created && x < fWidth && y < fHeight);
        ++pixels;
    }
    unsigned long long Area() const { return static_cast<unsigned long long>(fWidth) * fHeight; }
    bool created = false;
    unsigned long long pixels = 0;

private:
    unsigned int fWidth = 0;
    unsigned int fHeight = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += static_cast<char>(data[i]);
        }
    }
    lines.push_back(line);
    std::vector<const char*> pointers;
    for (const std::string& l : lines) pointers.push_back(l.c_str());
    pointers.push_back(nullptr);

    CheckingClient client;
    const int status = XPMDecoder_ReadDataFromLines(&client, pointers.data());
    Check(status == kXPMNoErr || status == kXPMErr);
    // A success set every pixel of the image it made.
    if (status == kXPMNoErr) Check(client.created && client.pixels == client.Area());
    return 0;
}
