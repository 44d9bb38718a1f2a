#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/geometry/ZGColor.h"
#include "graphics/geometry/ZGInterval.h"
#include "graphics/geometry/ZGPoint.h"
#include "graphics/geometry/ZGRect.h"

// Text forms of numbers, times, durations, dates, byte and channel counts, geometry values and
// colours. Every form uses "." as its decimal point whatever the process's or thread's locale.

// ---- Reading ----
// strGetas<Type>(text, &value, default): true with *value set when the text scans as the type;
// otherwise *value = default and false. A null or empty text fails. Scanning follows scanf:
// leading white space before a number is skipped and text after the value is ignored ("12abc"
// reads 12), but the whole number is always read, whatever its length: a number beyond its type
// fails rather than being cut or saturated. A null value pointer only skips the store.

// Integers in decimal. Bool accepts 0 and 1 only. SInt and SInt32 read any 64-bit integer and
// keep its low 32 bits. UInt and UInt32 read any value from 0 to 2^64 − 1 and keep its low 32
// bits; UInt64 keeps it whole. The unsigned readers refuse a minus sign (except on 0).
bool strGetasBool(const char* text, bool* value, bool defaultValue);
bool strGetasSInt(const char* text, int* value, int defaultValue);
bool strGetasSInt32(const char* text, int* value, int defaultValue);
bool strGetasSInt64(const char* text, long long* value, long long defaultValue);
bool strGetasUInt(const char* text, unsigned int* value, unsigned int defaultValue);
bool strGetasUInt32(const char* text, unsigned int* value, unsigned int defaultValue);
bool strGetasUInt64(const char* text, unsigned long long* value, unsigned long long defaultValue);
// Reals as strtod reads them (also "inf", "nan" and hexadecimal forms); a value beyond the type's
// range fails, one too small for it reads as the nearest value the type holds.
bool strGetasFloat32(const char* text, float* value, float defaultValue);
bool strGetasFloat64(const char* text, double* value, double defaultValue);
// Hours, minutes and seconds "h:m:s", minutes and seconds "m:s", or plain seconds "s" (the first
// that scans). The hours or minutes carry the sign of the whole; "-0:30" is −30 seconds.
bool strGetasTimeHMS(const char* text, double* seconds, double defaultValue);
// What a person typed into a number or time field, read whole: nothing is skipped or guessed.
// Blanks around the text are ignored and a decimal comma reads as the point ("0,25" is 0.25),
// but a comma that may group thousands ("1,000" and "2,500": a whole part other than 0 and
// exactly three digits after the comma) fails, as do a comma beside a point, letters other than
// an exponent's "e", "inf", "nan", hexadecimal forms, a sign anywhere but at the start or after
// the "e", any character left unread, and a value that is not finite. The time reader takes the
// forms of strGetasTimeHMS ("h:m:s", "m:s", plain seconds; its comma is always a decimal one).
bool strGetasEnteredFloat64(const char* text, double* value, double defaultValue);
bool strGetasEnteredTimeHMS(const char* text, double* seconds, double defaultValue);
// "(x;y)", "(width;height)", "(begin;end)", "(x0;y0;x1;y1)": the text starts with "(", each ";"
// follows its number directly; what follows the last number is ignored.
bool strGetasZGPoint(const char* text, ZGPoint* value, const ZGPoint& defaultValue);
bool strGetasZGSize(const char* text, ZGSize* value, const ZGSize& defaultValue);
bool strGetasZGInterval(const char* text, ZGInterval* value, const ZGInterval& defaultValue);
bool strGetasZGRect(const char* text, ZGRect* value, const ZGRect& defaultValue);
// "(r;g;b;a)" or "(r;g;b)" (alpha 255) with unsigned decimal components; a component above 255
// reads as 255.
bool strGetasZGColor(const char* text, ZGColor* value, ZGColor defaultValue);
// Exactly 6 hexadecimal digits RRGGBB (alpha 255) or 8 digits RRGGBBAA, nothing else.
bool strGetasZGColorHex(const char* text, ZGColor* value, ZGColor defaultValue);

// ---- Writing ----
// strSetas<Type>(out, size, value, options) writes the text and its terminating 0 into out,
// which holds size bytes, and returns out. When the text does not fit, out receives the empty
// text (never a cut number). The forms taking a character array use its whole size.
// decimals: below 0 the default of "%lf" (6), 0 to 9 that many, above 9 as 9.

char* strSetasBool(char* out, size_t size, bool value);                  // "0" or "1"
char* strSetasSInt(char* out, size_t size, int value);                   // "%d"
char* strSetasSInt32(char* out, size_t size, int value);                 // "%d"
char* strSetasSInt64(char* out, size_t size, long long value);           // "%lld"
char* strSetasUInt(char* out, size_t size, unsigned int value);          // "%u"
char* strSetasUInt32(char* out, size_t size, unsigned int value);        // "%u"
char* strSetasUInt64(char* out, size_t size, unsigned long long value);  // "%llu"
char* strSetasFloat32(char* out, size_t size, float value, int decimals);
char* strSetasFloat64(char* out, size_t size, double value, int decimals);
// "h:mm:ss.fff": hours, two-digit minutes, then the seconds with two integer digits and the
// decimals ("%lf" below 0). The value is rounded to the decimals before it is split, so 59.6 s
// with 0 decimals is "0:01:00". A "-" leads a negative time (one that does not round to 0). The
// short form leaves out the hours under one hour ("01:05") and writes times under one minute as a
// plain signed number with the decimals ("12.5"). Infinities and NaN are written as "%lf" writes
// them.
char* strSetasTimeHMS(char* out, size_t size, double seconds, int decimals, bool shortForm);
// A duration ending with its unit: "0s" below a microsecond (and for negative values and NaN),
// "%.3lfms" below 10 ms, "%.3lfs" below 0.1 s, else "[h]h[mm]m[ss]s" from the rounded value
// ("1h02m05.25s", "1m16s", "0.500s") with decimals min(decimals, 3), or, when decimals is
// negative, 3 below 1 s, 2 below 10 s, 1 below a minute and 0 above.
char* strSetasDuration(char* out, size_t size, double seconds, int decimals);
// The local date "%d/%m/%Y", after the weekday "%a " when asked, followed by " %H:%M:%S" with
// seconds or else " %H:%M" with minutes. The time is in seconds since 1970 (negative as 0); the
// text is at most 127 bytes.
char* strSetasSysDate(char* out, size_t size, long long time, bool weekday, bool withMinutes,
                      bool withSeconds);
