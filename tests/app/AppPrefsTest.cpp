// The loaded sounds' window and the preferences dialog, in the running application.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/CApplication.h"
#include "app/CPanelPref.h"
#include "app/CPanelProviders.h"
#include "app/CUtilWindow.h"
#include "engine/commands/WKCommands.h"
#include "engine/commands/WKGandler.h"
#include "engine/commands/WKGandlerParam.h"
#include "engine/env/WKLibEnv.h"
#include "engine/prefs/WKPrefs.h"
#include "sound/device/CAudioDeviceMgr.h"
#include "sound/providers/WKProvider.h"
#include "sound/providers/WKProviderMgr.h"
#include "tests/app/AppHarness.h"
#include "tests/kernel/FileTestSupport.h"
#include "widgets/dialogs/JCResponder.h"
#include "widgets/idle/JCIdlingCenter.h"
#include "widgets/windows/JCWindowPlacement.h"

namespace fs = std::filesystem;

namespace {

// An xdg-open first on PATH that writes its argument count and arguments, one a line, and exits
// with the status given.
class FakeOpener {
public:
    // Writes the script into a folder of its own and puts that folder first on PATH, so that a
    // program started by the bare name xdg-open finds this one before an installed one. Called
    // with the one argument /data, the script leaves two lines in the record: 1, then /data. The
    // record's path stands in single quotes in the script, so it must hold no single quote itself.
    explicit FakeOpener(int status = 0) {
        const std::string folder = fFolder.MakeFolder("bin");
        fRecord = fFolder / "opened.txt";
        const std::string script = folder + "xdg-open";
        // The stream is a temporary, closed at the end of this statement, so the script is
        // complete on disk before it is made executable and run.
        std::ofstream(script) << "#!/bin/sh\necho \"$#\" > '" << fRecord << "'\n"
                              << "for a in \"$@\"; do echo \"$a\" >> '" << fRecord << "'; done\n"
                              << "exit " << status << "\n";
        // Without the execute bit the search along PATH would pass the script over and go on to an
        // installed xdg-open.
        chmod(script.c_str(), 0755);
        // Copied before setenv, which may invalidate the pointer that getenv gave. An unset PATH
        // is kept as an empty text, since a std::string can't be made from null.
        fOldPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
        setenv("PATH", (folder + ":" + fOldPath).c_str(), 1);
    }
    // PATH belongs to the whole process, so the object has to live until the opener has been
    // started. Two of them must end in the reverse order of their making, or the wrong PATH stays.
    ~FakeOpener() { setenv("PATH", fOldPath.c_str(), 1); }
    // A copy would put the old PATH back a second time, at the end of its own life.
    FakeOpener(const FakeOpener&) = delete;
    FakeOpener& operator=(const FakeOpener&) = delete;

    // Reads the record anew at each call. A record not written yet gives no lines, so a test can
    // poll this while the script still runs in its own process.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        std::ifstream in(fRecord);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

private:
    // Holds both the script and the record, and is declared first because the constructor takes
    // both paths from it.
    TestFolder fFolder;
    std::string fRecord;
    std::string fOldPath;
};

// What the table model answers for one cell. The initial values are what a test sees where
// getCellContent leaves a field untouched.
struct Cell {
    JCTableCellKind kind = kJCTableCellText;
    juce::String text;
    juce::Justification justification = juce::Justification::centredLeft;
    juce::Colour colour = JCTableListBoxModel::kColorTextDefault;
};

// Asks the model directly and paints nothing, so a cell can be checked whether or not it is
// scrolled into view.
Cell CellOf(CPanelProviders& panel, int row, int column) {
    Cell cell;
    panel.getCellContent(row, column, &cell.kind, &cell.text, &cell.justification, &cell.colour);
    return cell;
}

// Needs a started application. The panel is the content of the window and stays owned by it, so
// callers keep just the reference, also while the window is hidden.
CPanelProviders& ShownPanel() {
    DoShowWindowProviders();
    CUtilWindow* window = GetWindowProviders();
    EXPECT_NE(window, nullptr);
    return *dynamic_cast<CPanelProviders*>(window->getContentComponent());
}

// Sends the paths through the application's load command and then loads them synchronously, so
// callers can check the rows without waiting. A failed ASSERT here leaves this function but not
// the test that called it, which is why callers check the number of rows themselves.
void LoadSounds(const std::vector<std::string>& paths) {
    ZKFilePathArray array;
    for (const std::string& path : paths) array.push_back(ZKFilePath(path));
    WKGandlerParam param(nullptr);
    param.WithOptionAsZKFilePathArray("SoundPaths", array);
    ASSERT_EQ(WKGandler::sShared.DoCmd_ApplicationLoadSounds(param, false), 0);
    WKProviderMgr::sShared.LoadAllProvidersSoundFileSync();
}

// Finds a row by the name shown, which lacks the extension: gone.aif is found as "gone". Tests use
// it so as not to depend on the order of the rows. Gives the first match, or -1.
int RowOf(CPanelProviders& panel, const std::string& name) {
    for (int row = 0; row < panel.getNumRows(); ++row) {
        if (CellOf(panel, row, CPanelProviders::kColumnSound).text == juce::String(name))
            return row;
    }
    return -1;
}

// The time that FakeClock reports, in microseconds: adding 1e6 lets one second pass. It stands
// still between the steps a test makes.
double sClockMicroseconds = 0.0;
double FakeClock() {
    return sClockMicroseconds;
}

// The repository preferences and the marks of a change, to compare before and after.
struct PrefsMarks {
    // Empty when the default repository is chosen.
    ZKFilePath dirPath;
    bool chosen = false;
    unsigned int keepMode = 0;
    bool console = false;
    bool modified = false;
    // Grows with a change of the preferences. Comparing it shows that a cancelled dialog puts back
    // the stamp too, and not just the values.
    ZKStampVers stamp = kZKNullStampVers;
    ZKString device;

    // Copies the values out, so the marks stay as they were while a dialog edits the shared
    // preferences.
    static PrefsMarks Of(const WKPrefs& prefs) {
        PrefsMarks marks;
        marks.dirPath = prefs.Values().Repository_DirPath;
        marks.chosen = prefs.Values().Repository_Chosen;
        marks.keepMode = prefs.Values().Repository_KeepMode;
        marks.console = prefs.Values().Internal_AppUseConsole;
        marks.modified = prefs.IsModified();
        marks.stamp = prefs.ChangeStamp();
        marks.device = prefs.Values().PortAudio_OutDeviceName;
        return marks;
    }
    // Compares member by member, so a field added above joins the comparison by itself. It has to
    // be filled in Of as well, or both sides hold its initial value and compare equal.
    bool operator==(const PrefsMarks&) const = default;
};

}  // namespace

