/*
 * Explains in words why a chosen sound file cannot be used, and repeats the chooser until the user
 * picks a readable sound or gives up. CBDialogChooseReadableSound turns the chooser's answer into
 * a kernel path and passes it to CBDescribeUnreadableSound, where an empty text means that the
 * sound is accepted. Any other text goes into an alert, after which the chooser can reopen in the
 * folder of the refused file. The folder of an accepted sound is handed to CBPanelFolders for the
 * next chooser.
 */
#include "views/dialogs/CBSoundChoice.h"

#include "kernel/files/ZKFileUtils.h"
#include "sound/readers/WKSoundFileReader.h"
#include "views/dialogs/CBPanelFolders.h"
#include "widgets/conversions/JCConversions.h"
#include "widgets/dialogs/JCDialogs.h"
#include "widgets/dialogs/JCResponder.h"

// The kind of entry is tested before the permission, so that a missing file or a folder gets its
// own message and not the one about reading.
juce::String CBDescribeFileEntryProblem(const ZKFilePath& path, const char* kind) {
    switch (ZKFileUtils::GetEntryKind(path)) {
        case ZKFileUtils::kEntryMissing:
            return "There is no file at \"" + ZK2JCString(path.String()) + "\".";
        case ZKFileUtils::kEntryFolder:
            return juce::String("It is a folder, not a ") + kind + " file.";
        case ZKFileUtils::kEntryOther:
            return "It is not a regular file (it is a pipe, a device or a socket).";
        case ZKFileUtils::kEntryFile:
            break;
    }
    if (!ZKFileUtils::FileIsReadable(path)) {
        return "You are not allowed to read it: ask its owner for the permission, or open a copy.";
    }
    return {};
}

// The first test that applies gives the text. ReadSoundInfo returning 0 means that a reader
// described the sound, which ends the function at once with an empty text; the later tests only
// look for the reason of a failure.
juce::String CBDescribeUnreadableSound(const ZKFilePath& path) {
    if (WKSoundFileReader::ReadSoundInfo(path, nullptr, nullptr, nullptr) == 0) return {};
    const juce::String problem = CBDescribeFileEntryProblem(path, "sound");
    if (problem.isNotEmpty()) return problem;
    unsigned long long size = 0;
    if (ZKFileUtils::GetFileInfo(path, &size, nullptr, nullptr) == 0 && size == 0) {
        return "It is empty: the file holds no bytes at all.";
    }
    // The reader is chosen by the extension alone: a sound under another format's extension is
    // not tried by the reader that would take it.
    const juce::String rule =
        "Zonoscribe reads a sound with the reader of its extension (\".wav\", \".aiff\", "
        "\".flac\", \".mp3\"...).";
    const juce::String extension = ZK2JCString(path.Extension());
    const juce::String name = extension.isEmpty()
                                  ? juce::String("its name has no extension")
                                  : "its name ends in \"." + extension + "\"";
    const juce::String content = ZK2JCString(WKSoundFileReader::ExtensionOfContent(path));
    // If the content of take.wav is recognised as "flac", the two differ and the user is told to
    // rename the file to end in ".flac". The comparison ignores case, so TAKE.FLAC with the same
    // content is no mismatch and goes on to the next test.
    if (content.isNotEmpty() && !content.equalsIgnoreCase(extension)) {
        return "It holds sound in the " + content.toUpperCase() + " format, but " + name + ". " +
               rule + " Rename it to end in \"." + content + "\", then choose it again.";
    }
    if (content.isNotEmpty()) {
        return "It begins as a " + content.toUpperCase() +
               " file, but Zonoscribe cannot read its sound: it may be damaged, or of a kind of " +
               content.toUpperCase() + " that Zonoscribe does not read.";
    }
    if (extension.isEmpty()) return "Its name has no extension. " + rule;
    return "Its format is not one that Zonoscribe reads, or it does not match its extension \"." +
           extension + "\". " + rule;
}

juce::File CBSoundSearchFolder(const ZKFilePath& sound, const ZKFilePath& document) {
    // For /disk/takes/day/a.wav with the folder "day" gone, the walk tries /disk/takes/day, then
    // returns /disk/takes if that exists. It stops before the root. An empty or relative sound
    // path skips the walk and leaves the document's folder.
    if (sound.IsAbsolute()) {
        for (juce::File folder = ZK2JCFilePath(sound).getParentDirectory(); !folder.isRoot();
             folder = folder.getParentDirectory()) {
            if (folder.isDirectory()) return folder;
        }
    }
    return document.IsAbsolute() ? ZK2JCFilePath(document).getParentDirectory() : juce::File();
}

namespace {

// The alert of a chosen sound whose name a kernel path cannot hold: the same form as an unreadable
// sound's, since the user's way out is the same, another sound or a renamed one.
juce::String DescribeRefusedSound(const juce::File& file, ZKPathRefusal refusal) {
    const juce::String name =
        JCNameForAlert(JCFilePathForDisplay(file).fromLastOccurrenceOf("/", false, false));
    // The refusal text becomes a sentence of the alert: its first letter is raised here and the
    // full stop is added by the string that follows it.
    const juce::String reason = JCPathRefusalText(refusal);
    return "The sound file \"" + name + "\" cannot be used.\n\n" +
           reason.substring(0, 1).toUpperCase() + reason.substring(1) +
           ". Rename the file or its folder, then choose it again, or choose another sound.";
}

}  // namespace

bool CBDialogChooseReadableSound(const juce::File& folder, ZKFilePath* path,
                                 const juce::String& title, const juce::Component* near) {
    // The folder's text in folder syntax ends with "/", which the chooser would keep and show.
    juce::File start =
        folder != juce::File()
            ? folder
            : juce::File(
                  ZK2JCString(CBPanelFolders::StartFolder(CBPanelFolders::kChooseSound).String()));
    for (;;) {
        juce::File file;
        if (!JCDialogOpenSoundFileIn(start, &file, title)) return false;
        ZKPathRefusal refusal = ZKPathRefusal::kNone;
        const ZKFilePath chosen = JC2ZKFilePath(file, false, &refusal);
        juce::String message;
        // A refused name leaves no kernel path to work with, so the message and the next start
        // folder come from the juce::File in this branch.
        if (chosen.IsEmpty()) {
            message = DescribeRefusedSound(file, refusal);
            start = file.getParentDirectory();
        } else {
            const juce::String reason = CBDescribeUnreadableSound(chosen);
            if (reason.isEmpty()) {
                // Only an accepted sound is remembered and written to *path, so a cancel after
                // several refusals leaves both as they were.
                CBPanelFolders::RememberFolderOf(CBPanelFolders::kChooseSound, chosen);
                *path = chosen;
                return true;
            }
            message = "The sound file \"" + ZK2JCString(chosen.FileName()) +
                      "\" cannot be read.\n\n" + reason;
            start = ZK2JCFilePath(chosen).getParentDirectory();
        }
        if (JCAlertCustom(message, "Choose Another Sound...", "Cancel", {}, {}, true, near) !=
            kJCAlertFirstButton) {
            return false;
        }
    }
}
