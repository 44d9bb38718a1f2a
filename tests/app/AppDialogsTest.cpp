// Dialogs in the running application shown for real (JUCE's own responder, real modal loops),
// pictured and closed with Escape: the document and the preferences stay as they were. One case
// a process.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/CApplication.h"
#include "app/CDocWindow.h"
#include "app/CDocument.h"
#include "engine/commands/WKCommands.h"
#include "engine/commands/WKGandler.h"
#include "engine/commands/WKGandlerParam.h"
#include "engine/documents/WKDocument.h"
#include "engine/prefs/WKDocPrefs.h"
#include "engine/prefs/WKPrefs.h"
#include "export/ZKScoxpMgr.h"
#include "export/ZKScoxpParam.h"
#include "export/prefs/ZKScoxpPrefs.h"
#include "export/ui/CSPanelScoxp.h"
#include "export/ui/CSPanelScoxpPreview.h"
#include "tests/app/AppHarness.h"
#include "tests/kernel/FileTestSupport.h"
#include "views/dialogs/CSPanelPref.h"
#include "views/library/CLWindow.h"
#include "widgets/dialogs/JCResponder.h"

namespace fs = std::filesystem;

namespace {

std::string SaveDialogPicture(juce::Component& dialog, const std::string& name) {
    fs::create_directories(ZONO_SCREENSHOT_DIR);
    const std::string path = std::string(ZONO_SCREENSHOT_DIR) + "/" + name + ".png";
    fs::remove(path);
    const juce::Image image = dialog.createComponentSnapshot(dialog.getLocalBounds(), true);
    juce::FileOutputStream stream{juce::File(path)};
    juce::PNGImageFormat png;
    EXPECT_TRUE(stream.openedOk() && png.writeImageToStream(image, stream)) << path;
    return path;
}

// The first component of that type in the tree, or null.
template <typename T>
T* FindInside(juce::Component& component) {
    if (auto* found = dynamic_cast<T*>(&component)) return found;
    for (juce::Component* child : component.getChildren()) {
        if (T* found = FindInside<T>(*child)) return found;
    }
    return nullptr;
}

// While it lives, questions go to JUCE's own responder, as in the program; the harness's
// scripted one comes back at its end.
class RealDialogs {
public:
    explicit RealDialogs(AppHarness& harness) : fHarness(harness) { JCSetResponder(&fReal); }
    ~RealDialogs() { JCSetResponder(&fHarness.Responder()); }
    RealDialogs(const RealDialogs&) = delete;
    RealDialogs& operator=(const RealDialogs&) = delete;

private:
    AppHarness& fHarness;
    JCJuceResponder fReal{false};
};

}  // namespace

TEST(AppDialogs, TheLibraryPropertiesCommandShowsItsDialogAndEscapeChangesNothing) {
    PrepareHarnessFolders();
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    harness.Tick(4);
    WKGandlerParam param(nullptr);
    ASSERT_EQ(WKGandler::sShared.DoCmd_DocumentNewLibrary(param, true), 0);
    harness.Tick(4);
    CDocument* document = harness.App().GetActiveDocument();
    ASSERT_NE(document, nullptr);
    CDocWindow* window = document->GetDocWindow();
    ASSERT_NE(window, nullptr);
    auto* body = dynamic_cast<CLWindow*>(window->GetBody());
    ASSERT_NE(body, nullptr);
    WKDocument* library = body->GetDocument();
    ASSERT_NE(library, nullptr);
    const bool modifiedBefore = library->IsModified();
    const WKDocPrefs prefsBefore = library->Prefs();
    const WKDocPrefs defaultsBefore = WKPrefs::sShared.DefaultDocPrefs();

    juce::ApplicationCommandInfo info(0);
    window->getCommandInfo(kWKCmdID_DocumentShowProperties, info);
    EXPECT_TRUE((info.flags & juce::ApplicationCommandInfo::isDisabled) == 0);

    juce::String title;
    bool panelShown = false;
    std::string picture;
    {
        RealDialogs real(harness);
        PostKeyToModal(juce::KeyPress(juce::KeyPress::escapeKey), 5000,
                       [&](juce::Component& dialog) {
                           title = dialog.getName();
                           panelShown = FindInside<CSPanelPrefMain>(dialog) != nullptr;
                           picture = SaveDialogPicture(dialog, "app_library_properties");
                       });
        juce::ApplicationCommandTarget::InvocationInfo properties(kWKCmdID_DocumentShowProperties);
        EXPECT_TRUE(window->perform(properties));
    }
    EXPECT_EQ(title, "Library Properties");
    EXPECT_TRUE(panelShown);
    EXPECT_TRUE(fs::is_regular_file(picture)) << picture;
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_TRUE(library->Prefs().IsEqual(prefsBefore));
    EXPECT_EQ(library->IsModified(), modifiedBefore);
    EXPECT_TRUE(WKPrefs::sShared.DefaultDocPrefs().IsEqual(defaultsBefore));
    EXPECT_TRUE(harness.Responder().Questions().empty());
    EXPECT_TRUE(harness.Quit(0x2000));
}

