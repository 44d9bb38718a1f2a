/*
 * Plays the user in tests: it answers the program's questions from a script written beforehand,
 * and clicks and types in components. A ScriptedResponder installs itself while it lives; its
 * asking methods describe each question and pass it to Take, which records it and compares its
 * kind with the next answer in the queue. A question out of order fails the test and gets a result
 * like a cancel, so the code under test can go on. For real modal dialogs, two timers that own
 * themselves wait for the dialog, give it keys and then delete themselves.
 */
#include "ScriptedResponder.h"

#include <gtest/gtest.h>

#include <memory>

#include "widgets/controls/JCPushButton.h"

namespace {

// Gives a text such as alert "Title": message, and leaves out the colon when there is no message.
std::string Describe(const AskedQuestion& q) {
    std::string text = std::string(QuestionKindName(q.kind)) + " \"" + q.title.toStdString() + "\"";
    if (q.message.isNotEmpty()) text += ": " + q.message.toStdString();
    return text;
}

// Walks the menu depth first, so the title of a submenu comes just before its own items in the
// flat list.
void CollectItems(const juce::PopupMenu& menu, juce::StringArray* items) {
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();) {
        const juce::PopupMenu::Item& item = it.getItem();
        if (item.isSeparator) continue;
        items->add(item.text);
        if (item.subMenu != nullptr) CollectItems(*item.subMenu, items);
    }
}

AskedQuestion FromFileQuestion(QuestionKind kind, const JCFileQuestion& question) {
    AskedQuestion asked;
    asked.kind = kind;
    asked.title = question.title;
    asked.start = question.start;
    asked.extensions = question.extensions;
    asked.multiple = question.multiple;
    return asked;
}

}  // namespace

// The switch has no default, so that a compiler can warn about a kind added without a name. The
// last return serves only a value outside the enumeration.
const char* QuestionKindName(QuestionKind kind) {
    switch (kind) {
        case QuestionKind::kDialog:
            return "dialog";
        case QuestionKind::kAlert:
            return "alert";
        case QuestionKind::kSaveFile:
            return "save-file chooser";
        case QuestionKind::kOpenFiles:
            return "open chooser";
        case QuestionKind::kSaveFolder:
            return "save-folder chooser";
        case QuestionKind::kChooseFolder:
            return "folder chooser";
        case QuestionKind::kPopupMenu:
            return "pop-up menu";
        case QuestionKind::kBeep:
            return "beep";
    }
    return "?";
}

ScriptedResponder::ScriptedResponder() {
    JCSetResponder(this);
}

// Sets the responder to null and not to an earlier one, so the lives of two responders should not
// overlap. An answer left over means that the program asked less than the script foresaw, and each
// one is a failure of its own.
ScriptedResponder::~ScriptedResponder() {
    JCSetResponder(nullptr);
    for (const Answer& answer : fAnswers) {
        ADD_FAILURE() << "the script's answer to a " << QuestionKindName(answer.kind)
                      << " was never asked for";
    }
}

// The values of an Answer are, in order, the kind, the code, whether something was chosen, whether
// the proposal is taken, the files and the drive. The script methods append and return the
// responder, so the order of a chain is the order in which the questions must come.
ScriptedResponder& ScriptedResponder::AnswerAlert(int answer) {
    fAnswers.push_back({QuestionKind::kAlert, answer, true, false, {}, {}});
    return *this;
}

ScriptedResponder& ScriptedResponder::AnswerSaveFile(const juce::File& file) {
    fAnswers.push_back({QuestionKind::kSaveFile, 0, true, false, {file}, {}});
    return *this;
}

ScriptedResponder& ScriptedResponder::AnswerOpenFiles(const juce::Array<juce::File>& files) {
    fAnswers.push_back({QuestionKind::kOpenFiles, 0, true, false, files, {}});
    return *this;
}

ScriptedResponder& ScriptedResponder::AnswerSaveFolder(const juce::File& folder) {
    fAnswers.push_back({QuestionKind::kSaveFolder, 0, true, false, {folder}, {}});
    return *this;
}

ScriptedResponder& ScriptedResponder::AnswerChooseFolder(const juce::File& folder) {
    fAnswers.push_back({QuestionKind::kChooseFolder, 0, true, false, {folder}, {}});
    return *this;
}

