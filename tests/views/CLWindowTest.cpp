// The library window body: its toolbar, its stack of boxes and their grid of children at any
// size, the buttons and what they send, its settings, and screenshots of it on the test display
// over the default shapes.
#include <gtest/gtest.h>

#include <memory>

#include "GuiTestSupport.h"
#include "ScriptedResponder.h"
#include "app/CAppResources.h"
#include "engine/commands/WKCommands.h"
#include "engine/documents/WKDocument.h"
#include "engine/prefs/WKDocPrefs.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValueArray.h"
#include "kernel/values/ZKValueHelpers.h"
#include "tests/views/LibraryTestSupport.h"
#include "tests/views/ViewsTestSupport.h"
#include "tree/nodes/ZKNode.h"
#include "views/dialogs/CSPanelPref.h"
#include "views/library/CLWindBox.h"
#include "views/library/CLWindow.h"
#include "widgets/native/JCNativeComponent.h"

namespace {

// Each test gets its own window body over the library that the base fixture prepares. The body is
// built on that library, so it is made after the base has set up and dropped before the base takes
// down; keep both orders.
class LibraryWindow : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        BuildDefaultShapes();
        body = std::make_unique<CLWindow>(library, nullptr);
    }
    void TearDown() override {
        body.reset();
        LibraryTest::TearDown();
    }
    // The rectangle is relative to the body, not to the screen. The index is not checked here, so
    // a test asserts the box count first when it is in doubt.
    juce::Rectangle<int> BoxBounds(int index) const { return body->GetWindBox(index)->getBounds(); }

    std::unique_ptr<CLWindow> body;
};

TEST_F(LibraryWindow, ATinyBodyIsLaidOutAtItsLeastSize) {
    // Empty settings still give one box, and several tests below start from that state. The
    // settings come before the size, so the boxes exist when the layout runs.
    body->ApplyUserSettingsToWindow(ZKDictionary());
    ASSERT_EQ(body->GetWindBoxCount(), 1);
    body->setSize(150, 100);
    // The children are placed as if the body were 200 by 160, although it is 150 by 100. The box
    // gets 160 - 43 = 117 pixels, and the corner square sits at 200 - 18 and 160 - 18. The toolbar
    // is 44 high while the box starts at 43, so the two share one row of pixels.
    EXPECT_EQ(BoxBounds(0), juce::Rectangle<int>(0, 43, 200, 117));
    EXPECT_EQ(body->GetToolBar().getBounds(), juce::Rectangle<int>(0, 0, 200, 44));
    EXPECT_EQ(body->GetCornerSquare().getBounds(), juce::Rectangle<int>(182, 142, 18, 18));
}

TEST_F(LibraryWindow, BoxesShareTheHeightByTheirRatios) {
    body->ApplyUserSettingsToWindow(BoxSettings({0.25, 0.75}));
    body->setSize(400, 600);
    // Below the toolbar 600 - 43 = 557 pixels are shared. A quarter is 139.25, which becomes 139,
    // and the second box runs from 43 + 139 = 182 for the remaining 418, so no row at the bottom
    // stays uncovered.
    EXPECT_EQ(BoxBounds(0), juce::Rectangle<int>(0, 43, 400, 139));
    EXPECT_EQ(BoxBounds(1), juce::Rectangle<int>(0, 182, 400, 418));
}

