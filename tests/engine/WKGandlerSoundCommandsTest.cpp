// The executor's sound commands on WAV files written by the tests, with a scripted application
// interface that answers the dialogs and questions and notes the alerts.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/commands/WKGandlerParam.h"
#include "engine/env/WKEngineStatus.h"
#include "sound/descriptions/WKAudioInfo.h"
#include "sound/player/WKAudioSource.h"
#include "sound/providers/WKProviderStatus.h"
#include "tests/engine/ScriptedLibext.h"
#include "tests/tree/GrownTree.h"
#include "tree/selections/ZKTreeSel.h"

namespace {

using Lines = std::vector<std::string>;

constexpr uint32_t kRate = 44100;
// A tenth of a second of sound at kRate: 4410 / 44100 = 0.1 s. Tests check this number as the
// loaded frame count, and the last one checks the quotient as the played duration.
constexpr uint64_t kFrames = 4410;

// Fixture for the sound commands. The loaded sounds live in the shared provider manager, not in
// the fixture, so a test that runs several cases empties the manager at the start of each one.
// Taking the log also empties it, so a check sees just the lines written since the last Take; a
// step whose lines don't matter must still be followed by one before the next exact comparison.
class SoundCommands : public CommandsTest {
protected:
    // A 16-bit stereo WAV of kFrames frames at the name in the test's folder; its path.
    std::string Wav(const std::string& name) {
        const std::string path = folder / name;
        // The name may hold folders, as "new/deep/b.wav" does, and they must exist before the file
        // can be written.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and so compiles
        // only in a function returning void.
        EXPECT_TRUE(WriteSparseWav16(path, 2, kFrames, kRate));
        return path;
    }
    static WKProviderMgr& Providers() { return WKProviderMgr::sShared; }
    // The paths of the loaded sounds, in registration order.
    static std::vector<std::string> SoundPaths() {
        std::vector<std::string> paths;
        for (const WKProvider* provider : Providers().GetProviders()) {
            paths.emplace_back(provider->GetFilePath().c_str());
        }
        return paths;
    }
    // Empty strings are kept as empty paths at their place in the list, so a test can hand the
    // command a list with holes and see how it treats them.
    static ZKFilePathArray PathArray(const std::vector<std::string>& paths) {
        ZKFilePathArray array;
        for (const std::string& path : paths) array.push_back(ZKFilePath(path));
        return array;
    }
    // Loads the paths through the command, not interactively.
    void Load(const std::vector<std::string>& paths) {
        WKGandlerParam param(nullptr);
        param.WithOptionAsZKFilePathArray("SoundPaths", PathArray(paths));
        // A failure here leaves Load but not the test that called it, which runs on with the
        // sounds missing.
        ASSERT_EQ(gandler().DoCmd_ApplicationLoadSounds(param, false), 0);
        // Drops the load's own lines, so the caller's next comparison starts from an empty log.
        log.Take();
    }
};

TEST_F(SoundCommands, LoadTakesTheListBeforeThePathAndNeedsOneNonEmptyPath) {
    const std::string a = Wav("a.wav");
    const std::string b = Wav("b.wav");
    const std::string c = Wav("c.wav");
    // The refusal is logged without an "# Application" line before it: the load writes such a line
    // for each path it takes, and here it takes none. The replace command differs, as its own line
    // comes before the error.
    const Lines undefined = {"# ZKLib Error -597: Undefined parameter <SoundPath or SoundPaths>.\n",
                             "# Error -597.\n\n"};
    struct Case {
        const char* what;
        // Puts the case's options on a fresh parameter object; an option left out here is absent
        // for the command, which is not the same as one given empty.
        std::function<void(WKGandlerParam&)> options;
        int status;
        Lines lines;
        std::vector<std::string> loaded;
    };
    const Case cases[] = {
        {"no option", [](WKGandlerParam&) {}, kWKErrUndefinedParameter, undefined, {}},
        {"only empty paths",
         [&](WKGandlerParam& p) {
             // The list decides even when it holds nothing usable: the valid SoundPath beside it
             // is not a fallback, so the command fails and a.wav stays unloaded.
             p.WithOptionAsZKFilePathArray("SoundPaths", PathArray({"", ""}));
             p.WithOptionAsZKFilePath("SoundPath", a);
         },
         kWKErrUndefinedParameter,
         undefined,
         {}},
        {"one path",
         [&](WKGandlerParam& p) { p.WithOptionAsZKFilePath("SoundPath", a); },
         0,
         {"# Application LoadSound:\"a.wav\".\n", "# Ok\n\n"},
         {a}},
        {"the list and a path",
         [&](WKGandlerParam& p) {
             // The empty entry is skipped without an error and the single path is ignored: from
             // {b, "", c} plus a, just b and c are loaded, in list order, with one log line each
             // and one closing "# Ok".
             p.WithOptionAsZKFilePathArray("SoundPaths", PathArray({b, "", c}));
             p.WithOptionAsZKFilePath("SoundPath", a);
         },
         0,
         {"# Application LoadSound:\"b.wav\".\n", "# Application LoadSound:\"c.wav\".\n",
          "# Ok\n\n"},
         {b, c}},
    };
    // Within the loop c is the case and hides the path of the same name; the lambdas above were
    // bound to the path, so they still load c.wav.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Providers().RemoveAllProviders();
        log.Take();
        WKGandlerParam param(nullptr);
        c.options(param);
        EXPECT_EQ(gandler().DoCmd_ApplicationLoadSounds(param, false), c.status);
        EXPECT_EQ(log.Take(), c.lines);
        EXPECT_EQ(SoundPaths(), c.loaded);
        for (const WKProvider* provider : Providers().GetProviders()) {
            EXPECT_EQ(provider->GetLoadState(), WKProvider::kLoadDone);
            // The frame count shows that the file itself was read, not merely that its path was
            // registered.
            EXPECT_EQ(provider->GetFileInfo().frameCount, kFrames);
        }
    }
}

