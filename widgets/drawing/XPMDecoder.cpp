/*
 * Turns the text lines of an XPM picture into SetPixel calls on a client, walking the line array
 * once. The header fixes how many colour lines and pixel rows follow and how long a code is; the
 * colour lines fill a table from code to colour, and the rows are cut into codes and looked up
 * there. Transparency travels as a colour: the None entry gets one that no other entry uses, and
 * the client hears of it before the first pixel. Any failure ends the decoding at once.
 */
#include "widgets/drawing/XPMDecoder.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Codes of charsPerPixel characters; looked up by views of the pixel rows.
using TColorTable = std::map<std::string, TXPMColorMapData, std::less<>>;

// Reads one unsigned decimal number as "%u" does (leading white space skipped, an optional '+');
// values beyond 32 bits saturate, so that they fail the size checks instead of wrapping.
bool ReadNumber(const char** text, uint32_t* value) {
    const char* p = *text;
    while (*p != '\0' && std::isspace(static_cast<unsigned char>(*p))) ++p;
    if (*p == '+') ++p;
    // Without a digit nothing is written back: the caller's pointer and value keep what they had.
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
    uint64_t n = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        // n is at most UINT32_MAX before the multiplication, so the 64-bit step can't overflow;
        // "4294967296" ends as 4294967295.
        n = std::min<uint64_t>(n * 10 + static_cast<uint64_t>(*p - '0'), UINT32_MAX);
        ++p;
    }
    *value = static_cast<uint32_t>(n);
    *text = p;
    return true;
}

struct THeader {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t colors = 0;
    uint32_t charsPerPixel = 0;
};

bool ReadHeader(const char* line, THeader* header) {
    const char* p = line;
    if (!ReadNumber(&p, &header->width) || !ReadNumber(&p, &header->height) ||
        !ReadNumber(&p, &header->colors) || !ReadNumber(&p, &header->charsPerPixel)) {
        return false;
    }
    // In 64 bits: the 32-bit product of a hostile header wraps to a small number and passes.
    const uint64_t cells = static_cast<uint64_t>(header->width) * header->height * header->colors;
    // With both sides within kXPMMaxSide the product stays below 2^52, so it is zero only when a
    // factor is.
    return cells != 0 && header->width <= kXPMMaxSide && header->height <= kXPMMaxSide &&
           header->charsPerPixel <= kXPMMaxCharsPerPixel;
}

// A character that is no hex digit counts as 0 instead of failing.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

unsigned char HexByte(const char* p) {
    return static_cast<unsigned char>(HexDigit(p[0]) * 16 + HexDigit(p[1]));
}

// The value after the first key found, tried in this order; a key counts only after white space
// (the code's last character stands before the rest's first).
std::optional<std::string_view> FindColorValue(std::string_view line, size_t codeLength) {
    static constexpr std::string_view kTargets[] = {"c ", "g ", "g4 ", "m ", "b ", "s "};
    for (std::string_view key : kTargets) {
        // Starting behind the code keeps the code itself from matching: in "c c #FF0000" with
        // one-character codes the key is found at 2 and the value is "#FF0000".
        for (size_t at = line.find(key, codeLength); at != std::string_view::npos;
             at = line.find(key, at + 1)) {
            if (at > 0 && std::isspace(static_cast<unsigned char>(line[at - 1]))) {
                return line.substr(at + key.size());
            }
        }
    }
    return std::nullopt;
}

enum class TColorValue { kColor, kNone, kBad };

