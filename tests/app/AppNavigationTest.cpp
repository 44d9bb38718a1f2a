// The navigation rubric in the running application over a Score: the rows of the edited layer's
// shapes in time order and their texts, the table's selection and the view's kept in step both
// ways, the header's label and commands, nothing followed over a library window, and nothing
// reached in a layer that an undo took away before the next pass (run under AddressSanitizer).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/CApplication.h"
#include "app/CDocWindow.h"
#include "app/CDocument.h"
#include "app/rubrics/CRubricNavHeader.h"
#include "app/rubrics/CRubricNavigation.h"
#include "app/rubrics/CRubrics.h"
#include "engine/commands/WKGandler.h"
#include "engine/commands/WKGandlerParam.h"
#include "engine/documents/WKDocument.h"
#include "engine/documents/WKTreeHandler.h"
#include "engine/start/WKLibStart.h"
#include "objects/layers/ZKObjectLayerMarker.h"
#include "objects/layers/ZKObjectLayerSymbol.h"
#include "objects/plugin/ZKObject.h"
#include "objects/shapes/ZKObjectMarker.h"
#include "objects/shapes/ZKObjectSymbolAlias.h"
#include "objects/shapes/ZKObjectSymbolGroup.h"
#include "tests/app/AppHarness.h"
#include "tests/kernel/FileTestSupport.h"
#include "tree/core/ZKTree.h"
#include "tree/history/ZKTreeHistory.h"
#include "tree/nodes/ZKNode.h"
#include "tree/selections/ZKTreeSel.h"
#include "tree/states/ZKTreeNState.h"
#include "views/library/CLWindow.h"
#include "views/score/CSRendCtrl.h"
#include "views/score/CSRendLayer.h"
#include "views/score/CSWindow.h"

namespace fs = std::filesystem;

namespace {

// With no keyboard modifier set, a table takes the click as a plain choice of one row and not as
// an extension of the rows already selected.
const juce::ModifierKeys kLeft(juce::ModifierKeys::leftButtonModifier);

// The press position and the current position are the same point, the two times are equal and the
// drag flag is false, so the event reads as a single click that never moved. The point is in the
// component's own coordinates.
juce::MouseEvent MouseAt(juce::Component& component, juce::Point<int> at) {
    const juce::Time now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at.toFloat(), kLeft,
                            juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                            &component, &component, now, at.toFloat(), now, 1, false);
}

// The handlers are called directly, past JUCE's own dispatch, so there is no hit test and no child
// is looked up under the point. The caller must pass the very component that handles the click.
void ClickAt(juce::Component& component, juce::Point<int> at) {
    component.mouseDown(MouseAt(component, at));
    component.mouseUp(MouseAt(component, at));
}

// The centre lies inside a component that has been laid out, so the press and the release both
// land on it. A component still without a size gives the point (0, 0).
void Click(juce::Component& component) {
    ClickAt(component, component.getLocalBounds().getCentre());
}

// A navigation rubric that records the commands it sends instead of running them, so that a
// case sees what reaches the view whatever the view makes of it.
class RecordingNavigation : public CRubricNavigation {
public:
    RecordingNavigation() : CRubricNavigation("Navigation", CRubrics::kNavigation) {}
    std::vector<int> commands;

protected:
    // The base class is not called, so the view neither moves nor changes its selection because of
    // a command. The cases compare the recorded numbers and their order.
    bool SendRendererCommand(CSRendLayer& renderer, int command) override {
        // A renderer handed over here must still belong to a document; one left behind by a closed
        // document would fail at this point.
        EXPECT_NE(renderer.GetDocument(), nullptr);
        commands.push_back(command);
        return true;
    }
};

// A marker's name: the letter, then the number.
std::string NumberedName(char letter, int number) {
    // The letter is made a one-character string first, because adding a char to an int would be
    // arithmetic. NumberedName('T', 2) gives "T2".
    return std::string(1, letter).append(std::to_string(number));
}

