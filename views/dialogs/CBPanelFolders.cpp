/*
 * Picks the folder in which a file panel opens and keeps, for each kind of panel, the folder of
 * its last answer. StartFolder goes through the candidates in order and returns the first that
 * passes Usable. OpenFiles wraps the chooser between a call of StartFolder and one of
 * RememberFolderOf. The memory is a static array, so it begins empty with each run.
 */
#include "views/dialogs/CBPanelFolders.h"

#include "kernel/files/ZKFileUtils.h"
#include "widgets/conversions/JCConversions.h"
#include "widgets/dialogs/JCDialogs.h"

namespace {

// The folders remembered, one a kind, for this run of the program.
ZKFilePath& Remembered(CBPanelFolders::Kind kind) {
    static ZKFilePath folders[CBPanelFolders::kKindCount];
    return folders[kind];
}

// An empty path fails here, which is how a kind with nothing remembered yet falls through to the
// next candidate.
bool Usable(CBPanelFolders::Kind kind, const ZKFilePath& folder) {
    if (folder.IsEmpty() || !folder.IsAbsolute() || !ZKFileUtils::DirIsReadable(folder))
        return false;
    return kind != CBPanelFolders::kSaveDocument || ZKFileUtils::DirIsWritable(folder);
}

// The user's standard folders that suit each kind, in the order they are tried.
constexpr const char* kStandardFolders[CBPanelFolders::kKindCount][2] = {
    {"Documents", nullptr},
    {"Music", "Documents"},
    {"Documents", nullptr},
};

}  // namespace

ZKFilePath CBPanelFolders::StartFolder(Kind kind, const ZKFilePath& suggested) {
    for (const ZKFilePath& folder : {Remembered(kind), suggested}) {
        if (Usable(kind, folder)) return folder;
    }
    for (const char* name : kStandardFolders[kind]) {
        if (name == nullptr) continue;
        const ZKFilePath folder = ZKFileUtils::GetStandardUserFolderPath(name);
        if (Usable(kind, folder)) return folder;
    }
    return JC2ZKFilePath(juce::File::getSpecialLocation(juce::File::userHomeDirectory), true);
}

// Stores the folder without testing it: StartFolder tests it at each use, since it can vanish or
// change its rights in between.
void CBPanelFolders::RememberFolderOf(Kind kind, const ZKFilePath& file) {
    ZKFilePath folder = file;
    folder.RemoveFileName();
    Remembered(kind) = folder;
}

bool CBPanelFolders::OpenFiles(Kind kind, ZKFilePathArray* paths, const juce::String& title,
                               const juce::String& types, bool multiple,
                               const juce::Component* near) {
    const juce::File start(ZK2JCString(StartFolder(kind).String()));
    // A cancelled panel leaves the memory as it was. Of several files chosen, the first gives the
    // folder.
    if (!JCDialogOpenFiles(paths, title, types, multiple, near, start) || paths->empty())
        return false;
    RememberFolderOf(kind, paths->front());
    return true;
}
