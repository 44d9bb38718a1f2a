// Symbol aliases: drawing and naming through the symbol referred to, chains of aliases, the
// references that would have an alias draw itself, records, dictionaries and renumbering.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "kernel/system/ZKStatus.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValue.h"
#include "kernel/values/ZKValueArray.h"
#include "objects/context/ZKContextObject.h"
#include "objects/draw/ZKDrawEvent.h"
#include "objects/draw/ZKDrawStyles.h"
#include "objects/folders/ZKObjectFolderRoot.h"
#include "objects/shapes/ZKObjectSymbolAlias.h"
#include "objects/shapes/ZKObjectSymbolGroup.h"
#include "tests/graphics/DrawingProbe.h"
#include "tests/kernel/MemoryStream.h"
#include "tests/objects/ObjectRecords.h"
#include "tests/objects/ObjectsTestEnvironment.h"
#include "tests/objects/ShapeTestSupport.h"
#include "tests/objects/TestClasses.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNodeIDArray.h"
#include "tree/nodes/ZKTreeRenum.h"

namespace {

constexpr unsigned int kKeepIDs = 0x8;
constexpr size_t kAliasLevelSize = 16;

const ZKString kKeyID("ID");
const ZKString kKeyOriginalID("OriginalID");
const ZKString kKeySubObjects("SubObjects");

// One node of a test tree: its identifier, its parent's (1 is the root the tree makes), the
// class and creation arguments of its object, and for an alias the identifier it refers to.
struct Row {
    ZKNodeID id;
    ZKNodeID parent;
    std::function<ZKObject*()> make;
    ZKNodeID original = 0;
};

std::function<ZKObject*()> Symbol(const char* bounds) {
    return [bounds] { return ZKNew<CTestSymbol>("-bounds:%s", bounds); };
}
std::function<ZKObject*()> Alias(const char* bounds) {
    return [bounds] { return ZKNew<ZKObjectSymbolAlias>("-bounds:%s", bounds); };
}
std::function<ZKObject*()> Group(const char* bounds) {
    return [bounds] { return ZKNew<ZKObjectSymbolGroup>("-bounds:%s", bounds); };
}

// The dictionary form of the rows' nodes under the root, with their identifiers, as the tree
// writes it; an alias's reference stands under "OriginalID".
ZKDictionary DictionaryOf(const std::vector<Row>& rows, ZKNodeID parent = kZKRootNodeID) {
    ZKValueArray entries;
    for (const Row& row : rows) {
        if (row.parent != parent) continue;
        ZKObject* object = row.make();
        ZKDictionary entry;
        EXPECT_EQ(ZKClass::WriteObjectToDictionary(object, entry), 0);
        ZKClass::DeleteObject(object);
        entry.SetValue(kKeyID, ZKValueSetasZKNodeID(row.id));
        if (row.original != 0) entry.SetValue(kKeyOriginalID, ZKValueSetasZKNodeID(row.original));
        ZKDictionary children = DictionaryOf(rows, row.id);
        if (children.ContainsKey(kKeySubObjects)) {
            entry.SetValue(kKeySubObjects, children.GetValue(kKeySubObjects));
        }
        entries.emplace_back().SetasZKDictionary(std::move(entry));
    }
    ZKDictionary dictionary;
    if (!entries.empty()) {
        ZKValue value;
        value.SetasZKValueArray(std::move(entries));
        dictionary.SetValue(kKeySubObjects, std::move(value));
    }
    return dictionary;
}

// The document type of the tests' trees, whose root accepts symbols, while it lives.
class SymbolDocumentType {
public:
    static constexpr unsigned int kType = 77;

    SymbolDocumentType() : fPrevious(ZKObjectFolderRoot::GetDocumentTypeClassesProc()) {
        ZKObjectFolderRoot::SetDocumentTypeClassesProc(&RootClasses);
    }
    ~SymbolDocumentType() { ZKObjectFolderRoot::SetDocumentTypeClassesProc(fPrevious); }
    SymbolDocumentType(const SymbolDocumentType&) = delete;
    SymbolDocumentType& operator=(const SymbolDocumentType&) = delete;

private:
    static void RootClasses(unsigned int type, ZKClassArray* classes) {
        classes->clear();
        if (type == kType) classes->push_back(ZKObjectSymbol::_Class());
    }

