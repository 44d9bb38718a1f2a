// The commands that add folders, layers, algorithms, markers and symbols to a document's tree and
// that change symbols and shapes: each reads its options, names its action and runs the document
// tree handler's edit in the tree-edit sequence.
#include <cmath>
#include <cstdarg>
#include <functional>

#include "engine/commands/WKCommands.h"
#include "engine/commands/WKGandler.h"
#include "engine/commands/WKGandlerCommandSupport.h"
#include "engine/commands/WKGandlerParam.h"
#include "engine/documents/WKDocument.h"
#include "engine/documents/WKTreeHandler.h"
#include "engine/env/WKEngineStatus.h"
#include "graphics/geometry/ZGGeometry.h"
#include "kernel/system/ZKLog.h"
#include "kernel/text/ZKString.h"
#include "objects/folders/ZKObjectFolderShape.h"
#include "objects/layers/ZKObjectLayerGroup.h"
#include "objects/layers/ZKObjectLayerMarker.h"
#include "objects/layers/ZKObjectLayerSymbol.h"
#include "objects/plugin/WKServices.h"
#include "objects/plugin/ZKClass.h"
#include "objects/plugin/ZKObject.h"
#include "objects/shapes/ZKObjectMarker.h"
#include "objects/shapes/ZKObjectSymbol.h"
#include "sound/player/WKAudioSource.h"
#include "sound/player/WKSoundPlayer.h"
#include "tree/actions/ZKTreeActionParam.h"
#include "tree/selections/ZKTreeSel.h"

