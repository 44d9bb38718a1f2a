// The inspector rubric in the running application over a Score: which boxes a selection shows,
// in which order and colours, what the header says, folding, edits made through the panels and
// recorded as undoable steps, and that nothing reaches objects or windows freed before the next
// pass (run under AddressSanitizer); the bundled classes' panels, each as a user sees it.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <juce_gui_extra/juce_gui_extra.h>

#include "app/CApplication.h"
#include "app/CDocWindow.h"
#include "app/CDocument.h"
#include "app/rubrics/CInspBox.h"
#include "app/rubrics/CRubricInspector.h"
#include "app/rubrics/CRubrics.h"
#include "engine/commands/WKCommands.h"
#include "engine/commands/WKGandler.h"
#include "engine/commands/WKGandlerParam.h"
#include "engine/documents/WKTreeHandler.h"
#include "graphics/geometry/ZGGeometry.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValueHelpers.h"
#include "objects/gui/ZKGUICtrlMirror.h"
#include "objects/gui/ZKGUIDescMirror.h"
#include "objects/layers/ZKObjectLayerGroup.h"
#include "objects/layers/ZKObjectLayerMarker.h"
#include "objects/layers/ZKObjectLayerSymbol.h"
#include "objects/plugin/ZKClassEntry.h"
#include "objects/plugin/ZKGUIDesc.h"
#include "objects/plugin/ZKObject.h"
#include "objects/shapes/ZKObjectMarker.h"
#include "objects/shapes/ZKObjectShape.h"
#include "objects/shapes/ZKObjectSymbolVect.h"
#include "tests/app/AppHarness.h"
#include "tests/engine/TestBackLayer.h"
#include "tests/kernel/FileTestSupport.h"
#include "tests/objects/BundleFolders.h"
#include "tests/views/ViewsTestSupport.h"
#include "tree/actions/ZKTreeActionParam.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNode.h"
#include "tree/states/ZKTreeNState.h"
#include "views/base/CBRenderer.h"
#include "views/base/CBWindBox.h"
#include "views/base/CBWindow.h"
#include "views/score/CSRendLayer.h"
#include "views/score/CSWindow.h"
#include "widgets/controls/JCTextEditor.h"

namespace fs = std::filesystem;

namespace {

constexpr int kCmdPrevious = 8255;
constexpr int kCmdCurrent = 8254;
constexpr int kCmdNext = 8256;
constexpr unsigned int kTestVectSlider = 21;
// The test class titles its panel with the name of its C++ class.
constexpr const char* kTestVectTitle = "CTestVect";
constexpr unsigned int kPenAngleSlider = 7;
const juce::ModifierKeys kLeft(juce::ModifierKeys::leftButtonModifier);

juce::MouseEvent MouseAt(juce::Component& component, juce::Point<int> at, juce::ModifierKeys mods) {
    const juce::Time now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at.toFloat(), mods,
                            juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                            &component, &component, now, at.toFloat(), now, 1, false);
}

void Click(juce::Component& component) {
    const juce::Point<int> centre = component.getLocalBounds().getCentre();
    component.mouseDown(MouseAt(component, centre, kLeft));
    component.mouseUp(MouseAt(component, centre, kLeft));
}

// A left-button drag along the component's middle line, from one x to the other in steps.
void Drag(juce::Component& component, int fromX, int toX) {
    const int y = component.getHeight() / 2;
    component.mouseDown(MouseAt(component, {fromX, y}, kLeft));
    for (int x = fromX + 10; x <= toX; x += 10) component.mouseDrag(MouseAt(component, {x, y}, kLeft));
    component.mouseUp(MouseAt(component, {toX, y}, kLeft));
}

// A vector symbol whose inspector panel asks for idle calls and counts the panel events that
// reach it: the open events that fill it from the objects, the idle events while an analysis
// runs.
class CTestCounted : public ZKObjectSymbolVect {
    ZK_DECLARE_CONCRETE_CLASS(CTestCounted, "tstCnt")

public:
    static constexpr const char* kTitle = "Counted";
    struct Counts {
        int opens = 0;
        int idles = 0;
    };
    static Counts& Heard() {
        static Counts counts;
        return counts;
    }
    static ZKGUIDesc* BuildInspectorGUIDesc() {
        return new ZKGUIDesc("-title:\"%s\" -multisel:1 -idle:1", kTitle);
    }
    int zkmInspector(ZKGUIDesc&, ZKGUIEvent& event) {
        if (event.signal == kZKGUISignalOpen) ++Heard().opens;
        if (event.signal == kZKGUISignalIdle) ++Heard().idles;
        return 0;
    }
    static int pluginMain(void* record) {
        static ZKClass* sClass = nullptr;
        return ZKClassEntry<CTestCounted, ZKObjectSymbolVect>(
            record, &sClass, {"CTestCounted", "Tests", "Counted Symbol"}, [](ZKClass* cls) {
                ZKDeclareSlot<kZKSlotInspector>(cls, &CTestCounted::zkmInspector);
            });
    }
};

int LoadClassesWithCountedSymbol() {
    return LoadClassesWithTestBackLayerAnd(&CTestCounted::pluginMain, "CTestCounted");
}

// A view of the whole tree whose selection follows the engine's edits as the views' base does,
// and that takes the three navigation commands, counting them.
class SelectionView : public RecordingRenderer {
public:
    SelectionView(WKDocument* document, CBWindow* window)
        : RecordingRenderer(document, window, "view", nullptr, juce::Colours::white) {}
    void ListenToGandler(const ZKTreeActionParam& param) override {
        CBRenderer::ListenToGandler(param);
    }
    bool OnMenuUpdate(int id, juce::ApplicationCommandInfo& info) const override {
        if (id == kCmdPrevious || id == kCmdCurrent || id == kCmdNext) {
            info.setActive(true);
            return true;
        }
        return CBRenderer::OnMenuUpdate(id, info);
    }
    bool OnMenuCommand(const juce::ApplicationCommandTarget::InvocationInfo& info) override {
        if (info.commandID == kCmdPrevious || info.commandID == kCmdCurrent ||
            info.commandID == kCmdNext) {
            commands.push_back(info.commandID);
            return true;
        }
        return CBRenderer::OnMenuCommand(info);
    }
    std::vector<int> commands;
};

class SelectionBox : public CBWindBox {
public:
    SelectionBox(WKDocument* document, CBWindow* window)
        : CBWindBox(document, window), fView(std::make_unique<SelectionView>(document, window)) {
        AddRenderer(fView.get());
    }
    ~SelectionBox() override {
        RemoveRenderer(fView.get());
        fView.reset();
    }
    void ResizeWindBox(const juce::Rectangle<int>& bounds) override {
        fView->setBounds(bounds.withZeroOrigin());
    }
    SelectionView& View() { return *fView; }

private:
    std::unique_ptr<SelectionView> fView;
};

class SelectionBody : public CBWindow {
public:
    SelectionBody(CDocument& document, CDocWindow& window) : CBWindow(&document, &window) {}
    CBWindBox* CreateWindBoxSelf() override { return new SelectionBox(GetDocument(), this); }
    void NotifyWindBoxesHasChanged() override { Layout(); }
    void resized() override { Layout(); }

private:
    void Layout() {
        for (int i = 0; i < GetWindBoxCount(); ++i) {
            GetWindBox(i)->setBounds(getLocalBounds());
            GetWindBox(i)->ResizeWindBox(getLocalBounds());
        }
    }
};

class Inspector : public ::testing::Test {
protected:
    void SetUp() override {
        PrepareHarnessFolders();
        CApplication::SetPluginLoader(&LoadClassesWithCountedSymbol);
        CDocWindow::SetBodyMaker([](CDocument& document, CDocWindow& window) -> CBWindow* {
            return new SelectionBody(document, window);
        });
        ASSERT_EQ(harness.Start(), 0);
        ASSERT_TRUE(harness.WaitUntilStarted());
        inspector = dynamic_cast<CRubricInspector*>(CRubrics::sShared.FindRubric(CRubrics::kInspector));
        ASSERT_NE(inspector, nullptr);
        CRubrics::sShared.SetVisible(CRubrics::kInspector, true);
        ASSERT_TRUE(inspector->IsRubricVisible());
    }
    void TearDown() override { CDocWindow::SetBodyMaker(nullptr); }

    // A new Score without sound, its window's view current.
    void NewScore() {
        score = harness.NewScoreWithoutSound();
        ASSERT_NE(score, nullptr);
        CBWindow* body = score->GetDocWindow()->GetBody();
        ASSERT_NE(body, nullptr);
        if (body->GetWindBoxCount() == 0) body->ApplyUserSettingsToWindow(BoxSettings({1.0}));
        ASSERT_GT(body->GetWindBoxCount(), 0);
        view = &static_cast<SelectionBox*>(body->GetWindBox(0))->View();
        body->SetCurrentRendererTarget(view, false);
        ASSERT_EQ(body->GetCurrentRenderer(), view);
    }

    ZKNode* LayerOf(const ZKClass* cls) const {
        for (ZKNode* node : score->Tree()->Nodes())
            if (node->Object() != nullptr && node->Object()->IsKindOf(cls)) return node;
        return nullptr;
    }

    // A new object of the class, with the arguments, as the last child of the layer.
    ZKNode* Add(const char* classID, const char* args, const ZKClass* layerClass) {
        ZKNode* layer = LayerOf(layerClass);
        EXPECT_NE(layer, nullptr);
        ZKObject* object = ZKNewWithArgsText<ZKObject>(ZKClassIDFromText(classID), args);
        EXPECT_NE(object, nullptr);
        if (object == nullptr || layer == nullptr) return nullptr;
        EXPECT_EQ(score->TreeHandler().DoEasyAddNewObject(&object, layer->Object(),
                                                          kZKLinkModeLastChild),
                  0);
        EXPECT_EQ(score->History().Reopen(), 0);
        return object->Node();
    }
    ZKNode* AddTestVect(int x) {
        const std::string bounds = "-bounds:(" + std::to_string(x) + ";0;" + std::to_string(x + 10) + ";10)";
        return Add("tstVect", bounds.c_str(), ZKObjectLayerSymbol::_Class());
    }
    // The Score's tree as the property list it is saved as.
    std::string TreeForm() const {
        ZKDictionary form;
        EXPECT_EQ(score->Tree()->WriteToDictionary(&form), 0);
        ZKString text;
        EXPECT_EQ(form.SaveToXmlString(&text, true), 0);
        return text.c_str();
    }
    ZKNode* AddMarker() { return Add("_marker", "", ZKObjectLayerMarker::_Class()); }
    ZKNode* AddCounted() { return Add("tstCnt", "-bounds:(0;0;10;10)", ZKObjectLayerSymbol::_Class()); }

    // The nodes become the view's selection, which it rebuilds at once.
    void Select(const std::vector<ZKNode*>& nodes) {
        ZKTree* tree = score->Tree();
        for (ZKNode* node : tree->Nodes()) node->NState().SetSelected(view->GetNSClient(), false, false);
        if (!nodes.empty())
            tree->NState().ApplyTreeSel(view->GetNSClient(),
                                        ZKTreeSelWithRawSelNodes(tree, ZKNodeArray(nodes.begin(), nodes.end())),
                                        true);
        view->ImmediateRefresh(kCBRendStateHilite, true);
    }

    // The shown boxes, top first, as "title" lines.
    std::vector<std::string> ShownTitles() const {
        std::vector<std::string> titles;
        for (int i = 0; i < inspector->BoxList().GetBoxCount(); ++i) {
            const CInspBoxBase* box = inspector->BoxList().GetBox(i);
            if (box->isVisible()) titles.push_back(box->Header().TitleButton().getZuttonText().toStdString());
        }
        return titles;
    }
    CInspBox* ShownBox(const std::string& title) const {
        for (int i = 0; i < inspector->BoxList().GetBoxCount(); ++i) {
            auto* box = dynamic_cast<CInspBox*>(inspector->BoxList().GetBox(i));
            if (box != nullptr && box->isVisible() &&
                box->Header().TitleButton().getZuttonText().toStdString() == title)
                return box;
        }
        return nullptr;
    }
    // The box of the class's description that allows several objects (multiple) or one only.
    CInspBox* BoxOfClass(const char* classID, bool multiple) const {
        for (int i = 0; i < inspector->BoxList().GetBoxCount(); ++i) {
            auto* box = dynamic_cast<CInspBox*>(inspector->BoxList().GetBox(i));
            if (box == nullptr || box->GetBoxClass() == nullptr ||
                box->GetBoxClass()->ClassID() != ZKClassIDFromText(classID))
                continue;
            const bool multi = (box->GetDescription()->Flags() & kZKGUIPanelMultiSel) != 0;
            const bool mono = (box->GetDescription()->Flags() & kZKGUIPanelMonoSel) != 0;
            if (multiple ? (multi && !mono) : (mono && !multi)) return box;
        }
        return nullptr;
    }
    static juce::Component* Widget(CInspBox* box, unsigned int controlID) {
        ZKGUICtrlMirror* control = box->GetDescription()->GetControllerByID(controlID);
        return control != nullptr ? static_cast<juce::Component*>(control->GetNativeController())
                                  : nullptr;
    }

    // The rubric as its window shows it, saved; the picture.
    // The shown boxes are as wide as the part of the list that the view shows beside its
    // scroll bar, as JUCE has placed the bar; that width.
    int ExpectBoxesInSight() {
        const int visibleWidth = inspector->ListViewport().getMaximumVisibleWidth();
        EXPECT_EQ(inspector->BoxList().getWidth(), visibleWidth);
        for (int i = 0; i < inspector->BoxList().GetBoxCount(); ++i) {
            const CInspBoxBase* box = inspector->BoxList().GetBox(i);
            if (box->isVisible()) {
                EXPECT_EQ(box->getRight(), visibleWidth);
            }
        }
        return visibleWidth;
    }