TEST_F(SoundCommands, InteractiveLoadWithoutOptionLoadsWhatTheUserChooses) {
    const std::string a = Wav("a.wav");
    const std::string b = Wav("b.wav");
    WKGandlerParam param(nullptr);
    // The engine's own interface chooses nothing: nothing is loaded, nothing logged.
    EXPECT_EQ(gandler().DoCmd_ApplicationLoadSounds(param, true), 0);
    // Choosing nothing counts as success with no effect: status 0 and not even a closing "# Ok"
    // line.
    EXPECT_TRUE(log.Take().empty());
    EXPECT_TRUE(SoundPaths().empty());

    ScriptedLibext& script = Script();
    script.chooseFiles = true;
    script.chosenFiles = PathArray({a, b});
    // The standard dialog takes no parameters, so it reaches the load as an interactive one
    // without options, and the files come from the script's answer.
    EXPECT_EQ(gandler().DoCmd_ApplicationStandardDialog(kWKGandlerDialogLoadSounds), 0);
    ASSERT_EQ(script.dialogs.size(), 1u);
    EXPECT_EQ(script.dialogs[0].title, "Load Sound-Files");
    EXPECT_TRUE(script.dialogs[0].multiple);
    EXPECT_EQ(log.Take(), (Lines{"# Application LoadSound:\"a.wav\".\n",
                                 "# Application LoadSound:\"b.wav\".\n", "# Ok\n\n"}));
    EXPECT_EQ(SoundPaths(), (std::vector<std::string>{a, b}));

    // With an option there is nothing to ask.
    WKGandlerParam given(nullptr);
    given.WithOptionAsZKFilePath("SoundPath", a);
    EXPECT_EQ(gandler().DoCmd_ApplicationLoadSounds(given, true), 0);
    // Still the one dialog from the step before, although the script would answer another.
    EXPECT_EQ(script.dialogs.size(), 1u);
}

