// The export's user interface: the conclusion's texts, the stop question, the progress window it
// feeds and the page setup and print entries, answered by a scripted responder.
#include "export/ui/CScoxpMgrLibext.h"

#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "ScriptedResponder.h"
#include "app/CUtilWindow.h"
#include "app/JCWindowProgress.h"
#include "export/ZKScoxpHelpers.h"
#include "export/ZKScoxpParam.h"

namespace {

// A score window whose document computes until it is told to stop.
struct FakeScoreWindow {
    // Compares addresses only, so plain components can stand for windows. SetUp points sWindow at
    // a real component, so a null caller never matches.
    static bool IsScoreWindow(const juce::Component* caller) { return caller == sWindow; }
    // Ignores its argument: with sRunning on, a caller can be turned away only by IsScoreWindow.
    static bool IsProcessRunning(const juce::Component*) { return sRunning; }
    // Counts the call as well as clearing the flag, so a test can tell that the stop was asked
    // for, and how often.
    static void StopProcesses(const juce::Component*) {
        ++sStops;
        sRunning = false;
    }
    // The calls are handed over as plain function addresses with no object behind them, so the
    // state has to be static. It outlives each test, which is why SetUp resets all three values.
    static inline const juce::Component* sWindow = nullptr;
    static inline bool sRunning = false;
    static inline int sStops = 0;
};

class ExportServices : public ::testing::Test {
protected:
    void SetUp() override {
        FakeScoreWindow::sWindow = &fWindow;
        FakeScoreWindow::sRunning = false;
        FakeScoreWindow::sStops = 0;
        // The calls are set for the whole class, not for fServices alone. The set they replace
        // comes back as the result and is kept, so TearDown can put it back and later tests do not
        // reach the fake.
        fPrevious = CScoxpMgrLibext::SetScoreWindowCalls({&FakeScoreWindow::IsScoreWindow,
                                                          &FakeScoreWindow::IsProcessRunning,
                                                          &FakeScoreWindow::StopProcesses});
    }
    void TearDown() override {
        CScoxpMgrLibext::SetScoreWindowCalls(fPrevious);
        // The progress window is shared, so one opened by a test would still be there for the
        // next. Deleting a null pointer does nothing.
        delete JCWindowProgress::Window();
    }

