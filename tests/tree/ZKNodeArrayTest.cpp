/*
 * Checks node arrays against bytes, dictionaries and family structures spelled out by hand. The
 * file tests share one example of three nodes: Golden writes its bytes, ThreeNodes builds it in
 * memory, and the corruption tests patch the little-endian bytes at fixed offsets, which must
 * follow any change of the layout. The link tests build small families, take nodes out or set
 * identifiers directly, and relink. Nodes made by a NodeForest are deleted by it, while nodes read
 * with a test's own allocator must be deleted by the test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kernel/files/ZKFile.h"
#include "kernel/system/ZKStatus.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValue.h"
#include "kernel/values/ZKValueArray.h"
#include "kernel/values/ZKValueHelpers.h"
#include "objects/plugin/ZKClassArray.h"
#include "objects/plugin/ZKObjectsStatus.h"
#include "tests/kernel/AllocationWatch.h"
#include "tests/kernel/LogCapture.h"
#include "tests/kernel/MemoryStream.h"
#include "tests/objects/TestClasses.h"
#include "tests/tree/NodeForest.h"
#include "tree/nodes/ZKNodeArray.h"
#include "tree/nodes/ZKNodeIDArray.h"
#include "tree/nodes/ZKTreeRenum.h"
#include "tree/nodes/ZKTreeStatus.h"

namespace {

using Bytes = MemoryStream::Bytes;

// Expected file bytes, written field by field in a byte order.
class Golden {
public:
    explicit Golden(bool bigEndian) : fBig(bigEndian) {}
    Golden& Sig(const char* letters) { return Raw(letters, 4); }
    // A class identifier: its characters in memory order, zero-padded to 8 bytes.
    Golden& ClassID(const char* text) {
        // The text may hold at most 8 characters, as nothing here stops a longer one from running
        // past the buffer. "tstFold" has 7 and leaves one zero byte.
        char bytes[8] = {};
        std::memcpy(bytes, text, std::strlen(text));
        return Raw(bytes, 8);
    }
    Golden& U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            // 208 is 0xD0: little-endian the shifts 0, 8, 16, 24 give D0 00 00 00, big-endian the
            // shifts 24, 16, 8, 0 give 00 00 00 D0.
            const int shift = fBig ? 24 - 8 * i : 8 * i;
            fBytes.push_back(static_cast<unsigned char>(v >> shift));
        }
        return *this;
    }
    Golden& Zeros(size_t n) {
        fBytes.insert(fBytes.end(), n, 0);
        return *this;
    }
    // A one-letter name in the string form: length 4, the letter, three zero bytes.
    Golden& Name(char letter) { return U32(4).Raw(&letter, 1).Zeros(3); }
    Golden& Raw(const char* data, size_t n) {
        fBytes.insert(fBytes.end(), data, data + n);
        return *this;
    }
    const Bytes& bytes() const { return fBytes; }

private:
    bool fBig;
    Bytes fBytes;
};

// Folder 1 "R" with the item 2 "I" (linked to 3) and the folder 3 "F" as children, as an "ARND"
// chunk.
Bytes GoldenThreeNodes(bool bigEndian) {
    Golden g(bigEndian);
    // A chunk's size leaves out its own first 8 bytes: 208 + 8 = 216, the length of the whole. In
    // each node the words after the size are its identifier, then the parent, first child,
    // previous and next links, then a zero. Only a first child names its parent: node 3 has 0
    // there and 2 as its previous brother.
    g.Sig("ARND").U32(208).U32(3).U32(0);
    // Node 1 at 16: fields, object record (ends at 76), 4 bytes of padding to 80.
    g.Sig("NODE").U32(56).U32(1).U32(0).U32(2).U32(0).U32(0).U32(0);
    // The name's length is at 68 and its letter at 72.
    g.ClassID("_object").ClassID("tstFold").Zeros(4).Name('R').Zeros(4);
    // Node 2 at 80: its object ends at 148 with the item's options and linked identifier.
    g.Sig("NODE").U32(64).U32(2).U32(1).U32(0).U32(0).U32(3).U32(0);
    // The class is at 120, the name's letter at 136, the options at 140 and the linked identifier
    // at 144; the tests patch some of these.
    g.ClassID("_object").ClassID("tstItem").Zeros(4).Name('I').U32(0).U32(3).Zeros(4);
    // Node 3 at 152, ending at 216.
    g.Sig("NODE").U32(56).U32(3).U32(0).U32(0).U32(2).U32(0).U32(0);
    g.ClassID("_object").ClassID("tstFold").Zeros(4).Name('F').Zeros(4);
    return g.bytes();
}

// The three nodes in memory.
struct ThreeNodes {
    NodeForest forest;
    ZKNodeArray nodes;
    // Linking sets the identifiers that the golden bytes hold: 1 gets first child 2, 2 gets parent
    // 1 and next 3, and 3 gets previous 2.
    ThreeNodes() {
        ZKNode* root = forest.Folder(1, "R");
        ZKNode* item = forest.Make(2, CTestItem::_ClassID(), "-name:I -linked:3");
        ZKNode* folder = forest.Folder(3, "F");
        root->Link(item, kZKLinkModeLastChild);
        root->Link(folder, kZKLinkModeLastChild);
        nodes = {root, item, folder};
    }
};

unsigned int OrderOf(bool bigEndian) {
    return bigEndian ? kZKFileBigEndian : kZKFileLittleEndian;
}

// Reads nodes from the bytes into the array with the forest's allocator; the file's status.
int ReadNodes(const Bytes& bytes, unsigned int order, ZKNodeArray* nodes,
              ZKNodeAllocator& allocator) {
    MemoryStream stream(bytes, order);
    return nodes->InitNodesFromFile(stream.file(), 1, allocator, TestContext());
}

TEST(ZKNodeArray, WritesTheGoldenChunkInEitherByteOrder) {
    for (bool big : {false, true}) {
        ThreeNodes three;
        MemoryStream stream(OrderOf(big));
        ASSERT_EQ(three.nodes.WriteNodesToFile(stream.file(), false), 0);
        EXPECT_EQ(stream.bytes(), GoldenThreeNodes(big)) << (big ? "BIGE" : "LITE");
    }
}

TEST(ZKNodeArray, ReadsTheGoldenChunkBackEqual) {
    for (bool big : {false, true}) {
        ThreeNodes three;
        ZKNodeAllocator allocator;
        ZKNodeArray read;
        ASSERT_EQ(ReadNodes(GoldenThreeNodes(big), OrderOf(big), &read, allocator), 0);
        EXPECT_EQ(Describe(read), Describe(three.nodes));
        EXPECT_TRUE(read.CheckNodesObject(TestContext()));
        // Pointers come from the link identifiers.
        EXPECT_FALSE(read.CheckNodesLinks());
        read.RelinkNodesFromLinkIDs();
        EXPECT_TRUE(read.CheckNodesLinks());
        // Node 3 stores no parent, so this one can only have been found through its brother 2.
        EXPECT_EQ(read[2]->Parent(), read[0]);

        // Writing again shows that relinking left the stored identifiers as they were.
        MemoryStream again(OrderOf(big));
        ASSERT_EQ(read.WriteNodesToFile(again.file(), false), 0);
        EXPECT_EQ(again.bytes(), GoldenThreeNodes(big));
        // These nodes belong to no forest. Deleting them with their objects must bring the
        // allocator's count back to zero.
        read.DeleteAllNodes(true);
        EXPECT_EQ(allocator.CountAllocatedNodes(), 0u);
    }
}

TEST(ZKNodeArray, EndsReadingAtTheChunksEnd) {
    Bytes bytes = GoldenThreeNodes(false);
    const size_t end = bytes.size();
    // Bytes of something else follow the chunk, so a read that goes too far shows in the position.
    bytes.insert(bytes.end(), {'N', 'E', 'X', 'T'});
    MemoryStream stream(bytes);
    ZKNodeAllocator allocator;
    ZKNodeArray nodes;
    ASSERT_EQ(nodes.InitNodesFromFile(stream.file(), 1, allocator, TestContext()), 0);
    EXPECT_EQ(stream.pos(), end);
    // Skipping makes no nodes but must stop at the same position as reading.
    stream.rewind();
    EXPECT_EQ(ZKNodeArray::SkipNodesFromFile(stream.file()), 0);
    EXPECT_EQ(stream.pos(), end);
    nodes.DeleteAllNodes(true);
}

void PutU32(Bytes* bytes, size_t at, uint32_t v) {
    // Copies in the byte order of the machine, so it matches the little-endian golden bytes on a
    // little-endian one.
    std::memcpy(bytes->data() + at, &v, 4);
}

TEST(ZKNodeArray, RefusesCorruptChunks) {
    struct Row {
        const char* what;
        std::function<void(Bytes*)> corrupt;
        int status;
        // The entries left: "n" a node, "-" a null entry.
        const char* entries;
    };
    // Offsets 4 and 8 are the array's size and count. The nodes start at 16, 80 and 152, so 20 is
    // the first node's size, 24, 88 and 160 are the identifiers, 83 ends the second signature and
    // 120 is the item's class. A count of 4 passes the first check and fails at the missing fourth
    // node, while 7 is refused at once. A size of 200 ends the array at 208, inside the third
    // node, which ends at 216, yet all three nodes have been made by then.
    const Row rows[] = {
        {"other signature", [](Bytes* b) { (*b)[3] = 'X'; }, kZKErrChunkSignature, ""},
        {"count of every bit", [](Bytes* b) { PutU32(b, 8, 0xFFFFFFFF); }, kZKErrBadItemCount, ""},
        {"count above what the chunk holds", [](Bytes* b) { PutU32(b, 8, 7); }, kZKErrBadItemCount,
         ""},
        {"chunk beyond the file", [](Bytes* b) { PutU32(b, 4, 1000); }, kZKErrFileRead, ""},
        {"chunk too short for its count", [](Bytes* b) { PutU32(b, 4, 4); }, kZKErrFileRead, ""},
        {"a node too many", [](Bytes* b) { PutU32(b, 8, 4); }, kZKErrFileRead, "nnn-"},
        {"unknown class", [](Bytes* b) { std::memcpy(b->data() + 120, "tstNone", 7); },
         kZKErrObjUnknownClass, "n--"},
        {"identifier 0", [](Bytes* b) { PutU32(b, 24, 0); }, kZKErrTreeBadNodeID, "---"},
        {"negative identifier", [](Bytes* b) { PutU32(b, 88, 0xFFFFFFFE); }, kZKErrTreeBadNodeID,
         "n--"},
        {"identifier past the largest", [](Bytes* b) { PutU32(b, 160, 0x7FFFFFFF); },
         kZKErrTreeBadNodeID, "nn-"},
        {"node chunk shorter than its fields", [](Bytes* b) { PutU32(b, 20, 20); }, kZKErrFileRead,
         "---"},
        {"object past its node chunk", [](Bytes* b) { PutU32(b, 20, 40); }, kZKErrFileRead, "---"},
        {"nodes past the array chunk", [](Bytes* b) { PutU32(b, 4, 200); }, kZKErrFileRead, "nnn"},
        {"other node signature", [](Bytes* b) { (*b)[83] = 'X'; }, kZKErrChunkSignature, "n--"},
    };
    for (const Row& row : rows) {
        Bytes bytes = GoldenThreeNodes(false);
        row.corrupt(&bytes);
        ZKNodeAllocator allocator;
        ZKNodeArray nodes;
        LogCapture capture;
        EXPECT_EQ(ReadNodes(bytes, kZKFileLittleEndian, &nodes, allocator), row.status) << row.what;
        std::string entries;
        // The array gets its full length before the nodes are read, so "n--" means that the first
        // node was made and the second failed.
        for (const ZKNode* node : nodes) entries += node != nullptr ? "n" : "-";
        EXPECT_EQ(entries, row.entries) << row.what;
        if (row.status == kZKErrBadItemCount) {
            // Refused before anything was allocated for the nodes.
            EXPECT_EQ(nodes.capacity(), 0u) << row.what;
            EXPECT_EQ(allocator.CountRecords(), 0u) << row.what;
            const std::vector<std::string> lines = capture.Take();
            ASSERT_EQ(lines.size(), 1u) << row.what;
            EXPECT_EQ(lines[0],
                      "# ZKLib Error -875: In file \"Memory Stream\", bad item count in chunk.\n");
        }
        // A failed read leaves its nodes to the caller. The array may hold null entries here,
        // which the deletion has to pass over.
        nodes.DeleteAllNodes(true);
        EXPECT_EQ(allocator.CountAllocatedNodes(), 0u) << row.what;
    }
}

TEST(ZKNodeArray, NoCountInARecordSizesAnAllocationPastItsNode) {
    // The first object's name claims the bytes after the array, which lie in the file but not in
    // the node.
    constexpr size_t kAfter = 65536;
    Bytes bytes = GoldenThreeNodes(false);
    bytes.resize(bytes.size() + kAfter, 0);
    // The file is now 216 + 65536 = 65752 bytes long, and the name's characters start at 72, so
    // the claimed length of 65680 reaches exactly to the end of the file.
    PutU32(&bytes, 68, static_cast<uint32_t>(bytes.size() - 72));
    MemoryStream stream(bytes);
    ZKNodeAllocator allocator;
    ZKNodeArray nodes;
    LogCapture capture;
    // Started after the bytes and the stream are built, as their own size would otherwise exceed
    // the limit.
    AllocationWatch allocations;
    EXPECT_EQ(nodes.InitNodesFromFile(stream.file(), 1, allocator, TestContext()), kZKErrFileRead);
    // Where allocations cannot be watched, the status and the clean-up are still checked.
    if (AllocationWatch::Available()) {
        EXPECT_LT(allocations.TotalBytes(), kAfter);
    }
    nodes.DeleteAllNodes(true);
    EXPECT_EQ(allocator.CountAllocatedNodes(), 0u);
}

TEST(ZKNodeArray, RereadsObjectsInPlace) {
    ThreeNodes three;
    Bytes bytes = GoldenThreeNodes(false);
    bytes[136] = 'J';        // the item's name
    PutU32(&bytes, 144, 1);  // the item's linked identifier
    MemoryStream stream(bytes);
    ASSERT_EQ(three.nodes.ReinitNodesFromFile(stream.file()), 0);
    EXPECT_EQ(three.nodes[1]->Object()->Name(), "J");
    EXPECT_EQ(static_cast<CTestItem*>(three.nodes[1]->Object())->Linked(), 1);
    // The node's links are the same in memory and in the bytes, and must come out unchanged.
    EXPECT_EQ(three.nodes[2]->SupID(), 0);
    EXPECT_EQ(three.nodes[2]->PrevID(), 2);
}

TEST(ZKNodeArray, RefusesToRereadAnotherArray) {
    struct Row {
        const char* what;
        std::function<void(ZKNodeArray*, Bytes*)> change;
        int status;
    };
    // Dropping the last entry leaves 2 nodes against 3 stored; that node is still held by the
    // forest. Offset 88 is the second node's identifier, changed from 2 to 9.
    const Row rows[] = {
        {"other count", [](ZKNodeArray* n, Bytes*) { n->pop_back(); }, kZKErrBadItemCount},
        {"other identifier", [](ZKNodeArray*, Bytes* b) { PutU32(b, 88, 9); }, kZKErrTreeBadNodeID},
    };
    for (const Row& row : rows) {
        // Built anew for each row, since a row may change the array or the bytes.
        ThreeNodes three;
        Bytes bytes = GoldenThreeNodes(false);
        row.change(&three.nodes, &bytes);
        MemoryStream stream(bytes);
        LogCapture capture;
        EXPECT_EQ(three.nodes.ReinitNodesFromFile(stream.file()), row.status) << row.what;
    }
    NodeForest forest;
    ZKNode* empty = forest.Folder(1);
    // Once detached, the object no longer goes with its node, so the test deletes it at the end.
    ZKObject* object = empty->DetachOwnedObject();
    MemoryStream stream(GoldenThreeNodes(false));
    // Passes the array's head to reach the first node's chunk. Its identifier 1 is that of the
    // folder, so the missing object is what remains to be refused.
    stream.file().Skip(16);
    EXPECT_EQ(empty->ReinitNodeFromFile(stream.file()), kZKErrTreeNoObject);
    ZKClass::DeleteObject(object);
}

TEST(ZKNodeArray, NegatesTheOutwardLinksOfATopNode) {
    NodeForest forest;
    ZKNode* node = forest.Folder(3, "T");
    // These setters store identifiers without looking for nodes, so 5, 7 and 9 need not exist. The
    // previous link stays 0.
    node->LowSetSupID(5);
    node->LowSetSubID(7);
    node->LowSetNextID(9);
    MemoryStream stream;
    ASSERT_EQ(node->WriteNodeToFile(stream.file(), true), 0);
    const Bytes bytes = stream.bytes();
    int32_t links[4];
    // The links start at 12, after the signature, the size and the identifier, in the order
    // parent, first child, previous, next.
    std::memcpy(links, bytes.data() + 12, sizeof links);
    EXPECT_EQ(links[0], -5);
    // The first child belongs to the saved sub-tree, so its identifier keeps its sign; the parent
    // and the next brother lie outside and are negated. A link of 0 has no sign to change.
    EXPECT_EQ(links[1], 7);
    EXPECT_EQ(links[2], 0);
    EXPECT_EQ(links[3], -9);
    // Node chunks are padded to a multiple of 8 bytes.
    EXPECT_EQ(bytes.size() % 8, 0u);

    ZKObject* object = node->DetachOwnedObject();
    EXPECT_EQ(node->WriteNodeToFile(stream.file(), false), kZKErrTreeNoObject);
    ZKClass::DeleteObject(object);
}

// Folder 1 with folder 2 (holding items 4 and 5) and item 3; the sub-tree of 2 and the node 3
// are saved apart and restored from their negated links.
TEST(ZKNodeArray, SavesAndRelinksSubTreesThroughNegatedLinks) {
    NodeForest forest;
    ZKNode* root = forest.Folder(1);
    ZKNode* folder = forest.Folder(2);
    ZKNode* item = forest.Item(3);
    root->Link(folder, kZKLinkModeLastChild);
    root->Link(item, kZKLinkModeLastChild);
    folder->Link(forest.Item(4), kZKLinkModeLastChild);
    folder->Link(forest.Item(5), kZKLinkModeLastChild);

    // Only the folder is named; its items 4 and 5 come along as descendants, hence the count of 3.
    const ZKNodeArray saved{folder};
    EXPECT_EQ(saved.CountNodesWithRChildren(), 3u);
    MemoryStream stream;
    ASSERT_EQ(saved.WriteNodesWithRChildrenToFile(stream.file()), 0);

    // The saved nodes are read back beside the root and the item, which stay in place.
    ZKNodeArray read;
    stream.rewind();
    ASSERT_EQ(read.InitNodesFromFile(stream.file(), 1, forest.allocator(), TestContext()), 0);
    // The nodes read use the forest's allocator and are handed to it for deletion. From here the
    // identifiers 2, 4 and 5 exist twice, in the originals and in the copies.
    for (ZKNode* node : read) forest.Keep(node);
    ASSERT_EQ(read.size(), 3u);
    // The copy of folder 2 points outside the saved set to its parent 1 and its brother 3, so both
    // are negative. The links between it and its items stay positive.
    EXPECT_EQ(read[0]->SupID(), -1);
    EXPECT_EQ(read[0]->NextID(), -3);
    EXPECT_EQ(read[0]->SubID(), 4);
    EXPECT_EQ(read[1]->SupID(), 2);

    // The original leaves the family, so that the root holds item 3 alone and the copy can take
    // the place before it.
    folder->Unlink();
    ZKNodeArray tree{root, item};
    tree.insert(tree.end(), read.begin(), read.end());
    // The order was 1, 3, 2, 4, 5; searching by identifier needs it ascending.
    tree.SortByID();
    // Done in two steps: the positive identifiers first restore the pointers inside the sub-tree,
    // then the negative ones join it to the nodes that stayed.
    read.RelinkNodesFromLinkIDs();
    ASSERT_EQ(tree.RelinkNodesWithNegativeLinkIDs(), 0);
    EXPECT_TRUE(tree.CheckNodesLinks());
    EXPECT_EQ(root->Sub(), read[0]);
    EXPECT_EQ(read[0]->Next(), item);
    EXPECT_EQ(read[2]->Parent(), read[0]);
    ExpectKeptLinksAsWalked(tree, "restored");
}

// Children 2, 6, 5, 3, 4 of folder 1 in that order: the last four are taken out and relinked
// from their negated links, 3 before the brothers it follows in the array.
TEST(ZKNodeArray, RelinksNegatedLinksInAnyOrderWithTheKeptLinks) {
    NodeForest forest;
    std::vector<ZKNode*> all;
    // Node id stands at index id - 1, so all[5] is node 6.
    for (ZKNodeID id = 1; id <= 6; ++id) all.push_back(forest.Folder(id));
    for (ZKNodeID id : {2, 6, 5, 3, 4}) all[0]->Link(all[id - 1], kZKLinkModeLastChild);
    const ZKNodeArray moved{all[5], all[4], all[2], all[3]};
    ZKNodeIDArray ids;
    // Each node gives its parent, previous and next links: 6 gives 0, 2, 5; 5 gives 0, 6, 3; 3
    // gives 0, 5, 4; 4 gives 0, 3, 0. They must be taken before the unlinking clears them.
    moved.GrabNodeLinkIDs(&ids);
    moved.UnlinkNodes();
    ExpectKeptLinksAsWalked(all, "unlinked");
    // Node 2 alone is left under the folder, so it is now the last child as well.
    EXPECT_EQ(all[0]->LastChild(), all[1]);
    // Stores the identifiers negated and links nothing yet; 6 gets -2 and -5.
    ASSERT_EQ(moved.ApplyNodeLinkIDs(ids), 0);
    // The whole array is in identifier order, so 3 has its turn before 5 and 6, although 5 is the
    // brother it has to follow.
    ASSERT_EQ(ZKNodeArray(all.begin(), all.end()).RelinkNodesWithNegativeLinkIDs(), 0);
    ZKNodeArray children;
    all[0]->GrabChildren(&children);
    EXPECT_EQ(children, (ZKNodeArray{all[1], all[5], all[4], all[2], all[3]}));
    EXPECT_EQ(all[0]->LastChild(), all[3]);
    ExpectKeptLinksAsWalked(all, "relinked");
}

// Children 5, 2, 4, 6, 3 of folder 1: the last three relinked from their negated links. Linking 3
// (first in the array) and then 4 sets every identifier of 6 before 6's own turn, and 6 must
// still be counted among the linked nodes, or the kept links of 3 are lost.
TEST(ZKNodeArray, RelinksANodeWhoseNeighboursSetItsIdentifiersFirst) {
    NodeForest forest;
    std::vector<ZKNode*> all;
    for (ZKNodeID id = 1; id <= 6; ++id) all.push_back(forest.Folder(id));
    for (ZKNodeID id : {5, 2, 4, 6, 3}) all[0]->Link(all[id - 1], kZKLinkModeLastChild);
    const ZKNodeArray moved{all[3], all[5], all[2]};
    ZKNodeIDArray ids;
    // The links grabbed are 0, 2, 6 for node 4, 0, 4, 3 for node 6 and 0, 6, 0 for node 3.
    moved.GrabNodeLinkIDs(&ids);
    moved.UnlinkNodes();
    ASSERT_EQ(moved.ApplyNodeLinkIDs(ids), 0);
    ASSERT_EQ(ZKNodeArray(all.begin(), all.end()).RelinkNodesWithNegativeLinkIDs(), 0);
    ZKNodeArray children;
    all[0]->GrabChildren(&children);
    EXPECT_EQ(children, (ZKNodeArray{all[4], all[1], all[3], all[5], all[2]}));
    EXPECT_EQ(all[0]->LastChild(), all[2]);
    // Node 3 is not a first child, so it has no parent identifier of its own and relies on the
    // kept link.
    EXPECT_EQ(all[2]->Parent(), all[0]);
    ExpectKeptLinksAsWalked(all, "relinked");
}

// The table that serves dense identifiers and the search that serves the others find the same
// nodes, null for an identifier in a gap, past the last or negative.
TEST(ZKNodeArray, RelinksToTheSameNodesWhateverTheIdentifiersDensity) {
    struct Row {
        const char* what;
        std::vector<ZKNodeID> ids;  // six, sorted
    };
    const Row rows[] = {{"dense", {1, 2, 3, 4, 5, 6}},
                        {"with gaps", {2, 3, 5, 8, 9, 11}},
                        {"sparse", {1, 40, 41, 900, 901, 70000}}};
    for (const Row& row : rows) {
        NodeForest forest;
        ZKNodeArray nodes;
        for (ZKNodeID id : row.ids) nodes.push_back(forest.Folder(id));
        auto id = [&](size_t i) { return row.ids[i]; };
        // 0 holds 1 and 2; 2 holds 3 and 4; 5 names absent nodes.
        nodes[0]->LowSetSubID(id(1));
        nodes[1]->LowSetSupID(id(0));
        nodes[1]->LowSetNextID(id(2));
        nodes[2]->LowSetPrevID(id(1));
        nodes[2]->LowSetSubID(id(3));
        nodes[3]->LowSetSupID(id(2));
        nodes[3]->LowSetNextID(id(4));
        nodes[4]->LowSetPrevID(id(3));
        // In the dense row this is 3, an existing node; in the other rows it is 4 and 3, which
        // fall in gaps. That is why the parent link is compared below with a search and not with
        // null.
        nodes[5]->LowSetSupID(id(0) + 2);
        // One past the last identifier, and below it a negative one: neither may find a node, even
        // though the negative one would match with its sign dropped.
        nodes[5]->LowSetPrevID(id(5) + 1);
        nodes[5]->LowSetNextID(-id(1));
        nodes.RelinkNodesFromLinkIDs();
        EXPECT_EQ(nodes[0]->Sub(), nodes[1]) << row.what;
        EXPECT_EQ(nodes[1]->Next(), nodes[2]) << row.what;
        EXPECT_EQ(nodes[3]->Sup(), nodes[2]) << row.what;
        EXPECT_EQ(nodes[4]->Prev(), nodes[3]) << row.what;
        // Nobody called Link here, so the kept last child and parents have to be worked out by the
        // relinking itself.
        EXPECT_EQ(nodes[2]->LastChild(), nodes[4]) << row.what;
        EXPECT_EQ(nodes[4]->Parent(), nodes[2]) << row.what;
        // The sixth node is left out because its links are one-sided: no other node points back to
        // it.
        ExpectKeptLinksAsWalked({nodes.begin(), nodes.begin() + 5}, row.what);
        EXPECT_EQ(nodes[5]->Sup(), nodes.BSearchNodeByID(id(0) + 2)) << row.what;
        EXPECT_EQ(nodes[5]->Prev(), nullptr) << row.what;
        EXPECT_EQ(nodes[5]->Next(), nullptr) << row.what;
        // In the dense row Sup is node 3, but the children of 3 are 4 and 5, and the kept parent
        // must still be null.
        EXPECT_EQ(nodes[5]->Parent(), nullptr) << row.what;
    }
}

TEST(ZKNodeArray, RefusesToRelinkToAnAbsentNode) {
    NodeForest forest;
    ZKNode* root = forest.Folder(1);
    ZKNode* a = forest.Item(2);
    ZKNode* b = forest.Item(3);
    // The identifiers -1 and -2 name nodes of the array, while -8 names none, and one bad
    // identifier is enough to refuse the call.
    a->LowSetSupID(-1);
    b->LowSetPrevID(-2);
    b->LowSetNextID(-8);
    const ZKNodeArray nodes{root, a, b};
    EXPECT_EQ(nodes.RelinkNodesWithNegativeLinkIDs(), kZKErrTreeBadNodeID);
    // Nothing was linked.
    EXPECT_EQ(root->Sub(), nullptr);
    EXPECT_EQ(b->Prev(), nullptr);
    // The refused call left the negative identifiers in place, so clearing the bad one is all that
    // the second call needs.
    b->LowSetNextID(kZKNullNodeID);
    EXPECT_EQ(nodes.RelinkNodesWithNegativeLinkIDs(), 0);
    EXPECT_EQ(root->Sub(), a);
    EXPECT_EQ(a->Next(), b);
    EXPECT_TRUE(nodes.CheckNodesLinks());
}

TEST(ZKNodeArray, RestoresLinksFromGrabbedIdentifiers) {
    NodeForest forest;
    ZKNode* root = forest.Folder(1);
    ZKNode* a = forest.Item(2);
    ZKNode* b = forest.Item(3);
    root->Link(a, kZKLinkModeLastChild);
    root->Link(b, kZKLinkModeLastChild);
    const ZKNodeArray moved{a, b};
    ZKNodeIDArray ids;
    moved.GrabNodeLinkIDs(&ids);
    // Three numbers a node: parent 1, previous 0 and next 3 for node 2, then 0, 2, 0 for node 3.
    EXPECT_EQ(ids, (ZKNodeIDArray{1, 0, 3, 0, 2, 0}));
    moved.UnlinkNodes();
    EXPECT_EQ(root->Sub(), nullptr);
    // Two nodes need six identifiers, so two are refused, and the full set can still be applied
    // afterwards.
    EXPECT_EQ(moved.ApplyNodeLinkIDs(ZKNodeIDArray{1, 0}), kZKErrGeneric);
    ASSERT_EQ(moved.ApplyNodeLinkIDs(ids), 0);
    // Applying gives negated identifiers only; the pointers follow with the relinking over an
    // array that also holds the root.
    EXPECT_EQ(a->SupID(), -1);
    EXPECT_EQ(a->NextID(), -3);
    const ZKNodeArray all{root, a, b};
    ASSERT_EQ(all.RelinkNodesWithNegativeLinkIDs(), 0);
    EXPECT_EQ(root->Sub(), a);
    EXPECT_EQ(a->Next(), b);
    EXPECT_TRUE(all.CheckNodesLinks());
}

ZKValue Entry(const char* name, long long id = 0, std::vector<ZKValue> children = {},
              const char* cls = "tstItem", unsigned int options = 0) {
    ZKDictionary entry;
    entry.SetValue("Class", ZKValueSetasZKString(cls));
    entry.SetValue("Name", ZKValueSetasZKString(name));
    // Options of 0, an identifier of 0 and an empty list of children leave their keys out, so an
    // entry can be made that stores no identifier.
    if (options != 0) entry.SetValue("Options", ZKValueSetasUInt(options));
    if (id != 0) entry.SetValue("ID", ZKValueSetasSInt(id));
    if (!children.empty()) {
        ZKValue array;
        array.SetasZKValueArray(ZKValueArray(children.begin(), children.end()));
        entry.SetValue("SubObjects", array);
    }
    return ZKValueSetasZKDictionary(entry);
}

ZKDictionary Form(std::vector<ZKValue> entries) {
    // The form is itself an entry, whose children are the given ones. The dictionary belongs to a
    // temporary value and is copied out before that value ends.
    return *Entry("top", 0, std::move(entries), "tstFold").GetasZKDictionary();
}

TEST(ZKNodeArray, GivesEntriesWithoutIdentifierTheNextAboveTheStoredOnes) {
    ZKNodeAllocator allocator;
    ZKNodeArray nodes;
    const ZKDictionary form = Form({Entry("a"), Entry("b", 40), Entry("c")});
    // The first identifier offered is 2, but 40 is stored, so numbering starts at 41: "a" gets 41,
    // "b" keeps 40 and "c" gets 42. The array keeps the order of the entries.
    ASSERT_EQ(nodes.InitNodesWithRChildrenFromDico(form, allocator, TestContext(), 2, false), 0);
    ZKNodeIDArray ids;
    nodes.GrabNodeIDs(&ids);
    EXPECT_EQ(ids, (ZKNodeIDArray{41, 40, 42}));
    EXPECT_EQ(nodes[0]->NextID(), 40);
    EXPECT_EQ(nodes[1]->PrevID(), 41);
    nodes.DeleteAllNodes(true);
}

TEST(ZKNodeArray, BuildsNestedEntriesUnderAKeptRoot) {
    NodeForest forest;
    ZKNodeArray nodes{forest.Folder(1)};
    const ZKDictionary form =
        Form({Entry("f", 0, {Entry("x"), Entry("y")}, "tstFold"), Entry("z")});
    // The root stays as the first entry of the array. Numbers are given from 7 on, an entry's
    // children before its next brother: f 7, x 8, y 9, z 10.
    ASSERT_EQ(
        nodes.InitNodesWithRChildrenFromDico(form, forest.allocator(), TestContext(), 7, true), 0);
    // Starts at 1 because the forest already holds the root; keeping it again would delete it
    // twice.
    for (size_t i = 1; i < nodes.size(); ++i) forest.Keep(nodes[i]);
    nodes.SortByID();
    nodes.RelinkNodesFromLinkIDs();
    EXPECT_TRUE(nodes.CheckNodesLinks());
    EXPECT_EQ(Describe(nodes),
              "1:0,7,0,0 tstFold Test Folder;"
              "7:1,8,0,10 tstFold f;"
              "8:7,0,0,9 tstItem x linked 0;"
              "9:0,0,8,0 tstItem y linked 0;"
              "10:0,0,7,0 tstItem z linked 0;");
}

TEST(ZKNodeArray, RefusesBadStoredIdentifiersBeforeMakingNodes) {
    struct Row {
        const char* what;
        std::vector<ZKValue> entries;
        bool keepRoot;
    };
    // 4294967301 is 2^32 + 5, which cut to 32 bits is 5, the identifier of "a". In the last row
    // "a" takes 2147483646, so the next number for "b" would be 2147483647, one more than the
    // largest allowed.
    const Row rows[] = {
        {"duplicate", {Entry("a", 5), Entry("b", 0, {Entry("c", 5)}, "tstFold")}, false},
        {"the kept root's", {Entry("a", 1)}, true},
        {"wraps onto another", {Entry("a", 5), Entry("b", 4294967301LL)}, false},
        {"negative", {Entry("a", -3)}, false},
        {"the largest identifier", {Entry("a", 2147483647LL)}, false},
        {"counter past the largest", {Entry("a", 2147483646LL), Entry("b")}, false},
    };
    for (const Row& row : rows) {
        NodeForest forest;
        ZKNode* root = forest.Folder(1);
        ZKNodeArray nodes{root};
        EXPECT_EQ(nodes.InitNodesWithRChildrenFromDico(Form(row.entries), forest.allocator(),
                                                       TestContext(), 2, row.keepRoot),
                  kZKErrTreeBadNodeID)
            << row.what;
        // The one node counted is the forest's root, so the check came before any node was made.
        EXPECT_EQ(forest.allocator().CountAllocatedNodes(), 1u) << row.what;
        // Without keepRoot the array is emptied, though the root itself lives on in the forest.
        EXPECT_EQ(nodes.size(), row.keepRoot ? 1u : 0u) << row.what;
    }
    // The largest identifier itself is accepted.
    ZKNodeAllocator allocator;
    ZKNodeArray nodes;
    ASSERT_EQ(nodes.InitNodesWithRChildrenFromDico(Form({Entry("a", 2147483646LL)}), allocator,
                                                   TestContext(), 2, false),
              0);
    EXPECT_EQ(nodes[0]->ID(), 2147483646);
    nodes.DeleteAllNodes(true);
}

TEST(ZKNodeArray, StopsAtAnEntryThatMakesNoObject) {
    ZKNodeAllocator allocator;
    ZKNodeArray nodes;
    LogCapture capture;
    const ZKDictionary form = Form({Entry("a"), Entry("b", 0, {}, "nosuch"), Entry("c")});
    EXPECT_EQ(nodes.InitNodesWithRChildrenFromDico(form, allocator, TestContext(), 2, false),
              kZKErrObjUnknownClass);
    // Only "a" was made; the entries after the failing one are not tried. What was made stays in
    // the array for the caller to delete.
    EXPECT_EQ(nodes.size(), 1u);
    nodes.DeleteAllNodes(true);
}

TEST(ZKNodeArray, WritesAndReadsTheDictionaryForm) {
    NodeForest forest;
    ZKNode* root = forest.Folder(1, "R");
    ZKNode* folder = forest.Folder(2, "F");
    // The expectations below show what the two options do here: with 2 an entry carries its
    // identifier even when none are asked for, and with 4 a node is left out of the form together
    // with its children.
    ZKNode* always = forest.Make(3, CTestItem::_ClassID(), "-name:A -options:2");
    ZKNode* hidden = forest.Make(4, CTestItem::_ClassID(), "-name:H -options:4");
    root->Link(folder, kZKLinkModeLastChild);
    root->Link(hidden, kZKLinkModeLastChild);
    folder->Link(always, kZKLinkModeLastChild);
    hidden->Link(forest.Item(5, "under hidden"), kZKLinkModeLastChild);

    ZKDictionary form;
    // An empty array succeeds and adds no key.
    EXPECT_EQ(ZKNodeArray().WriteNodesWithRChildrenToDico(form, false), 0);
    EXPECT_TRUE(form.IsEmpty());
    ASSERT_EQ((ZKNodeArray{folder, hidden}).WriteNodesWithRChildrenToDico(form, false), 0);
    const ZKValueArray* top = form.GetValue("SubObjects").GetasZKValueArray();
    ASSERT_NE(top, nullptr);
    // One entry for two nodes: the hidden one is missing.
    ASSERT_EQ(top->size(), 1u);
    const ZKDictionary* written = (*top)[0].GetasZKDictionary();
    EXPECT_FALSE(written->ContainsKey("ID"));
    EXPECT_EQ(*written->GetValue("Name").GetasZKString(), "F");
    const ZKDictionary* child =
        (*written->GetValue("SubObjects").GetasZKValueArray())[0].GetasZKDictionary();
    EXPECT_EQ(ZKValueGetasZKNodeID(child->GetValue("ID")), 3);

    ZKDictionary withIDs;
    // Now each entry written carries its identifier, so the nodes read back keep 1, 2 and 3.
    // Folder 2 comes back without a next brother, as the hidden node 4 was not written.
    ASSERT_EQ(ZKNodeArray{root}.WriteNodesWithRChildrenToDico(withIDs, true), 0);
    ZKNodeAllocator allocator;
    ZKNodeArray read;
    ASSERT_EQ(read.InitNodesWithRChildrenFromDico(withIDs, allocator, TestContext(), 2, false), 0);
    read.SortByID();
    read.RelinkNodesFromLinkIDs();
    EXPECT_EQ(Describe(read),
              "1:0,2,0,0 tstFold R;2:1,3,0,0 tstFold F;3:2,0,0,0 tstItem A linked 0;");
    read.DeleteAllNodes(true);
}

TEST(ZKNodeArray, SearchesAndCountsByIdentifier) {
    NodeForest forest;
    ZKNodeArray nodes{forest.Item(9), forest.Item(2), forest.Item(5)};
    EXPECT_FALSE(nodes.IsStrictlySortedByID());
    // This search works in any order, while BSearchNodeByID is first used after the sort.
    EXPECT_EQ(nodes.FindNodeByID(5), nodes[2]);
    EXPECT_EQ(nodes.FindMaxNodeID(), 9);
    nodes.SortByID();
    EXPECT_TRUE(nodes.IsStrictlySortedByID());
    EXPECT_EQ(nodes.BSearchNodeByID(5)->ID(), 5);
    EXPECT_EQ(nodes.BSearchNodeByID(6), nullptr);
    EXPECT_EQ(nodes.BSearchNodeByID(kZKNullNodeID), nullptr);
    EXPECT_EQ(nodes.FindNodeByID(kZKNullNodeID), nullptr);
    // One above the largest, 9 + 1. An empty array answers 2, since 1 is the root's identifier.
    EXPECT_EQ(nodes.GetNextAvailableNodeID(), 10);
    EXPECT_EQ(ZKNodeArray().GetNextAvailableNodeID(), 2);
    EXPECT_EQ(ZKNodeArray().FindMaxNodeID(), 0);

    ZKNodeArray picked;
    EXPECT_EQ(picked.FillWithNodesOfID(ZKNodeIDArray{9, 2}, nodes), 0);
    // The nodes follow the order of the identifiers asked for, not that of the array.
    EXPECT_EQ(picked, (ZKNodeArray{nodes[2], nodes[0]}));
    // Identifier 4 has no node, and one miss empties the whole result, including node 2, which was
    // found.
    EXPECT_EQ(picked.FillWithNodesOfID(ZKNodeIDArray{2, 4}, nodes), kZKErrTreeBadNodeID);
    EXPECT_TRUE(picked.empty());

    ZTNumberArray<int, int, 32> raw;
    nodes.GrabRawNodeIDs(&raw);
    EXPECT_EQ(raw, (ZTNumberArray<int, int, 32>{2, 5, 9}));
    // The renumbering maps 2, 5, 9 to 1, 2, 3. The second one knows only 1 and 3, so it fails on
    // node 2.
    EXPECT_EQ(nodes.RenumberIDs(ZKTreeRenum(ZKNodeIDArray{2, 5, 9}, true, 1), false), 0);
    EXPECT_EQ(nodes.back()->ID(), 3);
    EXPECT_EQ(nodes.RenumberIDs(ZKTreeRenum(ZKNodeIDArray{1, 3}, true, 1), false),
              kZKErrTreeBadNodeID);
}

TEST(ZKNodeArray, ListsAndLinksBrothers) {
    NodeForest forest;
    ZKNode* root = forest.Folder(1);
    ZKNodeArray chain{forest.Item(2), forest.Item(3), forest.Item(4)};
    ZKNode* head = chain.LinkAsList();
    EXPECT_EQ(head, chain[0]);
    // Linking the head brings the whole chain under the root.
    root->Link(head, kZKLinkModeFirstChild);
    ZKNodeArray listed;
    listed.FillWithList(root->Sub());
    EXPECT_EQ(listed, chain);
    EXPECT_EQ(ZKNodeArray().LinkAsList(), nullptr);
    listed.FillWithList(nullptr);
    EXPECT_TRUE(listed.empty());

    ZKNode* deep = forest.Item(5);
    ZKNode* inner = forest.Folder(6);
    root->Link(inner, kZKLinkModeLastChild);
    inner->Link(deep, kZKLinkModeFirstChild);
    const ZKNodeArray tops{chain[1], inner};
    // Node 5 lies under folder 6, one of the tops. Node 2 is only a brother of node 3, which does
    // not count as being below it.
    EXPECT_TRUE(tops.FindNodeWithRChildren(deep));
    EXPECT_FALSE(tops.FindNodeWithRChildren(chain[0]));
    EXPECT_EQ(tops.GetUniqueCommonParent(), root);
    // The parents here are 1 and 6, so there is no common one; the root below has no parent at
    // all.
    EXPECT_EQ((ZKNodeArray{chain[0], deep}).GetUniqueCommonParent(), nullptr);
    EXPECT_EQ(ZKNodeArray{root}.GetUniqueCommonParent(), nullptr);
    ZKNodeArray grabbed;
    ZKNodeArray{root}.GrabChildren(&grabbed);
    EXPECT_EQ(grabbed, (ZKNodeArray{chain[0], chain[1], chain[2], inner}));
    // The array still holds the four children from before, and the new result must replace them.
    tops.GrabNodesWithRChildren(&grabbed);
    EXPECT_EQ(grabbed, (ZKNodeArray{chain[1], inner, deep}));
    // The root, its four children 2, 3, 4 and 6, and node 5 below 6.
    EXPECT_EQ(ZKNodeArray{root}.CountNodesWithRChildren(), 6u);
}

TEST(ZKNodeArray, SelectsByClass) {
    NodeForest forest;
    ZKNode* folder = forest.Folder(1);
    ZKNode* item = forest.Item(2);
    ZKNode* sub = forest.Make(3, CTestItemSub::_ClassID());
    ZKNode* point = forest.Make(4, CTestPoint::_ClassID());
    ZKNode* empty = forest.Item(5);
    // This node stays in the array without an object, to show how each query treats such a node.
    ZKObject* detached = empty->DetachOwnedObject();
    const ZKNodeArray nodes{folder, item, sub, point, empty};
    const ZKClass* top = ZKClass::GetTopClass();

    ZTObjectArray<ZKObject> objects;
    nodes.GrabObjectsOfClass(&objects, CTestItem::_Class());
    EXPECT_EQ(objects, (ZTObjectArray<ZKObject>{item->Object(), sub->Object()}));
    // A null class matches nothing, and the objects found before are cleared.
    nodes.GrabObjectsOfClass(&objects, nullptr);
    EXPECT_TRUE(objects.empty());
    ZKNodeArray found;
    nodes.GrabNodesOfClass(&found, CTestItemSub::_Class());
    EXPECT_EQ(found, ZKNodeArray{sub});
    nodes.GrabNodesOfClass(&found, top);
    // The top class takes in each node that has an object, which leaves out only the empty one.
    EXPECT_EQ(found, (ZKNodeArray{folder, item, sub, point}));
    nodes.GrabObjects(&objects);
    EXPECT_EQ(objects.size(), 4u);

    // Subclasses count: the item and the sub item.
    EXPECT_EQ(nodes.NodeCountOfClass(CTestItem::_Class()), 2u);
    EXPECT_EQ(nodes.NodeCountOfClass(top), 4u);
    EXPECT_EQ(nodes.NodeCountOfClass(nullptr), 0u);
    EXPECT_TRUE(nodes.HasOneNodeAtLeastOfClass(CTestPoint::_Class()));
    EXPECT_FALSE(ZKNodeArray{folder}.HasOneNodeAtLeastOfClass(CTestItem::_Class()));
    EXPECT_FALSE(ZKNodeArray().HasOneNodeAtLeastOfClass(top));
    // A node without an object does not speak against a class here, although the counts above
    // leave it out.
    EXPECT_TRUE(ZKNodeArray{empty}.HasAllNodesOfClass(top));
    EXPECT_FALSE(nodes.HasAllNodesOfClass(CTestItem::_Class()));
    EXPECT_TRUE((ZKNodeArray{item, sub}).HasAllNodesOfClass(CTestItem::_Class()));
    EXPECT_FALSE(nodes.HasAllNodesOfClass(nullptr));

    EXPECT_EQ((ZKNodeArray{item, sub}).GetCommonBaseClass(), CTestItem::_Class());
    // The result is the nearest shared class, so equal classes give that class itself. Without any
    // object the answer is the top class.
    EXPECT_EQ((ZKNodeArray{sub, sub}).GetCommonBaseClass(), CTestItemSub::_Class());
    EXPECT_EQ(nodes.GetCommonBaseClass(), top);
    EXPECT_EQ(ZKNodeArray{empty}.GetCommonBaseClass(), top);
    ZKClassArray classes;
    // Each class is listed once, in the order of its first node, and the empty node adds none.
    ZKNodeArray{sub, item, sub, empty}.GrabClasses(&classes);
    EXPECT_EQ(classes, (ZKClassArray{CTestItemSub::_Class(), CTestItem::_Class()}));

    ZKNodeArray owners;
    owners.FillWithOwnerNodesOfObjects(ZTObjectArray<ZKObject>{sub->Object(), detached});
    // An object outside any node leaves a null at its position, so both arrays stay parallel.
    EXPECT_EQ(owners, (ZKNodeArray{sub, nullptr}));
    // The empty node makes the check fail. The next two lines differ in the context, which must be
    // the one the nodes were made with.
    EXPECT_FALSE(nodes.CheckNodesObject(TestContext()));
    EXPECT_TRUE((ZKNodeArray{item, sub}).CheckNodesObject(TestContext()));
    EXPECT_FALSE((ZKNodeArray{item}).CheckNodesObject(TestContext(1)));
    EXPECT_FALSE((ZKNodeArray{item, nullptr}).CheckNodesLinks());
    EXPECT_TRUE(ZKNodeArray().CheckNodesLinks());
    ZKClass::DeleteObject(detached);
}

TEST(ZKNodeArray, DeletesNodesAndOptionallyTheirObjects) {
    ZKNodeAllocator allocator;
    ZKNodeArray nodes;
    for (ZKNodeID id = 1; id <= 3; ++id) {
        nodes.push_back(
            ZKNode::NewNodeWithObject(allocator, TestContext(), id, ZKNew<CTestItem>("-name:x")));
    }
    // Null entries have to be passed over by the grabbing and by the deletion.
    nodes.insert(nodes.begin() + 1, nullptr);
    ZTObjectArray<ZKObject> kept;
    // Taken before the nodes go, as the array is the only way to reach the objects.
    nodes.GrabObjects(&kept);
    nodes.DeleteAllNodes(false);
    EXPECT_TRUE(nodes.empty());
    EXPECT_EQ(allocator.CountAllocatedNodes(), 0u);
    // The objects outlive their nodes and must not keep a pointer to them.
    for (const ZKObject* object : kept) EXPECT_EQ(object->Node(), nullptr);
    // The count is shared by the whole program and not reset, so the test compares with its value
    // here.
    const int before = CTestItem::sDeleted;
    ZKDeletes(&kept);
    EXPECT_EQ(CTestItem::sDeleted, before + 3);

    nodes.push_back(
        ZKNode::NewNodeWithObject(allocator, TestContext(), 1, ZKNew<CTestItem>("-name:y")));
    LogCapture capture;
    nodes.DeleteAllNodes(true);
    // Three objects deleted by ZKDeletes and one by DeleteAllNodes make 4, and the log must stay
    // empty.
    EXPECT_EQ(CTestItem::sDeleted, before + 4);
    EXPECT_TRUE(capture.Take().empty());
}

}  // namespace
