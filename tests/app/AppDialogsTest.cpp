// Dialogs in the running application shown for real (JUCE's own responder, real modal loops),
// opened by their commands, pictured and closed with Escape: the document and the preferences
// stay as they were. One case a process.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/CApplication.h"
#include "app/CCommonMenuBar.h"
#include "app/CDocWindow.h"
#include "app/CDocument.h"
#include "engine/commands/WKCommands.h"
#include "engine/commands/WKGandler.h"
#include "engine/commands/WKGandlerParam.h"
#include "engine/documents/WKDocument.h"
#include "engine/documents/WKTreeHandler.h"
#include "engine/prefs/WKDocPrefs.h"
#include "engine/prefs/WKPrefs.h"
#include "export/ZKScoxpMgr.h"
#include "export/ZKScoxpParam.h"
#include "export/prefs/ZKScoxpPrefs.h"
#include "export/ui/CSPanelScoxp.h"
#include "export/ui/CSPanelScoxpPreview.h"
#include "kernel/files/ZKFileUtils.h"
#include "objects/layers/ZKObjectLayerSymbol.h"
#include "objects/plugin/ZKObject.h"
#include "sound/player/WKSoundPlayer.h"
#include "tests/app/AppHarness.h"
#include "tests/app/DisplayWindows.h"
#include "tests/kernel/FileTestSupport.h"
#include "tree/core/ZKTree.h"
#include "tree/history/ZKTreeHistory.h"
#include "tree/nodes/ZKNode.h"
#include "tree/selections/ZKTreeSel.h"
#include "tree/states/ZKTreeNState.h"
#include "views/dialogs/CBSymbolChoices.h"
#include "views/dialogs/CSDialogSelectClass.h"
#include "views/dialogs/CSPanelPref.h"
#include "views/dialogs/CSPanelZoomEdit.h"
#include "views/library/CLWindow.h"
#include "views/score/CSRendCtrl.h"
#include "views/score/CSRendLayer.h"
#include "views/score/CSWindow.h"
#include "widgets/dialogs/JCResponder.h"

namespace fs = std::filesystem;

namespace {

std::string SaveDialogPicture(juce::Component& dialog, const std::string& name) {
    fs::create_directories(ZONO_SCREENSHOT_DIR);
    const std::string path = std::string(ZONO_SCREENSHOT_DIR) + "/" + name + ".png";
    fs::remove(path);
    const juce::Image image = dialog.createComponentSnapshot(dialog.getLocalBounds(), true);
    juce::FileOutputStream stream{juce::File(path)};
    juce::PNGImageFormat png;
    EXPECT_TRUE(stream.openedOk() && png.writeImageToStream(image, stream)) << path;
    return path;
}

// The first component of that type in the tree, or null.
template <typename T>
T* FindInside(juce::Component& component) {
    if (auto* found = dynamic_cast<T*>(&component)) return found;
    for (juce::Component* child : component.getChildren()) {
        if (T* found = FindInside<T>(*child)) return found;
    }
    return nullptr;
}

// What the export's dialogs showed: the settings, the preview over them, the settings again.
struct Seen {
    juce::String title;
    bool settings = false;
    bool preview = false;
    int previewBuilds = 0;
    int settingsResult = 0;
    bool pictureDrawn = false;
    juce::Colour centre;
    std::string picture;
};
struct PreviewRun {
    Seen settings;
    Seen preview;
    Seen back;
};

// For the export about to run: waits for its settings, pictures them and asks for the preview
// with a click, then waits for the preview, looks at it and pictures it; its Escape is followed
// by one for the settings it returns to.
void PostPreviewFromSettings(PreviewRun* run, const std::string& settingsPicture,
                             const std::string& previewPicture) {
    PostKeyToModal(juce::KeyPress(), 5000, [=](juce::Component& dialog) {
        Seen& settings = run->settings;
        settings.title = dialog.getName();
        auto* panel = FindInside<CSPanelScoxp>(dialog);
        settings.settings = panel != nullptr;
        settings.picture = SaveDialogPicture(dialog, settingsPicture);
        if (panel == nullptr) return;
        auto* button = dynamic_cast<juce::Button*>(panel->FindChildByText("Preview..."));
        if (button == nullptr || !button->isEnabled()) return;
        button->triggerClick();
        PostKeyToModal(
            juce::KeyPress(juce::KeyPress::escapeKey), 5000, [=](juce::Component& shown) {
                Seen& preview = run->preview;
                preview.title = shown.getName();
                auto* previewPanel = FindInside<CSPanelScoxpPreview>(shown);
                preview.preview = previewPanel != nullptr;
                if (previewPanel != nullptr) {
                    preview.previewBuilds = previewPanel->ImageBuildCount();
                    JCStaticImageNative& view = previewPanel->PictureView();
                    preview.pictureDrawn = view.hasNativeView();
                    preview.centre = view.createComponentSnapshot(view.getLocalBounds(), true)
                                         .getPixelAt(view.getWidth() / 2, view.getHeight() / 2);
                }
                preview.picture = SaveDialogPicture(shown, previewPicture);
                PostKeyToModal(juce::KeyPress(juce::KeyPress::escapeKey), 5000,
                               [=](juce::Component& again) {
                                   Seen& back = run->back;
                                   back.title = again.getName();
                                   auto* p = FindInside<CSPanelScoxp>(again);
                                   back.settings = p != nullptr;
                                   back.preview = FindInside<CSPanelScoxpPreview>(again) != nullptr;
                                   if (p != nullptr) back.settingsResult = p->Result();
                               });
            });
    });
}

// The settings came, the preview over them showed its page and was pictured, and Escape there
// went back to the settings, still open.
void ExpectPreviewThenSettingsAgain(const PreviewRun& run) {
    EXPECT_EQ(run.settings.title, "Export As Images");
    EXPECT_TRUE(run.settings.settings);
    EXPECT_EQ(run.preview.title, "Export Preview");
    EXPECT_TRUE(run.preview.preview);
    // The page's picture is drawn in the window, not the dialog's grey.
    EXPECT_TRUE(run.preview.pictureDrawn);
    EXPECT_TRUE(run.preview.centre.isOpaque()) << run.preview.centre.toString();
    EXPECT_NE(run.preview.centre, juce::Colours::lightgrey) << run.preview.centre.toString();
    EXPECT_TRUE(fs::is_regular_file(run.preview.picture)) << run.preview.picture;
    EXPECT_TRUE(fs::is_regular_file(run.settings.picture)) << run.settings.picture;
    EXPECT_EQ(run.back.title, "Export As Images");
    EXPECT_TRUE(run.back.settings);
    EXPECT_FALSE(run.back.preview);
    EXPECT_EQ(run.back.settingsResult, -1);
}

}  // namespace

