// A Library file opened in the running application with its bundled plug-ins: its window shows
// the library view, is the active Library window, and reopens where it was left.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/CApplication.h"
#include "app/CDocWindow.h"
#include "app/CDocument.h"
#include "engine/commands/WKGandler.h"
#include "engine/commands/WKGandlerParam.h"
#include "engine/documents/WKDocument.h"
#include "engine/start/WKLibStart.h"
#include "tests/app/AppHarness.h"
#include "tests/kernel/FileTestSupport.h"
#include "tests/objects/BundleFolders.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNode.h"
#include "views/library/CLWindBox.h"
#include "views/library/CLWindow.h"

namespace fs = std::filesystem;

namespace {

// Drives one Library file through the running application from end to end. The plug-in bundles are
// put in place before the harness starts the application, then a Library built by the engine alone
// is saved to a temporary folder and opened by the document-open command. The case changes what
// the view remembers (open folders, step and scroll), saves, closes and opens the file again, and
// compares the new view with the old one. The view is read only after the harness reports the
// document's setup, and the pictures are taken only after a refresh has ended.
void InstallBundledPlugins() {
    const std::string folder = TestRoot() + "app/Bundled/Plugins/";
    fs::remove_all(folder + "TestVect.bundle");
    InstallBundle(ZK_NOTATION_PLUGIN_PATH, folder, "NotationPlugin");
    InstallBundle(ZK_RECTANGLE_PLUGIN_PATH, folder, "RectanglePlugin");
    InstallBundle(ZK_SPIRAL_PLUGIN_PATH, folder, "SpiralPlugin");
    InstallBundle(ZK_IMAGE_PLUGIN_PATH, folder, "ImagePlugin");
}

// The picture is drawn from the component itself, so other windows on the display can't cover it.
// A failed write marks the case as failed but lets its remaining checks run.
void SaveWindowPicture(juce::Component& window, const std::string& name) {
    fs::create_directories(ZONO_SCREENSHOT_DIR);
    const std::string path = std::string(ZONO_SCREENSHOT_DIR) + "/" + name + ".png";
    const juce::Image image = window.createComponentSnapshot(window.getLocalBounds(), true);
    juce::FileOutputStream stream{juce::File(path)};
    juce::PNGImageFormat png;
    EXPECT_TRUE(stream.openedOk() && png.writeImageToStream(image, stream)) << path;
}

// The parameter carries no document, because the file is named by the DocPath option. The
// command's status comes back unchanged, and 0 means that the file was opened.
int Open(const std::string& path) {
    WKGandlerParam param(nullptr);
    param.WithOptionAsZKFilePath("DocPath", ZKFilePath(path.c_str()));
    return WKGandler::sShared.DoCmd_DocumentOpen(param, true);
}

}  // namespace

TEST(AppLibraryWindow, ALibraryFileOpensInItsWindowAndReopensWhereItWasLeft) {
    PrepareHarnessFolders();
    InstallBundledPlugins();
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
    TestFolder folder;
    const std::string path = folder / "Shapes.zkl";
    {
        // This document only serves to write the file. It is deleted before the application opens
        // the path, so whatever the window shows has been read back from disk.
        WKDocument* model = new WKDocument(kWKDocumentTypeLibrary, kWKDocumentFlagNotRegistered);
        ASSERT_EQ(WKLibStart::BuildTreeOfDefaultShapes(model), 0);
        bool canceled = false;
        ASSERT_EQ(model->DoDocumentSaveAs(ZKFilePath(path.c_str()), 0, &canceled), 0);
        model->Delete();
    }

    ASSERT_EQ(Open(path), 0);
    CDocument* document = harness.App().GetActiveDocument();
    ASSERT_NE(document, nullptr);
    CDocWindow* window = document->GetDocWindow();
    ASSERT_NE(window, nullptr);
    auto* body = dynamic_cast<CLWindow*>(window->GetBody());
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(harness.App().GetActiveWindowLibrary(), body);
    ASSERT_EQ(body->GetWindBoxCount(), 1);
    ASSERT_TRUE(harness.WaitForSetup(*document));
    CLRenderer& view = body->GetLibraryBox(0)->GetRenderer();
    ASSERT_TRUE(view.hasNativeView());
    EXPECT_GT(view.getWidth(), 100);
    // Every folder opened, as a user unfolds them one by one.
    ZKNode* root = view.GetRoot();
    ASSERT_NE(root, nullptr);
    int folders = 0;
    for (ZKNode* f = root->Sub(); f != nullptr; f = f->Next(), ++folders) {
        // The toggle opens a folder only if it was closed, so the closed state is checked first.
        // The state is asked for this view's own client.
        EXPECT_FALSE(f->NState().IsOpened(view.GetNSClient()));
        view.DoToggleOpenFolder(f);
    }
    EXPECT_EQ(folders, 2);
    view.RefreshIfNeeded();
    EXPECT_TRUE(view.AreCellsShown());
    ASSERT_TRUE(harness.WaitFor("the library view's refresh",
                                [&] { return view.GetRefreshState() == kCBRendStateNone; }));
    SaveWindowPicture(*window, "library_app_window_step3");

    view.SetContentDimension(6);
    ASSERT_TRUE(harness.WaitFor("the library view's refresh",
                                [&] { return view.GetRefreshState() == kCBRendStateNone; }));
    SaveWindowPicture(*window, "library_app_window_step6");
    // Asks for a scroll of 10000 and then reads back the origin really reached, which the reopened
    // view must match. The limit of -50 keeps a view that never moved from passing.
    view.ImmediateRefreshScrollTo({0.0, -10000.0}, false);
    const ZGPoint scrolled = view.GetScale().GetCurrentMapOrigin();
    ASSERT_LT(scrolled.y, -50.0);

    // Saved, closed and opened again: the same step, folders and scroll.
    {
        WKGandlerParam param(document);
        ASSERT_EQ(WKGandler::sShared.DoCmd_DocumentSave(param, true), 0);
    }
    {
        WKGandlerParam param(document);
        ASSERT_EQ(WKGandler::sShared.DoCmd_DocumentClose(param, true), 0);
    }
    // The close ends the use of the earlier document, window and body pointers, so each is fetched
    // again from the application.
    ASSERT_EQ(Open(path), 0);
    document = harness.App().GetActiveDocument();
    ASSERT_NE(document, nullptr);
    ASSERT_TRUE(harness.WaitForSetup(*document));
    body = dynamic_cast<CLWindow*>(document->GetDocWindow()->GetBody());
    ASSERT_NE(body, nullptr);
    CLRenderer& again = body->GetLibraryBox(0)->GetRenderer();
    EXPECT_EQ(again.GetContentDimension(), 6);
    for (ZKNode* f = again.GetRoot()->Sub(); f != nullptr; f = f->Next())
        EXPECT_TRUE(f->NState().IsOpened(again.GetNSClient()));
    EXPECT_EQ(again.GetScale().GetCurrentMapOrigin(), scrolled);
    EXPECT_TRUE(harness.Quit());
}
