// A whole first use of the running application, as a user lives it: the first start over an empty
// home, a new Zonogram over a stereo sound, rectangles drawn with the creation tool, a marker at
// the play time, a save, a close and a reopen from the recent files, and the quit with and
// without an unsaved change. Mouse and keys go through the windows' peers, as the window system
// hands them over; whole-screen pictures are saved after the main steps. One process.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/CApplication.h"
#include "app/CCommonMenuBar.h"
#include "app/CDocWindow.h"
#include "app/CDocument.h"
#include "app/CMenuBarHelpers.h"
#include "app/rubrics/CInspBox.h"
#include "app/rubrics/CRubricInspector.h"
#include "app/rubrics/CRubricLibHelpers.h"
#include "app/rubrics/CRubricLibraries.h"
#include "app/rubrics/CRubrics.h"
#include "engine/commands/WKCommands.h"
#include "engine/documents/WKDocument.h"
#include "engine/documents/WKDocumentMgr.h"
#include "objects/layers/ZKObjectLayerMarker.h"
#include "objects/layers/ZKObjectLayerSymbol.h"
#include "objects/gui/ZKGUICtrlMirror.h"
#include "objects/gui/ZKGUIDescMirror.h"
#include "objects/plugin/ZKClass.h"
#include "objects/plugin/ZKObject.h"
#include "objects/shapes/ZKObjectMarker.h"
#include "objects/shapes/ZKObjectShape.h"
#include "graphics/geometry/ZGGeometry.h"
#include "sound/player/WKSoundPlayer.h"
#include "tests/app/AppHarness.h"
#include "tests/kernel/FileTestSupport.h"
#include "tests/objects/BundleFolders.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNode.h"
#include "tree/states/ZKTreeNState.h"
#include "views/library/CLRenderer.h"
#include "views/score/CSInfoBar.h"
#include "views/score/CSRendCtrl.h"
#include "views/score/CSRendLayer.h"
#include "views/score/CSToolBar.h"
#include "views/score/CSWindBox.h"
#include "views/score/CSWindow.h"
#include "widgets/dialogs/JCResponder.h"
#include "widgets/conversions/JCConversions.h"
#include "widgets/idle/JCIdlingCenter.h"

namespace fs = std::filesystem;

namespace {

const juce::ModifierKeys kCmd(juce::ModifierKeys::commandModifier);

double sNowMicroseconds = 0.0;
double TestClock() {
    return sNowMicroseconds;
}

// A 16-bit stereo WAV: 440 Hz on the left, 660 Hz on the right, at half scale.
bool WriteStereoSineWav(const std::string& path, double seconds) {
    const int rate = 44100;
    const auto frames = static_cast<sf_count_t>(seconds * rate);
    std::vector<short> samples(static_cast<size_t>(frames) * 2);
    for (sf_count_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        samples[static_cast<size_t>(2 * i)] =
            static_cast<short>(16383.0 * std::sin(2.0 * M_PI * 440.0 * t));
        samples[static_cast<size_t>(2 * i + 1)] =
            static_cast<short>(16383.0 * std::sin(2.0 * M_PI * 660.0 * t));
    }
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) return false;
    const sf_count_t written = sf_writef_short(file, samples.data(), frames);
    sf_close(file);
    return written == frames;
}

void InstallBundledPlugins() {
    const std::string folder = TestRoot() + "app/Bundled/Plugins/";
    fs::remove_all(folder + "TestVect.bundle");
    InstallBundle(ZK_NOTATION_PLUGIN_PATH, folder, "NotationPlugin");
    InstallBundle(ZK_RECTANGLE_PLUGIN_PATH, folder, "RectanglePlugin");
    InstallBundle(ZK_SPIRAL_PLUGIN_PATH, folder, "SpiralPlugin");
    InstallBundle(ZK_IMAGE_PLUGIN_PATH, folder, "ImagePlugin");
}

