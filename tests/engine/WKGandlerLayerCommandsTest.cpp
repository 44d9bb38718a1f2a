// The executor's layer, symbol, marker and shape commands, and its generic dispatch by command
// identifier, on a Score.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <ostream>
#include <string>

#include "engine/commands/WKCommands.h"
#include "engine/commands/WKGandler.h"
#include "engine/commands/WKGandlerParam.h"
#include "engine/documents/WKTreeHandler.h"
#include "engine/prefs/WKDocPrefs.h"
#include "graphics/geometry/ZGGeometry.h"
#include "kernel/system/ZKSys.h"
#include "objects/layers/ZKObjectLayerMarker.h"
#include "objects/layers/ZKObjectLayerSymbol.h"
#include "objects/plugin/ZKObject.h"
#include "objects/shapes/ZKObjectMarker.h"
#include "objects/shapes/ZKObjectShape.h"
#include "sound/player/WKAudioSource.h"
#include "sound/player/WKSoundPlayer.h"
#include "sound/providers/WKProviderMgr.h"
#include "tests/engine/CommandScore.h"
#include "tests/kernel/FileTestSupport.h"
#include "tests/sound/ProviderFixtures.h"
#include "tree/history/ZKTreeHistory.h"
#include "tree/nodes/ZKNode.h"
#include "tree/selections/ZKTreeSel.h"