// Takes one panel through three states: no sound, one loaded sound, then a second sound whose file
// does not exist.
TEST(LoadedSounds, EmptyThenLoadedThenLostSounds) {
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
    CPanelProviders& panel = ShownPanel();
    CUtilWindow* window = GetWindowProviders();
    EXPECT_EQ(window->getName(), "Loaded Sounds");
    EXPECT_TRUE(window->isVisible());
    // Its design width where the display's work area holds it, else inside the work area.
    const juce::Rectangle<int> work = JCWindowOnScreen::GetWorkAreaNear(window);
    // The margin counts twice, once for each side of the window.
    if (work.getWidth() >= 1024 + 2 * kJCWorkAreaMargin) {
        EXPECT_EQ(window->getContentComponent()->getWidth(), 1024);
    } else {
        EXPECT_LT(window->getContentComponent()->getWidth(), 1024);
        EXPECT_TRUE(work.contains(window->getBounds()))
            << window->getBounds().toString() << " outside " << work.toString();
    }
    // With no row there is nothing to remove, replace or reveal, so these buttons are off. The
    // Retrieve button is hidden altogether until a sound is missing.
    EXPECT_EQ(panel.getNumRows(), 0);
    EXPECT_EQ(panel.GetSummaryLabel().getText(), "No Sound / 0 Byte");
    EXPECT_FALSE(panel.GetMinusButton().isEnabled());
    EXPECT_FALSE(panel.GetReplaceButton().isEnabled());
    EXPECT_FALSE(panel.GetRevealButton().isEnabled());
    EXPECT_FALSE(panel.GetRetrieveButton().isVisible());

    TestFolder folder;
    ASSERT_TRUE(WriteToneWav(folder / "tone.wav", 1.0));
    LoadSounds({folder / "tone.wav"});
    // The panel otherwise catches up when its idle call comes, so the test refreshes it by hand to
    // read the new row at once.
    panel.RefreshAll();
    ASSERT_EQ(panel.getNumRows(), 1);
    EXPECT_TRUE(panel.GetSummaryLabel().getText().startsWith("1 Sound / "));
    EXPECT_TRUE(panel.GetMinusButton().isEnabled());
    struct Expected {
        int column;
        const char* text;
        bool centred;
    };
    // The bit rate follows from the other columns: 44100 samples a second x 16 bits x 1 channel =
    // 705600 bits a second, shown in thousands and rounded to 706.
    const Expected loaded[] = {
        {CPanelProviders::kColumnSound, "tone", false},
        {CPanelProviders::kColumnFormat, "WAV", true},
        {CPanelProviders::kColumnChannels, "Mono", true},
        {CPanelProviders::kColumnSampleRate, "44100", true},
        {CPanelProviders::kColumnBitRate, "706", true},
        {CPanelProviders::kColumnDuration, "1.00s", true},
    };
    for (const Expected& e : loaded) {
        SCOPED_TRACE(e.column);
        const Cell cell = CellOf(panel, 0, e.column);
        EXPECT_EQ(cell.text, e.text);
        EXPECT_EQ(cell.kind, kJCTableCellText);
        EXPECT_EQ(cell.justification.getFlags(), e.centred
                                                     ? juce::Justification::centred
                                                     : juce::Justification::centredLeft);
    }
    // Both words mean that the load succeeded. Which one it was decides the bit depth expected
    // next.
    const juce::String status = CellOf(panel, 0, CPanelProviders::kColumnStatus).text;
    EXPECT_TRUE(status == "Loaded" || status == "Mapped") << status;
    // A mapped sound reads its file's 16-bit integers, a decoded one holds floats.
    const juce::String depth = CellOf(panel, 0, CPanelProviders::kColumnBitDepth).text;
    EXPECT_EQ(depth, status == "Mapped" ? "16" : "32 F");
    EXPECT_EQ(CellOf(panel, 0, CPanelProviders::kColumnPath).text,
              juce::String(folder / "tone.wav"));
    EXPECT_EQ(CellOf(panel, 0, CPanelProviders::kColumnFormat).colour,
              JCTableListBoxModel::kColorTextDefault);

    // A sound whose file is gone.
    WKProviderMgr::sShared.RegisterProvider(ZKFilePath(folder / "gone.aif"));
    panel.RefreshAll();
    // The new sound may come before or after the first one, so its row is looked up by name.
    const int lost = RowOf(panel, "gone");
    // Stops the test when the row is missing, since the -1 would otherwise be passed on as a row
    // number.
    ASSERT_GE(lost, 0);
    EXPECT_TRUE(panel.GetSummaryLabel().getText().startsWith("2 Sounds / "));
    const Cell lostStatus = CellOf(panel, lost, CPanelProviders::kColumnStatus);
    EXPECT_EQ(lostStatus.text, "Not Found");
    EXPECT_EQ(lostStatus.colour, CPanelProviders::kColorError);
    // The format is still known although there is no file to read, because the extension .aif is
    // enough to tell it.
    EXPECT_EQ(CellOf(panel, lost, CPanelProviders::kColumnFormat).text, "AIFF");
    // These values can come from the sound's data alone, so without the file they read n/a in
    // grey.
    for (const int column : {CPanelProviders::kColumnChannels, CPanelProviders::kColumnSampleRate,
                             CPanelProviders::kColumnDuration, CPanelProviders::kColumnCharge}) {
        const Cell cell = CellOf(panel, lost, column);
        EXPECT_EQ(cell.text, "n/a") << column;
        EXPECT_EQ(cell.colour, CPanelProviders::kColorGrey) << column;
    }
    EXPECT_EQ(CellOf(panel, lost, CPanelProviders::kColumnSound).colour,
              CPanelProviders::kColorGrey);
    // The counterpart of the check on the empty panel: the button appears once a sound is missing.
    EXPECT_TRUE(panel.GetRetrieveButton().isVisible());

    // Lets the messages still waiting run, so that the picture shows the window as it settles.
    harness.RunLoop(100);
    SaveScreenshotPicture(window->getContentComponent()->createComponentSnapshot(
                          window->getContentComponent()->getLocalBounds()),
                      "loaded-sounds");
    EXPECT_TRUE(harness.Quit());
}