// Two rubrics watch the same application: the one it created itself, and a recorder that belongs
// to the fixture. A case calls NewScore(), adds shapes and then calls Pass(), since the lists it
// checks are filled by the idle pass.
class Navigation : public ::testing::Test {
protected:
    void SetUp() override {
        PrepareHarnessFolders();
        ASSERT_EQ(harness.Start(), 0);
        ASSERT_TRUE(harness.WaitUntilStarted());
        rubric =
            dynamic_cast<CRubricNavigation*>(CRubrics::sShared.FindRubric(CRubrics::kNavigation));
        ASSERT_NE(rubric, nullptr);
        CRubrics::sShared.SetVisible(CRubrics::kNavigation, true);
        ASSERT_TRUE(rubric->IsRubricVisible());
        // The fixture puts the recorder in no window, so it has to be given a size here. Without a
        // height its table would lay out no rows, and getComponentForRowNumber() would return null
        // for the rows that the cases click.
        recorder.setSize(kCRubricGlobalWidth, 400);
        recorder.setVisible(true);
        ASSERT_TRUE(recorder.IsRubricVisible());
    }

    // Both rubrics' idle pass, without the rest of the application's tick.
    void Pass() {
        // Calling the passes by hand lets a case decide when the rubrics look at the Score, and so
        // check what they answer between a change and the next pass.
        rubric->idlingCallbackSub();
        recorder.idlingCallbackSub();
    }

    // A new Score without sound, its first box's view current, its marker layer edited.
    void NewScore() {
        // An ASSERT in a helper returns from the helper alone, so the cases wrap this call in
        // ASSERT_NO_FATAL_FAILURE. That also catches a failure inside Edit(), and no case goes on
        // with null pointers.
        score = harness.NewScoreWithoutSound();
        ASSERT_NE(score, nullptr);
        window = dynamic_cast<CSWindow*>(score->GetDocWindow()->GetBody());
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(harness.App().GetActiveWindowScore(), window);
        view = window->GetRendLayer(0u);
        ASSERT_NE(view, nullptr);
        // The rubrics work on the window's current view, so the first box's view is made the
        // target explicitly, and the next line confirms that it took.
        window->SetCurrentRendererTarget(view, false);
        ASSERT_EQ(window->GetCurrentRendLayerTarget(false), view);
        column = view->GetRendCtrl();
        ASSERT_NE(column, nullptr);
        markerLayer = LayerOf(ZKObjectLayerMarker::_Class());
        symbolLayer = LayerOf(ZKObjectLayerSymbol::_Class());
        ASSERT_NE(markerLayer, nullptr);
        ASSERT_NE(symbolLayer, nullptr);
        Edit(markerLayer);
    }

    void Edit(ZKNode* layer) {
        // The visibility state is recalculated before the layer is chosen, because the layer may
        // be new to the column, as the second marker layer of the undo case is. The assertion then
        // shows that the choice was accepted.
        column->RecalcLayerVisibilityState();
        column->SetCurrentEditedLayer(layer);
        ASSERT_EQ(column->GetCurrentEditedLayerID(), layer->ID());
    }

    // Returns the first node, in the order of Nodes(), whose object is of the class or derived
    // from it, and null if there is none. Nodes without an object are skipped. With two marker
    // layers it finds only the first, so a case that adds a second keeps the node that Add()
    // returned.
    ZKNode* LayerOf(const ZKClass* cls) const {
        for (ZKNode* node : score->Tree()->Nodes())
            if (node->Object() != nullptr && node->Object()->IsKindOf(cls)) return node;
        return nullptr;
    }

