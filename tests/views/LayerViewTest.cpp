// The layer view and the layer column of a score box over a Score of test layers: what the view
// draws and how it follows the player, and how the column shows, folds and chooses layers.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "LayeredRenderer.h"
#include "ScriptedResponder.h"
#include "app/CAppResources.h"
#include "app/CMenuBarHelpers.h"
#include "engine/commands/WKCommands.h"
#include "engine/documents/WKTreeHandler.h"
#include "engine/prefs/WKDocPrefs.h"
#include "graphics/drawing/ZGContext.h"
#include "graphics/images/ZGBitmap.h"
#include "graphics/manager/ZGGraphicsMgr.h"
#include "graphics/rulebar/ZGRulebarStyle.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValueArray.h"
#include "kernel/values/ZKValueHelpers.h"
#include "objects/draw/ZKDrawEvent.h"
#include "objects/layers/ZKObjectLayerGroup.h"
#include "objects/layers/ZKObjectLayerMarker.h"
#include "objects/layers/ZKObjectLayerSymbol.h"
#include "objects/layers/ZKObjectMasterLayer.h"
#include "objects/shapes/ZKObjectMarker.h"
#include "sound/player/WKAudioSource.h"
#include "sound/player/WKSoundPlayer.h"
#include "sound/settings/WKSoundSettings.h"
#include "tests/engine/CommandScore.h"
#include "tests/kernel/FileTestSupport.h"
#include "tests/sound/ProviderFixtures.h"
#include "tests/views/TestSpecLayer.h"
#include "tests/views/ViewsTestSupport.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNode.h"
#include "tree/states/ZKTreeNState.h"
#include "views/base/CBRendTracker.h"
#include "views/base/CBWindBox.h"
#include "views/base/CBWindow.h"
#include "views/score/CSRendCtrl.h"
#include "views/score/CSRendLayer.h"
#include "views/score/CSWindow.h"
#include "widgets/controller/JCController.h"
#include "widgets/conversions/JCConversions.h"
#include "widgets/rulebar/JCRulebar.h"

namespace {

// Box widths and heights in pixels. The body is sized to 622 by 300 from them: 220 for the column,
// a gap of 2, and 400 for the view. At zoom 1 one view pixel is one map unit, so the cases below
// read pixels as hundredths of a second and as steps of 50 Hz.
constexpr int kColumnWidth = 220;
constexpr int kViewWidth = 400;
constexpr int kViewHeight = 300;

// A box as the score window makes it: the column at the left, the view beside it, linked.
class LayerBox : public CBWindBox {
public:
    // The column and the view are given each other before either joins the box, because the view
    // takes layer visibility and the edited layer from the column. The box's renderer list gets
    // plain pointers; the unique_ptr members stay the owners.
    LayerBox(WKDocument* document, CBWindow* window) : CBWindBox(document, window) {
        fColumn = std::make_unique<CSRendCtrl>(document, window);
        fView = std::make_unique<CSRendLayer>(document, window);
        fColumn->SetRendLayer(fView.get());
        fView->SetRendCtrl(fColumn.get());
        AddRenderer(fColumn.get());
        AddRenderer(fView.get());
        addAndMakeVisible(*fColumn);
        addAndMakeVisible(*fView);
        // The rulers keep the selections and the frequency scale, as in a score box.
        fTimeRuler.SetRulebarStyle(kZGRulebarStyle_TimeDefault, false);
        fFreqRuler.SetRulebarStyle(kZGRulebarStyle_FreqDefault, false);
        // The rulers are not children of the box, so no layout gives them a size. They get the
        // view's width and height here, which makes one ruler pixel correspond to one view pixel.
        fTimeRuler.nativeViewResized({static_cast<double>(kViewWidth), 18.0});
        fFreqRuler.nativeViewResized({18.0, static_cast<double>(kViewHeight)});
        fView->AttachRulebars(&fTimeRuler, &fFreqRuler);
    }
    // The base class's destructor runs after the members are gone. The renderers are therefore
    // taken off its list here, while they still exist, and in the reverse of the order they were
    // added.
    ~LayerBox() override {
        RemoveRenderer(fView.get());
        RemoveRenderer(fColumn.get());
    }
    // A box 622 pixels wide puts the view at 222 with 400 pixels left for it. Before the body has
    // a size the subtraction gives -222, which the maximum turns into an empty view instead of a
    // negative width.
    void ResizeWindBox(const juce::Rectangle<int>& bounds) override {
        fColumn->setBounds(0, 0, kColumnWidth, bounds.getHeight());
        fView->setBounds(kColumnWidth + 2, 0, std::max(0, bounds.getWidth() - kColumnWidth - 2),
                         bounds.getHeight());
    }
    CSRendCtrl& Column() { return *fColumn; }
    CSRendLayer& View() { return *fView; }
    JCRulebar& TimeRuler() { return fTimeRuler; }
    JCRulebar& FreqRuler() { return fFreqRuler; }

private:
    // The rulers are declared before the renderers on purpose. Members die in reverse order, so
    // the view that was attached to these rulers is destroyed first and never outlives them.
    JCRulebar fTimeRuler;
    JCRulebar fFreqRuler;
    std::unique_ptr<CSRendCtrl> fColumn;
    std::unique_ptr<CSRendLayer> fView;
};

// A window body that answers the layer views as the score window does, and notes what they ask.
class LayerBody : public CBWindow, public CSRendLayerHost {
public:
    // The window may be null: most cases run the body without a desktop window and size and paint
    // the renderers by hand.
    LayerBody(WKDocument* document, juce::TopLevelWindow* window) : CBWindow(document, window) {}
    // Each box this body creates is a LayerBox, which is what makes the unchecked cast in Box
    // correct. Another kind of box here would break that cast silently.
    CBWindBox* CreateWindBoxSelf() override { return new LayerBox(GetDocument(), this); }
    void NotifyWindBoxesHasChanged() override { Layout(); }
    void resized() override { Layout(); }
    unsigned int GetLayerViewTool() const override { return tool; }
    void ShouldSynchronizeBoxesScroll(CSRendLayer*) override { ++synchronised; }
    // The interval is only noted, in seconds, and not handed back to the view. A case can thus
    // check what a ruler drag asked for apart from how a selection is drawn.
    void SetTimeSelection(const ZGInterval& interval) override { times.push_back(interval); }
    void SetFreqSelection(const ZGInterval& interval) override { freqs.push_back(interval); }
    // The index has to be below the box count, since the result is dereferenced at once. The
    // reference dies with the body, so it must be fetched again after the body is rebuilt.
    LayerBox& Box(int index) const { return *static_cast<LayerBox*>(GetWindBox(index)); }

    unsigned int tool = 0;
    int synchronised = 0;
    std::vector<ZGInterval> times;
    std::vector<ZGInterval> freqs;

private:
    // Each box gets the body's whole area, which suits the single box of the fixture; several
    // boxes would lie on top of each other. ResizeWindBox is called directly after setBounds, so
    // the children are placed even when the bounds did not change.
    void Layout() {
        for (int i = 0; i < GetWindBoxCount(); ++i) {
            const juce::Rectangle<int> bounds(0, 0, getWidth(), getHeight());
            GetWindBox(i)->setBounds(bounds);
            GetWindBox(i)->ResizeWindBox(bounds);
        }
    }
};

// The program's pictures, loaded by the first case that needs them, let go after the last one
// (JUCE counts images still alive at its end as leaks).
class PicturesEnvironment : public ::testing::Environment {
public:
    // This is the counterpart of the Initialize call in the fixture's SetUp. Google Test runs it
    // once, after the last case, so the pictures stay loaded between cases instead of being read
    // again for each one.
    void TearDown() override { CAppResources::Terminate(); }
};

// The variable exists so that the registration runs during static initialisation, before the tests
// start. Google Test takes ownership of the environment, so it must not be deleted here.
[[maybe_unused]] ::testing::Environment* const sPictures =
    ::testing::AddGlobalTestEnvironment(new PicturesEnvironment);

// An exact comparison of the four components, alpha included, with no tolerance. A pixel that is
// only slightly tinted by smoothing counts as different.
bool SameColor(ZGColor a, ZGColor b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

// The column's picture as a JUCE image, to save.
juce::Image ImageOf(const ZGBitmap& bitmap) {
    const int w = static_cast<int>(bitmap.GetWidth());
    const int h = static_cast<int>(bitmap.GetHeight());
    juce::Image image(juce::Image::ARGB, w, h, true);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The bitmap counts its rows from the bottom and a JUCE image from the top, so rows
            // are flipped: in a picture 300 pixels high, image row 0 reads bitmap row 299.
            const ZGColor c =
                bitmap.GetPixelColor(static_cast<uint32_t>(x), static_cast<uint32_t>(h - 1 - y));
            image.setPixelAt(x, y, juce::Colour(c.red, c.green, c.blue, c.alpha));
        }
    return image;
}

// A Score of the test sonogram in its background group, two symbol layers of vector symbols and
// a marker layer with two markers, in a body of one layer box.
class LayerViewScore : public CommandScore {
protected:
    void SetUp() override {
        // The flags have to be in place before the base class's SetUp, because the score already
        // exists when that call returns.
        scoreFlags = kWKDocumentFlagMixesAudio;
        CommandScore::SetUp();
        // A function's static is initialised once per process, so the pictures load for the first
        // case and later cases skip the call. The comma expression only gives the variable a value
        // to hold.
        static const bool sResources = (CAppResources::Initialize(), true);
        (void)sResources;
        // Finds the three layer groups by what they hold. The parent of the symbol layer and the
        // parent of the marker layer are recognised, and a group that is neither is taken as the
        // background. Nodes without an object are passed over before their class is asked.
        for (ZKNode* node : score->Tree()->Nodes()) {
            if (node->Object() == nullptr ||
                !node->Object()->IsKindOf(ZKObjectLayerGroup::_ClassQCastFlag()))
                continue;
            if (node == symbolLayer->Parent())
                symbolsGroup = node;
            else if (node == markerLayer->Parent())
                markersGroup = node;
            else
                backGroup = node;
        }
        // A failed assertion in SetUp keeps the case's body from running, so the cases can use
        // these nodes without checking them again. TearDown still runs.
        ASSERT_NE(backGroup, nullptr);
        ASSERT_NE(symbolsGroup, nullptr);
        ASSERT_NE(markersGroup, nullptr);
        // The test sonogram is made through its class ID, which works because the class system
        // environment registers the class before any case starts.
        spec = Add(ZKNewWithArgsText<ZKObject>(ZKClassIDMake("tstSpec"), ""), backGroup);
        ASSERT_NE(spec, nullptr);
        spec->Object()->kallSetName("Sonogram", false);
        // Added as the last child of the symbols group, after the first symbol layer. The column
        // lists the last child on top, so this layer's row stands above the first one's.
        symbolLayer2 = Add(ZKNew<ZKObjectLayerSymbol>(nullptr), symbolsGroup);
        ASSERT_NE(symbolLayer2, nullptr);
        symbolLayer2->Object()->kallSetName("Second Symbols", false);
        // The bounds are x0, y0, x1, y1 in map units. At 100 units a second and 50 Hz a unit, this
        // symbol covers 0.6 to 0.9 seconds and 200 to 1500 Hz.
        ZKObject* sun =
            ZKNewWithArgsText<ZKObject>(ZKClassIDMake("tstVect"), "-bounds:(60;4;90;30)");
        ASSERT_NE(sun, nullptr);
        sun->kallSetName("Sun", false);
        ASSERT_NE(Add(sun, symbolLayer2), nullptr);
        ASSERT_NE(Add(ZKNew<ZKObjectMarker>("-pos:(150;0)"), markerLayer), nullptr);
        ASSERT_NE(Add(ZKNew<ZKObjectMarker>("-pos:(250;0)"), markerLayer), nullptr);
        // With -1 the test sonogram gives no scale of its own and the base class answers linear.
        // The value is static, so it is set before the body's first refresh and put back in
        // TearDown.
        CTestSpecLayer::sLogScale = -1;
        // The body comes last, so that its first refresh already finds the whole tree and the
        // cases start from a settled picture.
        MakeBody();
    }
    void TearDown() override {
        // The listener reaches into the body, so it is cleared before the body goes; a tree change
        // during the base class's TearDown would otherwise call a destroyed body. If SetUp stopped
        // early the body is empty and resetting it does nothing.
        score->listener = nullptr;
        body.reset();
        CTestSpecLayer::sLogScale = -1;
        CommandScore::TearDown();
    }

