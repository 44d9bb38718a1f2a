#pragma once

#include <cstdint>
#include <vector>

#include "graphics/geometry/ZGPoint.h"
#include "graphics/geometry/ZGRect.h"
#include "kernel/containers/ZTArray.h"
#include "objects/plugin/ZKClassID.h"
#include "tree/handler/ZKTreeHandler.h"

class ZKClass;
class ZKNode;
class ZKObjectMasterLayer;
class ZKTree;
class WKDocument;

// What a paste-replace or a randomising touches in each symbol: its form (bounds and rotation,
// or for randomising the object's own method), its brush, its pen.
using ZKSymbolProp = uint32_t;
inline constexpr ZKSymbolProp kZKSymbolPropForm = 0x1;
inline constexpr ZKSymbolProp kZKSymbolPropBrush = 0x2;
inline constexpr ZKSymbolProp kZKSymbolPropPen = 0x4;
inline constexpr ZKSymbolProp kZKSymbolPropAll = 0x7;

// Where aligning brings the symbols: the bottom, centre or top line of their common box
// (horizontal alignments), or its left, centre or right line (vertical ones).
using ZKSymbolAlignment = uint32_t;
inline constexpr ZKSymbolAlignment kZKSymbolAlignHorBottom = 1;
inline constexpr ZKSymbolAlignment kZKSymbolAlignHorCenter = 2;
inline constexpr ZKSymbolAlignment kZKSymbolAlignHorTop = 3;
inline constexpr ZKSymbolAlignment kZKSymbolAlignVerLeft = 4;
inline constexpr ZKSymbolAlignment kZKSymbolAlignVerCenter = 5;
inline constexpr ZKSymbolAlignment kZKSymbolAlignVerRight = 6;

// The tree handler every document owns: the generic edits of its base, plus what knows the
// document's classes: the Score's master layer, which is where new layers and pasted or moved
// nodes go when an edit names no target, and the edits of folders, layers and symbols.
//
// Every edit here is made of the base's recorded edits (add, move, delete, revise), each with its
// own Check, stamps and history action, so that undo and redo need nothing else; an edit of
// several steps runs inside one action group and is one undo step under the caller's command and
// name. Each Check returns its first failing status in the order given with it (−691 read-only,
// −690 a selection of another tree or of nodes the tree does not own, −688 empty, −687 no common
// parent, −689 the wrong kind of node, −681 no target accepts the class, −679 a pasteboard that
// cannot serve); each Do runs its Check first and returns that status unchanged.
//
// The master layer is the object of the root's first child. The handler never trusts a pointer
// it kept: a deletion, or undoing the master layer's creation, frees that object, so each query
// looks at the root's first child again. Main thread only.
class WKTreeHandler : public ZKTreeHandler {
public:
    // The document (not owned; null for a bare tree) is the owner of the tree: its player is the
    // one the player operations below reach.
    explicit WKTreeHandler(ZKTree* tree, const WKDocument* document = nullptr);
    ~WKTreeHandler() override;

    // After a document was created, opened or imported: remembers the master layer when the
    // root's first child holds one and lets it rebuild its layer arrays; forgets it otherwise.
    void SynchronizeFLFastLinks();
    // For a Score (kind 2) without a master layer, adds one as the root's first child, as one
    // undo step; 0 when there is one already or for other kinds, −1 without a root node, else
    // the creation's or the add's status (the object is deleted then).
    int RebuildDefaultFoldersIfNeeded(uint32_t documentKind);
    // The master layer while the root's first child owns it, else null.
    ZKObjectMasterLayer* GetObjectMasterLayer() const;
    // Its node, or null.
    ZKNode* GetNodeMasterLayer() const;
    // The master layer's node, else the tree's root node, else null; the class and the flag do
    // not matter.
    ZKNode* GetDefaultFolderTargetNode(const ZKClass* cls, bool forPaste) const override;

    // New folders and layers. The target: the parameter's target node when it accepts the class
    // (a shape folder, or the layer's class), else the selection's common parent when it does,
    // else the default folder target (−681 when none or it refuses); the link mode is the
    // parameter's when set, else last child. target and mode (each optional) receive the choice.
    int CheckNewFolderShape(const ZKTreeActionParam& param, ZKNode** target,
                            ZKLinkMode* mode) const;
    int CheckNewLayer(const ZKTreeActionParam& param, ZKClassID layerClass, ZKNode** target,
                      ZKLinkMode* mode) const;
    bool CanNewLayer(const ZKTreeActionParam& param, ZKClassID layerClass) const;
    bool CanNewLayerBack(const ZKTreeActionParam& param) const;
    bool CanNewLayerSymbol(const ZKTreeActionParam& param) const;
    bool CanNewLayerMarker(const ZKTreeActionParam& param) const;
    bool CanNewLayerGroup(const ZKTreeActionParam& param) const;
    // Creates the folder (the layer of the class from the argument text, taken as text, never as
    // a format) and adds it at the chosen place as one undo step; the class service's creation
    // status when it cannot be made, the add's status otherwise (the object is deleted then).
    // The results are the add's: 0x101 and the new node.
    int DoNewFolderShape(ZKTreeActionParam& param);
    int DoNewLayer(ZKTreeActionParam& param, ZKClassID layerClass, const ZKString& args);
    int DoNewLayerSymbol(ZKTreeActionParam& param);
    int DoNewLayerMarker(ZKTreeActionParam& param);
    int DoNewLayerGroup(ZKTreeActionParam& param);

