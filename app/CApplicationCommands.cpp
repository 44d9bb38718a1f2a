// The application's own commands: the about box, help, the console, and the open panels and menu
// entries that open documents.
#include "app/CApplication.h"
#include "app/CMenuBarHelpers.h"
#include "app/CPanelPref.h"
#include "app/CPanelProviders.h"
#include "app/CUtilWindowConsole.h"
#include "engine/commands/WKGandler.h"
#include "engine/commands/WKGandlerParam.h"
#include "engine/env/WKLibEnv.h"
#include "kernel/system/ZKLog.h"
#include "objects/plugin/WKServices.h"
#include "sound/readers/WKSoundFileReader.h"
#include "views/dialogs/CBPanelFolders.h"
#include "widgets/conversions/JCConversions.h"
#include "widgets/dialogs/JCDialogs.h"

namespace {

// The project's own lines of the about box, in one place: its web page (both web commands open
// it), its makers, its funding, its credits and the libraries the program is linked with.
constexpr const char* kWebSiteAddress = "https://zonoscribe.org/";
constexpr const char* kMakerLine = "Made by the Zonoscribe developers, 2024-2026.";
constexpr const char* kFundingLine = "Developed as free software, without outside funding.";
// One block of the about box. The unused places of the three names are null and GetAboutText skips
// them, so a section with a fourth name needs a larger array here first.
struct CreditSection {
    const char* heading;
    const char* names[3];
};
constexpr CreditSection kCredits[] = {
    {"Coordination", {"The Zonoscribe project", nullptr, nullptr}},
    {"Development", {"The Zonoscribe developers", nullptr, nullptr}},
    {"Contributors", {"Everyone who reported a fault or tried a score", nullptr, nullptr}},
};
struct Library {
    const char* name;
    const char* address;
};
constexpr Library kLibraries[] = {
    {"JUCE 7.0.5", "https://juce.com/"},
    {"FFmpeg", "https://ffmpeg.org/"},
    {"libsndfile", "https://libsndfile.github.io/libsndfile/"},
    {"libmad", "https://www.underbit.com/products/mad/"},
    {"LAME", "https://lame.sourceforge.io/"},
    {"FFTW3", "https://www.fftw.org/"},
    {"Cairo", "https://www.cairographics.org/"},
    {"Pango", "https://pango.gnome.org/"},
    {"FreeType", "https://freetype.org/"},
    {"fontconfig", "https://www.freedesktop.org/wiki/Software/fontconfig/"},
    {"libpng", "http://www.libpng.org/pub/png/libpng.html"},
    {"libjpeg-turbo", "https://libjpeg-turbo.org/"},
    {"libtiff", "https://libtiff.gitlab.io/libtiff/"},
    {"gdk-pixbuf", "https://gitlab.gnome.org/GNOME/gdk-pixbuf"},
    {"TinyXML", "https://sourceforge.net/projects/tinyxml/"},
};

constexpr const char* kAppHomeMissingText =
    "Cant find the application's folder and its documentation !";
// Types reach the file chooser as bare names without dots, parted by semicolons when there are
// several.
constexpr const char* kDocumentTypes = "zkl;zks";
constexpr const char* kImportTypes = "xml";
constexpr const char* kZemplateTypes = "zks";

// The text passed in is itself the lookup key, so changing a literal at a call also changes what
// is looked up. The domain is set on every call, just before the lookup, so the result does not
// hang on which domain was set last.
juce::String Localised(const char* text) {
    WKLocaleSetDomain("Application");
    return ZK2JCString(ZKString(WKLocaleGetString(text)));
}

// Opens each path by its own command, going on after a failure (the engine reports it).
// Opens the file (as a template, or imports it) as a user asked: a failure is said in an alert.
// The command's status.
int OpenOne(const ZKFilePath& path, bool asZemplate, bool import) {
    // The parameter is built on no document; the file travels as the DocPath option instead.
    WKGandlerParam param(nullptr);
    param.WithOptionAsZKFilePath("DocPath", path);
    // The option is added only for a template and is otherwise absent, not set to false.
    if (asZemplate) param.WithOptionAsBool("Zemplate", true);
    // The import flag alone picks the command. No caller here sets both flags: opening passes
    // false and false, importing false and true, a template true and false.
    return import ? WKGandler::sShared.DoCmd_DocumentImportFromXML(param, true)
                  : WKGandler::sShared.DoCmd_DocumentOpen(param, true);
}

// Runs the paths one after another in the array's order and drops each status, so callers that
// need the result of a single file use OpenOne.
void OpenEach(const ZKFilePathArray& paths, bool asZemplate, bool import) {
    for (const ZKFilePath& path : paths) OpenOne(path, asZemplate, import);
}

// Open, Import and the templates share where they start with the library list's chooser: where
// the user last opened a document, else the documents folder, never the program's start folder.
void OpenWithPanel(const char* title, const char* types, bool asZemplate, bool import) {
    // The chooser fills this array through the pointer. When it returns false nothing is opened.
    // The title is translated at this point, so callers hand in the plain literal.
    ZKFilePathArray paths;
    if (CBPanelFolders::OpenFiles(CBPanelFolders::kOpenDocument, &paths, Localised(title), types,
                                  true)) {
        OpenEach(paths, asZemplate, import);
    }
}

void OpenWebSite() {
    // The desktop's program gets the address as its one argument: no shell ever reads it.
    if (!JCExecuteOpen(kWebSiteAddress)) {
        // A failure goes to the log only, with no alert, unlike DoCmd_ApplicationShowAppHome,
        // which warns the user.
        ZKLog("# The web page %s could not be opened.\n", kWebSiteAddress);
    }
}

}  // namespace

juce::String CApplication::GetWebSiteAddress() {
    return kWebSiteAddress;
}

