#pragma once

// Status codes of documents, their files and their manager.

// A document property that no document answers.
inline constexpr int kWKErrNoDocProperty = -590;
// A save-as onto an existing file without the permission to replace it.
inline constexpr int kWKErrCantOverwrite = -591;
// A save without a file to save to: the document was never saved, or the path names no file.
inline constexpr int kWKErrNoAssociatedFile = -592;
// A file that does not hold a document of the expected type.
inline constexpr int kWKErrFormatNotRecognized = -593;
// New, open or import of a document that one of them initialised already.
inline constexpr int kWKErrAlreadyInitialized = -594;
// A save over the document's file, which someone else changed since the document read or wrote it.
inline constexpr int kWKErrFileChangedOnDisk = -877;
// A save-as onto a file that another open document has.
inline constexpr int kWKErrFileOpenInOtherDocument = -876;
// A binary document file whose version the engine does not read.
inline constexpr int kWKErrUnknownVersion = -878;
// A binary document file whose byte-order mark is neither "LITE" nor "BIGE".
inline constexpr int kWKErrUnknownEndianness = -879;
// Import or export of a type without XML form; default folders of an unknown type; the XML form
// of an empty tree.
inline constexpr int kWKErrNotAvailable = -1;

// Operation flags of documents: the user asked (questions and dialogs allowed), and a save-as may
// replace an existing file, a save a file that someone else changed.
inline constexpr unsigned int kWKDocOpInteractive = 0x1000;
inline constexpr unsigned int kWKDocOpReplaceFile = 0x4000;
