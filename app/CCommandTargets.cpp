/*
 * Tells JUCE which commands each window offers and runs the one chosen. Every target lists the
 * whole id range; getCommandInfo then sets whether a command is active and ticked, and perform
 * dispatches on its id. A document's target handles its own commands and passes the others to the
 * application target it derives from. Both refuse to run anything while the application is silent.
 * Application commands chosen too early are held by the application and later sent again by id
 * through the command manager, which must exist before a target is set up.
 */
#include "app/CCommandTargets.h"

#include "app/CApplication.h"
#include "app/CCommands.h"
#include "app/rubrics/CRubrics.h"
#include "engine/commands/WKCommands.h"
#include "engine/commands/WKGandler.h"
#include "engine/commands/WKGandlerParam.h"
#include "engine/documents/WKDocument.h"

namespace {

// Without an application object the answer is false, so targets then behave as they do in normal
// running.
bool IsSilent() {
    return CApplication::sShared != nullptr && CApplication::sShared->IsCommandManagerSilent();
}

// The application's commands that are always offered.
bool IsAlwaysActiveAppCommand(int id) {
    switch (id) {
        case kWKCmdID_ApplicationShowAbout:
        case kWKCmdID_ApplicationShowAppHome:
        case kWKCmdID_ApplicationShowWebHelp:
        case kWKCmdID_ApplicationShowWebSite:
        case kWKCmdID_ApplicationShowPreferences:
        case kWKCmdID_ApplicationShowPrefAudioSetup:
        case kWKCmdID_ApplicationShowProviders:
        case kWKCmdID_ApplicationClearConsole:
        case kWKCmdID_ApplicationQuit:
        case kWKCmdID_DocumentNewScore:
        case kWKCmdID_DocumentNewLibrary:
        case kWKCmdID_DocumentNewFromZemplate:
        case kWKCmdID_DocumentOpen:
        case kWKCmdID_DocumentImportFromXML:
            return true;
        default:
            return false;
    }
}

// Asks the command manager for the command again, for a command kept until the start completes:
// whichever window holds the keyboard then runs it.
void InvokeAgain(int id) {
    if (CApplication::sShared == nullptr) return;
    // The false asks for a synchronous call, so the command has run when this returns.
    if (juce::ApplicationCommandManager* manager = CApplication::sShared->GetCommandManager())
        manager->invokeDirectly(id, false);
}

// The commands that show and hide the rubrics, numbered as the rubrics are.
bool IsRubricCommand(int id) {
    // Relies on the rubric ids being consecutive from the player to the libraries. An id placed
    // between them would be offered and ticked as a rubric.
    return id >= kWKCmdID_DocumentShowRubricPlayer && id <= kWKCmdID_DocumentShowRubricLibraries;
}

}  // namespace

void CBaseCommandTarget::FinishSetupCommandTarget() {
    if (CApplication::sShared == nullptr) return;
    juce::ApplicationCommandManager* manager = CApplication::sShared->GetCommandManager();
    if (manager == nullptr) return;
    // Registering calls back into getAllCommands and getCommandInfo, which are virtual. It must
    // therefore run once the final class is in place, since a call from a base class's constructor
    // would get the base's descriptions.
    manager->registerAllCommandsForTarget(this);
    // A command target need not be a component, so the cast finds out whether there are keys to
    // listen to.
    if (auto* component = dynamic_cast<juce::Component*>(this)) {
        component->addKeyListener(manager->getKeyMappings());
    }
}

juce::ApplicationCommandTarget* CBaseCommandTarget::getNextCommandTarget() {
    return findFirstTargetParentComponent();
}

void CBaseCommandTarget::getAllCommands(juce::Array<juce::CommandID>& commands) {
    // The ids are consecutive, and the upper bound is the first id past the table. Listing a
    // command does not mean that it can run now: that is told by its active state.
    for (int id = kWKCommandFirstID; id < kWKCommandFirstID + kWKCommandCount; ++id) {
        commands.add(id);
    }
}

void CAppCommandTarget::getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info) {
    // Not forced, so a description that already has a name keeps its text and keys, and only the
    // states below are set anew.
    CCommands::SetupCommandInfo(id, info, false);
    // The states are set whatever the info held: JUCE hands in a copy of the description that
    // the last registering target left, with that target's states.
    const bool console = id == kWKCmdID_ApplicationShowConsole;
    const bool rubric = IsRubricCommand(id);
    info.setActive(!IsSilent() && (IsAlwaysActiveAppCommand(id) || console || rubric));
    info.setTicked((console && CApplication::IsConsoleVisible()) ||
                   (rubric && CRubrics::sShared.IsVisible(id)));
}

