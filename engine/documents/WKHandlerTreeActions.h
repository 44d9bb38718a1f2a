#pragma once

// Makes the requests of active action handlers (what an algorithm object asks of its document's
// tree) real edits of the document's tree handler, each one undoable action named after the name
// the object has given its change. The engine's start installs them once; they stay for the
// process's life.
void WKInstallHandlerTreeActions();