namespace {

using Handler = WKTreeHandler;
using Action = ZKTreeActionParam;

// The display name of the class of the identifier; empty for an unknown class.
ZKString DisplayNameOf(ZKClassID id) {
    const ZKClass* cls = ZKClassOfID(id);
    return cls != nullptr ? cls->UserName() : ZKString();
}

// A command line made of a format and its arguments, for RunTreeEdit, which logs it as text.
ZKString LineOf(const char* fmt, ...) ZK_PRINTF_FORMAT(1, 2);
// The text is complete on return, so an argument such as a temporary's c_str need only last until
// the end of the caller's statement. The result itself must be kept in a local for as long as its
// own c_str is in use.
ZKString LineOf(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    ZKString text;
    text.Assignv(fmt, args);
    va_end(args);
    return text;
}

// The record of a new layer of the class; null for a class without one, whose action keeps the
// name the caller gave it.
const WKCommandInfo* NewLayerCommandOf(ZKClassID layerClass) {
    if (layerClass == ZKObjectLayerGroup::_ClassID()) return &kWKCmd_ScoreNewLayerGroup;
    if (layerClass == ZKObjectLayerMarker::_ClassID()) return &kWKCmd_ScoreNewLayerMarker;
    if (layerClass == ZKObjectLayerSymbol::_ClassID()) return &kWKCmd_ScoreNewLayerSymbol;
    return nullptr;
}

// Ties an alignment value to the record that names the edit and to the word shown in its log line.
struct AlignmentRow {
    unsigned alignment;
    const WKCommandInfo* command;
    const char* word;
};
// Searched by DoCmd_SymbolsAlignLow, which refuses a value that has no row here, so a new
// alignment needs its row before its command can work. No row may use 0, which that method takes
// to mean unknown.
const AlignmentRow kAlignments[] = {
    {kZKSymbolAlignHorBottom, &kWKCmd_SymbolsAlignHorBottom, "HorBottom"},
    {kZKSymbolAlignHorCenter, &kWKCmd_SymbolsAlignHorCenter, "HorCenter"},
    {kZKSymbolAlignHorTop, &kWKCmd_SymbolsAlignHorTop, "HorTop"},
    {kZKSymbolAlignVerLeft, &kWKCmd_SymbolsAlignVerLeft, "VerLeft"},
    {kZKSymbolAlignVerCenter, &kWKCmd_SymbolsAlignVerCenter, "VerCenter"},
    {kZKSymbolAlignVerRight, &kWKCmd_SymbolsAlignVerRight, "VerRight"},
};

// The records of a translation (first) and a resize (second) named after the selection's first
// object: symbols, markers, or any shapes.
const WKCommandInfo& ShapesCommandOf(const ZKTreeSel& selection, bool resize) {
    // An empty selection gives null, fails both tests below and ends with the general shapes
    // records. In a mixed selection the first object decides alone: a symbol followed by two
    // markers is recorded as a symbols command.
    const ZKObject* first = selection.Objects().empty() ? nullptr : selection.Objects()[0];
    if (first != nullptr && first->IsKindOf(ZKObjectSymbol::_ClassQCastFlag())) {
        return resize ? kWKCmd_SymbolsResize : kWKCmd_SymbolsTranslate;
    }
    if (first != nullptr && first->IsKindOf(ZKObjectMarker::_Class())) {
        return resize ? kWKCmd_MarkersResize : kWKCmd_MarkersTranslate;
    }
    return resize ? kWKCmd_ShapesResize : kWKCmd_ShapesTranslate;
}

// The test of an option a command cannot go without.
std::function<int(WKDocument&)> Requires(bool present, const char* option) {
    // The presence flag is copied when the test is built, so the option must have been read by
    // then. The option's name is kept as a bare pointer, which suits string literals; a temporary
    // string would be gone when the test runs. The document is not looked at.
    return [present, option](WKDocument&) { return present ? 0 : LogUndefinedParameter(option); };
}

// A marker at the map position added at the action's target: the check of a marker's place,
// then the marker made and added, or deleted when the tree does not take it.
WKGandler::TreeEdit NewMarkerEdit(const char* text, const WKCommandInfo& command, bool hasPosition,
                                  double position) {
    return {text,
            false,
            &command,
            [hasPosition, position](WKDocument& document) {
                // Presence is tested first because a missing option leaves the position at the
                // caller's initial 0, which is finite and would pass the next test as if it had
                // been asked for.
                if (int err = Requires(hasPosition, "MapPos")(document)) return err;
                // A marker cannot stand nowhere; the object's setter would put it at 0.
                if (!std::isfinite(position)) {
                    return ZKLogError(kWKErrWrongParameter, "Wrong parameter <%s>", "MapPos");
                }
                return 0;
            },
            [](const Handler& h, const Action& a) {
                // Asked by class, as the marker is made only in the edit; a refusal here leaves no
                // object to clean up.
                return h.CheckAddNewObjects(a, ZKObjectMarker::_Class());
            },
            [position](Handler& h, Action& a) {
                // The position travels as text with the six decimals of %lf: 1.5 becomes
                // "-pos:(1.500000;0)", and anything finer than a millionth of a unit is rounded
                // away.
                ZKObjectMarker* marker = ZKNew<ZKObjectMarker>("-pos:(%lf;0)", position);
                if (marker == nullptr) return ZKClass::GetErrorNew();
                // DoAddNewObjects is given only the action, so the marker has to be in it before
                // the call.
                a.WithNewObject(marker);
                const int status = h.DoAddNewObjects(a);
                // After a success the marker belongs to the tree and must not be deleted here;
                // after a failure it is still this function's to free.
                if (status != 0) {
                    ZKClass::DeleteObject(marker);
                    // The action would otherwise go on listing the marker just deleted, and
                    // whoever read its new objects later would follow a dangling pointer.
                    a.WithNewObjects({});
                }
                return status;
            }};
}

// A copy of the selected model to the action's target.
WKGandler::TreeEdit NewFromModelEdit(const char* text, const WKCommandInfo& command) {
    // Needs no option, so the document test is null. Check and edit are the handler's general
    // copy; only the text and the record tell a new marker from a new symbol.
    return {text,
            false,
            &command,
            nullptr,
            [](const Handler& h, const Action& a) { return h.CheckCopyTo(a, nullptr, nullptr); },
            [](Handler& h, Action& a) { return h.DoCopyTo(a); }};
}

// Whether the document's player has a valid sound (a Library has no player), and where it
// stands, in seconds.
bool PlayerTimeOf(const WKDocument& document, double* seconds) {
    const WKAudioSource* source = document.AudioSource();
    // The source is tested before its player is touched. On false the output is left as the caller
    // set it.
    if (source == nullptr || !source->Player().IsValidSoundFile()) return false;
    *seconds = source->Player().GetUserTime();
    return true;
}

}  // namespace

// The log line uses the display name of the class, while the action is named by the record.
int WKGandler::DoCmd_LibraryNewFolderShape(WKGandlerParam& param) {
    const ZKString line = LineOf("%s New", DisplayNameOf(ZKObjectFolderShape::_ClassID()).c_str());
    return RunTreeEdit(param, {line.c_str(), false, &kWKCmd_LibraryNewFolderShape, nullptr,
                               [](const Handler& h, const Action& a) {
                                   return h.CheckNewFolderShape(a, nullptr, nullptr);
                               },
                               [](Handler& h, Action& a) { return h.DoNewFolderShape(a); }});
}

