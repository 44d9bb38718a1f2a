#pragma once

#include "kernel/files/ZKFilePath.h"
#include "kernel/values/ZKXmlProperties.h"

// The caches file "Zonoscribe-Caches.xml" of the Settings folder: the recent files of the File
// menu, kept from one run to the next in the XML form of a properties file (ZKXmlProperties.h),
// the one value "RecentFiles" holding their full paths, most recent first, one a line.
//
// The file is read at start and written at the end only. It is read as every XML file from
// outside is, through the checked parse: a file that fails (not UTF-8, nested too deep, not XML,
// not of that form, larger than kMaxFileBytes, or not a regular file) restores no recent file and
// is set aside beside itself as kBadFileName (or the first numbered name free), so that the next
// start finds no bad file and the user still has its bytes; one log line names the file, the
// reason and where it went. Main thread only.
class CAppCaches {
public:
    static constexpr const char* kFileName = "Zonoscribe-Caches.xml";
    static constexpr const char* kBadFileName = "Zonoscribe-Caches.xml.bad";
    static constexpr const char* kRootName = "PROPERTIES";
    static constexpr const char* kRecentFilesName = "RecentFiles";
    // Ten paths of at most 1023 bytes, escaped, fit many times over.
    static constexpr unsigned long long kMaxFileBytes = 1 << 20;
    // How many unreadable caches files are kept beside the file at most.
    static constexpr unsigned int kMaxKeptFiles = 999;

    // Reads the caches file of the Settings folder and restores the recent files from it (none
    // for a missing or unreadable file). The other values of the file are kept for Save.
    void Load(const ZKFilePath& settingsFolder);
    // Stores the current recent files and writes the file when they changed or it is missing.
    // Nothing without a Load, nor after an unreadable file could not be set aside: its bytes are
    // left as they are.
    void Save();

    // The file that Load read or set aside; empty before.
    const ZKFilePath& FilePath() const { return fPath; }

private:
    ZKFilePath fPath;
    ZKXmlProperties fProperties;
    bool fWritable = false;
};