namespace {

// The tests share this executor. The document, selection, target and options travel in the
// parameter, which also brings back the action's name and results.
WKGandler& Gandler() {
    return WKGandler::sShared;
}

// LayerRow mentions the fixture in its function types, while the fixture is built on LayerRow, so
// this name has to come first.
class LayerCommandRows;

// One command run: what the test prepares (selection, target, options; anything the tree needs
// first, outside the history), the command, then its log, the name it gave its action, the Edit
// menu's undo item afterwards, its status, and what the tree must show (may be empty).
struct LayerRow {
    const char* label;
    std::function<void(LayerCommandRows& fixture, WKGandlerParam& param)> prepare;
    std::function<int(WKGandlerParam& param)> run;
    // Compared line by line from the start. An empty string skips its line, as for error lines
    // whose text varies, and an empty list means that nothing may be logged at all.
    LogLines log;
    // Checked for failing rows too, since a command can name its action before it is refused.
    const char* actionName;
    // "Undo " with nothing after it means that the history has no step to take back.
    const char* undoText;
    int status;
    std::function<void(LayerCommandRows& fixture, const WKGandlerParam& param)> verify;
};

void PrintTo(const LayerRow& row, std::ostream* os) {
    *os << row.label;
}

// The accessors open the fixture's state to the table's lambdas, which are not members of it.
class LayerCommandRows : public CommandScore, public ::testing::WithParamInterface<LayerRow> {
public:
    std::vector<ZKNode*>& Symbols() { return symbols; }
    ZKNode* SymbolLayer() const { return symbolLayer; }
    ZKNode* MarkerLayer() const { return markerLayer; }
    CountingScore& Score() { return *score; }
    ZKTreeSel Select(const std::vector<ZKNode*>& nodes) const { return Selection(nodes); }
    // A marker at the position added to the marker layer outside the history; its node.
    ZKNode* AddMarker(double position) {
        // The arguments are a printf-style format: 100 gives a marker at x = 100 and y = 0.
        ZKObject* marker = ZKNew<ZKObjectMarker>("-pos:(%lf;0)", position);
        // EXPECT_ rather than ASSERT_, because the function returns a value; hence also the null
        // test on the way out.
        EXPECT_EQ(score->TreeHandler().DoEasyAddNewObject(&marker, markerLayer->Object(),
                                                          kZKLinkModeLastChild),
                  0);
        // Reopening drops the addition from the history. Without it, the row of a refused
        // translation would find a step to undo where it expects none.
        EXPECT_EQ(score->History().Reopen(), 0);
        return marker != nullptr ? marker->Node() : nullptr;
    }
};

void SelectStar(LayerCommandRows& f, WKGandlerParam& p) {
    p.Action().WithTreeSel(f.Select({f.Symbols()[0]}));
}
void SelectBoth(LayerCommandRows& f, WKGandlerParam& p) {
    p.Action().WithTreeSel(f.Select({f.Symbols()[0], f.Symbols()[1]}));
}
// Supplies the parent for a new marker; the marker commands take it from the action's target and
// not from the selection.
void AtMarkerLayer(LayerCommandRows& f, WKGandlerParam& p) {
    p.Action().WithTargetNode(f.MarkerLayer(), kZKLinkModeLastChild);
}
// For rows whose command must manage without selection, target or options.
void Nothing(LayerCommandRows&, WKGandlerParam&) {}

// The last child of the node's object's node, as an object.
ZKObject* LastChildObject(const ZKNode* node) {
    const ZKNode* child = node->LastChild();
    return child != nullptr ? child->Object() : nullptr;
}

TEST_P(LayerCommandRows, LogsNamesAndRecordsAsItsRowSays) {
    const LayerRow& row = GetParam();
    WKGandlerParam param(score);
    // Preparation may itself log and notify, so the log is emptied and the counter cleared after
    // it and before the run.
    row.prepare(*this, param);
    log.Take();
    score->notified = 0;
    EXPECT_EQ(row.run(param), row.status);
    const LogLines lines = log.Take();
    // The error lines between the command line and the result line carry the time.
    ASSERT_GE(lines.size(), row.log.size());
    for (size_t i = 0; i < row.log.size(); ++i) {
        // An empty entry still uses up its index, which keeps the following entry matched with its
        // own line.
        if (row.log[i].empty()) continue;
        EXPECT_EQ(lines[i], row.log[i]) << i;
    }
    // Three cases: an empty list demands silence, a successful row must end with the Ok line, and
    // a failing row has already given its error result in its own list.
    if (row.log.empty()) {
        EXPECT_TRUE(lines.empty());
    } else if (row.status == 0) {
        EXPECT_EQ(lines.back(), "# Ok\n\n");
    }
    EXPECT_EQ(param.Action().ActionName(), row.actionName);
    ZKString undo;
    // Asks for the undo text as a menu would show it, which is how a row proves that its command
    // recorded a step or none.
    Gandler().GetUndoRedoState(kWKCmdID_EditUndo, param, &undo);
    EXPECT_EQ(undo, row.undoText);
    // One notice for a command that worked and logged. A failure gives none, and neither does a
    // command that returns 0 in silence, such as a marker at play time without a player.
    EXPECT_EQ(score->notified, row.status == 0 && !row.log.empty() ? 1 : 0);
    // Rows that have nothing more to check leave the function empty, and calling an empty
    // std::function would throw.
    if (row.verify) row.verify(*this, param);
}

// Takes a pointer to member, so the table can name a command without repeating the call on the
// shared executor.
int Run(int (WKGandler::*command)(WKGandlerParam&), WKGandlerParam& param) {
    return (Gandler().*command)(param);
}

// Pastes the name onto DoCmd_, so COMMAND(SymbolsAlign) calls DoCmd_SymbolsAlign. It fits commands
// whose sole argument is the parameter.
#define COMMAND(name) [](WKGandlerParam& p) { return Run(&WKGandler::DoCmd_##name, p); }

// The rows follow LayerRow's field order: label, preparation, command, log, action name, undo
// text, status, check. Each runs on a Score of its own, so their order does not matter.
const LayerRow kLayerRows[] = {
    {"AlignUnknown",
     [](LayerCommandRows& f, WKGandlerParam& p) {
         SelectBoth(f, p);
         // No alignment has the value 7. The line says "Unknown", the action keeps the general
         // name "Align" and the status is -597.
         p.WithOptionAsUInt("Alignment", 7);
     },
     COMMAND(SymbolsAlign),
     {"# Test Vector:\"<list>\" Align (Unknown).\n", "", "# Error -597.\n\n"},
     "Align",
     "Undo ",
     -597,
     {}},
    {"AlignFromTheOption",
     [](LayerCommandRows& f, WKGandlerParam& p) {
         SelectBoth(f, p);
         // Value 4 selects VerLeft. The general command then takes the specific name "Align
         // Vertical Left" for both the action and the undo text.
         p.WithOptionAsUInt("Alignment", 4);
     },
     COMMAND(SymbolsAlign),
     {"# Test Vector:\"<list>\" Align (VerLeft).\n"},
     "Align Vertical Left",
     "Undo Align Vertical Left",
     0,
     [](LayerCommandRows& f, const WKGandlerParam&) {
         // Moon's left side meets Star's.
         EXPECT_EQ(ZKObjectShape::GetMapBoundsBox(f.Symbols()[1]->Object()).x0, 0.0);
     }},
    {"AlignHorTop",
     SelectBoth,
     COMMAND(SymbolsAlignHorTop),
     {"# Test Vector:\"<list>\" Align (HorTop).\n"},
     "Align Horizontal Top",
     "Undo Align Horizontal Top",
     0,
     [](LayerCommandRows& f, const WKGandlerParam&) {
         // The top alignment is measured on y1, as the left alignment is on x0.
         EXPECT_EQ(ZKObjectShape::GetMapBoundsBox(f.Symbols()[0]->Object()).y1, 25.0);
     }},
    {"MarkerWithoutMapPos",
     AtMarkerLayer,
     COMMAND(MarkerNewAtMapPos),
     {"# Marker New at MapPos:0.000.\n", "", "# Error -597.\n\n"},
     "New Marker",
     "Undo ",
     -597,
     [](LayerCommandRows& f, const WKGandlerParam&) {
         // Without the option the line still shows a position, 0.000, but the command is refused
         // and no marker is made at zero.
         EXPECT_EQ(f.MarkerLayer()->CountChildren(), 0u);
     }},
    {"MarkerAtMapPos",
     [](LayerCommandRows& f, WKGandlerParam& p) {
         AtMarkerLayer(f, p);
         // The line prints the position with three decimals, so 250.0 appears as 250.000.
         p.WithOptionAsFloat64("MapPos", 250.0);
     },
     COMMAND(MarkerNewAtMapPos),
     {"# Marker New at MapPos:250.000.\n"},
     "New Marker",
     "Undo New Marker",
     0,
     [](LayerCommandRows& f, const WKGandlerParam&) {
         const auto* marker = static_cast<const ZKObjectMarker*>(LastChildObject(f.MarkerLayer()));
         // The cast keeps a null pointer null, so testing here covers a layer that received no
         // marker.
         ASSERT_NE(marker, nullptr);
         EXPECT_EQ(marker->GetPosition().x, 250.0);
     }},
    {"MarkerAtANaNMapPos",
     [](LayerCommandRows& f, WKGandlerParam& p) {
         AtMarkerLayer(f, p);
         // The command line is skipped in this row's log because the printed form of a NaN varies
         // between C libraries. The status is -596, not the -597 of a missing option.
         p.WithOptionAsFloat64("MapPos", std::numeric_limits<double>::quiet_NaN());
     },
     COMMAND(MarkerNewAtMapPos),
     {"", "", "# Error -596.\n\n"},
     "New Marker",
     "Undo ",
     -596,
     [](LayerCommandRows& f, const WKGandlerParam&) {
         EXPECT_EQ(f.MarkerLayer()->CountChildren(), 0u);
     }},
    {"MarkerAtAnInfiniteMapPos",
     [](LayerCommandRows& f, WKGandlerParam& p) {
         AtMarkerLayer(f, p);
         // An infinity prints the same way everywhere as "-inf", so this row can check its command
         // line; the refusal is the same as for NaN.
         p.WithOptionAsFloat64("MapPos", -std::numeric_limits<double>::infinity());
     },
     COMMAND(MarkerNewAtMapPos),
     {"# Marker New at MapPos:-inf.\n", "", "# Error -596.\n\n"},
     "New Marker",
     "Undo ",
     -596,
     [](LayerCommandRows& f, const WKGandlerParam&) {
         EXPECT_EQ(f.MarkerLayer()->CountChildren(), 0u);
     }},
    {"MarkerAtPlayTimeWithoutAPlayer",
     Nothing,
     COMMAND(MarkerNewAtPlayTime),
     {},
     "",
     "Undo ",
     0,
     [](LayerCommandRows& f, const WKGandlerParam&) {
         // The command returns 0 here, but it logs nothing, names no action and adds no marker.
         EXPECT_EQ(f.MarkerLayer()->CountChildren(), 0u);
     }},
    {"TranslateLedByAMarker",
     [](LayerCommandRows& f, WKGandlerParam& p) {
         // The marker leads the selection and so gives the action its name, "Move Markers". The
         // star after it makes the selection mixed: the line falls back to "Shape" and the move is
         // refused with -687.
         ZKNode* marker = f.AddMarker(100);
         p.Action().WithTreeSel(f.Select({marker, f.Symbols()[0]}));
         p.WithOptionAsZGPoint("MapOffset", ZGPoint{5, 0});
     },
     COMMAND(ShapesTranslate),
     {"# Shape:\"<list>\" Translate.\n"},
     "Move Markers",
     "Undo ",
     -687,
     {}},
    {"TranslateMarkers",
     [](LayerCommandRows& f, WKGandlerParam& p) {
         // A braced list is evaluated from left to right, so the marker at 100 is added first and
         // the one at 200 becomes the layer's last child. The check relies on that.
         p.Action().WithTreeSel(f.Select({f.AddMarker(100), f.AddMarker(200)}));
         // The offset has a y part of 3 so that the check can show it being dropped.
         p.WithOptionAsZGPoint("MapOffset", ZGPoint{5, 3});
     },
     COMMAND(ShapesTranslate),
     {"# Marker:\"<list>\" Translate.\n"},
     "Move Markers",
     "Undo Move Markers",
     0,
     [](LayerCommandRows& f, const WKGandlerParam&) {
         // The last child started at 200, and 200 + 5 = 205.
         const auto* last = static_cast<const ZKObjectMarker*>(LastChildObject(f.MarkerLayer()));
         // Markers move along time only.
         EXPECT_EQ(last->GetPosition().x, 205.0);
         EXPECT_EQ(last->GetPosition().y, 0.0);
     }},
    {"TranslateSymbols",
     [](LayerCommandRows& f, WKGandlerParam& p) {
         SelectBoth(f, p);
         // The same command as for markers; the objects selected turn the name into "Move
         // Symbols".
         p.WithOptionAsZGPoint("MapOffset", ZGPoint{5, 0});
     },
     COMMAND(ShapesTranslate),
     {"# Test Vector:\"<list>\" Translate.\n"},
     "Move Symbols",
     "Undo Move Symbols",
     0,
     {}},
    {"TranslateWithoutOffset",
     SelectBoth,
     COMMAND(ShapesTranslate),
     {"# Test Vector:\"<list>\" Translate.\n", "", "# Error -597.\n\n"},
     "Move Symbols",
     "Undo ",
     -597,
     {}},
    {"ResizeSymbol",
     [](LayerCommandRows& f, WKGandlerParam& p) {
         SelectStar(f, p);
         // One selected symbol puts the singular "Resize Symbol" in the menu and the object's own
         // name in the line.
         p.WithOptionAsZGRect("MapBounds", ZGRect{1, 2, 3, 4});
     },
     COMMAND(ShapesResize),
     {"# Test Vector:\"Star\" Resize.\n"},
     "Resize Symbol",
     "Undo Resize Symbol",
     0,
     {}},
    {"ResizeNothing",
     [](LayerCommandRows&, WKGandlerParam& p) {
         // The bounds are there but no object is selected, so the line shows an empty class and an
         // empty name, and the status is -688, not the -597 of a missing option.
         p.WithOptionAsZGRect("MapBounds", ZGRect{1, 2, 3, 4});
     },
     COMMAND(ShapesResize),
     {"# :\"\" Resize.\n", "", "# Error -688.\n\n"},
     "Resize",
     "Undo ",
     -688,
     {}},
    {"BackLayerWithoutClass",
     Nothing,
     COMMAND(ScoreNewLayerBack),
     {"#  New.\n", "", "# Error -597.\n\n"},
     "New ",
     "Undo ",
     -597,
     {}},
    {"BackLayerTakesItsArgumentsAsText",
     [](LayerCommandRows&, WKGandlerParam& p) {
         // The class chosen here supplies the words "Markers Layer" in the line and in the
         // action's name. In the row without a class both places stay blank.
         p.WithOptionAsZKClassID("LayerClassID", ZKObjectLayerMarker::_ClassID());
         // The text must arrive as the literal name. Used as a format, %n and %s would reach for
         // arguments that nobody passed.
         p.WithOptionAsZKString("Args", "-name:%n%s");
     },
     COMMAND(ScoreNewLayerBack),
     {"# Markers Layer New.\n"},
     "New Markers Layer",
     "Undo New Markers Layer",
     0,
     [](LayerCommandRows&, const WKGandlerParam& p) {
         // Asserting the size first keeps the index below within the results.
         ASSERT_EQ(p.Action().ResultTreeSel().Objects().size(), 1u);
         EXPECT_EQ(p.Action().ResultTreeSel().Objects()[0]->kallGetName(), "%n%s");
     }},
    {"BackLayerTakesAQuotedName",
     [](LayerCommandRows&, WKGandlerParam& p) {
         p.WithOptionAsZKClassID("LayerClassID", ZKObjectLayerMarker::_ClassID());
         // The quotes hold a name with a space together and are not part of it: the layer is
         // called Back 2.
         p.WithOptionAsZKString("Args", "-name:\"Back 2\"");
     },
     COMMAND(ScoreNewLayerBack),
     {"# Markers Layer New.\n"},
     "New Markers Layer",
     "Undo New Markers Layer",
     0,
     [](LayerCommandRows&, const WKGandlerParam& p) {
         ASSERT_EQ(p.Action().ResultTreeSel().Objects().size(), 1u);
         EXPECT_EQ(p.Action().ResultTreeSel().Objects()[0]->kallGetName(), "Back 2");
     }},
    {"SymbolLayer",
     Nothing,
     COMMAND(ScoreNewLayerSymbol),
     {"# Symbols Layer New.\n"},
     "New Symbols Layer",
     "Undo New Symbols Layer",
     0,
     {}},
    {"LayerGroup",
     Nothing,
     COMMAND(ScoreNewLayerGroup),
     {"# Layers Group New.\n"},
     "New Layer Group",
     "Undo New Layer Group",
     0,
     {}},
    {"AlgorithmWithoutClass",
     Nothing,
     COMMAND(ScoreNewAlgorithm),
     {"# Algo .\n", "", "# Error -597.\n\n"},
     "",
     "Undo ",
     -597,
     {}},
    {"Reify",
     SelectStar,
     COMMAND(SymbolsReify),
     {"# Test Vector:\"Star\" Reify.\n", "", "# Error -1.\n\n"},
     "Reify Symbols",
     "Undo ",
     -1,
     {}},
    {"Alias",
     SelectStar,
     COMMAND(SymbolsAlias),
     {"# Test Vector:\"Star\" Alias.\n"},
     "Alias Symbols",
     "Undo Alias Symbols",
     0,
     {}},
    {"PasteReplaceWithoutPasteboard",
     SelectStar,
     COMMAND(SymbolsPasteReplace),
     {"# Test Vector:\"Star\" PasteReplace.\n", "", "# Error -679.\n\n"},
     "Paste Replace",
     "Undo ",
     -679,
     {}},
    {"SymbolFromModel",
     [](LayerCommandRows& f, WKGandlerParam& p) {
         // The selected star is the model, while the place for the new symbol comes separately
         // from the target.
         SelectStar(f, p);
         p.Action().WithTargetNode(f.SymbolLayer(), kZKLinkModeLastChild);
     },
     COMMAND(SymbolNewFromModel),
     {"# Symbol New.\n"},
     "New Symbol",
     "Undo New Symbol",
     0,
     [](LayerCommandRows& f, const WKGandlerParam&) {
         // The fixture's two symbols and the new one make three.
         EXPECT_EQ(f.SymbolLayer()->CountChildren(), 3u);
     }},
};

#undef COMMAND

INSTANTIATE_TEST_SUITE_P(LayerCommands, LayerCommandRows, ::testing::ValuesIn(kLayerRows),
                         [](const ::testing::TestParamInfo<LayerRow>& info) {
                             // Each label must be unique within the table, since googletest
                             // rejects two parameterised tests of the same name.
                             return std::string(info.param.label);
                         });

// For tests that need neither a row nor a sound.
class LayerCommands : public CommandScore {};

// The Score's player attached to a two-second WAV, loaded at once; the sound goes with the test.
class MarkerAtPlayTime : public CommandScore {
protected:
    void SetUp() override {
        // The base setup comes first, because the lines below use the Score's player and the test
        // folder.
        CommandScore::SetUp();
        WKSoundSettings::sShared.SetRealTime(false);
        soundPath = folder / "song.wav";
        // 2 * 44100 = 88200 frames at 44100 a second last two seconds, the end that the tests
        // below measure against.
        ASSERT_TRUE(WriteSparseWav16(soundPath, 2, 2 * 44100, 44100));
        // The file has to be written before it is registered, and the player is attached to what
        // the registration returns.
        Player().SetAttachedProvider(
            WKProviderMgr::sShared.RegisterProvider(ZKFilePath(soundPath.c_str())));
        // Asserting here stops a test whose player has no readable sound before it could mistake
        // that for a wrong marker position.
        ASSERT_TRUE(Player().IsValidSoundFile());
    }
    void TearDown() override {
        // The Score is taken down before the providers are removed, since its player is attached
        // to one of them.
        CommandScore::TearDown();
        WKProviderMgr::sShared.RemoveAllProviders();
    }
    WKSoundPlayer& Player() { return score->AudioSource()->Player(); }

