#include "app/CDocument.h"

#include "app/CApplication.h"
#include "app/CCommonMenuBar.h"
#include "app/CDocWindow.h"
#include "app/CMenuBarHelpers.h"
#include "app/rubrics/CRubrics.h"
#include "engine/commands/WKGandler.h"
#include "engine/documents/WKDocProcess.h"
#include "engine/documents/WKDocumentMgr.h"
#include "engine/documents/WKDocumentStatus.h"
#include "engine/prefs/WKDocPrefs.h"
#include "export/ZKScoxpMgr.h"
#include "kernel/files/ZKFileUtils.h"
#include "kernel/system/ZKLogReason.h"
#include "objects/layers/ZKObjectLayerSymbol.h"
#include "sound/player/WKAudioSource.h"
#include "sound/player/WKSoundPlayer.h"
#include "tree/actions/ZKTreeActionParam.h"
#include "views/base/CBWindBox.h"
#include "views/base/CBWindow.h"
#include "views/dialogs/CBPanelFolders.h"
#include "views/dialogs/CBSoundChoice.h"
#include "views/dialogs/CBWriteFailure.h"
#include "views/score/CSRendCtrl.h"
#include "views/score/CSRendLayer.h"
#include "views/score/CSWindow.h"
#include "widgets/conversions/JCConversions.h"
#include "widgets/dialogs/JCDialogs.h"

namespace {

// The renderers' state that redraws the layer views and their control columns.
constexpr CBRendState kRendStateLayers = 5;
// The renderer index of the layer views in a Score's box.
constexpr unsigned int kRendIndexLayerView = 1;
// The renderer index of the layer control columns.
constexpr unsigned int kRendIndexLayerColumn = 0;

// Interactive, and not told to keep quiet.
constexpr unsigned int kDocOpQuiet = 0x2000;

// The column whose edited layer a new document sets: the current renderer's box's, or the
// first box's while no renderer is current yet (a window just opened).
CSRendCtrl* ColumnForEditedLayer(const CBWindow& body) {
    if (auto* view = dynamic_cast<CSRendLayer*>(body.GetCurrentRenderer()))
        return view->GetRendCtrl();
    if (auto* column = dynamic_cast<CSRendCtrl*>(body.GetCurrentRenderer())) return column;
    if (body.GetWindBoxCount() == 0) return nullptr;
    for (CBRenderer* renderer : body.GetWindBox(0)->GetRenderers())
        if (auto* column = dynamic_cast<CSRendCtrl*>(renderer)) return column;
    return nullptr;
}

// The user can draw at once: the first symbols layer becomes the column's edited layer, unless
// keepSuitable and the column's edited layer (its ID possibly just read from the window
// settings) still suits.
void ChooseEditedLayer(CBWindow& body, WKDocProcess& process, bool keepSuitable) {
    CSRendCtrl* column = ColumnForEditedLayer(body);
    ZKNode* layer = process.GetFirstNodeLayerOfClass(ZKObjectLayerSymbol::_ClassID());
    if (column == nullptr || layer == nullptr) return;
    if (keepSuitable) {
        column->CheckForCurrentEditedLayer();
        if (column->GetCurrentEditedLayer() != nullptr) return;
    }
    column->SetCurrentEditedLayer(layer);
    body.RedrawAllRenderers(kRendStateLayers, kRendIndexLayerColumn);
}

bool IsInteractive(unsigned int flags) {
    return (flags & kWKDocOpInteractive) != 0;
}

constexpr int kCloseAnswerSave = 1;
constexpr int kCloseAnswerDontSave = 0;
constexpr int kExportAnswerStop = 1;

juce::String Quoted(const ZKString& name) {
    return " \"" + ZK2JCString(name) + "\"";
}

}  // namespace

CDocument::CDocument(unsigned type, unsigned flags) : WKDocument(type, flags) {
    fWindow = std::make_unique<CDocWindow>(this);
    setIdlingPeriod(kIdlePeriodMs);
    giveMeIdling(true);
}

CDocument::~CDocument() {
    giveMeIdling(false);
    // The rubrics keep plain pointers to the window, its player and the tree.
    CRubrics::sShared.NotifyDropFollowed(this, true);
    fWindow.reset();
}

juce::String CDocument::SaveExtensionOfType(unsigned type) {
    return type == kWKDocumentTypeScore ? "zks" : "zkl";
}

