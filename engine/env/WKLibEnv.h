#pragma once

#include "kernel/containers/ZTArray.h"
#include "kernel/files/ZKFilePath.h"
#include "objects/plugin/WKServices.h"

class ZKValue;

// The engine's environment: the table of the 24 standard folders (indexes in
// objects/plugin/WKServices.h) that every part of the program and the plug-ins ask for by index,
// and the application's properties.
// Static state, used on the main thread only.
//
// The repository (index 3), where the analysis caches live, is unset until InitRepository; while
// it is unset or its write test failed, index 3 answers the user's private default repository
// folder (in the cache folder, made 0700 and checked as the temporary folder is; empty while
// StdPaths is off). Once anybody has asked for index 3 the repository can no longer change.
//
// The engine's start-up and shut-down reach the object model, the tree, the sound engine and the
// documents, so they live in the engine library; they set this state through EnterStarted and
// EnterStopped.
class WKLibEnv {
public:
    // Fills the table from the two roots: the application's folder and, when the application
    // runs from its bundle, the base folder "<application folder>/Bundled/" and the user's
    // product folder "<Documents>/Zonoscribe/"; outside a bundle both roots are the application's
    // folder. The environment may override the user's root. Every entry has folder syntax;
    // nothing is created. The repository (index 3) stays empty here. With gWKLib's StdPaths off
    // the table holds 24 empty paths.
    static void InitStandardPaths();

    // The entry at the index; the null path beyond the table (all of it before
    // InitStandardPaths). The repository answers the temporary folder while it is not set.
    static const ZKFilePath& GetStandardPath(unsigned int index);

    // An application property by exact name: "ApplicationName" (the text "Zonoscribe"),
    // "ApplicationVersion" (the text "3.9.1b"), "ApplicationDirPath" (the application's folder
    // as a path value); 0. Any other name empties the value and logs −570 "Application don't
    // have the property \"%s\"".
    static int GetApplicationProperty(const ZKString& name, ZKValue* value);

    // The repository: the folder (folder syntax) is stored, with an empty entry for the default
    // folder itself, and tested by creating a file of 512 zero bytes in it exclusively (a drawn
    // name, never through a link, 0600) and removing it. −1 (not logged) before the start or
    // once index 3 was asked for; 0 when the test passed; otherwise −569 "Can't find the
    // repository \"%s\"" with the path as stored, and index 3 answers the default folder.
    static int InitRepository(const ZKFilePath& path);
    // Whether the repository passed its write test.
    static bool IsUserRepositoryOk() { return sRepositoryOk; }
    // Entry 3 as stored (the null path before the start).
    static const ZKFilePath& GetUserRepository();
    // The user's private default repository folder, which entry 3 stores as empty (the null
    // path before the start or with StdPaths off). Asking for it does not fix the repository.
    static const ZKFilePath& GetDefaultRepository() { return sDefaultRepository; }
    static bool IsInitialized() { return sInitialized; }

    // The state after a start: initialised, the repository counted as tested and unused.
    static void EnterStarted();
    // The state after a stop: not initialised, the repository flags cleared, the table emptied
    // (every index answers the null path).
    static void EnterStopped();

private:
    static ZTArray<ZKFilePath> sStandardPaths;
    static ZKFilePath sDefaultRepository;
    static bool sInitialized;
    static bool sRepositoryOk;
    static bool sRepositoryUsed;
};
