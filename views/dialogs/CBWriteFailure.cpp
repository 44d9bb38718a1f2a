#include "views/dialogs/CBWriteFailure.h"

#include <cerrno>

#include "kernel/files/ZKFileUtils.h"
#include "kernel/system/ZKLog.h"
#include "widgets/conversions/JCConversions.h"

namespace {

// The way to write somewhere else, as the end of a sentence: "... to save it <where>."
juce::String Elsewhere(CBWriteAction action, const char* where) {
    if (action != CBWriteAction::kExport) return juce::String("use Save As... to save it ") + where;
    return juce::String("export again and save it ") + where;
}

// The sentence that starts with the way elsewhere.
juce::String ElsewhereSentence(CBWriteAction action, const char* where) {
    const juce::String clause = Elsewhere(action, where);
    return clause.substring(0, 1).toUpperCase() + clause.substring(1) + ".";
}

// The file itself refuses only when it is there and its folder would let it be replaced;
// otherwise the folder is what the user may not write.
bool IsReadOnlyFileInWritableFolder(const ZKFilePath& path) {
    ZKFilePath folder = path;
    folder.RemoveFileName();
    return ZKFileUtils::GetEntryKind(path) == ZKFileUtils::kEntryFile &&
           !ZKFileUtils::FileIsWritable(path) && ZKFileUtils::DirIsWritable(folder);
}

// What the system said, in its own words, and the way elsewhere.
juce::String SystemRefusal(int err, CBWriteAction action) {
    return juce::String("The system refused to write it (") + ZKGetErrnoText(err) + "). " +
           ElsewhereSentence(action, "in another folder");
}

// A folder of a path chosen just now may never have existed (a name typed in the panel): the
// first folder of the path that is missing is named, under the folder that is there, or what
// stands where a folder should. When the path's folder is there, the system's reason is told.
juce::String MissingFolder(int err, const ZKFilePath& path, CBWriteAction action) {
    const juce::String advice = ElsewhereSentence(action, "in a folder that exists");
    if (!path.IsAbsolute()) return "The folder does not exist. " + advice;
    juce::File missing = ZK2JCFilePath(path).getParentDirectory();
    if (missing.isDirectory()) return SystemRefusal(err, action);
    while (!missing.getParentDirectory().isDirectory()) missing = missing.getParentDirectory();
    const juce::String name = "\"" + JCNameForAlert(missing.getFileName()) + "\"";
    if (missing.exists()) return name + " is a file, not a folder. " + advice;
    return "There is no folder " + name + " in \"" +
           JCNameForAlert(JCFilePathForDisplay(missing.getParentDirectory())) + "\". " + advice;
}

}  // namespace

juce::String CBDescribeWriteFailure(int err, const ZKFilePath& path, CBWriteAction action) {
    switch (err) {
        case 0:
            return {};
        case ENOSPC:
        case EDQUOT:
            return "There is no space left on the disk. Free some space on it and try again, or " +
                   Elsewhere(action, "on another disk") + ".";
        case EACCES:
        case EPERM:
            if (IsReadOnlyFileInWritableFolder(path)) {
                return "The file is read-only. " +
                       ElsewhereSentence(action, "under another name or in another folder");
            }
            return "You do not have permission to write in this folder. " +
                   ElsewhereSentence(action, "in another folder, such as one in your home folder");
        case EROFS:
            return "The disk is read-only. " +
                   ElsewhereSentence(action, "in a folder of another disk");
        case ENAMETOOLONG:
            return "The name is too long for this disk. " +
                   ElsewhereSentence(action, "under a shorter name");
        case ENOENT:
        case ENOTDIR:
            if (action == CBWriteAction::kSave) {
                return "The folder is no longer there. " +
                       ElsewhereSentence(action, "in a folder that is there");
            }
            return MissingFolder(err, path, action);
        case EFBIG:
            return "The file is too large for this disk. " +
                   ElsewhereSentence(action, "in a folder of another disk");
        case EIO:
            return "The disk could not be written: it may be damaged or no longer connected. " +
                   ElsewhereSentence(action, "in a folder of another disk");
        case ENOTCONN:
        case ESTALE:
            return "The disk is no longer connected. Connect it again and try again, or " +
                   Elsewhere(action, "in a folder of another disk") + ".";
        default:
            return SystemRefusal(err, action);
    }
}
