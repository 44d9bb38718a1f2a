// The export settings panel driven through its callbacks, the dialog through the responder, and
// one real run on the display ended by Escape.
#include "export/ui/CSPanelScoxp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "GuiTestSupport.h"
#include "ScriptedResponder.h"
#include "app/CAppLookAndFeel.h"
#include "engine/prefs/WKPrefs.h"
#include "export/prefs/ZKScoxpPrefs.h"
#include "kernel/text/ZKStringForms.h"
#include "tests/kernel/FileTestSupport.h"

namespace {

// Tests the export settings for images, movies and printing by working the panel's boxes, fields
// and toggles, then reading back both the job's parameters and the text shown. Later tests go
// through DoSDialogScoxp, with scripted answers or in real modal runs that Escape ends. A
// cancelled panel stores its settings in the shared preferences, from which the next panel starts,
// so SetUp writes the defaults again before each test. Two counting functions stand in for the
// rubrics calls, and their counters show that the rubrics are hidden and given back in pairs.
int gHolds = 0;
int gRestores = 0;
// Hold and Restore are handed over as plain function addresses and have no object to count in, so
// their counts live in globals.
void Hold() {
    ++gHolds;
}
void Restore() {
    ++gRestores;
}

// Replaces three process-wide things for the length of a test: the look and feel, the default
// export preferences and the rubrics calls. TearDown puts the previous calls back and clears the
// look and feel; the preferences are simply overwritten by the next SetUp.
class ExportSettings : public ::testing::Test {
protected:
    void SetUp() override {
        juce::LookAndFeel::setDefaultLookAndFeel(&CAppLookAndFeelGetDefault());
        ZKScoxpPrefs defaults;
        defaults.SetupDefaults();
        WKPrefs::sShared.SetDefaultExportPrefs(defaults);
        // The counters are shared by the tests of one process, so they must start at zero for the
        // exact counts below to hold.
        gHolds = gRestores = 0;
        // Setting the calls returns the ones in force before. They are kept for TearDown, or later
        // tests in the same program would go on counting here.
        fPrevious = CScoxpSetRubricsCalls({&Hold, &Restore});
        fFolder = TestRoot() + "settings/";
        std::filesystem::remove_all(fFolder);
        std::filesystem::create_directories(fFolder);
    }
    void TearDown() override {
        CScoxpSetRubricsCalls(fPrevious);
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
        std::filesystem::remove_all(fFolder);
    }