    // Bring to front, send to back: −691, −690, −688, −687, −689 unless every node holds a layer
    // or every node a symbol. target and mode receive the common parent and the link mode (last
    // child for front, first child for back). The Dos move the selection there as one move
    // (0x401 and the moved nodes; 0 and nothing recorded when nothing moved).
    int CheckBringToFront(const ZKTreeActionParam& param, ZKNode** target, ZKLinkMode* mode) const;
    int CheckSendToBack(const ZKTreeActionParam& param, ZKNode** target, ZKLinkMode* mode) const;
    int DoBringToFront(ZKTreeActionParam& param);
    int DoSendToBack(ZKTreeActionParam& param);

    // The Checks of the symbol and layer edits.
    // Amalgamate: −691, −690, −689 fewer than two nodes, −687, −689 unless all symbol layers or
    // all marker layers.
    int CheckAmalgamateLayers(const ZKTreeActionParam& param) const;
    // Alias: −691, −690, −688, −687, −689 unless all symbols.
    int CheckAliasSymbols(const ZKTreeActionParam& param) const;
    // Reify: never offered, −1.
    int CheckReifySymbols(const ZKTreeActionParam& param) const;
    // Group: −691, −690, −689 fewer than two nodes, −687, −689 unless all symbols.
    int CheckGroupSymbols(const ZKTreeActionParam& param) const;
    // Ungroup: −691, −690, −689 unless some node holds a symbol group.
    int CheckUngroupSymbols(const ZKTreeActionParam& param) const;
    // Align: −691, −690, −689 fewer than two nodes, −687, −689 unless all symbols in a symbol
    // layer.
    int CheckAlignSymbols(const ZKTreeActionParam& param) const;
    // Translate, resize: −691, −690, −688, −687, −689 unless all shapes in a fore layer.
    int CheckTranslateShapes(const ZKTreeActionParam& param) const;
    int CheckResizeShapes(const ZKTreeActionParam& param) const;
    // Paste-replace: −691, −690, −688, −689 unless all symbols, −679 unless the shared pasteboard
    // holds exactly one top node; then 0 when the form is asked and that node is a symbol, or
    // when the brush or the pen is asked and the pasteboard keeps a vector symbol's style; else
    // −679.
    int CheckPasteReplaceSymbols(const ZKTreeActionParam& param, ZKSymbolProp props) const;
    // Randomise: −691, −690, −688, −689 unless all symbols (the mask is not looked at).
    int CheckRandomSymbols(const ZKTreeActionParam& param, ZKSymbolProp props) const;

    // Moves every selected symbol so that its bounds box meets the line the alignment names of
    // the union of the non-empty boxes, and records the revision (merging with a previous one of
    // the same command and selection). −1 for a value outside 1 to 6; 0 with nothing changed or
    // recorded when no box is non-empty; −596 and nothing changed when a moved bound would not
    // be finite.
    int DoAlignSymbols(ZKTreeActionParam& param, ZKSymbolAlignment alignment);
    // Moves every selected shape's map bounds by the delta (markers along time only) and records
    // the revision as aligning does; 0 and nothing recorded for (0, 0) or when no shape moved (a
    // marker held at its sound's end); −1 and nothing changed for a delta that is not finite,
    // −596 when a moved bound would not be (the sum overflows).
    int DoTranslateShapes(ZKTreeActionParam& param, const ZGPoint& delta);
    // Gives every selected shape the rectangle as its map bounds, recorded as aligning does, and
    // nothing recorded when no shape moved; −1 and nothing changed for a rectangle that is not
    // finite.
    int DoResizeShapes(ZKTreeActionParam& param, const ZGRect& bounds);

    // Composed edits, each one undo step under the caller's command and name. When a step fails,
    // the edit returns its status with the group closed, everything it recorded undone and
    // nothing to redo, and the object it made deleted; the tree is as before.
    //
    // Amalgamate: a new layer of the selected layers' kind, named "Amalgamated Layers", after the
    // last selected layer, takes all their children in order; they go. 0x701 and the new layer.
    int DoAmalgamateLayers(ZKTreeActionParam& param);
    // Group: a new symbol group enclosing the symbols, where the first of them was, takes them
    // with their bounds made relative to it. 0x701 and the group.
    int DoGroupSymbols(ZKTreeActionParam& param);
    // Ungroup: every selected group's members get their map bounds back and go right after their
    // group, which goes. 0x701 and the members.
    int DoUngroupSymbols(ZKTreeActionParam& param);

    // Alias: an alias of each selected symbol, all added as last children of the common parent
    // in one recorded creation. 0 and nothing done when none could be made. A post-treatment
    // that refuses takes the aliases back, unrecorded. 0x101 and the aliases.
    int DoAliasSymbols(ZKTreeActionParam& param);
    // Never done: −1, nothing changed.
    int DoReifySymbols(ZKTreeActionParam& param);

