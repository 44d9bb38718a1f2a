// A whole first use of the running application, as a user lives it: the first start over an empty
// home, a new Zonogram over a stereo sound, rectangles drawn with the creation tool, a marker at
// the play time, a save, a close and a reopen from the recent files, and the quit with and
// without an unsaved change. Mouse and keys go through the windows' peers, as the window system
// hands them over; whole-screen pictures are saved after the main steps. One process.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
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
#include "app/rubrics/CRubricPlayer.h"
#include "app/rubrics/CRubrics.h"
#include "engine/commands/WKCommands.h"
#include "engine/documents/WKDocument.h"
#include "engine/documents/WKDocumentMgr.h"
#include "export/ZKScoxpMgr.h"
#include "export/ZKScoxpParam.h"
#include "export/ui/CSPanelScoxp.h"
#include "graphics/geometry/ZGGeometry.h"
#include "objects/gui/ZKGUICtrlMirror.h"
#include "objects/gui/ZKGUIDescMirror.h"
#include "objects/layers/ZKObjectLayerMarker.h"
#include "objects/layers/ZKObjectLayerSymbol.h"
#include "objects/plugin/WKServices.h"
#include "objects/plugin/ZKClass.h"
#include "objects/plugin/ZKObject.h"
#include "objects/shapes/ZKObjectMarker.h"
#include "objects/shapes/ZKObjectShape.h"
#include "sound/device/CAudioDeviceMgr.h"
#include "sound/device/CAudioNullDeviceType.h"
#include "sound/player/WKSoundPlayer.h"
#include "tests/app/AppHarness.h"
#include "tests/app/AppUser.h"
#include "tests/kernel/FileTestSupport.h"
#include "tests/objects/BundleFolders.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNode.h"
#include "tree/states/ZKTreeNState.h"
#include "views/base/CBRendItem.h"
#include "views/library/CLRenderer.h"
#include "views/score/CSInfoBar.h"
#include "views/score/CSRendCtrl.h"
#include "views/score/CSRendLayer.h"
#include "views/score/CSToolBar.h"
#include "views/score/CSWindBox.h"
#include "views/score/CSWindow.h"
#include "widgets/conversions/JCConversions.h"
#include "widgets/dialogs/JCResponder.h"
#include "widgets/idle/JCIdlingCenter.h"
#include "widgets/rulebar/JCRulebar.h"

namespace fs = std::filesystem;

namespace {

const juce::ModifierKeys kCmd(juce::ModifierKeys::commandModifier);
// The Score window's height where the display has room for it.
constexpr int kRoadWindowHeight = 640;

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

// The file's frames of one channel, as floats.
std::vector<float> ReadRoadChannel(const std::string& path, int channel) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) return {};
    std::vector<float> all(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
    const sf_count_t read = sf_readf_float(file, all.data(), info.frames);
    sf_close(file);
    std::vector<float> samples;
    for (sf_count_t i = 0; i < read; ++i)
        samples.push_back(all[static_cast<size_t>(i * info.channels + channel)]);
    return samples;
}

// The frame of the file whose run of frames the captured channel plays from `from` on, looked
// for between `low` and `high`; -1 when none matches over a stretch.
long RoadFileOffset(const std::vector<float>& captured, const std::vector<float>& file, size_t from,
                    long low, long high) {
    const size_t stretch = 512;
    if (captured.size() < from + stretch) return -1;
    for (long offset = std::max(0L, low); offset < high; ++offset) {
        if (static_cast<size_t>(offset) + stretch >= file.size()) break;
        bool same = true;
        for (size_t i = 0; i < stretch && same; ++i)
            same = std::fabs(captured[from + i] - file[static_cast<size_t>(offset) + i]) < 1e-5f;
        if (same) return offset;
    }
    return -1;
}

// Upward zero crossings per second of the captured channel from `from` on.
double RoadCrossingsPerSecond(const std::vector<float>& samples, size_t from) {
    int crossings = 0;
    for (size_t i = from + 1; i < samples.size(); ++i) {
        if (samples[i - 1] < 0.0f && samples[i] >= 0.0f) ++crossings;
    }
    return samples.size() > from + 1
               ? crossings * 44100.0 / static_cast<double>(samples.size() - from)
               : 0.0;
}

void InstallBundledPlugins() {
    const std::string folder = TestRoot() + "app/Bundled/Plugins/";
    fs::remove_all(folder + "TestVect.bundle");
    InstallBundle(ZK_NOTATION_PLUGIN_PATH, folder, "NotationPlugin");
    InstallBundle(ZK_RECTANGLE_PLUGIN_PATH, folder, "RectanglePlugin");
    InstallBundle(ZK_SPIRAL_PLUGIN_PATH, folder, "SpiralPlugin");
    InstallBundle(ZK_IMAGE_PLUGIN_PATH, folder, "ImagePlugin");
}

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
    // A half-size copy beside it, small enough for the README (scripts/screenshots copies it).
    const std::string small = std::string(ZONO_SCREENSHOT_DIR) + "/" + name + "-small.png";
    const juce::Image halved = image.rescaled(image.getWidth() / 2, image.getHeight() / 2,
                                              juce::Graphics::highResamplingQuality);
    for (const auto& [file, picture] : {std::pair{path, image}, std::pair{small, halved}}) {
        fs::remove(file);
        juce::FileOutputStream stream{juce::File(file)};
        juce::PNGImageFormat png;
        EXPECT_TRUE(stream.openedOk() && png.writeImageToStream(picture, stream)) << file;
    }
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

