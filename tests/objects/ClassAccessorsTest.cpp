// The class accessors and the child-class lists asked before the classes are registered, as the
// program's start may ask them (a window's settings applied while the plug-ins still load), then
// after: the later answers are the registered classes', not the first ones kept. One case, in a
// program of its own: registration happens once per process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/env/WKLibEnv.h"
#include "objects/folders/ZKObjectFolderShape.h"
#include "objects/host/ZKClassBuilder.h"
#include "objects/host/ZKClassMgr.h"
#include "objects/host/ZKHostTables.h"
#include "objects/layers/ZKObjectLayer.h"
#include "objects/layers/ZKObjectLayerGroup.h"
#include "objects/layers/ZKObjectLayerMarker.h"
#include "objects/layers/ZKObjectLayerSymbol.h"
#include "objects/layers/ZKObjectMasterLayer.h"
#include "objects/plugin/ZKClass.h"
#include "objects/plugin/ZKMethodSlots.h"
#include "objects/plugin/ZKObject.h"
#include "objects/shapes/ZKObjectMarker.h"
#include "objects/shapes/ZKObjectShape.h"
#include "objects/shapes/ZKObjectSymbol.h"
#include "objects/shapes/ZKObjectSymbolGroup.h"
#include "tests/kernel/FileTestSupport.h"
#include "tests/kernel/LogCapture.h"

namespace {

struct Accessors {
    const char* name;
    ZKClassID id;
    ZKClass* (*cls)();
    ZKClassQCast (*flag)();
};

template <class T>
Accessors AccessorsOf(const char* name) {
    return {name, T::_ClassID(), &T::_Class, &T::_ClassQCastFlag};
}

// The classes whose accessors the drawing and the layer views ask, and those of the lists.
std::vector<Accessors> AllAccessors() {
    return {AccessorsOf<ZKObject>("ZKObject"),
            AccessorsOf<ZKObjectMasterLayer>("ZKObjectMasterLayer"),
            AccessorsOf<ZKObjectLayer>("ZKObjectLayer"),
            AccessorsOf<ZKObjectLayerGroup>("ZKObjectLayerGroup"),
            AccessorsOf<ZKObjectLayerSymbol>("ZKObjectLayerSymbol"),
            AccessorsOf<ZKObjectLayerMarker>("ZKObjectLayerMarker"),
            AccessorsOf<ZKObjectShape>("ZKObjectShape"),
            AccessorsOf<ZKObjectSymbol>("ZKObjectSymbol"),
            AccessorsOf<ZKObjectMarker>("ZKObjectMarker"),
            AccessorsOf<ZKObjectSymbolGroup>("ZKObjectSymbolGroup"),
            AccessorsOf<ZKObjectFolderShape>("ZKObjectFolderShape")};
}

// The object's child-class list as the tree asks it, through its class's slot.
const ZKClass* const* ChildClassesOf(ZKObject* object) {
    const ZKMethod& slot = object->Class()->ResolvedSlot(kZKSlotGetAuthoChildClasses);
    if (!ZKSlotIsSet(slot)) return nullptr;
    return ZKCallSlot<kZKSlotGetAuthoChildClasses>(object, slot);
}

// The list as ids up to its null end.
std::vector<std::string> Ids(const ZKClass* const* list) {
    std::vector<std::string> ids;
    for (; list != nullptr && *list != nullptr; ++list)
        ids.push_back(ZKClassIDToString((*list)->ClassID()).c_str());
    return ids;
}

std::vector<std::string> IdsOf(std::initializer_list<ZKClassID> classes) {
    std::vector<std::string> ids;
    for (const ZKClassID id : classes) ids.push_back(ZKClassIDToString(id).c_str());
    return ids;
}

TEST(ClassAccessors, AnswerTheRegisteredClassesAfterBeingAskedBeforeRegistration) {
    PrepareTestFolders();
    WKLibEnv::InitStandardPaths();
    ZKHostTables::Install();
    // Before: nothing is registered, and every accessor says so.
    for (const Accessors& a : AllAccessors()) {
        SCOPED_TRACE(a.name);
        EXPECT_EQ(a.cls(), nullptr);
        EXPECT_EQ(a.flag(), kZKNullClassQCast);
    }
    for (const ZKClass* const* list :
         {ZKClassListOf<ZKObjectLayer>(), ZKClassListOf<ZKObjectSymbol>(),
          ZKClassListOf<ZKObjectMarker>(), ZKClassListOf<ZKObjectShape>()}) {
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list[0], nullptr);
    }

    LogCapture log;
    ASSERT_EQ(ZKClassBuilder::LoadPluginsAndBuildClasses(), 0);

    // After: each accessor gives its registered class and that class's own bit.
    for (const Accessors& a : AllAccessors()) {
        SCOPED_TRACE(a.name);
        const ZKClass* registered = ZKClassMgr::sShared.GetClassOfID(a.id);
        ASSERT_NE(registered, nullptr);
        EXPECT_EQ(a.cls(), registered);
        EXPECT_NE(registered->OwnQCastBit(), kZKNullClassQCast);
        EXPECT_EQ(a.flag(), registered->OwnQCastBit());
    }
    // The kind tests that go through them: a master layer is known as one.
    ZKObject* master = ZKNew<ZKObjectMasterLayer>(nullptr);
    ASSERT_NE(master, nullptr);
    EXPECT_TRUE(master->IsKindOf(ZKObjectMasterLayer::_ClassQCastFlag()));
    EXPECT_FALSE(master->IsKindOf(ZKObjectLayer::_ClassQCastFlag()));

    // The child-class lists of the objects, asked now, hold their registered classes.
    struct Children {
        const char* name;
        ZKObject* object;
        std::vector<std::string> ids;
    };
    const Children children[] = {
        {"master layer", master, IdsOf({ZKObjectLayer::_ClassID()})},
        {"layer group", ZKNew<ZKObjectLayerGroup>(nullptr), IdsOf({ZKObjectLayer::_ClassID()})},
        {"symbol layer", ZKNew<ZKObjectLayerSymbol>(nullptr), IdsOf({ZKObjectSymbol::_ClassID()})},
        {"marker layer", ZKNew<ZKObjectLayerMarker>(nullptr), IdsOf({ZKObjectMarker::_ClassID()})},
        {"symbol group", ZKNew<ZKObjectSymbolGroup>(nullptr), IdsOf({ZKObjectSymbol::_ClassID()})},
        {"folder of shapes", ZKNew<ZKObjectFolderShape>(nullptr),
         IdsOf({ZKObjectShape::_ClassID()})},
    };
    for (const Children& c : children) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.object, nullptr);
        EXPECT_EQ(Ids(ChildClassesOf(c.object)), c.ids);
    }
    for (const Children& c : children) ZKClass::DeleteObject(c.object);
    ZKClassMgr::sShared.Terminate();
}

}  // namespace