    juce::Image SavePicture(const std::string& name) {
        harness.RunLoop(50);
        // Drawn from the rubric window, over the window's own background.
        juce::Component* window = inspector->getTopLevelComponent();
        return SaveImage(window->createComponentSnapshot(
                             window->getLocalArea(inspector, inspector->getLocalBounds()), true),
                         name);
    }
    static juce::Image SaveImage(const juce::Image& image, const std::string& name) {
        SaveScreenshotPicture(image, name);
        return image;
    }
    // The header bar's colour in the picture, beside the box's title text.
    juce::Colour HeaderPixel(const juce::Image& image, CInspBox* box) const {
        const juce::Point<int> at = box->getScreenPosition() - inspector->getScreenPosition();
        return image.getPixelAt(at.x + box->getWidth() - 30, at.y + 12);
    }

    AppHarness harness;
    CRubricInspector* inspector = nullptr;
    CDocument* score = nullptr;
    SelectionView* view = nullptr;
};

}  // namespace

TEST_F(Inspector, OneTestVectorShowsItsBoxesInOrderWithGreyHeaders) {
    ASSERT_NO_FATAL_FAILURE(NewScore());
    ZKNode* symbol = AddTestVect(0);
    Select({symbol});
    inspector->idlingCallbackSub();
    EXPECT_EQ(inspector->Header().Label().getText(), "1 Symbol Selected");
    CInspBox* single = BoxOfClass("_symbol", false);
    CInspBox* multiple = BoxOfClass("_symbol", true);
    ASSERT_NE(single, nullptr);
    ASSERT_NE(multiple, nullptr);
    const std::string singleTitle = single->Header().TitleButton().getZuttonText().toStdString();
    EXPECT_EQ(ShownTitles(), (std::vector<std::string>{singleTitle, "Pen", "Brush", kTestVectTitle}));
    EXPECT_FALSE(multiple->isVisible());
    CInspBox* pen = ShownBox("Pen");
    CInspBox* brush = ShownBox("Brush");
    CInspBox* own = ShownBox(kTestVectTitle);
    ASSERT_TRUE(pen != nullptr && brush != nullptr && own != nullptr);
    EXPECT_FALSE(pen->IsOpened()) << "the vector panels start folded";
    EXPECT_FALSE(brush->IsOpened());
    EXPECT_TRUE(own->IsOpened());
    EXPECT_TRUE(pen->IsGUIDescOptionNomac());
    EXPECT_FALSE(inspector->Note().isVisible())
        << "every setting of the pen panel is drawn on Linux: no note calls it unavailable";

    // Heights and gaps: open boxes are their panel and 27 high, then 9; folded ones 23, then 1.
    int panelHeight = 0;
    single->GetDescription()->GetPanelSize(nullptr, &panelHeight);
    const int visibleWidth = ExpectBoxesInSight();
    EXPECT_EQ(single->getBounds(), juce::Rectangle<int>(0, 0, visibleWidth, panelHeight + 27));
    EXPECT_EQ(pen->getY(), panelHeight + 27 + 9);
    EXPECT_EQ(pen->getHeight(), 23);
    EXPECT_EQ(brush->getY(), pen->getBottom() + 1);
    EXPECT_EQ(own->getY(), brush->getBottom() + 1);
    // The test class gives its panel no height: the box reaches down to its slider (20 high at
    // 10, placed 4 lower as sliders are), and a margin.
    own->GetDescription()->GetPanelSize(nullptr, &panelHeight);
    EXPECT_EQ(panelHeight, 0);
    EXPECT_EQ(own->getHeight(), 10 + 4 + 20 + 4 + 27);
    EXPECT_TRUE(Widget(own, kTestVectSlider)->isShowing());
    EXPECT_EQ(inspector->BoxList().getHeight(), own->getBottom() + 9 + 16);

    const juce::Image picture = SavePicture("app_inspector_one_symbol");
    for (CInspBox* box : {single, pen, brush, own})
        EXPECT_EQ(HeaderPixel(picture, box), kColorBoxHeaderMonoSel)
            << box->Header().TitleButton().getZuttonText();
}

TEST_F(Inspector, TwoTestVectorsShowTheMultipleBoxesInRed) {
    ASSERT_NO_FATAL_FAILURE(NewScore());
    ZKNode* first = AddTestVect(0);
    ZKNode* second = AddTestVect(20);
    Select({first, second});
    inspector->idlingCallbackSub();
    EXPECT_EQ(inspector->Header().Label().getText(), "2 Symbols Selected");
    CInspBox* single = BoxOfClass("_symbol", false);
    CInspBox* multiple = BoxOfClass("_symbol", true);
    ASSERT_TRUE(single != nullptr && multiple != nullptr);
    EXPECT_FALSE(single->isVisible());
    const std::string multipleTitle = multiple->Header().TitleButton().getZuttonText().toStdString();
    EXPECT_EQ(ShownTitles(), (std::vector<std::string>{multipleTitle, "Pen", "Brush", kTestVectTitle}));
    // Unfolded, so that the picture shows the panels.
    for (const char* title : {"Pen", "Brush"}) ShownBox(title)->SetOpened(true);
    inspector->BoxList().ComputeBoxesPlace();
    // Taller than the view, whatever the display's size (the rubric's window takes the screen's
    // height): the window is made so short that the view shows half of the list. The boxes keep
    // clear of the view's scroll bar.
    juce::Component& window = *inspector->getTopLevelComponent();
    window.setSize(window.getWidth(), window.getHeight() - inspector->ListViewport().getHeight() +
                                          inspector->BoxList().getHeight() / 2);
    ASSERT_GT(inspector->BoxList().getHeight(), inspector->ListViewport().getHeight());
    EXPECT_EQ(ExpectBoxesInSight(), inspector->ListViewport().getWidth() -
                                        inspector->ListViewport().getScrollBarThickness());
    const juce::Image picture = SavePicture("app_inspector_two_symbols");
    // The boxes scrolled out of sight are checked by their colour alone.
    const int viewBottom = inspector->ListViewport().getBottom();
    for (const std::string& title : ShownTitles()) {
        CInspBox* box = ShownBox(title);
        EXPECT_EQ(box->Header().GetBoxHeaderColor(), kColorBoxHeaderMultiSel) << title;
        const int top = box->getScreenY() - inspector->getScreenY();
        if (top + CInspBoxBase::kHeaderHeight <= viewBottom) {
            EXPECT_EQ(HeaderPixel(picture, box), kColorBoxHeaderMultiSel) << title;
        }
    }
}

TEST_F(Inspector, MarkersShowTheirBoxAndAMixedSelectionNone) {
    ASSERT_NO_FATAL_FAILURE(NewScore());
    std::vector<ZKNode*> markers = {AddMarker(), AddMarker(), AddMarker()};
    Select(markers);
    inspector->idlingCallbackSub();
    EXPECT_EQ(inspector->Header().Label().getText(), "3 Markers Selected");
    CInspBox* single = BoxOfClass("_marker", false);
    CInspBox* multiple = BoxOfClass("_marker", true);
    ASSERT_TRUE(single != nullptr && multiple != nullptr);
    EXPECT_TRUE(multiple->isVisible());
    EXPECT_FALSE(single->isVisible());
    EXPECT_EQ(multiple->Header().GetBoxHeaderColor(), kColorBoxHeaderMultiSel);
    EXPECT_FALSE(inspector->Note().isVisible());
    SavePicture("app_inspector_three_markers");

    Select({markers[0], AddTestVect(0)});
    inspector->idlingCallbackSub();
    EXPECT_EQ(inspector->Header().Label().getText(), "2 Objects Selected");
    EXPECT_TRUE(ShownTitles().empty());
    EXPECT_FALSE(inspector->Note().isVisible());
}

TEST_F(Inspector, HeaderButtonsReachTheFollowedViewOnly) {
    inspector->idlingCallbackSub();
    EXPECT_EQ(inspector->Header().Label().getText(), "No Selection");
    EXPECT_TRUE(ShownTitles().empty());
    Click(inspector->Header().NextButton());
    EXPECT_EQ(inspector->GetInspectedRenderer(), nullptr);
    SavePicture("app_inspector_no_selection");

    ASSERT_NO_FATAL_FAILURE(NewScore());
    // A view made current after the last pass is not yet the rubric's.
    CBWindow* body = score->GetDocWindow()->GetBody();
    body->SetCurrentRendererTarget(nullptr, false);
    inspector->idlingCallbackSub();
    body->SetCurrentRendererTarget(view, false);
    Click(inspector->Header().NextButton());
    EXPECT_TRUE(view->commands.empty()) << "no pass has taken the view yet";
    Select({AddTestVect(0)});
    inspector->idlingCallbackSub();
    Click(inspector->Header().PreviousButton());
    Click(inspector->Header().CurrentButton());
    Click(inspector->Header().NextButton());
    EXPECT_EQ(view->commands, (std::vector<int>{kCmdPrevious, kCmdCurrent, kCmdNext}));

    // An emptied selection is still the view's: the buttons keep reaching it.
    Select({});
    inspector->idlingCallbackSub();
    EXPECT_EQ(inspector->Header().Label().getText(), "No Selection");
    EXPECT_TRUE(ShownTitles().empty());
    Click(inspector->Header().NextButton());
    EXPECT_EQ(view->commands.size(), 4u);

    // Without a current view the rubric clears, and the buttons do nothing again.
    body->SetCurrentRendererTarget(nullptr, false);
    inspector->idlingCallbackSub();
    EXPECT_EQ(inspector->GetInspectedRenderer(), nullptr);
    Click(inspector->Header().NextButton());
    EXPECT_EQ(view->commands.size(), 4u);
}

TEST_F(Inspector, AnAltClickFoldsEveryShownBox) {
    ASSERT_NO_FATAL_FAILURE(NewScore());
    Select({AddTestVect(0)});
    inspector->idlingCallbackSub();
    CInspBox* own = ShownBox(kTestVectTitle);
    ASSERT_NE(own, nullptr);
    const juce::ModifierKeys saved = juce::ModifierKeys::currentModifiers;
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys(juce::ModifierKeys::altModifier);
    Click(ShownBox("Pen")->Header().FoldButton());
    juce::ModifierKeys::currentModifiers = saved;
    for (const std::string& title : ShownTitles()) EXPECT_TRUE(ShownBox(title)->IsOpened()) << title;
    Click(own->Header().FoldButton());
    EXPECT_FALSE(own->IsOpened());
    EXPECT_TRUE(ShownBox("Pen")->IsOpened()) << "a plain click folds its box alone";
    EXPECT_EQ(own->getHeight(), 23);
}

TEST_F(Inspector, PanelEditsAreOneUndoableStepAndReachEverySelectedObject) {
    ASSERT_NO_FATAL_FAILURE(NewScore());
    ZKNode* first = AddTestVect(0);
    ZKNode* second = AddTestVect(20);
    Select({first});
    inspector->idlingCallbackSub();
    CInspBox* own = ShownBox(kTestVectTitle);
    ASSERT_NE(own, nullptr);
    auto* slider = dynamic_cast<juce::Slider*>(Widget(own, kTestVectSlider));
    ASSERT_NE(slider, nullptr);
    const std::string before = TreeForm();
    ASSERT_FALSE(score->TreeHandler().CanUndo(nullptr, nullptr));
    Drag(*slider, 10, 80);
    ZKString name;
    ASSERT_TRUE(score->TreeHandler().CanUndo(nullptr, &name));
    EXPECT_EQ(name, ZKString("Resize Test Vector"));
    EXPECT_GT(slider->getValue(), 0.0);
    EXPECT_NE(TreeForm(), before) << "the symbol took the size";
    WKGandlerParam undo(score);
    ASSERT_EQ(WKGandler::sShared.DoCmd_EditUndo(undo), 0);
    EXPECT_FALSE(score->TreeHandler().CanUndo(nullptr, nullptr)) << "exactly one step";
    EXPECT_EQ(TreeForm(), before);

    Select({first, second});
    inspector->idlingCallbackSub();
    CInspBox* pen = ShownBox("Pen");
    ASSERT_NE(pen, nullptr);
    pen->SetOpened(true);
    inspector->BoxList().ComputeBoxesPlace();
    auto* angle = dynamic_cast<juce::Slider*>(Widget(pen, kPenAngleSlider));
    ASSERT_NE(angle, nullptr);
    angle->setValue(90.0, juce::sendNotificationSync);
    angle->mouseUp(MouseAt(*angle, {5, 5}, kLeft));
    for (ZKNode* node : {first, second}) {
        auto* vect = dynamic_cast<ZKObjectSymbolVect*>(node->Object());
        ASSERT_NE(vect, nullptr);
        // Kept in single precision.
        EXPECT_NEAR(vect->GetPen().GetAngle(), juce::MathConstants<double>::halfPi, 1e-6);
    }
}

TEST_F(Inspector, PassesOverAnUnchangedSelectionLeaveThePanelsAlone) {
    ASSERT_NO_FATAL_FAILURE(NewScore());
    ZKNode* symbol = AddCounted();
    ASSERT_NE(symbol, nullptr);
    symbol->Object()->kallSetName("Star", false);
    Select({symbol});
    CTestCounted::Heard() = {};
    inspector->idlingCallbackSub();
    ASSERT_NE(ShownBox(CTestCounted::kTitle), nullptr);
    EXPECT_EQ(CTestCounted::Heard().opens, 1);
    CInspBox* single = BoxOfClass("_symbol", false);
    ASSERT_TRUE(single != nullptr && single->isVisible());
    // The name field is filled by the class's open event: a mark in it stays as long as no
    // event reaches the class.
    auto* name = dynamic_cast<juce::TextEditor*>(Widget(single, 1));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->getText(), "Star");
    name->setText("mark", false);
    for (int pass = 0; pass < 5; ++pass) inspector->idlingCallbackSub();
    harness.Tick(3);
    EXPECT_EQ(name->getText(), "mark");
    EXPECT_EQ(CTestCounted::Heard().opens, 1) << "no pass over the same selection calls a panel";
    EXPECT_EQ(CTestCounted::Heard().idles, 0) << "no analysis runs";
    // A refresh request makes the next pass fill it again, once. (The field is put back first:
    // a refresh sends what a field holds that its class has not heard yet.)
    name->setText("Star", false);
    symbol->Object()->kallSetName("Sun", false);
    CRubrics::sShared.NotifyRefreshInspector();
    inspector->idlingCallbackSub();
    inspector->idlingCallbackSub();
    EXPECT_EQ(name->getText(), "Sun");
    EXPECT_EQ(CTestCounted::Heard().opens, 2);
}