// Shared by the three commands below, each with a class that has its own record. The same class
// goes to the check and to the edit, so what was judged is what gets built. An unknown class has
// an empty display name and is logged as " New".
int WKGandler::DoCmd_ScoreNewLayerLow(WKGandlerParam& param, ZKClassID layerClass) {
    const ZKString line = LineOf("%s New", DisplayNameOf(layerClass).c_str());
    return RunTreeEdit(param, {line.c_str(), false, NewLayerCommandOf(layerClass), nullptr,
                               [layerClass](const Handler& h, const Action& a) {
                                   return h.CheckNewLayer(a, layerClass, nullptr, nullptr);
                               },
                               [layerClass](Handler& h, Action& a) {
                                   return h.DoNewLayer(a, layerClass, ZKString());
                               }});
}

int WKGandler::DoCmd_ScoreNewLayerSymbol(WKGandlerParam& param) {
    return DoCmd_ScoreNewLayerLow(param, ZKObjectLayerSymbol::_ClassID());
}

int WKGandler::DoCmd_ScoreNewLayerMarker(WKGandlerParam& param) {
    return DoCmd_ScoreNewLayerLow(param, ZKObjectLayerMarker::_ClassID());
}

int WKGandler::DoCmd_ScoreNewLayerGroup(WKGandlerParam& param) {
    return DoCmd_ScoreNewLayerLow(param, ZKObjectLayerGroup::_ClassID());
}

// Unlike DoCmd_ScoreNewLayerLow, takes the class and its arguments from the options and names the
// action itself, hence the null record handed to RunTreeEdit. The arguments reach only the edit;
// the check judges the class alone.
int WKGandler::DoCmd_ScoreNewLayerBack(WKGandlerParam& param) {
    // Stays null when the option is missing, which is what the Requires test below looks for; an
    // option that holds the null id is therefore refused in the same way.
    ZKClassID layerClass = kZKNullClassID;
    ZKString args;
    param.GetOptionAsZKClassID("LayerClassID", &layerClass);
    param.GetOptionAsZKString("Args", &args);
    const ZKString className = DisplayNameOf(layerClass);
    const ZKString line = LineOf("%s New", className.c_str());
    // Has to precede WKLocaleGetString, which looks "New" up in the domain chosen here.
    WKLocaleSetDomain("Application");
    // The action's name is localized and puts the class last, while the log line is fixed English
    // with the class first: a class displayed as "Text" gives "New Text" here, if the locale
    // leaves "New" as it is, and "Text New" in the log.
    param.Action().SetActionName(kWKCmdID_ScoreNewLayerBack,
                                 LineOf("%s %s", WKLocaleGetString("New"), className.c_str()));
    return RunTreeEdit(
        param,
        {line.c_str(), false, nullptr, Requires(layerClass != kZKNullClassID, "LayerClassID"),
         [layerClass](const Handler& h, const Action& a) {
             return h.CheckNewLayer(a, layerClass, nullptr, nullptr);
         },
         [layerClass, args](Handler& h, Action& a) { return h.DoNewLayer(a, layerClass, args); }});
}

// Works like DoCmd_ScoreNewLayerBack, with a null class id standing for a missing option, but the
// action is named with the bare display name of the class, with no "New" and no locale lookup.
int WKGandler::DoCmd_ScoreNewAlgorithm(WKGandlerParam& param) {
    ZKClassID algorithmClass = kZKNullClassID;
    param.GetOptionAsZKClassID("AlgoClassID", &algorithmClass);
    const ZKString className = DisplayNameOf(algorithmClass);
    const ZKString line = LineOf("Algo %s", className.c_str());
    param.Action().SetActionName(kWKCmdID_ScoreNewAlgorithm, className);
    return RunTreeEdit(
        param,
        {line.c_str(), false, nullptr, Requires(algorithmClass != kZKNullClassID, "AlgoClassID"),
         [algorithmClass](const Handler& h, const Action& a) {
             return h.CheckNewAlgorithm(a, algorithmClass);
         },
         [algorithmClass](Handler& h, Action& a) { return h.DoNewAlgorithm(a, algorithmClass); }});
}

int WKGandler::DoCmd_ScoreAmalgamateLayers(WKGandlerParam& param) {
    return RunTreeEdit(
        param, {"Amalgamate Layers", true, &kWKCmd_ScoreAmalgamateLayers, nullptr,
                [](const Handler& h, const Action& a) { return h.CheckAmalgamateLayers(a); },
                [](Handler& h, Action& a) { return h.DoAmalgamateLayers(a); }});
}

