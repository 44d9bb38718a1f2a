// The inspector's work beside what it cannot avoid doing, each pair in one run:
// - a pass of the inspector rubric right after 10^4 "tstVect" symbols were selected, against
//   giving the shown boxes' descriptions the same objects and one open event each, called
//   directly (expect within 1.3×);
// - RefreshController over every widget of an unchanged 40-control panel, against reading the
//   same control records field by field (expect within 2×).
// A program of its own main: it starts JUCE's GUI for the widgets (run it under xvfb-run).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/CGUINative.h"
#include "app/rubrics/CInspBox.h"
#include "app/rubrics/CRubricInspector.h"
#include "app/rubrics/CRubrics.h"
#include "engine/documents/WKDocument.h"
#include "engine/documents/WKDocumentTypeMgr.h"
#include "graphics/manager/ZGGraphicsMgr.h"
#include "kernel/system/ZKPlatformDefs.h"
#include "objects/gui/ZKGUICtrlMirror.h"
#include "objects/gui/ZKGUIDescMirror.h"
#include "objects/gui/ZKGUITools.h"
#include "objects/host/ZKClassBuilder.h"
#include "objects/host/ZKClassMgr.h"
#include "objects/host/ZKHostTables.h"
#include "objects/layers/ZKObjectLayerSymbol.h"
#include "objects/plugin/ZKGUIDesc.h"
#include "objects/plugin/ZKObject.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNode.h"
#include "tree/selections/ZKTreeSel.h"
#include "views/base/CBRenderer.h"
#include "views/base/CBWindBox.h"
#include "views/base/CBWindow.h"

// The test bundle's "tstVect" class, compiled into this program (tests/objects/TestBundle.cpp).
ZK_PLUGIN_EXPORT int pluginMain(void* record);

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

// --- A pass after selecting 10^4 test vectors ------------------------------------------------

constexpr int kSelected = 10000;
constexpr unsigned int kScoreType = 2;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "bench_inspector: %s\n", what);
    std::abort();
}

// A view whose selection for the inspector is the one the benchmark points it at.
class SelectionView : public CBRenderer {
public:
    SelectionView(WKDocument* document, CBWindow* window) : CBRenderer(document, window, 0, 0) {}
    const ZKTreeSel& GetCurrentTreeSelForInspector() const override { return *shown; }
    void OnRendStateUpdateItems() override {}
    void OnRendStateUpdateBounds(bool) override {}
    void OnRendStateRedrawItems(const ZGContext&, const ZGRect&, unsigned int,
                                unsigned int) override {}
    int ApplyTreeActionPostTreatment(int, const ZKTreeSel&) const override { return 0; }

    const ZKTreeSel* shown = &kZKNullTreeSel;
};

class SelectionBox : public CBWindBox {
public:
    SelectionBox(WKDocument* document, CBWindow* window)
        : CBWindBox(document, window), view(document, window) {
        AddRenderer(&view);
    }
    ~SelectionBox() override { RemoveRenderer(&view); }
    void ResizeWindBox(const juce::Rectangle<int>&) override {}

    SelectionView view;
};

class SelectionWindow : public CBWindow {
public:
    explicit SelectionWindow(WKDocument* document) : CBWindow(document, nullptr) {}
    CBWindBox* CreateWindBoxSelf() override { return new SelectionBox(GetDocument(), this); }
};

// The inspector following the one window, shown in a rubric window that shows every rubric.
class FollowingInspector : public CRubricInspector {
public:
    explicit FollowingInspector(CBWindow* window)
        : CRubricInspector("Inspector", CRubrics::kInspector), fFollowed(window) {}

protected:
    CBWindow* FindActiveWindow() const override { return fFollowed; }

private:
    CBWindow* fFollowed;
};

class ShowingPort : public CRubricWindowPort {
public:
    bool IsRubricVisible(int) const override { return true; }
    void SetRubricVisible(int, bool) override {}
    void HoldVisibility() override {}
    void RestoreVisibility() override {}
};

