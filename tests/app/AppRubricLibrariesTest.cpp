// The libraries rubric in the running application, over a Libraries folder of its own: which
// libraries the menu lists (files of the folder that cannot be read dropped, each path once),
// moving between them, the model the creation tool takes, a library opened in a window shown as
// "Edited" until closed, the list dialog, a library of the list moved away (said at its open and
// at the start, and marked until removed), and shown libraries that refuse every edit and keep
// their files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/CApplication.h"
#include "app/CDocWindow.h"
#include "app/CDocument.h"
#include "app/rubrics/CPanelEditLibList.h"
#include "app/rubrics/CRubricLibHelpers.h"
#include "app/rubrics/CRubricLibraries.h"
#include "app/rubrics/CRubrics.h"
#include "engine/commands/WKCommands.h"
#include "engine/commands/WKGandler.h"
#include "engine/commands/WKGandlerParam.h"
#include "engine/documents/WKDocument.h"
#include "engine/prefs/WKPrefs.h"
#include "engine/start/WKLibStart.h"
#include "objects/plugin/ZKClass.h"
#include "objects/plugin/ZKObject.h"
#include "tests/app/AppHarness.h"
#include "tests/kernel/FileTestSupport.h"
#include "tests/objects/BundleFolders.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNode.h"
#include "tree/nodes/ZKTreeStatus.h"
#include "tree/selections/ZKTreePasteboard.h"
#include "views/library/CLRenderer.h"
#include "views/library/CLWindow.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<char>;

void InstallBundledPlugins() {
    const std::string folder = TestRoot() + "app/Bundled/Plugins/";
    fs::remove_all(folder + "TestVect.bundle");
    InstallBundle(ZK_NOTATION_PLUGIN_PATH, folder, "NotationPlugin");
    InstallBundle(ZK_RECTANGLE_PLUGIN_PATH, folder, "RectanglePlugin");
    InstallBundle(ZK_SPIRAL_PLUGIN_PATH, folder, "SpiralPlugin");
    InstallBundle(ZK_IMAGE_PLUGIN_PATH, folder, "ImagePlugin");
}

std::string LibrariesFolder() {
    return HarnessUserFolder() + "Libraries/";
}

std::string ElsewhereFolder() {
    return TestRoot() + "elsewhere/";
}

Bytes FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A Library of the built-in models (the markers, and the symbols of the classes registered by
// then), saved at the path.
void WriteLibrary(const std::string& path) {
    fs::create_directories(fs::path(path).parent_path());
    auto* library = new WKDocument(kWKDocumentTypeLibrary, kWKDocumentFlagNotRegistered);
    bool canceled = false;
    EXPECT_EQ(WKLibStart::BuildTreeOfDefaultShapes(library), 0);
    EXPECT_EQ(library->DoDocumentSaveAs(ZKFilePath(path.c_str()), 0, &canceled), 0) << path;
    library->Delete();
}

juce::StringArray MenuTexts(juce::ComboBox& menu) {
    juce::StringArray texts;
    for (int i = 0; i < menu.getNumItems(); ++i) texts.add(menu.getItemText(i));
    return texts;
}

// The first node under the top-level folder of that position (0 the markers, 1 the symbols).
ZKNode* FirstModel(WKDocument* document, int folder) {
    ZKNode* node = document->Tree()->GetNode(kZKRootNodeID)->Sub();
    for (int i = 0; i < folder && node != nullptr; ++i) node = node->Next();
    return node != nullptr ? node->Sub() : nullptr;
}

// The application started over a Libraries folder that holds two readable libraries (one in a
// sub-folder), a corrupt file, a FIFO and a folder named like a library, beside the harness's own
// default library (a few bytes of text: corrupt too), and preferences that add two libraries
// from elsewhere, one with the name of a folder's library, and repeat one of the folder's.
class AppRubricLibraries : public ::testing::Test {
protected:
    void SetUp() override {
        PrepareHarnessFolders();
        InstallBundledPlugins();
        fs::remove_all(LibrariesFolder());
        fs::remove_all(ElsewhereFolder());
        ASSERT_EQ(harness.Start(), 0);
        // Start-up completes: the plug-ins' classes, which the libraries' models need.
        ASSERT_TRUE(harness.WaitUntilStarted());
        alpha = LibrariesFolder() + "Alpha.zkl";
        beta = LibrariesFolder() + "Sub/Beta.zkl";
        otherAlpha = ElsewhereFolder() + "Alpha.zkl";
        delta = ElsewhereFolder() + "Delta.zkl";
        extra = ElsewhereFolder() + "Extra.zkl";
        for (const std::string& path : {alpha, beta, otherAlpha, delta, extra}) WriteLibrary(path);
        std::ofstream(LibrariesFolder() + "Broken.zkl") << "not a library at all";
        ASSERT_EQ(::mkfifo((LibrariesFolder() + "Pipe.zkl").c_str(), 0600), 0);
        fs::create_directories(LibrariesFolder() + "x.zkl");
        ZKFilePathArray added;
        for (const std::string& path : {otherAlpha, alpha, delta})
            added.push_back(ZKFilePath(path.c_str()));
        WKPrefs::sShared.SetRubricLibPaths(added);
        // The rubrics made again, as the end of the start makes them: the libraries rubric
        // scans the folder and reads the preferences now.
        CRubrics::sShared.Terminate();
        CRubrics::sShared.Initialize();
        harness.Tick();
        rubric = dynamic_cast<CRubricLibraries*>(
            CRubrics::sShared.FindRubric(CRubrics::kLibraries));
        ASSERT_NE(rubric, nullptr);
    }
    void TearDown() override {
        if (!HasFatalFailure()) {
            EXPECT_TRUE(harness.Quit());
        }
    }

    int PanelIndexOf(const std::string& path) const {
        for (int i = 0; i < rubric->GetLibPanelCount(); ++i)
            if (rubric->GetLibPanel(i)->GetLibPath() == ZKFilePath(path.c_str())) return i;
        return -1;
    }
    // Chooses the menu entry as a click in its pop-up does.
    void Choose(int index) {
        rubric->LibMenu().setSelectedItemIndex(index, juce::sendNotificationSync);
    }
    void ShowLibrary(const std::string& path) {
        const int index = PanelIndexOf(path);
        ASSERT_GE(index, 0) << path;
        Choose(index);
        ASSERT_EQ(rubric->GetCurrentLibPath(), ZKFilePath(path.c_str()));
    }
    void SaveRubricPicture(const std::string& name) {
        // The shown view refreshes at the rubric's idle pass, then paints.
        harness.Tick();
        harness.RunLoop(300);
        juce::Component* window = rubric->getTopLevelComponent();
        ASSERT_NE(window, nullptr);
        SaveComponentPicture(*window, name);
    }

    AppHarness harness;
    CRubricLibraries* rubric = nullptr;
    std::string alpha, beta, otherAlpha, delta, extra;
};

}  // namespace