    // Paste-replace: with the form asked, the form variant; else the brush variant.
    int DoPasteReplaceSymbols(ZKTreeActionParam& param, ZKSymbolProp props);
    // The pasteboard's node copied after each selected symbol, which goes, as one undo step. A
    // copy takes its replaced symbol's bounds and rotation, and of two vector symbols the brush
    // (pen) too unless the brush (pen) is asked, so that the asked bits name what comes from the
    // pasteboard. 0x301 and the copies.
    int DoPasteReplaceSymbolsForm(ZKTreeActionParam& param, ZKSymbolProp props);
    // Every vector symbol among the selected nodes and their descendants takes the pasteboard's
    // brush and/or pen, as asked, recorded with descendants; 0 and nothing done unless the brush
    // or pen is asked and the pasteboard keeps a vector symbol's style.
    int DoPasteReplaceSymbolsBrush(ZKTreeActionParam& param, ZKSymbolProp props);
    // Randomises every vector symbol among the selected nodes and their descendants with the
    // variation: its own method for the form, its brush and pen as asked, then records the
    // revision with descendants. 0 and nothing done for a mask without 0x7 bits or no change.
    int DoRandomSymbols(ZKTreeActionParam& param, ZKSymbolProp props, double variation);

    // Algorithms. The Check: −691 when read-only, whatever the class; the Can: whether it gives 0.
    int CheckNewAlgorithm(const ZKTreeActionParam& param, ZKClassID algorithmClass) const;
    bool CanNewAlgorithm(const ZKTreeActionParam& param, ZKClassID algorithmClass) const;
    // Runs a new algorithm object of the class (with the tree's context) through an action
    // handler on this tree handler: its edits are one undo step under the caller's command, named
    // as the algorithm names it, else as the caller does; 0xF01. When it fails, its edits are
    // taken back as a composed edit's are and its status returned. The object never enters the
    // tree and is deleted in every case.
    int DoNewAlgorithm(ZKTreeActionParam& param, ZKClassID algorithmClass);

    // Turns the document's player off (a Score's; nothing for a Library or a bare tree).
    void DoStopAllPlayers();
    // For the provider manager's purge and saves: sets (*providers)[id] to 1 for the provider
    // attached to the document's player and for every provider its zones name, so that a sound
    // an open Score plays or lays out counts as used while the document lives. The array is
    // indexed by provider identifier; identifiers beyond it are left unmarked and other entries
    // untouched. Main thread (the zones and the attached provider change only there).
    void GrabActiveProviders(ZTArray<uint8_t>* providers) const;

private:
    // The root node, or null for an empty tree.
    ZKNode* RootNode() const;
    // −690 when the parameter or its selection names another tree, or the tree does not own
    // every node; an empty selection of no tree passes.
    int CheckSelectionIsOurs(const ZKTreeActionParam& param) const;
    // The parameter's selection with repeats dropped and outer nodes before the nodes they hold,
    // the order given kept otherwise; unchanged when it is so already or of another tree.
    void NormalizeSelection(ZKTreeActionParam& param) const;
    // −691, −690, then the rules asked (the SelectionRule bits in the source).
    int CheckSelection(const ZKTreeActionParam& param, unsigned rules) const;
    // The target choice of new folders and layers for objects of the class.
    int ChooseNewTarget(const ZKTreeActionParam& param, ZKClassID cls, ZKNode** target,
                        ZKLinkMode* mode) const;
    // Creates nothing: adds the object at the target through the base's add under the caller's
    // name, copies the results back, deletes the object when the add fails.
    int AddCreated(ZKTreeActionParam& param, ZKObject* object, ZKNode* target, ZKLinkMode mode);
    // Bring to front and send to back.
    int CheckRestack(const ZKTreeActionParam& param, ZKLinkMode where, ZKNode** target,
                     ZKLinkMode* mode) const;
    int DoRestack(ZKTreeActionParam& param, ZKLinkMode where);
    // Runs the steps of a composed edit inside one action group closed under the command and
    // the name as it is once they ran (they may change it); when they fail, takes back what they
    // recorded (TakeBackComposed). Their status.
    template <class Steps>
    int RunComposed(const ZKTreeActionParam& param, const ZKString& name, Steps steps);
    // Undoes the actions recorded since the undo index and drops them from redo.
    void TakeBackComposed(uint32_t start);
    // The steps of the form variant of paste-replace, inside its group.
    int PasteReplaceForms(ZKTreeActionParam& param, ZKSymbolProp props, ZKTreeSel* copies);
    // The revision that ends aligning, translating and resizing.
    int ReviseMovedShapes(ZKTreeActionParam& param);
    // Gives each selected shape its bounds (one a shape, in the selection's order), then records
    // the revision; 0 and nothing recorded when every shape stands where it stood, since that
    // undo step would seem to do nothing.
    int MoveShapesTo(ZKTreeActionParam& param, const std::vector<ZGRect>& bounds);

    mutable ZKObjectMasterLayer* fMasterLayer = nullptr;
    const WKDocument* const fDocument;
};
