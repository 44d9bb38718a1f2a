// The shape operations over symbols, markers and other objects, and the shape arrays that the
// layers sort and search by time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "graphics/geometry/ZGGeometry.h"
#include "objects/draw/ZKDrawEvent.h"
#include "objects/draw/ZKDrawStyles.h"
#include "objects/shapes/ZKObjectMarker.h"
#include "objects/shapes/ZKObjectShape.h"
#include "objects/shapes/ZKObjectSymbol.h"
#include "objects/shapes/ZTObjectShapeArray.h"
#include "tests/graphics/DrawingProbe.h"
#include "tests/graphics/GeometryPrinters.h"
#include "tests/objects/ObjectRecords.h"
#include "tests/objects/ObjectsTestEnvironment.h"
#include "tests/objects/ShapeTestSupport.h"
#include "tests/objects/TestClasses.h"
#include "tree/nodes/ZKNode.h"
#include "tree/nodes/ZKNodeArray.h"

namespace {

// Copied byte by byte into a record, to stand for a coordinate that cannot be ordered.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Shapes made for one test and deleted at its end.
class Shapes {
public:
    // Deletes what Keep collected. The pointers handed out are borrowed, so a test must neither
    // delete them nor put them into a tree that would own them too.
    ~Shapes() { ZKDeletes(&fObjects); }
    ZKObjectMarker* Marker(const char* arguments) {
        return Keep(ZKNewWithArgsText<ZKObjectMarker>(arguments));
    }
    CTestSymbol* Symbol(const char* arguments) {
        return Keep(ZKNewWithArgsText<CTestSymbol>(arguments));
    }
    // Markers at the X positions, in that order.
    ZTObjectShapeArray<ZKObjectShape> MarkersAt(const std::vector<double>& xs) {
        // A rectangle without width puts the marker's centre, and so its reference X, exactly at
        // x. The markers are not sorted here: callers that search the array must pass ascending
        // positions.
        ZTObjectShapeArray<ZKObjectShape> array;
        for (double x : xs) {
            ZKObjectMarker* marker = Marker("");
            marker->SetMapBounds(ZGRect{x, 0, x, 0});
            array.push_back(marker);
        }
        return array;
    }

private:
    // Records the object for deletion and passes it through, so that a shape can be made and used
    // in one expression.
    template <class T>
    T* Keep(T* object) {
        EXPECT_NE(object, nullptr);
        fObjects.push_back(object);
        return object;
    }
    ZTObjectArray<ZKObject> fObjects;
};

// The static operations accept any object or null. Symbols and markers get their own answers,
// while the other two fall back to neutral values: zero position, bounds and rotation, and opacity
// 1. The marker also reports rotation 0 and opacity 1.
TEST(ShapeOperations, ForwardToSymbolsAndMarkersOnly) {
    Shapes shapes;
    // The bounds are centred on (4;2), 4 wide and 2 high. A quarter turn swaps width and height
    // about that centre, so the box becomes (3;0) to (5;4), and its left edge, 3, is the reference
    // X.
    CTestSymbol* symbol = shapes.Symbol(
        "-bounds:(2;1;6;3) -rotation:1.5707963267948966 "
        "-opacity:0.5");
    // A marker's bounds are a narrow, very tall strip around its position: 0.0005 to either side
    // and 100000 up and down, hence 6.9995 to 7.0005 and -99996 to 100004.
    ZKObjectMarker* marker = shapes.Marker("-pos:(7;4)");
    // A point is no shape; the operations must treat it as they treat null.
    ZKObject* other = ZKNew<CTestPoint>(nullptr);
    // This object is not among those kept by the Shapes, so the guard looks after it.
    ObjectGuard guard(other);

    struct Case {
        const char* what;
        ZKObject* shape;
        double referenceX;
        ZGRect bounds, box;
        double rotation, opacity;
    };
    const Case cases[] = {
        {"symbol", symbol, 3, {2, 1, 6, 3}, {3, 0, 5, 4}, kPi / 2, 0.5},
        {"marker",
         marker,
         7,
         {6.9995, -99996, 7.0005, 100004},
         {6.9995, -99996, 7.0005, 100004},
         0,
         1},
        {"other object", other, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 0, 1},
        {"null", nullptr, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 0, 1},
    };
    // The getters come first in each round because the setters at its end change the shape. The
    // outcome of the setters is checked after the loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(ZKObjectShape::GetReferenceMapPosX(c.shape), c.referenceX, 1e-9);
        const ZGRect bounds = ZKObjectShape::GetMapBounds(c.shape);
        const ZGRect box = ZKObjectShape::GetMapBoundsBox(c.shape);
        ExpectNear(bounds, c.bounds);
        ExpectNear(box, c.box);
        EXPECT_NEAR(ZKObjectShape::GetRotation(c.shape), c.rotation, 1e-12);
        EXPECT_EQ(ZKObjectShape::GetOpacity(c.shape), c.opacity);
        // The setters change symbols only (and markers' bounds), and never fail on the others.
        ZKObjectShape::SetRotation(c.shape, 1);
        ZKObjectShape::SetOpacity(c.shape, 0.25);
        ZKObjectShape::SetMapBounds(c.shape, ZGRect{10, 20, 12, 22});
    }
    EXPECT_EQ(symbol->GetRotation(), 1);
    EXPECT_EQ(symbol->GetOpacity(), 0.25);
    EXPECT_EQ(symbol->GetMapBounds(), (ZGRect{10, 20, 12, 22}));
    // A marker takes the centre of the rectangle it is given: (10;20) to (12;22) becomes (11;21).
    // The call to SetRotation before it left the marker at 0.
    EXPECT_EQ(marker->GetPosition(), (ZGPoint{11, 21}));
    EXPECT_EQ(ZKObjectShape::GetRotation(marker), 0);

