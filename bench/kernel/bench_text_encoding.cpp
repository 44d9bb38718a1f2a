// Mac Roman <-> UTF-8 conversion, the path every text takes in and out of the program, against
// a plain copy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/text/ZKString.h"
#include "kernel/text/ZKStringEncoding.h"

namespace {

// Mostly ASCII with some accented letters, as names and labels are.
ZKString MakeText(size_t size) {
    // Whole patterns are appended until the size is reached, then the surplus is cut. The pattern
    // has 38 bytes, so a size of 64 takes two of them, 76 bytes, cut back to 64. The cut can fall
    // anywhere because a Mac Roman character is one byte; in UTF-8 it could split one.
    std::string text;
    const char pattern[] = "Sonogram layer \x8E\x8F\x9A: marker \xA5 0:01.25; ";
    while (text.size() < size) text.append(pattern);
    text.resize(size);
    return ZKString(text);
}

void BM_MacRomanToUTF8(benchmark::State& state) {
    const ZKString text = MakeText(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        // The result is made and destroyed within the pass, so its memory handling belongs to the
        // time.
        ZKString copy =
            ZKStringCopyWithEncoding(text, kZKStringEncodingMacRoman, kZKStringEncodingUTF8);
        benchmark::DoNotOptimize(copy);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_UTF8ToMacRoman(benchmark::State& state) {
    const ZKString utf8 =
        ZKStringCopyWithEncoding(MakeText(static_cast<size_t>(state.range(0))),
                                 kZKStringEncodingMacRoman, kZKStringEncodingUTF8);
    for (auto _ : state) {
        ZKString copy =
            ZKStringCopyWithEncoding(utf8, kZKStringEncodingUTF8, kZKStringEncodingMacRoman);
        benchmark::DoNotOptimize(copy);
    }
    // Counts the Mac Roman length, though the UTF-8 input is longer where letters are accented.
    // The three benchmarks thus give rates per byte of the same text.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_MemcpySameBytes(benchmark::State& state) {
    const ZKString text = MakeText(static_cast<size_t>(state.range(0)));
    std::vector<char> destination(text.Length());
    for (auto _ : state) {
        std::memcpy(destination.data(), text.data(), text.Length());
        benchmark::DoNotOptimize(destination.data());
        // Makes the compiler treat the copied bytes as read, so it can't drop the memcpy as a
        // store without effect.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

BENCHMARK(BM_MacRomanToUTF8)->Arg(64)->Arg(4096)->Arg(1 << 20);
BENCHMARK(BM_UTF8ToMacRoman)->Arg(64)->Arg(4096)->Arg(1 << 20);
BENCHMARK(BM_MemcpySameBytes)->Arg(64)->Arg(4096)->Arg(1 << 20);

}  // namespace