    // Replaces the body and everything in it. The order matters: the listener goes before the old
    // body, the settings create the box before it is fetched, and the column and view pointers are
    // renewed because the old ones died with the old body. References a case took from the
    // previous box are invalid afterwards.
    void MakeBody(juce::TopLevelWindow* window = nullptr) {
        score->listener = nullptr;
        body.reset();
        body = std::make_unique<LayerBody>(score, window);
        body->ApplyUserSettingsToWindow(BoxSettings({1.0}));
        body->setSize(kColumnWidth + 2 + kViewWidth, kViewHeight);
        // The lambda keeps the fixture and looks up the body at each call, so it follows whichever
        // body is current. It must be null whenever there is no body.
        score->listener = [this](const ZKTreeActionParam& param) { body->ListenToGandler(param); };
        column = &body->Box(0).Column();
        view = &body->Box(0).View();
        // The renderers' native size is given by hand, in pixels, so their scales have a size to
        // work with even when the body is in no window.
        column->nativeViewResized({static_cast<double>(kColumnWidth), kViewHeight});
        view->nativeViewResized({static_cast<double>(kViewWidth), kViewHeight});
        Settle();
    }

    // Both renderers refreshed and painted, then an idle tick of the view, painted again.
    void Settle() {
        // The column is refreshed first because the view copies its layer visibility during the
        // idle tick. That tick may leave the view needing a new refresh, hence the second refresh
        // and paint. Without it a case could start with work still pending and mistake that for
        // its own effect.
        ViewPicture columnPicture(kColumnWidth, kViewHeight);
        ViewPicture viewPicture(kViewWidth, kViewHeight);
        column->RefreshIfNeeded();
        columnPicture.Paint(*column);
        view->RefreshIfNeeded();
        viewPicture.Paint(*view);
        view->idlingCallbackSub();
        view->RefreshIfNeeded();
        viewPicture.Paint(*view);
    }

    // Puts the object under the parent as its last child and returns its node, or null on failure.
    // The checks are EXPECT rather than ASSERT because a fatal assertion cannot be used in a
    // function that returns a value; callers assert on the result instead.
    ZKNode* Add(ZKObject* object, ZKNode* parent) {
        EXPECT_NE(object, nullptr);
        if (object == nullptr) return nullptr;
        EXPECT_EQ(score->TreeHandler().DoEasyAddNewObject(&object, parent->Object(),
                                                          kZKLinkModeLastChild),
                  0);
        EXPECT_EQ(score->History().Reopen(), 0);
        // The object was passed by address, so the call may have changed the pointer. It is tested
        // again before its node is read.
        return object != nullptr ? object->Node() : nullptr;
    }

    // The names follow the order of the column's items, which is from the top row down. Layers in
    // a folded group have no row and so no name here.
    std::vector<std::string> RowNames() const {
        std::vector<std::string> names;
        for (const CBRendItem* item : column->GetItems())
            names.push_back(item->GetObjectName().c_str());
        return names;
    }

    CBRendItem* RowOf(const ZKNode* node) const { return column->GetItems().FindItemByNode(node); }

    // Writes a sparse WAV of the channels and duration and makes it the document's sound.
    bool UseSound(unsigned int channels, double seconds) {
        // The file is named by its channel count alone, so a second call with the same count
        // overwrites the first file, whatever its length. Ten seconds make 441000 frames at 44100
        // a second.
        const std::string path = TestRoot() + "layer-" + std::to_string(channels) + "ch.wav";
        if (!WriteSparseWav16(path, channels, static_cast<uint64_t>(seconds * 44100.0), 44100))
            return false;
        score->Prefs().SetSoundFilePath(ZKFilePath(path.c_str()));
        // The player does not follow the new path until the source is synchronised with the
        // document. The result then comes from the player itself, so true means that it really
        // holds a usable file and not just that a path was stored.
        score->AudioSource()->SynchronizeWithDoc(true);
        return Player().IsValidSoundFile();
    }

    WKSoundPlayer& Player() { return score->AudioSource()->Player(); }

    ZKObjectMasterLayer* Master() const { return score->TreeHandler().GetObjectMasterLayer(); }