TEST_F(SoundCommands, ReplaceChecksItsPathsInOrderAndTakesAnIdentifierForTheOldOne) {
    const std::string a = Wav("a.wav");
    const std::string b = Wav("b.wav");
    Load({a});
    // Kept for the end of the test, where the replaced sound must still carry the same identifier.
    const WKProviderID id = Providers().GetProviders()[0]->GetID();
    struct Case {
        const char* what;
        const char* oldPath;
        const char* newPath;
        std::string name;
    };
    // The old path is checked before the new one: with both missing the error names OldPath, and
    // SoundPath is named only once the old path is given. An empty path is refused just like a
    // missing one.
    const Case refusals[] = {
        {"no option", nullptr, nullptr, "OldPath"},
        {"no new path", "a.wav", nullptr, "SoundPath"},
        {"an empty old path", "", "b.wav", "OldPath"},
        {"an empty new path", "a.wav", "", "SoundPath"},
    };
    for (const Case& c : refusals) {
        SCOPED_TRACE(c.what);
        WKGandlerParam param(nullptr);
        // An empty name must become an empty path; joined to the folder it would name the folder
        // itself and the case would test something else. A null pointer is handled below by not
        // setting the option at all.
        const auto inFolder = [&](const char* name) {
            return name[0] != '\0' ? ZKFilePath(folder / name) : ZKFilePath();
        };
        if (c.oldPath != nullptr) param.WithOptionAsZKFilePath("OldPath", inFolder(c.oldPath));
        if (c.newPath != nullptr) param.WithOptionAsZKFilePath("SoundPath", inFolder(c.newPath));
        EXPECT_EQ(gandler().DoCmd_ApplicationReplaceSound(param, false), kWKErrUndefinedParameter);
        const Lines lines = log.Take();
        // The command's own line, the undefined parameter and the closing error. The count is
        // asserted first because the next check indexes the second line.
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[1], "# ZKLib Error -597: Undefined parameter <" + c.name + ">.\n");
        EXPECT_EQ(SoundPaths(), std::vector<std::string>{a});
    }

    WKGandlerParam unknown(nullptr);
    // Both options are filled in, so the parameter checks pass and the refusal comes from the
    // lookup: no sound was loaded from c.wav.
    unknown.WithOptionAsZKFilePath("OldPath", folder / "c.wav");
    unknown.WithOptionAsZKFilePath("SoundPath", b);
    EXPECT_EQ(gandler().DoCmd_ApplicationReplaceSound(unknown, false), kWKErrProviderNotFound);
    EXPECT_EQ(log.Take().back(), "# Error -572.\n\n");

    WKGandlerParam byID(nullptr);
    // A "#" followed by the number stands for a loaded sound in place of its path; identifier 7
    // would be written "#7". The log then shows this text where it would otherwise show the old
    // file's name.
    byID.WithOptionAsZKFilePath("OldPath", "#" + std::to_string(id));
    byID.WithOptionAsZKFilePath("SoundPath", b);
    EXPECT_EQ(gandler().DoCmd_ApplicationReplaceSound(byID, false), 0);
    EXPECT_EQ(log.Take(),
              (Lines{"# Application ReplaceSound:\"#" + std::to_string(id) + "\" By:\"b.wav\".\n",
                     "# Ok\n\n"}));
    ASSERT_EQ(SoundPaths(), std::vector<std::string>{b});
    // The replacement keeps the sound's identifier and changes only the file behind it, so
    // whatever refers to the sound by number still finds it.
    EXPECT_EQ(Providers().GetProviders()[0]->GetID(), id);
    EXPECT_EQ(Providers().GetProviders()[0]->GetLoadState(), WKProvider::kLoadDone);
}

