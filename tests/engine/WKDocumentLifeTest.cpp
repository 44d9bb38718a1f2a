/*
 * Exercises a score document through its life: created untitled, opened as a template, imported,
 * saved, and refused a second initialisation. The checks centre on three pieces of state that move
 * separately: the name, whether a file stands behind the document, and the modification level. The
 * last test asks for document properties both through the document's context and through an
 * object's method slot, and expects the same answers. Tests that touch the disk ask FreshFolder
 * for a folder under their own name, and setup steps that later checks rely on use ASSERT so that
 * a failure ends the test there.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/documents/WKContextObject.h"
#include "engine/documents/WKDocument.h"
#include "engine/documents/WKDocumentStatus.h"
#include "engine/documents/WKTreeHandler.h"
#include "engine/prefs/WKDocPrefs.h"
#include "graphics/geometry/ZGColor.h"
#include "graphics/geometry/ZGInterval.h"
#include "kernel/values/ZKValue.h"
#include "kernel/values/ZKValueHelpers.h"
#include "objects/layers/ZKObjectMasterLayer.h"
#include "objects/plugin/ZKClass.h"
#include "objects/plugin/ZKMethodSlots.h"
#include "objects/plugin/ZKObjectsStatus.h"
#include "tests/engine/DocumentsTestSupport.h"
#include "tests/tree/TreeTestClasses.h"
#include "tree/actions/ZKTreeActionParam.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNode.h"

namespace {

// Appends the object as the last child of the master layer and hands back the tree handler's
// result code, where 0 is success. The tests use it as a real edit, in contrast to calling
// SetModified directly.
int AddToMaster(WKDocument& score, ZKObject* object) {
    ZKTreeActionParam param(score.Tree());
    param.WithNewObject(object).WithTargetNode(score.TreeHandler().GetNodeMasterLayer(),
                                               kZKLinkModeLastChild);
    return score.TreeHandler().DoAddNewObjects(param);
}

// Uses EXPECT because the fatal ASSERT macros only compile in functions returning void. A failed
// step is therefore recorded, but the document is still returned and the calling test goes on.
DocumentPtr SavedScore(const std::string& path) {
    DocumentPtr score = NewDocument(kWKDocumentTypeScore);
    EXPECT_EQ(score->OnDocumentNew(ZKString(), 0, true), 0);
    EXPECT_EQ(score->DoDocumentSaveAs(ZKFilePath(path), kWKDocOpReplaceFile, nullptr), 0);
    return score;
}

TEST(DocumentLifeTest, UntitledDocumentsAreNumberedAndHaveNoFile) {
    DocumentPtr first = NewDocument(kWKDocumentTypeScore);
    DocumentPtr second = NewDocument(kWKDocumentTypeScore);
    ASSERT_EQ(first->OnDocumentNew(ZKString(), 0, true), 0);
    ASSERT_EQ(second->OnDocumentNew(ZKString(), 0, false), 0);
    const std::string name = first->Name().c_str();
    // rfind with position 0 is a prefix test. It must be fatal, because substr(9) skips the nine
    // characters of "Untitled " and would throw on a shorter name.
    ASSERT_EQ(name.rfind("Untitled ", 0), 0u);
    const unsigned long number = std::stoul(name.substr(9));
    // The number is read from the first document instead of assumed, since other tests in the same
    // process also create untitled documents. If the first is "Untitled 4", the second must be
    // "Untitled 5".
    EXPECT_EQ(std::string(second->Name().c_str()), "Untitled " + std::to_string(number + 1));
    // An untitled document still reports a path, its name plus ".zks", so a non-empty FilePath
    // does not mean that a file exists; FileExists tells that.
    EXPECT_EQ(std::string(first->FilePath().c_str()), name + ".zks");
    EXPECT_FALSE(first->FileExists());

    // Nothing to save while untouched; edited, there is no file to save to.
    EXPECT_FALSE(first->IsModified());
    EXPECT_EQ(first->DoDocumentSave(0, nullptr), 0);
    ASSERT_EQ(AddToMaster(*first, ZKNew<CTestBackLayer>(nullptr)), 0);
    EXPECT_TRUE(first->IsModified());
    EXPECT_EQ(first->DoDocumentSave(0, nullptr), kWKErrNoAssociatedFile);
}

TEST(DocumentLifeTest, TemplateOpensWithItsNameButNoFileAndUnmodified) {
    const std::string folder = FreshFolder("Template");
    // Only the file on disk matters here, so the returned document is dropped.
    SavedScore(folder + "Form.zks");
    DocumentPtr copy = NewDocument(kWKDocumentTypeScore);
    ASSERT_EQ(copy->OnDocumentOpen(ZKFilePath(folder + "Form.zks"), 0, true), 0);
    EXPECT_EQ(copy->Name(), ZKString("Form"));
    EXPECT_FALSE(copy->FileExists());
    EXPECT_FALSE(copy->IsModified());
    EXPECT_FALSE(copy->IsModifiedWeak());
}

TEST(DocumentLifeTest, ImportIsWeaklyModifiedAndHasNoFile) {
    const std::string folder = FreshFolder("Import");
    DocumentPtr score = SavedScore(folder + "s.zks");
    // The export path carries no extension; the file is read back below as "s.xml".
    ASSERT_EQ(score->DoDocumentExport(ZKFilePath(folder + "s"), 0, nullptr), 0);
    DocumentPtr imported = NewDocument(kWKDocumentTypeScore);
    ASSERT_EQ(imported->OnDocumentImport(ZKFilePath(folder + "s.xml"), 0, nullptr), 0);
    EXPECT_FALSE(imported->IsModified());
    // The weak state is separate from IsModified, yet it is enough to make a plain save look for a
    // file and fail, where an untouched untitled document returns 0.
    EXPECT_TRUE(imported->IsModifiedWeak());
    EXPECT_FALSE(imported->FileExists());
    EXPECT_EQ(imported->DoDocumentSave(0, nullptr), kWKErrNoAssociatedFile);
    EXPECT_EQ(imported->DoDocumentSaveAs(ZKFilePath(folder + "t"), 0, nullptr), 0);
    EXPECT_FALSE(imported->IsModifiedWeak());
    EXPECT_TRUE(imported->FileExists());
}

TEST(DocumentLifeTest, ASecondInitialisationIsRefused) {
    const std::string folder = FreshFolder("SecondInit");
    SavedScore(folder + "s.zks");
    DocumentPtr score = SavedScore(folder + "t.zks");
    // With s.zks, t.zks and t.xml all written, each entry below gets a usable input, so a refusal
    // comes from the document's state and not from a missing file.
    ASSERT_EQ(score->DoDocumentExport(ZKFilePath(folder + "t"), 0, nullptr), 0);
    const std::function<int(WKDocument&)> entries[] = {
        [](WKDocument& d) { return d.OnDocumentNew(ZKString("n"), 0, true); },
        [&](WKDocument& d) { return d.OnDocumentOpen(ZKFilePath(folder + "s.zks"), 0, false); },
        [&](WKDocument& d) { return d.OnDocumentImport(ZKFilePath(folder + "t.xml"), 0, nullptr); },
    };
    for (const auto& entry : entries) {
        EXPECT_EQ(entry(*score), kWKErrAlreadyInitialized);
        // The name must survive every attempt, which shows that the refusal comes before the new
        // name is applied.
        EXPECT_EQ(score->Name(), ZKString("t"));
    }
}

TEST(DocumentLifeTest, ModificationLevelsOnlyRise) {
    DocumentPtr score = NewDocument(kWKDocumentTypeScore);
    ASSERT_EQ(score->OnDocumentNew(ZKString(), 0, true), 0);
    score->SetModified(2);
    // Lowering from 2 to 1 has no effect: the document stays fully modified and does not become
    // weakly modified. Only 0 brings the level down, as the last step shows.
    score->SetModified(1);
    EXPECT_TRUE(score->IsModified());
    EXPECT_FALSE(score->IsModifiedWeak());
    score->SetModified(0);
    EXPECT_FALSE(score->IsModified());
}

// Pairs a property name with a predicate, because the values differ in type and cannot share one
// expected-value field.
struct PropertyCase {
    const char* name;
    std::function<bool(const ZKValue&)> matches;
};

TEST(DocumentLifeTest, AnswersItsPropertiesToItsObjects) {
    const std::string folder = FreshFolder("Properties");
    DocumentPtr score = SavedScore(folder + "p.zks");
    WKDocPrefs& prefs = score->Prefs();
    prefs.Player_CursorColor = ZGColor::FromWord(0xFF405060);
    prefs.SetSoundFilePath(ZKFilePath("/sounds/a.wav"));
    // A stored window size beyond the largest reads as the largest.
    ZKDictionary stored;
    // Writing the preferences first gives a complete dictionary in which a single entry is then
    // replaced. The cursor colour and sound path set above make this round trip too and must come
    // back unchanged.
    prefs.WriteToDictionary(&stored, ZKFilePath(folder));
    ZKValue twenty;
    twenty.SetasInteger(20);
    ASSERT_EQ(stored.SetValue(ZKString("Process.SpectroWindSizeL2"), twenty), 0);
    prefs.ReadFromDictionary(stored, ZKFilePath(folder));
    // These three are assigned after the read, so the dictionary cannot overwrite them.
    prefs.Gui_ScoreBackColor = ZGColor::FromWord(0xFF102030);
    prefs.Gui_TimeSelection = ZGInterval{1.5, 2.5};
    prefs.Gui_FreqSelection = ZGInterval{100, 200};

    // Each of these helpers returns a predicate that captures its expected value by copy, since
    // the predicate outlives the helper's parameters.
    auto isColor = [](uint32_t word) {
        return [word](const ZKValue& v) { return ZKValueGetasZGColor(v, false).Word() == word; };
    };
    auto isText = [](std::string text) {
        return [text](const ZKValue& v) {
            ZKString s;
            return v.GetasZKString(&s) && std::string(s.c_str()) == text;
        };
    };
    auto isNumber = [](long long n) {
        return [n](const ZKValue& v) {
            long long x = -1;
            return v.GetasInteger(&x, false) && x == n;
        };
    };
    auto isInterval = [](double a, double b) {
        return [a, b](const ZKValue& v) {
            ZGInterval x;
            return ZKValueGetasZGInterval(v, &x, false) && x == ZGInterval{a, b};
        };
    };
    const std::string path = folder + "p.zks";
    // The window size was stored as 20 and is expected as 13, the largest allowed. The window step
    // is compared with the preference as it stands after the read.
    const PropertyCase cases[] = {
        {"DocumentWorkingPath",
         [](const ZKValue& v) {
             ZKString s;
             // Both an empty value and an empty string count as no working path.
             return v.IsEmpty() || (v.GetasZKString(&s) && s.IsEmpty());
         }},
        {"DocumentFilePath", isText(path)},
        {"DocumentFileName", isText("p")},
        {"ScoreBackColor", isColor(0xFF102030)},
        {"TimeSelection", isInterval(1.5, 2.5)},
        {"FreqSelection", isInterval(100, 200)},
        {"SoundFilePath", isText("/sounds/a.wav")},
        {"PlayerCursorColor", isColor(0xFF405060)},
        {"SpectroWindSizeL2", isNumber(13)},
        {"SpectroWindStepL2", isNumber(prefs.Spectro_WindStepL2)},
    };
    const ZKObject* master = score->TreeHandler().GetObjectMasterLayer();
    ASSERT_NE(master, nullptr);
    // Resolved once from the master layer's class and reused for every call on that object.
    const ZKMethod& slot = master->Class()->ResolvedSlot(kZKSlotGetDocumentProperty);
    for (const PropertyCase& c : cases) {
        ZKValue direct, throughSlot;
        EXPECT_EQ(score->Context().GetDocumentProperty(ZKString(c.name), &direct), 0) << c.name;
        EXPECT_TRUE(c.matches(direct)) << c.name;
        EXPECT_EQ(
            ZKCallSlot<kZKSlotGetDocumentProperty>(master, slot, ZKString(c.name), &throughSlot), 0)
            << c.name;
        // Comparing the two results catches a slot that answers with success but a different
        // value.
        EXPECT_TRUE(throughSlot == direct) << c.name;
    }

    ZKValue value;
    // The 7 is a marker: finding the value empty afterwards proves that the failing call cleared
    // its output, not merely that it left it alone.
    value.SetasInteger(7);
    EXPECT_EQ(ZKCallSlot<kZKSlotGetDocumentProperty>(master, slot, ZKString("Unknown"), &value),
              kWKErrNoDocProperty);
    EXPECT_TRUE(value.IsEmpty());
    // An object outside any document has no document to ask.
    ZKObject* loose = ZKNew<CTestVectSymbol>(nullptr);
    ASSERT_NE(loose, nullptr);
    // The previous call emptied the value, so the marker is set again. The property name used here
    // is a valid one, which leaves the missing document as the cause of the error.
    value.SetasInteger(7);
    EXPECT_EQ(ZKCallSlot<kZKSlotGetDocumentProperty>(
                  loose, loose->Class()->ResolvedSlot(kZKSlotGetDocumentProperty),
                  ZKString("DocumentFileName"), &value),
              kZKErrObjNoDocument);
    EXPECT_TRUE(value.IsEmpty());
    // The object was never added to a tree, so the test deletes it itself.
    ZKClass::DeleteObject(loose);
}

}  // namespace