// After each way objects or the window go, a panel event and a header click before the next
// pass: AddressSanitizer reports any use of what was freed.
TEST_F(Inspector, NothingReachesDeletedSymbolsBeforeTheNextPass) {
    ASSERT_NO_FATAL_FAILURE(NewScore());
    ZKNode* first = AddTestVect(0);
    ZKNode* second = AddTestVect(20);
    Select({first, second});
    inspector->idlingCallbackSub();
    CInspBox* own = ShownBox(kTestVectTitle);
    ASSERT_NE(own, nullptr);
    ASSERT_TRUE(view->DoMenuCommand(kWKCmdID_EditDelete));
    EXPECT_TRUE(own->GetDescription()->GetCurrentEditedObjects().empty());
    EXPECT_EQ(inspector->GetInspectedWindow(), nullptr);
    auto* slider = dynamic_cast<juce::Slider*>(Widget(own, kTestVectSlider));
    ASSERT_NE(slider, nullptr);
    Drag(*slider, 10, 60);
    Click(inspector->Header().NextButton());
    EXPECT_TRUE(view->commands.empty());
    inspector->idlingCallbackSub();
    EXPECT_EQ(inspector->Header().Label().getText(), "No Selection");
}

TEST_F(Inspector, NothingReachesSymbolsWhoseCreationWasUndone) {
    ASSERT_NO_FATAL_FAILURE(NewScore());
    Select({AddTestVect(0)});
    ASSERT_TRUE(view->DoMenuCommand(kWKCmdID_EditDuplicate));
    // The view selects the copy, which the pass takes.
    inspector->idlingCallbackSub();
    CInspBox* own = ShownBox(kTestVectTitle);
    ASSERT_NE(own, nullptr);
    ASSERT_FALSE(own->GetDescription()->GetCurrentEditedObjects().empty());
    WKGandlerParam undo(score);
    ASSERT_EQ(WKGandler::sShared.DoCmd_EditUndo(undo), 0);
    EXPECT_TRUE(own->GetDescription()->GetCurrentEditedObjects().empty());
    Drag(*dynamic_cast<juce::Slider*>(Widget(own, kTestVectSlider)), 10, 60);
    Click(inspector->Header().CurrentButton());
    EXPECT_TRUE(view->commands.empty());
    inspector->idlingCallbackSub();
}

TEST_F(Inspector, NothingReachesAClosedScoreBeforeTheNextPass) {
    ASSERT_NO_FATAL_FAILURE(NewScore());
    Select({AddTestVect(0)});
    inspector->idlingCallbackSub();
    CInspBox* own = ShownBox(kTestVectTitle);
    ASSERT_NE(own, nullptr);
    WKGandlerParam close(score);
    ASSERT_EQ(WKGandler::sShared.DoCmd_DocumentClose(close, false), 0);
    score = nullptr;
    view = nullptr;
    EXPECT_TRUE(own->GetDescription()->GetCurrentEditedObjects().empty());
    EXPECT_EQ(inspector->GetInspectedRenderer(), nullptr);
    Drag(*dynamic_cast<juce::Slider*>(Widget(own, kTestVectSlider)), 10, 60);
    Click(inspector->Header().PreviousButton());
    inspector->idlingCallbackSub();
    EXPECT_EQ(inspector->Header().Label().getText(), "No Selection");
    EXPECT_TRUE(ShownTitles().empty());
}

// --- The bundled classes' panels ---------------------------------------------------------------

namespace {

// The rectangle's rounding as a number and as a slider, the image's controls, and the rows of
// the note's panel, as the classes number them.
constexpr unsigned int kRectRoundingNumber = 1;
constexpr unsigned int kRectRoundingSlider = 2;
constexpr unsigned int kSpiralWhorlSlider = 4;
constexpr unsigned int kImageFileName = 1;
constexpr unsigned int kImageErrorIcon = 2;
constexpr unsigned int kImageSelect = 4;
constexpr unsigned int kNoteClef = 4;
constexpr unsigned int kNoteSignature = 5;
constexpr unsigned int kNoteMeasure = 6;
constexpr unsigned int kNoteDescription = 9;
// Every shape's name field, as the shapes' panels number it.
constexpr unsigned int kShapeNameControl = 1;

class InspectorShapes : public Inspector {
protected:
    void SetUp() override {
        PrepareHarnessFolders();
        // The application's own bundles in its plug-in folder, beside the test bundle.
        const std::string folder = TestRoot() + "app/Bundled/Plugins/";
        InstallBundle(ZK_NOTATION_PLUGIN_PATH, folder, "NotationPlugin");
        InstallBundle(ZK_RECTANGLE_PLUGIN_PATH, folder, "RectanglePlugin");
        InstallBundle(ZK_SPIRAL_PLUGIN_PATH, folder, "SpiralPlugin");
        InstallBundle(ZK_IMAGE_PLUGIN_PATH, folder, "ImagePlugin");
        files = std::make_unique<TestFolder>();
        Inspector::SetUp();
    }

    // A symbol of the class with its default looks, a second wide, at x seconds.
    ZKNode* AddShape(const char* classID, int x) {
        const std::string args = "-default -bounds:(" + std::to_string(x) + ";100;" +
                                 std::to_string(x + 1) + ";400)";
        return Add(classID, args.c_str(), ZKObjectLayerSymbol::_Class());
    }

    static void SetProperties(ZKNode* node, const ZKDictionary& properties) {
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->Object()->kalcSetObjectProperties(properties), 0);
    }
    static ZKDictionary PropertiesOf(const ZKNode* node) {
        ZKDictionary properties;
        EXPECT_EQ(node->Object()->kalcGetObjectProperties(&properties), 0);
        return properties;
    }

    // The list scrolled so that the box's top is the view's top, as far as the list goes.
    void ScrollTo(CInspBox* box) {
        inspector->ListViewport().setViewPosition(0, box->getY());
    }

    // Every control the class shows on the box's panel is whole in the picture: across, inside
    // its box and inside the part of the list that the view shows (not under the scroll bar nor
    // past the rubric's edge); down, from inside its box to at most the 4 pixels by which the
    // box's panel passes the box's bottom (it starts 27 down, below a 23-high header), which the
    // box clips: a text field's lower margin, shifted down as fields are. A label's text, squeezed
    // as far as JUCE squeezes text, fits its room without being cut short.
    void ExpectPanelInSight(CInspBox* box) {
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->IsOpened());
        const ZKGUIDescMirror* description = box->GetDescription();
        const juce::Rectangle<int> sight =
            inspector->ListViewport().getViewArea().withWidth(
                inspector->ListViewport().getMaximumVisibleWidth());
        const juce::Rectangle<int> room = box->getBounds().withTrimmedBottom(-4);
        int shown = 0;
        for (unsigned int i = 0; i < description->GetControllerCount(); ++i) {
            const ZKGUICtrlMirror* control = description->GetControllerByIndex(i);
            auto* widget = static_cast<juce::Component*>(control->GetNativeController());
            if (widget == nullptr || !control->IsVisible()) continue;
            const std::string what = "control " + std::to_string(i) + " (id " +
                                     std::to_string(control->ControlID()) + ")";
            EXPECT_TRUE(widget->isShowing()) << what;
            const juce::Rectangle<int> inList =
                inspector->BoxList().getLocalArea(widget, widget->getLocalBounds());
            EXPECT_TRUE(room.contains(inList) && inList.getY() >= box->getY())
                << what << " at " << inList.toString() << " out of its box "
                << box->getBounds().toString();
            EXPECT_TRUE(sight.getHorizontalRange().contains(inList.getHorizontalRange()) &&
                        sight.getVerticalRange().contains(inList.getVerticalRange()))
                << what << " at " << inList.toString() << " beyond the view " << sight.toString();
            if (auto* label = dynamic_cast<juce::Label*>(widget)) {
                const juce::Font font = label->getLookAndFeel().getLabelFont(*label);
                const float squeeze = label->getMinimumHorizontalScale() > 0.0f
                                          ? label->getMinimumHorizontalScale()
                                          : juce::Font::getDefaultMinimumHorizontalScaleFactor();
                const int width = label->getWidth() - label->getBorderSize().getLeftAndRight();
                EXPECT_LE(font.getStringWidthFloat(label->getText()) * squeeze,
                          static_cast<float>(width))
                    << what << " \"" << label->getText() << "\" is cut short";
            }
            ++shown;
        }
        EXPECT_GT(shown, 0);
    }

    std::unique_ptr<TestFolder> files;
};

}  // namespace

// One rectangle, then two: the boxes, their order and header colours in the real inspector; the
// rectangle's slider moved by the mouse makes one step named after the curvature.
TEST_F(InspectorShapes, RectanglesShowTheirBoxesAndTheSliderNamesTheUndo) {
    ASSERT_NO_FATAL_FAILURE(NewScore());
    ZKNode* first = AddShape("stdRect", 0);
    ZKNode* second = AddShape("stdRect", 2);
    ASSERT_TRUE(first != nullptr && second != nullptr);
    Select({first});
    inspector->idlingCallbackSub();
    EXPECT_EQ(inspector->Header().Label().getText(), "1 Symbol Selected");
    CInspBox* single = BoxOfClass("_symbol", false);
    CInspBox* multiple = BoxOfClass("_symbol", true);
    ASSERT_TRUE(single != nullptr && multiple != nullptr);
    const std::string singleTitle = single->Header().TitleButton().getZuttonText().toStdString();
    EXPECT_EQ(ShownTitles(), (std::vector<std::string>{singleTitle, "Pen", "Brush", "Rectangle"}));
    EXPECT_FALSE(multiple->isVisible());
    CInspBox* own = ShownBox("Rectangle");
    ASSERT_NE(own, nullptr);
    EXPECT_FALSE(ShownBox("Pen")->IsOpened());
    EXPECT_FALSE(ShownBox("Brush")->IsOpened());
    EXPECT_TRUE(ShownBox("Pen")->IsGUIDescOptionNomac());
    ExpectPanelInSight(single);
    ExpectPanelInSight(own);
    const juce::Image picture = SavePicture("app_inspector_rectangle");
    for (const std::string& title : ShownTitles())
        EXPECT_EQ(HeaderPixel(picture, ShownBox(title)), kColorBoxHeaderMonoSel) << title;

    // The slider dragged as a user drags it: one step, named, and the rectangle takes the value.
    auto* slider = dynamic_cast<juce::Slider*>(Widget(own, kRectRoundingSlider));
    ASSERT_NE(slider, nullptr);
    ASSERT_FALSE(score->TreeHandler().CanUndo(nullptr, nullptr));
    const std::string before = TreeForm();
    const auto roundingOf = [](const ZKNode* node) {
        double rounding = -1.0;
        EXPECT_TRUE(ZKValueGetasFloat64(PropertiesOf(node).GetValue("Rounding"), &rounding, false));
        return rounding;
    };
    const double firstBefore = roundingOf(first);
    const double secondBefore = roundingOf(second);
    Drag(*slider, 10, 60);
    ZKString name;
    ASSERT_TRUE(score->TreeHandler().CanUndo(nullptr, &name));
    EXPECT_EQ(name, ZKString("Change Rectangle Curvature"));
    {
        // The Edit menu's item, as the Score's window describes it to the menu bar.
        juce::ApplicationCommandInfo undoItem(kWKCmdID_EditUndo);
        score->GetDocWindow()->getCommandInfo(kWKCmdID_EditUndo, undoItem);
        EXPECT_EQ(undoItem.shortName, "Undo Change Rectangle Curvature");
        EXPECT_EQ(undoItem.flags & juce::ApplicationCommandInfo::isDisabled, 0);
    }
    const double rounding = roundingOf(first);
    EXPECT_NE(rounding, firstBefore);
    EXPECT_NEAR(rounding, slider->getValue(), 1e-6);
    auto* number = dynamic_cast<juce::TextEditor*>(Widget(own, kRectRoundingNumber));
    ASSERT_NE(number, nullptr);
    EXPECT_NEAR(number->getText().getDoubleValue(), rounding, 0.006) << "the number follows";
    EXPECT_EQ(roundingOf(second), secondBefore) << "only the selected rectangle";
    WKGandlerParam undo(score);
    ASSERT_EQ(WKGandler::sShared.DoCmd_EditUndo(undo), 0);
    EXPECT_FALSE(score->TreeHandler().CanUndo(nullptr, nullptr)) << "exactly one step";
    EXPECT_EQ(TreeForm(), before);

    // Two: the symbol class's box for several, the pen, the brush and the rectangle, in red.
    Select({first, second});
    inspector->idlingCallbackSub();
    EXPECT_EQ(inspector->Header().Label().getText(), "2 Symbols Selected");
    EXPECT_FALSE(single->isVisible());
    const std::string multipleTitle =
        multiple->Header().TitleButton().getZuttonText().toStdString();
    EXPECT_EQ(ShownTitles(),
              (std::vector<std::string>{multipleTitle, "Pen", "Brush", "Rectangle"}));
    const juce::Image two = SavePicture("app_inspector_two_rectangles");
    for (const std::string& title : ShownTitles()) {
        EXPECT_EQ(ShownBox(title)->Header().GetBoxHeaderColor(), kColorBoxHeaderMultiSel) << title;
        EXPECT_EQ(HeaderPixel(two, ShownBox(title)), kColorBoxHeaderMultiSel) << title;
    }
}