// The item of the export settings' box whose text is that, chosen as a user chooses it.
void ChooseRoadItem(juce::ComboBox& box, const juce::String& text) {
    for (int i = 0; i < box.getNumItems(); ++i) {
        if (box.getItemText(i) == text) {
            box.setSelectedItemIndex(i, juce::sendNotificationSync);
            return;
        }
    }
    ADD_FAILURE() << "no item " << text;
}

// The toggle of the export settings whose text is that, set as a click sets it.
void SetRoadToggle(CSPanelScoxp& panel, const char* text, bool on) {
    auto* toggle = dynamic_cast<juce::Button*>(panel.FindChildByText(text));
    ASSERT_NE(toggle, nullptr) << text;
    if (toggle->getToggleState() != on) toggle->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_EQ(toggle->getToggleState(), on) << text;
}

std::vector<fs::path> RoadFilesIn(const fs::path& folder, const std::string& extension) {
    std::vector<fs::path> files;
    if (!fs::is_directory(folder)) return files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == extension) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The mean colour of a small square of the picture round the point.
juce::Colour RoadMeanColour(const juce::Image& image, juce::Point<int> at) {
    int r = 0, g = 0, b = 0, n = 0;
    for (int y = at.y - 2; y <= at.y + 2; ++y) {
        for (int x = at.x - 2; x <= at.x + 2; ++x) {
            if (!image.getBounds().contains(x, y)) continue;
            const juce::Colour c = image.getPixelAt(x, y);
            r += c.getRed();
            g += c.getGreen();
            b += c.getBlue();
            ++n;
        }
    }
    if (n == 0) return {};
    return juce::Colour(static_cast<juce::uint8>(r / n), static_cast<juce::uint8>(g / n),
                        static_cast<juce::uint8>(b / n));
}

int RoadColourDistance(juce::Colour a, juce::Colour b) {
    return std::max({std::abs(a.getRed() - b.getRed()), std::abs(a.getGreen() - b.getGreen()),
                     std::abs(a.getBlue() - b.getBlue())});
}

std::string ClassOf(const ZKNode* node) {
    return node->Object()->Class()->UserName().c_str();
}

// The middle of the layer's row in the column, in the column's pixels; x is -1 without a row.
juce::Point<int> RowShownAt(const CSRendCtrl& column, const ZKNode* layer) {
    for (const CBRendItem* item : column.GetItems()) {
        if (item->GetNode() != layer) continue;
        const ZGRect ctx = column.GetScale().MapToCtxRect(item->GetBounds());
        return {static_cast<int>(ctx.x0 + ctx.Width() / 2),
                column.getHeight() - static_cast<int>(ctx.y0 + ctx.Height() / 2)};
    }
    return {-1, -1};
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
    // Waits for what the road expects, the documents' idle calls going on meanwhile on their
    // clock.
    ::testing::AssertionResult SettleUntil(const std::string& what,
                                           const std::function<bool()>& condition,
                                           int deadlineMilliseconds = kWaitUntilDeadlineMs) {
        return harness.WaitFor(
            what,
            [&] {
                if (condition()) return true;
                IdleOnce();
                return false;
            },
            deadlineMilliseconds);
    }
    // A click on the layer's row in the column, which makes it the edited layer.
    void EditByClick(CSRendCtrl& column, ZKNode* layer) {
        const juce::Point<int> row = RowShownAt(column, layer);
        ASSERT_GE(row.x, 0) << "the column shows the layer's row";
        user.Click(column, row);
        ASSERT_TRUE(SettleUntil("the clicked row's layer to be the edited one",
                                [&] { return column.GetCurrentEditedLayer() == layer; }));
    }

    AppHarness harness;
    User user;
};

