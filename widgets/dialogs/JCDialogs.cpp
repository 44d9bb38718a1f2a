/*
 * Puts the program's questions to its user through the installed responder and turns the raw
 * answers into results that callers can use. The open and folder choosers start in the folder
 * remembered under their title and store the folder of an accepted choice, while the save choosers
 * start from the caller's own path and ask before something existing is replaced. The kernel-path
 * forms run the same steps, convert what was chosen and warn about names that do not convert. The
 * remembered folders are plain statics without a lock, so calls must not overlap between threads.
 * The last functions start external programs and wait for them.
 */
#include "widgets/dialogs/JCDialogs.h"

#include <string>
#include <vector>

#include "kernel/containers/ZKArgs.h"
#include "kernel/linux/ZKProcessLinux.h"
#include "kernel/system/ZKLog.h"
#include "sound/readers/WKSoundFileReader.h"
#include "widgets/conversions/JCConversions.h"
#include "widgets/dialogs/JCResponder.h"

namespace {

constexpr const char* kOk = "Ok";
constexpr const char* kYes = "Yes";
constexpr const char* kNo = "No";
constexpr const char* kReplace = "Replace";
constexpr const char* kCancel = "Cancel";
constexpr const char* kOpenProgram = "xdg-open";
// Shown when no application object names the program.
constexpr const char* kProgramName = "Zonoscribe";

// The folders last chosen, by dialog title (case-sensitive), for this run only.
juce::StringArray sRememberedTitles;
// Runs parallel to the titles: the folder at an index belongs to the title at the same index, so
// both arrays must grow and be cleared together.
juce::Array<juce::File> sRememberedFolders;

juce::String ApplicationName() {
    if (juce::JUCEApplicationBase* app = juce::JUCEApplicationBase::getInstance()) {
        const juce::String name = app->getApplicationName();
        // An application object with an empty name falls through to the constant, so an alert's
        // title is not blank.
        if (name.isNotEmpty()) return name;
    }
    return kProgramName;
}

juce::String WithStatus(const juce::String& message, int status) {
    // A status of 0 means that there is no error to name, so a plain warning passes through
    // unchanged.
    if (status == 0) return message;
    const juce::String name(ZKGetStatusRawName(status));
    return message + "\n\n(Error " + juce::String(status) + (name.isEmpty() ? "" : " " + name) +
           ")";
}

// A known title has its folder replaced in place and a new one is appended to both arrays. A title
// thus has one entry at most, and the lookup by index stays right.
void RememberFolder(const juce::String& title, const juce::File& folder) {
    const int index = sRememberedTitles.indexOf(title);
    if (index >= 0) {
        sRememberedFolders.set(index, folder);
    } else {
        sRememberedTitles.add(title);
        sRememberedFolders.add(folder);
    }
}

// Keeps the window that was in front and brings it back once the chooser has gone.
class FrontWindowKeeper {
public:
    // Notes the window on construction, so it has to be created before the responder is asked;
    // afterwards the chooser itself could be the active window.
    FrontWindowKeeper() : fWindow(juce::TopLevelWindow::getActiveTopLevelWindow()) {}
    ~FrontWindowKeeper() {
        // The window may have been deleted while the chooser was open; the safe pointer is null
        // then and nothing is raised. Otherwise the window also takes the keyboard focus.
        if (fWindow != nullptr) fWindow->toFront(true);
    }
    FrontWindowKeeper(const FrontWindowKeeper&) = delete;
    FrontWindowKeeper& operator=(const FrontWindowKeeper&) = delete;

private:
    juce::Component::SafePointer<juce::TopLevelWindow> fWindow;
};

// The file of a kernel path; a folder's without the "/" that ends it, as choosers name folders.
juce::File FileOfKernelPath(const ZKFilePath& path) {
    const juce::String text = ZK2JCFilePath(path).getFullPathName();
    // "/music/takes/" becomes "/music/takes". The length test spares the root: "/" cut by one
    // character would be empty text, which makes the null file.
    if (text.length() > 1 && text.endsWithChar('/')) return juce::File(text.dropLastCharacters(1));
    return juce::File(text);
}

// Whether the user lets the choice replace what exists under its name.
bool MayReplace(const juce::File& file, const juce::Component* near) {
    // A folder under the name counts as existing too, so the save-folder form can share this
    // question.
    if (!file.exists()) return true;
    const juce::String message = "\"" + file.getFileName() +
                                 "\" already exists. Do you want to replace it?\n\n" +
                                 "Replacing it overwrites what it holds now.";
    // Only the first button agrees; Cancel, Escape and closing the alert all give another value
    // and so keep what exists. The empty third text ends the button list at two.
    return JCAlertCustom(message, kReplace, kCancel, {}, {}, true, near) == kJCAlertFirstButton;
}

// One chosen file that a kernel path cannot hold, as the warning names it: its name as the
// system shows it, and why.
juce::String RefusedLine(const juce::File& file, ZKPathRefusal refusal) {
    return "\"" + JCNameForAlert(JCFilePathForDisplay(file)) +
           "\" can't be used: " + JCPathRefusalText(refusal) + ".";
}

// The warning of the refused files, each in a paragraph of its own (a long path wraps, and the
// entries would run together), and what the user can do about them.
juce::String RefusedMessage(const juce::StringArray& lines) {
    return lines.joinIntoString("\n\n") + "\n\n" +
           (lines.size() == 1 ? "Rename the file or folder, or choose another one."
                              : "Rename these files or folders, or choose other ones.");
}

// The kernel path of a choice, or the empty path after a warning that names what cannot be kept.
ZKFilePath KernelPathOrWarn(const juce::File& file, bool asDirectory, const juce::Component* near) {
    ZKPathRefusal refusal = ZKPathRefusal::kNone;
    ZKFilePath path = JC2ZKFilePath(file, asDirectory, &refusal);
    // An empty path is the sign that the conversion failed, and the refusal filled in by the call
    // then says why.
    if (path.IsEmpty()) {
        JCAlertWarning(RefusedMessage(juce::StringArray(RefusedLine(file, refusal))), 0, near);
    }
    return path;
}

// The open chooser, starting in the folder given or else in the one remembered under the title.
bool OpenChosen(const juce::String& title, const juce::String& types, bool multiple,
                juce::Array<juce::File>* chosen, const juce::File& start = juce::File()) {
    JCFileQuestion question;
    question.title = title;
    // The null file stands for "no start given". For a title not yet used the remembered folder is
    // the null file as well, and the responder gets that as the start.
    question.start = start != juce::File() ? start : JCRememberedFolder(title);
    question.extensions = JCExtensionsFromTypes(types);
    question.multiple = multiple;
    juce::Array<juce::File> files;
    bool ok = false;
    {
        // The block ends the keeper's life right after the answer, so the earlier window is in
        // front again before a caller shows a warning.
        FrontWindowKeeper front;
        // A positive answer with no files counts as cancelled, which guarantees a first file for
        // the lines below.
        ok = JCGetResponder().OpenFiles(question, &files) && !files.isEmpty();
    }
    if (!ok) return false;
    // Holds the promise of a single file even if a responder hands back several.
    if (!multiple) files.resize(1);
    // With several files the folder of the first one is remembered. This happens before names are
    // checked, so a choice refused later by the kernel-path form still moves the next start.
    RememberFolder(title, files.getFirst().getParentDirectory());
    *chosen = files;
    return true;
}

bool OpenChosenPaths(const juce::String& title, const juce::String& types, bool multiple,
                     ZKFilePathArray* paths, const juce::Component* near,
                     const juce::File& start = juce::File()) {
    // Emptied before the question, so each failing return below leaves the caller an empty list.
    paths->clear();
    juce::Array<juce::File> files;
    if (!OpenChosen(title, types, multiple, &files, start)) return false;
    // A refused name among several chosen costs the user only that file: the others are given
    // back, and one warning names every file left out.
    ZKFilePathArray converted;
    juce::StringArray refused;
    for (const juce::File& file : files) {
        ZKPathRefusal refusal = ZKPathRefusal::kNone;
        // Each file gets a fresh refusal and its own conversion, so one bad name does not affect
        // the next. With three files chosen and the second refused, the first and third are given
        // back in their order, the result is true and one warning names the second.
        const ZKFilePath path = JC2ZKFilePath(file, false, &refusal);
        if (path.IsEmpty()) {
            refused.add(RefusedLine(file, refusal));
        } else {
            converted.push_back(path);
        }
    }
    if (!refused.isEmpty()) JCAlertWarning(RefusedMessage(refused), 0, near);
    // Only when nothing converted does the choice answer as cancelled; the user has seen the
    // warning by then.
    if (converted.empty()) return false;
    *paths = converted;
    return true;
}

bool ChooseFolderChosen(const juce::String& title, juce::File* folder) {
    JCFileQuestion question;
    question.title = title;
    question.start = JCRememberedFolder(title);
    juce::File chosen;
    bool ok = false;
    {
        FrontWindowKeeper front;
        ok = JCGetResponder().ChooseFolder(question, &chosen);
    }
    if (!ok) return false;
    // The chosen folder itself is remembered, not its parent as for files, so the next question
    // under this title starts inside it.
    RememberFolder(title, chosen);
    *folder = chosen;
    return true;
}

}  // namespace