    DrawingProbe probe(20, 20);
    // For something that is no shape, drawing reports -1 and leaves the probe untouched.
    EXPECT_EQ(ZKObjectShape::DrawShape(other, probe.ctx, ZKDrawEvent()), -1);
    EXPECT_EQ(ZKObjectShape::DrawShape(nullptr, probe.ctx, ZKDrawEvent()), -1);
    EXPECT_TRUE(probe.IsBlank());
}

// Fills the reserved bytes with values other than zero, reads the record back and writes it again.
// The second record equals the clean one only if reading ignores those bytes and writing puts
// zeros there.
TEST(ShapeRecord, ReservedBytesAreSkippedAndWrittenAsZeros) {
    Shapes shapes;
    CTestSymbol* symbol = shapes.Symbol("-bounds:(1;2;3;4)");
    const std::vector<uint8_t> record = RecordOf(symbol);
    // The shape level: the 16 bytes before the symbol level and the test level.
    const size_t shapeLevel = record.size() - 16 - 64 - 40;
    std::vector<uint8_t> dirty = record;
    for (size_t i = 0; i < 16; ++i) dirty[shapeLevel + i] = static_cast<uint8_t>(0xA0 + i);
    ZKObject* copy = ObjectFrom(dirty);
    ObjectGuard guard(copy);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(RecordOf(copy), record);
}

