// The library view repainting 500 thumbnails at the third step (50-pixel squares in 20 columns,
// one opened folder) beside the graphics library drawing the same symbols into the same squares
// on the same background (expect within 1.5×: the view keeps no buffer, so every refresh of its
// overlays draws every thumbnail, its cell and its name again). Everything draws into a context
// over a bitmap. Then the libraries rubric built over a Libraries folder of 50 libraries of 40
// symbols each (the folder scanned, every library read into its own read-only copy with its
// view, the menu made) beside reading the bytes of the same 50 files (expect within 10×: each
// library becomes a tree of objects and a view). A program of its own main: it starts JUCE's
// GUI (run it under xvfb-run).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/rubrics/CRubricLibraries.h"
#include "app/rubrics/CRubrics.h"
#include "engine/documents/WKDocument.h"
#include "engine/documents/WKDocumentTypeMgr.h"
#include "engine/documents/WKTreeHandler.h"
#include "engine/env/WKLibEnv.h"
#include "engine/prefs/WKPrefs.h"
#include "graphics/drawing/ZGContext.h"
#include "graphics/images/ZGBitmap.h"
#include "graphics/manager/ZGGraphicsMgr.h"
#include "objects/draw/ZKDrawEvent.h"
#include "objects/folders/ZKObjectFolderShape.h"
#include "objects/host/ZKClassBuilder.h"
#include "objects/host/ZKClassMgr.h"
#include "objects/host/ZKHostTables.h"
#include "objects/shapes/ZKObjectSymbol.h"
#include "tests/objects/TestClasses.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNode.h"
#include "views/library/CLRendItem.h"
#include "views/library/CLRenderer.h"

namespace {

constexpr int kThumbnails = 500;
constexpr int kWidth = 1100;
constexpr int kHeight = 1900;

void Fail(const char* what) {
    std::fprintf(stderr, "bench_library_view: %s\n", what);
    std::exit(1);
}

void RegisterClasses() {
    ZKHostTables::Install();
    if (ZKClassMgr::sShared.RegisterBegin() != 0 || ZKClassBuilder::BuildInternalClasses() != 0 ||
        ZKClassBuilder::CreateClassWithEntryProc(&CTestSymbol::pluginMain, "CTestSymbol", true) !=
            0 ||
        ZKClassMgr::sShared.RegisterComplete(nullptr) != 0)
        Fail("class registration failed");
    WKDocumentTypeMgr::RegisterEngineDocumentTypes();
}

int AddObject(WKDocument* document, ZKObject* object, ZKNode* target) {
    if (object == nullptr) return -1;
    ZKTreeActionParam param(document->Tree());
    param.WithNewObject(object).WithTargetNode(target, kZKLinkModeLastChild);
    return document->TreeHandler().DoAddNewObjects(param);
}

// A Library with one folder of named symbols, opened in a view of the program's size.
struct Scene {
    Scene() : picture(kWidth, kHeight, kZGBitmapOptionZeroFill) {
        document = new WKDocument(kWKDocumentTypeLibrary, kWKDocumentFlagNotRegistered);
        if (document->OnDocumentNew(ZKString("Bench"), 0, false) != 0) Fail("no Library");
        ZKObject* folder = ZKNew<ZKObjectFolderShape>("-name:\"Shapes\"");
        if (AddObject(document, folder, document->Tree()->GetNode(kZKRootNodeID)) != 0)
            Fail("no folder");
        for (int i = 0; i < kThumbnails; ++i) {
            ZKObject* symbol = ZKNew<CTestSymbol>("-bounds:(0;0;10;10)");
            if (symbol == nullptr) Fail("no symbol");
            symbol->kallSetName(("Shape " + std::to_string(i + 1)).c_str(), false);
            if (AddObject(document, symbol, folder->Node()) != 0) Fail("symbol not added");
        }
        view = std::make_unique<CLRenderer>(document, nullptr);
        folder->Node()->NState().SetOpened(view->GetNSClient(), true);
        view->nativeViewResized({kWidth, kHeight});
        view->RefreshIfNeeded();
        if (view->GetItems().size() != kThumbnails + 1u) Fail("not every thumbnail laid out");
        Paint();
    }
    ~Scene() {
        view.reset();
        document->Delete();
    }
    void Paint() { view->nativeViewPaint(picture.GetContextOfBitmap()); }

    ZGBitmap picture;
    WKDocument* document = nullptr;
    std::unique_ptr<CLRenderer> view;
};

void BM_LibraryViewRepaint(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        scene.view->RefreshHiliteness(false);
        scene.Paint();
        benchmark::DoNotOptimize(scene.picture.GetPixels());
    }
}
BENCHMARK(BM_LibraryViewRepaint)->Unit(benchmark::kMicrosecond);

