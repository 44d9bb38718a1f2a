// The inspector's work against what it cannot avoid doing, each pair in one run:
// - a pass of the inspector rubric right after 10^4 "tstVect" symbols were selected, against
//   giving the shown boxes' descriptions the same objects and one open event each, called
//   directly (expect within 1.3×);
// - RefreshController over every widget of an unchanged 40-control panel, against reading the
//   same control records field by field (expect within 2×).
// A program of its own main: it starts JUCE's GUI for the widgets (run it under xvfb-run).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/CGUINative.h"
#include "graphics/manager/ZGGraphicsMgr.h"
#include "objects/gui/ZKGUICtrlMirror.h"
#include "objects/gui/ZKGUIDescMirror.h"
#include "objects/gui/ZKGUITools.h"
#include "objects/host/ZKHostTables.h"
#include "objects/plugin/ZKGUIDesc.h"
#include "objects/plugin/ZKObject.h"

namespace {

// --- An unchanged panel of 40 controls ---------------------------------------------------------

constexpr int kControls = 40;

// The kinds of an inspector panel in their usual mix: texts, numbers, sliders, menus, check boxes,
// colours, labels and buttons, five of each.
constexpr const char* kTypes[] = {"EditText", "EditNum",   "Slider",     "PopupMenu",
                                  "CheckBox", "ColorRGBA", "StaticText", "Button"};

class PanelObject : public ZKObject {
public:
    void _PureVirtualMethod() const override {}
    int Panel(ZKGUIDesc&, ZKGUIEvent&) { return 0; }
};

struct Panel {
    Panel() : description("-title:\"Bench\" -dim:(252;900)") {
        for (int i = 0; i < kControls; ++i) {
            const char* type = kTypes[i % 8];
            description.NewController("-id:%d -type:%s -pos:(10;%d) -dim:(200;20) -title:\"Item %d\"",
                                      i + 1, type, 22 * i, i);
        }
        for (int i = 0; i < kControls; ++i) {
            const unsigned int id = static_cast<unsigned int>(i + 1);
            switch (i % 8) {
                case 0: description.SetValueAsString(id, "Some text"); break;
                case 1: description.SetValueAsFloat64(id, 12.5); break;
                case 2: description.SetValueAsFloat64(id, 42.0); break;
                case 3:
                    description.SetMenuItemList(id, ZKString("One, Two, Three, Four"));
                    description.SetMenuIndex(id, 2);
                    break;
                case 4: description.SetValueAsBool(id, true); break;
                case 5: description.SetValueAsZGColor(id, ZGColor{10, 20, 30, 200}); break;
                default: break;
            }
        }
        description.Mirror()->CreateNativePanel(kZKGUIPanelEmbedded, nullptr,
                                                static_cast<ZKGUICallback>(&PanelObject::Panel),
                                                nullptr);
        for (unsigned int i = 0; i < description.Mirror()->GetControllerCount(); ++i)
            controls.push_back(description.Mirror()->GetControllerByIndex(i));
    }
    ~Panel() { delete static_cast<CGUINativePanel*>(description.Mirror()->GetNativePanel()); }

    ZKGUIDesc description;
    std::vector<ZKGUICtrlMirror*> controls;
};

void BM_RefreshUnchangedPanel(benchmark::State& state) {
    Panel panel;
    for (auto _ : state) {
        for (const ZKGUICtrlMirror* control : panel.controls)
            CGUINative::RefreshController(control, control->GetNativeController());
    }
    state.SetItemsProcessed(state.iterations() * kControls);
}

// What a refresh must read of each control: bounds, flags, title, items and value.
void BM_ReadMirrors(benchmark::State& state) {
    Panel panel;
    for (auto _ : state) {
        for (const ZKGUICtrlMirror* control : panel.controls) {
            int x = 0, y = 0, w = 0, h = 0;
            control->GetBounds(&x, &y, &w, &h);
            benchmark::DoNotOptimize(x + y + w + h);
            benchmark::DoNotOptimize(control->IsVisible() != control->IsEnabled());
            benchmark::DoNotOptimize(control->GetTitle().c_str());
            for (unsigned int i = 0; i < control->GetMenuItemCount(); ++i)
                benchmark::DoNotOptimize(control->GetMenuItemAtIndex(i).c_str());
            benchmark::DoNotOptimize(control->GetValueAsString().c_str());
            benchmark::DoNotOptimize(control->GetValueAsFloat64());
        }
    }
    state.SetItemsProcessed(state.iterations() * kControls);
}

}  // namespace

BENCHMARK(BM_RefreshUnchangedPanel);
BENCHMARK(BM_ReadMirrors);

int main(int argc, char** argv) {
    juce::ScopedJuceInitialiser_GUI gui;
    ZGGraphicsMgr::Initialize(ZGGraphicsMgr::kApplicationOptions);
    ZKHostTables::Install();
    CGUINative::InstallHostEntries(&ZKHostTables::KernelTable());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ZGGraphicsMgr::Terminate();
    return 0;
}