// It counts paints, which another program's window on the shared display can cause: it runs alone.
TEST(LoadedSoundsSerial, FollowsLoadingOnIdleAndStaysQuietOtherwise) {
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
    // Set before the panel is shown, so that it is not registered for idling under one clock and
    // called under another.
    JCIdlingCenter::sShared.setClock(&FakeClock);
    CPanelProviders& panel = ShownPanel();
    EXPECT_TRUE(panel.isIdlingRegistered());
    // A hidden panel leaves the idling center and so does no work. Showing the window registers it
    // again, which the rest of this test needs.
    GetWindowProviders()->Show(false);
    EXPECT_FALSE(panel.isIdlingRegistered());
    GetWindowProviders()->Show(true);
    EXPECT_TRUE(panel.isIdlingRegistered());

    TestFolder folder;
    ASSERT_TRUE(WriteToneWav(folder / "wait.wav", 1.0));
    // Registered, not yet loaded: the status is a progress bar.
    WKProviderMgr::sShared.RegisterProvider(ZKFilePath(folder / "wait.wav"));
    // Showing the window may have refreshed the panel already, so the checks below count from
    // here.
    const int refreshes = panel.GetRefreshCount();
    // One second on the fake clock makes the panel due, and a single pass then gives exactly one
    // refresh, which brings in the row of the registered sound.
    sClockMicroseconds += 1e6;
    JCIdlingCenter::sShared.doGlobalIdling();
    EXPECT_EQ(panel.GetRefreshCount(), refreshes + 1);
    ASSERT_EQ(panel.getNumRows(), 1);
    const Cell progress = CellOf(panel, 0, CPanelProviders::kColumnStatus);
    EXPECT_EQ(progress.kind, kJCTableCellProgress);
    // A progress cell carries its fraction as text, here zero because no loading has begun.
    EXPECT_EQ(progress.text, "0.000");

    // The manager loads it on its thread and finishes from its idle calls, which the
    // application's timer runs.
    const WKProvider* provider =
        WKProviderMgr::sShared.GetProviderByPath(ZKFilePath(folder / "wait.wav"), false);
    // The wait below reads the provider's state through this pointer.
    ASSERT_NE(provider, nullptr);
    WKProviderMgr::sShared.LoadAllProvidersSoundFileAsync(kWKLoadModeNow);
    // Waits for both: the provider can be done while the manager still has its loading to finish.
    ASSERT_TRUE(harness.WaitFor("the sound to load", [&] {
        return provider->GetLoadState() == WKProvider::kLoadDone &&
               !WKProviderMgr::sShared.IsLoading();
    }));
    // The application's timer kept idling during the wait, but the fake clock stood still, so the
    // panel was not due again. Moving the clock one second brings the second refresh.
    EXPECT_EQ(panel.GetRefreshCount(), refreshes + 1);
    sClockMicroseconds += 1e6;
    JCIdlingCenter::sShared.doGlobalIdling();
    EXPECT_EQ(panel.GetRefreshCount(), refreshes + 2);
    const Cell done = CellOf(panel, 0, CPanelProviders::kColumnStatus);
    EXPECT_EQ(done.kind, kJCTableCellText);
    EXPECT_TRUE(done.text == "Loaded" || done.text == "Mapped") << done.text;

    // Nothing moves: a hundred passes neither refresh nor repaint.
    // The repaints already asked for go first: the count is taken once it stays put.
    int paints = panel.GetPaintCount();
    // At most 40 rounds of 150 ms, which is 6 seconds. The loop ends at the first round that
    // brings no paint.
    for (int round = 0; round < 40; ++round) {
        harness.RunLoop(150);
        if (panel.GetPaintCount() == paints) break;
        paints = panel.GetPaintCount();
    }
    // A hundred steps of a quarter second make 25 seconds on the clock, far more than the one
    // second that brought a refresh above. The panel is called, finds nothing changed and leaves
    // its count alone.
    for (int pass = 0; pass < 100; ++pass) {
        sClockMicroseconds += 0.25e6;
        JCIdlingCenter::sShared.doGlobalIdling();
    }
    // A repaint is carried out later from the message loop. Without this run, one asked for by the
    // passes above would go uncounted.
    harness.RunLoop(100);
    EXPECT_EQ(panel.GetRefreshCount(), refreshes + 2);
    EXPECT_EQ(panel.GetPaintCount(), paints);
    // The idling center is shared by the whole process, so the fake clock must not outlast this
    // test.
    JCIdlingCenter::sShared.setClock(nullptr);
    EXPECT_TRUE(harness.Quit());
}

// Sends the panel the calls JUCE makes during a drag, first with no sound among the files and then
// with one, and follows the highlight, the rows and the selection.
TEST(LoadedSounds, DropsKeepSoundFilesOnlyAndSelectTheOneDropped) {
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
    CPanelProviders& panel = ShownPanel();
    TestFolder folder;
    ASSERT_TRUE(WriteToneWav(folder / "drop.wav", 0.5));
    const std::string text = folder.WriteFile("notes.txt", "not a sound");
    const std::string subfolder = folder.MakeFolder("sub");

    // A drag of no sound file: refused, never drawn highlighted.
    const juce::StringArray noSound{juce::String(text), juce::String(subfolder)};
    // Neither the text file nor the folder counts. The enter call is made all the same, to show
    // that the panel decides again there and does not rely on having been asked.
    EXPECT_FALSE(panel.isInterestedInFileDrag(noSound));
    panel.fileDragEnter(noSound, 10, 10);
    EXPECT_FALSE(panel.IsHovering());
    juce::Image image = panel.createComponentSnapshot(panel.getLocalBounds());
    // The highlight would show at the top left corner and along the top edge, so one pixel of each
    // is compared here and again in the drag that is accepted.
    EXPECT_NE(image.getPixelAt(1, 1), CPanelProviders::kColorHilite);
    EXPECT_NE(image.getPixelAt(panel.getWidth() / 2, 0), CPanelProviders::kColorHilite);

    // A sound with them: highlighted while hovering, loaded and selected when dropped.
    const juce::StringArray mixed{juce::String(subfolder), juce::String(text),
                                  juce::String(folder / "drop.wav")};
    // One sound file among the others is enough to accept the whole drag.
    EXPECT_TRUE(panel.isInterestedInFileDrag(mixed));
    panel.fileDragEnter(mixed, 10, 10);
    EXPECT_TRUE(panel.IsHovering());
    image = panel.createComponentSnapshot(panel.getLocalBounds());
    EXPECT_EQ(image.getPixelAt(1, 1), CPanelProviders::kColorHilite);
    EXPECT_EQ(image.getPixelAt(panel.getWidth() / 2, 0), CPanelProviders::kColorHilite);
    SaveScreenshotPicture(image, "loaded-sounds-drag");
    // The drop loads before it returns and ends the hovering itself, with no exit call. The single
    // row shows that the folder and the text file were passed over.
    panel.filesDropped(mixed, 10, 10);
    EXPECT_FALSE(panel.IsHovering());
    ASSERT_EQ(panel.getNumRows(), 1);
    const WKProvider* provider =
        WKProviderMgr::sShared.GetProviderByPath(ZKFilePath(folder / "drop.wav"), true);
    ASSERT_NE(provider, nullptr);
    // The panel knows the selection by the provider's id and the table by its row, and a drop has
    // to set both. The Replace and Reveal buttons follow it.
    EXPECT_EQ(panel.GetSelectedProviderID(), provider->GetID());
    EXPECT_EQ(panel.GetTable().getFirstRowSelected(), 0);
    EXPECT_TRUE(panel.GetReplaceButton().isEnabled());
    EXPECT_TRUE(panel.GetRevealButton().isEnabled());

    // A drag that leaves clears the highlight.
    EXPECT_TRUE(panel.isInterestedInFileDrag(mixed));
    panel.fileDragEnter(mixed, 10, 10);
    panel.fileDragExit(mixed);
    EXPECT_FALSE(panel.IsHovering());
    EXPECT_TRUE(harness.Quit());
}