// The spiral's and the image's panels as a user sees them; the image's missing picture shows the
// error icon, and "Select Image..." asks through the application's real chooser: a chosen
// picture loads as one named step, a cancel changes nothing.
TEST_F(InspectorShapes, SpiralAndImagePanelsAndTheImageChooser) {
    ASSERT_NO_FATAL_FAILURE(NewScore());
    ZKNode* spiral = AddShape("stdSpir", 0);
    ZKNode* image = AddShape("stdImag", 2);
    ASSERT_TRUE(spiral != nullptr && image != nullptr);
    Select({spiral});
    inspector->idlingCallbackSub();
    CInspBox* spiralBox = ShownBox("Spiral");
    ASSERT_NE(spiralBox, nullptr);
    ScrollTo(spiralBox);
    ExpectPanelInSight(spiralBox);
    SavePicture("app_inspector_spiral");
    auto* whorl = dynamic_cast<juce::Slider*>(Widget(spiralBox, kSpiralWhorlSlider));
    ASSERT_NE(whorl, nullptr);
    Drag(*whorl, 10, 60);
    ZKString name;
    ASSERT_TRUE(score->TreeHandler().CanUndo(nullptr, &name));
    EXPECT_EQ(name, ZKString("Change Spiral Whorl"));

    // A picture that is not there.
    {
        ZKDictionary missing;
        missing.SetValue("Path", ZKValueSetasZKFilePath(ZKFilePath((*files / "gone.png").c_str())));
        SetProperties(image, missing);
    }
    Select({image});
    inspector->idlingCallbackSub();
    CInspBox* imageBox = ShownBox("Image");
    ASSERT_NE(imageBox, nullptr);
    ScrollTo(imageBox);
    ExpectPanelInSight(imageBox);
    juce::Component* icon = Widget(imageBox, kImageErrorIcon);
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(icon->isShowing()) << "the error icon marks the missing picture";
    auto* fileName = dynamic_cast<juce::TextEditor*>(Widget(imageBox, kImageFileName));
    ASSERT_NE(fileName, nullptr);
    EXPECT_EQ(fileName->getText(), "gone.png");
    // The icon's square in the rubric's pictures, and its red pixels there.
    const juce::Rectangle<int> iconArea = inspector->getLocalArea(icon, icon->getLocalBounds());
    const auto redIn = [&iconArea](const juce::Image& picture) {
        int red = 0;
        for (int y = iconArea.getY(); y < iconArea.getBottom(); ++y) {
            for (int x = iconArea.getX(); x < iconArea.getRight(); ++x) {
                const juce::Colour c = picture.getPixelAt(x, y);
                if (c.getRed() > 150 && c.getGreen() < 90 && c.getBlue() < 90) ++red;
            }
        }
        return red;
    };
    EXPECT_GT(redIn(SavePicture("app_inspector_image")), 10) << "the icon is drawn in red";

    // "Select Image..." clicked: the application's chooser asks, and the answer loads.
    const std::string chosen = *files / "chosen.png";
    {
        juce::Image picture(juce::Image::RGB, 20, 10, true);
        juce::FileOutputStream stream{juce::File(chosen)};
        juce::PNGImageFormat png;
        ASSERT_TRUE(stream.openedOk() && png.writeImageToStream(picture, stream));
    }
    auto* select = dynamic_cast<juce::Button*>(Widget(imageBox, kImageSelect));
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(select->getButtonText(), "Select Image...");
    const size_t asked = harness.Responder().Questions().size();
    harness.Responder().AnswerOpenFiles({juce::File(chosen)});
    select->triggerClick();
    ASSERT_TRUE(harness.WaitForAnswers("the image chooser"));
    ASSERT_EQ(harness.Responder().Questions().size(), asked + 1);
    EXPECT_EQ(harness.Responder().Last().kind, QuestionKind::kOpenFiles);
    EXPECT_EQ(harness.Responder().Last().title, "Select Image...");
    EXPECT_TRUE(harness.Responder().Last().extensions.contains("png"));
    ASSERT_TRUE(score->TreeHandler().CanUndo(nullptr, &name));
    EXPECT_EQ(name, ZKString("Change Image"));
    ZKFilePath path;
    ASSERT_TRUE(ZKValueGetasZKFilePath(PropertiesOf(image).GetValue("Path"), &path));
    EXPECT_EQ(path.FileName(), ZKString("chosen.png"));
    EXPECT_EQ(fileName->getText(), "chosen.png");
    EXPECT_FALSE(icon->isVisible()) << "the picture loaded";
    EXPECT_EQ(redIn(SavePicture("app_inspector_image_chosen")), 0);

    // Cancelled: the path, the picture and the history stay as they were.
    const std::string before = TreeForm();
    harness.Responder().Cancel(QuestionKind::kOpenFiles);
    select->triggerClick();
    ASSERT_TRUE(harness.WaitForAnswers("the image chooser"));
    ASSERT_EQ(harness.Responder().Questions().size(), asked + 2);
    EXPECT_EQ(TreeForm(), before);
    ASSERT_TRUE(score->TreeHandler().CanUndo(nullptr, &name));
    EXPECT_EQ(name, ZKString("Change Image"));
    WKGandlerParam undo(score);
    ASSERT_EQ(WKGandler::sShared.DoCmd_EditUndo(undo), 0);
    ASSERT_TRUE(score->TreeHandler().CanUndo(nullptr, &name));
    EXPECT_EQ(name, ZKString("Change Spiral Whorl")) << "the cancel left no step of its own";
    EXPECT_EQ(harness.Responder().AnswersLeft(), 0u);
}

// A bass note with a key and a meter: its main panel shows what the note holds, and its help
// panel the lines that teach the music text, each whole in the rubric.
TEST_F(InspectorShapes, NoteMainAndHelpPanels) {
    ASSERT_NO_FATAL_FAILURE(NewScore());
    ZKNode* note = AddShape("stdNote", 0);
    ASSERT_NE(note, nullptr);
    {
        ZKDictionary properties;
        properties.SetValue("Description", ZKValueSetasZKString(ZKString("do-1/4 mi-1/4 sol-1/2")));
        properties.SetValue("Clef", ZKValueSetasZKString(ZKString("Bass")));
        properties.SetValue("Signature", ZKValueSetasZKString(ZKString("3b")));
        properties.SetValue("Options", ZKValueSetasZKString(ZKString("Measure")));
        properties.SetValue("Meter1", ZKValueSetasZKString(ZKString("3")));
        properties.SetValue("Meter2", ZKValueSetasZKString(ZKString("4")));
        SetProperties(note, properties);
    }
    Select({note});
    inspector->idlingCallbackSub();
    const std::vector<std::string> titles = ShownTitles();
    ASSERT_EQ(titles.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(titles.begin() + 1, titles.end()),
              (std::vector<std::string>{"Pen", "Brush", "Note", "Help"}))
        << "the main panel before the help";
    CInspBox* main = ShownBox("Note");
    CInspBox* help = ShownBox("Help");
    ASSERT_TRUE(main != nullptr && help != nullptr);
    EXPECT_EQ(main->getHeight(), 288 + 27);
    EXPECT_EQ(help->getHeight(), 162 + 27);

    ScrollTo(main);
    ExpectPanelInSight(main);
    auto* clef = dynamic_cast<juce::ComboBox*>(Widget(main, kNoteClef));
    auto* signature = dynamic_cast<juce::ComboBox*>(Widget(main, kNoteSignature));
    auto* measure = dynamic_cast<juce::Button*>(Widget(main, kNoteMeasure));
    auto* description = dynamic_cast<juce::TextEditor*>(Widget(main, kNoteDescription));
    ASSERT_TRUE(clef != nullptr && signature != nullptr && measure != nullptr && description != nullptr);
    EXPECT_EQ(clef->getText(), "Bass");
    EXPECT_EQ(signature->getText(), "3 b");
    EXPECT_TRUE(measure->getToggleState());
    EXPECT_EQ(description->getText(), "do-1/4 mi-1/4 sol-1/2");
    SavePicture("app_inspector_note_main");

    ScrollTo(help);
    ExpectPanelInSight(help);
    std::vector<std::string> lines;
    const ZKGUIDescMirror* helpDescription = help->GetDescription();
    for (unsigned int i = 0; i < helpDescription->GetControllerCount(); ++i) {
        auto* label = dynamic_cast<juce::Label*>(static_cast<juce::Component*>(
            helpDescription->GetControllerByIndex(i)->GetNativeController()));
        if (label != nullptr) lines.push_back(label->getText().toStdString());
    }
    EXPECT_NE(std::find(lines.begin(), lines.end(), "   ex: la/4 is quarter note."), lines.end());
    EXPECT_EQ(lines.size(), 8u);
    // The examples stand indented under their rules: their leading blanks move the drawn text
    // right by the blanks' width.
    const auto inkLeft = [](juce::Label& label) {
        // The label paints no background: its text on transparent pixels.
        const juce::Image picture = label.createComponentSnapshot(label.getLocalBounds(), true);
        for (int x = 0; x < picture.getWidth(); ++x)
            for (int y = 0; y < picture.getHeight(); ++y)
                if (picture.getPixelAt(x, y).getAlpha() > 128) return x;
        return -1;
    };
    int indented = 0;
    for (unsigned int i = 0; i < helpDescription->GetControllerCount(); ++i) {
        auto* label = dynamic_cast<juce::Label*>(static_cast<juce::Component*>(
            helpDescription->GetControllerByIndex(i)->GetNativeController()));
        if (label == nullptr || !label->getText().startsWith(" ")) continue;
        const juce::String text = label->getText();
        const juce::String blanks = text.initialSectionContainingOnly(" ");
        const int shown = inkLeft(*label);
        label->setText(text.substring(blanks.length()), juce::dontSendNotification);
        const int unindented = inkLeft(*label);
        label->setText(text, juce::dontSendNotification);
        ASSERT_GE(unindented, 0) << text;
        const float width =
            label->getLookAndFeel().getLabelFont(*label).getStringWidthFloat(blanks);
        EXPECT_NEAR(static_cast<float>(shown - unindented), width, 1.5f) << text;
        ++indented;
    }
    EXPECT_EQ(indented, 4);
    SavePicture("app_inspector_note_help");
}

// --- Music typed into the note's panel, over a Score's own window -----------------------------

namespace {

// The inspector beside a Score in its real window, whose layer view draws the bundled classes'
// symbols; clicks and keys reach the windows through their peers, as the display hands them over.
// "Serial": the keys go to the field that holds the display's focus, which another program's
// window on the shared test display could take.
class InspectorOverScoreSerial : public InspectorShapes {
protected:
    void SetUp() override {
        InspectorShapes::SetUp();
        CDocWindow::SetBodyMaker(nullptr);
    }

    // A new Score (over the sound file when one is given), its layer view current and laid out.
    void OpenScore(const std::string& sound = std::string()) {
        score = sound.empty() ? harness.NewScoreWithoutSound() : harness.NewScoreOverSound(sound);
        ASSERT_NE(score, nullptr);
        ASSERT_NO_FATAL_FAILURE(ShowScore());
    }

    // The Score's window beside the rubrics, its layer view current and laid out.
    void ShowScore() {
        body = dynamic_cast<CSWindow*>(score->GetDocWindow()->GetBody());
        ASSERT_NE(body, nullptr);
        // The room beside the rubrics, as a user gives the Score on any display.
        score->GetDocWindow()->setBounds(RoomBesideRubrics());
        layerView = body->GetRendLayer(0u);
        ASSERT_NE(layerView, nullptr);
        ASSERT_TRUE(harness.WaitFor("the layer view on screen", [this] {
            return layerView->isShowing() && layerView->getWidth() > 400 &&
                   layerView->getHeight() > 250;
        }));
        body->SetCurrentRendererTarget(layerView, false);
        // The display's report that the new window took the keyboard comes later; once it is
        // heard, no late report moves the keyboard away from a field that a case clicked.
        ASSERT_TRUE(harness.WaitFor("the Score's window active",
                                    [this] { return score->GetDocWindow()->isActiveWindow(); }));
    }

    // The field clicked and holding the keyboard. Without a window manager the display reports
    // the window's activation after the click, and JUCE then hands the keyboard to the window
    // itself, away from the field; with one, the report comes first. The window's peer hears of
    // a deactivation and a reactivation once the field holds the keyboard, which leave it there
    // whenever the report comes.
    ::testing::AssertionResult FocusField(juce::TextEditor& field) {
        // The window holds the display's focus first: its activation, which the display reports
        // late, then cannot come after the click and take the keyboard from the field.
        juce::Component& window = *field.getTopLevelComponent();
        const ::testing::AssertionResult active =
            harness.WaitFor("the field's window to hold the focus", [&window] {
                if (!window.hasKeyboardFocus(true)) window.grabKeyboardFocus();
                return window.getPeer() != nullptr && window.getPeer()->isFocused();
            });
        if (!active) return active;
        Click(field, field.getLocalBounds().getCentre());
        const ::testing::AssertionResult taken = harness.WaitFor(
            "the field takes the keys", [&field] { return field.hasKeyboardFocus(false); });
        if (!taken) return taken;
        juce::ComponentPeer* peer = field.getPeer();
        peer->handleFocusLoss();
        peer->handleFocusGain();
        if (!field.hasKeyboardFocus(false))
            return ::testing::AssertionFailure() << "the window took the keys from the field";
        return HandlePosted();
    }

