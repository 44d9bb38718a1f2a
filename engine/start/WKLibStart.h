#pragma once

#include "kernel/text/ZKString.h"
#include "kernel/text/ZKStringArray.h"

class WKDocument;

// The engine's start and stop: the application shell calls Initialize once, early in its start
// (before the preferences file is read), LoadPlugins later in it, and Terminate once at its end.
// They reach the object model, the tree, the sound engine and the documents, so they live in the
// engine library; WKLibEnv (engine/env) keeps the state they set. Main thread only.
class WKLibStart {
public:
    // Starts the engine: the application clock and random seed, the welcome line when asked (the
    // first line logged), the file cache mode, the signal tables, the switches' hand-over to the
    // sound engine, the default application preferences, the standard folders, the size check
    // of the built-in classes, the document format and types, the tree actions behind action
    // handlers, and the five host tables with the eight sound entries filled (so before any
    // plug-in loads). 0; −1 when already started;
    // −799 when a built-in class differs from the size the plug-in interface publishes (logged:
    // every plug-in would misread every object), the engine then staying stopped.
    static int Initialize(bool logWelcome);
    // Stops the engine, when started: empties the pasteboard, destroys every panel, closes every
    // document without asking (modified or not), releases the sound providers and the custom
    // models, deletes the class records, empties the standard folders (every index answers the
    // null path) and clears the flags, then logs "# Zonoscribe has terminated.\n".
    static void Terminate();
    // Logs "\n# Zonoscribe 3.9.1b Starts (Linux 64 bits Application / 64 bits Audio
    // Treatments).\n\n".
    static void LogWelcome();

    // Builds the class system from the built-in classes and the plug-in folders: −1 before the
    // start (and after the stop), else the class builder's status (once per process; −798 after).
    static int LoadPlugins();
    // The names of the bundles that the class builder could not load.
    static const ZKStringArray& GetUnloadedPluginNames();
    // The size check of the 19 built-in classes: a "### ZKLib Fatal Error" line for each one that
    // differs; 0 or −799.
    static int CheckPluginInterfaceCoherency();

    // Fills a fresh Library document with the default shapes: a folder "Markers" (the locale's
    // text) with markers at (0, 0) and (0, 1), then a folder "Symbols" with one "-default" object
    // of each plug-in symbol class, by user name. 0, or the first failure: the document's
    // OnDocumentNew, a creation's error, or the handler's error for an object it did not add
    // (which is deleted). An empty name makes the document "Untitled <n>", which takes a number
    // from the untitled documents the user creates.
    static int BuildTreeOfDefaultShapes(WKDocument* document, const ZKString& name = ZKString());

    // The size check that Initialize runs; a test replaces it to see a failing start. Null
    // restores CheckPluginInterfaceCoherency.
    static void SetCoherencyCheck(int (*check)());
};

// Installs the application's log procedure for the kernel (main-thread lines only) and, when the
// kernel host table is installed, for the plug-ins that log through it.
void ZKSetCallback_ZKStatus_LogMessage(void (*proc)(const char* line));
