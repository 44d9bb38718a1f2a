#pragma once

// The notation bundle's own small engraver, reached through the calls of a GUIDO engine: a text
// is parsed into an abstract representation (the voices and their events), laid out into a
// graphic representation (one system of staves with every symbol placed) and drawn through a
// VGDevice. Units: y grows downward, staff lines lie 50 apart, a staff is 200 high.
//
// What it reads: comments (* … *); tags before a segment, which apply to each of its voices; a
// segment { [ … ], … } of 1 to 16 sequences, one staff each; notes (c d e f g a b h, do re mi fa
// sol la si ti) with # or & once or twice, a signed octave (1 holds middle C), a duration /d, *n/d
// or *n and one or two dots, rests _, chords { n, n, … }, bars | and \bar; tags \name<args>(range)
// with text and integer arguments, of which \clef, \key and \meter are drawn and every other one
// is skipped (its range laid out), logged once per name. Anything else fails the parse.
//
// Every call answers 0 or a negative code. Main thread only.
#include <cstdint>
#include <string>

#include "kernel/text/ZKStringArray.h"

class VGDevice;

// Codes of the calls.
inline constexpr int kGuidoNoErr = 0;
inline constexpr int kGuidoErrParse = -1;
inline constexpr int kGuidoErrMemory = -2;
inline constexpr int kGuidoErrNoMusicFont = -3;
inline constexpr int kGuidoErrBadParameter = -4;
inline constexpr int kGuidoErrInvalidHandle = -5;
inline constexpr int kGuidoErrNotInitialized = -6;
inline constexpr int kGuidoErrBadPage = -7;

// The limits of a text.
inline constexpr size_t kGuidoMaxTextBytes = 65536;
inline constexpr size_t kGuidoMaxEvents = 4096;
inline constexpr size_t kGuidoMaxVoices = 16;

// The family whose outlines every musical symbol is drawn from.
inline constexpr const char* kGuidoMusicFamily = "Euterpe";

struct ARMusic;
struct GRMusic;
using ARHandler = ARMusic*;
using GRHandler = GRMusic*;

// What GuidoInit is given: the device the engine will draw into, and the faces of the music and
// of the texts (null: the engine's own choice, the only one it supports).
struct GuidoInitDesc {
    VGDevice* graphicDevice = nullptr;
    void* reserved = nullptr;
    const char* musicFont = nullptr;
    const char* textFont = nullptr;
};

// Layout settings; the engine has no setting of its own yet, so every value lays out alike.
struct GuidoLayoutSettings {
    int reserved = 0;
};

// The region of the page to draw, in page units; the engine always draws the whole page.
struct GuidoRegion {
    bool erase = false;
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
};

// One call of GuidoOnDraw: what to draw (a graphic representation and its page, 1 being the only
// one), where (the device) and how.
struct GuidoOnDrawDesc {
    GRHandler handle = nullptr;
    VGDevice* hdc = nullptr;
    int page = 0;
    GuidoRegion updateRegion;
    int scrollx = 0;
    int scrolly = 0;
    float reserved = 0.0f;
    int sizex = 0;
    int sizey = 0;
    int isprint = 0;
};

// Whether the engine may free its state and glyphs when the process ends; set by whoever ends
// the engine's use.
extern bool gCanDeinit;

// Checks that the music family is installed and readies the engine. kGuidoErrNoMusicFont when it
// is not: fontconfig would silently draw another family's glyphs instead. Once started, a call
// with the same device does nothing; one with another device starts afresh (the tags logged and
// the text font made are forgotten).
int GuidoInit(const GuidoInitDesc* desc);

// Parses length bytes of text into *ar (null on failure): kGuidoErrParse for a text the engraver
// does not cover, kGuidoErrNotInitialized before GuidoInit.
int GuidoParseBuffer(const char* text, size_t length, ARHandler* ar);
// Lays the music out into *gr (null on failure); settings may be null.
int GuidoAR2GR(ARHandler ar, const GuidoLayoutSettings* settings, GRHandler* gr);
// Draws page 1 of the description's graphic representation into its device, between the
// device's BeginDraw and EndDraw.
int GuidoOnDraw(const GuidoOnDrawDesc* desc);
// Free the representations; null is allowed.
int GuidoFreeGR(GRHandler gr);
int GuidoFreeAR(ARHandler ar);

// Seams.
// The family names that GuidoInit looks for the music family in: ZGFont::GetFontNameList
// unless another procedure is set (null restores it).
using GuidoFontListProc = const ZKStringArray& (*)();
void GuidoSetFontListProc(GuidoFontListProc proc);
// While recording, GuidoParseBuffer keeps a copy of every text it is given.
void GuidoSetRecordParsedText(bool on);
const std::string& GuidoGetLastParsedText();
// The layout as text, one line per staff: its symbols in the order drawn, with their staff
// positions (0 the middle line, 1 per step upward). Empty for null.
std::string GuidoGetLayoutDump(GRHandler gr);
