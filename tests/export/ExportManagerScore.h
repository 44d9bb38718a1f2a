#pragma once

#include <memory>
#include <string>
#include <vector>

#include "export/ZKScoxpMgr.h"
#include "tests/export/ExportScore.h"
#include "tests/export/RecordingLibext.h"

class WKProvider;

// The Score of ExportScore with a manager of its own over a recording user interface, and the
// application's movie template in the resources folder.
class ExportManagerScore : public ExportScore {
protected:
    void SetUp() override;
    void TearDown() override;

    // The Score plays a mono sound of frames at 8000 Hz written under that name.
    WKProvider* Attach(const std::string& name, uint64_t frames);
    // A job over the view (0, 0)–(40, 40), 0.4 s, of a score reaching x1, 120 × 60 pixels.
    ZKScoxpParam Job(double x1) const { return ExportScore::Job({120.0, 60.0}, 40.0, x1); }
    // Pumps until the manager leaves the idle centre.
    bool PumpToTheEnd() {
        return PumpUntil([this] { return !manager->IsIdlingRegistered(); });
    }
    // The names in a folder, sorted.
    static std::vector<std::string> Names(const std::string& folder);

    static constexpr double kRate = 8000.0;

    std::vector<RecordingLibext::Call> calls;
    std::unique_ptr<ZKScoxpMgr> manager;
    RecordingLibext* ui = nullptr;
    std::string templatePath;
};
