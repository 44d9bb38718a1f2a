#pragma once

#include <cstdarg>
#include <cstdint>

#include "kernel/system/ZKPlatformDefs.h"
#include "kernel/text/ZKString.h"
#include "objects/plugin/ZKGUIConstants.h"
#include "objects/plugin/ZKObjectsStatus.h"

// The language in which every panel and control of an object class is described: a printf
// format turned into words ("-id:%d -type:Slider -pos:(130;%d) -dim:(098;020)"), each word an
// option name with its value. This file holds the control kinds with their capabilities and the
// reading of a description into the fields that the host's panel and control records keep.

// A control kind: its name in descriptions, its code and what it carries.
struct ZKGUIKindInfo {
    const char* name;
    uint32_t code;
    bool hasTitle;
    bool hasValue;
    bool hasRange;
    bool hasMenuItems;
    bool hasIcon;
};

// The kind of a name (ASCII case ignored), or null.
const ZKGUIKindInfo* ZKGUIFindKindByName(ZKStringPiece name);
// The kind of a code, or null (0 and unknown codes: a control without capabilities).
const ZKGUIKindInfo* ZKGUIFindKindByCode(uint32_t code);
// StaticText, EditText and EditNum: their title and value are one text.
bool ZKGUIKindCouplesTitleAndValue(uint32_t code);

// Positions and sizes ("-pos:", "-dim:") are pixels: a number that is not finite, or whose
// magnitude passes this limit, is refused with −396. No panel reaches that far, and past 2^53 a
// double no longer holds every whole pixel. Ranges ("-range:") must be finite.
inline constexpr double kZKGUIPixelsLimit = 1e15;

// A position or size rounded to whole pixels as the panel and control records give them,
// floor(value + 0.5), clamped to the int range (a 1e12 width reads as INT_MAX); NaN gives 0.
int ZKGUIRoundPixels(double value);

// What a panel description sets.
struct ZKGUIPanelFields {
    uint32_t panelID = 0;
    uint32_t flags = kZKGUIPanelDefaultFlags;
    double width = 0.0;
    double height = 0.0;
    ZKString title;
};

// What a control description sets (flags, menu items and icon are set by other means).
struct ZKGUICtrlFields {
    uint32_t kind = 0;
    uint32_t controlID = 0;
    bool visible = true;
    bool enabled = true;
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
    double rangeMin = 0.0;
    double rangeMax = 100.0;
    int32_t precision = -1;
    // The most characters a text field (EditText, EditNum) takes; 0: the field's default.
    uint32_t maxLength = 0;
    ZKString title;
    ZKString value;
};

// Formats a description as every text read back as words is formatted (ZKArgsText.h): what "%s"
// and "%c" insert may hold no double quote or control character, or the description is refused
// (−396 "In ZKGUI description, bad parameter: ..." logged, *text empty). Returns 0 or −396.
int ZKGUIFormatDescription(ZKString* text, const char* fmt, ...) ZK_PRINTF_FORMAT(2, 3);
int ZKGUIFormatDescriptionv(ZKString* text, const char* fmt, va_list args) ZK_PRINTF_FORMAT(2, 0);

// Reads a description into the fields, starting from what they hold (a fresh struct gives the
// defaults). Words are read from left to right; the first error (logged) ends the reading, and
// the fields keep what was read and are completed all the same. Returns 0 or the error.
int ZKGUIReadPanelDescription(const ZKString& text, ZKGUIPanelFields* panel);
int ZKGUIReadControlDescription(const ZKString& text, ZKGUICtrlFields* control);