// A dropped sound file whose name is not UTF-8 is told by its name as the system shows it and
// never loaded, the others of the drop loading as usual.
TEST(LoadedSounds, ADroppedSoundWhoseNameCantBeHeldIsToldAndTheOthersLoad) {
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
    CPanelProviders& panel = ShownPanel();
    TestFolder folder;
    ASSERT_TRUE(WriteToneWav(folder / "kept.wav", 0.5));
    // The byte E9 opens a three-byte character in UTF-8, and the dot after it can't continue one,
    // so the name is not valid UTF-8. The dot also ends the hex escape in the C++ text.
    ASSERT_TRUE(WriteToneWav(folder / "refused\xE9.wav", 0.5));
    // As JUCE hands a drop over: the names' bytes as given.
    const juce::StringArray dropped{
        juce::String(juce::CharPointer_UTF8((folder / "refused\xE9.wav").c_str())),
        juce::String(folder / "kept.wav")};
    // The alert is asked from inside filesDropped, so its answer has to be ready before the call.
    harness.Responder().AnswerAlert(kJCAlertFirstButton);
    EXPECT_TRUE(panel.isInterestedInFileDrag(dropped));
    panel.filesDropped(dropped, 10, 10);
    ASSERT_EQ(harness.Responder().Questions().size(), 1u);
    // The byte that can't be shown appears as a question mark in the path.
    EXPECT_EQ(harness.Responder().Last().message,
              juce::String("These sound files can't be loaded: their names hold bytes that are "
                           "not UTF-8 or characters that Zonoscribe cannot keep in its documents. "
                           "Rename them, or drop others.\n\n- ") +
                  juce::String(folder / "refused?.wav"));
    // One row, for kept.wav: the refused file leaves none behind, not even as a missing sound.
    ASSERT_EQ(panel.getNumRows(), 1);
    EXPECT_NE(WKProviderMgr::sShared.GetProviderByPath(ZKFilePath(folder / "kept.wav"), true),
              nullptr);
    // A drop of that file alone is told too, and loads nothing.
    const juce::StringArray alone{dropped[0]};
    // The earlier answer went to the first alert, so the second needs one of its own.
    harness.Responder().AnswerAlert(kJCAlertFirstButton);
    // The drag is still accepted although nothing in it can be loaded. Refusing it here would
    // leave the user without the message.
    EXPECT_TRUE(panel.isInterestedInFileDrag(alone));
    panel.filesDropped(alone, 10, 10);
    // Two in all, so this drop asked once.
    EXPECT_EQ(harness.Responder().Questions().size(), 2u);
    EXPECT_EQ(panel.getNumRows(), 1);
    EXPECT_TRUE(harness.Quit());
}

TEST(LoadedSounds, ReplaceAsksForTheFileAndRevealOpensTheFolderWithoutAShell) {
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
    CPanelProviders& panel = ShownPanel();
    TestFolder folder;
    // The name is a shell command substitution: were the path ever read by a shell, touch would
    // run and leave a file named x. The checks after Reveal look for that file.
    const std::string odd = folder.MakeFolder("$(touch x)");
    ASSERT_TRUE(WriteToneWav(odd + "first.wav", 0.5));
    ASSERT_TRUE(WriteToneWav(folder / "second.wav", 0.5));
    LoadSounds({odd + "first.wav"});
    panel.RefreshAll();
    ASSERT_EQ(panel.getNumRows(), 1);
    // The notification is what tells the panel of the new selection. Without it the id read next
    // would not follow the row.
    panel.GetTable().selectRow(0, juce::sendNotification);
    // Kept because the id outlives the replacement: the provider is looked up by it again once its
    // file has changed.
    const WKProviderID id = panel.GetSelectedProviderID();
    ASSERT_NE(id, kWKNullProviderID);

    {
        // Lives for this block alone, so PATH is back to normal before the Replace part.
        FakeOpener opener;
        const fs::path before = fs::current_path();
        // A started program inherits the current folder, so a stray x would land in the test's
        // folder, where it is looked for.
        fs::current_path(folder.Path());
        // JUCE posts the click as a message, so nothing has happened yet when this returns. The
        // wait below runs the loop that delivers it.
        panel.GetRevealButton().triggerClick();
        // Two lines mean that the script has written both the count and the folder.
        EXPECT_TRUE(harness.WaitFor("the file manager to be started",
                                    [&] { return opener.Lines().size() >= 2; }));
        fs::current_path(before);
        const std::vector<std::string> lines = opener.Lines();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], "1");
        // MakeFolder gives the path with a slash at its end, and the opener gets it without one.
        EXPECT_EQ(lines[1], odd.substr(0, odd.size() - 1));
        // Looks in both places where touch could have left the file: the current folder and the
        // odd folder itself.
        EXPECT_FALSE(fs::exists(folder / "x"));
        EXPECT_FALSE(fs::exists(odd + "x"));
    }

    // Queued before the click, since the chooser takes its answer as soon as it opens.
    harness.Responder().AnswerOpenFiles({juce::File(juce::String(folder / "second.wav"))});
    panel.GetReplaceButton().triggerClick();
    ASSERT_TRUE(harness.WaitForAnswers("the replacing sound's chooser"));
    ASSERT_EQ(harness.Responder().Questions().size(), 1u);
    EXPECT_EQ(harness.Responder().Last().kind, QuestionKind::kOpenFiles);
    EXPECT_EQ(harness.Responder().Last().title, "Replace Sound <first>");
    // The same id now leads to the new file: replacing changes the path of the provider and keeps
    // its identity.
    const WKProvider* replaced = WKProviderMgr::sShared.GetProviderByID(id);
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(std::string(replaced->GetFilePath().String().c_str()), folder / "second.wav");
    EXPECT_EQ(CellOf(panel, 0, CPanelProviders::kColumnPath).text,
              juce::String(folder / "second.wav"));
    EXPECT_TRUE(harness.Quit());
}