TEST_F(AppRubricLibraries, ListsEachReadableLibraryOnceAndMovesBetweenThem) {
    EXPECT_TRUE(CRubrics::sShared.IsVisible(CRubrics::kLibraries));
    const int n = rubric->GetLibPanelCount();
    ASSERT_EQ(n, 5);
    // By file name; the two "Alpha" in either order.
    EXPECT_EQ(MenuTexts(rubric->LibMenu()),
              juce::StringArray({"Defaults Symbols", "Alpha", "Alpha", "Beta", "Delta", "-",
                                 "Open Current Library", "Edit Library List..."}));
    ZKFilePathArray paths;
    rubric->RubricToData(&paths);
    ASSERT_EQ(paths.size(), 4u);
    EXPECT_EQ(paths[2], ZKFilePath(beta.c_str()));
    EXPECT_EQ(paths[3], ZKFilePath(delta.c_str()));
    const ZKFilePath alphas[] = {paths[0], paths[1]};
    EXPECT_TRUE((alphas[0] == ZKFilePath(alpha.c_str()) && alphas[1] == ZKFilePath(otherAlpha.c_str())) ||
                (alphas[1] == ZKFilePath(alpha.c_str()) && alphas[0] == ZKFilePath(otherAlpha.c_str())));
    for (int i = 0; i < n; ++i) {
        CRubricLibPanel* panel = rubric->GetLibPanel(i);
        EXPECT_FALSE(panel->HasFailed()) << i;
        ASSERT_NE(panel->GetDocument(), nullptr) << i;
        EXPECT_TRUE(panel->GetDocument()->Tree()->IsReadOnly()) << i;
    }

    // The built-in models show first, with a model of every plug-in class.
    CRubricLibPanel* defaults = rubric->GetCurrentLibPanel();
    ASSERT_EQ(defaults, rubric->GetLibPanel(0));
    EXPECT_TRUE(defaults->IsDefaultModels());
    EXPECT_TRUE(defaults->isVisible());
    EXPECT_TRUE(rubric->GetCurrentLibPath().IsEmpty());
    juce::StringArray classes;
    for (ZKNode* node = FirstModel(defaults->GetDocument(), 1); node != nullptr;
         node = node->Next())
        classes.add(node->Object()->Class()->UserName().c_str());
    EXPECT_EQ(classes, juce::StringArray({"Image", "Note", "Rectangle", "Spiral"}));
    EXPECT_NE(FirstModel(defaults->GetDocument(), 0), nullptr) << "the markers";

    // Next from the first, previous from the first wraps to the last, the option key alone
    // goes back to the first.
    rubric->controllerChanged(&rubric->NextButton());
    EXPECT_EQ(rubric->LibMenu().getSelectedItemIndex(), 1);
    EXPECT_TRUE(rubric->GetLibPanel(1)->isVisible());
    EXPECT_FALSE(defaults->isVisible());
    Choose(0);
    rubric->controllerChanged(&rubric->PrevButton());
    EXPECT_EQ(rubric->GetCurrentLibPath(), ZKFilePath(delta.c_str()));
    rubric->controllerChanged(&rubric->NextButton());
    EXPECT_EQ(rubric->GetCurrentLibPanel(), defaults) << "the next of the last is the first";
    Choose(3);
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys(juce::ModifierKeys::altModifier);
    rubric->controllerChanged(&rubric->NextButton());
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
    EXPECT_EQ(rubric->GetCurrentLibPanel(), defaults);

    // "-" changes nothing and the menu shows the library again.
    ShowLibrary(beta);
    Choose(n);
    EXPECT_EQ(rubric->GetCurrentLibPath(), ZKFilePath(beta.c_str()));
    EXPECT_EQ(rubric->LibMenu().getSelectedItemIndex(), PanelIndexOf(beta));

    // The slider's notches.
    CRubricLibPanel* shown = rubric->GetCurrentLibPanel();
    ASSERT_NE(shown->GetRenderer(), nullptr);
    const struct {
        double value;
        int dimension;
    } notches[] = {{4.6, 9}, {0.4, 1}, {2.5, 3}, {3.5, 6}, {3.0, 4}};
    for (const auto& notch : notches) {
        shown->SizeSlider().setValue(notch.value, juce::sendNotificationSync);
        EXPECT_EQ(shown->GetRenderer()->GetContentDimension(), notch.dimension) << notch.value;
    }

    // Every folder of the shown library opened, at two sizes.
    ZKNode* root = shown->GetRenderer()->GetRoot();
    ASSERT_NE(root, nullptr);
    for (ZKNode* folder = root->Sub(); folder != nullptr; folder = folder->Next())
        folder->NState().SetOpened(shown->GetRenderer()->GetNSClient(), true);
    shown->GetRenderer()->NeedsRefresh(kCBRendStateItems, true);
    harness.Tick();
    EXPECT_TRUE(shown->GetRenderer()->AreCellsShown());
    shown->SizeSlider().setValue(1.0, juce::sendNotificationSync);
    SaveRubricPicture("rubric_libraries_small");
    shown->SizeSlider().setValue(5.0, juce::sendNotificationSync);
    SaveRubricPicture("rubric_libraries_large");
    EXPECT_TRUE(shown->Scrollbar().isVisible());
    EXPECT_FALSE(shown->StatusLabel().isVisible());

    // Under the Libraries folder at any depth; not beside it, not through "..".
    EXPECT_TRUE(CRubricLibHelpers::IsAppLib(ZKFilePath(alpha.c_str())));
    EXPECT_TRUE(CRubricLibHelpers::IsAppLib(ZKFilePath(beta.c_str())));
    EXPECT_TRUE(CRubricLibHelpers::IsAppLib(ZKFilePath((LibrariesFolder() + "a/./b/../C.zkl").c_str())));
    EXPECT_FALSE(CRubricLibHelpers::IsAppLib(ZKFilePath(delta.c_str())));
    EXPECT_FALSE(CRubricLibHelpers::IsAppLib(
        ZKFilePath((LibrariesFolder() + "../elsewhere/Delta.zkl").c_str())));
    const std::string folder = LibrariesFolder();
    EXPECT_FALSE(CRubricLibHelpers::IsAppLib(
        ZKFilePath((folder.substr(0, folder.size() - 1) + "2/Alpha.zkl").c_str())));
    EXPECT_FALSE(CRubricLibHelpers::IsAppLib(ZKFilePath(folder.c_str())));
    // Only the paths from elsewhere are kept in the preferences.
    CRubricLibHelpers::SaveLibPathsToPrefs(paths);
    EXPECT_EQ(WKPrefs::sShared.RubricLibPaths(),
              ZKFilePathArray({ZKFilePath(otherAlpha.c_str()), ZKFilePath(delta.c_str())}));
}

