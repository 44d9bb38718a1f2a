#pragma once

#include "kernel/files/ZKFileIdentity.h"
#include "kernel/files/ZKFilePath.h"
#include "kernel/text/ZKString.h"

// Size of the buffer that GetAsSystemPath fills, its terminating 0 included.
inline constexpr unsigned int kZKSystemPathBufferSize = 1024;

// The file-system operations beside reading and writing files: where the application, the
// temporary folder and the user's standard folders are; whether files and folders exist and may
// be used; creating and removing them; free names; walking folders. All static. Every function
// reaches the file system through GetAsSystemPath, so a path that cannot be converted counts as
// absent; the tests and changes report no errors (false answers).
class ZKFileUtils {
public:
    // The path in the file system's own form (UTF-8) into buf, which holds
    // kZKSystemPathBufferSize bytes: "as a folder" when isDirectory (one trailing "/"), "as a file"
    // otherwise (no trailing "/", except for the root). An empty path, a failed conversion or a
    // result that does not fit gives false and an empty buf.
    static bool GetAsSystemPath(char* buf, const ZKFilePath& path, bool isDirectory);

    // The application's folder (folder syntax), computed at first use; *isBundled (may be null)
    // tells whether the application runs from its bundle (its resources folder exists).
    static const ZKFilePath& GetApplicationDirPath(bool* isBundled);
    static bool IsBundledApplication();
    static bool IsConsoleApplication() { return !IsBundledApplication(); }
    // The user's private temporary folder (folder syntax), checked at every call because the
    // system may clean it away meanwhile; empty when it cannot be used.
    static ZKFilePath GetSystemTemporaryDirPath();
    // The user's standard folder of that name (letter case significant), in folder syntax and
    // simplified: "User" (the documents folder's parent), "Desktop", "Preferences",
    // "ApplicationSupport", "Documents", "Pictures", "Movies", "Music", and "Caches" (the user's
    // cache folder). Empty for an empty or unknown name or when the system has none.
    static ZKFilePath GetStandardUserFolderPath(const ZKString& name);
    // The root of the program's own user folders when the environment overrides it (folder
    // syntax); empty when it does not.
    static ZKFilePath GetUserRootOverride();

    // The path, as a file, names an existing regular file (links followed); then nothing more,
    // or the process may read, write, execute it. False for an empty path.
    static bool FileExists(const ZKFilePath& path);
    static bool FileIsReadable(const ZKFilePath& path);
    static bool FileIsWritable(const ZKFilePath& path);
    static bool FileIsExecutable(const ZKFilePath& path);
    // The path, as a folder, names an existing folder; then nothing more, or the process may read
    // or write it.
    static bool DirExists(const ZKFilePath& path);
    static bool DirIsReadable(const ZKFilePath& path);
    static bool DirIsWritable(const ZKFilePath& path);
    // The path, as a file (a folder's without its last "/"), names an entry of any kind: a file,
    // a folder, a FIFO, a device, or a link, even one that leads nowhere. False for an empty path.
    static bool EntryExists(const ZKFilePath& path);
    // The path, as a file, names a symbolic link, whatever it leads to (nothing included). False
    // for an empty path.
    static bool IsLink(const ZKFilePath& path);
    // What the path, as a file, names once links are followed: nothing (a link that leads nowhere
    // included), a regular file, a folder, or another kind of entry (a FIFO, a device, a socket).
    enum EntryKind { kEntryMissing, kEntryFile, kEntryFolder, kEntryOther };
    static EntryKind GetEntryKind(const ZKFilePath& path);
    // Size in bytes, creation (birth) and modification times in seconds since 1970-01-01 UTC of
    // an existing regular file; otherwise −896 (not logged) and zeros. Any pointer may be null.
    static int GetFileInfo(const ZKFilePath& path, unsigned long long* size,
                           unsigned long long* created, unsigned long long* modified);
    // What the path, as a file, names now once links are followed: true with its identity when
    // that is a regular file; false, and an identity not known, otherwise.
    static bool GetFileIdentity(const ZKFilePath& path, ZKFileIdentity* identity);
    // Whether the two paths name one file, however each is written: the same device and inode
    // when both name a regular file (a link, another name of a hard link, a folder reached
    // through a link), else the same path once the links of the part of each that exists are
    // resolved (a file not there yet, or one of them gone). False when either is empty.
    static bool IsSameFile(const ZKFilePath& a, const ZKFilePath& b);
    // The bytes free for the user on the volume of the existing file or folder the path names;
    // false, *bytes untouched, when the path cannot be converted or the system cannot tell (no
    // such entry, say). A full volume answers true with 0.
    static bool GetVolumeFreeBytes(const ZKFilePath& path, unsigned long long* bytes);