void JCAlertMessage(const juce::String& message, const juce::Component* near) {
    JCAlertCustom(message, kOk, {}, {}, {}, false, near);
}

void JCAlertWarning(const juce::String& message, int status, const juce::Component* near) {
    JCAlertCustom(WithStatus(message, status), kOk, {}, {}, {}, true, near);
}

// Gives the same alert as a warning: the question has only a critical flag, with no separate level
// for errors.
void JCAlertError(const juce::String& message, int status, const juce::Component* near) {
    JCAlertCustom(WithStatus(message, status), kOk, {}, {}, {}, true, near);
}

bool JCAlertAskYesNo(const juce::String& message, bool, const juce::Component* near) {
    return JCAlertCustom(message, kYes, kNo, {}, {}, false, near) == kJCAlertFirstButton;
}

int JCAlertCustom(const juce::String& message, const juce::String& button1,
                  const juce::String& button2, const juce::String& button3,
                  const juce::String& title, bool critical, const juce::Component* near) {
    JCAlertQuestion question;
    question.title = title.isNotEmpty() ? title : ApplicationName();
    question.message = message;
    question.critical = critical;
    question.near = near;
    // Counting stops at the first empty text; an alert always has a way to be answered.
    for (const juce::String* button : {&button1, &button2, &button3}) {
        // Stops at the gap instead of skipping it: the texts "Save", "" and "Later" show "Save"
        // alone. Answers go by position, so a later button must not move up into an earlier one's
        // place.
        if (button->isEmpty()) break;
        question.buttons.add(*button);
    }
    if (question.buttons.isEmpty()) question.buttons.add(kOk);
    const int answer = JCGetResponder().Alert(question);
    // Only the answers of buttons shown count.
    switch (answer) {
        // Needs no count check, since at least one button has been added by now.
        case kJCAlertFirstButton:
            return answer;
        case kJCAlertSecondButton:
            // A responder could answer with a button that this alert did not have. With "Ok"
            // alone, the second button's value becomes "no button", so callers need not check for
            // it.
            return question.buttons.size() >= 2 ? answer : kJCAlertNoButton;
        case kJCAlertThirdButton:
            return question.buttons.size() >= 3 ? answer : kJCAlertNoButton;
        default:
            return kJCAlertNoButton;
    }
}

