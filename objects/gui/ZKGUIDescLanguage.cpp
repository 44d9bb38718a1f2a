/*
 * Turns the descriptions of panels and controls, lines of "-option:value" words, into field
 * structs, and answers what each kind of control can carry. A description is formatted first, then
 * split into words; each word is tried against the option prefixes in turn, and a small reader for
 * the value's type converts the remainder or logs the whole word and returns an error. The control
 * reader asks the kind table whether a title or value may be stored, so the kind must be known
 * before those words come. Both readers stop at the first error but still bring the fields into
 * range.
 */
#include "objects/gui/ZKGUIDescLanguage.h"

#include <climits>
#include <cmath>
#include <limits>

#include "graphics/geometry/ZGPoint.h"
#include "kernel/containers/ZKArgs.h"
#include "kernel/system/ZKLog.h"
#include "kernel/text/ZKStringForms.h"
#include "objects/plugin/ZKArgsText.h"

namespace {

// The title and value columns decide whether "-title:" and "-value:" are stored or dropped by
// ZKGUIReadControlDescription. Lookups hand out pointers into this table and take the first match,
// so names (case ignored) and codes must stay unique.
constexpr ZKGUIKindInfo kKinds[] = {
    // name, code, title, value, range, menu items, icon
    {"Button", kZKGUIKindButton, true, false, false, false, false},
    {"PushButton", kZKGUIKindPushButton, true, true, false, false, true},
    {"CheckBox", kZKGUIKindCheckBox, true, true, false, false, false},
    {"StaticText", kZKGUIKindStaticText, true, true, false, false, false},
    {"EditText", kZKGUIKindEditText, true, true, false, false, false},
    {"EditNum", kZKGUIKindEditNum, true, true, false, false, false},
    {"Slider", kZKGUIKindSlider, false, true, true, false, false},
    {"ProgressBar", kZKGUIKindProgressBar, false, true, true, false, false},
    {"PopupMenu", kZKGUIKindPopupMenu, false, true, false, true, false},
    {"ColorRGB", kZKGUIKindColorRGB, false, true, false, false, false},
    {"ColorRGBA", kZKGUIKindColorRGBA, false, true, false, false, false},
    {"StaticIcon", kZKGUIKindStaticIcon, false, false, false, false, true},
    {"StaticLine", kZKGUIKindStaticLine, false, false, false, false, false},
    {"StaticBox", kZKGUIKindStaticBox, true, false, false, false, false},
    {"PlaceTable", kZKGUIKindPlaceTable, false, true, false, false, false},
};

// A word's value failed its form: logs −396 naming the whole word.
int LowBadParameter(const ZKString& word) {
    return ZKLogError(kZKErrGUIBadParameter, "In ZKGUI description, bad parameter: \"%s\"",
                      word.c_str());
}

int LowReadBool(const ZKString& word, const ZKString& value, bool* out) {
    if (strGetasBool(value.c_str(), out, false)) return 0;
    return LowBadParameter(word);
}

int LowReadUInt(const ZKString& word, const ZKString& value, uint32_t* out) {
    // Read in 64 bits so that the range test sees the whole number: 4294967296 is refused here,
    // where a plain cast would turn it into 0. A refused word leaves 0, not the earlier value.
    unsigned long long v = 0;
    // An identifier must fit its 32 bits: a larger number would silently name another control.
    if (strGetasUInt64(value.c_str(), &v, 0) && v <= 0xFFFFFFFFull) {
        *out = static_cast<uint32_t>(v);
        return 0;
    }
    *out = 0;
    return LowBadParameter(word);
}

int LowReadSInt(const ZKString& word, const ZKString& value, int32_t* out) {
    // Read wide for the same reason as in LowReadUInt: 3000000000 is refused instead of turning
    // negative.
    long long v = 0;
    if (strGetasSInt64(value.c_str(), &v, 0) && v >= INT32_MIN && v <= INT32_MAX) {
        *out = static_cast<int32_t>(v);
        return 0;
    }
    *out = 0;
    return LowBadParameter(word);
}

// A pair of numbers within ±limit; "nan" and "inf" read as numbers but are refused.
int LowReadPoint(const ZKString& word, const ZKString& value, double limit, double* a, double* b) {
    ZGPoint p;
    // The order matters: the coordinates are tested only once the text has parsed. A comparison
    // with NaN is false, so NaN fails the limit test without a check of its own, and infinity
    // exceeds even the largest finite limit. On failure both outputs become 0, never just one of
    // them.
    const bool ok = value.StartsWith("(") && strGetasZGPoint(value.c_str(), &p, ZGPoint{0, 0}) &&
                    std::fabs(p.x) <= limit && std::fabs(p.y) <= limit;
    *a = ok ? p.x : 0.0;
    *b = ok ? p.y : 0.0;
    return ok ? 0 : LowBadParameter(word);
}

// The remainder of word after option when the word starts with it (names match with case).
bool LowOption(const ZKString& word, const char* option, ZKString* value) {
    return word.StartsWith(option, value);
}

}  // namespace

