// The costs of a first use, each beside its bare reference, measured in one run with the two
// sides interleaved (their ratio is the counter "ratio"):
//   - the program's start to its main window shown (started with --screenshot, which quits once
//     the start has completed and writes one screen-sized PNG) beside a bare JUCE program that
//     shows one empty window and writes the same PNG (goal: within 3 times);
//   - the same start opening a Score over a one-hour stereo 44.1 kHz WAV (its window shown, the
//     sound loading on in the background) beside the bare program that opens the WAV with
//     libsndfile, reads its header and shows its empty window (goal: within 1.5 times);
//   - the peak resident memory of the program that opened the one-hour Score beside the WAV's size
//     (goal: within 1.2 times).
// Each of those sides is a process of its own, timed from its start to its exit in wall time.
// Then, inside this process, the application started as the program starts it:
//   - the one-hour Score opened to its window shown, beside libsndfile's open and header read
//     plus one empty JUCE window shown, both timed from the request on, in wall time and in the
//     main thread's CPU time (goal: within 1.5 times);
//   - a layer view of 10^4 symbols and markers at 1920 x 1080 in its Score window, scrolled by
//     one view width in 60 steps of its scroll bar, each frame the scroll and the view's paint
//     into a bitmap of its size, beside plain Cairo drawing the same shapes at the same places
//     into an image of that size (goal: median within 1.5 times, worst within 3 times);
//   - a Score of forty 12-megapixel photo symbols over 8 s (each with its own JPEG, more than the
//     decoded pictures' budget of five holds), opened from its file and zoomed in four times,
//     paged right to its end by the scroll bar's track, back to its start, then stepped right by
//     the scroll bar's arrow to its end, each step the scroll and the view's paint into a bitmap:
//     the worst and median step of each way and the steps over 100 ms (goal: none on the way
//     back and by the arrows, over photos already drawn at this scale; the way forward draws
//     each photo at this scale for the first time, from its file when its decoded picture was
//     let go).
// A program of its own main; it needs a display that holds the Score window around a 1920 x 1080
// view (scripts/bench, when there is no display, runs it on a virtual 2560 x 1600 screen). It is
// also the bare reference, started again with
// --bare-window, and the tool that writes the Scores, started again with --make-score; started
// with --make-photo-score FOLDER, it writes the forty-photo Score, its sound and its pictures into
// the folder (for a look at it in the program) and ends.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <sndfile.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/CAppSplashScreen.h"
#include "app/CApplication.h"
#include "app/CDocWindow.h"
#include "app/CDocument.h"
#include "bench/app/BenchChildProcess.h"
#include "engine/commands/WKGandler.h"
#include "engine/commands/WKGandlerParam.h"
#include "engine/documents/WKDocument.h"
#include "engine/documents/WKDocumentStatus.h"
#include "engine/documents/WKTreeHandler.h"
#include "engine/prefs/WKDocPrefs.h"
#include "engine/start/WKLibStart.h"
#include "graphics/images/ZGBitmap.h"
#include "graphics/images/ZGImage.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValueHelpers.h"
#include "objects/layers/ZKObjectLayerMarker.h"
#include "objects/layers/ZKObjectLayerSymbol.h"
#include "objects/plugin/ZKClass.h"
#include "objects/plugin/ZKClassArray.h"
#include "objects/plugin/ZKObject.h"
#include "objects/shapes/ZKObjectMarker.h"
#include "objects/shapes/ZKObjectShape.h"
#include "objects/shapes/ZKObjectSymbol.h"
#include "sound/providers/WKProviderMgr.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNode.h"
#include "views/score/CSRendLayer.h"
#include "views/score/CSWindow.h"

namespace fs = std::filesystem;

namespace {

std::string sSelf;
fs::path sFolder;

// Where the children's output goes: the benchmark's own folder.
fs::path ChildLog() {
    return sFolder / "children.log";
}
fs::path sHourWav;
fs::path sHourScore;

// A quiet tone on both channels, written in blocks of a second.
bool WriteToneWav(const fs::path& path, int seconds) {
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) return false;
    std::vector<short> block(2 * 44100);
    bool ok = true;
    for (int second = 0; second < seconds && ok; ++second) {
        for (size_t i = 0; i < 44100; ++i) {
            const auto v = static_cast<short>(8000.0 * std::sin(2.0 * M_PI * (220.0 + second % 60) *
                                                                static_cast<double>(i) / 44100.0));
            block[2 * i] = v;
            block[2 * i + 1] = v;
        }
        ok = sf_writef_short(file, block.data(), 44100) == 44100;
    }
    return sf_close(file) == 0 && ok;
}

