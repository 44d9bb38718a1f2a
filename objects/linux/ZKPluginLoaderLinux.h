#pragma once

#include <string>

#include "kernel/files/ZKFilePath.h"
#include "kernel/files/ZKFilePathArray.h"
#include "objects/plugin/ZKInterfaceRecord.h"

// Finds and loads plug-in bundles on Linux. A bundle is a folder "Name.bundle" whose executable is
// "Contents/x86_64-linux/Name.so". A bundle runs code inside the application, so only a regular
// file whose real path stays inside one of the plug-in folders is loaded, and only when the file
// and every folder between it and the plug-in folder belong to the user or to root and cannot be
// written by others. A bundle that is itself a symbolic link is refused. Each loaded executable is
// loaded once, by its absolute real path, and never unloaded.
class ZKPluginLoaderLinux {
public:
    // The folders with links resolved, in folder syntax, each once, in the given order; a
    // folder that does not exist is kept as given (its walk reports it) and an empty one dropped.
    static ZKFilePathArray CanonicalFolders(const ZKFilePathArray& folders);

    // The absolute real path of the bundle's executable, when the rules above let it be loaded
    // from one of the canonical folders; otherwise false with the reason in *reason.
    static bool CheckBundle(const ZKFilePath& bundle, const ZKFilePathArray& folders,
                            std::string* realPath, std::string* reason);

    // Checks the bundle, loads its executable (all symbols bound now, kept local) and finds its
    // "pluginMain". 0 with *entry set and the load logged; otherwise *entry null and −568
    // "Can't load the plugin \"%s\"" (the bundle's short name) logged with a second line that
    // gives the reason. *realPath (when given) receives the executable's real path, also on
    // failure when it could be found.
    static int LoadPlugin(const ZKFilePath& bundle, const ZKFilePathArray& folders,
                          ZKEntryProc* entry, std::string* realPath);
};