    // A job without a document (so without sound) of the kind: a view of one second, 200 × 100
    // pixels, over a score of four.
    ZKScoxpParam Job(uint32_t kind) const {
        ZKScoxpParam job(nullptr, ZKNSClientIDMake(1), ZKFilePath(fFolder + "Piece.zks"),
                         {200.0, 100.0}, {0.0, 0.0, 100.0, 40.0}, {0.0, 0.0, 400.0, 40.0},
                         kZGRulebarStyle_TimeDefault, kZGRulebarStyle_FreqDefault);
        job.SetKind(kind);
        return job;
    }
    // The panel at its expected height, as the dialog shows it.
    static std::unique_ptr<CSPanelScoxp> Panel(const ZKScoxpParam& job) {
        auto panel = std::make_unique<CSPanelScoxp>(job);
        // The height depends on the kind, 612 for images but 488 for printing, so it is asked of
        // the panel before the size is set.
        const int height = panel->ComputeExpectedHeight();
        panel->setSize(CSPanelScoxp::kDesignWidth, height);
        return panel;
    }
    // A failed ASSERT leaves only this helper and not the calling test, so a missing button is
    // reported and the test runs on.
    static void Click(juce::Component* component) {
        ASSERT_NE(component, nullptr);
        auto* button = dynamic_cast<juce::Button*>(component);
        ASSERT_NE(button, nullptr);
        // triggerClick only posts the click, so messages must be pumped before the panel's result
        // can be read.
        button->triggerClick();
        PumpMessages(20);
    }
    // The index counts from 0 in the order shown. The synchronous notification lets the panel
    // update its parameters before the next line reads them.
    static void Choose(juce::ComboBox& box, int index) {
        box.setSelectedItemIndex(index, juce::sendNotificationSync);
    }
    // Types into the emptied field through its filter and confirms with Return, as the keyboard
    // does.
    static void Type(JCSpinEditor& spin, const juce::String& text) {
        // Inserted text joins what is already there: without the clearing, "25" typed at the end
        // of "10" would become "1025".
        spin.getEditor().clear();
        spin.getEditor().insertTextAtCaret(text);
        ASSERT_TRUE(spin.getEditor().keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
        // Gives messages posted by the key time to arrive, so that the parameter and the rewritten
        // text are both up to date for the caller.
        PumpMessages(30);
    }
    static juce::String Shown(JCSpinEditor& spin) { return spin.getEditor().getText(); }
    // A missing control is a failure of its own besides reading as disabled. Without that,
    // expecting false for a misspelled text would pass unnoticed.
    static bool Enabled(CSPanelScoxp& panel, const char* text) {
        juce::Component* child = panel.FindChildByText(text);
        EXPECT_NE(child, nullptr) << text;
        return child != nullptr && child->isEnabled();
    }

    CScoxpRubricsCalls fPrevious{};
    std::string fFolder;
};

TEST_F(ExportSettings, EachKindHasItsHeightWithTheButtonsFortyPixelsAboveTheBottom) {
    struct Case {
        uint32_t kind;
        int height;
        const char* confirm;
        const char* firstMode;
    };
    const Case cases[] = {
        {ZKScoxpParam::kKindImages, 612, "Export...", "Export Image Of Current View"},
        {ZKScoxpParam::kKindMovie, 704, "Export...", "Movie With Image Of Current View"},
        {ZKScoxpParam::kKindPrint, 488, "Print...", "Print Image Of Current View"},
    };
    for (const Case& c : cases) {
        auto panel = Panel(Job(c.kind));
        EXPECT_EQ(panel->getHeight(), c.height) << c.kind;
        juce::Component* confirm = panel->FindChildByText(c.confirm);
        ASSERT_NE(confirm, nullptr) << c.kind;
        // The confirm button moves with the height, to 612 - 40 = 572 for images, while its column
        // stays. "Cancel" ends at 140 + 96 = 236, which leaves 12 pixels before this one at 248.
        EXPECT_EQ(confirm->getBounds(), juce::Rectangle<int>(248, c.height - 40, 96, 24));
        EXPECT_EQ(panel->FindChildByText("Cancel")->getBounds(),
                  juce::Rectangle<int>(140, c.height - 40, 96, 24));
        EXPECT_EQ(panel->FindChildByText("Preview...")->getBounds(),
                  juce::Rectangle<int>(16, c.height - 40, 96, 24));
        EXPECT_EQ(panel->PageModeBox().getItemText(0), c.firstMode);
        EXPECT_EQ(panel->PageModeBox().getNumItems(), 3);
        // The controls of the other kinds have no bounds.
        EXPECT_EQ(panel->ImageFormatBox().getBounds().isEmpty(),
                  c.kind != ZKScoxpParam::kKindImages);
        // Comparing the two booleans checks both directions: the box has no bounds for images and
        // printing, and must have some for a movie.
        EXPECT_EQ(panel->MovieFormatBox().getBounds().isEmpty(),
                  c.kind != ZKScoxpParam::kKindMovie);
        EXPECT_EQ(panel->FindChildByText("Scale Image To Fit")->getBounds().isEmpty(),
                  c.kind != ZKScoxpParam::kKindPrint);
    }
}

TEST_F(ExportSettings, ThePageModeAndAspectEnableWhatTheyUse) {
    auto panel = Panel(Job(ZKScoxpParam::kKindImages));
    // The modes in box order are the current view, the pages from the view on, and the whole
    // score. Only the second lets the user set the number of pages.
    Choose(panel->PageModeBox(), 1);
    EXPECT_EQ(panel->Param().PageMode(), ZKScoxpParam::kPageModeFromView);
    EXPECT_TRUE(Enabled(*panel, "Pages Count"));
    EXPECT_TRUE(panel->PageCountEditor().isEnabled());
    EXPECT_TRUE(Enabled(*panel, "Overlap (%)"));
    EXPECT_TRUE(panel->OverlapEditor().isEnabled());
    EXPECT_TRUE(Enabled(*panel, "Best Overlap"));
    Type(panel->OverlapEditor(), "25");
    // The field is in percent and the parameter is a fraction, so 25 becomes 0.25. The 80 typed
    // next would be 0.8; it is held to 0.5 and the field is rewritten as 50.
    EXPECT_NEAR(panel->Param().UserPageOverlap(), 0.25, 1e-12);
    EXPECT_EQ(Shown(panel->OverlapEditor()), "25");
    // Held to half a page.
    Type(panel->OverlapEditor(), "80");
    EXPECT_NEAR(panel->Param().UserPageOverlap(), 0.5, 1e-12);
    EXPECT_EQ(Shown(panel->OverlapEditor()), "50");

    Choose(panel->PageModeBox(), 0);
    EXPECT_EQ(panel->Param().PageMode(), ZKScoxpParam::kPageModeView);
    EXPECT_FALSE(Enabled(*panel, "Pages Count"));
    EXPECT_FALSE(panel->PageCountEditor().isEnabled());
    // The current view is one page, and the disabled field says so instead of keeping an earlier
    // count.
    EXPECT_EQ(Shown(panel->PageCountEditor()), "1");
    EXPECT_FALSE(Enabled(*panel, "Overlap (%)"));
    EXPECT_FALSE(panel->OverlapEditor().isEnabled());
    EXPECT_FALSE(Enabled(*panel, "Best Overlap"));
    // The expected text comes from the formatter itself, so the test checks which duration is
    // shown without fixing how a duration is written.
    char one[64];
    strSetasDuration(one, panel->Param().PageDuration(), 2);
    EXPECT_EQ(panel->DurationLabel().getText(), "(" + juce::String(one) + ")");
    EXPECT_NEAR(panel->Param().GlobalDuration(), 1.0, 1e-9);

    Choose(panel->PageModeBox(), 2);
    auto* vertical =
        dynamic_cast<juce::ToggleButton*>(panel->FindChildByText("Show Vertical Rule Bar"));
    // An ASSERT, because the pointer is used on the next line and a failed cast gives null.
    ASSERT_NE(vertical, nullptr);
    vertical->setToggleState(true, juce::sendNotificationSync);
    // The option must really be on here: the width compared further down only shrinks if the
    // vertical rulebar was counted in it.
    ASSERT_TRUE(panel->Param().HasOption(kZKScoxpOptionShowRulebarV));
    // Read while the rulebar is on and before the aspect changes, as the base for the 18 pixels
    // that go away below.
    const int width = panel->WidthEditor().getValueAsSInt();
    EXPECT_EQ(width, static_cast<int>(std::lround(panel->Param().ImageCtxSize().width)));
    EXPECT_EQ(panel->HeightEditor().getValueAsSInt(),
              static_cast<int>(std::lround(panel->Param().ImageCtxSize().height)));
    Choose(panel->AspectBox(), 1);
    // Continuous pages use neither an overlap nor a vertical rulebar. The controls are disabled,
    // and the toggle that was on must also go off.
    EXPECT_EQ(panel->Param().PageAspect(), ZKScoxpParam::kPageAspectContinuous);
    EXPECT_FALSE(Enabled(*panel, "Overlap (%)"));
    EXPECT_FALSE(panel->OverlapEditor().isEnabled());
    EXPECT_FALSE(Enabled(*panel, "Show Vertical Rule Bar"));
    EXPECT_FALSE(vertical->getToggleState());
    // The frequency rulebar no longer counts in the picture's width.
    EXPECT_EQ(panel->WidthEditor().getValueAsSInt(), width - 18);
    // The number and the text are checked apart, since a field could hold the new value and still
    // display the old one.
    EXPECT_EQ(Shown(panel->WidthEditor()), juce::String(width - 18));
}

TEST_F(ExportSettings, ACountAboveTheMostPagesShowsTheMostAndAsksForAll) {
    auto panel = Panel(Job(ZKScoxpParam::kKindImages));
    Choose(panel->PageModeBox(), 1);
    const uint32_t most = panel->Param().PageCountMax();
    // The score must allow more than two pages, or the 2 typed below would be the limit itself and
    // not a smaller choice.
    ASSERT_GT(most, 2u);
    EXPECT_EQ(panel->PageCountEditor().getMaximum(), static_cast<int>(most));
    Type(panel->PageCountEditor(), "2");
    EXPECT_EQ(panel->Param().UserPageCount(), 2u);
    EXPECT_EQ(panel->Param().PageCount(), 2u);
    EXPECT_EQ(Shown(panel->PageCountEditor()), "2");
    Type(panel->PageCountEditor(), "5000");
    EXPECT_EQ(Shown(panel->PageCountEditor()), juce::String(most));
    // The user's count and the count in use part here. The first becomes kZKScoxpMaxPageCount,
    // which asks for as many pages as there are; the second stops at what the score gives.
    EXPECT_EQ(panel->Param().UserPageCount(), kZKScoxpMaxPageCount);
    EXPECT_EQ(panel->Param().PageCount(), most);
    // The whole score shows its count, not the user's.
    Choose(panel->PageModeBox(), 2);
    EXPECT_FALSE(panel->PageCountEditor().isEnabled());
    EXPECT_EQ(Shown(panel->PageCountEditor()), juce::String(panel->Param().PageCount()));
}

TEST_F(ExportSettings, AFormatWithoutQualityDisablesTheQuality) {
    auto panel = Panel(Job(ZKScoxpParam::kKindImages));
    ASSERT_EQ(panel->ImageFormatBox().getText(), "Jpeg");
    EXPECT_TRUE(panel->ImageQualityLabel().isEnabled());
    JCSpinEditor& quality = panel->ImageQualityEditor();
    EXPECT_TRUE(quality.isEnabled());
    EXPECT_EQ(Shown(quality), juce::String(panel->Param().ImageQuality()));
    Type(quality, "55");
    EXPECT_EQ(panel->Param().ImageQuality(), 55u);
    Type(quality, "0");
    EXPECT_EQ(panel->Param().ImageQuality(), 1u) << "held to 1..100";
    EXPECT_EQ(Shown(quality), "1");
    // Puts back a value that is neither limit, so that finding it again after the change of format
    // shows it was kept.
    Type(quality, "55");

    Choose(panel->ImageFormatBox(), 1);
    EXPECT_EQ(panel->Param().ImageType().Name(), ZKString("Png"));
    EXPECT_FALSE(panel->ImageQualityLabel().isEnabled());
    EXPECT_FALSE(quality.isEnabled());
    // Png takes no quality, so the field shows a text in place of a number. The 55 stays stored
    // underneath and comes back with Jpeg.
    EXPECT_EQ(Shown(quality), "n/a");
    EXPECT_EQ(panel->Param().StoredImageQuality(), 55u);
    Choose(panel->ImageFormatBox(), 0);
    EXPECT_TRUE(panel->ImageQualityLabel().isEnabled());
    EXPECT_TRUE(quality.isEnabled());
    EXPECT_EQ(Shown(quality), "55");
}

TEST_F(ExportSettings, TheMovieQualitiesFollowTheirFormats) {
    auto panel = Panel(Job(ZKScoxpParam::kKindMovie));
    ASSERT_EQ(panel->MovieImageBox().getText(), "Jpeg");
    JCSpinEditor& quality = panel->MovieImageQualityEditor();
    EXPECT_TRUE(quality.isEnabled());
    Type(quality, "35");
    EXPECT_EQ(panel->Param().MovieImgQuality(), 35u);
    EXPECT_EQ(Shown(quality), "35");
    // The movie's picture format follows the same rule as the image format: without a quality the
    // field reads "n/a", and the 35 returns with Jpeg.
    Choose(panel->MovieImageBox(), 1);
    EXPECT_FALSE(quality.isEnabled());
    EXPECT_EQ(Shown(quality), "n/a");
    Choose(panel->MovieImageBox(), 0);
    EXPECT_EQ(Shown(quality), "35");
    // Remembered with the other settings.
    Click(panel->FindChildByText("Cancel"));
    EXPECT_EQ(WKPrefs::sShared.DefaultExportPrefs().MovieImgQuality(), 35u);
}

TEST_F(ExportSettings, AMovieWithoutSoundShowsNoneAndNoSound) {
    auto panel = Panel(Job(ZKScoxpParam::kKindMovie));
    // The job has no document to take sound from, so "None" is the one entry and the box is
    // disabled, with nothing to choose.
    EXPECT_EQ(panel->MovieSoundBox().getNumItems(), 1);
    EXPECT_EQ(panel->MovieSoundBox().getText(), "None");
    EXPECT_FALSE(panel->MovieSoundBox().isEnabled());
    EXPECT_TRUE(panel->NoSoundLabel().isVisible());
    EXPECT_FALSE(panel->MovieSoundQualityLabel().isVisible());
    EXPECT_FALSE(panel->MovieSoundQualityEditor().isVisible());
    // "(No Sound)" takes the place of the hidden quality.
    EXPECT_TRUE(
        panel->NoSoundLabel().getBounds().intersects(panel->MovieSoundQualityEditor().getBounds()));
    EXPECT_EQ(panel->MovieFormatBox().getText(), "Html5");
    EXPECT_EQ(panel->MovieImageBox().getNumItems(), 2);
    EXPECT_EQ(panel->MovieImageBox().getText(), "Jpeg");
    // The lack of sound must not block the picture format, which can still be chosen and reaches
    // the parameters.
    Choose(panel->MovieImageBox(), 1);
    EXPECT_EQ(panel->Param().MovieImgType().Name(), ZKString("Png"));
}

TEST_F(ExportSettings, KeepProportionsTellsHowTheScoreIsScaled) {
    auto panel = Panel(Job(ZKScoxpParam::kKindImages));
    auto* keep = dynamic_cast<juce::ToggleButton*>(panel->FindChildByText("Keep Proportions"));
    ASSERT_NE(keep, nullptr);
    // A toggle notifies only when its state changes. Going to off first makes the later switch to
    // on a real change, so the panel surely updates its label.
    keep->setToggleState(false, juce::sendNotificationSync);
    EXPECT_TRUE(panel->ProportionLabel().getText().isEmpty());
    keep->setToggleState(true, juce::sendNotificationSync);
    const double p = panel->Param().CurrentCtxScoreProportion();
    const juce::String percent = juce::String(100.0 * p, 1) + "%";
    // The wording depends on the side of 1: a proportion of 0.5 reads "(Reduce To 50.0%)", 2 reads
    // "(Expand To 200.0%)", and exactly 1 shows the percentage alone.
    const juce::String expected = p > 1.0   ? "(Expand To " + percent + ")"
                                  : p < 1.0 ? "(Reduce To " + percent + ")"
                                            : "(" + percent + ")";
    EXPECT_EQ(panel->ProportionLabel().getText(), expected);

    // Half the view's width, rulebar aside, halves the height too.
    const ZGSize picture = panel->Param().ImageCtxSize();
    const ZGSize score = panel->Param().ScoreCtxSize();
    // The fields give the size of the whole picture, but the proportion applies to the score
    // without its rulebars. Their share is measured here so it can be added to each size typed or
    // expected.
    const int rulebarX = static_cast<int>(std::lround(picture.width - score.width));
    const int rulebarY = static_cast<int>(std::lround(picture.height - score.height));
    const ZGSize view = panel->Param().InitialSize();
    // For a view 200 wide and 100 high, this types 100 plus the rulebar's width and expects 50
    // plus the rulebar's height, which is a proportion of 50%.
    Type(panel->WidthEditor(), juce::String(std::lround(view.width / 2) + rulebarX));
    EXPECT_EQ(panel->HeightEditor().getValueAsSInt(), std::lround(view.height / 2) + rulebarY);
    EXPECT_EQ(Shown(panel->HeightEditor()), juce::String(std::lround(view.height / 2) + rulebarY));
    EXPECT_EQ(panel->ProportionLabel().getText(), "(Reduce To 50.0%)");
    // The same rule from the other side: doubling the height must double the width, so either
    // field can lead.
    Type(panel->HeightEditor(), juce::String(std::lround(view.height * 2) + rulebarY));
    EXPECT_EQ(panel->WidthEditor().getValueAsSInt(), std::lround(view.width * 2) + rulebarX);
    EXPECT_EQ(panel->ProportionLabel().getText(), "(Expand To 200.0%)");

    // Without it the sides go their own ways.
    keep->setToggleState(false, juce::sendNotificationSync);
    // Read after the toggle goes off and before the width is typed, so the comparison shows that
    // the width alone moved.
    const int height = panel->HeightEditor().getValueAsSInt();
    Type(panel->WidthEditor(), "150");
    EXPECT_EQ(panel->WidthEditor().getValueAsSInt(), 150);
    EXPECT_EQ(panel->HeightEditor().getValueAsSInt(), height);
    EXPECT_TRUE(panel->ProportionLabel().getText().isEmpty());
    // Held to 32..8192.
    Type(panel->WidthEditor(), "5");
    // The lower limit of 32 holds for the score's part, so the field shows 32 plus the rulebar's
    // width and not 32.
    EXPECT_EQ(Shown(panel->WidthEditor()), juce::String(32 + rulebarX));
}

TEST_F(ExportSettings, CancelRemembersTheSettingsAndMarksOnlyAChange) {
    {
        auto panel = Panel(Job(ZKScoxpParam::kKindImages));
        // Taken once the panel exists, so only what happens from here to the closing can move the
        // stamp.
        const ZKStampVers stamp = WKPrefs::sShared.ChangeStamp();
        Click(panel->FindChildByText("Cancel"));
        EXPECT_EQ(panel->Result(), 0);
        EXPECT_EQ(WKPrefs::sShared.ChangeStamp(), stamp) << "nothing changed, nothing marked";
    }
    auto panel = Panel(Job(ZKScoxpParam::kKindImages));
    Choose(panel->AspectBox(), 1);
    Choose(panel->ImageFormatBox(), 2);
    // Read after the two choices, so what raises the stamp is the Cancel and not the choosing.
    const ZKStampVers stamp = WKPrefs::sShared.ChangeStamp();
    Click(panel->FindChildByText("Cancel"));
    EXPECT_EQ(panel->Result(), 0);
    EXPECT_GT(WKPrefs::sShared.ChangeStamp(), stamp);
    EXPECT_TRUE(WKPrefs::sShared.IsModified());
    // The stored number is not the box's index: entry 1, "Continuous", is kept as 2.
    EXPECT_EQ(WKPrefs::sShared.DefaultExportPrefs().PageAspect(), 2u);
    EXPECT_EQ(WKPrefs::sShared.DefaultExportPrefs().ImageType().Name(), ZKString("Tiff"));
    // The next dialog starts from them.
    auto next = Panel(Job(ZKScoxpParam::kKindImages));
    EXPECT_EQ(next->AspectBox().getText(), "Continuous");
    EXPECT_EQ(next->ImageFormatBox().getText(), "Tiff");
}

TEST_F(ExportSettings, ExportAsksForTheDestinationAndStaysWhenItIsCancelled) {
    // The document's own file is there: the folder proposed is named like it, without its
    // extension.
    std::ofstream(fFolder + "Piece.zks") << "score";
    auto panel = Panel(Job(ZKScoxpParam::kKindMovie));
    {
        // The inner scope ends this responder before the next is made, so its question and its
        // answer do not mix with those of the second attempt.
        ScriptedResponder responder;
        responder.Cancel(QuestionKind::kSaveFolder);
        Click(panel->FindChildByText("Export..."));
        // Cancelling the destination leaves the result at -1, which means undecided, so the same
        // panel can be asked to export again below.
        EXPECT_EQ(panel->Result(), -1) << "the dialog stays";
        ASSERT_EQ(responder.Questions().size(), 1u);
        EXPECT_EQ(responder.Last().title, "Export movie to directory");
        EXPECT_EQ(responder.Last().start.getFullPathName().toStdString(), fFolder + "Piece");
    }
    ScriptedResponder responder;
    responder.AnswerSaveFolder(juce::File(fFolder + "Movie"));
    Click(panel->FindChildByText("Export..."));
    EXPECT_EQ(panel->Result(), 1);
    // The chosen folder is kept with a closing slash, though the answer had none.
    EXPECT_EQ(std::string(panel->Param().ExportDirPath().c_str()), fFolder + "Movie/");
}

TEST_F(ExportSettings, TypingANameOverAnExistingPictureAsksOnce) {
    std::ofstream(fFolder + "x.jpg") << "old";
    auto panel = Panel(Job(ZKScoxpParam::kKindImages));
    Choose(panel->PageModeBox(), 0);
    ScriptedResponder responder;
    // The name is typed without an extension. The one of the format is added before looking for an
    // existing file, so "x" meets the "x.jpg" written above. The alert's first button lets the
    // export go on.
    responder.AnswerSaveFile(juce::File(fFolder + "x")).AnswerAlert(kJCAlertFirstButton);
    Click(panel->FindChildByText("Export..."));
    EXPECT_EQ(panel->Result(), 1);
    // One save panel and one alert: a third question would mean that the replacement was asked
    // about twice.
    ASSERT_EQ(responder.Questions().size(), 2u);
    EXPECT_EQ(responder.Questions()[0].title, "Export image");
    EXPECT_EQ(responder.Questions()[1].kind, QuestionKind::kAlert);
    EXPECT_EQ(std::string(panel->Param().ExportFilePath().c_str()), fFolder + "x.jpg");
}

TEST_F(ExportSettings, PrintClosesWithoutASavePanel) {
    // Set up before the click although no answer is queued, so that a save panel would be recorded
    // and the last check would fail.
    ScriptedResponder responder;
    auto panel = Panel(Job(ZKScoxpParam::kKindPrint));
    Click(panel->FindChildByText("Print..."));
    EXPECT_EQ(panel->Result(), 1);
    EXPECT_TRUE(responder.Questions().empty());
}

TEST_F(ExportSettings, TheDialogHidesTheRubricsAndGivesBackTheChoicesOnlyWhenConfirmed) {
    ZKScoxpParam job = Job(ZKScoxpParam::kKindPrint);
    {
        ScriptedResponder responder;
        responder.AnswerDialog([](juce::Component& content) {
            // The handler runs while the dialog is open: the rubrics must be hidden already and
            // not yet given back.
            EXPECT_EQ(gHolds, 1);
            EXPECT_EQ(gRestores, 0);
            EXPECT_EQ(content.getHeight(), 488);
            auto& panel = dynamic_cast<CSPanelScoxp&>(content);
            Choose(panel.PageModeBox(), 2);
            ClickButtonNamed(content, "Cancel");
            return panel.Result();
        });
        EXPECT_FALSE(DoSDialogScoxp(&job, nullptr));
        EXPECT_EQ(responder.Last().title, "Printing");
        // The mode chosen in the dialog was the whole score, but after "Cancel" the caller's job
        // still holds the view. The rubrics come back all the same.
        EXPECT_EQ(job.PageMode(), ZKScoxpParam::kPageModeView);
        EXPECT_EQ(gRestores, 1);
    }
    ScriptedResponder responder;
    responder.AnswerDialog([](juce::Component& content) {
        auto& panel = dynamic_cast<CSPanelScoxp&>(content);
        Choose(panel.PageModeBox(), 2);
        ClickButtonNamed(content, "Print...");
        return panel.Result();
    });
    EXPECT_TRUE(DoSDialogScoxp(&job, nullptr));
    EXPECT_EQ(job.PageMode(), ZKScoxpParam::kPageModeAll);
    // The counters run on over both dialogs of this test, so one hold and one restore for each
    // make two.
    EXPECT_EQ(gHolds, 2);
    EXPECT_EQ(gRestores, 2);
}

// The first number field the dialog shows that can be clicked and typed into.
juce::Component* FirstFieldIn(juce::Component& component) {
    for (juce::Component* child : component.getChildren()) {
        // Controls of the other kinds remain children but have no bounds, hence the check of the
        // width. A skipped child is not searched either, since nothing inside a hidden or disabled
        // part can be clicked.
        if (!child->isShowing() || !child->isEnabled() || child->getWidth() < 8) continue;
        if (dynamic_cast<JCTextEditor*>(child) != nullptr) return child;
        // Children are searched depth first in their own order, and the first hit ends the search.
        // The component passed in is not tested itself.
        if (juce::Component* found = FirstFieldIn(*child)) return found;
    }
    return nullptr;
}

// The cases whose keys go to the field that holds the display's keyboard: alone on the display,
// where another program's window would take it.
class ExportSettingsSerial : public ExportSettings {};

// A click in a number field gives it the keyboard, as a person's click does: Escape pressed
// there still ends the dialog, as "Cancel" does, for the images and the movie (printing shows
// no field to type into).
TEST_F(ExportSettingsSerial, EscapeFromANumberFieldEndsARealRun) {
    const std::pair<uint32_t, const char*> kinds[] = {{ZKScoxpParam::kKindImages, "images"},
                                                      {ZKScoxpParam::kKindMovie, "movie"}};
    for (const auto& [kind, name] : kinds) {
        // Adds the kind's name to each failure inside the loop, which would otherwise not tell the
        // two runs apart.
        SCOPED_TRACE(name);
        ZKScoxpParam job = Job(kind);
        bool held = false;
        std::string screenshot;
        // Digits come before the Escape, so the field is in the middle of an edit when it has to
        // let the key through to the dialog.
        std::vector<juce::KeyPress> keys = KeysTyping("12");
        keys.push_back(juce::KeyPress(juce::KeyPress::escapeKey));
        // Must be arranged before the dialog call, which blocks until the dialog ends.
        // FirstFieldIn is passed as the search that picks the field once the dialog is up.
        PostKeysToModalComponent(
            FirstFieldIn, keys,
            [&held, &screenshot, name = name](juce::Component& dialog, juce::Component& field) {
                // Asks for the field itself, not for a child of it. As held starts out false, the
                // check below also fails if this callback never ran.
                held = field.hasKeyboardFocus(false);
                screenshot =
                    SaveScreenshot(Snapshot(dialog), std::string("export_settings_field_") + name);
            });
        EXPECT_FALSE(DoSDialogScoxp(&job, nullptr));
        EXPECT_TRUE(held) << "a field held the keyboard when Escape came";
        EXPECT_FALSE(screenshot.empty());
    }
    EXPECT_EQ(gRestores, 2);
}

TEST_F(ExportSettings, ARealRunEndsWithEscape) {
    const std::pair<uint32_t, const char*> kinds[] = {{ZKScoxpParam::kKindImages, "images"},
                                                      {ZKScoxpParam::kKindMovie, "movie"},
                                                      {ZKScoxpParam::kKindPrint, "print"}};
    for (const auto& [kind, name] : kinds) {
        ZKScoxpParam job = Job(kind);
        std::string screenshot;
        // The name is copied into a capture of its own because a structured binding cannot be
        // captured directly before C++20.
        PostKeyToModal(juce::KeyPress(juce::KeyPress::escapeKey), 5000,
                       [&screenshot, name = name](juce::Component& dialog) {
                           screenshot = SaveScreenshot(Snapshot(dialog),
                                                       std::string("export_settings_") + name);
                       });
        EXPECT_FALSE(DoSDialogScoxp(&job, nullptr)) << name;
        // Also proves that the callback ran, and so that a dialog was really on the display before
        // Escape closed it.
        EXPECT_FALSE(screenshot.empty()) << name;
    }
    // Three kinds, one run each: a dialog ended by Escape must give the rubrics back just as one
    // ended by a button does.
    EXPECT_EQ(gHolds, 3);
    EXPECT_EQ(gRestores, 3);
}

}  // namespace
