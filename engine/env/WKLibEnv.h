#pragma once

#include "kernel/containers/ZTArray.h"
#include "kernel/files/ZKFilePath.h"
#include "objects/plugin/WKServices.h"

class ZKValue;

// The engine's environment: the table of the 24 standard folders (indexes in
// objects/plugin/WKServices.h) that every part of the program and the plug-ins ask for by index,
// and the application's properties.
// Static state, used on the main thread only.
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

private:
    static ZTArray<ZKFilePath> sStandardPaths;
};