bool JCDialogSaveFile(juce::File* file, const juce::String& title, const juce::String& types,
                      const juce::Component* near, const JCSaveRefusal& refuse) {
    if (file == nullptr) return false;
    JCFileQuestion question;
    question.title = title;
    // The caller's file sets the starting place here; the folders remembered by title are neither
    // read nor changed when saving.
    question.start = *file;
    question.extensions = JCExtensionsFromTypes(types);
    juce::File chosen;
    bool ok = false;
    {
        FrontWindowKeeper front;
        ok = JCGetResponder().SaveFile(question, &chosen) && chosen != juce::File();
    }
    if (!ok) return false;
    // For the types "wav;aif", "take.AIF" stays as it is, "take" becomes "take.wav" and "take.mp3"
    // becomes "take.mp3.wav". An empty list accepts every name, so the first extension exists
    // whenever this branch is entered.
    if (!JCFileHasExtension(chosen, question.extensions)) {
        chosen = juce::File(chosen.getFullPathName() + "." + question.extensions[0]);
    }
    // Refused before the question of replacing it, which would offer what cannot be done.
    if (refuse) {
        const juce::String reason = refuse(chosen);
        if (reason.isNotEmpty()) {
            JCAlertWarning(reason, 0, near);
            return false;
        }
    }
    // Asked about the name with its extension already added: a typed "take" that turns into
    // "take.wav" must be checked against the existing "take.wav". Declining leaves the caller's
    // file untouched.
    if (!MayReplace(chosen, near)) return false;
    *file = chosen;
    return true;
}

