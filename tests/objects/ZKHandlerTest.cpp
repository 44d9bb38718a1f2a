// The action handler: what an object that performs a command may ask of its document tree, and
// the commands themselves (slot 16) with and without a document.
#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <string>
#include <vector>

#include "kernel/containers/ZKArgs.h"
#include "objects/host/ZKHandlerMirror.h"
#include "objects/plugin/ZKHandler.h"
#include "objects/plugin/ZKObjectsStatus.h"
#include "tests/kernel/LogCapture.h"
#include "tests/objects/ObjectsTestEnvironment.h"
#include "tests/objects/TestClasses.h"

namespace {

// Tree actions that record each request and answer with a status of their own.
class RecordingTreeActions {
public:
    // One entry for each call from the handler. Delete and revise requests have no parent or link
    // mode and are stored with null and 0.
    struct Request {
        std::string action;
        WKTreeHandler* treeHandler;
        // The name the object had given its change when it asked.
        std::string actionName;
        ZTObjectArray<ZKObject> objects;
        ZKObject* parent;
        ZKHandlerLinkMode mode;
    };

    // The pointer to the recorder is set before the table is installed, and the destructor undoes
    // both in reverse order, so an installed action finds a recorder to write to. There is one
    // such pointer, hence one recorder at a time.
    RecordingTreeActions() {
        sActive = this;
        ZKHandlerMirror::SetTreeActions(&kActions);
    }
    ~RecordingTreeActions() {
        ZKHandlerMirror::SetTreeActions(nullptr);
        sActive = nullptr;
    }
    // A copy would uninstall the actions in its destructor while the original still needs them.
    RecordingTreeActions(const RecordingTreeActions&) = delete;
    RecordingTreeActions& operator=(const RecordingTreeActions&) = delete;

    std::vector<Request> requests;
    // What the tree handler answers to each request.
    int status = 0;
    ZKObjectMasterLayer* masterLayer = nullptr;

private:
    // The table holds plain function pointers, so the actions are static and reach the recorder
    // through sActive. The name is copied into a std::string, because the handler may be renamed
    // or gone when a test reads it.
    static int Add(WKTreeHandler* tree, const ZKString& name,
                   const ZTObjectArray<ZKObject>& objects, ZKObject* parent,
                   ZKHandlerLinkMode mode) {
        sActive->requests.push_back({"add", tree, name.c_str(), objects, parent, mode});
        return sActive->status;
    }
    static int Delete(WKTreeHandler* tree, const ZKString& name,
                      const ZTObjectArray<ZKObject>& objects) {
        sActive->requests.push_back({"delete", tree, name.c_str(), objects, nullptr, 0});
        return sActive->status;
    }
    static int Revise(WKTreeHandler* tree, const ZKString& name,
                      const ZTObjectArray<ZKObject>& objects) {
        sActive->requests.push_back({"revise", tree, name.c_str(), objects, nullptr, 0});
        return sActive->status;
    }
    // Asking for the master layer is not a change, so it is answered but not recorded.
    static ZKObjectMasterLayer* Master(const WKTreeHandler*) { return sActive->masterLayer; }

