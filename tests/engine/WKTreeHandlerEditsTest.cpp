// The document tree handler's own edits over a small Score: their Checks, their results, and
// undo and redo of each as one step back to the very bytes before and after.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "engine/documents/WKTreeHandler.h"
#include "engine/env/WKEngineStatus.h"
#include "graphics/geometry/ZGColor.h"
#include "kernel/system/ZKSys.h"
#include "objects/folders/ZKObjectFolderShape.h"
#include "objects/layers/ZKObjectLayerGroup.h"
#include "objects/layers/ZKObjectLayerMarker.h"
#include "objects/layers/ZKObjectLayerSymbol.h"
#include "objects/layers/ZKObjectMasterLayer.h"
#include "objects/plugin/ZKObject.h"
#include "objects/plugin/ZKObjectsStatus.h"
#include "objects/shapes/ZKObjectMarker.h"
#include "objects/shapes/ZKObjectShape.h"
#include "objects/shapes/ZKObjectSymbolAlias.h"
#include "objects/shapes/ZKObjectSymbolGroup.h"
#include "objects/shapes/ZKObjectSymbolVect.h"
#include "tests/engine/TreeHandlerSteps.h"
#include "tests/engine/TreeHandlerTestClasses.h"
#include "tests/tree/GrownTree.h"
#include "tree/nodes/ZKNode.h"
#include "tree/nodes/ZKTreeStatus.h"
#include "tree/selections/ZKTreePasteboard.h"

namespace {

using Bytes = std::vector<unsigned char>;

// The command and name that Param puts on an edit. ExpectOneUndoStep gets the same pair, to match
// them with the recorded step.
constexpr int kCommand = 8200;
const char* const kEditName = "Edit Symbols";
const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

ZKObject* Vect(const char* args) {
    return ZKNewWithArgsText<ZKObject>(ZKClassIDMake("tstVect"), args);
}
// These symbols behave like the others until CFailingVectSymbol::sWritesBeforeFailure is set; the
// failure test uses them to break an edit in the middle of its record writes.
ZKObject* Failing(const char* args) {
    return ZKNewWithArgsText<ZKObject>(CFailingVectSymbol::_ClassID(), args);
}

// A Score:
//   master layer
//     layer group
//       symbol layer "A": a1 (0;10;10;20), a2 (20;10;30;30) turned a quarter, a3 (40;30;50;50),
//                         a symbol group g holding g1 and gf, fa
//       (gf and fa are symbols whose records fail on demand)
//       symbol layer "B": b1, b2
//     marker layer: m1 at (3;2) (a frequency marker), m2 at (9;0)
// with the handler's history open on it.
struct Score {
    // The nodes are added through GrownTree and not through the handler, and the history is opened
    // last. So a new Score has nothing to undo, and one with the read-only flag can still be
    // filled.
    explicit Score(unsigned int flags = 0) : grown(kScoreDocumentType, flags) {
        master = grown.Add(grown.root(), ZKNew<ZKObjectMasterLayer>(nullptr));
        layers = grown.Add(master, ZKNew<ZKObjectLayerGroup>(nullptr));
        layerA = grown.Add(layers, ZKNew<ZKObjectLayerSymbol>("-name:A"));
        a1 = grown.Add(layerA, Vect("-bounds:(0;10;10;20)"));
        a2 = grown.Add(layerA, Vect("-bounds:(20;10;30;30) -rotation:1.5707963267948966"));
        a3 = grown.Add(layerA, Vect("-bounds:(40;30;50;50)"));
        group = grown.Add(layerA, ZKNew<ZKObjectSymbolGroup>(nullptr));
        g1 = grown.Add(group, Vect("-bounds:(1;1;2;2)"));
        gf = grown.Add(group, Failing("-bounds:(3;3;4;6)"));
        // As grouping leaves a group: its own bounds and aspect, its members relative to it.
        auto* grouped = static_cast<ZKObjectSymbolGroup*>(group->Object());
        // The group's own bounds must be known before the next call, which turns the members'
        // bounds into ones relative to the group. The tests that ungroup depend on this state.
        grouped->InitSelfBoundsWithSubSymbols({g1, gf});
        grouped->ComputeSubSymbolsBoundsAfterGroup();
        fa = grown.Add(layerA, Failing("-bounds:(60;5;70;9) -rotation:0.5"));
        layerB = grown.Add(layers, ZKNew<ZKObjectLayerSymbol>("-name:B"));
        b1 = grown.Add(layerB, Vect("-bounds:(5;5;6;6)"));
        b2 = grown.Add(layerB, Vect("-bounds:(7;7;8;8)"));
        markers = grown.Add(master, ZKNew<ZKObjectLayerMarker>(nullptr));
        m1 = grown.Add(markers, ZKNew<ZKObjectMarker>("-pos:(3;2)"));
        m2 = grown.Add(markers, ZKNew<ZKObjectMarker>("-pos:(9;0)"));
        handler.SynchronizeFLFastLinks();
        // EXPECT and not ASSERT, since a gtest ASSERT returns from the function and can't be used
        // in a constructor.
        EXPECT_EQ(handler.ReopenHistory(), 0);
    }
    ZKTree& tree() { return grown.tree(); }
    // A parameter of this tree under the test's command, on the nodes as given.
    ZKTreeActionParam Param(const ZKNodeArray& nodes = {}) {
        ZKTreeActionParam param(&tree());
        param.SetActionName(kCommand, kEditName);
        // An empty array leaves the parameter without a selection, for edits that need none or
        // that set their own. The raw form keeps repeated nodes and their order, which the
        // repeated-selection tests rely on.
        if (!nodes.empty()) param.WithTreeRawSelNodes(nodes);
        return param;
    }

