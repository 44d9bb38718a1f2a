#pragma once

#include "kernel/files/ZKFilePath.h"
#include "kernel/text/ZKString.h"

class ZKValue;

// The services that the application offers every object class, built-in or plug-in: standard
// folders, application properties and locale texts. In the application the document engine
// defines them; in a plug-in they forward through the kernel host table, and answer as without
// an application when the table or its entry is absent.

// Indexes of the standard folders (0 is never filled).
inline constexpr unsigned int kWKStdPathApplication = 1;       // the application's folder
inline constexpr unsigned int kWKStdPathTemporary = 2;         // the system's temporary folder
inline constexpr unsigned int kWKStdPathRepository = 3;        // analysis cache files
inline constexpr unsigned int kWKStdPathBase = 4;              // base of the bundled folders
inline constexpr unsigned int kWKStdPathResources = 5;         // base / Resources
inline constexpr unsigned int kWKStdPathLanguages = 6;         // base / Resources / Languages
inline constexpr unsigned int kWKStdPathAppPlugins = 7;        // base / Plugins
inline constexpr unsigned int kWKStdPathShaders = 8;           // base / Shaders
inline constexpr unsigned int kWKStdPathTools = 9;             // base / Tools
inline constexpr unsigned int kWKStdPathAppDocuments = 10;     // base / Documents
inline constexpr unsigned int kWKStdPathUser = 11;             // the user's product folder
inline constexpr unsigned int kWKStdPathSettings = 12;         // user / Settings
inline constexpr unsigned int kWKStdPathLibraries = 13;        // user / Libraries
inline constexpr unsigned int kWKStdPathUserPlugins = 14;      // user / Plugins
inline constexpr unsigned int kWKStdPathScripts = 15;          // user / Scripts
inline constexpr unsigned int kWKStdPathTemplates = 16;        // user / Templates
inline constexpr unsigned int kWKStdPathDocumentation = 17;    // user / Documentation
inline constexpr unsigned int kWKStdPathSystemUser = 18;       // the system's "User" folder
inline constexpr unsigned int kWKStdPathSystemDesktop = 19;    // "Desktop"
inline constexpr unsigned int kWKStdPathSystemDocuments = 20;  // "Documents"
inline constexpr unsigned int kWKStdPathSystemPictures = 21;   // "Pictures"
inline constexpr unsigned int kWKStdPathSystemMovies = 22;     // "Movies"
inline constexpr unsigned int kWKStdPathSystemMusic = 23;      // "Music"
inline constexpr unsigned int kWKStdPathCount = 24;

// A standard folder by index (folder syntax); the null path for an index beyond the table or
// when nothing answers.
const ZKFilePath& WKGetStandardPath(unsigned int index);

// The standard folder with the file name set.
inline ZKFilePath WKGetStandardFilePath(unsigned int index, const ZKString& fileName) {
    ZKFilePath path = WKGetStandardPath(index);
    path.SetFileName(fileName);
    return path;
}

// An application property by name: "ApplicationName", "ApplicationVersion" or
// "ApplicationDirPath"; any other name empties the value and fails.
int WKGetApplicationProperty(const ZKString& name, ZKValue* value);

// Selects the locale domain of the texts that follow ("Application" for the built-in classes).
void WKLocaleSetDomain(const char* domain);
// The text to show for a text of the current domain.
const char* WKLocaleGetString(const char* text);