// --make-score OUT [SOUND]: a Score (over the sound when given), written by the engine alone.
int MakeScore(const char* out, const char* sound) {
    if (WKLibStart::Initialize(false) != 0) return 1;
    // The classes are built with the plug-ins (none here).
    int status = WKLibStart::LoadPlugins();
    if (status == 0) {
        WKDocument score(kWKDocumentTypeScore, kWKDocumentFlagNotRegistered);
        bool cancelled = false;
        status = score.OnDocumentNew(ZKString("Hour"), 0, true);
        if (status == 0 && sound != nullptr) score.Prefs().SetSoundFilePath(ZKFilePath(sound));
        if (status == 0)
            status = score.DoDocumentSaveAs(ZKFilePath(out), kWKDocOpReplaceFile, &cancelled);
    }
    WKLibStart::Terminate();
    return status == 0 ? 0 : 1;
}

// The Score over the sound, written by the tool in a child process with an application folder of
// its own; the child's status.
int WriteScoreOver(const fs::path& score, const fs::path& sound) {
    const char* appFolder = std::getenv("ZONOSCRIBE_APP_DIR");
    const std::string saved = appFolder != nullptr ? appFolder : "";
    const fs::path tool = sFolder / "tool";
    fs::create_directories(tool);
    setenv("ZONOSCRIBE_APP_DIR", tool.c_str(), 1);
    const int status =
        RunChild({sSelf, "--make-score", score.string(), sound.string()}, ChildLog()).status;
    if (appFolder != nullptr) {
        setenv("ZONOSCRIBE_APP_DIR", saved.c_str(), 1);
    } else {
        unsetenv("ZONOSCRIBE_APP_DIR");
    }
    return status;
}