TEST(AppDialogs, TheLibraryPropertiesCommandShowsItsDialogAndEscapeChangesNothing) {
    PrepareHarnessFolders();
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
    WKGandlerParam param(nullptr);
    ASSERT_EQ(WKGandler::sShared.DoCmd_DocumentNewLibrary(param, true), 0);
    CDocument* document = harness.App().GetActiveDocument();
    ASSERT_NE(document, nullptr);
    ASSERT_TRUE(harness.WaitForSetup(*document));
    CDocWindow* window = document->GetDocWindow();
    ASSERT_NE(window, nullptr);
    auto* body = dynamic_cast<CLWindow*>(window->GetBody());
    ASSERT_NE(body, nullptr);
    WKDocument* library = body->GetDocument();
    ASSERT_NE(library, nullptr);
    const bool modifiedBefore = library->IsModified();
    const WKDocPrefs prefsBefore = library->Prefs();
    const WKDocPrefs defaultsBefore = WKPrefs::sShared.DefaultDocPrefs();

    juce::ApplicationCommandInfo info(0);
    window->getCommandInfo(kWKCmdID_DocumentShowProperties, info);
    EXPECT_TRUE((info.flags & juce::ApplicationCommandInfo::isDisabled) == 0);

    juce::String title;
    bool panelShown = false;
    std::string picture;
    {
        RealDialogs real(harness);
        PostKeyToModal(juce::KeyPress(juce::KeyPress::escapeKey), 5000,
                       [&](juce::Component& dialog) {
                           title = dialog.getName();
                           panelShown = FindInside<CSPanelPrefMain>(dialog) != nullptr;
                           picture = SaveDialogPicture(dialog, "app_library_properties");
                       });
        juce::ApplicationCommandTarget::InvocationInfo properties(kWKCmdID_DocumentShowProperties);
        EXPECT_TRUE(window->perform(properties));
    }
    EXPECT_EQ(title, "Library Properties");
    EXPECT_TRUE(panelShown);
    EXPECT_TRUE(fs::is_regular_file(picture)) << picture;
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_TRUE(library->Prefs().IsEqual(prefsBefore));
    EXPECT_EQ(library->IsModified(), modifiedBefore);
    EXPECT_TRUE(WKPrefs::sShared.DefaultDocPrefs().IsEqual(defaultsBefore));
    EXPECT_TRUE(harness.Responder().Questions().empty());
    EXPECT_TRUE(harness.Quit(0x2000));
}

namespace {

// The save panel of a Score that never had a file, asked for by its shortcut typed into the
// Score's window, in this order in one run: what the real panel proposes, and whether the row
// takes the proposal (Return) or cancels (Escape).
struct FirstSave {
    const char* row;
    const char* soundFolder;  // the new Score's sound is in TestRoot()'s folder; "" for none
    bool withDocuments;       // whether the user's documents folder exists
    bool saveAs;              // Ctrl+Shift+S, else Ctrl+S
    const char* expectedFolder;  // "HOME", "DOCUMENTS" or a folder of TestRoot()
    bool take;
};

std::string ExpectedFolder(const std::string& expected) {
    if (expected == "HOME")
        return juce::File::getSpecialLocation(juce::File::userHomeDirectory).getFullPathName()
            .toStdString();
    for (const char* standard : {"Documents", "Music"}) {
        if (juce::String(expected).equalsIgnoreCase(standard)) {
            std::string folder = ZKFileUtils::GetStandardUserFolderPath(standard).String().str();
            if (!folder.empty() && folder.back() == '/') folder.pop_back();
            return folder;
        }
    }
    return TestRoot() + expected;
}

}  // namespace

TEST(AppDialogsSerial, TheFirstSaveOfANewScoreProposesAFolderTheUserCanWrite) {
    const FirstSave rows[] = {
        {"nothing to go by", "", false, true, "HOME", false},
        {"the documents folder", "", true, true, "DOCUMENTS", false},
        {"beside the sound", "takes", true, false, "takes", true},
        {"the folder saved in last", "other-takes", true, false, "takes", false},
    };
    PrepareHarnessFolders();
    const std::string documents = ExpectedFolder("DOCUMENTS");
    ASSERT_FALSE(documents.empty());
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
    int number = 0;
    for (const FirstSave& row : rows) {
        SCOPED_TRACE(row.row);
        ++number;
        if (row.withDocuments) {
            fs::create_directories(documents);
        } else {
            fs::remove_all(documents);
        }
        CDocument* document = nullptr;
        if (*row.soundFolder == '\0') {
            document = harness.NewScoreWithoutSound();
        } else {
            const std::string folder = TestRoot() + row.soundFolder;
            fs::create_directories(folder);
            const std::string sound = folder + "/tone.wav";
            ASSERT_TRUE(WriteToneWav(sound, 1.0));
            WKGandlerParam param(nullptr);
            ASSERT_EQ(WKGandler::sShared.DoCmd_DocumentNewScore(param, true), 0);
            document = harness.App().GetActiveDocument();
            ASSERT_NE(document, nullptr);
            harness.Responder().AnswerOpenFiles({juce::File(sound)});
            ASSERT_TRUE(harness.WaitForSetup(*document));
            ASSERT_TRUE(harness.WaitForAnswers("the new Score's sound chosen"));
        }
        ASSERT_NE(document, nullptr);
        CDocWindow& window = *document->GetDocWindow();
        juce::File proposed;
        {
            RealDialogs real(harness);
            PostKeyToModal(juce::KeyPress(row.take ? juce::KeyPress::returnKey
                                                   : juce::KeyPress::escapeKey),
                           5000, [&](juce::Component& panel) {
                               if (auto* browser = FindInside<juce::FileBrowserComponent>(panel))
                                   proposed = browser->getSelectedFile(0);
                           });
            juce::ComponentPeer* peer = window.getPeer();
            ASSERT_NE(peer, nullptr);
            const juce::ModifierKeys keys(
                juce::ModifierKeys::commandModifier |
                (row.saveAs ? juce::ModifierKeys::shiftModifier : 0));
            juce::ModifierKeys::currentModifiers = keys;
            peer->handleKeyPress(juce::KeyPress('s', keys, 0));
            juce::ModifierKeys::currentModifiers = {};
        }
        const std::string name = "Untitled " + std::to_string(number) + ".zks";
        const std::string expected = ExpectedFolder(row.expectedFolder) + "/" + name;
        EXPECT_EQ(proposed.getFullPathName().toStdString(), expected);
        EXPECT_EQ(fs::exists(expected), row.take);
    }
    EXPECT_TRUE(harness.Quit(0x2000));
}