int WKGandler::DoCmd_SymbolsPasteReplace(WKGandlerParam& param) {
    // The option may be left out: the result of the read is ignored, and all parts then apply.
    // Check and edit get the same parts, so the check judges exactly what would be replaced.
    ZKSymbolProp parts = kZKSymbolPropAll;
    param.GetOptionAsUInt("SymbolProp", &parts);
    return RunTreeEdit(
        param, {"PasteReplace", true, &kWKCmd_SymbolsPasteReplace, nullptr,
                [parts](const Handler& h, const Action& a) {
                    return h.CheckPasteReplaceSymbols(a, parts);
                },
                [parts](Handler& h, Action& a) { return h.DoPasteReplaceSymbols(a, parts); }});
}

// Both options may be left out, giving all parts and a variation of 0.5. The parts go to check and
// edit alike; the variation goes to the edit alone, so the check cannot refuse because of it.
int WKGandler::DoCmd_SymbolsRandom(WKGandlerParam& param) {
    ZKSymbolProp parts = kZKSymbolPropAll;
    double variation = 0.5;
    param.GetOptionAsUInt("SymbolProp", &parts);
    param.GetOptionAsFloat64("Variation", &variation);
    return RunTreeEdit(param, {"Random", true, &kWKCmd_SymbolsRandom, nullptr,
                               [parts](const Handler& h, const Action& a) {
                                   return h.CheckRandomSymbols(a, parts);
                               },
                               [parts, variation](Handler& h, Action& a) {
                                   return h.DoRandomSymbols(a, parts, variation);
                               }});
}

int WKGandler::DoCmd_SymbolsAlias(WKGandlerParam& param) {
    return RunTreeEdit(param,
                       {"Alias", true, &kWKCmd_SymbolsAlias, nullptr,
                        [](const Handler& h, const Action& a) { return h.CheckAliasSymbols(a); },
                        [](Handler& h, Action& a) { return h.DoAliasSymbols(a); }});
}

int WKGandler::DoCmd_SymbolsReify(WKGandlerParam& param) {
    return RunTreeEdit(param,
                       {"Reify", true, &kWKCmd_SymbolsReify, nullptr,
                        [](const Handler& h, const Action& a) { return h.CheckReifySymbols(a); },
                        [](Handler& h, Action& a) { return h.DoReifySymbols(a); }});
}

int WKGandler::DoCmd_SymbolsAlign(WKGandlerParam& param) {
    // A missing option leaves 0, which DoCmd_SymbolsAlignLow refuses, so the result of the read
    // needs no test here.
    unsigned alignment = 0;
    param.GetOptionAsUInt("Alignment", &alignment);
    return DoCmd_SymbolsAlignLow(param, alignment);
}

// Finds the row of the alignment and takes the log word and the record from it. A value without a
// row is logged as "Align (Unknown)" under the general align record and then refused by the
// Requires test.
int WKGandler::DoCmd_SymbolsAlignLow(WKGandlerParam& param, unsigned alignment) {
    const AlignmentRow* row = nullptr;
    for (const AlignmentRow& candidate : kAlignments) {
        // The search does not stop at a match, so the values must stay distinct: with two equal
        // rows the last one would win.
        if (candidate.alignment == alignment) row = &candidate;
    }
    // Folds each value without a row into 0, so the one test for 0 below covers both a missing
    // option and an unsupported value.
    const unsigned known = row != nullptr ? alignment : 0;
    const ZKString line = LineOf("Align (%s)", row != nullptr ? row->word : "Unknown");
    return RunTreeEdit(param,
                       {line.c_str(), true, row != nullptr ? row->command : &kWKCmd_SymbolsAlign,
                        Requires(known != 0, "Alignment"),
                        [](const Handler& h, const Action& a) { return h.CheckAlignSymbols(a); },
                        [known](Handler& h, Action& a) { return h.DoAlignSymbols(a, known); }});
}

// This command and the five after it fix the alignment themselves; an "Alignment" option in the
// parameter is not read.
int WKGandler::DoCmd_SymbolsAlignHorBottom(WKGandlerParam& param) {
    return DoCmd_SymbolsAlignLow(param, kZKSymbolAlignHorBottom);
}

int WKGandler::DoCmd_SymbolsAlignHorCenter(WKGandlerParam& param) {
    return DoCmd_SymbolsAlignLow(param, kZKSymbolAlignHorCenter);
}