    // Must stay declared before handler: the handler's initialiser takes this tree's address, and
    // members are destroyed in reverse order, so the handler goes before the tree it points to.
    GrownTree grown;
    WKTreeHandler handler{&grown.tree()};
    ZKNode *master, *layers, *layerA, *a1, *a2, *a3, *group, *g1, *gf, *fa, *layerB, *b1, *b2;
    ZKNode *markers, *m1, *m2;
};

// The cast is unchecked, so the node has to hold a vector symbol. Layers, markers and the symbol
// group don't qualify.
ZKObjectSymbolVect* VectOf(const ZKNode* node) {
    return static_cast<ZKObjectSymbolVect*>(node->Object());
}

// Gives the symbol a brush and a pen of the colour.
void Paint(const ZKNode* node, ZGColor color) {
    ZGBrush brush(kZGBrushStyleSolid, color, color);
    VectOf(node)->SetBrush(brush);
    VectOf(node)->SetPen(ZGPen(kZGBrushStyleSolid, color, color, 2, 1));
}

// b1, painted blue, copied to the shared pasteboard (which keeps its style); a1 is painted red.
// The history starts again from there.
void CopyStyledSymbol(Score& s) {
    Paint(s.b1, kZGColorBlue);
    Paint(s.a1, kZGColorRed);
    ZKTreeActionParam copy = s.Param({s.b1});
    // A failing ASSERT leaves only this helper; the test that called it carries on with a
    // pasteboard that may not be styled.
    ASSERT_EQ(s.handler.DoCopyToPasteboard(copy, nullptr), 0);
    ASSERT_TRUE(ZKTreePasteboard::sShared.HasSymbolStyle());
    // Paint changes the objects directly, outside the handler. Reopening the history makes the
    // painted state the point from which the tests count undo steps.
    ASSERT_EQ(s.handler.ReopenHistory(), 0);
}

ZGRect BoundsOf(const ZKNode* node) {
    return ZKObjectShape::GetMapBounds(node->Object());
}
// The box encloses the shape after its rotation, while BoundsOf gives the unrotated rectangle. For
// a2 the bounds are (20;10;30;30) and the box is about (15;15;35;25).
ZGRect BoxOf(const ZKNode* node) {
    return ZKObjectShape::GetMapBoundsBox(node->Object());
}

// Checks.

enum class Edit {
    kFront,
    kBack,
    kAmalgamate,
    kAlias,
    kReify,
    kGroup,
    kUngroup,
    kAlign,
    kTranslate,
    kResize,
    kPasteReplace,
    kRandom,
    kNewLayer,
    kNewFolder
};

// Maps an Edit to its Check so that one table can cover them. Checks that can report a target get
// null outputs here, and the mask ones get the full mask.
int RunCheck(Score& s, Edit edit, const ZKTreeActionParam& p) {
    const WKTreeHandler& h = s.handler;
    switch (edit) {
        case Edit::kFront:
            return h.CheckBringToFront(p, nullptr, nullptr);
        case Edit::kBack:
            return h.CheckSendToBack(p, nullptr, nullptr);
        case Edit::kAmalgamate:
            return h.CheckAmalgamateLayers(p);
        case Edit::kAlias:
            return h.CheckAliasSymbols(p);
        case Edit::kReify:
            return h.CheckReifySymbols(p);
        case Edit::kGroup:
            return h.CheckGroupSymbols(p);
        case Edit::kUngroup:
            return h.CheckUngroupSymbols(p);
        case Edit::kAlign:
            return h.CheckAlignSymbols(p);
        case Edit::kTranslate:
            return h.CheckTranslateShapes(p);
        case Edit::kResize:
            return h.CheckResizeShapes(p);
        case Edit::kPasteReplace:
            return h.CheckPasteReplaceSymbols(p, kZKSymbolPropAll);
        case Edit::kRandom:
            return h.CheckRandomSymbols(p, kZKSymbolPropAll);
        case Edit::kNewLayer:
            return h.CheckNewLayer(p, ZKObjectLayerSymbol::_ClassID(), nullptr, nullptr);
        case Edit::kNewFolder:
            return h.CheckNewFolderShape(p, nullptr, nullptr);
    }
    // Reached only by a value outside the enumeration. With no default label above, a compiler
    // that warns about unhandled enumerators can point out a new Edit without a case.
    return 1;
}

// The nodes are given by a function because each row runs on its own Score, which doesn't exist
// yet when the table is built.
struct CheckCase {
    const char* what;
    Edit edit;
    bool readOnly;
    // The selection (its nodes, picked from the Score); none for an empty one.
    std::function<ZKNodeArray(const Score&)> nodes;
    int expected;
};

// Several rows break two rules at once, and the expected status tells which is tested first:
// read-only comes before the selection, and disjoint parents come before wrong kinds.
TEST(DocumentTreeHandlerChecks, RefuseInTheirOrder) {
    using N = ZKNodeArray;
    const auto none = [](const Score&) { return N{}; };
    const auto symbols = [](const Score& s) { return N{s.a1, s.a2}; };
    const auto disjoint = [](const Score& s) { return N{s.a1, s.b1}; };
    // A symbol inside layer A and layer B itself: their kinds differ and so do their parents, so
    // this selection breaks both rules.
    const auto mixed = [](const Score& s) { return N{s.a1, s.layerB}; };
    const auto one = [](const Score& s) { return N{s.a1}; };
    const auto symbolLayers = [](const Score& s) { return N{s.layerA, s.layerB}; };
    const auto markers = [](const Score& s) { return N{s.m1, s.m2}; };
    const CheckCase cases[] = {
        {"read-only first", Edit::kFront, true, mixed, kZKErrTreeReadOnly},
        {"new layers on a read-only tree", Edit::kNewLayer, true, none, kZKErrTreeReadOnly},
        {"front: empty", Edit::kFront, false, none, kZKErrTreeEmptySelection},
        {"front: disjoint before kinds", Edit::kFront, false,
         [](const Score& s) {
             return N{s.a1, s.layerB};
         },
         kZKErrTreeSelDisjoint},
        {"back: layers and symbols", Edit::kBack, false,
         [](const Score& s) {
             // The layer group and the marker layer are both children of the master layer, so they
             // are siblings although their kinds differ. Reordering accepts that; amalgamating the
             // same pair is refused below.
             return N{s.layers, s.markers};
         },
         0},
        {"back: a layer among symbols", Edit::kBack, false,
         [](const Score& s) {
             return N{s.a1, s.group};
         },
         0},
        {"amalgamate: one node", Edit::kAmalgamate, false,
         [](const Score& s) { return N{s.layerA}; }, kZKErrTreeSelWrongKind},
        {"amalgamate: one layer of each kind", Edit::kAmalgamate, false,
         [](const Score& s) {
             return N{s.layers, s.markers};
         },
         kZKErrTreeSelWrongKind},
        {"amalgamate: two symbol layers", Edit::kAmalgamate, false, symbolLayers, 0},
        {"alias: empty", Edit::kAlias, false, none, kZKErrTreeEmptySelection},
        {"alias: disjoint", Edit::kAlias, false, disjoint, kZKErrTreeSelDisjoint},
        {"alias: markers", Edit::kAlias, false, markers, kZKErrTreeSelWrongKind},
        {"reify: never", Edit::kReify, false, symbols, -1},
        {"group: one symbol", Edit::kGroup, false, one, kZKErrTreeSelWrongKind},
        {"group: disjoint", Edit::kGroup, false, disjoint, kZKErrTreeSelDisjoint},
        {"group: two symbols", Edit::kGroup, false, symbols, 0},
        {"ungroup: no group", Edit::kUngroup, false, symbols, kZKErrTreeSelWrongKind},
        {"ungroup: a group among others, even disjoint", Edit::kUngroup, false,
         [](const Score& s) {
             // One group in the selection is enough, and the nodes need no common parent, since
             // each group is taken apart where it stands.
             return N{s.group, s.b1};
         },
         0},
        {"align: one symbol", Edit::kAlign, false, one, kZKErrTreeSelWrongKind},
        {"align: symbols of a group", Edit::kAlign, false,
         [](const Score& s) {
             // These two are siblings, so the parent rule is met. They are refused because they
             // sit inside a symbol group rather than directly in a layer.
             return N{s.g1, s.gf};
         },
         kZKErrTreeSelWrongKind},
        {"align: markers", Edit::kAlign, false, markers, kZKErrTreeSelWrongKind},
        {"translate: empty", Edit::kTranslate, false, none, kZKErrTreeEmptySelection},
        {"translate: markers", Edit::kTranslate, false, markers, 0},
        {"resize: layers", Edit::kResize, false, symbolLayers, kZKErrTreeSelWrongKind},
        {"resize: disjoint", Edit::kResize, false, disjoint, kZKErrTreeSelDisjoint},
        {"paste-replace: markers", Edit::kPasteReplace, false, markers, kZKErrTreeSelWrongKind},
        {"paste-replace: disjoint symbols pass to the pasteboard", Edit::kPasteReplace, false,
         disjoint, kZKErrTreePasteNoTarget},
        {"random: empty", Edit::kRandom, false, none, kZKErrTreeEmptySelection},
        {"random: disjoint symbols", Edit::kRandom, false, disjoint, 0},
        {"random: a layer", Edit::kRandom, false, symbolLayers, kZKErrTreeSelWrongKind},
    };
    // The pasteboard is shared by the process. It has to be empty for the disjoint paste-replace
    // row, where the "no target" status shows that the selection itself was accepted.
    ZKTreePasteboard::sShared.Clear();
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.what);
        Score score(c.readOnly ? kZKTreeFlagReadOnly : 0);
        EXPECT_EQ(RunCheck(score, c.edit, score.Param(c.nodes(score))), c.expected);
    }
}

TEST(DocumentTreeHandlerChecks, RefuseAnotherTreesSelectionAfterReadOnly) {
    Score score;
    Score other;
    ZKTreeActionParam param = score.Param();
    // a1 and a2 are siblings of the right kind, a selection that passes the grouping check in its
    // own tree. What is wrong here is the tree they belong to.
    param.WithFarTreeSel(ZKTreeSelWithNodes(&other.tree(), {other.a1, other.a2}));
    for (Edit edit : {Edit::kFront, Edit::kAmalgamate, Edit::kAlias, Edit::kGroup, Edit::kUngroup,
                      Edit::kAlign, Edit::kTranslate, Edit::kPasteReplace, Edit::kRandom}) {
        // The cast gives the message a number to print, as a scoped enumeration has no stream
        // output of its own.
        EXPECT_EQ(RunCheck(score, edit, param), kZKErrTreeOtherTree) << static_cast<int>(edit);
    }
}

struct PasteboardCase {
    const char* what;
    std::function<ZKNodeArray(const Score&)> copied;
    ZKSymbolProp mask;
    int expected;
};

