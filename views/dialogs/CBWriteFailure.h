#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/files/ZKFilePath.h"

// The words of a failed write: why it failed, from the system's reason, and what the user can do
// about it. The status code stays in the alert, for support; these words are for the user.

// What the user was doing when the write failed: the advice names the way out of each.
enum class CBWriteAction {
    kSave,    // a document's save over its own file: Save As reaches another folder or name
    kSaveAs,  // a document's save to a path just chosen, with the same way out
    kExport   // an export: made again, its panel saves it in another folder or under another name
};

// Why the write to path failed, for the errno the failure logged (ZKLogLastErrno), and what to
// do, in sentences: "There is no space left on the disk. ..." for ENOSPC or EDQUOT, "The file is
// read-only. ..." for EACCES or EPERM when the file is there, may not be written and its folder
// may, "You do not have permission to write in this folder. ..." for the other EACCES or EPERM,
// "The disk is read-only. ..." for EROFS, "The name is too long for this disk. ..." for
// ENAMETOOLONG; for ENOENT or ENOTDIR, "The folder is no longer there. ..." for a save over the
// document's own file, whose folder was there when it was read or saved, otherwise that the first
// folder of the path missing does not exist, or that what stands in its place is a file (named
// when the path is given); "The disk is no longer connected. ..." for ENOTCONN or ESTALE (a FUSE
// or network disk gone); any other errno names the system's reason in its own words. Empty for 0.
juce::String CBDescribeWriteFailure(int err, const ZKFilePath& path, CBWriteAction action);
