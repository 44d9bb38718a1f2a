// A Score of 10^5 vector symbols saved and opened as a document file, beside what it is made of:
// the tree's own save to a memory stream plus a plain write and rename of the same bytes (the
// save's flush to the disk left out of both and timed apart), and the tree's load from a memory
// stream plus a plain read. The same Score exported to and
// imported from its XML form, beside a bare TinyXML parse and print of the same text. Disk cases
// count wall time, since the system's own work is much of theirs.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <tinyxml.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/documents/WKDocument.h"
#include "engine/documents/WKDocumentTypeMgr.h"
#include "engine/documents/WKTreeHandler.h"
#include "engine/prefs/WKPrefs.h"
#include "kernel/containers/ZTObjectArray.h"
#include "kernel/files/ZKFile.h"
#include "kernel/linux/ZKFileLinux.h"
#include "objects/host/ZKClassBuilder.h"
#include "objects/host/ZKClassMgr.h"
#include "objects/host/ZKHostTables.h"
#include "objects/layers/ZKObjectLayerSymbol.h"
#include "tests/tree/TreeTestClasses.h"
#include "tree/actions/ZKTreeActionParam.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNode.h"

namespace {

constexpr int kSymbols = 100000;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "bench_documents: %s\n", what);
    std::abort();
}

const std::string& Folder() {
    // Never destroyed, so that the removal at exit still knows it.
    static const std::string* const sFolder = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern =
            std::string(base != nullptr ? base : "/tmp") + "/bench_documents_XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) Fail("no temporary folder");
        // The files take some hundred megabytes: none outlives the run.
        std::atexit([] { std::filesystem::remove_all(Folder()); });
        return new std::string(pattern + "/");
    }();
    return *sFolder;
}

void Register() {
    static const bool sDone = [] {
        ZKHostTables::Install();
        if (ZKClassMgr::sShared.RegisterBegin() != 0 ||
            ZKClassBuilder::BuildInternalClasses() != 0 ||
            ZKClassBuilder::CreateClassWithEntryProc(&CTestVectSymbol::pluginMain, "test class",
                                                     true) != 0 ||
            ZKClassMgr::sShared.RegisterComplete(nullptr) != 0) {
            Fail("registering the classes failed");
        }
        WKDocumentTypeMgr::RegisterEngineDocumentTypes();
        WKPrefs::sShared.SetupDefaults();
        return true;
    }();
    (void)sDone;
}

// The Score, made once: its default folders and the symbols in its symbol layer.
WKDocument& Score() {
    static WKDocument* sScore = [] {
        Register();
        auto* score = new WKDocument(kWKDocumentTypeScore, kWKDocumentFlagNotRegistered);
        if (score->OnDocumentNew(ZKString("bench"), 0, true) != 0) Fail("new Score failed");
        ZKNode* layer = nullptr;
        for (ZKNode* node : score->Tree()->Nodes()) {
            if (node->Object()->IsKindOf(ZKObjectLayerSymbol::_Class())) layer = node;
        }
        ZTObjectArray<ZKObject> symbols;
        for (int i = 0; i < kSymbols; ++i) symbols.push_back(ZKNew<CTestVectSymbol>(nullptr));
        ZKTreeActionParam param(score->Tree());
        param.WithNewObjects(symbols).WithTargetNode(layer, kZKLinkModeLastChild);
        if (score->TreeHandler().DoAddNewObjects(param) != 0) Fail("adding symbols failed");
        return score;
    }();
    return *sScore;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const std::string& ScorePath() {
    static const std::string sPath = [] {
        const std::string path = Folder() + "score.zks";
        if (Score().SaveToBinFile_V210(ZKFilePath(path)) != 0) Fail("saving failed");
        return path;
    }();
    return sPath;
}

const std::string& XmlPath() {
    static const std::string sPath = [] {
        const std::string path = Folder() + "score.xml";
        if (Score().SaveToXmlFile_V210(ZKFilePath(path), false) != 0) Fail("exporting failed");
        return path;
    }();
    return sPath;
}

// The tree's "ARND" chunk as the document file holds it.
const std::vector<unsigned char>& TreeBytes() {
    static const std::vector<unsigned char> sBytes = [] {
        ZKFile file(kZKFileMemory);
        file.CreateForReadWrite();
        if (Score().Tree()->WriteToBinFile(file) != 0) Fail("tree save failed");
        const void* data = nullptr;
        unsigned long long size = 0;
        file.GetMemoryStreamDataPtr(&data, &size);
        const auto* bytes = static_cast<const unsigned char*>(data);
        return std::vector<unsigned char>(bytes, bytes + size);
    }();
    return sBytes;
}

// The flushes to the disk swing from milliseconds to most of a second on a shared disk: the
// saves and their reference are timed without them, with the flush a table of calls that succeeds
// at once, and the flush of the same bytes is timed apart.
int NoSync(int) {
    return 0;
}

class WithoutSync {
public:
    WithoutSync() {
        ZKFileLinuxCalls calls = ZKFileLinux::kSystemCalls;
        calls.sync = &NoSync;
        calls.syncData = &NoSync;
        fPrevious = ZKFileLinux::SetCalls(calls);
    }
    ~WithoutSync() { ZKFileLinux::SetCalls(fPrevious); }
    WithoutSync(const WithoutSync&) = delete;
    WithoutSync& operator=(const WithoutSync&) = delete;

private:
    ZKFileLinuxCalls fPrevious;
};

void BM_DocumentSave(benchmark::State& state) {
    WKDocument& score = Score();
    const ZKFilePath path(Folder() + "saved.zks");
    const WithoutSync withoutSync;
    for (auto _ : state) {
        if (score.SaveToBinFile_V210(path) != 0) Fail("saving failed");
    }
}

void BM_TreeSaveMemory(benchmark::State& state) {
    WKDocument& score = Score();
    for (auto _ : state) {
        ZKFile file(kZKFileMemory);
        file.CreateForReadWrite();
        if (score.Tree()->WriteToBinFile(file) != 0) Fail("tree save failed");
        benchmark::DoNotOptimize(file);
    }
}

// What replacing a file in one step costs the system, its flush aside: the bytes written to a new
// file and renamed over the old one.
void BM_PlainWriteRename(benchmark::State& state) {
    const std::string bytes = ReadAll(ScorePath());
    const std::string path = Folder() + "plain.zks", next = Folder() + "plain.new";
    for (auto _ : state) {
        const int fd = open(next.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0644);
        if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
            close(fd) != 0 || rename(next.c_str(), path.c_str()) != 0) {
            Fail("plain write failed");
        }
    }
}

