/*
 * Names the entry point of each class to register, taken from both the object tests and the tree
 * tests; CTestItem stands before its subclass CTestItemSub.
 */
#include "tests/tree/TreeClassEntries.h"

#include "tests/objects/TestClasses.h"
#include "tests/tree/TreeTestClasses.h"

std::vector<TestClassEntry> TreeTestClassEntries() {
    return {
        {&CTestPoint::pluginMain, "CTestPoint", true},
        {&CTestFolder::pluginMain, "CTestFolder", true},
        {&CTestItem::pluginMain, "CTestItem", true},
        {&CTestItemSub::pluginMain, "CTestItemSub", true},
        {&CTestSymbol::pluginMain, "CTestSymbol", true},
        {&CTestVectSymbol::pluginMain, "CTestVectSymbol", true},
    };
}