// The pasteboard must hold a single suitable object. One symbol can give form and pen, a group can
// give its form but no brush, and a marker gives neither form nor brush.
TEST(DocumentTreeHandlerChecks, PasteReplaceAsksThePasteboardForWhatTheMaskNames) {
    using N = ZKNodeArray;
    const auto marker = [](const Score& s) { return N{s.m1}; };
    const auto symbol = [](const Score& s) { return N{s.b1}; };
    const PasteboardCase cases[] = {
        {"two symbols",
         [](const Score& s) {
             return N{s.b1, s.b2};
         },
         kZKSymbolPropAll, kZKErrTreePasteNoTarget},
        {"a marker for the form", marker, kZKSymbolPropForm, kZKErrTreePasteNoTarget},
        {"a marker for the brush", marker, kZKSymbolPropBrush, kZKErrTreePasteNoTarget},
        {"a symbol for the form", symbol, kZKSymbolPropForm, 0},
        {"a symbol for the pen", symbol, kZKSymbolPropPen, 0},
        {"a group for the form", [](const Score& s) { return N{s.group}; }, kZKSymbolPropForm, 0},
        {"a group for the brush", [](const Score& s) { return N{s.group}; }, kZKSymbolPropBrush,
         kZKErrTreePasteNoTarget},
    };
    for (const PasteboardCase& c : cases) {
        SCOPED_TRACE(c.what);
        Score score;
        ZKTreeActionParam copy = score.Param(c.copied(score));
        ASSERT_EQ(score.handler.DoCopyToPasteboard(copy, nullptr), 0);
        // The target a1 is the same acceptable symbol in each row, so the status depends on what
        // was copied and on the mask.
        EXPECT_EQ(score.handler.CheckPasteReplaceSymbols(score.Param({score.a1}), c.mask),
                  c.expected);
    }
    // Leaves no copied content behind for tests that expect an empty pasteboard.
    ZKTreePasteboard::sShared.Clear();
}

// Where a new layer or folder goes.
struct TargetCase {
    // Each row follows a fallback: first the parameter's target, then the common parent of the
    // selection, then the master layer or, in a library, the root. The first that accepts the new
    // class is chosen.
    const char* what;
    bool library;
    ZKClassID cls;
    std::function<ZKNode*(const Score&)> target;  // the parameter's target, or null
    ZKLinkMode mode;                              // the parameter's mode
    std::function<ZKNodeArray(const Score&)> nodes;
    std::function<ZKNode*(const Score&)> chosen;  // null: −681
    ZKLinkMode chosenMode;
};

TEST(DocumentTreeHandlerChecks, ChooseTheTargetOfNewLayersAndFolders) {
    using N = ZKNodeArray;
    const auto no = [](const Score&) -> ZKNode* { return nullptr; };
    const auto none = [](const Score&) { return N{}; };
    const ZKClassID symbolLayer = ZKObjectLayerSymbol::_ClassID();
    const ZKClassID folder = ZKObjectFolderShape::_ClassID();
    const TargetCase cases[] = {
        {"the target when it accepts", false, symbolLayer, [](const Score& s) { return s.layers; },
         kZKLinkModeFirstChild, none, [](const Score& s) { return s.layers; },
         kZKLinkModeFirstChild},
        {"a refusing target gives way to the common parent", false, symbolLayer,
         [](const Score& s) { return s.layerA; }, kZKLinkModeNone,
         [](const Score& s) {
             // layerA refuses a symbol layer inside itself, so the choice falls to the parent of
             // the two selected layers. The mode was left at none and comes back as last child.
             return N{s.layerA, s.layerB};
         },
         [](const Score& s) { return s.layers; }, kZKLinkModeLastChild},
        {"a refusing parent gives way to the master layer", false, symbolLayer, no, kZKLinkModeNone,
         [](const Score& s) {
             // The common parent of a1 and a2 is layerA, which refuses as well, so the search goes
             // one step further, to the master layer.
             return N{s.a1, s.a2};
         },
         [](const Score& s) { return s.master; }, kZKLinkModeLastChild},
        {"the parameter's mode with the default target", false, symbolLayer, no,
         kZKLinkModeFirstChild, none, [](const Score& s) { return s.master; },
         kZKLinkModeFirstChild},
        {"a Score takes no folder", false, folder, no, kZKLinkModeNone, none, nullptr,
         kZKLinkModeNone},
        {"a Library's root takes a folder", true, folder, no, kZKLinkModeNone, none,
         [](const Score& s) { return s.grown.root(); }, kZKLinkModeLastChild},
        {"a Library takes no layer", true, symbolLayer, no, kZKLinkModeNone, none, nullptr,
         kZKLinkModeNone},
    };
    for (const TargetCase& c : cases) {
        SCOPED_TRACE(c.what);
        Score score;
        // Both trees are made for each row and c.library picks the one to use, which keeps the
        // handler reference below valid in either case.
        GrownTree library(1);
        WKTreeHandler libraryHandler(&library.tree());
        WKTreeHandler& handler = c.library ? libraryHandler : score.handler;
        ZKTreeActionParam param = c.library ? ZKTreeActionParam(&library.tree()) : score.Param();
        if (!c.library) {
            param.WithTreeSel(ZKTreeSelWithRawSelNodes(&score.tree(), c.nodes(score)));
            // This is also called with a null target, so that the mode alone reaches the check.
            // One row expects its first-child mode to survive on the default target.
            param.WithTargetNode(c.target(score), c.mode);
        }
        ZKNode* target = nullptr;
        ZKLinkMode mode = kZKLinkModeNone;
        const int status = c.cls == folder ? handler.CheckNewFolderShape(param, &target, &mode)
                                           : handler.CheckNewLayer(param, c.cls, &target, &mode);
        // For a library row, chosen only says whether a target is expected; it isn't called,
        // because it would look into the Score instead of the library.
        ZKNode* expected = c.chosen ? (c.library ? library.root() : c.chosen(score)) : nullptr;
        EXPECT_EQ(status, expected != nullptr ? 0 : kZKErrTreeCantLink);
        EXPECT_EQ(target, expected);
        // On a refusal the target has to be null, but nothing is required of the mode.
        if (expected != nullptr) {
            EXPECT_EQ(mode, c.chosenMode);
        }
    }
}

// This tree has a root and nothing else. A symbol layer finds no place there, whereas a master
// layer is accepted by the root itself, so it can be made first.
TEST(DocumentTreeHandlerChecks, ANewLayerWithoutMasterLayerGoesUnderARootThatTakesIt) {
    GrownTree score(kScoreDocumentType);
    WKTreeHandler handler(&score.tree());
    ZKTreeActionParam param(&score.tree());
    EXPECT_EQ(handler.CheckNewLayer(param, ZKObjectLayerSymbol::_ClassID(), nullptr, nullptr),
              kZKErrTreeCantLink);
    ZKNode* target = nullptr;
    EXPECT_EQ(handler.CheckNewLayer(param, ZKObjectMasterLayer::_ClassID(), &target, nullptr), 0);
    EXPECT_EQ(target, score.root());
    EXPECT_FALSE(handler.CanNewLayerSymbol(param));
}

// The edits, each as one undo step.

struct EditCase {
    const char* what;
    // Sets its own selection or target on the parameter it gets, then returns the status of the
    // edit.
    std::function<int(Score&, ZKTreeActionParam&)> run;
    // The exact value that ResultKinds has to return after the edit, compared as a whole and not
    // bit by bit.
    uint32_t kinds;
    // The result selection expected, from the Score after the edit.
    std::function<ZKNodeArray(Score&)> result;
    // What the edit needs first, outside the history.
    void (*prepare)(Score&) = nullptr;
};

// Runs the edit on a fresh Score and checks its status, kinds and result, then undo and redo:
// back to the bytes before and forward to those after, one step under the caller's name.
void CheckEditCase(const EditCase& c) {
    SCOPED_TRACE(c.what);
    Score score;
    // Has to run before the bytes are taken, or undoing the one step would not lead back to them.
    if (c.prepare != nullptr) c.prepare(score);
    const Bytes before = SavedBytes(score.tree());
    ZKTreeActionParam param = score.Param();
    ASSERT_EQ(c.run(score, param), 0);
    EXPECT_EQ(param.ResultKinds(), c.kinds);
    // The result function runs after the edit, so it can find new nodes by their position. IDs are
    // compared because they name the nodes without regard to how the selection was built.
    EXPECT_EQ(IDsOf(param.ResultTreeSel()), IDsOf(c.result(score)));
    EXPECT_EQ(score.tree().CheckTreeCoherency(), 0);
    const Bytes after = SavedBytes(score.tree());
    // Without a visible change, the comparison after undo would hold for an edit that did nothing.
    EXPECT_NE(after, before);
    ExpectOneUndoStep(score.handler, before, after, kCommand, kEditName);
}

// The last child of the node.
ZKNode* LastChild(const ZKNode* node) {
    // Gives null for a node without children; otherwise it follows the sibling links to the end.
    ZKNode* child = node->Sub();
    while (child != nullptr && child->Next() != nullptr) child = child->Next();
    return child;
}

