/*
 * Drives a note through the same dictionary and drawing calls for each test and builds its record
 * bytes by hand. NoteWith creates a note and hands its description to SetNote, which picks the
 * value type by key. EngravedText draws through DrawNote while the engraver records its input, and
 * NoteLevel embeds the output of StringForm. The recording switch is global to the engraver, so it
 * is on only for the duration of that draw.
 */
#include "tests/plugins/notation/NoteTestSupport.h"

#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include "graphics/drawing/ZGPen.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValueHelpers.h"
#include "objects/draw/ZKDrawStyles.h"
#include "objects/plugin/ZKObject.h"
#include "plugins/notation/CStdNote.h"
#include "plugins/notation/engraver/GuidoEngine.h"
#include "tests/graphics/DrawingProbe.h"
#include "tests/plugins/ShapePluginsSupport.h"

CStdNote* NoteWith(const char* description) {
    CStdNote* note = ZKNewWithArgsText<CStdNote>("-default");
    if (note != nullptr) SetNote(note, {{"Description", description}});
    return note;
}

void SetNote(CStdNote* note, const std::vector<std::pair<const char*, const char*>>& properties) {
    ZKDictionary dictionary;
    for (const auto& [key, value] : properties) {
        // All values arrive as text, so the key decides the conversion. Any Proportional value
        // other than "1" becomes false.
        if (std::strcmp(key, "Proportional") == 0) {
            dictionary.SetValue(key, ZKValueSetasBool(std::strcmp(value, "1") == 0));
        } else if (std::strcmp(key, "FontSize") == 0) {
            dictionary.SetValue(key, ZKValueSetasFloat64(std::strtod(value, nullptr)));
        } else {
            dictionary.SetValue(key, ZKValueSetasZKString(value));
        }
    }
    EXPECT_EQ(note->kalcSetObjectProperties(dictionary), 0);
}

int DrawNote(const CStdNote* note, DrawingProbe* probe, const ZGRect& rect, double angle) {
    ZGPen pen;
    pen.SetStyleNone();
    return DrawContent(note, probe, rect, angle, Solid(kZGColorBlack), pen);
}

std::string EngravedText(const CStdNote* note) {
    GuidoSetRecordParsedText(true);
    // An empty parse marks where this draw begins.
    ARHandler ar = nullptr;
    GuidoParseBuffer("", 0, &ar);
    GuidoFreeAR(ar);
    DrawingProbe probe(50, 50);
    // The draw status is ignored on purpose of the result: the parsed text is returned even for
    // music that fails to draw.
    DrawNote(note, &probe, ZGRect{0, 0, 50, 50}, 0.0);
    GuidoSetRecordParsedText(false);
    return GuidoGetLastParsedText();
}

bool CrossNear(const DrawingProbe& probe, int x, int y) {
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            // Searches the 3 by 3 block around the point. The red limit scales with alpha, less a
            // tolerance of 8: at alpha 128 it is 128 * kZGColorSelError.red / 255 - 8.
            const ZGColor c = probe.At(x + dx, y + dy);
            // Premultiplied: an edge pixel keeps the cross's hue at a lower level.
            if (c.alpha >= 128 && c.red >= c.alpha * kZGColorSelError.red / 255 - 8 &&
                c.green <= 8 && c.blue <= 8) {
                return true;
            }
        }
    }
    return false;
}

std::vector<uint8_t> StringForm(unsigned int order, const char* text) {
    const size_t length = std::strlen(text);
    // Rounds up to a multiple of four: 5 becomes 8, while 4 and 0 stay as they are. The length
    // prefix stores this padded size, not the length of the text.
    const size_t padded = (length + 3) & ~size_t{3};
    std::vector<uint8_t> bytes = RecordBytes(order).U32(static_cast<uint32_t>(padded)).Bytes();
    bytes.insert(bytes.end(), text, text + length);
    // Appends the padding as zero bytes, three of them for a text of length 5 and none when the
    // length is already a multiple of four.
    bytes.resize(bytes.size() + padded - length, 0);
    return bytes;
}

std::vector<uint8_t> NoteLevel(unsigned int order, const char* description, uint32_t flags,
                               float fontSize, uint32_t options, uint32_t clef, uint32_t signature,
                               uint32_t meter1, uint32_t meter2) {
    // The order of the calls is the byte layout of the level. The string is already encoded, so it
    // goes in raw and must be built with the same byte order as the numbers after it.
    return RecordBytes(order)
        .Raw(StringForm(order, description))
        .U32(flags)
        .F32(fontSize)
        .U32(options)
        .U32(clef)
        .U32(signature)
        .U32(meter1)
        .U32(meter2)
        .Zeros(20)
        .Bytes();
}
