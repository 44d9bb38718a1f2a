// The inspector's parts on their own: the navigation header's label and commands, the box
// header's folding, a box's layout with and without its panel, the list's order, stacking and
// folding of every box at once, and the box of a description that has no class to inspect.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/CAppResources.h"
#include "app/rubrics/CInspBox.h"
#include "app/rubrics/CRubricNavHeader.h"
#include "objects/gui/ZKGUIDescMirror.h"
#include "objects/gui/ZKGUITools.h"
#include "objects/host/ZKHostTables.h"
#include "objects/plugin/ZKGUIDesc.h"
#include "tests/widgets/GuiTestSupport.h"
#include "tree/selections/ZKTreeSel.h"

namespace {

// Stands for the held button in both halves of a click and in the presses sent straight to the
// header.
const juce::ModifierKeys kLeft(juce::ModifierKeys::leftButtonModifier);

// The button pictures that the header and the boxes are made with, from the program's folder.
void LoadPictures() {
    // The name only lacks its prefix and ending: "NavigPrev" is read from BtmNavigPrev.png. A file
    // that cannot be read gives a null image and no error here.
    const juce::File folder(ZONOSCRIBE_PICTURES_DIR);
    auto load = [&](const char* name) {
        return juce::ImageFileFormat::loadFrom(folder.getChildFile(juce::String("Btm") + name + ".png"));
    };
    kJCImage_FolderClosed = load("FolderClosed");
    kJCImage_FolderClosedCK = load("FolderClosedCK");
    kJCImage_FolderOpened = load("FolderOpened");
    kJCImage_FolderOpenedCK = load("FolderOpenedCK");
    kJCImage_FolderOpening = load("FolderOpening");
    kJCImage_NavigPrev = load("NavigPrev");
    kJCImage_NavigCurr = load("NavigCurr");
    kJCImage_NavigNext = load("NavigNext");
}

// A click of the left button on the component's centre, as JUCE delivers it.
void Click(juce::Component& component) {
    // The point is in the component's own coordinates and goes straight to it, so the tests can
    // click headers and boxes that stand in no window.
    const juce::Point<int> centre = component.getLocalBounds().getCentre();
    DeliverMouse(component, 4, centre, kLeft);
    DeliverMouse(component, 6, centre, kLeft);
}

// The modifiers held for the scope (JUCE's current state, which the list reads).
class HeldModifiers {
public:
    // The old state is copied in the initializer list, before the body overwrites JUCE's global
    // one. Taken later, it would be the held state itself.
    explicit HeldModifiers(int flags) : fSaved(juce::ModifierKeys::currentModifiers) {
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys(flags);
    }
    // Runs at the end of the scope even when a check leaves the test early, so held keys do not
    // leak into the next click.
    ~HeldModifiers() { juce::ModifierKeys::currentModifiers = fSaved; }
    // A copy would put the old modifiers back a second time, possibly in the middle of another
    // scope.
    HeldModifiers(const HeldModifiers&) = delete;
    HeldModifiers& operator=(const HeldModifiers&) = delete;

private:
    juce::ModifierKeys fSaved;
};

// Notes the command from inside the callback, since the header answers 0 again as soon as it has
// told its listeners. It only points to the header, which has to outlive it.
class CommandLog : public JCController::Listener {
public:
    explicit CommandLog(CRubricNavHeader* header) : fHeader(header) {}
    void controllerChanged(JCController* controller) override {
        EXPECT_EQ(controller, fHeader);
        commands.push_back(fHeader->GetCommand());
    }
    std::vector<int> commands;

private:
    CRubricNavHeader* fHeader;
};

class InspectorParts : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the tests share one set of pictures and the
    // headers they build find them loaded.
    static void SetUpTestSuite() { LoadPictures(); }
    // The pictures go before JUCE stops, which counts what is left.
    static void TearDownTestSuite() { CAppResources::ReleaseResourceBitmaps(); }
};

// A box whose panel is a plain component of the height.
std::unique_ptr<CInspBoxBase> BoxWithPanel(unsigned int order, int panelHeight, bool opened) {
    auto box = std::make_unique<CInspBoxBase>();
    // The box takes the new component over as its panel; the test keeps no pointer for deleting
    // it.
    box->InitBox(new juce::Component(), order, panelHeight, opened);
    return box;
}

}  // namespace

