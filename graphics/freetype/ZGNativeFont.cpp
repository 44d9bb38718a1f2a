/*
 * Finds fonts through fontconfig and reads their metrics and outlines through FreeType. Create
 * turns a family, style and size into a matched font file and opens it as a Face, which fonts of
 * different sizes can share. The Face keeps glyph data in design units, and the font's methods
 * multiply it by Scale on the way out, so a change of size needs no reloading. Family names are
 * MacRoman towards the callers and UTF-8 towards fontconfig.
 */
#include "graphics/low/ZGNativeFont.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BBOX_H
#include FT_OUTLINE_H

#include <algorithm>
#include <unordered_map>

#include "graphics/low/ZGNativePath.h"
#include "kernel/text/ZKStringEncoding.h"

namespace {

using LibraryRef = std::shared_ptr<FT_LibraryRec_>;

// The process's FreeType library, made on first use. Every face holds a reference, so the library
// outlives the last face whatever the order in which static objects go.
LibraryRef SharedLibrary() {
    // The initialiser runs once, so a failure is kept as well: the reference stays empty and
    // Create returns null from then on.
    static LibraryRef library = [] {
        FT_Library raw = nullptr;
        if (FT_Init_FreeType(&raw) != 0) return LibraryRef();
        return LibraryRef(raw, FT_Done_FreeType);
    }();
    return library;
}

// A fontconfig object released at the end of the scope.
template <class T, void (*Destroy)(T*)>
struct FcHolder {
    T* object;
    explicit FcHolder(T* o) : object(o) {}
    ~FcHolder() {
        if (object != nullptr) Destroy(object);
    }
    // A copy would destroy the same object a second time.
    FcHolder(const FcHolder&) = delete;
    FcHolder& operator=(const FcHolder&) = delete;
};
using PatternHolder = FcHolder<FcPattern, FcPatternDestroy>;
using FontSetHolder = FcHolder<FcFontSet, FcFontSetDestroy>;
using ObjectSetHolder = FcHolder<FcObjectSet, FcObjectSetDestroy>;

// The family names of a pattern, in order.
template <class Visit>
void ForEachFamily(FcPattern* pattern, Visit visit) {
    FcChar8* value = nullptr;
    for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &value) == FcResultMatch; ++i) {
        // The string belongs to the pattern, so the visitor gets a copy that may outlive it.
        visit(std::string(reinterpret_cast<const char*>(value)));
    }
}

// What a decomposed outline adds to a path: one closed subpath per contour.
struct OutlineSink {
    ZGNativePath* path;
    bool open = false;

    static ZGNativePoint Point(const FT_Vector* v) {
        return ZGNativePoint{static_cast<double>(v->x), static_cast<double>(v->y)};
    }
    static OutlineSink& Of(void* user) { return *static_cast<OutlineSink*>(user); }

    static int MoveTo(const FT_Vector* to, void* user) {
        OutlineSink& sink = Of(user);
        // FreeType reports no end of a contour, so the start of the next one closes the one
        // before; the last is closed in Glyph. The callbacks return 0 because any other value
        // would stop the decomposition.
        if (sink.open) sink.path->CloseSubpath();
        sink.path->MoveTo(Point(to));
        sink.open = true;
        return 0;
    }
    static int LineTo(const FT_Vector* to, void* user) {
        Of(user).path->LineTo(Point(to));
        return 0;
    }
    static int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
        Of(user).path->QuadCurveTo(Point(control), Point(to));
        return 0;
    }
    static int CubicTo(const FT_Vector* control1, const FT_Vector* control2, const FT_Vector* to,
                       void* user) {
        Of(user).path->CubicCurveTo(Point(control1), Point(control2), Point(to));
        return 0;
    }
};

}  // namespace

// An open FreeType face with its glyph cache, shared by the fonts that CopyWithSize makes from one
// another. The cache is filled on demand, even from the font's const methods.
struct ZGNativeFont::Face {
    // A glyph in design units, loaded once per face.
    struct GlyphData {
        long advance = 0;
        ZGNativeRect bounds;  // no size for an empty outline
        ZGNativePath outline;
    };

    LibraryRef library;  // declared first: released after the face
    FT_Face face = nullptr;
    std::string familyUTF8;
    std::unordered_map<uint32_t, GlyphData> glyphs;

    ~Face() {
        // This body runs before the members are destroyed, so the library reference is still held
        // while the face is closed.
        if (face != nullptr) FT_Done_Face(face);
    }