juce::String CDocument::GetWindowTitle() const {
    return (fModifiedShown ? "*" : "") + ZK2JCString(Name());
}

void CDocument::UpdateTitle() {
    if (fWindow != nullptr) fWindow->setName(GetWindowTitle());
}

void CDocument::RequestCommandRefresh() const {
    if (CApplication::sShared != nullptr) CApplication::sShared->UpdateMenuBarCommands();
}

juce::String CDocument::DescribeOpenFailure(const ZKFilePath& path, unsigned type) {
    const juce::String problem = CBDescribeFileEntryProblem(path, "document");
    if (problem.isNotEmpty()) return problem;
    const char* kind = type == kWKDocumentTypeScore     ? "Score"
                       : type == kWKDocumentTypeLibrary ? "Library"
                                                        : "document";
    return juce::String("It is not a Zonoscribe ") + kind + ", or it is damaged.";
}

namespace {

// The failure's alert over the main window: the document's own is hidden until it is ready.
void AlertFailure(const char* failure, const ZKString& name, const juce::String& reason,
                  int status) {
    const CApplication* app = CApplication::sShared;
    JCAlertWarning(juce::String(failure) + Quoted(name) + "." +
                       (reason.isEmpty() ? juce::String() : "\n\n" + reason),
                   status, app != nullptr ? app->GetMainWindow() : nullptr);
}

constexpr const char* kOpenFailure = "Failed to open the document";
constexpr const char* kImportFailure = "Failed to import the document";

// A failed write's alert over the document's window: what failed, then why and what to do, from
// the system's reason that the write left on this thread.
void AlertWriteFailure(const char* failure, const ZKString& name, const ZKFilePath& path,
                       CBWriteAction action, int status, const juce::Component* window) {
    const juce::String reason = CBDescribeWriteFailure(ZKLogLastErrno(), path, action);
    JCAlertWarning(juce::String(failure) + Quoted(name) + "." +
                       (reason.isEmpty() ? juce::String() : "\n\n" + reason),
                   status, window);
}

constexpr const char* kSaveFailure = "Failed to save the document";

}  // namespace

void CDocument::AlertOpenFailed(const ZKFilePath& path, unsigned type, int status) {
    AlertFailure(kOpenFailure, path.ShortFileName(), DescribeOpenFailure(path, type), status);
}

void CDocument::AlertImportFailed(const ZKFilePath& path, int status, int line) {
    juce::String reason = DescribeOpenFailure(path, 0);
    if (line > 0) reason << "\nIts reading stopped at line " << line << ".";
    AlertFailure(kImportFailure, path.ShortFileName(), reason, status);
}

int CDocument::BecomeReady(int status, int code, const char* failure, const juce::String& reason,
                           unsigned int flags) {
    if (status != 0) {
        if (IsInteractive(flags)) AlertFailure(failure, Name(), reason, status);
        return status;
    }
    fModifiedShown = IsModified();
    UpdateTitle();
    fWindow->setVisible(true);
    OnNewDocumentComplete(code);
    fReadyCode = code;
    if (code == kCDocReadyOpened) CMenuBarHelpers::AddToMenuRecentFiles(this);
    return 0;
}

int CDocument::OnDocumentNew(const ZKString& name, unsigned int flags, bool buildDefaults) {
    const int status = WKDocument::OnDocumentNew(name, 0, buildDefaults);
    return BecomeReady(status, kCDocReadyNew, "Failed to create the document", {}, flags);
}

int CDocument::OnDocumentOpen(const ZKFilePath& path, unsigned int flags, bool asTemplate) {
    const int status = WKDocument::OnDocumentOpen(path, 0, asTemplate);
    juce::String reason;
    if (status != 0) {
        // Described where the engine looked for it.
        ZKFilePath resolved = path;
        WKDocumentMgr::sShared.ResolveDocumentFilePath(&resolved, DocumentType());
        reason = DescribeOpenFailure(resolved, DocumentType());
    }
    return BecomeReady(status, asTemplate ? kCDocReadyTemplate : kCDocReadyOpened, kOpenFailure,
                       reason, flags);
}