TEST_F(LibraryWindow, ABoxIsNeverLowerThan52AndTheLastTakesWhatIsLeft) {
    body->ApplyUserSettingsToWindow(BoxSettings({0.01, 0.99}));
    body->setSize(400, 600);
    // One hundredth of 557 is under 6 pixels, so the first box is raised to 52. The last one pays
    // for it: it starts at 43 + 52 = 95 and gets 557 - 52 = 505, less than its ratio asks for.
    EXPECT_EQ(BoxBounds(0), juce::Rectangle<int>(0, 43, 400, 52));
    EXPECT_EQ(BoxBounds(1), juce::Rectangle<int>(0, 95, 400, 505));

    // Nine boxes in 160 pixels: the first eight at 52 push the last below the bottom; it gets no
    // height rather than a negative one.
    body = std::make_unique<CLWindow>(library, nullptr);
    // An equal ninth of the 160 - 43 = 117 pixels would be 13 each, far below the minimum, so the
    // first eight boxes all come out at 52 and the last one starts at 43 + 416 = 459.
    body->ApplyUserSettingsToWindow(BoxSettings(std::vector<double>(9, 1.0)));
    ASSERT_EQ(body->GetWindBoxCount(), 9);
    body->setSize(300, 160);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(BoxBounds(i), juce::Rectangle<int>(0, 43 + 52 * i, 300, 52));
    EXPECT_EQ(BoxBounds(8), juce::Rectangle<int>(0, 43 + 52 * 8, 300, 0));
    // Its children too keep sizes of zero or more.
    auto* last = body->GetLibraryBox(8);
    for (juce::Component* child : last->getChildren()) {
        EXPECT_GE(child->getWidth(), 0);
        EXPECT_GE(child->getHeight(), 0);
    }
}

TEST_F(LibraryWindow, TheBoxChildrenSitOnAnEighteenPixelGrid) {
    body->ApplyUserSettingsToWindow(ZKDictionary());
    body->setSize(400, 600);
    CLWindBox& box = *body->GetLibraryBox(0);
    ASSERT_EQ(box.getBounds(), juce::Rectangle<int>(0, 43, 400, 557));
    const int W = 400;
    const int H = 557;
    // The view leaves one strip of 18 pixels at the right for the vertical scrollbar and one at
    // the bottom for the row of small controls, here 382 by 539.
    EXPECT_EQ(box.GetRenderer().getBounds(), juce::Rectangle<int>(0, 0, W - 18, H - 18));
    EXPECT_EQ(box.GetGotoButton().getBounds(), juce::Rectangle<int>(W - 72, H - 18, 18, 18));
    EXPECT_EQ(box.GetZoomOutButton().getBounds(), juce::Rectangle<int>(W - 54, H - 18, 18, 18));
    EXPECT_EQ(box.GetZoomInButton().getBounds(), juce::Rectangle<int>(W - 36, H - 18, 18, 18));
    EXPECT_EQ(box.GetResizer().getBounds(), juce::Rectangle<int>(W - 18, H - 18, 18, 18));
    // The horizontal scrollbar gets what the three buttons and the resizer leave: four squares of
    // 18 make 72, so it is 328 wide and ends where the go-to button begins. A further button in
    // this row would have to shorten it.
    EXPECT_EQ(box.GetScrollbarX().getBounds(), juce::Rectangle<int>(0, H - 18, W - 72, 18));
    EXPECT_EQ(box.GetScrollbarY().getBounds(), juce::Rectangle<int>(W - 18, 0, 18, H - 18));
    EXPECT_EQ(box.GetRendererCount(), 1);
    EXPECT_EQ(box.GetFirstRenderer(), &box.GetRenderer());
}

TEST_F(LibraryWindow, TheToolbarPlacesItsButtonsAndNamesThemByTheirCommands) {
    body->ApplyUserSettingsToWindow(ZKDictionary());
    body->setSize(400, 300);
    CLToolBarCommands& commands = body->GetToolBar().GetCommands();
    // The inner component is inset by 4 at the sides and 2 at top and bottom of the 400 by 44
    // toolbar. The button rectangles below are relative to it, which is why they count from 392
    // and not from 400.
    EXPECT_EQ(commands.getBounds(), juce::Rectangle<int>(4, 2, 392, 40));
    EXPECT_EQ(commands.GetPropertiesButton().getBounds(), juce::Rectangle<int>(4, 4, 32, 32));
    // The two right-hand buttons follow the right edge: one covers 318 to 350, the other 352 to
    // 384, with a gap of 2 between them and 8 left at the end.
    EXPECT_EQ(commands.GetInspectorButton().getBounds(), juce::Rectangle<int>(392 - 74, 4, 32, 32));
    EXPECT_EQ(commands.GetLibrariesButton().getBounds(), juce::Rectangle<int>(392 - 40, 4, 32, 32));
    EXPECT_EQ(commands.GetPropertiesButton().getTooltip(), "Document Properties...");
    EXPECT_EQ(commands.GetInspectorButton().getTooltip(), "Show Inspector");
    // This text is compared with the command table instead of a literal, so the test follows the
    // menu if its wording changes.
    EXPECT_EQ(
        commands.GetLibrariesButton().getTooltip(),
        juce::String(WKCommands::GetByID(kWKCmdID_DocumentShowRubricLibraries).MenuText().c_str()));
    EXPECT_TRUE(body->CanMenuCommand(kWKCmdID_DocumentShowProperties));
    EXPECT_TRUE(commands.GetPropertiesButton().isEnabled());
    EXPECT_TRUE(commands.GetInspectorButton().isEnabled());
}