namespace {

// Answers the real sound chooser with a file of that folder, as a person types its name and
// Return: the name is set once the chooser shows, and Return is typed again while the chooser
// stays, since a key that reaches it before it has read its folder is lost. Past the deadline the
// chooser's loop is ended, so that a chooser the keys never reach fails the case instead of
// waiting for a person.
class ChooserAnswer : private juce::Timer {
public:
    ChooserAnswer(const juce::File& folder, const juce::String& name, int withinMilliseconds)
        : fFolder(folder),
          fName(name),
          fDeadline(juce::Time::getMillisecondCounter() +
                    static_cast<juce::uint32>(withinMilliseconds)) {
        startTimer(100);
    }
    ~ChooserAnswer() override { stopTimer(); }
    ChooserAnswer(const ChooserAnswer&) = delete;
    ChooserAnswer& operator=(const ChooserAnswer&) = delete;

    // Whether the chooser was shown and answered before the deadline.
    bool Answered() const { return fShown && !fGaveUp; }
    // The folder the chooser showed first, before the answer's; the null file until shown.
    const juce::File& ShownIn() const { return fShownIn; }

private:
    void timerCallback() override {
        juce::ModalComponentManager* modal = juce::ModalComponentManager::getInstance();
        juce::Component* box =
            modal->getNumModalComponents() > 0 ? modal->getModalComponent(0) : nullptr;
        auto* browser = box != nullptr && box->isShowing()
                            ? FindInside<juce::FileBrowserComponent>(*box)
                            : nullptr;
        if (browser == nullptr) {
            if (fShown) stopTimer();
            return;
        }
        if (!fShown) {
            fShown = true;
            fShownIn = browser->getRoot();
            browser->setRoot(fFolder);
            browser->setFileName(fName);
        }
        if (juce::Time::getMillisecondCounter() > fDeadline) {
            fGaveUp = true;
            box->exitModalState(0);
            return;
        }
        const juce::KeyPress key(juce::KeyPress::returnKey);
        juce::ComponentPeer* peer = box->getPeer();
        if (peer == nullptr || !peer->handleKeyPress(key)) box->keyPressed(key);
    }

    juce::File fFolder;
    juce::File fShownIn;
    juce::String fName;
    juce::uint32 fDeadline;
    bool fShown = false;
    bool fGaveUp = false;
};

}  // namespace

namespace {

// The sound chooser of a new Score, in this order in one run: the folder the real chooser shows
// first, and the sound it is then answered with (its name typed into the chooser, then Return),
// or Escape.
struct NewScoreSound {
    const char* row;
    bool withMusic;              // whether the user's music folder exists
    bool withDocuments;          // whether the user's documents folder exists
    const char* expectedFolder;  // "HOME", "MUSIC", "DOCUMENTS" or a folder of TestRoot()
    const char* chosenFolder;    // the folder of TestRoot() whose tone.wav is chosen; "" cancels
};

}  // namespace

// File > New Zonogram asks for the Score's sound where the user's sounds are, never in the folder
// the program was started from (the source folder, for the tests): the folder of the last sound
// chosen, else the music folder, the documents folder or the home folder.
TEST(AppDialogsSerial, TheNewScoresSoundChooserStartsWhereTheUsersSoundsAre) {
    const NewScoreSound rows[] = {
        {"nothing to go by", false, false, "HOME", ""},
        {"the documents folder", false, true, "DOCUMENTS", ""},
        {"the music folder", true, true, "MUSIC", "takes"},
        {"the last sound's folder", true, true, "takes", "other-takes"},
        {"the last sound's folder, after a cancel", true, true, "other-takes", ""},
    };
    PrepareHarnessFolders();
    const std::string music = ExpectedFolder("MUSIC");
    const std::string documents = ExpectedFolder("DOCUMENTS");
    ASSERT_FALSE(music.empty());
    ASSERT_FALSE(documents.empty());
    ASSERT_NE(juce::File::getCurrentWorkingDirectory().getFullPathName().toStdString(),
              ExpectedFolder("HOME"));
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
    juce::ApplicationCommandManager& commands = *harness.App().GetCommandManager();
    for (const NewScoreSound& row : rows) {
        SCOPED_TRACE(row.row);
        for (const auto& [folder, wanted] :
             {std::pair{music, row.withMusic}, std::pair{documents, row.withDocuments}}) {
            if (wanted) {
                fs::create_directories(folder);
            } else {
                fs::remove_all(folder);
            }
        }
        const bool chooses = *row.chosenFolder != '\0';
        const std::string chosenFolder = TestRoot() + row.chosenFolder;
        if (chooses) {
            fs::create_directories(chosenFolder);
            ASSERT_TRUE(WriteToneWav(chosenFolder + "/tone.wav", 1.0));
        }
        juce::File shownIn;
        RealDialogs real(harness);
        std::optional<ChooserAnswer> answer;
        if (chooses) {
            answer.emplace(juce::File(chosenFolder), "tone.wav", 20000);
        } else {
            PostKeyToModal(juce::KeyPress(juce::KeyPress::escapeKey), 20000,
                           [&](juce::Component& chooser) {
                               if (auto* browser = FindInside<juce::FileBrowserComponent>(chooser))
                                   shownIn = browser->getRoot();
                           });
        }
        ASSERT_TRUE(commands.invokeDirectly(kWKCmdID_DocumentNewScore, false));
        CDocument* document = harness.App().GetActiveDocument();
        ASSERT_NE(document, nullptr);
        ASSERT_TRUE(harness.WaitForSetup(*document));
        if (chooses) {
            ASSERT_TRUE(answer->Answered()) << "the real chooser took the sound's name and Return";
            shownIn = answer->ShownIn();
            EXPECT_EQ(document->Prefs().Sound_FilePath,
                      ZKFilePath((chosenFolder + "/tone.wav").c_str()));
        } else {
            EXPECT_TRUE(document->Prefs().Sound_FilePath.IsEmpty());
        }
        EXPECT_EQ(shownIn.getFullPathName().toStdString(), ExpectedFolder(row.expectedFolder));
    }
    EXPECT_TRUE(harness.Quit(0x2000));
}