// Chooses whatever start the question brings when it is asked, so the script need not know the
// path. Only AnswerFiles reads this mark, so it has a meaning for the file and folder kinds alone.
ScriptedResponder& ScriptedResponder::AcceptProposal(QuestionKind kind) {
    fAnswers.push_back({kind, 0, true, true, {}, {}});
    return *this;
}

// A file question is cancelled by the false for chosen. The other kinds return the code, and an
// alert needs its own value there, while a dialog or a menu gives 0.
ScriptedResponder& ScriptedResponder::Cancel(QuestionKind kind) {
    fAnswers.push_back(
        {kind, kind == QuestionKind::kAlert ? kJCAlertNoButton : 0, false, false, {}, {}});
    return *this;
}

// What the drive returns becomes the result of the dialog, so it must be the code the caller
// expects for the button it stands for.
ScriptedResponder& ScriptedResponder::AnswerDialog(Drive drive) {
    fAnswers.push_back({QuestionKind::kDialog, 0, true, false, {}, std::move(drive)});
    return *this;
}

ScriptedResponder& ScriptedResponder::AnswerMenu(int itemId) {
    fAnswers.push_back({QuestionKind::kPopupMenu, itemId, true, false, {}, {}});
    return *this;
}

// Nothing is returned for a beep. Its entry only fixes where in the sequence it must sound.
ScriptedResponder& ScriptedResponder::ExpectBeep() {
    fAnswers.push_back({QuestionKind::kBeep, 0, true, false, {}, {}});
    return *this;
}

const AskedQuestion& ScriptedResponder::Last() const {
    // Static, so that the reference returned after the failure stays valid.
    static const AskedQuestion kNone;
    if (fQuestions.empty()) {
        ADD_FAILURE() << "no question was asked";
        return kNone;
    }
    return fQuestions.back();
}

// Records the question and gives the answer to it, or null after a failure. The pointer refers to
// fTaken and holds only until the next question is taken.
const ScriptedResponder::Answer* ScriptedResponder::Take(const AskedQuestion& question) {
    // Recorded before the check, so that Last also shows a question nobody expected.
    fQuestions.push_back(question);
    // Only the kinds are compared; titles and texts are for the test to check. On a mismatch the
    // answer stays at the front, where a later question of its kind can still take it.
    if (fAnswers.empty() || fAnswers.front().kind != question.kind) {
        ADD_FAILURE() << "unexpected question: " << Describe(question)
                      << (fAnswers.empty() ? std::string(" (the script is done)")
                                           : std::string(" (the script expects a ") +
                                                 QuestionKindName(fAnswers.front().kind) + ")");
        return nullptr;
    }
    // Moved out before the pop, which destroys the queue's entry.
    fTaken = std::move(fAnswers.front());
    fAnswers.pop_front();
    return &fTaken;
}

// Opens no window: the drive works directly on the content the program prepared, and its return
// value stands for the dialog's result.
int ScriptedResponder::RunDialog(juce::DialogWindow::LaunchOptions& options) {
    AskedQuestion asked;
    asked.kind = QuestionKind::kDialog;
    asked.title = options.dialogTitle;
    const Answer* answer = Take(asked);
    if (answer == nullptr) return 0;
    // Only borrowed, as the options keep their hold on the content.
    juce::Component* content = options.content.get();
    if (content == nullptr) {
        ADD_FAILURE() << "a dialog without content";
        return 0;
    }
    // The drive may answer further questions, which replace the answer taken: it runs from a
    // copy of its own.
    const Drive drive = answer->drive;
    // An answer made by Cancel has no drive, so its code, 0, is the result.
    return drive ? drive(*content) : answer->code;
}

int ScriptedResponder::Alert(const JCAlertQuestion& question) {
    AskedQuestion asked;
    asked.kind = QuestionKind::kAlert;
    asked.title = question.title;
    asked.message = question.message;
    asked.buttons = question.buttons;
    asked.critical = question.critical;
    const Answer* answer = Take(asked);
    return answer != nullptr ? answer->code : kJCAlertNoButton;
}