    TestFolder folder;
    // Kept as a member because the tests on held markers also give this path to the Score's
    // preferences.
    std::string soundPath;
};

// The marker lands at the player's time on the map's scale (100 units a second), logged with the
// time; at the start of the sound there is no time to mark, and nothing is logged or added.
TEST_F(MarkerAtPlayTime, LandsAtThePlayersTimeOnTheMapScaleOnlyPastTheStart) {
    struct Case {
        double seconds;
        LogLines log;
        size_t markers;
    };
    const Case cases[] = {
        {1.5, {"# Marker New at PlayerTime:1.500.\n", "# Ok\n\n"}, 1},
        {0.0, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        Player().SetUserTime(c.seconds);
        // Confirms that the player stands exactly at the time asked for; 1.5 and 0 are exact in
        // binary, so plain equality will do.
        ASSERT_EQ(Player().GetUserTime(), c.seconds);
        WKGandlerParam param(score);
        param.Action().WithTargetNode(markerLayer, kZKLinkModeLastChild);
        log.Take();
        EXPECT_EQ(Gandler().DoCmd_MarkerNewAtPlayTime(param), 0);
        EXPECT_EQ(log.Take(), c.log);
        ASSERT_EQ(markerLayer->CountChildren(), c.markers);
        // At the start of the sound there is neither a marker to inspect nor a step to undo.
        if (c.markers == 0) continue;
        const auto* marker = static_cast<const ZKObjectMarker*>(LastChildObject(markerLayer));
        // 1.5 s * 100 units = 150. The number can stand fixed here because the case at 0 has
        // already left the loop.
        EXPECT_EQ(marker->GetPosition().x, 150.0);
        ZKString undo;
        Gandler().GetUndoRedoState(kWKCmdID_EditUndo, param, &undo);
        EXPECT_EQ(undo, "Undo New Marker At Play Time");
        // Takes the marker back, so that the next case can expect a count of 0.
        ASSERT_EQ(Gandler().DoCmd_EditUndo(param), 0);
    }
}

// A marker moved or given bounds past the end of the Score's two-second sound stands at the end,
// and before its start at the start, whichever road the edit takes: the translation of a drag or
// of the arrow keys, a resize, the bounds that a creation by the mouse or a paste gives. Within
// the sound it goes where it is sent. In a Score whose sound cannot be read, only the start holds
// it.
TEST_F(MarkerAtPlayTime, AMarkerMovedOrPlacedOutsideTheSoundIsHeldToIt) {
    struct Case {
        const char* what;
        // Chooses between the two-second file and an empty path in the Score's preferences.
        bool readableSound;
        // Receives both the parameter and the marker, since some edits run a command and others
        // act on the object directly.
        std::function<int(WKGandlerParam&, ZKObject*)> edit;
        double seconds;
    };
    // Each helper returns a lambda with the seconds captured by value, so it can still be called
    // after the helper has returned.
    const auto translate = [](double seconds) {
        return [seconds](WKGandlerParam& param, ZKObject*) {
            // The offset is relative, in map units, and its y of 5 must leave no trace in the
            // marker's position.
            param.WithOptionAsZGPoint("MapOffset", ZGPoint{seconds * kZGSecondToMapUnit, 5.0});
            return Gandler().DoCmd_ShapesTranslate(param);
        };
    };
    const auto resize = [](double seconds) {
        return [seconds](WKGandlerParam& param, ZKObject*) {
            const double x = seconds * kZGSecondToMapUnit;
            // The bounds are absolute and have no width: both sides lie at the wanted time.
            param.WithOptionAsZGRect("MapBounds", ZGRect{x, 0.0, x, 0.0});
            return Gandler().DoCmd_ShapesResize(param);
        };
    };
    const auto place = [](double seconds) {
        return [seconds](WKGandlerParam&, ZKObject* marker) {
            const double x = seconds * kZGSecondToMapUnit;
            // Sets the bounds on the object with no command in between, as a rectangle two units
            // wide and centred on x. The 0 returned only fits the common signature.
            ZKObjectShape::SetMapBounds(marker, ZGRect{x - 1.0, 0.0, x + 1.0, 0.0});
            return 0;
        };
    };
    // Every case starts from a marker at 1 s. Five seconds right would be 6, held to 2; a quarter
    // right is 1.25; five left would be -4, held to 0. Without a sound the 6 stands and -4 still
    // becomes 0.
    const Case cases[] = {
        {"dragged 5 s right", true, translate(5.0), 2.0},
        {"dragged 0.25 s right", true, translate(0.25), 1.25},
        {"dragged 5 s left", true, translate(-5.0), 0.0},
        {"resized at 4.5 s", true, resize(4.5), 2.0},
        {"placed at 90 s", true, place(90.0), 2.0},
        {"placed at -3 s", true, place(-3.0), 0.0},
        {"dragged 5 s right without a sound", false, translate(5.0), 6.0},
        {"dragged 5 s left without a sound", false, translate(-5.0), 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the preference changes. The player keeps its attached sound, so the marker can be
        // made at play time even in the cases without a readable file.
        score->Prefs().Sound_FilePath =
            c.readableSound ? ZKFilePath(soundPath.c_str()) : ZKFilePath();
        Player().SetUserTime(1.0);
        WKGandlerParam create(score);
        create.Action().WithTargetNode(markerLayer, kZKLinkModeLastChild);
        ASSERT_EQ(Gandler().DoCmd_MarkerNewAtPlayTime(create), 0);
        // The cases do not undo their markers, so the layer fills up from case to case. The new
        // marker is added last, which is why the last child is the right one.
        auto* marker = static_cast<ZKObjectMarker*>(LastChildObject(markerLayer));
        ASSERT_EQ(marker->GetPosition().x, 100.0);
        WKGandlerParam param(score);
        param.Action().WithTreeSel(ZKTreeSelWithNode(score->Tree(), marker->Node()));
        EXPECT_EQ(c.edit(param, marker), 0);
        // Compared with a tolerance of a few units in the last place, because the value passed
        // through a multiplication by the scale and another back.
        EXPECT_DOUBLE_EQ(marker->GetPosition().x * kZGMapUnitToSecond, c.seconds);
        EXPECT_EQ(marker->GetPosition().y, 0.0) << "a marker's time alone moves";
    }
}

// A marker made at the sound's end, then dragged, nudged or resized past it, stays there, and the
// edits record no step, which would seem to do nothing: the marker's making stays the step to
// undo.
TEST_F(MarkerAtPlayTime, AMoveThatTheSoundHoldsRecordsNoStep) {
    score->Prefs().Sound_FilePath = ZKFilePath(soundPath.c_str());
    // Two seconds is the very end of the sound, so any edit to the right has nowhere to go.
    Player().SetUserTime(2.0);
    WKGandlerParam create(score);
    create.Action().WithTargetNode(markerLayer, kZKLinkModeLastChild);
    ASSERT_EQ(Gandler().DoCmd_MarkerNewAtPlayTime(create), 0);
    const auto* marker = static_cast<const ZKObjectMarker*>(LastChildObject(markerLayer));
    ASSERT_EQ(marker->GetPosition().x, 2.0 * kZGSecondToMapUnit);
    // Counted after the marker is made, so the making is included and an added step would show as
    // a difference.
    const size_t steps = score->History().Actions().size();
    // The marker's node stays the same throughout, so one selection serves all three edits.
    const ZKTreeSel selection = ZKTreeSelWithNode(score->Tree(), marker->Node());
    WKGandlerParam drag(score);
    drag.Action().WithTreeSel(selection);
    drag.WithOptionAsZGPoint("MapOffset", ZGPoint{1.0 * kZGSecondToMapUnit, 0.0});
    // An edit that is held back completely still succeeds; no movement is not an error.
    EXPECT_EQ(Gandler().DoCmd_ShapesTranslate(drag), 0);
    WKGandlerParam nudge(score);
    nudge.Action().WithTreeSel(selection);
    // At 100 units a second this is a single map unit, so even the smallest push past the end is
    // covered.
    nudge.WithOptionAsZGPoint("MapOffset", ZGPoint{0.01 * kZGSecondToMapUnit, 0.0});
    EXPECT_EQ(Gandler().DoCmd_ShapesTranslate(nudge), 0);
    WKGandlerParam resize(score);
    resize.Action().WithTreeSel(selection);
    // A resize gives an absolute place, here 3 s, one second past the end.
    const double x = 3.0 * kZGSecondToMapUnit;
    resize.WithOptionAsZGRect("MapBounds", ZGRect{x, 0.0, x, 0.0});
    EXPECT_EQ(Gandler().DoCmd_ShapesResize(resize), 0);
    EXPECT_EQ(marker->GetPosition().x, 2.0 * kZGSecondToMapUnit);
    // The count is compared as well as the undo text, since a further step could carry a name of
    // its own without the count saying where it came from.
    EXPECT_EQ(score->History().Actions().size(), steps) << "a step that changes nothing";
    ZKString undo;
    Gandler().GetUndoRedoState(kWKCmdID_EditUndo, create, &undo);
    EXPECT_STREQ(undo.c_str(), "Undo New Marker At Play Time");
}

// Document and layer class are both missing. The status is -599 for the document and not -597 for
// the class, which shows which check comes first.
TEST_F(LayerCommands, ABackLayerWithoutADocumentFailsOnTheDocumentFirst) {
    WKGandlerParam param(nullptr);
    EXPECT_EQ(Gandler().DoCmd_ScoreNewLayerBack(param), -599);
    const LogLines lines = log.Take();
    ASSERT_EQ(lines.size(), 3u);
    // Two spaces stand before "New" because the class name between them is empty.
    EXPECT_EQ(lines[0], "#  New.\n");
    EXPECT_NE(lines[1].find("Undefined current document"), std::string::npos) << lines[1];
}

// The randomising defaults are the handler's all parts and 0.5: the same draws with those
// arguments given outright change the tree the same way, and another variation does not.
TEST_F(LayerCommands, RandomisingWithoutOptionsTakesAllPartsAndHalfVariation) {
    const auto randomise = [this](const std::function<int(WKGandlerParam&)>& run) {
        // The same seed before each run gives the same draws, so two forms can differ only through
        // the arguments.
        arh::randomInit(7);
        WKGandlerParam param(score);
        param.Action().WithTreeSel(Selection(symbols));
        EXPECT_EQ(run(param), 0);
        // The form is saved before the undo, which then returns the tree to its start for the next
        // run.
        const std::string form = TreeForm();
        WKGandlerParam undo(score);
        EXPECT_EQ(Gandler().DoCmd_EditUndo(undo), 0);
        return form;
    };
    const std::string byDefault =
        randomise([](WKGandlerParam& p) { return Gandler().DoCmd_SymbolsRandom(p); });
    const std::string explicitly = randomise([this](WKGandlerParam& p) {
        // This run calls the handler directly, past the executor, so the action's name has to be
        // set by hand.
        p.Action().SetActionName(kWKCmd_SymbolsRandom);
        return score->TreeHandler().DoRandomSymbols(p.Action(), kZKSymbolPropAll, 0.5);
    });
    const std::string other = randomise([](WKGandlerParam& p) {
        // The comparison case: if 0.9 gave the same form as the default, the equality of the first
        // two would prove nothing.
        p.WithOptionAsFloat64("Variation", 0.9);
        return Gandler().DoCmd_SymbolsRandom(p);
    });
    EXPECT_EQ(byDefault, explicitly);
    EXPECT_NE(byDefault, other);
}

// The generic dispatch: each identifier of the table reaches its command, whose line shows it.
struct GenericRow {
    int id;
    const char* line;
};

void PrintTo(const GenericRow& row, std::ostream* os) {
    *os << row.id;
}

class GenericCommandRows : public CommandScore, public ::testing::WithParamInterface<GenericRow> {};

TEST_P(GenericCommandRows, ReachesItsCommand) {
    const GenericRow& row = GetParam();
    // Undo and redo need something in the history, so a deletion is made first, and for redo it is
    // also undone. With an empty history both would stay silent and leave no line to compare.
    if (row.id == kWKCmdID_EditUndo || row.id == kWKCmdID_EditRedo) {
        WKGandlerParam del(score);
        del.Action().WithTreeSel(Selection({symbols[0]}));
        ASSERT_EQ(Gandler().DoCmd_EditDelete(del), 0);
        WKGandlerParam undo(score);
        if (row.id == kWKCmdID_EditRedo) {
            ASSERT_EQ(Gandler().DoCmd_EditUndo(undo), 0);
        }
        // Drops the lines of the deletion and of the preparing undo, so the first line left
        // belongs to the dispatched command.
        log.Take();
    }
    WKGandlerParam param(score);
    param.Action().WithTreeSel(Selection({symbols[0]}));
    // The status is not looked at, since several rows are refused for want of an option or a
    // fitting object. Their command line is written before that.
    Gandler().DoGenericCommand(row.id, param, false);
    const LogLines lines = log.Take();
    // Stops the test before lines[0] is read from an empty log.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], row.line);
}

// Commands that act on the selection show Star in their line; those that create something show
// what they create. The algorithm and back layer rows give no class, so that part of their line is
// blank.
const GenericRow kGenericRows[] = {
    {kWKCmdID_EditUndo, "# Undo (Delete).\n"},
    {kWKCmdID_EditRedo, "# Redo (Delete).\n"},
    {kWKCmdID_EditCut, "# Test Vector:\"Star\" Cut.\n"},
    {kWKCmdID_EditCopy, "# Test Vector:\"Star\" Copy.\n"},
    {kWKCmdID_EditPaste, "# Paste.\n"},
    {kWKCmdID_EditDuplicate, "# Test Vector:\"Star\" Duplicate.\n"},
    {kWKCmdID_EditDelete, "# Test Vector:\"Star\" Delete.\n"},
    {kWKCmdID_EditGroup, "# Test Vector:\"Star\" Group.\n"},
    {kWKCmdID_EditUngroup, "# Test Vector:\"Star\" Ungroup.\n"},
    {kWKCmdID_EditBringToFront, "# Test Vector:\"Star\" BringToFront.\n"},
    {kWKCmdID_EditSendToBack, "# Test Vector:\"Star\" SendToBack.\n"},
    {kWKCmdID_LibraryNewFolderShape, "# Folder New.\n"},
    {kWKCmdID_ScoreNewAlgorithm, "# Algo .\n"},
    {kWKCmdID_ScoreNewLayerGroup, "# Layers Group New.\n"},
    {kWKCmdID_ScoreNewLayerMarker, "# Markers Layer New.\n"},
    {kWKCmdID_ScoreNewLayerSymbol, "# Symbols Layer New.\n"},
    {kWKCmdID_ScoreNewLayerBack, "#  New.\n"},
    {kWKCmdID_ScoreAmalgamateLayers, "# Test Vector:\"Star\" Amalgamate Layers.\n"},
    {kWKCmdID_SymbolsAlignHorBottom, "# Test Vector:\"Star\" Align (HorBottom).\n"},
    {kWKCmdID_SymbolsAlignHorCenter, "# Test Vector:\"Star\" Align (HorCenter).\n"},
    {kWKCmdID_SymbolsAlignHorTop, "# Test Vector:\"Star\" Align (HorTop).\n"},
    {kWKCmdID_SymbolsAlignVerLeft, "# Test Vector:\"Star\" Align (VerLeft).\n"},
    {kWKCmdID_SymbolsAlignVerCenter, "# Test Vector:\"Star\" Align (VerCenter).\n"},
    {kWKCmdID_SymbolsAlignVerRight, "# Test Vector:\"Star\" Align (VerRight).\n"},
    {kWKCmdID_SymbolsPasteReplace, "# Test Vector:\"Star\" PasteReplace.\n"},
    {kWKCmdID_SymbolsRandom, "# Test Vector:\"Star\" Random.\n"},
    {kWKCmdID_SymbolsAlias, "# Test Vector:\"Star\" Alias.\n"},
    {kWKCmdID_SymbolsReify, "# Test Vector:\"Star\" Reify.\n"},
};

INSTANTIATE_TEST_SUITE_P(GenericCommands, GenericCommandRows, ::testing::ValuesIn(kGenericRows),
                         [](const ::testing::TestParamInfo<GenericRow>& info) {
                             // The identifier is the test's name, so each may appear in the table
                             // once.
                             return std::to_string(info.param.id);
                         });

class GenericCommands : public CommandScore {};

TEST_F(GenericCommands, IdentifiersWithoutACommandOfTheirOwnDoNothing) {
    const std::string before = TreeForm();
    // These identifiers exist but have no command of their own in the dispatch: the answer is -1
    // and the log stays empty.
    for (int id : {kWKCmdID_SymbolsAlign, kWKCmdID_SymbolsPasteReplaceSetup,
                   kWKCmdID_SymbolsRandomSetup, kWKCmdID_EditRename, kWKCmdID_EditSelectAll}) {
        WKGandlerParam param(score);
        param.Action().WithTreeSel(Selection(symbols));
        // Alignment and name are supplied so that a missing option cannot be the reason for the
        // refusal, and "Sun" would show in the tree form if a rename did run.
        param.WithOptionAsUInt("Alignment", 1).WithOptionAsZKString("Name", "Sun");
        EXPECT_EQ(Gandler().DoGenericCommand(id, param, false), -1) << id;
        EXPECT_TRUE(log.Take().empty()) << id;
    }
    // Compared once after the loop, so a change made by any of the identifiers would be noticed.
    EXPECT_EQ(TreeForm(), before);
}

TEST_F(GenericCommands, ReifyReachesItsCheckWhichAlwaysFails) {
    WKGandlerParam param(score);
    param.Action().WithTreeSel(Selection({symbols[0]}));
    // The status -1 is also what an identifier without a command returns. The three log lines are
    // what prove that the command was reached.
    EXPECT_EQ(Gandler().DoGenericCommand(kWKCmdID_SymbolsReify, param, true), -1);
    const LogLines lines = log.Take();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[1].find("Internal Error"), std::string::npos) << lines[1];
    EXPECT_EQ(lines[2], "# Error -1.\n\n");
}

}  // namespace