    // The object as the last child of the parent, an undoable step unless the history restarts.
    ZKNode* Add(ZKObject* object, ZKNode* parent, bool restartHistory = true) {
        EXPECT_NE(object, nullptr);
        if (object == nullptr || parent == nullptr) return nullptr;
        // The call receives the address of the pointer and may change it, which is why the pointer
        // is tested again before its node is read at the end.
        EXPECT_EQ(score->TreeHandler().DoEasyAddNewObject(&object, parent->Object(),
                                                          kZKLinkModeLastChild),
                  0);
        if (restartHistory) {
            EXPECT_EQ(score->History().Reopen(), 0);
        }
        return object != nullptr ? object->Node() : nullptr;
    }
    ZKNode* AddMarker(double seconds, const char* name, ZKNode* layer, bool restartHistory = true) {
        // Time runs along x at 100 units a second: 2.5 s becomes "-pos:(250;0)", which the time
        // column shows as 0:00:02.50.
        ZKObject* marker = ZKNew<ZKObjectMarker>("-pos:(%g;0)", seconds * 100.0);
        if (marker != nullptr) marker->kallSetName(name, false);
        return Add(marker, layer, restartHistory);
    }
    // The three markers of the cases, added out of time order.
    void AddThreeMarkers() {
        // The index is the marker's place in time, not the order of adding, so markers[i] belongs
        // to row i. A list in order of adding would read Verse, Intro, Bridge and fail the cases.
        markers[1] = AddMarker(2.50, "Verse", markerLayer);
        markers[0] = AddMarker(1.00, "Intro", markerLayer);
        markers[2] = AddMarker(2.75, "Bridge", markerLayer);
        ASSERT_TRUE(markers[0] != nullptr && markers[1] != nullptr && markers[2] != nullptr);
    }

    // The nodes become the view's selection, which it rebuilds at once.
    void Select(const std::vector<ZKNode*>& nodes) {
        ZKTree* tree = score->Tree();
        // The selected flag is kept per client, so clearing it for this view's client leaves the
        // selection of other clients alone. Without this step the new nodes would join the earlier
        // ones instead of replacing them.
        for (ZKNode* node : tree->Nodes())
            node->NState().SetSelected(view->GetNSClient(), false, false);
        // An empty list stops after the clearing, which is how Select({}) deselects.
        if (!nodes.empty())
            tree->NState().ApplyTreeSel(
                view->GetNSClient(),
                ZKTreeSelWithRawSelNodes(tree, ZKNodeArray(nodes.begin(), nodes.end())), false);
        // Refreshing here lets a case read GetCurrentTreeSelForInspector() straight after
        // Select(), without a tick in between.
        view->ImmediateRefresh(kCBRendStateHilite, true);
    }
    // Reads the flag in the tree itself, so it tells whether a choice made in the table has really
    // arrived at the shape.
    bool IsSelectedInView(const ZKNode* node) const {
        return node->NState().IsSelected(view->GetNSClient());
    }

    static std::vector<int> SelectedRows(CRubricNavigation& navigation) {
        std::vector<int> rows;
        const juce::SparseSet<int> set = navigation.Table().getSelectedRows();
        // The set is indexed by position and not by row number: with rows 0 and 2 selected, set[0]
        // is 0 and set[1] is 2. The rows come out in ascending order.
        for (int i = 0; i < set.size(); ++i) rows.push_back(set[i]);
        return rows;
    }
    // The row count and the texts come from the rubric as the table's model, so nothing has to be
    // painted and rows scrolled out of sight are included.
    static std::vector<std::string> Column(CRubricNavigation& navigation, int column) {
        std::vector<std::string> texts;
        for (int row = 0; row < navigation.getNumRows(); ++row)
            texts.push_back(navigation.GetCellText(row, column).toStdString());
        return texts;
    }

    // The whole rubric window with the rubric shown, saved under the name.
    void SavePicture(const std::string& name) {
        // The message loop runs first, so that pending layout and repaint messages are handled
        // before the snapshot.
        harness.RunLoop(50);
        juce::Component* top = rubric->getTopLevelComponent();
        SaveScreenshotPicture(top->createComponentSnapshot(top->getLocalBounds(), true), name);
    }

    AppHarness harness;
    // Found in the application's shared rubrics and not owned by the fixture.
    CRubricNavigation* rubric = nullptr;
    // Declared after the harness, so it is destroyed before it.
    RecordingNavigation recorder;
    // This pointer and the ones below lead into an open document that the fixture does not own.
    // They must not be used once the document is closed or the node is undone, so the cases that
    // do so set theirs to null.
    CDocument* score = nullptr;
    CSWindow* window = nullptr;
    CSRendLayer* view = nullptr;
    CSRendCtrl* column = nullptr;
    ZKNode* markerLayer = nullptr;
    ZKNode* symbolLayer = nullptr;
    ZKNode* markers[3] = {nullptr, nullptr, nullptr};
};

}  // namespace

