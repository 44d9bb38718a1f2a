// The document's shortcuts typed on the display's keyboard, where the display sends them: into a
// floating rubric window that F2 or F3 brought up, or into the Score's window. "Serial": they
// type on the test display's keyboard, which another program's window on it could take, so they
// run alone. One case a process.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/CApplication.h"
#include "app/CCommonMenuBar.h"
#include "app/CDocWindow.h"
#include "app/CDocument.h"
#include "app/rubrics/CInspBox.h"
#include "app/rubrics/CRubricBase.h"
#include "app/rubrics/CRubricInspector.h"
#include "app/rubrics/CRubrics.h"
#include "engine/commands/WKCommands.h"
#include "engine/commands/WKGandler.h"
#include "engine/commands/WKGandlerParam.h"
#include "engine/documents/WKTreeHandler.h"
#include "export/ZKScoxpMgr.h"
#include "graphics/geometry/ZGGeometry.h"
#include "objects/gui/ZKGUICtrlMirror.h"
#include "objects/gui/ZKGUIDescMirror.h"
#include "objects/layers/ZKObjectLayerSymbol.h"
#include "objects/plugin/ZKObject.h"
#include "sound/player/WKSoundPlayer.h"
#include "tests/app/AppHarness.h"
#include "tests/app/DisplayWindows.h"
#include "tests/kernel/FileTestSupport.h"
#include "tree/core/ZKTree.h"
#include "tree/history/ZKTreeHistory.h"
#include "tree/nodes/ZKNode.h"
#include "views/base/CBRendScale.h"
#include "views/score/CSRendLayer.h"
#include "views/score/CSWindow.h"
#include "widgets/dialogs/JCResponder.h"

namespace fs = std::filesystem;

namespace {

const juce::ModifierKeys kCtrl(juce::ModifierKeys::commandModifier);
const juce::ModifierKeys kCtrlShift(juce::ModifierKeys::commandModifier |
                                    juce::ModifierKeys::shiftModifier);

// A Score over a two-second tone, written by a child process before the application starts;
// its path, empty when it was not written.
std::string WriteScoreOverATone(const TestFolder& folder) {
    const std::string sound = folder / "tone.wav";
    const std::string path = folder / "Keys.zks";
    return WriteToneWav(sound, 2.0) && WriteScoreInChild(path, sound) ? path : std::string();
}

// The Score opened by its command, once its sound is loaded and analysed; the window's body, or
// null.
CSWindow* OpenScore(AppHarness& harness, const std::string& path) {
    WKGandlerParam open(nullptr);
    open.WithOptionAsZKFilePath("DocPath", ZKFilePath(path.c_str()));
    EXPECT_EQ(WKGandler::sShared.DoCmd_DocumentOpen(open, true), 0);
    CDocument* document = harness.App().GetActiveDocument();
    auto* body = document != nullptr ? dynamic_cast<CSWindow*>(document->GetDocWindow()->GetBody())
                                     : nullptr;
    const bool ready = body != nullptr && harness.WaitFor("the Score's sound to load", [&] {
        return document->IsSetupComplete() && body->GetPlayer() != nullptr &&
               body->GetPlayer()->IsValidSoundFile() && !body->IsProcessRunning();
    });
    EXPECT_TRUE(ready);
    return ready ? body : nullptr;
}

// The Score's window in front with the display's keyboard, as a click on it leaves it.
::testing::AssertionResult HoldTheKeyboard(AppHarness& harness, CDocWindow& window) {
    window.toFront(true);
    return harness.WaitFor("the Score's window to hold the display's keyboard", [&] {
        if (!window.isActiveWindow()) window.toFront(true);
        return window.isActiveWindow();
    });
}

// A vector symbol of the test bundle added to the Score's first symbols layer through its tree
// handler, as the pencil adds one: an edit that changes the Score and that its Undo takes back.
ZKNode* AddSymbol(CDocument& document, const CSRendLayer& view) {
    ZKNode* layer = nullptr;
    for (ZKNode* node : document.Tree()->Nodes()) {
        if (layer == nullptr && node->Object() != nullptr &&
            node->Object()->IsKindOf(ZKObjectLayerSymbol::_ClassQCastFlag()))
            layer = node;
    }
    if (layer == nullptr) return nullptr;
    const ZGRect map = view.GetScale().GetCurrentMapBounds();
    char args[160];
    std::snprintf(args, sizeof(args), "-bounds:(%g;%g;%g;%g)", map.x0 + map.Width() * 0.3,
                  map.y0 + map.Height() * 0.3, map.x0 + map.Width() * 0.6,
                  map.y0 + map.Height() * 0.6);
    ZKObject* object = ZKNewWithArgsText<ZKObject>(ZKClassIDFromText("tstVect"), args);
    if (object == nullptr || document.TreeHandler().DoEasyAddNewObject(&object, layer->Object(),
                                                                       kZKLinkModeLastChild) != 0)
        return nullptr;
    return object->Node();
}

juce::Component* RubricWindow(int rubric) {
    CRubricBase* found = CRubrics::sShared.FindRubric(rubric);
    return found != nullptr ? found->getTopLevelComponent() : nullptr;
}

// Waits (from the message loop, where the dialog's own modal loop runs it) for the next modal
// dialog to show with the display's keyboard, as a person sees it before pressing a key, then
// types the key on the display and waits for the dialog to end. The modifier keys still held
// from the shortcut that opened it are released first, unheard by the program, as when the
// window that held the keyboard went away under them. A dialog that the key leaves open is
// closed (code 0, as its title bar's button closes it), so that the case goes on to say so.
class KeyOnDisplayToDialog : private juce::Timer {
public:
    KeyOnDisplayToDialog(const juce::KeyPress& key, const juce::ModifierKeys& held)
        : fKey(key),
          fHeldModifiers(held),
          fDeadline(juce::Time::getMillisecondCounter() + kWaitUntilDeadlineMs) {
        startTimer(10);
    }

