// File > Import From XML of files it cannot make a document of: each is said in the open
// failure's alert, with the line where the reading stopped when there is one, and no document
// is left.
#include <gtest/gtest.h>

#include <string>

#include "app/CApplication.h"
#include "app/CDocument.h"
#include "engine/commands/WKCommands.h"
#include "engine/commands/WKGandler.h"
#include "engine/commands/WKGandlerParam.h"
#include "engine/documents/WKDocumentMgr.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValue.h"
#include "tests/app/AppHarness.h"
#include "tests/kernel/FileTestSupport.h"
#include "tests/widgets/GuiTestSupport.h"
#include "tests/widgets/ScriptedResponder.h"
#include "widgets/dialogs/JCResponder.h"

namespace {

// The exported Score's XML with its "Objects" replaced by the value.
bool WriteWithObjects(const std::string& exported, const std::string& path, const ZKValue& value) {
    ZKDictionary outer;
    int line = 0;
    // The exported file nests the Score one level down: the outer dictionary has a single key
    // whose value is the dictionary that holds "Objects". Any other shape makes the function
    // return false, which fails the case before a bad fixture is used.
    if (outer.LoadFromXmlFile(ZKFilePath(exported.c_str()), true, &line) != 0) return false;
    const ZKString key = outer.GetUniqueSubKey();
    const ZKDictionary* found = outer.GetValue(key).GetasZKDictionary();
    if (found == nullptr) return false;
    // The found dictionary is const, so the change goes into a copy, which is then put back under
    // the same key; the rest of the export stays as it was.
    ZKDictionary inner = *found;
    if (inner.SetValue(ZKString("Objects"), value) != 0) return false;
    ZKValue innerValue;
    innerValue.SetasZKDictionary(std::move(inner));
    return outer.SetValue(key, std::move(innerValue)) == 0 &&
           outer.SaveToXmlFile(ZKFilePath(path.c_str()), true) == 0;
}

TEST(AppImport, AFileThatMakesNoDocumentIsSaidInAnAlert) {
    PrepareHarnessFolders();
    TestFolder folder;
    // Declared after the folder, so destroyed before it: the application is gone by the time the
    // folder's own destructor runs.
    AppHarness harness;
    ASSERT_EQ(harness.Start(), 0);
    ASSERT_TRUE(harness.WaitUntilStarted());
    ScriptedResponder& responder = harness.Responder();

    // A Score's own XML, exported by its command.
    CDocument* score = harness.NewScoreWithoutSound();
    ASSERT_NE(score, nullptr);
    const std::string exported = folder / "Whole.xml";
    {
        WKGandlerParam param(score);
        param.WithOptionAsZKFilePath("DocPath", ZKFilePath(exported.c_str()));
        ASSERT_EQ(WKGandler::sShared.DoCmd_DocumentExportAsXML(param, false), 0);
    }
    // The exported Score has to go first: each later check that an import left nothing expects the
    // list of documents to be empty.
    ASSERT_EQ(score->DoDocumentClose(0, nullptr), 0);
    ASSERT_TRUE(WKDocumentMgr::sShared.Documents().empty());
    const std::string whole = ReadFileText(exported);
    ASSERT_GT(whole.size(), 200u);

    // Half of the text leaves its outer elements open, so the reading meets the end of the file
    // too early.
    const std::string truncated =
        folder.WriteFile("Truncated.xml", whole.substr(0, whole.size() / 2));
    // Well-formed XML that a reader gets through to the end, hence no line in its alert, but with
    // nothing of a document in it.
    const std::string other = folder.WriteFile(
        "Other.plist",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
        "\t<key>CFBundleName</key>\n\t<string>Another Program</string>\n</dict>\n</plist>\n");
    std::string deep = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";
    for (int i = 0; i < 200000; ++i) deep += "<array>";
    const std::string nested = folder.WriteFile("Nested.xml", deep);
    ZKValue text;
    text.SetasZKString(ZKString("not objects"));
    const std::string notDictionary = folder / "NotDictionary.xml";
    ASSERT_TRUE(WriteWithObjects(exported, notDictionary, text));
    // Here "Objects" has the right type but is empty, whereas the fixture before has text in its
    // place; both must be refused with the same reason and status.
    ZKValue empty;
    empty.SetasZKDictionary(ZKDictionary());
    const std::string noObjects = folder / "NoObjects.xml";
    ASSERT_TRUE(WriteWithObjects(exported, noObjects, empty));

    const juce::String notReadable = "It is not a Zonoscribe document, or it is damaged.";
    const juce::String notScore = "It is not a Zonoscribe Score, or it is damaged.";
    struct Case {
        std::string path;
        const char* name;
        juce::String reason;
        bool line;  // the line where the reading stopped is said
        int status;
    };
    // The status alone does not settle the reason: -593 goes with "not a document" for Other and
    // with "not a Score" for the last two.
    const Case cases[] = {
        {truncated, "Truncated", notReadable, true, -870},
        {other, "Other", notReadable, false, -593},
        {nested, "Nested", notReadable, true, -867},
        {notDictionary, "NotDictionary", notScore, false, -593},
        {noObjects, "NoObjects", notScore, false, -593},
    };
    juce::ApplicationCommandManager& commands = *harness.App().GetCommandManager();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The responder keeps the questions of earlier cases, so only the growth counts: one
        // chooser and one alert, two more each time round.
        const size_t asked = responder.Questions().size();
        responder.AnswerOpenFiles({juce::File(c.path)}).AnswerAlert(kJCAlertFirstButton);
        ASSERT_TRUE(commands.invokeDirectly(kWKCmdID_DocumentImportFromXML, false));
        ASSERT_TRUE(harness.WaitForAnswers("the chooser and the alert"));
        ASSERT_EQ(responder.Questions().size(), asked + 2);
        const AskedQuestion& alert = responder.Last();
        EXPECT_EQ(alert.kind, QuestionKind::kAlert);
        // The alert names the file without its extension: Truncated.xml is said as "Truncated".
        const juce::String head =
            "Failed to import the document \"" + juce::String(c.name) + "\".\n\n" + c.reason;
        EXPECT_TRUE(alert.message.startsWith(head)) << alert.message;
        const juce::String tail = "\n\n(Error " + juce::String(c.status) + ")";
        EXPECT_TRUE(alert.message.endsWith(tail)) << alert.message;
        // What is left between head and tail is the optional sentence about the line, so an
        // unexpected addition to the alert fails too.
        const juce::String middle =
            alert.message.substring(head.length(), alert.message.length() - tail.length());
        if (c.line) {
            EXPECT_TRUE(middle.startsWith("\nIts reading stopped at line ")) << alert.message;
            // getIntValue gives 0 for text that is no number, so at least 1 also proves that a
            // number ends the sentence.
            EXPECT_GE(middle.fromLastOccurrenceOf(" ", false, false).getIntValue(), 1);
        } else {
            EXPECT_TRUE(middle.isEmpty()) << alert.message;
        }
        EXPECT_TRUE(WKDocumentMgr::sShared.Documents().empty());
    }