TEST_F(AppRubricLibraries, TheCreationToolTakesTheOneModelSelectedInTheShownLibrary) {
    EXPECT_TRUE(CRubrics::sShared.GetCurrentShapeModel().IsEmpty());
    ShowLibrary(alpha);
    CRubricLibPanel* panel = rubric->GetCurrentLibPanel();
    CLRenderer* view = panel->GetRenderer();
    ASSERT_NE(view, nullptr);
    ZKNode* first = FirstModel(panel->GetDocument(), 0);
    ASSERT_NE(first, nullptr);
    ZKNode* second = first->Next();
    ASSERT_NE(second, nullptr);
    first->NState().SetSelected(view->GetNSClient(), true, false);
    view->NeedsRefresh(kCBRendStateInPlace, true);
    // Before the view's refresh as after it.
    for (int pass = 0; pass < 2; ++pass) {
        const ZKTreeSel model = CRubrics::sShared.GetCurrentShapeModel();
        ASSERT_EQ(model.Nodes().size(), 1u) << pass;
        EXPECT_EQ(model.Nodes()[0], first);
        harness.Tick();
    }
    second->NState().SetSelected(view->GetNSClient(), true, false);
    view->NeedsRefresh(kCBRendStateInPlace, true);
    EXPECT_TRUE(CRubrics::sShared.GetCurrentShapeModel().IsEmpty()) << "two models";
    harness.Tick();
    EXPECT_TRUE(CRubrics::sShared.GetCurrentShapeModel().IsEmpty());
}