    // The dialog's title, once it showed.
    const juce::String& Title() const { return fTitle; }
    // The dialog's window held the display's keyboard when the key was typed.
    bool Held() const { return fHeld; }
    // The key ended the dialog.
    bool Ended() const { return fEnded; }
    // Nothing more to wait for: the dialog ended, or the time ran out.
    bool Finished() const { return !isTimerRunning(); }

private:
    void timerCallback() override {
        const juce::uint32 now = juce::Time::getMillisecondCounter();
        juce::ModalComponentManager* modal = juce::ModalComponentManager::getInstance();
        if (fDialog == nullptr && !fTyped) {
            juce::Component* shown =
                modal->getNumModalComponents() > 0 ? modal->getModalComponent(0) : nullptr;
            if (shown != nullptr && shown->isShowing()) {
                fDialog = shown;
                fTitle = shown->getName();
            }
        }
        if (fDialog != nullptr && !fTyped) {
            juce::ComponentPeer* peer = fDialog->getPeer();
            if (peer != nullptr && peer->isFocused()) {
                fHeld = true;
                fTyped = ReleaseModifiersUnheard(fHeldModifiers, *fDialog) && TypeOnDisplay(fKey);
                if (!fTyped) return End();
                fDeadline = now + kKeyAnswerMs;
            }
        }
        if (fTyped && (fDialog == nullptr || !fDialog->isCurrentlyModal(false))) {
            fEnded = true;
            return End();
        }
        if (now > fDeadline) End();
    }

    void End() {
        if (fDialog != nullptr && fDialog->isCurrentlyModal(false)) fDialog->exitModalState(0);
        stopTimer();
    }

    // Far longer than a key takes to reach a dialog, even in a sanitizer build under load.
    static constexpr juce::uint32 kKeyAnswerMs = 5000;

