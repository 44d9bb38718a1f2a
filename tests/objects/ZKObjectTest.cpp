// Objects are created, copied, written, read and deleted only through their class.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kernel/files/ZKFile.h"
#include "kernel/files/ZKFileTyped.h"
#include "kernel/system/ZKStatus.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValue.h"
#include "kernel/values/ZKValueHelpers.h"
#include "objects/draw/ZKDrawStyles.h"
#include "objects/plugin/ZKObject.h"
#include "objects/plugin/ZKObjectsStatus.h"
#include "objects/shapes/ZKObjectMarker.h"
#include "objects/shapes/ZKObjectSymbol.h"
#include "objects/shapes/ZKObjectSymbolAlias.h"
#include "tests/kernel/LogCapture.h"
#include "tests/objects/ObjectRecords.h"
#include "tests/objects/ObjectsTestEnvironment.h"
#include "tests/objects/ShapeTestSupport.h"
#include "tests/objects/TestClasses.h"

namespace {

// Puts objects through creation, binary records, dictionaries, single properties and deletion, and
// checks the results down to the bytes written and the exact log lines. The creating calls give
// null on failure and leave the reason in ZKClass::GetErrorNew(), which a later creation replaces,
// so a test reads it before making another object. An object that a test keeps goes into an
// ObjectGuard, and a LogCapture opened before a call collects the lines that Take() hands over.
// Several tests run both CTestPoint, a class of the test program, and the bundle's class, known
// here by its ID alone, to hold both to the same rules.
constexpr ZKClassID kBundleClassID = ZKClassIDMake("tstVect");

TEST(ObjectCreation, InitialisesFromFormattedArguments) {
    // The name has a blank and so needs the double quotes; the other inserted texts are single
    // words and can stand bare. The position is inserted as the text "2.5" and becomes a number
    // when the class reads its options.
    CTestPoint* point =
        ZKNew<CTestPoint>("-name:\"%s\" -x:%s -count:%d -note:%s", "My point", "2.5", 7, "hello");
    ObjectGuard guard(point);
    ASSERT_NE(point, nullptr);
    // A successful creation sets the code to 0, so a failure of an earlier test cannot linger.
    EXPECT_EQ(ZKClass::GetErrorNew(), 0);
    EXPECT_STREQ(point->Name().c_str(), "My point");
    EXPECT_EQ(point->X(), 2.5);
    EXPECT_EQ(point->Count(), 7);
    EXPECT_STREQ(point->Note().c_str(), "hello");
    EXPECT_EQ(point->Class(), CTestPoint::_Class());
    EXPECT_EQ(point->ClassID(), ZKClassIDMake("tstPnt"));
    // The built-in ancestor is the one whose ID opens the object's record, here "_object".
    EXPECT_EQ(point->BuiltInAncestorID(), ZKObject::_ClassID());
    EXPECT_EQ(point->QCastMask(), CTestPoint::_Class()->QCastMask());
    // The kind can be asked by cast flag or by class. An object is of its own kind and of its
    // ancestors', but not of an unrelated class such as the bundle's.
    EXPECT_TRUE(point->IsKindOf(ZKObject::_ClassQCastFlag()));
    EXPECT_TRUE(point->IsKindOf(CTestPoint::_ClassQCastFlag()));
    EXPECT_FALSE(point->IsKindOf(ZKClassOfID(kBundleClassID)));
    EXPECT_EQ(point->Context(), nullptr);
    for (unsigned int i = 0; i < kZKObjectStampCount; ++i) {
        EXPECT_EQ(point->Stamp(i), kZKNullStampVers);
    }
}

TEST(ObjectCreation, NamesAnUnnamedObjectAfterItsClass) {
    // With null for the arguments there is no "-name", so the name is the class's readable one,
    // "Test Point", and not its ID "tstPnt".
    ObjectGuard guard(ZKNew<CTestPoint>(nullptr));
    ASSERT_NE(guard.object, nullptr);
    EXPECT_STREQ(guard.object->Name().c_str(), "Test Point");
    EXPECT_STREQ(guard.object->kallGetName().c_str(), "Test Point");
}

TEST(ObjectCreation, RefusesInsertedTextsThatWouldChangeItsWords) {
    struct Row {
        ZKClassID id;
        const char* name;
        const char* line;  // null when the text is taken
    };
    // A double quote in the inserted text would end the quoted word, and the rest would be read as
    // options. Line breaks and tabs are refused even inside quotes. The log line shows a quote as
    // ' and a control character as ?, so the message stays on one line. The last two rows are
    // taken: a blank is allowed inside the quotes, and so is the byte 0x8E.
    const Row rows[] = {
        {ZKObjectMarker::_ClassID(), "Cue\" -pos:(500;3) -weight:\"0.5",
         "# ZKLib Error -396: In the creation text of <_marker>, bad parameter: "
         "\"Cue' -pos:(500;3) -weight:'0.5\".\n"},
        {ZKObjectMarker::_ClassID(), "Cue\nline",
         "# ZKLib Error -396: In the creation text of <_marker>, bad parameter: \"Cue?line\".\n"},
        {CTestPoint::_ClassID(), "tab\there",
         "# ZKLib Error -396: In the creation text of <tstPnt>, bad parameter: \"tab?here\".\n"},
        // A bundle's class is created by the same service through the class table.
        {kBundleClassID, "x\" -size:9 \"",
         "# ZKLib Error -396: In the creation text of <tstVect>, bad parameter: "
         "\"x' -size:9 '\".\n"},
        {ZKObjectMarker::_ClassID(), "Cue one", nullptr},
        {CTestPoint::_ClassID(), "caf\x8E au lait", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LogCapture log;
        // Asked for as a plain ZKObject, a kind that every class in the table meets, so a refusal
        // can come only from the text.
        ObjectGuard guard(ZKNew<ZKObject>(row.id, "-name:\"%s\"", row.name));
        if (row.line != nullptr) {
            EXPECT_EQ(guard.object, nullptr);
            EXPECT_EQ(ZKClass::GetErrorNew(), kZKErrGUIBadParameter);
            EXPECT_EQ(log.Take(), std::vector<std::string>{row.line});
        } else {
            ASSERT_NE(guard.object, nullptr);
            EXPECT_EQ(ZKClass::GetErrorNew(), 0);
            // An accepted text arrives unchanged, including the byte above 127.
            EXPECT_STREQ(guard.object->Name().c_str(), row.name);
            EXPECT_TRUE(log.Take().empty());
        }
    }
}

TEST(ObjectCreation, RefusesUnknownAndAbstractClasses) {
    struct Row {
        ZKClassID id;
        int code;
        const char* line;
    };
    // An unknown ID and an abstract class have separate codes, -790 and -789. The null ID counts
    // as unknown and prints as an empty <>. "_syVect", the abstract class of the last row, is the
    // parent of the bundle's class, which can be created.
    const Row rows[] = {
        {ZKClassIDMake("nosuch"), kZKErrObjUnknownClass,
         "# ZKLib Error -790: Can't create object, class <nosuch> is unknown.\n"},
        {kZKNullClassID, kZKErrObjUnknownClass,
         "# ZKLib Error -790: Can't create object, class <> is unknown.\n"},
        {ZKObject::_ClassID(), kZKErrObjAbstract,
         "# ZKLib Error -789: Can't create object, class <_object> is abstract.\n"},
        {ZKClassIDMake("_syVect"), kZKErrObjAbstract,
         "# ZKLib Error -789: Can't create object, class <_syVect> is abstract.\n"},
    };
    for (const Row& row : rows) {
        LogCapture log;
        EXPECT_EQ(ZKNew<ZKObject>(row.id, "-name:x"), nullptr);
        EXPECT_EQ(ZKClass::GetErrorNew(), row.code);
        EXPECT_EQ(log.Take(), std::vector<std::string>{row.line});
    }
}

TEST(ObjectCreation, GivesNullAndLogsWhenTheClassIsNotOfTheKindAskedFor) {
    // Symbols of the application, of the test program and of a bundle, and a plain object whose
    // note would leak if the object made were not deleted: none is a marker.
    struct Row {
        ZKClassID id;
        const char* line;
    };
    // The kind asked for is the template argument and the class made is the ID, so both names
    // appear in the line. Each refusal logs exactly one line.
    const Row rows[] = {
        {ZKObjectSymbolAlias::_ClassID(),
         "# ZKLib Error -787: Can't create object, class <_syAlis> is not a kind of <_marker>.\n"},
        {CTestSymbol::_ClassID(),
         "# ZKLib Error -787: Can't create object, class <tstSymb> is not a kind of <_marker>.\n"},
        {kBundleClassID,
         "# ZKLib Error -787: Can't create object, class <tstVect> is not a kind of <_marker>.\n"},
        {CTestPoint::_ClassID(),
         "# ZKLib Error -787: Can't create object, class <tstPnt> is not a kind of <_marker>.\n"},
    };
    for (const Row& row : rows) {
        LogCapture log;
        EXPECT_EQ(ZKNew<ZKObjectMarker>(row.id, "-note:%s", "kept"), nullptr);
        EXPECT_EQ(log.Take(), std::vector<std::string>{row.line});
        EXPECT_EQ(ZKClass::GetErrorNew(), kZKErrObjWrongKind);
    }
}

TEST(ObjectCreation, RefusesAClassOfTheWrongKindBeforeMakingAnything) {
    // A test point asked to fail its initialisation would log that and keep its own code, had it
    // been made.
    LogCapture log;
    // Had the point been made, its "-fail" would have logged warning 702 and left
    // CTestPoint::kInitFailure. The single -787 line and kZKErrObjWrongKind show that the kind is
    // compared before anything is constructed.
    EXPECT_EQ(ZKNew<ZKObjectMarker>(CTestPoint::_ClassID(), "-fail"), nullptr);
    EXPECT_EQ(log.Take(),
              std::vector<std::string>{"# ZKLib Error -787: Can't create object, class <tstPnt> "
                                       "is not a kind of <_marker>.\n"});
    EXPECT_EQ(ZKClass::GetErrorNew(), kZKErrObjWrongKind);
    // An unknown class keeps the creation's own refusal.
    EXPECT_EQ(ZKNew<ZKObjectMarker>(ZKClassIDMake("nope"), nullptr), nullptr);
    // With no class to compare, the kind check has nothing to say, and the code stays that of an
    // unknown class.
    EXPECT_EQ(ZKClass::GetErrorNew(), kZKErrObjUnknownClass);
    log.Take();
}

// Outside double quotes, an inserted text with a blank or a leading "-" would add options of its
// own: the marker would stand at 500.
TEST(ObjectCreation, RefusesAnUnquotedInsertionThatWouldAddWords) {
    // The first text carries a blank and an option behind a harmless word; the second begins with
    // the "-" itself. Either is enough for a refusal.
    for (const char* inserted : {"Cue -pos:(500;3)", "-pos:(500;3)"}) {
        LogCapture log;
        EXPECT_EQ(ZKNew<ZKObjectMarker>("-name:%s", inserted), nullptr) << inserted;
        EXPECT_EQ(ZKClass::GetErrorNew(), kZKErrGUIBadParameter) << inserted;
        const std::vector<std::string> lines = log.Take();
        // Asserted, because lines[0] is read next.
        ASSERT_EQ(lines.size(), 1u) << inserted;
        // Searching backward from position 0 can match only at the start, so this compares the
        // beginning of the line and leaves the quoted text after it open.
        EXPECT_EQ(lines[0].rfind("# ZKLib Error -396: In the creation text of <_marker>, bad "
                                 "parameter: \"",
                                 0),
                  0u)
            << inserted;
    }
    LogCapture log;
    // The same text inside quotes is taken whole as the name. The marker stays at 0, so
    // "-pos:(500;3)" was read as characters and not as an option.
    ObjectGuard quoted(ZKNew<ZKObjectMarker>("-name:\"%s\"", "Cue -pos:(500;3)"));
    ASSERT_NE(quoted.object, nullptr);
    EXPECT_EQ(quoted.object->Name(), "Cue -pos:(500;3)");
    EXPECT_EQ(static_cast<ZKObjectMarker*>(quoted.object)->GetPosition().x, 0.0);
    // Bare insertions are still allowed when they add no words: "Cue" is one word, and %d gives
    // the 5 that becomes the position.
    ObjectGuard word(ZKNew<ZKObjectMarker>("-name:%s -pos:(%d;0)", "Cue", 5));
    ASSERT_NE(word.object, nullptr);
    EXPECT_EQ(word.object->Name(), "Cue");
    EXPECT_EQ(static_cast<ZKObjectMarker*>(word.object)->GetPosition().x, 5.0);
    EXPECT_TRUE(log.Take().empty());
}

// An argument text in itself goes to the class as it stands: its "%" are characters.
TEST(ObjectCreation, TakesAnArgumentTextAsItStands) {
    // Given to ZKNew, the "%d%s" would ask for two arguments that are not there. ZKNewWithArgsText
    // does no formatting, so they end up in the name.
    ObjectGuard marker(ZKNewWithArgsText<ZKObjectMarker>("-name:\"Back 2 %d%s\" -pos:(7;0)"));
    ASSERT_NE(marker.object, nullptr);
    EXPECT_EQ(marker.object->Name(), "Back 2 %d%s");
    EXPECT_EQ(static_cast<ZKObjectMarker*>(marker.object)->GetPosition().x, 7.0);
    LogCapture log;
    // This route compares the kind as well and logs one line for the refusal, as ZKNew does.
    EXPECT_EQ(ZKNewWithArgsText<ZKObjectMarker>(CTestPoint::_ClassID(), "-x:1"), nullptr);
    EXPECT_EQ(ZKClass::GetErrorNew(), kZKErrObjWrongKind);
    EXPECT_EQ(log.Take().size(), 1u);
}

TEST(ObjectCreation, GivesTheObjectWhenTheClassIsOfTheKindAskedFor) {
    LogCapture log;
    // The simplest match: the class made is the very class asked for.
    ObjectGuard marker(ZKNew<ZKObjectMarker>(ZKObjectMarker::_ClassID(), "-pos:(2;0)"));
    ASSERT_NE(marker.object, nullptr);
    EXPECT_EQ(marker.object->ClassID(), ZKObjectMarker::_ClassID());
    // A subclass is of its ancestors' kind: the bundle's class is a symbol.
    ObjectGuard symbol(ZKNew<ZKObjectSymbol>(kBundleClassID, "-size:2"));
    ASSERT_NE(symbol.object, nullptr);
    EXPECT_EQ(symbol.object->ClassID(), kBundleClassID);
    // Neither creation may log anything, so the kind check is silent when it passes.
    EXPECT_TRUE(log.Take().empty());
}

TEST(ObjectCreation, DeletesAnObjectWhoseInitialisationFails) {
    LogCapture log;
    // Initialisation begins and then fails on "-fail". The caller gets null, so the creation
    // itself has to delete the half-made object, with the note it was given. The code left behind
    // is the one the class returned, not a general one, and the log gets a warning instead of an
    // error.
    EXPECT_EQ(ZKNew<CTestPoint>("-note:kept -fail"), nullptr);
    EXPECT_EQ(ZKClass::GetErrorNew(), CTestPoint::kInitFailure);
    EXPECT_EQ(log.Take(), std::vector<std::string>{
                              "# ZKLib Warning 702: Can't init object of class <tstPnt>.\n"});
}

TEST(ObjectCreation, CreatesObjectsOfABundleClassThroughTheClassTable) {
    ZKObject* object = ZKNew<ZKObject>(kBundleClassID, "-size:3 -label:\"a label\" -name:v");
    ObjectGuard guard(object);
    ASSERT_NE(object, nullptr);
    // Both sides must be the same class entry: the object made by the bundle points to the one the
    // application finds by ID.
    EXPECT_EQ(object->Class(), ZKClassOfID(kBundleClassID));
    EXPECT_TRUE(object->IsKindOf(ZKClassOfID(ZKClassIDMake("_syVect"))));
    EXPECT_STREQ(object->Name().c_str(), "v");

    std::vector<uint8_t> expected;
    // The ancestor's ID comes first, then the object's own, each seven characters and a zero to
    // fill eight bytes. The length is passed as 16 because the text has zeros inside it.
    AppendText(&expected, "_syVect\0tstVect\0", 16);
    // The object level: four zero bytes, a text size of 4, then "v" padded with zeros to four
    // bytes.
    Append(&expected, {0, 0, 0, 0, 4, 0, 0, 0, 'v', 0, 0, 0});
    // The shape level, then the symbol level: the unit bounds, opacity 1, rotation 0.
    expected.insert(expected.end(), 16, 0);
    Append(&expected, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    // 0x3FF0000000000000 with its lowest byte first is the double 1.0, written twice for the far
    // corner of the unit bounds.
    Append(&expected, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F});
    // 0x3F800000 is the float 1.0 for the opacity, followed by the rotation. With the 32 bytes of
    // bounds and the 24 zeros below, the symbol level comes to 64.
    Append(&expected, {0, 0, 0x80, 0x3F, 0, 0, 0, 0});
    expected.insert(expected.end(), 24, 0);
    // The vector level: the default brush and pen, 16 reserved bytes.
    const std::vector<uint8_t> styles = BrushAndPenRecords(kZGBrushDefault, kZGPenDefault, 2);
    // Pins the size of what the helper builds, since the other vector tests rely on the same
    // helper.
    ASSERT_EQ(styles.size(), 120u);
    expected.insert(expected.end(), styles.begin(), styles.end());
    expected.insert(expected.end(), 16, 0);
    // The bundle's own level starts here: 0x4008000000000000 is the double 3.0 from "-size:3".
    // Next come a text size of 8, "a label" with its closing zero, and four zero bytes. The whole
    // record is 268 bytes long.
    Append(&expected, {0, 0, 0, 0, 0, 0, 8, 0x40});
    Append(&expected, {8, 0, 0, 0});
    AppendText(&expected, "a label\0", 8);
    Append(&expected, {0, 0, 0, 0});
    EXPECT_EQ(RecordOf(object), expected);
}

TEST(ObjectCreation, LetsABundleAskTheApplicationForItsServices) {
    struct Row {
        const char* arguments;
        std::string answer;
    };
    const Row rows[] = {{"-where", PluginFolder()}, {"-app", "Zonoscribe"}};
    for (const Row& row : rows) {
        // The argument text is passed as it stands, without formatting.
        ObjectGuard guard(ZKNewWithArgsText<ZKObject>(kBundleClassID, row.arguments));
        ASSERT_NE(guard.object, nullptr);
        const std::vector<uint8_t> record = RecordOf(guard.object);
        // The object's C++ type is unknown here, so its answer is looked for in what it writes.
        // Building the string from a range keeps the zero bytes, and find() can see past them to
        // the text.
        const std::string text(record.begin(), record.end());
        EXPECT_NE(text.find(row.answer), std::string::npos) << row.arguments;
    }
}

TEST(ObjectRecord, WritesEveryLevelAfterBothClassIDs) {
    // The values are chosen for their bytes: 258 is 0x0102 and comes out as 2, 1, 0, 0, and -2 as
    // a double is zeros up to a last byte of 0xC0. Both would read differently in the other byte
    // order.
    ObjectGuard guard(ZKNew<CTestPoint>("-name:ab -x:-2 -count:258 -note:n"));
    ASSERT_NE(guard.object, nullptr);
    std::vector<uint8_t> expected;
    // "_object" fills its eight bytes with one zero, "tstPnt" with two.
    AppendText(&expected, "_object\0tstPnt\0\0", 16);
    Append(&expected, {0, 0, 0, 0, 4, 0, 0, 0, 'a', 'b', 0, 0});
    Append(&expected, {0, 0, 0, 0, 0, 0, 0, 0xC0});
    Append(&expected, {2, 1, 0, 0});
    // The note follows the same rule as the name: the padded size, then the text with its zeros.
    // One letter therefore takes eight bytes, and the whole record is 52.
    Append(&expected, {4, 0, 0, 0, 'n', 0, 0, 0});
    Append(&expected, {0, 0, 0, 0});
    EXPECT_EQ(RecordOf(guard.object), expected);
}

TEST(ObjectRecord, ReadsBackWhatWasWritten) {
    for (ZKClassID id : {CTestPoint::_ClassID(), kBundleClassID}) {
        // One argument text serves both classes. Options that a class does not use, such as "-x"
        // for the bundle's, must not make the creation fail.
        ObjectGuard original(
            ZKNew<ZKObject>(id, "-name:\"Round trip\" -x:1.25 -count:-9 -note:a -size:7 -label:b"));
        ASSERT_NE(original.object, nullptr);
        const std::vector<uint8_t> record = RecordOf(original.object);
        ObjectGuard copy(ObjectFrom(record));
        ASSERT_NE(copy.object, nullptr);
        EXPECT_EQ(ZKClass::GetErrorNew(), 0);
        EXPECT_EQ(copy.object->Class(), original.object->Class());
        EXPECT_STREQ(copy.object->Name().c_str(), "Round trip");
        // Comparing whole records covers the fields of both classes without needing a getter for
        // each.
        EXPECT_EQ(RecordOf(copy.object), record);
    }
}

TEST(ObjectRecord, CopiesThroughTheRecord) {
    ZKObject* original = ZKNew<CTestPoint>("-name:orig -x:4 -count:2 -note:copied");
    ObjectGuard guard(original);
    ASSERT_NE(original, nullptr);
    // The copy is an object of its own with its own guard, and its fields must match while its
    // address differs.
    ObjectGuard copy(ZKClass::NewObjectFromOriginal(nullptr, original));
    ASSERT_NE(copy.object, nullptr);
    EXPECT_NE(copy.object, original);
    const auto* point = static_cast<const CTestPoint*>(copy.object);
    EXPECT_STREQ(point->Name().c_str(), "orig");
    EXPECT_EQ(point->X(), 4);
    EXPECT_EQ(point->Count(), 2);
    EXPECT_STREQ(point->Note().c_str(), "copied");
}

TEST(ObjectRecord, RefusesNullObjects) {
    // A file in memory must be created before it can be written; with that done, the -1 below
    // comes from the null object and not from the file.
    ZKFile file(kZKFileMemory);
    ASSERT_EQ(file.CreateForReadWrite(), 0);
    EXPECT_EQ(ZKClass::WriteObjectToFile(nullptr, file), -1);
    EXPECT_EQ(ZKClass::ReinitObjectFromFile(nullptr, file), -1);
    // A null original gives null and leaves -1 in GetErrorNew(), whereas writing and
    // reinitialising return the -1 themselves.
    EXPECT_EQ(ZKClass::NewObjectFromOriginal(nullptr, nullptr), nullptr);
    EXPECT_EQ(ZKClass::GetErrorNew(), -1);
    // Deleting null must simply return.
    ZKClass::DeleteObject(nullptr);
}

TEST(ObjectRecord, ReadingAnUnknownClassFails) {
    LogCapture log;
    std::vector<uint8_t> record;
    // Built by hand, since no object of such a class could write it. The ancestor "_object" is
    // known, but the reader must refuse the unknown class and not fall back on its ancestor. Eight
    // zero bytes follow, for an empty object level.
    AppendText(&record, "_object\0nosuch\0\0", 16);
    Append(&record, {0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(ObjectFrom(record), nullptr);
    EXPECT_EQ(ZKClass::GetErrorNew(), kZKErrObjUnknownClass);
    EXPECT_EQ(log.Take(),
              std::vector<std::string>{
                  "# ZKLib Error -790: Can't create object, class <nosuch> is unknown.\n"});
}

TEST(ObjectRecord, ATruncatedRecordFailsAtEveryLength) {
    for (ZKClassID id : {CTestPoint::_ClassID(), kBundleClassID}) {
        // A note of several words makes the record longer and adds cuts inside a text, not only
        // between fields.
        ObjectGuard original(ZKNew<ZKObject>(id, "-name:cut -note:\"a longer note\" -label:l"));
        ASSERT_NE(original.object, nullptr);
        const std::vector<uint8_t> record = RecordOf(original.object);
        // Opened ahead of the loop to gather the lines of the many failed reads; their wording is
        // not compared.
        LogCapture log;
        // Runs from an empty record to one byte short of the full size, so each cut loses at least
        // the last byte. This covers cuts inside the class IDs, sizes, texts and the closing
        // bytes.
        for (size_t length = 0; length < record.size(); ++length) {
            const std::vector<uint8_t> cut(record.begin(), record.begin() + length);
            ObjectGuard copy(ObjectFrom(cut));
            EXPECT_EQ(copy.object, nullptr) << length;
            EXPECT_LT(ZKClass::GetErrorNew(), 0) << length;
        }
        // The uncut record must still read, which shows that the failures came from the cuts and
        // not from the record itself.
        ObjectGuard whole(ObjectFrom(record));
        EXPECT_NE(whole.object, nullptr);
    }
}

TEST(ObjectRecord, ReinitialisesFromARecordOfItsOwnClass) {
    ObjectGuard source(ZKNew<CTestPoint>("-name:new -x:8 -count:1 -note:fresh"));
    // Every option differs from the source's, so a field left over from the old state would show
    // in the final comparison.
    ObjectGuard target(ZKNew<CTestPoint>("-name:old -x:1 -count:5 -note:stale"));
    ASSERT_NE(source.object, nullptr);
    ASSERT_NE(target.object, nullptr);
    const std::vector<uint8_t> record = RecordOf(source.object);
    // The file is opened over the record's own bytes, which are declared first and therefore
    // outlive it.
    ZKFile file(record.data(), static_cast<unsigned int>(record.size()));
    ASSERT_EQ(file.OpenForRead(), 0);
    EXPECT_EQ(ZKClass::ReinitObjectFromFile(target.object, file), 0);
    // The object stays at its address, but its state is now entirely that of the record.
    EXPECT_EQ(RecordOf(target.object), record);
}

TEST(ObjectRecord, RefusesToReinitialiseFromAnotherClass) {
    ObjectGuard other(ZKNew<ZKObject>(kBundleClassID, "-name:vector"));
    ObjectGuard target(ZKNew<CTestPoint>("-name:kept -x:3 -note:same"));
    ASSERT_NE(other.object, nullptr);
    ASSERT_NE(target.object, nullptr);
    // Taken before the attempt, to prove afterwards that a refused record changes nothing.
    const std::vector<uint8_t> before = RecordOf(target.object);
    const std::vector<uint8_t> record = RecordOf(other.object);
    ZKFile file(record.data(), static_cast<unsigned int>(record.size()));
    ASSERT_EQ(file.OpenForRead(), 0);
    LogCapture log;
    EXPECT_EQ(ZKClass::ReinitObjectFromFile(target.object, file), -1);
    // The warning names the class found in the record, "tstVect", not that of the target.
    EXPECT_EQ(log.Take(), std::vector<std::string>{
                              "# ZKLib Warning 703: Can't reinit object of class <tstVect>.\n"});
    // The target is untouched, so the class is compared before any of its fields are read.
    EXPECT_EQ(RecordOf(target.object), before);
}

TEST(ObjectRecord, ReinitialisingFromATruncatedRecordFails) {
    ObjectGuard target(ZKNew<CTestPoint>("-name:whole -note:note"));
    ASSERT_NE(target.object, nullptr);
    // The target's own record is used, so the class matches and the failures come from the length
    // alone.
    const std::vector<uint8_t> record = RecordOf(target.object);
    LogCapture log;
    for (size_t length = 0; length < record.size(); ++length) {
        // A new file over the same bytes with a smaller size; the vector itself is not shortened.
        ZKFile file(record.data(), static_cast<unsigned int>(length));
        ASSERT_EQ(file.OpenForRead(), 0);
        // Only the code is checked. Unlike the refusal of another class, a cut record is not shown
        // to leave the target as it was, so callers should not count on its old state after this
        // failure.
        EXPECT_LT(ZKClass::ReinitObjectFromFile(target.object, file), 0) << length;
    }
}

TEST(ObjectDictionary, WritesTheClassAndEveryLevelsProperties) {
    ObjectGuard guard(ZKNew<CTestPoint>("-name:\"In a dictionary\" -x:0.5 -count:3 -note:kept"));
    ASSERT_NE(guard.object, nullptr);
    ZKDictionary dictionary;
    // An entry put in beforehand must survive: writing an object adds its keys and does not clear
    // the dictionary.
    dictionary.SetValue("Other", ZKValueSetasBool(true));
    ASSERT_EQ(ZKClass::WriteObjectToDictionary(guard.object, dictionary), 0);
    ZKDictionary expected;
    expected.SetValue("Other", ZKValueSetasBool(true));
    // The dictionary holds the object's own class ID alone, without the ancestor's that opens a
    // record.
    expected.SetValue("Class", ZKValueSetasZKString("tstPnt"));
    expected.SetValue("Name", ZKValueSetasZKString("In a dictionary"));
    expected.SetValue("X", ZKValueSetasFloat64(0.5));
    expected.SetValue("Count", ZKValueSetasSInt(3));
    expected.SetValue("Note", ZKValueSetasZKString("kept"));
    // Whole dictionaries are compared, so a key too many fails as surely as a missing one.
    EXPECT_EQ(dictionary, expected);
    EXPECT_EQ(ZKClass::WriteObjectToDictionary(nullptr, dictionary), -1);
}

TEST(ObjectDictionary, CreatesObjectsBackFromTheirDictionaries) {
    for (ZKClassID id : {CTestPoint::_ClassID(), kBundleClassID}) {
        ObjectGuard original(ZKNew<ZKObject>(
            id, "-name:\"From a dictionary\" -x:6 -count:11 -note:a -size:2 -label:b"));
        ASSERT_NE(original.object, nullptr);
        ZKDictionary dictionary;
        ASSERT_EQ(ZKClass::WriteObjectToDictionary(original.object, dictionary), 0);
        // No class is passed: it is found from the "Class" text that writing put there.
        ObjectGuard copy(ZKClass::NewObjectFromDictionary(nullptr, dictionary));
        ASSERT_NE(copy.object, nullptr);
        EXPECT_EQ(ZKClass::GetErrorNew(), 0);
        EXPECT_EQ(copy.object->Class(), original.object->Class());
        // The dictionary must carry all that the record does for these options; for the bundle's
        // class that includes its default brush and pen.
        EXPECT_EQ(RecordOf(copy.object), RecordOf(original.object));
    }
}

TEST(ObjectDictionary, KeepsTheDefaultNameWithoutOne) {
    ZKDictionary dictionary;
    dictionary.SetValue("Class", ZKValueSetasZKString("tstPnt"));
    // Only the class and one property are given, so what is absent must not stop the creation.
    dictionary.SetValue("Count", ZKValueSetasSInt(4));
    ObjectGuard guard(ZKClass::NewObjectFromDictionary(nullptr, dictionary));
    ASSERT_NE(guard.object, nullptr);
    // Slot 0 named it from "-default", which gives none, and no class name is given afterwards.
    EXPECT_STREQ(guard.object->Name().c_str(), "");
    EXPECT_EQ(static_cast<const CTestPoint*>(guard.object)->Count(), 4);
}

TEST(ObjectDictionary, RefusesDictionariesWithoutAKnownClass) {
    struct Row {
        const char* classText;  // null: no "Class"
        const char* line;
    };
    // No "Class" at all behaves like the null ID and prints as <>. An abstract class is refused
    // here as it is by ZKNew.
    const Row rows[] = {
        {nullptr, "# ZKLib Error -790: Can't create object, class <> is unknown.\n"},
        {"nosuch", "# ZKLib Error -790: Can't create object, class <nosuch> is unknown.\n"},
        {"_object", "# ZKLib Error -789: Can't create object, class <_object> is abstract.\n"},
    };
    for (const Row& row : rows) {
        ZKDictionary dictionary;
        if (row.classText != nullptr) {
            dictionary.SetValue("Class", ZKValueSetasZKString(row.classText));
        }
        LogCapture log;
        EXPECT_EQ(ZKClass::NewObjectFromDictionary(nullptr, dictionary), nullptr);
        // The rows lead to two different codes, so just the sign is tested; the line tells them
        // apart.
        EXPECT_LT(ZKClass::GetErrorNew(), 0);
        EXPECT_EQ(log.Take(), std::vector<std::string>{row.line});
    }
}

TEST(ObjectProperties, SetsAndGetsOnePropertyThroughTheChains) {
    ObjectGuard guard(ZKNew<CTestPoint>("-name:props -count:2"));
    ZKObject* object = guard.object;
    ASSERT_NE(object, nullptr);
    // "Count" belongs to the test class and "Name" to the object level below it, so the two calls
    // reach both ends of the chain.
    EXPECT_EQ(object->kalcSetObjectProperty("Count", ZKValueSetasSInt(9)), 0);
    EXPECT_EQ(object->kalcSetObjectProperty("Name", ZKValueSetasZKString("renamed")), 0);
    ZKValue value;
    EXPECT_EQ(object->kalcGetObjectProperty("Count", &value), 0);
    EXPECT_EQ(ZKValueGetasSInt(value, false), 9);
    EXPECT_EQ(object->kalcGetObjectProperty("Name", &value), 0);
    EXPECT_STREQ(ZKValueGetasZKString(value).c_str(), "renamed");
    // An unknown key is an error, and the value is emptied: it still held "renamed" from the call
    // before.
    EXPECT_EQ(object->kalcGetObjectProperty("Missing", &value), kZKErrKeyNotFound);
    EXPECT_TRUE(value.IsEmpty());
}

TEST(ObjectProperties, AsksEachLevelForAnInstantPropertyFromTheClassUp) {
    ObjectGuard guard(ZKNew<CTestPoint>("-count:21"));
    ASSERT_NE(guard.object, nullptr);
    // Filled in advance, so that a call that does not write its result would be noticed.
    ZKValue value = ZKValueSetasZKString("stale");
    EXPECT_EQ(guard.object->kalcGetInstantProperty("Double", &value), 0);
    // The instant property is worked out when asked for: twice the count of 21.
    EXPECT_EQ(ZKValueGetasSInt(value, false), 42);
    // Unlike kalcGetObjectProperty, an unknown name returns 0 here. The emptied value, which held
    // 42 a moment ago, is the only sign that no level answered.
    EXPECT_EQ(guard.object->kalcGetInstantProperty("Unknown", &value), 0);
    EXPECT_TRUE(value.IsEmpty());
    // A level's own error code comes back unchanged.
    EXPECT_EQ(guard.object->kalcGetInstantProperty("Broken", &value), CTestPoint::kPropertyFailure);
}

TEST(ObjectProperties, KnowsNoDocumentOutsideOne) {
    ObjectGuard guard(ZKNew<CTestPoint>(nullptr));
    ASSERT_NE(guard.object, nullptr);
    LogCapture log;
    // With no document to ask, the path is empty and the log says why; callers have to be ready
    // for an empty path.
    EXPECT_TRUE(guard.object->kallGetDocumentWorkingPath().IsEmpty());
    EXPECT_EQ(log.Take(), std::vector<std::string>{"# ZKLib Error -788: An object of class "
                                                   "<tstPnt> isn't attached to any document.\n"});
}

TEST(ObjectLife, DeletesEveryObjectOfAnArrayLastFirst) {
    // The objects have no guards, because ZKDeletes deletes them and a second deletion must not
    // follow.
    ZTObjectArray<ZKObject> objects;
    objects.push_back(ZKNew<CTestPoint>("-note:one"));
    objects.push_back(ZKNew<ZKObject>(kBundleClassID, "-label:two"));
    // A null entry is allowed and must not stop the others from being deleted.
    objects.push_back(nullptr);
    ZKDeletes(&objects);
    // The array is emptied as well, so no pointer to a deleted object stays in it.
    EXPECT_TRUE(objects.empty());
}

TEST(ObjectLife, WarnsWhenGivenAnotherContext) {
    ObjectGuard guard(ZKNew<CTestPoint>(nullptr));
    ASSERT_NE(guard.object, nullptr);
    // Contexts are only compared here, never used.
    const auto* first = reinterpret_cast<const ZKContextObject*>(&guard);
    // Two different addresses are all the test needs: the guard's and that of the pointer just
    // above.
    const auto* second = reinterpret_cast<const ZKContextObject*>(&first);
    LogCapture log;
    EXPECT_TRUE(guard.object->AttachContextObject(first));
    // Giving the same context again is accepted without a warning.
    EXPECT_TRUE(guard.object->AttachContextObject(first));
    EXPECT_TRUE(log.Take().empty());
    // Another context is taken too and the call still returns true; the warning is the only sign
    // that the object had belonged elsewhere.
    EXPECT_TRUE(guard.object->AttachContextObject(second));
    EXPECT_EQ(guard.object->Context(), second);
    EXPECT_EQ(log.Take(),
              std::vector<std::string>{"# ZKLib Warning 602: Object has wrong context (fixed).\n"});
    // Detaching brings the object back to null, the state it had when created.
    guard.object->DetachContextObject();
    EXPECT_EQ(guard.object->Context(), nullptr);
}

TEST(ObjectLife, SetsANameOnlyWhenAsked) {
    ObjectGuard guard(ZKNew<CTestPoint>("-name:first"));
    ZKObject* object = guard.object;
    ASSERT_NE(object, nullptr);
    struct Row {
        const char* name;
        bool onlyIfEmpty;
        bool changed;
        const char* after;
    };
    // The rows run in order on one object, each starting from the name the last one left. "second"
    // is refused while "first" is there; the same name again counts as no change; an empty name is
    // a real change; and "third" is then accepted under the same condition that stopped "second".
    const Row rows[] = {{"second", true, false, "first"},
                        {"first", false, false, "first"},
                        {"second", false, true, "second"},
                        {"", false, true, ""},
                        {"third", true, true, "third"}};
    for (const Row& row : rows) {
        // The result tells whether the name changed, not whether the call succeeded.
        EXPECT_EQ(object->kallSetName(row.name, row.onlyIfEmpty), row.changed) << row.name;
        EXPECT_STREQ(object->Name().c_str(), row.after);
    }
}

TEST(ObjectLife, HasNoParentsOrChildrenOutsideATree) {
    ObjectGuard guard(ZKNew<CTestPoint>(nullptr));
    ASSERT_NE(guard.object, nullptr);
    // The array starts with an entry, so that finding it empty proves that it was cleared. It
    // merely lists the pointer; the object stays with its guard.
    ZTObjectArray<ZKObject> children{guard.object};
    guard.object->kallGetChildren(&children);
    EXPECT_TRUE(children.empty());
    // An object made on its own has no node until it is put into a tree.
    EXPECT_EQ(guard.object->Node(), nullptr);
}

}  // namespace