TEST_F(InspectorParts, TheNavigationHeaderSendsItsThreeCommandsOnlyWhileTelling) {
    CRubricNavHeader header;
    header.setSize(252, 33);
    EXPECT_EQ(header.Label().getBounds(), juce::Rectangle<int>(8, 4, 148, 24));
    // The buttons overlap by one pixel: this one covers x 161 to 190, the next starts at 190 and
    // ends at 212, where the last begins.
    EXPECT_EQ(header.PreviousButton().getBounds(), juce::Rectangle<int>(161, 5, 30, 23));
    EXPECT_EQ(header.CurrentButton().getBounds(), juce::Rectangle<int>(190, 5, 23, 23));
    EXPECT_EQ(header.NextButton().getBounds(), juce::Rectangle<int>(212, 5, 30, 23));
    EXPECT_EQ(header.Label().getText(), "No Selection");

    CommandLog log(&header);
    header.listeners.add(&log);
    Click(header.PreviousButton());
    Click(header.CurrentButton());
    Click(header.NextButton());
    // The clicks went from left to right, but the numbers do not rise that way: the middle button
    // sends the lowest, 8254.
    EXPECT_EQ(log.commands, (std::vector<int>{8255, 8254, 8256}));
    EXPECT_EQ(header.GetCommand(), 0) << "the command lasts only while the header tells";
    // A press on the header itself is no command.
    DeliverMouse(header, 4, {100, 10}, kLeft);
    DeliverMouse(header, 6, {100, 10}, kLeft);
    EXPECT_EQ(log.commands.size(), 3u);
    // The log is destroyed before the header, being declared after it, so it is taken off the list
    // while both still exist.
    header.listeners.remove(&log);

    header.RefreshInfoForCurrentTreeSel(kZKNullTreeSel);
    EXPECT_EQ(header.Label().getText(), "No Selection");
    header.RefreshInfoForCurrentEditedLayer(nullptr);
    EXPECT_EQ(header.Label().getText(), "No Selection");
}

TEST_F(InspectorParts, TheBoxHeaderFoldsFromEitherButtonAndPaintsItsColour) {
    CInspBoxHeader header;
    header.setSize(252, 23);
    EXPECT_EQ(header.FoldButton().getBounds(), juce::Rectangle<int>(4, 4, 12, 12));
    EXPECT_EQ(header.TitleButton().getBounds(), juce::Rectangle<int>(20, 2, 224, 16));
    EXPECT_EQ(header.GetBoxHeaderColor(), juce::Colours::lightgrey);

    // Counts calls from whichever controller sends them. One count for each click shows that the
    // title, which also flips the fold button, does not tell its listeners twice.
    struct Counter : JCController::Listener {
        void controllerChanged(JCController*) override { ++count; }
        int count = 0;
    } counter;
    header.listeners.add(&counter);
    // The starting state is read and not assumed; the checks compare only with it, flipped after
    // one click and back after the second.
    const bool before = header.FoldButton().getZuttonState();
    Click(header.FoldButton());
    EXPECT_NE(header.FoldButton().getZuttonState(), before);
    EXPECT_EQ(counter.count, 1);
    Click(header.TitleButton());
    EXPECT_EQ(header.FoldButton().getZuttonState(), before) << "the title flips the fold back";
    EXPECT_EQ(counter.count, 2);
    header.listeners.remove(&counter);

    header.SetBoxHeaderColor(kColorBoxHeaderMultiSel);
    EXPECT_EQ(header.TitleButton().getZuttonBackColor(), kColorBoxHeaderMultiSel);
    // Both points lie outside the buttons. The title covers x 20 to 243 and y 2 to 17, the fold
    // button ends above y 16, so (1, 20) and (245, 10) show what the header paints itself.
    const juce::Image picture = Snapshot(header);
    EXPECT_EQ(PixelAt(picture, 1, 20), kColorBoxHeaderMultiSel) << "the bar's own fill";
    EXPECT_EQ(PixelAt(picture, 245, 10), kColorBoxHeaderMultiSel) << "right of the title";
}