// A Score whose symbol layer holds the test vectors, its window and view, the inspector, and two
// selections of every symbol that differ by their identifiers alone, so that each pass takes a
// new one.
struct Scene {
    Scene() {
        WKDocumentTypeMgr::RegisterEngineDocumentTypes();
        document = new WKDocument(kScoreType, 0);
        if (document->OnDocumentNew("Bench", 0, true) != 0) Fail("no Score");
        ZKTree& tree = *document->Tree();
        ZKNode* layer = nullptr;
        for (ZKNode* node : tree.Nodes()) {
            if (layer == nullptr && node->Object()->IsKindOf(ZKObjectLayerSymbol::_Class()))
                layer = node;
        }
        if (layer == nullptr) Fail("no symbol layer");
        ZTObjectArray<ZKObject> symbols;
        for (int i = 0; i < kSelected; ++i) {
            const int x = (i % 100) * 20;
            const int y = (i / 100) * 20;
            const std::string bounds = "-bounds:(" + std::to_string(x) + ";" + std::to_string(y) +
                                       ";" + std::to_string(x + 10) + ";" +
                                       std::to_string(y + 10) + ")";
            ZKObject* symbol =
                ZKNewWithArgsText<ZKObject>(ZKClassIDFromText("tstVect"), bounds.c_str());
            if (symbol == nullptr) Fail("no test vector");
            symbols.push_back(symbol);
        }
        ZKTreeSel made;
        if (tree.DoTreeSelAddNewObjects(&made, nullptr, layer, kZKLinkModeLastChild, symbols) != 0)
            Fail("the test vectors are not added");
        if (made.Nodes().size() != static_cast<size_t>(kSelected)) Fail("not every vector added");
        selections[0] = ZKTreeSelWithRawSelNodes(&tree, made.Nodes());
        selections[1] = ZKTreeSelWithRawSelNodes(&tree, made.Nodes());

        window = std::make_unique<SelectionWindow>(document);
        auto* box = static_cast<SelectionBox*>(window->LowWindBoxCreate(0, nullptr));
        if (box == nullptr) Fail("no box");
        view = &box->view;
        window->SetCurrentRendererTarget(view, false);
        if (window->GetCurrentRenderer() != view) Fail("the view is not current");
        CRubrics::sShared.AddRubricWindow(&port);
        inspector = std::make_unique<FollowingInspector>(window.get());
        inspector->setSize(kCRubricGlobalWidth, 400);
        inspector->setVisible(true);

        // The boxes one pass shows: the reference calls their descriptions.
        Select(0);
        inspector->idlingCallbackSub();
        for (int i = 0; i < inspector->BoxList().GetBoxCount(); ++i) {
            auto* shownBox = dynamic_cast<CInspBox*>(inspector->BoxList().GetBox(i));
            if (shownBox != nullptr && shownBox->isVisible())
                shown.push_back(shownBox->GetDescription());
        }
        if (shown.empty()) Fail("no box shows the test vectors");
    }
    ~Scene() {
        inspector.reset();
        CRubrics::sShared.RemoveRubricWindow(&port);
        // The window and its view give the document their uses back, the last one deleting it.
        window.reset();
    }

    const ZKTreeSel& Select(size_t index) {
        view->shown = &selections[index % 2];
        return selections[index % 2];
    }

    WKDocument* document = nullptr;
    ZKTreeSel selections[2];
    std::unique_ptr<SelectionWindow> window;
    SelectionView* view = nullptr;
    ShowingPort port;
    std::unique_ptr<FollowingInspector> inspector;
    std::vector<ZKGUIDescMirror*> shown;
};

Scene* gScene = nullptr;

void BM_InspectorPassAfterSelecting(benchmark::State& state) {
    size_t index = 0;
    for (auto _ : state) {
        gScene->Select(++index);
        gScene->inspector->idlingCallbackSub();
    }
    state.counters["boxes"] = static_cast<double>(gScene->shown.size());
}

// What the pass cannot avoid: each shown box's description takes the objects and fills its panel
// from them.
void BM_ShownDescriptionsCalled(benchmark::State& state) {
    size_t index = 0;
    const ZKNSClientID client = gScene->view->GetNSClient();
    for (auto _ : state) {
        const ZKTreeSel& selection = gScene->Select(++index);
        for (ZKGUIDescMirror* description : gScene->shown) {
            description->SetCurrentEditedObjects(selection.Objects(), client);
            ZKGUIEvent event = ZKGUIEventMake(description, kZKGUISignalOpen, 0, false);
            benchmark::DoNotOptimize(description->DoCallbackPanel(event));
        }
    }
    state.counters["boxes"] = static_cast<double>(gScene->shown.size());
}

void RegisterClasses() {
    if (ZKClassMgr::sShared.RegisterBegin() != 0 || ZKClassBuilder::BuildInternalClasses() != 0 ||
        ZKClassBuilder::CreateClassWithEntryProc(&pluginMain, "CTestVect", true) != 0 ||
        ZKClassMgr::sShared.RegisterComplete(nullptr) != 0) {
        Fail("class registration failed");
    }
}

}  // namespace

BENCHMARK(BM_InspectorPassAfterSelecting)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShownDescriptionsCalled)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefreshUnchangedPanel);
BENCHMARK(BM_ReadMirrors);

int main(int argc, char** argv) {
    juce::ScopedJuceInitialiser_GUI gui;
    ZGGraphicsMgr::Initialize(ZGGraphicsMgr::kApplicationOptions);
    ZKHostTables::Install();
    CGUINative::InstallHostEntries(&ZKHostTables::KernelTable());
    RegisterClasses();
    benchmark::Initialize(&argc, argv);
    auto scene = std::make_unique<Scene>();
    gScene = scene.get();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    scene.reset();
    ZGGraphicsMgr::Terminate();
    return 0;
}
