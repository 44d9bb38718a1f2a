// Dictionaries: a key-path lookup and a whole copy beside a std::map of the same entries, and a
// 20 MB XML property list loaded and saved beside a bare TinyXML parse and print of the same
// file. The memory counters give the peak of heap bytes in use during one iteration, above what
// was in use before it.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <tinyxml.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <new>
#include <string>
#include <variant>

#include "kernel/files/ZKFile.h"
#include "kernel/memory/ZKMemoryBlock.h"
#include "kernel/system/ZKStatus.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValueArray.h"

// ---- Heap accounting for the memory counters ----

namespace {

// Bytes asked for through operator new and not yet released, without the headers. Both counters
// are constant-initialized, so allocations during the start of other static objects find them
// ready.
std::atomic<long long> gInUse{0};
std::atomic<long long> gPeak{0};

// Backs the replaced operator new. The block is larger than asked for by one header, and the
// caller gets the address behind it, so it may be freed only through LowRelease.
void* LowAllocate(size_t size) {
    // The size is kept in front of the block so that the release can count it.
    auto* block = static_cast<size_t*>(std::malloc(size + sizeof(std::max_align_t)));
    // operator new must not return null, so a failed malloc becomes the exception its callers
    // expect.
    if (block == nullptr) throw std::bad_alloc();
    *block = size;
    // The sum comes from the atomic addition itself, so a thread tests the level it produced and
    // not one changed by another thread since.
    const long long now = gInUse += static_cast<long long>(size);
    long long peak = gPeak.load();
    // A failed exchange loads the current peak into the local one, and the test runs again. With
    // now at 120 and a peak of 100 that another thread has just raised to 150, the exchange fails,
    // 120 is not above 150, and the loop ends with the higher peak kept.
    while (now > peak && !gPeak.compare_exchange_weak(peak, now)) {
    }
    // The step is a whole max_align_t, though a size_t would hold the size: this keeps the
    // alignment malloc gave. LowRelease steps back by the same amount, so the two must change
    // together.
    return reinterpret_cast<char*>(block) + sizeof(std::max_align_t);
}

void LowRelease(void* pointer) {
    // Deleting null is allowed and has no header to read.
    if (pointer == nullptr) return;
    auto* block = reinterpret_cast<size_t*>(static_cast<char*>(pointer) - sizeof(std::max_align_t));
    gInUse -= static_cast<long long>(*block);
    std::free(block);
}

// Peak heap use above the level at construction, in megabytes.
class PeakMemory {
public:
    // Construction pulls the shared peak down to the present level, so two of these must not
    // overlap: the second would wipe out the peak of the first. From a base of 50000000 bytes, a
    // peak of 70000000 reads as 20 MB.
    PeakMemory() : fBase(gInUse.load()) { gPeak = fBase; }
    double Megabytes() const { return static_cast<double>(gPeak.load() - fBase) / 1e6; }

private:
    long long fBase;
};

}  // namespace

// The replacements have to stand in the global namespace to take effect for the whole program.
// Array and single forms share one allocate and release pair, so a header lies in front of each
// block they release.
void* operator new(size_t size) {
    return LowAllocate(size);
}
void* operator new[](size_t size) {
    return LowAllocate(size);
}
void operator delete(void* pointer) noexcept {
    LowRelease(pointer);
}
void operator delete[](void* pointer) noexcept {
    LowRelease(pointer);
}
// The size passed in is not needed, as the header holds it.
void operator delete(void* pointer, size_t) noexcept {
    LowRelease(pointer);
}
void operator delete[](void* pointer, size_t) noexcept {
    LowRelease(pointer);
}

