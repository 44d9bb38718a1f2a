#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FileTestSupport.h"
#include "LogCapture.h"
#include "kernel/files/ZKFile.h"
#include "kernel/files/ZKFilePath.h"
#include "kernel/system/ZKStatus.h"

namespace fs = std::filesystem;

namespace {

// The name a replacement is created under: this prefix and six drawn letters or digits.
constexpr const char* kPrefix = ".zonoscribe-save-";

// The names in the folder that begin as a replacement's, whatever follows.
std::vector<std::string> PrefixedNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(kPrefix, 0) == 0) names.push_back(name);
    }
    return names;
}

int Save(const std::string& path, const char* text) {
    return ZKFileSaveContentOfString(ZKFilePath(path), ZKString(text));
}

// A save made by a child process, as another running copy of the program makes one: the child
// starts replacing the file, writes the bytes, says so, and waits; Finish lets it put the new
// file in place, Kill ends it as kill -9 does, in the middle of the save.
class ChildSave {
public:
    ChildSave(const std::string& path, const std::string& bytes) {
        int toChild[2];
        int fromChild[2];
        if (pipe2(toChild, O_CLOEXEC) != 0) return;
        if (pipe2(fromChild, O_CLOEXEC) != 0) {
            close(toChild[0]);
            close(toChild[1]);
            return;
        }
        fChild = fork();
        if (fChild == 0) {
            close(toChild[1]);
            close(fromChild[0]);
            RunChild(path, bytes, toChild[0], fromChild[1]);
        }
        close(toChild[0]);
        close(fromChild[1]);
        fToChild = toChild[1];
        fFromChild = fromChild[0];
        // The child's word, or the end of the pipe when it died first; a child that hangs fails
        // the test after the safety limit instead of holding it.
        pollfd ready{fFromChild, POLLIN, 0};
        char word = 0;
        fStarted = fChild > 0 && poll(&ready, 1, 60000) == 1 && read(fFromChild, &word, 1) == 1 &&
                   word == 'w';
    }
    ~ChildSave() {
        if (fChild > 0) Kill();
        if (fToChild >= 0) close(fToChild);
        if (fFromChild >= 0) close(fFromChild);
    }
    ChildSave(const ChildSave&) = delete;
    ChildSave& operator=(const ChildSave&) = delete;