// Serves the four file and folder questions. It returns false for a cancel, for an unexpected
// question and for a proposal that is missing, and in these cases leaves chosen as it was.
bool ScriptedResponder::AnswerFiles(QuestionKind kind, const JCFileQuestion& question,
                                    juce::Array<juce::File>* chosen) {
    const Answer* answer = Take(FromFileQuestion(kind, question));
    if (answer == nullptr || !answer->chosen) return false;
    if (answer->proposal) {
        // A default File means that the question had no start, so there is nothing to accept.
        if (question.start == juce::File()) {
            ADD_FAILURE() << "the " << QuestionKindName(kind) << " proposed nothing to accept";
            return false;
        }
        *chosen = {question.start};
    } else {
        *chosen = answer->files;
    }
    return true;
}

// Writes to chosen only on success, so after a cancel the caller still has its old value.
bool ScriptedResponder::SaveFile(const JCFileQuestion& question, juce::File* chosen) {
    juce::Array<juce::File> files;
    if (!AnswerFiles(QuestionKind::kSaveFile, question, &files)) return false;
    *chosen = files.getFirst();
    return true;
}

bool ScriptedResponder::OpenFiles(const JCFileQuestion& question, juce::Array<juce::File>* chosen) {
    return AnswerFiles(QuestionKind::kOpenFiles, question, chosen);
}

bool ScriptedResponder::SaveFolder(const JCFileQuestion& question, juce::File* chosen) {
    juce::Array<juce::File> files;
    if (!AnswerFiles(QuestionKind::kSaveFolder, question, &files)) return false;
    *chosen = files.getFirst();
    return true;
}

bool ScriptedResponder::ChooseFolder(const JCFileQuestion& question, juce::File* chosen) {
    juce::Array<juce::File> files;
    if (!AnswerFiles(QuestionKind::kChooseFolder, question, &files)) return false;
    *chosen = files.getFirst();
    return true;
}

// Shows nothing: the items are collected for the test to read, and the scripted ID is returned at
// once. The 0 is what JUCE gives for a menu dismissed without a choice.
int ScriptedResponder::ShowPopupMenu(juce::PopupMenu& menu, const juce::PopupMenu::Options&) {
    AskedQuestion asked;
    asked.kind = QuestionKind::kPopupMenu;
    CollectItems(menu, &asked.items);
    const Answer* answer = Take(asked);
    return answer != nullptr ? answer->code : 0;
}

void ScriptedResponder::Beep() {
    AskedQuestion asked;
    asked.kind = QuestionKind::kBeep;
    Take(asked);
}

bool ChooseItemNamed(juce::ComboBox& box, const juce::String& text) {
    for (int i = 0; i < box.getNumItems(); ++i) {
        if (box.getItemText(i) != text) continue;
        // The synchronous notification runs the box's listeners before this returns, so a caller
        // can check their effect straight away.
        box.setSelectedItemIndex(i, juce::sendNotificationSync);
        return true;
    }
    return false;
}

// Clicks the first button with this text found below the content, depth first, and gives false
// when there is none. The content itself is not looked at.
bool ClickButtonNamed(juce::Component& content, const juce::String& text) {
    juce::Component* found = nullptr;
    // A std::function, because the lambda has to call itself for the children.
    std::function<void(juce::Component&)> search = [&](juce::Component& c) {
        for (juce::Component* child : c.getChildren()) {
            // Ends the outer loops too, once a deeper call has found the button.
            if (found != nullptr) return;
            auto* button = dynamic_cast<juce::Button*>(child);
            auto* zutton = dynamic_cast<JCPushButton*>(child);
            if ((button != nullptr && button->getButtonText() == text) ||
                (zutton != nullptr && zutton->getZuttonText() == text)) {
                found = child;
                return;
            }
            search(*child);
        }
    };
    search(content);
    if (found == nullptr) return false;
    if (auto* button = dynamic_cast<juce::Button*>(found)) {
        // JUCE only posts this click as a message. The dispatch loop at the end delivers it before
        // the function returns.
        button->triggerClick();
    } else {
        // A press and a release of the left button at the centre, as JUCE delivers them.
        const juce::Point<float> at = found->getLocalBounds().getCentre().toFloat();
        const juce::Time now = juce::Time::getCurrentTime();
        const auto event = [&](juce::ModifierKeys mods) {
            return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, mods,
                                    juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                    found, found, now, at, now, 1, false);
        };
        const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
        // The press may delete the component, and then there must be no release.
        juce::Component::SafePointer<juce::Component> safe(found);
        found->mouseDown(event(left));
        if (safe != nullptr) found->mouseUp(event(left));
    }
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    return true;
}