bool JCDialogSaveFile(ZKFilePath* path, const juce::String& title, const juce::String& types,
                      const juce::Component* near, const JCSaveRefusal& refuse) {
    if (path == nullptr) return false;
    juce::File file = FileOfKernelPath(*path);
    // A name the kernel can't hold is refused before the question of replacing the file, which
    // would have the user agree to what then cannot be done.
    const JCSaveRefusal refuseUnheld = [&refuse](const juce::File& chosen) {
        ZKPathRefusal refusal = ZKPathRefusal::kNone;
        // The kernel's limits are tested first, so the caller's own refusal only hears of names
        // that a kernel path can hold.
        if (JC2ZKFilePath(chosen, false, &refusal).IsEmpty()) {
            return RefusedMessage(juce::StringArray(RefusedLine(chosen, refusal)));
        }
        return refuse ? refuse(chosen) : juce::String();
    };
    if (!JCDialogSaveFile(&file, title, types, near, refuseUnheld)) return false;
    // Converts the same name that the refusal above has already tried, extension included. Should
    // it still fail, the user is warned and the caller's path keeps its value.
    const ZKFilePath chosen = KernelPathOrWarn(file, false, near);
    if (chosen.IsEmpty()) return false;
    *path = chosen;
    return true;
}

bool JCDialogOpenFile(juce::File* file, const juce::String& title, const juce::String& types,
                      const juce::Component*) {
    if (file == nullptr) return false;
    juce::Array<juce::File> files;
    if (!OpenChosen(title, types, false, &files)) {
        *file = juce::File();
        return false;
    }
    *file = files.getFirst();
    return true;
}

bool JCDialogOpenFile(ZKFilePath* path, const juce::String& title, const juce::String& types,
                      const juce::Component* near) {
    if (path == nullptr) return false;
    ZKFilePathArray paths;
    // Success means at least one converted path, which is what makes taking the front one valid.
    const bool ok = OpenChosenPaths(title, types, false, &paths, near);
    *path = ok ? paths.front() : ZKFilePath();
    return ok;
}

bool JCDialogOpenFiles(juce::Array<juce::File>* files, const juce::String& title,
                       const juce::String& types, bool multiple, const juce::Component*) {
    if (files == nullptr) return false;
    files->clear();
    // The list is written only on success, so after a cancel it stays as empty as the line above
    // left it.
    return OpenChosen(title, types, multiple, files);
}

bool JCDialogOpenFiles(ZKFilePathArray* paths, const juce::String& title, const juce::String& types,
                       bool multiple, const juce::Component* near, const juce::File& start) {
    if (paths == nullptr) return false;
    return OpenChosenPaths(title, types, multiple, paths, near, start);
}

bool JCDialogOpenSoundFile(juce::File* file, const juce::String& title,
                           const juce::Component* near) {
    return JCDialogOpenFile(file, title, JCSoundFileTypes(), near);
}

bool JCDialogOpenSoundFile(ZKFilePath* path, const juce::String& title,
                           const juce::Component* near) {
    return JCDialogOpenFile(path, title, JCSoundFileTypes(), near);
}

bool JCDialogOpenSoundFiles(juce::Array<juce::File>* files, const juce::String& title,
                            bool multiple, const juce::Component* near) {
    return JCDialogOpenFiles(files, title, JCSoundFileTypes(), multiple, near);
}

bool JCDialogOpenSoundFiles(ZKFilePathArray* paths, const juce::String& title, bool multiple,
                            const juce::Component* near) {
    return JCDialogOpenFiles(paths, title, JCSoundFileTypes(), multiple, near);
}

bool JCDialogOpenSoundFileIn(const juce::File& folder, juce::File* file,
                             const juce::String& title) {
    if (file == nullptr) return false;
    juce::Array<juce::File> files;
    // The given folder only replaces the starting place. A null folder falls back to the one
    // remembered under the title.
    const bool ok = OpenChosen(title, JCSoundFileTypes(), false, &files, folder);
    *file = ok ? files.getFirst() : juce::File();
    return ok;
}

bool JCDialogSaveDirectory(juce::File* folder, const juce::String& title,
                           const juce::Component* near) {
    if (folder == nullptr) return false;
    JCFileQuestion question;
    question.title = title;
    question.start = *folder;
    juce::File chosen;
    bool ok = false;
    {
        FrontWindowKeeper front;
        ok = JCGetResponder().SaveFolder(question, &chosen) && chosen != juce::File();
    }
    // The replace question comes only after a real choice. Cancelling and declining both clear the
    // caller's folder, unlike the save-file form, which leaves its file alone.
    if (!ok || !MayReplace(chosen, near)) {
        *folder = juce::File();
        return false;
    }
    *folder = chosen;
    return true;
}

