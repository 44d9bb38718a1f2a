/*
 * Gives file tests a temporary root, scratch folders and ways to make system calls fail. A global
 * environment prepares the root before the first test and removes it after the last; TestFolder
 * builds its folders below it, so the root must exist first. The other helpers narrow what a child
 * process, a thread or a scope may do, so that refusals come from the kernel itself. Scopes put
 * back the state they changed and abort the program if privileges cannot be restored.
 */
#include "FileTestSupport.h"

#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/capability.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The root under which every test folder lives; set by the environment below.
std::string& Root() {
    // Built on first use, so that static initializers of other source files can already call it.
    static std::string root;
    return root;
}

// Gives every folder under path its owner's full permissions back, so that it can be removed.
void RestorePermissions(const fs::path& path) {
    std::error_code ec;
    // Comes before the listing, because even its owner cannot list a folder without read
    // permission. Errors are dropped: removal is a best effort.
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
    if (!fs::is_directory(fs::symlink_status(path, ec))) return;
    for (const auto& entry : fs::directory_iterator(path, ec)) {
        // Links are not followed, so the walk cannot leave the tree. Plain files keep their bits,
        // as deleting them needs rights on their folder only.
        if (entry.is_directory(ec) && !entry.is_symlink(ec)) RestorePermissions(entry.path());
    }
}

void RemoveRoot() {
    if (Root().empty()) return;
    RestorePermissions(Root());
    std::error_code ec;
    fs::remove_all(Root(), ec);
    // Makes a second call do nothing and lets PrepareTestFolders build a new root.
    Root().clear();
}

class FileTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override { PrepareTestFolders(); }
    void TearDown() override { RemoveRoot(); }
};

// Runs during static initialization, ahead of the tests; GoogleTest owns the environment and
// deletes it.
[[maybe_unused]] ::testing::Environment* const sEnvironment =
    ::testing::AddGlobalTestEnvironment(new FileTestEnvironment);

}  // namespace

void PrepareTestFolders() {
    // A root already made by an earlier caller is kept, so SetUp may follow such a call.
    if (!Root().empty()) return;
    // Read before the loop below overwrites TMPDIR. With TMPDIR=/var/tmp the pattern is
    // /var/tmp/zono_tests.XXXXXX; an unset or relative value falls back to /tmp.
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/zono_tests.XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    Root() = pattern + "/";
    // Folders under the root are walked by an unprivileged user in some tests.
    chmod(pattern.c_str(), 0755);
    const std::pair<const char*, const char*> folders[] = {
        {"HOME", "home"},
        {"XDG_CONFIG_HOME", "config"},
        {"XDG_DATA_HOME", "data"},
        {"XDG_CACHE_HOME", "cache"},
        {"TMPDIR", "tmp"},
        {"ZONOSCRIBE_APP_DIR", "app"},
        {"ZONOSCRIBE_USER_DIR", "user"},
    };
    for (const auto& [name, folder] : folders) {
        const std::string path = Root() + folder;
        fs::create_directories(path);
        // The mode given at creation is cut by the umask; chmod is not.
        chmod(path.c_str(), 0755);
        setenv(name, path.c_str(), 1);
    }
    // The desktop's settings, which the toolkit reads through a child (gsettings) at its start,
    // come from memory: the default store would create its file in the real home of a child
    // started before the variables above, and the user's own settings would reach the tests.
    setenv("GSETTINGS_BACKEND", "memory", 1);
    fs::create_directories(Root() + "app/Resources");
    std::ofstream(Root() + "app/Resources/" + kTestResourceName) << kTestResourceText;
}

const std::string& TestRoot() {
    return Root();
}

TestFolder::TestFolder() {
    // Needs PrepareTestFolders to have run: with an empty root the pattern would be relative to
    // the working folder.
    std::string pattern = Root() + "tmp/test.XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    chmod(pattern.c_str(), 0755);
    fPath = pattern + "/";
}

TestFolder::~TestFolder() {
    RestorePermissions(fPath);
    // The overload with an error code does not throw for a file system error, which in a
    // destructor would end the program.
    std::error_code ec;
    fs::remove_all(fPath, ec);
}