// Without a program that shows folders (xdg-open finds no file manager and exits 3), Reveal says
// so, names the folder and what to do, instead of doing nothing.
TEST(LoadedSounds, RevealWithoutAFolderViewerSaysSo) {
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
    CPanelProviders& panel = ShownPanel();
    TestFolder folder;
    ASSERT_TRUE(WriteToneWav(folder / "take.wav", 0.5));
    LoadSounds({folder / "take.wav"});
    panel.RefreshAll();
    ASSERT_EQ(panel.getNumRows(), 1);
    panel.GetTable().selectRow(0, juce::sendNotification);
    {
        // Status 3 makes the opener run and fail, which is another case than an opener that can't
        // be started.
        FakeOpener opener(3);
        harness.Responder().AnswerAlert(kJCAlertFirstButton);
        ASSERT_TRUE(ClickButtonNamed(panel, "Reveal"));
        // The alert can come only after the opener has ended with its status, so the test waits
        // for the answer to be taken.
        ASSERT_TRUE(harness.WaitForAnswers("the alert of a folder that could not be shown"));
        // The count and one argument: the script was reached, and the alert comes from its status.
        EXPECT_EQ(opener.Lines().size(), 2u) << "the opener ran";
    }
    ASSERT_EQ(harness.Responder().Questions().size(), 1u);
    const AskedQuestion& alert = harness.Responder().Last();
    EXPECT_EQ(alert.kind, QuestionKind::kAlert);
    // The alert names the folder without the slash that ends the test folder's path.
    const std::string shown = folder.Path().substr(0, folder.Path().size() - 1);
    const std::string said = alert.message.toStdString();
    // The message is checked in two parts, so the wording between them is left open.
    EXPECT_NE(said.find("The folder \"" + shown +
                        "\" could not be shown: no program that shows folders is installed"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("Open the folder in a file manager of your own, or install one."),
              std::string::npos)
        << said;
    EXPECT_TRUE(harness.Quit());
}

// Checks the choice of state by itself, from three paths and two flags, with no application
// started.
TEST(PrefsRepository, StateFollowsTheChosenUsedAndStoredFolders) {
    // The folders need not exist: the paths are compared as text, and whether one is usable is
    // given in each case.
    const ZKFilePath a("/data/a/");
    const ZKFilePath b("/data/b/");
    // The empty path stands for the default repository.
    const ZKFilePath none;
    struct Case {
        const ZKFilePath* chosenPath;
        const ZKFilePath* usedPath;
        const ZKFilePath* storedPath;
        bool chosen;
        bool usable;
        CReposState state;
    };
    // The last three rows share their folders, a chosen and stored while the default is in use,
    // and differ in the flags. Picked in this run, it asks for a relaunch. Not picked and
    // unusable, it is unavailable. Not picked but usable, there is nothing to say.
    const Case cases[] = {
        // In use as chosen: nothing to say, whatever else holds.
        {&a, &a, &a, false, true, CReposState::kNone},
        {&a, &a, &a, true, false, CReposState::kNone},
        {&none, &none, &none, true, true, CReposState::kNone},
        // Another folder than the one in use, chosen in this run or not the stored one.
        {&b, &a, &a, true, true, CReposState::kRelaunch},
        {&b, &a, &a, false, true, CReposState::kRelaunch},
        {&none, &a, &a, true, true, CReposState::kRelaunch},
        {&a, &none, &none, false, false, CReposState::kRelaunch},
        // The stored folder failed its test at start-up, so the default one is in use.
        {&a, &none, &a, false, false, CReposState::kUnavailable},
        {&a, &none, &a, true, false, CReposState::kRelaunch},
        {&a, &none, &a, false, true, CReposState::kNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.chosenPath->c_str() << " " << c.usedPath->c_str()
                                        << " " << c.storedPath->c_str() << " " << c.chosen << " "
                                        << c.usable);
        EXPECT_EQ(CPanelPrefRepos::ReposStateFor(*c.chosenPath, *c.usedPath, *c.storedPath,
                                                 c.chosen, c.usable),
                  c.state);
    }
}

TEST(PrefsRepository, FreeSpaceAndFolderInUse) {
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
    struct Case {
        bool known;
        double megabytes;
        const char* text;
        bool low;
    };
    // Static, so that the query below can read it without a capture. The loop changes it before
    // each refresh.
    static Case current;
    // The limit lies at 3000 MB and counts as low itself. 3000.5 and 3000.0 show the same text but
    // differ in the warning, so it is taken from the number and not from the text. Space that
    // can't be told counts as low.
    const Case cases[] = {
        {true, 50000.0, "50 GB", false},
        {true, 3000.5, "3.0 GB", false},
        {true, 3000.0, "3.0 GB", true},
        {true, 12.0, "12 MB", true},
        {false, 0.0, "?? MB", true},
    };
    // A caller may want just one of the two results and pass null for the other.
    CApplication::SetFreeSpaceQuery([](const juce::File&, double* megabytes, juce::String* text) {
        if (megabytes != nullptr) *megabytes = current.megabytes;
        if (text != nullptr) *text = current.text;
        return current.known;
    });
    CPanelPrefRepos panel(WKPrefs::sShared);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        current = c;
        // Asks the query again, so the label and the warning follow the case just set.
        panel.RefreshAll();
        EXPECT_EQ(panel.GetFreeSpaceLabel().getText(),
                  juce::String(c.text) + " Available in Repository:");
        EXPECT_EQ(panel.GetLowSpaceIcon().isVisible(), c.low);
        EXPECT_EQ(panel.GetLowSpaceText().isVisible(), c.low);
    }
    // The query is held for the whole process, so it is taken out once the cases are through.
    CApplication::SetFreeSpaceQuery(nullptr);
    // The harness starts on the default repository: the field names it and is disabled.
    EXPECT_TRUE(WKLibEnv::GetUserRepository().IsEmpty());
    EXPECT_EQ(panel.GetPathField().getText(), "(Default System Disk Repository)");
    EXPECT_FALSE(panel.GetPathField().isEnabled());
    EXPECT_EQ(panel.GetShownState(), CReposState::kNone);
    EXPECT_TRUE(panel.GetStateText().getText().isEmpty());
    EXPECT_TRUE(harness.Quit());
}