TEST_F(InspectorParts, BoxesAreAsHighAsTheirPanelWhenOpenAndTheirHeaderWhenNot) {
    auto open = BoxWithPanel(1, 40, true);
    // The position goes in and out: the box places itself at y and then moves y on to where the
    // next box starts.
    int y = 5;
    open->ResizeBox(252, &y);
    // 67 is the header's 23, a gap of 4 and the panel's 40. The panel starts at 27, below header
    // and gap, and is itself given 44.
    EXPECT_EQ(open->getBounds(), juce::Rectangle<int>(0, 5, 252, 67));
    EXPECT_EQ(y, 5 + 67 + 9);
    EXPECT_EQ(open->Header().getBounds(), juce::Rectangle<int>(0, 0, 252, 23));
    EXPECT_EQ(open->GetPanel()->getBounds(), juce::Rectangle<int>(0, 27, 252, 44));
    EXPECT_TRUE(open->GetPanel()->isVisible());

    // Folded at the same size: the panel goes aside at once.
    open->SetOpened(false);
    y = 0;
    open->ResizeBox(252, &y);
    EXPECT_EQ(open->getHeight(), 23);
    // A folded box leaves 1 pixel below it where an open one leaves 9, so y becomes 23 + 1.
    EXPECT_EQ(y, 24);
    EXPECT_FALSE(open->GetPanel()->isVisible());
    // Besides being hidden, the folded panel is moved to x 1000, far beyond the box's width of
    // 252.
    EXPECT_EQ(open->GetPanel()->getX(), 1000);

    CInspBoxBase bare;
    y = 0;
    bare.ResizeBox(100, &y);
    EXPECT_EQ(bare.getBounds(), juce::Rectangle<int>(0, 0, 100, 23)) << "open, but no panel";
    EXPECT_EQ(y, 24);
    auto* second = new juce::Component();
    bare.InitBox(second, 3, 10, true);
    auto* third = new juce::Component();
    // The refused panel stays with the caller, hence the delete below. The order 5 is refused with
    // it: the box keeps 3, and a later call without a panel does not change it either.
    bare.InitBox(third, 5, 90, false);
    delete third;
    EXPECT_EQ(bare.GetPanel(), second) << "a box takes one panel only";
    EXPECT_EQ(bare.GetOrder(), 3u);
    bare.InitBox(nullptr, 9, 9, false);
    EXPECT_EQ(bare.GetOrder(), 3u);
}