    // True once the child has its replacement open and the bytes written.
    bool Started() const { return fStarted; }
    // Lets the child close its file, which puts it in place; true when that succeeded.
    bool Finish() {
        if (fChild <= 0 || write(fToChild, "c", 1) != 1) return false;
        int status = 0;
        const bool ended = waitpid(fChild, &status, 0) == fChild;
        fChild = -1;
        return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    // Kills the child with SIGKILL; true when that is what ended it.
    bool Kill() {
        if (fChild <= 0) return false;
        kill(fChild, SIGKILL);
        int status = 0;
        const bool ended = waitpid(fChild, &status, 0) == fChild;
        fChild = -1;
        return ended && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

private:
    [[noreturn]] static void RunChild(const std::string& path, const std::string& bytes,
                                      int fromParent, int toParent) {
        ZKFile file(ZKFilePath(path), 0);
        const bool written =
            file.CreateForReplace() == kZKNoErr && file.Write(bytes.data(), bytes.size()) == 0;
        if (write(toParent, written ? "w" : "f", 1) != 1 || !written) _exit(2);
        char word = 0;
        if (read(fromParent, &word, 1) != 1 || word != 'c') _exit(3);
        _exit(file.Close() == kZKNoErr ? 0 : 1);
    }

    pid_t fChild = -1;
    int fToChild = -1;
    int fFromChild = -1;
    bool fStarted = false;
};

TEST(SaveLeftovers, ASaveRemovesTheLeftoversOfSavesWhoseWriterIsGone) {
    // Bits that a replacement keeps from the file it replaces: the last lets its owner write it
    // but not read it.
    const struct {
        const char* name;
        std::string content;
        unsigned int mode;
    } cases[] = {
        {".zonoscribe-save-Ab12Cd", std::string(1 << 20, 'x'), 0644},
        {".zonoscribe-save-000000", "", 0600},
        {".zonoscribe-save-zzzzzz", "half a score", 0200},
    };
    TestFolder folder;
    const std::string score = folder.WriteFile("piece.zks", "the old score");
    for (const auto& c : cases) {
        ASSERT_EQ(chmod(folder.WriteFile(c.name, c.content).c_str(), c.mode), 0) << c.name;
    }
    LogCapture log;
    {
        // As the owner meets the bits, even when the tests run as root.
        OwnPermissionsScope own;
        if (own.Failed()) GTEST_SKIP() << "cannot put root's powers over file permissions aside";
        ASSERT_EQ(Save(score, "the new score"), kZKNoErr);
    }
    EXPECT_EQ(ReadFileText(score), "the new score");
    EXPECT_EQ(CountFolderEntries(folder.Path()), 1);
    const std::vector<std::string> lines = log.Take();
    for (const auto& c : cases) {
        const std::string path = folder / c.name;
        EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << c.name;
        bool logged = false;
        for (const std::string& line : lines) {
            logged = logged || (line.find("leftover") != std::string::npos &&
                                line.find("\"" + path + "\"") != std::string::npos);
        }
        EXPECT_TRUE(logged) << c.name;
    }
}

TEST(SaveLeftovers, ASaveLeavesTheReplacementsOfSavesStillRunning) {
    TestFolder folder;
    const std::string score = folder.WriteFile("piece.zks", "the old score");
    // A save of this program that is running: its replacement is open and half written.
    const std::string settings = folder.WriteFile("settings.plist", "old settings");
    ZKFile running(ZKFilePath(settings), 0);
    ASSERT_EQ(running.CreateForReplace(), kZKNoErr);
    ASSERT_EQ(running.Write("new settings", 12), kZKNoErr);
    // Another copy of the program in the middle of a save.
    const std::string other = folder.WriteFile("other.zks", "other score");
    ChildSave child(other, "other score, saved by the other copy");
    ASSERT_TRUE(child.Started());
    // A replacement that a writer of its own holds locked through another open file.
    const std::string held = folder.WriteFile(".zonoscribe-save-Held01", "held");
    const int lock = open(held.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(flock(lock, LOCK_EX), 0);

    EXPECT_EQ(PrefixedNames(folder.Path()).size(), 3u);
    ASSERT_EQ(Save(score, "the new score"), kZKNoErr);
    EXPECT_EQ(ReadFileText(score), "the new score");
    EXPECT_EQ(PrefixedNames(folder.Path()).size(), 3u);
    EXPECT_EQ(ReadFileText(held), "held");

    // Each save ends as if no other had run.
    EXPECT_EQ(running.Close(), kZKNoErr);
    EXPECT_EQ(ReadFileText(settings), "new settings");
    EXPECT_TRUE(child.Finish());
    EXPECT_EQ(ReadFileText(other), "other score, saved by the other copy");
    // Once its writer lets go, the held one is a leftover like any other.
    close(lock);
    ASSERT_EQ(Save(score, "the newer score"), kZKNoErr);
    EXPECT_EQ(PrefixedNames(folder.Path()), std::vector<std::string>{});
    EXPECT_EQ(CountFolderEntries(folder.Path()), 3);
}

TEST(SaveLeftovers, ASaveLeavesWhatIsNotALeftoverOfItsOwn) {
    TestFolder folder;
    TestFolder elsewhere;
    const std::string score = folder.WriteFile("piece.zks", "the old score");
    // Regular files of this user whose names only look like a replacement's.
    std::vector<std::string> kept;
    for (const char* name :
         {"notes.txt", ".zonoscribe-save-", ".zonoscribe-save-Ab12", ".zonoscribe-save-Ab12Cd3",
          ".zonoscribe-save-Ab.2Cd", ".zonoscribe-save-Ab12Cd.zks", "x.zonoscribe-save-Ab12Cd"}) {
        kept.push_back(folder.WriteFile(name, name));
    }
    // Entries of the right name that are not regular files: a link to a file (never followed),
    // a link that leads nowhere, a folder and a FIFO.
    const std::string linked = elsewhere.WriteFile(".zonoscribe-save-Target", "linked");
    kept.push_back(folder / ".zonoscribe-save-Link01");
    fs::create_symlink(linked, kept.back());
    kept.push_back(folder / ".zonoscribe-save-Link02");
    fs::create_symlink(elsewhere / "missing", kept.back());
    kept.push_back(folder.MakeFolder(".zonoscribe-save-Dir001/"));
    folder.WriteFile(".zonoscribe-save-Dir001/inside", "inside");
    kept.push_back(folder / ".zonoscribe-save-Fifo01");
    ASSERT_EQ(mkfifo(kept.back().c_str(), 0600), 0);
    // A file of the user's with a leftover's name and another name too: a replacement has only
    // its own, so this one is a file the user keeps under both names (one of them in another
    // folder), not what a save left.
    kept.push_back(folder.WriteFile(".zonoscribe-save-Linked", "kept under two names"));
    const std::string otherName = elsewhere / "backup.zks";
    ASSERT_EQ(link(kept.back().c_str(), otherName.c_str()), 0);
    kept.push_back(folder.WriteFile(".zonoscribe-save-Twice1", "twice here"));
    kept.push_back(folder / ".zonoscribe-save-Twice2");
    ASSERT_EQ(link(kept[kept.size() - 2].c_str(), kept.back().c_str()), 0);
    // Another user's file: only root can give one away.
    if (geteuid() == 0) {
        kept.push_back(folder.WriteFile(".zonoscribe-save-Other1", "someone else's"));
        ASSERT_EQ(chown(kept.back().c_str(), 65534, 65534), 0);
    }

    ASSERT_EQ(Save(score, "the new score"), kZKNoErr);
    EXPECT_EQ(ReadFileText(score), "the new score");
    for (const std::string& path : kept) {
        EXPECT_TRUE(fs::exists(fs::symlink_status(path))) << path;
    }
    EXPECT_EQ(CountFolderEntries(folder.Path()), 1 + static_cast<int>(kept.size()));
    EXPECT_EQ(ReadFileText(linked), "linked");
    EXPECT_EQ(ReadFileText(folder / ".zonoscribe-save-Dir001/inside"), "inside");
    EXPECT_EQ(ReadFileText(folder / "notes.txt"), "notes.txt");
    EXPECT_EQ(ReadFileText(otherName), "kept under two names");
    EXPECT_EQ(ReadFileText(folder / ".zonoscribe-save-Twice2"), "twice here");
}

TEST(SaveLeftovers, ASaveInAnotherFolderLeavesThisFoldersLeftovers) {
    TestFolder folder;
    TestFolder other;
    const std::string score = folder.WriteFile("piece.zks", "the score");
    const std::string leftover = folder.WriteFile(".zonoscribe-save-Left01", "a half save");
    ASSERT_EQ(Save(other / "settings.plist", "settings"), kZKNoErr);
    EXPECT_EQ(ReadFileText(leftover), "a half save");
    // The next save in its own folder removes it.
    ASSERT_EQ(Save(score, "the new score"), kZKNoErr);
    EXPECT_FALSE(fs::exists(fs::symlink_status(leftover)));
}

TEST(SaveLeftovers, TheLeftoverOfASaveKilledWhileWritingGoesAtTheNextSave) {
    TestFolder folder;
    const std::string score = folder.WriteFile("piece.zks", "the old score");
    // About the size seen left behind: far more than the file's window, so most of it is on the
    // disk when the kill comes.
    {
        ChildSave child(score, std::string(10'000'000, 's'));
        ASSERT_TRUE(child.Started());
        ASSERT_TRUE(child.Kill());
    }
    const std::vector<std::string> left = PrefixedNames(folder.Path());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_GT(fs::file_size(folder / left[0]), 9'000'000u);
    EXPECT_EQ(ReadFileText(score), "the old score");

    ASSERT_EQ(Save(folder / "settings.plist", "settings"), kZKNoErr);
    EXPECT_EQ(PrefixedNames(folder.Path()), std::vector<std::string>{});
    EXPECT_EQ(ReadFileText(score), "the old score");
    EXPECT_EQ(ReadFileText(folder / "settings.plist"), "settings");
}

}  // namespace