TEST(PrefsRepository, ARepositoryOfTheUsersIsShownInTheField) {
    // The order matters: the folders first, then the preferences in them, then the start, which
    // reads the repository from those preferences.
    PrepareHarnessFolders();
    TestFolder folder;
    const std::string repository = folder.MakeFolder("repository");
    WriteHarnessPrefs(repository);
    AppHarness harness;
    // The start warns of a user's repository on a disk with less than 3 GB free: a developer's
    // nearly full disk is not what this case is about.
    CApplication::SetFreeSpaceQuery([](const juce::File&, double* megabytes, juce::String*) {
        // A million megabytes, well above the 3000 at which the space counts as low.
        if (megabytes != nullptr) *megabytes = 1.0e6;
        return true;
    });
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
    // Had the folder failed its test at start-up, the default repository would be in use and the
    // field and state below would mean something else.
    ASSERT_TRUE(WKLibEnv::IsUserRepositoryOk());
    CPanelPrefRepos panel(WKPrefs::sShared);
    panel.RefreshAll();
    EXPECT_EQ(panel.GetPathField().getText(), juce::String(repository));
    EXPECT_TRUE(panel.GetPathField().isEnabled());
    EXPECT_EQ(panel.GetShownState(), CReposState::kNone);
    // Back to the default one: a relaunch is needed, and the state names the default folder.
    EXPECT_TRUE(ClickButtonNamed(panel, "Use Default Repository"));
    // The button changes the chosen folder, while the one in use stays until the next start. The
    // two differ, hence the relaunch.
    EXPECT_EQ(panel.GetShownState(), CReposState::kRelaunch);
    EXPECT_EQ(panel.GetStatePath().getText(), "(Default System Disk Repository)");
    // Writes the default repository back, so that a later start does not look for this test's
    // folder.
    WriteHarnessPrefs("");
    EXPECT_TRUE(harness.Quit());
}

// Makes the same edits three times and ends them by Cancel, by the close button and by Escape.
// Each time the preferences, their stamp and the audio device must be as they were before.
TEST(Preferences, EveryEndButOkPutsTheBackupBack) {
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
    ASSERT_TRUE(CAudioDeviceMgr::sShared.IsInitialized());
    juce::AudioDeviceManager* devices = CAudioDeviceMgr::sShared.DeviceManager();
    // A copy by value, kept to compare the device with after each round.
    const juce::AudioDeviceManager::AudioDeviceSetup setup = devices->getAudioDeviceSetup();
    const PrefsMarks before = PrefsMarks::Of(WKPrefs::sShared);
    TestFolder folder;
    const std::string chosen = folder.MakeFolder("repo");

    // Edits every tab as a person would, and changes the device through the manager.
    auto edit = [&](CPanelPrefMain& main, int lastTab, ScriptedResponder& responder) {
        main.GetRepos().GetKeepMenu().setSelectedItemIndex(5, juce::sendNotificationSync);
        // The chooser opens during the click on the next line, so its answer has to be waiting.
        responder.AnswerChooseFolder(juce::File(juce::String(chosen)));
        EXPECT_TRUE(ClickButtonNamed(main, "Select Repository..."));
        // The folder reaches the shared preferences while the dialog is still open. That is why an
        // end without Ok has to put a backup back and can't simply drop the edits.
        EXPECT_EQ(WKPrefs::sShared.Values().Repository_DirPath, ZKFilePath(chosen));
        EXPECT_TRUE(WKPrefs::sShared.Values().Repository_Chosen);
        EXPECT_EQ(main.GetRepos().GetShownState(), CReposState::kRelaunch);
        EXPECT_EQ(main.GetRepos().GetStatePath().getText(), juce::String(chosen));
        SaveScreenshotPicture(main.createComponentSnapshot(main.getLocalBounds()),
                          "preferences-repository-relaunch");
        main.GetTabs().setCurrentTabIndex(CPanelPrefMain::kTabAdvanced);
        main.GetAdvanced().GetConsoleToggle().setToggleState(true, juce::sendNotificationSync);
        SaveScreenshotPicture(main.createComponentSnapshot(main.getLocalBounds()),
                          "preferences-advanced");
        juce::AudioDeviceManager::AudioDeviceSetup changed = devices->getAudioDeviceSetup();
        // Picks a size that differs from the current one: 512 becomes 1024, and any other size
        // becomes 512.
        changed.bufferSize = setup.bufferSize == 512 ? 1024 : 512;
        // JUCE returns an empty text when the set-up was accepted and an error message otherwise.
        EXPECT_EQ(devices->setAudioDeviceSetup(changed, true), juce::String());
        // Gives the messages that tell of the device change time to arrive while the dialog is
        // still open.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
        // Proves that the device has really changed, or the later check that it was put back would
        // prove nothing.
        EXPECT_NE(devices->getAudioDeviceSetup().bufferSize, setup.bufferSize);
        // The tab left in front here is the one that the dialog must remember after it closes.
        main.GetTabs().setCurrentTabIndex(lastTab);
    };
    struct Case {
        const char* what;
        bool clickCancel;
    };
    for (const Case c : {Case{"Cancel", true}, Case{"the window's close button", false}}) {
        SCOPED_TRACE(c.what);
        harness.Responder().AnswerDialog([&](juce::Component& content) {
            auto& main = dynamic_cast<CPanelPrefMain&>(content);
            edit(main, CPanelPrefMain::kTabAdvanced, harness.Responder());
            // For the close button nothing is clicked: returning 0 is all that the dialog learns
            // of its end.
            if (c.clickCancel) {
                EXPECT_TRUE(ClickButtonNamed(main, "Cancel"));
            }
            return 0;
        });
        // The responder keeps the questions of earlier rounds, so this round is counted from here.
        // It adds two, the dialog itself and then the folder chooser.
        const size_t asked = harness.Responder().Questions().size();
        EXPECT_FALSE(DoDialogPreferencesLow(CPanelPrefMain::kTabRepository));
        ASSERT_EQ(harness.Responder().Questions().size(), asked + 2);
        EXPECT_EQ(harness.Responder().Questions()[asked].title, "Zonoscribe Preferences");
        EXPECT_EQ(harness.Responder().Questions()[asked + 1].title, "Choose Repository");
        EXPECT_TRUE(PrefsMarks::Of(WKPrefs::sShared) == before);
        EXPECT_EQ(devices->getAudioDeviceSetup().bufferSize, setup.bufferSize);
        // The tab is not among the things put back: it is remembered even when the dialog is
        // cancelled.
        EXPECT_EQ(CPanelPrefMain::GetCurrentTabIndex(), CPanelPrefMain::kTabAdvanced);
    }

    // The same edits ended by Escape in the real dialog, on the desktop.
    auto real = std::make_unique<RealDialogResponder>();
    // Arranged before the dialog opens, because the call that opens it does not return until the
    // dialog has closed. The callback makes the edits while the dialog is up, and the key then
    // ends it.
    PostKeyToModal(juce::KeyPress(juce::KeyPress::escapeKey), 5000, [&](juce::Component& modal) {
        auto* main = dynamic_cast<CPanelPrefMain*>(
            dynamic_cast<juce::DialogWindow&>(modal).getContentComponent());
        // A failed ASSERT leaves just this callback, and the Escape still has to end the dialog.
        ASSERT_NE(main, nullptr);
        // The tab asked for wins over the Advanced tab remembered from the rounds before.
        EXPECT_EQ(main->GetTabs().getCurrentTabIndex(), CPanelPrefMain::kTabRepository);
        edit(*main, CPanelPrefMain::kTabAudio, *real);
        SaveScreenshotPicture(main->createComponentSnapshot(main->getLocalBounds()),
                          "preferences-edited");
    });
    EXPECT_FALSE(DoDialogPreferencesLow(CPanelPrefMain::kTabRepository));
    // One question, for the folder chooser. The dialog itself was really shown here and so is not
    // recorded as one.
    EXPECT_EQ(real->Questions().size(), 1u);
    real.reset();
    // From here on questions go to the harness's responder again, before Quit runs.
    JCSetResponder(&harness.Responder());
    EXPECT_TRUE(PrefsMarks::Of(WKPrefs::sShared) == before);
    EXPECT_EQ(devices->getAudioDeviceSetup().bufferSize, setup.bufferSize);
    EXPECT_EQ(CPanelPrefMain::GetCurrentTabIndex(), CPanelPrefMain::kTabAudio);
    EXPECT_TRUE(harness.Quit());
}