// The search expects an array sorted by reference X and never yields an index outside it. The two
// equal values at 20 show how duplicates behave: coming from 18, the nearer one is the first of
// the pair, index 1; on 20 itself, mode -1 gives the last of them, index 2, and mode +1 goes past
// both to index 3.
TEST(ShapeArray, SearchesByReferenceX) {
    Shapes shapes;
    // Sorted reference X: 10, 20, 20, 30, 50.
    const ZTObjectShapeArray<ZKObjectShape> array = shapes.MarkersAt({10, 20, 20, 30, 50});
    struct Case {
        double x;
        int32_t mode;
        uint32_t index;
    };
    // For mode 0 the distances decide: 12 is 2 from 10 and 8 from 20, so index 0; 39.9 is 9.9 from
    // 30 and 10.1 from 50, so index 3; 40 is 10 from both and goes to index 4.
    const Case cases[] = {
        // At or below the first, every mode gives 0; at or beyond the last, the last.
        {5, -1, 0},
        {5, 0, 0},
        {5, 1, 0},
        {10, -1, 0},
        {10, 1, 0},
        {50, -1, 4},
        {50, 1, 4},
        {60, 0, 4},
        // Between: mode −1 the last at or before, +1 the one after, 0 the nearer.
        {12, -1, 0},
        {12, 1, 1},
        {12, 0, 0},
        {18, 0, 1},
        // Half-way goes to the later one.
        {15, 0, 1},
        {40, 0, 4},
        {39.9, 0, 3},
        // Exactly on a reference X inside: −1 gives it, +1 the next.
        {30, -1, 3},
        {30, 1, 4},
        {30, 0, 3},
        {20, -1, 2},
        {20, 1, 3},
        {45, -1, 3},
        {45, 1, 4},
        {45, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x << " mode " << c.mode);
        // Starts from an index outside the array, so a call that returned true without writing
        // would be noticed.
        uint32_t index = 0xFFFFFFFF;
        EXPECT_TRUE(ZTObjectShapeArray_BSearchShapeByMapPosX(array, c.x, c.mode, &index));
        EXPECT_EQ(index, c.index);
    }
    // The index is optional: with null the call just tells whether there is anything to find.
    EXPECT_TRUE(ZTObjectShapeArray_BSearchShapeByMapPosX(array, 12, 0, nullptr));
    // An empty array has no valid index, so the call returns false and leaves the caller's
    // variable alone.
    uint32_t untouched = 7;
    EXPECT_FALSE(ZTObjectShapeArray_BSearchShapeByMapPosX(ZTObjectShapeArray<ZKObjectShape>(), 1, 0,
                                                          &untouched));
    EXPECT_EQ(untouched, 7u);
    // With a single shape the first and the last are the same, so positions before, on and after
    // it all give 0, even in mode +1.
    const ZTObjectShapeArray<ZKObjectShape> one = shapes.MarkersAt({8});
    for (double x : {0.0, 8.0, 9.0}) {
        uint32_t index = 5;
        EXPECT_TRUE(ZTObjectShapeArray_BSearchShapeByMapPosX(one, x, 1, &index));
        EXPECT_EQ(index, 0u);
    }
}

// Symbols and markers share one order because both go through GetReferenceMapPosX. The turned
// symbol is sorted by the edge of its box, 3, not by the left side of its unturned bounds, 2.
TEST(ShapeArray, SortsSymbolsAndMarkersByTheirReferenceX) {
    Shapes shapes;
    ZTObjectShapeArray<ZKObjectShape> array;
    array.push_back(shapes.Marker("-pos:(40;0)"));
    // A symbol turned a quarter: its box's left edge, 3, is its reference.
    array.push_back(shapes.Symbol("-bounds:(2;1;6;3) -rotation:1.5707963267948966"));
    array.push_back(shapes.Symbol("-bounds:(20;1;21;3)"));
    array.push_back(shapes.Marker("-pos:(1;0)"));
    ZTObjectShapeArray_SortByMapPosX(array);
    std::vector<double> xs;
    for (const ZKObjectShape* shape : array)
        xs.push_back(ZKObjectShape::GetReferenceMapPosX(shape));
    EXPECT_EQ(xs, (std::vector<double>{1, 3, 20, 40}));
}