int CDocument::OnDocumentImport(const ZKFilePath& path, unsigned int flags,
                                const ZKDictionary* loaded) {
    const int status = WKDocument::OnDocumentImport(path, 0, loaded);
    juce::String reason;
    if (status != 0) {
        ZKFilePath resolved = path;
        WKDocumentMgr::sShared.ResolveDocumentFilePath(&resolved, ZKString());
        reason = DescribeOpenFailure(resolved, DocumentType());
    }
    return BecomeReady(status, kCDocReadyImported, kImportFailure, reason, flags);
}

void CDocument::OnNewDocumentComplete(int) {
    // The score body takes the document's sound once the document exists; a Library has nothing
    // to complete.
    if (auto* body = dynamic_cast<CSWindow*>(fWindow->GetBody())) body->NotifySoundFileHasChanged(true);
}

void CDocument::OnNewDocumentReady(int code) {
    fSetupComplete = true;
    if (DocumentType() != kWKDocumentTypeScore) return;
    if (CBWindow* body = fWindow->GetBody()) {
        // A Score read from a file keeps the layer its window settings name; one saved without
        // them (the demo, a Score written by the engine alone) gets the first, as a new one does.
        const bool fromFile = code == kCDocReadyOpened || code == kCDocReadyTemplate;
        ChooseEditedLayer(*body, Process(), fromFile);
    }
    if (code == kCDocReadyNew) {
        DoDialogAttachSoundFile();
    } else {
        const WKAudioSource* source = AudioSource();
        const bool missing = source != nullptr && !source->Player().SoundName().IsEmpty() &&
                             !source->Player().IsValidSoundFile();
        if (missing) {
            AskAboutUnreadableSound();
        } else {
            Process().StartProcesses(Prefs().Process_AutoStart ? 1 : 0, false);
        }
    }
    if (CBWindow* body = fWindow->GetBody()) {
        body->RedrawAllRenderers(kRendStateLayers, kRendIndexLayerView);
    }
}

bool CDocument::DoDialogAttachSoundFile() {
    if (DocumentType() != kWKDocumentTypeScore) return false;
    const ZKFilePath previous = Prefs().Sound_FilePath;
    ZKFilePath path;
    if (!CBDialogChooseReadableSound(CBSoundSearchFolder(previous, FilePath()), &path,
                                     "Choose a Sound File", fWindow.get())) {
        return false;
    }
    return TakeSoundFile(path);
}

bool CDocument::AskAboutUnreadableSound() {
    const WKAudioSource* source = AudioSource();
    if (source == nullptr) return false;
    // A file still at the path was found but not read: looking for it would not help.
    const ZKFilePath sound = source->Player().SoundPath();
    const juce::String question = ZKFileUtils::GetEntryKind(sound) != ZKFileUtils::kEntryMissing
                                      ? "The sound file \"" + ZK2JCString(sound.FileName()) +
                                            "\" cannot be read.\n\n" +
                                            CBDescribeUnreadableSound(sound) +
                                            "\n\nDo you want to choose another sound file ?"
                                      : JCStringFormatted(
                                            "The sound file \"%s\" was not found.\n\nDo you want "
                                            "to find this sound file ?",
                                            source->Player().SoundName().c_str());
    return JCAlertAskYesNo(question, true, fWindow.get()) && DoDialogAttachSoundFile();
}

bool CDocument::TakeSoundFile(const ZKFilePath& path) {
    if (!WKDocument::TakeSoundFile(path)) return false;
    if (auto* body = dynamic_cast<CSWindow*>(fWindow->GetBody()))
        body->NotifySoundFileHasChanged(false);
    return true;
}

void CDocument::idlingCallback() {
    if (fReadyCode != 0) {
        const int code = fReadyCode;
        fReadyCode = 0;
        OnNewDocumentReady(code);
    }
    const bool modified = IsModified();
    if (modified != fModifiedShown) {
        fModifiedShown = modified;
        UpdateTitle();
        RequestCommandRefresh();
    }
}

int CDocument::DoDocumentSave(unsigned int flags, bool* cancelled) {
    if (cancelled != nullptr) *cancelled = false;
    if (!NeedsSave()) return 0;
    if (IsInteractive(flags) && !FileExists())
        return DoDocumentSaveAs(FilePath(), flags, cancelled);
    ZKLogSetLastErrno(0);
    const int status = WKDocument::DoDocumentSave(flags, cancelled);
    if (status == 0) {
        fModifiedShown = IsModified();
        UpdateTitle();
        CMenuBarHelpers::AddToMenuRecentFiles(this);
    } else if (IsInteractive(flags)) {
        AlertWriteFailure(kSaveFailure, Name(), FilePath(), CBWriteAction::kSave, status,
                          fWindow.get());
    }
    return status;
}