TEST(DocumentTreeHandlerEdits, EachIsOneUndoStepBackToTheSameBytes) {
    using N = ZKNodeArray;
    // Rows that replace or create nodes find their results by position in the edited tree, while
    // rows that change objects in place name the same nodes they selected.
    const EditCase cases[] = {
        {"new symbol layer under the master layer",
         [](Score& s, ZKTreeActionParam& p) { return s.handler.DoNewLayerSymbol(p); }, 0x101,
         [](Score& s) { return N{LastChild(s.master)}; }},
        {"new marker layer with options, first in the group",
         [](Score& s, ZKTreeActionParam& p) {
             // An explicit target and mode, so the new layer becomes the first child of the group
             // instead of the last child of the master layer.
             p.WithTargetNode(s.layers, kZKLinkModeFirstChild);
             return s.handler.DoNewLayer(p, ZKObjectLayerMarker::_ClassID(), "-name:Back%d");
         },
         0x101, [](Score& s) { return N{s.layers->Sub()}; }},
        {"bring symbols to front",
         [](Score& s, ZKTreeActionParam& p) {
             // Front means the end of the sibling list. a1 and a2 are the first children of layer
             // A, so this really moves them.
             p.WithTreeRawSelNodes({s.a1, s.a2});
             return s.handler.DoBringToFront(p);
         },
         0x401,
         [](Score& s) {
             return N{s.a1, s.a2};
         }},
        {"send a layer to back",
         [](Score& s, ZKTreeActionParam& p) {
             // layerB is the second of two layers, so sending it to the back has to put it before
             // layerA and leaves a change to record.
             p.WithTreeRawSelNodes({s.layerB});
             return s.handler.DoSendToBack(p);
         },
         0x401, [](Score& s) { return N{s.layerB}; }},
        {"align to the right",
         [](Score& s, ZKTreeActionParam& p) {
             p.WithTreeRawSelNodes({s.a1, s.a2, s.a3});
             return s.handler.DoAlignSymbols(p, kZKSymbolAlignVerRight);
         },
         0x801,
         [](Score& s) {
             return N{s.a1, s.a2, s.a3};
         }},
        {"translate symbols and a group",
         [](Score& s, ZKTreeActionParam& p) {
             // The group moves as one shape: the result names the group itself and not its
             // members.
             p.WithTreeRawSelNodes({s.a1, s.group});
             return s.handler.DoTranslateShapes(p, {2.5, 1.0});
         },
         0x801,
         [](Score& s) {
             return N{s.a1, s.group};
         }},
        {"amalgamate two symbol layers",
         [](Score& s, ZKTreeActionParam& p) {
             // Both old layers go and a single new one remains, so the result can be found as the
             // first child of the layer group.
             p.WithTreeRawSelNodes({s.layerA, s.layerB});
             return s.handler.DoAmalgamateLayers(p);
         },
         0x701, [](Score& s) { return N{s.layers->Sub()}; }},
        {"group three symbols",
         [](Score& s, ZKTreeActionParam& p) {
             // The symbols needn't be neighbours: the existing group stands between a3 and fa. The
             // new group takes the place of the first one selected, directly after a1.
             p.WithTreeRawSelNodes({s.a2, s.a3, s.fa});
             return s.handler.DoGroupSymbols(p);
         },
         0x701, [](Score& s) { return N{s.a1->Next()}; }},
        {"ungroup",
         [](Score& s, ZKTreeActionParam& p) {
             // a1 is no group, so it is passed over and doesn't appear in the result, which holds
             // just the two freed members.
             p.WithTreeRawSelNodes({s.group, s.a1});
             return s.handler.DoUngroupSymbols(p);
         },
         0x701,
         [](Score& s) {
             return N{s.g1, s.gf};
         }},
        {"alias a symbol and a turned one",
         [](Score& s, ZKTreeActionParam& p) {
             // The originals stay and two new nodes are added at the end of the layer, in the
             // order of the selection. The rotation of fa makes the pair cover a turned symbol.
             p.WithTreeRawSelNodes({s.a1, s.fa});
             return s.handler.DoAliasSymbols(p);
         },
         0x101,
         [](Score& s) {
             return N{LastChild(s.layerA)->Prev(), LastChild(s.layerA)};
         }},
        {"paste-replace forms",
         [](Score& s, ZKTreeActionParam& p) {
             // Replacing the form puts new nodes in the old places, so the result is looked up by
             // position: a1 was the first child and fa came right after the group.
             p.WithTreeRawSelNodes({s.a1, s.fa});
             return s.handler.DoPasteReplaceSymbols(p, kZKSymbolPropForm);
         },
         0x301,
         [](Score& s) {
             return N{s.layerA->Sub(), s.group->Next()};
         },
         CopyStyledSymbol},
        {"paste-replace brushes",
         [](Score& s, ZKTreeActionParam& p) {
             // Without the form in the mask the nodes stay and only their style changes, hence the
             // same nodes in the result and a different kinds value from the row above.
             p.WithTreeRawSelNodes({s.a1, s.group});
             return s.handler.DoPasteReplaceSymbols(p, kZKSymbolPropBrush);
         },
         0x801,
         [](Score& s) {
             return N{s.a1, s.group};
         },
         CopyStyledSymbol},
        {"randomise",
         [](Score& s, ZKTreeActionParam& p) {
             // A fixed seed makes the random values, and so the saved bytes, the same on each run.
             arh::randomInit(7);
             p.WithTreeRawSelNodes({s.a1, s.group});
             return s.handler.DoRandomSymbols(p, kZKSymbolPropAll, 0.5);
         },
         0x801,
         [](Score& s) {
             return N{s.a1, s.group};
         }},
        {"resize markers",
         [](Score& s, ZKTreeActionParam& p) {
             // Markers are accepted as shapes here, although the symbol-only edits refuse them.
             p.WithTreeRawSelNodes({s.m1, s.m2});
             return s.handler.DoResizeShapes(p, {20, 1, 22, 3});
         },
         0x801,
         [](Score& s) {
             return N{s.m1, s.m2};
         }},
    };
    for (const EditCase& c : cases) CheckEditCase(c);
}

// A library has its own document type and no layers, so this can't go through CheckEditCase, which
// builds a Score.
TEST(DocumentTreeHandlerEdits, ANewFolderGoesIntoTheLibraryAsOneStep) {
    GrownTree library(1);
    WKTreeHandler handler(&library.tree());
    ASSERT_EQ(handler.ReopenHistory(), 0);
    const Bytes before = SavedBytes(library.tree());
    ZKTreeActionParam param(&library.tree());
    param.SetActionName(kCommand, "New Folder");
    ASSERT_EQ(handler.DoNewFolderShape(param), 0);
    EXPECT_EQ(param.ResultKinds(), 0x101u);
    ASSERT_EQ(param.ResultTreeSel().Nodes().size(), 1u);
    ZKNode* made = param.ResultTreeSel().Nodes().front();
    EXPECT_EQ(made->Parent(), library.root());
    EXPECT_TRUE(made->Object()->IsKindOf(ZKObjectFolderShape::_Class()));
    ZKTreeActionParam undo(&library.tree());
    ASSERT_EQ(handler.DoUndo(undo), 0);
    EXPECT_EQ(SavedBytes(library.tree()), before);
    // Undo reports the name of the step it took back through its own parameter.
    EXPECT_EQ(undo.ActionName(), "New Folder");
}

// The group and fa are already the last two children of layer A, in this order. The edit succeeds
// with no result kinds and leaves no empty step to undo.
TEST(DocumentTreeHandlerEdits, BringingTheLastChildrenToFrontRecordsNothing) {
    Score score;
    ZKTreeActionParam param = score.Param({score.group, score.fa});
    ASSERT_EQ(score.handler.DoBringToFront(param), 0);
    EXPECT_EQ(param.ResultKinds(), 0u);
    EXPECT_FALSE(score.handler.CanUndo(nullptr, nullptr));
}

TEST(DocumentTreeHandlerEdits, ANewLayerOfAClassThatIsNoLayerIsNotMade) {
    Score score;
    const Bytes before = SavedBytes(score.tree());
    ZKTreeActionParam param = score.Param();
    // The symbol class could be linked under layerA, so the refusal comes from the class not being
    // a layer and not from the target.
    param.WithTargetNode(score.layerA, kZKLinkModeLastChild);
    EXPECT_EQ(score.handler.DoNewLayer(param, ZKClassIDMake("tstVect"), ""), kZKErrObjWrongKind);
    EXPECT_EQ(SavedBytes(score.tree()), before);
}

TEST(DocumentTreeHandlerEdits, ALayersOptionsAreTextNeverAFormat) {
    Score score;
    ZKTreeActionParam param = score.Param();
    ASSERT_EQ(score.handler.DoNewLayer(param, ZKObjectLayerMarker::_ClassID(), "-name:Back%d%s"),
              0);
    // The percent signs come back unchanged, so the options were not passed through a printf-style
    // format, which would have looked for arguments.
    EXPECT_EQ(LastChild(score.master)->Object()->Name(), "Back%d%s");
    // The options are the class's argument text as they stand: a quoted name keeps its blank.
    ZKTreeActionParam quoted = score.Param();
    // Without the quotes the blank could end the name; with them, both words belong to it and the
    // quotes themselves are dropped.
    ASSERT_EQ(score.handler.DoNewLayer(quoted, ZKObjectLayerMarker::_ClassID(), "-name:\"Back 2\""),
              0);
    EXPECT_EQ(LastChild(score.master)->Object()->Name(), "Back 2");
}

