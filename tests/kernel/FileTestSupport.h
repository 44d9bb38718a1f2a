#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

// Support for the tests that touch the file system. Before the first test, the program points
// HOME, the XDG folders, TMPDIR, ZONOSCRIBE_APP_DIR and ZONOSCRIBE_USER_DIR at folders inside one
// temporary root (removed at the end), and the desktop settings' store (GSETTINGS_BACKEND) at
// memory, so that no test, nor any child it starts, reaches the real home; the application folder
// there holds "Resources/" with the resource file kTestResourceName.

inline constexpr const char* kTestResourceName = "test-resource.txt";

// Makes the temporary root and points the variables at it, once; the program's environment does
// it before the first test, and another global environment that needs the folders earlier (one
// that starts JUCE, whose start runs children) calls it first.
void PrepareTestFolders();
// The temporary root, ending with "/" (empty before PrepareTestFolders).
const std::string& TestRoot();

inline constexpr const char* kTestResourceText = "resource text";

// A fresh folder under the temporary root, removed with its content (permissions restored
// first) when the object goes.
class TestFolder {
public:
    TestFolder();
    ~TestFolder();
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    // The folder's path, ending with "/".
    const std::string& Path() const { return fPath; }
    // Path() + name.
    std::string operator/(const std::string& name) const { return fPath + name; }
    // Writes a file (folders on the way created) and returns its path.
    std::string WriteFile(const std::string& name, const std::string& content) const;
    // Creates a folder (and those on the way) and returns its path with a trailing "/".
    std::string MakeFolder(const std::string& name) const;

private:
    std::string fPath;
};

// Sets environment variables for the life of the object (null unsets), then restores them.
class EnvGuard {
public:
    EnvGuard(std::initializer_list<std::pair<const char*, const char*>> values);
    ~EnvGuard();
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

private:
    struct Saved {
        std::string name;
        bool set;
        std::string value;
    };
    std::vector<Saved> fSaved;
};

// Reads a whole file; "" when it cannot be read.
std::string ReadFileText(const std::string& path);
// The permission bits of a path (links not followed), or −1.
int PermissionBits(const std::string& path);
// Runs body in a child process whose files may not grow beyond limit bytes (SIGXFSZ ignored), so
// that its writes beyond the limit really fail; true when body returned true there.
bool RunWithFileSizeLimit(unsigned long long limit, const std::function<bool()>& body);
// Runs body in a child process that a timer kills after the seconds, so that a call which waits
// for ever fails the test instead of holding it; true when body returned true in time.
bool RunWithTimeLimit(unsigned int seconds, const std::function<bool()>& body);
// The number of entries in a folder.
int CountFolderEntries(const std::string& folder);

// Makes the calling thread's system calls of those numbers (SYS_fchmod, SYS_fchown...) fail with
// the error, as a disk that refuses them answers (a FAT disk through FUSE gives ENOSYS), for the
// rest of the thread's life and in the threads it starts afterwards: the system's own refusal,
// which no code of the program can tell from a disk's, and which needs no preloaded library
// (the sanitizers must come first in a program's libraries). Other threads are not touched. False
// when the system lets no thread refuse calls (no seccomp filters).
bool RefuseSystemCallsOnThisThread(const std::vector<long>& calls, int error);
// Runs body on a thread of its own whose calls of those numbers fail so; false, body not run,
// when that cannot be arranged.
bool RunRefusingSystemCalls(const std::vector<long>& calls, int error,
                            const std::function<void()>& body);

// While it lives, the process checks file permissions as an unprivileged user, so that a folder
// without permissions really cannot be read even when the tests run as root. Failed() tells
// whether that could not be arranged.
class UnprivilegedScope {
public:
    UnprivilegedScope();
    ~UnprivilegedScope();
    UnprivilegedScope(const UnprivilegedScope&) = delete;
    UnprivilegedScope& operator=(const UnprivilegedScope&) = delete;
    bool Failed() const { return fFailed; }

private:
    bool fWasRoot = false;
    bool fFailed = false;
};

// While it lives, the calling thread meets the permission bits of files as their owner does,
// even when the tests run as root: root's power to read and search past them is put aside (taken
// from the effective capabilities, given back at the end), while files root owns stay its own, so
// that a file without read permission really cannot be read in a test folder. Failed() tells
// whether that could not be arranged.
class OwnPermissionsScope {
public:
    OwnPermissionsScope();
    ~OwnPermissionsScope();
    OwnPermissionsScope(const OwnPermissionsScope&) = delete;
    OwnPermissionsScope& operator=(const OwnPermissionsScope&) = delete;
    bool Failed() const { return fFailed; }

private:
    unsigned int fPutAside = 0;
    bool fFailed = false;
};