TEST(ShapeArray, RecordsWithoutNumbersSortAndSearchSafely) {
    // Records whose X is not a number, among ordinary ones: sorting must keep within the array
    // (the sanitizers watch) and leave the others in order.
    Shapes shapes;
    std::vector<uint8_t> record = RecordOf(shapes.Marker("-pos:(3;0)"));
    // The marker's X is the double that starts 32 bytes before the end of its record; overwriting
    // it there is how the test gets a value that the text arguments would not give.
    const size_t xAt = record.size() - 32;
    ZTObjectShapeArray<ZKObjectShape> array;
    ZTObjectArray<ZKObject> read;
    for (int i = 0; i < 64; ++i) {
        // Each third record, starting with the first, gets the value that is not a number; the
        // others run down from 99 to 38. The input is thus in descending order, and sorting has
        // real work to do.
        const double x = i % 3 == 0 ? kNaN : 100.0 - i;
        std::memcpy(&record[xAt], &x, sizeof x);
        ZKObject* marker = ObjectFrom(record);
        ASSERT_NE(marker, nullptr);
        // Objects read from records are collected separately, since the Shapes do not keep them.
        // The shape array holds the same pointers without owning them.
        read.push_back(marker);
        array.push_back(static_cast<ZKObjectShape*>(marker));
    }
    ZTObjectShapeArray_SortByMapPosX(array);
    // A comparison with a value that is not a number is false, so this loop also shows that none
    // is left among the references.
    for (size_t i = 1; i < array.size(); ++i) {
        EXPECT_LE(ZKObjectShape::GetReferenceMapPosX(array[i - 1]),
                  ZKObjectShape::GetReferenceMapPosX(array[i]));
    }
    // Reading turned the bad X into 0, which sorts before the ordinary values.
    EXPECT_EQ(ZKObjectShape::GetReferenceMapPosX(array[0]), 0);
    uint32_t index = 0;
    // 50 and 51 are both present, as neither 50 nor 49, their places in the loop, is a multiple of
    // three. Mode -1 at 50.5 therefore gives 50.
    EXPECT_TRUE(ZTObjectShapeArray_BSearchShapeByMapPosX(array, 50.5, -1, &index));
    EXPECT_EQ(ZKObjectShape::GetReferenceMapPosX(array[index]), 50);
    ZKDeletes(&read);

    // Finite bounds too wide for the box's arithmetic give a reference that is not a number;
    // the comparator puts it first and keeps the others in order.
    CTestSymbol* huge = shapes.Symbol("");
    // Both X values are finite, but their sum, 2.7e308, exceeds the largest double, about 1.8e308.
    // The test also turns the symbol, so that its reference comes from a rotated box.
    huge->SetMapBounds(ZGRect{1e308, 0, 1.7e308, 1});
    huge->SetRotation(1);
    ASSERT_TRUE(std::isnan(ZKObjectShape::GetReferenceMapPosX(huge)));
    ZTObjectShapeArray<ZKObjectShape> mixed = shapes.MarkersAt({5, 1, 3});
    // Placed between 5 and 1 on purpose. If the comparator took it as equal to both neighbours, 5
    // and 1 would seem equal through it although 1 is less than 5, and std::sort-like algorithms
    // need a consistent order.
    mixed.insert(mixed.begin() + 1, huge);
    ZTObjectShapeArray_SortByMapPosX(mixed);
    EXPECT_EQ(mixed[0], huge);
    std::vector<double> xs;
    for (size_t i = 1; i < mixed.size(); ++i) {
        xs.push_back(ZKObjectShape::GetReferenceMapPosX(mixed[i]));
    }
    EXPECT_EQ(xs, (std::vector<double>{1, 3, 5}));
}

