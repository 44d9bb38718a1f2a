/*
 * Once the host tables are installed, runs the registration as one chain: the first failure skips
 * the steps after it and aborts, so a caller that gets control back has a completed class system.
 */
#include "fuzz/tree_classes.h"

#include <cstdlib>

#include "objects/host/ZKClassBuilder.h"
#include "objects/host/ZKClassMgr.h"
#include "objects/host/ZKHostTables.h"
#include "tests/objects/TestClasses.h"
#include "tests/tree/TreeTestClasses.h"

void RegisterTreeTestClasses() {
    ZKHostTables::Install();
    bool sound =
        ZKClassMgr::sShared.RegisterBegin() == 0 && ZKClassBuilder::BuildInternalClasses() == 0;
    for (ZKEntryProc entry :
         {&CTestPoint::pluginMain, &CTestFolder::pluginMain, &CTestItem::pluginMain,
          &CTestItemSub::pluginMain, &CTestVectSymbol::pluginMain}) {
        // After a failure the loop still runs, but creates nothing more.
        sound = sound && ZKClassBuilder::CreateClassWithEntryProc(entry, "test class", true) == 0;
    }
    if (!sound || ZKClassMgr::sShared.RegisterComplete(nullptr) != 0) std::abort();
}
