// The score view's creation gestures and its modal symbol editor: a marker placed by a click, a
// symbol drawn out by a drag, both copied from a Library's model in one undo step each, and a
// symbol that edits itself holding the pointer and the keys until it is done.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "LayeredRenderer.h"
#include "app/CAppResources.h"
#include "app/CApplication.h"
#include "app/rubrics/CRubrics.h"
#include "app/JCWindowProgress.h"
#include "engine/commands/WKCommands.h"
#include "engine/commands/WKGandler.h"
#include "engine/documents/WKTreeHandler.h"
#include "engine/prefs/WKPrefs.h"
#include "engine/start/WKLibStart.h"
#include "graphics/geometry/ZGRectRotated.h"
#include "graphics/images/ZGBitmap.h"
#include "graphics/manager/ZGGraphicsMgr.h"
#include "objects/draw/ZKFindParam.h"
#include "objects/layers/ZKObjectLayerGroup.h"
#include "objects/shapes/ZKObjectMarker.h"
#include "objects/shapes/ZKObjectShape.h"
#include "objects/shapes/ZKObjectSymbol.h"
#include "tests/engine/CommandScore.h"
#include "tests/engine/TreeHandlerTestClasses.h"
#include "tests/kernel/FileTestSupport.h"
#include "tests/objects/BundleFolders.h"
#include "tests/objects/ClassSystemEnvironment.h"
#include "tests/objects/TestClasses.h"
#include "tests/tree/TreeClassEntries.h"
#include "tests/views/TestSpecLayer.h"
#include "tests/views/ViewsTestSupport.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNode.h"
#include "tree/states/ZKTreeNState.h"
#include "views/base/CBMouseEvent.h"
#include "views/base/CBWindBox.h"
#include "views/base/CBWindow.h"
#include "views/score/CSRendCtrl.h"
#include "views/score/CSRendLayer.h"
#include "views/score/trackers/CSRendTrackerCreators.h"
#include "views/score/trackers/CSRendTrackerSymbolModalEditor.h"
#include "widgets/controller/JCController.h"
#include "widgets/controller/JCModifiers.h"
#include "widgets/conversions/JCConversions.h"