namespace {

// Looks for a modal component every few milliseconds until the time runs out.
class ModalKeyPoster : private juce::Timer {
public:
    ModalKeyPoster(const juce::KeyPress& key, int withinMilliseconds,
                   std::function<void(juce::Component&)> before)
        : fKey(key),
          fDeadline(juce::Time::getMillisecondCounter() +
                    static_cast<juce::uint32>(withinMilliseconds)),
          fBefore(std::move(before)) {
        // Nothing holds a pointer to this object: it must come from new, and the timer's callback
        // deletes it after the key or at the deadline.
        startTimer(20);
    }

private:
    void timerCallback() override {
        juce::ModalComponentManager* modal = juce::ModalComponentManager::getInstance();
        // Index 0 is the modal component in front, so with nested dialogs the innermost gets the
        // key.
        juce::Component* target =
            modal->getNumModalComponents() > 0 ? modal->getModalComponent(0) : nullptr;
        if (target != nullptr && target->isShowing()) {
            // Stopped before any foreign code runs: if that code ran a message loop, the timer
            // could otherwise fire again and give the key twice.
            stopTimer();
            if (fBefore) fBefore(*target);
            juce::ComponentPeer* peer = target->getPeer();
            // The peer offers the key to the focused component first. If nobody takes it there,
            // the modal component gets it directly.
            if (peer == nullptr || !peer->handleKeyPress(fKey)) target->keyPressed(fKey);
            delete this;
            return;
        }
        if (juce::Time::getMillisecondCounter() > fDeadline) {
            stopTimer();
            ADD_FAILURE() << "no modal component appeared for the posted key";
            delete this;
        }
    }

    juce::KeyPress fKey;
    juce::uint32 fDeadline;
    std::function<void(juce::Component&)> fBefore;
};

}  // namespace

namespace {

// The steps of PostKeysToModalComponent, one a tick: the dialog found and the component clicked,
// the keyboard held, the keys given, the dialog ended. The dialog's deletion ends the typer at
// once: a case whose dialog ended with its last key goes on, and may end the program, before
// another tick.
class ModalKeysTyper : private juce::Timer, private juce::ComponentListener {
public:
    ModalKeysTyper(std::function<juce::Component*(juce::Component&)> pick,
                   std::vector<juce::KeyPress> keys,
                   std::function<void(juce::Component&, juce::Component&)> beforeLast,
                   int withinMilliseconds, std::function<void(const juce::KeyPress&)> give)
        : fPick(std::move(pick)),
          fKeys(std::move(keys)),
          fBeforeLast(std::move(beforeLast)),
          fGive(std::move(give)),
          fWithin(static_cast<juce::uint32>(withinMilliseconds)),
          fDeadline(juce::Time::getMillisecondCounter() + fWithin) {
        startTimer(10);
    }

    // The safe pointer is null once the dialog is gone, so the listener is removed only from a
    // living one.
    ~ModalKeysTyper() override {
        if (fDialog != nullptr) fDialog->removeComponentListener(this);
    }

private:
    // The steps run in this order and never go back. Each tick handles one step, and a step not
    // yet fulfilled is tried again on the next tick.
    enum class Step { kFindDialog, kHoldKeyboard, kType, kAwaitEnd };

    void componentBeingDeleted(juce::Component&) override {
        // After the last key the end of the dialog is the success awaited. In an earlier step it
        // means that keys were left over.
        if (fStep == Step::kAwaitEnd) return Done();
        Fail("the dialog ended before its last key");
    }