TEST_F(InspectorParts, TheListOrdersStacksAndFoldsItsBoxes) {
    CInspBoxList list(252);
    // Added in this order; ordered by their values, equal values in the order of adding.
    std::vector<CInspBoxBase*> boxes;
    for (auto [order, height, opened] : std::vector<std::tuple<unsigned, int, bool>>{
             {3, 40, true}, {1, 30, true}, {3, 20, false}, {2, 50, true}}) {
        // Ownership passes from the pointer to the list; the vector keeps plain pointers, in the
        // order of adding, that are good only while the list lives.
        boxes.push_back(BoxWithPanel(order, height, opened).release());
        list.AddBoxOwned(boxes.back());
    }
    ASSERT_EQ(list.GetBoxCount(), 4);
    EXPECT_EQ(list.GetBox(0), boxes[1]);
    EXPECT_EQ(list.GetBox(1), boxes[3]);
    EXPECT_EQ(list.GetBox(2), boxes[0]);
    EXPECT_EQ(list.GetBox(3), boxes[2]);
    for (CInspBoxBase* box : boxes) EXPECT_FALSE(box->isVisible()) << "added hidden";

    list.ComputeBoxesPlace();
    // The 16 is the list's bottom margin, which stays when nothing is shown and is added again in
    // the heights below.
    EXPECT_EQ(list.getBounds(), juce::Rectangle<int>(0, 0, 252, 16)) << "no box shown";

    for (CInspBoxBase* box : boxes) box->setVisible(true);
    // The hidden box would stand second. It takes no room: boxes[0] follows boxes[1] directly, at
    // 57 + 9 = 66.
    boxes[3]->setVisible(false);
    list.ComputeBoxesPlace();
    // 30 + 27 and 9, then 40 + 27 and 9, then the folded 23 and 1.
    EXPECT_EQ(boxes[1]->getBounds(), juce::Rectangle<int>(0, 0, 252, 57));
    EXPECT_EQ(boxes[0]->getBounds(), juce::Rectangle<int>(0, 66, 252, 67));
    EXPECT_EQ(boxes[2]->getBounds(), juce::Rectangle<int>(0, 142, 252, 23));
    EXPECT_EQ(list.getHeight(), 142 + 24 + 16);

    // A plain click folds one box, and the list follows.
    Click(boxes[1]->Header().FoldButton());
    EXPECT_FALSE(boxes[1]->IsOpened());
    EXPECT_TRUE(boxes[0]->IsOpened());
    // The test does not call ComputeBoxesPlace again: the list hears the click and stacks anew,
    // the next box moving up to 23 + 1.
    EXPECT_EQ(boxes[0]->getY(), 24);

    // Alt (or Alt and Ctrl) with the click: every shown box alike, the hidden one left alone.
    {
        HeldModifiers alt(juce::ModifierKeys::altModifier);
        // The clicked box was folded, so it opens and the other shown boxes take its new state.
        // boxes[2], folded since it was made, grows to 23 + 4 + 20 = 47.
        Click(boxes[1]->Header().FoldButton());
    }
    for (CInspBoxBase* box : {boxes[0], boxes[1], boxes[2]}) EXPECT_TRUE(box->IsOpened());
    EXPECT_TRUE(boxes[3]->IsOpened()) << "was open, not shown";
    EXPECT_EQ(boxes[2]->getHeight(), 47);
    {
        HeldModifiers altCtrl(juce::ModifierKeys::altModifier | juce::ModifierKeys::ctrlModifier);
        Click(boxes[2]->Header().TitleButton());
    }
    for (CInspBoxBase* box : {boxes[0], boxes[1], boxes[2]}) EXPECT_FALSE(box->IsOpened());
    // Here the hidden box differs from the shown ones: they have folded and it has stayed open.
    EXPECT_TRUE(boxes[3]->IsOpened());
    EXPECT_EQ(list.getHeight(), 3 * 24 + 16);
    // Shift with Alt, or Ctrl alone, folds only the box clicked.
    for (int mods : {juce::ModifierKeys::altModifier | juce::ModifierKeys::shiftModifier,
                     static_cast<int>(juce::ModifierKeys::ctrlModifier)}) {
        HeldModifiers held(mods);
        // The boxes are folded at this point, so the click opens boxes[0] alone. The second click
        // folds it again, which gives the next modifiers the same start.
        Click(boxes[0]->Header().FoldButton());
        EXPECT_TRUE(boxes[0]->IsOpened()) << mods;
        EXPECT_FALSE(boxes[1]->IsOpened()) << mods;
        Click(boxes[0]->Header().FoldButton());
    }

    CInspBoxList narrow(0);
    // A width of 0 is not taken over; the list falls back to 100.
    EXPECT_EQ(narrow.GetListWidth(), 100);
}

TEST_F(InspectorParts, ADescriptionWithoutInspectedClassGivesAHeaderOnlyBox) {
    ZKHostTables::Install();
    // An owner with nothing to inspect: the null selection, no renderer and no window.
    struct Owner : CInspBoxOwner {
        const ZKTreeSel& GetInspectedTreeSel() const override { return kZKNullTreeSel; }
        CBRenderer* GetInspectedRenderer() const override { return nullptr; }
        CBWindow* GetInspectedWindow() const override { return nullptr; }
    } owner;
    ZKGUIDesc description("-title:\"Orphan\" -dim:(200;80) -nomac:1");
    description.NewController("-id:1 -type:Slider -pos:(0;0) -dim:(100;20)");
    // The box works on the description's mirror, so the description is declared first and outlives
    // it.
    CInspBox box(&owner, description.Mirror());
    EXPECT_EQ(box.GetBoxClass(), nullptr);
    EXPECT_EQ(box.GetPanel(), nullptr);
    EXPECT_EQ(description.Mirror()->GetNativePanel(), nullptr) << "no panel was asked for";
    EXPECT_TRUE(box.IsGUIDescOptionNomac());
    // Shown by hand first, so that the hidden state checked next can only come from the
    // notification.
    box.setVisible(true);
    box.NotifyCurrentTreeSelHasChanged();
    EXPECT_FALSE(box.isVisible()) << "no selection shows it";
    int y = 0;
    box.ResizeBox(252, &y);
    // Without a panel the box is as high as its header, and it takes its size although it is
    // hidden.
    EXPECT_EQ(box.getHeight(), 23);
}
