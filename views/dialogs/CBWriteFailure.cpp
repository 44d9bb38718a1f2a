#include "views/dialogs/CBWriteFailure.h"

#include <cerrno>

#include "kernel/files/ZKFileUtils.h"
#include "kernel/system/ZKLog.h"

namespace {

// The way to write somewhere else, as the end of a sentence: "... to save it <where>."
juce::String Elsewhere(CBWriteAction action, const char* where) {
    if (action == CBWriteAction::kSave) return juce::String("use Save As... to save it ") + where;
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
            return "The folder is no longer there. " +
                   ElsewhereSentence(action, "in a folder that is there");
        case EFBIG:
            return "The file is too large for this disk. " +
                   ElsewhereSentence(action, "in a folder of another disk");
        case EIO:
            return "The disk could not be written: it may be damaged or no longer connected. " +
                   ElsewhereSentence(action, "in a folder of another disk");
        default:
            return juce::String("The system refused to write it (") + ZKGetErrnoText(err) + "). " +
                   ElsewhereSentence(action, "in another folder");
    }
}