namespace {

// --- The program's classes ----------------------------------------------------------------------

std::vector<TestClassEntry> TestProgramClasses() {
    // Starts from the entries the tree tests already use and appends to them, so the trees built
    // here can hold those classes as well. CTestEditSymbol has to be registered for this suite:
    // the fixture looks for a model of that class in the library and creates further instances by
    // its class id.
    std::vector<TestClassEntry> classes = TreeTestClassEntries();
    classes.push_back({&CFailingVectSymbol::pluginMain, "CFailingVectSymbol", true});
    classes.push_back({&CTestEditSymbol::pluginMain, "CTestEditSymbol", true});
    classes.push_back({&CTestSpecLayer::pluginMain, "CTestSpecLayer", true});
    return classes;
}

// Runs as the callback given to the class system environment below. The two plugin bundles and the
// pictures are laid out under the test root in the folder shape of an installed application.
// Creating a folder that already exists is no error, so the function can run again over the same
// root.
void PrepareFolders() {
    namespace fs = std::filesystem;
    // The test root is joined to the rest without a separator, so TestRoot() has to end with a
    // slash. The same holds for the resources path further down.
    const std::string plugins = TestRoot() + "app/Bundled/Plugins/";
    fs::create_directories(plugins);
    InstallBundle(ZK_TEST_BUNDLE_PATH, plugins, "TestVect");
    InstallBundle(ZK_ALGO_BUNDLE_PATH, plugins, "TestAlgo");
    const std::string resources = TestRoot() + "app/Resources/";
    fs::create_directories(resources);
    for (const auto& entry : fs::directory_iterator(ZONOSCRIBE_PICTURES_DIR)) {
        // The comparison is case sensitive and the iteration does not descend, so just the
        // lower-case .png files lying directly in the pictures folder are copied. Without
        // overwrite_existing the copy would throw on a file left by an earlier run.
        if (entry.path().extension() == ".png")
            fs::copy_file(entry.path(), resources + entry.path().filename().string(),
                          fs::copy_options::overwrite_existing);
    }
}

// The initializer registers the environment before main runs, and the pointer itself is never
// read, hence maybe_unused. GoogleTest owns the object. Environments are set up in the order of
// registration and torn down in reverse, so this one, registered first in the file, is up before
// sApp and goes down after it.
[[maybe_unused]] ::testing::Environment* const sEnvironment = ::testing::AddGlobalTestEnvironment(
    NewClassSystemEnvironment(TestProgramClasses(), &PrepareFolders));

// Holds what the whole run needs once: the default preferences before the first test, and the
// release of the application resources after the last. Those resources are loaded lazily by the
// first CreateToolsScore::SetUp, so the two halves of their life lie in different places.
class AppEnvironment : public ::testing::Environment {
public:
    void SetUp() override { WKPrefs::sShared.SetupDefaults(); }
    void TearDown() override { CAppResources::Terminate(); }
};

// Must stay below the class system's registration. Within one file, statics are initialized from
// top to bottom, and that order decides which environment is set up first.
[[maybe_unused]] ::testing::Environment* const sApp =
    ::testing::AddGlobalTestEnvironment(new AppEnvironment);

// The column and the view are separated by a gap of 2 pixels, so a body for one box is 220 + 2 +
// 400 = 622 pixels wide. Every place that sizes the body or finds a view pixel in a body snapshot
// has to count the gap.
constexpr int kColumnWidth = 220;
constexpr int kViewWidth = 400;
constexpr int kViewHeight = 300;
// The trackers get their button from these flags. A release is sent with the flag of the button
// let go, which is what lets a test tell a left release from a right one.
const juce::ModifierKeys kLeft(juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys kRight(juce::ModifierKeys::rightButtonModifier);

// Holds the keyboard's modifiers for a scope, as a user holding keys.
class HeldKeys {
public:
    // The flags are JUCE's process-wide modifier state, not part of an event. Tests with held keys
    // also put the same flags on the events they send, so code reading either source sees the same
    // keys.
    explicit HeldKeys(int flags) : fSaved(juce::ModifierKeys::currentModifiers) {
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys(flags);
    }
    // Puts back the saved state and not an empty one, so nested scopes unwind properly. Being a
    // destructor it also runs when a failed ASSERT leaves the test early, and the keys do not leak
    // into the next test.
    ~HeldKeys() { juce::ModifierKeys::currentModifiers = fSaved; }
    // A copy would restore the saved state a second time, possibly over keys that another scope
    // holds by then.
    HeldKeys(const HeldKeys&) = delete;
    HeldKeys& operator=(const HeldKeys&) = delete;

private:
    juce::ModifierKeys fSaved;
};

// A box as the score window makes it: the column at the left, the view beside it, linked.
class LayerBox : public CBWindBox {
public:
    // The box owns both renderers through its unique_ptrs and hands raw pointers to the base and
    // to the two views. The column and the view are linked in both directions before either is
    // registered or shown, so neither is shown without its partner.
    LayerBox(WKDocument* document, CBWindow* window) : CBWindBox(document, window) {
        fColumn = std::make_unique<CSRendCtrl>(document, window);
        fView = std::make_unique<CSRendLayer>(document, window);
        fColumn->SetRendLayer(fView.get());
        fView->SetRendCtrl(fColumn.get());
        AddRenderer(fColumn.get());
        AddRenderer(fView.get());
        addAndMakeVisible(*fColumn);
        addAndMakeVisible(*fView);
    }
    // The body of the destructor runs before the members are destroyed, so the base has forgotten
    // both raw pointers by the time the renderers go. Leaving these calls out would let the base's
    // own destructor run with pointers to dead objects.
    ~LayerBox() override {
        RemoveRenderer(fView.get());
        RemoveRenderer(fColumn.get());
    }
    // With a width of 622 the view starts at 222 and is 622 - 220 - 2 = 400 wide. A box narrower
    // than the column and gap would give a negative width, which std::max turns into 0.
    void ResizeWindBox(const juce::Rectangle<int>& bounds) override {
        fColumn->setBounds(0, 0, kColumnWidth, bounds.getHeight());
        fView->setBounds(kColumnWidth + 2, 0, std::max(0, bounds.getWidth() - kColumnWidth - 2),
                         bounds.getHeight());
    }
    CSRendCtrl& Column() { return *fColumn; }
    CSRendLayer& View() { return *fView; }

private:
    // Members are destroyed in reverse order, so the view goes before the column.
    std::unique_ptr<CSRendCtrl> fColumn;
    std::unique_ptr<CSRendLayer> fView;
};

// Plays two parts: the window that makes and lays out the boxes, and the host that a layer view
// asks for the current tool. The scroll and selection notices have empty bodies because the tests
// here look at gestures alone.
class LayerBody : public CBWindow, public CSRendLayerHost {
public:
    LayerBody(WKDocument* document, juce::TopLevelWindow* window) : CBWindow(document, window) {}
    CBWindBox* CreateWindBoxSelf() override { return new LayerBox(GetDocument(), this); }
    // A change in the set of boxes and a change of size both lead to the same layout, so a box
    // added after the body got its size is still placed.
    void NotifyWindBoxesHasChanged() override { Layout(); }
    void resized() override { Layout(); }
    unsigned int GetLayerViewTool() const override { return tool; }
    void ShouldSynchronizeBoxesScroll(CSRendLayer*) override {}
    void SetTimeSelection(const ZGInterval&) override {}
    void SetFreqSelection(const ZGInterval&) override {}
    // The cast holds because CreateWindBoxSelf makes nothing but LayerBox. The index is not
    // checked here, so it has to be below GetWindBoxCount().
    LayerBox& Box(int index) const { return *static_cast<LayerBox*>(GetWindBox(index)); }

    // Tests write this directly before they deliver events. The create tool tests set 3, and the
    // double-click test sets 0.
    unsigned int tool = 0;

private:
    // Each box gets the whole client area, which suits the single box the fixture asks for;
    // several boxes would lie on top of one another. ResizeWindBox is called explicitly because
    // JUCE calls resized() just when a component's size really changes, and the column and view
    // must be placed either way.
    void Layout() {
        for (int i = 0; i < GetWindBoxCount(); ++i) {
            const juce::Rectangle<int> bounds(0, 0, getWidth(), getHeight());
            GetWindBox(i)->setBounds(bounds);
            GetWindBox(i)->ResizeWindBox(bounds);
        }
    }
};

// The tolerance is absolute and the comparison strict. It absorbs rounding from the pixel-to-map
// conversion, while a NaN on either side compares as not near and so fails the test.
bool Near(double a, double b) {
    return std::fabs(a - b) < 1e-9;
}

::testing::AssertionResult SameRect(const ZGRect& a, const ZGRect& b) {
    if (Near(a.x0, b.x0) && Near(a.y0, b.y0) && Near(a.x1, b.x1) && Near(a.y1, b.y1))
        return ::testing::AssertionSuccess();
    // Returning an AssertionResult instead of a bool makes a failing EXPECT_TRUE print both
    // rectangles, corner by corner, in the order x0, y0, x1, y1.
    return ::testing::AssertionFailure()
           << "(" << a.x0 << ";" << a.y0 << ";" << a.x1 << ";" << a.y1 << ") vs (" << b.x0 << ";"
           << b.y0 << ";" << b.x1 << ";" << b.y1 << ")";
}

// A Score (CommandScore's) in a body of one layer box, and a Library with the default shapes,
// whose "Markers" and "Symbols" folders give the models.
class CreateToolsScore : public CommandScore {
protected:
    // A fatal failure in here makes GoogleTest skip the test body but still call TearDown, which
    // is why TearDown accepts a fixture that is only partly built.
    void SetUp() override {
        CommandScore::SetUp();
        // A static local is initialized once, so the resources are loaded by the first test that
        // gets here and shared by the later ones. The comma expression discards the call's result
        // and stores true. The matching Terminate is in AppEnvironment::TearDown.
        static const bool sResources = (CAppResources::Initialize(), true);
        (void)sResources;
        // A raw pointer that the fixture has to release itself: TearDown does so with Delete().
        // The model nodes found below belong to this document's tree and are valid no longer than
        // it is.
        library = new WKDocument(kWKDocumentTypeLibrary, kWKDocumentFlagNotRegistered);
        ASSERT_EQ(WKLibStart::BuildTreeOfDefaultShapes(library), 0);
        // One pass sorts the library's nodes into four models. Markers and the self-editing symbol
        // keep the last match, while vectModel keeps the first because of its null check.
        for (ZKNode* node : library->Tree()->Nodes()) {
            const ZKObject* object = node->Object();
            if (object == nullptr) continue;
            // The conditional yields one of the two members as an lvalue, so the node is stored in
            // frequencyMarker or in plainMarker according to what the marker object itself
            // answers.
            if (object->IsKindOf(ZKObjectMarker::_ClassQCastFlag())) {
                (static_cast<const ZKObjectMarker*>(object)->HasFrequency() ? frequencyMarker
                                                                             : plainMarker) = node;
            } else if (object->IsKindOf(CTestEditSymbol::_ClassQCastFlag())) {
                // This class is tested ahead of the general symbol class, so that a self-editing
                // model can never be taken for vectModel. With the branches swapped, editModel
                // could stay null.
                editModel = node;
            } else if (object->IsKindOf(ZKObjectSymbol::_ClassQCastFlag()) && vectModel == nullptr) {
                vectModel = node;
            }
        }
        // The tests use these four without further checks, so a library lacking one of them has to
        // stop here and not crash later.
        ASSERT_NE(plainMarker, nullptr);
        ASSERT_NE(frequencyMarker, nullptr);
        ASSERT_NE(editModel, nullptr);
        ASSERT_NE(vectModel, nullptr);
        MakeBody();
        // The recorded calls and the script are static members of CTestEditSymbol and so outlive a
        // test. They are reset after the body has been built and painted, so the list starts with
        // the first call the test itself causes.
        CTestEditSymbol::EditCalls().clear();
        CTestEditSymbol::sEditScript = nullptr;
    }
    void TearDown() override {
        // The script goes first: some tests install lambdas that capture their own locals by
        // reference, and those locals are gone by now.
        CTestEditSymbol::sEditScript = nullptr;
        CTestEditSymbol::EditCalls().clear();
        // The body was built on the score and the score's listener refers to the body, so both
        // links are cut before either document is deleted.
        CloseScreenWindow();
        if (library != nullptr) library->Delete();
        CommandScore::TearDown();
    }

    // The body in a window of its own on the screen.
    void ShowOnScreen() {
        // The third argument asks for no title bar buttons, and the last one puts the window on
        // the desktop, which gives it the peer that SendToView needs.
        screenWindow =
            std::make_unique<juce::DocumentWindow>("Score", juce::Colours::white, 0, true);
        // This replaces the body made in SetUp, so column and view point to new objects
        // afterwards. Pointers or an edited layer taken before this call do not carry over.
        MakeBody(screenWindow.get());
        body->setSize(kColumnWidth + 2 + kViewWidth, kViewHeight);
        // Non-owned, because the fixture's unique_ptr already owns the body; an owning call would
        // delete it twice. The second argument makes the window take its size from the body.
        screenWindow->setContentNonOwned(body.get(), true);
        screenWindow->setTopLeftPosition(20, 20);
        screenWindow->setVisible(true);
        body->NotifyWindBoxesHasChanged();
        // Lets the message loop run for a while so that the window is shown and painted before a
        // test takes a picture or sends a pointer event.
        PumpMessages(100);
    }
    // The body goes, and its window if it has one.
    void CloseScreenWindow() {
        // The window lets go of its content before the body is destroyed, and the listener is
        // cleared because its lambda dereferences the body. Every step accepts null, so a second
        // call does nothing more, and CreateToolsOnScreen relies on that.
        if (screenWindow != nullptr) screenWindow->clearContentComponent();
        score->listener = nullptr;
        body.reset();
        screenWindow.reset();
    }

    // A mouse event at a view pixel (y upward) through the peer of the body's window, as the
    // display hands it over: JUCE gives a drag the position of its press.
    void SendToView(const ZGPoint& pixel, juce::ModifierKeys mods) {
        // A component has a peer only when it or a parent is on the desktop, so this works after
        // ShowOnScreen and fails the assertion without it.
        juce::ComponentPeer* peer = view->getPeer();
        ASSERT_NE(peer, nullptr);
        // Tests count y upward and JUCE counts it downward. In a view 300 high, the pixel (100,
        // 200) becomes the JUCE point (100, 100).
        const juce::Point<int> at(static_cast<int>(pixel.x),
                                  view->getHeight() - static_cast<int>(pixel.y));
        // The peer expects positions relative to its own component, the window. The point is
        // therefore converted from the view, which lies 222 pixels to the right inside the body.
        SendThroughPeer(*peer, peer->getComponent().getLocalPoint(view, at).toFloat(), mods);
    }

    // Can be called again during a test. The old listener and the old body go first, since the
    // listener reaches through the body pointer, and since make_unique would otherwise run while
    // the old body was still alive on the same score.
    void MakeBody(juce::TopLevelWindow* window = nullptr) {
        score->listener = nullptr;
        body.reset();
        body = std::make_unique<LayerBody>(score, window);
        body->ApplyUserSettingsToWindow(BoxSettings({1.0}));
        body->setSize(kColumnWidth + 2 + kViewWidth, kViewHeight);
        // Passes the score's tree actions on to the window, so that the view hears of the changes
        // its own gestures and the undo commands make. It captures the fixture and reads body at
        // the time of the call, so it has to be cleared whenever body is null.
        score->listener = [this](const ZKTreeActionParam& param) { body->ListenToGandler(param); };
        // Both are plain pointers into the new box. They stay valid until the next MakeBody or
        // CloseScreenWindow.
        column = &body->Box(0).Column();
        view = &body->Box(0).View();
        // The native size is reported by hand, since a body without a window gets no such notice
        // from a display.
        column->nativeViewResized({static_cast<double>(kColumnWidth), kViewHeight});
        view->nativeViewResized({static_cast<double>(kViewWidth), kViewHeight});
        Settle();
    }

    // Brings a new body to rest: the column is refreshed and painted, then the view. The view
    // refreshes a second time after its idle callback, so work left for idle time is also taken up
    // before the picture is painted. A test then starts from a view with nothing pending.
    void Settle() {
        ViewPicture columnPicture(kColumnWidth, kViewHeight);
        ViewPicture viewPicture(kViewWidth, kViewHeight);
        column->RefreshIfNeeded();
        columnPicture.Paint(*column);
        view->RefreshIfNeeded();
        view->idlingCallbackSub();
        view->RefreshIfNeeded();
        viewPicture.Paint(*view);
    }

    // Paints the view, which takes its pending refresh request.
    void Repaint() {
        ViewPicture picture(kViewWidth, kViewHeight);
        picture.Paint(*view);
    }

    // The creators take their model as a tree selection and not as a node, the same form in which
    // the libraries rubric answers.
    ZKTreeSel Model(ZKNode* node) const { return ZKTreeSelWithNode(library->Tree(), node); }

    // The map point of a view pixel (y upward), through the scale as it stands.
    ZGPoint Map(const ZGPoint& pixel) const {
        // The two axes are independent, so the tests often fill in just the one that matters, as
        // in Map({0, 210}).y. The scale is read at the time of the call; a point has to be mapped
        // again if the view scrolls or zooms in between.
        const CBRendScale& scale = view->GetScale();
        const ZGPoint& perPixel = scale.GetMapUnitsPerPixel();
        const ZGPoint origin = scale.GetCurrentMapOrigin();
        return {origin.x + perPixel.x * pixel.x, origin.y + perPixel.y * pixel.y};
    }

    // Delivers a mouse event at a view pixel (y upward) through the view's callbacks.
    void Deliver(int kind, const ZGPoint& pixel, juce::ModifierKeys mods) {
        // Hands the event straight to the view, without a window or peer, and returns once the
        // view has dealt with it. For a press that starts the modal editor this means after the
        // editing has ended, so whatever is to happen during the editing must be posted
        // beforehand.
        const juce::Point<int> at(static_cast<int>(pixel.x),
                                  view->getHeight() - static_cast<int>(pixel.y));
        view->mouseEvent(JCMouseEvent(MakeMouseEvent(*view, at, mods, kind == 7 ? 2 : 1), kind));
    }

    // A tracker's event at a view pixel (y upward), as the view makes it.
    CBMouseEvent EventAt(int kind, const ZGPoint& pixel, juce::ModifierKeys mods) const {
        // The event carries two forms of the same place: the wrapped JUCE event with y downward,
        // and the pixel with y upward together with its map point. Tests that drive a tracker
        // directly pass this on and leave the view's own callbacks out of the path.
        const juce::Point<int> at(static_cast<int>(pixel.x),
                                  view->getHeight() - static_cast<int>(pixel.y));
        return CBMouseEvent(JCMouseEvent(MakeMouseEvent(*view, at, mods, kind == 7 ? 2 : 1), kind),
                            pixel, Map(pixel), pixel, Map(pixel));
    }

    // Returns direct children only, in the order of the tree's nodes. Several tests take back()
    // for the object just made, which depends on creations being linked as the layer's last child.
    std::vector<ZKNode*> Children(const ZKNode* layer) const {
        std::vector<ZKNode*> nodes;
        for (ZKNode* node : score->Tree()->Nodes())
            if (node->Parent() == layer) nodes.push_back(node);
        return nodes;
    }

    // A self-editing symbol added to the symbol layer outside the history.
    ZKNode* AddEditSymbol(const char* args) {
        // The argument text sets the starting state, for instance "-bounds:(100;20;140;60)".
        // Failure to create is reported and returned as null, so callers have to check the result.
        ZKObject* symbol = ZKNewWithArgsText<ZKObject>(CTestEditSymbol::_ClassID(), args);
        EXPECT_NE(symbol, nullptr);
        if (symbol == nullptr) return nullptr;
        EXPECT_EQ(score->TreeHandler().DoEasyAddNewObject(&symbol, symbolLayer->Object(),
                                                          kZKLinkModeLastChild),
                  0);
        // Reopening the history leaves nothing to undo. Tests that expect CanUndo to be false
        // after an unchanged edit, or exactly one step after a changed one, depend on this. The
        // adding call got the pointer's address, so it is tested again before its node is read.
        EXPECT_EQ(score->History().Reopen(), 0);
        return symbol != nullptr ? symbol->Node() : nullptr;
    }

    // Of these members the window and the body are owned by unique_ptrs and the library by the
    // explicit Delete() in TearDown. The others just point into the body or into the library's
    // tree.
    WKDocument* library = nullptr;
    std::unique_ptr<juce::DocumentWindow> screenWindow;
    std::unique_ptr<LayerBody> body;
    CSRendCtrl* column = nullptr;
    CSRendLayer* view = nullptr;
    ZKNode* plainMarker = nullptr;
    ZKNode* frequencyMarker = nullptr;
    ZKNode* editModel = nullptr;
    ZKNode* vectModel = nullptr;
};

// --- The marker creator -------------------------------------------------------------------------

TEST_F(CreateToolsScore, AClickPlacesTheModelMarkerAtItsTimeInOneUndoStep) {
    ASSERT_TRUE(column->SetCurrentEditedLayer(markerLayer));
    const std::string before = TreeForm();
    const size_t count = Children(markerLayer).size();
    const ZGPoint click{123, 80};
    // The tracker is allocated here and handed to the view, and the test never deletes it. The
    // press and release that follow reach it through the view's callbacks.
    ASSERT_TRUE(view->AttachRendTracker(
        new CSRendTrackerMarkerCreator(view, markerLayer, Model(plainMarker), click)));
    Deliver(kJCMouseDown, click, kLeft);
    Deliver(kJCMouseUp, click, kLeft);
    EXPECT_FALSE(view->IsRendTrackerRunning());
    const std::vector<ZKNode*> children = Children(markerLayer);
    ASSERT_EQ(children.size(), count + 1);
    const ZKObject* marker = children.back()->Object();
    ASSERT_TRUE(marker->IsKindOf(ZKObjectMarker::_ClassQCastFlag()));
    const ZGRect bounds = ZKObjectShape::GetMapBounds(marker);
    // The middle of the bounds is compared because the marker's shape has a width around its time.
    // For a plain marker the vertical place is left unchecked.
    EXPECT_NEAR((bounds.x0 + bounds.x1) / 2.0, Map(click).x, 1e-9);
    ExpectOneStepThroughExecutor(before, TreeForm(), "New Marker");
}

TEST_F(CreateToolsScore, AltKeepsThePressTimeAndAFrequencyMarkerTakesThePointersHeight) {
    struct Case {
        const char* name;
        bool frequency;
        int keys;
        bool keepsPressTime;
    };
    const Case cases[] = {
        {"plain, no keys", false, 0, false},
        {"plain, alt", false, juce::ModifierKeys::altModifier, true},
        {"frequency, no keys", true, 0, false},
        {"frequency, alt", true, juce::ModifierKeys::altModifier, true},
        {"frequency, alt and shift",
         true,
         juce::ModifierKeys::altModifier | juce::ModifierKeys::shiftModifier,
         false},
    };
    ASSERT_TRUE(column->SetCurrentEditedLayer(markerLayer));
    // The press and the release differ on both axes, so the expected x tells which of them was
    // used: pixel 100 if the press time is kept, pixel 180 if not. With alt a frequency marker
    // still takes its height from the release, 140 and not 50.
    const ZGPoint press{100, 50};
    const ZGPoint release{180, 140};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(view->AttachRendTracker(new CSRendTrackerMarkerCreator(
            view, markerLayer, Model(c.frequency ? frequencyMarker : plainMarker), press)));
        Deliver(kJCMouseDown, press, kLeft);
        {
            // The press is sent before the keys are held, so what counts is their state during the
            // drag and the release. The scope ends before the results are read.
            HeldKeys keys(c.keys);
            Deliver(kJCMouseDrag, release, kLeft.withFlags(c.keys));
            Deliver(kJCMouseUp, release, kLeft.withFlags(c.keys));
        }
        // Each case adds one more marker to the layer and none is removed, so the one to examine
        // is the last child.
        const ZKObjectMarker* marker =
            static_cast<const ZKObjectMarker*>(Children(markerLayer).back()->Object());
        ASSERT_TRUE(marker->IsKindOf(ZKObjectMarker::_ClassQCastFlag()));
        const ZGRect bounds = marker->GetMapBounds();
        const double x = (bounds.x0 + bounds.x1) / 2.0;
        EXPECT_NEAR(x, Map(c.keepsPressTime ? press : release).x, 1e-9);
        EXPECT_EQ(marker->HasFrequency(), c.frequency);
        if (c.frequency) {
            EXPECT_NEAR((bounds.y0 + bounds.y1) / 2.0, Map(release).y, 1e-9);
        }
    }
}

TEST_F(CreateToolsScore, TheMarkerFollowsThePointerInTheOverlayUntilTheRelease) {
    ASSERT_TRUE(column->SetCurrentEditedLayer(markerLayer));
    // This tracker lives on the stack and is never attached. The view's refresh state therefore
    // shows exactly what the tracker asked for in answer to each event.
    CSRendTrackerMarkerCreator tracker(view, markerLayer, Model(plainMarker), {50, 50});
    Repaint();
    // The last argument is true for the first event of a gesture and false for the later ones. The
    // other tests that call a tracker directly follow the same rule.
    tracker.OnTrackerMouse(EventAt(kJCMouseDown, {50, 50}, kLeft), true);
    // At the press the rectangle has no size: both corners are the pointer's map point.
    EXPECT_TRUE(SameRect(tracker.GetDrawRect(),
                         {Map({50, 50}).x, Map({50, 50}).y, Map({50, 50}).x, Map({50, 50}).y}));
    EXPECT_EQ(view->GetRefreshState(), kCBRendStateHilite);
    // Painting takes the request, so the next check sees only what the next event asks for.
    Repaint();
    // The same place and keys again: nothing to draw anew.
    tracker.OnTrackerMouse(EventAt(kJCMouseDrag, {50, 50}, kLeft), false);
    EXPECT_EQ(view->GetRefreshState(), kCBRendStateNone);
    tracker.OnTrackerMouse(EventAt(kJCMouseDrag, {70, 60}, kLeft), false);
    EXPECT_EQ(view->GetRefreshState(), kCBRendStateHilite);
    EXPECT_NEAR(tracker.GetDrawRect().x0, Map({70, 60}).x, 1e-9);
    // Another button's release does not end the gesture.
    tracker.OnTrackerMouse(EventAt(kJCMouseUp, {70, 60}, kRight), false);
    EXPECT_FALSE(tracker.IsFinished());
}

// --- The symbol creator -------------------------------------------------------------------------

TEST_F(CreateToolsScore, ASymbolDragUnderFourPixelsOnEitherAxisMakesNothingAndShowsNoPreview) {
    ASSERT_TRUE(column->SetCurrentEditedLayer(symbolLayer));
    const ZGPoint start{100, 200};
    // Measured from (100, 200), each end stays under 4 pixels on at least one axis: 3 across and
    // 50 down, 60 and 3, 2 and 2, then 3 to the left and 50 down, and 60 to the left and 3 up. One
    // short axis is enough to refuse, in either direction.
    const ZGPoint ends[] = {{103, 150}, {160, 197}, {102, 202}, {97, 150}, {40, 203}};
    const std::string before = TreeForm();
    for (const ZGPoint& end : ends) {
        SCOPED_TRACE(std::to_string(end.x) + "," + std::to_string(end.y));
        Repaint();
        // The reference picture is painted before the tracker is attached. A count of 0 differing
        // pixels during the drag then proves that no preview, not even a thin one, was drawn.
        ViewPicture without(kViewWidth, kViewHeight);
        without.Paint(*view);
        ASSERT_TRUE(view->AttachRendTracker(
            new CSRendTrackerSymbolCreator(view, symbolLayer, Model(editModel), start)));
        // A symbol gesture begins with a drag event at the starting point, not with a press; the
        // create tool likewise ignores a bare press on a symbol layer.
        Deliver(kJCMouseDrag, start, kLeft);
        Deliver(kJCMouseDrag, end, kLeft);
        ViewPicture during(kViewWidth, kViewHeight);
        during.Paint(*view);
        EXPECT_EQ(CountDifferentPixels(during.Bitmap(), without.Bitmap()), 0);
        Deliver(kJCMouseUp, end, kLeft);
        EXPECT_FALSE(view->IsRendTrackerRunning());
    }
    EXPECT_EQ(TreeForm(), before);
    EXPECT_FALSE(score->TreeHandler().CanUndo(nullptr, nullptr));
    // Released: the layer is drawn again, as after a refused creation.
    CSRendTrackerSymbolCreator tracker(view, symbolLayer, Model(editModel), start);
    tracker.OnTrackerMouse(EventAt(kJCMouseDrag, start, kLeft), true);
    tracker.OnTrackerMouse(EventAt(kJCMouseDrag, {103, 150}, kLeft), false);
    Repaint();
    tracker.OnTrackerMouse(EventAt(kJCMouseUp, {103, 150}, kLeft), false);
    EXPECT_TRUE(tracker.IsFinished());
    EXPECT_EQ(view->GetRefreshState(), kCBRendStateLastBuffer);
}

TEST_F(CreateToolsScore, ADragDownAndRightGivesTheLeftEdgeAtThePressAndTheTopTenPixelsAbove) {
    ASSERT_TRUE(column->SetCurrentEditedLayer(symbolLayer));
    const std::string before = TreeForm();
    // The new symbol grows from a base square of 10 pixels standing on the press point, from (100,
    // 200) to (110, 210). Dragging to (180, 120) moves the right and bottom edges, which gives
    // left 100, bottom 120, right 180 and top 210.
    const ZGPoint start{100, 200};
    const ZGPoint end{180, 120};
    ASSERT_TRUE(view->AttachRendTracker(
        new CSRendTrackerSymbolCreator(view, symbolLayer, Model(editModel), start)));
    Deliver(kJCMouseDrag, start, kLeft);
    Deliver(kJCMouseDrag, end, kLeft);
    // The preview shows the model while the drag goes on.
    ViewPicture picture(kViewWidth, kViewHeight);
    picture.Paint(*view);
    // The bitmap counts rows from the top, so the view pixel (140, 160) is read at row 300 - 160 =
    // 140. It lies well inside the dragged rectangle, where the model's body colour is expected.
    const ZGColor inside = picture.Bitmap().GetPixelColor(140, kViewHeight - 160);
    EXPECT_EQ(inside.red, CTestSymbol::kBodyColour.red);
    EXPECT_EQ(inside.green, CTestSymbol::kBodyColour.green);
    Deliver(kJCMouseUp, end, kLeft);
    const ZKObject* symbol = Children(symbolLayer).back()->Object();
    ASSERT_TRUE(symbol->IsKindOf(CTestEditSymbol::_ClassQCastFlag()));
    const ZGRect bounds = ZKObjectShape::GetMapBounds(symbol);
    // The rectangle is put together one edge at a time. The 0 in Map({0, 210}) is a filler, as
    // only the y of that point is used.
    EXPECT_TRUE(SameRect(bounds, {Map(start).x, Map(end).y, Map(end).x, Map({0, 210}).y}));
    ExpectOneStepThroughExecutor(before, TreeForm(), "New Symbol");
}

TEST_F(CreateToolsScore, ShiftKeepsTheBaseSquaresProportionsAndAltItsCentre) {
    ASSERT_TRUE(column->SetCurrentEditedLayer(symbolLayer));
    const ZGPoint start{100, 100};
    const ZGPoint end{160, 40};
    // The base square reaches from (100, 100) to (110, 110), so its centre is (105, 105). This is
    // the point that alt has to keep, and not the press itself.
    const ZGPoint centre = Map({105, 105});
    const ZGPoint perPixel = view->GetScale().GetMapUnitsPerPixel();
    struct Case {
        const char* name;
        int keys;
        bool proportions;
        bool centred;
    };
    const Case cases[] = {
        {"shift", juce::ModifierKeys::shiftModifier, true, false},
        {"alt", juce::ModifierKeys::altModifier, false, true},
        {"shift and alt", juce::ModifierKeys::shiftModifier | juce::ModifierKeys::altModifier, true,
         true},
        {"command", juce::ModifierKeys::commandModifier, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Held for the whole case, from the attaching to the release, and given back at the end of
        // each turn of the loop, so one case's keys never reach the next.
        HeldKeys keys(c.keys);
        ASSERT_TRUE(view->AttachRendTracker(
            new CSRendTrackerSymbolCreator(view, symbolLayer, Model(editModel), start)));
        Deliver(kJCMouseDrag, start, kLeft.withFlags(c.keys));
        Deliver(kJCMouseDrag, end, kLeft.withFlags(c.keys));
        Deliver(kJCMouseUp, end, kLeft.withFlags(c.keys));
        const ZGRect bounds = ZKObjectShape::GetMapBounds(Children(symbolLayer).back()->Object());
        // In pixels, a square keeps equal sides.
        const double widthPixels = bounds.Width() / perPixel.x;
        // A map unit need not cover the same number of pixels on both axes, so a square on the
        // screen can be a long rectangle in the map. The sides are turned back into pixels before
        // they are compared.
        const double heightPixels = bounds.Height() / perPixel.y;
        // Without shift the sides must clearly differ. The plain drag gives 160 - 100 = 60 pixels
        // across and 110 - 40 = 70 pixels in height, well over the one pixel asked for.
        if (c.proportions)
            EXPECT_NEAR(widthPixels, heightPixels, 1e-6);
        else
            EXPECT_GT(std::fabs(widthPixels - heightPixels), 1.0);
        const ZGPoint middle{(bounds.x0 + bounds.x1) / 2.0, (bounds.y0 + bounds.y1) / 2.0};
        if (c.centred) {
            EXPECT_NEAR(middle.x, centre.x, 1e-9);
            EXPECT_NEAR(middle.y, centre.y, 1e-9);
        } else {
            // Without alt the left edge stays at the press. The command case serves as a control:
            // that key changes neither the proportions nor the fixed edge.
            EXPECT_NEAR(bounds.x0, Map(start).x, 1e-9);
        }
    }
}

TEST_F(CreateToolsScore, ACreationTheEngineRefusesOnlyRedrawsTheLayer) {
    ASSERT_TRUE(column->SetCurrentEditedLayer(symbolLayer));
    const std::string before = TreeForm();
    // A marker has no place in a symbol layer.
    CSRendTrackerSymbolCreator symbols(view, symbolLayer, Model(plainMarker), {100, 200});
    symbols.OnTrackerMouse(EventAt(kJCMouseDrag, {100, 200}, kLeft), true);
    // The drag covers 50 pixels on both axes, far above the minimum of four, so the refusal
    // checked here comes from the engine and not from the size rule.
    symbols.OnTrackerMouse(EventAt(kJCMouseDrag, {150, 150}, kLeft), false);
    // Takes the preview's own request first. The state read after the release then comes from the
    // refused creation alone.
    Repaint();
    symbols.OnTrackerMouse(EventAt(kJCMouseUp, {150, 150}, kLeft), false);
    EXPECT_TRUE(symbols.IsFinished());
    EXPECT_EQ(view->GetRefreshState(), kCBRendStateLastBuffer);
    Repaint();
    // The opposite mismatch: a symbol model offered to a marker layer.
    CSRendTrackerMarkerCreator markers(view, markerLayer, Model(vectModel), {100, 200});
    markers.OnTrackerMouse(EventAt(kJCMouseDown, {100, 200}, kLeft), true);
    Repaint();
    markers.OnTrackerMouse(EventAt(kJCMouseUp, {100, 200}, kLeft), false);
    EXPECT_EQ(view->GetRefreshState(), kCBRendStateLastBuffer);
    EXPECT_EQ(TreeForm(), before);
    EXPECT_FALSE(score->TreeHandler().CanUndo(nullptr, nullptr));
    // A refused creation must also leave no drawing mode behind, or the layer would go on being
    // drawn as during a gesture.
    EXPECT_EQ(view->GetRendDrawMode(), 0u);
}

// --- The modal editor: its calls into the object ------------------------------------------------

class ModalEditorScore : public CreateToolsScore {
protected:
    void SetUp() override {
        CreateToolsScore::SetUp();
        ASSERT_TRUE(column->SetCurrentEditedLayer(symbolLayer));
        // The natural size of 4 by 2 shown at 40 by 40 gives a different scale for each axis, 10
        // and 20. A mix-up of the axes would therefore show in the results.
        edited = AddEditSymbol("-bounds:(100;20;140;60) -natural:(0;0;4;2)");
        ASSERT_NE(edited, nullptr);
        // Adding the symbol changed the layer. Painting now takes the pending request, so each
        // test can read the refresh state its own editor causes.
        Repaint();
    }
    const CTestEditSymbol* Edited() const {
        // The cast holds because SetUp creates this object with the class id of CTestEditSymbol.
        return static_cast<const CTestEditSymbol*>(edited->Object());
    }
    ZKNode* edited = nullptr;
};

TEST_F(ModalEditorScore, EachEntryFillsTheEventItSends) {
    CSRendTrackerSymbolModalEditor editor(view, edited, symbolLayer);
    EXPECT_EQ(view->GetDisplayedInfo(), ZKString("Press <Esc> To Complete"));
    EXPECT_FALSE(view->IsDisplayedInfoWarning());
    // The prompt has to outlast an ordinary message, as the editing goes on until the user ends
    // it.
    EXPECT_GT(view->GetDisplayedInfoExpiry() - JCGetApplicationTime(), kJCWaitingTimeStandard);

    const int shiftAlt = juce::ModifierKeys::shiftModifier | juce::ModifierKeys::altModifier;
    editor.OnTrackerMouse(EventAt(kJCMouseDown, {30, 40}, kLeft), true);
    editor.OnTrackerMouse(EventAt(kJCMouseDrag, {35, 42}, kLeft.withFlags(shiftAlt)), false);
    editor.OnTrackerMouse(EventAt(kJCMouseDown, {36, 43}, kRight), false);
    editor.OnTrackerMouseMoved(EventAt(kJCMouseMove, {37, 44}, juce::ModifierKeys()));
    editor.OnTrackerMouse(EventAt(kJCMouseDoubleClick, {38, 45}, kLeft), false);
    // The control key is expected to reach the object as kJCKernelModCommand. Key events have no
    // place of their own, so the rows below expect the pixel of the last mouse event, (38, 45).
    EXPECT_TRUE(editor.OnTrackerKeyPressed(
        juce::KeyPress('a', juce::ModifierKeys(juce::ModifierKeys::ctrlModifier), 'a')));
    EXPECT_TRUE(editor.OnTrackerKeyPressed(juce::KeyPress(juce::KeyPress::leftKey)));
    // Nothing that can tell a key: not passed on.
    EXPECT_FALSE(editor.OnTrackerKeyPressed(juce::KeyPress(-5, juce::ModifierKeys(), 0)));

    struct Row {
        ZKEditSignal signal;
        ZKMouseState state;
        uint32_t modifiers;
        uint32_t keyCode;
        uint32_t character;
        ZGPoint pixel;
    };
    // Eight inputs are sent and seven rows expected, since the last key is turned away. A second
    // press during the editing, here with the right button, arrives as an ordinary mouse signal
    // with no mouse state; only the very first event is sent as the begin signal.
    const Row rows[] = {
        {kZKEditSignalBegin, kZKMouseStatePressed, 0, 0, 0, {30, 40}},
        {kZKEditSignalMouse, kZKMouseStateDragged, kJCKernelModShift | kJCKernelModOption, 0, 0,
         {35, 42}},
        {kZKEditSignalMouse, kZKMouseStateNone, 0, 0, 0, {36, 43}},
        {kZKEditSignalMouse, kZKMouseStateMoved, 0, 0, 0, {37, 44}},
        {kZKEditSignalMouse, kZKMouseStateDoubleClick, 0, 0, 0, {38, 45}},
        {kZKEditSignalKey, kZKMouseStateNone, kJCKernelModCommand, 'a', 'a', {38, 45}},
        {kZKEditSignalKey, kZKMouseStateNone, 0,
         static_cast<uint32_t>(juce::KeyPress::leftKey), 0, {38, 45}},
    };
    const auto& calls = CTestEditSymbol::EditCalls();
    // Fatal, because the loop below indexes the recorded calls by row.
    ASSERT_EQ(calls.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        const ZKEditEvent& e = calls[i].event;
        EXPECT_EQ(calls[i].object, Edited());
        EXPECT_EQ(e.signal, rows[i].signal);
        EXPECT_EQ(e.mouseState, rows[i].state);
        EXPECT_EQ(e.modifiers, rows[i].modifiers);
        EXPECT_EQ(e.keyCode, rows[i].keyCode);
        EXPECT_EQ(e.character, rows[i].character);
        EXPECT_EQ(e.reserved, 0u);
        EXPECT_EQ(e.viewPosition, rows[i].pixel);
        EXPECT_NEAR(e.mapPosition.x, Map(rows[i].pixel).x, 1e-9);
        EXPECT_NEAR(e.mapPosition.y, Map(rows[i].pixel).y, 1e-9);
        // From here on the checks are the same for each row: bounds, rotation and client come from
        // the edited symbol and the view, and the object has changed nothing yet.
        EXPECT_TRUE(SameRect(e.bounds, {100, 20, 140, 60}));
        EXPECT_EQ(e.rotation, 0.0);
        EXPECT_EQ(e.client, view->GetNSClient());
        EXPECT_FALSE(e.modified);
    }
    // The map-to-view transform of the visible rectangle.
    const ZGRect visible = view->GetScale().GetCurrentMapBounds();
    // The transform is checked by what it does to the edges of the visible rectangle: x0 goes to 0
    // and x1 to 400, y0 to 0 and y1 to 300. Both directions count y upward, so there is no flip,
    // and b and c are 0 because nothing is turned.
    const ZGAffineTransform& t = calls[0].transform;
    EXPECT_NEAR(t.a * visible.x0 + t.tx, 0.0, 1e-9);
    EXPECT_NEAR(t.a * visible.x1 + t.tx, kViewWidth, 1e-9);
    EXPECT_NEAR(t.d * visible.y0 + t.ty, 0.0, 1e-9);
    EXPECT_NEAR(t.d * visible.y1 + t.ty, kViewHeight, 1e-9);
    EXPECT_EQ(t.b, 0.0);
    EXPECT_EQ(t.c, 0.0);
}

TEST(ModalEditorTransform, MapsTheVisibleRectangleOnThePixelsOrIsAllZeros) {
    // Worked through: the scale is 400 / (30 - 10) = 20 across and 200 / (60 - 20) = 5 in height.
    // The offsets take the map corner to zero: -10 * 20 = -200 and -20 * 5 = -100.
    EXPECT_EQ(CSRendTrackerSymbolModalEditor::MapToViewTransform({10, 20, 30, 60}, {0, 0, 400, 200}),
              (ZGAffineTransform{20, 0, 0, 5, -200, -100}));
    // A visible rectangle without width, or below without height, has no scale. The answer is the
    // null transform instead of a division by zero.
    EXPECT_EQ(CSRendTrackerSymbolModalEditor::MapToViewTransform({10, 20, 10, 60}, {0, 0, 400, 200}),
              kZGNullAffineTransform);
    EXPECT_EQ(CSRendTrackerSymbolModalEditor::MapToViewTransform({10, 20, 30, 20}, {0, 0, 400, 200}),
              kZGNullAffineTransform);
}

TEST(ModalEditorBounds, MapsTheEndNaturalSizeThroughTheStartScaleAndKeepsTheTurnedCentre) {
    // Natural (0;0;4;2) shown at (100;20;140;60): 10 and 20 units a natural unit.
    EXPECT_TRUE(SameRect(CSRendTrackerSymbolModalEditor::ComputeNewMapBounds(
                             {0, 0, 4, 2}, {100, 20, 140, 60}, 0.0, {0, 0, 6, 2}),
                         {100, 20, 160, 60}));
    // Each edge moves by its own change in natural units. The left goes from 1 to 0, so 100 - 10 =
    // 90; the top goes from 3 to 4, so 60 + 20 = 80; the right and the bottom have not changed and
    // stay.
    EXPECT_TRUE(SameRect(CSRendTrackerSymbolModalEditor::ComputeNewMapBounds(
                             {1, 1, 5, 3}, {100, 20, 140, 60}, 0.0, {0, 1, 5, 4}),
                         {90, 20, 140, 80}));
    // Turned: the same size, moved so that the turn about the old centre keeps it in place.
    const double angle = 0.5;
    // The unturned result is 60 wide with its centre at (130, 40), while the symbol was turned
    // about (120, 40). Using the new centre as it stands would make the turned symbol jump, so the
    // rectangle is recentred.
    const ZGRect mapped{100, 20, 160, 60};
    EXPECT_TRUE(SameRect(CSRendTrackerSymbolModalEditor::ComputeNewMapBounds(
                             {0, 0, 4, 2}, {100, 20, 140, 60}, angle, {0, 0, 6, 2}),
                         ZGRectRotatedRecenter(mapped, {120, 40}, angle)));
    // Empty start natural bounds: an all-zero scale.
    EXPECT_TRUE(SameRect(CSRendTrackerSymbolModalEditor::ComputeNewMapBounds(
                             {0, 0, 0, 2}, {100, 20, 140, 60}, 0.0, {0, 0, 6, 2}),
                         {0, 0, 0, 0}));
}

TEST_F(ModalEditorScore, AnswersAskForTheOverlayOrTheLayerAndOtherAnswersChangeNothing) {
    CSRendTrackerSymbolModalEditor editor(view, edited, symbolLayer);
    editor.OnTrackerMouse(EventAt(kJCMouseDown, {30, 40}, kLeft), true);
    // The first call hides the symbol's frame in the layer.
    EXPECT_EQ(view->GetRendDrawMode(), 0x4000u);
    EXPECT_EQ(view->GetRefreshState(), kCBRendStateLastBuffer);
    struct Case {
        ZKEditSignal answer;
        CBRendState state;
    };
    // The object answers by overwriting the signal of the event it was given. The last two
    // answers, a signal that is no request and a number outside the named ones, must be ignored
    // without ending the editing.
    const Case cases[] = {{kZKEditSignalRedrawOverlay, kCBRendStateHilite},
                          {kZKEditSignalRedrawLayer, kCBRendStateLastBuffer},
                          {kZKEditSignalMouse, kCBRendStateNone},
                          {7, kCBRendStateNone}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // Both the pending request and the drawing mode are cleared before each case, so what is
        // read afterwards was set by this answer alone. Asking for the layer sets the mode again;
        // asking for the overlay leaves it at 0.
        Repaint();
        view->SetRendDrawMode(0);
        // Captures the case by reference, which holds as the script is called within the same turn
        // of the loop and replaced in the next one.
        CTestEditSymbol::sEditScript = [&c](CTestEditSymbol&, ZKEditEvent& e) {
            e.signal = c.answer;
        };
        editor.OnTrackerMouse(EventAt(kJCMouseDrag, {31, 41}, kLeft), false);
        EXPECT_EQ(view->GetRefreshState(), c.state);
        EXPECT_EQ(view->GetRendDrawMode(), c.answer == kZKEditSignalRedrawLayer ? 0x4000u : 0u);
        EXPECT_FALSE(editor.IsFinished());
    }
}

// --- The modal editor: ending -------------------------------------------------------------------

TEST_F(ModalEditorScore, EscapeWithoutAChangeIssuesNoCommandAndRestoresTheView) {
    const std::string before = TreeForm();
    // Counting starts here, so the adding of the symbol in SetUp is not included.
    score->notified = 0;
    CSRendTrackerSymbolModalEditor editor(view, edited, symbolLayer);
    editor.OnTrackerMouse(EventAt(kJCMouseDown, {30, 40}, kLeft), true);
    EXPECT_TRUE(editor.OnTrackerKeyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    // Escape is not swallowed by the editor: the object gets it as the end signal, key code
    // included, and so has a last chance to act before the editing closes.
    ASSERT_EQ(CTestEditSymbol::EditCalls().size(), 2u);
    EXPECT_EQ(CTestEditSymbol::EditCalls()[1].event.signal, kZKEditSignalEnd);
    EXPECT_EQ(CTestEditSymbol::EditCalls()[1].event.keyCode,
              static_cast<uint32_t>(juce::KeyPress::escapeKey));
    EXPECT_TRUE(editor.IsFinished());
    EXPECT_EQ(score->notified, 0);
    EXPECT_EQ(TreeForm(), before);
    EXPECT_TRUE(view->GetDisplayedInfo().IsEmpty());
    EXPECT_EQ(view->GetRendDrawMode(), 0u);
    EXPECT_EQ(view->GetRefreshState(), kCBRendStateLastBuffer);
}

TEST_F(ModalEditorScore, AChangeEndsAsOneRevisionNamedEditSymbolThatOneUndoRemoves) {
    struct Case {
        const char* name;
        double rotation;
        // Each case supplies its own way to finish, so the same edit is checked once with the
        // Return key and once with the object answering that it is done.
        std::function<void(CSRendTrackerSymbolModalEditor&, CBMouseEvent)> end;
    };
    const Case cases[] = {
        {"return", 0.0,
         [](CSRendTrackerSymbolModalEditor& editor, CBMouseEvent) {
             editor.OnTrackerKeyPressed(juce::KeyPress(juce::KeyPress::returnKey));
         }},
        {"the object's answer, turned", 0.7,
         [](CSRendTrackerSymbolModalEditor& editor, CBMouseEvent release) {
             // This replaces the growing script, so the last event no longer reports a change. The
             // revision is still expected, which shows that the editor remembers a change reported
             // by an earlier event.
             CTestEditSymbol::sEditScript = [](CTestEditSymbol&, ZKEditEvent& e) {
                 e.signal = kZKEditSignalEnd;
             };
             editor.OnTrackerMouse(release, false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZKObjectShape::SetRotation(edited->Object(), c.rotation);
        // The turn was set directly on the object. Reopening the history makes sure that the
        // single step found later is the editor's.
        ASSERT_EQ(score->History().Reopen(), 0);
        const std::string before = TreeForm();
        CTestEditSymbol::sEditScript = nullptr;
        CSRendTrackerSymbolModalEditor editor(view, edited, symbolLayer);
        editor.OnTrackerMouse(EventAt(kJCMouseDown, {30, 40}, kLeft), true);
        // The object grows its natural width from 4 to 6 and says so.
        CTestEditSymbol::sEditScript = [](CTestEditSymbol& symbol, ZKEditEvent& e) {
            symbol.SetNaturalBounds({0, 0, 6, 2});
            e.modified = true;
        };
        editor.OnTrackerMouse(EventAt(kJCMouseDrag, {50, 40}, kLeft), false);
        EXPECT_TRUE(editor.IsModified());
        c.end(editor, EventAt(kJCMouseUp, {50, 40}, kLeft));
        EXPECT_TRUE(editor.IsFinished());
        // The natural width grows from 4 to 6 at 10 map units each, so the shown width grows from
        // 40 to 60. The recentring uses (120, 40), the centre of the symbol as it was when the
        // editing began.
        const ZGRect expected =
            ZGRectRotatedRecenter({100, 20, 160, 60}, {120, 40}, c.rotation);
        EXPECT_TRUE(SameRect(ZKObjectShape::GetMapBounds(edited->Object()), expected));
        EXPECT_EQ(view->GetRendDrawMode(), 0u);
        EXPECT_TRUE(view->GetDisplayedInfo().IsEmpty());
        ExpectOneStepThroughExecutor(before, TreeForm(), "Edit Symbol");
        // Besides checking the undo, this brings the symbol back to its first bounds, from which
        // the next case starts.
        WKGandlerParam undo(score);
        ASSERT_EQ(WKGandler::sShared.DoCmd_EditUndo(undo), 0);
        EXPECT_TRUE(SameRect(ZKObjectShape::GetMapBounds(edited->Object()), {100, 20, 140, 60}));
        view->RefreshIfNeeded();
    }
}

TEST_F(ModalEditorScore, EmptyStartNaturalBoundsGiveTheAllZeroScale) {
    // Has to come before the editor is made, as the editor records the natural bounds it starts
    // from in its constructor.
    static_cast<CTestEditSymbol*>(edited->Object())->SetNaturalBounds({0, 0, 0, 0});
    CSRendTrackerSymbolModalEditor editor(view, edited, symbolLayer);
    EXPECT_TRUE(SameRect(editor.GetStartNaturalBounds(), {0, 0, 0, 0}));
    editor.OnTrackerMouse(EventAt(kJCMouseDown, {30, 40}, kLeft), true);
    CTestEditSymbol::sEditScript = [](CTestEditSymbol& symbol, ZKEditEvent& e) {
        symbol.SetNaturalBounds({0, 0, 6, 2});
        e.modified = true;
        // The change and the end are reported in one answer, so the editor has to take note of the
        // change before it closes.
        e.signal = kZKEditSignalEnd;
    };
    editor.OnTrackerMouse(EventAt(kJCMouseDrag, {50, 40}, kLeft), false);
    EXPECT_TRUE(editor.IsFinished());
    // What a symbol makes of the zero rectangle.
    ZKObject* reference = ZKNewWithArgsText<ZKObject>(CTestEditSymbol::_ClassID(), "");
    ASSERT_NE(reference, nullptr);
    ZKObjectShape::SetMapBounds(reference, {0, 0, 0, 0});
    EXPECT_TRUE(SameRect(ZKObjectShape::GetMapBounds(edited->Object()),
                         ZKObjectShape::GetMapBounds(reference)));
    ZKClass::DeleteObject(reference);
    ZKString name;
    ASSERT_TRUE(score->TreeHandler().CanUndo(nullptr, &name));
    EXPECT_EQ(name, ZKString("Edit Symbol"));
}

// --- The modal editor: the loop -----------------------------------------------------------------

TEST_F(ModalEditorScore, TheLoopTakesEveryEventAndKeyAndReturnsOnEscape) {
    // The application object has to exist during the loop, because the posted code asks
    // CApplication::sShared whether the commands are silenced.
    auto application = std::make_unique<CApplication>();
    ASSERT_TRUE(view->AttachRendTracker(new CSRendTrackerSymbolModalEditor(view, edited, symbolLayer)));
    CSRendLayer* target = view;
    bool silentInLoop = false;
    // Delivering the press does not return until the editing is over, so the events for the loop
    // are posted first and run inside it in the order of posting. Capturing the local flag by
    // reference works for the same reason: the test is still waiting when the code runs.
    juce::MessageManager::callAsync([this, target, &silentInLoop] {
        silentInLoop = CApplication::sShared->IsCommandManagerSilent();
        Deliver(kJCMouseDrag, {60, 50}, kLeft);
        // DeliverMouse takes JUCE's downward y, unlike Deliver, so the flip is written out: 300 -
        // 51 = 249.
        DeliverMouse(*target, kJCMouseMove, {61, kViewHeight - 51}, juce::ModifierKeys());
        target->keyPressed(juce::KeyPress('q', juce::ModifierKeys(), 'q'));
    });
    // Posted last, as it ends the loop. Without it the press below would never return.
    juce::MessageManager::callAsync(
        [target] { target->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)); });
    Deliver(kJCMouseDown, {50, 50}, kLeft);
    // Back only once the editing is over.
    EXPECT_FALSE(view->IsRendTrackerRunning());
    EXPECT_FALSE(view->isCurrentlyModal(false));
    EXPECT_TRUE(silentInLoop);
    EXPECT_FALSE(application->IsCommandManagerSilent());
    std::vector<ZKEditSignal> signals;
    for (const auto& call : CTestEditSymbol::EditCalls()) signals.push_back(call.event.signal);
    // One signal for each input, in order: the press, the drag, the move, the key and Escape. None
    // was lost or joined with another on the way through the loop.
    EXPECT_EQ(signals, (std::vector<ZKEditSignal>{kZKEditSignalBegin, kZKEditSignalMouse,
                                                  kZKEditSignalMouse, kZKEditSignalKey,
                                                  kZKEditSignalEnd}));
    EXPECT_TRUE(view->GetDisplayedInfo().IsEmpty());
    EXPECT_FALSE(score->TreeHandler().CanUndo(nullptr, nullptr));
}

TEST_F(CreateToolsScore, AnUndoOfTheSymbolsCreationPostedIntoTheLoopEndsTheEditorWithoutARevision) {
    auto application = std::make_unique<CApplication>();
    ASSERT_TRUE(column->SetCurrentEditedLayer(symbolLayer));
    ASSERT_TRUE(view->AttachRendTracker(
        new CSRendTrackerSymbolCreator(view, symbolLayer, Model(editModel), {100, 200})));
    Deliver(kJCMouseDrag, {100, 200}, kLeft);
    Deliver(kJCMouseDrag, {160, 150}, kLeft);
    Deliver(kJCMouseUp, {160, 150}, kLeft);
    ZKNode* created = Children(symbolLayer).back();
    ASSERT_TRUE(created->Object()->IsKindOf(CTestEditSymbol::_ClassQCastFlag()));
    // Kept so that the redo at the end can be compared with the tree as it was right after the
    // creation.
    const std::string afterCreation = TreeForm();

    ASSERT_TRUE(view->AttachRendTracker(
        new CSRendTrackerSymbolModalEditor(view, created, symbolLayer)));
    // Reports a change from the very first event, so the editor has an unsaved change in hand when
    // the undo takes its symbol away. That is the case in which a revision would be issued for a
    // symbol no longer in the tree.
    CTestEditSymbol::sEditScript = [](CTestEditSymbol& symbol, ZKEditEvent& e) {
        symbol.SetNaturalBounds({0, 0, 3, 3});
        e.modified = true;
    };
    WKDocument* document = score;
    // No Escape is posted here. The undo itself has to end the loop, or the press below would not
    // return.
    juce::MessageManager::callAsync([document] {
        WKGandlerParam undo(document);
        EXPECT_EQ(WKGandler::sShared.DoCmd_EditUndo(undo), 0);
    });
    Deliver(kJCMouseDown, {120, 180}, kLeft);
    EXPECT_FALSE(view->IsRendTrackerRunning());
    EXPECT_FALSE(view->isCurrentlyModal(false));
    EXPECT_EQ(view->GetRendDrawMode(), 0u);
    EXPECT_TRUE(view->GetDisplayedInfo().IsEmpty());
    // The creation is undone and nothing was revised: redo gives the creation back.
    EXPECT_FALSE(score->TreeHandler().CanUndo(nullptr, nullptr));
    WKGandlerParam redo(score);
    ASSERT_EQ(WKGandler::sShared.DoCmd_EditRedo(redo), 0);
    EXPECT_EQ(TreeForm(), afterCreation);
    // The next gesture works.
    view->RefreshIfNeeded();
    // A new gesture with another model shows that the view was left ready for use, with no tracker
    // or modal state remaining.
    const size_t count = Children(symbolLayer).size();
    ASSERT_TRUE(view->AttachRendTracker(
        new CSRendTrackerSymbolCreator(view, symbolLayer, Model(vectModel), {20, 200})));
    Deliver(kJCMouseDrag, {20, 200}, kLeft);
    Deliver(kJCMouseDrag, {60, 150}, kLeft);
    Deliver(kJCMouseUp, {60, 150}, kLeft);
    EXPECT_EQ(Children(symbolLayer).size(), count + 1);
}

// --- The layer view: the create tool, Edit Symbol and the arrow's double-click -----------------

// The libraries rubric as the create tool asks it for its model.
class ModelPort : public CRubricRefreshPort {
public:
    void NotifyForceRefresh() override {}
    // A default-made model is an empty selection until a test sets one.
    ZKTreeSel GetCurrentShapeModel() const override { return model; }
    ZKTreeSel model;
};

// A rubric window that notes what it is asked to show.
class NotingRubricWindow : public CRubricWindowPort {
public:
    // Answers whether a rubric was ever asked for. Requests to hide are not noted, so a number
    // once recorded stays, and it can appear more than once.
    bool IsRubricVisible(int number) const override {
        return std::find(shown.begin(), shown.end(), number) != shown.end();
    }
    void SetRubricVisible(int number, bool show) override {
        if (show) shown.push_back(number);
    }
    void HoldVisibility() override {}
    void RestoreVisibility() override {}
    std::vector<int> shown;
};

class LayerViewTools : public CreateToolsScore {
protected:
    void SetUp() override {
        CreateToolsScore::SetUp();
        // The rubrics are a shared object that outlives the fixture but gets pointers to its
        // members. TearDown therefore takes both registrations back, in reverse order, before
        // those members are destroyed.
        CRubrics::sShared.SetRubrics(nullptr, nullptr, nullptr, &libraries);
        CRubrics::sShared.AddRubricWindow(&rubricWindow);
    }
    void TearDown() override {
        CRubrics::sShared.RemoveRubricWindow(&rubricWindow);
        CRubrics::sShared.SetRubrics(nullptr, nullptr, nullptr, nullptr);
        CreateToolsScore::TearDown();
    }
    ModelPort libraries;
    NotingRubricWindow rubricWindow;
};

TEST_F(CreateToolsScore, TheCreateToolWarnsWithTheStandardDurationWithoutALayerOrAModel) {
    body->tool = 3;
    struct Case {
        ZKNode* layer;
        int kind;
        const char* warning;
    };
    // Built on the plain fixture, which registers no libraries rubric. A symbol layer needs a drag
    // before it asks for a model, while a marker layer asks on the press as well.
    const Case cases[] = {
        {nullptr, kJCMouseDown, "Select a layer"},
        {nullptr, kJCMouseUp, "Select a layer"},
        {symbolLayer, kJCMouseDrag, "Select a unique symbol in palette"},
        {markerLayer, kJCMouseDown, "Select a unique marker in palette"},
        {markerLayer, kJCMouseDrag, "Select a unique marker in palette"},
    };
    // Without a libraries rubric the model is the null selection.
    ASSERT_TRUE(CRubrics::sShared.GetCurrentShapeModel().IsEmpty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.warning);
        view->ClearDisplayedInfo(false);
        ZKNode* hidden = nullptr;
        if (c.layer != nullptr) {
            column->SetCurrentEditedLayer(c.layer);
            ASSERT_EQ(column->GetCurrentEditedLayer(), c.layer);
        } else if (column->GetCurrentEditedLayer() != nullptr) {
            // To reach the state with no edited layer, the parent of the current one is hidden.
            // The same toggle shows it again at the end of the case, so the following cases find
            // their layers.
            hidden = column->GetCurrentEditedLayer()->Parent();
            column->DoToggleShowLayer(hidden);
            ASSERT_EQ(column->GetCurrentEditedLayer(), nullptr);
        }
        // Taken before the event, so the measured time can only be longer than the real duration.
        // That is why the lower limit is exact and the upper one has a margin of 1.
        const double before = JCGetApplicationTime();
        Deliver(c.kind, {120, 120}, kLeft);
        EXPECT_EQ(view->GetDisplayedInfo(), ZKString(c.warning));
        EXPECT_TRUE(view->IsDisplayedInfoWarning());
        const double shown = view->GetDisplayedInfoExpiry() - before;
        EXPECT_GE(shown, kJCWaitingTimeStandard);
        EXPECT_LT(shown, kJCWaitingTimeStandard + 1.0);
        EXPECT_FALSE(view->IsRendTrackerRunning());
        // Ends the gesture at the view's side, so that the next case does not begin in the middle
        // of this one.
        Deliver(kJCMouseUp, {120, 120}, kLeft);
        if (hidden != nullptr) column->DoToggleShowLayer(hidden);
    }
    // A press alone on a symbol layer starts nothing and says nothing.
    ASSERT_TRUE(column->SetCurrentEditedLayer(symbolLayer));
    view->ClearDisplayedInfo(false);
    Deliver(kJCMouseDown, {120, 120}, kLeft);
    EXPECT_TRUE(view->GetDisplayedInfo().IsEmpty());
    EXPECT_FALSE(view->IsRendTrackerRunning());
}

TEST_F(LayerViewTools, TheCreateToolDrawsTheChosenModelOrWarnsForAnyOtherChoice) {
    body->tool = 3;
    ASSERT_TRUE(column->SetCurrentEditedLayer(symbolLayer));
    // Selected beforehand to show, after the loop, that a drag with the create tool clears the
    // selection even when it ends in a warning.
    symbols[0]->NState().SetSelected(view->GetNSClient(), true, false);
    // Two symbols, or a marker, are no symbol model.
    for (const ZKTreeSel& model :
         {ZKTreeSel(ZKTreeSelWithRawSelNodes(library->Tree(), {vectModel, editModel})),
          Model(plainMarker)}) {
        libraries.model = model;
        view->ClearDisplayedInfo(false);
        Deliver(kJCMouseDrag, {100, 200}, kLeft);
        EXPECT_EQ(view->GetDisplayedInfo(), ZKString("Select a unique symbol in palette"));
        EXPECT_FALSE(view->IsRendTrackerRunning());
        Deliver(kJCMouseUp, {100, 200}, kLeft);
    }
    EXPECT_FALSE(symbols[0]->NState().IsSelected(view->GetNSClient()));
    const size_t count = Children(symbolLayer).size();
    libraries.model = Model(editModel);
    Deliver(kJCMouseDrag, {100, 200}, kLeft);
    EXPECT_TRUE(view->IsRendTrackerRunning());
    Deliver(kJCMouseDrag, {150, 170}, kLeft);
    Deliver(kJCMouseUp, {150, 170}, kLeft);
    ASSERT_EQ(Children(symbolLayer).size(), count + 1);
    // The same rule as with the tracker used directly: left 100 and top 200 + 10 = 210 from the
    // press, right 150 and bottom 170 from the release.
    EXPECT_TRUE(SameRect(ZKObjectShape::GetMapBounds(Children(symbolLayer).back()->Object()),
                         {Map({100, 0}).x, Map({0, 170}).y, Map({150, 0}).x, Map({0, 210}).y}));

    // A marker is placed by a press.
    ASSERT_TRUE(column->SetCurrentEditedLayer(markerLayer));
    libraries.model = Model(frequencyMarker);
    const size_t markers = Children(markerLayer).size();
    Deliver(kJCMouseDown, {77, 66}, kLeft);
    EXPECT_TRUE(view->IsRendTrackerRunning());
    Deliver(kJCMouseUp, {77, 66}, kLeft);
    ASSERT_EQ(Children(markerLayer).size(), markers + 1);
    const ZGRect bounds = ZKObjectShape::GetMapBounds(Children(markerLayer).back()->Object());
    EXPECT_NEAR((bounds.x0 + bounds.x1) / 2.0, Map({77, 66}).x, 1e-9);
    EXPECT_NEAR((bounds.y0 + bounds.y1) / 2.0, Map({77, 66}).y, 1e-9);
}

TEST_F(LayerViewTools, EditSymbolIsOfferedForExactlyOneSelfEditingSymbolWhileEditsAreAllowed) {
    ASSERT_TRUE(column->SetCurrentEditedLayer(symbolLayer));
    ZKNode* editing = AddEditSymbol("-bounds:(100;20;140;60)");
    ASSERT_NE(editing, nullptr);
    const ZKNSClientID client = view->GetNSClient();
    struct Case {
        const char* name;
        std::vector<ZKNode*> selected;
        bool offered;
    };
    const Case cases[] = {
        {"nothing selected", {}, false},
        {"the self-editing symbol", {editing}, true},
        {"another symbol", {symbols[0]}, false},
        {"two symbols", {editing, symbols[0]}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        score->Tree()->NState().DeselectAll(client);
        for (ZKNode* node : c.selected) node->NState().SetSelected(client, true, false);
        // The view has to take up the new selection before it is asked what it offers.
        view->ImmediateRefresh(kCBRendStateLastBuffer, true);
        EXPECT_EQ(view->CanMenuCommand(kWKCmdID_SymbolGraphicEdit), c.offered);
    }
    // Offered: the command attaches the editor, which the next click starts.
    score->Tree()->NState().DeselectAll(client);
    editing->NState().SetSelected(client, true, false);
    view->ImmediateRefresh(kCBRendStateLastBuffer, true);
    ASSERT_TRUE(view->DoMenuCommand(kWKCmdID_SymbolGraphicEdit));
    ASSERT_TRUE(view->IsRendTrackerRunningModal());
    // Attached but not started: choosing the command returns at once, and the modal loop is
    // entered by the next press in the view.
    EXPECT_FALSE(view->GetRendTracker()->IsStarted());
    EXPECT_EQ(view->GetDisplayedInfo(), ZKString("Press <Esc> To Complete"));
    // While it waits, edits are not allowed: no second editor.
    EXPECT_FALSE(view->CanMenuCommand(kWKCmdID_SymbolGraphicEdit));
    CSRendLayer* target = view;
    // Posted ahead of the press, which runs the loop and returns only when this key has ended it.
    juce::MessageManager::callAsync(
        [target] { target->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)); });
    Deliver(kJCMouseDown, {10, 10}, kLeft);
    EXPECT_FALSE(view->IsRendTrackerRunning());
    // Just the begin and the end signal, so the press that started the editor was also its first
    // event.
    ASSERT_EQ(CTestEditSymbol::EditCalls().size(), 2u);
    EXPECT_EQ(CTestEditSymbol::EditCalls()[0].object, editing->Object());
}

TEST_F(LayerViewTools, ADoubleClickOnASelfEditingSymbolShowsTheInspectorAndStartsTheEditor) {
    ASSERT_TRUE(column->SetCurrentEditedLayer(symbolLayer));
    ZKNode* editing = AddEditSymbol("-bounds:(100;20;140;60)");
    ASSERT_NE(editing, nullptr);
    view->ImmediateRefresh(kCBRendStateItems, true);
    body->tool = 0;
    // A pixel inside the symbol.
    const ZGRect visible = view->GetScale().GetCurrentMapBounds();
    const ZGPoint perPixel = view->GetScale().GetMapUnitsPerPixel();
    // The reverse of Map for the symbol's centre, (120, 40): subtract the visible origin, divide
    // by the map units per pixel, and round down to a whole pixel. The assertions after it make
    // sure that the pixel really lies in the view.
    const ZGPoint inside{std::floor((120 - visible.x0) / perPixel.x),
                         std::floor((40 - visible.y0) / perPixel.y)};
    ASSERT_GT(inside.x, 0);
    ASSERT_LT(inside.x, kViewWidth);
    ASSERT_GT(inside.y, 0);
    ASSERT_LT(inside.y, kViewHeight);
    auto application = std::make_unique<CApplication>();
    CSRendLayer* target = view;
    // Posted before the first click but run only once messages are handled, which here is inside
    // the loop that the double-click starts. The release and Escape thus belong to the editing and
    // not to the selecting click.
    juce::MessageManager::callAsync([this, target, inside] {
        Deliver(kJCMouseUp, inside, kLeft);
        target->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    });
    // The first click selects the symbol. The second press and the double-click event then follow
    // in the order in which a display sends them.
    Deliver(kJCMouseDown, inside, kLeft);
    Deliver(kJCMouseUp, inside, kLeft);
    ASSERT_TRUE(editing->NState().IsSelected(view->GetNSClient()));
    Deliver(kJCMouseDown, inside, kLeft);
    Deliver(kJCMouseDoubleClick, inside, kLeft);
    EXPECT_FALSE(view->IsRendTrackerRunning());
    EXPECT_NE(std::find(rubricWindow.shown.begin(), rubricWindow.shown.end(), CRubrics::kInspector),
              rubricWindow.shown.end());
    std::vector<std::pair<ZKEditSignal, ZKMouseState>> calls;
    for (const auto& call : CTestEditSymbol::EditCalls())
        calls.emplace_back(call.event.signal, call.event.mouseState);
    // The double-click itself begins the editing.
    EXPECT_EQ(calls, (std::vector<std::pair<ZKEditSignal, ZKMouseState>>{
                         {kZKEditSignalBegin, kZKMouseStateDoubleClick},
                         {kZKEditSignalMouse, kZKMouseStateReleased},
                         {kZKEditSignalEnd, kZKMouseStateNone}}));
}

// The create tool on the screen: the user's pointer reaches the view through its window's peer.
class LayerViewToolsOnScreen : public LayerViewTools {
protected:
    void SetUp() override {
        LayerViewTools::SetUp();
        // Comes after the base set-up because it rebuilds the body; the tests then choose their
        // layer on the new column.
        ShowOnScreen();
    }
};

// Drawn quickly, the pointer's first reported motion is already 30 pixels from the press: the
// symbol's left edge is still the press, its top 10 pixels above it, as a slow drag gives.
TEST_F(LayerViewToolsOnScreen, AQuicklyDrawnSymbolStartsAtThePress) {
    ASSERT_TRUE(view->isShowing());
    body->tool = 3;
    ASSERT_TRUE(column->SetCurrentEditedLayer(symbolLayer));
    libraries.model = Model(editModel);
    const size_t count = Children(symbolLayer).size();
    const ZGPoint press{100, 200};
    // The button flag on its own tells press from motion: its first appearance is the press, later
    // positions are drags, and the last call, without a flag, is the release at the same place.
    SendToView(press, kLeft);
    SendToView({130, 170}, kLeft);
    SendToView({140, 160}, kLeft);
    SendToView({140, 160}, juce::ModifierKeys());
    ASSERT_EQ(Children(symbolLayer).size(), count + 1);
    // Left 100 and top 210 come from the press at (100, 200), right 140 and bottom 160 from the
    // release. Had the first reported motion been taken for the start, the left edge would be at
    // 130.
    EXPECT_TRUE(SameRect(ZKObjectShape::GetMapBounds(Children(symbolLayer).back()->Object()),
                         {Map(press).x, Map({0, 160}).y, Map({140, 0}).x, Map({0, 210}).y}));
}

// --- Screenshots --------------------------------------------------------------------------------

class CreateToolsOnScreen : public ModalEditorScore {
protected:
    void SetUp() override {
        ModalEditorScore::SetUp();
        ZGGraphicsMgr::Initialize(ZGGraphicsMgr::kApplicationOptions);
        ShowOnScreen();
        // ShowOnScreen made a new column, so the layer chosen by ModalEditorScore::SetUp has to be
        // chosen again.
        ASSERT_TRUE(column->SetCurrentEditedLayer(symbolLayer));
        view->ImmediateRefresh(kCBRendStateItems, true);
    }
    void TearDown() override {
        // The window and the body go while the graphics manager is still up. The base TearDown
        // closes them once more, which then finds nothing to do.
        CloseScreenWindow();
        ZGGraphicsMgr::Terminate();
        ModalEditorScore::TearDown();
    }
};

TEST_F(CreateToolsOnScreen, ScreenshotDuringASymbolDrag) {
    ASSERT_TRUE(view->AttachRendTracker(
        new CSRendTrackerSymbolCreator(view, symbolLayer, Model(editModel), {150, 220})));
    Deliver(kJCMouseDrag, {150, 220}, kLeft);
    Deliver(kJCMouseDrag, {260, 130}, kLeft);
    PumpMessages(100);
    const juce::Image shot = Snapshot(*body);
    const std::string path = SaveScreenshot(shot, "score_symbol_drag");
    EXPECT_TRUE(std::filesystem::exists(path));
    // The model's preview inside the dragged rectangle.
    EXPECT_EQ(PixelAt(shot, kColumnWidth + 2 + 200, kViewHeight - 170),
              juce::Colour(CTestSymbol::kBodyColour.red, CTestSymbol::kBodyColour.green,
                           CTestSymbol::kBodyColour.blue));
    // Finishes the gesture so that no tracker is still running when the window is closed.
    Deliver(kJCMouseUp, {260, 130}, kLeft);
}

TEST_F(CreateToolsOnScreen, ScreenshotDuringModalEditing) {
    std::string path;
    juce::Image shot;
    CSRendLayer* target = view;
    LayerBody* shown = body.get();
    // The picture has to be taken inside the loop, since the press below returns only after the
    // editing has ended. Escape comes last in the same call, after the image is saved. If this
    // code never ran, path would stay empty and the check that the file exists would fail.
    juce::MessageManager::callAsync([&shot, &path, shown, target] {
        target->RefreshIfNeeded();
        shot = Snapshot(*shown);
        path = SaveScreenshot(shot, "score_modal_editing");
        target->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    });
    ASSERT_TRUE(view->AttachRendTracker(new CSRendTrackerSymbolModalEditor(view, edited, symbolLayer)));
    Deliver(kJCMouseDown, {50, 50}, kLeft);
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_FALSE(view->IsRendTrackerRunning());
}

}  // namespace