    juce::KeyPress fKey;
    juce::ModifierKeys fHeldModifiers;
    juce::uint32 fDeadline;
    juce::Component::SafePointer<juce::Component> fDialog;
    juce::String fTitle;
    bool fHeld = false;
    bool fTyped = false;
    bool fEnded = false;
};

// The application started over a Score written before it, opened with its sound loaded.
class AppShortcutsSerial : public ::testing::Test {
protected:
    void SetUp() override {
        PrepareHarnessFolders();
        path = WriteScoreOverATone(folder);
        ASSERT_FALSE(path.empty());
        harness = std::make_unique<AppHarness>();
        ASSERT_EQ(harness->Start(), 0);
        ASSERT_TRUE(harness->WaitUntilStarted());
        body = OpenScore(*harness, path);
        ASSERT_NE(body, nullptr);
    }

    TestFolder folder;
    std::string path;
    std::unique_ptr<AppHarness> harness;
    CSWindow* body = nullptr;
};

// F2 typed into the Score's window shows the player rubric's window, which takes the display's
// keyboard; Ctrl+S typed then, into that window, saves the changed Score, and Ctrl+Shift+S asks
// where to save it as another.
TEST_F(AppShortcutsSerial, AfterF2TheDocumentShortcutsTypedInThePlayerWindowActOnTheScore) {
    CDocument* document = harness->App().GetActiveDocument();
    CDocWindow* window = document->GetDocWindow();
    CRubrics::sShared.SetVisible(CRubrics::kPlayer, false);
    ASSERT_NE(AddSymbol(*document, *body->GetRendLayer(0u)), nullptr);
    ASSERT_TRUE(document->IsModified());
    const auto savedSize = fs::file_size(path);
    ASSERT_TRUE(HoldTheKeyboard(*harness, *window));

    ASSERT_TRUE(TypeOnDisplay(juce::KeyPress(juce::KeyPress::F2Key)));
    juce::Component* player = RubricWindow(CRubrics::kPlayer);
    ASSERT_NE(player, nullptr);
    auto* playerWindow = dynamic_cast<juce::TopLevelWindow*>(player);
    ASSERT_NE(playerWindow, nullptr);
    ASSERT_TRUE(harness->WaitFor("F2 to show the player's window with the keyboard", [&] {
        return CRubrics::sShared.IsVisible(CRubrics::kPlayer) && playerWindow->isActiveWindow();
    }));

    ASSERT_TRUE(TypeOnDisplay(juce::KeyPress('s', kCtrl, 0)));
    EXPECT_TRUE(harness->WaitFor("Ctrl+S in the player's window to save the Score",
                                 [&] { return !document->IsModified(); }));
    EXPECT_GT(fs::file_size(path), savedSize) << "the symbol was saved";
    EXPECT_TRUE(playerWindow->isActiveWindow()) << "the keyboard stays where the user left it";
    EXPECT_TRUE(harness->Responder().Questions().empty());

    // Save As asks where, for this Score.
    harness->Responder().Cancel(QuestionKind::kSaveFile);
    ASSERT_TRUE(TypeOnDisplay(juce::KeyPress('s', kCtrlShift, 0)));
    EXPECT_TRUE(harness->WaitForAnswers("Ctrl+Shift+S in the player's window to ask where"));
    ASSERT_EQ(harness->Responder().Questions().size(), 1u);
    EXPECT_EQ(harness->Responder().Last().kind, QuestionKind::kSaveFile);
    EXPECT_EQ(harness->App().GetActiveDocument(), document);
    EXPECT_TRUE(harness->Quit(0x2000));
}

// With the inspector's name field holding the keyboard, the keys the field uses stay the field's:
// Ctrl+Z takes back what was typed in it and leaves the Score's edits; Ctrl+S, which the field
// has no use for, still saves the Score.
TEST_F(AppShortcutsSerial, InTheInspectorsNameFieldCtrlZUndoesTheTypingAndCtrlSSaves) {
    CDocument* document = harness->App().GetActiveDocument();
    CDocWindow* window = document->GetDocWindow();
    CSRendLayer* view = body->GetRendLayer(0u);
    ZKNode* symbol = AddSymbol(*document, *view);
    ASSERT_NE(symbol, nullptr);
    const std::string name(symbol->Object()->Name().c_str());
    ASSERT_TRUE(HoldTheKeyboard(*harness, *window));
    // A click on the symbol, on the display, selects it; the inspector shows its boxes.
    ASSERT_TRUE(ClickOnDisplay(*view, view->getLocalBounds().getCentre()));
    ASSERT_TRUE(harness->WaitFor("the click to select the symbol",
                                 [&] { return symbol->NState().IsSelected(view->GetNSClient()); }));
    if (!CRubrics::sShared.IsVisible(CRubrics::kInspector)) {
        ASSERT_TRUE(TypeOnDisplay(juce::KeyPress(juce::KeyPress::F3Key)));
    }
    auto* inspector =
        dynamic_cast<CRubricInspector*>(CRubrics::sShared.FindRubric(CRubrics::kInspector));
    ASSERT_NE(inspector, nullptr);
    juce::TextEditor* field = nullptr;
    ASSERT_TRUE(harness->WaitFor(
        "the inspector to show the symbol's name field",
        [&] {
            for (int i = 0; i < inspector->BoxList().GetBoxCount() && field == nullptr; ++i) {
                auto* box = dynamic_cast<CInspBox*>(inspector->BoxList().GetBox(i));
                if (box == nullptr || !box->isVisible() || box->GetDescription() == nullptr)
                    continue;
                if (ZKGUICtrlMirror* control = box->GetDescription()->GetControllerByID(1))
                    field = dynamic_cast<juce::TextEditor*>(
                        static_cast<juce::Component*>(control->GetNativeController()));
            }
            return field != nullptr && field->isShowing();
        }))
        << "boxes " << inspector->BoxList().GetBoxCount();
    ASSERT_EQ(field->getText().toStdString(), name);
    // A person's first click on the inspector's window, beside the field, gives that window the
    // display's keyboard; the next one, in the field, gives the field the keyboard. (Without a
    // window manager, a click in the field of a window without the keyboard hands it to the
    // window itself once the display answers.)
    auto* inspectorWindow = dynamic_cast<juce::TopLevelWindow*>(field->getTopLevelComponent());
    ASSERT_NE(inspectorWindow, nullptr);
    ASSERT_TRUE(ClickOnDisplay(*field, {-20, field->getHeight() / 2}));
    ASSERT_TRUE(harness->WaitFor("the inspector's window to hold the display's keyboard",
                                 [&] { return inspectorWindow->isActiveWindow(); }));
    ASSERT_TRUE(ClickOnDisplay(*field, field->getLocalBounds().getCentre()));
    ASSERT_TRUE(harness->WaitFor("the click to give the name field the keyboard",
                                 [&] { return field->hasKeyboardFocus(false); }));
    ASSERT_TRUE(TypeOnDisplay(juce::KeyPress(juce::KeyPress::endKey)));
    for (const char c : std::string("xy")) ASSERT_TRUE(TypeOnDisplay(juce::KeyPress(c, {}, c)));
    ASSERT_TRUE(harness->WaitFor("the keys to reach the field",
                                 [&] { return field->getText().toStdString() == name + "xy"; }))
        << "the field holds \"" << field->getText() << "\", the name \"" << name << "\"";
    // The field ends its undo step when the typing pauses for 200 ms: keys that reach it that
    // far apart (a loaded machine delivers them so) are two steps, and take two Ctrl+Z.
    ASSERT_TRUE(TypeOnDisplay(juce::KeyPress('z', kCtrl, 0)));
    ASSERT_TRUE(harness->WaitFor("Ctrl+Z to take back the field's typing", [&] {
        const std::string text = field->getText().toStdString();
        return text == name || text == name + "x";
    })) << "the field holds \"" << field->getText() << "\"";
    if (field->getText().toStdString() != name) {
        ASSERT_TRUE(TypeOnDisplay(juce::KeyPress('z', kCtrl, 0)));
        EXPECT_TRUE(harness->WaitFor("a second Ctrl+Z to take back the first key",
                                     [&] { return field->getText().toStdString() == name; }));
    }
    // The Score's Undo would have left something to redo: the field's own takes nothing back
    // from the Score.
    int redoCommand = 0;
    ZKString redoName;
    EXPECT_FALSE(document->History().GetRedoState(&redoCommand, &redoName))
        << "the Score's Undo ran: " << redoName.c_str();
    EXPECT_EQ(document->Tree()->GetNode(symbol->ID()), symbol) << "the symbol stays";
    EXPECT_TRUE(field->hasKeyboardFocus(false));

    ASSERT_TRUE(document->IsModified());
    ASSERT_TRUE(TypeOnDisplay(juce::KeyPress('s', kCtrl, 0)));
    EXPECT_TRUE(harness->WaitFor("Ctrl+S in the field to save the Score",
                                 [&] { return !document->IsModified(); }));
    EXPECT_TRUE(harness->Responder().Questions().empty());
    EXPECT_TRUE(harness->Quit(0x2000));
}

// Zoom In's shortcut typed as people type it on the main keyboard, Ctrl+= and Ctrl+Shift+= (the
// "+" key), and on the keypad, Ctrl with its "+": each zooms the Score's view in. Zoom Out's on
// the main keyboard, Ctrl+-, and on the keypad, Ctrl with its "-", which JUCE reports with a code
// of its own: each zooms it out again. The View menu shows the one shortcut people know for each,
// "ctrl + +" and "ctrl + -" as JUCE writes them.
TEST_F(AppShortcutsSerial, TheZoomShortcutsOfTheMainKeyboardAndOfTheKeypadZoomTheScore) {
    CDocWindow* window = harness->App().GetActiveDocument()->GetDocWindow();
    CSRendLayer* view = body->GetRendLayer(0u);
    ASSERT_NE(view, nullptr);
    body->SetCurrentRendererTarget(view, false);
    ASSERT_TRUE(HoldTheKeyboard(*harness, *window));
    struct Typed {
        const char* what;
        juce::KeyPress key;
        bool in;
    };
    const Typed typed[] = {
        {"Ctrl+=", juce::KeyPress('=', kCtrl, 0), true},
        {"Ctrl+Shift+=", juce::KeyPress('=', kCtrlShift, 0), true},
        {"Ctrl with the keypad's +", juce::KeyPress(juce::KeyPress::numberPadAdd, kCtrl, 0), true},
        {"Ctrl+-", juce::KeyPress('-', kCtrl, 0), false},
        {"Ctrl with the keypad's -", juce::KeyPress(juce::KeyPress::numberPadSubtract, kCtrl, 0),
         false},
    };
    for (const Typed& t : typed) {
        SCOPED_TRACE(t.what);
        const double width = view->GetScale().GetCurrentMapBounds().Width();
        ASSERT_TRUE(TypeOnDisplay(t.key));
        EXPECT_TRUE(harness->WaitFor(t.in ? "the view to zoom in" : "the view to zoom out", [&] {
            const double now = view->GetScale().GetCurrentMapBounds().Width();
            return t.in ? now < width * 0.9 : now > width * 1.1;
        }));
    }

    CCommonMenuBar* bar = window->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    const juce::PopupMenu menu = bar->getMenuForIndex(0, "View");
    juce::String shownIn;
    juce::String shownOut;
    for (juce::PopupMenu::MenuItemIterator item(menu); item.next();) {
        if (item.getItem().itemID == kWKCmdID_ViewZoomIn)
            shownIn = item.getItem().shortcutKeyDescription;
        if (item.getItem().itemID == kWKCmdID_ViewZoomOut)
            shownOut = item.getItem().shortcutKeyDescription;
    }
    EXPECT_EQ(shownIn, juce::KeyPress('+', kCtrl, 0).getTextDescription());
    EXPECT_EQ(shownIn, "ctrl + +");
    EXPECT_EQ(shownOut, "ctrl + -");
    EXPECT_TRUE(harness->Quit(0x2000));
}

// A click in a floating rubric window (the player, the libraries), then an export's shortcut
// typed there: the export hides the rubric windows while its settings dialog runs, so that the
// release of the shortcut's Ctrl (and Shift) may reach no window of the program. The dialog comes
// with the display's keyboard, and Escape typed on that keyboard closes it, ten times in a row
// for each window and each export, with nothing exported.
TEST_F(AppShortcutsSerial, EscapeClosesTheExportDialogsAskedFromAFloatingWindow) {
    CDocWindow* window = harness->App().GetActiveDocument()->GetDocWindow();
    struct Asked {
        const char* what;
        int rubric;
        juce::KeyPress shortcut;
        const char* title;
    };
    const Asked asked[] = {
        {"Ctrl+Shift+E in the player", CRubrics::kPlayer, juce::KeyPress('e', kCtrlShift, 0),
         "Export As Images"},
        {"Ctrl+E in the player", CRubrics::kPlayer, juce::KeyPress('e', kCtrl, 0),
         "Export As Movie"},
        {"Ctrl+Shift+E in the libraries", CRubrics::kLibraries, juce::KeyPress('e', kCtrlShift, 0),
         "Export As Images"},
        {"Ctrl+E in the libraries", CRubrics::kLibraries, juce::KeyPress('e', kCtrl, 0),
         "Export As Movie"},
    };
    constexpr int kRounds = 10;
    // The program's idle passes go on while a dialog runs, as in the program.
    harness->RunTimer();
    auto real = std::make_unique<RealDialogs>(*harness);
    for (const Asked& a : asked) {
        SCOPED_TRACE(a.what);
        CRubrics::sShared.SetVisible(a.rubric, true);
        CRubricBase* rubric = CRubrics::sShared.FindRubric(a.rubric);
        ASSERT_NE(rubric, nullptr);
        auto* floating = dynamic_cast<juce::TopLevelWindow*>(rubric->getTopLevelComponent());
        ASSERT_NE(floating, nullptr);
        for (int round = 1; round <= kRounds; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            ASSERT_TRUE(harness->WaitFor("the rubric's window to show again", [&] {
                return CRubrics::sShared.GetHoldCount() == 0 && rubric->isShowing();
            }));
            ASSERT_TRUE(HoldTheKeyboard(*harness, *window));
            // A click on the rubric's panel, clear of its controls, as a person's click that
            // only brings the window forward.
            ASSERT_TRUE(ClickOnDisplay(*rubric, {rubric->getWidth() - 4, rubric->getHeight() - 4}));
            ASSERT_TRUE(harness->WaitFor("the click to give the rubric's window the keyboard",
                                         [&] { return floating->isActiveWindow(); }));
            // The shortcut's modifiers held, its key typed: they are let go once the dialog shows.
            const juce::ModifierKeys held = a.shortcut.getModifiers();
            const KeyOnDisplayToDialog escape(juce::KeyPress(juce::KeyPress::escapeKey), held);
            ASSERT_TRUE(HoldModifiersOnDisplay(held, true));
            ASSERT_TRUE(TypeOnDisplay(juce::KeyPress(a.shortcut.getKeyCode())));
            ASSERT_TRUE(harness->WaitFor("the dialog to come and Escape to be typed into it",
                                         [&] { return escape.Finished(); }));
            EXPECT_EQ(escape.Title(), a.title);
            ASSERT_TRUE(escape.Held()) << "the dialog never held the display's keyboard";
            ASSERT_TRUE(escape.Ended()) << "Escape typed into the dialog left it open";
            ASSERT_TRUE(harness->WaitFor("the dialog's window to go", [] {
                return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0;
            }));
        }
    }
    real.reset();
    EXPECT_EQ(ZKScoxpMgr::sShared.ProcessCount(), 0u);
    EXPECT_TRUE(harness->Responder().Questions().empty());
    EXPECT_TRUE(harness->Quit(0x2000));
}

}  // namespace