void BM_GraphicsAloneSameSquares(benchmark::State& state) {
    Scene scene;
    ZGBitmap bitmap(kWidth, kHeight, kZGBitmapOptionZeroFill);
    const ZGAffineTransform toPixels = scene.view->GetMapToCtxTransform();
    for (auto _ : state) {
        ZGContext context = bitmap.GetContextOfBitmap();
        context.ClearPixels(CLRenderer::kColorBackground);
        context.transform = ZGAffineTransformConcat(toPixels, context.transform);
        for (const CBRendItem* item : scene.view->GetItems()) {
            const auto* cell = dynamic_cast<const CLRendItemShape*>(item);
            if (cell == nullptr) continue;
            const auto* symbol = static_cast<const ZKObjectSymbol*>(item->GetNode()->Object());
            ZKDrawEvent event;
            event.rect = cell->GetThumbnailRect();
            event.client = scene.view->GetNSClient();
            event.flags = 0x10001;
            symbol->DrawShape(context, event);
        }
        benchmark::DoNotOptimize(bitmap.GetPixels());
    }
    // Both sides measure drawing only if the symbols draw: the first thumbnail's middle.
    const ZGRect first = dynamic_cast<const CLRendItemShape*>(scene.view->GetItems()[1])
                             ->GetThumbnailRect();
    const ZGPoint middle = ZGAffineTransformApply(
        toPixels, {(first.x0 + first.x1) / 2.0, (first.y0 + first.y1) / 2.0});
    for (const ZGBitmap* drawn : {&bitmap, &scene.picture}) {
        if (drawn->GetPixelColor(static_cast<uint32_t>(middle.x),
                                 static_cast<uint32_t>(middle.y)) == CLRenderer::kColorBackground)
            Fail("a symbol drew nothing");
    }
}
BENCHMARK(BM_GraphicsAloneSameSquares)->Unit(benchmark::kMicrosecond);

constexpr int kLibraries = 50;
constexpr int kSymbolsPerLibrary = 40;

// The user's folder of this run, with its Libraries folder of 50 libraries; removed at the end.
std::filesystem::path gUserFolder;

std::filesystem::path LibraryPath(int index) {
    return gUserFolder / "Libraries" / ("Library " + std::to_string(index + 1) + ".zkl");
}

void WriteLibraries() {
    std::filesystem::create_directories(gUserFolder / "Libraries");
    for (int l = 0; l < kLibraries; ++l) {
        auto* document = new WKDocument(kWKDocumentTypeLibrary, kWKDocumentFlagNotRegistered);
        if (document->OnDocumentNew(ZKString("Library"), 0, false) != 0) Fail("no Library");
        ZKObject* folder = ZKNew<ZKObjectFolderShape>("-name:\"Shapes\"");
        if (AddObject(document, folder, document->Tree()->GetNode(kZKRootNodeID)) != 0)
            Fail("no folder");
        for (int i = 0; i < kSymbolsPerLibrary; ++i) {
            ZKObject* symbol = ZKNew<CTestSymbol>("-bounds:(0;0;10;10)");
            if (symbol == nullptr) Fail("no symbol");
            symbol->kallSetName(("Shape " + std::to_string(i + 1)).c_str(), false);
            if (AddObject(document, symbol, folder->Node()) != 0) Fail("symbol not added");
        }
        bool canceled = false;
        if (document->DoDocumentSaveAs(ZKFilePath(LibraryPath(l).string().c_str()), 0,
                                       &canceled) != 0)
            Fail("a library not saved");
        document->Delete();
    }
}

void BM_RubricOverFiftyLibraries(benchmark::State& state) {
    for (auto _ : state) {
        CRubricLibraries rubric("Libraries (F5)", CRubrics::kLibraries);
        if (rubric.GetLibPanelCount() != kLibraries + 1) Fail("not every library listed");
        benchmark::DoNotOptimize(rubric.GetLibPanel(kLibraries)->GetDocument());
    }
}
BENCHMARK(BM_RubricOverFiftyLibraries)->Unit(benchmark::kMillisecond);

void BM_ReadBytesOfFiftyLibraries(benchmark::State& state) {
    for (auto _ : state) {
        size_t total = 0;
        for (int l = 0; l < kLibraries; ++l) {
            std::ifstream in(LibraryPath(l), std::ios::binary);
            const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
            total += bytes.size();
        }
        if (total == 0) Fail("no bytes read");
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_ReadBytesOfFiftyLibraries)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    juce::ScopedJuceInitialiser_GUI gui;
    // The rubric finds the libraries in the Libraries folder of a user folder of this run.
    gUserFolder = std::filesystem::temp_directory_path() /
                  ("bench_library_view_" + std::to_string(::getpid()));
    setenv("ZONOSCRIBE_USER_DIR", gUserFolder.c_str(), 1);
    ZGGraphicsMgr::Initialize(ZGGraphicsMgr::kApplicationOptions);
    RegisterClasses();
    WKLibEnv::InitStandardPaths();
    WKPrefs::sShared.SetupDefaults();
    WriteLibraries();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(gUserFolder);
    ZGGraphicsMgr::Terminate();
    return 0;
}