// A byte count in decimal units: "0 Byte", "1 Bytes", "1.5 KB", "10.0 KB", "25 MB", ... "TB".
char* strSetasMemory(char* out, size_t size, long long bytes);
// "<None>" below 1, "Mono", "Stereo", else "%dCh".
char* strSetasChannCount(char* out, size_t size, int count);
// "(x;y)", "(width;height)", "(begin;end)", "(x0;y0;x1;y1)" with the decimals as above.
char* strSetasZGPoint(char* out, size_t size, const ZGPoint& value, int decimals);
char* strSetasZGSize(char* out, size_t size, const ZGSize& value, int decimals);
char* strSetasZGInterval(char* out, size_t size, const ZGInterval& value, int decimals);
char* strSetasZGRect(char* out, size_t size, const ZGRect& value, int decimals);
// "(%03u;%03u;%03u;%03u)" red, green, blue, alpha, or the first three only.
char* strSetasZGColor(char* out, size_t size, ZGColor value, bool withAlpha);
// "%08X" of RRGGBBAA, or "%06X" of RRGGBB.
char* strSetasZGColorHex(char* out, size_t size, ZGColor value, bool withAlpha);

template <size_t N>
char* strSetasBool(char (&out)[N], bool value) {
    return strSetasBool(out, N, value);
}
template <size_t N>
char* strSetasSInt(char (&out)[N], int value) {
    return strSetasSInt(out, N, value);
}
template <size_t N>
char* strSetasSInt32(char (&out)[N], int value) {
    return strSetasSInt32(out, N, value);
}
template <size_t N>
char* strSetasSInt64(char (&out)[N], long long value) {
    return strSetasSInt64(out, N, value);
}
template <size_t N>
char* strSetasUInt(char (&out)[N], unsigned int value) {
    return strSetasUInt(out, N, value);
}
template <size_t N>
char* strSetasUInt32(char (&out)[N], unsigned int value) {
    return strSetasUInt32(out, N, value);
}
template <size_t N>
char* strSetasUInt64(char (&out)[N], unsigned long long value) {
    return strSetasUInt64(out, N, value);
}
template <size_t N>
char* strSetasFloat32(char (&out)[N], float value, int decimals) {
    return strSetasFloat32(out, N, value, decimals);
}
template <size_t N>
char* strSetasFloat64(char (&out)[N], double value, int decimals) {
    return strSetasFloat64(out, N, value, decimals);
}
template <size_t N>
char* strSetasTimeHMS(char (&out)[N], double seconds, int decimals, bool shortForm) {
    return strSetasTimeHMS(out, N, seconds, decimals, shortForm);
}
template <size_t N>
char* strSetasDuration(char (&out)[N], double seconds, int decimals) {
    return strSetasDuration(out, N, seconds, decimals);
}
template <size_t N>
char* strSetasSysDate(char (&out)[N], long long time, bool weekday, bool withMinutes,
                      bool withSeconds) {
    return strSetasSysDate(out, N, time, weekday, withMinutes, withSeconds);
}
template <size_t N>
char* strSetasMemory(char (&out)[N], long long bytes) {
    return strSetasMemory(out, N, bytes);
}
template <size_t N>
char* strSetasChannCount(char (&out)[N], int count) {
    return strSetasChannCount(out, N, count);
}
template <size_t N>
char* strSetasZGPoint(char (&out)[N], const ZGPoint& value, int decimals) {
    return strSetasZGPoint(out, N, value, decimals);
}
template <size_t N>
char* strSetasZGSize(char (&out)[N], const ZGSize& value, int decimals) {
    return strSetasZGSize(out, N, value, decimals);
}
template <size_t N>
char* strSetasZGInterval(char (&out)[N], const ZGInterval& value, int decimals) {
    return strSetasZGInterval(out, N, value, decimals);
}
template <size_t N>
char* strSetasZGRect(char (&out)[N], const ZGRect& value, int decimals) {
    return strSetasZGRect(out, N, value, decimals);
}
template <size_t N>
char* strSetasZGColor(char (&out)[N], ZGColor value, bool withAlpha) {
    return strSetasZGColor(out, N, value, withAlpha);
}
template <size_t N>
char* strSetasZGColorHex(char (&out)[N], ZGColor value, bool withAlpha) {
    return strSetasZGColorHex(out, N, value, withAlpha);
}

// ---- Values in log messages ----
// The value's text form in the next of 8 buffers kept per type and per thread (32 bytes for
// colours, points and sizes, 64 for rectangles): the 9th call on a thread reuses the first
// buffer. A text longer than its buffer is cut to fit.
const char* _zkstr(ZGColor value);
const char* _zkstr(const ZGPoint& value, int decimals);
const char* _zkstr(const ZGSize& value, int decimals);
const char* _zkstr(const ZGRect& value, int decimals);