// Mouse and keys as the window system hands them to a window: through its peer, with the
// modifier keys it reports at that moment.
class User {
public:
    void Press(juce::Component& component, juce::Point<int> at, juce::ModifierKeys mods = {}) {
        Send(component, at, mods.withFlags(juce::ModifierKeys::leftButtonModifier));
    }
    void Drag(juce::Component& component, juce::Point<int> at, juce::ModifierKeys mods = {}) {
        Send(component, at, mods.withFlags(juce::ModifierKeys::leftButtonModifier), 20);
    }
    void Release(juce::Component& component, juce::Point<int> at, juce::ModifierKeys mods = {}) {
        Send(component, at, mods.withoutMouseButtons(), 20);
        juce::ModifierKeys::currentModifiers = {};
    }
    void Click(juce::Component& component, juce::Point<int> at, juce::ModifierKeys mods = {}) {
        // Far enough apart from the last never to count as a double-click.
        fTime += 1000;
        Press(component, at, mods);
        Release(component, at, mods);
    }
    void ClickCentre(juce::Component& component) {
        Click(component, component.getLocalBounds().getCentre());
    }
    // A press, a drag through steps and a release, in the component's coordinates.
    void DragFromTo(juce::Component& component, juce::Point<int> from, juce::Point<int> to) {
        fTime += 1000;
        Press(component, from);
        // The pointer's first motion is a pixel away, as the window system reports it; the
        // gesture starts there.
        Drag(component, from + juce::Point<int>(to.x > from.x ? 1 : -1, 0));
        for (int step = 1; step <= 8; ++step) {
            Drag(component, from + (to - from) * step / 8);
        }
        Release(component, to);
    }
    bool Key(juce::Component& window, const juce::KeyPress& key) {
        juce::ComponentPeer* peer = window.getPeer();
        if (peer == nullptr) return false;
        juce::ModifierKeys::currentModifiers = key.getModifiers();
        const bool used = peer->handleKeyPress(key);
        juce::ModifierKeys::currentModifiers = {};
        return used;
    }

private:
    void Send(juce::Component& component, juce::Point<int> at, juce::ModifierKeys mods,
              int later = 0) {
        juce::ComponentPeer* peer = component.getPeer();
        ASSERT_NE(peer, nullptr) << component.getName();
        const juce::Point<float> inPeer =
            peer->globalToLocal(component.localPointToGlobal(at).toFloat());
        juce::ModifierKeys::currentModifiers = mods;
        fTime += later;
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, inPeer, mods,
                               juce::MouseInputSource::defaultPressure, 0.0f, fTime);
    }

    juce::int64 fTime = juce::Time::currentTimeMillis();
};

// The whole screen as a user sees it: every visible window drawn where it stands, front last.
std::string SaveScreen(const std::string& name) {
    const juce::Rectangle<int> screen =
        juce::Desktop::getInstance().getDisplays().getTotalBounds(true);
    juce::Image image(juce::Image::RGB, screen.getWidth(), screen.getHeight(), true);
    {
        juce::Graphics g(image);
        g.fillAll(juce::Colour(0xff3a4a5a));
        juce::Desktop& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i) {
            juce::Component* window = desktop.getComponent(i);
            if (window == nullptr || !window->isVisible()) continue;
            const juce::Rectangle<int> at = window->getScreenBounds();
            g.drawImageAt(window->createComponentSnapshot(window->getLocalBounds(), true),
                          at.getX() - screen.getX(), at.getY() - screen.getY());
        }
    }
    fs::create_directories(ZONO_SCREENSHOT_DIR);
    const std::string path = std::string(ZONO_SCREENSHOT_DIR) + "/" + name + ".png";
    fs::remove(path);
    juce::FileOutputStream stream{juce::File(path)};
    juce::PNGImageFormat png;
    EXPECT_TRUE(stream.openedOk() && png.writeImageToStream(image, stream)) << path;
    return path;
}

// The layer nodes of the Score of that class, in tree order.
std::vector<ZKNode*> LayersOf(WKDocument* document, ZKClassQCast layerFlag) {
    std::vector<ZKNode*> layers;
    for (ZKNode* node : document->Tree()->Nodes()) {
        if (node->Object() != nullptr && node->Object()->IsKindOf(layerFlag))
            layers.push_back(node);
    }
    return layers;
}