    // The glyph's data, loaded unscaled and unhinted on first use; all zero when it cannot load.
    const GlyphData& Glyph(uint32_t glyph) {
        auto found = glyphs.find(glyph);
        if (found != glyphs.end()) return found->second;
        // The entry is added before loading, so a glyph that fails is remembered as zeros and not
        // tried again. References into an unordered_map survive later insertions, so the returned
        // one stays valid as the cache grows.
        GlyphData& data = glyphs[glyph];
        if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE) != 0) return data;
        // The slot belongs to the face and is overwritten by the next load, so what is needed from
        // it is copied into data.
        FT_GlyphSlot slot = face->glyph;
        data.advance = slot->advance.x;
        // The advance is already stored, so a glyph without an outline, such as a space, still
        // moves the text on.
        if (slot->format != FT_GLYPH_FORMAT_OUTLINE || slot->outline.n_points == 0) return data;
        FT_BBox box;
        // This gives the exact extent of the curves, not that of their control points, which may
        // lie outside.
        if (FT_Outline_Get_BBox(&slot->outline, &box) == 0) {
            data.bounds = ZGNativeRect{static_cast<double>(box.xMin), static_cast<double>(box.yMin),
                                       static_cast<double>(box.xMax - box.xMin),
                                       static_cast<double>(box.yMax - box.yMin)};
        }
        // The two zeros are FreeType's shift and delta, so the coordinates arrive as plain design
        // units.
        static const FT_Outline_Funcs kFuncs = {&OutlineSink::MoveTo,
                                                &OutlineSink::LineTo,
                                                &OutlineSink::ConicTo,
                                                &OutlineSink::CubicTo,
                                                0,
                                                0};
        OutlineSink sink{&data.outline};
        if (FT_Outline_Decompose(&slot->outline, &kFuncs, &sink) != 0) {
            // Drops the contours added before the failure; the advance and bounds are kept.
            data.outline = ZGNativePath();
        } else if (sink.open) {
            data.outline.CloseSubpath();
        }
        return data;
    }
};

ZGNativeFont::ZGNativeFont(std::shared_ptr<Face> face, double size)
    : fFace(std::move(face)), fSize(size) {}

