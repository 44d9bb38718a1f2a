#pragma once

// Status codes of the document engine.

// A call that the engine's state refuses: the engine not started (or already started), or the
// repository already in use. Not logged.
inline constexpr int kWKErrEngineState = -1;

// A repository folder in which no file can be made.
inline constexpr int kWKErrRepositoryNotFound = -569;

// An application property that does not exist.
inline constexpr int kWKErrNoAppProperty = -570;

// Warnings of parameter texts, logged with the whole item: a name that nothing answers to, and a
// value that does not read as the named setting's type.
inline constexpr int kWKWarnUnknownParameter = 507;
inline constexpr int kWKWarnWrongParameterValue = 508;

// A standard dialog that the application does not show.
inline constexpr int kWKErrUnknownDialog = -1;

// A command identifier that the executor's generic dispatch does not run. Not logged.
inline constexpr int kWKErrNoGenericCommand = -1;
// The application gave no document object for a new, opened or imported document.
inline constexpr int kWKErrDocumentNotCreated = -1;

// The command executor's refusals: an option present with a value the command refuses, a required
// option absent or unreadable, no object where the command needs one, no document to work on.
inline constexpr int kWKErrWrongParameter = -596;
inline constexpr int kWKErrUndefinedParameter = -597;
inline constexpr int kWKErrUndefinedObject = -598;
inline constexpr int kWKErrUndefinedDocument = -599;