const ZKGUIKindInfo* ZKGUIFindKindByName(ZKStringPiece name) {
    // Case is ignored for the kind name only: "-type:slider" finds Slider, while "-Type:Slider"
    // matches no option and is a bad argument.
    const ZKString wanted(name.data(), static_cast<unsigned int>(name.size()));
    for (const ZKGUIKindInfo& kind : kKinds) {
        if (wanted.IsEqual(ZKString(kind.name), false)) return &kind;
    }
    return nullptr;
}

const ZKGUIKindInfo* ZKGUIFindKindByCode(uint32_t code) {
    for (const ZKGUIKindInfo& kind : kKinds) {
        if (kind.code == code) return &kind;
    }
    return nullptr;
}

int ZKGUIRoundPixels(double value) {
    // Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2.
    const double rounded = std::floor(value + 0.5);
    // NaN must be caught before the clamps: both comparisons would be false for it and it would
    // reach the cast, which is undefined for NaN and for values outside the int range.
    if (std::isnan(rounded)) return 0;
    if (rounded <= static_cast<double>(INT_MIN)) return INT_MIN;
    if (rounded >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(rounded);
}

bool ZKGUIKindCouplesTitleAndValue(uint32_t code) {
    return code == kZKGUIKindStaticText || code == kZKGUIKindEditText || code == kZKGUIKindEditNum;
}

int ZKGUIFormatDescription(ZKString* text, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    const int err = ZKGUIFormatDescriptionv(text, fmt, args);
    va_end(args);
    return err;
}

int ZKGUIFormatDescriptionv(ZKString* text, const char* fmt, va_list args) {
    return ZKArgsTextFormatv(text, "ZKGUI description", fmt, args);
}

int ZKGUIReadPanelDescription(const ZKString& text, ZKGUIPanelFields* panel) {
    struct FlagOption {
        const char* name;
        uint32_t bit;
    };
    static constexpr FlagOption kFlags[] = {
        {"-idle:", kZKGUIPanelIdle},         {"-yield:", kZKGUIPanelYield},
        {"-opened:", kZKGUIPanelOpened},     {"-monosel:", kZKGUIPanelMonoSel},
        {"-multisel:", kZKGUIPanelMultiSel}, {"-nomac:", kZKGUIPanelNoMac},
    };
    int err = 0;
    for (const ZKString& word : ZKArgs(text, true)) {
        ZKString value;
        // The colon is part of each option name. Without it "-id" would also take "-idle:1", since
        // the ID is tried before the flags.
        if (LowOption(word, "-title:", &value)) {
            panel->title = value;
        } else if (LowOption(word, "-id:", &value)) {
            err = LowReadUInt(word, value, &panel->panelID);
        } else if (LowOption(word, "-dim:", &value)) {
            err = LowReadPoint(word, value, kZKGUIPixelsLimit, &panel->width, &panel->height);
        } else {
            const FlagOption* flag = nullptr;
            for (const FlagOption& candidate : kFlags) {
                if (LowOption(word, candidate.name, &value)) {
                    flag = &candidate;
                    break;
                }
            }
            if (flag == nullptr) {
                err = ZKLogError(kZKErrGUIBadArgument, "In ZKGUI description, bad argument: \"%s\"",
                                 word.c_str());
            } else {
                bool on = false;
                err = LowReadBool(word, value, &on);
                // Only the named bit changes, so flags that the description doesn't mention keep
                // their defaults. With idle as 0x0100, "-idle:1" turns 0x0200 into 0x0300 and
                // "-idle:0" turns it back.
                panel->flags = on ? panel->flags | flag->bit : panel->flags & ~flag->bit;
            }
        }
        if (err != 0) break;
    }
    // LowReadPoint accepts negative numbers, as positions need them, so sizes are corrected here:
    // "-dim:(-5;20)" ends as 0 by 20. Being after the loop, this also runs when a word failed.
    if (panel->width < 0) panel->width = 0;
    if (panel->height < 0) panel->height = 0;
    return err;
}

int ZKGUIReadControlDescription(const ZKString& text, ZKGUICtrlFields* control) {
    int err = 0;
    for (const ZKString& word : ZKArgs(text, true)) {
        ZKString value;
        // Looked up again for each word, because an earlier "-type:" may have just set it. Thus
        // "-type:Button -title:Gain" keeps the title, while "-title:Gain -type:Button" in a fresh
        // struct drops it without an error.
        const ZKGUIKindInfo* kind = ZKGUIFindKindByCode(control->kind);
        if (LowOption(word, "-type:", &value)) {
            const ZKGUIKindInfo* named = ZKGUIFindKindByName(value);
            if (named == nullptr) {
                err = ZKLogError(kZKErrGUIUnknownType,
                                 "In ZKGUI description, unknown controller type: \"%s\"",
                                 word.c_str());
            } else {
                // A second "-type:" replaces the kind but leaves a title or value that the first
                // kind let in.
                control->kind = named->code;
            }
        } else if (LowOption(word, "-id:", &value)) {
            err = LowReadUInt(word, value, &control->controlID);
        } else if (LowOption(word, "-visible:", &value)) {
            err = LowReadBool(word, value, &control->visible);
        } else if (LowOption(word, "-enable:", &value)) {
            err = LowReadBool(word, value, &control->enabled);
        } else if (LowOption(word, "-pos:", &value)) {
            err = LowReadPoint(word, value, kZKGUIPixelsLimit, &control->x, &control->y);
        } else if (LowOption(word, "-dim:", &value)) {
            err = LowReadPoint(word, value, kZKGUIPixelsLimit, &control->width, &control->height);
        } else if (LowOption(word, "-range:", &value)) {
            // With the largest finite double as the limit, only infinities and NaN are refused;
            // the pixel limit has no meaning for a range.
            err = LowReadPoint(word, value, std::numeric_limits<double>::max(), &control->rangeMin,
                               &control->rangeMax);
        } else if (LowOption(word, "-prec:", &value)) {
            err = LowReadSInt(word, value, &control->precision);
        } else if (LowOption(word, "-maxlen:", &value)) {
            err = LowReadUInt(word, value, &control->maxLength);
        } else if (LowOption(word, "-title:", &value)) {
            if (kind != nullptr && kind->hasTitle) {
                control->title = value;
                // The two stay one text whichever word is used, and the later word wins: for an
                // EditNum, "-title:5 -value:7" leaves 7 in both. A CheckBox keeps them apart.
                if (ZKGUIKindCouplesTitleAndValue(kind->code)) control->value = value;
            }
        } else if (LowOption(word, "-value:", &value)) {
            if (kind != nullptr && kind->hasValue) {
                control->value = value;
                if (ZKGUIKindCouplesTitleAndValue(kind->code)) control->title = value;
            }
        } else {
            err = ZKLogError(kZKErrGUIBadArgument, "In ZKGUI description, bad argument: \"%s\"",
                             word.c_str());
        }
        if (err != 0) break;
    }
    // Tested only when no word failed, so that the first error is the one returned. A kind already
    // in the struct before the call counts as defined.
    if (err == 0 && control->kind == 0) {
        err = ZKLogError(kZKErrGUINoType, "In ZKGUI description, no controller type defined");
    }
    if (control->width < 0) control->width = 0;
    if (control->height < 0) control->height = 0;
    // The precision is judged by the final kind, so "-prec:" may come before "-type:". For a
    // Slider, -7 becomes -1 and 40 becomes 16; for a StaticLine, or when the kind is unknown, it
    // is -1 whatever was read.
    const ZKGUIKindInfo* kind = ZKGUIFindKindByCode(control->kind);
    if (kind != nullptr && kind->hasValue) {
        if (control->precision < 0) control->precision = -1;
        if (control->precision > 16) control->precision = 16;
    } else {
        control->precision = -1;
    }
    return err;
}