// Geometry.

struct AlignCase {
    // From 1 to 6 in the order of the rows below; the test uses value - 1 as an index for a2's
    // offsets.
    ZKSymbolAlignment value;
    // The offsets of a1 and a3, whose boxes are their bounds; a2's is computed from its box.
    ZGPoint a1, a3;
};

// The line to align to comes from the union of the boxes. For the horizontal centre that line is
// (10 + 50) / 2 = 30: a1's middle of 15 moves by 15, and a3's middle of 40 by -10.
TEST(DocumentTreeHandlerGeometry, AligningMovesEachSymbolByTheOffsetOfItsBox) {
    // a1 (0;10;10;20), a3 (40;30;50;50) and a2 turned a quarter about (25;20): its box is
    // (15;15;35;25) up to rounding. The union: L 0, B 10, R 50, T 50.
    const AlignCase cases[] = {
        {kZKSymbolAlignHorBottom, {0, 0}, {0, -20}},  {kZKSymbolAlignHorCenter, {0, 15}, {0, -10}},
        {kZKSymbolAlignHorTop, {0, 30}, {0, 0}},      {kZKSymbolAlignVerLeft, {0, 0}, {-40, 0}},
        {kZKSymbolAlignVerCenter, {20, 0}, {-20, 0}}, {kZKSymbolAlignVerRight, {40, 0}, {0, 0}},
    };
    for (const AlignCase& c : cases) {
        SCOPED_TRACE(c.value);
        Score score;
        // Measured before the edit, as the expected offsets need the box where it stood. A quarter
        // turn about (25;20) swaps the 10 by 20 size, giving 20 by 10.
        const ZGRect box2 = BoxOf(score.a2);
        ASSERT_NEAR(box2.x0, 15, 1e-9);
        ASSERT_NEAR(box2.y1, 25, 1e-9);
        const double L = 0, B = 10, R = 50, T = 50;
        // Ordered like the alignment values: bottom, centre, top, then left, centre, right.
        // Reordering either one breaks the lookup below.
        const ZGPoint a2Offsets[] = {
            {0, B - box2.y0}, {0, (B + T) / 2 - (box2.y0 + box2.y1) / 2}, {0, T - box2.y1},
            {L - box2.x0, 0}, {(L + R) / 2 - (box2.x0 + box2.x1) / 2, 0}, {R - box2.x1, 0}};
        const ZGPoint a2 = a2Offsets[c.value - 1];
        ZKTreeActionParam param = score.Param({score.a1, score.a2, score.a3});
        ASSERT_EQ(score.handler.DoAlignSymbols(param, c.value), 0);
        EXPECT_EQ(BoundsOf(score.a1), (ZGRect{c.a1.x, 10 + c.a1.y, 10 + c.a1.x, 20 + c.a1.y}));
        // The offset is worked out from the box but applied to the unrotated bounds. The
        // comparison is exact, so the offset uses the measured box and not the rounded 15 and 25.
        EXPECT_EQ(BoundsOf(score.a2), (ZGRect{20 + a2.x, 10 + a2.y, 30 + a2.x, 30 + a2.y}));
        EXPECT_EQ(BoundsOf(score.a3), (ZGRect{40 + c.a3.x, 30 + c.a3.y, 50 + c.a3.x, 50 + c.a3.y}));
    }
}

TEST(DocumentTreeHandlerGeometry, AligningRefusesValuesOutsideOneToSix) {
    Score score;
    const Bytes before = SavedBytes(score.tree());
    // The nearest values on either side of the valid range. The two symbols would make an
    // acceptable selection, so the refusal is for the value.
    for (ZKSymbolAlignment value : {0u, 7u}) {
        ZKTreeActionParam param = score.Param({score.a1, score.a3});
        EXPECT_EQ(score.handler.DoAlignSymbols(param, value), -1) << value;
    }
    EXPECT_EQ(SavedBytes(score.tree()), before);
    EXPECT_FALSE(score.handler.CanUndo(nullptr, nullptr));
}

TEST(DocumentTreeHandlerGeometry, TranslatingMovesMarkersAlongTimeOnly) {
    Score score;
    const ZGRect symbol = BoundsOf(score.a1);
    const ZGRect marker = BoundsOf(score.m1);
    // A zero move counts as success, but it must not leave a step that would undo nothing.
    ZKTreeActionParam zero = score.Param({score.a1, score.a3});
    ASSERT_EQ(score.handler.DoTranslateShapes(zero, {0, 0}), 0);
    EXPECT_FALSE(score.handler.CanUndo(nullptr, nullptr)) << "(0, 0) records nothing";

    ZKTreeActionParam markers = score.Param({score.m1});
    ASSERT_EQ(score.handler.DoTranslateShapes(markers, {5, 7}), 0);
    // Of the delta (5, 7) only the 5 is applied, since a marker's vertical position doesn't follow
    // a translation. The same delta moves a1 on both axes below.
    EXPECT_EQ(BoundsOf(score.m1), (ZGRect{marker.x0 + 5, marker.y0, marker.x1 + 5, marker.y1}));
    ZKTreeActionParam symbols = score.Param({score.a1});
    ASSERT_EQ(score.handler.DoTranslateShapes(symbols, {5, 7}), 0);
    EXPECT_EQ(BoundsOf(score.a1),
              (ZGRect{symbol.x0 + 5, symbol.y0 + 7, symbol.x1 + 5, symbol.y1 + 7}));
}

// The three symbols end up with the same rectangle; they are not scaled together as one selection.
TEST(DocumentTreeHandlerGeometry, ResizingGivesEveryShapeTheRectangle) {
    Score score;
    ZKTreeActionParam param = score.Param({score.a1, score.a2, score.a3});
    const ZGRect r{11, 12, 17, 19};
    ASSERT_EQ(score.handler.DoResizeShapes(param, r), 0);
    // a2 is rotated, and it is its unrotated bounds that take the rectangle, not the box around
    // the turned shape.
    for (const ZKNode* node : {score.a1, score.a2, score.a3}) EXPECT_EQ(BoundsOf(node), r);
}

TEST(DocumentTreeHandlerGeometry, ANonFiniteDeltaOrRectangleChangesNothing) {
    Score score;
    const Bytes before = SavedBytes(score.tree());
    const ZKNodeArray nodes{score.a1, score.a3};
    // One bad coordinate is enough, whether it is the first or the second, a NaN or an infinity.
    // The status is -1 because the argument itself is refused.
    for (const ZGPoint& delta : {ZGPoint{kNaN, 0}, ZGPoint{1, kInf}}) {
        ZKTreeActionParam param = score.Param(nodes);
        EXPECT_EQ(score.handler.DoTranslateShapes(param, delta), -1);
    }
    for (const ZGRect& r : {ZGRect{0, 0, kInf, 1}, ZGRect{kNaN, 0, 1, 1}}) {
        ZKTreeActionParam param = score.Param(nodes);
        EXPECT_EQ(score.handler.DoResizeShapes(param, r), -1);
    }
    EXPECT_EQ(SavedBytes(score.tree()), before);
    EXPECT_FALSE(score.handler.CanUndo(nullptr, nullptr));
}

TEST(DocumentTreeHandlerGeometry, AMoveWhoseResultIsNotFiniteChangesNothing) {
    Score score;
    // Finite by itself, but adding 1e308 to 1.5e308 gives 2.5e308, above the largest double of
    // about 1.8e308. It is set directly on the object, so the bytes are taken afterwards.
    VectOf(score.a3)->SetMapBounds({1e308, 1e308, 1.5e308, 1.5e308});
    const Bytes before = SavedBytes(score.tree());
    const ZGRect a1 = BoundsOf(score.a1);
    ZKTreeActionParam param = score.Param({score.a1, score.a3});
    EXPECT_EQ(score.handler.DoTranslateShapes(param, {1e308, 1e308}), kWKErrWrongParameter);
    // a1 comes first in the selection and its own move would stay finite. It has to stay put, so
    // the results are tested before the first shape is changed.
    EXPECT_EQ(BoundsOf(score.a1), a1) << "nothing moves, not even the shapes that could";
    EXPECT_EQ(SavedBytes(score.tree()), before);
    EXPECT_FALSE(score.handler.CanUndo(nullptr, nullptr));
}

