// Alerts and choosers answered by the scripted responder: what each function asks, and what it
// makes of the answers.
#include "widgets/dialogs/JCDialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptedResponder.h"
#include "kernel/system/ZKLog.h"
#include "sound/readers/WKSoundFileReader.h"
#include "tests/kernel/FileTestSupport.h"
#include "widgets/conversions/JCConversions.h"
#include "widgets/dialogs/JCResponder.h"

namespace {

// Without an application object the program's own name titles the alerts.
constexpr const char* kAppName = "Zonoscribe";

// Answers are queued before the alerts that use them, one for each call. The questions are kept in
// call order, so index 0 is the alert with status 0 and index 1 the one with -893.
TEST(Alerts, AWarningShowsItsStatusOnlyWhenNotZero) {
    ScriptedResponder script;
    script.AnswerAlert(kJCAlertFirstButton).AnswerAlert(kJCAlertFirstButton);
    JCAlertWarning("Disk full.", 0);
    JCAlertError("Disk full.", -893);
    // The count must stop the test when it is wrong, since both indexes below would otherwise read
    // past the questions asked.
    ASSERT_EQ(script.Questions().size(), 2u);
    const AskedQuestion& plain = script.Questions()[0];
    EXPECT_EQ(plain.message, "Disk full.");
    EXPECT_EQ(plain.title, kAppName);
    EXPECT_TRUE(plain.critical);
    EXPECT_EQ(plain.buttons, juce::StringArray("Ok"));
    const AskedQuestion& withStatus = script.Questions()[1];
    // The status has no name: no blank stands before the parenthesis.
    EXPECT_EQ(withStatus.message, "Disk full.\n\n(Error -893)");
    EXPECT_TRUE(withStatus.critical);
}

// Two rules for the title: an alert given none falls back to the program's name, and one given by
// the caller is shown unchanged.
TEST(Alerts, AMessageIsNotCriticalAndAGivenTitleStays) {
    ScriptedResponder script;
    script.AnswerAlert(kJCAlertFirstButton).AnswerAlert(kJCAlertNoButton);
    JCAlertMessage("Done.");
    EXPECT_FALSE(script.Last().critical);
    EXPECT_EQ(script.Last().title, kAppName);
    // An alert ended without a button gives kJCAlertNoButton back to the caller, so it can be told
    // apart from the second button, here "Stay".
    EXPECT_EQ(JCAlertCustom("Go?", "Go", "Stay", {}, "Export", false), kJCAlertNoButton);
    EXPECT_EQ(script.Last().title, "Export");
}

// A gap ends the list, so labels after it are dropped rather than moved up: "First", nothing,
// "Third" shows one button. When the first label is already missing the count is 0, and a single
// "Ok" stands in so that the alert can still be answered.
TEST(Alerts, ButtonsAreCountedUpToTheFirstEmptyOne) {
    ScriptedResponder script;
    script.AnswerAlert(kJCAlertFirstButton).AnswerAlert(kJCAlertFirstButton);
    EXPECT_EQ(JCAlertCustom("m", "First", {}, "Third", {}, false), kJCAlertFirstButton);
    EXPECT_EQ(script.Last().buttons, juce::StringArray("First"));
    EXPECT_EQ(JCAlertCustom("m", {}, "Second", "Third", {}, false), kJCAlertFirstButton);
    EXPECT_EQ(script.Last().buttons, juce::StringArray("Ok"));
}

struct CustomCase {
    // Becomes the last part of the test's name, so it must differ from the other rows and hold
    // only letters and digits, as GoogleTest asks.
    const char* name;
    int answer;
    // How many buttons the alert offers, 3 or 2: the test body adds the third label for 3 alone
    // and always passes the first two.
    int buttons;
    // Written as a plain number and not as the constant, so that a change to a constant's value
    // fails here: 1 for the first button, 0 for the second, 2 for the third, -1 for none.
    int expected;
};

class AlertCodes : public ::testing::TestWithParam<CustomCase> {};

// The answer goes in as the responder's raw code and comes out as what the caller sees, so the
// mapping and its check against the number of buttons are tested together.
TEST_P(AlertCodes, EachButtonHasItsCodeAndNothingElseCounts) {
    const CustomCase& c = GetParam();
    ScriptedResponder script;
    script.AnswerAlert(c.answer);
    const juce::String third = c.buttons == 3 ? "Later" : "";
    EXPECT_EQ(JCAlertCustom("Save the changes?", "Save", "Don't Save", third, {}, true),
              c.expected);
    EXPECT_EQ(script.Last().buttons.size(), c.buttons);
}

// The last two rows are answers that match no button shown. The third button's code gives 2 when
// three are offered but -1 when only two are, and 7 belongs to no button at all, so it gives -1
// too.
INSTANTIATE_TEST_SUITE_P(Cases, AlertCodes,
                         ::testing::Values(CustomCase{"First", kJCAlertFirstButton, 3, 1},
                                           CustomCase{"Second", kJCAlertSecondButton, 3, 0},
                                           CustomCase{"Third", kJCAlertThirdButton, 3, 2},
                                           CustomCase{"Escape", kJCAlertNoButton, 3, -1},
                                           CustomCase{"ThirdOfTwoIsNone", kJCAlertThirdButton, 2,
                                                      -1},
                                           CustomCase{"StrangeAnswerIsNone", 7, 3, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

struct YesNoCase {
    const char* name;
    int answer;
    bool expected;
};

class AskYesNo : public ::testing::TestWithParam<YesNoCase> {};

// Only the first button's code may confirm. The second button, Escape and a code that no button
// has, such as -99, must all read as a refusal, so that a failed alert never counts as consent.
TEST_P(AskYesNo, OnlyYesConfirms) {
    const YesNoCase& c = GetParam();
    ScriptedResponder script;
    script.AnswerAlert(c.answer);
    EXPECT_EQ(JCAlertAskYesNo("Set as defaults?", true), c.expected);
    EXPECT_EQ(script.Last().buttons, juce::StringArray("Yes", "No"));
}

INSTANTIATE_TEST_SUITE_P(Cases, AskYesNo,
                         ::testing::Values(YesNoCase{"Yes", kJCAlertFirstButton, true},
                                           YesNoCase{"No", kJCAlertSecondButton, false},
                                           YesNoCase{"Escape", kJCAlertNoButton, false},
                                           YesNoCase{"Failed", -99, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Choosers, TypesGiveTrimmedPatternsAndMatchWhateverTheCase) {
    // Commas and semicolons both separate, blanks around a type are trimmed and empty pieces
    // dropped, so "png" and "jpg" are all that is left of the five pieces here.
    EXPECT_EQ(JCWildcardFromTypes("  png , jpg,, ;"), "*.png;*.jpg");
    // With no type left after trimming, the pattern admits every file instead of none.
    EXPECT_EQ(JCWildcardFromTypes(" , ;"), "*.*");
    // The list keeps the case it was written in; ignoring case is left to the comparison with a
    // file's name.
    EXPECT_EQ(JCExtensionsFromTypes("zks;ZKL"), juce::StringArray("zks", "ZKL"));
    const juce::StringArray png("png");
    EXPECT_TRUE(JCFileHasExtension(juce::File("/a/X.PNG"), png));
    EXPECT_TRUE(JCFileHasExtension(juce::File("/a/x.Png"), png));
    // Only the last extension counts, so this is a txt file; and in the next check a name that
    // merely equals the extension, without a dot, has none.
    EXPECT_FALSE(JCFileHasExtension(juce::File("/a/x.png.txt"), png));
    EXPECT_FALSE(JCFileHasExtension(juce::File("/a/png"), png));
    // An empty list sets no limit, in line with the "*.*" pattern above.
    EXPECT_TRUE(JCFileHasExtension(juce::File("/a/anything"), {}));

    TestFolder folder;
    const JCExtensionFileFilter filter(png);
    EXPECT_TRUE(filter.isFileSuitable(juce::File(folder.WriteFile("A.PNG", "x"))));
    EXPECT_TRUE(filter.isFileSuitable(juce::File(folder.WriteFile("b.png", "x"))));
    EXPECT_FALSE(filter.isFileSuitable(juce::File(folder.WriteFile("c.txt", "x"))));
    // Folders pass although "sub" has no extension; otherwise the user could not walk through them
    // to the files.
    EXPECT_TRUE(filter.isDirectorySuitable(juce::File(folder.MakeFolder("sub"))));
}

// Remembered folders outlast a single chooser call, so they are forgotten on both sides of each
// test: before, so that no earlier choice becomes a starting folder, and after, so that no folder
// of this test is left for others.
class ChooserFixture : public ::testing::Test {
protected:
    void SetUp() override { JCForgetRememberedFolders(); }
    void TearDown() override { JCForgetRememberedFolders(); }
    TestFolder fFolder;
};

TEST_F(ChooserFixture, OpenRemembersItsFolderUnderItsTitleOnly) {
    const juce::File a(fFolder.MakeFolder("A"));
    const juce::File b(fFolder.MakeFolder("B"));
    // Four answers for the four calls below, used in order. Only the folders A and B exist; the
    // files named in them are never written, since the script stands in for the user's choice.
    ScriptedResponder script;
    script.AnswerOpenFiles({a.getChildFile("one.zks")})
        .AnswerOpenFiles({b.getChildFile("two.zks")})
        .Cancel(QuestionKind::kOpenFiles)
        .Cancel(QuestionKind::kOpenFiles);
    juce::File file;
    ASSERT_TRUE(JCDialogOpenFile(&file, "Open", "zks"));
    EXPECT_EQ(file, a.getChildFile("one.zks"));
    // Nothing is remembered under "Open" yet, so the chooser is given no starting folder.
    EXPECT_EQ(script.Last().start, juce::File());
    EXPECT_EQ(script.Last().extensions, juce::StringArray("zks"));
    ASSERT_TRUE(JCDialogOpenFile(&file, "Open", "zks"));
    // The start is now the folder of the file chosen last, not the file itself. The second choice
    // moves it on to B, as the cancelled third call shows.
    EXPECT_EQ(script.Last().start, a);
    EXPECT_FALSE(JCDialogOpenFile(&file, "Open", "zks"));
    EXPECT_EQ(script.Last().start, b);
    // A cancelled Open also clears the caller's file, which still held two.zks from the call
    // before.
    EXPECT_EQ(file, juce::File());
    // Another title has a memory of its own, so "Import" starts with nothing although "Open" has
    // B.
    EXPECT_FALSE(JCDialogOpenFile(&file, "Import", "zks"));
    EXPECT_EQ(script.Last().start, juce::File());
}

// The path has two roles. For Open it is only a result, so cancelling empties it; for Save it is
// also the proposal the chooser starts from, so cancelling must leave the document's present name
// alone.
TEST_F(ChooserFixture, CancelledKernelOpenClearsThePathCancelledSaveKeepsIt) {
    ScriptedResponder script;
    script.Cancel(QuestionKind::kOpenFiles).Cancel(QuestionKind::kSaveFile);
    ZKFilePath path(fFolder / "kept.zks");
    EXPECT_FALSE(JCDialogOpenFile(&path, "Open", "zks"));
    EXPECT_TRUE(path.IsEmpty());
    path = ZKFilePath(fFolder / "kept.zks");
    EXPECT_FALSE(JCDialogSaveFile(&path, "Save", "zks"));
    EXPECT_EQ(path, ZKFilePath(fFolder / "kept.zks"));
    EXPECT_EQ(script.Last().start, juce::File(fFolder / "kept.zks"));
}

// The extension is settled first and the existence check made on the result: "x" with types
// "zks;zkl" becomes x.zks. Checking the typed name instead would miss an existing x.zks and
// overwrite it unasked.
TEST_F(ChooserFixture, SaveAppendsTheFirstExtensionAndAsksAboutAnExistingFile) {
    const juce::File typed(fFolder / "x");
    const juce::File final(fFolder / "x.zks");
    ScriptedResponder script;
    script.AnswerSaveFile(typed);
    juce::File file(fFolder / "start.zks");
    ASSERT_TRUE(JCDialogSaveFile(&file, "Save", "zks;zkl"));
    EXPECT_EQ(file, final);
    // The chooser was the only question, because x.zks does not exist yet.
    EXPECT_EQ(script.Questions().size(), 1u);

    // Now it exists: the name finally used is asked about, not the name typed.
    ASSERT_TRUE(final.replaceWithText("score"));
    // The second button is "Cancel" in the question of replacing, so the save ends as cancelled
    // and the caller keeps start.zks.
    script.AnswerSaveFile(typed).AnswerAlert(kJCAlertSecondButton);
    file = juce::File(fFolder / "start.zks");
    EXPECT_FALSE(JCDialogSaveFile(&file, "Save", "zks;zkl"));
    EXPECT_EQ(file, juce::File(fFolder / "start.zks"));
    EXPECT_TRUE(script.Last().message.contains("x.zks"));
    EXPECT_EQ(script.Last().buttons, juce::StringArray("Replace", "Cancel"));

    script.AnswerSaveFile(typed).AnswerAlert(kJCAlertFirstButton);
    ASSERT_TRUE(JCDialogSaveFile(&file, "Save", "zks;zkl"));
    EXPECT_EQ(file, final);

    // An allowed extension in another case stays as typed.
    script.AnswerSaveFile(juce::File(fFolder / "y.ZKL"));
    // The match ignores case, so no ".zks" is added to y.ZKL. No alert answer is queued because no
    // such file exists.
    ASSERT_TRUE(JCDialogSaveFile(&file, "Save", "zks;zkl"));
    EXPECT_EQ(file, juce::File(fFolder / "y.ZKL"));
}

// A file the caller cannot take is refused in a warning of the caller's words, before the question
// of replacing it, which would offer what cannot be done; any other file goes on as before.
TEST_F(ChooserFixture, SaveRefusesAChosenFileTheCallerCannotTakeBeforeAskingToReplaceIt) {
    const juce::File taken(fFolder / "taken.zks");
    const juce::File free(fFolder / "free.zks");
    ASSERT_TRUE(taken.replaceWithText("another window's"));
    ASSERT_TRUE(free.replaceWithText("nobody's"));
    std::vector<juce::File> asked;
    // Returns the words of the warning to refuse a file, or juce::String() to let it through. Each
    // file it is asked about is recorded, to show how often it is called and with which name.
    const JCSaveRefusal refuse = [&](const juce::File& chosen) {
        asked.push_back(chosen);
        return chosen == taken ? juce::String("It is taken.") : juce::String();
    };
    ScriptedResponder script;
    // The name is typed without its extension, yet the refusal must see taken.zks, the file that
    // would really be written.
    script.AnswerSaveFile(juce::File(fFolder / "taken")).AnswerAlert(kJCAlertFirstButton);
    ZKFilePath path(fFolder / "kept.zks");
    EXPECT_FALSE(JCDialogSaveFile(&path, "Save", "zks", nullptr, refuse));
    EXPECT_EQ(path, ZKFilePath(fFolder / "kept.zks"));
    // Two questions, the chooser and the warning: a third would mean that replacing was offered
    // for a file already refused.
    ASSERT_EQ(script.Questions().size(), 2u);
    EXPECT_EQ(script.Last().message, "It is taken.");
    EXPECT_TRUE(script.Last().critical);
    EXPECT_EQ(asked, std::vector<juce::File>{taken});
    EXPECT_EQ(taken.loadFileAsString(), "another window's");

    // free.zks exists too, but the refusal lets it through, so the usual question follows and its
    // first button, "Replace", accepts the file.
    script.AnswerSaveFile(free).AnswerAlert(kJCAlertFirstButton);
    ASSERT_TRUE(JCDialogSaveFile(&path, "Save", "zks", nullptr, refuse));
    EXPECT_EQ(path, ZKFilePath(fFolder / "free.zks"));
    EXPECT_TRUE(script.Last().message.contains("already exists"));
}

// A name that can't be kept ends each chooser as a cancel does, after a critical alert naming the
// file: Save leaves the caller's path as it was, while Open and the folder chooser empty it.
TEST_F(ChooserFixture, ANameOutsideMacRomanIsWarnedAboutAndCancelled) {
    const juce::String name = juce::CharPointer_UTF8("\xe6\x97\xa5\xe6\x9c\xac.zks");
    const juce::File chosen = juce::File(fFolder.Path()).getChildFile(name);
    ScriptedResponder script;
    script.AnswerSaveFile(chosen).AnswerAlert(kJCAlertFirstButton);
    ZKFilePath path(fFolder / "kept.zks");
    EXPECT_FALSE(JCDialogSaveFile(&path, "Save", "zks"));
    EXPECT_EQ(path, ZKFilePath(fFolder / "kept.zks"));
    EXPECT_TRUE(script.Last().critical);
    EXPECT_TRUE(script.Last().message.contains(name));

    script.AnswerOpenFiles({chosen}).AnswerAlert(kJCAlertFirstButton);
    EXPECT_FALSE(JCDialogOpenFile(&path, "Open", "zks"));
    EXPECT_TRUE(path.IsEmpty());

    script
        .AnswerChooseFolder(
            juce::File(fFolder.Path()).getChildFile(juce::CharPointer_UTF8("\xe6\x97\xa5")))
        .AnswerAlert(kJCAlertFirstButton);
    EXPECT_FALSE(JCDialogChooseDirectory(&path, "Folder"));
    EXPECT_TRUE(path.IsEmpty());
}

// A chosen file whose name the kernel can't hold is told with the reason that refused it, a
// long name shortened in its middle (its first 79 characters and last 80) so that the reason and
// the advice show.
TEST_F(ChooserFixture, ARefusedChoiceIsToldWithItsOwnReason) {
    const std::string score = fFolder.WriteFile("Score.zks", "document");
    // This name is Score.zks followed by the lone byte E9, which is not valid UTF-8. Its presence
    // is what makes the plain Score.zks ambiguous, so it must be on disk before the chooser runs.
    fFolder.WriteFile("Score.zks\xE9", "document");
    // Filled up to exactly 5000 bytes, far over the limit of 1023. The folder's own path must be
    // shorter than 5000, or the unsigned subtraction would wrap. The expected message cuts this
    // string by bytes, which equals cutting by characters only while the path is plain ASCII.
    const std::string deep = fFolder.Path() + std::string(5000 - fFolder.Path().size(), 'a');
    const std::string japanese = fFolder / "\xe6\x97\xa5\xe6\x9c\xac.zks";
    const std::string advice = ".\n\nRename the file or folder, or choose another one.";
    struct Row {
        const char* label;
        std::string chosen;
        std::string message;
    };
    const Row rows[] = {
        {"read as the file beside it", score,
         "\"" + score +
             "\" can't be used: its name reads as the name of another file in its folder, so it "
             "can stand for more than one file" +
             advice},
        {"5000 bytes", deep,
         "\"" + deep.substr(0, 79) + "\xE2\x80\xA6" + deep.substr(deep.size() - 80) +
             "\" can't be used: its path is longer than the 1023 bytes that Zonoscribe can keep" +
             advice},
        {"outside Mac Roman", japanese,
         "\"" + japanese +
             "\" can't be used: its name holds bytes that are not UTF-8 or characters that "
             "Zonoscribe cannot keep in its documents" +
             advice},
    };
    ScriptedResponder script;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        script.AnswerOpenFiles({juce::File(juce::String::fromUTF8(row.chosen.c_str()))})
            .AnswerAlert(kJCAlertFirstButton);
        ZKFilePath path;
        EXPECT_FALSE(JCDialogOpenFile(&path, "Open", "zks"));
        EXPECT_TRUE(path.IsEmpty());
        // The whole message is compared, so the quoted name, the reason and the advice must each
        // match; both sides are decoded from UTF-8 because of the ellipsis and the Japanese name.
        EXPECT_EQ(script.Last().message, juce::String::fromUTF8(row.message.c_str()));
    }
}

TEST_F(ChooserFixture, KernelFormsGiveFoldersInDirectorySyntax) {
    const juce::File folder(fFolder.MakeFolder("Scores"));
    const juce::File fresh(fFolder / "Pages");
    ScriptedResponder script;
    // The order matters: one answer for choosing a folder, two for saving into one, then the
    // alert's, which only the last call reaches because only its folder already exists.
    script.AnswerChooseFolder(folder).AnswerSaveFolder(fresh).AnswerSaveFolder(folder).AnswerAlert(
        kJCAlertSecondButton);
    ZKFilePath path;
    ASSERT_TRUE(JCDialogChooseDirectory(&path, "Folder"));
    // Directory syntax is the trailing slash, which the chosen juce::File does not carry and the
    // kernel form adds.
    EXPECT_EQ(path, ZKFilePath(fFolder / "Scores/"));
    EXPECT_EQ(JCRememberedFolder("Folder"), folder);
    ASSERT_TRUE(JCDialogSaveDirectory(&path, "Export"));
    EXPECT_EQ(path, ZKFilePath(fFolder / "Pages/"));
    // The path still holds Scores from the call before, and the save chooser starts from it as its
    // proposal.
    EXPECT_EQ(script.Last().start.getFullPathName(), folder.getFullPathName());
    // An existing folder is taken only when the user agrees to replace it.
    EXPECT_FALSE(JCDialogSaveDirectory(&path, "Export"));
    // Refusing to replace empties the path, unlike JCDialogSaveFile, which keeps the caller's.
    EXPECT_TRUE(path.IsEmpty());
    // Saving into Pages succeeded, yet nothing is remembered under "Export": only the choosing
    // form above stored its folder.
    EXPECT_EQ(JCRememberedFolder("Export"), juce::File());
}

// The two files lie in different folders on purpose, so that remembering the last one's folder, B,
// would be noticed.
TEST_F(ChooserFixture, SeveralFilesComeBackInOrderAndTheFirstOnesFolderIsRemembered) {
    const juce::File a(fFolder.MakeFolder("A"));
    const juce::File b(fFolder.MakeFolder("B"));
    ScriptedResponder script;
    script.AnswerOpenFiles({a.getChildFile("1.wav"), b.getChildFile("2.wav")});
    ZKFilePathArray paths;
    ASSERT_TRUE(JCDialogOpenFiles(&paths, "Sounds", "wav", true));
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[0], ZKFilePath(fFolder / "A/1.wav"));
    EXPECT_EQ(paths[1], ZKFilePath(fFolder / "B/2.wav"));
    EXPECT_TRUE(script.Last().multiple);
    EXPECT_EQ(JCRememberedFolder("Sounds"), a);
}

TEST_F(ChooserFixture, SoundChoosersOfferTheReadersExtensions) {
    juce::StringArray readers;
    for (const ZKString& extension : WKSoundFileReader::GetRecognizedFileExtensions()) {
        readers.add(ZK2JCString(extension));
    }
    // Guards the comparisons below: if the readers gave no extensions, two empty lists would agree
    // and prove nothing.
    ASSERT_TRUE(readers.contains("wav"));
    EXPECT_EQ(JCSoundFileTypes(), readers.joinIntoString(";"));
    ScriptedResponder script;
    // Cancelling is enough, since only the extensions that each chooser was asked with matter
    // here.
    script.Cancel(QuestionKind::kOpenFiles).Cancel(QuestionKind::kOpenFiles);
    juce::File file;
    EXPECT_FALSE(JCDialogOpenSoundFile(&file, "Open Sound"));
    EXPECT_EQ(script.Last().extensions, readers);
    juce::Array<juce::File> files;
    EXPECT_FALSE(JCDialogOpenSoundFiles(&files, "Open Sounds", true));
    EXPECT_EQ(script.Last().extensions, readers);
    EXPECT_TRUE(script.Last().multiple);
}

TEST(Platform, TheBeepIsAQuestionOfTheResponder) {
    ScriptedResponder script;
    // The beep has to be announced to the script like an answer, so that JCBeep reaches it and not
    // the computer's sound.
    script.ExpectBeep();
    JCBeep();
    EXPECT_EQ(script.Last().kind, QuestionKind::kBeep);
    // These calls have no result to check, so the test only shows that they return; the small
    // image is there to give the antialiasing call a real drawing context.
    JCScreenSaverInactivate();
    JCScreenSaverRestore();
    juce::Image image(juce::Image::ARGB, 4, 4, true);
    juce::Graphics g(image);
    JCGraphicsSetAntialiasing(g, false);
}

}  // namespace