TEST_F(AppUserRoadSerial, FromTheFirstStartToASavedScoreReopenedAndTheQuit) {
    // --- 1. The first start: the main window, the rubrics, no alert, the user folders. ---------
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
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
    ASSERT_TRUE(SettleUntil("the new Score's processes to end",
                            [&] { return !body->IsProcessRunning(); }));
    Settle();
    WKSoundPlayer* player = body->GetPlayer();
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->IsValidSoundFile());
    const juce::String info = body->GetInfoBar().GetInfoLabel().getText();
    EXPECT_TRUE(info.contains("two-tones")) << info;
    EXPECT_TRUE(info.contains("20")) << "the duration: " << info;
    // Beside the rubrics at the screen's right, as a user would place it, whatever the display.
    const juce::Rectangle<int> room = RoomBesideRubrics();
    window->setBounds(room.withHeight(std::min(room.getHeight(), kRoadWindowHeight)));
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
    // The model clicked where the rubric's view shows it.
    CLRenderer* modelView = defaults->GetRenderer();
    ASSERT_NE(modelView, nullptr);
    const juce::Point<int> rectangleModelAt = ModelShownAt(*modelView, "Rectangle");
    ASSERT_GE(rectangleModelAt.x, 0) << "the libraries rubric shows the Rectangle model";
    user.Click(*modelView, rectangleModelAt);
    ASSERT_TRUE(SettleUntil("the clicked model to be the one the pencil copies", [&] {
        const ZKTreeSel model = CRubrics::sShared.GetCurrentShapeModel();
        return model.Nodes().size() == 1u && model.Nodes()[0] == rectangleModel;
    }));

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
    // The layer the rectangles go into: the one a new Score edits, or a click on its row.
    if (column->GetCurrentEditedLayer() != symbolLayers[0]) {
        ASSERT_NO_FATAL_FAILURE(EditByClick(*column, symbolLayers[0]));
    }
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
    ASSERT_NO_FATAL_FAILURE(EditByClick(*column, markerLayers[0]));
    // The play time: Ctrl+click in the time ruler plays from the clicked time, Space stops. The
    // Null device plays no block meanwhile, so the time stays where the click put it.
    CAudioNullDeviceType* nullDevice = CAudioDeviceMgr::sShared.NullDeviceType();
    ASSERT_NE(nullDevice, nullptr) << "the harness plays on the Null device";
    nullDevice->SetFreeRunning(false);
    JCRulebar& timeRuler = box->GetTimeRuler();
    double rulerBegin = 0.0;
    double rulerEnd = 0.0;
    timeRuler.GetMapRange(&rulerBegin, &rulerEnd);
    // Five seconds in, where the ruler reaches that far; a narrower window's ruler shows less,
    // and then the click goes three quarters along it.
    const double playFrom =
        std::min(5.0 * kZGSecondToMapUnit, rulerBegin + 0.75 * (rulerEnd - rulerBegin));
    const int clickX = static_cast<int>(
        std::lround((playFrom - rulerBegin) * timeRuler.getWidth() / (rulerEnd - rulerBegin)));
    const double clickedSeconds =
        (rulerBegin + clickX * (rulerEnd - rulerBegin) / timeRuler.getWidth()) / kZGSecondToMapUnit;
    user.Click(timeRuler, {clickX, timeRuler.getHeight() / 2}, kCmd);
    EXPECT_TRUE(player->IsUserPlay()) << "a Ctrl+click in the time ruler plays from there";
    EXPECT_TRUE(user.Key(*window, juce::KeyPress(juce::KeyPress::spaceKey)));
    EXPECT_FALSE(player->IsUserPlay()) << "Space stops";
    nullDevice->SetFreeRunning(true);
    EXPECT_NEAR(player->GetUserTime(), clickedSeconds, 1e-6);
    EXPECT_NEAR(clickedSeconds * kZGSecondToMapUnit, playFrom, 0.2 * kZGSecondToMapUnit);
    Settle();
    const size_t markersBefore = ChildrenOf(markerLayers[0]).size();
    EXPECT_TRUE(view->CanMenuCommand(kWKCmdID_MarkerNewAtPlayTime));
    // The menu's shortcut "T" is the command key with T, as every letter of the menus.
    EXPECT_TRUE(user.Key(*window, juce::KeyPress('t', kCmd, 0)));
    Settle();
    std::vector<ZKNode*> markers = ChildrenOf(markerLayers[0]);
    ASSERT_EQ(markers.size(), markersBefore + 1) << "\"T\" made a marker at the play time";
    EXPECT_NEAR(ZKObjectShape::GetMapBounds(markers.back()->Object()).x0,
                clickedSeconds * kZGSecondToMapUnit, 0.01);
    // Return puts the player back at its beginning, so that the play line no longer covers the
    // marker in the picture of this step.
    EXPECT_TRUE(user.Key(*window, juce::KeyPress(juce::KeyPress::returnKey)));
    Settle();
    EXPECT_NEAR(player->GetUserTime(), 0.0, 1e-6) << "Return puts the player at its beginning";
    // A spiral: its model pressed in the libraries rubric, dragged into the layer view and
    // dropped on an empty place of the symbol layer.
    ASSERT_NO_FATAL_FAILURE(EditByClick(*column, symbols));
    const size_t beforeSpiral = ChildrenOf(symbols).size();
    const juce::Point<int> spiralModelAt = ModelShownAt(*modelView, "Spiral");
    ASSERT_GE(spiralModelAt.x, 0) << "the libraries rubric shows the Spiral model";
    const juce::Point<int> dropAt(w * 55 / 100, h * 82 / 100);
    {
        // The whole gesture reaches the library view's window, which holds the mouse while its
        // button is down; the drag follows the pointer over the Score's window.
        const juce::Point<int> target = modelView->getLocalPoint(view, dropAt);
        user.Press(*modelView, spiralModelAt);
        // The drag starts over the model, a few pixels from the press.
        user.Drag(*modelView, spiralModelAt + juce::Point<int>(4, 4));
        user.Drag(*modelView, spiralModelAt + juce::Point<int>(8, 8));
        harness.RunLoop(5);
        EXPECT_TRUE(modelView->isDragAndDropActive()) << "the model is dragged";
        for (int step = 1; step <= 12; ++step) {
            user.Drag(*modelView, spiralModelAt + (target - spiralModelAt) * step / 12);
            harness.RunLoop(5);
        }
        user.Drag(*modelView, target);
        harness.RunLoop(20);
        user.Release(*modelView, target);
        harness.RunLoop(50);
        Settle();
    }
    {
        const std::vector<ZKNode*> withSpiral = ChildrenOf(symbols);
        ASSERT_EQ(withSpiral.size(), beforeSpiral + 1) << "the dropped model made a symbol";
        EXPECT_EQ(ClassOf(withSpiral.back()), "Spiral");
        const ZGRect bounds = ZKObjectShape::GetMapBounds(withSpiral.back()->Object());
        const ZGPoint& perPixel = view->GetScale().GetMapUnitsPerPixel();
        const ZGPoint origin = view->GetScale().GetCurrentMapOrigin();
        const ZGPoint dropped{origin.x + perPixel.x * dropAt.x,
                              origin.y + perPixel.y * (h - dropAt.y)};
        // Where it was dropped: the point of the drop lies in the new symbol's box.
        EXPECT_TRUE(bounds.x0 <= dropped.x && dropped.x <= bounds.x1 && bounds.y0 <= dropped.y &&
                    dropped.y <= bounds.y1)
            << bounds.x0 << "," << bounds.y0 << " " << bounds.x1 << "," << bounds.y1 << " drop "
            << dropped.x << "," << dropped.y;
    }
    SaveScreen("road-3");

    // --- 4. Select, move by mouse and by key, rename, group, undo twice and redo once. --------
    user.ClickCentre(body->GetToolBar().GetCursors().GetButton(kCSToolModeSelect));
    EXPECT_EQ(body->GetToolBar().GetCursors().GetToolMode(), kCSToolModeSelect);
    // The symbol layer stays the edited one since the spiral's drop.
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

    // The second rectangle added to the selection with Shift, then Ctrl+G groups them.
    user.Click(*view, drawn[1].getCentre(), juce::ModifierKeys(juce::ModifierKeys::shiftModifier));
    Settle();
    EXPECT_TRUE(first->NState().IsSelected(client));
    EXPECT_TRUE(second->NState().IsSelected(client));
    EXPECT_TRUE(user.Key(*window, juce::KeyPress('g', kCmd, 0)));
    Settle();
    EXPECT_EQ(ChildrenOf(symbols).size(), before + 3) << "a group of two, a rectangle, the spiral";
    EXPECT_EQ(first->Parent(), second->Parent());
    EXPECT_NE(first->Parent(), symbols);

    // Ctrl+Z twice: the group, then the name undone; Ctrl+Shift+Z: the name again.
    EXPECT_TRUE(user.Key(*window, juce::KeyPress('z', kCmd, 0)));
    Settle();
    EXPECT_EQ(ChildrenOf(symbols).size(), before + 4);
    EXPECT_EQ(first->Parent(), symbols);
    EXPECT_TRUE(user.Key(*window, juce::KeyPress('z', kCmd, 0)));
    Settle();
    EXPECT_EQ(std::string(first->Object()->Name().c_str()), modelName);
    EXPECT_TRUE(user.Key(
        *window, juce::KeyPress('z', kCmd.withFlags(juce::ModifierKeys::shiftModifier), 0)));
    Settle();
    EXPECT_EQ(std::string(first->Object()->Name().c_str()), "Bell");
    EXPECT_EQ(ChildrenOf(symbols).size(), before + 4);
    const ZGRect moved = ZKObjectShape::GetMapBounds(first->Object());
    EXPECT_DOUBLE_EQ(moved.x0, keyed.x0) << "the moves stay";
    SaveScreen("road-4");

    // --- 5. Play from the player rubric on the Null device: one second at speed 1, then at 2
    // and at -1. ------------------------------------------------------------------------------
    auto* playerRubric =
        dynamic_cast<CRubricPlayer*>(CRubrics::sShared.FindRubric(CRubrics::kPlayer));
    ASSERT_NE(playerRubric, nullptr);
    ASSERT_TRUE(CRubrics::sShared.IsVisible(CRubrics::kPlayer)) << "the player rubric shows";
    CAudioNullDeviceType* device = CAudioDeviceMgr::sShared.NullDeviceType();
    ASSERT_NE(device, nullptr) << "the harness plays on the Null device";
    device->SetFreeRunning(false);
    ASSERT_TRUE(SettleUntil("the player rubric to follow the Score",
                            [&] { return playerRubric->GetCurrentPlayer() == player; }));
    const std::vector<float> fileLeft = ReadRoadChannel(sound, 0);
    const std::vector<float> fileRight = ReadRoadChannel(sound, 1);
    ASSERT_EQ(fileLeft.size(), 20u * 44100u);
    // What the start fades over, at most: the comparisons begin after it.
    constexpr size_t kFade = 4096;
    constexpr size_t kSecond = 44100;
    // Plays the device's blocks, with the idle passes between them, until a second and the fade
    // have been captured.
    const auto playASecond = [&] {
        device->ClearCapture();
        for (int i = 0; i < 400 && device->CapturedFrames(0).size() < kSecond + kFade; ++i) {
            ASSERT_TRUE(device->Step(4));
            IdleOnce();
        }
    };
    device->Step(4);
    IdleOnce();
    const double startTime = player->GetUserTime();
    const unsigned int cursorsBefore = body->GetCursorUpdateCount();
    user.ClickCentre(playerRubric->PlayButton());
    EXPECT_TRUE(player->IsUserPlay());
    EXPECT_DOUBLE_EQ(player->GetUserSpeed(), 1.0);
    playASecond();
    {
        const std::vector<float> left = device->CapturedFrames(0);
        const std::vector<float> right = device->CapturedFrames(1);
        ASSERT_GE(left.size(), kSecond + kFade);
        const auto expected = static_cast<long>(startTime * 44100.0);
        const long offset = RoadFileOffset(left, fileLeft, kFade, expected, expected + 40000);
        ASSERT_GE(offset, 0) << "the captured left channel is the file's from " << startTime
                             << " s";
        EXPECT_EQ(RoadFileOffset(right, fileRight, kFade, offset, offset + 1), offset);
        // Sample for sample past the fade, on both channels.
        double worst = 0.0;
        for (size_t i = kFade; i < left.size(); ++i) {
            const size_t frame = static_cast<size_t>(offset) + i - kFade;
            worst = std::max({worst, std::fabs(double(left[i]) - fileLeft[frame]),
                              std::fabs(double(right[i]) - fileRight[frame])});
        }
        EXPECT_LT(worst, 1e-5);
    }
    const double afterSpeed1 = player->GetUserTime();
    EXPECT_NEAR(afterSpeed1 - startTime, 1.1, 0.2) << "the play position moved by about a second";
    EXPECT_GT(body->GetCursorUpdateCount(), cursorsBefore) << "the play cursor moved";
    for (int c = 0; c < 2; ++c) EXPECT_GT(playerRubric->LevelMeter(c).getEnergyLevel(), 0.1) << c;

    // The speed slider, clicked where it shows 2, then where it shows -1.
    juce::Slider& speed = playerRubric->SpeedSlider();
    const struct {
        double speed;
        double leftHz;
    } speeds[] = {{2.0, 880.0}, {-1.0, 440.0}};
    for (const auto& step : speeds) {
        const int x = static_cast<int>(std::lround(speed.getPositionOfValue(step.speed)));
        user.Click(speed, {x, speed.getHeight() / 2});
        EXPECT_NEAR(player->GetUserSpeed(), step.speed, 0.05) << step.speed;
        EXPECT_TRUE(player->IsUserPlay()) << step.speed;
        const double before = player->GetUserTime();
        playASecond();
        const std::vector<float> left = device->CapturedFrames(0);
        EXPECT_NEAR(RoadCrossingsPerSecond(left, kFade), step.leftHz, step.leftHz * 0.03)
            << step.speed;
        EXPECT_NEAR((player->GetUserTime() - before) / step.speed, 1.1, 0.2) << step.speed;
        for (int c = 0; c < 2; ++c)
            EXPECT_GT(playerRubric->LevelMeter(c).getEnergyLevel(), 0.1) << step.speed << " " << c;
    }
    EXPECT_EQ(playerRubric->SpeedLabel().getText(),
              CRubricPlayer::SpeedText(player->GetUserSpeed()));
    harness.RunLoop(20);
    SaveScreen("road-5");
    user.ClickCentre(playerRubric->PlayButton());
    EXPECT_FALSE(player->IsUserPlay());
    device->Step(4);
    IdleOnce();
    device->SetFreeRunning(true);
    // Back to the Score: a click on an empty place of its view takes the keys there again.
    user.Click(*view, {w / 2, h - 6});
    Settle();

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
    EXPECT_EQ(ChildrenOf(LayersOf(score, ZKObjectLayerSymbol::_ClassQCastFlag())[0]).size(),
              before + 4);
    EXPECT_EQ(ChildrenOf(LayersOf(score, ZKObjectLayerMarker::_ClassQCastFlag())[0]).size(),
              markersBefore + 1);
    ASSERT_NE(body->GetPlayer(), nullptr);
    EXPECT_TRUE(body->GetPlayer()->IsValidSoundFile()) << "the sound link kept";
    {
        const std::vector<ZKNode*> reopened =
            ChildrenOf(LayersOf(score, ZKObjectLayerSymbol::_ClassQCastFlag())[0]);
        ASSERT_EQ(reopened.size(), before + 4);
        EXPECT_EQ(std::string(reopened[before]->Object()->Name().c_str()), "Bell");
        const ZGRect again = ZKObjectShape::GetMapBounds(reopened[before]->Object());
        EXPECT_DOUBLE_EQ(again.x0, moved.x0);
        EXPECT_DOUBLE_EQ(again.y1, moved.y1);
    }

    // --- 7. Export the view as a series of PNG pages, then an HTML5 movie with its MP3. -------
    CDocWindow* reopenedWindow = document->GetDocWindow();
    ASSERT_NE(reopenedWindow, nullptr);
    CSRendLayer* shownView = body->GetScoreWindBox(0)->GetRendLayer();
    ASSERT_NE(shownView, nullptr);
    body->SetCurrentRendererTarget(shownView, false);
    // Back to the beginning with the player rubric's button (Alt-click: to the very start); the
    // view follows the play position there.
    {
        auto* rubric =
            dynamic_cast<CRubricPlayer*>(CRubrics::sShared.FindRubric(CRubrics::kPlayer));
        ASSERT_NE(rubric, nullptr);
        ASSERT_TRUE(SettleUntil("the player rubric to follow the reopened Score",
                                [&] { return rubric->GetCurrentPlayer() == body->GetPlayer(); }));
        user.ClickCentre(rubric->ToBeginButton(),
                         juce::ModifierKeys(juce::ModifierKeys::altModifier));
        Settle();
        EXPECT_DOUBLE_EQ(body->GetPlayer()->GetUserTime(), 0.0);
    }
    // Nothing selected: the pictures show no handles, and neither does the view then.
    user.Click(*shownView, {shownView->getWidth() / 2, shownView->getHeight() - 6});
    Settle();
    // The program's own page template, as it is installed beside it.
    {
        const fs::path resources = WKGetStandardPath(kWKStdPathResources).c_str();
        fs::create_directories(resources);
        const fs::path shipped = fs::path(ZONOSCRIBE_PROGRAM_PATH).parent_path() / "Bundled" /
                                 "Resources" / kZKScoxpHtmlTemplateFileName;
        ASSERT_TRUE(fs::is_regular_file(shipped)) << shipped;
        fs::copy_file(shipped, resources / kZKScoxpHtmlTemplateFileName,
                      fs::copy_options::overwrite_existing);
    }
    juce::ApplicationCommandManager& commands = *harness.App().GetCommandManager();
    // The export's shortcut typed into the Score's window, its folder chooser's proposal taken:
    // the folder the export wrote.
    const auto runExport = [&](int command, const juce::KeyPress& key) {
        reopenedWindow->toFront(true);
        EXPECT_TRUE(harness.WaitFor("the reopened Score's window to take the commands", [&] {
            juce::ApplicationCommandInfo info(command);
            return commands.getTargetForCommand(command, info) == reopenedWindow;
        }));
        EXPECT_TRUE(user.Key(*reopenedWindow, key)) << command;
        // The documents' idle calls go on meanwhile, on their clock.
        EXPECT_TRUE(SettleUntil(
            "the export to end", [] { return !ZKScoxpMgr::sShared.IsIdlingRegistered(); }, 120000))
            << command;
        Settle();
        fs::path written;
        for (const AskedQuestion& question : harness.Responder().Questions()) {
            if (question.kind == QuestionKind::kSaveFolder)
                written = question.start.getFullPathName().toStdString();
        }
        return written;
    };
    const juce::Image viewShown =
        shownView->createComponentSnapshot(shownView->getLocalBounds(), true);
    std::optional<ZKScoxpParam> pagesJob;
    harness.Responder()
        .AnswerDialog([&pagesJob](juce::Component& content) {
            auto& panel = dynamic_cast<CSPanelScoxp&>(content);
            ChooseRoadItem(panel.PageModeBox(), "Export Images From Current View");
            ChooseRoadItem(panel.ImageFormatBox(), "Png");
            SetRoadToggle(panel, "Show Horizontal Rule Bar", false);
            SetRoadToggle(panel, "Show Vertical Rule Bar", false);
            SetRoadToggle(panel, "High Resolution (144 DPI)", false);
            EXPECT_TRUE(ClickButtonNamed(content, "Export..."));
            pagesJob = panel.Param();
            return panel.Result();
        })
        .AcceptProposal(QuestionKind::kSaveFolder)
        .AnswerAlert(kJCAlertFirstButton);
    const size_t askedBeforePages = harness.Responder().Questions().size();
    const fs::path pages = runExport(
        kWKCmdID_DocumentExportAsImages,
        juce::KeyPress('e', kCmd.withFlags(juce::ModifierKeys::shiftModifier), 0));
    // Named after the Score, in its folder.
    EXPECT_EQ(pages, fs::path(folder / "first-road"));
    ASSERT_TRUE(pagesJob.has_value());
    EXPECT_EQ(harness.Responder().AnswersLeft(), 0u);
    EXPECT_GE(harness.Responder().Questions().size(), askedBeforePages + 2);
    const std::vector<fs::path> pngs = RoadFilesIn(pages, ".png");
    ASSERT_EQ(pngs.size(), pagesJob->PageCount()) << pages;
    ASSERT_GE(pngs.size(), 1u);
    {
        // The first page starts where the view starts: each rectangle shows there as the view
        // showed it, and the places between them show the score's ground.
        const juce::Image page = juce::ImageFileFormat::loadFrom(juce::File(pngs[0].string()));
        ASSERT_TRUE(page.isValid()) << pngs[0];
        SaveScreenshotPicture(viewShown, "road-7-view");
        SaveScreenshotPicture(page, "road-7-page");
        const double sx = static_cast<double>(page.getWidth()) / viewShown.getWidth();
        const double sy = static_cast<double>(page.getHeight()) / viewShown.getHeight();
        const auto inPage = [&](juce::Point<int> p) {
            return juce::Point<int>(static_cast<int>(p.x * sx), static_cast<int>(p.y * sy));
        };
        const CBRendScale& scale = shownView->GetScale();
        const ZGPoint& perPixel = scale.GetMapUnitsPerPixel();
        const ZGPoint origin = scale.GetCurrentMapOrigin();
        const int viewHeight = shownView->getHeight();
        const std::vector<ZKNode*> shapes =
            ChildrenOf(LayersOf(score, ZKObjectLayerSymbol::_ClassQCastFlag())[0]);
        const juce::Point<int> ground(shownView->getWidth() / 2, viewHeight - 12);
        const juce::Colour groundShown = RoadMeanColour(viewShown, ground);
        EXPECT_LT(RoadColourDistance(RoadMeanColour(page, inPage(ground)), groundShown), 24);
        // The rectangles are outlines: the pixels of their lines in the box round each one that
        // the view shows whole, in the view and on the page.
        const auto inkIn = [&](const juce::Image& image, juce::Rectangle<int> box, double fx,
                               double fy) {
            int ink = 0;
            for (int y = box.getY(); y < box.getBottom(); ++y) {
                for (int x = box.getX(); x < box.getRight(); ++x) {
                    const juce::Point<int> at(static_cast<int>(x * fx), static_cast<int>(y * fy));
                    if (image.getBounds().contains(at) &&
                        RoadColourDistance(image.getPixelAt(at.x, at.y), groundShown) > 40)
                        ++ink;
                }
            }
            return ink;
        };
        int checked = 0;
        for (size_t i = before; i < shapes.size(); ++i) {
            if (ClassOf(shapes[i]) != "Rectangle") continue;
            const ZGRect b = ZKObjectShape::GetMapBounds(shapes[i]->Object());
            const auto left = static_cast<int>((b.x0 - origin.x) / perPixel.x);
            const auto right = static_cast<int>((b.x1 - origin.x) / perPixel.x);
            const auto top = static_cast<int>(viewHeight - (b.y1 - origin.y) / perPixel.y);
            const auto bottom = static_cast<int>(viewHeight - (b.y0 - origin.y) / perPixel.y);
            const juce::Rectangle<int> box =
                juce::Rectangle<int>::leftTopRightBottom(left, top, right, bottom).expanded(3);
            if (!shownView->getLocalBounds().reduced(4).contains(box)) continue;
            const int shownInk = inkIn(viewShown, box, 1.0, 1.0);
            EXPECT_GT(shownInk, box.getWidth())
                << i << ": the view shows the rectangle in " << box.toString();
            const int pageInk = inkIn(page, box, sx, sy);
            EXPECT_NEAR(pageInk, shownInk, shownInk / 5 + 4)
                << i << ": the page shows it at the same place";
            // And nothing of it outside: the box's inside, away from the lines, is ground.
            const juce::Rectangle<int> inside =
                box.reduced(box.getWidth() / 4, box.getHeight() / 4);
            EXPECT_EQ(inkIn(page, inside, sx, sy), inkIn(viewShown, inside, 1.0, 1.0)) << i;
            ++checked;
        }
        EXPECT_GE(checked, 1) << "a rectangle shows whole in the view";
    }

    std::optional<ZKScoxpParam> movieJob;
    harness.Responder()
        .AnswerDialog([&movieJob](juce::Component& content) {
            auto& panel = dynamic_cast<CSPanelScoxp&>(content);
            ChooseRoadItem(panel.PageModeBox(), "Movie With All Zonogram");
            ChooseRoadItem(panel.MovieFormatBox(), "Html5");
            ChooseRoadItem(panel.MovieImageBox(), "Png");
            ChooseRoadItem(panel.MovieSoundBox(), "Mp3");
            EXPECT_TRUE(ClickButtonNamed(content, "Export..."));
            movieJob = panel.Param();
            return panel.Result();
        })
        .AcceptProposal(QuestionKind::kSaveFolder)
        .AnswerAlert(kJCAlertFirstButton);
    const fs::path movie = runExport(kWKCmdID_DocumentExportAsMovie, juce::KeyPress('e', kCmd, 0));
    // The Score's name is taken by the pictures' folder: the proposal numbers past it.
    EXPECT_EQ(movie, fs::path(folder / "first-road1"));
    ASSERT_TRUE(movieJob.has_value());
    EXPECT_EQ(harness.Responder().AnswersLeft(), 0u);
    EXPECT_EQ(harness.Responder().Last().message, "Export Successful.");
    EXPECT_EQ(RoadFilesIn(movie / "images", ".png").size(), movieJob->PageCount());
    const fs::path mp3 = movie / "sound" / "sound.mp3";
    ASSERT_TRUE(fs::is_regular_file(mp3));
    EXPECT_GT(fs::file_size(mp3), 20u * 1000u) << "twenty seconds of sound";
    {
        std::ifstream in(movie / "home.html");
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_NE(text.str().find("src=\"sound/sound.mp3\""), std::string::npos)
            << "the page's player names the sound file";
    }
    SaveScreen("road-7");

    // --- 8. Quit with Ctrl+Q: the question with an unsaved change, "Cancel" keeps the program
    // running; saved, no question. ---------------------------------------------------------------
    // An unsaved change: a symbol that the view shows clicked, then moved by a key.
    {
        ZKNode* symbolLayer = LayersOf(score, ZKObjectLayerSymbol::_ClassQCastFlag())[0];
        CSRendLayer& reopenedView = *body->GetScoreWindBox(0)->GetRendLayer();
        ASSERT_EQ(body->GetScoreWindBox(0)->GetRendCtrl()->GetCurrentEditedLayer(), symbolLayer);
        const CBRendScale& scale = reopenedView.GetScale();
        const ZGPoint origin = scale.GetCurrentMapOrigin();
        const ZGPoint& perPixel = scale.GetMapUnitsPerPixel();
        ZKNode* shown = nullptr;
        juce::Point<int> centre;
        for (ZKNode* shape : ChildrenOf(symbolLayer)) {
            const ZGRect b = ZKObjectShape::GetMapBounds(shape->Object());
            const juce::Point<int> at(
                static_cast<int>(std::lround(((b.x0 + b.x1) / 2 - origin.x) / perPixel.x)),
                reopenedView.getHeight() -
                    static_cast<int>(std::lround(((b.y0 + b.y1) / 2 - origin.y) / perPixel.y)));
            if (shown == nullptr && reopenedView.getLocalBounds().reduced(10).contains(at)) {
                shown = shape;
                centre = at;
            }
        }
        ASSERT_NE(shown, nullptr) << "the view shows a symbol";
        user.Click(reopenedView, centre);
        Settle();
        ASSERT_TRUE(shown->NState().IsSelected(reopenedView.GetNSClient()))
            << "a click selects the symbol under it";
        EXPECT_TRUE(user.Key(*reopenedWindow, juce::KeyPress(juce::KeyPress::leftKey)));
        Settle();
        EXPECT_TRUE(document->IsModified()) << "the move is an unsaved change";
    }
    harness.Responder().AnswerAlert(kJCAlertThirdButton);
    user.Key(*main, juce::KeyPress('q', kCmd, 0));
    EXPECT_TRUE(harness.WaitForAnswers("the question about the unsaved change"));
    if (harness.Responder().Last().kind == QuestionKind::kAlert) {
        ASSERT_GE(harness.Responder().Last().buttons.size(), 3);
        EXPECT_EQ(harness.Responder().Last().buttons[2], "Cancel");
    }
    EXPECT_FALSE(juce::MessageManager::getInstance()->hasStopMessageBeenSent());
    EXPECT_NE(harness.App().GetActiveDocument(), nullptr);
    EXPECT_TRUE(main->isShowing());
    // Saved with Ctrl+S to its own file: no question.
    EXPECT_TRUE(user.Key(*reopenedWindow, juce::KeyPress('s', kCmd, 0)));
    Settle();
    EXPECT_FALSE(document->IsModified());
    const size_t asked = harness.Responder().Questions().size();
    harness.TakeLog();
    EXPECT_TRUE(user.Key(*main, juce::KeyPress('q', kCmd, 0)));
    EXPECT_EQ(harness.Responder().Questions().size(), asked) << "no question when saved";
    EXPECT_TRUE(harness.Logged("# Application Quit."));
    EXPECT_TRUE(juce::MessageManager::getInstance()->hasStopMessageBeenSent());
    harness.Shutdown();
}

}  // namespace