// File > Open and File > Import ask for documents where the user keeps them, never in the folder
// the program was started from: the home folder with no documents folder, the documents folder
// once there is one, then the folder of the last document opened, which a cancel keeps. Sounds
// loaded for the providers are asked for where sounds are: the music folder, or the documents
// folder without one.
TEST(AppDialogsSerial, OpenImportAndLoadSoundsStartWhereTheUsersFilesAre) {
    PrepareHarnessFolders();
    const std::string documents = ExpectedFolder("DOCUMENTS");
    const std::string music = ExpectedFolder("MUSIC");
    ASSERT_FALSE(documents.empty());
    ASSERT_FALSE(music.empty());
    fs::remove_all(documents);
    fs::remove_all(music);
    const std::string scores = TestRoot() + "concerts";
    fs::create_directories(scores);
    ASSERT_TRUE(WriteToneWav(scores + "/tone.wav", 1.0));
    ASSERT_TRUE(WriteScoreInChild(scores + "/piece.zks", scores + "/tone.wav"));
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
    ScriptedResponder& responder = harness.Responder();
    juce::ApplicationCommandManager& commands = *harness.App().GetCommandManager();
    const auto command = [&commands](int id) {
        return [&commands, id] { EXPECT_TRUE(commands.invokeDirectly(id, false)); };
    };
    const auto loadSounds = [] {
        WKGandlerParam param(nullptr);
        EXPECT_EQ(WKGandler::sShared.DoCmd_ApplicationLoadSounds(param, true), 0);
    };
    struct Row {
        const char* row;
        std::function<void()> ask;
        const char* makeFolder;
        bool opens;
        std::string expectedFolder;
    };
    const Row rows[] = {
        {"no documents folder", command(kWKCmdID_DocumentImportFromXML), "", false,
         ExpectedFolder("HOME")},
        {"the documents folder", command(kWKCmdID_DocumentOpen), "DOCUMENTS", true, documents},
        {"where the last document was opened", command(kWKCmdID_DocumentImportFromXML), "",
         false, scores},
        {"after a cancel", command(kWKCmdID_DocumentOpen), "", false, scores},
        {"sounds, without a music folder", loadSounds, "", false, documents},
        {"sounds, in the music folder", loadSounds, "MUSIC", false, music},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.row);
        if (*row.makeFolder != '\0') fs::create_directories(ExpectedFolder(row.makeFolder));
        if (row.opens) {
            responder.AnswerOpenFiles({juce::File(scores + "/piece.zks")});
        } else {
            responder.Cancel(QuestionKind::kOpenFiles);
        }
        const size_t asked = responder.Questions().size();
        row.ask();
        ASSERT_TRUE(harness.WaitFor("the chooser asked and answered", [&] {
            return responder.Questions().size() > asked && responder.AnswersLeft() == 0;
        }));
        const AskedQuestion& question = responder.Questions()[asked];
        EXPECT_EQ(question.kind, QuestionKind::kOpenFiles);
        EXPECT_EQ(question.start.getFullPathName().toStdString(), row.expectedFolder);
        EXPECT_NE(question.start, juce::File::getCurrentWorkingDirectory());
    }
    EXPECT_TRUE(harness.WaitFor("the document opened", [&] {
        return harness.App().GetActiveDocument() != nullptr;
    }));
    EXPECT_TRUE(harness.Quit(0x2000));
}

// Alone on the test display, whose pixels it reads. What the sound chooser of a new Score
// covered, and then what the View menu covered until an item was chosen from it, is painted on
// the display at once: the window's pixels there, read without a pointer's move, become the
// window's drawing.
TEST(AppDialogsSerial, WhatAClosedChooserOrMenuUncoveredIsPaintedWithoutAPointerMove) {
    PrepareHarnessFolders();
    TestFolder folder;
    const std::string sound = folder / "tone.wav";
    ASSERT_TRUE(WriteToneWav(sound, 2.0));
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
    RealDialogs real(harness);
    juce::ApplicationCommandManager& commands = *harness.App().GetCommandManager();

    const ChooserAnswer answer(juce::File(folder.Path()), "tone.wav", 20000);
    ASSERT_TRUE(commands.invokeDirectly(kWKCmdID_DocumentNewScore, false));
    CDocument* document = harness.App().GetActiveDocument();
    ASSERT_NE(document, nullptr);
    ASSERT_TRUE(harness.WaitForSetup(*document));
    ASSERT_TRUE(answer.Answered()) << "the real chooser took the sound's name and Return";
    auto* body = dynamic_cast<CSWindow*>(document->GetDocWindow()->GetBody());
    ASSERT_NE(body, nullptr);
    ASSERT_TRUE(body->GetPlayer() != nullptr && body->GetPlayer()->IsValidSoundFile());
    CDocWindow& window = *document->GetDocWindow();
    EXPECT_TRUE(harness.WaitFor("the Score window's pixels on the display to be its drawing",
                                [&] { return ShareUnlikeItsDrawing(window) < 0.01; }));

    for (const char* item : {"Hide All Layers", "Show All Layers"}) {
        SCOPED_TRACE(item);
        ASSERT_TRUE(harness.ChooseFromMenuBar(window, {"View", item}));
        EXPECT_TRUE(harness.WaitFor("the Score window's pixels on the display to be its drawing",
                                    [&] { return ShareUnlikeItsDrawing(window) < 0.01; }));
    }
    EXPECT_TRUE(harness.Quit(0x2000));
}


