#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "tests/tree/GrownTree.h"
#include "tree/handler/ZKTreeHandler.h"

// After an edit that changed the tree from the bytes before to those after: the handler offers it
// as the only undo step, under the command and name; undo gives the bytes before back, redo
// those after.
inline void ExpectOneUndoStep(ZKTreeHandler& handler, const std::vector<unsigned char>& before,
                              const std::vector<unsigned char>& after, int commandID,
                              const char* name) {
    ZKTree& tree = *handler.Tree();
    int command = 0;
    ZKString undoName;
    ASSERT_TRUE(handler.CanUndo(&command, &undoName));
    EXPECT_EQ(command, commandID);
    EXPECT_EQ(undoName, name);
    ZKTreeActionParam undo(&tree);
    ASSERT_EQ(handler.DoUndo(undo), 0);
    EXPECT_EQ(SavedBytes(tree), before);
    EXPECT_FALSE(handler.CanUndo(nullptr, nullptr)) << "one step";
    ZKTreeActionParam redo(&tree);
    ASSERT_EQ(handler.DoRedo(redo), 0);
    EXPECT_EQ(SavedBytes(tree), after);
}