    void timerCallback() override {
        const juce::uint32 now = juce::Time::getMillisecondCounter();
        switch (fStep) {
            case Step::kFindDialog:
                // Fail and Done delete this object, so each call of them here is followed by a
                // return or is the last statement.
                if (!FindDialog()) return Fail("nothing to pick in the dialog");
                break;
            case Step::kHoldKeyboard:
                if (fPicked == nullptr || fDialog == nullptr) return Fail("the dialog went");
                // The true also accepts focus in a child of the picked component, such as the
                // editor inside a larger control.
                if (!fPicked->hasKeyboardFocus(true)) {
                    // The window's activation, reported late by a busy display, can take the
                    // keyboard back from the component clicked before it: a person clicks again.
                    if (now >= fNextClick) {
                        Click(*fPicked);
                        fNextClick = now + kClickAgainInterval;
                    }
                    break;
                }
                if (juce::ComponentPeer* peer = fDialog->getPeer();
                    peer != nullptr && !peer->isFocused()) {
                    // Looked at again on the next tick, since the display may grant the focus
                    // later.
                    peer->grabFocus();
                    break;
                }
                // A report of the window's activation that the display sends late would take the
                // keyboard back to the window: heard now, it leaves it with the component.
                if (juce::ComponentPeer* peer = fDialog->getPeer()) {
                    peer->handleFocusLoss();
                    peer->handleFocusGain();
                }
                if (!fPicked->hasKeyboardFocus(true)) return Fail("the window took the keyboard");
                fStep = Step::kType;
                // The first key is due at the next tick. Those after it keep at least 40 ms
                // between them, so three keys take 80 ms or more.
                fNextKey = now;
                break;
            case Step::kType:
                if (now < fNextKey) break;
                if (fDialog == nullptr) return Fail("the dialog ended before its last key");
                // Runs just before the final key, while the dialog is still open. With a single
                // key that is before anything is typed.
                if (fKeys.size() == 1 && fBeforeLast && fPicked != nullptr)
                    fBeforeLast(*fDialog, *fPicked);
                // Asked again, because beforeLast may have closed and deleted the dialog.
                if (fDialog == nullptr) return Fail("the dialog ended before its last key");
                if (fGive) {
                    fGive(fKeys.front());
                } else {
                    GiveKey(fKeys.front());
                }
                fKeys.erase(fKeys.begin());
                fNextKey = now + kKeyInterval;
                if (fKeys.empty()) {
                    fStep = Step::kAwaitEnd;
                    // The wait for the end gets a full period of its own. Finding the dialog,
                    // gaining the keyboard and typing all share the first one.
                    fDeadline = now + fWithin;
                }
                break;
            case Step::kAwaitEnd:
                // The false counts a dialog as modal even when another has opened above it, so
                // only its own end completes the step.
                if (fDialog == nullptr || !fDialog->isCurrentlyModal(false)) return Done();
                break;
        }
        if (juce::Time::getMillisecondCounter() > fDeadline) {
            if (fStep == Step::kAwaitEnd) return Fail("the dialog still open after its keys");
            juce::ComponentPeer* peer = fDialog != nullptr ? fDialog->getPeer() : nullptr;
            // Says first who had the keyboard, so that a run on a busy display can be told from a
            // wrong pick. Fail then adds the general message.
            ADD_FAILURE() << (fPicked != nullptr && fPicked->hasKeyboardFocus(true)
                                  ? "the component held the keyboard"
                                  : "the component did not take the keyboard")
                          << ", its window "
                          << (peer != nullptr && peer->isFocused() ? "did" : "did not")
                          << " on the display";
            Fail("no dialog holding the keyboard in time");
        }
    }

    // The dialog once it shows, and the component picked in it clicked; false when the dialog
    // has nothing to pick.
    bool FindDialog() {
        juce::ModalComponentManager* modal = juce::ModalComponentManager::getInstance();
        juce::Component* dialog =
            modal->getNumModalComponents() > 0 ? modal->getModalComponent(0) : nullptr;
        // True here means to look again: the step stays the same and the deadline limits the wait.
        if (dialog == nullptr || !dialog->isShowing()) return true;
        // Set before the pick, so that Fail can close the dialog when the pick finds nothing.
        fDialog = dialog;
        dialog->addComponentListener(this);
        fPicked = fPick(*dialog);
        if (fPicked == nullptr) return false;
        Click(*fPicked);
        fNextClick = juce::Time::getMillisecondCounter() + kClickAgainInterval;
        fStep = Step::kHoldKeyboard;
        return true;
    }