TEST_F(AppRubricLibraries, TheShownLibraryOpenedInAWindowIsEditedUntilTheWindowCloses) {
    const int n = rubric->GetLibPanelCount();
    // On the built-in models the command only beeps.
    harness.Responder().ExpectBeep();
    Choose(n + 1);
    EXPECT_EQ(harness.App().GetActiveWindowLibrary(), nullptr);
    EXPECT_EQ(rubric->LibMenu().getSelectedItemIndex(), 0);

    ShowLibrary(alpha);
    const int index = PanelIndexOf(alpha);
    CRubricLibPanel* panel = rubric->GetCurrentLibPanel();
    Choose(n + 1);
    CLWindow* window = harness.App().GetActiveWindowLibrary();
    ASSERT_NE(window, nullptr) << "a library window opened";
    CDocument* document = harness.App().GetActiveDocument();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->FilePath(), ZKFilePath(alpha.c_str()));
    EXPECT_EQ(rubric->LibMenu().getSelectedItemIndex(), index);
    // The copy goes at the next pass only.
    EXPECT_NE(panel->GetDocument(), nullptr);
    harness.Tick();
    EXPECT_EQ(panel->GetDocument(), nullptr);
    EXPECT_EQ(panel->GetRenderer(), nullptr);
    EXPECT_TRUE(panel->StatusLabel().isVisible());
    EXPECT_EQ(panel->StatusLabel().getText(), juce::String("Edited"));
    EXPECT_FALSE(panel->Scrollbar().isVisible());
    EXPECT_EQ(rubric->LibMenu().getItemText(index), juce::String("Alpha (Edited)"));
    EXPECT_EQ(rubric->GetCurrentLibPanel(), panel);
    EXPECT_TRUE(CRubrics::sShared.GetCurrentShapeModel().IsEmpty());
    SaveRubricPicture("rubric_libraries_edited");

    WKGandlerParam close(document);
    ASSERT_EQ(WKGandler::sShared.DoCmd_DocumentClose(close, true), 0);
    harness.Tick(2);
    ASSERT_NE(panel->GetDocument(), nullptr) << "loaded again";
    EXPECT_TRUE(panel->GetDocument()->Tree()->IsReadOnly());
    EXPECT_NE(panel->GetRenderer(), nullptr);
    EXPECT_FALSE(panel->StatusLabel().isVisible());
    EXPECT_EQ(rubric->LibMenu().getItemText(index), juce::String("Alpha"));
    EXPECT_EQ(rubric->GetCurrentLibPath(), ZKFilePath(alpha.c_str()));
}

