// The console's cost. 10^4 log lines of 80 characters from 4 threads through LogMessage and the
// idle flushes, beside one insertTextAtCaret of the same text into an editor set up alike (the
// text stack and the trimming of the oldest text against the editor's own work); and the worst
// flush, a full text stack into a text near 50,000 characters (the oldest half removed first),
// beside the same flush into an empty console. A program of its own main: it starts JUCE's GUI
// and needs a display (xvfb-run).
#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/CConsoleTextStack.h"
#include "app/CUtilWindow.h"
#include "app/CUtilWindowConsole.h"

namespace {

constexpr int kThreads = 4;
constexpr int kLines = 10000;
constexpr int kLineChars = 80;

// Line i of thread t: 79 characters and its line end.
std::string Line(int t, int i) {
    std::string line = "# worker " + std::to_string(t) + " line " + std::to_string(i) + " ";
    line.resize(kLineChars - 1, '.');
    return line + "\n";
}

std::string AllLines() {
    std::string text;
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kLines / kThreads; ++i) text += Line(t, i);
    }
    return text;
}

void BM_ConsoleLinesFromFourThreads(benchmark::State& state) {
    CUtilWindowConsole* console = new CUtilWindowConsole;
    const CConsoleTextStack& stack = console->GetTextStack();
    for (auto _ : state) {
        state.PauseTiming();
        console->Clear();
        state.ResumeTiming();
        std::atomic<int> running{kThreads};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                for (int i = 0; i < kLines / kThreads; ++i) {
                    const std::string line = Line(t, i);
                    // Every line goes through: a thread waits for room rather than have its
                    // line dropped, so both sides move the same text.
                    while (stack.GetUsedBytes() + line.size() + 1 >= CConsoleTextStack::kCapacity) {
                        std::this_thread::yield();
                    }
                    console->LogMessage(line.c_str());
                }
                running.fetch_sub(1);
            });
        }
        while (running.load() > 0 || !stack.IsEmpty()) {
            console->idlingCallback();
            std::this_thread::yield();
        }
        for (std::thread& thread : threads) thread.join();
        benchmark::DoNotOptimize(console->GetTextEditor().getTotalNumChars());
    }
    state.SetBytesProcessed(state.iterations() * kLines * kLineChars);
    CUtilWindowMgr::sShared.Terminate();
}
BENCHMARK(BM_ConsoleLinesFromFourThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_InsertTextAtCaretOnce(benchmark::State& state) {
    const juce::String text(AllLines());
    juce::TextEditor editor;
    editor.setReadOnly(true);
    editor.setCaretVisible(false);
    editor.setMultiLine(true, true);
    editor.setFont(
        juce::Font(juce::Font::getDefaultMonospacedFontName(), 12.0f, juce::Font::plain));
    editor.setSize(448, 280);
    for (auto _ : state) {
        state.PauseTiming();
        editor.clear();
        state.ResumeTiming();
        editor.moveCaretToEnd();
        editor.insertTextAtCaret(text);
        benchmark::DoNotOptimize(editor.getTotalNumChars());
    }
    state.SetBytesProcessed(state.iterations() * kLines * kLineChars);
}
BENCHMARK(BM_InsertTextAtCaretOnce)->Unit(benchmark::kMillisecond)->UseRealTime();

// A text stack filled to the last line that fits, flushed into a console that holds `held`
// characters.
void FlushAFullStack(benchmark::State& state, int held) {
    CUtilWindowConsole* console = new CUtilWindowConsole;
    const std::string line = Line(0, 0);
    const juce::String before =
        juce::String::repeatedString(juce::String(Line(1, 1)), held / kLineChars);
    int flushed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        console->Clear();
        if (held > 0) console->LogMessage(before.toRawUTF8());
        std::thread worker([&] {
            while (console->GetTextStack().GetUsedBytes() + line.size() + 1 <
                   CConsoleTextStack::kCapacity) {
                console->LogMessage(line.c_str());
            }
        });
        worker.join();
        flushed = static_cast<int>(console->GetTextStack().GetUsedBytes());
        state.ResumeTiming();
        console->idlingCallback();
        benchmark::DoNotOptimize(console->GetTextEditor().getTotalNumChars());
    }
    state.counters["flushed"] = flushed;
    state.counters["held"] = held;
    CUtilWindowMgr::sShared.Terminate();
}

void BM_WorstFlushIntoANearlyFullConsole(benchmark::State& state) {
    FlushAFullStack(state, 49 * 1000);
}
BENCHMARK(BM_WorstFlushIntoANearlyFullConsole)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FlushIntoAnEmptyConsole(benchmark::State& state) {
    FlushAFullStack(state, 0);
}
BENCHMARK(BM_FlushIntoAnEmptyConsole)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // Windows on a display without a window manager need JUCE to count the process as an
    // application (its X error handlers).
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* {
        return nullptr;
    };
    const juce::ScopedJuceInitialiser_GUI gui;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