int WKGandler::DoCmd_SymbolsAlignHorTop(WKGandlerParam& param) {
    return DoCmd_SymbolsAlignLow(param, kZKSymbolAlignHorTop);
}

int WKGandler::DoCmd_SymbolsAlignVerLeft(WKGandlerParam& param) {
    return DoCmd_SymbolsAlignLow(param, kZKSymbolAlignVerLeft);
}

int WKGandler::DoCmd_SymbolsAlignVerCenter(WKGandlerParam& param) {
    return DoCmd_SymbolsAlignLow(param, kZKSymbolAlignVerCenter);
}

int WKGandler::DoCmd_SymbolsAlignVerRight(WKGandlerParam& param) {
    return DoCmd_SymbolsAlignLow(param, kZKSymbolAlignVerRight);
}

int WKGandler::DoCmd_MarkerNewAtMapPos(WKGandlerParam& param) {
    double position = 0;
    // Only noted here and tested inside the edit, so a missing position is refused within
    // RunTreeEdit's sequence. The log line is built before that: 12.5 shows as "MapPos:12.500", a
    // missing option as "MapPos:0.000".
    const bool hasPosition = param.GetOptionAsFloat64("MapPos", &position);
    const ZKString line = LineOf("Marker New at MapPos:%.3lf", position);
    return RunTreeEdit(
        param, NewMarkerEdit(line.c_str(), kWKCmd_MarkerNewAtMapPos, hasPosition, position));
}

// Turns the player's time into a map position and then shares the edit of DoCmd_MarkerNewAtMapPos.
int WKGandler::DoCmd_MarkerNewAtPlayTime(WKGandlerParam& param) {
    const WKDocument* document = GetTargetOrDefaultDocument(param);
    double seconds = 0;
    // Each of these cases ends quietly with 0 and no log line, so no marker is made while the
    // player stands at the very start. Writing !(seconds > 0) instead of seconds <= 0 also turns
    // away a NaN, for which both comparisons are false.
    if (document == nullptr || !PlayerTimeOf(*document, &seconds) || !(seconds > 0)) return 0;
    const ZKString line = LineOf("Marker New at PlayerTime:%.3lf", seconds);
    // The position is computed, not read from an option, so it is passed as present. The log line
    // shows seconds, while the marker receives map units.
    return RunTreeEdit(param, NewMarkerEdit(line.c_str(), kWKCmd_MarkerNewAtPlayTime, true,
                                            seconds * kZGSecondToMapUnit));
}

int WKGandler::DoCmd_MarkerNewFromModel(WKGandlerParam& param) {
    return RunTreeEdit(param, NewFromModelEdit("Marker New", kWKCmd_MarkerNewFromModel));
}

int WKGandler::DoCmd_SymbolNewFromModel(WKGandlerParam& param) {
    return RunTreeEdit(param, NewFromModelEdit("Symbol New", kWKCmd_SymbolNewFromModel));
}

// The record depends on the selection, so a translation of symbols, markers or other shapes is
// named accordingly, though the log text stays "Translate". The check is not given the offset;
// only the Requires test guards against its absence.
int WKGandler::DoCmd_ShapesTranslate(WKGandlerParam& param) {
    ZGPoint offset;
    const bool hasOffset = param.GetOptionAsZGPoint("MapOffset", &offset);
    return RunTreeEdit(
        param, {"Translate", true, &ShapesCommandOf(param.Action().TreeSel(), false),
                Requires(hasOffset, "MapOffset"),
                [](const Handler& h, const Action& a) { return h.CheckTranslateShapes(a); },
                [offset](Handler& h, Action& a) { return h.DoTranslateShapes(a, offset); }});
}

// Follows DoCmd_ShapesTranslate, with the resize records and a rectangle in place of the offset.
// The rectangle reaches only the edit, so CheckResizeShapes judges the selection without knowing
// the new bounds.
int WKGandler::DoCmd_ShapesResize(WKGandlerParam& param) {
    ZGRect bounds;
    const bool hasBounds = param.GetOptionAsZGRect("MapBounds", &bounds);
    return RunTreeEdit(param,
                       {"Resize", true, &ShapesCommandOf(param.Action().TreeSel(), true),
                        Requires(hasBounds, "MapBounds"),
                        [](const Handler& h, const Action& a) { return h.CheckResizeShapes(a); },
                        [bounds](Handler& h, Action& a) { return h.DoResizeShapes(a, bounds); }});
}