    // Owns the box and, through it, the column and the view. The two pointers below are plain
    // shortcuts into it, renewed by MakeBody and dangling once the body is reset.
    std::unique_ptr<LayerBody> body;
    CSRendCtrl* column = nullptr;
    CSRendLayer* view = nullptr;
    ZKNode* backGroup = nullptr;
    ZKNode* symbolsGroup = nullptr;
    ZKNode* markersGroup = nullptr;
    // The test sonogram's layer, the one layer in the background group. Cases use it as the back
    // layer that can have a channel but can never be edited.
    ZKNode* spec = nullptr;
    ZKNode* symbolLayer2 = nullptr;
};

// --- Drawing ----------------------------------------------------------------------------------

TEST_F(LayerViewScore, PaintsWhatTheMasterLayerDrawsWithTheSameEvent) {
    // The exact place the scroll ends at does not matter: the reference below is drawn with the
    // view's own transform and current bounds, so both pictures show the same part of the map.
    view->ImmediateRefreshScrollTo({20.0, 0.0}, false);
    ViewPicture picture(kViewWidth, kViewHeight);
    picture.Paint(*view);

    ZGBitmap reference(static_cast<uint32_t>(kViewWidth), static_cast<uint32_t>(kViewHeight),
                       kZGBitmapOptionZeroFill);
    ZGContext context = reference.GetContextOfBitmap();
    // The view's map-to-pixel transform goes in front of the bitmap context's own one. The layers
    // can then draw in map units, just as they do for the view.
    context.transform = ZGAffineTransformConcat(view->GetMapToCtxTransform(), context.transform);
    ZKDrawEvent event;
    view->FillDrawEvent(&event, view->GetScale().GetCurrentMapBounds(), 0);
    // Back layers before fore layers, as in the view; the other way round the sonogram would cover
    // the symbols and the pictures would differ.
    Master()->DrawBackLayers(context, event);
    Master()->DrawForeLayers(context, event);
    EXPECT_EQ(CountDifferentPixels(picture.Bitmap(), reference), 0);

    // The sonogram is there, under the symbols.
    EXPECT_TRUE(SameColor(picture.Bitmap().GetPixelColor(kViewWidth - 5, kViewHeight - 5),
                          CTestSpecLayer::ChannelColor(0)));
}

// A short scroll moves the buffers and redraws only the uncovered strip, under a clip in view
// pixels: the picture must still be what the master layer draws over the whole view, symbols
// that the strip brings in included.
TEST_F(LayerViewScore, ShortScrollsShowWhatTheMasterLayerDrawsOverTheWholeView) {
    ViewPicture picture(kViewWidth, kViewHeight);
    // Zoomed in, so that the whole map no longer fits and the view can scroll.
    view->DoZoomIn(kJCOrientationHorizontal);
    // The second zoom step is part of the set-up for the room asserted below: the narrower the
    // visible range, the more pixels are left to scroll through.
    view->DoZoomIn(kJCOrientationHorizontal);
    const ZGRect reach = view->GetScale().GetReachableMapBounds();
    view->ImmediateRefreshScrollTo({reach.x0, view->GetScale().GetCurrentMapOrigin().y}, false);
    picture.Paint(*view);
    const ZGRect visible = view->GetScale().GetCurrentMapBounds();
    // Map units per pixel at the current zoom. Multiplying by it turns the pixel distances below
    // into map distances, so the symbols keep their place relative to the scrolls at any zoom.
    const ZGPoint units = view->GetScale().GetMapUnitsPerPixel();
    // The pixels the view can move to the right.
    const double room = std::floor((reach.x1 - visible.x1) / units.x);
    // With less room the two scrolls, 60 and 40 percent of it, would be too short to uncover a
    // meaningful strip. At the limit of 20 they are 12 pixels to the right and 8 back.
    ASSERT_GE(room, 20.0);
    // A symbol just past the right edge and one near the left one, which the scrolls below bring
    // in with the strips they redraw.
    const ZGRect brought[] = {
        {visible.x1 + 2.0 * units.x, visible.y0 + 0.2 * visible.Height(),
         visible.x1 + 0.5 * room * units.x, visible.y0 + 0.6 * visible.Height()},
        {visible.x0 + 2.0 * units.x, visible.y0 + 0.3 * visible.Height(),
         visible.x0 + 0.3 * room * units.x, visible.y0 + 0.7 * visible.Height()}};
    // Take a room of 100 pixels. The first symbol lies 2 to 50 pixels past the right edge and
    // comes in whole with the scroll of 60. The second lies 2 to 30 pixels from the old left edge,
    // leaves with that scroll, and comes back in part with the scroll of 40 to the left, which
    // uncovers pixels 20 to 60.
    for (const ZGRect& r : brought) {
        ZKObject* symbol = ZKNew<ZKObject>(ZKClassIDMake("tstVect"), "-bounds:(%lf;%lf;%lf;%lf)",
                                           r.x0, r.y0, r.x1, r.y1);
        ASSERT_NE(Add(symbol, symbolLayer2), nullptr);
    }
    // The new symbols are refreshed and painted before the scrolls start, so that each step below
    // has nothing to do but scroll.
    Settle();

    // The distances are rounded down to whole pixels because the kept part of the picture is
    // moved, not redrawn. The second step starts from where the first one ended.
    for (const double pixels : {std::floor(0.6 * room), -std::floor(0.4 * room)}) {
        ZGPoint origin = view->GetScale().GetCurrentMapOrigin();
        origin.x += pixels * units.x;
        view->ImmediateRefreshScrollTo(origin, false);
        // Checks that the view took the scrolling path. A full redraw would also match the
        // reference, and the case would pass without having tested the strip.
        ASSERT_EQ(view->GetScrollDelta(), (ZGPoint{pixels, 0.0})) << "a scroll, not a full redraw";
        picture.Paint(*view);

        ZGBitmap reference(static_cast<uint32_t>(kViewWidth), static_cast<uint32_t>(kViewHeight),
                           kZGBitmapOptionZeroFill);
        ZGContext context = reference.GetContextOfBitmap();
        context.transform =
            ZGAffineTransformConcat(view->GetMapToCtxTransform(), context.transform);
        ZKDrawEvent event;
        // The reference event covers the whole visible range, while the view redrew only its
        // strip. A symbol cut wrongly at the strip's edge therefore shows up as differing pixels.
        view->FillDrawEvent(&event, view->GetScale().GetCurrentMapBounds(), 0);
        Master()->DrawBackLayers(context, event);
        Master()->DrawForeLayers(context, event);
        EXPECT_EQ(CountDifferentPixels(picture.Bitmap(), reference), 0) << pixels;
    }
}

// FillDrawEvent adds 0x1002 to the flags it is given, so 0x100 becomes 0x1102. Hiding error
// symbols adds 0x20000, which makes 0x21002 from 0. The event is used twice, and the 0x100 of the
// first call is gone after the second: flags are set afresh, not gathered.
TEST_F(LayerViewScore, TheDrawEventCarriesTheViewAndHidesErrorSymbolsOnRequest) {
    ZKDrawEvent event;
    score->Prefs().Gui_ShowErrorSymbols = true;
    view->FillDrawEvent(&event, {1.0, 2.0, 3.0, 4.0}, 0x100);
    EXPECT_EQ(event.flags, 0x1102u);
    EXPECT_EQ(event.client, view->GetNSClient());
    EXPECT_EQ(event.rect, (ZGRect{1.0, 2.0, 3.0, 4.0}));
    score->Prefs().Gui_ShowErrorSymbols = false;
    view->FillDrawEvent(&event, {1.0, 2.0, 3.0, 4.0}, 0);
    EXPECT_EQ(event.flags, 0x21002u);
}

// Uses a bare document instead of the fixture, so there is no master layer to give a content size
// or rows. The fallback bounds are 100 by 441 map units: one second at 100 units a second, and
// 22050 Hz at 50 Hz a unit.
TEST(LayerViewWithoutMasterLayer, DrawsNothingAndCoversOneSecondBy22050Hertz) {
    bool deleted = false;
    // The document is released by its own Delete at the end. The inner block makes sure that both
    // renderers, which were given the document, are destroyed before that.
    auto* document = new TrackedDocument(&deleted);
    {
        CSRendLayer view(document, nullptr);
        CSRendCtrl column(document, nullptr);
        view.SetRendCtrl(&column);
        column.SetRendLayer(&view);
        view.nativeViewResized({200.0, 100.0});
        column.nativeViewResized({200.0, 100.0});
        // The column goes first, as in the fixture, because the view takes its layer states from
        // it.
        column.RefreshIfNeeded();
        view.RefreshIfNeeded();
        EXPECT_EQ(view.GetScale().GetGlobalMapBounds(), (ZGRect{0.0, 0.0, 100.0, 441.0}));
        EXPECT_TRUE(column.GetItems().empty());
        // With no layers there is nothing to recalculate, so the call answers that nothing
        // changed, even for null node IDs.
        EXPECT_FALSE(view.RecalcLayerVisibilityStateFromRendCtrl(kZKNullNodeID, kZKNullNodeID));
        ViewPicture picture(200, 100);
        picture.Paint(view);
        // Opaque black: the background, nothing over it.
        for (uint32_t x : {0u, 100u, 199u})
            EXPECT_TRUE(SameColor(picture.Bitmap().GetPixelColor(x, 50), ZGColor{0, 0, 0, 255}));
        // The view keeps two off-screen buffers, and both have to exist after a paint even though
        // no layer was drawn into them.
        for (unsigned int b = 0; b < 2; ++b) ASSERT_NE(view.GetOffScreen(b), nullptr);
    }
    document->Delete();
}

// --- Rulers ----------------------------------------------------------------------------------

// The box's rulers under the user's gestures: a plain drag selects (the window keeps the time or
// the frequency selection), command and alt scrub the player on the time ruler while the button
// is held, command alone starts playing there when the preference says so. The view shows 2 to
// 6 seconds (200 to 600 map units at zoom 1) and 0 to 15000 Hz from the bottom.
TEST_F(LayerViewScore, TheRulersGesturesSelectScrubAndStartThePlayer) {
    // The sound must be there first: scrubbing and playing need a valid file, and its ten seconds
    // are the limit that the scrub cases run into.
    ASSERT_TRUE(UseSound(1, 10.0));
    // Without scratching, a scrubbed time is the player's time at once.
    const WKSoundSettings::Player saved = WKSoundSettings::sShared.GetPlayer();
    // The settings are shared by the whole process, so a copy is altered and the saved one is put
    // back at the end; later cases would otherwise run without scratching.
    WKSoundSettings::Player noScratch = saved;
    noScratch.scratchEnabled = false;
    WKSoundSettings::sShared.SetPlayer(noScratch);
    JCRulebar& time = body->Box(0).TimeRuler();
    JCRulebar& freq = body->Box(0).FreqRuler();
    // Shown and sized as in a score box: the view keeps a shown ruler's range.
    time.setSize(kViewWidth, 18);
    freq.setSize(18, kViewHeight);
    time.setVisible(true);
    freq.setVisible(true);
    // The sound's ten seconds reach the view's bounds at its next rebuild.
    view->ImmediateRefresh(kCBRendStateItems, true);
    view->ImmediateRefreshScrollTo({200.0, 0.0}, false);
    double begin = 0.0;
    double end = 0.0;
    // Makes sure the rulers took over the view's range before any pixel is converted. 400 pixels
    // show units 200 to 600, which is 2 to 6 seconds; 300 pixels show units 0 to 300, which is 0
    // to 15000 Hz.
    time.GetMapRange(&begin, &end);
    ASSERT_EQ((std::vector<double>{begin, end}), (std::vector<double>{200.0, 600.0}));
    freq.GetMapRange(&begin, &end);
    ASSERT_EQ((std::vector<double>{begin, end}), (std::vector<double>{0.0, 300.0}));

    // JUCE's command modifier is the command key on macOS and the control key elsewhere, so the
    // case is the same on each platform.
    constexpr int kCmd = juce::ModifierKeys::commandModifier;
    constexpr int kAlt = juce::ModifierKeys::altModifier;
    // One mouse event and the player's state right after it. Checking after each step, and not
    // just at the end, shows that the scrub follows the pointer while the button is down.
    struct Step {
        int kind;  // down, drag, up
        int at;    // pixels along the ruler: from the left, or from the bottom
        bool scrubbing;
        double seconds;  // the player's time after the step
    };
    // One whole gesture on one of the two rulers. The playing flag and the two interval lists are
    // compared once, after the last step; an empty list means that the window must not have been
    // asked for a selection.
    struct Case {
        const char* what;
        bool onTime;
        int keys;
        bool startOnClick;
        std::vector<Step> steps;
        bool playing;
        std::vector<ZGInterval> times;
        std::vector<ZGInterval> freqs;
    };
    // On the time ruler a pixel is 0.01 seconds and the left end is 2 seconds, so 100 gives 3.0
    // and 40 gives 2.4. Pixel 900 would be 11 seconds and is held at 10; -300 would be -1 and is
    // held at 0. On the frequency ruler a pixel is 50 Hz, so 100 to 150 selects 5000 to 7500 Hz.
    // Gestures that must not move the player leave it at 1.0.
    const Case cases[] = {
        {"scrub while held",
         true,
         kCmd | kAlt,
         false,
         {{kJCMouseDown, 100, true, 3.0},
          {kJCMouseDrag, 150, true, 3.5},
          {kJCMouseDrag, 40, true, 2.4},
          {kJCMouseUp, 40, false, 2.4}},
         false,
         {},
         {}},
        // The ruler runs on past the sound's ten seconds, and the pointer past the ruler's ends.
        {"a scrub stays within the sound",
         true,
         kCmd | kAlt,
         false,
         {{kJCMouseDown, 100, true, 3.0},
          {kJCMouseDrag, 900, true, 10.0},
          {kJCMouseDrag, 1500, true, 10.0},
          {kJCMouseDrag, -300, true, 0.0},
          {kJCMouseDrag, 150, true, 3.5},
          {kJCMouseDrag, 2000, true, 10.0},
          {kJCMouseUp, 2000, false, 10.0}},
         false,
         {},
         {}},
        {"no scrub on the frequency ruler",
         false,
         kCmd | kAlt,
         false,
         {{kJCMouseDown, 100, false, 1.0},
          {kJCMouseDrag, 150, false, 1.0},
          {kJCMouseUp, 150, false, 1.0}},
         false,
         {},
         {}},
        {"a command click starts playing there",
         true,
         kCmd,
         true,
         {{kJCMouseDown, 250, false, 4.5}, {kJCMouseUp, 250, false, 4.5}},
         true,
         {},
         {}},
        {"not unless the preference says so",
         true,
         kCmd,
         false,
         {{kJCMouseDown, 250, false, 1.0}, {kJCMouseUp, 250, false, 1.0}},
         false,
         {},
         {}},
        {"nor on the frequency ruler",
         false,
         kCmd,
         true,
         {{kJCMouseDown, 250, false, 1.0}, {kJCMouseUp, 250, false, 1.0}},
         false,
         {},
         {}},
        {"a drag on the time ruler selects seconds",
         true,
         0,
         false,
         {{kJCMouseDown, 100, false, 1.0},
          {kJCMouseDrag, 150, false, 1.0},
          {kJCMouseUp, 150, false, 1.0}},
         false,
         {{3.0, 3.5}},
         {}},
        {"a drag on the frequency ruler selects hertz",
         false,
         0,
         false,
         {{kJCMouseDown, 100, false, 1.0},
          {kJCMouseDrag, 150, false, 1.0},
          {kJCMouseUp, 150, false, 1.0}},
         false,
         {},
         {{5000.0, 7500.0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with the player stopped at one second and with empty lists. One second
        // lies left of the visible range, so no click inside the ruler could set that time by
        // chance.
        Player().SetUserPlay(false);
        Player().SetUserTime(1.0);
        body->times.clear();
        body->freqs.clear();
        score->Prefs().Player_StartOnClick = c.startOnClick;
        JCRulebar& bar = c.onTime ? time : freq;
        // The left button is part of the modifiers for each event of the gesture, the release
        // included.
        const juce::ModifierKeys mods(c.keys | juce::ModifierKeys::leftButtonModifier);
        for (const Step& s : c.steps) {
            // The other coordinate is 9, the middle of an 18 pixel ruler. Positions on the
            // frequency ruler count from the bottom but component pixels count from the top, so
            // 100 becomes 300 - 100 = 200.
            const juce::Point<int> at =
                c.onTime ? juce::Point<int>(s.at, 9) : juce::Point<int>(9, kViewHeight - s.at);
            DeliverMouse(bar, s.kind, at, mods);
            EXPECT_EQ(Player().IsUserScrub(), s.scrubbing) << s.kind << " " << s.at;
            EXPECT_NEAR(Player().GetUserTime(), s.seconds, 1e-9) << s.kind << " " << s.at;
        }
        EXPECT_EQ(Player().IsUserPlay(), c.playing);
        // Pairs what the body heard with what the case expects, for seconds and for hertz, so that
        // a selection sent to the wrong one of the two is noticed as well.
        for (const auto& [heard, expected] :
             {std::pair{&body->times, &c.times}, std::pair{&body->freqs, &c.freqs}}) {
            // The sizes have to match before the loop below indexes both lists with the same
            // counter.
            ASSERT_EQ(heard->size(), expected->size());
            for (size_t i = 0; i < expected->size(); ++i) {
                EXPECT_NEAR((*heard)[i].begin, (*expected)[i].begin, 1e-9);
                EXPECT_NEAR((*heard)[i].end, (*expected)[i].end, 1e-9);
            }
        }
    }
    // The player and the sound settings are put back, so that nothing of this case keeps playing
    // or scrubbing afterwards.
    Player().SetUserPlay(false);
    Player().SetUserScrubMode(false);
    WKSoundSettings::sShared.SetPlayer(saved);
}

// --- Overlays ---------------------------------------------------------------------------------

TEST_F(LayerViewScore, ThePlayCursorIsATwoPixelColumnAwayFromTheEdges) {
    ASSERT_TRUE(UseSound(1, 10.0));
    score->Prefs().Player_CursorColor = ZGColor{0, 255, 0, 255};
    // A pure green, so the scan below can find the cursor by exact comparison.
    const ZGColor cursor{0, 255, 0, 255};
    // The cursor's column is 100 times the time, rounded to the nearest pixel. At 0.02 seconds
    // that is 2, too near the left edge, and 0.03 gives 3, which is drawn; at the right 395 is
    // drawn and 396 is not.
    struct Case {
        double time;
        bool drawn;
    };
    // x = 100 × t at zoom 1 from x0 = 0; the view is 400 wide.
    for (const Case& c : {Case{1.0, true}, Case{0.02, false}, Case{0.03, true}, Case{3.96, false},
                          Case{3.95, true}}) {
        SCOPED_TRACE(c.time);
        // Setting the time the player already has may answer false, so a case also counts as set
        // when the player stands at that time.
        ASSERT_TRUE(Player().SetUserTime(c.time) || Player().GetUserTime() == c.time);
        ViewPicture picture(kViewWidth, kViewHeight);
        // Painted without a refresh in between: the cursor lies over the finished layers and needs
        // none of them redrawn.
        picture.Paint(*view);
        const int x = static_cast<int>(std::floor(c.time * 100.0 + 0.5));
        int found = 0;
        // Counts the cursor's pixels along the middle row. The loop variable is a pixel column and
        // hides the fixture's member of the same name.
        for (int column = 0; column < kViewWidth; ++column)
            if (SameColor(picture.Bitmap().GetPixelColor(column, kViewHeight / 2), cursor)) ++found;
        EXPECT_EQ(found, c.drawn ? 2 : 0);
        if (!c.drawn) continue;
        EXPECT_TRUE(SameColor(picture.Bitmap().GetPixelColor(x, kViewHeight / 2), cursor));
        // The cursor covers the rounded column and the one to its left, so for 1.0 seconds these
        // are columns 99 and 100.
        EXPECT_TRUE(SameColor(picture.Bitmap().GetPixelColor(x - 1, kViewHeight / 2), cursor));
        // From py0 + 2 to py1 − 4.
        EXPECT_TRUE(SameColor(picture.Bitmap().GetPixelColor(x, 2), cursor));
        EXPECT_FALSE(SameColor(picture.Bitmap().GetPixelColor(x, 1), cursor));
        // In a view 300 pixels high the last cursor row is 295, and 296 is already free; at the
        // other end it starts at row 2.
        EXPECT_TRUE(SameColor(picture.Bitmap().GetPixelColor(x, kViewHeight - 5), cursor));
        EXPECT_FALSE(SameColor(picture.Bitmap().GetPixelColor(x, kViewHeight - 4), cursor));
    }
}

TEST_F(LayerViewScore, SelectionsShowAsBandsOnlyWhenAsked) {
    // The picture taken before a selection exists is the base for each comparison below, so the
    // switch is on already and the band is the only thing that can differ.
    score->Prefs().Gui_DrawSelections = true;
    ViewPicture before(kViewWidth, kViewHeight);
    before.Paint(*view);
    // From 1 to 2 seconds is 100 to 200 pixels here. Pixel 150 is therefore inside the band, and
    // 50 and 250 lie on either side of it.
    view->SetTimeSelection({1.0, 2.0});
    ViewPicture time(kViewWidth, kViewHeight);
    time.Paint(*view);
    // Whiter inside the band, the same outside, over the whole height.
    for (int y : {0, kViewHeight / 2, kViewHeight - 1}) {
        SCOPED_TRACE(y);
        EXPECT_GT(time.Bitmap().GetPixelColor(150, y).red,
                  before.Bitmap().GetPixelColor(150, y).red);
        EXPECT_TRUE(
            SameColor(time.Bitmap().GetPixelColor(50, y), before.Bitmap().GetPixelColor(50, y)));
        EXPECT_TRUE(
            SameColor(time.Bitmap().GetPixelColor(250, y), before.Bitmap().GetPixelColor(250, y)));
    }
    // Counts the changed pixels along one row to get the band's width: 100, with room for one
    // partly covered pixel at each edge.
    int changed = 0;
    for (int x = 0; x < kViewWidth; ++x)
        if (!SameColor(time.Bitmap().GetPixelColor(x, kViewHeight - 10),
                       before.Bitmap().GetPixelColor(x, kViewHeight - 10)))
            ++changed;
    EXPECT_GE(changed, 100);
    EXPECT_LE(changed, 102);

    // A frequency band across: 1000 to 2000 Hz is 20 to 40 map units, pixels at zoom 1.
    view->SetTimeSelection({0.0, 0.0});
    view->SetFreqSelection({1000.0, 2000.0});
    ViewPicture freq(kViewWidth, kViewHeight);
    freq.Paint(*view);
    const ZGAffineTransform t = view->GetMapToCtxTransform();
    // Map height 30 is 1500 Hz, inside the band, and 60 is 3000 Hz, outside it. Both go through
    // the view's own transform, so the check does not depend on which way the picture's rows run.
    const int yMid = static_cast<int>(ZGAffineTransformApply(t, {0.0, 30.0}).y);
    const int yOut = static_cast<int>(ZGAffineTransformApply(t, {0.0, 60.0}).y);
    for (int x : {0, kViewWidth / 2, kViewWidth - 1}) {
        EXPECT_FALSE(SameColor(freq.Bitmap().GetPixelColor(x, yMid),
                               before.Bitmap().GetPixelColor(x, yMid)));
        EXPECT_TRUE(SameColor(freq.Bitmap().GetPixelColor(x, yOut),
                              before.Bitmap().GetPixelColor(x, yOut)));
    }

    // The frequency selection from above is still set and the time selection is set again, yet the
    // picture must equal the first one: the preference alone decides whether bands are drawn.
    score->Prefs().Gui_DrawSelections = false;
    view->SetTimeSelection({1.0, 2.0});
    ViewPicture off(kViewWidth, kViewHeight);
    off.Paint(*view);
    EXPECT_EQ(CountDifferentPixels(off.Bitmap(), before.Bitmap()), 0);
}

TEST_F(LayerViewScore, TheFirstVisibleSonogramDecidesTheFrequencyRuler) {
    // The default style must not be logarithmic itself, or the linear results below could not be
    // told from the logarithmic ones.
    ASSERT_NE(kZGRulebarStyle_FreqDefault.GetFormat(), kZGRulebarFormatLogarithmic);
    // While the sonogram is shown, its answer wins and the preference is ignored: 1 is
    // logarithmic, 0 is linear, and -1 falls back to linear. Once it is hidden no sonogram answers
    // and the preference decides, which the last two cases show with the two disagreeing.
    struct Case {
        int answer;
        bool preference;
        bool sonogramShown;
        bool logarithmic;
    };
    for (const Case& c : {Case{1, false, true, true}, Case{0, true, true, false},
                          // Every sonogram answers: the base class says linear.
                          Case{-1, true, true, false}, Case{-1, false, true, false},
                          Case{1, false, false, false}, Case{0, true, false, true}}) {
        SCOPED_TRACE(testing::Message() << c.answer << c.preference << c.sonogramShown);
        CTestSpecLayer::sLogScale = c.answer;
        score->Prefs().Gui_LogScaleDefault = c.preference;
        spec->NState().SetUservis(column->GetNSClient(), c.sonogramShown);
        // The state was set directly on the node for the column's client, so the column has to
        // work out its visibility again first. The view then copies from the column; in the other
        // order it would copy the old state.
        column->RecalcLayerVisibilityState();
        view->ShouldRecalcLayerVisibilityState(true);
        EXPECT_EQ(view->GetScale().GetRulebarYStyle().GetFormat() == kZGRulebarFormatLogarithmic,
                  c.logarithmic);
    }
}

TEST_F(LayerViewScore, ATextShowsOverTheViewUntilItExpiresAndAWarningLooksApart) {
    ViewPicture plain(kViewWidth, kViewHeight);
    plain.Paint(*view);
    // Read before the text is set, so the expiry can only be slightly later than this time plus
    // two seconds. The tolerance of one second allows for a slow machine.
    const double now = JCGetApplicationTime();
    // The first flag chooses how long the text stays: false gives about two seconds, and true,
    // used further down, well over a thousand.
    view->SetDisplayedInfo("400 x 300 Pixels", false, true);
    EXPECT_EQ(view->GetDisplayedInfo(), ZKString("400 x 300 Pixels"));
    EXPECT_NEAR(view->GetDisplayedInfoExpiry(), now + 2.0, 1.0);
    ViewPicture info(kViewWidth, kViewHeight);
    info.Paint(*view);
    EXPECT_GT(CountDifferentPixels(info.Bitmap(), plain.Bitmap()), 100);
    // Not expired yet: an idle tick keeps it.
    view->DoDisplayedInfoIdle();
    EXPECT_FALSE(view->GetDisplayedInfo().IsEmpty());
    // The same text again only moves its expiry; a long display lasts.
    view->SetDisplayedInfo("400 x 300 Pixels", true, false);
    EXPECT_GT(view->GetDisplayedInfoExpiry(), now + 1000.0);
    // Repeating the same text must not ask for a redraw, so the view still has nothing to refresh.
    EXPECT_EQ(view->GetRefreshState(), kCBRendStateNone);

    // The words are the same as in the information text, so the difference between the two
    // pictures comes from the warning's look alone.
    view->SetDisplayedWarning("400 x 300 Pixels", false, true);
    EXPECT_TRUE(view->IsDisplayedInfoWarning());
    ViewPicture warning(kViewWidth, kViewHeight);
    warning.Paint(*view);
    EXPECT_GT(CountDifferentPixels(warning.Bitmap(), info.Bitmap()), 100);

    view->ClearDisplayedInfo(true);
    EXPECT_TRUE(view->GetDisplayedInfo().IsEmpty());
    // An expiry of 0 goes with having no text. The picture after it must match the plain one
    // exactly, with no trace of either text.
    EXPECT_EQ(view->GetDisplayedInfoExpiry(), 0.0);
    ViewPicture cleared(kViewWidth, kViewHeight);
    cleared.Paint(*view);
    EXPECT_EQ(CountDifferentPixels(cleared.Bitmap(), plain.Bitmap()), 0);
}

// --- Following the player ---------------------------------------------------------------------

TEST(LayerViewFollowing, GivesTheNewOriginForEveryCase) {
    // The origin is computed by a static function from plain values, so the rules can be checked
    // without a view or a sound. Centring gives time - 200, held between 0 and 1600: 700 gives
    // 500, 100 gives 0 and 1900 gives 1600. Paging forward puts the time at the left edge, and
    // paging backward puts it at the right edge, so 900 gives 500.
    struct Case {
        const char* what;
        double time;  // map units
        double speed;
        bool active;
        bool scrubbing;
        bool continuous;
        // An empty interval means that there is no selection. A selection that fits in the visible
        // range keeps an active player's view still. When a page flip starts inside one, its end
        // stays in sight: with an end at 600 the origin is 200 instead of 397.
        ZGInterval selection;
        double x0;
        double expected;
    };
    // The view shows 400 map units (zoom 1) of a content 0 to 2000, pixels 0 to 400.
    const Case cases[] = {
        {"selection inside the view: stays", 500, 1, true, false, true, {300, 600}, 200, 200},
        {"selection inside but player idle: follows",
         500,
         1,
         false,
         false,
         true,
         {300, 600},
         200,
         300},
        {"selection beyond the view: follows", 700, 1, true, false, true, {300, 900}, 200, 500},
        {"continuous: centred", 700, 1, true, false, true, {}, 0, 500},
        {"continuous near the start: left edge", 100, 1, true, false, true, {}, 0, 0},
        {"continuous near the end: right edge", 1900, 1, true, false, true, {}, 0, 1600},
        {"continuous but scrubbing: pages", 300, 1, true, true, true, {}, 0, 0},
        {"page: inside stays", 390, 1, true, false, false, {}, 0, 0},
        {"page: last 4 pixels flip", 397, 1, true, false, false, {}, 0, 397},
        {"page: flip held by the selection's end", 397, 1, true, false, false, {100, 600}, 0, 200},
        {"page: left of the view", 50, 1, true, false, false, {}, 100, 50},
        {"backward: inside stays", 300, -1, true, false, false, {}, 0, 0},
        {"backward: near the left edge", 403, -1, true, false, false, {}, 400, 3},
        {"backward: right of the view", 900, -1, true, false, false, {}, 400, 500},
        {"speed 0: stays", 900, 0, true, false, false, {}, 400, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSRendLayer::FollowInput in;
        in.time = c.time;
        in.speed = c.speed;
        in.active = c.active;
        in.scrubbing = c.scrubbing;
        in.continuousScroll = c.continuous;
        in.selection = c.selection;
        // 400 map units across 400 pixels, which makes the last 4 pixels the last 4 units; that is
        // why 390 stays and 397 flips. The heights play no part in the expected values, which are
        // horizontal origins.
        in.visible = {c.x0, 0.0, c.x0 + 400.0, 300.0};
        in.global = {0.0, 0.0, 2000.0, 441.0};
        in.ctx = {0.0, 0.0, 400.0, 300.0};
        in.zoomX = 1.0;
        EXPECT_DOUBLE_EQ(CSRendLayer::ComputeFollowingOrigin(in), c.expected);
    }
}

TEST_F(LayerViewScore, FollowingScrollsTheViewButNotWhileATrackerRuns) {
    // Thirty seconds give 3000 map units, enough for a view of 400 to be centred at 10 and 15
    // seconds without meeting either end of the content.
    ASSERT_TRUE(UseSound(1, 30.0));
    ASSERT_NE(Add(ZKNew<ZKObjectMarker>("-pos:(3000;0)"), markerLayer), nullptr);
    // The sound and the marker were added after the view was built, so its bounds are rebuilt
    // here. The assertion below makes sure there is room to scroll; otherwise the origins would be
    // clamped.
    view->ImmediateRefresh(kCBRendStateItems, true);
    ASSERT_GE(view->GetScale().GetGlobalMapBounds().x1, 2000.0);
    score->Prefs().Player_ContinuousScroll = true;
    Player().SetUserPlay(true);
    view->UpdatePlayingCursor(10.0);
    // Ten seconds are 1000 map units, and half the view's width is 200, so the centred origin is
    // 800.
    EXPECT_DOUBLE_EQ(view->GetScale().GetCurrentMapOrigin().x, 800.0);

    // No tool starts during playback: the gesture began before.
    Player().SetUserPlay(false);
    // The tracker is handed over to the view, which gets rid of it in DeleteRendTracker below; the
    // case must not delete it.
    ASSERT_TRUE(view->AttachRendTracker(new CBRendTrackerSelector(view, 0, symbols[0])));
    Player().SetUserPlay(true);
    view->UpdatePlayingCursor(15.0);
    // The cursor has moved on to 15 seconds but the origin stays, because scrolling under a
    // running gesture would move the map away from the pointer.
    EXPECT_DOUBLE_EQ(view->GetScale().GetCurrentMapOrigin().x, 800.0);
    view->DeleteRendTracker();
    // The same call with the same time now scrolls, to 1500 - 200 = 1300, which shows that the
    // tracker was what held the view.
    view->UpdatePlayingCursor(15.0);
    EXPECT_DOUBLE_EQ(view->GetScale().GetCurrentMapOrigin().x, 1300.0);
    Player().SetUserPlay(false);
}

// --- The column -------------------------------------------------------------------------------

TEST_F(LayerViewScore, RowsListTheLastChildOnTopAndStackDownward) {
    // Seven rows are three groups and four layers. The assertion on the count comes first because
    // the checks below index the items directly.
    const std::vector<std::string> names = RowNames();
    ASSERT_EQ(names.size(), 7u);
    // Markers group first, then symbols, then background, each with its layers below it.
    EXPECT_EQ(column->GetItems()[0]->GetNode(), markersGroup);
    EXPECT_EQ(column->GetItems()[1]->GetNode(), markerLayer);
    EXPECT_EQ(column->GetItems()[2]->GetNode(), symbolsGroup);
    EXPECT_EQ(column->GetItems()[3]->GetNode(), symbolLayer2);
    EXPECT_EQ(column->GetItems()[4]->GetNode(), symbolLayer);
    EXPECT_EQ(column->GetItems()[5]->GetNode(), backGroup);
    EXPECT_EQ(column->GetItems()[6]->GetNode(), spec);
    for (size_t i = 0; i < column->GetItems().size(); ++i) {
        const ZGRect& r = column->GetItems()[i]->GetBounds();
        // Map y is 0 at the column's top and negative below it. Row 0 reaches from -1 to -29 and
        // row 6 from -169 to -197.
        EXPECT_DOUBLE_EQ(r.y1, -1.0 - 28.0 * static_cast<double>(i)) << i;
        EXPECT_DOUBLE_EQ(r.Height(), 28.0) << i;
    }
    // Depth shifts the text box by 15 pixels.
    const auto* group = dynamic_cast<CSRendItemGroup*>(column->GetItems()[0]);
    const auto* layer = dynamic_cast<CSRendItemLayer*>(column->GetItems()[1]);
    ASSERT_NE(group, nullptr);
    ASSERT_NE(layer, nullptr);
    // The marker layer is one level below its group, so the difference between the two text boxes
    // is a single step of the indentation.
    EXPECT_DOUBLE_EQ(layer->GetTextBox().x0 - group->GetTextBox().x0, 15.0);
    EXPECT_TRUE(layer->IsMarkerLayer());
}

TEST_F(LayerViewScore, FoldedGroupsLeaveThreeRowsAndFreeSpaceBelow) {
    // The height is 1 pixel above the rows, 28 for each row, and 56 free below them: 253 for seven
    // rows and 141 once the groups are folded.
    EXPECT_EQ(column->GetScale().GetGlobalMapBounds(),
              (ZGRect{0.0, -(1.0 + 7 * 28.0 + 56.0), kColumnWidth, 0.0}));
    for (ZKNode* group : {markersGroup, symbolsGroup, backGroup})
        column->DoToggleOpenLayerGroup(group);
    // Toggling changes the nodes' states; the list of rows follows at the next refresh, so the
    // count is read after it.
    column->RefreshIfNeeded();
    ASSERT_EQ(column->GetItems().size(), 3u);
    EXPECT_EQ(column->GetScale().GetGlobalMapBounds(),
              (ZGRect{0.0, -(1.0 + 3 * 28.0 + 56.0), kColumnWidth, 0.0}));
    // Folding is a view setting: the weakest modification.
    EXPECT_EQ(score->ModifiedLevel(), 1u);
}

TEST_F(LayerViewScore, HidingAGroupSilencesItsLayersAndTheViewDropsThemAtItsNextIdleTick) {
    // Layer states are kept per client, and the column and the view are two clients. Uservis is a
    // layer's own toggle; Realvis is what results from it together with the groups above.
    const ZKNSClientID mine = column->GetNSClient();
    ASSERT_TRUE(symbolLayer->NState().IsRealvis(view->GetNSClient()));
    column->DoToggleShowLayer(symbolsGroup);
    // The layer's own toggle stays on and only the result goes off. That is what lets the layers
    // come back as they were when the group is shown again.
    EXPECT_TRUE(symbolLayer->NState().IsUservis(mine));
    EXPECT_FALSE(symbolLayer->NState().IsRealvis(mine));
    column->RefreshIfNeeded();
    // The view copies the column's result during this tick, so the column has to be refreshed
    // before it. Until then the view still holds the old states.
    view->idlingCallbackSub();
    EXPECT_FALSE(symbolLayer->NState().IsRealvis(view->GetNSClient()));
    EXPECT_FALSE(symbolLayer2->NState().IsRealvis(view->GetNSClient()));
    // The marker layer is in another group and has to stay visible, so the view did not simply
    // drop its layers.
    EXPECT_TRUE(markerLayer->NState().IsRealvis(view->GetNSClient()));
    // Shown again, its layers come back without touching their own toggles.
    column->DoToggleShowLayer(symbolsGroup);
    column->RefreshIfNeeded();
    view->idlingCallbackSub();
    EXPECT_TRUE(symbolLayer->NState().IsRealvis(view->GetNSClient()));
}

TEST_F(LayerViewScore, TheEditedLayerIsAReallyVisibleForeLayerAndStopsWhenHidden) {
    // The sonogram is a back layer and is refused, which leaves the column without an edited
    // layer. The return value tells whether the edited layer changed, not whether the layer is
    // suitable.
    EXPECT_FALSE(column->SetCurrentEditedLayer(spec));
    EXPECT_EQ(column->GetCurrentEditedLayer(), nullptr);
    EXPECT_TRUE(column->SetCurrentEditedLayer(symbolLayer));
    EXPECT_EQ(column->GetCurrentEditedLayerID(), symbolLayer->ID());
    // The same again changes nothing; an unsuitable one keeps the current one.
    EXPECT_FALSE(column->SetCurrentEditedLayer(symbolLayer));
    EXPECT_FALSE(column->SetCurrentEditedLayer(backGroup));
    EXPECT_EQ(column->GetCurrentEditedLayer(), symbolLayer);
    // The marker layer is chosen so that its group can be hidden next. The layer's own toggle
    // stays on, so this checks that editing depends on the real visibility.
    EXPECT_TRUE(column->SetCurrentEditedLayer(markerLayer));
    // Hidden: no longer edited.
    column->DoToggleShowLayer(markersGroup);
    EXPECT_EQ(column->GetCurrentEditedLayer(), nullptr);
    EXPECT_EQ(column->GetCurrentEditedLayerID(), kZKNullNodeID);
}

TEST_F(LayerViewScore, ChangingTheEditedLayerDeselectsThePreviousOnesShapesInTheView) {
    // Shapes are selected for the view's client and rows for the column's. The two must not be
    // mixed up here: the case is about the shapes.
    const ZKNSClientID viewClient = view->GetNSClient();
    ASSERT_TRUE(column->SetCurrentEditedLayer(symbolLayer));
    // Lets the view take note of the first edited layer before a shape in it is selected.
    view->idlingCallbackSub();
    symbols[0]->NState().SetSelected(viewClient, true, false);
    ASSERT_TRUE(symbols[0]->NState().IsSelected(viewClient));
    // No idle tick follows before the check, so the deselection has to happen within this call.
    ASSERT_TRUE(column->SetCurrentEditedLayer(symbolLayer2));
    EXPECT_FALSE(symbols[0]->NState().IsSelected(viewClient));
}

TEST_F(LayerViewScore, ChannelMenuIdsAreClampedThenCheckedAgainstTheSound) {
    // Two channels allow the values 0 to 2, where 0 is the mix and the others are single channels.
    // A choice of 3 or more has to be refused.
    ASSERT_TRUE(UseSound(2, 3.0));
    column->ImmediateRefresh(kCBRendStateItems, true);
    // The cases run in order on the same layer, so each one starts from the channel that the one
    // before it left.
    struct Case {
        int id;
        unsigned int channel;
        bool changes;
    };
    // ID 12321 is channel 0 and each following ID is one more, so 12323 is 2 and 12329 is 8. IDs
    // outside that range are clamped to 0 or 8 instead of giving a wild number.
    EXPECT_EQ(CSRendCtrl::ChanumFromMenuID(12000), 0u);
    EXPECT_EQ(CSRendCtrl::ChanumFromMenuID(12321), 0u);
    EXPECT_EQ(CSRendCtrl::ChanumFromMenuID(12323), 2u);
    EXPECT_EQ(CSRendCtrl::ChanumFromMenuID(12329), 8u);
    EXPECT_EQ(CSRendCtrl::ChanumFromMenuID(13000), 8u);
    const ZKNSClientID mine = column->GetNSClient();
    // 12320 is clamped to 0, a valid channel, and changes the layer. 12324 is channel 3 and 12400
    // is clamped to 8; a stereo sound has neither, so the layer keeps 2. Choosing 12322 a second
    // time changes nothing.
    for (const Case& c : {Case{12322, 1, true}, Case{12322, 1, false}, Case{12320, 0, true},
                          Case{12323, 2, true}, Case{12324, 2, false}, Case{12400, 2, false}}) {
        SCOPED_TRACE(c.id);
        // The modification level is cleared before each choice, so that the check below sees the
        // effect of this choice alone: 2 for a change, 0 when nothing changed.
        score->SetModified(0);
        EXPECT_EQ(column->ApplyChanumMenuChoice(spec, c.id), c.changes);
        EXPECT_EQ(spec->NState().GetChanum(mine), c.channel);
        EXPECT_EQ(score->ModifiedLevel(), c.changes ? 2u : 0u);
    }
    // The sonogram draws the channel the view copied.
    Settle();
    view->idlingCallbackSub();
    ViewPicture picture(kViewWidth, kViewHeight);
    picture.Paint(*view);
    EXPECT_TRUE(SameColor(picture.Bitmap().GetPixelColor(kViewWidth - 5, kViewHeight - 5),
                          CTestSpecLayer::ChannelColor(2)));
    // All back layers at once: a view setting.
    score->SetModified(0);
    // The call for the whole background counts as a weaker change than a choice for one layer,
    // level 1 instead of 2. Channel 3 is refused here as well, and the layer stays at 1.
    column->DoSetBackLayersChanum(1);
    EXPECT_EQ(spec->NState().GetChanum(mine), 1u);
    EXPECT_EQ(score->ModifiedLevel(), 1u);
    column->DoSetBackLayersChanum(3);
    EXPECT_EQ(spec->NState().GetChanum(mine), 1u);
}

TEST_F(LayerViewScore, DropTargetsAreRowEdgesRowsOrTheMasterLayer) {
    // No nodes are being dragged, so the result depends on the point alone and not on whether the
    // drop would be allowed for a certain selection.
    const ZKTreeSel none;
    ZKNode* node = nullptr;
    ZKLinkMode mode = 0;
    const ZGRect row = RowOf(markerLayer)->GetBounds();
    // Mode 4 puts the drop above the row, 3 below it, 2 into it, and 1 at the bottom of the list.
    // A row's y1 is its upper edge because map y grows upward; 3 units inside an edge still counts
    // as that edge.
    struct Case {
        ZGPoint point;
        ZKNode* node;
        ZKLinkMode mode;
    };
    // The symbols group is open and has layers, so the space under its row belongs to its first
    // child. The last point, at -2000, is far below the final row, which ends at -197.
    const ZGRect groupRow = RowOf(symbolsGroup)->GetBounds();
    for (const Case& c : {
             Case{{10.0, row.y1 - 3.0}, markerLayer, 4},
             Case{{10.0, row.y0 + 3.0}, markerLayer, 3},
             Case{{10.0, (row.y0 + row.y1) / 2}, markerLayer, 2},
             // An opened group with children: its bottom edge is a drop into it.
             Case{{10.0, groupRow.y0 + 3.0}, symbolsGroup, 2},
             Case{{10.0, -2000.0}, Master()->Node(), 1},
         }) {
        EXPECT_TRUE(column->DoDraggingFindNodeAtPoint(none, c.point, &node, &mode));
        EXPECT_EQ(node, c.node);
        EXPECT_EQ(mode, c.mode);
    }
}

// A Score whose user deleted two of its three groups: the markers' group and its layer are the
// only rows, stacked from 1 pixel below the top, with 56 pixels free below them.
TEST_F(LayerViewScore, TwoRowsLeaveAColumn113PixelsHigh) {
    const ZKNSClientID mine = column->GetNSClient();
    // Only the two groups may be selected when the command runs, since it deletes the column's
    // whole selection.
    column->DoSelectNone();
    backGroup->NState().SetSelected(mine, true, false);
    symbolsGroup->NState().SetSelected(mine, true, false);
    // The selection was set directly on the nodes, so the column is refreshed to take note of it
    // before it is asked whether it can delete.
    column->ImmediateRefresh(kCBRendStateInPlace, true);
    ASSERT_TRUE(column->CanMenuCommand(kWKCmdID_EditDelete));
    ASSERT_TRUE(column->DoMenuCommand(kWKCmdID_EditDelete));
    column->RefreshIfNeeded();
    ASSERT_EQ(RowNames(), (std::vector<std::string>{markersGroup->Object()->kallGetName().c_str(),
                                                    markerLayer->Object()->kallGetName().c_str()}));
    // 1 pixel above, two rows of 28 and 56 free below make 113. The first row reaches from -1 to
    // -29 and the second from there to -57.
    EXPECT_EQ(column->GetScale().GetGlobalMapBounds(), (ZGRect{0.0, -113.0, kColumnWidth, 0.0}));
    EXPECT_EQ(column->GetItems()[0]->GetBounds(), (ZGRect{0.0, -29.0, kColumnWidth, -1.0}));
    EXPECT_EQ(column->GetItems()[1]->GetBounds(), (ZGRect{0.0, -57.0, kColumnWidth, -29.0}));
    // Undone, the three groups are back and the column grows again.
    ASSERT_TRUE(column->DoMenuCommand(kWKCmdID_EditUndo));
    column->RefreshIfNeeded();
    EXPECT_EQ(column->GetItems().size(), 7u);
    EXPECT_EQ(column->GetScale().GetGlobalMapBounds(),
              (ZGRect{0.0, -(1.0 + 7 * 28.0 + 56.0), kColumnWidth, 0.0}));
}

// Pressing a selected row keeps the selection; the column's selection is dragged once the pointer
// has moved 4 pixels across or along the column, not before, and only from a selected row.
TEST_F(LayerViewScore, ADragOfSelectedRowsStartsAfterFourPixels) {
    const ZKNSClientID mine = column->GetNSClient();
    const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
    // The middle of row i in pixels from the top: row 0 covers 1 to 29, so its middle is 15, and
    // each further row adds 28.
    const auto rowY = [](int i) { return 15 + 28 * i; };
    // The dragged selection is a static shared by the renderers. It is cleared here, before each
    // case and at the end, so that an earlier drag cannot be taken for a new one.
    CBRenderer::sCurrDDTreeSel = kZKNullTreeSel;
    // Two rows selected: the second symbols layer, then the first with shift.
    DeliverMouse(*column, kJCMouseDown, {100, rowY(3)}, left);
    DeliverMouse(*column, kJCMouseUp, {100, rowY(3)}, left);
    // Shift is set both in JUCE's global state and in the event's modifiers, so the column sees it
    // whichever of the two it reads. The global state has to be put back, or later clicks would
    // count as shift clicks.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys(juce::ModifierKeys::shiftModifier);
    DeliverMouse(*column, kJCMouseDown, {100, rowY(4)},
                 left.withFlags(juce::ModifierKeys::shiftModifier));
    DeliverMouse(*column, kJCMouseUp, {100, rowY(4)}, left);
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
    ASSERT_TRUE(symbolLayer2->NState().IsSelected(mine));
    ASSERT_TRUE(symbolLayer->NState().IsSelected(mine));

    // The offsets are measured from the press and do not add up: 3, 0 followed by 4, 0 ends 4
    // pixels away, not 7.
    struct Case {
        const char* what;
        int row;                 // pressed
        std::vector<int> moves;  // pairs of pixel offsets from the press
        size_t dragged;          // nodes in the drag that starts, 0 when none
    };
    const Case cases[] = {
        {"3 pixels each way are not a drag", 3, {3, 0, 0, 3, -3, -3}, 0},
        {"4 across are", 3, {3, 0, 4, 0}, 2},
        {"4 along are", 4, {0, -4}, 2},
        // The press below the rows cleared the selection: nothing to drag.
        {"not from outside the rows", 8, {0, -56, 0, -60}, 0},
    };
    // The cases share one selection. The first one ends with a release that must keep both rows
    // selected, since the next two expect two nodes in the drag. Row 8 lies at pixel 239, below
    // the last row; its pointer moves up to 183 and 179, over row 6, and still drags nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CBRenderer::sCurrDDTreeSel = kZKNullTreeSel;
        const juce::Point<int> press(100, rowY(c.row));
        DeliverMouse(*column, kJCMouseDown, press, left);
        juce::Point<int> at = press;
        // Reads the offsets in pairs, x then y. The condition stops before a single value left
        // over at the end.
        for (size_t i = 0; i + 1 < c.moves.size(); i += 2) {
            at = press + juce::Point<int>(c.moves[i], c.moves[i + 1]);
            DeliverMouse(*column, kJCMouseDrag, at, left);
        }
        // Checked before the button is released, while the drag is still under way.
        EXPECT_EQ(CBRenderer::sCurrDDTreeSel.Nodes().size(), c.dragged);
        if (c.dragged != 0) {
            EXPECT_EQ(CBRenderer::sCurrDDTreeSel.Tree(), score->Tree());
            for (ZKNode* node : CBRenderer::sCurrDDTreeSel.Nodes())
                EXPECT_TRUE(node == symbolLayer || node == symbolLayer2);
        }
        DeliverMouse(*column, kJCMouseUp, at, left);
    }
    CBRenderer::sCurrDDTreeSel = kZKNullTreeSel;
}

// What the column draws while a layer is dragged over it: a line on the edge of the row the layer
// would go above or below, a frame around the name of the row it would go into, and no mark on
// the rows when it would go to the bottom of the list (the panel's frame says the column takes
// it). Each picture differs from the one without a drag only there.
TEST_F(LayerViewScore, TheDropHighlightMarksARowsEdgeOrNameOrNoRow) {
    ViewPicture plain(kColumnWidth, kViewHeight);
    plain.Paint(*column);
    // The column takes what is being dragged from this shared selection, so it is set before the
    // pointer enters. The plain picture was painted before that and shows no drag.
    CBRenderer::sCurrDDTreeSel = Selection({symbolLayer2});
    // Map y is minus the pixels from the top; pixels in the picture count from the bottom.
    const auto pictureRect = [&](const ZGRect& map) {
        return column->GetScale().MapToCtxRect(map);
    };
    // The marker layer's row and the group's name are where the first two marks are expected. The
    // group's cast relies on the node being a group, whose item has a name box of its own.
    const ZGRect markerRow = RowOf(markerLayer)->GetBounds();
    const ZGRect groupName = dynamic_cast<CSRendItemGroup*>(RowOf(markersGroup))->GetTextBounds();
    // One pointer position, the drop it must give, and the area in which the picture is allowed to
    // change.
    struct Case {
        const char* what;
        int y;  // pixels from the column's top
        ZKNode* node;
        ZKLinkMode mode;
        ZGRect mark;     // map units, where the mark is drawn; empty for none
        bool frameOnly;  // the mark is a frame whose inside is left alone
    };
    const Case cases[] = {
        {"above the marker layer",
         static_cast<int>(-markerRow.y1) + 2,
         markerLayer,
         4,
         {0.0, markerRow.y1 - 1.0, kColumnWidth, markerRow.y1 + 1.0},
         false},
        {"into the markers' group",
         15,
         markersGroup,
         2,
         {groupName.x0 - 6.0, groupName.y0 - 4.0, groupName.x1 + 6.0, groupName.y1 + 4.0},
         true},
        {"to the bottom of the list", 280, Master()->Node(), 1, {}, false},
    };
    // The pictures are kept on the heap for the whole case because the combined image at the end
    // is drawn from all three.
    std::vector<std::unique_ptr<ViewPicture>> pictures;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const juce::DragAndDropTarget::SourceDetails details(CBRenderer::kDragDescription, column,
                                                             {60, c.y});
        // Entering alone is enough to find the drop target and mark it; no further move is sent.
        column->itemDragEnter(details);
        ASSERT_EQ(column->GetDropNode(), c.node);
        ASSERT_EQ(column->GetDropLinkMode(), c.mode);
        pictures.push_back(std::make_unique<ViewPicture>(kColumnWidth, kViewHeight));
        const ViewPicture& hilited = *pictures.back();
        hilited.Paint(*column);
        // With no mark expected the rectangle is the null one, which contains no pixel. Any
        // changed pixel in the rows then fails the check below.
        const ZGRect mark = c.mark.IsEmpty() ? kZGNullRect : pictureRect(c.mark);
        // For a frame, the pixels more than 4 inside its edges must not change, so that the name
        // stays readable.
        const ZGRect inside{mark.x0 + 4.0, mark.y0 + 4.0, mark.x1 - 4.0, mark.y1 - 4.0};
        // Counts the changed pixels and, among them, the strongly darkened ones. Black at 180 of
        // 255 leaves about 30 percent: a red of 211 falls to about 62, far past the limit of 60
        // below, while a partly covered edge pixel may not reach it.
        int marked = 0;
        int dark = 0;
        // The panel's frame, 4 pixels wide along the edges, is there in every case.
        for (int x = 4; x < kColumnWidth - 4; ++x)
            for (int y = 4; y < kViewHeight - 4; ++y) {
                const ZGColor now = hilited.Bitmap().GetPixelColor(x, y);
                const ZGColor before = plain.Bitmap().GetPixelColor(x, y);
                const bool inMark = x >= mark.x0 && x < mark.x1 && y >= mark.y0 && y < mark.y1 &&
                                    !(c.frameOnly && x >= inside.x0 && x < inside.x1 &&
                                      y >= inside.y0 && y < inside.y1);
                if (SameColor(now, before)) continue;
                ++marked;
                // A changed pixel must lie in the expected mark and be darker than before. The
                // total alone would not notice a mark of the right size in the wrong row.
                EXPECT_TRUE(inMark) << x << " " << y;
                EXPECT_LT(now.red, before.red) << x << " " << y;
                // Black at 180 of 255 over the row: much darker where fully covered.
                if (now.red + 60 < before.red) ++dark;
            }
        // The line is 2 pixels high over the 212 columns that are examined, so at least 424 pixels
        // must be dark. The frame must have at least twice the sum of its width and height.
        if (c.mark.IsEmpty()) {
            EXPECT_EQ(marked, 0);
        } else {
            // The whole line across the column, or the frame's four sides.
            EXPECT_GE(dark, c.frameOnly ? static_cast<int>(2 * (mark.Width() + mark.Height()))
                                        : 2 * (kColumnWidth - 8));
        }
        // A pixel in the left frame, halfway up, which the loop above leaves out. It must change
        // in each case, as the sign that the column takes the drop.
        EXPECT_FALSE(SameColor(hilited.Bitmap().GetPixelColor(1, kViewHeight / 2),
                               plain.Bitmap().GetPixelColor(1, kViewHeight / 2)));
        // Leaving clears the drop target, so the next case starts without the previous mark.
        column->itemDragExit(details);
    }
    CBRenderer::sCurrDDTreeSel = kZKNullTreeSel;
    // The three side by side, for a look.
    juce::Image shot(juce::Image::ARGB, 3 * kColumnWidth + 20, kViewHeight, true);
    {
        // The graphics object is confined to this block so that its drawing is finished before the
        // image is saved. The pictures stand 230 pixels apart, which leaves white gaps of 10.
        juce::Graphics g(shot);
        g.fillAll(juce::Colours::white);
        for (size_t i = 0; i < pictures.size(); ++i)
            g.drawImageAt(ImageOf(pictures[i]->Bitmap()), static_cast<int>(i) * (kColumnWidth + 10),
                          0);
    }
    EXPECT_TRUE(std::filesystem::exists(SaveScreenshot(shot, "layer_column_drop_highlights")));
    // Once the drag has left, nothing is marked.
    ViewPicture after(kColumnWidth, kViewHeight);
    after.Paint(*column);
    EXPECT_EQ(CountDifferentPixels(after.Bitmap(), plain.Bitmap()), 0);
}

TEST_F(LayerViewScore, SettingsKeepScrollZoomStatesAndTheEditedLayer) {
    // Two minutes are 12000 map units, so an origin of 6000 at zoom 2 is well within reach and is
    // not clamped when the settings are applied.
    ASSERT_TRUE(UseSound(1, 120.0));
    // The body is made again so that the view starts with the bounds of the longer sound.
    MakeBody();
    view->GetScale().SetCurrentMapBounds(ZGPoint{6000.0, 0.0}, ZGPoint{2.0, 1.0});
    // Sets up one difference of each kind that the column saves: a folded group, a hidden layer
    // and an edited layer. The nodes keep such states per client, so the new column has to get
    // them from its settings.
    column->DoToggleOpenLayerGroup(backGroup);
    column->DoToggleShowLayer(spec);
    ASSERT_TRUE(column->SetCurrentEditedLayer(symbolLayer2));
    ZKDictionary viewSettings;
    ZKDictionary columnSettings;
    view->GrabUserSettingsFromRenderer(&viewSettings);
    column->GrabUserSettingsFromRenderer(&columnSettings);

    // The body is rebuilt step by step instead of through MakeBody, because the saved settings
    // must be in place before the renderers get their size and settle. The listener stays null
    // from here on, as nothing below changes the tree.
    score->listener = nullptr;
    body.reset();
    body = std::make_unique<LayerBody>(score, nullptr);
    // The settings of a box are listed in the order in which LayerBox adds its renderers, the
    // column first and then the view.
    body->ApplyUserSettingsToWindow(BoxSettings({1.0}, {{columnSettings, viewSettings}}));
    body->setSize(kColumnWidth + 2 + kViewWidth, kViewHeight);
    column = &body->Box(0).Column();
    view = &body->Box(0).View();
    column->ApplyUserSettingsToRenderer(columnSettings);
    view->ApplyUserSettingsToRenderer(viewSettings);
    column->nativeViewResized({static_cast<double>(kColumnWidth), kViewHeight});
    view->nativeViewResized({static_cast<double>(kViewWidth), kViewHeight});
    Settle();
    EXPECT_DOUBLE_EQ(view->GetScale().GetCurrentMapOrigin().x, 6000.0);
    EXPECT_DOUBLE_EQ(view->GetScale().GetCurrentZoomRatio().x, 2.0);
    EXPECT_FALSE(backGroup->NState().IsOpened(column->GetNSClient()));
    EXPECT_FALSE(spec->NState().IsUservis(column->GetNSClient()));
    EXPECT_EQ(column->GetCurrentEditedLayer(), symbolLayer2);

    // A pair that is not finite is ignored.
    ZKDictionary bad = viewSettings;
    // The remaining entries are the valid saved ones; only the zoom pair has a value that is not a
    // number. The zoom must stay at 2, since a NaN would spread through each coordinate computed
    // from it.
    bad.SetValue("Zoom", ZKValueSetasZGPoint({std::nan(""), 1.0}));
    view->ApplyUserSettingsToRenderer(bad);
    view->RefreshIfNeeded();
    EXPECT_DOUBLE_EQ(view->GetScale().GetCurrentZoomRatio().x, 2.0);
}

TEST_F(LayerViewScore, ARowClickThatChangesNoVisibilityDoesNotRebuildTheView) {
    // The view must start with nothing pending, or the checks below would see older work instead
    // of the effect of the clicks.
    ASSERT_EQ(view->GetRefreshState(), kCBRendStateNone);
    for (int click = 0; click < 3; ++click) {
        SCOPED_TRACE(click);
        // The selection identifier changes with each of these clicks. Requiring that makes sure
        // the view really had a change to look at and still left its items alone.
        const unsigned int before = column->GetSelectionIdentifier();
        if (click % 2 == 0)
            column->DoSelectAll();
        else
            column->DoSelectNone();
        ASSERT_NE(column->GetSelectionIdentifier(), before);
        view->idlingCallbackSub();
        // The refresh states are ordered by how much they redo. Anything below the items state may
        // repaint but does not rebuild the view's contents.
        EXPECT_LT(view->GetRefreshState(), kCBRendStateItems);
    }
    // A visibility change does rebuild it.
    column->DoToggleShowLayer(symbolLayer);
    // The column works out the new visibility here, and the view compares it with its own in the
    // tick that follows.
    column->RefreshIfNeeded();
    view->idlingCallbackSub();
    EXPECT_GE(view->GetRefreshState(), kCBRendStateItems);
}

TEST_F(LayerViewScore, TheColumnsMenuOffersTheLayerCommandsAndRunsTheChosenOne) {
    // Stands in for the user: the menu is not shown but answered with the command given
    // beforehand, and the offered items are recorded. The answer must therefore be set before the
    // menu is run.
    ScriptedResponder responder;
    responder.AnswerMenu(kWKCmdID_ZiewHideAllLayers);
    column->DoSelectNone();
    juce::PopupMenu menu = column->BuildContextualMenu();
    ASSERT_GT(menu.getNumItems(), 1);
    // Running the menu only returns the chosen command. It takes effect in the separate
    // DoMenuCommand call.
    const int chosen = column->RunContextualMenu(menu);
    EXPECT_EQ(chosen, kWKCmdID_ZiewHideAllLayers);
    ASSERT_TRUE(column->DoMenuCommand(chosen));
    const juce::StringArray& items = responder.Last().items;
    EXPECT_TRUE(items.contains("Show All Layers"));
    EXPECT_TRUE(items.contains("Hide All Layers"));
    // No row is selected, so there is no single layer that this command could refer to.
    EXPECT_FALSE(items.contains("Show Only This Layer"));
    EXPECT_FALSE(symbolLayer->NState().IsUservis(column->GetNSClient()));
    EXPECT_FALSE(markersGroup->NState().IsUservis(column->GetNSClient()));

    // With a row selected, the one-layer command too.
    symbolLayer->NState().SetSelected(column->GetNSClient(), true, false);
    // The selection was set directly on the node, so the column has to take note of it before it
    // builds the second menu.
    column->ImmediateRefresh(kCBRendStateInPlace, true);
    responder.AnswerMenu(kWKCmdID_ZiewShowOneLayer);
    juce::PopupMenu second = column->BuildContextualMenu();
    ASSERT_TRUE(column->DoMenuCommand(column->RunContextualMenu(second)));
    EXPECT_TRUE(responder.Last().items.contains("Show Only This Layer"));
    // The first command hid each layer and group. Real visibility here means that showing one
    // layer also turned on the group above it, while the sibling and the other groups' layers stay
    // off.
    EXPECT_TRUE(symbolLayer->NState().IsRealvis(column->GetNSClient()));
    EXPECT_FALSE(symbolLayer2->NState().IsUservis(column->GetNSClient()));
    EXPECT_FALSE(markerLayer->NState().IsUservis(column->GetNSClient()));
}

TEST_F(LayerViewScore, AltTogglesFoldAndShowAllBelowOrOneWithItsGroups) {
    const ZKNSClientID mine = column->GetNSClient();
    // Starts with everything hidden, so that what is visible afterwards comes from the toggle
    // alone.
    column->DoHideAllLayers();
    ASSERT_FALSE(symbolLayer->NState().IsUservis(mine));
    // The toggle is called directly, without a mouse event, so the key can only come from JUCE's
    // global state. It must be cleared again, or the next plain toggle would also count as one
    // with alt.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys(juce::ModifierKeys::altModifier);
    column->DoToggleShowLayer(symbolLayer);
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
    EXPECT_TRUE(symbolLayer->NState().IsUservis(mine));
    // Alt on a hidden layer turns on its group as well; with the group still off the layer would
    // be switched on but remain invisible.
    EXPECT_TRUE(symbolsGroup->NState().IsUservis(mine));
    EXPECT_TRUE(symbolLayer->NState().IsRealvis(mine));
    EXPECT_FALSE(markerLayer->NState().IsUservis(mine));
    // Alt on a shown layer's eye hides it alone.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys(juce::ModifierKeys::altModifier);
    column->DoToggleShowLayer(symbolLayer);
    EXPECT_FALSE(symbolLayer->NState().IsUservis(mine));
    // Hiding with alt is not the reverse of showing with it: the group stays on.
    EXPECT_TRUE(symbolsGroup->NState().IsUservis(mine));

    // Alt + command on a group's fold: every group beside it takes its new state.
    juce::ModifierKeys::currentModifiers =
        juce::ModifierKeys(juce::ModifierKeys::altModifier | juce::ModifierKeys::commandModifier);
    // The symbols group folds, and its two neighbours follow to the same state, so that only three
    // rows are left.
    column->DoToggleOpenLayerGroup(symbolsGroup);
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
    for (ZKNode* group : {markersGroup, symbolsGroup, backGroup})
        EXPECT_FALSE(group->NState().IsOpened(mine));
    column->RefreshIfNeeded();
    EXPECT_EQ(column->GetItems().size(), 3u);
    // Without keys only the group itself.
    column->DoToggleOpenLayerGroup(backGroup);
    EXPECT_TRUE(backGroup->NState().IsOpened(mine));
    EXPECT_FALSE(markersGroup->NState().IsOpened(mine));
    column->RefreshIfNeeded();
    // The three groups and the sonogram, the one layer in the group that was opened again.
    EXPECT_EQ(column->GetItems().size(), 4u);
}

TEST_F(LayerViewScore, ClicksSelectRowsPickTheEditedLayerAndToggleEyes) {
    // A stereo sound gives the channel menu its three entries, for the mix and the two sides.
    ASSERT_TRUE(UseSound(2, 3.0));
    column->ImmediateRefresh(kCBRendStateItems, true);
    Settle();
    const ZKNSClientID mine = column->GetNSClient();
    const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
    const juce::ModifierKeys right(juce::ModifierKeys::rightButtonModifier);
    // Row i's middle, in the column's pixels from the top.
    const auto rowY = [](int i) { return 15 + 28 * i; };
    // A press and a release at the same point, so that no drag can start. From the left, x = 26
    // meets the eye, 100 the name and 200 the channel selector.
    const auto click = [&](int x, int y, juce::ModifierKeys mods) {
        DeliverMouse(*column, kJCMouseDown, {x, y}, mods);
        DeliverMouse(*column, kJCMouseUp, {x, y}, mods);
    };

    // Row 3 is the second symbol layer: the rows above it are the markers group, its layer and the
    // symbols group.
    click(100, rowY(3), left);
    EXPECT_TRUE(symbolLayer2->NState().IsSelected(mine));
    EXPECT_EQ(column->GetCurrentEditedLayer(), symbolLayer2);

    // Shift toggles a row's selection and leaves the edited layer alone.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys(juce::ModifierKeys::shiftModifier);
    click(100, rowY(1), left.withFlags(juce::ModifierKeys::shiftModifier));
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
    EXPECT_TRUE(markerLayer->NState().IsSelected(mine));
    EXPECT_TRUE(symbolLayer2->NState().IsSelected(mine));
    EXPECT_EQ(column->GetCurrentEditedLayer(), symbolLayer2);

    // A back layer is selected alone and is never edited.
    click(100, rowY(6), left);
    EXPECT_TRUE(spec->NState().IsSelected(mine));
    EXPECT_FALSE(symbolLayer2->NState().IsSelected(mine));
    EXPECT_EQ(column->GetCurrentEditedLayer(), symbolLayer2);

    // The markers group's eye: its layer goes silent.
    click(26, rowY(0), left);
    EXPECT_FALSE(markersGroup->NState().IsUservis(mine));
    EXPECT_TRUE(markerLayer->NState().IsUservis(mine));
    EXPECT_FALSE(markerLayer->NState().IsRealvis(mine));

    // The right button on the sonogram's channel selector: its channel menu.
    ScriptedResponder responder;
    // 12323 is the ID of channel 2. The right click must set it on the sonogram without opening
    // the column's general menu.
    responder.AnswerMenu(12323);
    DeliverMouse(*column, kJCMouseDown, {200, rowY(6)}, right);
    DeliverMouse(*column, kJCMouseUp, {200, rowY(6)}, right);
    // One question so far means that none of the left clicks above opened a menu.
    ASSERT_EQ(responder.Questions().size(), 1u);
    EXPECT_EQ(responder.Last().kind, QuestionKind::kPopupMenu);
    EXPECT_EQ(responder.Last().items.size(), 3);
    EXPECT_EQ(spec->NState().GetChanum(mine), 2u);

    // Elsewhere, below the rows: every selection cleared, then the column's menu.
    responder.AnswerMenu(kWKCmdID_ZiewShowAllLayers);
    // The rows end 197 pixels from the top, so 280 lies in the free space below them.
    DeliverMouse(*column, kJCMouseDown, {100, 280}, right);
    DeliverMouse(*column, kJCMouseUp, {100, 280}, right);
    ASSERT_EQ(responder.Questions().size(), 2u);
    EXPECT_TRUE(responder.Last().items.contains("Hide All Layers"));
    EXPECT_FALSE(spec->NState().IsSelected(mine));
    // The group that was hidden through its eye is shown again, which proves that the command
    // chosen in the menu was carried out.
    EXPECT_TRUE(markersGroup->NState().IsUservis(mine));
}

// --- Screenshots ------------------------------------------------------------------------------

TEST_F(LayerViewScore, BackLayersShowTheirChannelsNameOnTheSelector) {
    // Channel 0 has a different name depending on the sound: Mix for two channels, Mono for one.
    struct Case {
        unsigned int channels;
        unsigned int channel;
        const char* name;
    };
    std::vector<std::unique_ptr<ViewPicture>> pictures;
    for (const Case& c :
         {Case{2, 0, "Mix"}, Case{2, 1, "L"}, Case{2, 2, "R"}, Case{1, 0, "Mono"}}) {
        SCOPED_TRACE(c.name);
        // The stereo cases write the same file again, and the last one switches to a mono file.
        // The channel count in the column must follow each time without a new body.
        ASSERT_TRUE(UseSound(c.channels, 2.0));
        EXPECT_EQ(column->GetChannelCount(), c.channels);
        column->DoSetBackLayersChanum(c.channel);
        EXPECT_EQ(spec->NState().GetChanum(column->GetNSClient()), c.channel);
        EXPECT_EQ(CMenuBarHelpers::GetChannelName(column->GetChannelCount(), c.channel),
                  ZKString(c.name));
        // Rebuilds the items, so that the selector is drawn with the sound and the channel of this
        // case.
        column->ImmediateRefresh(kCBRendStateItems, true);
        pictures.push_back(std::make_unique<ViewPicture>(kColumnWidth, kViewHeight));
        pictures.back()->Paint(*column);
        SaveScreenshot(ImageOf(pictures.back()->Bitmap()),
                       std::string("layer_column_channel_") + c.name);
    }
    // Each name draws differently on the selector (the rest of the column is the same).
    for (size_t i = 1; i < pictures.size(); ++i)
        EXPECT_GT(CountDifferentPixels(pictures[i]->Bitmap(), pictures[i - 1]->Bitmap()), 0) << i;
    // Compares Mix with L, which share the same sound, so the name on the selector is the only
    // thing that may differ. One pixel of margin allows for smoothed edges.
    const ZGRect selector = dynamic_cast<CSRendItemLayer*>(RowOf(spec))->GetChanumRect();
    const ZGRect pixels = column->GetScale().MapToCtxRect(selector);
    int differing = 0;
    for (int x = 0; x < kColumnWidth; ++x)
        for (int y = 0; y < kViewHeight; ++y)
            if (!SameColor(pictures[0]->Bitmap().GetPixelColor(x, y),
                           pictures[1]->Bitmap().GetPixelColor(x, y))) {
                ++differing;
                EXPECT_TRUE(x >= pixels.x0 - 1 && x <= pixels.x1 + 1 && y >= pixels.y0 - 1 &&
                            y <= pixels.y1 + 1)
                    << x << " " << y;
            }
    // Without this the check above would also pass if the two pictures were the same.
    EXPECT_GT(differing, 0);
}

TEST_F(LayerViewScore, ScreenshotOfTheColumnAndTheView) {
    // Started for this case and ended by the Terminate call at its close, after the window and the
    // body are gone.
    ZGGraphicsMgr::Initialize(ZGGraphicsMgr::kApplicationOptions);
    ASSERT_TRUE(UseSound(2, 6.0));
    score->Prefs().Gui_SelectOnAllLayers = false;
    score->Prefs().Gui_DrawSelections = true;
    auto window = std::make_unique<juce::DocumentWindow>("Layers", juce::Colours::white, 0, true);
    // The body is built again for the real window. From here on the column and view pointers
    // belong to this new body.
    MakeBody(window.get());
    body->setSize(kColumnWidth + 2 + kViewWidth, kViewHeight);
    // The window shows the body without owning it and takes its size from it. The fixture remains
    // the owner, which decides the order of the clean-up below.
    window->setContentNonOwned(body.get(), true);
    window->setTopLeftPosition(20, 20);
    window->setVisible(true);
    body->NotifyWindBoxesHasChanged();
    // Lets the message loop run, so that the window is really laid out and painted before the
    // states are changed.
    PumpMessages(100);
    ASSERT_TRUE(column->SetCurrentEditedLayer(symbolLayer));
    // A selected row, a hidden layer, a silent group, a channel chosen on the sonogram.
    column->DoToggleShowLayer(symbolLayer2);
    // The row is selected after its layer was hidden, so the picture shows both at once: a marked
    // row with a closed eye.
    symbolLayer2->NState().SetSelected(column->GetNSClient(), true, false);
    column->ApplyChanumMenuChoice(spec, 12322);
    column->DoToggleShowLayer(markersGroup);
    // 2.5 seconds puts the cursor at pixel 250 of the view, clear of the selection band from 100
    // to 180 that is set next.
    Player().SetUserTime(2.5);
    EXPECT_DOUBLE_EQ(Player().GetUserTime(), 2.5);
    view->SetTimeSelection({1.0, 1.8});
    // The column settles its states, the view copies them in its tick, and only then is the view
    // rebuilt. In another order the picture would show the layers' previous visibility.
    column->ImmediateRefresh(kCBRendStateItems, true);
    view->idlingCallbackSub();
    view->ImmediateRefresh(kCBRendStateItems, true);
    PumpMessages(150);
    const juce::Image shot = Snapshot(*body);
    const std::string path = SaveScreenshot(shot, "layer_column_and_view");
    EXPECT_TRUE(std::filesystem::exists(path));
    // The column's grey below the rows, the view's sonogram in the mix colour's band.
    EXPECT_EQ(PixelAt(shot, 5, kViewHeight - 5), juce::Colour(211, 211, 211));
    const ZGColor band = CTestSpecLayer::BandColor(1);
    // Pixel 380 of the view, past the 222 pixels of column and gap. It is away from the cursor and
    // the selection band, so the sonogram's own colour is there unmixed.
    EXPECT_EQ(PixelAt(shot, kColumnWidth + 2 + 380, kViewHeight - 5),
              juce::Colour(band.red, band.green, band.blue));
    // The window lets go of the body before the body is destroyed, and the listener before either,
    // so that nothing keeps a pointer to a dead component.
    window->clearContentComponent();
    score->listener = nullptr;
    body.reset();
    window.reset();
    ZGGraphicsMgr::Terminate();
}

// The pixels of a rectangle of the column (map units) in a picture of the whole window, as a
// list of colours read from the top-left corner.
std::vector<juce::Colour> CropOfColumnRect(const juce::Image& shot, const juce::Component& window,
                                           const CSRendCtrl& column, const ZGRect& map) {
    // The rectangle is rounded outward, so pixels that are only partly covered belong to the crop.
    // Two crops of equal rectangles therefore have the same size and can be compared one pixel at
    // a time.
    const ZGRect r = column.GetScale().MapToCtxRect(map);
    const int x0 = static_cast<int>(std::floor(r.x0));
    const int x1 = static_cast<int>(std::ceil(r.x1));
    // The context's y grows upward from the column's bottom.
    const int top = column.getHeight() - static_cast<int>(std::ceil(r.y1));
    // Turns the context's lower edge into a row from the top. In a column 300 pixels high, a
    // rectangle from 271 to 299 becomes the rows 1 to 28.
    const int bottom = column.getHeight() - static_cast<int>(std::floor(r.y0));
    std::vector<juce::Colour> pixels;
    for (int y = top; y < bottom; ++y)
        for (int x = x0; x < x1; ++x) {
            // The picture shows the whole window, so each point is moved from the column's
            // coordinates to the window's before its colour is read.
            const juce::Point<int> at = window.getLocalPoint(&column, juce::Point<int>(x, y));
            pixels.push_back(PixelAt(shot, at.x, at.y));
        }
    return pixels;
}

int CountDifferentColours(const std::vector<juce::Colour>& a, const std::vector<juce::Colour>& b) {
    // Crops of different sizes cannot be matched pixel by pixel. The larger size is returned,
    // which is never 0 here, so they always count as different.
    if (a.size() != b.size()) return static_cast<int>(std::max(a.size(), b.size()));
    int count = 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) ++count;
    return count;
}

// A whole score window of three boxes over a stereo sound: each box's column gives the sonogram
// another channel (Mix, L, R); the first symbols layer is edited with selection on the edited
// layer only (the locked mark); the second symbols layer is hidden and the markers' group hidden,
// which leaves its marker layer silent.
TEST_F(LayerViewScore, ScreenshotOfAScoreWindowWithItsLayerRows) {
    ZGGraphicsMgr::Initialize(ZGGraphicsMgr::kApplicationOptions);
    ASSERT_TRUE(UseSound(2, 6.0));
    score->Prefs().Gui_SelectOnAllLayers = false;
    // The fixture's body is removed because this case uses a real score window instead. The column
    // and view members dangle from here on, so the renderers are fetched from the window.
    score->listener = nullptr;
    body.reset();
    auto frame = std::make_unique<juce::DocumentWindow>("Score", juce::Colours::lightgrey, 0, true);
    auto window = std::make_unique<CSWindow>(score, nullptr);
    // The score window is told about its frame before the settings are applied; it is put into
    // that frame as content further down.
    window->SetDocumentWindow(frame.get());
    window->ApplyUserSettingsToWindow(BoxSettings({1.0 / 3.0, 1.0 / 3.0, 1.0 / 3.0}));
    window->setSize(960, 760);
    window->ResizeWindowContent();
    // The lambda refers to the local pointer, so the listener has to be cleared before the window
    // is destroyed at the end of the case.
    score->listener = [&window](const ZKTreeActionParam& param) { window->ListenToGandler(param); };
    frame->setContentNonOwned(window.get(), true);
    frame->setTopLeftPosition(10, 10);
    frame->setVisible(true);
    PumpMessages(150);
    ASSERT_EQ(window->GetWindBoxCount(), 3);
    const char* const names[] = {"Mix", "L", "R"};
    for (unsigned int i = 0; i < 3; ++i) {
        CSRendCtrl& box = *window->GetRendCtrl(i);
        // Setting the layer that is already edited answers false, so being the edited layer
        // already counts as success too.
        ASSERT_TRUE(box.SetCurrentEditedLayer(symbolLayer) ||
                    box.GetCurrentEditedLayer() == symbolLayer);
        // Each column has its own client and so its own layer states. The toggle is needed once in
        // each box and does not undo what the box before it did.
        box.DoToggleShowLayer(symbolLayer2);
        box.DoToggleShowLayer(markersGroup);
        // The first box asks for channel 0, which the layer already has, and a choice that changes
        // nothing answers false. That is why the first box is excused.
        ASSERT_TRUE(
            box.ApplyChanumMenuChoice(spec, CSRendCtrl::kChanumFirstID + static_cast<int>(i)) ||
            i == 0);
        EXPECT_EQ(spec->NState().GetChanum(box.GetNSClient()), i);
        EXPECT_EQ(CMenuBarHelpers::GetChannelName(box.GetChannelCount(), i), ZKString(names[i]));
    }
    // Brings the whole window up to date and takes its picture: the idle call first, then each
    // box's column before its view, then time for the painting. It is used twice, before and after
    // the preference changes.
    const auto settle = [&]() {
        window->idlingCallback();
        for (unsigned int i = 0; i < 3; ++i) {
            window->GetRendCtrl(i)->ImmediateRefresh(kCBRendStateItems, true);
            window->GetRendLayer(i)->ImmediateRefresh(kCBRendStateItems, true);
        }
        PumpMessages(150);
        return Snapshot(*window);
    };
    const juce::Image shot = settle();
    const std::string path = SaveScreenshot(shot, "score_window_layer_rows");
    EXPECT_TRUE(std::filesystem::exists(path));

    const auto rowOf = [&](unsigned int box, const ZKNode* node) {
        // The cast gives null for a group's row, so this helper is for layers; the loop below
        // asserts that each layer it will be used for has a row.
        return dynamic_cast<const CSRendItemLayer*>(
            window->GetRendCtrl(box)->GetItems().FindItemByNode(node));
    };
    const auto crop = [&](const juce::Image& picture, unsigned int box, const ZGRect& map) {
        return CropOfColumnRect(picture, *window, *window->GetRendCtrl(box), map);
    };
    for (const ZKNode* node : {spec, symbolLayer, symbolLayer2, markerLayer})
        for (unsigned int i = 0; i < 3; ++i) ASSERT_NE(rowOf(i, node), nullptr);
    // Each box names its own channel on the selector, the same place in each column.
    const ZGRect selector = rowOf(0, spec)->GetChanumRect();
    // Compares neighbouring boxes, L with Mix and then R with L. The rectangle from the first box
    // serves for each column because they have the same rows and layout.
    for (unsigned int i = 1; i < 3; ++i)
        EXPECT_GT(CountDifferentColours(crop(shot, i, selector), crop(shot, i - 1, selector)), 0)
            << names[i];
    // Shown, hidden and silent eyes are three pictures.
    const auto eye = [&](const ZKNode* node) {
        return crop(shot, 0, rowOf(0, node)->GetEyeRect());
    };
    // The marker layer is switched on itself but hidden by its group, which is the silent state.
    // Checking it first makes sure that the third eye really shows this and not a plain hidden
    // layer.
    EXPECT_TRUE(markerLayer->NState().IsUservis(window->GetRendCtrl(0u)->GetNSClient()));
    EXPECT_FALSE(markerLayer->NState().IsRealvis(window->GetRendCtrl(0u)->GetNSClient()));
    EXPECT_GT(CountDifferentColours(eye(symbolLayer), eye(symbolLayer2)), 0);
    EXPECT_GT(CountDifferentColours(eye(symbolLayer), eye(markerLayer)), 0);
    EXPECT_GT(CountDifferentColours(eye(symbolLayer2), eye(markerLayer)), 0);
    // The edited mark is the locked one: selecting on all layers draws another.
    const ZGRect mark = rowOf(0, symbolLayer)->GetEditedRect();
    // Changed only after the first picture was taken. The rectangle of the mark is kept from
    // before, since the preference does not move the rows.
    score->Prefs().Gui_SelectOnAllLayers = true;
    const juce::Image unlocked = settle();
    EXPECT_GT(CountDifferentColours(crop(shot, 0, mark), crop(unlocked, 0, mark)), 0);
    // A counter-check: the channel selector must look the same in both pictures, so the difference
    // found in the mark does not come from a shifted or otherwise changed column.
    EXPECT_EQ(CountDifferentColours(crop(shot, 0, selector), crop(unlocked, 0, selector)), 0);

    // The frame lets go of the window, the listener is cleared, and then the window goes before
    // its frame. The graphics manager is ended last, when nothing is left that could draw.
    frame->clearContentComponent();
    score->listener = nullptr;
    window.reset();
    frame.reset();
    ZGGraphicsMgr::Terminate();
}

}  // namespace
