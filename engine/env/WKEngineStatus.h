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