    // Creates the folder (its parent must exist; 0777 before the creation mask); true when the
    // folder exists afterwards, so an existing folder gives true.
    static bool CreateDir(const ZKFilePath& path);
    // Removes the folder when it is empty; true when no folder is there afterwards.
    static bool RemoveDir(const ZKFilePath& path);
    // Deletes the file; true when the system did.
    static bool RemoveFile(const ZKFilePath& path);
    // Gives the file the new path in one step, replacing a file there (same file system only);
    // true when the system did, errno telling why not otherwise.
    static bool RenameFile(const ZKFilePath& from, const ZKFilePath& to);
    // Sets aside a file that could not be read, so that what it holds stays for the user while a
    // new file takes its place: renames the entry itself (a folder, a FIFO or a link as well,
    // never followed) in its folder to asideName, or to the first of asideName-2 …
    // asideName-maxKept that no entry has, never replacing anything kept before. True with
    // *aside the new path; false when every name is taken or the rename fails (errno telling
    // why), *aside then the last name tried.
    static bool KeepAside(const ZKFilePath& path, const ZKString& asideName, unsigned int maxKept,
                          ZKFilePath* aside);

    // A name for a new file beside the path's: when no counter is given and no entry has the
    // path's name, the path itself. Otherwise the short file name becomes base + format(n) for n
    // from *counter (or 1) until no entry has the name, at most 1,000 tries; *counter then holds
    // n + 1. Any entry takes a name (EntryExists): a file, a folder, a link or a FIFO there would
    // make the new file fail. The format holds one "%u" (with an optional width and 0 flag; "%%"
    // for a percent sign); without one it is " %u" when the base holds a blank, else "%u". False
    // (path unchanged) for an empty path, an empty base, a bad format or when every try is taken.
    static bool SearchUnusedFileNameInDir(ZKFilePath* path, unsigned int* counter,
                                          const char* format);
    // The same for a new folder: the path is put in folder syntax and its last component
    // numbered; any entry of that name takes it, as for files.
    static bool SearchUnusedDirNameInDir(ZKFilePath* path, unsigned int* counter,
                                         const char* format);
    // A path in the temporary folder named prefix (or "tmp_") and six drawn characters that no
    // entry has at the moment of the call; empty when none can be found. Nothing is created or
    // reserved: a file that must not be taken over is created with ZKFile's temporary files.
    static ZKFilePath GetUnusedFileNameInTemporaryDir(const ZKString& prefix);

    // Walks the folder and calls callback(path, data) for every regular file, in the order the
    // file system gives: names starting with "." are skipped; links, devices and the like are
    // skipped (links are never followed); any entry with the extension "bundle" (any case), a
    // folder, a link or the like, is reported as a file (no trailing "/") and neither entered
    // nor followed, so that a bundle loader can refuse one that is not a real folder; other
    // folders are walked when recursive. A sub-folder that cannot be opened, and a name that cannot
    // be held in Mac Roman, are skipped with a warning. The walk stops when the callback answers
    // false. 0 once the folder was opened; −897 (not logged) when it could not be.
    static int ParseDirectory(const ZKFilePath& folder, bool recursive,
                              bool (*callback)(const ZKFilePath& path, void* data), void* data);
};