namespace {

// ---- The same entries in a dictionary and in a std::map ----

using FlatValue = std::variant<long long, double, std::string>;

// Three levels of 30 dictionaries each ending in 10 entries, among them "a.b.c".
void MakeEntries(ZKDictionary* dictionary, std::map<std::string, FlatValue>* flat) {
    // This makes 30 * 30 * 10 = 9000 entries. The first has the path "a.b.c" in place of
    // "k0.k0.k0", so that the lookups have a fixed key to ask for.
    for (int i = 0; i < 30; ++i) {
        for (int j = 0; j < 30; ++j) {
            for (int k = 0; k < 10; ++k) {
                const std::string path = i == 0 && j == 0 && k == 0
                                             ? std::string("a.b.c")
                                             : ZKString().Assignf("k%d.k%d.k%d", i, j, k).str();
                ZKValue value;
                // The kinds alternate with k: 0, 3, 6 and 9 are integers, 1, 4 and 7 floats (0.5,
                // 2.0 and 3.5), and 2, 5 and 8 texts. Both containers get equal contents, which
                // the comparison needs; "a.b.c" holds the integer 0.
                if (k % 3 == 0) {
                    value.SetasInteger(k);
                    (*flat)[path] = static_cast<long long>(k);
                } else if (k % 3 == 1) {
                    value.SetasFloat(k * 0.5);
                    (*flat)[path] = k * 0.5;
                } else {
                    value.SetasZKString(ZKString("a text of some length"));
                    (*flat)[path] = std::string("a text of some length");
                }
                dictionary->SetValue(ZKString(path), value);
            }
        }
    }
}

void BM_DictionaryGetValuePath(benchmark::State& state) {
    ZKDictionary dictionary;
    std::map<std::string, FlatValue> flat;
    MakeEntries(&dictionary, &flat);
    const ZKString key("a.b.c");
    // GetValue returns a reference, and just its address is kept, so no copy of the value enters
    // the time.
    for (auto _ : state) benchmark::DoNotOptimize(&dictionary.GetValue(key));
}

void BM_StdMapFind(benchmark::State& state) {
    ZKDictionary dictionary;
    std::map<std::string, FlatValue> flat;
    MakeEntries(&dictionary, &flat);
    const std::string key("a.b.c");
    // The map holds the whole path as one key, so this is a single search among 9000 strings, with
    // no path to take apart.
    for (auto _ : state) benchmark::DoNotOptimize(flat.find(key));
}

void BM_DictionaryCopy(benchmark::State& state) {
    ZKDictionary dictionary;
    std::map<std::string, FlatValue> flat;
    MakeEntries(&dictionary, &flat);
    for (auto _ : state) {
        // The copy dies at the end of the pass, so its destruction is timed along with its making,
        // as in BM_StdMapCopy.
        ZKDictionary copy(dictionary);
        benchmark::DoNotOptimize(copy);
    }
}

void BM_StdMapCopy(benchmark::State& state) {
    ZKDictionary dictionary;
    std::map<std::string, FlatValue> flat;
    MakeEntries(&dictionary, &flat);
    for (auto _ : state) {
        std::map<std::string, FlatValue> copy(flat);
        benchmark::DoNotOptimize(copy);
    }
}

BENCHMARK(BM_DictionaryGetValuePath);
BENCHMARK(BM_StdMapFind);
BENCHMARK(BM_DictionaryCopy);
BENCHMARK(BM_StdMapCopy);

// ---- A 20 MB property list ----

ZKValue Record(int i) {
    // One value object is set and stored five times, which needs SetValue to take it as it is at
    // the call. The fields cover five kinds of value; for i = 3 the time is 0.75, the index 3 and
    // the visibility false.
    ZKDictionary record;
    ZKValue value;
    value.SetasZKString(ZKString().Assignf("Sonogram layer of the recording number %d", i));
    record.SetValue("Name", value);
    value.SetasFloat(i * 0.25);
    record.SetValue("Time", value);
    value.SetasInteger(i);
    record.SetValue("Index", value);
    value.SetasBool(i % 2 == 0);
    record.SetValue("Visible", value);
    // The length of 16 leaves out the literal's closing zero byte.
    value.SetasBinary(ZKMemoryBlock("0123456789abcdef", 16));
    record.SetValue("Bytes", value);
    ZKValue recordValue;
    // The record is moved from here and must not be used afterwards.
    recordValue.SetasZKDictionary(std::move(record));
    return recordValue;
}

// A temporary folder holding the property list, removed at exit.
class PListFile {
public:
    PListFile() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern =
            std::string(tmp != nullptr && *tmp == '/' ? tmp : "/tmp") + "/bench_values.XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        fFolder = pattern;
        fPath = fFolder + "/large.plist";
        ZKDictionary dictionary;
        // Preference-like records, as many as make 20 MB: measured on the first thousand.
        int count = 1000;
        // The bound changes while the loop runs: it starts at 1000 and is set anew once that many
        // records exist. The seven-digit padding keeps the keys at one length, so the first
        // thousand stand well for the rest.
        for (int i = 0; i < count; ++i) {
            dictionary.SetValue(ZKString().Assignf("Record%07d", i), Record(i));
            if (i == 999) {
                ZKString text;
                dictionary.SaveToXmlString(&text, true);
                // If the first thousand records took 500000 bytes, this gives 40 * 1000 + 1 =
                // 40001 records. The added one makes up for the fraction the cast drops.
                count = static_cast<int>(20000000.0 / text.Length() * 1000.0) + 1;
            }
        }
        if (dictionary.SaveToXmlFile(ZKFilePath(fPath), true) != kZKNoErr) std::abort();
    }
    ~PListFile() { std::filesystem::remove_all(fFolder); }
    // The save and print benchmarks append a suffix to this path, so their output lands in the
    // same folder and goes with it.
    const std::string& Path() const { return fPath; }

private:
    std::string fFolder;
    std::string fPath;
};

