// The repository fingerprint of any file: the content a document names as its sound may be
// anything, of any size. Input: a byte whose low five bits k make the file 2^k times as long as
// the rest of the input (the added length sparse, so that files of up to gigabytes are sampled),
// then the file's first bytes. A fingerprint is 16 upper-case hexadecimal digits, an empty file
// has none, and computing it again, cached or not, gives the same.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/repository/WKRepositoryMgr.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/sound_file_support.h"
#include "kernel/files/ZKFilePath.h"
#include "kernel/text/ZKString.h"

namespace {

bool IsUpperHex(const ZKString& text) {
    if (text.view().size() != 16) return false;
    for (const char c : text.view()) {
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const FuzzInputFile file(data + 1, size - 1, ".snd");
    const uint64_t length =
        std::min<uint64_t>(static_cast<uint64_t>(size - 1) << (data[0] & 31u), uint64_t{1} << 40);
    Check(truncate(file.Path().c_str(), static_cast<off_t>(length)) == 0);
    const ZKFilePath path(file.Path());

    WKRepositoryMgr& mgr = WKRepositoryMgr::sShared;
    mgr.Terminate();
    const ZKString first = mgr.GetSoundFileChecksumUUID(path);
    // A file whose sampled bytes and size hash to 0 (a zero-filled one of a multiple of 4 MiB)
    // has none either.
    Check(first.IsEmpty() || IsUpperHex(first));
    Check(length > 0 || first.IsEmpty());
    Check(mgr.GetSoundFileChecksumUUID(path) == first);
    mgr.Terminate();
    Check(mgr.GetSoundFileChecksumUUID(path) == first);
    mgr.Terminate();
    return 0;
}