// The export of a Score's pictures: its settings dialog's "Preview..." opens the preview over
// them; Escape there goes back to the settings, still open, and Escape there ends the export
// before anything is written.
TEST(AppDialogs, TheExportSettingsPreviewOpensOverThemAndEscapeReturnsToThem) {
    PrepareHarnessFolders();
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
    auto* score = new WKDocument(kWKDocumentTypeScore, 0);
    ASSERT_EQ(score->OnDocumentNew(ZKString(), 0, false), 0);
    const bool modifiedBefore = score->IsModified();
    const WKDocPrefs prefsBefore = score->Prefs();
    const ZKScoxpPrefs exportBefore = WKPrefs::sShared.DefaultExportPrefs();
    const WKDocPrefs defaultsBefore = WKPrefs::sShared.DefaultDocPrefs();
    TestFolder folder;
    const std::string out = folder / "Pictures";
    const ZKScoxpParam job(score, ZKNSClientIDMake(1), ZKFilePath(out + ".zks"), {400.0, 200.0},
                           {0.0, 0.0, 100.0, 40.0}, {0.0, 0.0, 400.0, 40.0},
                           kZGRulebarStyle_TimeDefault, kZGRulebarStyle_FreqDefault);

    PreviewRun run;
    {
        RealDialogs real(harness);
        PostPreviewFromSettings(&run, "app_export_settings", "app_export_preview");
        // A cancelled export is no failure.
        EXPECT_TRUE(ZKScoxpMgr::sShared.ExportAsImages(job, nullptr));
    }
    ExpectPreviewThenSettingsAgain(run);
    EXPECT_EQ(run.preview.previewBuilds, 1);

    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_EQ(ZKScoxpMgr::sShared.ProcessCount(), 0u);
    EXPECT_FALSE(fs::exists(out));
    EXPECT_TRUE(score->Prefs().IsEqual(prefsBefore));
    EXPECT_EQ(score->IsModified(), modifiedBefore);
    EXPECT_TRUE(WKPrefs::sShared.DefaultExportPrefs().IsEqual(exportBefore));
    EXPECT_TRUE(WKPrefs::sShared.DefaultDocPrefs().IsEqual(defaultsBefore));
    EXPECT_TRUE(harness.Responder().Questions().empty());
    EXPECT_TRUE(harness.Quit(0x2000));
}

namespace {

// A Score's dialogs, each opened by its command as the menu sends it, in the running
// application: a new Score without sound whose first layer view is current, with two symbols in
// its symbol layer, the layer edited, one symbol copied and the other selected, so that every
// command of the cases is offered.
class ScoreDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        PrepareHarnessFolders();
        // The test back layer is a plug-in class of its kind: the back layer chooser lists it.
        CApplication::SetPluginLoader(&LoadClassesWithTestBackLayer);
        ASSERT_EQ(harness.Start(), 0);
        ASSERT_TRUE(harness.WaitUntilStarted());
        document = harness.NewScoreWithoutSound();
        ASSERT_NE(document, nullptr);
        window = document->GetDocWindow();
        ASSERT_NE(window, nullptr);
        body = dynamic_cast<CSWindow*>(window->GetBody());
        ASSERT_NE(body, nullptr);
        view = body->GetRendLayer(0u);
        ASSERT_NE(view, nullptr);
        body->SetCurrentRendererTarget(view, false);
        ASSERT_EQ(body->GetCurrentRendLayerTarget(false), view);
        score = view->GetDocument();
        ASSERT_NE(score, nullptr);
        ZKNode* layer = nullptr;
        for (ZKNode* node : score->Tree()->Nodes())
            if (node->Object() != nullptr && node->Object()->IsKindOf(ZKObjectLayerSymbol::_Class()))
                layer = node;
        ASSERT_NE(layer, nullptr);
        ZKNode* symbols[2] = {nullptr, nullptr};
        for (int i = 0; i < 2; ++i) {
            ZKObject* symbol = ZKNewWithArgsText<ZKObject>(ZKClassIDFromText("tstVect"),
                                                           i == 0 ? "-bounds:(100;0;300;40)"
                                                                  : "-bounds:(400;0;600;40)");
            ASSERT_NE(symbol, nullptr);
            ASSERT_EQ(score->TreeHandler().DoEasyAddNewObject(&symbol, layer->Object(),
                                                              kZKLinkModeLastChild),
                      0);
            ASSERT_NE(symbol, nullptr);
            symbols[i] = symbol->Node();
        }
        ASSERT_EQ(score->History().Reopen(), 0);
        CSRendCtrl* column = view->GetRendCtrl();
        ASSERT_NE(column, nullptr);
        column->RecalcLayerVisibilityState();
        column->SetCurrentEditedLayer(layer);
        Select(symbols[0]);
        ASSERT_TRUE(window->perform(
            juce::ApplicationCommandTarget::InvocationInfo(kWKCmdID_EditCopy)));
        Select(symbols[1]);
    }

    void TearDown() override { EXPECT_TRUE(harness.Quit(0x2000)); }

    // The node becomes the view's only selection.
    void Select(ZKNode* node) {
        ZKTree* tree = score->Tree();
        for (ZKNode* each : tree->Nodes()) each->NState().SetSelected(view->GetNSClient(), false, false);
        tree->NState().ApplyTreeSel(view->GetNSClient(),
                                    ZKTreeSelWithRawSelNodes(tree, ZKNodeArray{node}), false);
        view->ImmediateRefresh(kCBRendStateHilite, true);
    }

    // What the dialog must leave as it found it.
    struct State {
        bool modified = false;
        bool canUndo = false;
        size_t nodes = 0;
        WKDocPrefs prefs;
        WKDocPrefs defaults;
        ZGRect visible;
    };
    State Take() const {
        return {score->IsModified(),
                score->TreeHandler().CanUndo(nullptr, nullptr),
                score->Tree()->Nodes().size(),
                score->Prefs(),
                WKPrefs::sShared.DefaultDocPrefs(),
                view->GetScale().GetCurrentMapBounds()};
    }
    void ExpectUnchanged(const State& before) const {
        const State after = Take();
        EXPECT_EQ(after.modified, before.modified);
        EXPECT_EQ(after.canUndo, before.canUndo);
        EXPECT_EQ(after.nodes, before.nodes);
        EXPECT_TRUE(after.prefs.IsEqual(before.prefs));
        EXPECT_TRUE(after.defaults.IsEqual(before.defaults));
        EXPECT_EQ(after.visible, before.visible);
    }

    // The command as the menu sends it, once the window offers it; the dialog it shows is
    // pictured under the name and its content looked at (it is gone once closed), then Escape
    // closes it. The dialog's title.
    juce::String RunByCommand(int command, const std::string& pictureName,
                              const std::function<void(juce::Component&)>& look) {
        EXPECT_TRUE(harness.WaitFor("the window to offer command " + std::to_string(command), [&] {
            juce::ApplicationCommandInfo info(command);
            window->getCommandInfo(command, info);
            return (info.flags & juce::ApplicationCommandInfo::isDisabled) == 0;
        }));
        juce::String title;
        std::string picture;
        bool looked = false;
        {
            RealDialogs real(harness);
            PostKeyToModal(juce::KeyPress(juce::KeyPress::escapeKey), 5000,
                           [&](juce::Component& dialog) {
                               title = dialog.getName();
                               auto* dialogWindow = dynamic_cast<juce::DialogWindow*>(&dialog);
                               if (dialogWindow != nullptr &&
                                   dialogWindow->getContentComponent() != nullptr) {
                                   look(*dialogWindow->getContentComponent());
                                   looked = true;
                               }
                               picture = SaveDialogPicture(dialog, pictureName);
                           });
            EXPECT_TRUE(window->perform(juce::ApplicationCommandTarget::InvocationInfo(command)))
                << command;
        }
        EXPECT_TRUE(looked) << command;
        EXPECT_TRUE(fs::is_regular_file(picture)) << picture;
        EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
        // Only the sound of the new Score was asked for, and cancelled.
        EXPECT_EQ(harness.Responder().Questions().size(), 1u);
        return title;
    }

    AppHarness harness;
    CDocument* document = nullptr;
    CDocWindow* window = nullptr;
    CSWindow* body = nullptr;
    CSRendLayer* view = nullptr;
    WKDocument* score = nullptr;
};