const PListFile& LargePList() {
    static const PListFile file;
    return file;
}

// Reads through the library's own file functions; a failure aborts, so no benchmark parses a
// partial text.
std::string ReadWhole(const std::string& path) {
    ZKString text;
    if (ZKFileLoadContentToString(ZKFilePath(path), &text) != kZKNoErr) std::abort();
    return text.str();
}

void BM_PListLoad(benchmark::State& state) {
    const ZKFilePath path(LargePList().Path());
    double peak = 0;
    for (auto _ : state) {
        // Made before the dictionary, so that everything the load allocates lies above the base.
        // The counter reports the peak of the last pass, not the highest of all passes.
        PeakMemory memory;
        ZKDictionary dictionary;
        if (dictionary.LoadFromXmlFile(path, true, nullptr) != kZKNoErr) std::abort();
        benchmark::DoNotOptimize(dictionary);
        peak = memory.Megabytes();
    }
    state.counters["peak_MB"] = peak;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(path.c_str())));
}

void BM_PListSave(benchmark::State& state) {
    ZKDictionary dictionary;
    // Loaded before the loop: the dictionary's own memory is then part of the base, and the peak
    // shows what saving adds to it.
    if (dictionary.LoadFromXmlFile(ZKFilePath(LargePList().Path()), true, nullptr) != kZKNoErr) {
        std::abort();
    }
    // A name of its own keeps the source file unchanged for the other benchmarks.
    const ZKFilePath saved(LargePList().Path() + ".saved");
    double peak = 0;
    for (auto _ : state) {
        PeakMemory memory;
        if (dictionary.SaveToXmlFile(saved, true) != kZKNoErr) std::abort();
        peak = memory.Megabytes();
    }
    state.counters["peak_MB"] = peak;
}

void BM_TinyXmlParse(benchmark::State& state) {
    double peak = 0;
    for (auto _ : state) {
        PeakMemory memory;
        // The reading is inside the pass because LoadFromXmlFile, the counterpart, also starts
        // from the file. The text lives as long as the document, so both count towards the peak.
        const std::string text = ReadWhole(LargePList().Path());
        TiXmlDocument document;
        document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
        if (document.Error()) std::abort();
        peak = memory.Megabytes();
    }
    state.counters["peak_MB"] = peak;
}

void BM_TinyXmlPrint(benchmark::State& state) {
    const std::string text = ReadWhole(LargePList().Path());
    TiXmlDocument document;
    document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
    const std::string saved = LargePList().Path() + ".printed";
    double peak = 0;
    for (auto _ : state) {
        PeakMemory memory;
        // The printer gathers the whole text in memory before it is written, and that buffer
        // counts towards the peak. It must be new in each pass, since a used one would append to
        // its earlier text.
        TiXmlPrinter printer;
        document.Accept(&printer);
        FILE* out = std::fopen(saved.c_str(), "wb");
        if (out == nullptr) std::abort();
        std::fwrite(printer.CStr(), 1, printer.Size(), out);
        std::fclose(out);
        peak = memory.Megabytes();
    }
    state.counters["peak_MB"] = peak;
}

// Each library benchmark is registered next to its TinyXML counterpart. In this order BM_PListLoad
// creates the shared file before its own loop, and BM_TinyXmlParse, which asks for it inside the
// loop, finds it made. Three fixed passes keep the run short with a file of this size.
BENCHMARK(BM_PListLoad)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TinyXmlParse)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PListSave)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TinyXmlPrint)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