TEST_F(AppRubricLibraries, TheListDialogAddsOnOkKeepsTheFolderAndChangesNothingOnCancel) {
    ShowLibrary(beta);
    const juce::StringArray before = MenuTexts(rubric->LibMenu());
    // Cancelled after an add: nothing changes.
    harness.Responder().AnswerDialog([&](juce::Component& content) {
        auto* panel = dynamic_cast<CPanelEditLibList*>(&content);
        if (panel == nullptr) return 0;
        harness.Responder().AnswerOpenFiles({juce::File(extra)});
        panel->GetAddButton().triggerClick();
        EXPECT_TRUE(harness.WaitFor("the chosen library in the list",
                                    [&] { return panel->GetPaths().size() == 5u; }));
        return CPanelEditLibList::kResultCancel;
    });
    Choose(rubric->GetLibPanelCount() + 2);
    EXPECT_EQ(MenuTexts(rubric->LibMenu()), before);
    EXPECT_EQ(rubric->GetCurrentLibPath(), ZKFilePath(beta.c_str()));
    EXPECT_EQ(WKPrefs::sShared.RubricLibPaths().size(), 3u) << "the preferences as they were";

    // Confirmed: the library added shows, and only the paths from elsewhere are kept.
    harness.Responder().AnswerDialog([&](juce::Component& content) {
        auto* panel = dynamic_cast<CPanelEditLibList*>(&content);
        if (panel == nullptr) return 0;
        panel->setSize(1024, 720);
        JCTableListBox& table = panel->GetTable();
        EXPECT_EQ(panel->GetCountLabel().getText(), juce::String("4 Items"));
        EXPECT_FALSE(panel->GetRemoveButton().isEnabled());
        // Beta, in a sub-folder of Libraries, is one of the folder's: it cannot go.
        int betaRow = -1;
        for (int row = 0; row < panel->getNumRows(); ++row) {
            JCTableCellKind kind = kJCTableCellText;
            juce::String name, where;
            juce::Justification justification = juce::Justification::centredLeft;
            juce::Colour colour;
            panel->getCellContent(row, CPanelEditLibList::kColumnLibrary, &kind, &name,
                                  &justification, &colour);
            panel->getCellContent(row, CPanelEditLibList::kColumnPath, &kind, &where,
                                  &justification, &colour);
            if (name == "Beta") {
                betaRow = row;
                EXPECT_EQ(where, juce::String("<Libraries>"));
            }
            if (name == "Delta") {
                EXPECT_EQ(where, juce::String(delta));
            }
        }
        EXPECT_GE(betaRow, 0);
        if (betaRow < 0) return CPanelEditLibList::kResultCancel;
        table.selectRow(betaRow, juce::sendNotification);
        EXPECT_TRUE(panel->GetRemoveButton().isEnabled());
        harness.Responder().ExpectBeep();
        panel->GetRemoveButton().triggerClick();
        EXPECT_TRUE(harness.WaitForAnswers("the beep of a refused removal"));
        EXPECT_EQ(panel->GetPaths().size(), 4u);
        // A library from elsewhere goes.
        for (int row = 0; row < panel->getNumRows(); ++row) {
            if (panel->GetPaths()[static_cast<size_t>(row)] == ZKFilePath(delta.c_str()))
                table.selectRow(row, juce::sendNotification);
        }
        panel->GetRemoveButton().triggerClick();
        EXPECT_TRUE(harness.WaitFor("the library gone from the list",
                                    [&] { return panel->GetPaths().size() == 3u; }));
        EXPECT_EQ(panel->GetCountLabel().getText(), juce::String("3 Items"));
        harness.Responder().AnswerOpenFiles({juce::File(extra)});
        panel->GetAddButton().triggerClick();
        EXPECT_TRUE(harness.WaitFor("the chosen library added again", [&] {
            return panel->GetLastAdded() == ZKFilePath(extra.c_str());
        }));
        EXPECT_EQ(panel->GetCountLabel().getText(), juce::String("4 Items"));
        SaveComponentPicture(*panel, "rubric_libraries_list_dialog");
        return CPanelEditLibList::kResultOk;
    });
    Choose(rubric->GetLibPanelCount() + 2);
    EXPECT_EQ(rubric->GetCurrentLibPath(), ZKFilePath(extra.c_str()));
    EXPECT_EQ(MenuTexts(rubric->LibMenu()),
              juce::StringArray({"Defaults Symbols", "Alpha", "Alpha", "Beta", "Extra", "-",
                                 "Open Current Library", "Edit Library List..."}));
    ZKFilePathArray kept = WKPrefs::sShared.RubricLibPaths();
    kept.SortByFilePath();
    ZKFilePathArray expected = {ZKFilePath(otherAlpha.c_str()), ZKFilePath(extra.c_str())};
    expected.SortByFilePath();
    EXPECT_EQ(kept, expected);
    EXPECT_EQ(harness.Responder().AnswersLeft(), 0u);
}