// Aligning moves each symbol by its distance to the line: for symbols at both ends of the map that
// distance, or a box's middle, is beyond a double, though every bound is finite where it stands.
TEST(DocumentTreeHandlerGeometry, AnAlignmentWhoseMoveIsNotFiniteChangesNothing) {
    // The two symbols sit at opposite ends of the horizontal axis, with ordinary values on the
    // vertical one, so the same selection can fail on one axis and succeed on the other.
    Score score;
    VectOf(score.a1)->SetMapBounds({-1.7e308, 10, 0, 20});
    VectOf(score.a3)->SetMapBounds({1.5e308, 30, 1.7e308, 50});
    // Makes sure that the objects keep these extreme bounds as given; otherwise the refusals below
    // could come from something else.
    ASSERT_EQ(BoundsOf(score.a1), (ZGRect{-1.7e308, 10, 0, 20}));
    ASSERT_EQ(BoundsOf(score.a3), (ZGRect{1.5e308, 30, 1.7e308, 50}));
    const Bytes before = SavedBytes(score.tree());
    // For the left edge, a3 would move by -1.7e308 - 1.5e308 = -3.2e308, which overflows. For the
    // centre, adding a3's two edges gives 3.2e308 before it can be halved.
    for (const ZKSymbolAlignment alignment : {kZKSymbolAlignVerLeft, kZKSymbolAlignVerCenter}) {
        SCOPED_TRACE(alignment);
        ZKTreeActionParam param = score.Param({score.a1, score.a3});
        EXPECT_EQ(score.handler.DoAlignSymbols(param, alignment), kWKErrWrongParameter);
        EXPECT_EQ(SavedBytes(score.tree()), before);
        EXPECT_FALSE(score.handler.CanUndo(nullptr, nullptr));
    }
    // Along the other axis they are near: aligning there still works.
    ZKTreeActionParam param = score.Param({score.a1, score.a3});
    ASSERT_EQ(score.handler.DoAlignSymbols(param, kZKSymbolAlignHorBottom), 0);
    // The lower edge goes from 30 to the common 10 and the upper one from 50 to 30, while the huge
    // horizontal values stay exactly as they were.
    EXPECT_EQ(BoundsOf(score.a3), (ZGRect{1.5e308, 10, 1.7e308, 30}));
    EXPECT_TRUE(score.handler.CanUndo(nullptr, nullptr));
}

// Symbols.

TEST(DocumentTreeHandlerSymbols, AnAliasReadsBackItsSymbolsBoundsAndRotationInEveryLocale) {
    // German uses a decimal comma. Fractions like 0.125 and 10.5 would come back changed if
    // numbers were written or read as text by the rules of the current locale.
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        SCOPED_TRACE(locale);
        // Fails the test where the locale isn't installed, rather than passing without having
        // tested it.
        ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr);
        Score score;
        VectOf(score.a1)->SetMapBounds({0.125, 10.5, 10.25, 20.75});
        ZKTreeActionParam param = score.Param({score.a1, score.fa});
        const int status = score.handler.DoAliasSymbols(param);
        // The locale belongs to the whole process, so it is put back before the first ASSERT after
        // the edit, which could otherwise leave the test with the German one set.
        std::setlocale(LC_ALL, "C");
        ASSERT_EQ(status, 0);
        ASSERT_EQ(param.ResultTreeSel().Nodes().size(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            // The aliases come back in the order of the selection, so the index pairs each with
            // its original. Bounds and rotation have to match exactly, without a tolerance.
            const ZKNode* original = i == 0 ? score.a1 : score.fa;
            const ZKNode* alias = param.ResultTreeSel().Nodes()[i];
            EXPECT_TRUE(alias->Object()->IsKindOf(ZKObjectSymbolAlias::_Class()));
            EXPECT_EQ(BoundsOf(alias), BoundsOf(original));
            EXPECT_EQ(ZKObjectShape::GetRotation(alias->Object()),
                      ZKObjectShape::GetRotation(original->Object()));
        }
    }
}

// The check and the edit both answer -1 for a plain symbol selection, and the tree keeps its
// bytes.
TEST(DocumentTreeHandlerSymbols, ReifyIsNeverDone) {
    Score score;
    const Bytes before = SavedBytes(score.tree());
    ZKTreeActionParam param = score.Param({score.a1});
    EXPECT_EQ(score.handler.DoReifySymbols(param), -1);
    EXPECT_EQ(SavedBytes(score.tree()), before);
}

struct ReplaceCase {
    ZKSymbolProp mask;
    bool brushFromPasteboard, penFromPasteboard;
};

TEST(DocumentTreeHandlerSymbols, PasteReplaceTakesWhatTheMaskNamesFromThePasteboard) {
    // The masks add one property at a time: 1 is the form, 3 adds the brush and 7 the pen. As the
    // form is in each of them, a1 is replaced by a new node in all three rows.
    const ReplaceCase cases[] = {{1, false, false}, {3, true, false}, {7, true, true}};
    for (const ReplaceCase& c : cases) {
        SCOPED_TRACE(c.mask);
        Score score;
        CopyStyledSymbol(score);
        // Bounds and style are read before the edit, because afterwards a1 is no longer the symbol
        // in the tree.
        const ZGRect bounds = BoundsOf(score.a1);
        const ZGBrush oldBrush = VectOf(score.a1)->GetBrush();
        const ZGPen oldPen = VectOf(score.a1)->GetPen();
        ZKTreeActionParam param = score.Param({score.a1});
        ASSERT_EQ(score.handler.DoPasteReplaceSymbols(param, c.mask), 0);
        ASSERT_EQ(param.ResultTreeSel().Nodes().size(), 1u);
        const ZKNode* copy = param.ResultTreeSel().Nodes().front();
        EXPECT_EQ(score.layerA->Sub(), copy) << "in the replaced symbol's place";
        EXPECT_EQ(BoundsOf(copy), bounds);
        const ZKTreePasteboard& pasted = ZKTreePasteboard::sShared;
        // A property outside the mask is carried over from the replaced symbol: a1's red brush
        // survives with mask 1, and the pasteboard's blue one takes its place from mask 3 on.
        EXPECT_EQ(VectOf(copy)->GetBrush(),
                  c.brushFromPasteboard ? pasted.SymbolBrush() : oldBrush);
        EXPECT_EQ(VectOf(copy)->GetPen(), c.penFromPasteboard ? pasted.SymbolPen() : oldPen);
    }
}

TEST(DocumentTreeHandlerSymbols, PasteReplacingBrushesReachesSymbolsInsideGroups) {
    Score score;
    CopyStyledSymbol(score);
    // One pen serves for both members, since g1 and gf were made from bounds alone and have the
    // same default pen.
    const ZGPen pen = VectOf(score.g1)->GetPen();
    ZKTreeActionParam param = score.Param({score.group});
    ASSERT_EQ(score.handler.DoPasteReplaceSymbols(param, kZKSymbolPropBrush), 0);
    const ZKTreePasteboard& pasted = ZKTreePasteboard::sShared;
    for (const ZKNode* member : {score.g1, score.gf}) {
        EXPECT_EQ(VectOf(member)->GetBrush(), pasted.SymbolBrush());
        EXPECT_EQ(VectOf(member)->GetPen(), pen);
    }
    // a1 was painted red by the helper, so it would show if the blue brush had spread beyond the
    // selected group.
    EXPECT_NE(VectOf(score.a1)->GetBrush(), pasted.SymbolBrush()) << "not selected";
}

TEST(DocumentTreeHandlerSymbols, RandomisingFromOneSeedGivesTheSameBytes) {
    Bytes results[2];
    // Each round starts from a new Score and sets the seed again, so neither the tree nor the
    // random sequence carries over from the first to the second.
    for (Bytes& bytes : results) {
        Score score;
        arh::randomInit(1234);
        ZKTreeActionParam param = score.Param({score.a1, score.group});
        ASSERT_EQ(score.handler.DoRandomSymbols(param, kZKSymbolPropAll, 0.5), 0);
        bytes = SavedBytes(score.tree());
    }
    EXPECT_EQ(results[0], results[1]);

    Score score;
    const Bytes before = SavedBytes(score.tree());
    // Shows that the edit did change something; two untouched trees would be equal as well.
    EXPECT_NE(results[0], before);
    ZKTreeActionParam none = score.Param({score.a1});
    // A mask that names none of the form, brush or pen bits succeeds without touching the tree and
    // without recording a step.
    EXPECT_EQ(score.handler.DoRandomSymbols(none, 0x8, 0.5), 0);
    EXPECT_EQ(SavedBytes(score.tree()), before);
    EXPECT_FALSE(score.handler.CanUndo(nullptr, nullptr));
}

// Composed edits.

