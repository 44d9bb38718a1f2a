#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/repository/WKRepositoryMgr.h"
#include "kernel/files/ZKFilePath.h"

// The fingerprint of a sound file beside bare pread calls of the bytes it samples (the first 16
// KiB and a 1 KiB block every hundredth of the file), for a 1 MiB file and a sparse 1 GiB file.
// The fingerprint maps the file and touches only those pages, so both should cost about the same
// and not grow with the size.

namespace {

constexpr long kMiB = 1 << 20;

// A file of that size in the temporary folder: written in full up to 1 MiB, sparse beyond.
class SizedFile {
public:
    explicit SizedFile(long size) {
        const char* tmp = std::getenv("TMPDIR");
        fPath = std::string(tmp != nullptr ? tmp : "/tmp") + "/bench_fingerprint.XXXXXX";
        const int fd = mkstemp(fPath.data());
        std::vector<char> bytes(static_cast<size_t>(std::min(size, kMiB)));
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + 3);
        if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
            ftruncate(fd, size) != 0) {
            std::abort();
        }
        close(fd);
    }
    ~SizedFile() { unlink(fPath.c_str()); }
    const std::string& Path() const { return fPath; }

private:
    std::string fPath;
};

uint64_t RotateAdd(const unsigned char* bytes, size_t count) {
    uint64_t h = 0;
    for (size_t i = 0; i < count; ++i) h = ((h << 7) | (h >> 57)) + bytes[i];
    return h;
}

void BM_Fingerprint(benchmark::State& state) {
    const SizedFile file(state.range(0));
    const ZKFilePath path(file.Path());
    for (auto _ : state) {
        // Every round computes afresh: the cache would answer otherwise.
        WKRepositoryMgr::sShared.Terminate();
        benchmark::DoNotOptimize(WKRepositoryMgr::sShared.GetSoundFileChecksumUUID(path));
    }
}

void BM_PreadSampledBytes(benchmark::State& state) {
    const SizedFile file(state.range(0));
    const uint64_t size = static_cast<uint64_t>(state.range(0));
    unsigned char head[16384];
    unsigned char block[1024];
    for (auto _ : state) {
        const int fd = open(file.Path().c_str(), O_RDONLY | O_CLOEXEC);
        uint64_t h = 0;
        if (pread(fd, head, sizeof head, 0) == static_cast<ssize_t>(sizeof head)) {
            h = RotateAdd(head, sizeof head) ^ (size * size * size);
        }
        const uint64_t step = std::max<uint64_t>(size / 100, 32768);
        for (uint64_t offset = step + 16384; offset + 1024 <= size; offset += step) {
            if (pread(fd, block, sizeof block, static_cast<off_t>(offset)) ==
                static_cast<ssize_t>(sizeof block)) {
                h ^= RotateAdd(block, sizeof block);
            }
        }
        close(fd);
        benchmark::DoNotOptimize(h);
    }
}

}  // namespace

BENCHMARK(BM_Fingerprint)->Arg(kMiB)->Arg(1024 * kMiB);
BENCHMARK(BM_PreadSampledBytes)->Arg(kMiB)->Arg(1024 * kMiB);