    juce::Component fWindow;
    // A valid component that the fake does not take for a score window.
    juce::Component fOther;
    CScoxpMgrLibext fServices;
    CScoxpScoreWindowCalls fPrevious{};
};

TEST_F(ExportServices, TheConclusionShowsTheMessageOrTheStatusWithItsReason) {
    struct Case {
        int status;
        const char* text;
        bool critical;
    };
    // Each case passes the same success message. Status 0 shows it as it is; another status drops
    // it and builds the text from the number and its reason, so -493 gives "(Error -493: Can't
    // save an image)." in a critical alert.
    const Case cases[] = {
        {0, "Export Successful.", false},
        {-493, "Exportation has failed.\n\n(Error -493: Can't save an image).", true},
        {-1,
         "Exportation has failed.\n\n(Error -1: The Score was closed while it was exported, or "
         "its sound could not be prepared).",
         true},
        {-499,
         "Exportation has failed.\n\n(Error -499: Can't create directory to build Html5 page).",
         true},
        {-495, "Exportation has failed.\n\n(Error -495: Can't load the Html5 template).", true},
        {-489, "Exportation has failed.\n\n(Error -489: Problem with tool moviexp).", true},
        {-585, "Exportation has failed.\n\n(Error -585: Can't create the sound file).", true},
        {-582, "Exportation has failed.\n\n(Error -582: Can't write the whole sound file).", true},
        {-500,
         "Exportation has failed.\n\n(Error -500: Unexpected failure, described in the "
         "program's log).",
         true},
        {-894,
         "Exportation has failed.\n\n(Error -894: Can't start the export's work: the system "
         "refused a new thread).",
         true},
    };
    for (const Case& c : cases) {
        ScriptedResponder responder;
        // The answer has to be scripted before the call, because the alert is asked and answered
        // inside it. A new responder for each case keeps its count of questions at one.
        responder.AnswerAlert(1);
        fServices.DoAlertConclusion(ZKString("Export Successful."), c.status);
        // Stops the test here if nothing was asked, since the checks below read the last question.
        ASSERT_EQ(responder.Questions().size(), 1u) << c.status;
        EXPECT_EQ(responder.Last().kind, QuestionKind::kAlert);
        EXPECT_EQ(responder.Last().message, juce::String(c.text)) << c.status;
        EXPECT_EQ(responder.Last().critical, c.critical) << c.status;
        EXPECT_EQ(responder.Last().buttons.size(), 1) << c.status;
    }
}

TEST_F(ExportServices, TheStopQuestionComesOnlyWhileTheScoreComputes) {
    // Nothing runs, or the caller is no score window: nothing is asked.
    {
        // No answer is scripted because no question may come. True means that the export may go
        // on.
        ScriptedResponder responder;
        EXPECT_TRUE(fServices.DoAlertAskStopProcesses(&fWindow));
        EXPECT_TRUE(fServices.DoAlertAskStopProcesses(nullptr));
        // From here only the caller can keep the question away: the fake says that something runs,
        // but fOther is not its window.
        FakeScoreWindow::sRunning = true;
        EXPECT_TRUE(fServices.DoAlertAskStopProcesses(&fOther));
        EXPECT_TRUE(responder.Questions().empty());
    }
    // No: the processes go on and the export does not start.
    {
        // The three blocks depend on their order: sRunning is still true from the block above, No
        // leaves it true for the block below, and Yes clears it.
        ScriptedResponder responder;
        // 0 picks No, the second button, and 1 picks Yes, the first.
        responder.AnswerAlert(0);
        EXPECT_FALSE(fServices.DoAlertAskStopProcesses(&fWindow));
        ASSERT_EQ(responder.Questions().size(), 1u);
        EXPECT_EQ(responder.Last().message,
                  "Another process is still running, do you want to stop it before to start the "
                  "export ?");
        EXPECT_EQ(responder.Last().buttons, juce::StringArray({"Yes", "No"}));
        EXPECT_TRUE(FakeScoreWindow::sRunning);
        EXPECT_EQ(FakeScoreWindow::sStops, 0);
    }
    // Yes: the processes stop and the export may start.
    {
        ScriptedResponder responder;
        responder.AnswerAlert(1);
        EXPECT_TRUE(fServices.DoAlertAskStopProcesses(&fWindow));
        EXPECT_EQ(responder.Questions().size(), 1u);
        EXPECT_FALSE(FakeScoreWindow::sRunning);
        // The count was still 0 after the No, so this one stop belongs to the Yes.
        EXPECT_EQ(FakeScoreWindow::sStops, 1);
    }
}

TEST_F(ExportServices, AManagerWhoseQuestionIsAnsweredNoStartsNothing) {
    FakeScoreWindow::sRunning = true;
    ZKScoxpMgr manager;
    // The manager owns its own services object. The fake still answers for it, because the score
    // window calls are shared by the class.
    manager.SetZKLibExtendedFunctions(std::make_unique<CScoxpMgrLibext>());
    ScriptedResponder responder;
    responder.AnswerAlert(0);
    // A null first argument and a path under /nowhere are enough, as the No ends the export before
    // the job is worked on.
    const ZKScoxpParam job(nullptr, ZKNSClientIDMake(1), ZKFilePath("/nowhere/Job.zks"),
                           {100.0, 50.0}, {0.0, 0.0, 100.0, 40.0}, {0.0, 0.0, 400.0, 40.0},
                           kZGRulebarStyle_TimeDefault, kZGRulebarStyle_FreqDefault);
    // True although nothing was started: a No is not reported as a failure. A caller that wants to
    // know whether an export runs has to look at ProcessCount.
    EXPECT_TRUE(manager.ExportAsMovie(job, &fWindow));
    EXPECT_EQ(responder.Questions().size(), 1u) << "no dialog after the No";
    EXPECT_EQ(manager.ProcessCount(), 0u);
    // With no process there is nothing to drive, so the manager must not stay registered for
    // idling.
    EXPECT_FALSE(manager.IsIdlingRegistered());
    EXPECT_TRUE(FakeScoreWindow::sRunning);
}

TEST_F(ExportServices, PageSetupAndPrintShowNothingAndFail) {
    ScriptedResponder responder;
    const ZKScoxpParam job(nullptr, ZKNSClientIDMake(1), ZKFilePath("/nowhere/Job.zks"),
                           {100.0, 50.0}, {0.0, 0.0, 100.0, 40.0}, {0.0, 0.0, 400.0, 40.0},
                           kZGRulebarStyle_TimeDefault, kZGRulebarStyle_FreqDefault);
    EXPECT_FALSE(fServices.DoDialogExportPageSetup(&fWindow));
    // Starts as true so that a call which cleared the flag would be noticed; starting from false
    // would hide that.
    bool printed = true;
    EXPECT_FALSE(fServices.DoDialogExportPrintAndPrint(job, &printed, &fWindow));
    EXPECT_TRUE(printed) << "the flag is left alone";
    EXPECT_TRUE(responder.Questions().empty());
}

TEST_F(ExportServices, FeedsTheSharedProgressWindow) {
    fServices.DoWindowProgressShow(ZKString("Exporting Sound..."));
    // The first Show makes the panel. The checks below go through this pointer, so the test stops
    // if it is null.
    ASSERT_NE(JCWindowProgress::Panel(), nullptr);
    EXPECT_TRUE(JCWindowProgress::Window()->isVisible());
    EXPECT_EQ(JCWindowProgress::Panel()->Message().getText(), "Exporting Sound...");
    fServices.DoWindowProgressSetProgress(0.25);
    // 0.25 has an exact binary form, so comparing for equality is sound here.
    EXPECT_EQ(JCWindowProgress::Panel()->Bar().getProgressValue(), 0.25);
    fServices.DoWindowProgressSetIndeterminate();
    // An indeterminate bar is drawn full, whatever progress was set before: the displayed fraction
    // goes from 0.25 to 1.0.
    EXPECT_EQ(JCWindowProgress::Panel()->Bar().getDisplayedFraction(), 1.0);
    fServices.DoWindowProgressSetMessage(ZKString("Exporting Images..."));
    EXPECT_EQ(JCWindowProgress::Panel()->Message().getText(), "Exporting Images...");
    // Hiding keeps the window, which is why it can still be asked for its visibility; TearDown
    // deletes it.
    fServices.DoWindowProgressHide();
    EXPECT_FALSE(JCWindowProgress::Window()->isVisible());
}

}  // namespace
