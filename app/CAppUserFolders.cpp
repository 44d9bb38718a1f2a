#include "app/CAppUserFolders.h"

namespace {

bool IsUnknown(const juce::File& folder) {
    return folder.getFullPathName().isEmpty();
}

// Why the folder is not there: an entry that is no folder stands at its place or at a parent's,
// or the system refused for its own reason.
juce::String WhyNotMade(const juce::File& folder, const juce::Result& result) {
    if (IsUnknown(folder)) return "no home folder is known";
    for (juce::File entry = folder; !entry.isDirectory(); entry = entry.getParentDirectory()) {
        if (entry.exists()) return "\"" + entry.getFullPathName() + "\" is a file, not a folder";
        if (entry == entry.getParentDirectory()) break;
    }
    return result.failed() ? result.getErrorMessage() : juce::String("unknown reason");
}

}  // namespace

juce::String CAppMakeUserFolders(const juce::Array<juce::File>& folders,
                                 const juce::File& settingsFolder) {
    juce::File first;
    juce::String reason;
    bool failed = false;
    for (const juce::File& folder : folders) {
        const juce::Result result =
            IsUnknown(folder) ? juce::Result::fail({}) : folder.createDirectory();
        if (!IsUnknown(folder) && folder.isDirectory()) continue;
        // The settings folder first: its loss is the one the user must hear of.
        if (!failed || folder == settingsFolder) {
            first = folder;
            reason = WhyNotMade(folder, result);
        }
        failed = true;
    }
    if (!failed) return {};
    const juce::String place = IsUnknown(first) ? juce::String("the user's folder")
                                                : "the folder \"" + first.getFullPathName() + "\"";
    juce::String text = "Zonoscribe cannot create " + place + ": " + reason + ".\n\n";
    if (IsUnknown(settingsFolder) || !settingsFolder.isDirectory()) {
        text << "Your settings will not be kept: the preferences and the recent files are lost "
                "when Zonoscribe quits.";
    } else {
        text << "Your settings are kept, but the default library, the templates or the "
                "documentation may be missing.";
    }
    text << "\n\nMake sure that this folder can be created, then start Zonoscribe again.";
    return text;
}
