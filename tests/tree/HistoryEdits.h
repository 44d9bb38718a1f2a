#pragma once

#include <functional>

#include "kernel/containers/ZTObjectArray.h"
#include "kernel/text/ZKString.h"
#include "kernel/values/ZKDictionary.h"
#include "tree/history/ZKTreeHistory.h"
#include "tree/nodes/ZKNodeID.h"
#include "tree/notifier/ZKTreeNotifier.h"
#include "tree/selections/ZKTreeSel.h"

class ZKNode;
class ZKObject;
class ZKTree;
class ZKTreeSelCache;

// The edits of a tree done as the tree handler does them, for the history's tests: perform the
// edit with the tree's own operations, prepare and publish the stamps (once per group while one
// is open), and register the action of its kind. Each returns the first failing status; the
// tree-sel of the new, moved or revised nodes goes to *out when given.
class HistoryEdits {
public:
    // The command identifier and name every edit is registered under unless told otherwise.
    static constexpr int kCommand = 8200;

    // A notifier and a history on the tree (which outlives them); the history is not opened.
    explicit HistoryEdits(ZKTree& tree);

    ZKTree& tree() const { return fTree; }
    ZKTreeNotifier& notifier() { return fNotifier; }
    ZKTreeHistory& history() { return fHistory; }

    int Add(const ZTObjectArray<ZKObject>& objects, ZKNode* target, ZKLinkMode mode,
            ZKTreeSel* out = nullptr);
    int Paste(const ZKTreeSelCache& cache, ZKNode* target, ZKLinkMode mode,
              ZKTreeSel* out = nullptr);
    int Duplicate(const ZKTreeSel& selection, ZKTreeSel* out = nullptr);
    int CopyTo(const ZKTreeSel& selection, ZKNode* target, ZKLinkMode mode,
               ZKTreeSel* out = nullptr);
    int Delete(const ZKTreeSel& selection);
    int Move(const ZKTreeSel& selection, ZKNode* target, ZKLinkMode mode, ZKTreeSel* out = nullptr);
    // Changes the selection's objects through change, then records their new state.
    int Revise(const ZKTreeSel& selection, const std::function<void()>& change,
               bool override = false, int commandID = kCommand, const ZKString& name = "Revise",
               bool withDescendants = false, const ZKDictionary& moreInfo = ZKDictionary());

private:
    // Stamps for the new nodes, then the creation recorded.
    int Created(const ZKTreeSel& created, ZKTreeSel* out, const char* name);
    bool InGroup() const { return fHistory.IsInGroup(); }

    ZKTree& fTree;
    ZKTreeNotifier fNotifier;
    ZKTreeHistory fHistory;
};