TEST_F(Navigation, TheMarkersAreListedInTimeOrderAbsoluteOrRelative) {
    ASSERT_NO_FATAL_FAILURE(NewScore());
    AddThreeMarkers();
    Pass();
    EXPECT_EQ(rubric->GetFollowedDocumentID(), score->DocumentID());
    EXPECT_EQ(rubric->GetFollowedLayerID(), markerLayer->ID());
    EXPECT_EQ(rubric->Header().Label().getText(),
              juce::String(markerLayer->Object()->kallGetName().c_str()));
    ASSERT_EQ(rubric->getNumRows(), 3);
    EXPECT_EQ(rubric->Table().getNumRows(), 3);
    EXPECT_EQ(Column(*rubric, CRubricNavigation::kColumnTime),
              (std::vector<std::string>{"0:00:01.00", "0:00:02.50", "0:00:02.75"}));
    EXPECT_EQ(Column(*rubric, CRubricNavigation::kColumnName),
              (std::vector<std::string>{"Intro", "Verse", "Bridge"}));
    EXPECT_EQ(Column(*rubric, CRubricNavigation::kColumnKind),
              (std::vector<std::string>{"", "", ""}));
    // Rows outside the list read empty.
    EXPECT_EQ(rubric->GetCellText(3, CRubricNavigation::kColumnTime), "");
    EXPECT_EQ(rubric->GetCellText(-1, CRubricNavigation::kColumnName), "");

    // The notification makes the toggle call its listeners as a user's click would; without it the
    // rubric would not hear of the change.
    rubric->RelativeTimeToggle().setToggleState(true, juce::sendNotification);
    EXPECT_TRUE(rubric->IsRelativeTime());
    // Relative time is the distance from the row before: 2.50 - 1.00 = 1.50 and 2.75 - 2.50 =
    // 0.25. The first row has none before it and keeps 1.00.
    EXPECT_EQ(Column(*rubric, CRubricNavigation::kColumnTime),
              (std::vector<std::string>{"0:00:01.00", "0:00:01.50", "0:00:00.25"}));
    rubric->RelativeTimeToggle().setToggleState(false, juce::sendNotification);
    EXPECT_EQ(rubric->GetCellText(2, CRubricNavigation::kColumnTime), "0:00:02.75");

    // A marker moved in time makes a new list, which the next pass reads again.
    const uint32_t before = rubric->GetLayerArrayID();
    // At 0.5 s it precedes the three others, so it must appear as row 0 although it was added
    // last.
    AddMarker(0.5, "Count-in", markerLayer);
    harness.Tick();
    Pass();
    EXPECT_NE(rubric->GetLayerArrayID(), before);
    EXPECT_EQ(rubric->Table().getNumRows(), 4);
    EXPECT_EQ(rubric->GetCellText(0, CRubricNavigation::kColumnName), "Count-in");

    SavePicture("app_navigation_markers");
}

TEST_F(Navigation, AliasesAndGroupsAreMarkedAndTheirSelectionIsCounted) {
    ASSERT_NO_FATAL_FAILURE(NewScore());
    ZKObject* star =
        ZKNewWithArgsText<ZKObject>(ZKClassIDFromText("tstVect"), "-bounds:(0;0;10;10)");
    ASSERT_NE(star, nullptr);
    star->kallSetName("Star", false);
    // The star goes into the tree before the alias is made, because the alias refers to it by its
    // node ID.
    ZKNode* starNode = Add(star, symbolLayer);
    ASSERT_NE(starNode, nullptr);
    ZKNode* alias = Add(ZKNew<ZKObjectSymbolAlias>("-bounds:(50;0;60;10) -oid:%d", starNode->ID()),
                        symbolLayer);
    ZKNode* group = Add(ZKNew<ZKObjectSymbolGroup>("-bounds:(100;0;110;10)"), symbolLayer);
    ASSERT_TRUE(alias != nullptr && group != nullptr);
    // NewScore() leaves the marker layer edited, so without this call the rubric would list that
    // layer, which has no shapes here.
    Edit(symbolLayer);
    Pass();
    ASSERT_EQ(rubric->getNumRows(), 3);
    // The shapes lie at x 0, 50 and 100, so they are rows 0, 1 and 2: a plain symbol with no mark,
    // then the alias, then the group.
    EXPECT_EQ(Column(*rubric, CRubricNavigation::kColumnKind),
              (std::vector<std::string>{"", "A", "G"}));
    EXPECT_EQ(Column(*rubric, CRubricNavigation::kColumnTime),
              (std::vector<std::string>{"0:00:00.00", "0:00:00.50", "0:00:01.00"}));
    // The alias shows the name of the symbol it draws.
    EXPECT_EQ(rubric->GetCellText(1, CRubricNavigation::kColumnName), "Star");

    Select({starNode, alias, group});
    // The alias and the group count as symbols beside the star, so the three make one total under
    // one noun.
    EXPECT_EQ(CRubricNavHeader::DescribeTreeSel(view->GetCurrentTreeSelForInspector()),
              "3 Symbols Selected");
    Pass();
    EXPECT_EQ(SelectedRows(*rubric), (std::vector<int>{0, 1, 2}));
    // The navigation header names the edited layer, whatever is selected.
    EXPECT_EQ(rubric->Header().Label().getText(),
              juce::String(symbolLayer->Object()->kallGetName().c_str()));
    SavePicture("app_navigation_symbols_selected");
}

