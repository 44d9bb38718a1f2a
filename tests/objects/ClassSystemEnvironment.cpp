/*
 * Registers the program's classes once for a whole test program and keeps what each step returned.
 * SetUp prepares folders and host tables, registers the internal classes, then the given test
 * classes, then the external ones, and completes the registration; TearDown terminates the class
 * manager. The outcome lives in one static record, which the tests read through TheRegistration,
 * so it holds results only after SetUp has run.
 */
#include "tests/objects/ClassSystemEnvironment.h"

#include "engine/env/WKLibEnv.h"
#include "objects/gui/ZKGUIDescMirror.h"
#include "objects/gui/ZKGUITools.h"
#include "objects/host/ZKClassBuilder.h"
#include "objects/host/ZKClassMgr.h"
#include "objects/host/ZKHostTables.h"
#include "tests/kernel/FileTestSupport.h"
#include "tests/kernel/LogCapture.h"
#include "tests/objects/TestClasses.h"

namespace {

Registration& Result() {
    static Registration result;
    return result;
}

class ClassSystemEnvironment : public ::testing::Environment {
public:
    ClassSystemEnvironment(std::vector<TestClassEntry> classes,
                           std::function<void()> prepareFolders)
        : fClasses(std::move(classes)), fPrepareFolders(std::move(prepareFolders)) {}

    void SetUp() override {
        PrepareTestFolders();
        // Runs before the paths are set up and the external classes are built, so that it can
        // still put files in place for them.
        if (fPrepareFolders) fPrepareFolders();
        WKLibEnv::InitStandardPaths();
        ZKHostTables::Install();

        Registration& result = Result();
        LogCapture capture;
        // Set after Install and before the first step, so that messages of the registration reach
        // the capture.
        ZKHostTables::KernelTable().logMessage = &LogCapture::Record;
        result.coherency = ZKClassBuilder::CheckPluginInterfaceCoherency();
        // Failures are recorded, not asserted: the later steps run all the same, and a test can
        // compare the whole list.
        auto step = [&result](const std::string& name, int status) {
            result.steps.emplace_back(name, status);
        };
        step("RegisterBegin", ZKClassMgr::sShared.RegisterBegin());
        step("BuildInternalClasses", ZKClassBuilder::BuildInternalClasses());
        for (const TestClassEntry& entry : fClasses) Register(entry, step);
        step("BuildExternalClasses", ZKClassBuilder::BuildExternalClasses());
        result.unloadedNames = ZKClassBuilder::UnloadedPluginNames();
        result.completion = ZKClassMgr::sShared.RegisterComplete(&result.unloadedNames);
        result.log = capture.Take();
        // From now on the tests capture what they need; the bundles keep delivering to the
        // capture's procedure.
        ZKHostTables::KernelTable().logMessage = nullptr;
    }

    void TearDown() override { ZKClassMgr::sShared.Terminate(); }

private:
    template <class Step>
    static void Register(const TestClassEntry& entry, const Step& step) {
        step(entry.name,
             ZKClassBuilder::CreateClassWithEntryProc(entry.entry, entry.name, entry.external));
    }

    std::vector<TestClassEntry> fClasses;
    std::function<void()> fPrepareFolders;
};

}  // namespace

const Registration& TheRegistration() {
    return Result();
}

::testing::Environment* NewClassSystemEnvironment(std::vector<TestClassEntry> classes,
                                                  std::function<void()> prepareFolders) {
    return new ClassSystemEnvironment(std::move(classes), std::move(prepareFolders));
}

std::map<ZKClassID, int> PanelCountsByClass() {
    std::map<ZKClassID, int> panels;
    for (unsigned int i = 0; i < ZKGUITools::sShared.GetDescCount(); ++i) {
        // A new entry starts at 0. A class without panels gets no entry rather than a zero.
        ++panels[ZKGUITools::sShared.GetDescByIndex(i)->GetInspectorAssocClassID()];
    }
    return panels;
}