// One rectangle given for the whole array goes to each shape, which applies it in its own way: the
// symbol takes it as it is, the marker moves to its centre, (4;6), and keeps its own narrow strip.
TEST(ShapeArray, SetsAndGetsTheBoundsOfEveryShape) {
    Shapes shapes;
    ZTObjectShapeArray<ZKObjectShape> array;
    CTestSymbol* symbol = shapes.Symbol("-natural:(0;0;3;2)");
    ZKObjectMarker* marker = shapes.Marker("-pos:(1;1)");
    array.push_back(symbol);
    array.push_back(marker);

    ZTObjectShapeArray_SetShapesMapBounds(array, ZGRect{2, 4, 6, 8});
    // Starts with an unrelated entry to show that the call replaces the contents instead of
    // appending to them.
    ZGRectArray bounds{ZGRect{9, 9, 9, 9}};
    ZTObjectShapeArray_GetShapesMapBounds(array, &bounds);
    ASSERT_EQ(bounds.size(), 2u);
    EXPECT_EQ(bounds[0], (ZGRect{2, 4, 6, 8}));
    EXPECT_EQ(marker->GetPosition(), (ZGPoint{4, 6}));
    EXPECT_EQ(bounds[1], marker->GetMapBounds());

    // One rectangle per shape, as far as both go.
    ZTObjectShapeArray_SetShapesMapBounds(array, ZGRectArray{ZGRect{1, 1, 2, 2}});
    EXPECT_EQ(symbol->GetMapBounds(), (ZGRect{1, 1, 2, 2}));
    EXPECT_EQ(marker->GetPosition(), (ZGPoint{4, 6}));

    // Natural bounds are a property of symbols; a marker contributes a zero rectangle, which keeps
    // the result parallel to the shape array.
    ZTObjectShapeArray_GetShapesNaturalBounds(array, &bounds);
    EXPECT_EQ(bounds, (ZGRectArray{ZGRect{0, 0, 3, 2}, ZGRect{0, 0, 0, 0}}));

    // Mapped corners; the shapes' own setters normalise and clamp.
    ZTObjectShapeArray_ApplyTransformOnShapesMapBounds(array, ZGAffineTransformMakeScale(-2, 3));
    EXPECT_EQ(symbol->GetMapBounds(), (ZGRect{-2, 3, 0, 6}));
    EXPECT_EQ(marker->GetPosition(), (ZGPoint{0, 18}));
    // Starts from the stored, already adjusted bounds: the marker goes from (0;18) to (5;19), not
    // from the -8 it would have had without the limit.
    ZTObjectShapeArray_ApplyTransformOnShapesMapBounds(array,
                                                       ZGAffineTransformMakeTranslation(5, 1));
    EXPECT_EQ(symbol->GetMapBounds(), (ZGRect{3, 4, 5, 7}));
    EXPECT_EQ(marker->GetPosition(), (ZGPoint{5, 19}));
}

}  // namespace

namespace {

// Two view clients again: selection is made for kClient, and kOtherClient serves to show that it
// does not carry over.
const ZKNSClientID kClient = ZKNSClientIDMake(2);
const ZKNSClientID kOtherClient = ZKNSClientIDMake(3);

// Two ways to fill an array, from the children of a parent and from a list of nodes, must give the
// same shapes in node order. A node without an object and a point, which is no shape, are mixed in
// to be passed over.
TEST(ShapeArrayOfNodes, TakesTheShapesThatPassTheMask) {
    ShapeTree tree;
    ZKNode* m1 = tree.Add(ZKNew<ZKObjectMarker>("-pos:(1;0)"));
    ZKNode* s1 = tree.Add(ZKNew<CTestSymbol>(nullptr));
    ZKNode* point = tree.Add(ZKNew<CTestPoint>(nullptr));
    ZKNode* empty = tree.Add(nullptr);
    ZKNode* m2 = tree.Add(ZKNew<ZKObjectMarker>("-pos:(2;0)"));
    // The cast is unchecked, so this must be given nodes that hold shapes.
    const auto objects = [](std::initializer_list<ZKNode*> nodes) {
        ZTObjectShapeArray<ZKObjectShape> array;
        for (ZKNode* node : nodes) array.push_back(static_cast<ZKObjectShape*>(node->Object()));
        return array;
    };
    struct Case {
        const char* what;
        ZKClassQCast mask;
        ZTObjectShapeArray<ZKObjectShape> expected;
    };
    const Case cases[] = {
        {"shapes", ZKObjectShape::_Class()->QCastMask(), objects({m1, s1, m2})},
        {"markers", ZKObjectMarker::_Class()->QCastMask(), objects({m1, m2})},
        {"symbols", ZKObjectSymbol::_Class()->QCastMask(), objects({s1})},
        // Objects that are no shapes never enter a shape array.
        {"any object", ZKObject::_Class()->QCastMask(), objects({m1, s1, m2})},
    };
    ZKNodeArray nodes;
    for (ZKNode* node : {m1, s1, point, empty, m2}) nodes.push_back(node);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Begins with a shape already inside, so the comparison also proves that filling discards
        // earlier contents.
        ZTObjectShapeArray<ZKObjectShape> array = objects({m2});
        ZTObjectShapeArray_FillWithSubShapes(array, tree.Parent(), c.mask);
        EXPECT_EQ(array, c.expected);
        array = objects({m2});
        ZTObjectShapeArray_FillWithShapesOfNodes(array, nodes, c.mask);
        EXPECT_EQ(array, c.expected);
    }
    // No parent, a parent outside a tree, a parent without children: nothing.
    ZTObjectShapeArray<ZKObjectShape> array = objects({m2});
    ZTObjectShapeArray_FillWithSubShapes(array, nullptr, 0);
    EXPECT_TRUE(array.empty());
    array = objects({m2});
    ZKObject* loose = ZKNew<CTestPoint>(nullptr);
    ObjectGuard guard(loose);
    ZTObjectShapeArray_FillWithSubShapes(array, loose, 0);
    EXPECT_TRUE(array.empty());
    array = objects({m2});
    ZTObjectShapeArray_FillWithSubShapes(array, m1->Object(), 0);
    EXPECT_TRUE(array.empty());
}