TEST_F(Navigation, RowsAndViewSelectionFollowEachOther) {
    ASSERT_NO_FATAL_FAILURE(NewScore());
    AddThreeMarkers();
    Pass();
    ASSERT_EQ(rubric->getNumRows(), 3);

    // Rows 2 and 3 chosen in the table select those markers in the view.
    rubric->Table().selectRangeOfRows(1, 2, juce::sendNotification);
    EXPECT_FALSE(IsSelectedInView(markers[0]));
    EXPECT_TRUE(IsSelectedInView(markers[1]));
    EXPECT_TRUE(IsSelectedInView(markers[2]));
    EXPECT_EQ(view->GetCurrentTreeSelForInspector().Nodes().size(), 2u);
    EXPECT_EQ(CRubricNavHeader::DescribeTreeSel(view->GetCurrentTreeSelForInspector()),
              "2 Markers Selected");
    // The next passes keep the rows: the view's selection is the table's own.
    Pass();
    // Passes and ticks are repeated because each side follows the other: a selection echoed back
    // wrongly would change the rows here.
    harness.Tick(2);
    EXPECT_EQ(SelectedRows(*rubric), (std::vector<int>{1, 2}));

    // One marker selected in the view selects its row alone.
    Select({markers[0]});
    EXPECT_EQ(CRubricNavHeader::DescribeTreeSel(view->GetCurrentTreeSelForInspector()),
              "1 Marker Selected");
    Pass();
    EXPECT_EQ(SelectedRows(*rubric), (std::vector<int>{0}));
    // Separate runs of rows stay separate.
    Select({markers[0], markers[2]});
    Pass();
    EXPECT_EQ(SelectedRows(*rubric), (std::vector<int>{0, 2}));
    Select({});
    Pass();
    EXPECT_TRUE(SelectedRows(*rubric).empty());
}

TEST_F(Navigation, AShapeSelectedInTheViewBringsItsRowIntoSight) {
    ASSERT_NO_FATAL_FAILURE(NewScore());
    std::vector<ZKNode*> many;
    // Marker i lies at 0.5 * (i + 1) seconds, from 0.5 s to 40 s, so the order of adding is the
    // time order and M79 is row 79.
    for (int i = 0; i < 80; ++i)
        many.push_back(AddMarker(0.5 * (i + 1), NumberedName('M', i).c_str(), markerLayer));
    harness.Tick();
    Pass();
    ASSERT_EQ(rubric->Table().getNumRows(), 80);
    // The table must start at the top, or a scrolled position after the selection would prove
    // nothing.
    ASSERT_EQ(rubric->Table().getViewport()->getViewPositionY(), 0);
    Select({many.back()});
    Pass();
    EXPECT_EQ(SelectedRows(*rubric), (std::vector<int>{79}));
    // With true, the row's rectangle is relative to the table, the same space as the viewport's
    // bounds, so the two can be compared. A row that is only partly in sight fails the check.
    const juce::Rectangle<int> row = rubric->Table().getRowPosition(79, true);
    const juce::Rectangle<int> shown = rubric->Table().getViewport()->getBounds();
    EXPECT_GT(rubric->Table().getViewport()->getViewPositionY(), 0);
    EXPECT_TRUE(shown.contains(row)) << row.toString() << " outside " << shown.toString();
}

