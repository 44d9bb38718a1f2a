#pragma once

#include <string>

#include "kernel/files/ZKFilePath.h"
#include "kernel/values/ZKXmlProperties.h"

// The caches file "Zonoscribe-Caches.xml" of the Settings folder: the recent files of the File
// menu, kept from one run to the next in the XML form of a properties file (ZKXmlProperties.h),
// one value a full path, most recent first: "RecentFile1" to "RecentFile10". A path is kept whole,
// whatever characters it holds, a line break included. A file of the former form, the one value
// "RecentFiles" holding the paths one a line, is still read; the next save writes the new form.
//
// The file is read at start and written at the end only. It is read as every XML file from
// outside is, through the checked parse: a file that fails (not UTF-8, nested too deep, not XML,
// not of that form, larger than kMaxFileBytes), and any entry there that is not a regular file (a
// folder, a FIFO, a link to a device, a link that leads nowhere: never opened), restores no
// recent file and is set aside beside itself as kBadFileName (or the first numbered name free),
// so that the next start finds no bad file and the user still has its bytes; one log line names
// the file, the reason and where it went. The other values of a file that reads are kept, unless
// the file to write would then be larger than kMaxFileBytes, which the next start would refuse:
// they are then left out (one log line). Main thread only.
class CAppCaches {
public:
    static constexpr const char* kFileName = "Zonoscribe-Caches.xml";
    static constexpr const char* kBadFileName = "Zonoscribe-Caches.xml.bad";
    static constexpr const char* kRootName = "PROPERTIES";
    // The value of one recent file is this name and its place in the list, from 1.
    static constexpr const char* kRecentFileName = "RecentFile";
    // The former form's one value of every recent file.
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

    // The name of the recent file's value at the index, from 0.
    static std::string RecentFileValueName(int index);

private:
    // Reads the file at fPath into fProperties; 0, or the status and its reason.
    int Read(std::string* reason);
    // Whether the value is one of the recent files, in either form.
    static bool IsRecentFileValue(const std::string& name);

    ZKFilePath fPath;
    ZKXmlProperties fProperties;
    bool fWritable = false;
};
