#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

#include "kernel/files/ZKFilePath.h"
#include "kernel/files/ZKFilePathArray.h"

namespace juce {
class OpenGLContext;
}

// The program's alerts, file and folder choosers and platform odds, all asked through the
// responder (JCResponder.h). A component, when given, only centres the alert over its window:
// every question is modal for the whole application.

// Alerts. An empty title is the application's name. Warnings and errors with a status other
// than 0 add "(Error N NAME)" on a line of its own, "(Error N)" for a status without a name.
void JCAlertMessage(const juce::String& message, const juce::Component* near = nullptr);
void JCAlertWarning(const juce::String& message, int status, const juce::Component* near = nullptr);
void JCAlertError(const juce::String& message, int status, const juce::Component* near = nullptr);
// True only when "Yes" was chosen: "No", Escape, closing and a failed alert all give false. The
// flag has no effect.
bool JCAlertAskYesNo(const juce::String& message, bool, const juce::Component* near = nullptr);
// Buttons are counted from the first up to the first empty text (none at all shows "Ok", which
// answers as the first). The first button gives 1, the second 0, the third 2, anything else -1.
int JCAlertCustom(const juce::String& message, const juce::String& button1,
                  const juce::String& button2, const juce::String& button3,
                  const juce::String& title, bool critical, const juce::Component* near = nullptr);

// The file choosers. Types are extensions separated by "," or ";", matched whatever their case.
//
// Save: starts in the given file's folder with its name (or in the given folder). A chosen name
// without an allowed extension gets the first one appended; when refuse is given and gives a
// reason for the file so named, the reason is shown in a warning and the choice answers as
// cancelled; otherwise, when the file exists, the user is asked whether to replace it. True with
// the path chosen, else false with the path as it was.
using JCSaveRefusal = std::function<juce::String(const juce::File& chosen)>;
bool JCDialogSaveFile(juce::File* file, const juce::String& title, const juce::String& types,
                      const juce::Component* near = nullptr, const JCSaveRefusal& refuse = {});
bool JCDialogSaveFile(ZKFilePath* path, const juce::String& title, const juce::String& types,
                      const juce::Component* near = nullptr, const JCSaveRefusal& refuse = {});
// Open: starts in the folder last chosen under the same title during this run, and remembers the
// folder of the choice. True with the file(s); false with the null file or an empty list.
bool JCDialogOpenFile(juce::File* file, const juce::String& title, const juce::String& types,
                      const juce::Component* near = nullptr);
bool JCDialogOpenFile(ZKFilePath* path, const juce::String& title, const juce::String& types,
                      const juce::Component* near = nullptr);
bool JCDialogOpenFiles(juce::Array<juce::File>* files, const juce::String& title,
                       const juce::String& types, bool multiple,
                       const juce::Component* near = nullptr);
// Given a start folder, the panel starts there instead (its caller remembers the choice).
bool JCDialogOpenFiles(ZKFilePathArray* paths, const juce::String& title, const juce::String& types,
                       bool multiple, const juce::Component* near = nullptr,
                       const juce::File& start = juce::File());
// The same with the extensions of every sound file the engine reads.
bool JCDialogOpenSoundFile(juce::File* file, const juce::String& title,
                           const juce::Component* near = nullptr);
bool JCDialogOpenSoundFile(ZKFilePath* path, const juce::String& title,
                           const juce::Component* near = nullptr);
bool JCDialogOpenSoundFiles(juce::Array<juce::File>* files, const juce::String& title,
                            bool multiple, const juce::Component* near = nullptr);
// One sound file, the chooser starting in the given folder rather than in the one remembered
// under the title (the null file: the remembered one); the choice's folder is remembered all the
// same. The file as chosen, unchecked: the caller says what it makes of a name that a kernel path
// cannot hold. False with the null file when cancelled.
bool JCDialogOpenSoundFileIn(const juce::File& folder, juce::File* file,
                             const juce::String& title);
bool JCDialogOpenSoundFiles(ZKFilePathArray* paths, const juce::String& title, bool multiple,
                            const juce::Component* near = nullptr);
// A folder to save into, starting at the given one; an existing folder is only taken when the
// user agrees to replace it. Nothing is remembered.
bool JCDialogSaveDirectory(juce::File* folder, const juce::String& title,
                           const juce::Component* near = nullptr);
bool JCDialogSaveDirectory(ZKFilePath* path, const juce::String& title,
                           const juce::Component* near = nullptr);
// A folder, starting in the one last chosen under the title.
bool JCDialogChooseDirectory(juce::File* folder, const juce::String& title,
                             const juce::Component* near = nullptr);
bool JCDialogChooseDirectory(ZKFilePath* path, const juce::String& title,
                             const juce::Component* near = nullptr);
// The kernel-path forms give folders in directory syntax (ending with "/"). A chosen name that a
// kernel path cannot hold brings a warning naming it and answers as cancelled; the save form
// refuses it before asking to replace the file, or before its caller's refusal. Of several files
// chosen, those held are given back and one warning names each of the others, one a paragraph;
// only when none is held does the choice answer as cancelled.

// The sound-file types: the readers' extensions joined with ";".
const juce::String& JCSoundFileTypes();
// The folder last chosen under the title during this run (the null file when none), and
// forgetting all of them.
juce::File JCRememberedFolder(const juce::String& title);
void JCForgetRememberedFolders();

// The system beep (through the responder).
void JCBeep();
// Full-screen helpers that have nothing to do here.
void JCScreenSaverInactivate();
void JCScreenSaverRestore();
void JCGraphicsSetAntialiasing(juce::Graphics& g, bool on);
// Null: no native OpenGL context is handed out.
void* JCGraphicsGetGLNativePort(const juce::OpenGLContext& context);

// External programs, started without a shell and waited for.
//
// The program (a path or a name found in PATH) with the argument text, cut like a command line
// (blanks separate, double quotes group) when split is set, else as one argument; the texts are
// UTF-8, as the system takes them. The exit status, or -1 when the texts are null or the program
// could not be run.
int JCLinuxExecuteTool(const char* path, const char* arguments, bool split);
// With split arguments; the status through the pointer when given. True when it is 0.
bool JCExecuteTool(const juce::String& path, const juce::String& arguments, const juce::String&,
                   unsigned int, int* status);
// Opens the text (a file, a folder or an address) with the desktop's program for it: "xdg-open"
// receives the text as its one argument, whatever blanks or quotes it holds. True on status 0.
bool JCExecuteOpen(const juce::String& text);
