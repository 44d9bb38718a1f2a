#include "tree/selections/ZKTreeSel.h"

#include "objects/plugin/ZKObject.h"
#include "tree/nodes/ZKNode.h"

namespace {

uint32_t sTreeSelCounter = 1000000;

}  // namespace

ZKTreeSel::ZKTreeSel(ZKTree* tree)
    : fTree(tree), fTreeSelID(tree != nullptr ? NextTreeSelID() : 0) {}

uint32_t ZKTreeSel::NextTreeSelID() {
    return ++sTreeSelCounter;
}

void ZKTreeSel::InitWithNode(const ZKNode* node) {
    if (fTree == nullptr || node == nullptr) return;
    fNodes.push_back(const_cast<ZKNode*>(node));
    fObjects.push_back(node->Object());
    fCommonParent = node->Parent();
    fCommonBaseClass = node->Object() != nullptr ? node->Object()->Class() : nullptr;
}

void ZKTreeSel::InitWithRawSelNodes(const ZKNodeArray& nodes) {
    if (fTree == nullptr || nodes.empty() || nodes.Find(nullptr)) return;
    fNodes = nodes;
    for (const ZKNode* node : nodes) fObjects.push_back(node->Object());
    fCommonParent = nodes.GetUniqueCommonParent();
    fCommonBaseClass = nodes.GetCommonBaseClass();
}

ZKTreeSelWithNode::ZKTreeSelWithNode(ZKTree* tree, const ZKNode* node) : ZKTreeSel(tree) {
    InitWithNode(node);
}

ZKTreeSelWithRawSelNodes::ZKTreeSelWithRawSelNodes(ZKTree* tree, const ZKNodeArray& nodes)
    : ZKTreeSel(tree) {
    InitWithRawSelNodes(nodes);
}