// Writes the colour only for kColor; for kNone the caller's black stays until the mask colour
// replaces it.
TColorValue ParseColor(std::string_view value, TXPMColorMapData* color) {
    if (value.size() == 7 && value[0] == '#') {
        *color = {HexByte(&value[1]), HexByte(&value[3]), HexByte(&value[5])};
        return TColorValue::kColor;
    }
    // Four digits per component: the first two, its high byte, are kept, so "#FFFF80000000" gives
    // 255, 128, 0.
    if (value.size() == 13 && value[0] == '#') {
        *color = {HexByte(&value[1]), HexByte(&value[5]), HexByte(&value[9])};
        return TColorValue::kColor;
    }
    if (value.size() >= 64) return TColorValue::kBad;
    std::string name;
    // Spaces are dropped and case is folded, so "NONE" and "None " both match.
    for (char c : value) {
        if (c != ' ') name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (const size_t grey = name.find("grey"); grey != std::string::npos) {
        name.replace(grey, 4, "gray");
    }
    return name == "none" ? TColorValue::kNone : TColorValue::kBad;
}

// The smallest 24-bit colour that no entry but the transparent one uses.
std::optional<uint32_t> FindMaskColor(const TColorTable& table, const std::string& transparent) {
    std::vector<uint32_t> used;
    used.reserve(table.size());
    for (const auto& [code, color] : table) {
        // This entry still holds a placeholder black, which would otherwise bar 0 from being
        // chosen.
        if (code == transparent) continue;
        used.push_back(static_cast<uint32_t>(color.r) << 16 | static_cast<uint32_t>(color.g) << 8 |
                       color.b);
    }
    std::sort(used.begin(), used.end());
    // Walks the sorted colours and steps past each one equal to the candidate; duplicates fall
    // behind it. Used colours 0, 0, 1, 5 give 2, as the loop stops at 5.
    uint32_t candidate = 0;
    for (uint32_t value : used) {
        if (value > candidate) break;
        if (value == candidate) ++candidate;
    }
    if (candidate > 0xFFFFFF) return std::nullopt;
    return candidate;
}

}  // namespace

int XPMDecoder_ReadDataFromLines(XPMDecoderClient* client, const char* const* lines) {
    if (client == nullptr || lines == nullptr || lines[0] == nullptr) return kXPMErr;
    THeader header;
    if (!ReadHeader(lines[0], &header)) return kXPMErr;
    if (client->CreateImage(header.width, header.height) != 0) return kXPMErr;

    const size_t codeLength = header.charsPerPixel;
    TColorTable table;
    std::optional<std::string> transparent;
    const char* const* line = lines + 1;
    for (uint32_t i = 0; i < header.colors; ++i, ++line) {
        // Checked before the pointer moves on, so reading never goes past the closing null.
        if (*line == nullptr) return kXPMErr;
        const std::string_view text(*line, strnlen(*line, 4096));
        // Keeps the start of the key search and the cut of the code inside the text.
        if (text.size() < codeLength + 5) return kXPMErr;
        const std::optional<std::string_view> value = FindColorValue(text, codeLength);
        if (!value) return kXPMErr;
        TXPMColorMapData color;
        const TColorValue kind = ParseColor(*value, &color);
        if (kind == TColorValue::kBad) return kXPMErr;
        std::string code(text.substr(0, codeLength));
        if (kind == TColorValue::kNone) transparent = code;
        // A code that is defined twice keeps its later colour.
        table.insert_or_assign(std::move(code), color);
    }

    // Has to wait for the whole table: a later colour line could use the value picked here.
    if (transparent) {
        const std::optional<uint32_t> mask = FindMaskColor(table, *transparent);
        if (!mask) return kXPMErr;
        const TXPMColorMapData color = {static_cast<unsigned char>(*mask >> 16),
                                        static_cast<unsigned char>(*mask >> 8),
                                        static_cast<unsigned char>(*mask)};
        table.insert_or_assign(*transparent, color);
        client->SetMaskColor(color.r, color.g, color.b);
    }

    const size_t rowLength = static_cast<size_t>(header.width) * codeLength;
    for (uint32_t y = 0; y < header.height; ++y, ++line) {
        // Looks at no more than rowLength characters; a longer row passes and its tail is ignored.
        if (*line == nullptr || strnlen(*line, rowLength) < rowLength) return kXPMErr;
        for (uint32_t x = 0; x < header.width; ++x) {
            const auto entry = table.find(std::string_view(*line + x * codeLength, codeLength));
            if (entry == table.end()) return kXPMErr;
            client->SetPixel(x, y, entry->second.r, entry->second.g, entry->second.b);
        }
    }
    return kXPMNoErr;
}
