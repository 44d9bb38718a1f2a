#pragma once

#include <cstdint>

// The numbers that object classes, built-in or in plug-ins, share with the application about
// panels and their controls: control kinds, flag bits, panel kinds and the private information
// numbers that cross the GUI tables.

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

// How a native panel is shown: embedded in a parent (an inspector box), or as a modal dialog.
inline constexpr unsigned int kZKGUIPanelEmbedded = 1;
inline constexpr unsigned int kZKGUIPanelModal = 2;

// Private information numbers: state that crosses the GUI tables through one get and one set
// entry. Any other number reads 0 and is ignored when set.
inline constexpr unsigned int kZKGUIInfoKind = 1;       // control: kind code (read only)
inline constexpr unsigned int kZKGUIInfoID = 2;         // panel or control ID (read only)
inline constexpr unsigned int kZKGUIInfoFlags = 3;      // panel or control flags word
inline constexpr unsigned int kZKGUIInfoVisible = 4;    // control: 0 or 1
inline constexpr unsigned int kZKGUIInfoEnabled = 5;    // control: 0 or 1
inline constexpr unsigned int kZKGUIInfoHasValue = 10;  // control capabilities (read only)
inline constexpr unsigned int kZKGUIInfoHasRange = 11;
inline constexpr unsigned int kZKGUIInfoHasTitle = 12;
inline constexpr unsigned int kZKGUIInfoHasItems = 13;
inline constexpr unsigned int kZKGUIInfoHasIcon = 14;