// Returns null when the library, the match or the file fails, when the face can't be scaled, or
// when the match has another family and acceptOtherFamily is false.
std::shared_ptr<const ZGNativeFont> ZGNativeFont::Create(const ZKString& family, double size,
                                                         uint32_t style, bool acceptOtherFamily) {
    LibraryRef library = SharedLibrary();
    if (!library) return nullptr;
    const ZKString utf8 =
        ZKStringCopyWithEncoding(family, kZKStringEncodingMacRoman, kZKStringEncodingUTF8);
    const std::string wanted = utf8.str();

    PatternHolder request(FcPatternCreate());
    if (request.object == nullptr) return nullptr;
    FcPatternAddString(request.object, FC_FAMILY, reinterpret_cast<const FcChar8*>(wanted.c_str()));
    FcPatternAddInteger(request.object, FC_WEIGHT,
                        (style & kBold) != 0 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(request.object, FC_SLANT,
                        (style & kItalic) != 0 ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(request.object, FC_SCALABLE, FcTrue);
    // The configuration's rules and then the defaults must be applied before FcFontMatch, which
    // expects a completed pattern.
    if (!FcConfigSubstitute(nullptr, request.object, FcMatchPattern)) return nullptr;
    FcDefaultSubstitute(request.object);
    FcResult result = FcResultNoMatch;
    PatternHolder match(FcFontMatch(nullptr, request.object, &result));
    if (match.object == nullptr) return nullptr;

    std::string first;
    bool sameFamily = false;
    // fontconfig returns its nearest font even when the family is absent, so the result has to be
    // checked. A font can carry several family names and one equal name is enough; the comparison
    // is exact, so case counts.
    ForEachFamily(match.object, [&](const std::string& name) {
        if (first.empty()) first = name;
        sameFamily = sameFamily || name == wanted;
    });
    if (!sameFamily && !acceptOtherFamily) return nullptr;

    FcChar8* file = nullptr;
    int index = 0;
    // The path belongs to match, which therefore has to live until FT_New_Face has opened the
    // file.
    if (FcPatternGetString(match.object, FC_FILE, 0, &file) != FcResultMatch) return nullptr;
    // A font file can hold several faces; without an index the first one is taken.
    if (FcPatternGetInteger(match.object, FC_INDEX, 0, &index) != FcResultMatch) index = 0;

    auto face = std::make_shared<Face>();
    face->library = library;
    if (FT_New_Face(library.get(), reinterpret_cast<const char*>(file), index, &face->face) != 0) {
        // Keeps the destructor from closing a face that was never opened.
        face->face = nullptr;
        return nullptr;
    }
    // Scale divides by units_per_EM, so a face with 0 is turned away here; the Face going out of
    // scope closes it.
    if (!FT_IS_SCALABLE(face->face) || face->face->units_per_EM == 0) return nullptr;
    face->familyUTF8 = first.empty() && face->face->family_name != nullptr
                           ? std::string(face->face->family_name)
                           : first;
    return std::make_shared<const ZGNativeFont>(std::move(face), size);
}

// The copy shares the face and the glyphs loaded so far; only the size differs.
std::shared_ptr<const ZGNativeFont> ZGNativeFont::CopyWithSize(double size) const {
    return std::make_shared<const ZGNativeFont>(fFace, size);
}

ZKStringArray ZGNativeFont::ListFamilyNames() {
    ZKStringArray names;
    // A pattern without any conditions matches all fonts, and the object set limits the answer to
    // family names.
    PatternHolder all(FcPatternCreate());
    ObjectSetHolder objects(FcObjectSetBuild(FC_FAMILY, nullptr));
    if (all.object == nullptr || objects.object == nullptr) return names;
    FontSetHolder fonts(FcFontList(nullptr, all.object, objects.object));
    if (fonts.object == nullptr) return names;
    for (int i = 0; i < fonts.object->nfont; ++i) {
        ForEachFamily(fonts.object->fonts[i], [&names](const std::string& name) {
            // A font with several family names adds each of them; the list is neither sorted nor
            // cleared of duplicates here.
            names.push_back(ZKStringCopyWithEncoding(ZKString(name), kZKStringEncodingUTF8,
                                                     kZKStringEncodingMacRoman));
        });
    }
    return names;
}

const std::string& ZGNativeFont::GetFamilyNameUTF8() const {
    return fFace->familyUTF8;
}

uint32_t ZGNativeFont::GetFaceStyle() const {
    // These are the flags of the face that was opened, which may differ from the style asked of
    // Create.
    const FT_Long flags = fFace->face->style_flags;
    return ((flags & FT_STYLE_FLAG_BOLD) != 0 ? kBold : 0) |
           ((flags & FT_STYLE_FLAG_ITALIC) != 0 ? kItalic : 0);
}

double ZGNativeFont::Scale() const {
    // At size 12 with 2048 units per em, 1024 units become 6.
    return fSize / static_cast<double>(fFace->face->units_per_EM);
}

double ZGNativeFont::GetAscent() const {
    return static_cast<double>(fFace->face->ascender) * Scale();
}

double ZGNativeFont::GetDescent() const {
    // FreeType gives the descender as negative below the baseline; the sign is turned so that the
    // descent comes out positive.
    return -static_cast<double>(fFace->face->descender) * Scale();
}

double ZGNativeFont::GetLeading() const {
    const FT_Face face = fFace->face;
    // The height is the distance between baselines, so the leading is what ascent and descent
    // leave of it: 2300 - (1800 + 400) = 100 units. A height smaller than their sum counts as no
    // leading.
    const long gap = static_cast<long>(face->height) - (face->ascender - face->descender);
    return static_cast<double>(std::max(gap, 0L)) * Scale();
}

uint32_t ZGNativeFont::GetGlyph(char32_t character) const {
    // FreeType returns 0, the missing glyph, for a character that the font does not map.
    return FT_Get_Char_Index(fFace->face, character);
}

double ZGNativeFont::GetGlyphAdvance(uint32_t glyph) const {
    return static_cast<double>(fFace->Glyph(glyph).advance) * Scale();
}

ZGNativeRect ZGNativeFont::GetGlyphBounds(uint32_t glyph) const {
    const ZGNativeRect& b = fFace->Glyph(glyph).bounds;
    const double s = Scale();
    return ZGNativeRect{b.x * s, b.y * s, b.width * s, b.height * s};
}

void ZGNativeFont::AddGlyphOutline(uint32_t glyph, ZGNativePoint at, ZGNativePath* path) const {
    const Face::GlyphData& data = fFace->Glyph(glyph);
    if (data.outline.IsEmpty()) return;
    const double s = Scale();
    // The outline is scaled about the glyph's origin and then moved, so that the origin lands on
    // at. The cached outline itself stays in design units for other sizes.
    path->AddPath(data.outline, ZGNativeAffineTransform{s, 0.0, 0.0, s, at.x, at.y});
}
