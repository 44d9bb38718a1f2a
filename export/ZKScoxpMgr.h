#pragma once

#include <memory>
#include <string>

#include "kernel/files/ZKFilePath.h"
#include "kernel/text/ZKString.h"

class ZKScoxpParam;

// The window that asked for an export, passed through to the user interface unchanged.
using ZKGUICaller = void;

// The fixed names of the files and folders that exports write.
inline constexpr char kZKScoxpSoundFileName[] = "sound";
inline constexpr char kZKScoxpSilenceFileName[] = "silence";
inline constexpr char kZKScoxpHtmlImagesDirName[] = "images";
inline constexpr char kZKScoxpHtmlSoundDirName[] = "sound";
inline constexpr char kZKScoxpHtmlHomeFileName[] = "home.html";
inline constexpr char kZKScoxpHtmlTemplateFileName[] = "HtmlTemplate.html";

// What the export asks of the user interface. The base class answers every question with false
// and shows nothing: it stands in until the application installs its own.
class ZKScoxpMgrLibext {
public:
    virtual ~ZKScoxpMgrLibext() = default;

    virtual bool ExecuteTool(const ZKFilePath& tool, const ZKString& arguments,
                             const ZKString& more);
    virtual bool DoDialogExportSetup(ZKScoxpParam* param, const ZKGUICaller* caller);
    virtual bool DoDialogExportPageSetup(const ZKGUICaller* caller);
    virtual bool DoDialogExportPrintAndPrint(const ZKScoxpParam& param, bool* printed,
                                             const ZKGUICaller* caller);
    virtual void DoWindowProgressShow(const ZKString& message);
    virtual void DoWindowProgressSetMessage(const ZKString& message);
    virtual void DoWindowProgressSetProgress(double fraction);
    virtual void DoWindowProgressSimulateProgress(double seconds);
    virtual void DoWindowProgressSimulateWait(double seconds);
    virtual void DoWindowProgressSetIndeterminate();
    virtual void DoWindowProgressHide();
    virtual bool DoAlertAskStopProcesses(const ZKGUICaller* caller);
    virtual void DoAlertConclusion(const ZKString& message, int status);
};

// The export manager: the one service through which a view exports what it shows. Main thread
// only.
class ZKScoxpMgr {
public:
    static ZKScoxpMgr sShared;

    ZKScoxpMgr();
    ~ZKScoxpMgr();
    ZKScoxpMgr(const ZKScoxpMgr&) = delete;
    ZKScoxpMgr& operator=(const ZKScoxpMgr&) = delete;

    // Installs the user interface (null: the base class, which does nothing).
    void SetZKLibExtendedFunctions(std::unique_ptr<ZKScoxpMgrLibext> libext);
    ZKScoxpMgrLibext& Libext() const { return *fLibext; }

    // The movie's sound file in the sound folder: "sound" with the movie sound format's
    // extension when the job uses the document's sound, else "silence.mp3" when silence is
    // allowed, else the empty path.
    static ZKFilePath ComputeSoundFilePath(const ZKScoxpParam& param, const ZKFilePath& soundDir,
                                           bool allowSilence);
    // Writes the movie folder's "home.html" from the application's template: 0,
    // kZKScoxpErrHtmlTemplate when the template cannot be read, kZKScoxpErrHtmlSave when the page
    // cannot be written.
    static int BuildAndSaveMovieHTML5(const ZKScoxpParam& param, const ZKFilePath& movieDir,
                                      const ZKFilePath& soundFile);
    // The page of a template for a job and its sound file: every placeholder of the template
    // replaced in one pass from left to right, so that no value is searched for placeholders.
    // The title is written as UTF-8 escaped for HTML text and attributes; numbers always with
    // "." as decimal separator.
    static std::string FillMovieTemplate(std::string_view pageTemplate, const ZKScoxpParam& param,
                                         const ZKFilePath& soundFile);
    // The Mac Roman text as UTF-8 with &, <, >, " and ' written as character references.
    static std::string EscapeHtmlText(const ZKString& text);

private:
    std::unique_ptr<ZKScoxpMgrLibext> fLibext;
};
