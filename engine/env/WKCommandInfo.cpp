#include "engine/env/WKCommandInfo.h"

// ZKString takes a null text as the empty one.
WKCommandInfo::WKCommandInfo(int id, const char* text0, const char* menuText, const char* shortcut,
                             const char* text3, const char* text4, const char* text5)
    : fID(id),
      fText0(text0),
      fMenuText(menuText),
      fShortcut(shortcut),
      fText3(text3),
      fText4(text4),
      fText5(text5) {}

const WKCommandInfo kWKNullCommandInfo;