// A damaged library added through the list dialog is said, once, with its reason: not silently
// left out of the menu.
TEST_F(AppRubricLibraries, ADamagedLibraryAddedToTheListIsSaidOnce) {
    const std::string damaged = ElsewhereFolder() + "Damaged.zkl";
    std::ofstream(damaged) << "<?xml version=\"1.0\"?><plist><dict><key>Objects";
    const juce::StringArray before = MenuTexts(rubric->LibMenu());
    ScriptedResponder& responder = harness.Responder();
    responder
        .AnswerDialog([&](juce::Component& content) {
            auto* panel = dynamic_cast<CPanelEditLibList*>(&content);
            if (panel == nullptr) return 0;
            panel->GetAddButton().triggerClick();
            EXPECT_TRUE(harness.WaitFor("the damaged library in the list", [&] {
                return panel->GetLastAdded() == ZKFilePath(damaged.c_str());
            }));
            return CPanelEditLibList::kResultOk;
        })
        .AnswerOpenFiles({juce::File(damaged)})
        .AnswerAlert(kJCAlertFirstButton);
    Choose(rubric->GetLibPanelCount() + 2);
    ASSERT_TRUE(harness.WaitForAnswers("the list dialog and the alert of the damaged library"));
    ASSERT_EQ(responder.Questions().size(), 3u);
    EXPECT_EQ(responder.Last().kind, QuestionKind::kAlert);
    EXPECT_EQ(
        responder.Last().message,
        juce::String("This library cannot be read, so it is not in the list:\n\n\"Damaged\"\n") +
            juce::String(damaged) + "\nIt is not a Zonoscribe Library, or it is damaged.");
    EXPECT_EQ(MenuTexts(rubric->LibMenu()), before);

    // The list confirmed again: nothing more is said.
    responder.AnswerDialog([](juce::Component& content) {
        return dynamic_cast<CPanelEditLibList*>(&content) != nullptr ? CPanelEditLibList::kResultOk
                                                                     : 0;
    });
    Choose(rubric->GetLibPanelCount() + 2);
    ASSERT_TRUE(harness.WaitForAnswers("the list dialog confirmed again"));
    EXPECT_EQ(responder.Questions().size(), 4u);
    EXPECT_EQ(MenuTexts(rubric->LibMenu()), before);
}

// The text of the list dialog's cell.
juce::String CellText(CPanelEditLibList& panel, int row, int column) {
    JCTableCellKind kind = kJCTableCellText;
    juce::String text;
    juce::Justification justification = juce::Justification::centredLeft;
    juce::Colour colour;
    panel.getCellContent(row, column, &kind, &text, &justification, &colour);
    return text;
}

// The names the list dialog shows, row by row.
juce::StringArray ListedNames(CPanelEditLibList& panel) {
    juce::StringArray names;
    for (int row = 0; row < panel.getNumRows(); ++row)
        names.add(CellText(panel, row, CPanelEditLibList::kColumnLibrary));
    return names;
}

// A library the user added, moved away in a shell while its models show: "Open Current Library"
// says why it cannot be opened, as File > Open does, and the rubric no longer shows its old
// models but marks it missing, in the menu and in the list dialog, which keeps it. Put back, it
// opens again and the rubric shows it anew once its window closes.
TEST_F(AppRubricLibraries, AListedLibraryMovedAwayIsSaidAtItsOpenAndMarkedMissing) {
    ShowLibrary(delta);
    const int index = PanelIndexOf(delta);
    CRubricLibPanel* panel = rubric->GetCurrentLibPanel();
    ASSERT_NE(panel->GetDocument(), nullptr);
    const std::string moved = ElsewhereFolder() + "moved/Delta.zkl";
    fs::create_directories(fs::path(moved).parent_path());
    fs::rename(delta, moved);

    ScriptedResponder& responder = harness.Responder();
    responder.AnswerAlert(kJCAlertFirstButton);
    Choose(rubric->GetLibPanelCount() + 1);
    ASSERT_TRUE(harness.WaitForAnswers("the alert of the library that cannot be opened"));
    ASSERT_EQ(responder.Questions().size(), 1u);
    EXPECT_EQ(responder.Last().kind, QuestionKind::kAlert);
    EXPECT_TRUE(responder.Last().message.startsWith("Failed to open the document \"Delta\"."))
        << responder.Last().message;
    EXPECT_TRUE(
        responder.Last().message.contains("There is no file at \"" + juce::String(delta) + "\"."))
        << responder.Last().message;
    SaveAlertPicture(responder.Last(), "rubric_libraries_open_missing_alert");
    EXPECT_EQ(harness.App().GetActiveWindowLibrary(), nullptr);
    EXPECT_TRUE(panel->HasFailed());
    EXPECT_EQ(panel->GetDocument(), nullptr) << "the old models are no longer shown";
    EXPECT_TRUE(panel->StatusLabel().isVisible());
    EXPECT_EQ(panel->StatusLabel().getText(), juce::String("Library ?"));
    EXPECT_TRUE(CRubrics::sShared.GetCurrentShapeModel().IsEmpty());
    EXPECT_EQ(rubric->LibMenu().getItemText(index), juce::String("Delta (Missing)"));
    EXPECT_EQ(rubric->GetCurrentLibPath(), ZKFilePath(delta.c_str()));
    SaveRubricPicture("rubric_libraries_missing");

    // The list dialog marks it; confirmed, it stays in the list and in the preferences.
    responder.AnswerDialog([&](juce::Component& content) {
        auto* list = dynamic_cast<CPanelEditLibList*>(&content);
        if (list == nullptr) return 0;
        EXPECT_TRUE(ListedNames(*list).contains("Delta (Missing)"))
            << ListedNames(*list).joinIntoString(" | ");
        return CPanelEditLibList::kResultOk;
    });
    Choose(rubric->GetLibPanelCount() + 2);
    ASSERT_TRUE(harness.WaitForAnswers("the list dialog"));
    EXPECT_EQ(responder.Questions().size(), 2u) << "nothing more is said";
    EXPECT_EQ(rubric->LibMenu().getItemText(PanelIndexOf(delta)), juce::String("Delta (Missing)"));
    const ZKFilePathArray& listed = WKPrefs::sShared.RubricLibPaths();
    EXPECT_NE(std::find(listed.begin(), listed.end(), ZKFilePath(delta.c_str())), listed.end());

    // Put back, it opens in a window, and once that closes the rubric shows it again.
    fs::rename(moved, delta);
    ShowLibrary(delta);
    Choose(rubric->GetLibPanelCount() + 1);
    CDocument* document = harness.App().GetActiveDocument();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->FilePath(), ZKFilePath(delta.c_str()));
    WKGandlerParam close(document);
    ASSERT_EQ(WKGandler::sShared.DoCmd_DocumentClose(close, true), 0);
    ASSERT_TRUE(harness.WaitFor("the library shown again", [&] {
        CRubricLibPanel* shown = rubric->GetLibPanel(PanelIndexOf(delta));
        return shown->GetDocument() != nullptr && !shown->HasFailed();
    }));
    EXPECT_EQ(rubric->LibMenu().getItemText(PanelIndexOf(delta)), juce::String("Delta"));
    EXPECT_EQ(responder.Questions().size(), 2u);
}

