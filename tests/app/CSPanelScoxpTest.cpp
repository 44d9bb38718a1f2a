// The export settings panel driven through its callbacks, the dialog through the responder, and
// one real run on the display ended by Escape.
#include "export/ui/CSPanelScoxp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "GuiTestSupport.h"
#include "ScriptedResponder.h"
#include "app/CAppLookAndFeel.h"
#include "engine/prefs/WKPrefs.h"
#include "export/prefs/ZKScoxpPrefs.h"
#include "kernel/text/ZKStringForms.h"
#include "tests/kernel/FileTestSupport.h"

namespace {

int gHolds = 0;
int gRestores = 0;
void Hold() {
    ++gHolds;
}
void Restore() {
    ++gRestores;
}

class ExportSettings : public ::testing::Test {
protected:
    void SetUp() override {
        juce::LookAndFeel::setDefaultLookAndFeel(&CAppLookAndFeelGetDefault());
        ZKScoxpPrefs defaults;
        defaults.SetupDefaults();
        WKPrefs::sShared.SetDefaultExportPrefs(defaults);
        gHolds = gRestores = 0;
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
        const int height = panel->ComputeExpectedHeight();
        panel->setSize(CSPanelScoxp::kDesignWidth, height);
        return panel;
    }
    static void Click(juce::Component* component) {
        ASSERT_NE(component, nullptr);
        auto* button = dynamic_cast<juce::Button*>(component);
        ASSERT_NE(button, nullptr);
        button->triggerClick();
        PumpMessages(20);
    }
    static void Choose(juce::ComboBox& box, int index) {
        box.setSelectedItemIndex(index, juce::sendNotificationSync);
    }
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
        EXPECT_EQ(panel->MovieFormatBox().getBounds().isEmpty(),
                  c.kind != ZKScoxpParam::kKindMovie);
        EXPECT_EQ(panel->FindChildByText("Scale Image To Fit")->getBounds().isEmpty(),
                  c.kind != ZKScoxpParam::kKindPrint);
    }
}

TEST_F(ExportSettings, ThePageModeAndAspectEnableWhatTheyUse) {
    auto panel = Panel(Job(ZKScoxpParam::kKindImages));
    Choose(panel->PageModeBox(), 1);
    EXPECT_EQ(panel->Param().PageMode(), ZKScoxpParam::kPageModeFromView);
    EXPECT_TRUE(Enabled(*panel, "Pages Count"));
    EXPECT_TRUE(Enabled(*panel, "Overlap (%)"));
    EXPECT_TRUE(Enabled(*panel, "Best Overlap"));

    Choose(panel->PageModeBox(), 0);
    EXPECT_EQ(panel->Param().PageMode(), ZKScoxpParam::kPageModeView);
    EXPECT_FALSE(Enabled(*panel, "Pages Count"));
    EXPECT_FALSE(Enabled(*panel, "Overlap (%)"));
    EXPECT_FALSE(Enabled(*panel, "Best Overlap"));
    char one[64];
    strSetasDuration(one, panel->Param().PageDuration(), 2);
    EXPECT_EQ(panel->DurationLabel().getText(), "(" + juce::String(one) + ")");
    EXPECT_NEAR(panel->Param().GlobalDuration(), 1.0, 1e-9);

    Choose(panel->PageModeBox(), 2);
    auto* vertical =
        dynamic_cast<juce::ToggleButton*>(panel->FindChildByText("Show Vertical Rule Bar"));
    ASSERT_NE(vertical, nullptr);
    vertical->setToggleState(true, juce::sendNotificationSync);
    ASSERT_TRUE(panel->Param().HasOption(kZKScoxpOptionShowRulebarV));
    Choose(panel->AspectBox(), 1);
    EXPECT_EQ(panel->Param().PageAspect(), ZKScoxpParam::kPageAspectContinuous);
    EXPECT_FALSE(Enabled(*panel, "Overlap (%)"));
    EXPECT_FALSE(Enabled(*panel, "Show Vertical Rule Bar"));
    EXPECT_FALSE(vertical->getToggleState());
}

TEST_F(ExportSettings, AFormatWithoutQualityDisablesTheQuality) {
    auto panel = Panel(Job(ZKScoxpParam::kKindImages));
    ASSERT_EQ(panel->ImageFormatBox().getText(), "Jpeg");
    EXPECT_TRUE(panel->ImageQualityLabel().isEnabled());
    Choose(panel->ImageFormatBox(), 1);
    EXPECT_EQ(panel->Param().ImageType().Name(), ZKString("Png"));
    EXPECT_FALSE(panel->ImageQualityLabel().isEnabled());
    Choose(panel->ImageFormatBox(), 0);
    EXPECT_TRUE(panel->ImageQualityLabel().isEnabled());
}

TEST_F(ExportSettings, AMovieWithoutSoundShowsNoneAndNoSound) {
    auto panel = Panel(Job(ZKScoxpParam::kKindMovie));
    EXPECT_EQ(panel->MovieSoundBox().getNumItems(), 1);
    EXPECT_EQ(panel->MovieSoundBox().getText(), "None");
    EXPECT_FALSE(panel->MovieSoundBox().isEnabled());
    EXPECT_TRUE(panel->NoSoundLabel().isVisible());
    EXPECT_FALSE(panel->MovieSoundQualityLabel().isVisible());
    EXPECT_EQ(panel->MovieFormatBox().getText(), "Html5");
    EXPECT_EQ(panel->MovieImageBox().getNumItems(), 2);
    EXPECT_EQ(panel->MovieImageBox().getText(), "Jpeg");
    Choose(panel->MovieImageBox(), 1);
    EXPECT_EQ(panel->Param().MovieImgType().Name(), ZKString("Png"));
}