// The flush alone: the document's bytes written to a new file untimed, then written through.
void BM_Fsync(benchmark::State& state) {
    const std::string bytes = ReadAll(ScorePath());
    const std::string path = Folder() + "flushed.zks";
    for (auto _ : state) {
        state.PauseTiming();
        unlink(path.c_str());
        const int fd = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0644);
        if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            Fail("writing the file to flush failed");
        state.ResumeTiming();
        if (fsync(fd) != 0) Fail("fsync failed");
        state.PauseTiming();
        close(fd);
        state.ResumeTiming();
    }
}

void BM_DocumentOpen(benchmark::State& state) {
    const ZKFilePath path(ScorePath());
    for (auto _ : state) {
        auto* document = new WKDocument(kWKDocumentTypeScore, kWKDocumentFlagNotRegistered);
        if (document->OnDocumentOpen(path, 0, false) != 0) Fail("opening failed");
        document->Delete();
    }
}

void BM_TreeLoadMemory(benchmark::State& state) {
    const std::vector<unsigned char>& bytes = TreeBytes();
    for (auto _ : state) {
        ZKFile file(bytes.data(), static_cast<unsigned int>(bytes.size()));
        file.OpenForRead();
        ZKTree tree(0);
        if (tree.InitFromBinFile(file, nullptr) != 0) Fail("tree load failed");
    }
}

void BM_PlainRead(benchmark::State& state) {
    const std::string path = ScorePath();
    std::vector<char> buffer(ReadAll(path).size());
    for (auto _ : state) {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 ||
            read(fd, buffer.data(), buffer.size()) != static_cast<ssize_t>(buffer.size()) ||
            close(fd) != 0) {
            Fail("plain read failed");
        }
        benchmark::DoNotOptimize(buffer.data());
    }
}

void BM_DocumentExport(benchmark::State& state) {
    WKDocument& score = Score();
    const ZKFilePath path(Folder() + "exported.xml");
    for (auto _ : state) {
        if (score.SaveToXmlFile_V210(path, false) != 0) Fail("exporting failed");
    }
}

void BM_DocumentImport(benchmark::State& state) {
    const ZKFilePath path(XmlPath());
    for (auto _ : state) {
        auto* document = new WKDocument(kWKDocumentTypeScore, kWKDocumentFlagNotRegistered);
        if (document->OnDocumentImport(path, 0, nullptr) != 0) Fail("importing failed");
        document->Delete();
    }
}

void BM_TinyXmlParse(benchmark::State& state) {
    const std::string text = ReadAll(XmlPath());
    for (auto _ : state) {
        TiXmlDocument document;
        document.Parse(text.c_str());
        if (document.Error()) Fail("TinyXML parse failed");
        benchmark::DoNotOptimize(document.RootElement());
    }
}

void BM_TinyXmlPrint(benchmark::State& state) {
    TiXmlDocument document;
    document.Parse(ReadAll(XmlPath()).c_str());
    for (auto _ : state) {
        TiXmlPrinter printer;
        document.Accept(&printer);
        benchmark::DoNotOptimize(printer.CStr());
    }
}

}  // namespace

BENCHMARK(BM_DocumentSave)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TreeSaveMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWriteRename)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Fsync)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DocumentOpen)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TreeLoadMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DocumentExport)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DocumentImport)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TinyXmlParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TinyXmlPrint)->Unit(benchmark::kMillisecond);