TEST_F(AppRubricLibraries, AShownLibraryRefusesPasteDeleteAndDropAndKeepsItsFile) {
    ShowLibrary(alpha);
    CRubricLibPanel* panel = rubric->GetCurrentLibPanel();
    WKDocument* library = panel->GetDocument();
    CLRenderer* view = panel->GetRenderer();
    ASSERT_NE(library, nullptr);
    ASSERT_NE(view, nullptr);
    const Bytes file = FileBytes(alpha);
    ASSERT_FALSE(file.empty());
    const size_t nodes = library->Tree()->Nodes().size();
    ZKNode* marker = FirstModel(library, 0);
    ASSERT_NE(marker, nullptr);
    marker->NState().SetSelected(view->GetNSClient(), true, false);
    view->ImmediateRefresh(kCBRendStateInPlace, true);
    harness.TakeLog();

    // The Delete key in the view, and the command itself.
    view->keyPressed(juce::KeyPress(juce::KeyPress::deleteKey));
    EXPECT_EQ(library->Tree()->Nodes().size(), nodes);
    {
        WKGandlerParam param(library);
        param.Action().WithTreeSel(ZKTreeSelWithNode(library->Tree(), marker));
        EXPECT_EQ(WKGandler::sShared.DoGenericCommand(kWKCmdID_EditDelete, param, false),
                  kZKErrTreeReadOnly);
    }
    EXPECT_TRUE(harness.Logged("Document is read-only"));
    harness.TakeLog();

    // A paste of a model copied from the built-in models.
    WKDocument* defaults = rubric->GetLibPanel(0)->GetDocument();
    ZKNode* model = FirstModel(defaults, 1);
    ASSERT_NE(model, nullptr);
    {
        WKGandlerParam copy(defaults);
        copy.Action().WithTreeSel(ZKTreeSelWithNode(defaults->Tree(), model));
        ASSERT_EQ(WKGandler::sShared.DoGenericCommand(kWKCmdID_EditCopy, copy, false), 0);
        ASSERT_FALSE(ZKTreePasteboard::sShared.IsEmpty());
        WKGandlerParam paste(library);
        paste.Action().WithTreeSel(ZKTreeSelWithNode(library->Tree(), marker));
        EXPECT_EQ(WKGandler::sShared.DoGenericCommand(kWKCmdID_EditPaste, paste, false),
                  kZKErrTreeReadOnly);
    }
    EXPECT_TRUE(harness.Logged("Document is read-only"));
    harness.TakeLog();

    // A drop of that model: the view takes nothing, and the command refuses.
    const ZKTreeSel dragged = ZKTreeSelWithNode(defaults->Tree(), model);
    EXPECT_FALSE(view->OnDraggingDrop(dragged, {10.0, -10.0}, true));
    {
        WKGandlerParam drop(library);
        drop.Action().WithFarTreeSel(dragged).WithTargetNode(marker->Parent(),
                                                              kZKLinkModeLastChild);
        drop.WithOptionAsBool("CopyMode", true);
        EXPECT_EQ(WKGandler::sShared.DoCmd_SmartDragAndDrop(drop), kZKErrTreeReadOnly);
    }
    EXPECT_TRUE(harness.Logged("Document is read-only"));

    harness.Tick(2);
    EXPECT_EQ(library->Tree()->Nodes().size(), nodes);
    EXPECT_FALSE(library->IsModified());
    EXPECT_EQ(FileBytes(alpha), file);
    ZKTreePasteboard::sShared.Clear();
}

