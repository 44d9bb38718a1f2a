#pragma once

#include <string>
#include <string_view>

#include "kernel/files/ZKFilePath.h"
#include "kernel/text/ZKString.h"

// Where things are on Linux: the application's folder and its bundle of resources, the user's
// standard folders (XDG), the private temporary folder, and the file-system calls that the file
// utilities make on paths. Paths that come from the system are taken only when Mac Roman can hold
// them and they are at most 1,023 bytes long; otherwise the result is empty and the reason
// logged (−898).
//
// Environment: ZONOSCRIBE_APP_DIR and ZONOSCRIBE_USER_DIR override the application's and the
// user's roots; HOME, XDG_CONFIG_HOME and XDG_DATA_HOME place the user's folders; TMPDIR the
// temporary folder.
class ZKFileUtilsLinux {
public:
    // The bundle's resources folder, "<application folder>/Resources/", computed at first use.
    static const ZKFilePath& GetApplicationBundleResourcesDirPath();
    // That folder with name as file name; the file need not exist.
    static ZKFilePath GetApplicationBundleResourceFilePath(const ZKString& name);
    // The root of the program's own user folders when ZONOSCRIBE_USER_DIR names one (folder
    // syntax, simplified, relative names taken from the current folder); empty otherwise.
    static ZKFilePath GetUserRootOverride();

    // The following are computed afresh at every call.
    //
    // The application's folder: ZONOSCRIBE_APP_DIR when set, otherwise the folder of the running
    // program; folder syntax. *isBundled: whether "Resources/" exists in it. Empty (and false)
    // when it cannot be found.
    static ZKFilePath FindApplicationDirPath(bool* isBundled);
    // The private temporary folder ${TMPDIR:-/tmp}/zonoscribe-<uid>/, created with mode 0700
    // when missing. It must be a real folder (not a symbolic link) owned by this user; access by
    // others is taken away. Empty, with a logged reason, when it cannot be made so.
    static ZKFilePath FindTemporaryDirPath();
    // The default analysis repository ${XDG_CACHE_HOME:-$HOME/.cache}/zonoscribe/repository/,
    // made and checked as the temporary folder is (the folders on the way made 0700 when
    // missing). Empty, with a logged reason, when it cannot be made so or there is no home.
    static ZKFilePath FindRepositoryDirPath();
    // The system's folder behind a standard-folder name, in folder syntax:
    //   "Desktop", "Documents", "Pictures", "Music", "Movies": the XDG user folders DESKTOP,
    //   DOCUMENTS, PICTURES, MUSIC and VIDEOS from $XDG_CONFIG_HOME/user-dirs.dirs, else
    //   $HOME/Desktop, Documents, Pictures, Music, Videos;
    //   "Preferences": $XDG_CONFIG_HOME (default $HOME/.config);
    //   "ApplicationSupport": $XDG_DATA_HOME (default $HOME/.local/share);
    //   "Caches": $XDG_CACHE_HOME (default $HOME/.cache), where the analysis repository lives.
    // XDG variables count only when they hold absolute paths. Empty for other names or when
    // there is no home folder.
    static ZKFilePath FindStandardFolderPath(const ZKString& name);
    // The folder of the entry XDG_<key>_DIR of a user-dirs.dirs text: a line
    // XDG_<key>_DIR="$HOME/..." (taken inside home) or XDG_<key>_DIR="/..." (absolute), a
    // backslash taking the next character as it is. Lines that do not have this form are
    // ignored; the last good one counts. False when there is none.
    static bool ParseUserDirs(std::string_view content, std::string_view key, std::string_view home,
                              std::string* path);

    // Whether the process may read ('r'), write ('w') or execute ('x') what the path names.
    static bool IsAccessible(const char* systemPath, char what);
    // Creates the folder with mode 0777 before the creation mask; false when the system refuses.
    static bool MakeDir(const char* systemPath);
    static bool RemoveDir(const char* systemPath);
    // The bytes that an unprivileged process may still write on the volume that holds the path;
    // false (and *bytes untouched) when the system cannot tell.
    static bool GetVolumeFreeBytes(const char* systemPath, unsigned long long* bytes);
};
