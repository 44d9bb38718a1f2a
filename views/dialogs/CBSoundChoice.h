#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/files/ZKFilePath.h"

// The choice of a Score's sound, and the words that say why a chosen file cannot be taken. Main
// thread only.

// What the file system says against taking the path as a file of that kind ("document",
// "sound"), in words, as it shows it now: nothing is there, it is a folder, it is no regular
// file, or the user may not read it. Empty for a regular file the user may read.
juce::String CBDescribeFileEntryProblem(const ZKFilePath& path, const char* kind);

// Why no sound-file reader takes the file, in words: what CBDescribeFileEntryProblem says, else
// that it is empty, else that its format is not one the program reads or does not match its
// extension (a sound is read by the reader of its extension). Empty when a reader describes it.
juce::String CBDescribeUnreadableSound(const ZKFilePath& path);

// Where the search for a sound that was at the path starts: its folder, or the nearest folder
// above it that is still there (a disk's root tells nothing of where the sound went), else the
// folder of the document (when it has an absolute path); the null file, which leaves it to
// CBDialogChooseReadableSound, when there is none.
juce::File CBSoundSearchFolder(const ZKFilePath& sound, const ZKFilePath& document);

// The sound chooser under the title, starting in the folder (the null file: where the sound
// choosers start, CBPanelFolders: the folder of the last sound chosen in this run, else the
// user's Music, Documents or home folder). A file that no reader takes, or whose name a kernel
// path cannot hold, is not given back: an alert says why, and the user then chooses another sound
// (the chooser starting in that file's folder) or cancels. True with *path set to a sound that a
// reader describes, whose folder the next sound chooser starts in; false, *path untouched, when
// cancelled.
bool CBDialogChooseReadableSound(const juce::File& folder, ZKFilePath* path,
                                 const juce::String& title, const juce::Component* near);
