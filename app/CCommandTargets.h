#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class WKDocument;

// The command targets through which JUCE's command manager reaches the program's commands. Every
// window of the program is one, claims every command of the table, and makes every command
// inactive while the application is silent. Main thread only.
class CBaseCommandTarget : public juce::ApplicationCommandTarget {
public:
    // Registers this target's commands with the application's command manager and, for a
    // window, listens to its keys through the manager's key mappings, so that the shortcuts
    // pressed in it reach the commands. Every window calls it at the end of its construction;
    // without a running application it does nothing.
    void FinishSetupCommandTarget();

    // The nearest parent component that is a command target.
    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    // Every id of the table.
    void getAllCommands(juce::Array<juce::CommandID>& commands) override;
};

// The commands that need no document: the about box, help, the console, quitting, new, open,
// import, templates. The base of the main window and of the utility windows.
class CAppCommandTarget : public CBaseCommandTarget {
public:
    void getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info) override;
    // False while silent and for the ids this target does not run. Before the start has
    // completed, every command is kept for then (CApplication::HoldUntilStarted): true.
    bool perform(const InvocationInfo& info) override;
};

// The commands of one document (close, save, save as, export as XML); everything else goes to the
// application's. The document is not owned and must outlive the target.
class CDocCommandTarget : public CAppCommandTarget {
public:
    explicit CDocCommandTarget(WKDocument* document) : fDocument(document) {}

    WKDocument* GetDocument() const { return fDocument; }

    void getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info) override;
    bool perform(const InvocationInfo& info) override;

private:
    WKDocument* fDocument;
};
