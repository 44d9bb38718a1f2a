/*
 * Makes loose nodes for the tests, deletes them at the end and turns node structures into
 * something comparable. Make, Folder and Item differ in how they create the object; all three pass
 * through Adopt and Keep, which fill the list that the destructor walks. The global test
 * environment that registers the classes is set up here as well.
 */
#include "tests/tree/NodeForest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "kernel/text/ZKString.h"
#include "tests/objects/ClassSystemEnvironment.h"
#include "tests/objects/TestClasses.h"
#include "tests/tree/TreeClassEntries.h"

namespace {

// Added during static initialisation, before the tests run. GoogleTest takes ownership of the
// environment, so the pointer is not deleted here.
[[maybe_unused]] ::testing::Environment* const sEnvironment =
    ::testing::AddGlobalTestEnvironment(NewClassSystemEnvironment(TreeTestClassEntries(), {}));

}  // namespace

NodeForest::~NodeForest() {
    for (ZKNode* node : fNodes) {
        // The object is detached and deleted through its class, then the node on its own. A node
        // the test has deleted must have gone through Forget, or it would be deleted twice here.
        ZKClass::DeleteObject(node->DetachOwnedObject());
        delete node;
    }
}

ZKNode* NodeForest::Make(ZKNodeID id, ZKClassID cls, const char* args) {
    return Adopt(id, ZKNewWithArgsText<ZKObject>(cls, args), args);
}

ZKNode* NodeForest::Folder(ZKNodeID id, const char* name) {
    return Adopt(id, ZKNew<ZKObject>(CTestFolder::_ClassID(), "-name:\"%s\"", name), name);
}

ZKNode* NodeForest::Item(ZKNodeID id, const char* name) {
    return Adopt(id, ZKNew<ZKObject>(CTestItem::_ClassID(), "-name:\"%s\"", name), name);
}

ZKNode* NodeForest::Adopt(ZKNodeID id, ZKObject* object, const char* made) {
    // EXPECT rather than ASSERT, which needs a void function; the caller gets null and nothing is
    // kept.
    EXPECT_NE(object, nullptr) << made;
    if (object == nullptr) return nullptr;
    return Keep(ZKNode::NewNodeWithObject(fAllocator, TestContext(), id, object));
}

ZKNode* NodeForest::Keep(ZKNode* node) {
    if (node != nullptr) fNodes.push_back(node);
    return node;
}

void NodeForest::Forget(const ZKNode* node) {
    std::erase(fNodes, node);
}

std::string Describe(const ZKNodeArray& nodes) {
    std::string text;
    for (const ZKNode* node : nodes) {
        if (node == nullptr) {
            text += "null;";
            continue;
        }
        text += std::to_string(node->ID()) + ":" + std::to_string(node->SupID()) + "," +
                std::to_string(node->SubID()) + "," + std::to_string(node->PrevID()) + "," +
                std::to_string(node->NextID());
        if (const ZKObject* object = node->Object()) {
            text += " " + std::string(ZKClassIDToString(object->ClassID()).c_str()) + " " +
                    object->Name().c_str();
            // True for CTestItemSub too, which derives from CTestItem, so the cast holds for both.
            if (object->IsKindOf(CTestItem::_Class())) {
                text +=
                    " linked " + std::to_string(static_cast<const CTestItem*>(object)->Linked());
            }
        }
        text += ";";
    }
    return text;
}

void ExpectKeptLinksAsWalked(const std::vector<ZKNode*>& nodes, const std::string& what) {
    for (const ZKNode* node : nodes) {
        // A node without children must keep a null last child.
        const ZKNode* walkedLast = node->Sub() != nullptr ? node->Sub()->LastBrother() : nullptr;
        EXPECT_EQ(node->Parent(), node->FirstBrother()->Sup()) << what << ", node " << node->ID();
        EXPECT_EQ(node->LastChild(), walkedLast) << what << ", node " << node->ID();
        EXPECT_TRUE(node->CheckNodeLinks()) << what << ", node " << node->ID();
    }
}