std::vector<ZKNode*> ChildrenOf(ZKNode* parent) {
    std::vector<ZKNode*> children;
    for (ZKNode* node = parent->Sub(); node != nullptr; node = node->Next())
        children.push_back(node);
    return children;
}

std::string ClassOf(const ZKNode* node) {
    return node->Object()->Class()->UserName().c_str();
}

// "Serial": the road types into its windows, and another program's window on the shared test
// display can take the keyboard focus from them, so it runs alone.
class AppUserRoadSerial : public ::testing::Test {
protected:
    void SetUp() override {
        PrepareHarnessFolders();
        InstallBundledPlugins();
        // An empty home: no user folder yet, no preferences but the harness's device.
        fs::remove_all(HarnessUserFolder() + "Libraries");
    }

    // One application tick after the documents' idle period has passed.
    void IdleOnce() {
        sNowMicroseconds += 1000.0 * (CDocument::kIdlePeriodMs + 10);
        harness.Tick();
    }
    void Settle(int ticks = 4) {
        for (int i = 0; i < ticks; ++i) {
            IdleOnce();
            harness.RunLoop(5);
        }
    }

    AppHarness harness;
    User user;
};

TEST_F(AppUserRoadSerial, FromTheFirstStartToASavedScoreReopenedAndTheQuit) {
    // --- 1. The first start: the main window, the rubrics, no alert, the user folders. ---------
    ASSERT_EQ(harness.Start(), 0);
    harness.Tick(4);
    JCIdlingCenter::sShared.setClock(TestClock);
    CAppMainWindow* main = harness.App().GetMainWindow();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->isShowing());
    EXPECT_EQ(main->getName(), "Zonoscribe");
    for (int number : {CRubrics::kInspector, CRubrics::kLibraries}) {
        CRubricBase* rubric = CRubrics::sShared.FindRubric(number);
        ASSERT_NE(rubric, nullptr) << number;
    }
    EXPECT_TRUE(harness.Responder().Questions().empty()) << "no alert at the first start";
    EXPECT_TRUE(fs::is_directory(HarnessUserFolder()));
    for (const char* made : {"Documentation", "Templates", "Libraries"})
        EXPECT_TRUE(fs::is_directory(HarnessUserFolder() + made)) << made;
    harness.RunLoop(50);
    SaveScreen("road-1");

    // --- 2. Ctrl+N: a new Zonogram over the sound the user picks. -----------------------------
    TestFolder folder;
    const std::string sound = folder / "two-tones.wav";
    ASSERT_TRUE(WriteStereoSineWav(sound, 20.0));
    harness.Responder().AnswerOpenFiles({juce::File(sound)});
    EXPECT_TRUE(user.Key(*main, juce::KeyPress('n', kCmd, 0)));
    CDocument* document = harness.App().GetActiveDocument();
    ASSERT_NE(document, nullptr);
    IdleOnce();
    ASSERT_EQ(harness.Responder().Questions().size(), 1u);
    EXPECT_EQ(harness.Responder().Last().title, "Choose a Sound File");
    CDocWindow* window = document->GetDocWindow();
    ASSERT_NE(window, nullptr);
    auto* body = dynamic_cast<CSWindow*>(window->GetBody());
    ASSERT_NE(body, nullptr);
    for (int i = 0; i < 400 && body->IsProcessRunning(); ++i) {
        IdleOnce();
        juce::Thread::sleep(5);
    }
    Settle();
    WKSoundPlayer* player = body->GetPlayer();
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->IsValidSoundFile());
    const juce::String info = body->GetInfoBar().GetInfoLabel().getText();
    EXPECT_TRUE(info.contains("two-tones")) << info;
    EXPECT_TRUE(info.contains("20")) << "the duration: " << info;
    // Beside the rubrics at the screen's right, as a user would place it.
    window->setBounds(0, 90, 1010, 640);
    Settle();

    // --- 3. Three rectangles drawn with the creation tool, a marker at the play time. ----------
    auto* libraries =
        dynamic_cast<CRubricLibraries*>(CRubrics::sShared.FindRubric(CRubrics::kLibraries));
    ASSERT_NE(libraries, nullptr);
    CRubricLibPanel* defaults = libraries->GetCurrentLibPanel();
    ASSERT_NE(defaults, nullptr);
    ASSERT_TRUE(defaults->IsDefaultModels());
    WKDocument* models = defaults->GetDocument();
    ASSERT_NE(models, nullptr);
    ZKNode* rectangleModel = nullptr;
    for (ZKNode* node : models->Tree()->Nodes()) {
        if (node->Object() != nullptr && ClassOf(node) == "Rectangle") rectangleModel = node;
    }
    ASSERT_NE(rectangleModel, nullptr) << "the built-in models offer a Rectangle";
    // The model is chosen as a click on it in the rubric's view chooses it: the library view
    // gives no position of its models that a test could click at.
    CLRenderer* modelView = defaults->GetRenderer();
    ASSERT_NE(modelView, nullptr);
    rectangleModel->NState().SetSelected(modelView->GetNSClient(), true, false);
    modelView->NeedsRefresh(kCBRendStateInPlace, true);
    harness.Tick();
    ASSERT_EQ(CRubrics::sShared.GetCurrentShapeModel().Nodes().size(), 1u);

    user.ClickCentre(body->GetToolBar().GetCursors().GetButton(kCSToolModeCreate));
    EXPECT_EQ(body->GetToolBar().GetCursors().GetToolMode(), kCSToolModeCreate);
    CSWindBox* box = body->GetScoreWindBox(0);
    ASSERT_NE(box, nullptr);
    CSRendLayer* view = box->GetRendLayer();
    ASSERT_NE(view, nullptr);
    WKDocument* score = view->GetDocument();
    ASSERT_NE(score, nullptr);
    const std::vector<ZKNode*> symbolLayers = LayersOf(score, ZKObjectLayerSymbol::_ClassQCastFlag());
    ASSERT_FALSE(symbolLayers.empty()) << "a new Zonogram has a symbol layer";
    CSRendCtrl* column = box->GetRendCtrl();
    ASSERT_NE(column, nullptr);
    // The layer the rectangles go into, as a click on its row in the column chooses it.
    column->SetCurrentEditedLayer(symbolLayers[0]);
    ASSERT_EQ(column->GetCurrentEditedLayer(), symbolLayers[0]);
    Settle();
    ZKNode* symbols = symbolLayers[0];
    const size_t before = ChildrenOf(symbols).size();
    const int w = view->getWidth();
    const int h = view->getHeight();
    ASSERT_GT(w, 300);
    ASSERT_GT(h, 200);
    const juce::Rectangle<int> drawn[3] = {{w / 10, h / 5, w / 8, h / 6},
                                           {w * 4 / 10, h / 2, w / 10, h / 5},
                                           {w * 7 / 10, h / 4, w / 7, h / 4}};
    for (const juce::Rectangle<int>& r : drawn) {
        user.DragFromTo(*view, r.getTopLeft(), r.getBottomRight());
        Settle(2);
    }
    std::vector<ZKNode*> made = ChildrenOf(symbols);
    ASSERT_EQ(made.size(), before + 3) << "three drags, three rectangles";
    // Each where it was drawn: the centre of the drag falls inside the rectangle's bounds.
    for (int i = 0; i < 3; ++i) {
        ZKNode* node = made[before + static_cast<size_t>(i)];
        EXPECT_EQ(ClassOf(node), "Rectangle");
        const ZGRect bounds = ZKObjectShape::GetMapBounds(node->Object());
        const CBRendScale& scale = view->GetScale();
        const ZGPoint& perPixel = scale.GetMapUnitsPerPixel();
        const ZGPoint origin = scale.GetCurrentMapOrigin();
        const juce::Point<int> c = drawn[i].getCentre();
        const ZGPoint centre{origin.x + perPixel.x * c.x, origin.y + perPixel.y * (h - c.y)};
        EXPECT_TRUE(bounds.x0 < centre.x && centre.x < bounds.x1 && bounds.y0 < centre.y &&
                    centre.y < bounds.y1)
            << i << ": " << bounds.x0 << "," << bounds.y0 << " " << bounds.x1 << ","
            << bounds.y1 << " centre " << centre.x << "," << centre.y;
    }

    // A marker at the play time with its shortcut, on the marker layer.
    const std::vector<ZKNode*> markerLayers = LayersOf(score, ZKObjectLayerMarker::_ClassQCastFlag());
    ASSERT_FALSE(markerLayers.empty()) << "a new Zonogram has a marker layer";
    column->SetCurrentEditedLayer(markerLayers[0]);
    ASSERT_EQ(column->GetCurrentEditedLayer(), markerLayers[0]);
    // The play position as the player rubric's time field or a click in the ruler would put it.
    ASSERT_TRUE(player->SetUserTime(5.0));
    Settle();
    const size_t markersBefore = ChildrenOf(markerLayers[0]).size();
    EXPECT_TRUE(view->CanMenuCommand(kWKCmdID_MarkerNewAtPlayTime));
    // The menu's shortcut "T" is the command key with T, as every letter of the menus.
    EXPECT_TRUE(user.Key(*window, juce::KeyPress('t', kCmd, 0)));
    Settle();
    std::vector<ZKNode*> markers = ChildrenOf(markerLayers[0]);
    ASSERT_EQ(markers.size(), markersBefore + 1) << "\"T\" made a marker at the play time";
    EXPECT_NEAR(ZKObjectShape::GetMapBounds(markers.back()->Object()).x0,
                5.0 * kZGSecondToMapUnit, 0.01);
    SaveScreen("road-3");

    // --- 4. Select, move by mouse and by key, rename, group, undo twice and redo once. --------
    user.ClickCentre(body->GetToolBar().GetCursors().GetButton(kCSToolModeSelect));
    EXPECT_EQ(body->GetToolBar().GetCursors().GetToolMode(), kCSToolModeSelect);
    // Back to the symbol layer, as a click on its row in the column.
    column->SetCurrentEditedLayer(symbols);
    ASSERT_EQ(column->GetCurrentEditedLayer(), symbols);
    Settle();
    ZKNode* first = made[before];
    ZKNode* second = made[before + 1];
    const ZKNSClientID client = view->GetNSClient();
    user.Click(*view, drawn[0].getCentre());
    Settle();
    EXPECT_TRUE(first->NState().IsSelected(client)) << "a click selects the rectangle under it";
    EXPECT_FALSE(second->NState().IsSelected(client));
    const ZGRect start = ZKObjectShape::GetMapBounds(first->Object());
    const double unitsPerPixel = view->GetScale().GetMapUnitsPerPixel().x;
    user.DragFromTo(*view, drawn[0].getCentre(), drawn[0].getCentre() + juce::Point<int>(40, 0));
    Settle();
    const ZGRect dragged = ZKObjectShape::GetMapBounds(first->Object());
    EXPECT_NEAR(dragged.x0 - start.x0, 40 * unitsPerPixel, 2 * unitsPerPixel) << "moved by the drag";
    EXPECT_NEAR(dragged.y0, start.y0, 2 * std::abs(view->GetScale().GetMapUnitsPerPixel().y));
    user.Key(*window, juce::KeyPress(juce::KeyPress::rightKey));
    Settle();
    const ZGRect keyed = ZKObjectShape::GetMapBounds(first->Object());
    EXPECT_GT(keyed.x0, dragged.x0) << "the right arrow moves the selection right";
    EXPECT_DOUBLE_EQ(keyed.y0, dragged.y0);

    // The name typed into the inspector's name field, then Return.
    auto* inspector =
        dynamic_cast<CRubricInspector*>(CRubrics::sShared.FindRubric(CRubrics::kInspector));
    ASSERT_NE(inspector, nullptr);
    // F3 shows the inspector when it is hidden.
    if (!CRubrics::sShared.IsVisible(CRubrics::kInspector)) {
        EXPECT_TRUE(user.Key(*window, juce::KeyPress(juce::KeyPress::F3Key)));
    }
    ASSERT_TRUE(CRubrics::sShared.IsVisible(CRubrics::kInspector));
    Settle();
    inspector->idlingCallbackSub();
    juce::TextEditor* nameField = nullptr;
    for (int i = 0; i < inspector->BoxList().GetBoxCount() && nameField == nullptr; ++i) {
        auto* found = dynamic_cast<CInspBox*>(inspector->BoxList().GetBox(i));
        if (found == nullptr || !found->isVisible() || found->GetDescription() == nullptr) continue;
        if (ZKGUICtrlMirror* control = found->GetDescription()->GetControllerByID(1)) {
            nameField = dynamic_cast<juce::TextEditor*>(
                static_cast<juce::Component*>(control->GetNativeController()));
        }
    }
    ASSERT_NE(nameField, nullptr) << "the inspector shows the symbol's name field";
    const std::string modelName(first->Object()->Name().c_str());
    EXPECT_EQ(nameField->getText().toStdString(), modelName);
    user.Click(*nameField, nameField->getLocalBounds().getCentre());
    nameField->selectAll();
    for (const char c : std::string("Bell")) user.Key(*nameField, juce::KeyPress(c, 0, c));
    user.Key(*nameField, juce::KeyPress(juce::KeyPress::returnKey));
    Settle();
    EXPECT_EQ(std::string(first->Object()->Name().c_str()), "Bell");

    // The second rectangle added to the selection with Shift, then the Edit menu's group command.
    user.Click(*view, drawn[1].getCentre(), juce::ModifierKeys(juce::ModifierKeys::shiftModifier));
    Settle();
    EXPECT_TRUE(first->NState().IsSelected(client));
    EXPECT_TRUE(second->NState().IsSelected(client));
    juce::ApplicationCommandInfo groupInfo(kWKCmdID_EditGroup);
    window->getCommandInfo(kWKCmdID_EditGroup, groupInfo);
    EXPECT_EQ(groupInfo.flags & juce::ApplicationCommandInfo::isDisabled, 0);
    EXPECT_TRUE(window->perform(juce::ApplicationCommandTarget::InvocationInfo(kWKCmdID_EditGroup)));
    Settle();
    EXPECT_EQ(ChildrenOf(symbols).size(), before + 2) << "two rectangles in one group";
    EXPECT_EQ(first->Parent(), second->Parent());
    EXPECT_NE(first->Parent(), symbols);

    // Ctrl+Z twice: the group, then the name undone; Ctrl+Shift+Z: the name again.
    EXPECT_TRUE(user.Key(*window, juce::KeyPress('z', kCmd, 0)));
    Settle();
    EXPECT_EQ(ChildrenOf(symbols).size(), before + 3);
    EXPECT_EQ(first->Parent(), symbols);
    EXPECT_TRUE(user.Key(*window, juce::KeyPress('z', kCmd, 0)));
    Settle();
    EXPECT_EQ(std::string(first->Object()->Name().c_str()), modelName);
    EXPECT_TRUE(user.Key(
        *window, juce::KeyPress('z', kCmd.withFlags(juce::ModifierKeys::shiftModifier), 0)));
    Settle();
    EXPECT_EQ(std::string(first->Object()->Name().c_str()), "Bell");
    EXPECT_EQ(ChildrenOf(symbols).size(), before + 3);
    const ZGRect moved = ZKObjectShape::GetMapBounds(first->Object());
    EXPECT_DOUBLE_EQ(moved.x0, keyed.x0) << "the moves stay";
    SaveScreen("road-4");

    // --- 6. Ctrl+S to a path the user chooses, close, reopen from the recent files. ------------
    const std::string saved = folder / "first-road.zks";
    harness.Responder().AnswerSaveFile(juce::File(saved));
    EXPECT_TRUE(user.Key(*window, juce::KeyPress('s', kCmd, 0)));
    Settle();
    ASSERT_TRUE(fs::exists(saved));
    EXPECT_FALSE(document->IsModified());
    EXPECT_TRUE(user.Key(*window, juce::KeyPress('w', kCmd, 0)));
    Settle();
    EXPECT_EQ(harness.App().GetActiveDocument(), nullptr);
    // The recent files as the File menu offers them; the item is picked as a click on it picks it.
    CCommonMenuBar* bar = main->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_GE(CMenuBarHelpers::GetNumberOfRecentFiles(), 1);
    {
        const juce::PopupMenu recent = CMenuBarHelpers::BuildMenuRecentFiles();
        juce::PopupMenu::MenuItemIterator it(recent);
        ASSERT_TRUE(it.next());
        EXPECT_EQ(it.getItem().itemID, CMenuBarHelpers::kItemRecentFirst);
        EXPECT_TRUE(it.getItem().text.contains("first-road")) << it.getItem().text;
    }
    bar->menuItemSelected(CMenuBarHelpers::kItemRecentFirst, 0);
    Settle();
    document = harness.App().GetActiveDocument();
    ASSERT_NE(document, nullptr);
    body = dynamic_cast<CSWindow*>(document->GetDocWindow()->GetBody());
    ASSERT_NE(body, nullptr);
    score = body->GetScoreWindBox(0)->GetRendLayer()->GetDocument();
    EXPECT_EQ(ChildrenOf(LayersOf(score, ZKObjectLayerSymbol::_ClassQCastFlag())[0]).size(), before + 3);
    EXPECT_EQ(ChildrenOf(LayersOf(score, ZKObjectLayerMarker::_ClassQCastFlag())[0]).size(),
              markersBefore + 1);
    ASSERT_NE(body->GetPlayer(), nullptr);
    EXPECT_TRUE(body->GetPlayer()->IsValidSoundFile()) << "the sound link kept";
    {
        const std::vector<ZKNode*> reopened =
            ChildrenOf(LayersOf(score, ZKObjectLayerSymbol::_ClassQCastFlag())[0]);
        ASSERT_EQ(reopened.size(), before + 3);
        EXPECT_EQ(std::string(reopened[before]->Object()->Name().c_str()), "Bell");
        const ZGRect again = ZKObjectShape::GetMapBounds(reopened[before]->Object());
        EXPECT_DOUBLE_EQ(again.x0, moved.x0);
        EXPECT_DOUBLE_EQ(again.y1, moved.y1);
    }

    // --- 8. Quit with Ctrl+Q: the question with an unsaved change, "Cancel" keeps the program
    // running; saved, no question. ---------------------------------------------------------------
    document->SetModified(kWKModifiedStrong);
    harness.Responder().AnswerAlert(kJCAlertThirdButton);
    user.Key(*main, juce::KeyPress('q', kCmd, 0));
    harness.RunLoop(20);
    EXPECT_EQ(harness.Responder().AnswersLeft(), 0u) << "the question was asked";
    if (harness.Responder().Last().kind == QuestionKind::kAlert) {
        ASSERT_GE(harness.Responder().Last().buttons.size(), 3);
        EXPECT_EQ(harness.Responder().Last().buttons[2], "Cancel");
    }
    EXPECT_FALSE(juce::MessageManager::getInstance()->hasStopMessageBeenSent());
    EXPECT_NE(harness.App().GetActiveDocument(), nullptr);
    EXPECT_TRUE(main->isShowing());
    document->SetModified(0);
    const size_t asked = harness.Responder().Questions().size();
    harness.TakeLog();
    EXPECT_TRUE(user.Key(*main, juce::KeyPress('q', kCmd, 0)));
    EXPECT_EQ(harness.Responder().Questions().size(), asked) << "no question when saved";
    EXPECT_TRUE(harness.Logged("# Application Quit."));
    EXPECT_TRUE(juce::MessageManager::getInstance()->hasStopMessageBeenSent());
    harness.Shutdown();
}

}  // namespace