TEST_F(SoundCommands, InteractiveReplaceAsksForTheFileOfALoadedSoundOnly) {
    const std::string a = Wav("a.wav");
    const std::string b = Wav("b.wav");
    Load({a});
    ScriptedLibext& script = Script();

    // No loaded sound of that path: no dialog, and the new path is missing.
    WKGandlerParam none(nullptr);
    none.WithOptionAsZKFilePath("OldPath", folder / "c.wav");
    // Being interactive does not help here: without a loaded sound to replace, the command goes on
    // to the ordinary parameter check and fails on the missing new path.
    EXPECT_EQ(gandler().DoCmd_ApplicationReplaceSound(none, true), kWKErrUndefinedParameter);
    EXPECT_TRUE(script.dialogs.empty());
    EXPECT_EQ(log.Take(), (Lines{"# Application ReplaceSound:\"c.wav\" By:\"\".\n",
                                 "# ZKLib Error -597: Undefined parameter <SoundPath>.\n",
                                 "# Error -597.\n\n"}));

    WKGandlerParam param(nullptr);
    param.WithOptionAsZKFilePath("OldPath", a);
    // The script has not been told to choose files yet, so the dialog is opened and comes back
    // empty. That is a cancel: status 0, nothing logged, the old sound untouched.
    EXPECT_EQ(gandler().DoCmd_ApplicationReplaceSound(param, true), 0);
    ASSERT_EQ(script.dialogs.size(), 1u);
    EXPECT_EQ(script.dialogs[0].title, "Replace Sound <a>");
    EXPECT_FALSE(script.dialogs[0].multiple);
    EXPECT_EQ(script.dialogs[0].previous, a);
    EXPECT_TRUE(log.Take().empty());
    EXPECT_EQ(SoundPaths(), std::vector<std::string>{a});

    script.chooseFiles = true;
    // Two files are offered although the dialog asks for one; the first, b.wav, is taken and the
    // second ignored.
    script.chosenFiles = PathArray({b, a});
    EXPECT_EQ(gandler().DoCmd_ApplicationReplaceSound(param, true), 0);
    EXPECT_EQ(log.Take(),
              (Lines{"# Application ReplaceSound:\"a.wav\" By:\"b.wav\".\n", "# Ok\n\n"}));
    EXPECT_EQ(SoundPaths(), std::vector<std::string>{b});
}

