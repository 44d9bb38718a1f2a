// The digest of a document's bytes, which its opening and each of its saves now take: a 64 MB
// buffer digested beside a copy of it, and a 64 MB file (in the system's cache, as a file just
// written or read is) digested through the file layer beside the bare reads of the same file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kernel/files/ZKFile.h"
#include "kernel/system/ZKStatus.h"
#include "kernel/values/ZKDigest.h"

namespace {

// The shift is done in size_t and gives 67108864. The four benchmarks report their throughput from
// this one count, so buffer, copy and file must keep this length for the rates to compare.
constexpr size_t kBytes = size_t{64} << 20;

// The seed is fixed, so each call returns the same bytes and the file holds just what the
// in-memory digest reads. The unsigned arithmetic wraps at 64 bits, which the generator relies on.
std::vector<unsigned char> Bytes() {
    std::vector<unsigned char> bytes(kBytes);
    uint64_t state = 0x9E3779B97F4A7C15ull;
    for (unsigned char& byte : bytes) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The top byte is taken because the low bits of such a generator repeat after short
        // periods.
        byte = static_cast<unsigned char>(state >> 56);
    }
    return bytes;
}

// A temporary folder holding the 64 MB file, removed at exit.
class DigestFile {
public:
    DigestFile() {
        const char* tmp = std::getenv("TMPDIR");
        // TMPDIR counts only as an absolute path: unset, empty or "work" all lead to /tmp. mkdtemp
        // then replaces the X's inside this string, so the folder's name can be read from it only
        // after that call.
        std::string pattern =
            std::string(tmp != nullptr && *tmp == '/' ? tmp : "/tmp") + "/bench_digest.XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        fFolder = pattern;
        fPath = fFolder + "/score.zks";
        const std::vector<unsigned char> bytes = Bytes();
        ZKFile file(ZKFilePath(fPath.c_str()), 0);
        // The steps run in this order and stop at the first failure. Close is checked too, so that
        // an error it reports ends the run before a doubtful file is measured.
        if (file.CreateForReadWrite() != kZKNoErr || file.Write(bytes.data(), bytes.size()) != 0 ||
            file.Close() != kZKNoErr) {
            std::abort();
        }
    }
    ~DigestFile() { std::filesystem::remove_all(fFolder); }
    const std::string& Path() const { return fPath; }

private:
    std::string fFolder;
    std::string fPath;
};

// The file is written at the first call and shared from then on. Both file benchmarks call this
// before their loops, which keeps the writing out of their times.
const DigestFile& File() {
    static const DigestFile file;
    return file;
}

void BM_DigestInMemory(benchmark::State& state) {
    const std::vector<unsigned char> bytes = Bytes();
    for (auto _ : state) benchmark::DoNotOptimize(ZKDigest::Of(bytes.data(), bytes.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}
BENCHMARK(BM_DigestInMemory)->Unit(benchmark::kMillisecond);

void BM_CopyInMemory(benchmark::State& state) {
    const std::vector<unsigned char> bytes = Bytes();
    // Allocated and zeroed before the loop, so neither that nor the first touch of its pages is
    // timed.
    std::vector<unsigned char> copy(kBytes);
    for (auto _ : state) {
        std::copy(bytes.begin(), bytes.end(), copy.begin());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}
BENCHMARK(BM_CopyInMemory)->Unit(benchmark::kMillisecond);

void BM_DigestOfAFile(benchmark::State& state) {
    // Opened once for the run: the loop times the digest without the opening.
    ZKFile file(ZKFilePath(File().Path().c_str()), 0);
    if (file.OpenForRead() != kZKNoErr) std::abort();
    for (auto _ : state) {
        uint64_t digest = 0;
        if (file.GetContentDigest(&digest) != kZKNoErr) std::abort();
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}
BENCHMARK(BM_DigestOfAFile)->Unit(benchmark::kMillisecond);

void BM_BareReadsOfAFile(benchmark::State& state) {
    const int fd = open(File().Path().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) std::abort();
    // The block has the file layer's default window size, which keeps the bare reads close to what
    // that layer works with.
    std::vector<unsigned char> block(ZKFile::kDefaultWindowSize);
    for (auto _ : state) {
        // pread may return less than asked, so the position moves by what came: after 4096 bytes
        // at 0 the next read starts at 4096. A result of 0 must abort, or a file that is too short
        // would loop forever. Since pread takes its own offset, each pass starts at 0 without a
        // seek.
        for (off_t at = 0; at < static_cast<off_t>(kBytes);) {
            const ssize_t n = pread(fd, block.data(), block.size(), at);
            if (n <= 0) std::abort();
            at += n;
        }
        benchmark::DoNotOptimize(block.data());
    }
    close(fd);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}
BENCHMARK(BM_BareReadsOfAFile)->Unit(benchmark::kMillisecond);

}  // namespace