TEST_F(LibraryWindow, ThePropertiesCommandEditsACopyAndTakesItOnlyWhenConfirmed) {
    body->ApplyUserSettingsToWindow(ZKDictionary());
    body->setSize(400, 300);
    ScriptedResponder responder;
    // Cancelled after typing: the document keeps its comments and stays unmodified.
    responder.AnswerDialog([](juce::Component& content) {
        auto& main = dynamic_cast<CSPanelPrefMain&>(content);
        main.CommentsTab().TitleField().setText("Shapes", false);
        EXPECT_TRUE(ClickButtonNamed(content, "Cancel"));
        return main.Result();
    });
    // The command reports true even though the dialog was cancelled: the result says that the
    // command was handled, not that the document changed.
    EXPECT_TRUE(body->DoMenuCommand(kWKCmdID_DocumentShowProperties));
    EXPECT_EQ(responder.Last().title, "Library Properties");
    EXPECT_TRUE(library->Prefs().Comment_Title.IsEmpty());
    EXPECT_FALSE(library->IsModified());

    // Confirmed without a change: nothing is marked.
    responder.AnswerDialog([](juce::Component& content) {
        auto& main = dynamic_cast<CSPanelPrefMain&>(content);
        EXPECT_TRUE(ClickButtonNamed(content, "Ok"));
        return main.Result();
    });
    EXPECT_TRUE(body->DoMenuCommand(kWKCmdID_DocumentShowProperties));
    // Ok alone must not mark the document; only a real difference in the preferences may. The
    // check also needs the cancelled round above to have left the library unmodified.
    EXPECT_FALSE(library->IsModified());

    // Confirmed with a new title: the document takes it and is modified.
    responder.AnswerDialog([](juce::Component& content) {
        auto& main = dynamic_cast<CSPanelPrefMain&>(content);
        main.CommentsTab().TitleField().setText("Shapes", false);
        EXPECT_TRUE(ClickButtonNamed(content, "Ok"));
        return main.Result();
    });
    EXPECT_TRUE(body->DoMenuCommand(kWKCmdID_DocumentShowProperties));
    EXPECT_EQ(std::string(library->Prefs().Comment_Title.c_str()), "Shapes");
    EXPECT_TRUE(library->IsModified());
}

TEST_F(LibraryWindow, TheBoxButtonsSendTheirCommandsToTheView) {
    body->ApplyUserSettingsToWindow(ZKDictionary());
    body->setSize(400, 300);
    CLWindBox& box = *body->GetLibraryBox(0);
    CLRenderer& view = box.GetRenderer();
    // The view's size in the 400 by 300 body: 400 - 18 wide and 300 - 43 - 18 high.
    Layout(view, 382, 239);
    // No folder opened: zooming is not offered, the button does nothing.
    box.GetZoomInButton().sendHasChangedMessage();
    EXPECT_EQ(view.GetContentDimension(), 3);

    OpenAll(view);
    box.GetZoomInButton().sendHasChangedMessage();
    EXPECT_EQ(view.GetContentDimension(), 4);
    box.GetZoomOutButton().sendHasChangedMessage();
    box.GetZoomOutButton().sendHasChangedMessage();
    EXPECT_EQ(view.GetContentDimension(), 2);

    // Go to the selection: the last cell, out of sight in a short view.
    view.SetContentDimension(12);
    ZKNode* last = TopFolder(1)->LastChild();
    ASSERT_NE(last, nullptr);
    last->NState().SetSelected(view.GetNSClient(), true, false);
    // The refresh comes before the origin is read, so a scroll that it might cause is not taken
    // for the work of the button.
    view.ImmediateRefresh(kCBRendStateInPlace, true);
    const ZGPoint before = view.GetScale().GetCurrentMapOrigin();
    box.GetGotoButton().sendHasChangedMessage();
    EXPECT_NE(view.GetScale().GetCurrentMapOrigin(), before);
    const ZGPoint centre = view.GetItems().GetItemCenterByNode(last);
    const ZGRect& visible = view.GetScale().GetCurrentMapBounds();
    // Only the height is checked: the centre of the cell must lie within the visible part of the
    // map, wherever the scrolling put it there.
    EXPECT_TRUE(centre.y >= visible.y0 && centre.y <= visible.y1);
}

