// Custom models: names, identifiers, the list, and the models file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValueArray.h"
#include "kernel/values/ZKValueHelpers.h"
#include "objects/plugin/ZKClass.h"
#include "tests/kernel/FileTestSupport.h"
#include "tests/kernel/LogCapture.h"
#include "tests/tree/GrownTree.h"
#include "tests/tree/TreeTestClasses.h"
#include "tree/models/ZKTreeSelModel.h"

namespace {

// Gives a std::string, so that comparisons go by content and not by pointer.
std::string Name(const ZKTreeSelModel& model) {
    return model.GetModelName().c_str();
}

// Trimming comes before the comparison in a rename: " Bells" is the name the model already has, so
// the call returns false and the stamp stays.
TEST(ZKTreeSelModel, TrimsBlanksAndCutsNamesTo64Bytes) {
    ZKTreeSelModelMgr manager;
    const std::string seventy(70, 'n');
    ZKTreeSelModel* longName = manager.CreateModel(seventy.c_str());
    EXPECT_EQ(Name(*longName), seventy.substr(0, 64));
    ZKTreeSelModel* model = manager.CreateModel("  Bells\t");
    EXPECT_EQ(Name(*model), "Bells");
    const uint32_t stamp = manager.GetStamp();
    EXPECT_FALSE(manager.RenameModel(model, " Bells"));
    EXPECT_EQ(manager.GetStamp(), stamp);
    EXPECT_TRUE(manager.RenameModel(model, "Gongs "));
    EXPECT_EQ(Name(*model), "Gongs");
    EXPECT_EQ(manager.GetStamp(), stamp + 1);
    // A model of another list is refused.
    ZKTreeSelModelMgr other;
    EXPECT_FALSE(other.RenameModel(model, "Drums"));
}

// The first model gets 101 only if nothing in the process has drawn an identifier before, and this
// cannot be relied on among other tests.
TEST(ZKTreeSelModelDeathTest, GivesTheFirstModelOfAProcessID101) {
    // A fresh process: the identifiers the other tests drew do not count.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In the threadsafe style the child runs the test program anew, so the static counter starts
    // from its initial value. _Exit ends it at once, without running destructors or exit handlers.
    EXPECT_EXIT(
        {
            ZKTreeSelModel model("first");
            std::_Exit(model.GetID() == 101 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Direct access by identifier works up to 9999. The first model beyond that switches the list to
// searching, and a later low identifier does not switch it back.
TEST(ZKTreeSelModel, FindsModelsBySearchingOnceIdentifiersLeaveTheTable) {
    ZKTreeSelModelMgr manager;
    const ZKModelID saved = ZKTreeSelModel::sNextID;
    // A new model takes the counter plus one, so this gives 9998. The models are named after the
    // identifiers they should get.
    ZKTreeSelModel::sNextID = 9997;
    ZKTreeSelModel* below = manager.CreateModel("9998");
    ZKTreeSelModel* top = manager.CreateModel("9999");
    EXPECT_TRUE(manager.HasDirectAccess());
    ZKTreeSelModel* beyond = manager.CreateModel("10000");
    EXPECT_FALSE(manager.HasDirectAccess());
    ZKTreeSelModel::sNextID = 10;
    ZKTreeSelModel* low = manager.CreateModel("11");
    EXPECT_FALSE(manager.HasDirectAccess());
    // Puts the counter above all identifiers used here, or back to where it was if that is higher,
    // so later models do not repeat one of them.
    ZKTreeSelModel::sNextID = std::max(saved, ZKModelID{10001});
    for (ZKTreeSelModel* model : {below, top, beyond, low}) {
        EXPECT_EQ(manager.GetModelByID(model->GetID()), model) << model->GetID();
    }
    EXPECT_EQ(manager.GetModelByID(kZKNullModelID), nullptr);
    // The order is that of creation, not of size: 11 comes last.
    EXPECT_EQ(manager.GetModelIDs(), (ZTArray<int>{9998, 9999, 10000, 11}));
    EXPECT_TRUE(manager.RemoveModel(top));
    EXPECT_EQ(manager.GetModelByID(9999), nullptr);
    EXPECT_EQ(manager.GetModelIDs(), (ZTArray<int>{9998, 10000, 11}));
}

// The results tell whether the list changed, so emptying a list that has no models gives false.
TEST(ZKTreeSelModel, RemovesModelsOfItsListOnly) {
    ZKTreeSelModelMgr manager;
    EXPECT_FALSE(manager.RemoveAllModels());
    ZKTreeSelModel* first = manager.CreateModel("first");
    ZKTreeSelModel* second = manager.CreateModel("second");
    ZKTreeSelModel stranger("stranger");
    EXPECT_FALSE(manager.RemoveModel(&stranger));
    EXPECT_FALSE(manager.RemoveModel(nullptr));
    const uint32_t stamp = manager.GetStamp();
    EXPECT_TRUE(manager.RemoveModel(first));
    EXPECT_EQ(manager.GetStamp(), stamp + 1);
    // Removing the first model moves the second to another place in the list; it must still be
    // found by its identifier.
    EXPECT_EQ(manager.GetModelByID(second->GetID()), second);
    // Read before the models are removed, since the pointer is not to be used afterwards.
    const ZKModelID secondID = second->GetID();
    EXPECT_TRUE(manager.RemoveAllModels());
    EXPECT_EQ(manager.GetModelCount(), 0u);
    EXPECT_EQ(manager.GetModelByID(secondID), nullptr);
}

// Models made from the sample tree: root [1], "First" [2] with items [3] and [4], "Second" [5]
// with item [6].
class ZKTreeSelModelTree : public ::testing::Test {
protected:
    void SetUp() override { GrowSample(grown); }
    ZKObject* Object(ZKNodeID id) { return grown.node(id)->Object(); }

    GrownTree grown;
    ZKTreeSelModelMgr manager;
};

// A model is made from nodes, so an object in no tree, a null object and an empty array all give
// null.
TEST_F(ZKTreeSelModelTree, GivesNoModelForAnObjectWithoutNode) {
    ZKObject* loose = ZKNewWithArgsText<ZKObject>(CTestItem::_ClassID(), "");
    ASSERT_NE(loose, nullptr);
    manager.CreateModel("kept");
    const uint32_t stamp = manager.GetStamp();
    EXPECT_EQ(manager.CreateModelWithObject(&grown.tree(), loose, "none"), nullptr);
    EXPECT_EQ(manager.CreateModelWithObject(&grown.tree(), nullptr, "none"), nullptr);
    EXPECT_EQ(manager.CreateModelWithObjects(&grown.tree(), ZTObjectArray<ZKObject>(), "none"),
              nullptr);
    EXPECT_EQ(manager.GetModelCount(), 1u);
    // The three refused calls leave the list as it was but still move the stamp by two in total,
    // so a moved stamp does not prove that a model was added.
    EXPECT_EQ(manager.GetStamp(), stamp + 2);
    // No tree took the object, so the test has to delete it.
    ZKClass::DeleteObject(loose);
}

// Node 3 lies inside node 2 and is listed before it, so dropping it must not depend on the order
// of the objects.
TEST_F(ZKTreeSelModelTree, CopiesTheTopNodesOfObjects) {
    ZTObjectArray<ZKObject> objects;
    objects.push_back(Object(3));
    objects.push_back(Object(2));
    objects.push_back(Object(6));
    ZKTreeSelModel* model = manager.CreateModelWithObjects(&grown.tree(), objects, "pair");
    ASSERT_NE(model, nullptr);
    // The item inside "First" goes along with it.
    EXPECT_EQ(model->TopNodeCount(), 2u);
    EXPECT_FALSE(model->Dictionary().IsEmpty());
}

// A file carries the content of the models but not their identifiers: loading draws new ones, so
// loaded models cannot clash with those still alive in another list.
TEST_F(ZKTreeSelModelTree, SavesAndLoadsModelsWithFreshIdentifiers) {
    TestFolder folder;
    const ZKFilePath path((folder / "models.plist").c_str());
    ZKTreeSelModel* folderModel = manager.CreateModelWithObject(&grown.tree(), Object(2), "Folder");
    ZKTreeSelModel* itemModel = manager.CreateModelWithObject(&grown.tree(), Object(6), "Item");
    ASSERT_NE(folderModel, nullptr);
    ASSERT_NE(itemModel, nullptr);
    manager.CreateModel("empty");
    ASSERT_EQ(manager.SaveToXmlFile(path), 0);

    ZKTreeSelModelMgr loaded;
    // Loading replaces the list rather than adding to it: this model is gone from the count
    // checked below.
    loaded.CreateModel("replaced");
    // Read after "replaced" took its identifier, so the loaded models should get the next two
    // numbers, in the order of the file.
    const ZKModelID next = ZKTreeSelModel::sNextID;
    ASSERT_EQ(loaded.LoadFromXmlFile(path), 0);
    // The empty model was left out.
    ASSERT_EQ(loaded.GetModelCount(), 2u);
    const ZKTreeSelModel* originals[] = {folderModel, itemModel};
    for (unsigned int i = 0; i < 2; ++i) {
        const ZKTreeSelModel& model = *loaded.GetModel(i);
        EXPECT_EQ(model.GetID(), next + 1 + i);
        EXPECT_EQ(model.GetModelName(), originals[i]->GetModelName());
        EXPECT_EQ(model.GetModelDate(), originals[i]->GetModelDate());
        EXPECT_EQ(model.TopNodeCount(), 1u);
        EXPECT_EQ(model.CommonBaseClass(), originals[i]->CommonBaseClass());
        EXPECT_EQ(model.Classes(), originals[i]->Classes());
        EXPECT_TRUE(model.Dictionary().IsEqual(originals[i]->Dictionary()));
        ZKDictionary before;
        ZKDictionary after;
        originals[i]->WriteToDictionary(&before);
        model.WriteToDictionary(&after);
        // The two models have different identifiers, so equal dictionaries also show that the
        // identifier is not written.
        EXPECT_TRUE(before.IsEqual(after)) << i;
    }
}

// The file is parsed before the list is touched: a truncated one gives an error and one log line,
// and the model stays. A readable file without any models is a valid empty list, so it succeeds
// and removes the model.
TEST_F(ZKTreeSelModelTree, KeepsItsModelsWhenAFileFailsToParse) {
    TestFolder folder;
    const std::string broken = folder.WriteFile("broken.plist", "<plist><dict><key>Models");
    const std::string empty = folder.WriteFile(
        "empty.plist",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict/></plist>\n");
    manager.CreateModelWithObject(&grown.tree(), Object(3), "Left");
    LogCapture log;
    EXPECT_NE(manager.LoadFromXmlFile(ZKFilePath(broken.c_str())), 0);
    EXPECT_EQ(log.Take().size(), 1u);
    EXPECT_EQ(manager.GetModelCount(), 1u);
    EXPECT_EQ(manager.LoadFromXmlFile(ZKFilePath(empty.c_str())), 0);
    EXPECT_EQ(manager.GetModelCount(), 0u);
}

// Bad elements do not make the reading fail or vanish from the list: each still gives a model,
// with no name, classes or content.
TEST_F(ZKTreeSelModelTree, ReadsElementsOfOtherTypesAsEmptyModels) {
    ZKDictionary file;
    ZKValueArray models;
    // The first element is a string where a dictionary is expected; the second is a dictionary
    // whose entries hold unsuitable values.
    models.push_back(ZKValueSetasZKString("not a model"));
    ZKDictionary wrongTypes;
    wrongTypes.SetValue("ModelName", ZKValueSetasUInt(5));
    wrongTypes.SetValue("ObjCount", ZKValueSetasZKString("3"));
    wrongTypes.SetValue("Classes", ZKValueSetasZKString("zzzzzzz; "));
    models.push_back(ZKValueSetasZKDictionary(wrongTypes));
    file.SetValue("Models", ZKValueSetasZKValueArray(models));
    ASSERT_EQ(manager.ReadFromDictionary(file), 0);
    ASSERT_EQ(manager.GetModelCount(), 2u);
    for (unsigned int i = 0; i < 2; ++i) {
        const ZKTreeSelModel& model = *manager.GetModel(i);
        EXPECT_EQ(Name(model), "");
        EXPECT_TRUE(model.IsEmpty());
        EXPECT_TRUE(model.Classes().empty());
        ZKDictionary written;
        model.WriteToDictionary(&written);
        // A model without content writes no entry at all, not even its name or date.
        EXPECT_TRUE(written.IsEmpty());
    }
}

}  // namespace