// A dialog of the Score opened by its command: its title and the panel it holds.
struct CommandDialog {
    int command;
    const char* picture;
    const char* title;
    bool (*holdsItsPanel)(juce::Component& content);
};

void PrintTo(const CommandDialog& dialog, std::ostream* out) {
    *out << dialog.title;
}

template <typename Panel>
bool Holds(juce::Component& content) {
    return dynamic_cast<Panel*>(&content) != nullptr;
}

class ScoreDialogByCommand : public ScoreDialogs,
                             public ::testing::WithParamInterface<CommandDialog> {};

}  // namespace

TEST_P(ScoreDialogByCommand, ShowsItsPanelAndEscapeChangesNothing) {
    const CommandDialog& dialog = GetParam();
    const State before = Take();
    bool panel = false;
    EXPECT_EQ(RunByCommand(dialog.command, dialog.picture,
                           [&](juce::Component& content) { panel = dialog.holdsItsPanel(content); }),
              dialog.title);
    EXPECT_TRUE(panel);
    ExpectUnchanged(before);
}

INSTANTIATE_TEST_SUITE_P(
    AppDialogs, ScoreDialogByCommand,
    ::testing::Values(
        CommandDialog{kWKCmdID_DocumentShowProperties, "app_score_properties", "Score Properties",
                      &Holds<CSPanelPrefMain>},
        CommandDialog{kWKCmdID_SymbolsPasteReplaceSetup, "app_paste_replace", "Paste Replace",
                      &Holds<CBPanelPasteReplace>},
        CommandDialog{kWKCmdID_SymbolsRandomSetup, "app_randomize_symbols", "Randomize Symbols",
                      &Holds<CBPanelRandomSymbols>},
        CommandDialog{kWKCmdID_ScoreNewAlgorithm, "app_new_algorithm", "New Algorithm",
                      &Holds<CSPanelSelectClass>},
        CommandDialog{kWKCmdID_ViewZoomEdit, "app_zoom_values", "Zoom Values",
                      &Holds<CSPanelZoomEdit>}),
    [](const ::testing::TestParamInfo<CommandDialog>& info) {
        return std::string(info.param.picture);
    });

namespace {

// Alone on the test display, whose keyboard it types on.
class ScoreDialogsSerial : public ScoreDialogs {};

// The first text or number field the dialog shows that can be clicked and typed into.
juce::Component* FirstFieldIn(juce::Component& component) {
    for (juce::Component* child : component.getChildren()) {
        if (!child->isShowing() || !child->isEnabled() || child->getWidth() < 8) continue;
        if (dynamic_cast<juce::TextEditor*>(child) != nullptr) return child;
        if (juce::Component* found = FirstFieldIn(*child)) return found;
    }
    return nullptr;
}

}  // namespace

// The dialogs of the Score's commands, and keys typed on the display's keyboard as a person types
// them, after a click in one of their fields: Escape cancels "Export As Images" before anything
// is asked or written, and Return over a duration typed in "Zoom Values" takes it and confirms.
TEST_F(ScoreDialogsSerial, EscapeAndReturnTypedInAFieldReachTheDialog) {
    const State before = Take();
    const auto typeOnDisplay = [](const juce::KeyPress& key) { EXPECT_TRUE(TypeOnDisplay(key)); };
    const juce::KeyPress selectAll('a', juce::ModifierKeys::commandModifier, 0);
    bool held = false;
    juce::String title;
    std::string picture;
    const auto look = [&](const char* name) {
        return [&, name](juce::Component& dialog, juce::Component& field) {
            held = field.hasKeyboardFocus(false);
            title = dialog.getName();
            picture = SaveDialogPicture(dialog, name);
        };
    };
    {
        RealDialogs real(harness);
        std::vector<juce::KeyPress> keys = KeysTyping("12");
        keys.push_back(juce::KeyPress(juce::KeyPress::escapeKey));
        PostKeysToModalComponent(FirstFieldIn, keys, look("app_export_settings_escape_from_field"),
                                 10000, typeOnDisplay);
        EXPECT_TRUE(window->perform(
            juce::ApplicationCommandTarget::InvocationInfo(kWKCmdID_DocumentExportAsImages)));
    }
    EXPECT_TRUE(held) << "a field of the export's settings held the keyboard";
    EXPECT_EQ(title, "Export As Images");
    EXPECT_TRUE(fs::is_regular_file(picture)) << picture;
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_EQ(ZKScoxpMgr::sShared.ProcessCount(), 0u);
    EXPECT_EQ(harness.Responder().Questions().size(), 1u) << "no folder was asked for";
    ExpectUnchanged(before);

    held = false;
    const ZGRect visible = view->GetScale().GetCurrentMapBounds();
    {
        RealDialogs real(harness);
        std::vector<juce::KeyPress> keys{selectAll};
        for (const juce::KeyPress& key : KeysTyping("3")) keys.push_back(key);
        keys.push_back(juce::KeyPress(juce::KeyPress::returnKey));
        PostKeysToModalComponent(
            [](juce::Component& dialog) -> juce::Component* {
                auto* panel = FindInside<CSPanelZoomEdit>(dialog);
                return panel != nullptr ? &panel->FieldAt(CSPanelZoomEdit::kDuration) : nullptr;
            },
            keys, look("app_zoom_values_return_from_field"), 10000, typeOnDisplay);
        EXPECT_TRUE(
            window->perform(juce::ApplicationCommandTarget::InvocationInfo(kWKCmdID_ViewZoomEdit)));
    }
    EXPECT_TRUE(held) << "the duration held the keyboard";
    EXPECT_EQ(title, "Zoom Values");
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    const ZGRect shown = view->GetScale().GetCurrentMapBounds();
    EXPECT_DOUBLE_EQ(shown.x0, visible.x0);
    EXPECT_DOUBLE_EQ(shown.x1 - shown.x0, 300.0) << "three seconds from the start";
}