bool JCDialogSaveDirectory(ZKFilePath* path, const juce::String& title,
                           const juce::Component* near) {
    if (path == nullptr) return false;
    juce::File folder = FileOfKernelPath(*path);
    ZKFilePath chosen;
    // Stays empty when the user cancels or the name is refused, and is stored either way: the
    // caller's earlier path does not survive a failure. The true flag asks for directory syntax.
    if (JCDialogSaveDirectory(&folder, title, near)) chosen = KernelPathOrWarn(folder, true, near);
    *path = chosen;
    return !chosen.IsEmpty();
}

bool JCDialogChooseDirectory(juce::File* folder, const juce::String& title,
                             const juce::Component*) {
    if (folder == nullptr) return false;
    if (ChooseFolderChosen(title, folder)) return true;
    *folder = juce::File();
    return false;
}

bool JCDialogChooseDirectory(ZKFilePath* path, const juce::String& title,
                             const juce::Component* near) {
    if (path == nullptr) return false;
    juce::File folder;
    ZKFilePath chosen;
    // The folder is already remembered when the conversion runs, so one that a kernel path cannot
    // hold is still the next starting place.
    if (ChooseFolderChosen(title, &folder)) chosen = KernelPathOrWarn(folder, true, near);
    *path = chosen;
    return !chosen.IsEmpty();
}

const juce::String& JCSoundFileTypes() {
    // Built once, on the first call, and kept for the whole run, so the returned reference stays
    // valid and later calls do no work.
    static const juce::String types = [] {
        juce::StringArray extensions;
        for (const ZKString& extension : WKSoundFileReader::GetRecognizedFileExtensions()) {
            extensions.add(ZK2JCString(extension));
        }
        return extensions.joinIntoString(";");
    }();
    return types;
}

juce::File JCRememberedFolder(const juce::String& title) {
    const int index = sRememberedTitles.indexOf(title);
    // Tests the index first because an unknown title gives a negative one.
    return index >= 0 ? sRememberedFolders[index] : juce::File();
}

void JCForgetRememberedFolders() {
    // Both arrays are cleared together; a leftover folder would be paired with the next title
    // added.
    sRememberedTitles.clear();
    sRememberedFolders.clear();
}

void JCBeep() {
    JCGetResponder().Beep();
}

void JCScreenSaverInactivate() {}

void JCScreenSaverRestore() {}

void JCGraphicsSetAntialiasing(juce::Graphics&, bool) {}

void* JCGraphicsGetGLNativePort(const juce::OpenGLContext&) {
    return nullptr;
}

int JCLinuxExecuteTool(const char* path, const char* arguments, bool split) {
    // Checked before the texts are used, since a string built from a null pointer is undefined
    // behaviour.
    if (path == nullptr || arguments == nullptr) return -1;
    std::vector<std::string> argv;
    if (split) {
        // Split, the text "-v in.wav" gives two arguments; unsplit it stays one, blank included.
        // The list holds the arguments only, as the program is passed separately.
        const ZKArgs args(arguments, true);
        for (const ZKString& argument : args)
            argv.emplace_back(argument.c_str(), argument.Length());
    } else {
        argv.emplace_back(arguments);
    }
    // Blocks the calling thread until the program has ended, so on the main thread the interface
    // stands still meanwhile.
    const int status = ZKProcessLinux::RunAndWait(path, argv);
    // Callers thus see one value, -1, for null texts and for a program that did not run.
    return status == ZKProcessLinux::kNotRun ? -1 : status;
}

bool JCExecuteTool(const juce::String& path, const juce::String& arguments, const juce::String&,
                   unsigned int, int* status) {
    const int result = JCLinuxExecuteTool(path.toRawUTF8(), arguments.toRawUTF8(), true);
    // Stored for failures too, so a caller can tell -1, not run, from a program's own nonzero
    // status.
    if (status != nullptr) *status = result;
    return result == 0;
}

bool JCExecuteOpen(const juce::String& text) {
    // Left unsplit, so a path such as "/home/My Songs" arrives whole instead of as two arguments.
    return JCLinuxExecuteTool(kOpenProgram, text.toRawUTF8(), false) == 0;
}