TEST_F(SoundCommands, RetrievalFindsMovedSoundsAndTellsTheUser) {
    ScriptedLibext& script = Script();
    WKGandlerParam param(nullptr);
    // Nothing lost: neither a folder is asked for nor anything logged.
    EXPECT_EQ(gandler().DoCmd_ApplicationRetrieveLostSounds(param, true), 0);
    EXPECT_TRUE(script.dialogs.empty());
    EXPECT_TRUE(log.Take().empty());

    struct Case {
        const char* what;
        // The sounds as their documents knew them, and whether they recorded a description.
        std::vector<std::string> names;
        // Decides how strongly a file can be matched. With a description the file found agrees
        // with it in channels, frames and rate, and the alert carries no warning; without one only
        // the file name is left to compare, and the alert counts the sound as weakly identified.
        bool described;
        // The files written in the searched folder.
        std::vector<std::string> moved;
        std::string alert;
        std::vector<std::string> found;
    };
    // The third case shows how the numbers relate: a.wav and x/a.wav share a file name, and both
    // are found in new/a.wav. Both count as retrieved, 2 of 2, but two sounds on one file are
    // merged, so 1 duplicate is removed and one path remains. A sound that is not found keeps its
    // old path, as a.wav does in the second and fourth cases.
    const Case cases[] = {
        {"two described sounds",
         {"a.wav", "b.wav"},
         true,
         {"a.wav", "deep/b.wav"},
         "Has retrieved 2 sound(s) on a total of 2.",
         {"new/a.wav", "new/deep/b.wav"}},
        {"by name alone",
         {"a.wav", "b.wav"},
         false,
         {"deep/b.wav"},
         "Has retrieved 1 sound(s) on a total of 2.\n\nWarning: 1 of those sound(s) have been "
         "identified weakly (only by their file name).",
         {"old/a.wav", "new/deep/b.wav"}},
        {"one file for two sounds",
         {"a.wav", "x/a.wav"},
         true,
         {"a.wav"},
         "Has retrieved 2 sound(s) on a total of 2. 1 duplicate(s) have been removed.",
         {"new/a.wav"}},
        {"nothing found", {"a.wav"}, true, {"c.wav"}, "Can't retrieved any sound.", {"old/a.wav"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Providers().RemoveAllProviders();
        // Files left by an earlier case would be found again: the a.wav written for the third case
        // would turn the fourth, which expects nothing, into a success.
        std::filesystem::remove_all(folder / "new");
        script.alerts.clear();
        const WKAudioInfo info = [] {
            WKAudioInfo described;
            // The same channels, frames and rate that Wav() writes, so the recorded description
            // agrees with the moved file.
            described.Setup(2, kFrames, kRate);
            return described;
        }();
        for (const std::string& name : c.names) {
            WKProvider* provider =
                Providers().RegisterProvider(ZKFilePath(folder / ("old/" + name)));
            // Nothing is ever written under "old", so registering the path gives a lost sound at
            // once; the search has work to do only because of this.
            ASSERT_EQ(provider->GetError(), WKProvider::kErrorLost);
            if (c.described) provider->SetSavedInfo(info);
        }
        for (const std::string& name : c.moved) Wav("new/" + name);
        log.Take();
        WKGandlerParam search(nullptr);
        search.WithOptionAsZKFilePath("BasePath", folder / "new");
        EXPECT_EQ(gandler().DoCmd_ApplicationRetrieveLostSounds(search, true), 0);
        EXPECT_EQ(script.alerts, std::vector<std::string>{c.alert});
        const Lines lines = log.Take();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(),
                  "# Application RetrieveLostSounds From:\"" + folder / "new" + "\".\n");
        EXPECT_EQ(lines.back(), "# Ok\n\n");
        std::vector<std::string> expected;
        for (const std::string& name : c.found) expected.push_back(folder / name);
        EXPECT_EQ(SoundPaths(), expected);
    }
    // Every search above was interactive but named its BasePath, so no folder had to be asked for.
    EXPECT_TRUE(script.dialogs.empty());
    // The sound left from the last case was not found, and it stays registered and marked lost
    // rather than being dropped.
    for (const WKProvider* provider : Providers().GetProviders()) {
        EXPECT_EQ(provider->GetError(), WKProvider::kErrorLost);
    }
}

TEST_F(SoundCommands, RetrievalAsksForTheFolderOnlyWhenInteractive) {
    // One lost sound is needed: with none, the command ends with 0 before it looks at the folder,
    // and neither the error nor the dialog below would appear.
    Providers().RegisterProvider(ZKFilePath(folder / "old/a.wav"));
    log.Take();
    WKGandlerParam param(nullptr);
    EXPECT_EQ(gandler().DoCmd_ApplicationRetrieveLostSounds(param, false),
              kWKErrUndefinedParameter);
    EXPECT_EQ(log.Take(), (Lines{"# Application RetrieveLostSounds From:\"\".\n",
                                 "# ZKLib Error -597: Undefined parameter <BasePath>.\n",
                                 "# Error -597.\n\n"}));

    ScriptedLibext& script = Script();
    // The script has no folder set yet, so the dialog is cancelled: status 0, no log and no alert.
    EXPECT_EQ(gandler().DoCmd_ApplicationStandardDialog(kWKGandlerDialogRetrieveLostSounds), 0);
    ASSERT_EQ(script.dialogs.size(), 1u);
    EXPECT_EQ(script.dialogs[0].title, "Choose Directory to Retrieve Lost Sounds");
    EXPECT_TRUE(log.Take().empty());
    EXPECT_TRUE(script.alerts.empty());

    const std::string moved = Wav("new/a.wav");
    // The trailing slash is deliberate input: the log repeats the folder as it was chosen, while
    // the path of the sound found must come out as "new/a.wav" without a doubled separator.
    script.chosenFolder = folder / "new/";
    EXPECT_EQ(gandler().DoCmd_ApplicationRetrieveLostSounds(param, true), 0);
    EXPECT_EQ(SoundPaths(), std::vector<std::string>{moved});
    EXPECT_EQ(log.Take().front(),
              "# Application RetrieveLostSounds From:\"" + folder / "new/" + "\".\n");
    EXPECT_EQ(script.alerts.size(), 1u);
}

TEST_F(SoundCommands, PurgeReleasesUnusedSoundsOnceTheUserAgrees) {
    // Written once for all the cases, which load the first one, two or three of them.
    const std::vector<std::string> wavs{Wav("a.wav"), Wav("b.wav"), Wav("c.wav")};
    GrownTree grown;
    GrowSample(grown);
    // Gives the purge a pasteboard to empty by copying node 3 of the sample tree. The assertion is
    // allowed here because the lambda returns nothing.
    const auto copyToPasteboard = [&] {
        ASSERT_EQ(grown.tree().WriteTreeSelToCache(&ZKTreePasteboard::sShared,
                                                   ZKTreeSelWithNodeID(&grown.tree(), 3)),
                  0);
    };
    ScriptedLibext& script = Script();
    const std::string question = "Are you sure you want to release unused sounds ?";
    // Added to the question only when the pasteboard holds something, so the cases with an empty
    // one expect the bare question.
    const std::string emptying = "\n\nBy doing this, you will also empty the pasteboard.";
    struct Case {
        const char* what;
        bool interactive;
        bool pasteboard;
        bool answer;
        // How many of the three files are loaded. The first is held, so an agreed purge releases
        // this number less one: 3 gives "2 sounds", 2 gives "1 sound", 1 gives "No sound to
        // release."
        int sounds;
        std::vector<std::string> questions;
        std::vector<std::string> alerts;
        std::string result;
        size_t kept;
    };
    // A call that is not interactive purges without asking or alerting, so its false answer is not
    // used. A refusal keeps all three sounds and the pasteboard, and closes the log with "#
    // Canceled."
    const Case cases[] = {
        {"not interactive", false, true, false, 3, {}, {}, "# Ok\n\n", 1},
        {"refused", true, true, false, 3, {question + emptying}, {}, "# Canceled.\n\n", 3},
        {"agreed",
         true,
         true,
         true,
         3,
         {question + emptying},
         {"Has released 2 sounds."},
         "# Ok\n\n",
         1},
        {"one sound", true, false, true, 2, {question}, {"Has released 1 sound."}, "# Ok\n\n", 1},
        {"no sound", true, false, true, 1, {question}, {"No sound to release."}, "# Ok\n\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Providers().RemoveAllProviders();
        Load(std::vector<std::string>(wavs.begin(), wavs.begin() + c.sounds));
        // The first sound is held, as a playing Score's player holds its sound.
        WKProvider* held = Providers().GetProviders()[0];
        // Without the hold the first sound would be as unused as the others. It is paired with the
        // Unhold at the end of the case, before the next one removes all the providers.
        held->Hold();
        ZKTreePasteboard::sShared.Clear();
        if (c.pasteboard) copyToPasteboard();
        script.questions.clear();
        script.alerts.clear();
        script.answerOk = c.answer;
        WKGandlerParam param(nullptr);
        EXPECT_EQ(gandler().DoCmd_ApplicationPurgeUnusedSounds(param, c.interactive), 0);
        EXPECT_EQ(script.questions, c.questions);
        EXPECT_EQ(script.alerts, c.alerts);
        const Lines lines = log.Take();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), "# Application PurgeUnusedSounds.\n");
        EXPECT_EQ(lines.back(), c.result);
        EXPECT_EQ(Providers().GetProviders().size(), c.kept);
        EXPECT_EQ(Providers().GetProviders()[0], held);
        // The pasteboard ends up empty whenever the purge went ahead, that is when the user agreed
        // or was not asked. Only the refused case leaves it filled.
        EXPECT_EQ(ZKTreePasteboard::sShared.IsEmpty(), c.answer || !c.interactive);
        held->Unhold();
    }

    // The engine's own interface never agrees; the standard dialog gives 0 whatever happened.
    gandler().SetWKLibExtendedFunctions(nullptr);
    // Filled again so that a purge wrongly carried out would show; the refusal must leave it as it
    // is.
    copyToPasteboard();
    EXPECT_EQ(gandler().DoCmd_ApplicationStandardDialog(kWKGandlerDialogPurgeUnusedSounds), 0);
    EXPECT_EQ(log.Take().back(), "# Canceled.\n\n");
    EXPECT_FALSE(ZKTreePasteboard::sShared.IsEmpty());
}

}  // namespace