TEST_F(ScoreDialogs, NewBackLayerByItsCommandOffersThePluginBackLayer) {
    const State before = Take();
    juce::String offered;
    EXPECT_EQ(RunByCommand(kWKCmdID_ScoreNewLayerBack, "app_new_back_layer",
                           [&](juce::Component& content) {
                               if (auto* panel = dynamic_cast<CSPanelSelectClass*>(&content))
                                   offered = panel->ClassBox().getText();
                           }),
              "New Back Layer");
    // The test back layer, the one plug-in class of that kind the application has.
    EXPECT_FALSE(offered.isEmpty());
    EXPECT_NE(offered, "No Available Class");
    ExpectUnchanged(before);
}

// The layer view's "Export As Images...": its settings' "Preview..." opens the preview over them,
// Escape there goes back to the settings, and Escape there ends the export before anything is
// written.
TEST_F(ScoreDialogs, ThePreviewFromTheExportSettingsOfItsCommand) {
    const State before = Take();
    const ZKScoxpPrefs exportBefore = WKPrefs::sShared.DefaultExportPrefs();
    juce::ApplicationCommandInfo info(kWKCmdID_DocumentExportAsImages);
    window->getCommandInfo(kWKCmdID_DocumentExportAsImages, info);
    EXPECT_TRUE((info.flags & juce::ApplicationCommandInfo::isDisabled) == 0);
    PreviewRun run;
    {
        RealDialogs real(harness);
        PostPreviewFromSettings(&run, "app_export_settings_by_command",
                                "app_export_preview_by_command");
        EXPECT_TRUE(window->perform(
            juce::ApplicationCommandTarget::InvocationInfo(kWKCmdID_DocumentExportAsImages)));
    }
    ExpectPreviewThenSettingsAgain(run);
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_EQ(ZKScoxpMgr::sShared.ProcessCount(), 0u);
    EXPECT_TRUE(WKPrefs::sShared.DefaultExportPrefs().IsEqual(exportBefore));
    EXPECT_EQ(harness.Responder().Questions().size(), 1u);
    ExpectUnchanged(before);
}

namespace {

// The modal's direct child of that type, or null: the file browser's own name field, not the one
// its folder list opens for editing.
template <typename T>
T* DirectChild(juce::Component& parent) {
    for (juce::Component* child : parent.getChildren()) {
        if (auto* found = dynamic_cast<T*>(child)) return found;
    }
    return nullptr;
}

// What the user saw of the alert for the sound chosen.
struct SeenAlert {
    juce::String message;
    juce::StringArray buttons;
    std::string picture;
};

// Waits, within the time, for an alert to be the modal component (a chooser closing before it may
// still be), reads and pictures it, then presses the key in it as the keyboard would.
class AlertAnswerer : private juce::Timer {
public:
    AlertAnswerer(const juce::KeyPress& key, SeenAlert* seen, const std::string& picture)
        : fKey(key), fSeen(seen), fPicture(picture),
          fDeadline(juce::Time::getMillisecondCounter() + 10000) {
        startTimer(20);
    }

private:
    void timerCallback() override {
        juce::ModalComponentManager* modal = juce::ModalComponentManager::getInstance();
        auto* alert = modal->getNumModalComponents() > 0
                          ? dynamic_cast<juce::AlertWindow*>(modal->getModalComponent(0))
                          : nullptr;
        if (alert != nullptr && alert->isShowing() && alert->getPeer() != nullptr) {
            stopTimer();
            // Told to screen readers as its title, then its message.
            fSeen->message = alert->getDescription().substring(alert->getName().length() + 2);
            for (juce::Component* child : alert->getChildren())
                if (auto* button = dynamic_cast<juce::Button*>(child))
                    fSeen->buttons.add(button->getButtonText());
            fSeen->picture = SaveDialogPicture(*alert, fPicture);
            alert->getPeer()->handleKeyPress(fKey);
            delete this;
        } else if (juce::Time::getMillisecondCounter() > fDeadline) {
            stopTimer();
            ADD_FAILURE() << "no alert appeared";
            delete this;
        }
    }

    juce::KeyPress fKey;
    SeenAlert* fSeen;
    std::string fPicture;
    juce::uint32 fDeadline;
};

}  // namespace

