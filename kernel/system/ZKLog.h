#pragma once

#include "kernel/system/ZKPlatformDefs.h"

// Status-code logging. Every failure is reported once as one line through a procedure that
// the host installs; without a procedure nothing is formatted or delivered.
//
// A status line reads "# ZKLib Error -893: message.\n" ("Warning" for codes >= 0), with
// " (errno N: NAME: text)." before the line end for system errors. Lines are built in a
// 32,768-byte buffer of the calling thread and cut at its end.

// Receives one NUL-terminated line, valid only during the call.
using ZKLogMessageProc = void (*)(const char* line);

// Size of the line buffer, NUL included.
inline constexpr unsigned int kZKLogBufferSize = 32768;

// Installs the procedure (null removes it). With anyThread false, lines from threads other than
// the main thread are dropped before formatting; with true the procedure must be thread-safe.
void ZKSetCustomLogMessageProc(ZKLogMessageProc proc, bool anyThread);

// Delivers the formatted text as it is (no header, no line end). Not muted. A null or empty
// format, or an empty result, delivers nothing.
void ZKLog(const char* fmt, ...) ZK_PRINTF_FORMAT(1, 2);

// Delivers a status line for code (the word follows the sign of the code).
void ZKLogWarning(int code, const char* fmt, ...) ZK_PRINTF_FORMAT(2, 3);

// Delivers a status line for code; returns code when it is negative, otherwise 0, whether or not
// a line was delivered, so that callers fail and report in one step.
int ZKLogError(int code, const char* fmt, ...) ZK_PRINTF_FORMAT(2, 3);

// As ZKLogError, with the current errno, its name and text appended when errno is not 0.
int ZKLogErrorWithErrno(int code, const char* fmt, ...) ZK_PRINTF_FORMAT(2, 3);

// Mutes and unmutes status lines (not ZKLog) process-wide; mutes nest. Unmute at 0 stays at 0.
void ZKLogErrorMute();
void ZKLogErrorUnmute();

// The symbolic name of a status code for alert texts; there are none, so always "".
const char* ZKGetStatusRawName(int code);

// The text that status lines give for an errno value: "ENOENT: No such file or directory" from
// the log's own table, else the system's name and text ("ENOTCONN: Transport endpoint is not
// connected"), or the system's text alone for a number it has no name for. The text of a value
// without a row lives in a buffer of the calling thread, valid until that thread's next call.
const char* ZKGetErrnoText(int err);

// Developer diagnostics. In the host, ZKLogDebug delivers "# Debug [where] [what]: message\n" and
// the asserts a status line when the condition fails; in a plug-in's copy they do nothing.
void ZKLogDebug(const char* where, const char* what, const char* fmt, ...) ZK_PRINTF_FORMAT(3, 4);
void ZKAssert(const char* file, const char* function, int line, bool condition, const char* text);
void ZKAssertWarning(const char* file, const char* function, int line, bool condition,
                     const char* text);