TEST_F(LibraryWindow, SettingsKeepTheBoxesAndEachViewsStep) {
    body->ApplyUserSettingsToWindow(BoxSettings({0.4, 0.6}));
    body->setSize(400, 600);
    body->GetLibraryBox(1)->GetRenderer().SetContentDimension(7);
    ZKDictionary saved;
    // The settings are taken after the size and the step were changed, so they carry the state to
    // be restored. A second window on the same library then reads them.
    body->GrabUserSettingsFromWindow(&saved);

    CLWindow again(library, nullptr);
    again.ApplyUserSettingsToWindow(saved);
    again.setSize(400, 600);
    ASSERT_EQ(again.GetWindBoxCount(), 2);
    // The ratio comes back as 0.4 itself. Had it been worked out again from the box height, 222 of
    // 557 pixels would give about 0.3986 and the boxes would drift with each save.
    EXPECT_DOUBLE_EQ(again.GetWindBox(0)->GetRatio(), 0.4);
    EXPECT_EQ(again.GetLibraryBox(0)->GetRenderer().GetContentDimension(), 3);
    EXPECT_EQ(again.GetLibraryBox(1)->GetRenderer().GetContentDimension(), 7);
    EXPECT_EQ(again.GetWindBox(1)->getBounds(), BoxBounds(1));
}

// On the test display: the default shapes in a window at two thumbnail steps.
TEST_F(LibraryWindow, OnScreenScreenshotsAtStepsThreeAndSix) {
    auto window =
        std::make_unique<juce::DocumentWindow>("Library", juce::Colours::lightgrey, 0, true);
    body->SetDocumentWindow(window.get());
    body->setSize(330, 420);
    // The window takes its size from the content, so the body is sized first. It does not own the
    // body, which stays with the fixture's pointer.
    window->setContentNonOwned(body.get(), true);
    window->setTopLeftPosition(30, 30);
    window->setVisible(true);
    body->ApplyUserSettingsToWindow(ZKDictionary());
    // The native parts are completed only now, when the settings have made the boxes and the
    // window is on screen; the view is checked for its native part right after.
    JCNativeComponent::completeCreationOnAllChildren(body.get(), window.get(), true);
    CLRenderer& view = body->GetLibraryBox(0)->GetRenderer();
    ASSERT_TRUE(view.hasNativeView());
    OpenAll(view);
    TopFolder(1)->Sub()->NState().SetSelected(view.GetNSClient(), true, false);
    view.ImmediateRefresh(kCBRendStateInPlace, true);
    // Pending messages, repaints among them, must run before the picture is taken, or it could
    // show the state before the folders were opened.
    PumpMessages(150);
    const juce::Image three = Snapshot(*body);
    SaveScreenshot(three, "library_window_step3");
    // The toolbar in its grey, the view's background under the list.
    EXPECT_EQ(PixelAt(three, 100, 20).getRed(), PixelAt(three, 100, 20).getBlue());
    EXPECT_EQ(PixelAt(three, 150, 380), juce::Colour(211, 211, 211));

    view.SetContentDimension(6);
    PumpMessages(150);
    const juce::Image six = Snapshot(*body);
    SaveScreenshot(six, "library_window_step6");
    EXPECT_GT(view.GetContentSizes().thumbnail, 90);
    // The window is a local and dies at the end of this test, before TearDown runs. The body was
    // given a pointer to it, so it is detached and destroyed here while the window still exists;
    // the later reset in TearDown then finds nothing to do.
    window->clearContentComponent();
    window->setVisible(false);
    body.reset();
}

}  // namespace
