// External programs: started without a shell, their arguments as given, their status returned.
#include "widgets/dialogs/JCDialogs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "tests/kernel/FileTestSupport.h"

namespace {

// A program that writes its argument count and each argument in brackets to the file.
std::string WriteRecorder(const TestFolder& folder, const std::string& name,
                          const std::string& output) {
    // The first printf uses > and so replaces the file, the loop appends with >>. A record
    // therefore holds the latest run alone, and tests can run the same program twice. The output
    // path stands in single quotes within the script and must not contain one.
    const std::string path = folder.WriteFile(
        name, "#!/bin/sh\nprintf '%s\\n' \"$#\" > '" + output +
                  "'\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\" >> '" + output + "'; done\n");
    // Without the execute bit the script could not be started as a program.
    chmod(path.c_str(), 0755);
    return path;
}

TEST(ExecuteOpen, AFakeOpenerFirstOnThePathReceivesTheTextAsOneArgument) {
    TestFolder folder;
    const std::string output = folder / "arguments.txt";
    WriteRecorder(folder, "xdg-open", output);
    // The folder goes in front, so the recorder is found before an installed opener of the same
    // name.
    const std::string path = folder.Path() + ":" + std::getenv("PATH");
    const EnvGuard env({{"PATH", path.c_str()}});
    const std::string scores = folder.MakeFolder("My Scores");
    ASSERT_TRUE(JCExecuteOpen(juce::String(scores)));
    // The record is read as soon as the call returns, which relies on the call waiting for the
    // program to end.
    EXPECT_EQ(ReadFileText(output), "1\n[" + scores + "]\n");
    ASSERT_TRUE(JCExecuteOpen("a \"b c\" ; rm -rf d"));
    EXPECT_EQ(ReadFileText(output), "1\n[a \"b c\" ; rm -rf d]\n");
}

TEST(ExecuteTool, SplitsItsArgumentsAndGivesTheExitStatus) {
    TestFolder folder;
    const std::string output = folder / "arguments.txt";
    const std::string tool = WriteRecorder(folder, "record", output);
    // A value neither run yields, so the check for 0 proves that the status was written.
    int status = -5;
    // Quotes group words and are removed: the text becomes -a, two words and 3.
    ASSERT_TRUE(JCExecuteTool(juce::String(tool), "-a \"two words\" 3", {}, 0, &status));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadFileText(output), "3\n[-a]\n[two words]\n[3]\n");

    // The program does start, yet a status other than 0 makes the result false; the status tells
    // the two failures apart.
    EXPECT_FALSE(JCExecuteTool("/bin/sh", "-c \"exit 3\"", {}, 0, &status));
    EXPECT_EQ(status, 3);
    EXPECT_EQ(JCLinuxExecuteTool("sh", "-c \"exit 7\"", true), 7);
    // Unsplit, the whole text is one argument.
    EXPECT_EQ(JCLinuxExecuteTool(tool.c_str(), "-a \"two words\"", false), 0);
    EXPECT_EQ(ReadFileText(output), "1\n[-a \"two words\"]\n");
}

TEST(ExecuteTool, AMissingProgramOrNullTextsGiveFalse) {
    TestFolder folder;
    int status = 0;
    EXPECT_FALSE(JCExecuteTool(juce::String(folder / "missing"), "x", {}, 0, &status));
    // −1 stands for a program that could not be started.
    EXPECT_EQ(status, -1);
    EXPECT_FALSE(JCExecuteTool("no-such-program-here", "", {}, 0, nullptr));
    EXPECT_EQ(JCLinuxExecuteTool(nullptr, "x", true), -1);
    EXPECT_EQ(JCLinuxExecuteTool("sh", nullptr, true), -1);
    // The search path now holds just an empty folder, so no opener can be found.
    const EnvGuard env({{"PATH", folder.Path().c_str()}});
    EXPECT_FALSE(JCExecuteOpen(juce::String(folder.Path())));
}

}  // namespace
