/*
 * Checks the 64-bit class IDs in their text, file and value forms, then the arrays of classes that
 * are sorted, searched, written as lists and reduced to a common base class. The sorting and
 * searching tests work on loose records built by a local helper, so their outcome does not depend
 * on what is registered. The later tests look classes up in the application's registry, which must
 * already be complete and hold the test classes such as tstVect and tstPnt. Results are mostly
 * compared as lists of ID texts, which makes order and null entries visible.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kernel/files/ZKFile.h"
#include "kernel/system/ZKLog.h"
#include "kernel/values/ZKValue.h"
#include "kernel/values/ZKValueHelpers.h"
#include "objects/plugin/ZKClassArray.h"
#include "objects/plugin/ZKObject.h"
#include "tests/objects/TestClasses.h"

namespace {

// Records that stand for classes in the sorts, unregistered.
class Records {
public:
    // Builds a built-in record with the root class as its super-class. The record belongs to this
    // object, so the returned pointer is good for as long as the Records object lives.
    const ZKClass* Add(const char* id, const char* name) {
        const ZKClassInfo info{
            ZKClassIDFromText(id), ZKObject::_ClassID(), nullptr, nullptr, sizeof(ZKObject), name};
        fRecords.push_back(std::make_unique<ZKClass>(info, kZKClassFlagBuiltIn, 0));
        return fRecords.back().get();
    }

private:
    // Held by pointer so that the records stay where they are when the vector grows; the arrays
    // under test keep plain pointers to them.
    std::vector<std::unique_ptr<ZKClass>> fRecords;
};

// Gives the ID texts in array order, with "(null)" for a null entry so that it differs from a
// class whose ID is empty.
std::vector<std::string> IDs(const ZKClassArray& classes) {
    std::vector<std::string> ids;
    for (const ZKClass* cls : classes) {
        ids.push_back(cls != nullptr ? ZKClassIDToString(cls->ClassID()).c_str() : "(null)");
    }
    return ids;
}

const ZKClass* Registered(const char* id) {
    return ZKClassOfID(ZKClassIDFromText(id));
}

// The first character is the lowest byte: '_' is 0x5F and ends the hexadecimal number, 'y' is 0x79
// and leads it. Text beyond seven characters is dropped, which keeps the highest byte zero.
TEST(ZKClassID, HoldsItsCharactersFromTheLowestByte) {
    EXPECT_EQ(ZKClassIDMake("_mastly"), 0x796C7473616D5Full);
    EXPECT_EQ(ZKClassIDFromText("_mastly"), 0x796C7473616D5Full);
    EXPECT_EQ(ZKClassIDFromText("_mastlyXYZ"), 0x796C7473616D5Full);
    EXPECT_EQ(ZKClassIDFromText(""), kZKNullClassID);
    EXPECT_STREQ(ZKClassIDToString(0x796C7473616D5Full).c_str(), "_mastly");
    EXPECT_STREQ(ZKClassIDToString(kZKNullClassID).c_str(), "");
}

TEST(ZKClassID, RoundTripsItsEightBytesThroughFiles) {
    ZKFile file(kZKFileMemory);
    ASSERT_EQ(file.CreateForReadWrite(), 0);
    // Big-endian is chosen to show that the byte order of the file does not matter here: the
    // characters still come out in reading order, with the zero byte last.
    file.SetEndianness(kZKFileBigEndian);
    ASSERT_EQ(ZKFileWriteZKClassID(file, ZKClassIDMake("_mastly")), 0);
    const void* data = nullptr;
    unsigned long long size = 0;
    ASSERT_EQ(file.GetMemoryStreamDataPtr(&data, &size), 0);
    // The length 8 is passed because a string built from the literal alone would stop before the
    // closing zero byte.
    EXPECT_EQ(std::string(static_cast<const char*>(data), size), std::string("_mastly\0", 8));
    ASSERT_EQ(file.SetPos(0), 0);
    ZKClassID id = 0;
    EXPECT_EQ(ZKFileReadZKClassID(file, &id), 0);
    EXPECT_EQ(id, ZKClassIDMake("_mastly"));
    ZKFile empty(kZKFileMemory);
    ASSERT_EQ(empty.CreateForReadWrite(), 0);
    ZKFileWriteZKClassID(empty, 0);
    // Leaves seven of the eight written bytes, so the read runs out of data. The log is muted
    // around it because the failure is expected.
    ASSERT_EQ(empty.SetPos(1), 0);
    id = 5;
    ZKLogErrorMute();
    EXPECT_LT(ZKFileReadZKClassID(empty, &id), 0);
    ZKLogErrorUnmute();
}

TEST(ZKClassID, TakesItsValueFormFromATextsFirstSevenCharacters) {
    EXPECT_EQ(ZKValueSetasZKClassID(ZKClassIDMake("_lyGrup")), ZKValueSetasZKString("_lyGrup"));
    struct Row {
        ZKValue value;
        bool read;
        ZKClassID id;
    };
    const Row rows[] = {
        {ZKValueSetasZKString("_lyGrup"), true, ZKClassIDMake("_lyGrup")},
        {ZKValueSetasZKString("_lyGrupLonger"), true, ZKClassIDMake("_lyGrup")},
        {ZKValueSetasZKString(""), true, kZKNullClassID},
        {ZKValueSetasSInt(5), false, 77},
        {ZKValue(), false, 77},
    };
    // Starting from 77 shows that a value which is not text leaves the output alone, while the
    // form that returns the ID gives the null ID instead. An empty text counts as read and yields
    // the null ID.
    for (const Row& row : rows) {
        ZKClassID id = 77;
        EXPECT_EQ(ZKValueGetasZKClassID(row.value, &id), row.read);
        EXPECT_EQ(id, row.id);
        EXPECT_EQ(ZKValueGetasZKClassID(row.value), row.read ? row.id : kZKNullClassID);
    }
    ZKValue value;
    ZKValueSetasZKClassID(&value, ZKClassIDMake("_algo"));
    EXPECT_STREQ(ZKValueGetasZKString(value).c_str(), "_algo");
}

// IDs compare as numbers, so the last character weighs most and shorter IDs come first. "_shape"
// and "_layer" have a zero seventh byte and precede "_folder"; "_lyFore" precedes "_lyBack"
// because 'e' is less than 'k'.
TEST(ZKClassArray, SortsByIDFromTheLastCharacter) {
    struct Row {
        std::vector<const char*> ids;
        std::vector<std::string> sorted;
    };
    const Row rows[] = {
        {{"_folder", "_layer", "_shape"}, {"_shape", "_layer", "_folder"}},
        {{"_lyBack", "_lyFore"}, {"_lyFore", "_lyBack"}},
        {{"_object", "_mastly", "_folder", "_flShap", "_layer", "_lyBack", "_lyFore", "_lyGrup",
          "_lyMark", "_lySymb", "_lySigl", "_lySpec", "_shape", "_marker", "_symbol", "_syAlis",
          "_syGrup", "_syVect", "_algo"},
         {"_algo", "_shape", "_layer", "_lySymb", "_lySpec", "_lyFore", "_lyBack", "_lyMark",
          "_lySigl", "_symbol", "_flShap", "_lyGrup", "_syGrup", "_folder", "_marker", "_syAlis",
          "_syVect", "_object", "_mastly"}},
    };
    for (const Row& row : rows) {
        Records records;
        ZKClassArray classes;
        for (const char* id : row.ids) classes.push_back(records.Add(id, id));
        classes.SortByID();
        EXPECT_EQ(IDs(classes), row.sorted);
    }
}

TEST(ZKClassArray, SortsByUserName) {
    Records records;
    // The IDs are chosen so that sorting by ID would give aa, bb, cc; only the names Arrow,
    // Circle, Spiral lead to bb, cc, aa.
    ZKClassArray classes{records.Add("cc", "Circle"), records.Add("aa", "Spiral"),
                         records.Add("bb", "Arrow")};
    classes.SortByUserName();
    EXPECT_EQ(IDs(classes), (std::vector<std::string>{"bb", "cc", "aa"}));
}

TEST(ZKClassArray, FindsClassesByRecordAndByID) {
    Records records;
    const ZKClass* a = records.Add("aa", "A");
    const ZKClass* b = records.Add("bb", "B");
    // The null in front must be stepped over by both searches, and the second a shows that the
    // first match is reported, index 1 and not 3.
    ZKClassArray classes{nullptr, a, b, a};
    unsigned int index = 77;
    EXPECT_TRUE(classes.FindClass(a, &index));
    EXPECT_EQ(index, 1u);
    EXPECT_TRUE(classes.FindClassByID(ZKClassIDMake("bb"), &index));
    EXPECT_EQ(index, 2u);
    EXPECT_FALSE(classes.FindClassByID(ZKClassIDMake("cc"), &index));
    EXPECT_EQ(index, 0xFFFFFFFFu);
    index = 77;
    // The two searches fail differently. Looking for a null record is refused, although the array
    // holds one at index 0, and leaves the index as it was; a failed search by ID sets it to
    // 0xFFFFFFFF.
    EXPECT_FALSE(classes.FindClass(nullptr, &index));
    EXPECT_EQ(index, 77u);
    EXPECT_FALSE(classes.FindClassByID(kZKNullClassID, &index));
    EXPECT_EQ(index, 0xFFFFFFFFu);
    EXPECT_TRUE(classes.FindClass(b, nullptr));
}

TEST(ZKClassArray, WritesItsIDsAsAList) {
    struct Row {
        std::vector<const char*> ids;  // null for a null entry
        bool skipNull;
        const char* text;
        bool complete;
    };
    // Each entry is followed by a semicolon, with a space between entries. Skipping a null makes
    // the result false, since the list is then incomplete; keeping it writes an empty entry and
    // returns true.
    const Row rows[] = {
        {{}, false, "", true},
        {{"_object"}, false, "_object;", true},
        {{"_object", "tstPnt"}, true, "_object; tstPnt;", true},
        {{"_object", nullptr, "tstPnt"}, true, "_object; tstPnt;", false},
        {{"_object", nullptr}, false, "_object; ;", true},
    };
    for (const Row& row : rows) {
        ZKClassArray classes;
        for (const char* id : row.ids) classes.push_back(id != nullptr ? Registered(id) : nullptr);
        // Old text shows that the list replaces the string's content, even when the array is
        // empty.
        ZKString text("stale");
        EXPECT_EQ(classes.GrabAsStringList(&text, row.skipNull), row.complete) << row.text;
        EXPECT_STREQ(text.c_str(), row.text);
    }
}

TEST(ZKClassArray, ReadsAListOfIDs) {
    ZKClassArray classes;
    EXPECT_FALSE(classes.FillWithStringList("_object; nosuch;", true));
    EXPECT_EQ(IDs(classes), (std::vector<std::string>{"_object"}));
    // Without skipping, the unknown ID becomes a null entry, and so does the empty piece after the
    // last semicolon, hence three entries.
    EXPECT_TRUE(classes.FillWithStringList("_object; nosuch;", false));
    EXPECT_EQ(IDs(classes), (std::vector<std::string>{"_object", "(null)", "(null)"}));
    // A comma separates as well, the last entry needs no separator, and "_objectXYZ" is cut to its
    // first seven characters, "_object".
    EXPECT_TRUE(classes.FillWithStringList("tstPnt, _objectXYZ", true));
    EXPECT_EQ(IDs(classes), (std::vector<std::string>{"tstPnt", "_object"}));
    EXPECT_TRUE(classes.FillWithStringList("", true));
    EXPECT_TRUE(classes.empty());

    ZKClassIDArray ids;
    classes = ZKClassArray{Registered("tstPnt"), nullptr};
    EXPECT_FALSE(classes.GrabClassIDs(&ids, true));
    EXPECT_EQ(ids, (ZKClassIDArray{ZKClassIDMake("tstPnt")}));
    EXPECT_TRUE(classes.GrabClassIDs(&ids, false));
    EXPECT_EQ(ids, (ZKClassIDArray{ZKClassIDMake("tstPnt"), kZKNullClassID}));
}

TEST(ZKClassArray, FindsTheDeepestCommonClass) {
    struct Row {
        std::vector<const char*> ids;  // null for a null entry
        const char* common;
    };
    // Null entries are passed over. With no class left to compare, the answer is the root class
    // and not null.
    const Row rows[] = {
        {{"tstVect", "tstSub"}, "_syVect"}, {{"tstVect", "_symbol"}, "_symbol"},
        {{"tstVect", "tstPnt"}, "_object"}, {{"tstVect", nullptr, "tstVect"}, "tstVect"},
        {{nullptr, nullptr}, "_object"},    {{}, "_object"},
    };
    for (const Row& row : rows) {
        ZKClassArray classes;
        for (const char* id : row.ids) classes.push_back(id != nullptr ? Registered(id) : nullptr);
        EXPECT_EQ(classes.GetCommonBaseClass(), Registered(row.common)) << row.common;
    }
}

TEST(ZKClassArray, WorksOnTheClassesOfObjects) {
    ZTObjectArray<ZKObject> objects;
    objects.push_back(ZKNew<ZKObject>(ZKClassIDMake("tstVect"), nullptr));
    objects.push_back(nullptr);
    objects.push_back(ZKNew<ZKObject>(ZKClassIDMake("tstVect"), nullptr));
    EXPECT_EQ(ZTObjectArray_GetCommonBaseClass(objects), Registered("tstVect"));
    // One object outside the symbol branch is enough to raise the common class from tstVect to the
    // root.
    objects.push_back(ZKNew<CTestPoint>(nullptr));
    EXPECT_EQ(ZTObjectArray_GetCommonBaseClass(objects), Registered("_object"));

    ZKClassArray classes;
    // Each class is listed once, in the order of its first object, and the null object adds
    // nothing.
    ZTObjectArray_GrabClasses(objects, &classes);
    EXPECT_EQ(IDs(classes), (std::vector<std::string>{"tstVect", "tstPnt"}));

    // Starts with an object that does not match, to show that the result replaces the array's
    // content.
    ZTObjectArray<ZKObject> symbols{objects[3]};
    ZTObjectArray_GrabObjectsOfClass(objects, &symbols, Registered("_symbol"));
    EXPECT_EQ(symbols, (ZTObjectArray<ZKObject>{objects[0], objects[2]}));
    ZTObjectArray_GrabObjectsOfClass(objects, &symbols, nullptr);
    EXPECT_TRUE(symbols.empty());
    // Both arrays point to the same objects, so they are deleted once, through this one.
    ZKDeletes(&objects);
}

TEST(ZKClassArray, CollectsTheRegisteredClassesOfAKind) {
    ZKClassArray classes{Registered("_object")};
    ZKClass::GetClassCollection(&classes, Registered("_symbol"), 0);
    // The base class itself belongs to the collection, which follows the numeric order of the IDs:
    // "tstSub" has six characters and comes first.
    EXPECT_EQ(IDs(classes), (std::vector<std::string>{"tstSub", "tstSymb", "_symbol", "_syGrup",
                                                      "_syAlis", "tstVect", "_syVect"}));
    // A flag narrows the collection to the classes that carry it; 0 in the calls around it means
    // no filter.
    ZKClass::GetClassCollection(&classes, Registered("_symbol"), kZKClassFlagPlugin);
    EXPECT_EQ(IDs(classes), (std::vector<std::string>{"tstSub", "tstSymb", "tstVect"}));
    ZKClass::GetClassCollection(&classes, nullptr, 0);
    EXPECT_TRUE(classes.empty());
    EXPECT_EQ(ZKClassOfID(kZKNullClassID), nullptr);
}

}  // namespace
