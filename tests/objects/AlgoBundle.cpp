// A plug-in bundle for the tests: one algorithm class "tstAlgo" under "_algo", which draws a small
// figure into a Score through the action handler it is run with, as plug-in algorithms do.
#include <cstdio>

#include "kernel/containers/ZKArgs.h"
#include "kernel/system/ZKPlatformDefs.h"
#include "objects/folders/ZKObjectAlgo.h"
#include "objects/layers/ZKObjectMasterLayer.h"
#include "objects/plugin/ZKClassEntry.h"
#include "objects/plugin/ZKHandler.h"

namespace {

// Run with "-symbol:<class ID>", the class of the vector symbols it makes ("tstVect" when not
// given, as when it is run as a new algorithm with "algo_start"). With a master layer,
// it adds two symbols to the master layer's first symbol layer, asks for a third without a parent
// (which the master layer refuses), renames and revises the first, deletes the second and names
// the change "Draw Test Figure". Its own name becomes the statuses of those five requests and
// whether the first symbol finds the master layer as its parent of that class, in that order.
// Without a master layer it asks for one symbol without parent and returns that status. When the
// first symbol layer is named "Fail Here", it fails with kFailOnRequest after all that.
class CTestAlgo : public ZKObjectAlgo {
    ZK_DECLARE_CONCRETE_CLASS(CTestAlgo, "tstAlgo")

public:
    int zkmExecute(ZKHandler& handler, const ZKArgs& args) {
        const ZKString symbol = args.GetParam("-symbol:");
        const ZKClassID symbolClass =
            ZKClassIDFromText(symbol.IsEmpty() ? "tstVect" : symbol.c_str());
        auto make = [symbolClass] { return ZKNew<ZKObject>(symbolClass, nullptr); };
        // A request that fails leaves the object to us.
        auto add = [&](ZKObject* object, ZKObject* parent) {
            const int status = handler.AddObject(object, parent, 0);
            if (status != 0) ZKClass::DeleteObject(object);
            return status;
        };
        ZKObject* master = handler.GetMasterLayer();
        if (master == nullptr) return add(make(), nullptr);
        ZTObjectArray<ZKObject> layers;
        master->kallGetChildrenOfClass(&layers, ZKClassIDMake("_lySymb"));
        if (layers.empty()) return kNoSymbolLayer;
        ZKObject* first = make();
        ZKObject* second = make();
        const int addFirst = add(first, layers.front());
        const int addSecond = add(second, layers.front());
        const int addThird = add(make(), nullptr);
        const bool found =
            addFirst == 0 && first->kallGetFirstParentOfClass(ZKClassIDMake("_mastly")) == master;
        int revise = -1;
        if (addFirst == 0) {
            first->kallSetName("Revised", false);
            revise = handler.ReviseObject(first);
        }
        const int remove = addSecond == 0 ? handler.DeleteObject(second) : -1;
        handler.SetActionName("Draw Test Figure");
        char report[96];
        std::snprintf(report, sizeof report, "%d %d %d %d %d %d", addFirst, addSecond, addThird,
                      revise, remove, found ? 1 : 0);
        kallSetName(report, false);
        return layers.front()->kallGetName() == "Fail Here" ? kFailOnRequest : 0;
    }

    // What it returns when the master layer holds no symbol layer.
    static constexpr int kNoSymbolLayer = -2;
    // What it returns when asked to fail.
    static constexpr int kFailOnRequest = -3;
};

ZKClass* sClass = nullptr;

void DeclareSlots(ZKClass* cls) {
    ZKDeclareSlot<kZKSlotExecute>(cls, &CTestAlgo::zkmExecute);
}

}  // namespace

ZK_PLUGIN_EXPORT int pluginMain(void* record) {
    return ZKClassEntry<CTestAlgo, ZKObjectAlgo>(
        record, &sClass, {"CTestAlgo", "TestAlgo", "Test Algorithm"}, &DeclareSlots);
}