int CDocument::DoDocumentSaveAs(const ZKFilePath& path, unsigned int flags, bool* cancelled) {
    bool panelCancelled = false;
    const int status = SaveAsWithPanel(path, flags, &panelCancelled);
    if (cancelled != nullptr) *cancelled = panelCancelled;
    return status;
}

namespace {

ZKFilePath FolderOf(const ZKFilePath& path) {
    ZKFilePath folder = path;
    folder.RemoveFileName();
    return folder;
}

}  // namespace

ZKFilePath CDocument::PathForPanels() const {
    ZKFilePath path = WKDocument::PathForPanels();
    // A never-saved document's path is its bare file name.
    if (path.IsRelative()) path.MakeAbsolute(FolderForFirstSave());
    return path;
}

ZKFilePath CDocument::FolderForFirstSave() const {
    // Beside the sound the Score was made from, which is where its user keeps that work; the
    // program's own folder, where a bare name would resolve, is not the user's to write.
    const bool besideSound =
        DocumentType() == kWKDocumentTypeScore && Prefs().Sound_FilePath.IsAbsolute();
    return CBPanelFolders::StartFolder(
        CBPanelFolders::kSaveDocument,
        besideSound ? FolderOf(Prefs().Sound_FilePath) : ZKFilePath());
}

juce::String CDocument::DescribeFileOpenElsewhere(const juce::File& file) const {
    const ZKFilePath path = JC2ZKFilePath(file, false);
    if (path.IsEmpty() || WKDocumentMgr::sShared.GetDocumentByFilePath(path, this) == nullptr)
        return {};
    return "\"" + file.getFileName() +
           "\" is open in another window.\n\nTwo windows on one file would each replace the "
           "other's work at their next save. Close that window first, or save under another "
           "name.";
}

int CDocument::SaveAsWithPanel(const ZKFilePath& path, unsigned int flags, bool* cancelled) {
    ZKFilePath chosen = path.IsEmpty() ? PathForPanels() : path;
    if (IsInteractive(flags)) {
        if (chosen.IsRelative()) chosen.MakeAbsolute(FolderForFirstSave());
        WKDocumentMgr::sShared.ResolveDocumentFilePath(&chosen, DocumentType());
        // Only the type's own extension: the file the panel asks about is the file written.
        if (!JCDialogSaveFile(
                &chosen, "Save Document", SaveExtensionOfType(DocumentType()), fWindow.get(),
                [this](const juce::File& file) { return DescribeFileOpenElsewhere(file); })) {
            *cancelled = true;
            return 0;
        }
        CBPanelFolders::RememberFolderOf(CBPanelFolders::kSaveDocument, chosen);
        flags |= kWKDocOpReplaceFile;
    }
    bool engineCancelled = false;
    ZKLogSetLastErrno(0);
    const int status = WKDocument::DoDocumentSaveAs(chosen, flags, &engineCancelled);
    if (status != 0) {
        if (IsInteractive(flags)) {
            AlertWriteFailure(kSaveFailure, Name(), chosen, CBWriteAction::kSaveAs, status,
                              fWindow.get());
        }
        return status;
    }
    fModifiedShown = IsModified();
    UpdateTitle();
    CMenuBarHelpers::AddToMenuRecentFiles(this);
    return 0;
}

int CDocument::DoDocumentExport(const ZKFilePath& path, unsigned int flags, bool* cancelled) const {
    if (cancelled != nullptr) *cancelled = false;
    ZKFilePath chosen = path.IsEmpty() ? PathForPanels() : path;
    if (IsInteractive(flags)) {
        if (chosen.IsRelative()) chosen.MakeAbsolute(FolderForFirstSave());
        WKDocumentMgr::sShared.ResolveDocumentFilePath(&chosen, ZKString("xml"));
        if (!JCDialogSaveFile(&chosen, "Export Document", "xml", fWindow.get())) {
            if (cancelled != nullptr) *cancelled = true;
            return 0;
        }
        flags |= kWKDocOpReplaceFile;
    }
    bool engineCancelled = false;
    ZKLogSetLastErrno(0);
    const int status = WKDocument::DoDocumentExport(chosen, flags, &engineCancelled);
    if (status != 0 && IsInteractive(flags)) {
        AlertWriteFailure("Failed to export the document", Name(), chosen, CBWriteAction::kExport,
                          status, fWindow.get());
    }
    return status;
}