TEST_F(ExportSettings, KeepProportionsTellsHowTheScoreIsScaled) {
    auto panel = Panel(Job(ZKScoxpParam::kKindImages));
    auto* keep = dynamic_cast<juce::ToggleButton*>(panel->FindChildByText("Keep Proportions"));
    ASSERT_NE(keep, nullptr);
    keep->setToggleState(false, juce::sendNotificationSync);
    EXPECT_TRUE(panel->ProportionLabel().getText().isEmpty());
    keep->setToggleState(true, juce::sendNotificationSync);
    const double p = panel->Param().CurrentCtxScoreProportion();
    const juce::String percent = juce::String(100.0 * p, 1) + "%";
    const juce::String expected = p > 1.0   ? "(Expand To " + percent + ")"
                                  : p < 1.0 ? "(Reduce To " + percent + ")"
                                            : "(" + percent + ")";
    EXPECT_EQ(panel->ProportionLabel().getText(), expected);
}

TEST_F(ExportSettings, CancelRemembersTheSettingsAndMarksOnlyAChange) {
    {
        auto panel = Panel(Job(ZKScoxpParam::kKindImages));
        const ZKStampVers stamp = WKPrefs::sShared.ChangeStamp();
        Click(panel->FindChildByText("Cancel"));
        EXPECT_EQ(panel->Result(), 0);
        EXPECT_EQ(WKPrefs::sShared.ChangeStamp(), stamp) << "nothing changed, nothing marked";
    }
    auto panel = Panel(Job(ZKScoxpParam::kKindImages));
    Choose(panel->AspectBox(), 1);
    Choose(panel->ImageFormatBox(), 2);
    const ZKStampVers stamp = WKPrefs::sShared.ChangeStamp();
    Click(panel->FindChildByText("Cancel"));
    EXPECT_EQ(panel->Result(), 0);
    EXPECT_GT(WKPrefs::sShared.ChangeStamp(), stamp);
    EXPECT_TRUE(WKPrefs::sShared.IsModified());
    EXPECT_EQ(WKPrefs::sShared.DefaultExportPrefs().PageAspect(), 2u);
    EXPECT_EQ(WKPrefs::sShared.DefaultExportPrefs().ImageType().Name(), ZKString("Tiff"));
    // The next dialog starts from them.
    auto next = Panel(Job(ZKScoxpParam::kKindImages));
    EXPECT_EQ(next->AspectBox().getText(), "Continuous");
    EXPECT_EQ(next->ImageFormatBox().getText(), "Tiff");
}

TEST_F(ExportSettings, ExportAsksForTheDestinationAndStaysWhenItIsCancelled) {
    auto panel = Panel(Job(ZKScoxpParam::kKindMovie));
    {
        ScriptedResponder responder;
        responder.Cancel(QuestionKind::kSaveFolder);
        Click(panel->FindChildByText("Export..."));
        EXPECT_EQ(panel->Result(), -1) << "the dialog stays";
        ASSERT_EQ(responder.Questions().size(), 1u);
        EXPECT_EQ(responder.Last().title, "Export movie to directory");
    }
    ScriptedResponder responder;
    responder.AnswerSaveFolder(juce::File(fFolder + "Movie"));
    Click(panel->FindChildByText("Export..."));
    EXPECT_EQ(panel->Result(), 1);
    EXPECT_EQ(std::string(panel->Param().ExportDirPath().c_str()), fFolder + "Movie/");
}

TEST_F(ExportSettings, TypingANameOverAnExistingPictureAsksOnce) {
    std::ofstream(fFolder + "x.jpg") << "old";
    auto panel = Panel(Job(ZKScoxpParam::kKindImages));
    Choose(panel->PageModeBox(), 0);
    ScriptedResponder responder;
    responder.AnswerSaveFile(juce::File(fFolder + "x")).AnswerAlert(kJCAlertFirstButton);
    Click(panel->FindChildByText("Export..."));
    EXPECT_EQ(panel->Result(), 1);
    ASSERT_EQ(responder.Questions().size(), 2u);
    EXPECT_EQ(responder.Questions()[0].title, "Export image");
    EXPECT_EQ(responder.Questions()[1].kind, QuestionKind::kAlert);
    EXPECT_EQ(std::string(panel->Param().ExportFilePath().c_str()), fFolder + "x.jpg");
}

TEST_F(ExportSettings, PrintClosesWithoutASavePanel) {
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
    EXPECT_EQ(gHolds, 2);
    EXPECT_EQ(gRestores, 2);
}

TEST_F(ExportSettings, ARealRunEndsWithEscape) {
    const std::pair<uint32_t, const char*> kinds[] = {{ZKScoxpParam::kKindImages, "images"},
                                                      {ZKScoxpParam::kKindMovie, "movie"},
                                                      {ZKScoxpParam::kKindPrint, "print"}};
    for (const auto& [kind, name] : kinds) {
        ZKScoxpParam job = Job(kind);
        std::string screenshot;
        PostKeyToModal(juce::KeyPress(juce::KeyPress::escapeKey), 5000,
                       [&screenshot, name = name](juce::Component& dialog) {
                           screenshot = SaveScreenshot(Snapshot(dialog),
                                                       std::string("export_settings_") + name);
                       });
        EXPECT_FALSE(DoSDialogScoxp(&job, nullptr)) << name;
        EXPECT_FALSE(screenshot.empty()) << name;
    }
    EXPECT_EQ(gHolds, 3);
    EXPECT_EQ(gRestores, 3);
}

}  // namespace