bool CAppCommandTarget::perform(const InvocationInfo& invocation) {
    // Comes before the hold, so a command that arrives during silence is dropped and not kept for
    // later.
    if (IsSilent()) return false;
    CApplication* app = CApplication::sShared;
    // Before the start completes the classes, the plug-ins and the repository are not there:
    // the command waits for them.
    if (app != nullptr && app->HoldUntilStarted(invocation.commandID,
                                                [id = invocation.commandID] { InvokeAgain(id); })) {
        // Reported as handled, since the command is kept. The stored action holds a copy of the id
        // alone, because the invocation does not outlive this call.
        return true;
    }
    WKGandlerParam param(nullptr);
    switch (invocation.commandID) {
        case kWKCmdID_ApplicationShowAbout:
            // Needs the application object. Without one nothing is shown, yet the command still
            // counts as handled.
            if (app != nullptr) app->DoCmd_ApplicationShowAbout();
            return true;
        case kWKCmdID_ApplicationShowAppHome:
            CApplication::DoCmd_ApplicationShowAppHome();
            return true;
        case kWKCmdID_ApplicationShowWebHelp:
            CApplication::DoCmd_ApplicationShowWebHelp();
            return true;
        case kWKCmdID_ApplicationShowWebSite:
            CApplication::DoCmd_ApplicationShowWebSite();
            return true;
        case kWKCmdID_ApplicationShowPreferences:
            CApplication::DoCmd_ApplicationShowPreferences();
            return true;
        case kWKCmdID_ApplicationShowPrefAudioSetup:
            CApplication::DoCmd_ApplicationShowPrefAudioSetup();
            return true;
        case kWKCmdID_ApplicationShowProviders:
            CApplication::DoCmd_ApplicationShowProviders();
            return true;
        case kWKCmdID_ApplicationShowConsole:
            CApplication::DoCmd_ApplicationShowConsole();
            return true;
        case kWKCmdID_ApplicationClearConsole:
            CApplication::DoCmd_ApplicationClearConsole();
            return true;
        case kWKCmdID_ApplicationQuit:
            WKGandler::sShared.DoCmd_ApplicationQuit(param, true);
            return true;
        case kWKCmdID_DocumentNewScore:
            WKGandler::sShared.DoCmd_DocumentNewScore(param, true);
            return true;
        case kWKCmdID_DocumentNewLibrary:
            WKGandler::sShared.DoCmd_DocumentNewLibrary(param, true);
            return true;
        case kWKCmdID_DocumentNewFromZemplate:
            CApplication::DoCmd_DocumentFromZemplateDialog();
            return true;
        case kWKCmdID_DocumentOpen:
            CApplication::DoCmd_DocumentOpenDialog();
            return true;
        case kWKCmdID_DocumentOpenRecent:
            // The sub-menu's title: its entries arrive as menu items.
            return true;
        case kWKCmdID_DocumentImportFromXML:
            CApplication::DoCmd_DocumentImportDialog();
            return true;
        case kWKCmdID_DocumentShowRubricPlayer:
        case kWKCmdID_DocumentShowRubricInspector:
        case kWKCmdID_DocumentShowRubricNavigation:
        case kWKCmdID_DocumentShowRubricLibraries:
            // The rubrics take the command id itself, the same one getCommandInfo passes to
            // IsVisible for the tick.
            CRubrics::sShared.ToggleVisible(invocation.commandID);
            return true;
        default:
            return false;
    }
}

void CDocCommandTarget::getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info) {
    CCommands::SetupCommandInfo(id, info, false);
    // Ids outside the document range follow the application's rules. Import is named apart because
    // it needs no document: it must stay offered even when this target has none.
    if (id < kWKCmdID_DocumentClose || id > kWKCmdID_DocumentExportAsXML ||
        id == kWKCmdID_DocumentImportFromXML) {
        CAppCommandTarget::getCommandInfo(id, info);
        return;
    }
    // Without a document nothing in the range is offered. Saving also needs unsaved changes: for
    // an unmodified document, close is active and save is not.
    const bool offered =
        fDocument != nullptr && (id != kWKCmdID_DocumentSave || fDocument->IsModified());
    info.setActive(!IsSilent() && offered);
    // Clears any tick that came in with the copied description.
    info.setTicked(false);
}

bool CDocCommandTarget::perform(const InvocationInfo& invocation) {
    if (IsSilent()) return false;
    // Carries this target's document, so the engine's command acts on the window's own document.
    WKGandlerParam param(fDocument);
    switch (invocation.commandID) {
        case kWKCmdID_DocumentClose:
            WKGandler::sShared.DoCmd_DocumentClose(param, true);
            return true;
        case kWKCmdID_DocumentSave:
            WKGandler::sShared.DoCmd_DocumentSave(param, true);
            return true;
        case kWKCmdID_DocumentSaveAs:
            WKGandler::sShared.DoCmd_DocumentSaveAs(param, true);
            return true;
        case kWKCmdID_DocumentExportAsXML:
            WKGandler::sShared.DoCmd_DocumentExportAsXML(param, true);
            return true;
        default:
            // The application's target repeats the silence test and adds the hold before the start
            // completes.
            return CAppCommandTarget::perform(invocation);
    }
}
