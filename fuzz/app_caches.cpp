// The caches file and file-open requests. Input: any bytes, written as the caches file of a
// settings folder and read as the application reads it at start, then taken as the text of a
// file-open request. Whatever the input, at most 10 recent files are restored, their text form
// holds at most 10 lines, and a request names an absolute path or nothing.
#include <cstdint>
#include <cstdlib>

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/CApplication.h"
#include "app/CMenuBarHelpers.h"
#include "fuzz/fuzz_support.h"

namespace {

const juce::File& SettingsFolder() {
    static const juce::File folder = [] {
        juce::File made = juce::File::createTempFile("zono_fuzz_caches");
        made.createDirectory();
        return made;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static juce::ScopedJuceInitialiser_GUI juce;
    const juce::File file = SettingsFolder().getChildFile("Zonoscribe-Caches.xml");
    file.replaceWithData(data, size);
    {
        const std::unique_ptr<juce::ApplicationProperties> caches =
            CApplication::OpenCachesFile(SettingsFolder());
        CApplication::RestoreRecentFiles(*caches);
        Check(CMenuBarHelpers::GetNumberOfRecentFiles() <= CMenuBarHelpers::kMaxRecentFiles);
        juce::StringArray lines;
        lines.addLines(CMenuBarHelpers::GetMenuRecentFilesAsString());
        Check(lines.size() <= CMenuBarHelpers::kMaxRecentFiles);
        // Nothing is written while reading: the file stays as it was given.
        caches->getUserSettings()->setNeedsToBeSaved(false);
    }
    Check(file.getSize() == static_cast<juce::int64>(size));
    const juce::String request = CApplication::RequestedFilePath(
        juce::String::fromUTF8(reinterpret_cast<const char*>(data), static_cast<int>(size)));
    Check(request.isEmpty() || (request.startsWithChar('/') && request == request.trim()));
    CMenuBarHelpers::ClearMenuRecentFiles();
    return 0;
}
