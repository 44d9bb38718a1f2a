#pragma once

#include <string>

#include "kernel/containers/ZTArray.h"
#include "kernel/files/ZKFilePath.h"
#include "kernel/files/ZKFilePathArray.h"
#include "kernel/text/ZKStringArray.h"
#include "objects/plugin/ZKInterfaceRecord.h"

// Builds the class system at start-up: runs the entry procedure of every built-in class, loads
// the plug-in bundles of the two plug-in folders and runs theirs, and completes registration.
// Main thread only, once per process.
class ZKClassBuilder {
public:
    // Empties the list of unloaded names, opens registration (its error is returned), builds
    // the built-in classes (their error is returned, registration left open), the plug-in
    // classes, and completes registration: its status.
    static int LoadPluginsAndBuildClasses();
    // Runs the built-in classes' entry procedures in their fixed order; the first failure stops
    // and is returned.
    static int BuildInternalClasses();
    // Walks the application's and the user's plug-in folders (standard folders 7 and 14, links
    // resolved, each once) with their sub-folders for bundles and loads each bundle once, in
    // path order; the short name of each bundle that fails is listed. A missing folder is logged
    // and passed over; when no folder can be walked nothing is loaded. Returns 0.
    static int BuildExternalClasses();
    // Calls the entry procedure with an interface record of this image's tables (external 1 for
    // a plug-in). −1 for a null procedure; −791 "In class <%s>, pluginMain() has returned error
    // %d" when it fails, the classes it registered being withdrawn.
    static int CreateClassWithEntryProc(ZKEntryProc procedure, const ZKString& name, bool external);
    // Loads the bundle from one of the canonical plug-in folders and runs its entry procedure.
    static int CreateClassWithPlugin(const ZKFilePath& bundle, const ZKFilePathArray& folders);

    // Compares the size of each built-in class as the application is built with the size the
    // plug-in interface publishes; a difference logs "### ZKLib Fatal Error: sizeof(%s) is %u in
    // Kernel and %u in Interface.\n" for each class and fails with −799, since plug-ins built
    // against the interface would misread every object.
    static int CheckPluginInterfaceCoherency();
    // One class of that check: 0, or −799 after the line.
    static int _CheckKerIntObjectSize(const char* name, unsigned int kernelSize,
                                      unsigned int index);

    // The names of the bundles and classes that could not be loaded by the last build.
    static const ZKStringArray& UnloadedPluginNames() { return sUnloadedPluginNames; }

private:
    static ZKStringArray sUnloadedPluginNames;
    // The real paths of the executables loaded so far: each is run once.
    static ZTArray<std::string> sLoadedPlugins;
};
