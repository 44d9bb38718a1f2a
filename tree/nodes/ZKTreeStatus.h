#pragma once

// Status codes of the document tree. Errors are negative, warnings positive.

// A sub-tree nested deeper than its dictionary form may be: the form could not be read back.
inline constexpr int kZKErrTreeTooDeep = -677;
// The pasteboard's content fits no target of a paste.
inline constexpr int kZKErrTreePasteNoTarget = -679;
// The pasteboard (or the selection cache given) holds no node.
inline constexpr int kZKErrTreePasteboardEmpty = -680;
// The target of an edit (its parent, for links before or after it) does not authorise the
// classes of what would be linked there, or the selection would be linked inside itself.
inline constexpr int kZKErrTreeCantLink = -681;
// No objects to add.
inline constexpr int kZKErrTreeNoObjects = -682;
// No link mode (or none of the four).
inline constexpr int kZKErrTreeNoLinkMode = -683;
// The target node has no object, or one of the wrong class.
inline constexpr int kZKErrTreeTargetClass = -684;
// No target node.
inline constexpr int kZKErrTreeNoTarget = -685;
// The tree refuses to move the selection there.
inline constexpr int kZKErrTreeCantMove = -686;
// A selection of the wrong kind: several nodes where one is needed, or the tree's top node
// where an edit cannot take it.
inline constexpr int kZKErrTreeSelWrongKind = -689;
// A selection whose nodes do not share one parent.
inline constexpr int kZKErrTreeSelDisjoint = -687;
// A selection without nodes, an empty selection cache or no target nodes.
inline constexpr int kZKErrTreeEmptySelection = -688;
// A selection or a target that names another tree, or nodes that the tree does not own.
inline constexpr int kZKErrTreeOtherTree = -690;
// An edit of a read-only tree.
inline constexpr int kZKErrTreeReadOnly = -691;
// An object that another node already owns.
inline constexpr int kZKErrTreeObjectOwned = -692;
// A node without an object, which can be neither written nor re-read.
inline constexpr int kZKErrTreeNoObject = -693;
// An identifier that names no node of the mapping or tree it is checked against, or cached nodes
// whose links do not make whole sub-trees under the cached top nodes.
inline constexpr int kZKErrTreeBadNodeID = -694;
// Undo and redo: the history is not open; nothing to undo; nothing to redo.
inline constexpr int kZKErrHistoryNotOpen = -697;
inline constexpr int kZKErrHistoryNothingToUndo = -696;
inline constexpr int kZKErrHistoryNothingToRedo = -695;
// A history record that does not match its action: another action's identifier at its
// position, a revised node without an earlier state, links that do not fit the nodes.
inline constexpr int kZKErrHistoryBadRecord = -1;
// A tree whose nodes, links, objects or identifiers do not hold together.
inline constexpr int kZKErrTreeBadCoherency = -698;
// Initialising a tree that already has nodes.
inline constexpr int kZKErrTreeAlreadyInit = -699;

// An edit's parameter was given a selection of another tree, and takes none.
inline constexpr int kZKWarnTreeSelOtherTree = 601;

// The direct-access table of a tree was switched off: lookups search from then on.
inline constexpr int kZKWarnTreeNoDirectAccess = 603;

// A node destroyed while it still owned its object (the object is deleted with it).
inline constexpr int kZKWarnTreeDeleteOwnerNode = 605;