    ZKObjectFolderRoot::DocumentTypeClassesProc fPrevious;
};

// Reads the tree from the dictionary form as a document of the tests' type.
int LoadDictionary(ZKTree& tree, const ZKDictionary& form, ZKTreeRenum* renum = nullptr) {
    const SymbolDocumentType type;
    return tree.InitFromDictionary(form, SymbolDocumentType::kType, renum);
}

// The rows loaded into a tree that keeps their identifiers; with fromRecords, that tree saved
// and read back, so that every object is made from its record.
struct AliasTree {
    explicit AliasTree(const std::vector<Row>& rows, bool fromRecords = false) {
        ZKTree* loaded = &tree;
        ZKTree fromDictionary(kKeepIDs);
        if (fromRecords) loaded = &fromDictionary;
        EXPECT_EQ(LoadDictionary(*loaded, DictionaryOf(rows)), 0);
        if (fromRecords) {
            MemoryStream stream(kZKFileLittleEndian);
            EXPECT_EQ(fromDictionary.WriteToBinFile(stream.file()), 0);
            MemoryStream reading(stream.bytes(), kZKFileLittleEndian);
            EXPECT_EQ(tree.InitFromBinFile(reading.file(), nullptr), 0);
        }
    }

    template <class T = ZKObjectSymbol>
    T* Get(ZKNodeID id) const {
        return tree.Context()->GetObjectInTreeT<T>(id);
    }
    ZKObjectSymbolAlias* AliasAt(ZKNodeID id) const { return Get<ZKObjectSymbolAlias>(id); }

    ZKTree tree{kKeepIDs};
};

// Draws the symbol as a layer does, with its map bounds as the rectangle.
int DrawShape(const ZKObjectSymbol* symbol, DrawingProbe& probe) {
    ZKDrawEvent event;
    event.rect = symbol->GetMapBounds();
    return symbol->DrawShape(probe.ctx, event);
}

TEST(SymbolAlias, DrawsAndNamesItsTargetInItsOwnRectangle) {
    AliasTree t({{2, 1, Symbol("(10;10;30;30)")}, {3, 1, Alias("(50;20;90;80)"), 2}});
    ZKObjectSymbol* target = t.Get(2);
    ZKObjectSymbolAlias* alias = t.AliasAt(3);
    ASSERT_NE(target, nullptr);
    ASSERT_NE(alias, nullptr);
    target->kallSetName("Star", false);
    target->SetOpacity(0.5);

    DrawingProbe probe(100, 100);
    EXPECT_EQ(DrawShape(alias, probe), 0);
    // The target's content fills the alias's rectangle, faded by the target's opacity; the
    // target's own place stays empty.
    EXPECT_NEAR(probe.At(70, 50).alpha, 128, 1);
    EXPECT_EQ(probe.At(20, 20).alpha, 0);
    EXPECT_EQ(probe.At(45, 50).alpha, 0);

    EXPECT_EQ(alias->kallGetName(), ZKString("Star"));
    EXPECT_FALSE(alias->kallSetName("Other", false));
    EXPECT_EQ(alias->kallGetName(), ZKString("Star"));
}

TEST(SymbolAlias, FollowsAChainToTheSymbolAtItsEnd) {
    const std::vector<Row> rows = {{2, 1, Symbol("(10;10;30;30)")},
                                   {3, 1, Alias("(40;10;60;30)"), 2},
                                   {4, 1, Alias("(70;10;90;30)"), 3}};
    // Made from arguments or a dictionary, an alias takes the end of the chain as its reference;
    // read from a record, it keeps the identifier stored.
    for (bool fromRecords : {false, true}) {
        SCOPED_TRACE(fromRecords);
        AliasTree t(rows, fromRecords);
        ZKObjectSymbolAlias* alias = t.AliasAt(4);
        ASSERT_NE(alias, nullptr);
        EXPECT_EQ(alias->LowGetOriginalSymbol(), t.Get(2));
        EXPECT_EQ(alias->GetReferencedID(), fromRecords ? 3 : 2);
        DrawingProbe probe(100, 100);
        EXPECT_EQ(DrawShape(alias, probe), 0);
        EXPECT_EQ(probe.At(80, 20), CTestSymbol::kBodyColour);
    }
}

TEST(SymbolAlias, AReferenceThatWouldDrawItselfShowsTheErrorCross) {
    struct Case {
        const char* name;
        std::vector<Row> rows;
        ZKNodeID alias;
    };
    const Case cases[] = {
        {"itself", {{2, 1, Alias("(20;20;80;80)"), 2}}, 2},
        {"two aliases of each other",
         {{2, 1, Alias("(20;20;80;80)"), 3}, {3, 1, Alias("(0;0;10;10)"), 2}},
         2},
        {"a loop further down the chain",
         {{2, 1, Alias("(20;20;80;80)"), 3},
          {3, 1, Alias("(0;0;10;10)"), 4},
          {4, 1, Alias("(0;0;10;10)"), 3}},
         2},
        {"its own group",
         {{2, 1, Group("(20;20;80;80)")},
          {3, 2, Symbol("(0;0;0.2;0.2)")},
          {4, 2, Alias("(0.3;0.3;0.7;0.7)"), 2}},
         4},
        {"the group above its own",
         {{2, 1, Group("(20;20;80;80)")},
          {3, 2, Group("(0.1;0.1;0.9;0.9)")},
          {4, 3, Alias("(0.3;0.3;0.7;0.7)"), 2}},
         4},
        {"a deleted symbol", {{2, 1, Alias("(20;20;80;80)"), 99}}, 2},
    };
    for (const Case& c : cases) {
        for (bool fromRecords : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (fromRecords ? ", from records" : ""));
            AliasTree t(c.rows, fromRecords);
            ZKObjectSymbolAlias* alias = t.AliasAt(c.alias);
            ASSERT_NE(alias, nullptr);
            EXPECT_EQ(alias->LowGetOriginalSymbol(), nullptr);
            EXPECT_TRUE(alias->kallGetName().IsEmpty());

            DrawingProbe probe(100, 100);
            ZKDrawEvent event;
            event.rect = ZGRect{20, 20, 80, 80};
            EXPECT_EQ(alias->DrawShape(probe.ctx, event), kZKErrGeneric);
            // The diagonals of the cross meet at the centre.
            EXPECT_TRUE(ColourNear(probe, 50, 50, 1, kZGColorSelError));
            EXPECT_TRUE(ColourNear(probe, 35, 35, 1, kZGColorSelError));

            // Its group still draws: its other children, and nothing for the alias.
            if (ZKObjectSymbolGroup* group = t.Get<ZKObjectSymbolGroup>(2)) {
                DrawingProbe groupProbe(100, 100);
                EXPECT_EQ(DrawShape(group, groupProbe), 0);
                EXPECT_EQ(groupProbe.At(50, 50).alpha, 0);
            }
        }
    }
}