// Shapes in a tree: markers at the X positions (or, for a negative value, a symbol whose box
// spans from −x to −x + 10), and a shape array over them in that order.
struct SelectableShapes {
    // The sign of each number chooses the kind of shape: 100 makes a marker at 100, -100 a symbol
    // from 100 to 110. Each shape goes into the tree, whose node carries its selection, and into
    // the array at the same index.
    explicit SelectableShapes(std::initializer_list<double> xs) {
        for (double x : xs) {
            ZKObjectShape* shape = nullptr;
            if (x >= 0) {
                ZKObjectMarker* marker = ZKNew<ZKObjectMarker>(nullptr);
                marker->SetMapBounds(ZGRect{x, 0, x, 0});
                shape = marker;
            } else {
                CTestSymbol* symbol = ZKNew<CTestSymbol>(nullptr);
                symbol->SetMapBounds(ZGRect{-x, 0, -x + 10, 1});
                shape = symbol;
            }
            tree.Add(shape);
            array.push_back(shape);
        }
    }
    // Adds to the selection without clearing it first, so it can be called repeatedly. An index
    // beyond the array is accepted and has no effect.
    void Select(std::initializer_list<uint32_t> indexes) {
        for (uint32_t i : indexes) ZTObjectShapeArray_SetSelected(array, i, kClient, true);
    }
    ShapeTree tree;
    ZTObjectShapeArray<ZKObjectShape> array;
};

// Selection belongs to the node and the view, not to the shape array. The array gets a fourth
// shape without a node, and indexes 3 and 7 are selected along with 1: the first has nowhere to
// store the state, the other has no shape.
TEST(ShapeSelection, FollowsTheNodesOfTheViewClient) {
    SelectableShapes shapes{1, 2, 3};
    ZKObjectMarker* loose = ZKNew<ZKObjectMarker>(nullptr);
    ObjectGuard guard(loose);
    shapes.array.push_back(loose);
    shapes.Select({1, 3, 7});
    std::vector<bool> selected;
    for (uint32_t i = 0; i < 5; ++i) {
        selected.push_back(ZTObjectShapeArray_IsSelected(shapes.array, i, kClient));
        EXPECT_FALSE(ZTObjectShapeArray_IsSelected(shapes.array, i, kOtherClient));
    }
    // The shape outside a tree and the index beyond the array are never selected.
    EXPECT_EQ(selected, (std::vector<bool>{false, true, false, false, false}));
    // Asking the shape itself gives the same answer as asking through the array.
    EXPECT_TRUE(shapes.array[1]->IsSelectedFor(kClient));
    ZTObjectShapeArray_SetSelected(shapes.array, 1, kClient, false);
    EXPECT_FALSE(ZTObjectShapeArray_IsSelected(shapes.array, 1, kClient));
}

