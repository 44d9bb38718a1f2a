#pragma once

// Status codes of the document tree.

// An identifier that names no node of the mapping or tree it is checked against.
inline constexpr int kZKErrTreeBadNodeID = -694;
