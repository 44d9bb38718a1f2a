// The export preview: the panel driven through its callbacks and keys, the window's size for huge
// jobs, the way from the settings dialog through the responder, and real runs ended by Escape.
#include "export/ui/CSPanelScoxpPreview.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "GuiTestSupport.h"
#include "ScriptedResponder.h"
#include "app/CAppLookAndFeel.h"
#include "engine/prefs/WKPrefs.h"
#include "export/prefs/ZKScoxpPrefs.h"
#include "export/ui/CSPanelScoxp.h"
#include "tests/kernel/FileTestSupport.h"

namespace {

// Tests the export preview first as a bare panel, then as a free size function, and last as a
// whole dialog, once with scripted answers and once in a real modal run that a posted Escape ends.
// SetUp puts default export preferences and an emptied folder in place; Job makes the job to
// preview and Panel gives it a sized, refreshed panel that no window holds. The image build count
// is the main witness of page turning: it rises when a picture is drawn again and stays where it
// is when a key or button has nowhere to go.
class ExportPreview : public ::testing::Test {
protected:
    void SetUp() override {
        juce::LookAndFeel::setDefaultLookAndFeel(&CAppLookAndFeelGetDefault());
        ZKScoxpPrefs defaults;
        defaults.SetupDefaults();
        // The shared preferences outlive a test, so they are overwritten before each one;
        // otherwise settings remembered by an earlier dialog would leak in.
        WKPrefs::sShared.SetDefaultExportPrefs(defaults);
        fFolder = TestRoot() + "preview/";
        std::filesystem::remove_all(fFolder);
        std::filesystem::create_directories(fFolder);
    }
    void TearDown() override {
        // The default look and feel is process-wide: it is taken back here so that later tests do
        // not draw with it.
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
        std::filesystem::remove_all(fFolder);
    }

    // A job without a document over a score four views long, of the kind and page mode.
    ZKScoxpParam Job(uint32_t kind, uint32_t pageMode) const {
        // The view covers 0 to 100 of a score that runs from 0 to 400, so exporting the whole
        // score takes 400 / 100 = 4 pages and exporting the view takes one.
        ZKScoxpParam job(nullptr, ZKNSClientIDMake(1), ZKFilePath(fFolder + "Piece.zks"),
                         {200.0, 100.0}, {0.0, 0.0, 100.0, 40.0}, {0.0, 0.0, 400.0, 40.0},
                         kZGRulebarStyle_TimeDefault, kZGRulebarStyle_FreqDefault);
        job.SetKind(kind);
        job.SetPageMode(pageMode);
        return job;
    }
    static std::unique_ptr<CSPanelScoxpPreview> Panel(const ZKScoxpParam& job) {
        auto panel = std::make_unique<CSPanelScoxpPreview>(job);
        // The size comes first, so that the refresh has an area to draw for. Afterwards one
        // picture has been built, and the tests count on from 1.
        panel->setSize(760, 420);
        panel->RefreshAll();
        return panel;
    }
    // Calls the handler directly, so no window or keyboard focus is needed. The result tells
    // whether the panel used the key or left it to its parent.
    static bool Key(CSPanelScoxpPreview& panel, int code) {
        return panel.keyPressed(juce::KeyPress(code));
    }