TEST(SymbolAlias, GroupsHoldingAliasesOfEachOtherDrawWithoutEnd) {
    // Neither alias points at itself or at a group above it, yet each group draws the other.
    AliasTree t({{2, 1, Group("(0;0;100;100)")},
                 {3, 2, Symbol("(0;0;0.2;0.2)")},
                 {4, 2, Alias("(0.5;0.5;1;1)"), 6},
                 {5, 2, Alias("(0.5;0;1;0.5)"), 6},
                 {6, 1, Group("(0;0;100;100)")},
                 {7, 6, Alias("(0;0.5;0.5;1)"), 2},
                 {8, 6, Alias("(0;0;0.5;0.5)"), 2}});
    DrawingProbe probe(100, 100);
    EXPECT_EQ(DrawShape(t.Get(2), probe), 0);
    EXPECT_EQ(probe.At(10, 10), CTestSymbol::kBodyColour);
    // The second group, drawn into the first's upper right quarter, draws the first group there
    // once more: its symbol shows in that quarter's lower left corner.
    EXPECT_EQ(probe.At(52, 52), CTestSymbol::kBodyColour);

    // A depth of aliases beyond the bound stops drawing inside, not the outer symbol.
    std::vector<Row> chain = {{2, 1, Symbol("(0;0;10;10)")}};
    const ZKNodeID depth = ZKObjectSymbolAlias::kMaxDrawDepth + 4;
    for (ZKNodeID i = 0; i < depth; ++i) {
        const ZKNodeID group = 3 + 2 * i;
        chain.push_back({group, 1, Group("(0;0;100;100)")});
        chain.push_back({group + 1, group, Alias("(0;0;1;1)"), i == 0 ? 2 : group - 2});
    }
    AliasTree deep(chain);
    DrawingProbe deepProbe(100, 100);
    EXPECT_EQ(DrawShape(deep.Get(3 + 2 * (depth - 1)), deepProbe), 0);
    EXPECT_EQ(deepProbe.At(50, 50).alpha, 0);
    DrawingProbe shallowProbe(100, 100);
    EXPECT_EQ(DrawShape(deep.Get(3 + 2 * 4), shallowProbe), 0);
    EXPECT_EQ(shallowProbe.At(50, 50), CTestSymbol::kBodyColour);
}