juce::String CApplication::GetAboutText() {
    // The fixed name and version stand in when no application object exists, so the text can be
    // built without one.
    const juce::String name = sShared != nullptr ? sShared->getApplicationName() : "Zonoscribe";
    const juce::String version = sShared != nullptr ? sShared->getApplicationVersion() : "3.9.1b";
    juce::String text;
    text << name << " " << version << "\n";
    text << "64 bits Application / "
         << "64 bits Audio Treatments\n";
    text << kMakerLine << "\n\n " << kFundingLine << "\n\n";
    for (const CreditSection& section : kCredits) {
        text << Localised(section.heading) << "\n";
        for (const char* person : section.names) {
            if (person != nullptr) text << "  " << person << "\n";
        }
        text << "\n";
    }
    text << Localised("Third Party Libraries") << "\n";
    for (const Library& library : kLibraries) {
        text << library.name << "\t" << library.address << "\n";
    }
    text << "\n";
    // The last line holds the count, then each extension between slashes. With two extensions, wav
    // and aif, it reads "2 Recognized Sound File's Extensions / wav / aif /".
    const ZKStringArray& extensions = WKSoundFileReader::GetRecognizedFileExtensions();
    text << "\n"
         << juce::String(static_cast<unsigned>(extensions.size())) << " "
         << "Recognized Sound File's Extensions"
         << " /";
    for (const ZKString& extension : extensions) text << " " << ZK2JCString(extension) << " /";
    text << "\n";
    return text;
}

void CApplication::DoCmd_ApplicationShowAbout() {
    JCAlertMessage(GetAboutText());
}

void CApplication::DoCmd_ApplicationShowAppHome() {
    const juce::File folder(ZK2JCString(WKLibEnv::GetStandardPath(kWKStdPathUser).String()));
    // The folder test comes first and cuts the condition short, so a missing folder is never
    // handed to the desktop. A missing folder and a failed open end in the same warning.
    if (!folder.isDirectory() || !JCExecuteOpen(folder.getFullPathName())) {
        JCAlertWarning(Localised(kAppHomeMissingText), 0);
    }
}

void CApplication::DoCmd_ApplicationShowWebHelp() {
    OpenWebSite();
}

void CApplication::DoCmd_ApplicationShowWebSite() {
    OpenWebSite();
}

void CApplication::DoCmd_ApplicationShowPreferences() {
    DoDialogPreferences();
}

void CApplication::DoCmd_ApplicationShowPrefAudioSetup() {
    DoDialogPrefAudioSetup();
}

void CApplication::DoCmd_ApplicationShowProviders() {
    DoShowWindowProviders();
}

void CApplication::DoCmd_ApplicationShowConsole() {
    // One command both shows and hides the console, by reversing its present visibility. Without a
    // console window nothing happens.
    if (CUtilWindowConsole* console = GetConsoleWindow()) console->Show(!console->isVisible());
}

void CApplication::DoCmd_ApplicationClearConsole() {
    if (CUtilWindowConsole* console = GetConsoleWindow()) console->Clear();
}

void CApplication::DoCmd_DocumentOpenDialog() {
    OpenWithPanel("Open Document(s)", kDocumentTypes, false, false);
}

void CApplication::DoCmd_DocumentImportDialog() {
    OpenWithPanel("Import Document(s)", kImportTypes, false, true);
}

void CApplication::DoCmd_DocumentFromZemplateDialog() {
    OpenWithPanel("Open Templates(s)", kZemplateTypes, true, false);
}

int CApplication::DoCmd_DocumentOpenFile(const ZKFilePath& path) {
    // Goes straight to OpenOne so that the command's status reaches the caller.
    return OpenOne(path, false, false);
}

void CApplication::DoCmd_DocumentOpenRecent(int index) {
    juce::String refusedName;
    ZKPathRefusal refusal = ZKPathRefusal::kNone;
    // The index counts from zero: the menu bar has already taken its first recent-file id off the
    // item's id. The lookup answers in two ways, by the path it returns and by the refused name
    // and reason it fills in.
    const ZKFilePath path = CMenuBarHelpers::GetFromMenuRecentFiles(index, &refusedName, &refusal);
    if (refusedName.isNotEmpty()) AlertNameRefused(refusedName, refusal);
    // Tested apart from the refusal, so an empty path without a refused name ends here silently,
    // and one with a name ends here after the alert.
    if (path.IsEmpty()) return;
    ZKFilePathArray paths;
    paths.push_back(path);
    OpenEach(paths, false, false);
}

void CApplication::DoCmd_DocumentOpenRecentClear() {
    CMenuBarHelpers::ClearMenuRecentFiles();
}

void CApplication::DoCmd_DocumentFromZemplateInMenu(int index) {
    juce::String refusedName;
    ZKPathRefusal refusal = ZKPathRefusal::kNone;
    // Works as DoCmd_DocumentOpenRecent does, with the index counted from the first template id,
    // and opens the path with the template option set.
    const ZKFilePath path = CMenuBarHelpers::GetFromMenuZemplates(index, &refusedName, &refusal);
    if (refusedName.isNotEmpty()) AlertNameRefused(refusedName, refusal);
    if (path.IsEmpty()) return;
    ZKFilePathArray paths;
    paths.push_back(path);
    OpenEach(paths, true, false);
}

void CApplication::DoCmd_DocumentShowWindowInMenu(int index) {
    // A null window, for an index that no longer leads to one, makes the command do nothing.
    // Otherwise the window is made visible before it is raised, as it may have been hidden, and
    // raising it also gives it the keyboard focus.
    if (juce::DocumentWindow* window = CMenuBarHelpers::GetFromMenuWindows(index)) {
        window->setVisible(true);
        window->toFront(true);
    }
}