    // Static because the mirror is handed its address, which has to stay valid while the actions
    // are installed. The entries are matched by position: add, delete, revise, master.
    static constexpr ZKHandlerTreeActions kActions{&Add, &Delete, &Revise, &Master};
    static inline RecordingTreeActions* sActive = nullptr;
};

// A stand-in for a document's tree handler: only its address matters.
WKTreeHandler* FakeTreeHandler() {
    // Static, so every call gives the same address and a test can compare it with the one
    // recorded. It must not be dereferenced as a tree handler.
    static int tree = 0;
    return reinterpret_cast<WKTreeHandler*>(&tree);
}

// Every change request of a handler, by name.
struct Request {
    const char* name;
    // Takes the handler, the object and the parent. Requests that have no use for a parent ignore
    // the last one.
    std::function<int(ZKHandler&, ZKObject*, ZKObject*)> make;
};
// The order matters: the three forms that take a list come first, then the three for a single
// object in the same sequence. Tests below pair the entries with expected actions by index and
// start at 3 to reach the single forms.
const Request kRequests[] = {
    {"AddObjects", [](ZKHandler& h, ZKObject* o,
                      ZKObject* p) { return h.AddObjects(ZTObjectArray<ZKObject>{o}, p, 0); }},
    {"DeleteObjects", [](ZKHandler& h, ZKObject* o,
                         ZKObject*) { return h.DeleteObjects(ZTObjectArray<ZKObject>{o}); }},
    {"ReviseObjects", [](ZKHandler& h, ZKObject* o,
                         ZKObject*) { return h.ReviseObjects(ZTObjectArray<ZKObject>{o}); }},
    {"AddObject", [](ZKHandler& h, ZKObject* o, ZKObject* p) { return h.AddObject(o, p, 0); }},
    {"DeleteObject", [](ZKHandler& h, ZKObject* o, ZKObject*) { return h.DeleteObject(o); }},
    {"ReviseObject", [](ZKHandler& h, ZKObject* o, ZKObject*) { return h.ReviseObject(o); }},
};

// The recorder is installed here, so the -1 comes from the missing tree handler and not from
// missing actions. The name of the change is kept by the handler itself and works without a
// document.
TEST(ActionHandler, WithoutTreeHandlerRefusesEveryChangeAndKeepsItsName) {
    RecordingTreeActions tree;
    ObjectGuard point(ZKNew<CTestPoint>(nullptr));
    ZKHandler handler(nullptr);
    ASSERT_NE(handler.Mirror(), nullptr);
    EXPECT_FALSE(handler.IsActive());
    for (const Request& request : kRequests) {
        EXPECT_EQ(request.make(handler, point.object, nullptr), -1) << request.name;
    }
    EXPECT_TRUE(tree.requests.empty());
    EXPECT_EQ(handler.GetMasterLayer(), nullptr);
    EXPECT_TRUE(handler.ActionName().IsEmpty());
    handler.SetActionName("Draw Spiral");
    EXPECT_EQ(handler.ActionName(), "Draw Spiral");
}

TEST(ActionHandler, WithTreeHandlerMakesOneTreeActionPerRequest) {
    RecordingTreeActions tree;
    tree.status = -42;
    ObjectGuard point(ZKNew<CTestPoint>(nullptr));
    ObjectGuard parent(ZKNew<CTestPoint>(nullptr));
    ZKHandler handler(FakeTreeHandler());
    EXPECT_TRUE(handler.IsActive());
    handler.SetActionName("Draw Spiral");
    // Parallel to kRequests: the list forms and the single forms end in the same three tree
    // actions.
    const char* actions[] = {"add", "delete", "revise", "add", "delete", "revise"};
    for (size_t i = 0; i < std::size(kRequests); ++i) {
        tree.requests.clear();
        EXPECT_EQ(kRequests[i].make(handler, point.object, parent.object), -42)
            << "the tree handler's status comes back unchanged: " << kRequests[i].name;
        ASSERT_EQ(tree.requests.size(), 1u) << kRequests[i].name;
        const RecordingTreeActions::Request& made = tree.requests[0];
        EXPECT_EQ(made.action, actions[i]) << kRequests[i].name;
        EXPECT_EQ(made.treeHandler, FakeTreeHandler());
        EXPECT_EQ(made.actionName, "Draw Spiral") << kRequests[i].name;
        // The single forms wrap their object in a list of one, so the tree actions have just one
        // shape of request to deal with.
        EXPECT_EQ(made.objects, ZTObjectArray<ZKObject>{point.object}) << kRequests[i].name;
        if (made.action == "add") {
            EXPECT_EQ(made.parent, parent.object);
            EXPECT_EQ(made.mode, 2u) << "mode 0 links as the last child";
        }
    }
    handler.SetActionName("Add Markers");
    EXPECT_EQ(handler.ActionName(), "Add Markers");
}

// Each pair is the mode given and the mode that reaches the tree. Only 0 is translated, to 2; the
// others pass through unchanged, including 4.
TEST(ActionHandler, KeepsTheLinkModesItIsGiven) {
    RecordingTreeActions tree;
    ObjectGuard point(ZKNew<CTestPoint>(nullptr));
    ZKHandler handler(FakeTreeHandler());
    const ZKHandlerLinkMode modes[][2] = {{0, 2}, {1, 1}, {2, 2}, {3, 3}, {4, 4}};
    for (const auto& mode : modes) {
        EXPECT_EQ(handler.AddObject(point.object, nullptr, mode[0]), 0);
        ASSERT_FALSE(tree.requests.empty());
        EXPECT_EQ(tree.requests.back().mode, mode[1]) << mode[0];
        EXPECT_EQ(tree.requests.back().parent, nullptr);
    }
}

// A null object still leads to a request, as the status -3 from the tree shows, but with an empty
// list.
TEST(ActionHandler, SingleRequestsOfANullObjectAreEmpty) {
    RecordingTreeActions tree;
    tree.status = -3;
    ZKHandler handler(FakeTreeHandler());
    for (const Request& request : kRequests) {
        EXPECT_EQ(request.make(handler, nullptr, nullptr), -3) << request.name;
    }
    ASSERT_EQ(tree.requests.size(), std::size(kRequests));
    // The first three entries are skipped because their lambdas put the null into a list
    // themselves.
    for (size_t i = 3; i < tree.requests.size(); ++i) {
        EXPECT_TRUE(tree.requests[i].objects.empty()) << kRequests[i].name;
    }
}

TEST(ActionHandler, AsksTheTreeHandlerForTheMasterLayer) {
    RecordingTreeActions tree;
    // Only the address is used; nothing reads it as a layer.
    static int layer = 0;
    tree.masterLayer = reinterpret_cast<ZKObjectMasterLayer*>(&layer);
    EXPECT_EQ(ZKHandler(FakeTreeHandler()).GetMasterLayer(), tree.masterLayer);
    EXPECT_EQ(ZKHandler(nullptr).GetMasterLayer(), nullptr);
}

// Being active depends on the tree handler alone. With no actions installed the handler still says
// it is active, yet each request is refused with -1 and there is no master layer.
TEST(ActionHandler, RefusesChangesWhileNoTreeActionsAreInstalled) {
    ObjectGuard point(ZKNew<CTestPoint>(nullptr));
    ZKHandler handler(FakeTreeHandler());
    EXPECT_TRUE(handler.IsActive());
    for (const Request& request : kRequests) {
        EXPECT_EQ(request.make(handler, point.object, nullptr), -1) << request.name;
    }
    EXPECT_EQ(handler.GetMasterLayer(), nullptr);
}

TEST(ActionHandler, WithoutTheApplicationsTableIsInactiveAndNameless) {
    const ZKHandlerTable* table = gZKHandlerWrap;
    // The table is removed before the handler is constructed, so it gets no mirror. The inner
    // block ends the lives of the handler and the point before the table returns, so their
    // destructors run without it as well.
    gZKHandlerWrap = nullptr;
    {
        ObjectGuard point(ZKNew<CTestPoint>(nullptr));
        ZKHandler handler(FakeTreeHandler());
        EXPECT_EQ(handler.Mirror(), nullptr);
        EXPECT_FALSE(handler.IsActive());
        handler.SetActionName("Lost");
        // The addresses are compared: the result is the shared null string itself, so the name set
        // just before was dropped.
        EXPECT_EQ(&handler.ActionName(), &kZKNullString);
        for (const Request& request : kRequests) {
            EXPECT_EQ(request.make(handler, point.object, nullptr), -1) << request.name;
        }
    }
    gZKHandlerWrap = table;
}

TEST(ActionHandler, ItsMirrorGoesWithTheDestructorEntry) {
    ZKHandler handler(nullptr);
    ASSERT_NE(handler.Mirror(), nullptr);
    EXPECT_EQ(handler.Mirror()->Handler(), &handler);
    // The entry is called by hand, as the handler's destructor would do. The mirror pointer must
    // be null afterwards, because that destructor still runs at the end of the test.
    gZKHandlerWrap->mirrorDestructor(&handler);
    EXPECT_EQ(handler.Mirror(), nullptr);
    EXPECT_FALSE(handler.IsActive());
    // The table's entries accept null: there is no mirror for a null handler, and destroying one
    // does nothing.
    EXPECT_EQ(ZKHandlerMirror::KerMirrorConstructor(nullptr, nullptr), nullptr);
    ZKHandlerMirror::KerMirrorDestructor(nullptr);
}

TEST(Commands, WithoutADocumentTheObjectGetsAnInactiveHandler) {
    ObjectGuard point(ZKNew<CTestPoint>(nullptr));
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // The text returned by setlocale may be overwritten by the next call, so it is copied before
    // the locale is changed.
    const std::string saved = previous != nullptr ? previous : "C";
    // In this locale the decimal separator is a comma. Command texts must not follow it, so 0.5
    // still has to arrive as "-x:0.50".
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    const int status = point.object->kallExecute("-status:%d -x:%.2lf -name:\"%s\"", 3, 0.5, "a b");
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(status, 3);
    EXPECT_FALSE(CTestPoint::LastCommand().active);
    // The quotes keep "a b" together as one word and are removed when the text is split.
    EXPECT_EQ(CTestPoint::LastCommand().args,
              std::vector<std::string>({"-status:3", "-x:0.50", "-name:a b"}));

    EXPECT_EQ(point.object->kallExecute(ZKArgs("algo_start -status:-4", true)), -4);
    EXPECT_FALSE(CTestPoint::LastCommand().active);
    EXPECT_EQ(CTestPoint::LastCommand().args,
              std::vector<std::string>({"algo_start", "-status:-4"}));
}

TEST(Commands, RefuseInsertedTextsThatWouldChangeTheirWords) {
    ObjectGuard point(ZKNew<CTestPoint>(nullptr));
    ZKHandler handler(FakeTreeHandler());
    struct Row {
        bool withHandler;
        const char* inserted;
    };
    // The first text would close the quotes early and smuggle in a word of its own, -status:7. The
    // second contains a line break. One row goes through each form of the call, without and with a
    // handler.
    const Row rows[] = {{false, "x\" -status:7 \""}, {true, "two\nlines"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.inserted);
        // Emptied first, so that empty arguments afterwards prove the command did not run.
        CTestPoint::LastCommand() = {};
        LogCapture log;
        const int status = row.withHandler
                               ? point.object->kallExecute(handler, "-name:\"%s\"", row.inserted)
                               : point.object->kallExecute("-name:\"%s\"", row.inserted);
        EXPECT_EQ(status, kZKErrGUIBadParameter);
        EXPECT_TRUE(CTestPoint::LastCommand().args.empty()) << "the command ran";
        const std::vector<std::string> lines = log.Take();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(
            lines[0].starts_with("# ZKLib Error -396: In a command of <tstPnt>, bad parameter: \""))
            << lines[0];
    }
    // A space within the quotes is harmless: the name stays a single word and the command runs.
    EXPECT_EQ(point.object->kallExecute(handler, "-name:\"%s\"", "a name"), 0);
    EXPECT_EQ(CTestPoint::LastCommand().args, std::vector<std::string>({"-name:a name"}));
}

// The command works on the caller's own handler, so it finds it active, and the name it gives its
// change can be read from that handler after the call.
TEST(Commands, WithTheCallersHandlerTheObjectMayChangeItsTree) {
    ObjectGuard point(ZKNew<CTestPoint>(nullptr));
    ZKHandler handler(FakeTreeHandler());
    EXPECT_EQ(point.object->kallExecute(handler, "algo_start"), 0);
    EXPECT_TRUE(CTestPoint::LastCommand().active);
    EXPECT_EQ(CTestPoint::LastCommand().args, std::vector<std::string>({"algo_start"}));
    EXPECT_EQ(handler.ActionName(), "Test Command");
}

}  // namespace
