#pragma once

#include "engine/commands/WKGandler.h"
#include "tree/actions/ZKTreeActionParam.h"

class ZKObject;
class ZKTreeSel;

// What the executor's command files share beyond WKGandler's own frame.

// −599 "Undefined current document", logged.
int LogUndefinedDocument();
// −597 "Undefined parameter <option>", logged.
int LogUndefinedParameter(const char* option);

// Tells the document about the edit when its kinds say something was done, undone or redone
// (the low byte); nothing otherwise.
void NotifyWhenDone(const WKGandler& gandler, WKDocument* document,
                    const ZKTreeActionParam& action);
