#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "engine/documents/WKDocument.h"
#include "widgets/idle/JCIdlingCenter.h"

class CDocWindow;

// The commands that made a document ready, kept until its next idle call.
inline constexpr int kCDocReadyNew = 8207;
inline constexpr int kCDocReadyTemplate = 8210;
inline constexpr int kCDocReadyOpened = 8211;
inline constexpr int kCDocReadyImported = 8218;

// The application's document: the engine's document with its window. It shows the window once
// the engine has filled the document, titles it with the name (a "*" in front while modified),
// asks the user for a new Score's sound file, about a missing one, about save paths and unsaved
// changes, and reports failures in alerts when the operation is interactive. The questions of a
// new document are asked at its first idle call, so that the command that made it has returned.
// Main thread only.
class CDocument : public WKDocument, public JCIdlingClient {
public:
    static constexpr int kIdlePeriodMs = 250;

    CDocument(unsigned type, unsigned flags);
    ~CDocument() override;
    CDocument(const CDocument&) = delete;
    CDocument& operator=(const CDocument&) = delete;

    int OnDocumentNew(const ZKString& name, unsigned int flags, bool buildDefaults) override;
    int OnDocumentOpen(const ZKFilePath& path, unsigned int flags, bool asTemplate) override;
    int OnDocumentImport(const ZKFilePath& path, unsigned int flags,
                         const ZKDictionary* loaded) override;
    int DoDocumentSave(unsigned int flags, bool* cancelled) override;
    int DoDocumentSaveAs(const ZKFilePath& path, unsigned int flags, bool* cancelled) override;
    int DoDocumentExport(const ZKFilePath& path, unsigned int flags,
                         bool* cancelled) const override;
    // A close that the user cancels, or whose save fails or is cancelled, leaves the document in
    // place with *cancelled true; otherwise the document is deleted. While the document is
    // exported, the user is asked (after the save question) whether to stop the export: stopped,
    // what it wrote is removed and the close goes on; kept, the close is cancelled, and a quit
    // that was closing the document waits for the export to end (CApplication::AttemptQuit). A
    // close without questions stops the export all the same, as it cannot go on without the
    // document.
    int DoDocumentClose(unsigned int flags, bool* cancelled) override;
    void DoDocumentActivate() override;
    void* GetUIFrameworkWindowPtr() const override;
    // The file's path; for a document never saved, its name in FolderForFirstSave, so that every
    // panel (Save, Export As XML, the exports of pictures and movies) starts where the first
    // save does.
    ZKFilePath PathForPanels() const override;
    void NotifyGandlerListeners(const ZKTreeActionParam& param) override;
    bool ApplyUserSettingsToDocument(const ZKDictionary& settings) override;
    bool GrabUserSettingsFromDocument(ZKDictionary* settings) const override;
    // The engine's, then the score window renews its processes, info bar, views and player as
    // for a sound chosen in the Score's properties.
    bool TakeSoundFile(const ZKFilePath& path) override;

    // A Score's sound file, asked for; true when it changed.
    bool DoDialogAttachSoundFile();
    // The question of a Score whose sound file cannot be read (no reader takes it) or was not
    // found, as an open asks it, and the sound chooser when the user answers Yes: true when
    // another sound file was taken.
    bool AskAboutUnreadableSound();

    void idlingCallback() override;

    CDocWindow* GetDocWindow() const { return fWindow.get(); }
    int GetReadyCode() const { return fReadyCode; }
    // True from the first idle call after the document became ready: its questions are asked and
    // its processes may start.
    bool IsSetupComplete() const { return fSetupComplete; }
    // The name, after "*" while the modified mark shows.
    juce::String GetWindowTitle() const;

    // The extension the save panel offers for a document type.
    static juce::String SaveExtensionOfType(unsigned type);

    // Why the path cannot be opened as a document of the type (0: of any type), in words, as
    // the file system shows it now: nothing is there, it is a folder, it is no regular file, it
    // cannot be read, or else it holds no such document.
    static juce::String DescribeOpenFailure(const ZKFilePath& path, unsigned type);
    // The alert of a document that could not be opened, with the reason and the status. A
    // document that failed never shows its window: the alert stands over the application's main
    // window.
    static void AlertOpenFailed(const ZKFilePath& path, unsigned type, int status);
    // The same for a file whose import made no document, with the line where its reading
    // stopped when line is above 0.
    static void AlertImportFailed(const ZKFilePath& path, int status, int line);

private:
    // The reason is empty for a new document.
    int BecomeReady(int status, int code, const char* failure, const juce::String& reason,
                    unsigned int flags);
    void OnNewDocumentComplete(int code);
    void OnNewDocumentReady(int code);
    void UpdateTitle();
    void RequestCommandRefresh() const;
    // Where the save panel of a document that never had a file starts (CBPanelFolders): the
    // folder the panel was last answered in during this run, else the folder of the Score's sound
    // when the user can write there, else the user's documents folder, else the home folder.
    ZKFilePath FolderForFirstSave() const;
    // Why the file a save panel chose cannot take this document, in words: another window has
    // it open (under any of its names). Empty when it can.
    juce::String DescribeFileOpenElsewhere(const juce::File& file) const;
    // The panel, then the engine's write; the status, *cancelled set.
    int SaveAsWithPanel(const ZKFilePath& path, unsigned int flags, bool* cancelled);

    std::unique_ptr<CDocWindow> fWindow;
    int fReadyCode = 0;
    bool fSetupComplete = false;
    bool fModifiedShown = false;
};