TEST(Preferences, OkKeepsTheEditsAndWritesTheConsoleOnlyThen) {
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
    const PrefsMarks before = PrefsMarks::Of(WKPrefs::sShared);

    // "Ok" without changes changes nothing.
    harness.Responder().AnswerDialog([](juce::Component& content) {
        EXPECT_TRUE(ClickButtonNamed(content, "Ok"));
        return 1;
    });
    EXPECT_TRUE(DoDialogPreferences());
    // The stamp and the modified mark are compared too, so an Ok without edits must not count as a
    // change.
    EXPECT_TRUE(PrefsMarks::Of(WKPrefs::sShared) == before);

    harness.Responder().AnswerDialog([&](juce::Component& content) {
        auto& main = dynamic_cast<CPanelPrefMain&>(content);
        // Turned to the opposite of what it was, so that the edit is a change whatever value the
        // test started with.
        main.GetAdvanced().GetConsoleToggle().setToggleState(!before.console,
                                                             juce::sendNotificationSync);
        main.GetRepos().GetKeepMenu().setSelectedItemIndex(0, juce::sendNotificationSync);
        // These two edits stay in the controls until Ok, unlike the repository, which is already
        // marked as chosen in the shared preferences three lines further on.
        EXPECT_EQ(WKPrefs::sShared.Values().Internal_AppUseConsole, before.console);
        EXPECT_EQ(WKPrefs::sShared.Values().Repository_KeepMode, before.keepMode);
        EXPECT_TRUE(ClickButtonNamed(main, "Use Default Repository"));
        EXPECT_TRUE(WKPrefs::sShared.Values().Repository_Chosen);
        // Leaves the dialog on a tab other than its first, for the check when it is opened again.
        main.GetTabs().setCurrentTabIndex(CPanelPrefMain::kTabAdvanced);
        EXPECT_TRUE(ClickButtonNamed(main, "Ok"));
        return 1;
    });
    EXPECT_TRUE(DoDialogPreferences());
    EXPECT_EQ(WKPrefs::sShared.Values().Internal_AppUseConsole, !before.console);
    // The index in the menu is the stored mode, so the first entry gives 0.
    EXPECT_EQ(WKPrefs::sShared.Values().Repository_KeepMode, 0u);
    EXPECT_TRUE(WKPrefs::sShared.Values().Repository_Chosen);
    EXPECT_TRUE(WKPrefs::sShared.IsModified());
    EXPECT_GT(WKPrefs::sShared.ChangeStamp(), before.stamp);
    // Opened again, it shows the tab it was left on; the audio set-up shows "Audio".
    harness.Responder().AnswerDialog([](juce::Component& content) {
        EXPECT_EQ(dynamic_cast<CPanelPrefMain&>(content).GetTabs().getCurrentTabIndex(),
                  CPanelPrefMain::kTabAdvanced);
        return 0;
    });
    DoDialogPreferences();
    harness.Responder().AnswerDialog([](juce::Component& content) {
        auto& main = dynamic_cast<CPanelPrefMain&>(content);
        EXPECT_EQ(main.GetTabs().getCurrentTabIndex(), CPanelPrefMain::kTabAudio);
        EXPECT_NE(main.GetAudio().GetSelector(), nullptr);
        return 0;
    });
    // Opens the same dialog but asks for its Audio tab, whatever tab was remembered.
    DoDialogPrefAudioSetup();
    EXPECT_TRUE(harness.Quit());
}

TEST(Preferences, AProtectedFolderWarnsAndStaysChosen) {
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
    TestFolder folder;
    const std::string protectedFolder = folder.MakeFolder("protected");
    // Run as root, no folder mode makes a folder unwritable: the test answers for the kernel.
    CPanelPrefRepos::SetWritableQuery([](const ZKFilePath&) { return false; });
    // The one click on Select Repository asks twice, the chooser first and then the warning, so
    // both answers are queued before it.
    harness.Responder().AnswerDialog([&](juce::Component& content) {
        harness.Responder().AnswerChooseFolder(juce::File(juce::String(protectedFolder)));
        harness.Responder().AnswerAlert(kJCAlertFirstButton);
        EXPECT_TRUE(ClickButtonNamed(content, "Select Repository..."));
        EXPECT_EQ(harness.Responder().Last().kind, QuestionKind::kAlert);
        EXPECT_EQ(harness.Responder().Last().message,
                  "Warning: the chosen directory is protected, it shouldn't be used as a "
                  "repository.");
        // The warning does not take the choice back: Ok still keeps the protected folder, as the
        // checks after the dialog show.
        EXPECT_TRUE(ClickButtonNamed(content, "Ok"));
        return 1;
    });
    EXPECT_TRUE(DoDialogPreferences());
    // The query is shared by the process and would call the default folder chosen next protected
    // as well.
    CPanelPrefRepos::SetWritableQuery(nullptr);
    EXPECT_EQ(WKPrefs::sShared.Values().Repository_DirPath, ZKFilePath(protectedFolder));
    EXPECT_TRUE(WKPrefs::sShared.Values().Repository_Chosen);

    // The default folder chosen is stored as the empty path.
    const ZKFilePath defaultFolder = WKLibEnv::GetDefaultRepository();
    // With an empty default path, the stored empty path checked below would prove nothing.
    ASSERT_FALSE(defaultFolder.IsEmpty());
    harness.Responder().AnswerDialog([&](juce::Component& content) {
        harness.Responder().AnswerChooseFolder(
            juce::File(juce::String(defaultFolder.String().c_str())));
        EXPECT_TRUE(ClickButtonNamed(content, "Select Repository..."));
        EXPECT_TRUE(ClickButtonNamed(content, "Ok"));
        return 1;
    });
    EXPECT_TRUE(DoDialogPreferences());
    // The preference held the protected folder until now, so the empty path comes from this
    // choice.
    EXPECT_TRUE(WKPrefs::sShared.Values().Repository_DirPath.IsEmpty());
    EXPECT_TRUE(harness.Quit());
}

