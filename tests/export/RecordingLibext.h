#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "export/ZKScoxpMgr.h"
#include "export/ZKScoxpParam.h"
#include "kernel/threads/ZKIdlingCenter.h"

// The export's user interface as a list of what it was asked, in order, with the answers a test
// chooses: the stop question and the settings dialog, which edits the job as a user would.
class RecordingLibext : public ZKScoxpMgrLibext {
public:
    struct Call {
        std::string
            what;  // "ask", "setup", "print", "pagesetup", "show", "progress", "hide", "end"
        std::string text;
        double value = 0.0;
        int status = 0;
    };

    bool DoDialogExportSetup(ZKScoxpParam* param, const ZKGUICaller*) override {
        Add({"setup", {}, static_cast<double>(param->Kind()), 0});
        if (!confirm) return false;
        if (setup) setup(param);
        return true;
    }
    bool DoDialogExportPageSetup(const ZKGUICaller*) override {
        Add({"pagesetup", {}, 0.0, 0});
        return pageSetupAnswer;
    }
    bool DoDialogExportPrintAndPrint(const ZKScoxpParam& param, bool* printed,
                                     const ZKGUICaller*) override {
        Add({"print", {}, static_cast<double>(param.Kind()), printed != nullptr && !*printed});
        return printAnswer;
    }
    void DoWindowProgressShow(const ZKString& message) override {
        Add({"show", message.c_str(), 0.0, 0});
    }
    void DoWindowProgressSetProgress(double fraction) override {
        Add({"progress", {}, fraction, 0});
    }
    void DoWindowProgressHide() override { Add({"hide", {}, 0.0, 0}); }
    bool DoAlertAskStopProcesses(const ZKGUICaller*) override {
        Add({"ask", {}, 0.0, 0});
        return stopAnswer;
    }
    void DoAlertConclusion(const ZKString& message, int status) override {
        Add({"end", message.c_str(), 0.0, status});
        if (onConclusion) onConclusion(status);
    }

    // The calls of one kind.
    std::vector<Call> Of(const std::string& what) const {
        std::vector<Call> found;
        for (const Call& call : *calls) {
            if (call.what == what) found.push_back(call);
        }
        return found;
    }

    // Kept outside the object, which the manager owns and deletes.
    std::vector<Call>* calls = nullptr;
    bool stopAnswer = true;
    bool confirm = true;
    bool pageSetupAnswer = false;
    bool printAnswer = false;
    std::function<void(ZKScoxpParam*)> setup;
    std::function<void(int)> onConclusion;

private:
    void Add(Call call) {
        if (calls != nullptr) calls->push_back(std::move(call));
    }
};

// Runs the idle centre's passes, as the application's timer does, until done() holds or a minute
// has passed; whether done() held.
inline bool PumpUntil(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        ZKIdlingCenter::sShared.DoGlobalIdling();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
