#pragma once

// What the note class's tests share: notes made and set up through their dictionary form, drawn
// into probes, their records written by hand, and the text the engraver was given.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "graphics/geometry/ZGRect.h"

class CStdNote;
class DrawingProbe;

// A new note ("-default") with the description; null when the class refuses.
CStdNote* NoteWith(const char* description);
// Sets properties: "Proportional" from "0" or "1", "FontSize" from a number, the others as text.
void SetNote(CStdNote* note, const std::vector<std::pair<const char*, const char*>>& properties);
// Draws the note's content in solid black, no pen, into the probe; the draw slot's status.
int DrawNote(const CStdNote* note, DrawingProbe* probe, const ZGRect& rect, double angle);
// The text the engraver parsed when the note was drawn last (empty when nothing was parsed).
std::string EngravedText(const CStdNote* note);

// Whether a pixel of the error cross's colour, at least half covered, lies within a pixel of
// (x, y).
bool CrossNear(const DrawingProbe& probe, int x, int y);

// A text in the kernel's string file form in the byte order (1 big-endian, 2 little-endian).
std::vector<uint8_t> StringForm(unsigned int order, const char* text);
// The note's own level of a current record.
std::vector<uint8_t> NoteLevel(unsigned int order, const char* description, uint32_t flags,
                               float fontSize, uint32_t options, uint32_t clef, uint32_t signature,
                               uint32_t meter1, uint32_t meter2);