// The export of a Score's pictures: its settings dialog's "Preview..." opens the preview over
// them; Escape there goes back to the settings, still open, and Escape there ends the export
// before anything is written.
TEST(AppDialogs, TheExportSettingsPreviewOpensOverThemAndEscapeReturnsToThem) {
    PrepareHarnessFolders();
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    harness.Tick(4);
    auto* score = new WKDocument(kWKDocumentTypeScore, 0);
    ASSERT_EQ(score->OnDocumentNew(ZKString(), 0, false), 0);
    const bool modifiedBefore = score->IsModified();
    const WKDocPrefs prefsBefore = score->Prefs();
    const ZKScoxpPrefs exportBefore = WKPrefs::sShared.DefaultExportPrefs();
    const WKDocPrefs defaultsBefore = WKPrefs::sShared.DefaultDocPrefs();
    TestFolder folder;
    const std::string out = folder / "Pictures";
    const ZKScoxpParam job(score, ZKNSClientIDMake(1), ZKFilePath(out + ".zks"), {400.0, 200.0},
                           {0.0, 0.0, 100.0, 40.0}, {0.0, 0.0, 400.0, 40.0},
                           kZGRulebarStyle_TimeDefault, kZGRulebarStyle_FreqDefault);

    struct Seen {
        juce::String title;
        bool settings = false;
        bool preview = false;
        int previewBuilds = 0;
        int settingsResult = 0;
        bool pictureDrawn = false;
        juce::Colour centre;
        std::string picture;
    };
    Seen settings;
    Seen preview;
    Seen back;
    {
        RealDialogs real(harness);
        // Waits for the settings, asks for the preview with a click, then for the preview, whose
        // Escape is followed by one for the settings it returns to.
        PostKeyToModal(juce::KeyPress(), 5000, [&](juce::Component& dialog) {
            settings.title = dialog.getName();
            auto* panel = FindInside<CSPanelScoxp>(dialog);
            settings.settings = panel != nullptr;
            settings.picture = SaveDialogPicture(dialog, "app_export_settings");
            if (panel == nullptr) return;
            auto* button = dynamic_cast<juce::Button*>(panel->FindChildByText("Preview..."));
            if (button == nullptr || !button->isEnabled()) return;
            button->triggerClick();
            PostKeyToModal(
                juce::KeyPress(juce::KeyPress::escapeKey), 5000, [&](juce::Component& shown) {
                    preview.title = shown.getName();
                    auto* previewPanel = FindInside<CSPanelScoxpPreview>(shown);
                    preview.preview = previewPanel != nullptr;
                    if (previewPanel != nullptr) {
                        preview.previewBuilds = previewPanel->ImageBuildCount();
                        JCStaticImageNative& view = previewPanel->PictureView();
                        preview.pictureDrawn = view.hasNativeView();
                        preview.centre = view.createComponentSnapshot(view.getLocalBounds(), true)
                                             .getPixelAt(view.getWidth() / 2, view.getHeight() / 2);
                    }
                    preview.picture = SaveDialogPicture(shown, "app_export_preview");
                    PostKeyToModal(juce::KeyPress(juce::KeyPress::escapeKey), 5000,
                                   [&](juce::Component& again) {
                                       back.title = again.getName();
                                       auto* p = FindInside<CSPanelScoxp>(again);
                                       back.settings = p != nullptr;
                                       back.preview =
                                           FindInside<CSPanelScoxpPreview>(again) != nullptr;
                                       if (p != nullptr) back.settingsResult = p->Result();
                                   });
                });
        });
        // A cancelled export is no failure.
        EXPECT_TRUE(ZKScoxpMgr::sShared.ExportAsImages(job, nullptr));
    }
    EXPECT_EQ(settings.title, "Export As Images");
    EXPECT_TRUE(settings.settings);
    EXPECT_EQ(preview.title, "Export Preview");
    EXPECT_TRUE(preview.preview);
    EXPECT_EQ(preview.previewBuilds, 1);
    // The page's picture is drawn in the window, not the dialog's grey.
    EXPECT_TRUE(preview.pictureDrawn);
    EXPECT_TRUE(preview.centre.isOpaque()) << preview.centre.toString();
    EXPECT_NE(preview.centre, juce::Colours::lightgrey) << preview.centre.toString();
    EXPECT_TRUE(fs::is_regular_file(preview.picture)) << preview.picture;
    EXPECT_TRUE(fs::is_regular_file(settings.picture)) << settings.picture;
    // Back in the settings, still open.
    EXPECT_EQ(back.title, "Export As Images");
    EXPECT_TRUE(back.settings);
    EXPECT_FALSE(back.preview);
    EXPECT_EQ(back.settingsResult, -1);

    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_EQ(ZKScoxpMgr::sShared.ProcessCount(), 0u);
    EXPECT_FALSE(fs::exists(out));
    EXPECT_TRUE(score->Prefs().IsEqual(prefsBefore));
    EXPECT_EQ(score->IsModified(), modifiedBefore);
    EXPECT_TRUE(WKPrefs::sShared.DefaultExportPrefs().IsEqual(exportBefore));
    EXPECT_TRUE(WKPrefs::sShared.DefaultDocPrefs().IsEqual(defaultsBefore));
    EXPECT_TRUE(harness.Responder().Questions().empty());
    EXPECT_TRUE(harness.Quit(0x2000));
}