std::string TestFolder::WriteFile(const std::string& name, const std::string& content) const {
    const std::string path = fPath + name;
    fs::create_directories(fs::path(path).parent_path());
    // The temporary stream closes at the end of the statement, so the content is written out
    // before the path is returned.
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

std::string TestFolder::MakeFolder(const std::string& name) const {
    const std::string path = fPath + name + "/";
    fs::create_directories(path);
    return path;
}

EnvGuard::EnvGuard(std::initializer_list<std::pair<const char*, const char*>> values) {
    for (const auto& [name, value] : values) {
        const char* old = std::getenv(name);
        // The old value is copied before setenv, which may invalidate getenv's pointer. The flag
        // keeps an unset variable apart from one set to an empty text.
        fSaved.push_back({name, old != nullptr, old != nullptr ? old : ""});
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
}

EnvGuard::~EnvGuard() {
    // Backwards, for a name listed twice: if A is "0" and the list sets it to "1" and then "2",
    // the saved values are "0" and "1", and undoing the last first ends at "0".
    for (auto it = fSaved.rbegin(); it != fSaved.rend(); ++it) {
        if (it->set) {
            setenv(it->name.c_str(), it->value.c_str(), 1);
        } else {
            unsetenv(it->name.c_str());
        }
    }
}

std::string ReadFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int PermissionBits(const std::string& path) {
    struct stat st {};
    // The mask drops the file type but keeps setuid, setgid and sticky: a mode of 0100644 gives
    // 0644.
    return lstat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

bool RunWithFileSizeLimit(unsigned long long limit, const std::function<bool()>& body) {
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        // By default this signal would kill the child at the first write past the limit; ignored,
        // the write fails with EFBIG and body can see it.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limits{limit, limit};
        const bool limited = setrlimit(RLIMIT_FSIZE, &limits) == 0;
        // _exit skips the exit handlers and stdio buffers inherited from the parent. Only the exit
        // status goes back, so a failed EXPECT inside body does not fail the parent's test unless
        // body returns false.
        _exit(limited && body() ? 0 : 1);
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool RunWithTimeLimit(unsigned int seconds, const std::function<bool()>& body) {
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        // An inherited handler or an ignored SIGALRM would defeat the timer. The default action
        // kills the child, WIFEXITED is then false and so is the result. Zero seconds sets no
        // timer.
        signal(SIGALRM, SIG_DFL);
        alarm(seconds);
        _exit(body() ? 0 : 1);
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

namespace {

// The numbering of system calls that the filters below know.
#if defined(__x86_64__)
constexpr unsigned int kSeccompArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned int kSeccompArch = AUDIT_ARCH_AARCH64;
#else
// No known numbering: RefuseSystemCallsOnThisThread then returns false before it builds a filter.
constexpr unsigned int kSeccompArch = 0;
#endif

}  // namespace

bool RefuseSystemCallsOnThisThread(const std::vector<long>& calls, int error) {
    if (kSeccompArch == 0) return false;
    // Calls of another architecture's numbering pass; each listed call of this one is refused.
    std::vector<sock_filter> program = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kSeccompArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    };
    // The call number stays loaded for all the comparisons. Each call adds a pair: on a match the
    // next instruction returns the error, otherwise it is jumped over. Two calls make 4 + 2 * 2 +
    // 1 = 9 instructions.
    for (const long call : calls) {
        program.push_back(
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned int>(call), 0, 1));
        program.push_back(
            BPF_STMT(BPF_RET | BPF_K,
                     SECCOMP_RET_ERRNO | (static_cast<unsigned int>(error) & SECCOMP_RET_DATA)));
    }
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    // Taken after the last push_back, since a growing vector would move the instructions away from
    // data().
    const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
    // Without privileges a filter needs the thread's promise never to gain any through exec.
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &filter) == 0;
}

bool RunRefusingSystemCalls(const std::vector<long>& calls, int error,
                            const std::function<void()>& body) {
    bool ran = false;
    // A filter cannot be taken off a thread again, so it goes on one that ends with body. The join
    // comes before ran is read and keeps the captured references alive.
    std::thread([&] {
        ran = RefuseSystemCallsOnThisThread(calls, error);
        if (ran) body();
    }).join();
    return ran;
}

int CountFolderEntries(const std::string& folder) {
    int count = 0;
    std::error_code ec;
    // A folder that cannot be opened counts as 0, and an error on the way ends the count without
    // throwing.
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        ++count;
    }
    return count;
}

UnprivilegedScope::UnprivilegedScope() : fWasRoot(geteuid() == 0) {
    // 65534 is the customary unprivileged "nobody".
    if (fWasRoot) fFailed = seteuid(65534) != 0;
}

UnprivilegedScope::~UnprivilegedScope() {
    // The real user stays root, which is what allows the way back. Going on as "nobody" would
    // spoil the later tests, hence the abort.
    if (fWasRoot && !fFailed && seteuid(0) != 0) std::abort();
}

namespace {

// The effective capabilities' first 32 bits: the ones that override file permissions are there.
bool ChangeEffectiveCapabilities(unsigned int add, unsigned int remove, unsigned int* before) {
    // Process id 0 means the calling thread. Version 3 splits the sets into two words; both are
    // read and written back, so the second stays as it was.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (syscall(SYS_capget, &header, data) != 0) return false;
    if (before != nullptr) *before = data[0].effective;
    // Only permitted bits can be added, as the kernel refuses others, and remove wins over add.
    // With effective 0110, permitted 0111, add 0001 and remove 0100 the result is 0011.
    data[0].effective = (data[0].effective | (add & data[0].permitted)) & ~remove;
    return syscall(SYS_capset, &header, data) == 0;
}

constexpr unsigned int kPermissionOverrides =
    (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

}  // namespace

OwnPermissionsScope::OwnPermissionsScope() {
    unsigned int before = 0;
    fFailed = !ChangeEffectiveCapabilities(0, kPermissionOverrides, &before);
    // Keeps just the bits that were in effect, so the destructor raises nothing new; for an
    // ordinary user this is normally 0 and nothing is given back.
    fPutAside = before & kPermissionOverrides;
}

// Capabilities belong to a thread, so the scope must end on the thread that began it.
OwnPermissionsScope::~OwnPermissionsScope() {
    if (!fFailed && fPutAside != 0 && !ChangeEffectiveCapabilities(fPutAside, 0, nullptr)) {
        std::abort();
    }
}