namespace {

// A registered Score that plays the sound, bound as a document opened over it is.
WKDocument* ScoreOver(const std::string& sound) {
    auto* score = new WKDocument(kWKDocumentTypeScore, kWKDocumentFlagMixesAudio);
    EXPECT_EQ(score->OnDocumentNew(ZKString(), 0, false), 0);
    // The path goes into the preferences first and the synchronization then binds the Score's
    // player to it. The modified mark is cleared last, so a mark seen later in a test comes from
    // the command and not from this setup.
    score->Prefs().SetSoundFilePath(ZKFilePath(sound));
    score->SynchronizeAllAndNotifyGandlerListeners();
    score->SetModified(kWKModifiedNone);
    return score;
}

std::string SoundPathOf(const WKDocument& score) {
    return score.Prefs().Sound_FilePath.c_str();
}

double PlayedDuration(const WKDocument& score) {
    // The end of the sound's interval in seconds, taken as the duration of the file being played.
    return score.AudioSource()->Player().GetSoundInterval().end;
}

}  // namespace

// A sound replaced by a shorter one: every Score over it names, plays and will save the new file,
// marked changed; a Score over another sound is left as it was.
TEST_F(SoundCommands, ReplaceMovesEveryScoreOverTheSoundToTheNewFile) {
    const std::string ten = folder / "ten.wav";
    const std::string three = folder / "three.wav";
    const std::string other = folder / "other.wav";
    // Ten seconds are 10 * 44100 = 441000 frames and three seconds 132300. The lengths differ so
    // that the played duration tells which file a Score is bound to.
    ASSERT_TRUE(WriteSparseWav16(ten, 2, 10 * kRate, kRate));
    ASSERT_TRUE(WriteSparseWav16(three, 2, 3 * kRate, kRate));
    ASSERT_TRUE(WriteSparseWav16(other, 2, 10 * kRate, kRate));
    WKDocument* first = ScoreOver(ten);
    WKDocument* second = ScoreOver(ten);
    // As long as the sound being replaced but another file, so a replacement that reached this
    // Score too would show in its path, its duration and its modified mark.
    WKDocument* apart = ScoreOver(other);
    ASSERT_DOUBLE_EQ(PlayedDuration(*first), 10.0);

    WKGandlerParam param(nullptr);
    param.WithOptionAsZKFilePath("OldPath", ten);
    param.WithOptionAsZKFilePath("SoundPath", three);
    ASSERT_EQ(gandler().DoCmd_ApplicationReplaceSound(param, false), 0);
    for (const WKDocument* score : {first, second}) {
        EXPECT_EQ(SoundPathOf(*score), three);
        EXPECT_EQ(score->ModifiedLevel(), kWKModifiedStrong);
        EXPECT_DOUBLE_EQ(PlayedDuration(*score), 3.0);
    }
    EXPECT_EQ(SoundPathOf(*apart), other);
    EXPECT_FALSE(apart->IsModified());
    EXPECT_DOUBLE_EQ(PlayedDuration(*apart), 10.0);
}