namespace {

// The preferences as the harness writes them, with the list of added libraries as a run that
// added them through the list dialog saved it.
void WriteHarnessPrefsListing(const std::vector<std::string>& libraries) {
    WriteHarnessPrefs("");
    const std::string file = HarnessSettingsFolder() + "Zonoscribe-Prefs.plist";
    std::string text = ReadFileText(file);
    std::string list =
        "    <key>Rubric</key>\n    <dict>\n        <key>LibPaths</key>\n"
        "        <array>\n";
    for (const std::string& library : libraries)
        list += "            <string>" + library + "</string>\n";
    list += "        </array>\n    </dict>\n";
    text.insert(text.rfind("</dict>"), list);
    std::ofstream(file) << text;
}

}  // namespace

// A library the user added whose file is gone when the program starts: the start says so once,
// with its path and why, and it stays in the menu and in the list dialog, marked missing, until
// the user removes it there, which takes it out of the preferences too.
TEST(AppRubricLibrariesStart, AListedLibraryGoneAtTheStartIsSaidOnceAndStaysMarkedUntilRemoved) {
    PrepareHarnessFolders();
    InstallBundledPlugins();
    fs::remove_all(LibrariesFolder());
    fs::remove_all(ElsewhereFolder());
    const std::string gone = ElsewhereFolder() + "Gone.zkl";
    WriteHarnessPrefsListing({gone});
    AppHarness harness;
    ScriptedResponder& responder = harness.Responder();
    responder.AnswerAlert(kJCAlertFirstButton);
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
    ASSERT_TRUE(harness.WaitForAnswers("the start's alert of the library that is gone"));
    ASSERT_EQ(responder.Questions().size(), 1u);
    EXPECT_EQ(responder.Last().kind, QuestionKind::kAlert);
    EXPECT_EQ(responder.Last().message,
              "This library of your list cannot be read:\n\n\"Gone\"\n" + juce::String(gone) +
                  "\nThe file is no longer there: it was moved, renamed or deleted.\n\nIt stays "
                  "in the libraries' menu, marked, until you remove it with \"Edit Library "
                  "List...\" there. Put its file back, and it is read at the next start.");
    EXPECT_TRUE(harness.Logged("This library of your list cannot be read"));
    SaveAlertPicture(responder.Last(), "rubric_libraries_gone_at_start_alert");
    auto* rubric =
        dynamic_cast<CRubricLibraries*>(CRubrics::sShared.FindRubric(CRubrics::kLibraries));
    ASSERT_NE(rubric, nullptr);
    EXPECT_EQ(MenuTexts(rubric->LibMenu()),
              juce::StringArray({"Defaults Symbols", "Gone (Missing)", "-", "Open Current Library",
                                 "Edit Library List..."}));
    EXPECT_TRUE(rubric->TakeUnreadableAtStartText().isEmpty()) << "said once";

    // Removed in the list dialog: gone from the menu and the preferences, without a word.
    responder.AnswerDialog([&](juce::Component& content) {
        auto* list = dynamic_cast<CPanelEditLibList*>(&content);
        if (list == nullptr) return 0;
        EXPECT_EQ(ListedNames(*list), juce::StringArray({"Gone (Missing)"}));
        list->GetTable().selectRow(0, juce::sendNotification);
        list->GetRemoveButton().triggerClick();
        EXPECT_TRUE(harness.WaitFor("the library gone from the list",
                                    [&] { return list->getNumRows() == 0; }));
        return CPanelEditLibList::kResultOk;
    });
    rubric->LibMenu().setSelectedItemIndex(rubric->GetLibPanelCount() + 2,
                                           juce::sendNotificationSync);
    ASSERT_TRUE(harness.WaitForAnswers("the list dialog"));
    EXPECT_EQ(responder.Questions().size(), 2u);
    EXPECT_EQ(MenuTexts(rubric->LibMenu()),
              juce::StringArray(
                  {"Defaults Symbols", "-", "Open Current Library", "Edit Library List..."}));
    EXPECT_TRUE(WKPrefs::sShared.RubricLibPaths().empty());
    EXPECT_TRUE(harness.Quit());
}