std::vector<ZKObject*> ChildObjects(const ZKNode* node) {
    // Collects the objects rather than the nodes, so a comparison shows that the very same objects
    // were moved and not copied.
    std::vector<ZKObject*> objects;
    for (const ZKNode* child = node->Sub(); child != nullptr; child = child->Next()) {
        objects.push_back(child->Object());
    }
    return objects;
}

TEST(DocumentTreeHandlerComposed, AmalgamatingLeavesOneLayerWithAllChildrenInOrder) {
    Score score;
    const std::vector<ZKObject*> a = ChildObjects(score.layerA);
    const std::vector<ZKObject*> b = ChildObjects(score.layerB);
    // The expected order is the children of A followed by those of B, each in their old order.
    std::vector<ZKObject*> all = a;
    all.insert(all.end(), b.begin(), b.end());
    ZKTreeActionParam param = score.Param({score.layerA, score.layerB});
    ASSERT_EQ(score.handler.DoAmalgamateLayers(param), 0);
    ASSERT_EQ(ChildObjects(score.layers).size(), 1u);
    const ZKNode* made = score.layers->Sub();
    EXPECT_TRUE(made->Object()->IsKindOf(ZKObjectLayerSymbol::_Class()));
    EXPECT_EQ(made->Object()->Name(), "Amalgamated Layers");
    EXPECT_EQ(ChildObjects(made), all);

    // Marker layers make a marker layer, placed after the last one.
    ZKNode* second = score.grown.Add(score.master, ZKNew<ZKObjectLayerMarker>(nullptr));
    // Not selected. It stands after the last selected layer, so it shows whether the joined layer
    // was placed directly after that one or at the end.
    ZKNode* later = score.grown.Add(score.master, ZKNew<ZKObjectLayerMarker>(nullptr));
    ZKTreeActionParam markers = score.Param({score.markers, second});
    ASSERT_EQ(score.handler.DoAmalgamateLayers(markers), 0);
    ASSERT_EQ(markers.ResultTreeSel().Nodes().size(), 1u);
    const ZKNode* joined = markers.ResultTreeSel().Nodes().front();
    EXPECT_TRUE(joined->Object()->IsKindOf(ZKObjectLayerMarker::_Class()));
    EXPECT_EQ(joined->Next(), later);
}

TEST(DocumentTreeHandlerComposed, GroupingThenUngroupingGivesTheBoundsBack) {
    Score score;
    // Three symbols that are not neighbours, two of them rotated, so both positions and rotations
    // have to survive the way into the group and out again.
    const ZKNodeArray symbols{score.a1, score.a2, score.fa};
    std::vector<ZGRect> bounds;
    std::vector<double> rotations;
    for (const ZKNode* node : symbols) {
        bounds.push_back(BoundsOf(node));
        rotations.push_back(ZKObjectShape::GetRotation(node->Object()));
    }
    ZKTreeActionParam group = score.Param(symbols);
    ASSERT_EQ(score.handler.DoGroupSymbols(group), 0);
    ZKNode* made = group.ResultTreeSel().Nodes().front();
    EXPECT_EQ(score.layerA->Sub(), made) << "where the first symbol was";
    // a2 has left its place between a1 and a3, so a3 now follows the group directly.
    EXPECT_EQ(made->Next(), score.a3);
    EXPECT_NE(BoundsOf(score.a1), bounds[0]) << "relative to the group now";

    ZKTreeActionParam ungroup = score.Param({made});
    ASSERT_EQ(score.handler.DoUngroupSymbols(ungroup), 0);
    // The same nodes come back, not replacements, and in the order in which they were selected.
    EXPECT_EQ(IDsOf(ungroup.ResultTreeSel()), IDsOf(symbols));
    EXPECT_EQ(score.layerA->Sub(), score.a1);
    for (size_t i = 0; i < symbols.size(); ++i) {
        SCOPED_TRACE(i);
        const ZGRect r = BoundsOf(symbols[i]);
        // Going to coordinates relative to the group and back rounds, so the values are compared
        // with a tolerance and not exactly.
        EXPECT_NEAR(r.x0, bounds[i].x0, 1e-9);
        EXPECT_NEAR(r.y0, bounds[i].y0, 1e-9);
        EXPECT_NEAR(r.x1, bounds[i].x1, 1e-9);
        EXPECT_NEAR(r.y1, bounds[i].y1, 1e-9);
        EXPECT_NEAR(ZKObjectShape::GetRotation(symbols[i]->Object()), rotations[i], 1e-9);
    }
}

// The symbol group of the Score (g1, gf) and a3, grouped into an outer group; the outer group.
ZKNode* OuterGroup(Score& s) {
    ZKTreeActionParam param = s.Param({s.group, s.a3});
    EXPECT_EQ(s.handler.DoGroupSymbols(param), 0);
    // Relies on the grouping having succeeded, as front() on an empty result would be undefined.
    // The EXPECT above reports a failure but doesn't stop here.
    return param.ResultTreeSel().Nodes().front();
}

// The selections are functions of a Score that they may change, because some rows have to build an
// outer group before they can select it.
struct SelectionCase {
    const char* what;
    // The selection as given, and as the edit should take it.
    std::function<ZKNodeArray(Score&)> given, plain;
    std::function<int(Score&, ZKTreeActionParam&)> run;
};

// A repeated node counts once and an outer group goes before the groups it holds: each edit on
// such a selection leaves the very tree, status and history that the plain selection leaves.
TEST(DocumentTreeHandlerComposed, RepeatedAndNestedSelectionsActAsThePlainOnes) {
    auto translate = [](Score& s, ZKTreeActionParam& p) {
        return s.handler.DoTranslateShapes(p, {5, 7});
    };
    auto group = [](Score& s, ZKTreeActionParam& p) { return s.handler.DoGroupSymbols(p); };
    auto ungroup = [](Score& s, ZKTreeActionParam& p) { return s.handler.DoUngroupSymbols(p); };
    auto amalgamate = [](Score& s, ZKTreeActionParam& p) {
        return s.handler.DoAmalgamateLayers(p);
    };
    auto alias = [](Score& s, ZKTreeActionParam& p) { return s.handler.DoAliasSymbols(p); };
    const SelectionCase cases[] = {
        {"translate a, a, b",
         [](Score& s) {
             return ZKNodeArray{s.a1, s.a1, s.a3};
         },
         [](Score& s) {
             return ZKNodeArray{s.a1, s.a3};
         },
         translate},
        {"group a, a",
         [](Score& s) {
             // Counts as a single symbol, too few for a group, so this row compares two refusals
             // rather than two edits.
             return ZKNodeArray{s.a1, s.a1};
         },
         [](Score& s) { return ZKNodeArray{s.a1}; }, group},
        {"group a, b, a",
         [](Score& s) {
             return ZKNodeArray{s.a1, s.a3, s.a1};
         },
         [](Score& s) {
             return ZKNodeArray{s.a1, s.a3};
         },
         group},
        {"amalgamate A, A",
         [](Score& s) {
             return ZKNodeArray{s.layerA, s.layerA};
         },
         [](Score& s) { return ZKNodeArray{s.layerA}; }, amalgamate},
        {"ungroup g, g",
         [](Score& s) {
             return ZKNodeArray{s.group, s.group};
         },
         [](Score& s) { return ZKNodeArray{s.group}; }, ungroup},
        {"ungroup inner, outer",
         [](Score& s) {
             // The outer group is made inside the selection function. Its grouping step is already
             // in the history when the edit runs, in both Scores alike.
             ZKNode* outer = OuterGroup(s);
             return ZKNodeArray{s.group, outer};
         },
         [](Score& s) {
             ZKNode* outer = OuterGroup(s);
             return ZKNodeArray{outer, s.group};
         },
         ungroup},
        {"alias a, a",
         [](Score& s) {
             return ZKNodeArray{s.a1, s.a1};
         },
         [](Score& s) { return ZKNodeArray{s.a1}; }, alias},
    };
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Two Scores built in the same way start with the same bytes and IDs, which is what lets
        // their trees and results be compared directly afterwards.
        Score given, plain;
        ZKTreeActionParam givenParam = given.Param(c.given(given));
        ZKTreeActionParam plainParam = plain.Param(c.plain(plain));
        const int status = c.run(given, givenParam);
        EXPECT_EQ(status, c.run(plain, plainParam));
        EXPECT_EQ(SavedBytes(given.tree()), SavedBytes(plain.tree()));
        EXPECT_EQ(given.tree().CheckTreeCoherency(), 0);
        // A refused edit leaves no step of its own, so there is nothing of it to undo.
        if (status == 0) {
            EXPECT_EQ(IDsOf(givenParam.ResultTreeSel()), IDsOf(plainParam.ResultTreeSel()));
            // One step back to where the edit began.
            ZKTreeActionParam givenUndo(&given.tree());
            ZKTreeActionParam plainUndo(&plain.tree());
            EXPECT_EQ(given.handler.DoUndo(givenUndo), 0);
            EXPECT_EQ(plain.handler.DoUndo(plainUndo), 0);
            EXPECT_EQ(SavedBytes(given.tree()), SavedBytes(plain.tree()));
        }
    }
}