// --bare-window PNG [SOUND]: JUCE alone shows one empty window (after opening the sound with
// libsndfile and reading its header, when given) and writes the screen as the program's
// --screenshot does.
int BareWindow(const char* png, const char* sound) {
    if (sound != nullptr) {
        SF_INFO info{};
        SNDFILE* file = sf_open(sound, SFM_READ, &info);
        if (file == nullptr || info.frames <= 0) return 1;
        sf_close(file);
    }
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* {
        return nullptr;
    };
    const juce::ScopedJuceInitialiser_GUI gui;
    int result = 1;
    {
        juce::DocumentWindow window("Bare", juce::Colours::lightgrey,
                                    juce::DocumentWindow::allButtons, true);
        window.setUsingNativeTitleBar(true);
        window.setBounds(40, 40, 800, 500);
        window.setVisible(true);
        for (int i = 0; i < 2000 && !window.isShowing(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
        const juce::Displays::Display* display =
            juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
        if (window.isShowing() && display != nullptr) {
            const juce::Rectangle<int> screen = display->totalArea;
            juce::Image picture(juce::Image::RGB, screen.getWidth(), screen.getHeight(), true);
            {
                juce::Graphics g(picture);
                g.fillAll(juce::Colours::black);
                g.drawImageAt(window.createComponentSnapshot(window.getLocalBounds()),
                              window.getX(), window.getY());
            }
            juce::File file(png);
            file.deleteFile();
            juce::FileOutputStream stream(file);
            juce::PNGImageFormat format;
            result = stream.openedOk() && format.writeImageToStream(picture, stream) ? 0 : 1;
        }
    }
    return result;
}

std::vector<std::string> ProgramArguments(const char* document) {
    std::vector<std::string> arguments{ZONO_BENCH_PROGRAM, "--screenshot",
                                       (sFolder / "program.png").string()};
    if (document != nullptr) arguments.emplace_back(document);
    return arguments;
}

std::vector<std::string> BareArguments(const char* sound) {
    std::vector<std::string> arguments{sSelf, "--bare-window", (sFolder / "bare.png").string()};
    if (sound != nullptr) arguments.emplace_back(sound);
    return arguments;
}

// One pair of processes an iteration, the program first; the counters give both medians and
// their ratio, and, with the Score, the peak resident size beside the WAV's.
void RunPairs(benchmark::State& state, const char* document, const char* sound) {
    PairedRuns runs;
    if (!RunPairedChildren(
            state, [&] { return RunChild(ProgramArguments(document), ChildLog()); },
            [&] { return RunChild(BareArguments(sound), ChildLog()); }, &runs)) {
        return;
    }
    const long maxResident = runs.firstResidentKiB;
    const double p = Median(runs.firstSeconds);
    const double r = Median(runs.secondSeconds);
    state.counters["program_ms"] = 1000.0 * p;
    state.counters["bare_ms"] = 1000.0 * r;
    state.counters["ratio"] = r > 0.0 ? p / r : 0.0;
    if (document != nullptr) {
        const double fileBytes = static_cast<double>(fs::file_size(sHourWav));
        state.counters["max_resident_MiB"] = maxResident / 1024.0;
        state.counters["wav_MiB"] = fileBytes / (1024.0 * 1024.0);
        state.counters["resident_ratio"] = maxResident * 1024.0 / fileBytes;
    }
}

void BM_StartToMainWindow(benchmark::State& state) {
    RunPairs(state, nullptr, nullptr);
}
BENCHMARK(BM_StartToMainWindow)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_OpenHourScoreToItsWindow(benchmark::State& state) {
    RunPairs(state, sHourScore.c_str(), sHourWav.c_str());
}
BENCHMARK(BM_OpenHourScoreToItsWindow)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// --- Inside the started application ------------------------------------------------------------

fs::path sMinuteScore;

void Pump(int milliseconds) {
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

// The application, started once as the program starts it (its pictures and bundled plug-ins are
// the program's own), the first time a case needs it; StopApplication ends it before main returns.
std::unique_ptr<juce::ScopedJuceInitialiser_GUI> sGui;
std::unique_ptr<CApplication> sApp;

CApplication* StartedApplication() {
    if (sApp == nullptr) {
        setenv("ZONOSCRIBE_APP_DIR", fs::path(ZONO_BENCH_PROGRAM).parent_path().c_str(), 1);
        juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* {
            return nullptr;
        };
        sGui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        sApp = std::make_unique<CApplication>();
        if (sApp->InitialiseWithArguments({}) != 0) return nullptr;
        for (int i = 0; i < 500 && !sApp->IsStarted(); ++i) Pump(10);
        CAppHideSplashScreen();
        Pump(100);
    }
    return sApp->IsStarted() ? sApp.get() : nullptr;
}

void StopApplication() {
    if (sApp != nullptr) sApp->shutdown();
    sApp.reset();
    sGui.reset();
}

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Opens the Score and waits for its window on screen; the document, or null.
CDocument* OpenScoreShown(CApplication& app, const fs::path& path) {
    if (app.DoNewDocumentFromFile(ZKFilePath(path.c_str())) != 0) return nullptr;
    CDocument* document = app.GetActiveDocument();
    if (document == nullptr || document->GetDocWindow() == nullptr) return nullptr;
    for (int i = 0; i < 5000 && !document->GetDocWindow()->isShowing(); ++i) Pump(1);
    return document->GetDocWindow()->isShowing() ? document : nullptr;
}

void CloseScore(CDocument* document) {
    WKGandlerParam close(document);
    WKGandler::sShared.DoCmd_DocumentClose(close, false);
    Pump(20);
    // The next open loads the sound again, as a first open does.
    WKProviderMgr::sShared.RemoveUnusedProviders();
}

// libsndfile's open and header read, then one empty window shown, as the in-process reference.
bool BareOpenShown(const fs::path& sound) {
    SF_INFO info{};
    SNDFILE* file = sf_open(sound.c_str(), SFM_READ, &info);
    if (file == nullptr || info.frames <= 0) return false;
    sf_close(file);
    juce::DocumentWindow window("Bare", juce::Colours::lightgrey, juce::DocumentWindow::allButtons,
                                true);
    window.setUsingNativeTitleBar(true);
    window.setBounds(60, 60, 800, 500);
    window.setVisible(true);
    for (int i = 0; i < 5000 && !window.isShowing(); ++i) Pump(1);
    return window.isShowing();
}

void BM_OpenHourScoreInStartedProgram(benchmark::State& state) {
    CApplication* app = StartedApplication();
    if (app == nullptr) {
        state.SkipWithError("the application did not start");
        return;
    }
    // Wall times, and this (the main) thread's CPU times, of each side.
    std::vector<double> program[2];
    std::vector<double> bare[2];
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        double cpu = ThreadCpuSeconds();
        CDocument* document = OpenScoreShown(*app, sHourScore);
        program[1].push_back(ThreadCpuSeconds() - cpu);
        program[0].push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (document == nullptr) {
            state.SkipWithError("the Score's window did not show");
            return;
        }
        CloseScore(document);
        start = std::chrono::steady_clock::now();
        cpu = ThreadCpuSeconds();
        const bool shown = BareOpenShown(sHourWav);
        bare[1].push_back(ThreadCpuSeconds() - cpu);
        bare[0].push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!shown) {
            state.SkipWithError("the bare window did not show");
            return;
        }
        Pump(20);
        state.SetIterationTime(program[0].back());
    }
    const char* names[2][3] = {{"program_ms", "bare_ms", "ratio"},
                               {"program_cpu_ms", "bare_cpu_ms", "cpu_ratio"}};
    for (int i = 0; i < 2; ++i) {
        const double p = Median(program[i]);
        const double r = Median(bare[i]);
        state.counters[names[i][0]] = 1000.0 * p;
        state.counters[names[i][1]] = 1000.0 * r;
        state.counters[names[i][2]] = r > 0.0 ? p / r : 0.0;
    }
}
BENCHMARK(BM_OpenHourScoreInStartedProgram)
    ->UseManualTime()
    ->Iterations(9)
    ->Unit(benchmark::kMillisecond);

constexpr int kViewWidth = 1920;
constexpr int kViewHeight = 1080;
constexpr int kSymbols = 9900;
constexpr int kMarkers = 100;
constexpr int kScrollSteps = 60;

// The first layer view of a Score over a minute's sound, at 1920 x 1080 in its window, with 10^4
// Rectangle symbols and markers spread over two view widths from its origin; the shapes' pixel
// places at that origin for the plain drawing, and the most common colour of the view's picture.
struct ScrollScene {
    CDocument* document = nullptr;
    CSRendLayer* view = nullptr;
    JCScrollbar* bar = nullptr;
    std::vector<ZGRect> rects;
    std::vector<double> markers;
    juce::Image frame;
    juce::Colour background;
    std::string error;
};

ZGRect PixelsOf(const ZGRect& map, const ZGRect& visible, const ZGPoint& units) {
    // Map y grows upward, pixels downward.
    return {(map.x0 - visible.x0) / units.x, (visible.y1 - map.y1) / units.y,
            (map.x1 - visible.x0) / units.x, (visible.y1 - map.y0) / units.y};
}

ZKNode* FirstLayerOf(WKDocument* document, const ZKClass* kind) {
    for (ZKNode* node : document->Tree()->Nodes()) {
        if (node->Object() != nullptr && node->Object()->IsKindOf(kind)) return node;
    }
    return nullptr;
}

void PaintView(ScrollScene& scene) {
    juce::Graphics g(scene.frame);
    scene.view->paintEntireComponent(g, true);
}

// The most common colour of the picture, which it stores, and the shares of the pixels of its left
// and right halves that are of another colour.
std::pair<double, double> DrawnShares(ScrollScene& scene) {
    std::map<juce::uint32, int> counts;
    const juce::Image::BitmapData data(scene.frame, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < data.height; ++y) {
        for (int x = 0; x < data.width; ++x) ++counts[data.getPixelColour(x, y).getARGB()];
    }
    const auto most = std::max_element(counts.begin(), counts.end(),
                                       [](auto& a, auto& b) { return a.second < b.second; });
    scene.background = juce::Colour(most->first);
    int drawn[2] = {0, 0};
    for (int y = 0; y < data.height; ++y) {
        for (int x = 0; x < data.width; ++x) {
            if (data.getPixelColour(x, y).getARGB() != most->first) ++drawn[2 * x / data.width];
        }
    }
    const double half = 0.5 * data.width * data.height;
    return {drawn[0] / half, drawn[1] / half};
}

bool SceneFails(ScrollScene& scene, const char* why) {
    scene.error = why;
    return false;
}

bool BuildScrollScene(ScrollScene& scene) {
    CApplication* app = StartedApplication();
    if (app == nullptr) return SceneFails(scene, "the application did not start");
    scene.document = OpenScoreShown(*app, sMinuteScore);
    if (scene.document == nullptr) return SceneFails(scene, "the Score did not show");
    CDocWindow* window = scene.document->GetDocWindow();
    auto* body = dynamic_cast<CSWindow*>(window->GetBody());
    scene.view = body != nullptr ? body->GetRendLayer(0u) : nullptr;
    if (scene.view == nullptr) return SceneFails(scene, "no layer view");
    window->setTopLeftPosition(0, 0);
    for (int pass = 0; pass < 4; ++pass) {
        const int dw = kViewWidth - scene.view->getWidth();
        const int dh = kViewHeight - scene.view->getHeight();
        if (dw == 0 && dh == 0) break;
        window->setSize(window->getWidth() + dw, window->getHeight() + dh);
        Pump(50);
    }
    if (scene.view->getWidth() != kViewWidth || scene.view->getHeight() != kViewHeight)
        return SceneFails(scene, "the view is not 1920 x 1080 (is the screen large enough?)");

    ZKNode* symbolLayer = FirstLayerOf(scene.document, ZKObjectLayerSymbol::_Class());
    ZKNode* markerLayer = FirstLayerOf(scene.document, ZKObjectLayerMarker::_Class());
    ZKClassArray classes;
    ZKClass::GetClassCollection(&classes, ZKObjectSymbol::_Class(), kZKClassFlagPlugin);
    const ZKClass* rectangle = nullptr;
    for (const ZKClass* cls : classes) {
        if (cls->UserName() == ZKString("Rectangle")) rectangle = cls;
    }
    if (symbolLayer == nullptr || markerLayer == nullptr || rectangle == nullptr)
        return SceneFails(scene, "no symbol or marker layer, or no Rectangle class");

    const ZGRect visible = scene.view->GetScale().GetCurrentMapBounds();
    const ZGPoint units = scene.view->GetScale().GetMapUnitsPerPixel();
    std::mt19937 random(7);
    std::uniform_real_distribution<double> x(0.0, 2.0 * kViewWidth - 60.0);
    std::uniform_real_distribution<double> y(0.0, kViewHeight - 60.0);
    std::uniform_real_distribution<double> side(4.0, 60.0);
    ZTObjectArray<ZKObject> symbols;
    for (int i = 0; i < kSymbols; ++i) {
        ZKObject* symbol = ZKNew<ZKObject>(rectangle->ClassID(), "-default");
        if (symbol == nullptr) return SceneFails(scene, "a symbol was not made");
        const double x0 = visible.x0 + x(random) * units.x;
        const double y1 = visible.y1 - y(random) * units.y;
        const ZGRect map{x0, y1 - side(random) * units.y, x0 + side(random) * units.x, y1};
        ZKObjectShape::SetMapBounds(symbol, map);
        scene.rects.push_back(PixelsOf(ZKObjectShape::GetMapBounds(symbol), visible, units));
        symbols.push_back(symbol);
    }
    ZTObjectArray<ZKObject> markers;
    for (int i = 0; i < kMarkers; ++i) {
        const double at = visible.x0 + (i + 0.5) * (2.0 * kViewWidth / kMarkers) * units.x;
        ZKObject* marker = ZKNew<ZKObjectMarker>("-pos:(%lf;0)", at);
        if (marker == nullptr) return SceneFails(scene, "a marker was not made");
        markers.push_back(marker);
        scene.markers.push_back(std::floor((at - visible.x0) / units.x + 0.5));
    }
    WKTreeHandler& handler = scene.document->TreeHandler();
    if (handler.DoEasyAddNewObjects(&symbols, symbolLayer->Object(), kZKLinkModeLastChild) != 0 ||
        handler.DoEasyAddNewObjects(&markers, markerLayer->Object(), kZKLinkModeLastChild) != 0)
        return SceneFails(scene, "the shapes were not added");
    // The easy edits record no command that the view hears of: it redraws as after one.
    scene.view->ImmediateRefresh(kCBRendStateItems, true);
    Pump(300);

    scene.bar = scene.view->GetScale().GetScrollbarX();
    if (scene.bar == nullptr) return SceneFails(scene, "no horizontal scroll bar");
    scene.frame =
        juce::Image(juce::Image::ARGB, kViewWidth, kViewHeight, true, juce::SoftwareImageType());
    const double start = scene.bar->getCurrentRangeStart();
    if (scene.bar->getMaximumRangeLimit() - scene.bar->getCurrentRangeSize() < start + kViewWidth)
        return SceneFails(scene, "the view cannot scroll one width");
    // A view that paints nothing, or leaves out what a scroll brings in, would make any ratio
    // meaningless: half a width scrolled, both halves must show the shapes.
    PaintView(scene);
    scene.bar->setCurrentRangeStart(start + kViewWidth / 2, juce::sendNotificationSync);
    PaintView(scene);
    const auto [kept, brought] = DrawnShares(scene);
    scene.bar->setCurrentRangeStart(start, juce::sendNotificationSync);
    PaintView(scene);
    if (kept < 0.2 || brought < 0.2)
        return SceneFails(scene,
                          "the view painted (almost) nothing in a half of its scrolled picture");
    return true;
}

// The shapes drawn by Cairo alone, shifted left by the pixels, over the view's background: the
// symbols as outlined rounded rectangles, the markers as lines through the height.
void DrawPlain(cairo_t* cr, const ScrollScene& scene, double shift) {
    const juce::Colour back = scene.background;
    cairo_set_source_rgb(cr, back.getFloatRed(), back.getFloatGreen(), back.getFloatBlue());
    cairo_paint(cr);
    cairo_set_line_width(cr, 1.0);
    for (const ZGRect& r : scene.rects) {
        const double x0 = r.x0 - shift;
        const double x1 = r.x1 - shift;
        if (x1 < -1.0 || x0 > kViewWidth + 1.0) continue;
        const double radius = 0.25 * std::min(x1 - x0, r.y1 - r.y0);
        cairo_new_sub_path(cr);
        cairo_arc(cr, x1 - radius, r.y0 + radius, radius, -M_PI / 2, 0);
        cairo_arc(cr, x1 - radius, r.y1 - radius, radius, 0, M_PI / 2);
        cairo_arc(cr, x0 + radius, r.y1 - radius, radius, M_PI / 2, M_PI);
        cairo_arc(cr, x0 + radius, r.y0 + radius, radius, M_PI, 3 * M_PI / 2);
        cairo_close_path(cr);
        cairo_set_source_rgb(cr, 0.45, 0.6, 0.8);
        cairo_stroke(cr);
    }
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_source_rgb(cr, 0.8, 0.8, 0.8);
    for (const double x : scene.markers) {
        if (x - shift < 0.0 || x - shift > kViewWidth) continue;
        cairo_move_to(cr, x - shift + 0.5, 0.0);
        cairo_line_to(cr, x - shift + 0.5, kViewHeight);
    }
    cairo_stroke(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
}

void BM_ScrollTenThousandShapes(benchmark::State& state) {
    static ScrollScene scene;
    static const bool built = BuildScrollScene(scene);
    if (!built) {
        state.SkipWithError(scene.error.c_str());
        return;
    }
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kViewWidth, kViewHeight);
    cairo_t* cr = cairo_create(surface);
    const double step = static_cast<double>(kViewWidth) / kScrollSteps;
    std::vector<double> program;
    std::vector<double> plain;
    bool forward = true;
    for (auto _ : state) {
        const double began = ThreadCpuSeconds();
        // One width forward, then back the next time, so that every frame is a scroll step.
        const double origin = scene.bar->getCurrentRangeStart();
        for (int i = 1; i <= kScrollSteps; ++i) {
            const double t0 = ThreadCpuSeconds();
            scene.bar->setCurrentRangeStart(origin + (forward ? i : -i) * step,
                                            juce::sendNotificationSync);
            PaintView(scene);
            program.push_back(ThreadCpuSeconds() - t0);
        }
        const double shiftOrigin = forward ? 0.0 : kViewWidth;
        for (int i = 1; i <= kScrollSteps; ++i) {
            const double t0 = ThreadCpuSeconds();
            DrawPlain(cr, scene, shiftOrigin + (forward ? i : -i) * step);
            cairo_surface_flush(surface);
            benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
            plain.push_back(ThreadCpuSeconds() - t0);
        }
        forward = !forward;
        state.SetIterationTime(ThreadCpuSeconds() - began);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    const double pm = Median(program);
    const double rm = Median(plain);
    const double pw = *std::max_element(program.begin(), program.end());
    const double rw = *std::max_element(plain.begin(), plain.end());
    state.counters["frame_median_ms"] = 1000.0 * pm;
    state.counters["frame_worst_ms"] = 1000.0 * pw;
    state.counters["cairo_median_ms"] = 1000.0 * rm;
    state.counters["cairo_worst_ms"] = 1000.0 * rw;
    state.counters["ratio"] = rm > 0.0 ? pm / rm : 0.0;
    state.counters["worst_ratio"] = rw > 0.0 ? pw / rw : 0.0;
}
BENCHMARK(BM_ScrollTenThousandShapes)
    ->UseManualTime()
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond);

// --- Forty photos paged
// ----------------------------------------------------------------------------

constexpr int kPhotos = 40;
constexpr int kPhotoSeconds = 8;
constexpr uint32_t kPhotoWidth = 4000;
constexpr uint32_t kPhotoHeight = 3000;
constexpr int kPhotoZoomSteps = 4;
// What four zoom steps of the square root of two give.
constexpr double kPhotoZoom = 3.99;
// Each photo's share of the time axis it takes, and its place above the view's bottom edge, in
// device pixels once zoomed in.
constexpr double kPhotoShare = 0.9;
constexpr double kPhotoBottom = 20.0;
constexpr double kSlowStepMs = 100.0;

// Photo k: a 4000 x 3000 JPEG of colour ramps of its own hue.
bool WritePhoto(const fs::path& path, int k) {
    ZGBitmap bitmap(kPhotoWidth, kPhotoHeight, kZGBitmapOptionZeroFill);
    if (!bitmap.HasPixels()) return false;
    const auto ramp = [](uint32_t at, uint32_t length, int shift) {
        return static_cast<uint8_t>(at * 200 / length + 55 * shift / kPhotos);
    };
    for (uint32_t y = 0; y < kPhotoHeight; ++y) {
        for (uint32_t x = 0; x < kPhotoWidth; ++x) {
            bitmap.SetPixelColor(
                x, y,
                ZGColor{ramp(x, kPhotoWidth, k), ramp(y, kPhotoHeight, 0),
                        ramp(x + y, kPhotoWidth + kPhotoHeight, kPhotos - k), 255});
        }
    }
    return ZGImage(bitmap).SaveToFile(ZKFilePath(path.c_str()), kZGImageFileJPEG, 0.8, false);
}

// Zoomed in four times (by the menu's Zoom In), then at the Score's start and bottom.
void ZoomInAtTheStart(CSRendLayer* view) {
    for (int k = 0; k < kPhotoZoomSteps; ++k) view->DoZoomIn(kJCOrientationBoth);
    const ZGRect global = view->GetScale().GetGlobalMapBounds();
    view->ImmediateRefreshScrollTo({global.x0, global.y0}, false);
}

CSRendLayer* FirstViewOf(CDocument* document) {
    auto* body = dynamic_cast<CSWindow*>(document->GetDocWindow()->GetBody());
    return body != nullptr ? body->GetRendLayer(0u) : nullptr;
}

// The forty-photo Score of the folder (sFolder), written there the first time with its sound and
// its pictures, opened from its file in the started application, its view zoomed in four times
// at its start: the document, or null. The photos lie across the Score's time, each in its
// twentieth, low in the view once it is zoomed.
CDocument* OpenPhotoScore() {
    const fs::path score = sFolder / "Photos.zks";
    CApplication* app = StartedApplication();
    if (app == nullptr) return nullptr;
    if (!fs::exists(score)) {
        const fs::path sound = sFolder / "eight.wav";
        if (!WriteToneWav(sound, kPhotoSeconds) || WriteScoreOver(score, sound) != 0)
            return nullptr;
        CDocument* document = OpenScoreShown(*app, score);
        CSRendLayer* view = document != nullptr ? FirstViewOf(document) : nullptr;
        ZKNode* layer =
            document != nullptr ? FirstLayerOf(document, ZKObjectLayerSymbol::_Class()) : nullptr;
        ZKClassArray classes;
        ZKClass::GetClassCollection(&classes, ZKObjectSymbol::_Class(), kZKClassFlagPlugin);
        const ZKClass* image = nullptr;
        for (const ZKClass* cls : classes) {
            if (cls->UserName() == ZKString("Image")) image = cls;
        }
        if (view == nullptr || layer == nullptr || image == nullptr) return nullptr;
        ZoomInAtTheStart(view);
        const ZGRect global = view->GetScale().GetGlobalMapBounds();
        const ZGPoint units = view->GetScale().GetMapUnitsPerPixel();
        const double y0 = view->GetScale().GetCurrentMapBounds().y0 + kPhotoBottom * units.y;
        const double spacing = global.Width() / kPhotos;
        const double width = kPhotoShare * spacing;
        // Four by three in device pixels.
        const double height = width / units.x * 0.75 * units.y;
        ZTObjectArray<ZKObject> photos;
        for (int k = 0; k < kPhotos; ++k) {
            char name[32];
            std::snprintf(name, sizeof name, "photo%02d.jpg", k);
            if (!WritePhoto(sFolder / name, k)) return nullptr;
            ZKObject* photo = ZKNew<ZKObject>(image->ClassID(), "-default");
            ZKDictionary properties;
            properties.SetValue("Path",
                                ZKValueSetasZKFilePath(ZKFilePath((sFolder / name).c_str())));
            if (photo == nullptr || photo->kalcSetObjectProperties(properties) != 0) return nullptr;
            const double x0 = global.x0 + k * spacing + (spacing - width) / 2.0;
            ZKObjectShape::SetMapBounds(photo, {x0, y0, x0 + width, y0 + height});
            photos.push_back(photo);
        }
        if (document->TreeHandler().DoEasyAddNewObjects(&photos, layer->Object(),
                                                        kZKLinkModeLastChild) != 0) {
            return nullptr;
        }
        bool cancelled = false;
        if (document->DoDocumentSaveAs(ZKFilePath(score.c_str()), kWKDocOpReplaceFile,
                                       &cancelled) != 0) {
            return nullptr;
        }
        CloseScore(document);
    }
    CDocument* document = OpenScoreShown(*app, score);
    CSRendLayer* view = document != nullptr ? FirstViewOf(document) : nullptr;
    if (view == nullptr) return nullptr;
    // A Score opens at the zoom and place its file keeps.
    if (view->GetScale().GetCurrentZoomRatio().x < kPhotoZoom) ZoomInAtTheStart(view);
    Pump(300);
    return document;
}

// The times of the steps of one way: wall time, and the main thread's processor time, which the
// other processes of a loaded machine do not stretch.
struct PhotoWay {
    std::vector<double> stepsMs;
    std::vector<double> stepsCpuMs;
};

// Moves the bar by whole steps of the given size (the view's width for a page) until it moves
// no more, each step the scroll and the paint timed.
PhotoWay MovePhotoView(ScrollScene& scene, double step) {
    PhotoWay way;
    for (;;) {
        const double before = scene.bar->getCurrentRangeStart();
        const double cpu = ThreadCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        scene.bar->setCurrentRangeStart(before + step, juce::sendNotificationSync);
        if (scene.bar->getCurrentRangeStart() == before) break;
        PaintView(scene);
        way.stepsMs.push_back(
            1e3 * std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        way.stepsCpuMs.push_back(1e3 * (ThreadCpuSeconds() - cpu));
    }
    return way;
}

void BM_PageFortyPhotos(benchmark::State& state) {
    ScrollScene scene;
    const fs::path folder = sFolder;
    sFolder = folder / "photos";
    fs::create_directories(sFolder);
    scene.document = OpenPhotoScore();
    sFolder = folder;
    scene.view = scene.document != nullptr ? FirstViewOf(scene.document) : nullptr;
    scene.bar = scene.view != nullptr ? scene.view->GetScale().GetScrollbarX() : nullptr;
    if (scene.bar == nullptr) {
        state.SkipWithError("the forty-photo Score did not show with its scroll bar");
        return;
    }
    scene.frame = juce::Image(juce::Image::ARGB, scene.view->getWidth(), scene.view->getHeight(),
                              true, juce::SoftwareImageType());
    scene.bar->setCurrentRangeStart(0.0, juce::sendNotificationSync);
    PaintView(scene);
    const double page = scene.bar->getCurrentRangeSize();
    PhotoWay forward;
    PhotoWay back;
    PhotoWay arrows;
    for (auto _ : state) {
        forward = MovePhotoView(scene, page);
        back = MovePhotoView(scene, -page);
        arrows = MovePhotoView(scene, JCScrollbar::kSingleStepSize);
        double total = 0.0;
        for (const PhotoWay* way : {&forward, &back, &arrows}) {
            for (const double ms : way->stepsMs) total += ms;
        }
        state.SetIterationTime(total / 1e3);
    }
    int slow = 0;
    const auto report = [&](const char* name, const PhotoWay& way) {
        const std::string prefix(name);
        state.counters[prefix + "_steps"] = static_cast<double>(way.stepsMs.size());
        state.counters[prefix + "_median_ms"] = Median(way.stepsMs);
        state.counters[prefix + "_worst_ms"] =
            way.stepsMs.empty() ? 0.0 : *std::max_element(way.stepsMs.begin(), way.stepsMs.end());
        state.counters[prefix + "_worst_cpu_ms"] =
            way.stepsCpuMs.empty()
                ? 0.0
                : *std::max_element(way.stepsCpuMs.begin(), way.stepsCpuMs.end());
        slow += static_cast<int>(std::count_if(way.stepsMs.begin(), way.stepsMs.end(),
                                               [](double ms) { return ms > kSlowStepMs; }));
    };
    report("forward", forward);
    report("back", back);
    report("arrows", arrows);
    state.counters["steps_over_100ms"] = slow;
    state.counters["view_width"] = scene.view->getWidth();
    CloseScore(scene.document);
}
BENCHMARK(BM_PageFortyPhotos)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--bare-window") == 0)
        return BareWindow(argv[2], argc >= 4 ? argv[3] : nullptr);
    if (argc >= 3 && std::strcmp(argv[1], "--make-score") == 0)
        return MakeScore(argv[2], argc >= 4 ? argv[3] : nullptr);

    sSelf = fs::canonical("/proc/self/exe").string();
    if (argc >= 3 && std::strcmp(argv[1], "--make-photo-score") == 0) {
        sFolder = fs::absolute(argv[2]);
        fs::create_directories(sFolder);
        SetChildUserFolders(sFolder / "home");
        const bool written = OpenPhotoScore() != nullptr;
        StopApplication();
        return written ? 0 : 1;
    }
    char pattern[] = "/tmp/bench_user_road.XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 1;
    sFolder = pattern;
    // The children's own user folders, as scripts/run gives its screenshot runs.
    SetChildUserFolders(sFolder / "home");
    sHourWav = sFolder / "hour.wav";
    sHourScore = sFolder / "Hour.zks";
    int status = WriteToneWav(sHourWav, 3600) ? 0 : 1;
    if (status == 0) status = WriteScoreOver(sHourScore, sHourWav);
    // The scrolled Score's sound gives its view a minute to scroll over.
    const fs::path minute = sFolder / "minute.wav";
    sMinuteScore = sFolder / "Minute.zks";
    if (status == 0 && !WriteToneWav(minute, 60)) status = 1;
    if (status == 0) status = WriteScoreOver(sMinuteScore, minute);
    if (status != 0) {
        std::fprintf(stderr, "bench_user_road: the one-hour Score could not be written\n");
    } else {
        // One start beforehand: the first start makes the user's folders.
        RunChild(ProgramArguments(nullptr), ChildLog());
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) status = 1;
        if (status == 0) benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        StopApplication();
    }
    std::error_code ec;
    fs::remove_all(sFolder, ec);
    return status;
}