    std::string fFolder;
};

TEST_F(ExportPreview, AOnePageJobShowsNoPageControlsAndTheArrowsRebuildNothing) {
    const ZKScoxpParam job = Job(ZKScoxpParam::kKindImages, ZKScoxpParam::kPageModeView);
    auto panel = Panel(job);
    EXPECT_EQ(panel->PageCount(), 1u);
    EXPECT_FALSE(panel->PageSlider().isVisible());
    EXPECT_FALSE(panel->PrevButton().isVisible());
    EXPECT_FALSE(panel->NextButton().isVisible());
    EXPECT_EQ(panel->PageLabel().getText(), "Page 1/1");
    EXPECT_EQ(panel->ConfirmButton().getButtonText(), "Export...");
    EXPECT_EQ(panel->ImageBuildCount(), 1);
    // The arrows are used up even where there is no page to go to; only the page and the build
    // count stay as they were.
    EXPECT_TRUE(Key(*panel, juce::KeyPress::rightKey));
    EXPECT_TRUE(Key(*panel, juce::KeyPress::leftKey));
    EXPECT_EQ(panel->CurrentPage(), 1u);
    EXPECT_EQ(panel->ImageBuildCount(), 1);
    SaveScreenshot(Snapshot(*panel), "export_preview_one_page");
}

TEST_F(ExportPreview, ButtonsSliderAndArrowsTurnThePagesWithinTheJob) {
    const ZKScoxpParam job = Job(ZKScoxpParam::kKindPrint, ZKScoxpParam::kPageModeAll);
    ASSERT_EQ(job.PageCount(), 4u);
    auto panel = Panel(job);
    EXPECT_TRUE(panel->PageSlider().isVisible());
    EXPECT_EQ(panel->ConfirmButton().getButtonText(), "Print...");
    EXPECT_EQ(panel->PageSlider().getMaximum(), 4.0);

    // The callback is called with the button's address instead of a click, so its effect is there
    // on return, without running the message loop.
    panel->controllerChanged(&panel->NextButton());
    EXPECT_EQ(panel->CurrentPage(), 2u);
    EXPECT_EQ(panel->PageSlider().getValue(), 2.0);
    EXPECT_EQ(panel->PageLabel().getText(), "Page 2/4");
    EXPECT_EQ(panel->ImageBuildCount(), 2);

    // A synchronous notification makes the panel follow before setValue returns. The jump from
    // page 2 to page 4 costs one build, not two.
    panel->PageSlider().setValue(4.0, juce::sendNotificationSync);
    EXPECT_EQ(panel->CurrentPage(), 4u);
    EXPECT_EQ(panel->ImageBuildCount(), 3);
    SaveScreenshot(Snapshot(*panel), "export_preview_last_page");

    // The last page: next and the right arrow change nothing and build nothing.
    panel->controllerChanged(&panel->NextButton());
    EXPECT_TRUE(Key(*panel, juce::KeyPress::rightKey));
    EXPECT_EQ(panel->CurrentPage(), 4u);
    EXPECT_EQ(panel->ImageBuildCount(), 3);

    EXPECT_TRUE(Key(*panel, juce::KeyPress::leftKey));
    EXPECT_EQ(panel->CurrentPage(), 3u);
    EXPECT_EQ(panel->PageSlider().getValue(), 3.0);
    panel->controllerChanged(&panel->PrevButton());
    EXPECT_EQ(panel->CurrentPage(), 2u);
    // One build at the start, one for page 2, one for page 4, then one each for the steps back to
    // 3 and 2 make five.
    EXPECT_EQ(panel->ImageBuildCount(), 5);

    // Other keys are left to the window.
    EXPECT_FALSE(Key(*panel, 'a'));
    EXPECT_FALSE(Key(*panel, juce::KeyPress::upKey));
    EXPECT_FALSE(Key(*panel, juce::KeyPress::returnKey));
    EXPECT_EQ(panel->ImageBuildCount(), 5);
}

TEST_F(ExportPreview, AHighResolutionJobIsShownWithTheFinerQuality) {
    ZKScoxpParam job = Job(ZKScoxpParam::kKindImages, ZKScoxpParam::kPageModeView);
    job.SetOptionHighResolution(false);
    // The temporary panel lives until the end of the whole expression, so its quality is read
    // while it still exists.
    EXPECT_EQ(Panel(job)->ShownQuality(), kZGImageQualityHigh);
    job.SetOptionHighResolution(true);
    EXPECT_EQ(Panel(job)->ShownQuality(), kZGImageQualityHigh2);
}

TEST_F(ExportPreview, TheWindowKeepsInsideTheWorkAreaAndNeverBelowItsSmallestSize) {
    const juce::Rectangle<int> work(0, 0, 1280, 800);
    struct Case {
        ZGSize picture;
        int width, height;
    };
    // The 600 and 700 wide pictures get a window a fifth wider, 720 and 840, and the small one
    // gets the least size, 640 by 480. The huge ones stop at the work area less the window's
    // edges: 1280 - 16 = 1264 wide and 800 - 21 - 16 = 763 high. The last row must give the least
    // size too, since turning a NaN or an infinity into an int is undefined.
    const Case cases[] = {
        {{600.0, 250.0}, 720, 480},
        {{700.0, 400.0}, 840, 640},
        {{100.0, 50.0}, 640, 480},
        {{8192.0, 300.0}, 1280 - 16, 480},
        {{8192.0, 8192.0}, 1280 - 16, 800 - 21 - 16},
        {{std::nan(""), INFINITY}, 640, 480},
    };
    for (const Case& c : cases) {
        const juce::Rectangle<int> size = CSScoxpPreviewSize(c.picture, work);
        EXPECT_EQ(size.getWidth(), c.width) << c.picture.width;
        EXPECT_EQ(size.getHeight(), c.height) << c.picture.height;
    }
    // The content leaves room for the window's title bar and frame.
    // A work area smaller than the smallest size: the smallest size.
    EXPECT_EQ(CSScoxpPreviewSize({8192.0, 8192.0}, {0, 0, 500, 300}),
              juce::Rectangle<int>(0, 0, 640, 480));
}

TEST_F(ExportPreview, FromTheSettingsCancelReturnsToThemAndExportGoesOnToTheSavePanel) {
    const ZKScoxpParam job = Job(ZKScoxpParam::kKindImages, ZKScoxpParam::kPageModeView);
    ZKScoxpParam edited = job;
    ScriptedResponder responder;
    const juce::File chosen(fFolder + "Out.jpg");
    // Each answer is queued before the click that opens its dialog, which is why the preview's
    // answers are set up inside the settings' own handler. What a handler returns serves as the
    // result of that dialog.
    responder.AnswerDialog([&responder, &chosen](juce::Component& content) {
        auto& settings = dynamic_cast<CSPanelScoxp&>(content);
        juce::Component* preview = settings.FindChildByText("Preview...");
        EXPECT_TRUE(preview != nullptr && preview->isEnabled());
        responder.AnswerDialog([](juce::Component& shown) {
            auto& panel = dynamic_cast<CSPanelScoxpPreview&>(shown);
            EXPECT_EQ(panel.ImageBuildCount(), 1);
            EXPECT_TRUE(ClickButtonNamed(shown, "Cancel"));
            return panel.Result();
        });
        EXPECT_TRUE(ClickButtonNamed(content, "Preview..."));
        // A result of -1 means the settings are still open: cancelling the preview must not close
        // them.
        EXPECT_EQ(settings.Result(), -1);
        responder.AnswerDialog([](juce::Component& shown) {
            auto& panel = dynamic_cast<CSPanelScoxpPreview&>(shown);
            EXPECT_TRUE(ClickButtonNamed(shown, "Export..."));
            return panel.Result();
        });
        responder.AnswerSaveFile(chosen);
        EXPECT_TRUE(ClickButtonNamed(content, "Preview..."));
        return settings.Result();
    });
    EXPECT_TRUE(DoSDialogScoxp(&edited, nullptr));
    // In order: the settings, the cancelled preview, the confirmed preview and the save panel.
    ASSERT_EQ(responder.Questions().size(), 4u);
    EXPECT_EQ(responder.Questions()[1].title, "Export Preview");
    EXPECT_EQ(responder.Questions()[3].kind, QuestionKind::kSaveFile);
    EXPECT_EQ(std::string(edited.ExportFilePath().c_str()), chosen.getFullPathName().toStdString());
}

// The preview panel inside the dialog window, or null.
CSPanelScoxpPreview* FindPanel(juce::Component& component) {
    // The component itself is tried before its children, so the search also works when it is
    // handed the panel directly.
    if (auto* panel = dynamic_cast<CSPanelScoxpPreview*>(&component)) return panel;
    for (juce::Component* child : component.getChildren()) {
        if (CSPanelScoxpPreview* panel = FindPanel(*child)) return panel;
    }
    return nullptr;
}

TEST_F(ExportPreview, ARealRunOfAJobEightThousandPixelsWideFitsTheScreen) {
    ZKScoxpParam job = Job(ZKScoxpParam::kKindImages, ZKScoxpParam::kPageModeAll);
    job.SetImageCtxSizeX(8192.0);
    ASSERT_GE(job.ImageCtxBounds().Width(), 8000.0);
    // The user area leaves out what the system keeps for itself, such as a taskbar, so a window
    // inside it can be reached in full.
    const juce::Rectangle<int> work =
        juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    juce::Rectangle<int> windowBounds;
    juce::Rectangle<int> confirmOnScreen;
    std::string screenshot;
    // The key is arranged beforehand because the dialog call below does not return until the
    // dialog ends. The callback copies the bounds out while the window exists; the checks run
    // after it has closed.
    PostKeyToModal(juce::KeyPress(juce::KeyPress::escapeKey), 5000, [&](juce::Component& dialog) {
        windowBounds = dialog.getTopLevelComponent()->getScreenBounds();
        if (auto* panel = FindPanel(dialog)) {
            confirmOnScreen = panel->ConfirmButton().getScreenBounds();
        }
        screenshot = SaveScreenshot(Snapshot(dialog), "export_preview_run_wide");
    });
    EXPECT_FALSE(DoSDialogScoxpPreview(job, nullptr));
    EXPECT_FALSE(screenshot.empty());
    // Needed before the next check: if no panel was found, the rectangle is empty at 0, 0, and a
    // work area starting there would contain it.
    EXPECT_FALSE(confirmOnScreen.isEmpty());
    EXPECT_TRUE(work.contains(confirmOnScreen)) << confirmOnScreen.toString();
    EXPECT_LE(windowBounds.getWidth(), work.getWidth()) << work.toString();
    // As wide as the screen lets it be.
    EXPECT_GE(windowBounds.getWidth(), work.getWidth() - 40) << work.toString();
    EXPECT_GE(windowBounds.getWidth(), CSPanelScoxpPreview::kMinWidth);
}

}  // namespace
