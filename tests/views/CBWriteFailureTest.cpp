// The words of a failed save or export: each reason the system gives, and a folder that is not
// there told apart from one that went.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "kernel/files/ZKFilePath.h"
#include "tests/kernel/FileTestSupport.h"
#include "views/dialogs/CBWriteFailure.h"

namespace {

// Checks the sentence made from an error number, a path and the action that failed; no write is
// attempted. The same ENOENT gives different words according to what is on the disk, so the cases
// need a real folder, set up first: one subfolder removed again and one plain file. An empty path
// stands for a folder that is not known, and the way out in each sentence depends on the action.
TEST(WriteFailureWords, EachReasonIsToldInWordsWithTheWayOut) {
    TestFolder folder;
    // Path() ends with a separator, which the expected words leave out after the folder's name.
    const std::string root = folder.Path().substr(0, folder.Path().size() - 1);
    const std::string went = folder.MakeFolder("went");
    // Made and then removed, so the path is known to lead nowhere while the folder above it
    // exists.
    std::filesystem::remove_all(went);
    folder.WriteFile("notes.txt", "notes");
    const struct {
        const char* what;
        int err;
        // For "Scores/2024/song.zks" two folders are missing, and the words must name the first,
        // "Scores", not "2024".
        std::string path;
        CBWriteAction action;
        // Built at run time where it quotes the test folder, whose path is not fixed.
        std::string said;
    } cases[] = {
        {"the folder of the Score's own file went", ENOENT, went + "song.zks", CBWriteAction::kSave,
         "The folder is no longer there. Use Save As... to save it in a folder that is there."},
        {"a folder typed in Save As", ENOENT, folder / "Scores/2024/song.zks",
         CBWriteAction::kSaveAs,
         "There is no folder \"Scores\" in \"" + root +
             "\". Use Save As... to save it in a folder that exists."},
        {"a file where a folder was typed", ENOTDIR, folder / "notes.txt/song.zks",
         CBWriteAction::kSaveAs,
         "\"notes.txt\" is a file, not a folder. Use Save As... to save it in a folder that "
         "exists."},
        {"an export's folder, not known", ENOENT, "", CBWriteAction::kExport,
         "The folder does not exist. Export again and save it in a folder that exists."},
        {"its folder there: the system's own reason", ENOENT, folder / "song.zks",
         CBWriteAction::kSaveAs,
         "The system refused to write it (ENOENT: No such file or directory). Use Save As... to "
         "save it in another folder."},
        {"a FUSE disk whose driver is gone", ENOTCONN, folder / "song.zks", CBWriteAction::kSave,
         "The disk is no longer connected. Connect it again and try again, or use Save As... to "
         "save it in a folder of another disk."},
        {"a network disk gone", ESTALE, "", CBWriteAction::kExport,
         "The disk is no longer connected. Connect it again and try again, or export again and "
         "save it in a folder of another disk."},
        {"a call the disk does not offer", ENOSYS, folder / "song.zks", CBWriteAction::kSave,
         "The system refused to write it (ENOSYS: Function not implemented). Use Save As... to "
         "save it in another folder."},
        {"an operation the disk does not support", EOPNOTSUPP, "", CBWriteAction::kExport,
         "The system refused to write it (EOPNOTSUPP: Operation not supported). Export again "
         "and save it in another folder."},
    };
    for (const auto& c : cases) {
        // Adds the case's description to a failure, which would otherwise point to the same line
        // for each case.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CBDescribeWriteFailure(c.err, ZKFilePath(c.path.c_str()), c.action).toStdString(),
                  c.said);
    }
}

}  // namespace