TEST_F(Navigation, TheHeaderAndARowClickSendTheirCommandsToTheView) {
    ASSERT_NO_FATAL_FAILURE(NewScore());
    AddThreeMarkers();
    Pass();
    Click(recorder.Header().PreviousButton());
    Click(recorder.Header().CurrentButton());
    Click(recorder.Header().NextButton());
    // The numbers stand in the order of the clicks: previous, current, next.
    EXPECT_EQ(recorder.commands, (std::vector<int>{8255, 8254, 8256}));

    // A click in a row selects it in the view and goes to the selection.
    recorder.commands.clear();
    juce::Component* row = recorder.Table().getComponentForRowNumber(1);
    ASSERT_NE(row, nullptr);
    // The event goes to the row's own component, near its left edge and at half its height.
    ClickAt(*row, {10, row->getHeight() / 2});
    // Exactly one command is expected, the same one that the Current button sent above.
    EXPECT_EQ(recorder.commands, (std::vector<int>{8254}));
    EXPECT_TRUE(IsSelectedInView(markers[1]));
    EXPECT_FALSE(IsSelectedInView(markers[0]));
}

TEST_F(Navigation, OverALibraryWindowTheTableIsEmptyAndTheButtonsDoNothing) {
    ASSERT_NO_FATAL_FAILURE(NewScore());
    AddThreeMarkers();
    Pass();
    ASSERT_EQ(recorder.getNumRows(), 3);
    TestFolder folder;
    const std::string path = folder / "Shapes.zkl";
    {
        // This document serves only to write a library file and is deleted before that file is
        // opened through the normal command. The rubrics then meet a real library window.
        WKDocument* model = new WKDocument(kWKDocumentTypeLibrary, kWKDocumentFlagNotRegistered);
        ASSERT_EQ(WKLibStart::BuildTreeOfDefaultShapes(model), 0);
        bool canceled = false;
        ASSERT_EQ(model->DoDocumentSaveAs(ZKFilePath(path.c_str()), 0, &canceled), 0);
        model->Delete();
    }
    WKGandlerParam param(nullptr);
    param.WithOptionAsZKFilePath("DocPath", ZKFilePath(path.c_str()));
    ASSERT_EQ(WKGandler::sShared.DoCmd_DocumentOpen(param, true), 0);
    // The case rests on the library window being the active one. The Score is still open, so the
    // empty tables below come from the change of window and not from a closed document.
    ASSERT_NE(harness.App().GetActiveWindowLibrary(), nullptr);
    ASSERT_EQ(harness.App().GetActiveWindowScore(), nullptr);

    Pass();
    // The cast gives both pointers one type, which the braced list needs for its element type to
    // be deduced.
    for (CRubricNavigation* navigation : {rubric, static_cast<CRubricNavigation*>(&recorder)}) {
        EXPECT_EQ(navigation->getNumRows(), 0);
        EXPECT_EQ(navigation->Table().getNumRows(), 0);
        EXPECT_EQ(navigation->Header().Label().getText(), "No Selection");
        EXPECT_EQ(navigation->GetFollowedDocumentID(), kWKNullDocumentID);
    }
    Click(recorder.Header().PreviousButton());
    Click(recorder.Header().CurrentButton());
    Click(recorder.Header().NextButton());
    EXPECT_TRUE(recorder.commands.empty());
}

