#pragma once

#include "kernel/files/ZKFilePath.h"
#include "kernel/files/ZKFilePathArray.h"

namespace juce {
class Component;
class String;
}  // namespace juce

// Where the file panels start: one rule for the documents' save and open panels and the sound
// choosers. A
// panel starts in the folder that a panel of its kind was last answered in during this run, else
// in the folder its document suggests (a Score's first save, beside its sound), else in the first
// of the user's standard folders that suits its kind (Documents for a save or an open; Music,
// then Documents, for a sound), else in the home folder; each only while it is a folder that the panel
// can use: one the user may read, and for a save one the user may write. Never the program's
// current folder, which is where the program was started from, not where the user keeps work.
// Main thread only.
class CBPanelFolders {
public:
    enum Kind { kSaveDocument, kChooseSound, kOpenDocument, kKindCount };

    // The folder (folder syntax) where a panel of that kind starts; an empty or relative
    // suggestion is passed over.
    static ZKFilePath StartFolder(Kind kind, const ZKFilePath& suggested = ZKFilePath());
    // The folder of the file that a panel of that kind was answered with, for the next one of
    // the run.
    static void RememberFolderOf(Kind kind, const ZKFilePath& file);
    // The files chooser of JCDialogOpenFiles (types as it takes them), started where a panel of
    // that kind starts; the folder of the files chosen is remembered for the next one.
    static bool OpenFiles(Kind kind, ZKFilePathArray* paths, const juce::String& title,
                          const juce::String& types, bool multiple,
                          const juce::Component* near = nullptr);
};
