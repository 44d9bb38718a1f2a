#pragma once

#include <memory>
#include <span>

#include "kernel/files/ZKFilePath.h"
#include "kernel/text/ZKStringArray.h"

class WKSoundFileReader;

// When a reader of the table is tried.
enum WKSoundFileReaderTableMode {
    kWKReaderAlwaysTried = 0,
    kWKReaderTriedWhenSysNotPreferred = 1,
    kWKReaderTriedWhenSysPreferred = 2,
};

// One reader of the table: how to make one for a path (closed), and the extensions it is tried
// for (lower-case, built once).
struct WKSoundFileReaderTableEntry {
    std::unique_ptr<WKSoundFileReader> (*create)(const ZKFilePath& path);
    const ZKStringArray& (*extensions)();
    WKSoundFileReaderTableMode mode;
};

// The readers in the order the factory tries them: the system reader when preferred, the
// libsndfile reader, the MP3 reader, the system reader when not preferred.
std::span<const WKSoundFileReaderTableEntry> WKSoundFileReaderTable();