TEST(Preferences, ResetToDefaultsKeepsTheOutputDevice) {
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
    // Both values are moved away from their defaults, which are 2 and off, so that the reset has
    // something to change and the cancel something to put back.
    WKPrefs::sShared.SetRepositoryKeepMode(0);
    WKPrefs::sShared.SetInternalAppUseConsole(true);
    const ZKString device = WKPrefs::sShared.Values().PortAudio_OutDeviceName;
    harness.Responder().AnswerDialog([&](juce::Component& content) {
        auto& main = dynamic_cast<CPanelPrefMain&>(content);
        // Answers the question whether to reset, which is asked during the click.
        harness.Responder().AnswerAlert(kJCAlertFirstButton);
        EXPECT_TRUE(ClickButtonNamed(main, "Reset To Defaults"));
        EXPECT_EQ(harness.Responder().Last().message,
                  "Are you sure you want to reset to defaults ?");
        // The reset acts on the shared preferences at once, before Ok, and the controls follow it.
        // The name of the output device is the exception and stays.
        EXPECT_EQ(WKPrefs::sShared.Values().Repository_KeepMode, 2u);
        EXPECT_FALSE(WKPrefs::sShared.Values().Internal_AppUseConsole);
        EXPECT_EQ(WKPrefs::sShared.Values().PortAudio_OutDeviceName, device);
        EXPECT_EQ(main.GetRepos().GetKeepMenu().getSelectedItemIndex(), 2);
        EXPECT_FALSE(main.GetAdvanced().GetConsoleToggle().getToggleState());
        EXPECT_TRUE(ClickButtonNamed(main, "Cancel"));
        return 0;
    });
    EXPECT_FALSE(DoDialogPreferences());
    // Cancelled: the reset is undone too.
    EXPECT_EQ(WKPrefs::sShared.Values().Repository_KeepMode, 0u);
    EXPECT_TRUE(WKPrefs::sShared.Values().Internal_AppUseConsole);
    EXPECT_TRUE(harness.Quit());
}

// Runs the commands as a menu would and closes what they open with Escape, first the sounds'
// window and then the real preferences dialog on each of two tabs.
TEST(Preferences, TheCommandsOpenTheirWindowsAndEscapeClosesThem) {
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
    harness.RunLoop(100);
    juce::ApplicationCommandManager* commands = harness.App().GetCommandManager();
    ASSERT_NE(commands, nullptr);
    const PrefsMarks before = PrefsMarks::Of(WKPrefs::sShared);

    // With false the command runs within this call and not later from the message loop, so the
    // window exists on the next line.
    ASSERT_TRUE(commands->invokeDirectly(kWKCmdID_ApplicationShowProviders, false));
    CUtilWindow* window = GetWindowProviders();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(harness.WaitFor("the loaded sounds' window to show",
                                [&] { return window->isShowing(); }));
    EXPECT_EQ(window->getName(), "Loaded Sounds");
    SaveScreenshotPicture(window->createComponentSnapshot(window->getLocalBounds()),
                      "command-loaded-sounds");
    // A key given to the peer takes the way of a key from the window system, through JUCE's focus
    // handling to the window.
    juce::ComponentPeer* peer = window->getPeer();
    ASSERT_NE(peer, nullptr);
    peer->handleKeyPress(juce::KeyPress(juce::KeyPress::escapeKey));
    // Escape hides the window and does not destroy it, so the pointer is still good here.
    EXPECT_FALSE(window->isVisible());

    // Without a responder the dialogs open for real, which the keys posted below need.
    JCSetResponder(nullptr);
    struct Case {
        int command;
        int tab;
        const char* shot;
    };
    for (const Case c : {Case{kWKCmdID_ApplicationShowPreferences, CPanelPrefMain::kTabRepository,
                              "command-preferences"},
                         Case{kWKCmdID_ApplicationShowPrefAudioSetup, CPanelPrefMain::kTabAudio,
                              "command-audio-setup"}}) {
        SCOPED_TRACE(c.shot);
        juce::String title;
        // No tab has this index, so a callback that did not run fails the check on the tab.
        int tab = -1;
        // Has to be arranged before the command, which does not return until the dialog it opens
        // has closed. The title and the tab are read while the dialog is up and checked
        // afterwards.
        PostKeyToModal(juce::KeyPress(juce::KeyPress::escapeKey), 5000,
                       [&](juce::Component& modal) {
                           title = modal.getName();
                           auto& dialog = dynamic_cast<juce::DialogWindow&>(modal);
                           auto* main = dynamic_cast<CPanelPrefMain*>(dialog.getContentComponent());
                           ASSERT_NE(main, nullptr);
                           tab = main->GetTabs().getCurrentTabIndex();
                           SaveScreenshotPicture(main->createComponentSnapshot(main->getLocalBounds()),
                                             c.shot);
                       });
        ASSERT_TRUE(commands->invokeDirectly(c.command, false));
        EXPECT_EQ(title, "Zonoscribe Preferences");
        EXPECT_EQ(tab, c.tab);
        // Shows that the Escape ended the dialog and left no modal window to block the next round.
        EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    }
    JCSetResponder(&harness.Responder());
    // Opening the windows and leaving them by Escape must not even mark the preferences as
    // modified.
    EXPECT_TRUE(PrefsMarks::Of(WKPrefs::sShared) == before);
    EXPECT_TRUE(harness.Quit());
}
