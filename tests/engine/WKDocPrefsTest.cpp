/*
 * Exercises WKDocPrefs as a set of fields that is read from a ZKDictionary, written back to one,
 * copied, compared and edited. The helpers turn XML text into dictionaries and back, so a case
 * states its stored form as text and involves no document file. A null document gets the full set
 * of sections, while a document given to the constructor narrows what is read and written by its
 * type. Two kinds of change are kept apart throughout: setters move the modified flag and the
 * change stamp, whereas reading a dictionary or assigning a field directly does not.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/documents/WKDocument.h"
#include "engine/prefs/WKDocPrefs.h"
#include "kernel/system/ZKStatus.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValueHelpers.h"
#include "tests/kernel/FileTestSupport.h"
#include "tests/kernel/LogCapture.h"

namespace {

// A dictionary from the XML of its entries.
ZKDictionary Dict(const std::string& entries) {
    // The entries are wrapped in a root dictionary here, so callers write just the keys and
    // values. A parse error is reported with the entries but does not stop the test: the
    // dictionary is still returned, holding whatever was loaded.
    ZKDictionary dictionary;
    int line = 0;
    EXPECT_EQ(dictionary.LoadFromXmlString(("<dict>" + entries + "</dict>").c_str(), false, &line),
              kZKNoErr)
        << entries;
    return dictionary;
}

// With the flag false the text begins directly at the dict element, which is the form the expected
// literals below use.
std::string Xml(const ZKDictionary& dictionary) {
    ZKString text;
    dictionary.SaveToXmlString(&text, false);
    return text.c_str();
}

// The null document makes these preferences read and write every section a Score has, so tests
// that are not about the document's type can do without one.
WKDocPrefs Defaults() {
    WKDocPrefs prefs(nullptr);
    prefs.SetupDefaults();
    return prefs;
}

TEST(WKDocPrefsTest, ReadsStoredFormsOverTheDefaults) {
    // One stored form and the fields expected after reading it. The entries are the XML inside the
    // root dictionary, and a field the entries do not mention is expected at its default.
    struct Row {
        const char* what;
        std::string entries;
        unsigned int size, step;
        bool autoStart, saveSelections;
        ZGInterval time;
    };
    const ZGInterval none = kZGNullInterval;
    // Numbers outside their range are moved to the nearest bound: size 20 becomes 13 and step 3
    // becomes 7. The step is also held to the size, so size 8 with step 12 ends as 8 and 8. Values
    // that make no sense are dropped instead: a size of -1 leaves the default 11, and the integer
    // 0 does not count as a boolean, so AutoStartProcess stays true.
    const Row rows[] = {
        {"empty", "", 11, 9, true, false, none},
        {"size 20",
         "<key>Process</key><dict><key>SpectroWindSizeL2</key><integer>20</integer>"
         "</dict>",
         13, 9, true, false, none},
        {"step 3",
         "<key>Process</key><dict><key>SpectroWindStepL2</key><integer>3</integer>"
         "</dict>",
         11, 7, true, false, none},
        {"size 8 step 12",
         "<key>Process</key><dict><key>SpectroWindSizeL2</key><integer>8</integer>"
         "<key>SpectroWindStepL2</key><integer>12</integer></dict>",
         8, 8, true, false, none},
        {"negative size",
         "<key>Process</key><dict><key>SpectroWindSizeL2</key>"
         "<integer>-1</integer></dict>",
         11, 9, true, false, none},
        {"bool as integer",
         "<key>Process</key><dict><key>AutoStartProcess</key>"
         "<integer>0</integer></dict>",
         11, 9, true, false, none},
        {"newer layout",
         "<key>Process</key><dict><key>AutoStartProcess</key><false/>"
         "<key>SpectroWindSizeL2</key><integer>12</integer></dict>"
         "<key>Edition</key><dict><key>SaveSelections</key><true/><key>TimeSelection</key>"
         "<dict><key>beg</key><real>1</real><key>end</key><real>2</real></dict></dict>",
         12,
         9,
         false,
         true,
         {1, 2}},
        // A selection must equal itself for the preferences to compare equal.
        {"selection not a number",
         "<key>Edition</key><dict><key>SaveSelections</key><true/><key>TimeSelection</key>"
         "<dict><key>beg</key><real>nan</real><key>end</key><real>2</real></dict></dict>",
         11, 9, true, true, none},
        // The older layout keeps those settings under "Misc" and ignores the newer keys.
        {"older layout",
         "<key>Misc</key><dict><key>AutoStartProcess</key><false/>"
         "<key>SpectroWindSizeL2</key><integer>10</integer><key>SpectroWindStepL2</key>"
         "<integer>8</integer><key>SaveSelections</key><true/><key>TimeSelection</key>"
         "<dict><key>beg</key><real>3</real><key>end</key><real>4</real></dict></dict>"
         "<key>Process</key><dict><key>SpectroWindSizeL2</key><integer>12</integer></dict>"
         "<key>Edition</key><dict><key>SaveSelections</key><false/></dict>",
         10,
         8,
         false,
         true,
         {3, 4}},
    };
    for (const Row& row : rows) {
        // A new object for each row keeps the values of one stored form from showing up in the
        // next.
        WKDocPrefs prefs(nullptr);
        // The status is 0 for clamped and ignored values too: a stored value that cannot be used
        // is no reason to refuse the preferences.
        EXPECT_EQ(prefs.ReadFromDictionary(Dict(row.entries), ZKFilePath()), 0);
        EXPECT_EQ(prefs.Spectro_WindSizeL2, row.size) << row.what;
        EXPECT_EQ(prefs.Spectro_WindStepL2, row.step) << row.what;
        EXPECT_EQ(prefs.Process_AutoStart, row.autoStart) << row.what;
        EXPECT_EQ(prefs.Gui_SaveSelections, row.saveSelections) << row.what;
        // In the row with a NaN bound just the interval is lost; SaveSelections, stored beside it
        // in the same dictionary, is still taken as true.
        EXPECT_EQ(prefs.Gui_TimeSelection, row.time) << row.what;
        // No row stores a colour, so these two checks show that the defaults survive whatever else
        // was read.
        EXPECT_EQ(prefs.Gui_ScoreBackColor, kZGColorBlack) << row.what;
        EXPECT_EQ(prefs.Player_CursorColor, kZGColorRed) << row.what;
        // Reading is not an edit: even when values were clamped, the preferences come out
        // unmodified.
        EXPECT_FALSE(prefs.IsModified()) << row.what;
    }
}

// Pins the stored form as a whole, so a key that is added, renamed or left out shows up as a
// difference. Empty comments are omitted, here the title and the text, whereas the empty sound
// paths are written as empty strings.
TEST(WKDocPrefsTest, WritesTheStoredFormOfAScore) {
    WKDocPrefs prefs = Defaults();
    prefs.Comment_Author = "Me";
    // Colour parts are stored padded to three digits, so 10, 20, 30, 255 becomes
    // (010;020;030;255).
    prefs.Gui_ScoreBackColor = ZGColor{10, 20, 30, 255};
    // Saving of selections is off by default, so this interval must be missing from the text
    // below.
    prefs.Gui_TimeSelection = {1, 2};
    ZKDictionary stored;
    // A key from an earlier use of the dictionary. Writing must replace the content rather than
    // merge into it, or old keys would live on in saved files.
    stored.SetValue("Stale", ZKValueSetasBool(true));
    EXPECT_EQ(prefs.WriteToDictionary(&stored, ZKFilePath()), 0);
    EXPECT_EQ(Xml(stored),
              "<dict>\n"
              "    <key>Comments</key>\n"
              "    <dict>\n"
              "        <key>CommentAuthor</key>\n"
              "        <string>Me</string>\n"
              "    </dict>\n"
              "    <key>Edition</key>\n"
              "    <dict>\n"
              "        <key>DrawSelections</key>\n"
              "        <true />\n"
              "        <key>OptionLogScaleDefault</key>\n"
              "        <false />\n"
              "        <key>OptionMagnetismEnabled</key>\n"
              "        <true />\n"
              "        <key>OptionSelectOnAllLayers</key>\n"
              "        <true />\n"
              "        <key>OptionShowErrorSymbols</key>\n"
              "        <true />\n"
              "        <key>OptionSynchronizeBoxes</key>\n"
              "        <true />\n"
              "        <key>SaveSelections</key>\n"
              "        <false />\n"
              "        <key>ScoreBackColor</key>\n"
              "        <string>(010;020;030;255)</string>\n"
              "    </dict>\n"
              "    <key>Process</key>\n"
              "    <dict>\n"
              "        <key>AutoStartProcess</key>\n"
              "        <true />\n"
              "        <key>SpectroWindSizeL2</key>\n"
              "        <integer>11</integer>\n"
              "        <key>SpectroWindStepL2</key>\n"
              "        <integer>9</integer>\n"
              "    </dict>\n"
              "    <key>Sound</key>\n"
              "    <dict>\n"
              "        <key>PlayerContinuousScroll</key>\n"
              "        <true />\n"
              "        <key>PlayerCursorColor</key>\n"
              "        <string>(255;000;000;255)</string>\n"
              "        <key>PlayerRecognize51</key>\n"
              "        <true />\n"
              "        <key>PlayerStartOnClick</key>\n"
              "        <true />\n"
              "        <key>SoundFilePath</key>\n"
              "        <string></string>\n"
              "        <key>SoundFilePathRel</key>\n"
              "        <string></string>\n"
              "    </dict>\n"
              "    <key>Units</key>\n"
              "    <dict>\n"
              "        <key>MapUnitToHertz</key>\n"
              "        <real>50.000000</real>\n"
              "        <key>MapUnitToSecond</key>\n"
              "        <real>0.010000</real>\n"
              "    </dict>\n"
              "</dict>\n");

    WKDocPrefs read(nullptr);
    read.ReadFromDictionary(stored, ZKFilePath());
    EXPECT_TRUE(read.IsEqual(prefs) == false);  // the selection was not saved
    // With the one unsaved field copied by hand the two must match, so nothing else that IsEqual
    // looks at was lost on the way through the dictionary.
    read.Gui_TimeSelection = prefs.Gui_TimeSelection;
    EXPECT_TRUE(read.IsEqual(prefs));
}

// A selection is stored when SaveSelections is on and the interval is set; time and frequency are
// judged separately, so one can be stored without the other.
TEST(WKDocPrefsTest, SavesSelectionsOnlyWhenAskedAndSet) {
    struct Row {
        bool save;
        ZGInterval time, freq;
        bool timeKey, freqKey;
    };
    // The interval {0, 0} counts as not set, while {0, 2} is set although it begins at 0. With
    // saving off, even two proper intervals leave no key.
    const Row rows[] = {
        {false, {1, 2}, {3, 4}, false, false},
        {true, {0, 0}, {3, 4}, false, true},
        {true, {0, 2}, {0, 0}, true, false},
    };
    for (const Row& row : rows) {
        WKDocPrefs prefs = Defaults();
        prefs.Gui_SaveSelections = row.save;
        prefs.Gui_TimeSelection = row.time;
        prefs.Gui_FreqSelection = row.freq;
        ZKDictionary stored;
        prefs.WriteToDictionary(&stored, ZKFilePath());
        // The dotted name reaches the key inside the nested Edition dictionary.
        EXPECT_EQ(stored.ContainsKey("Edition.TimeSelection"), row.timeKey);
        EXPECT_EQ(stored.ContainsKey("Edition.FreqSelection"), row.freqKey);
        WKDocPrefs read(nullptr);
        read.ReadFromDictionary(stored, ZKFilePath());
        // A key that was not written reads back as the null interval, not as the value the writer
        // held in memory.
        EXPECT_EQ(read.Gui_TimeSelection, row.timeKey ? row.time : kZGNullInterval);
        EXPECT_EQ(read.Gui_FreqSelection, row.freqKey ? row.freq : kZGNullInterval);
    }
}

// The document's type decides which sections take part: a Library reads and writes its comments
// and leaves the rest at the defaults.
TEST(WKDocPrefsTest, ALibraryKeepsOnlyItsComments) {
    // Declared before the preferences that are given its address, so it is destroyed after them.
    const WKDocument library(kWKDocumentTypeLibrary, 0);
    WKDocPrefs prefs(&library);
    prefs.SetupDefaults();
    ZKDictionary stored;
    prefs.WriteToDictionary(&stored, ZKFilePath());
    // With no comment filled in, not even an empty Comments section is written.
    EXPECT_TRUE(stored.IsEmpty());

    prefs.Comment_Text = "Notes";
    prefs.WriteToDictionary(&stored, ZKFilePath());
    EXPECT_EQ(Xml(stored),
              "<dict>\n    <key>Comments</key>\n    <dict>\n"
              "        <key>CommentText</key>\n        <string>Notes</string>\n"
              "    </dict>\n</dict>\n");

    const ZKDictionary input = Dict(
        "<key>Comments</key><dict><key>CommentTitle</key><string>T</string></dict>"
        "<key>Process</key><dict><key>SpectroWindSizeL2</key><integer>12</integer></dict>");
    // Reading starts over instead of merging: the text "Notes" set above is gone because the input
    // has no CommentText. The size stays at 11 although the input says 12, since a Library skips
    // the Process section.
    prefs.ReadFromDictionary(input, ZKFilePath());
    EXPECT_EQ(prefs.Comment_Title, "T");
    EXPECT_TRUE(prefs.Comment_Text.IsEmpty());
    EXPECT_EQ(prefs.Spectro_WindSizeL2, 11u);

    // A type that is treated neither as a Score nor as a Library: not even comments are read or
    // written.
    const WKDocument other(7, 0);
    WKDocPrefs otherPrefs(&other);
    otherPrefs.ReadFromDictionary(input, ZKFilePath());
    EXPECT_TRUE(otherPrefs.Comment_Title.IsEmpty());
    otherPrefs.Comment_Title = "T";
    // The dictionary still holds the Library's "Notes" from above, so finding it empty afterwards
    // shows that the write clears old content even when it has nothing to store.
    otherPrefs.WriteToDictionary(&stored, ZKFilePath());
    EXPECT_TRUE(stored.IsEmpty());
}

// The same stored form is read from folder b while the sound turns up in different places. The
// order tried is the absolute path if that file exists, then the relative path from the folder
// being read, and otherwise the absolute path unchanged.
TEST(WKDocPrefsTest, FindsAMovedSoundThroughItsRelativePath) {
    const TestFolder root;
    // The folder names come back with their final separator, which is why file names are appended
    // to them directly.
    const std::string a = root.MakeFolder("a");
    const std::string b = root.MakeFolder("b");
    const WKDocument score(kWKDocumentTypeScore, 0);
    WKDocPrefs prefs(&score);
    prefs.SetupDefaults();
    // The file does not exist yet. Writing works on the path alone and does not need the sound to
    // be there.
    prefs.Sound_FilePath = (a + "s/x.wav").c_str();
    ZKDictionary stored;
    // The second argument is the folder that the relative path starts from: the sound inside a is
    // stored as s/x.wav.
    prefs.WriteToDictionary(&stored, a.c_str());
    EXPECT_EQ(ZKValueGetasZKString(stored.GetValue("Sound.SoundFilePath")),
              (a + "s/x.wav").c_str());
    EXPECT_EQ(ZKValueGetasZKString(stored.GetValue("Sound.SoundFilePathRel")), "s/x.wav");

    // Found in neither place, the sound keeps the path it was stored with: its folder is where
    // the search for it starts.
    WKDocPrefs lost(&score);
    lost.ReadFromDictionary(stored, b.c_str());
    EXPECT_EQ(std::string(lost.Sound_FilePath.c_str()), a + "s/x.wav");

    // Now s/x.wav exists when taken from b, while the stored absolute path in a still leads
    // nowhere, so the next read switches to the file in b.
    root.WriteFile("b/s/x.wav", "sound");
    WKDocPrefs moved(&score);
    moved.ReadFromDictionary(stored, b.c_str());
    EXPECT_EQ(std::string(moved.Sound_FilePath.c_str()), b + "s/x.wav");
    EXPECT_EQ(moved.Sound_FilePathRel, ZKFilePath("s/x.wav"));

    // A sound still in place keeps its absolute path; an explicit relative flag wins.
    root.WriteFile("a/s/x.wav", "sound");
    // Both candidates exist at this point, so the result shows which one has priority.
    WKDocPrefs inPlace(&score);
    inPlace.ReadFromDictionary(stored, b.c_str());
    EXPECT_EQ(std::string(inPlace.Sound_FilePath.c_str()), a + "s/x.wav");
    // With the relative flag set, SoundFilePath itself is resolved against b. There is no t/y.wav,
    // and the stored SoundFilePathRel still names an existing file in b, yet the flagged path is
    // used without a search.
    stored.SetValue("Sound.SoundFilePath", ZKValueSetasZKString("t/y.wav"));
    stored.SetValue("Sound.SoundFilePathRelative", ZKValueSetasBool(true));
    inPlace.ReadFromDictionary(stored, b.c_str());
    EXPECT_EQ(std::string(inPlace.Sound_FilePath.c_str()), b + "t/y.wav");
}

// Options such as colours, player switches and window sizes come from the defaults. What belongs
// to one document, its comments, sound and selections, stays as it was.
TEST(WKDocPrefsTest, CopiesOnlyTheOptionsFromTheDefaults) {
    WKDocPrefs defaults = Defaults();
    // The values set here differ from the built-in ones (black, true and 11), so the checks below
    // cannot pass unless the copy took place.
    defaults.Gui_ScoreBackColor = kZGColorWhite;
    defaults.Player_StartOnClick = false;
    defaults.Spectro_WindSizeL2 = 13;
    defaults.Comment_Title = "Default title";
    defaults.Sound_FilePath = "/default.wav";
    defaults.Gui_TimeSelection = {5, 6};

    WKDocPrefs prefs = Defaults();
    prefs.Comment_Title = "Mine";
    prefs.Sound_FilePath = "/mine.wav";
    prefs.CopyFromDefaults(defaults);
    EXPECT_EQ(prefs.Gui_ScoreBackColor, kZGColorWhite);
    EXPECT_FALSE(prefs.Player_StartOnClick);
    EXPECT_EQ(prefs.Spectro_WindSizeL2, 13u);
    EXPECT_EQ(prefs.Comment_Title, "Mine");
    EXPECT_EQ(prefs.Sound_FilePath, ZKFilePath("/mine.wav"));
    // The interval {5, 6} held by the defaults must not arrive here: a selection made elsewhere
    // means nothing in this document.
    EXPECT_EQ(prefs.Gui_TimeSelection, kZGNullInterval);
}

// A setter returns true when the value differs from the one held, and then moves the stamp by one.
// Giving the same value again returns false and leaves the stamp alone.
TEST(WKDocPrefsTest, SettersReportAndMarkOnlyChanges) {
    WKDocPrefs prefs = Defaults();
    const ZKStampVers stamp = prefs.ChangeStamp();
    EXPECT_TRUE(prefs.SetCommentTitle("A"));
    EXPECT_FALSE(prefs.SetCommentTitle("A"));
    EXPECT_TRUE(prefs.SetCommentAuthor("B"));
    EXPECT_TRUE(prefs.SetCommentText("C"));
    EXPECT_TRUE(prefs.SetSoundFilePath("/s.wav"));
    EXPECT_FALSE(prefs.SetSoundFilePath("/s.wav"));
    EXPECT_TRUE(prefs.IsModified());
    // Six calls were made, but two repeated the value already held, so the stamp moved by four.
    EXPECT_EQ(prefs.ChangeStamp(), stamp + 4);

    // A copy carries the flag and the stamp; a clamp changes neither.
    WKDocPrefs copy = prefs;
    EXPECT_TRUE(copy.IsEqual(prefs));
    EXPECT_EQ(copy.ChangeStamp(), stamp + 4);
    // The value 30 is cut to 13 and the call still returns 0. Fields set from a parameter string
    // do not move the stamp.
    EXPECT_EQ(copy.SetupFromParametersString("Spectro_WindSizeL2=30"), 0);
    EXPECT_EQ(copy.Spectro_WindSizeL2, 13u);
    EXPECT_EQ(copy.ChangeStamp(), stamp + 4);
    // The stamps are equal here and the contents are not, so equal stamps alone do not prove equal
    // preferences; IsEqual compares the values.
    EXPECT_FALSE(copy.IsEqual(prefs));
}

TEST(WKDocPrefsTest, ViewSettersMarkEachChangeOnce) {
    WKDocPrefs prefs = Defaults();
    const ZGInterval time(1.5, 4.0);
    const ZGInterval freq(200.0, 880.0);
    // The set function makes the change and passes on the setter's answer, and holds looks at the
    // field afterwards. Both capture the preferences by reference, so the cases work on one object
    // and their changes add up.
    struct Case {
        const char* name;
        std::function<bool()> set;
        std::function<bool()> holds;
    };
    // The switches are negated when the function is called, not when the table is built. Each goes
    // from true to false, and holds expects false, which is why the starting values are asserted
    // below.
    const std::vector<Case> cases = {
        {"time", [&] { return prefs.SetTimeSelection(time); },
         [&] { return prefs.Gui_TimeSelection == time; }},
        {"freq", [&] { return prefs.SetFreqSelection(freq); },
         [&] { return prefs.Gui_FreqSelection == freq; }},
        {"sync", [&] { return prefs.SetSynchronizeBoxes(!prefs.Gui_SynchronizeBoxes); },
         [&] { return !prefs.Gui_SynchronizeBoxes; }},
        {"all layers", [&] { return prefs.SetSelectOnAllLayers(!prefs.Gui_SelectOnAllLayers); },
         [&] { return !prefs.Gui_SelectOnAllLayers; }},
        {"magnetism", [&] { return prefs.SetMagnetismEnabled(!prefs.Gui_MagnetismEnabled); },
         [&] { return !prefs.Gui_MagnetismEnabled; }},
    };
    ASSERT_TRUE(prefs.Gui_SynchronizeBoxes && prefs.Gui_SelectOnAllLayers &&
                prefs.Gui_MagnetismEnabled);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken anew for each case, so the difference of one belongs to that setter alone. The
        // modified flag stays set after the first case and cannot tell the later changes apart.
        const ZKStampVers stamp = prefs.ChangeStamp();
        EXPECT_TRUE(c.set());
        EXPECT_TRUE(c.holds());
        EXPECT_TRUE(prefs.IsModified());
        EXPECT_EQ(prefs.ChangeStamp(), stamp + 1);
    }
    // The same values again change nothing.
    const ZKStampVers stamp = prefs.ChangeStamp();
    // The cases above left the three switches false, so false is the value already held here.
    EXPECT_FALSE(prefs.SetTimeSelection(time));
    EXPECT_FALSE(prefs.SetFreqSelection(freq));
    EXPECT_FALSE(prefs.SetSynchronizeBoxes(false));
    EXPECT_FALSE(prefs.SetSelectOnAllLayers(false));
    EXPECT_FALSE(prefs.SetMagnetismEnabled(false));
    EXPECT_EQ(prefs.ChangeStamp(), stamp);
}

// An edited copy is handed back as a whole: equal values change nothing and return false,
// differing ones are taken over and count as one change.
TEST(WKDocPrefsTest, EditedValuesAreTakenOnlyWhenTheyDiffer) {
    WKDocPrefs prefs = Defaults();
    const ZKStampVers stamp = prefs.ChangeStamp();
    WKDocPrefs edited = prefs;
    EXPECT_FALSE(prefs.TakeEditedValues(edited));
    EXPECT_FALSE(prefs.IsModified());
    EXPECT_EQ(prefs.ChangeStamp(), stamp);

    // Assigned directly to the fields, as an editor working on a copy would, so these edits go
    // through no setter.
    edited.Comment_Text = "Edited apart";
    edited.Process_AutoStart = !prefs.Process_AutoStart;
    EXPECT_TRUE(prefs.TakeEditedValues(edited));
    EXPECT_EQ(prefs.Comment_Text, ZKString("Edited apart"));
    EXPECT_EQ(prefs.Process_AutoStart, edited.Process_AutoStart);
    EXPECT_TRUE(prefs.IsEqual(edited));
    EXPECT_TRUE(prefs.IsModified());
    // Two fields changed but the stamp moved once: the take-over is one edit, however many values
    // it brings.
    EXPECT_EQ(prefs.ChangeStamp(), stamp + 1);
}

TEST(WKDocPrefsTest, LogsItsMembersUnderAHeader) {
    const WKDocPrefs prefs = Defaults();
    LogCapture log;
    prefs.LogInfoPrefs();
    const std::vector<std::string> lines = log.Take();
    ASSERT_EQ(lines.size(), 24u);
    EXPECT_EQ(lines.front(), "Document Prefs:\n");
    EXPECT_EQ(lines[4], "Gui_ScoreBackColor                   ZGColor      (000;000;000;255)\n");
    EXPECT_EQ(lines.back(), "\n");
}

}  // namespace
