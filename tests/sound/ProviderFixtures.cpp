/*
 * Creates, resizes and overwrites files for tests with plain POSIX calls. The functions return
 * false on failure and may then leave a file partly changed.
 */
#include "ProviderFixtures.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

namespace {

// Lowest byte first: 44100, which is 0xAC44, becomes 44 AC 00 00 in 4 bytes.
void PutLE(unsigned char* p, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) p[i] = static_cast<unsigned char>(value >> (8 * i));
}

}  // namespace

bool WriteSparseWav16(const std::string& path, uint32_t channels, uint64_t frames, uint32_t rate) {
    const uint64_t dataBytes = frames * channels * 2;
    // The RIFF size field holds 36 + dataBytes in 32 bits, so a larger sum cannot be written.
    if (dataBytes + 36 > 0xFFFFFFFFull) return false;
    unsigned char h[44] = {};
    std::memcpy(h, "RIFF", 4);
    PutLE(h + 4, 36 + dataBytes, 4);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    PutLE(h + 16, 16, 4);
    PutLE(h + 20, 1, 2);  // integer PCM
    PutLE(h + 22, channels, 2);
    PutLE(h + 24, rate, 4);
    PutLE(h + 28, uint64_t{rate} * channels * 2, 4);
    PutLE(h + 32, channels * 2, 2);
    PutLE(h + 34, 16, 2);
    std::memcpy(h + 36, "data", 4);
    PutLE(h + 40, dataBytes, 4);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool ok = ::write(fd, h, sizeof h) == static_cast<ssize_t>(sizeof h) &&
                    ::ftruncate(fd, static_cast<off_t>(sizeof h + dataBytes)) == 0;
    return ::close(fd) == 0 && ok;
}

bool CutFile(const std::string& path, uint64_t size) {
    return ::truncate(path.c_str(), static_cast<off_t>(size)) == 0;
}

bool CopyInPlace(const std::string& from, const std::string& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    // Without O_CREAT the target must already exist.
    const int out = ::open(to.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    bool ok = out >= 0;
    char buffer[65536];
    while (ok) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n <= 0) {
            // 0 is the end of the file, a negative value an error.
            ok = n == 0;
            break;
        }
        // A short write counts as a failure.
        ok = ::write(out, buffer, static_cast<size_t>(n)) == n;
    }
    ::close(in);
    if (out >= 0 && ::close(out) != 0) ok = false;
    return ok;
}
