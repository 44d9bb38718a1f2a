#pragma once

// Status codes of the document tree. Errors are negative, warnings positive.

// An object that another node already owns.
inline constexpr int kZKErrTreeObjectOwned = -692;
// A node without an object, which can be neither written nor re-read.
inline constexpr int kZKErrTreeNoObject = -693;
// An identifier that names no node of the mapping or tree it is checked against.
inline constexpr int kZKErrTreeBadNodeID = -694;

// A node destroyed while it still owned its object (the object is deleted with it).
inline constexpr int kZKWarnTreeDeleteOwnerNode = 605;
