#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "graphics/low/ZGNativeGeometry.h"
#include "kernel/text/ZKString.h"
#include "kernel/text/ZKStringArray.h"

class ZGNativePath;

// The platform's font behind a ZGFont: one face found with fontconfig and read with FreeType
// (graphics/freetype/ implements it, the only folder that includes either), at a size in points.
// Glyphs are measured and outlined unhinted, straight from the face's design units scaled by
// size / units per em, so that sizes and positions are exact at any size. A native is immutable
// once made; natives of one face at several sizes share the face and its glyph cache. Held
// through std::shared_ptr: whoever holds one keeps it alive. Main thread only.
class ZGNativeFont {
public:
    // Bits of the style asked for and of FaceStyle().
    static constexpr uint32_t kBold = 1;
    static constexpr uint32_t kItalic = 2;

    // The face that fontconfig matches best for the family (Mac Roman text, set as the pattern's
    // family field, never parsed as a font name) and the bold and italic bits of style, at size
    // points. Null when nothing matches, the face cannot be read or has no scalable outlines, or,
    // unless acceptOtherFamily is set, when none of the matched face's family names is exactly
    // family (compared case-sensitively).
    static std::shared_ptr<const ZGNativeFont> Create(const ZKString& family, double size,
                                                      uint32_t style, bool acceptOtherFamily);
    // The same face at another size.
    std::shared_ptr<const ZGNativeFont> CopyWithSize(double size) const;

    // The family names of every font that fontconfig knows, converted to Mac Roman (characters it
    // lacks become "?"), in fontconfig's order, possibly with repeats.
    static ZKStringArray ListFamilyNames();

    // Size in points.
    double GetSize() const { return fSize; }
    // The matched face's first family name, UTF-8, as the text renderer asks for it.
    const std::string& GetFamilyNameUTF8() const;
    // kBold and kItalic as the matched face has them.
    uint32_t GetFaceStyle() const;

    // Distance from the baseline up to the face's ascender line, in points.
    double GetAscent() const;
    // Distance from the baseline down to the face's descender line, as a positive number.
    double GetDescent() const;
    // The face's line gap beyond ascent and descent (never negative).
    double GetLeading() const;

    // The glyph of a Unicode character; 0 (the face's missing glyph) when it has none.
    uint32_t GetGlyph(char32_t character) const;
    // The glyph's unhinted advance width in points (0 for a glyph the face cannot load).
    double GetGlyphAdvance(uint32_t glyph) const;
    // The exact box of the glyph's outline at size, relative to its origin on the baseline; a box
    // of no size for a glyph without outline (a space).
    ZGNativeRect GetGlyphBounds(uint32_t glyph) const;
    // Adds the glyph's outline at size, its origin moved to at, to path: one closed subpath per
    // contour.
    void AddGlyphOutline(uint32_t glyph, ZGNativePoint at, ZGNativePath* path) const;

    struct Face;  // the shared FreeType face with its glyph cache (graphics/freetype/)
    ZGNativeFont(std::shared_ptr<Face> face, double size);

private:
    // size / units per em.
    double Scale() const;

    std::shared_ptr<Face> fFace;
    double fSize;
};

using ZGNativeFontRef = std::shared_ptr<const ZGNativeFont>;
