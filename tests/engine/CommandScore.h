#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/commands/WKGandlerParam.h"
#include "engine/documents/WKDocument.h"
#include "kernel/values/ZKDictionary.h"
#include "tests/kernel/LogCapture.h"
#include "tree/actions/ZKTreeActionParam.h"
#include "tree/selections/ZKTreeSel.h"

class ZKNode;

using LogLines = std::vector<std::string>;

// A Score whose listeners' notifications are counted.
class CountingScore : public WKDocument {
public:
    // Flags of the document (WKDocument's); none by default.
    explicit CountingScore(uint32_t flags = 0);
    void NotifyGandlerListeners(const ZKTreeActionParam& param) override;
    int notified = 0;
    uint32_t lastKinds = 0;
    // Hears every notification after it was counted, as a document's windows do.
    std::function<void(const ZKTreeActionParam&)> listener;
};

// A new Score "T" with its default folders (a master layer holding three layer groups: the
// background, one with a symbol layer, one with a marker layer) and two named "tstVect" symbols in
// its symbol layer, "Star" at (0;0;10;10) and "Moon" at (20;5;30;25); the command table built, the
// command log at level 1 and captured, the history open from there, the shared pasteboard empty, no
// document active.
class CommandScore : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The first node whose object is of the class, in the tree's node order.
    ZKNode* FindNodeOfClass(const ZKClass* cls) const;
    // A new "tstVect" symbol with the name and bounds arguments added as the symbol layer's last
    // child (outside the history: it starts again afterwards); its node.
    ZKNode* AddSymbol(const char* name, const char* args);
    ZKTreeSel Selection(const std::vector<ZKNode*>& nodes) const;
    // The tree's dictionary form, as the XML property list it is saved as: a symbol group's
    // aspect ratio comes back from the history through its 32-bit record, equal in the saved
    // text but not to the last bit.
    std::string TreeForm() const;
    // After a command that changed the tree from the form before to the one after: it is the one
    // step to undo, under the name; undo through the executor gives the form before back and
    // leaves nothing to undo, redo through it gives the form after.
    void ExpectOneStepThroughExecutor(const std::string& before, const std::string& after,
                                      const char* name);

    unsigned int savedLevel = 0;
    // The flags the Score is made with: a fixture that plays its sound sets them before SetUp.
    uint32_t scoreFlags = 0;
    CountingScore* score = nullptr;
    ZKNode* symbolLayer = nullptr;
    ZKNode* markerLayer = nullptr;
    std::vector<ZKNode*> symbols;
    LogCapture log;
};