    // A note without clef, holding the music, that fills the rectangle of the view's pixels.
    ZKNode* AddNoteAt(const juce::Rectangle<int>& pixels, const char* music) {
        ZKNode* note = Add("stdNote", "-default", ZKObjectLayerSymbol::_Class());
        if (note == nullptr) return nullptr;
        const ZGPoint& perPixel = layerView->GetScale().GetMapUnitsPerPixel();
        const ZGPoint origin = layerView->GetScale().GetCurrentMapOrigin();
        const int h = layerView->getHeight();
        ZKObjectShape::SetMapBounds(note->Object(),
                                    ZGRect{origin.x + perPixel.x * pixels.getX(),
                                           origin.y + perPixel.y * (h - pixels.getBottom()),
                                           origin.x + perPixel.x * pixels.getRight(),
                                           origin.y + perPixel.y * (h - pixels.getY())});
        ZKDictionary properties;
        properties.SetValue("Description", ZKValueSetasZKString(ZKString(music)));
        properties.SetValue("Clef", ZKValueSetasZKString(ZKString("None")));
        SetProperties(note, properties);
        layerView->ImmediateRefresh(kCBRendStateItems, false);
        return note;
    }

    // The nodes become the layer view's selection.
    void SelectInView(const std::vector<ZKNode*>& nodes) {
        ZKTree* tree = score->Tree();
        for (ZKNode* node : tree->Nodes())
            node->NState().SetSelected(layerView->GetNSClient(), false, false);
        tree->NState().ApplyTreeSel(
            layerView->GetNSClient(),
            ZKTreeSelWithRawSelNodes(tree, ZKNodeArray(nodes.begin(), nodes.end())), true);
        layerView->ImmediateRefresh(kCBRendStateHilite, true);
    }

    static std::string MusicOf(const ZKNode* node) {
        ZKString music;
        EXPECT_TRUE(ZKValueGetasZKString(PropertiesOf(node).GetValue("Description"), &music));
        return music.c_str();
    }

    // The note's description field in the shown Note box, scrolled into sight.
    juce::TextEditor* DescriptionField() {
        CInspBox* main = ShownBox("Note");
        if (main == nullptr) return nullptr;
        ScrollTo(main);
        return dynamic_cast<juce::TextEditor*>(Widget(main, kNoteDescription));
    }

    void Click(juce::Component& component, juce::Point<int> at) {
        juce::ComponentPeer* peer = component.getPeer();
        ASSERT_NE(peer, nullptr);
        const juce::Point<float> inPeer =
            peer->globalToLocal(component.localPointToGlobal(at).toFloat());
        // Far enough apart never to count as a double-click.
        fTime += 1000;
        for (const bool down : {true, false}) {
            const juce::ModifierKeys mods =
                down ? juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier)
                     : juce::ModifierKeys();
            juce::ModifierKeys::currentModifiers = mods;
            peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, inPeer, mods,
                                   juce::MouseInputSource::defaultPressure, 0.0f, fTime++);
        }
    }
    void Key(juce::Component& component, const juce::KeyPress& key) {
        juce::ComponentPeer* peer = component.getPeer();
        ASSERT_NE(peer, nullptr);
        juce::ModifierKeys::currentModifiers = key.getModifiers();
        peer->handleKeyPress(key);
        juce::ModifierKeys::currentModifiers = {};
    }
    // Every message posted so far has been handled (the field's own among them).
    ::testing::AssertionResult HandlePosted() {
        auto handled = std::make_shared<bool>(false);
        juce::MessageManager::callAsync([handled] { *handled = true; });
        return harness.WaitFor("the posted messages", [handled] { return *handled; });
    }
    void Type(juce::Component& component, const std::string& text) {
        for (const char c : text)
            Key(component, juce::KeyPress(c, {}, static_cast<juce::juce_wchar>(c)));
    }
    // The keys typed as a person types them, 40 ms apart, the application running in between
    // (its passes follow each change); "\b" is Backspace, "\n" Return.
    void TypeAsAPerson(juce::Component& component, const std::string& text) {
        for (const char c : text) {
            Key(component, c == '\b'   ? juce::KeyPress(juce::KeyPress::backspaceKey)
                           : c == '\n' ? juce::KeyPress(juce::KeyPress::returnKey)
                                       : juce::KeyPress(c, {}, static_cast<juce::juce_wchar>(c)));
            const juce::uint32 next = juce::Time::getMillisecondCounter() + 40;
            ASSERT_TRUE(harness.WaitFor("the next key's time", [next] {
                return juce::Time::getMillisecondCounter() >= next;
            }));
        }
    }
    // Ctrl+A in the field, then the text typed over what it held.
    void TypeOver(juce::TextEditor& field, const std::string& text) {
        Key(field, juce::KeyPress('a', juce::ModifierKeys::commandModifier, 0));
        ASSERT_TRUE(field.getHighlightedRegion().getLength() == field.getTotalNumChars());
        TypeAsAPerson(field, text);
    }
    // A click in the Score away from every symbol, then the keys of Undo (Ctrl+Z) or Redo
    // (Ctrl+Shift+Z) to the Score's window.
    void ClickInTheScore() {
        Click(*layerView, {layerView->getWidth() - 60, layerView->getHeight() - 40});
    }
    void UndoKey(bool redo = false) {
        const juce::ModifierKeys ctrl(juce::ModifierKeys::commandModifier);
        Key(*layerView,
            juce::KeyPress('z', redo ? ctrl.withFlags(juce::ModifierKeys::shiftModifier) : ctrl, 0));
    }

    // The text field of the control in the class's shown box, scrolled into sight; null when
    // none is shown.
    juce::TextEditor* ShownField(const char* classID, unsigned int controlID) {
        for (int i = 0; i < inspector->BoxList().GetBoxCount(); ++i) {
            auto* box = dynamic_cast<CInspBox*>(inspector->BoxList().GetBox(i));
            if (box == nullptr || !box->isVisible() || box->GetBoxClass() == nullptr ||
                box->GetBoxClass()->ClassID() != ZKClassIDFromText(classID))
                continue;
            ScrollTo(box);
            return dynamic_cast<juce::TextEditor*>(Widget(box, controlID));
        }
        return nullptr;
    }
    static std::vector<std::string> NamesOf(const std::vector<ZKNode*>& nodes) {
        std::vector<std::string> names;
        for (const ZKNode* node : nodes) names.emplace_back(node->Object()->Name().c_str());
        return names;
    }

    // The heads drawn under the note's staff: the clusters of the note's colour below the lowest
    // line that crosses most of the music's width (the notes "do re mi" hang from or sit on that
    // line, their stems up; with no clef nothing else goes below it).
    int HeadsBelowTheStaff(const juce::Rectangle<int>& pixels) {
        const juce::Image picture = layerView->createComponentSnapshot(pixels.expanded(4), true);
        const juce::Colour background = picture.getPixelAt(1, 1);
        const int w = picture.getWidth();
        const int h = picture.getHeight();
        std::vector<char> ink(static_cast<size_t>(w * h), 0);
        const auto at = [w](int x, int y) { return static_cast<size_t>(y * w + x); };
        int left = w;
        int right = -1;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const juce::Colour c = picture.getPixelAt(x, y);
                const int distance = std::max({std::abs(c.getRed() - background.getRed()),
                                               std::abs(c.getGreen() - background.getGreen()),
                                               std::abs(c.getBlue() - background.getBlue())});
                if (distance > 40) {
                    ink[at(x, y)] = 1;
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        if (right < left) return 0;
        int bottomLine = -1;
        for (int y = 0; y < h; ++y) {
            int count = 0;
            for (int x = left; x <= right; ++x) count += ink[at(x, y)];
            if (count * 2 > right - left + 1) bottomLine = y;
        }
        if (bottomLine < 0) return 0;
        // The line's softened lower edge is not part of any head.
        int heads = 0;
        std::vector<std::pair<int, int>> stack;
        for (int y = bottomLine + 2; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                if (ink[at(x, y)] != 1) continue;
                int size = 0;
                stack.push_back({x, y});
                ink[at(x, y)] = 2;
                while (!stack.empty()) {
                    const auto [px, py] = stack.back();
                    stack.pop_back();
                    ++size;
                    for (int dy = -1; dy <= 1; ++dy) {
                        for (int dx = -1; dx <= 1; ++dx) {
                            const int nx = px + dx;
                            const int ny = py + dy;
                            if (nx < 0 || nx >= w || ny < bottomLine + 2 || ny >= h) continue;
                            if (ink[at(nx, ny)] != 1) continue;
                            ink[at(nx, ny)] = 2;
                            stack.push_back({nx, ny});
                        }
                    }
                }
                if (size >= 6) ++heads;
            }
        }
        return heads;
    }

    CSWindow* body = nullptr;
    CSRendLayer* layerView = nullptr;
    juce::int64 fTime = juce::Time::currentTimeMillis();
};

}  // namespace

// "do re mi" typed into the note's description field key by key, a Return that only starts a
// line, then a click in the Score: the field's text reaches the note as one step named as the
// panel's other steps are, the log says so, and the view shows the three notes. Ctrl+Return
// sends at once without starting a line.
TEST_F(InspectorOverScoreSerial, MusicTypedIntoTheNoteReachesItWhenTheFieldIsLeft) {
    ASSERT_NO_FATAL_FAILURE(OpenScore());
    const juce::Rectangle<int> noteArea(60, 40, 360, 140);
    ZKNode* note = AddNoteAt(noteArea, "");
    ASSERT_NE(note, nullptr);
    SelectInView({note});
    ASSERT_TRUE(
        harness.WaitFor("the note's panel", [this] { return ShownBox("Note") != nullptr; }));
    juce::TextEditor* field = DescriptionField();
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->isMultiLine());
    ASSERT_FALSE(score->TreeHandler().CanUndo(nullptr, nullptr));
    EXPECT_EQ(HeadsBelowTheStaff(noteArea), 0);

    ASSERT_TRUE(FocusField(*field));
    harness.TakeLog();
    Type(*field, "do re mi");
    Key(*field, juce::KeyPress(juce::KeyPress::returnKey));
    EXPECT_EQ(field->getText(), "do re mi\n") << "Return starts a line";
    ASSERT_TRUE(HandlePosted());
    EXPECT_EQ(MusicOf(note), "") << "neither typing nor Return sends the music";
    EXPECT_FALSE(score->TreeHandler().CanUndo(nullptr, nullptr));
    Key(*field, juce::KeyPress(juce::KeyPress::backspaceKey));
    EXPECT_EQ(field->getText(), "do re mi");
    SavePicture("app_inspector_note_typed");

    // A click in the Score, away from the note, takes the keyboard from the field.
    ASSERT_TRUE(field->hasKeyboardFocus(false));
    Click(*layerView, {layerView->getWidth() - 60, layerView->getHeight() - 40});
    ASSERT_TRUE(
        harness.WaitFor("the music in the note", [&] { return MusicOf(note) == "do re mi"; }));
    EXPECT_FALSE(field->hasKeyboardFocus(false));
    EXPECT_FALSE(note->NState().IsSelected(layerView->GetNSClient()))
        << "the music went before the click was handled, which left nothing selected";
    ZKString name;
    ASSERT_TRUE(score->TreeHandler().CanUndo(nullptr, &name));
    EXPECT_EQ(name, ZKString("Change Note"));
    EXPECT_TRUE(harness.Logged("Change Note"));
    EXPECT_TRUE(
        harness.WaitFor("three notes drawn", [&] { return HeadsBelowTheStaff(noteArea) == 3; }))
        << HeadsBelowTheStaff(noteArea) << " heads below the staff";
    SaveImage(layerView->createComponentSnapshot(noteArea.expanded(20), true),
              "app_note_typed_shown");
    {
        WKGandlerParam undo(score);
        ASSERT_EQ(WKGandler::sShared.DoCmd_EditUndo(undo), 0);
    }
    EXPECT_EQ(MusicOf(note), "");
    EXPECT_FALSE(score->TreeHandler().CanUndo(nullptr, nullptr)) << "exactly one step";
    {
        WKGandlerParam redo(score);
        ASSERT_EQ(WKGandler::sShared.DoCmd_EditRedo(redo), 0);
    }
    ASSERT_EQ(MusicOf(note), "do re mi");

    // Back in the field, Ctrl+Return sends what it holds at once, and adds no line.
    SelectInView({note});
    ASSERT_TRUE(harness.WaitFor("the note's panel again", [&] {
        return ShownBox("Note") != nullptr && DescriptionField()->getText() == "do re mi";
    }));
    field = DescriptionField();
    ASSERT_TRUE(FocusField(*field));
    Key(*field, juce::KeyPress(juce::KeyPress::endKey, juce::ModifierKeys::commandModifier, 0));
    Type(*field, " fa");
    Key(*field, juce::KeyPress(juce::KeyPress::returnKey, juce::ModifierKeys::commandModifier, 0));
    EXPECT_EQ(MusicOf(note), "do re mi fa");
    EXPECT_EQ(field->getText(), "do re mi fa");
    ASSERT_TRUE(score->TreeHandler().CanUndo(nullptr, &name));
    EXPECT_EQ(name, ZKString("Change Note"));
}

