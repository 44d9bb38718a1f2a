#pragma once

#include <cstdarg>

#include "kernel/system/ZKPlatformDefs.h"
#include "kernel/text/ZKString.h"

// Texts that are formatted and then read back as words: an object's creation text, a command,
// a panel or control description ("-name:\"%s\" -pos:(%lf;%lf)"). The format is the caller's own
// text; what "%s" and "%c" insert comes from outside (a user's name, a file's title). A double
// quote or a control character there would end a quoted value or a word early and let the rest
// be read as options of its own ("Cue\" -pos:(500;3)" puts a marker at X = 500), so such an
// insertion refuses the whole text. Blanks are kept: a format that quotes "%s" keeps them in
// one word. Unquoted (the conversion not standing alone between two double quotes of the format),
// an insertion that holds a blank or begins with "-" would add words or options of its own
// ("-name:%s" given "Cue -pos:(500;3)"), and refuses the whole text too; a text that is an
// argument text in itself goes to the reader as it stands, never through a format.
//
// Formats into *text (emptied first) as printf does under the "C" numeric conventions ("%lf"
// writes "."); a null format gives the empty text. Refused, with *text left empty: an inserted
// text or character holding a double quote or a control character (below 0x20, or 0x7F), an
// unquoted one holding a blank or beginning with "-", a wide
// text or character, "%n" and any conversion that no such text uses. A refusal logs −396 "In
// <where>, bad parameter: \"<inserted text>\"" on one line, the quote shown as ' and control
// characters as ?. Returns 0 or −396.
int ZKArgsTextFormatv(ZKString* text, const char* where, const char* fmt, va_list args)
    ZK_PRINTF_FORMAT(3, 0);
