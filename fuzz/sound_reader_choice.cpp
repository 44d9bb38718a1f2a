// The choice of a sound-file reader by a file's extension and, failing that, by trial: any bytes
// under any extension that some reader lists, or none that any lists, with the system reader
// preferred or not. Input: a byte whose low bits pick the extension (the recognised ones in order,
// then "txt" and none) and whose high bit prefers the system reader, then the file's bytes.
// The description read without a reader kept must be the one the kept reader gives, and that
// reader must read to the end as every reader does.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/sound_file_support.h"
#include "kernel/text/ZKString.h"
#include "sound/descriptions/WKAudioFileInfo.h"
#include "sound/readers/WKSoundFileReader.h"
#include "sound/settings/WKSoundSettings.h"

namespace {

// The extension picked by the selector's low bits, with its dot; empty for none.
std::string Extension(uint8_t selector) {
    const ZKStringArray& recognised = WKSoundFileReader::GetRecognizedFileExtensions();
    const size_t choices = recognised.size() + 2;
    const size_t pick = (selector & 0x7Fu) % choices;
    if (pick < recognised.size()) return "." + recognised[pick].str();
    return pick == recognised.size() ? ".txt" : "";
}

bool IsAReaderName(const ZKString& name) {
    return name == ZKString("SndFile") || name == ZKString("Mad") || name == ZKString("FFmpeg");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    WKSoundSettings::Provider values = WKSoundSettings::sShared.GetProvider();
    values.preferSysReader = (data[0] & 0x80u) != 0;
    WKSoundSettings::sShared.SetProvider(values);
    const FuzzInputFile file(data + 1, size - 1, Extension(data[0]));
    const ZKFilePath path(file.Path());

    WKAudioFileInfo info;
    ZKString name, raw;
    const int described = WKSoundFileReader::ReadSoundInfo(path, &info, &name, &raw);
    std::unique_ptr<WKSoundFileReader> reader = WKSoundFileReader::New(path, true);
    Check((described == 0) == (reader != nullptr));
    if (reader == nullptr) {
        Check(name.IsEmpty() && raw.IsEmpty() && !info.valid);
        return 0;
    }
    Check(reader->IsOpened());
    Check(IsAReaderName(reader->GetReaderName()) && reader->GetReaderName() == name);
    const WKAudioFileInfo& kept = reader->GetFileInfo();
    Check(kept.valid && info.valid);
    Check(kept == info);
    CheckReadsToTheEnd(*reader);
    return 0;
}