// The view's selection may change while the field keeps the keyboard, and the rubric's next pass
// comes before any message of the field's: what the field holds still goes to the note it was
// typed for, as one step, before the rubric follows anything else; like every edit, that step
// selects the note it changed, which the rubric then shows.
TEST_F(InspectorOverScoreSerial, TypedMusicGoesToItsNoteWhenTheRubricFollowsAnotherFirst) {
    ASSERT_NO_FATAL_FAILURE(OpenScore());
    ZKNode* first = AddNoteAt({60, 40, 300, 120}, "");
    ZKNode* second = AddNoteAt({60, 200, 300, 120}, "si");
    ASSERT_TRUE(first != nullptr && second != nullptr);
    SelectInView({first});
    ASSERT_TRUE(
        harness.WaitFor("the note's panel", [this] { return ShownBox("Note") != nullptr; }));
    juce::TextEditor* field = DescriptionField();
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(FocusField(*field));
    Type(*field, "sol la");
    ASSERT_EQ(field->getText(), "sol la") << "the keys reached the field";

    // The next pass, before any message of the field's.
    SelectInView({second});
    inspector->idlingCallbackSub();
    EXPECT_EQ(MusicOf(first), "sol la");
    EXPECT_EQ(MusicOf(second), "si");
    EXPECT_TRUE(first->NState().IsSelected(layerView->GetNSClient()));
    ASSERT_EQ(inspector->GetInspectedTreeSel().Nodes().size(), 1u);
    EXPECT_EQ(inspector->GetInspectedTreeSel().Nodes()[0], first);
    EXPECT_EQ(field->getText(), "sol la");
    ZKString name;
    ASSERT_TRUE(score->TreeHandler().CanUndo(nullptr, &name));
    EXPECT_EQ(name, ZKString("Change Note"));
    WKGandlerParam undo(score);
    ASSERT_EQ(WKGandler::sShared.DoCmd_EditUndo(undo), 0);
    EXPECT_EQ(MusicOf(first), "");
    EXPECT_FALSE(score->TreeHandler().CanUndo(nullptr, nullptr)) << "one step, for the first note";
}