TEST(SymbolAliasRecord, RoundTripsInBothByteOrders) {
    ZKObjectSymbolAlias* alias = ZKNew<ZKObjectSymbolAlias>("-oid:%d -bounds:(1;2;3;4)", 0x0102);
    ObjectGuard guard(alias);
    ASSERT_NE(alias, nullptr);
    EXPECT_EQ(alias->GetReferencedID(), 0x0102);
    EXPECT_FALSE(alias->IsResolved());
    EXPECT_EQ(alias->Options(), kZKObjectOptionExtraNodeIDs);
    struct Case {
        unsigned int order;
        std::vector<uint8_t> level;
    };
    const Case cases[] = {
        {1, {0, 0, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {2, {2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        const std::vector<uint8_t> record = RecordOf(alias, c.order);
        EXPECT_EQ(RecordTail(record, kAliasLevelSize), c.level);
        auto* copy = static_cast<ZKObjectSymbolAlias*>(ObjectFrom(record, 1, c.order));
        ObjectGuard copyGuard(copy);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetReferencedID(), 0x0102);
        EXPECT_TRUE(copy->IsResolved());
        EXPECT_EQ(copy->Options(), kZKObjectOptionExtraNodeIDs);
        EXPECT_EQ(RecordOf(copy, c.order), record);
    }
}

// The entry of the alias in a tree's dictionary form: the first "SubObjects" entry of the
// root's form that has the key.
const ZKDictionary* EntryWith(const ZKDictionary& form, const ZKString& key) {
    const ZKValueArray* entries = form.GetValue(kKeySubObjects).GetasZKValueArray();
    if (entries == nullptr) return nullptr;
    for (const ZKValue& value : *entries) {
        const ZKDictionary* entry = value.GetasZKDictionary();
        if (entry != nullptr && entry->ContainsKey(key)) return entry;
        if (entry != nullptr) {
            if (const ZKDictionary* inner = EntryWith(*entry, key)) return inner;
        }
    }
    return nullptr;
}

TEST(SymbolAliasDictionary, KeepsItsTargetWhereTheTreeWritesIdentifiers) {
    // Identifiers with gaps, so that reading the form back renumbers every node.
    AliasTree t({{5, 1, Symbol("(0;0;10;10)")},
                 {7, 1, Symbol("(0;0;10;10)")},
                 {9, 1, Alias("(20;20;80;80)"), 7}});
    t.Get(7)->kallSetName("Target", false);
    ZKDictionary form;
    ASSERT_EQ(t.tree.WriteToDictionary(&form), 0);
    const ZKDictionary* entry = EntryWith(form, kKeyOriginalID);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(ZKValueGetasZKNodeID(entry->GetValue(kKeyOriginalID)), 7);

    ZKTree renumbered(0);
    ZKTreeRenum renum;
    ASSERT_EQ(LoadDictionary(renumbered, form, &renum), 0);
    ASSERT_FALSE(renum.IsIdentity());
    auto* alias = renumbered.Context()->GetObjectInTreeT<ZKObjectSymbolAlias>(4);
    ASSERT_NE(alias, nullptr);
    EXPECT_EQ(alias->GetReferencedID(), 3);
    ASSERT_NE(alias->LowGetOriginalSymbol(), nullptr);
    EXPECT_EQ(alias->kallGetName(), ZKString("Target"));

    // A tree that writes no identifiers writes no reference either: read back, the alias must
    // not name whichever node took the old identifier.
    ZKDictionary withoutIDs;
    ASSERT_EQ(renumbered.WriteToDictionary(&withoutIDs), 0);
    EXPECT_EQ(EntryWith(withoutIDs, kKeyOriginalID), nullptr);
    ZKTree again(0);
    ASSERT_EQ(LoadDictionary(again, withoutIDs), 0);
    auto* reread = again.Context()->GetObjectInTreeT<ZKObjectSymbolAlias>(4);
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->LowGetOriginalSymbol(), nullptr);
}

TEST(SymbolAliasDictionary, TakesOnlyIdentifiersInRange) {
    struct Case {
        long long stored;
        ZKNodeID expected;
    };
    const Case cases[] = {{12, 12},
                          {0, 5},
                          {-3, 5},
                          {kZKMaxNodeID, kZKMaxNodeID},
                          {static_cast<long long>(kZKMaxNodeID) + 1, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        ZKObjectSymbolAlias* alias = ZKNew<ZKObjectSymbolAlias>("-oid:5");
        ObjectGuard guard(alias);
        ZKDictionary properties;
        ZKValue value;
        value.SetasInteger(c.stored);
        properties.SetValue(kKeyOriginalID, std::move(value));
        EXPECT_EQ(alias->kalcSetObjectProperties(properties), 0);
        EXPECT_EQ(alias->GetReferencedID(), c.expected);
    }
}

TEST(SymbolAlias, RenumberingCarriesTheReferenceAndForgetsLostNodes) {
    ZKNodeIDArray ids;
    for (ZKNodeID id : {1, 4, 8}) ids.push_back(id);
    const ZKTreeRenum renum(ids, true, 1);
    struct Case {
        ZKNodeID before;
        ZKNodeID after;
    };
    for (const Case& c : {Case{8, 3}, Case{4, 2}, Case{6, 0}}) {
        SCOPED_TRACE(c.before);
        ZKObjectSymbolAlias* alias = ZKNew<ZKObjectSymbolAlias>("-oid:%d", c.before);
        ObjectGuard guard(alias);
        EXPECT_EQ(alias->zkmRenumberExtraNodeIDs(renum), 0);
        EXPECT_EQ(alias->GetReferencedID(), c.after);
    }
}

}  // namespace