int CDocument::DoDocumentClose(unsigned int flags, bool* cancelled) {
    if (cancelled != nullptr) *cancelled = false;
    if (IsInteractive(flags) && (flags & kDocOpQuiet) == 0 && IsModified()) {
        fWindow->toFront(true);
        const int answer = JCAlertCustom(
            "Do you want to save the changes to" + Quoted(Name()) + " before closing ?", "Save",
            "Don't Save", "Cancel", {}, false, fWindow.get());
        if (answer == kCloseAnswerSave) {
            bool saveCancelled = false;
            // Through the executor, which asks first when another program changed the file.
            const int status = WKGandler::sShared.SaveDocument(*this, flags, &saveCancelled);
            // A failed save has shown its alert; closing now would lose the changes it kept.
            if (saveCancelled || status != 0) {
                if (cancelled != nullptr) *cancelled = true;
                return status;
            }
        } else if (answer != kCloseAnswerDontSave) {
            if (cancelled != nullptr) *cancelled = true;
            return 0;
        }
    }
    if (ZKScoxpMgr::sShared.IsExportingDocument(DocumentID())) {
        if (IsInteractive(flags)) {
            fWindow->toFront(true);
            // The export must not end under the question: its answer is about a running export.
            ZKScoxpMgr::sShared.HoldConclusions();
            // A quit is carried out once the export has ended: the user is told before choosing.
            const bool quitting =
                CApplication::sShared != nullptr && CApplication::sShared->IsQuitting();
            const int answer = JCAlertCustom(
                "The document" + Quoted(Name()) + " is being exported. " +
                    (quitting ? "Do you want to stop the export and quit?\n\nWhat the export has "
                                "written so far will be removed. Continue Export lets it finish; "
                                "Zonoscribe quits once it has ended."
                              : "Do you want to stop the export and close it?\n\nWhat the "
                                "export has written so far will be removed."),
                "Stop Export", "Continue Export", {}, {}, false, fWindow.get());
            ZKScoxpMgr::sShared.ReleaseConclusions();
            if (answer != kExportAnswerStop) {
                // A quit that closes this document is carried out once the export has ended.
                if (CApplication::sShared != nullptr) CApplication::sShared->NoteExportContinued();
                if (cancelled != nullptr) *cancelled = true;
                return 0;
            }
        }
        ZKScoxpMgr::sShared.StopJobsOfDocument(DocumentID());
    }
    fWindow->SetFullScreen(false);
    // Deletes this document and its window.
    return WKDocument::DoDocumentClose(flags, cancelled);
}

void CDocument::DoDocumentActivate() {
    if (fWindow != nullptr) fWindow->toFront(true);
}

void* CDocument::GetUIFrameworkWindowPtr() const {
    return fWindow.get();
}

void CDocument::NotifyGandlerListeners(const ZKTreeActionParam& param) {
    if (fWindow != nullptr) fWindow->NotifyGandlerListeners(param);
    const uint32_t kinds = param.ResultKinds();
    if ((kinds & 0xFF00u) == kZKTreeActionRevised) CRubrics::sShared.NotifyRefreshInspector();
    // Nodes made, deleted or moved: objects that a rubric's panels edit may be gone before its
    // next pass.
    if ((kinds & (kZKTreeActionCreated | kZKTreeActionDeleted | kZKTreeActionLinked)) != 0)
        CRubrics::sShared.NotifyDropFollowed(this, false);
    if ((kinds & 0xFFu) != 0) RequestCommandRefresh();
}

bool CDocument::ApplyUserSettingsToDocument(const ZKDictionary& settings) {
    if (fWindow != nullptr) fWindow->ApplyUserSettingsToDocWindow(settings);
    return true;
}

bool CDocument::GrabUserSettingsFromDocument(ZKDictionary* settings) const {
    settings->Clear();
    if (fWindow != nullptr) fWindow->GrabUserSettingsFromDocWindow(settings);
    return true;
}
