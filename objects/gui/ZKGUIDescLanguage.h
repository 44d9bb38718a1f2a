#pragma once

#include <cstdarg>
#include <cstdint>

#include "kernel/system/ZKPlatformDefs.h"
#include "kernel/text/ZKString.h"

// The language in which every panel and control of an object class is described: a printf
// format turned into words ("-id:%d -type:Slider -pos:(130;%d) -dim:(098;020)"), each word an
// option name with its value. This file holds the control kinds, the flag bits, and the reading
// of a description into the fields that the host's panel and control records keep.

// Status codes of GUI descriptions.
inline constexpr int kZKErrGUIUnknownType = -394;
inline constexpr int kZKErrGUINoType = -395;
inline constexpr int kZKErrGUIBadParameter = -396;
inline constexpr int kZKErrGUIBadArgument = -397;
inline constexpr int kZKErrGUINoWidgetLayer = -399;
inline constexpr int kZKWarnGUIDuplicateID = 301;

// Panel flag bits (the options -idle: … -nomac:).
inline constexpr uint32_t kZKGUIPanelIdle = 0x0100;
inline constexpr uint32_t kZKGUIPanelYield = 0x0200;
inline constexpr uint32_t kZKGUIPanelOpened = 0x1000;
inline constexpr uint32_t kZKGUIPanelMonoSel = 0x2000;
inline constexpr uint32_t kZKGUIPanelMultiSel = 0x4000;
inline constexpr uint32_t kZKGUIPanelNoMac = 0x8000;
inline constexpr uint32_t kZKGUIPanelDefaultFlags = kZKGUIPanelOpened | kZKGUIPanelMonoSel;

// Control flag bits, set after creation (the language has no option for them).
inline constexpr uint32_t kZKGUICtrlReadOnly = 0x2;   // EditText
inline constexpr uint32_t kZKGUICtrlMultiLine = 0x4;  // EditText
inline constexpr uint32_t kZKGUICtrlLiveEdit = 0x8;   // EditText, EditNum

// Control kinds, by the big-endian value of their four-character codes.
inline constexpr uint32_t kZKGUIKindButton = 0x4255544E;       // 'BUTN'
inline constexpr uint32_t kZKGUIKindPushButton = 0x42555450;   // 'BUTP'
inline constexpr uint32_t kZKGUIKindCheckBox = 0x43424F58;     // 'CBOX'
inline constexpr uint32_t kZKGUIKindStaticText = 0x54585453;   // 'TXTS'
inline constexpr uint32_t kZKGUIKindEditText = 0x54585445;     // 'TXTE'
inline constexpr uint32_t kZKGUIKindEditNum = 0x5458544E;      // 'TXTN'
inline constexpr uint32_t kZKGUIKindSlider = 0x534C4944;       // 'SLID'
inline constexpr uint32_t kZKGUIKindProgressBar = 0x50524F47;  // 'PROG'
inline constexpr uint32_t kZKGUIKindPopupMenu = 0x504D454E;    // 'PMEN'
inline constexpr uint32_t kZKGUIKindColorRGB = 0x434F4C52;     // 'COLR'
inline constexpr uint32_t kZKGUIKindColorRGBA = 0x434F4C41;    // 'COLA'
inline constexpr uint32_t kZKGUIKindStaticIcon = 0x5349434E;   // 'SICN'
inline constexpr uint32_t kZKGUIKindStaticLine = 0x534C494E;   // 'SLIN'
inline constexpr uint32_t kZKGUIKindStaticBox = 0x53424F58;    // 'SBOX'
inline constexpr uint32_t kZKGUIKindPlaceTable = 0x50544142;   // 'PTAB'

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
    ZKString title;
    ZKString value;
};

// Formats a description under the "C" numeric conventions ("%lf" writes "."). Every text that a
// "%s" inserts is checked: one holding a double quote or a control character would change the
// words of the description, so it is refused (−396 logged, inserted as nothing). A null format
// gives the empty text. Returns 0 or −396.
int ZKGUIFormatDescription(ZKString* text, const char* fmt, ...) ZK_PRINTF_FORMAT(2, 3);
int ZKGUIFormatDescriptionv(ZKString* text, const char* fmt, va_list args) ZK_PRINTF_FORMAT(2, 0);

// Reads a description into the fields, starting from what they hold (a fresh struct gives the
// defaults). Words are read from left to right; the first error (logged) ends the reading, and
// the fields keep what was read and are completed all the same. Returns 0 or the error.
int ZKGUIReadPanelDescription(const ZKString& text, ZKGUIPanelFields* panel);
int ZKGUIReadControlDescription(const ZKString& text, ZKGUICtrlFields* control);