// The next shape is counted from the end of the selection that the direction points to: -1 takes
// the one before the first selected, +1 the one after the last, and 0 behaves like +1 here. With
// {1, 2} and 0 the result is 3.
TEST(ShapeSelection, FindsTheFirstLastAndNextSelectedShape) {
    struct Case {
        std::vector<uint32_t> selected;
        int32_t direction;
        bool any;
        uint32_t first, last, next;
    };
    // At the borders the result stays inside the array: {0, 3} with -1 gives 0, {1, 4} with +1
    // gives 4. With nothing selected the walk enters from the far side, so -1 gives the last
    // index, 4, and +1 gives 0.
    const Case cases[] = {
        {{}, -1, false, 0, 0, 4},   {{}, 1, false, 0, 0, 0},     {{2}, -1, true, 2, 2, 1},
        {{2}, 1, true, 2, 2, 3},    {{0, 3}, -1, true, 0, 3, 0}, {{1, 4}, 1, true, 1, 4, 4},
        {{1, 2}, 0, true, 1, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.selected.size() << " selected, " << c.direction);
        SelectableShapes shapes{1, 2, 3, 4, 5};
        for (uint32_t i : c.selected) shapes.Select({i});
        // 99 is no index of the array. It must survive when nothing is selected, since the first
        // and last queries write only on success.
        uint32_t first = 99;
        uint32_t last = 99;
        EXPECT_EQ(ZTObjectShapeArray_GetFirstSelected(shapes.array, kClient, &first), c.any);
        EXPECT_EQ(ZTObjectShapeArray_GetLastSelected(shapes.array, kClient, &last), c.any);
        EXPECT_EQ(first, c.any ? c.first : 99u);
        EXPECT_EQ(last, c.any ? c.last : 99u);
        uint32_t next = 99;
        EXPECT_TRUE(
            ZTObjectShapeArray_FindNextSelectedShape(shapes.array, c.direction, kClient, &next));
        EXPECT_EQ(next, c.next);
        EXPECT_TRUE(
            ZTObjectShapeArray_FindNextSelectedShape(shapes.array, c.direction, kClient, nullptr));
    }
    // With no shapes there is no next one, even by entering from a border, so this is the case
    // where the call fails.
    uint32_t untouched = 99;
    EXPECT_FALSE(ZTObjectShapeArray_FindNextSelectedShape(ZTObjectShapeArray<ZKObjectShape>(), 1,
                                                          kClient, &untouched));
    EXPECT_EQ(untouched, 99u);
}