    // The truncated file's alert as the screen shows it, answered with Return as a person does.
    {
        JCJuceResponder real(false);
        // The scripted responder is kept to be put back below, before the real one goes out of
        // scope. Only EXPECT checks stand in between, as a failed ASSERT would return with the
        // destroyed one still set.
        JCResponder* const scripted = JCSetResponder(&real);
        juce::String shown;
        std::string picture;
        // Posted before the command, which returns only once its alert has been answered.
        PostKeyToModal(
            juce::KeyPress(juce::KeyPress::returnKey), 30000, [&](juce::Component& modal) {
                // The description starts with the alert's name and two more characters, which the
                // substring drops to leave the message.
                if (auto* alert = dynamic_cast<juce::AlertWindow*>(&modal)) {
                    // Its title, then its message, as screen readers get them.
                    shown = alert->getDescription().substring(alert->getName().length() + 2);
                    picture = SaveScreenshot(Snapshot(*alert), "app_import_truncated");
                }
            });
        WKGandlerParam param(nullptr);
        param.WithOptionAsZKFilePath("DocPath", ZKFilePath(truncated.c_str()));
        EXPECT_EQ(WKGandler::sShared.DoCmd_DocumentImportFromXML(param, true), -870);
        JCSetResponder(scripted);
        EXPECT_TRUE(shown.startsWith("Failed to import the document \"Truncated\".")) << shown;
        EXPECT_FALSE(picture.empty());
        EXPECT_TRUE(WKDocumentMgr::sShared.Documents().empty());
    }

    // The whole export, imported the same way, is a Score: the fixture was sound.
    responder.AnswerOpenFiles({juce::File(exported)});
    ASSERT_TRUE(commands.invokeDirectly(kWKCmdID_DocumentImportFromXML, false));
    ASSERT_TRUE(harness.WaitForAnswers("the chooser"));
    // No alert was scripted, so a refusal would fail the case by its unexpected question as well
    // as by the count.
    EXPECT_EQ(WKDocumentMgr::sShared.Documents().size(), 1u);
    EXPECT_TRUE(harness.Quit(0x2000));
}

}  // namespace