// Ctrl+N, then JUCE's own sound chooser answered as a person answers it with a file that no
// reader takes: its path typed into the name field, Return (which goes to its folder), Return
// again (which confirms). The alert that follows says why in words and offers another sound or
// Cancel; Escape there leaves the new Score without a sound and unchanged. "Serial": the keys go
// to the field that holds the display's focus.
TEST(AppDialogsSerial, TheRealSoundChooserAnsweredWithJunkIsAnsweredByAnAlertInWords) {
    PrepareHarnessFolders();
    TestFolder folder;
    const std::string junk = folder / "junk.wav";
    ASSERT_TRUE(WriteRandomBytes(junk));
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
    CAppMainWindow* main = harness.App().GetMainWindow();
    ASSERT_NE(main, nullptr);
    ASSERT_NE(main->getPeer(), nullptr);

    juce::String typed;
    SeenAlert seen;
    CDocument* document = nullptr;
    {
        RealDialogs real(harness);
        PostKeyToModal(juce::KeyPress(juce::KeyPress::returnKey), 10000, [&](juce::Component& box) {
            auto* browser = FindInside<juce::FileBrowserComponent>(box);
            auto* field = browser != nullptr ? DirectChild<juce::TextEditor>(*browser) : nullptr;
            if (field == nullptr || box.getPeer() == nullptr) return;
            field->grabKeyboardFocus();
            for (const juce::juce_wchar c : juce::String(junk))
                box.getPeer()->handleKeyPress(juce::KeyPress(static_cast<int>(c), {}, c));
            typed = field->getText();
            box.getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::returnKey));
            new AlertAnswerer(juce::KeyPress(juce::KeyPress::escapeKey), &seen,
                              "app_unreadable_sound");
        });
        const juce::KeyPress newScore('n', juce::ModifierKeys::commandModifier, 0);
        juce::ModifierKeys::currentModifiers = newScore.getModifiers();
        const bool used = main->getPeer()->handleKeyPress(newScore);
        juce::ModifierKeys::currentModifiers = {};
        ASSERT_TRUE(used);
        document = harness.App().GetActiveDocument();
        ASSERT_NE(document, nullptr);
        ASSERT_TRUE(harness.WaitForSetup(*document));
        ASSERT_TRUE(harness.WaitFor("the alert to be answered", [&] { return !seen.picture.empty(); }));
    }
    EXPECT_EQ(typed, juce::String(junk));
    // The alert breaks its lines to fit its width.
    EXPECT_EQ(seen.message.replace("\n\n", "|").replace("\n", " "),
              "The sound file \"junk.wav\" cannot be read.|Its format is not one that Zonoscribe "
              "reads, or it does not match its extension \".wav\". Zonoscribe reads a sound with "
              "the reader of its extension (\".wav\", \".aiff\", \".flac\", \".mp3\"...).");
    EXPECT_EQ(seen.buttons.joinIntoString("|"), "Choose Another Sound...|Cancel");
    EXPECT_TRUE(fs::is_regular_file(seen.picture)) << seen.picture;
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_TRUE(document->Prefs().Sound_FilePath.IsEmpty());
    EXPECT_FALSE(document->IsModified());
    EXPECT_TRUE(harness.Responder().Questions().empty());
    EXPECT_TRUE(harness.Quit(0x2000));
}

// JUCE's own Save chooser in the running program, asked by Ctrl+Shift+S typed on the display's
// keyboard, and keys typed there into its file field after a click in it. A folder's name with
// "/" and Return go to that folder and the chooser stays; Escape then closes it, nothing saved.
// Asked again, a new name and Return take that file: the Score is saved there. "Serial": the keys
// go to the field that holds the display's focus.
TEST(AppDialogsSerial, TheSaveChoosersFileFieldKeepsItsReturnAndEscapeClosesIt) {
    PrepareHarnessFolders();
    TestFolder folder;
    const std::string sound = folder / "tone.wav";
    const std::string path = folder / "first.zks";
    const std::string inner = folder.MakeFolder("inner");
    ASSERT_TRUE(WriteToneWav(sound, 1.0));
    ASSERT_TRUE(WriteScoreInChild(path, sound));
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
    WKGandlerParam open(nullptr);
    open.WithOptionAsZKFilePath("DocPath", ZKFilePath(path.c_str()));
    ASSERT_EQ(WKGandler::sShared.DoCmd_DocumentOpen(open, true), 0);
    CDocument* document = harness.App().GetActiveDocument();
    ASSERT_NE(document, nullptr);
    ASSERT_TRUE(harness.WaitForSetup(*document));
    CDocWindow* window = document->GetDocWindow();
    ASSERT_NE(window, nullptr);

    const juce::KeyPress saveAs(
        's',
        juce::ModifierKeys(juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier),
        0);
    // Types the keys into the file field of the chooser that Ctrl+Shift+S asks; the folder the
    // chooser shows before the last key, once it has gone.
    const auto typeIntoSaveChooser = [&](const std::vector<juce::KeyPress>& keys) {
        juce::File shown;
        bool typed = false;
        {
            RealDialogs real(harness);
            PostKeysToModalComponent(
                [](juce::Component& box) -> juce::Component* {
                    auto* browser = FindInside<juce::FileBrowserComponent>(box);
                    return browser != nullptr ? DirectChild<juce::TextEditor>(*browser) : nullptr;
                },
                keys,
                [&](juce::Component& box, juce::Component&) {
                    if (auto* browser = FindInside<juce::FileBrowserComponent>(box))
                        shown = browser->getRoot();
                    typed = true;
                },
                10000, [](const juce::KeyPress& key) { EXPECT_TRUE(TypeOnDisplay(key)); });
            EXPECT_TRUE(harness.WaitForKeyboard(*window));
            EXPECT_TRUE(TypeOnDisplay(saveAs));
            EXPECT_TRUE(harness.WaitFor("the chooser to take its keys and go", [&] {
                return typed &&
                       juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0;
            }));
        }
        return shown;
    };
    // The name proposed selected whole, then replaced.
    const juce::KeyPress selectAll('a', juce::ModifierKeys::commandModifier, 0);
    std::vector<juce::KeyPress> keys{selectAll};
    for (const juce::KeyPress& key : KeysTyping("inner/")) keys.push_back(key);
    keys.emplace_back(juce::KeyPress::returnKey);
    keys.emplace_back(juce::KeyPress::escapeKey);
    EXPECT_EQ(typeIntoSaveChooser(keys).getFullPathName(), juce::File(inner).getFullPathName())
        << "Return in the file field went to the folder typed";
    EXPECT_TRUE(fs::is_empty(inner)) << "nothing saved";
    EXPECT_EQ(std::string(document->FilePath().String().c_str()), path);

    keys = {selectAll};
    for (const juce::KeyPress& key : KeysTyping("copy.zks")) keys.push_back(key);
    keys.emplace_back(juce::KeyPress::returnKey);
    EXPECT_EQ(typeIntoSaveChooser(keys).getFullPathName(),
              juce::File(folder.Path()).getFullPathName());
    const std::string copy = folder / "copy.zks";
    EXPECT_TRUE(harness.WaitFor("the Score to be saved as the file named",
                                [&] { return fs::is_regular_file(copy); }));
    EXPECT_EQ(std::string(document->FilePath().String().c_str()), copy);
    EXPECT_TRUE(harness.Responder().Questions().empty());
    EXPECT_TRUE(harness.Quit(0x2000));
}