// Map X becomes seconds at 100 units each. Markers span from the first selected to the last; a
// single one reaches to the marker that follows it. Symbols span from the left of the first to the
// right of the last. Mixed kinds or a span that would run backwards give nothing.
TEST(ShapeSelection, GivesTheTimeThatTheSelectionSpans) {
    struct Case {
        const char* what;
        std::initializer_list<double> shapes;  // marker X, or −x for a symbol from x to x + 10
        std::initializer_list<uint32_t> selected;
        bool found;
        ZGInterval seconds;
    };
    // In "two symbols" the selection is 100 to 110 and 250 to 260, so 1 to 2.6 seconds; the
    // unselected symbol at 400 between them plays no part. The last marker alone has no follower
    // to end the span, and a symbol as follower does not serve either.
    const Case cases[] = {
        {"nothing selected", {100, 200}, {}, false, {}},
        {"two markers", {100, 200, 300}, {0, 2}, true, {1, 3}},
        {"one marker and the next", {100, 200, 300}, {1}, true, {2, 3}},
        {"the last marker alone", {100, 200, 300}, {2}, false, {}},
        {"a marker followed by a symbol", {100, -200}, {0}, false, {}},
        {"markers out of order", {300, 100}, {0, 1}, false, {}},
        {"two symbols", {-100, -400, -250}, {0, 2}, true, {1, 2.6}},
        {"one symbol", {-100}, {0}, true, {1, 1.1}},
        {"symbol then marker", {-100, 300}, {0, 1}, false, {}},
        {"marker then symbol", {100, -300}, {0, 1}, false, {}},
        {"symbols out of order", {-400, -100}, {0, 1}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SelectableShapes shapes(c.shapes);
        shapes.Select(c.selected);
        // An interval that no case expects, so that a failed call can be shown to leave it
        // unchanged.
        ZGInterval interval{-1, -1};
        EXPECT_EQ(ZTObjectShapeArray_FindTimeSelectionFromShapeSelection(shapes.array, kClient,
                                                                         &interval),
                  c.found);
        if (c.found) {
            EXPECT_NEAR(interval.begin, c.seconds.begin, 1e-12);
            EXPECT_NEAR(interval.end, c.seconds.end, 1e-12);
            EXPECT_TRUE(ZTObjectShapeArray_FindTimeSelectionFromShapeSelection(shapes.array,
                                                                               kClient, nullptr));
        } else {
            EXPECT_EQ(interval, (ZGInterval{-1, -1}));
        }
    }
}

// The flags and the selection together decide whether the body and the edges appear. The same
// table is applied to a marker, by counting lit columns, and to a symbol, by looking at chosen
// pixels.
TEST(ShapeSelection, SelectedShapesDrawTheirEdges) {
    struct Case {
        uint32_t flags;
        bool selected;
        bool body, edges;
    };
    // With 0x1000 the edges appear on selected shapes, with 0x2000 on unselected ones. Adding
    // 0x400 drops the body in both states, while the pair 0x100 and 0x2000 drops it just for the
    // unselected shape.
    const Case cases[] = {
        {0x1000, false, true, false},        {0x1000, true, true, true},
        {0x400 | 0x1000, true, false, true}, {0x400 | 0x1000, false, false, false},
        {0x100 | 0x2000, true, true, false}, {0x100 | 0x2000, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flags << (c.selected ? " selected" : ""));
        // A fresh tree for each case, so that no selection carries over from the one before.
        ShapeTree tree;
        ZKObjectMarker* marker = ZKNew<ZKObjectMarker>("-pos:(10.4;0)");
        CTestSymbol* symbol = ZKNew<CTestSymbol>("-bounds:(20;10;80;50)");
        tree.Add(marker);
        tree.Add(symbol);
        if (c.selected) {
            marker->Node()->NState().SetSelected(kClient, true, false);
            symbol->Node()->NState().SetSelected(kClient, true, false);
        }
        ZKDrawEvent event;
        event.flags = c.flags;
        event.client = kClient;
        DrawingProbe markerProbe(20, 20);
        event.rect = ZGRect{10.4, 0, 10.4, 0};
        EXPECT_EQ(marker->DrawShape(markerProbe.ctx, event), 0);
        // The selection line is 3 pixels wide; the body line 1.
        EXPECT_EQ(LitColumns(markerProbe, 5).size(), c.edges ? 3u : c.body ? 1u : 0u);

        DrawingProbe symbolProbe(100, 60);
        event.rect = symbol->GetMapBounds();
        EXPECT_EQ(symbol->DrawShape(symbolProbe.ctx, event), 0);
        // The three points are the interior, the left edge, where one pixel of leeway is allowed,
        // and the lower right corner, which is white when the edges are drawn.
        EXPECT_EQ(symbolProbe.At(50, 20) == CTestSymbol::kBodyColour, c.body);
        EXPECT_EQ(ColourNear(symbolProbe, 20, 20, 1, kZGColorSelected), c.edges);
        EXPECT_EQ(symbolProbe.At(80, 50) == kZGColorWhite, c.edges);
        // Another view sees the shape unselected: the edges show as for an unselected shape.
        ZKDrawEvent other = event;
        other.client = kOtherClient;
        DrawingProbe otherProbe(100, 60);
        symbol->DrawShape(otherProbe.ctx, other);
        // The selection made for kClient does not count here, so the corner depends on the flags
        // alone and shows with 0x2000, whatever the case says about selection.
        EXPECT_EQ(otherProbe.At(80, 50) == kZGColorWhite, (c.flags & 0x2000) != 0);
    }
}

}  // namespace