// A lost sound found again: the Score over it names and plays the file found, marked changed.
TEST_F(SoundCommands, RetrievalMovesTheScoreOverALostSoundToTheFileFound) {
    ScriptedLibext& script = Script();
    const std::string lost = folder / "old/gone.wav";
    WKDocument* score = ScoreOver(lost);
    ASSERT_FALSE(score->AudioSource()->Player().IsValidSoundFile());
    // Written only after the Score was bound, and in another folder under the same name, so the
    // Score starts with a lost sound and the search can match it by name.
    const std::string found = Wav("new/gone.wav");

    WKGandlerParam param(nullptr);
    param.WithOptionAsZKFilePath("BasePath", folder / "new");
    ASSERT_EQ(gandler().DoCmd_ApplicationRetrieveLostSounds(param, true), 0);
    // Found by its name alone: a Score records no description of its sound.
    ASSERT_EQ(script.alerts.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this tests a prefix; the
    // warning about weak identification may follow it.
    EXPECT_EQ(script.alerts[0].rfind("Has retrieved 1 sound(s) on a total of 1.", 0), 0u)
        << script.alerts[0];
    EXPECT_EQ(SoundPathOf(*score), found);
    EXPECT_EQ(score->ModifiedLevel(), kWKModifiedStrong);
    EXPECT_TRUE(score->AudioSource()->Player().IsValidSoundFile());
    // The cast is needed: as integers 4410 / 44100 would be 0, not the expected 0.1 s.
    EXPECT_DOUBLE_EQ(PlayedDuration(*score), static_cast<double>(kFrames) / kRate);
}
