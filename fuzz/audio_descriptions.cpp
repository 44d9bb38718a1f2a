// Audio descriptions as files, documents and sound-file readers hand them over. Input: a selector
// byte (bit 0: big-endian; bits 1–2: which form), then the bytes of that form: the 20-byte file
// form, a value chunk holding the value form, or a text read as a PCM encoding and as a format
// code. Whatever reads must describe a valid stream or nothing, and write and read back the same.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "kernel/files/ZKFile.h"
#include "kernel/system/ZKStatus.h"
#include "kernel/text/ZKString.h"
#include "kernel/values/ZKValue.h"
#include "sound/descriptions/WKAudioFormat.h"
#include "sound/descriptions/WKAudioInfo.h"
#include "sound/descriptions/WKAudioPCMInfo.h"

namespace {

// A description is valid with consistent fields, or all zero.
void CheckShape(const WKAudioInfo& info) {
    if (info.valid == 0) {
        Check(info == kWKNullAudioInfo);
        return;
    }
    Check(info.valid == 1 && info.channelCount > 0 && std::isfinite(info.sampleRate) &&
          info.sampleRate > 0.0);
    Check(info.sampleCount / info.channelCount == info.frameCount);
}

void FileForm(const uint8_t* data, size_t size, unsigned int order) {
    ZKFile input(data, static_cast<unsigned int>(size));
    Check(input.OpenForRead() == kZKNoErr);
    input.SetEndianness(order);
    WKAudioInfo info;
    const int err = info.ReadFromFile(input);
    CheckShape(info);
    if (err != kZKNoErr || info.valid == 0) return;
    ZKFile output(kZKFileMemory);
    Check(output.CreateForReadWrite() == kZKNoErr);
    output.SetEndianness(order);
    Check(info.WriteToFile(output) == kZKNoErr);
    Check(StreamBytes(output).size() == 20);
    Check(std::memcmp(StreamBytes(output).data(), data, 20) == 0);
    Check(output.SetPos(0) == kZKNoErr);
    WKAudioInfo back;
    Check(back.ReadFromFile(output) == kZKNoErr);
    Check(back == info);
}

void ValueForm(const uint8_t* data, size_t size, unsigned int order, bool strict) {
    ZKFile input(data, static_cast<unsigned int>(size));
    Check(input.OpenForRead() == kZKNoErr);
    input.SetEndianness(order);
    ZKValue value;
    if (value.ReadFromFile(input) != kZKNoErr) return;
    WKAudioInfo info;
    Check(info.ReadFromValue(value, strict));
    CheckShape(info);
    if (info.valid == 0) return;
    ZKValue written;
    info.WriteToValue(&written);
    WKAudioInfo back;
    Check(back.ReadFromValue(written, true));
    Check(back == info);
}

void Texts(const uint8_t* data, size_t size) {
    const ZKString text(reinterpret_cast<const char*>(data), static_cast<unsigned int>(size));
    const WKAudioPCMInfo pcmInfo = WKAudioPCMInfoFromZKString(text);
    Check(WKAudioPCMInfoFromZKString(WKAudioPCMInfoToZKString(pcmInfo, true)) == pcmInfo);
    const WKAudioFormat format = WKAudioFormatFromZKString(text);
    Check(format.code[7] == 0);
    Check(WKAudioFormatFromZKString(WKAudioFormatToZKString(format)) == format);
    if (size >= 4) {
        uint32_t word = 0;
        std::memcpy(&word, data, 4);
        if (WKAudioPCMInfoIsValid(word))
            Check(WKAudioPCMInfoFromZKString(WKAudioPCMInfoToZKString(word, true)) == word);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const unsigned int order = (data[0] & 1) != 0 ? kZKFileBigEndian : kZKFileLittleEndian;
    switch ((data[0] >> 1) & 3) {
        case 0:
            FileForm(data + 1, size - 1, order);
            break;
        case 1:
            ValueForm(data + 1, size - 1, order, false);
            break;
        case 2:
            ValueForm(data + 1, size - 1, order, true);
            break;
        default:
            Texts(data + 1, size - 1);
            break;
    }
    return 0;
}