// The first Score ungroups just the inner group and keeps a3 untouched, which gives the map bounds
// to expect. The second one reaches the same members through two levels of groups.
TEST(DocumentTreeHandlerComposed, UngroupingNestedGroupsGivesTheMembersTheirMapBounds) {
    Score alone;
    ZKTreeActionParam single = alone.Param({alone.group});
    ASSERT_EQ(alone.handler.DoUngroupSymbols(single), 0);

    Score nested;
    ZKNode* outer = OuterGroup(nested);
    // The inner group is listed first on purpose. It still has to be taken apart after the outer
    // one, or its members would get bounds relative to the outer group.
    ZKTreeActionParam both = nested.Param({nested.group, outer});
    ASSERT_EQ(nested.handler.DoUngroupSymbols(both), 0);
    for (const auto& [mine, theirs] :
         {std::pair{nested.g1, alone.g1}, std::pair{nested.gf, alone.gf},
          std::pair{nested.a3, alone.a3}}) {
        const ZGRect r = BoundsOf(mine);
        const ZGRect expected = BoundsOf(theirs);
        EXPECT_NEAR(r.x0, expected.x0, 1e-9);
        EXPECT_NEAR(r.y0, expected.y0, 1e-9);
        EXPECT_NEAR(r.x1, expected.x1, 1e-9);
        EXPECT_NEAR(r.y1, expected.y1, 1e-9);
        // Both levels are gone: the members hang directly under the layer, not under what was once
        // the outer group.
        EXPECT_EQ(mine->Parent(), nested.layerA);
    }
    // The inner group is itself a member of the outer one, but as it was taken apart too, it must
    // not be listed among the freed nodes.
    for (const ZKNode* node : both.ResultTreeSel().Nodes()) {
        EXPECT_FALSE(node->Object()->IsKindOf(ZKObjectSymbolGroup::_Class()));
    }
}

TEST(DocumentTreeHandlerChecks, CountARepeatedNodeOnce) {
    Score s;
    EXPECT_EQ(s.handler.CheckGroupSymbols(s.Param({s.a1, s.a1})), kZKErrTreeSelWrongKind);
    EXPECT_EQ(s.handler.CheckAmalgamateLayers(s.Param({s.layerA, s.layerA})),
              kZKErrTreeSelWrongKind);
    EXPECT_EQ(s.handler.CheckAlignSymbols(s.Param({s.a1, s.a1})), kZKErrTreeSelWrongKind);
    // Three entries but two different symbols, which is enough for a group.
    EXPECT_EQ(s.handler.CheckGroupSymbols(s.Param({s.a1, s.a3, s.a1})), 0);
}

// A post-treatment that refuses every edit.
class RefusingClient : public ZKTreeActionPostTreatmentClient {
public:
    // The -1 is what the failure test expects as the status of the whole edit.
    int ApplyTreeActionPostTreatment(int, const ZKTreeSel&) const override { return -1; }
};

// A row fails in one of two ways: the post-treatment client refuses the edit, or a
// CFailingVectSymbol fails to write its record.
struct FailureCase {
    const char* what;
    std::function<int(Score&, ZKTreeActionParam&)> run;
    // Whether the failure comes from the post-treatment (else from a record writer).
    bool postTreatment;
    // Whether the edit needs a styled symbol on the pasteboard.
    bool pasteboard = false;
};

// After a failed edit: the tree as before, nothing to undo or redo, no group left open, and the
// next edit publishes its stamps as it returns.
void CheckTakenBack(Score& score, const Bytes& before, int status, int expected) {
    EXPECT_EQ(status, expected);
    EXPECT_EQ(SavedBytes(score.tree()), before);
    EXPECT_FALSE(score.handler.CanRedo(nullptr, nullptr));
    EXPECT_FALSE(score.handler.CanUndo(nullptr, nullptr));
    // An open group would swallow later edits into the failed one, so the history has to be closed
    // again.
    EXPECT_FALSE(score.handler.History().IsInGroup());
    EXPECT_EQ(score.tree().CheckTreeCoherency(), 0);
    // Read after the failed edit, so the rise of exactly one below belongs to the next edit alone.
    // A failed edit that kept stamps held back would show as no rise at once.
    const uint32_t stamp = score.a3->Object()->Stamp(kZKObjectStampRevised);
    ZKTreeActionParam next = score.Param({score.a3});
    ASSERT_EQ(score.handler.DoTranslateShapes(next, {1, 1}), 0);
    EXPECT_EQ(score.a3->Object()->Stamp(kZKObjectStampRevised), stamp + 1);
}

TEST(DocumentTreeHandlerComposed, AFailingStepTakesTheWholeEditBack) {
    const FailureCase cases[] = {
        {"amalgamate",
         [](Score& s, ZKTreeActionParam& p) {
             p.WithTreeRawSelNodes({s.layerA, s.layerB});
             return s.handler.DoAmalgamateLayers(p);
         },
         true},
        {"group",
         [](Score& s, ZKTreeActionParam& p) {
             // fa is the one symbol here that can fail, so the edit is already under way with a1
             // and a2 when its record breaks.
             p.WithTreeRawSelNodes({s.a1, s.a2, s.fa});
             return s.handler.DoGroupSymbols(p);
         },
         false},
        {"group, refused where it moves",
         [](Score& s, ZKTreeActionParam& p) {
             p.WithTreeRawSelNodes({s.a1, s.fa});
             return s.handler.DoGroupSymbols(p);
         },
         true},
        {"ungroup",
         [](Score& s, ZKTreeActionParam& p) {
             // gf inside the group is the failing symbol, so the writes of the freed members are
             // the ones that break.
             p.WithTreeRawSelNodes({s.group});
             return s.handler.DoUngroupSymbols(p);
         },
         false},
        {"alias, refused once made",
         [](Score& s, ZKTreeActionParam& p) {
             p.WithTreeRawSelNodes({s.a1, s.fa});
             return s.handler.DoAliasSymbols(p);
         },
         true},
        {"paste-replace forms",
         [](Score& s, ZKTreeActionParam& p) {
             p.WithTreeRawSelNodes({s.a1, s.fa});
             return s.handler.DoPasteReplaceSymbols(p, kZKSymbolPropForm);
         },
         false, true},
        {"ungroup, refused where it moves",
         [](Score& s, ZKTreeActionParam& p) {
             p.WithTreeRawSelNodes({s.group});
             return s.handler.DoUngroupSymbols(p);
         },
         true},
    };
    // Declared outside the loop because the parameters are handed its address.
    const RefusingClient refusing;
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.postTreatment) {
            Score score;
            if (c.pasteboard) CopyStyledSymbol(score);
            const Bytes before = SavedBytes(score.tree());
            ZKTreeActionParam param = score.Param();
            param.WithPostTreatmentClient(&refusing);
            // The edit runs while the arguments are evaluated, after the bytes were saved. The
            // refusal's own -1 has to come through as the status.
            CheckTakenBack(score, before, c.run(score, param), -1);
            continue;
        }
        // Every record the edit writes fails once in turn, until the edit gets through.
        bool done = false;
        // failing is the number of writes that succeed first: 0 breaks the first write, 1 the
        // second, and so on. The limit of 64 ends the loop if the edit doesn't get through.
        for (int failing = 0; failing < 64 && !done; ++failing) {
            SCOPED_TRACE(failing);
            Score score;
            if (c.pasteboard) CopyStyledSymbol(score);
            const Bytes before = SavedBytes(score.tree());
            ZKTreeActionParam param = score.Param();
            // Armed only after the bytes are saved, so that just the edit's own writes are
            // counted.
            CFailingVectSymbol::sWritesBeforeFailure = failing;
            const int status = c.run(score, param);
            done = status == 0;
            // A counter that is still at zero or above means that no write was made to fail. If
            // the edit succeeded with a negative one, it ignored an error.
            const bool untouched = CFailingVectSymbol::sWritesBeforeFailure >= 0;
            // Disarmed before the tree is checked, so that saving it and running the next edit in
            // CheckTakenBack don't fail as well.
            CFailingVectSymbol::sWritesBeforeFailure = -1;
            if (done) {
                EXPECT_TRUE(untouched) << "a failure was swallowed";
            } else {
                CheckTakenBack(score, before, status, CFailingVectSymbol::kRecordFailure);
            }
        }
        // Without this, a row that still failed at the limit would pass, though the edit had not
        // been seen to succeed.
        EXPECT_TRUE(done);
    }
}

}  // namespace