    // A press and a release of the left button at the component's centre, through the peer.
    void Click(juce::Component& component) {
        // Goes through the peer, so that JUCE finds the target and moves the keyboard focus as for
        // a real click. Calling mouseDown on the component would skip that.
        juce::ComponentPeer* peer = component.getPeer();
        if (peer == nullptr) return;
        const juce::Point<float> at = peer->globalToLocal(
            component.localPointToGlobal(component.getLocalBounds().getCentre()).toFloat());
        const juce::int64 time = juce::Time::currentTimeMillis();
        for (const bool down : {true, false}) {
            const juce::ModifierKeys mods =
                down ? juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier)
                     : juce::ModifierKeys();
            // JUCE also reads the buttons from this global state, so it must agree with the event.
            // The release leaves it empty.
            juce::ModifierKeys::currentModifiers = mods;
            peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                   juce::MouseInputSource::defaultPressure, 0.0f, time);
        }
    }

    // The key as the display hands it over: down, pressed, up.
    void GiveKey(const juce::KeyPress& key) {
        juce::ComponentPeer* peer = fDialog != nullptr ? fDialog->getPeer() : nullptr;
        if (peer == nullptr) return;
        juce::ModifierKeys::currentModifiers = key.getModifiers();
        // A local safe pointer, because each handler below may end the dialog. The release is sent
        // only if the dialog still lives and still has the same peer.
        juce::Component::SafePointer<juce::Component> dialog(fDialog.getComponent());
        peer->handleKeyUpOrDown(true);
        if (dialog != nullptr) peer->handleKeyPress(key);
        if (dialog != nullptr && dialog->getPeer() == peer) peer->handleKeyUpOrDown(false);
        juce::ModifierKeys::currentModifiers = {};
    }

    void Fail(const char* what) {
        ADD_FAILURE() << what;
        // Ends the dialog too: code waiting for its result would otherwise go on waiting after the
        // failure.
        if (fDialog != nullptr && fDialog->isCurrentlyModal(false)) fDialog->exitModalState(0);
        Done();
    }

    void Done() {
        stopTimer();
        delete this;
    }

    static constexpr juce::uint32 kKeyInterval = 40;
    // Much longer than the tick of 10 ms, so a click has time to take effect before it is
    // repeated.
    static constexpr juce::uint32 kClickAgainInterval = 500;

    std::function<juce::Component*(juce::Component&)> fPick;
    std::vector<juce::KeyPress> fKeys;
    std::function<void(juce::Component&, juce::Component&)> fBeforeLast;
    std::function<void(const juce::KeyPress&)> fGive;
    // Must stay declared before fDeadline, whose initialiser reads it: members are initialised in
    // the order of their declaration.
    juce::uint32 fWithin;
    juce::uint32 fDeadline;
    juce::uint32 fNextClick = 0;
    juce::uint32 fNextKey = 0;
    Step fStep = Step::kFindDialog;
    // Turns null when the dialog is deleted, which the steps check before they use it.
    juce::Component::SafePointer<juce::Component> fDialog;
    juce::Component::SafePointer<juce::Component> fPicked;
};

}  // namespace

// Returns at once, so it is called before the code that opens the dialog and blocks: the dialog's
// own message loop then creates the typer. The time allowed starts at that moment and not at this
// call.
void PostKeysToModalComponent(
    std::function<juce::Component*(juce::Component& dialog)> pick, std::vector<juce::KeyPress> keys,
    std::function<void(juce::Component& dialog, juce::Component& picked)> beforeLast,
    int withinMilliseconds, std::function<void(const juce::KeyPress& key)> give) {
    // The typer reads the front of its list before anything else, so there must be at least one
    // key.
    if (keys.empty()) {
        ADD_FAILURE() << "no key to give";
        return;
    }
    juce::MessageManager::callAsync([pick = std::move(pick), keys = std::move(keys),
                                     beforeLast = std::move(beforeLast), withinMilliseconds,
                                     give = std::move(give)] {
        new ModalKeysTyper(pick, keys, beforeLast, withinMilliseconds, give);
    });
}

// Makes one key of each byte, so the text should be ASCII: "440" gives three keys, each with the
// character as both its code and its text.
std::vector<juce::KeyPress> KeysTyping(const std::string& text) {
    std::vector<juce::KeyPress> keys;
    for (const char c : text)
        keys.emplace_back(c, juce::ModifierKeys(), static_cast<juce::juce_wchar>(c));
    return keys;
}

// Like the function above, to be called before the dialog opens. It clicks nothing and gives a
// single key to whichever modal component is in front.
void PostKeyToModal(const juce::KeyPress& key, int withinMilliseconds,
                    std::function<void(juce::Component&)> before) {
    juce::MessageManager::callAsync(
        [key, withinMilliseconds, before] { new ModalKeyPoster(key, withinMilliseconds, before); });
}
