#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "sound/realtime/WKAudioGate.h"
#include "tests/kernel/LogCapture.h"

// A test thread that plays an audio block stuck inside the gate: it enters on construction (which
// returns once it is inside) and leaves only once the log has received a line (the close's
// time-out warning), or after 20 s, which the caller's checks then fail on.
class HeldAudioBlock {
public:
    HeldAudioBlock(WKAudioGate& gate, LogCapture& log)
        : fThread([this, &gate, &log] {
              fEntered = gate.Enter();
              fInside.store(true);
              if (!fEntered) return;
              const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
              while (fLines.empty() && std::chrono::steady_clock::now() < limit) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
                  fLines = log.Take();
              }
              std::this_thread::sleep_for(std::chrono::milliseconds(20));
              fLeft.store(true);
              gate.Leave();
          }) {
        while (!fInside.load()) std::this_thread::yield();
    }
    ~HeldAudioBlock() {
        if (fThread.joinable()) fThread.join();
    }
    HeldAudioBlock(const HeldAudioBlock&) = delete;
    HeldAudioBlock& operator=(const HeldAudioBlock&) = delete;

    bool Entered() const { return fEntered; }
    // Whether the block has left the gate.
    bool HasLeft() const { return fLeft.load(); }
    // Waits for the thread, then gives the lines it saw followed by those logged since.
    std::vector<std::string> TakeLines(LogCapture& log) {
        fThread.join();
        for (std::string& line : log.Take()) fLines.push_back(std::move(line));
        return std::move(fLines);
    }

private:
    std::atomic<bool> fInside{false};
    std::atomic<bool> fLeft{false};
    bool fEntered = false;
    std::vector<std::string> fLines;
    std::thread fThread;
};