TEST_F(Navigation, NothingReachesALayerThatAnUndoTookAwayBeforeTheNextPass) {
    ASSERT_NO_FATAL_FAILURE(NewScore());
    // The new layer is added under the same parent as the existing marker layer, as its sibling.
    ZKNode* markersGroup = markerLayer->Parent();
    ASSERT_NE(markersGroup, nullptr);
    // A second marker layer and its markers, each an undoable step.
    ZKNode* layer = Add(ZKNew<ZKObjectLayerMarker>(nullptr), markersGroup, false);
    ASSERT_NE(layer, nullptr);
    layer->Object()->kallSetName("Takes", false);
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(AddMarker(1.0 + i, NumberedName('T', i).c_str(), layer, false), nullptr);
    harness.Tick(2);
    Edit(layer);
    Pass();
    ASSERT_EQ(recorder.GetFollowedLayerID(), layer->ID());
    ASSERT_EQ(recorder.Table().getNumRows(), 3);
    // A selected row is left in the table on purpose, so that the selection too refers to a shape
    // that is about to go.
    recorder.Table().selectRow(0, juce::sendNotification);
    recorder.commands.clear();

    // Undone: the markers, then the layer itself.
    const ZKNodeID layerID = layer->ID();
    // The layer and its three markers were added in four calls, and the loop stops as soon as the
    // ID no longer resolves. The limit of 8 keeps a failing undo from looping for ever.
    for (int i = 0; i < 8 && score->Tree()->GetNode(layerID) != nullptr; ++i) {
        WKGandlerParam undo(score);
        ASSERT_EQ(WKGandler::sShared.DoCmd_EditUndo(undo), 0);
    }
    ASSERT_EQ(score->Tree()->GetNode(layerID), nullptr);
    layer = nullptr;

    // Before any pass: the table still shows its three rows, which now read empty when painted,
    // and a click in one reaches neither the view nor the shapes.
    for (CRubricNavigation* navigation : {rubric, static_cast<CRubricNavigation*>(&recorder)}) {
        // The rubric answers for the current state of the tree, while the table component keeps
        // its own count of rows until it is updated.
        EXPECT_EQ(navigation->getNumRows(), 0);
        EXPECT_EQ(navigation->GetCurrentForeLayer(), nullptr);
        EXPECT_EQ(navigation->GetCellText(0, CRubricNavigation::kColumnName), "");
    }
    recorder.Table().repaint();
    // The snapshot paints at once, so the rows are drawn while the table still holds the old count
    // and the layer is gone.
    const juce::Image painted = recorder.createComponentSnapshot(recorder.getLocalBounds(), true);
    EXPECT_FALSE(painted.isNull());
    // The row component still exists because the table has not been updated since the undo, so a
    // user could click it at this moment.
    juce::Component* row = recorder.Table().getComponentForRowNumber(1);
    ASSERT_NE(row, nullptr);
    ClickAt(*row, {10, row->getHeight() / 2});
    Click(recorder.Header().CurrentButton());
    // The header still reaches the view of the Score, which is there; the row click does not,
    // having no shape to go to.
    EXPECT_EQ(recorder.commands, (std::vector<int>{8254}));

    Pass();
    // After the pass the rubrics must have let go of the old ID and of the layer's name in the
    // header.
    EXPECT_NE(recorder.GetFollowedLayerID(), layerID);
    EXPECT_NE(rubric->GetFollowedLayerID(), layerID);
    EXPECT_NE(recorder.Header().Label().getText(), "Takes");
}

TEST_F(Navigation, ClosingTheScoreDropsItAtOnce) {
    ASSERT_NO_FATAL_FAILURE(NewScore());
    AddThreeMarkers();
    Pass();
    ASSERT_EQ(rubric->Table().getNumRows(), 3);
    WKGandlerParam close(score);
    ASSERT_EQ(WKGandler::sShared.DoCmd_DocumentClose(close, false), 0);
    // The document and its view end with the command, so the fixture's pointers are cleared before
    // anything can use them.
    score = nullptr;
    view = nullptr;
    // No pass runs between the close and these checks, so the rubrics must have dropped the
    // document during the close itself. Unlike after the undo, the table's own count is already 0
    // too.
    EXPECT_EQ(rubric->GetFollowedDocumentID(), kWKNullDocumentID);
    EXPECT_EQ(rubric->Table().getNumRows(), 0);
    EXPECT_EQ(recorder.getNumRows(), 0);
    Click(recorder.Header().NextButton());
    EXPECT_TRUE(recorder.commands.empty());
    Pass();
    // The label is checked only after a pass, unlike the rows and the followed document.
    EXPECT_EQ(rubric->Header().Label().getText(), "No Selection");
}