// A name typed into the inspector key by key as a person types, the application's passes
// running between the keys (the view builds its selection anew after each change), then a click
// in the Score and Ctrl+Z: the old names come back whole, in one step; Ctrl+Shift+Z gives the
// typed ones back.
TEST_F(InspectorOverScoreSerial, ANameTypedKeyByKeyIsUndoneAndRedoneWhole) {
    ASSERT_NO_FATAL_FAILURE(OpenScore());
    struct Case {
        const char* what;
        std::vector<const char*> classes;
        const char* boxClass;
        const char* typed;
    };
    const Case cases[] = {
        {"a rectangle", {"stdRect"}, "_symbol", "Bell"},
        {"a marker", {"_marker"}, "_marker", "Wind"},
        {"a rectangle and a spiral", {"stdRect", "stdSpir"}, "_symbol", "Gong"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ZKNode*> nodes;
        for (const std::string cls : c.classes) {
            nodes.push_back(cls == "_marker" ? AddMarker()
                                             : AddShape(cls.c_str(), 2 * static_cast<int>(nodes.size())));
            ASSERT_NE(nodes.back(), nullptr);
        }
        const std::vector<std::string> before = NamesOf(nodes);
        SelectInView(nodes);
        juce::TextEditor* field = nullptr;
        ASSERT_TRUE(harness.WaitFor("the name field", [&] {
            field = ShownField(c.boxClass, kShapeNameControl);
            return field != nullptr;
        }));
        ASSERT_TRUE(FocusField(*field));
        ASSERT_NO_FATAL_FAILURE(TypeOver(*field, c.typed));
        SavePicture(std::string("app_inspector_name_typed_") + c.typed);
        ClickInTheScore();
        ASSERT_TRUE(harness.WaitFor("the keyboard out of the field",
                                    [&] { return !field->hasKeyboardFocus(false); }));
        const std::vector<std::string> typed = NamesOf(nodes);
        EXPECT_EQ(typed.front().substr(0, std::string(c.typed).size()), c.typed);

        UndoKey();
        EXPECT_TRUE(harness.WaitFor("the old names", [&] { return NamesOf(nodes) == before; }))
            << NamesOf(nodes).front();
        EXPECT_FALSE(score->TreeHandler().CanUndo(nullptr, nullptr)) << "one step";
        UndoKey(true);
        EXPECT_TRUE(harness.WaitFor("the typed names", [&] { return NamesOf(nodes) == typed; }))
            << NamesOf(nodes).front();
    }
}

// A name that the typing brings back to what it was, in the real Name field, 40 ms a key: "Bell"
// typed over "Bell", or "Gong" typed over it and then taken back by Ctrl+Z inside the field (the
// field's own undo, which sends the old text back). After a click in the Score the history holds
// no step for it, and Ctrl+Z takes back the step before it, another symbol renamed the same way,
// or nothing when there is none.
TEST_F(InspectorOverScoreSerial, ANameTypedBackToWhatItWasLeavesNoStep) {
    ASSERT_NO_FATAL_FAILURE(OpenScore());
    struct Case {
        const char* what;
        // Another symbol renamed "Wind" in the field first, and the Score clicked: the step
        // before.
        bool stepBefore;
        const char* typed;
        bool fieldUndo;
    };
    const Case cases[] = {
        {"Bell over Bell, a rename before", true, "Bell", false},
        {"Bell over Bell, nothing before", false, "Bell", false},
        {"Gong taken back in the field, a rename before", true, "Gong", true},
        {"Gong taken back in the field, nothing before", false, "Gong", true},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZKNode* other = AddShape("stdRect", 4 * index);
        ZKNode* node = AddShape("stdRect", 4 * index + 2);
        ++index;
        ASSERT_TRUE(other != nullptr && node != nullptr);
        node->Object()->kallSetName("Bell", false);
        ASSERT_EQ(score->History().Reopen(), 0);
        const std::vector<std::string> first = NamesOf({other, node});
        const auto nameField = [&](ZKNode* named) {
            SelectInView({named});
            juce::TextEditor* field = nullptr;
            EXPECT_TRUE(harness.WaitFor("the name field", [&] {
                field = ShownField("_symbol", kShapeNameControl);
                return field != nullptr &&
                       field->getText().toStdString() == NamesOf({named}).front();
            }));
            return field;
        };
        const auto leaveTheField = [&](juce::TextEditor& field) {
            ClickInTheScore();
            return harness.WaitFor("the keyboard out of the field",
                                   [&] { return !field.hasKeyboardFocus(false); });
        };
        if (c.stepBefore) {
            juce::TextEditor* field = nameField(other);
            ASSERT_NE(field, nullptr);
            ASSERT_TRUE(FocusField(*field));
            ASSERT_NO_FATAL_FAILURE(TypeOver(*field, "Wind"));
            ASSERT_TRUE(leaveTheField(*field));
            ASSERT_EQ(NamesOf({other}), std::vector<std::string>{"Wind"});
            ASSERT_EQ(score->History().Actions().size(), 1u);
        }
        const std::vector<std::string> before = NamesOf({other, node});
        const size_t steps = score->History().Actions().size();

        juce::TextEditor* field = nameField(node);
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(FocusField(*field));
        ASSERT_NO_FATAL_FAILURE(TypeOver(*field, c.typed));
        if (c.fieldUndo) {
            ASSERT_EQ(field->getText(), juce::String(c.typed));
            ASSERT_EQ(NamesOf({node}), std::vector<std::string>{c.typed}) << "the keys were sent";
            // The field groups the keys typed close together; under load it may take more than
            // one Ctrl+Z, as for a person typing slowly.
            const juce::KeyPress undo('z', juce::ModifierKeys::commandModifier, 0);
            for (int press = 0; press < 8 && field->getText() != "Bell"; ++press) {
                Key(*field, undo);
                ASSERT_TRUE(HandlePosted());
            }
            ASSERT_EQ(field->getText(), juce::String("Bell"));
        }
        SavePicture(std::string("app_inspector_name_back_") + std::to_string(index));
        ASSERT_TRUE(leaveTheField(*field));
        EXPECT_EQ(NamesOf({other, node}), before);
        EXPECT_EQ(score->History().Actions().size(), steps) << "no step for a name back as it was";

        UndoKey();
        EXPECT_TRUE(harness.WaitFor("the step before undone", [&] {
            return NamesOf({other, node}) == first;
        })) << NamesOf({other}).front();
        EXPECT_FALSE(score->TreeHandler().CanUndo(nullptr, nullptr));
    }
}

// A number field of the inspector given what is no value of its kind (letters, alone or after
// digits, a time where a number is wanted, a comma that may group thousands, or nothing) or a
// number that the object clamps back to the value it has, then Return: the value stays, the field
// shows it again, and no step is recorded: after a click in the Score, Ctrl+Z takes back the
// edit before it, a name typed.
TEST_F(InspectorOverScoreSerial, ANumberThatChangesNothingLeavesTheValueAndNoStep) {
    ASSERT_NO_FATAL_FAILURE(OpenScore());
    constexpr unsigned int kOpacity = 3;
    constexpr unsigned int kTimeBegin = 7;
    constexpr unsigned int kSpiralCurvature = 9;
    constexpr unsigned int kFrequencyHigh = 10;
    struct Case {
        const char* what;
        const char* cls;
        const char* boxClass;
        unsigned int control;
        const char* typed;
    };
    const Case cases[] = {
        {"letters into the opacity", "stdRect", "_symbol", kOpacity, "abc\n"},
        {"the time's start emptied", "stdRect", "_symbol", kTimeBegin, "\b\n"},
        {"opacity 1000 on a symbol at 100", "stdRect", "_symbol", kOpacity, "1000\n"},
        {"curvature -3 on a spiral at 0", "stdSpir", "stdSpir", kSpiralCurvature, "-3\n"},
        {"digits and letters into the opacity", "stdRect", "_symbol", kOpacity, "50abc\n"},
        {"a time into the rectangle's curvature", "stdRect", "stdRect", kRectRoundingNumber,
         "0:00:01\n"},
        {"a thousand grouped into the high frequency", "stdRect", "_symbol", kFrequencyHigh,
         "1,000\n"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZKNode* node = AddShape(c.cls, 2 * index++);
        ASSERT_NE(node, nullptr);
        const std::vector<std::string> before = NamesOf({node});
        SelectInView({node});
        juce::TextEditor* name = nullptr;
        ASSERT_TRUE(harness.WaitFor("the name field", [&] {
            name = ShownField("_symbol", kShapeNameControl);
            return name != nullptr;
        }));
        ASSERT_TRUE(FocusField(*name));
        ASSERT_NO_FATAL_FAILURE(TypeOver(*name, "Bell"));
        juce::TextEditor* field = ShownField(c.boxClass, c.control);
        ASSERT_NE(field, nullptr);
        const juce::String shown = field->getText();
        ASSERT_FALSE(shown.isEmpty());
        const std::string form = TreeForm();
        ASSERT_TRUE(FocusField(*field));
        ASSERT_NO_FATAL_FAILURE(TypeOver(*field, c.typed));
        EXPECT_TRUE(harness.WaitFor("the value shown again", [&] { return field->getText() == shown; }))
            << field->getText();
        EXPECT_EQ(TreeForm(), form) << "the value stays";
        SavePicture("app_inspector_number_left_" + std::to_string(index));

        ClickInTheScore();
        UndoKey();
        EXPECT_TRUE(harness.WaitFor("the name before", [&] { return NamesOf({node}) == before; }))
            << NamesOf({node}).front();
        EXPECT_FALSE(score->TreeHandler().CanUndo(nullptr, nullptr)) << "no step for the number";
    }
}

// Times and numbers typed into the inspector key by key, 40 ms apart, as a person types them,
// then Return: the symbol's end time takes "h:m:s" as the field shows it, "m:s" and plain
// seconds, and a decimal comma is read as the point, as in the rectangle's curvature. The field
// then shows the value in its own form, and Ctrl+Z takes the one step back.
TEST_F(InspectorOverScoreSerial, TimesAndNumbersTypedKeyByKeyAreReadAsTyped) {
    ASSERT_NO_FATAL_FAILURE(OpenScore());
    constexpr unsigned int kTimeEnd = 8;
    struct Case {
        const char* what;
        const char* boxClass;
        unsigned int control;
        const char* typed;
        double value;
        const char* shown;
        const char* step;
    };
    const Case cases[] = {
        {"the end as h:m:s", "_symbol", kTimeEnd, "0:01:05\n", 65.0, "0:01:05.00",
         "Change Symbol Position"},
        {"the end as m:s", "_symbol", kTimeEnd, "1:05\n", 65.0, "0:01:05.00",
         "Change Symbol Position"},
        {"the end in seconds with a decimal comma", "_symbol", kTimeEnd, "65,5\n", 65.5,
         "0:01:05.50", "Change Symbol Position"},
        {"the curvature with a decimal comma", "stdRect", kRectRoundingNumber, "0,25\n", 0.25,
         "0.25", "Change Rectangle Curvature"},
    };
    // The end in seconds, or the curvature.
    const auto valueOf = [](const ZKNode* node, unsigned int control) {
        const ZKDictionary properties = PropertiesOf(node);
        double value = -1.0;
        if (control == kTimeEnd) {
            ZGRect bounds{};
            EXPECT_TRUE(ZKValueGetasZGRect(properties.GetValue("Bounds"), &bounds, true));
            value = bounds.x1 * kZGMapUnitToSecond;
        } else {
            EXPECT_TRUE(ZKValueGetasFloat64(properties.GetValue("Rounding"), &value, true));
        }
        return value;
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZKNode* node = AddShape("stdRect", 2 * index++);
        ASSERT_NE(node, nullptr);
        const double before = valueOf(node, c.control);
        SelectInView({node});
        juce::TextEditor* field = nullptr;
        ASSERT_TRUE(harness.WaitFor("the field", [&] {
            field = ShownField(c.boxClass, c.control);
            return field != nullptr;
        }));
        ASSERT_TRUE(FocusField(*field));
        ASSERT_NO_FATAL_FAILURE(TypeOver(*field, c.typed));
        EXPECT_TRUE(harness.WaitFor("the value typed", [&] {
            return std::abs(valueOf(node, c.control) - c.value) < 1e-9;
        })) << valueOf(node, c.control);
        EXPECT_TRUE(harness.WaitFor("the value shown", [&] { return field->getText() == c.shown; }))
            << field->getText();
        SavePicture("app_inspector_typed_" + std::to_string(index));
        ZKString name;
        ASSERT_TRUE(score->TreeHandler().CanUndo(nullptr, &name));
        EXPECT_EQ(name, ZKString(c.step));

        ClickInTheScore();
        UndoKey();
        EXPECT_TRUE(harness.WaitFor("the value before", [&] {
            return valueOf(node, c.control) == before;
        })) << valueOf(node, c.control);
    }
}

// A marker's time typed into its Time field key by key, then Return, over a 12 s sound: a time
// past the sound's end ("1:30", or just past it) puts the marker at the end, a time before its
// start at the start, and a time within it where it was typed. The field shows where the marker
// stands, the view stays where it was, and Ctrl+Z takes the one step back.
TEST_F(InspectorOverScoreSerial, AMarkersTimeTypedPastTheSoundIsHeldToIt) {
    constexpr double kSoundSeconds = 12.0;
    constexpr double kMarkerSeconds = 3.0;
    constexpr unsigned int kMarkerTime = 3;
    const std::string sound = *files / "twelve.wav";
    ASSERT_TRUE(WriteToneWav(sound, kSoundSeconds));
    ASSERT_NO_FATAL_FAILURE(OpenScore(sound));
    struct Case {
        const char* typed;
        double seconds;
        const char* shown;
    };
    const Case cases[] = {
        {"1:30\n", kSoundSeconds, "0:00:12.00"},
        {"12.5\n", kSoundSeconds, "0:00:12.00"},
        {"-0:05\n", 0.0, "0:00:00.00"},
        {"7,5\n", 7.5, "0:00:07.50"},
    };
    const auto secondsOf = [](const ZKNode* node) {
        return static_cast<const ZKObjectMarker*>(node->Object())->GetPosition().x *
               kZGMapUnitToSecond;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::string args =
            "-pos:(" + std::to_string(kMarkerSeconds * kZGSecondToMapUnit) + ";0)";
        ZKNode* marker = Add("_marker", args.c_str(), ZKObjectLayerMarker::_Class());
        ASSERT_NE(marker, nullptr);
        ASSERT_DOUBLE_EQ(secondsOf(marker), kMarkerSeconds);
        SelectInView({marker});
        juce::TextEditor* field = nullptr;
        ASSERT_TRUE(harness.WaitFor("the marker's time field", [&] {
            field = ShownField("_marker", kMarkerTime);
            return field != nullptr && field->getText() == "0:00:03.00";
        }));
        ASSERT_TRUE(FocusField(*field));
        const ZGRect before = layerView->GetScale().GetCurrentMapBounds();
        ASSERT_NO_FATAL_FAILURE(TypeOver(*field, c.typed));
        EXPECT_TRUE(harness.WaitFor("the marker at the time it can have",
                                    [&] { return std::abs(secondsOf(marker) - c.seconds) < 1e-9; }))
            << secondsOf(marker) << " s";
        EXPECT_TRUE(harness.WaitFor("the field showing where the marker stands", [&] {
            return field->getText() == c.shown;
        })) << field->getText();
        ZKString name;
        ASSERT_TRUE(score->TreeHandler().CanUndo(nullptr, &name));
        EXPECT_EQ(name, ZKString("Change Marker Position"));
        // The Score still reaches as far as before, and the view shows what it showed.
        harness.RunLoop(50);
        const ZGRect& shown = layerView->GetScale().GetCurrentMapBounds();
        EXPECT_TRUE(std::abs(shown.x0 - before.x0) < 1e-6 && std::abs(shown.x1 - before.x1) < 1e-6)
            << "the view shows " << shown.x0 * kZGMapUnitToSecond << " s to "
            << shown.x1 * kZGMapUnitToSecond << " s, not " << before.x0 * kZGMapUnitToSecond
            << " s to " << before.x1 * kZGMapUnitToSecond << " s";
        SaveImage(score->GetDocWindow()->createComponentSnapshot(
                      score->GetDocWindow()->getLocalBounds(), true),
                  std::string("app_marker_time_typed_") + std::to_string(&c - cases));

        ClickInTheScore();
        UndoKey();
        EXPECT_TRUE(
            harness.WaitFor("the marker back where it was",
                            [&] { return std::abs(secondsOf(marker) - kMarkerSeconds) < 1e-9; }))
            << secondsOf(marker) << " s";
    }
}

// --- Edits as the user makes them, over a Score saved in its file -----------------------------

namespace {

constexpr unsigned int kTimeBegin = 7;
constexpr unsigned int kFrequencyLow = 9;
constexpr unsigned int kFrequencyHigh = 10;
constexpr unsigned int kMarkerTime = 3;

// The inspector beside a Score opened from its file over a 12-second sound: Ctrl+S saves it where
// it is, and its window's title marks a change with "*".
class InspectorOverSavedScoreSerial : public InspectorOverScoreSerial {
protected:
    void SetUp() override {
        PrepareHarnessFolders();
        const std::string sound = TestRoot() + "edits.wav";
        scorePath = TestRoot() + "edits.zks";
        fs::remove(scorePath);
        ASSERT_TRUE(WriteToneWav(sound, 12.0));
        ASSERT_TRUE(WriteScoreInChild(scorePath, sound));
        InspectorOverScoreSerial::SetUp();
    }

    // The Score opened from its file, unchanged, its layer view current.
    void OpenSavedScore() {
        WKGandlerParam open(nullptr);
        open.WithOptionAsZKFilePath("DocPath", ZKFilePath(scorePath.c_str()));
        ASSERT_EQ(WKGandler::sShared.DoCmd_DocumentOpen(open, true), 0);
        score = dynamic_cast<CDocument*>(
            harness.App().FindDocumentByPath(ZKFilePath(scorePath.c_str())));
        ASSERT_NE(score, nullptr);
        ASSERT_TRUE(harness.WaitForSetup(*score));
        ASSERT_NO_FATAL_FAILURE(ShowScore());
        EXPECT_FALSE(score->IsModified());
    }
    // A shape of the class added for the case: it is not in the file yet, which Ctrl+S then
    // brings up to date.
    ZKNode* AddSavedShape(const char* classID, int x) {
        ZKNode* node = AddShape(classID, x);
        score->SetModified(kWKModifiedStrong);
        return node;
    }
    // Ctrl+S pressed where the keyboard is (the Score's view or a field of the inspector): the
    // Score is saved and its window unmarked.
    void SaveWithKeys(juce::Component& where) {
        Key(where, juce::KeyPress('s', juce::ModifierKeys::commandModifier, 0));
        ASSERT_TRUE(harness.WaitFor("the Score saved", [this] { return !score->IsModified(); }));
        ASSERT_TRUE(harness.WaitFor("the window unmarked", [this] { return !Marked(); }));
    }
    // Whether the Score's window shows the changed mark.
    bool Marked() const { return score->GetDocWindow()->getName().startsWith("*"); }
    // The field of the control in the class's shown box, once the box shows.
    juce::TextEditor* FieldOf(const char* boxClass, unsigned int control) {
        juce::TextEditor* field = nullptr;
        EXPECT_TRUE(harness.WaitFor("the field", [&] {
            field = ShownField(boxClass, control);
            return field != nullptr;
        }));
        return field;
    }
    // The selected shape's field given the text, typed over what it shows, and Return.
    void GiveField(juce::TextEditor& field, const std::string& text) {
        ASSERT_TRUE(FocusField(field));
        ASSERT_NO_FATAL_FAILURE(TypeOver(field, text + "\n"));
        ASSERT_TRUE(HandlePosted());
    }
    static double SecondsOf(const ZKNode* marker) {
        return static_cast<const ZKObjectMarker*>(marker->Object())->GetPosition().x *
               kZGMapUnitToSecond;
    }

    std::string scorePath;
};

}  // namespace

// A rectangle's start time given with Return in the inspector, Ctrl+S there, then its low
// frequency given with Return, and a click in the Score: Ctrl+Z takes back the frequency only, and
// the Score is then as saved, its window unmarked; Ctrl+Z again takes back the start, and
// Ctrl+Shift+Z comes back to the saved state.
TEST_F(InspectorOverSavedScoreSerial, TwoFieldsWithASaveBetweenAreUndoneOneAtATime) {
    ASSERT_NO_FATAL_FAILURE(OpenSavedScore());
    ZKNode* node = AddSavedShape("stdRect", 2);
    ASSERT_NE(node, nullptr);
    ASSERT_NO_FATAL_FAILURE(SaveWithKeys(*layerView));
    const std::string first = TreeForm();
    SelectInView({node});
    juce::TextEditor* start = FieldOf("_symbol", kTimeBegin);
    ASSERT_NE(start, nullptr);
    ASSERT_NO_FATAL_FAILURE(GiveField(*start, "1.5"));
    ASSERT_TRUE(harness.WaitFor("the start given", [&] { return TreeForm() != first; }));
    ASSERT_NO_FATAL_FAILURE(SaveWithKeys(*start));
    const std::string saved = TreeForm();
    juce::TextEditor* low = FieldOf("_symbol", kFrequencyLow);
    ASSERT_NE(low, nullptr);
    ASSERT_NO_FATAL_FAILURE(GiveField(*low, "300"));
    ASSERT_TRUE(harness.WaitFor("the low frequency given", [&] { return TreeForm() != saved; }));
    ASSERT_TRUE(harness.WaitFor("the window marked", [this] { return Marked(); }));
    SavePicture("app_inspector_two_fields_saved_between");

    ClickInTheScore();
    UndoKey();
    EXPECT_TRUE(
        harness.WaitFor("the low frequency taken back", [&] { return TreeForm() == saved; }));
    EXPECT_FALSE(score->IsModified()) << "the Score is as saved";
    EXPECT_TRUE(harness.WaitFor("the window unmarked", [this] { return !Marked(); }));
    UndoKey();
    EXPECT_TRUE(harness.WaitFor("the start taken back", [&] { return TreeForm() == first; }));
    EXPECT_TRUE(harness.WaitFor("the window marked", [this] { return Marked(); }));
    UndoKey(true);
    EXPECT_TRUE(harness.WaitFor("the saved state again", [&] { return TreeForm() == saved; }));
    EXPECT_TRUE(harness.WaitFor("the window unmarked", [this] { return !Marked(); }));
}

// Eight times typed one after another into a marker's Time, each given with Return: eight
// steps, which eight Ctrl+Z in the Score take back one by one, to the marker's first time.
TEST_F(InspectorOverSavedScoreSerial, EightTimesGivenToAMarkerComeBackInEightUndos) {
    ASSERT_NO_FATAL_FAILURE(OpenSavedScore());
    ZKNode* marker = AddMarker();
    ASSERT_NE(marker, nullptr);
    SelectInView({marker});
    juce::TextEditor* time = FieldOf("_marker", kMarkerTime);
    ASSERT_NE(time, nullptr);
    std::vector<double> seconds{SecondsOf(marker)};
    for (int i = 1; i <= 8; ++i) {
        ASSERT_NO_FATAL_FAILURE(GiveField(*time, "0:00:0" + std::to_string(i)));
        ASSERT_TRUE(harness.WaitFor("the time given", [&] { return SecondsOf(marker) == i; }))
            << SecondsOf(marker);
        seconds.push_back(i);
    }
    ClickInTheScore();
    for (size_t i = seconds.size() - 1; i-- > 0;) {
        SCOPED_TRACE("back to " + std::to_string(seconds[i]) + " s");
        ASSERT_TRUE(score->TreeHandler().CanUndo(nullptr, nullptr));
        UndoKey();
        ASSERT_TRUE(harness.WaitFor("the time before", [&] {
            return SecondsOf(marker) == seconds[i];
        })) << SecondsOf(marker);
        EXPECT_TRUE(harness.WaitFor("the field follows", [&] {
            return time->getText() == ShownField("_marker", kMarkerTime)->getText();
        }));
    }
    EXPECT_FALSE(score->TreeHandler().CanUndo(nullptr, nullptr));
}

// A symbol renamed in the inspector, Ctrl+S there, then the same name typed over itself key by
// key and the field left: the Score equals its file, its window unmarked; Ctrl+Z takes the rename
// back (marked), Ctrl+Shift+Z gives it again (unmarked), and Ctrl+W closes the window without
// asking to save (any question fails the case).
TEST_F(InspectorOverSavedScoreSerial, ANameTypedOverItselfAfterASaveLeavesTheScoreAsSaved) {
    ASSERT_NO_FATAL_FAILURE(OpenSavedScore());
    ZKNode* node = AddSavedShape("stdRect", 2);
    ASSERT_NE(node, nullptr);
    ASSERT_NO_FATAL_FAILURE(SaveWithKeys(*layerView));
    SelectInView({node});
    juce::TextEditor* name = FieldOf("_symbol", kShapeNameControl);
    ASSERT_NE(name, nullptr);
    ASSERT_TRUE(FocusField(*name));
    ASSERT_NO_FATAL_FAILURE(TypeOver(*name, "Bell"));
    ASSERT_EQ(NamesOf({node}), std::vector<std::string>{"Bell"});
    ASSERT_NO_FATAL_FAILURE(SaveWithKeys(*name));
    const std::string saved = TreeForm();

    ASSERT_NO_FATAL_FAILURE(TypeOver(*name, "Bell"));
    ClickInTheScore();
    ASSERT_TRUE(harness.WaitFor("the keyboard out of the field",
                                [&] { return !name->hasKeyboardFocus(false); }));
    EXPECT_EQ(TreeForm(), saved);
    EXPECT_FALSE(score->IsModified()) << "a name typed over itself is no change";
    EXPECT_TRUE(harness.WaitFor("the window unmarked", [this] { return !Marked(); }));
    SavePicture("app_inspector_name_over_itself");

    UndoKey();
    EXPECT_TRUE(harness.WaitFor("the rename taken back",
                                [&] { return NamesOf({node}).front() != "Bell"; }));
    EXPECT_TRUE(harness.WaitFor("the window marked", [this] { return Marked(); }));
    UndoKey(true);
    EXPECT_TRUE(harness.WaitFor("the rename again", [&] { return TreeForm() == saved; }));
    EXPECT_FALSE(score->IsModified());
    EXPECT_TRUE(harness.WaitFor("the window unmarked", [this] { return !Marked(); }));

    Key(*layerView, juce::KeyPress('w', juce::ModifierKeys::commandModifier, 0));
    EXPECT_TRUE(harness.WaitFor("the window closed", [this] {
        return harness.App().FindDocumentByPath(ZKFilePath(scorePath.c_str())) == nullptr;
    }));
}

// "0.9" typed over a rectangle's curvature of 0.25, then Escape: the field shows 0.25 again. A
// click in the Score, then Return and Tab in the field give nothing: the rectangle keeps 0.25 and
// no step is recorded.
TEST_F(InspectorOverScoreSerial, EscapeInANumberFieldShowsTheScoresValueAgain) {
    ASSERT_NO_FATAL_FAILURE(OpenScore());
    ZKNode* node = AddShape("stdRect", 0);
    ASSERT_NE(node, nullptr);
    ZKDictionary rounding;
    rounding.SetValue("Rounding", ZKValueSetasFloat64(0.25));
    SetProperties(node, rounding);
    const auto roundingOf = [node] {
        double value = -1.0;
        EXPECT_TRUE(ZKValueGetasFloat64(PropertiesOf(node).GetValue("Rounding"), &value, true));
        return value;
    };
    SelectInView({node});
    juce::TextEditor* field = nullptr;
    ASSERT_TRUE(harness.WaitFor("the curvature field", [&] {
        field = ShownField("stdRect", kRectRoundingNumber);
        return field != nullptr && field->getText() == "0.25";
    }));
    ASSERT_TRUE(FocusField(*field));
    ASSERT_NO_FATAL_FAILURE(TypeOver(*field, "0.9"));
    ASSERT_EQ(field->getText(), "0.9");
    Key(*field, juce::KeyPress(juce::KeyPress::escapeKey));
    EXPECT_TRUE(harness.WaitFor("the value shown again", [&] {
        return field->getText() == "0.25";
    })) << field->getText();
    SavePicture("app_inspector_escape");

    ClickInTheScore();
    ASSERT_TRUE(harness.WaitFor("the keyboard out of the field",
                                [&] { return !field->hasKeyboardFocus(false); }));
    EXPECT_EQ(field->getText(), "0.25");
    ASSERT_TRUE(FocusField(*field));
    Key(*field, juce::KeyPress(juce::KeyPress::returnKey));
    Key(*field, juce::KeyPress(juce::KeyPress::tabKey));
    ASSERT_TRUE(HandlePosted());
    EXPECT_EQ(roundingOf(), 0.25);
    EXPECT_EQ(field->getText(), "0.25");
    EXPECT_FALSE(score->TreeHandler().CanUndo(nullptr, nullptr)) << "nothing was given";
}

// 12000 typed over a rectangle's high frequency and given with Return, then Ctrl+Z in the field
// itself: the Score's undo takes the step back, and the field shows the value the rectangle has
// again; a second Ctrl+Z there finds nothing to undo, and the field still shows that value.
TEST_F(InspectorOverScoreSerial, CtrlZInAFieldAfterItsReturnIsTheScoresUndo) {
    ASSERT_NO_FATAL_FAILURE(OpenScore());
    ZKNode* node = AddShape("stdRect", 0);
    ASSERT_NE(node, nullptr);
    const auto highOf = [node] {
        ZGRect bounds{};
        EXPECT_TRUE(ZKValueGetasZGRect(PropertiesOf(node).GetValue("Bounds"), &bounds, true));
        return std::max(bounds.y0, bounds.y1) * kZGMapUnitToHertz;
    };
    const double before = highOf();
    SelectInView({node});
    juce::TextEditor* field = nullptr;
    ASSERT_TRUE(harness.WaitFor("the high frequency field", [&] {
        field = ShownField("_symbol", kFrequencyHigh);
        return field != nullptr;
    }));
    const juce::String shown = field->getText();
    ASSERT_TRUE(FocusField(*field));
    ASSERT_NO_FATAL_FAILURE(TypeOver(*field, "12000\n"));
    ASSERT_TRUE(harness.WaitFor("12000 given", [&] { return std::abs(highOf() - 12000.0) < 1e-6; }))
        << highOf();
    ASSERT_TRUE(field->hasKeyboardFocus(false));

    const juce::KeyPress undo('z', juce::ModifierKeys::commandModifier, 0);
    Key(*field, undo);
    EXPECT_TRUE(harness.WaitFor("the step taken back", [&] { return highOf() == before; }))
        << highOf();
    EXPECT_TRUE(harness.WaitFor("the field showing the value", [&] {
        return field->getText() == shown;
    })) << field->getText();
    EXPECT_FALSE(score->TreeHandler().CanUndo(nullptr, nullptr));
    SavePicture("app_inspector_undo_in_field");
    Key(*field, undo);
    ASSERT_TRUE(HandlePosted());
    EXPECT_EQ(highOf(), before);
    EXPECT_EQ(field->getText(), shown);
}

// A line of 300 notes pasted into a note's Description with Ctrl+V, two more typed after it, then
// a click in the Score: the note holds the whole line; saved with Ctrl+S, closed with Ctrl+W and
// opened again, it still does.
TEST_F(InspectorOverSavedScoreSerial, ALongLineOfMusicIsKeptWholeSavedAndOpenedAgain) {
    ASSERT_NO_FATAL_FAILURE(OpenSavedScore());
    ZKNode* note = AddNoteAt({60, 40, 360, 140}, "");
    ASSERT_NE(note, nullptr);
    score->SetModified(kWKModifiedStrong);
    SelectInView({note});
    ASSERT_TRUE(
        harness.WaitFor("the note's panel", [this] { return ShownBox("Note") != nullptr; }));
    juce::TextEditor* field = DescriptionField();
    ASSERT_NE(field, nullptr);
    const char* const names[] = {"do", "re", "mi", "fa", "sol", "la", "si"};
    std::string line;
    for (int i = 0; i < 300; ++i) line += std::string(i == 0 ? "" : " ") + names[i % 7];
    ASSERT_GT(line.size(), 900u);
    ASSERT_TRUE(FocusField(*field));
    juce::SystemClipboard::copyTextToClipboard(line);
    Key(*field, juce::KeyPress('v', juce::ModifierKeys::commandModifier, 0));
    Type(*field, " do re");
    const std::string typed = line + " do re";
    ASSERT_EQ(field->getText().toStdString(), typed) << "the field took the whole line";
    ClickInTheScore();
    ASSERT_TRUE(harness.WaitFor("the music in the note", [&] { return MusicOf(note) == typed; }))
        << MusicOf(note).size() << " characters";
    SavePicture("app_inspector_long_music");
    ASSERT_NO_FATAL_FAILURE(SaveWithKeys(*layerView));

    Key(*layerView, juce::KeyPress('w', juce::ModifierKeys::commandModifier, 0));
    ASSERT_TRUE(harness.WaitFor("the window closed", [this] {
        return harness.App().FindDocumentByPath(ZKFilePath(scorePath.c_str())) == nullptr;
    }));
    ASSERT_NO_FATAL_FAILURE(OpenSavedScore());
    ZKNode* reopened = LayerOf(ZKClassOfID(ZKClassIDFromText("stdNote")));
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(MusicOf(reopened), typed);
}

// 300 letters pasted into a symbol's Name, which holds 256: the field takes the first 256, beeps
// and shows a line saying that it is full, and the symbol is named with what the field holds.
TEST_F(InspectorOverScoreSerial, AFullFieldSaysSo) {
    ASSERT_NO_FATAL_FAILURE(OpenScore());
    ZKNode* node = AddShape("stdRect", 0);
    ASSERT_NE(node, nullptr);
    SelectInView({node});
    juce::TextEditor* name = nullptr;
    ASSERT_TRUE(harness.WaitFor("the name field", [&] {
        name = ShownField("_symbol", kShapeNameControl);
        return name != nullptr;
    }));
    ASSERT_TRUE(FocusField(*name));
    Key(*name, juce::KeyPress('a', juce::ModifierKeys::commandModifier, 0));
    juce::SystemClipboard::copyTextToClipboard(juce::String::repeatedString("Gong ", 60));
    harness.Responder().ExpectBeep();
    Key(*name, juce::KeyPress('v', juce::ModifierKeys::commandModifier, 0));
    EXPECT_EQ(harness.Responder().AnswersLeft(), 0u) << "the full field beeped";
    EXPECT_EQ(name->getText(), juce::String::repeatedString("Gong ", 60).substring(0, 256));
    const juce::Component* notice = nullptr;
    for (juce::Component* child : name->getTopLevelComponent()->getChildren()) {
        auto* shown = dynamic_cast<juce::BubbleMessageComponent*>(child);
        if (shown != nullptr && shown->isShowing()) notice = shown;
    }
    ASSERT_NE(notice, nullptr) << "no line says that the field is full";
    EXPECT_EQ(notice->getTitle(), "This field is full: it holds at most 256 characters.");
    ASSERT_TRUE(harness.WaitFor("the name given", [&] {
        return NamesOf({node}).front() == name->getText().toStdString();
    }));
}

// While a Score's analysis runs, each pass that follows the selection of its window gives the
// shown panels that asked for idle calls an idle event, and so does the pass after the last one
// that saw it running; open events come only with a new selection.
TEST(InspectorIdle, IdlePanelsHearThePassesAroundARunningAnalysis) {
    PrepareHarnessFolders();
    CApplication::SetPluginLoader(&LoadClassesWithCountedSymbol);
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
    auto* inspector =
        dynamic_cast<CRubricInspector*>(CRubrics::sShared.FindRubric(CRubrics::kInspector));
    ASSERT_NE(inspector, nullptr);
    CRubrics::sShared.SetVisible(CRubrics::kInspector, true);
    CDocument* score = harness.NewScoreWithoutSound();
    ASSERT_NE(score, nullptr);
    auto* window = dynamic_cast<CSWindow*>(score->GetDocWindow()->GetBody());
    ASSERT_NE(window, nullptr);
    CBRenderer* view = window->GetCurrentRenderer();
    ASSERT_NE(view, nullptr);

    // An analysis layer to run, and two symbols: one of the counting class, one whose panels
    // ask for no idle calls.
    ZKNode* group = nullptr;
    ZKNode* symbols = nullptr;
    for (ZKNode* node : score->Tree()->Nodes()) {
        if (group == nullptr && node->Object()->IsKindOf(ZKObjectLayerGroup::_Class())) group = node;
        if (symbols == nullptr && node->Object()->IsKindOf(ZKObjectLayerSymbol::_Class())) symbols = node;
    }
    ASSERT_TRUE(group != nullptr && symbols != nullptr);
    ZKTreeActionParam add(score->Tree());
    add.WithNewObject(ZKNew<CTestBackLayer>(nullptr)).WithTargetNode(group, kZKLinkModeLastChild);
    ASSERT_EQ(score->TreeHandler().DoAddNewObjects(add), 0);
    CTestBackLayer* layer = nullptr;
    for (ZKNode* node : score->Tree()->Nodes()) {
        if (node->Object()->IsKindOf(CTestBackLayer::_Class()))
            layer = static_cast<CTestBackLayer*>(node->Object());
    }
    ASSERT_NE(layer, nullptr);
    std::vector<ZKNode*> made;
    for (const char* classID : {"tstCnt", "tstVect"}) {
        ZKObject* object =
            ZKNewWithArgsText<ZKObject>(ZKClassIDFromText(classID), "-bounds:(0;0;10;10)");
        ASSERT_NE(object, nullptr) << classID;
        ASSERT_EQ(score->TreeHandler().DoEasyAddNewObject(&object, symbols->Object(),
                                                          kZKLinkModeLastChild),
                  0);
        made.push_back(object->Node());
    }
    // The node alone selected in the view, which is made current; without a node, no view is
    // current and the window offers no selection.
    const auto select = [&](ZKNode* node) {
        window->SetCurrentRendererTarget(node != nullptr ? view : nullptr, false);
        if (node == nullptr) return;
        ZKTree* tree = score->Tree();
        for (ZKNode* each : tree->Nodes()) each->NState().SetSelected(view->GetNSClient(), false, false);
        const std::vector<ZKNode*> nodes{node};
        tree->NState().ApplyTreeSel(
            view->GetNSClient(), ZKTreeSelWithRawSelNodes(tree, ZKNodeArray(nodes.begin(), nodes.end())),
            true);
        view->ImmediateRefresh(kCBRendStateHilite, true);
    };

    struct Step {
        const char* name;
        bool running;
        int selected;  // index in made, −1 for no current view
        int idles;     // heard by the counting class so far
        int opens;
        int countdown;
    };
    const Step steps[] = {
        {"at rest", false, 0, 0, 1, 0},
        {"running", true, 0, 1, 1, 1},
        {"still running", true, 0, 2, 1, 1},
        {"stopped: one pass more", false, 0, 3, 1, 0},
        {"stopped", false, 0, 3, 1, 0},
        {"running, no view current", true, -1, 3, 1, 0},
        {"running, the counting box hidden", true, 1, 3, 1, 1},
        {"running, selected again", true, 0, 4, 2, 1},
    };
    CTestCounted::Heard() = {};
    int selected = -2;
    for (const Step& step : steps) {
        ASSERT_EQ(layer->kallSetIdling(step.running), 0) << step.name;
        ASSERT_EQ(window->IsProcessRunning(), step.running) << step.name;
        if (step.selected != selected) select(step.selected >= 0 ? made[step.selected] : nullptr);
        selected = step.selected;
        inspector->idlingCallbackSub();
        EXPECT_EQ(CTestCounted::Heard().idles, step.idles) << step.name;
        EXPECT_EQ(CTestCounted::Heard().opens, step.opens) << step.name;
        EXPECT_EQ(inspector->GetBoxIdleCountdown(), step.countdown) << step.name;
    }
    ASSERT_EQ(layer->kallSetIdling(false), 0);
    EXPECT_TRUE(harness.Quit());
}
