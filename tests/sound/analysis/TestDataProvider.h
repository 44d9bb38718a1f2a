#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

#include "sound/analysis/SRDataProvider.h"
#include "sound/analysis/SRProcess.h"

// A provider whose every stored byte is predictable. Level-0 block a of channel c holds 16-bit
// cells (a · 64 + c · 1000 + i) & 0x3FFF; a parent's cell 0 is the mask of its children present
// (bit j for child j) and every other cell the sum of the children's cells.
class TestDataProvider : public SRDataProvider {
public:
    ~TestDataProvider() override { StopProcess(); }

    static uint16_t Level0Cell(uint32_t a, uint32_t channel, uint32_t i) {
        return static_cast<uint16_t>((a * 64 + channel * 1000 + i) & 0x3FFF);
    }

    int OnProcessStart(bool fromScratch) override {
        fromScratchStarts += fromScratch ? 1 : 0;
        return startStatus;
    }
    int ComputeBlockLevel0(const ZTArray<void*>& buffers, uint32_t index) override {
        const uint32_t cells = BlockMemorySize() / 2;
        for (uint32_t c = 0; c < buffers.size(); ++c) {
            auto* out = static_cast<uint16_t*>(buffers[c]);
            for (uint32_t i = 0; i < cells; ++i) out[i] = Level0Cell(index, c, i);
        }
        level0Computed.fetch_add(1);
        return index == failAt ? -1 : 0;
    }
    int ComputeBlockLevelN(void* parent, const ZTArray<const void*>& children) override {
        const uint32_t cells = BlockMemorySize() / 2;
        auto* out = static_cast<uint16_t*>(parent);
        for (uint32_t j = 0; j < children.size(); ++j) {
            if (children[j] == nullptr) continue;
            out[0] = static_cast<uint16_t>(out[0] | (1u << j));
            const auto* in = static_cast<const uint16_t*>(children[j]);
            for (uint32_t i = 1; i < cells; ++i) out[i] = static_cast<uint16_t>(out[i] + in[i]);
        }
        return 0;
    }
    void OnProcessEnd(bool finished) override {
        ends.fetch_add(1);
        lastEndFinished = finished;
    }

    // Binds the analysis and starts computing it with the worker held, so that Step drives it;
    // false when any of it fails.
    bool StartHeld(const SRProcessSetup& setup, const char* name) {
        return SetupProcess(setup, name) == 0 && NeedAccessToBlocks() &&
               StartProcess(kSRProcessModeCompute) == 0;
    }
    // Runs the worker's steps on the calling thread while the worker is held (StartHeld): each
    // call is one step and nothing runs beside it.
    void Step(uint32_t steps) {
        for (uint32_t i = 0; i < steps; ++i) GetProcess()->ThreadCallback();
    }

    int startStatus = 0;
    uint32_t failAt = 0xFFFFFFFF;
    int fromScratchStarts = 0;
    std::atomic<uint32_t> level0Computed{0};
    std::atomic<int> ends{0};
    std::atomic<bool> lastEndFinished{false};
};
