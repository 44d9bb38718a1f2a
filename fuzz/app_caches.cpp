// The caches file and file-open requests. Input: any bytes, written as the caches file of a
// settings folder and read as the application reads it at start (CAppCaches::Load), then taken
// as the text of a file-open request. Whatever the input, at most 10 recent files are restored,
// each of them an absolute path, the file is either read and left as it was or set aside whole,
// what the end writes is never larger than the start accepts and reads back to the same recent
// files, and a request names an absolute path or nothing.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/CAppCaches.h"
#include "app/CApplication.h"
#include "app/CMenuBarHelpers.h"
#include "fuzz/fuzz_support.h"
#include "kernel/text/ZKStringEncoding.h"
#include "widgets/conversions/JCConversions.h"

namespace {

// The settings folder: made once in TMPDIR, removed at exit.
const juce::File& SettingsFolder() {
    static const FuzzFolder made("zono-fuzz-caches-");
    static const juce::File folder(made.Path());
    return folder;
}

std::string Bytes(const juce::File& file) {
    std::ifstream in(file.getFullPathName().toStdString(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static juce::ScopedJuceInitialiser_GUI juce;
    const juce::File file = SettingsFolder().getChildFile(CAppCaches::kFileName);
    const juce::File aside = SettingsFolder().getChildFile(CAppCaches::kBadFileName);
    aside.deleteFile();
    file.replaceWithData(data, size);
    const ZKFilePath folder = JC2ZKFilePath(SettingsFolder(), true);
    {
        CAppCaches caches;
        caches.Load(folder);
        const juce::StringArray recent = CMenuBarHelpers::GetMenuRecentFiles();
        Check(recent.size() <= CMenuBarHelpers::kMaxRecentFiles);
        for (const juce::String& path : recent) Check(path.startsWithChar('/'));
        // Read and left as it was, or set aside whole and nothing restored.
        const std::string given(reinterpret_cast<const char*>(data), size);
        if (file.existsAsFile()) {
            Check(!aside.exists() && Bytes(file) == given);
        } else {
            Check(Bytes(aside) == given && CMenuBarHelpers::GetNumberOfRecentFiles() == 0);
        }
        caches.Save();
    }
    const juce::StringArray restored = CMenuBarHelpers::GetMenuRecentFiles();
    Check(file.getSize() <= static_cast<juce::int64>(CAppCaches::kMaxFileBytes));
    aside.deleteFile();
    {
        CAppCaches again;
        again.Load(folder);
        Check(!aside.exists());
        Check(CMenuBarHelpers::GetMenuRecentFiles() == restored);
    }
    // A request reaches the text form only as UTF-8: the application refuses other bytes before
    // the toolkit reads them, as the toolkit's own reading asserts.
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (ZKIsUTF8(bytes)) {
        const juce::String request = CApplication::RequestedFilePath(
            juce::String::fromUTF8(bytes.data(), static_cast<int>(bytes.size())));
        Check(request.isEmpty() || (request.startsWithChar('/') && request == request.trim()));
    }
    CMenuBarHelpers::ClearMenuRecentFiles();
    return 0;
}
