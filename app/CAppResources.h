#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "graphics/images/ZGImage.h"

// The button and tool pictures that JUCE draws, each read from "Btm<name>.png" of the
// application's resources, in the order they are loaded.
#define C_APP_JUCE_IMAGES(X)                                                                       \
    X(BasicAdd)                                                                                    \
    X(BasicRemove) X(BasicInfo) X(BasicPrev) X(BasicNext) X(BasicBlank) X(BasicReload) X(          \
        BasicWarning) X(PopupPrev) X(PopupPrevCK) X(PopupNext) X(PopupNextCK) X(CmdAlignHorBottom) \
        X(CmdAlignHorCenter) X(CmdAlignHorTop) X(CmdAlignVerLeft) X(CmdAlignVerCenter) X(          \
            CmdAlignVerRight) X(CmdDocProperties) X(CmdShowRubricInspector)                        \
            X(CmdShowRubricLibraries) X(CmdShowRubricNavigation) X(CmdShowRubricPlayer) X(         \
                CmdStartProcesses) X(CmdStopProcesses) X(CmdSymbolBringToFront) X(CmdSymbolGroup)  \
                X(CmdSymbolSendToBack) X(CmdSymbolUngroup) X(CtrlGotoSel) X(CtrlZoomIn)            \
                    X(CtrlZoomOut) X(FolderClosed) X(FolderClosedCK) X(FolderOpened)               \
                        X(FolderOpenedCK) X(FolderOpening) X(GenericMinus) X(GenericPlus)          \
                            X(PlayerChannOn) X(PlayerChannOff) X(PlayerSensNeg) X(PlayerSensPos)   \
                                X(PlayerLoopOn) X(PlayerLoopOff) X(PlayerAtBeg) X(PlayerAtEnd)     \
                                    X(PlayerFaster) X(PlayerSlower) X(PlayerStart) X(PlayerStop)   \
                                        X(NavigCurr) X(NavigNext) X(NavigPrev) X(ToolModeArrow)    \
                                            X(ToolModeCreate) X(ToolModeHand) X(ToolModeZoom)      \
                                                X(WindBoxSeparator) X(WindBoxSizer)                \
                                                    X(WindBoxSplitter) X(WindBoxSplitterCK)

// The pictures that the renderers draw through the graphics library, from the same files.
#define C_APP_ZG_IMAGES(X)                                                               \
    X(FolderClosed)                                                                      \
    X(FolderClosedCK) X(FolderOpened) X(FolderOpenedCK) X(FolderOpening) X(LayerEdited)  \
        X(LayerEditedLock) X(LayerHidden) X(LayerHiddenCK) X(LayerShown) X(LayerShownCK) \
            X(LayerSilent) X(LayerSilentCK) X(LayerStateBack0) X(LayerStateBack1)        \
                X(LayerStateMarker0) X(LayerStateMarker1) X(LayerStateSymbol0)           \
                    X(LayerStateSymbol1)

#define C_APP_DECLARE_JUCE_IMAGE(name) extern juce::Image kJCImage_##name;
#define C_APP_DECLARE_ZG_IMAGE(name) extern ZGImage kZGImage_##name;
C_APP_JUCE_IMAGES(C_APP_DECLARE_JUCE_IMAGE)
C_APP_ZG_IMAGES(C_APP_DECLARE_ZG_IMAGE)
#undef C_APP_DECLARE_JUCE_IMAGE
#undef C_APP_DECLARE_ZG_IMAGE

// The texts that many windows share, localised once at start-up; empty before.
extern juce::String kStrMenu_File;
extern juce::String kStrMenu_Edit;
extern juce::String kStrMenu_View;
extern juce::String kStrMenu_Library;
extern juce::String kStrMenu_Score;
extern juce::String kStrMenu_ScoreTools;
extern juce::String kStrMenu_Window;
extern juce::String kStrMenu_Help;
extern juce::String kStrUntitled;
extern juce::String kStrMore;
extern juce::String kStrUserPressEscapeToSkip;
extern juce::String kStrUserNoEditedLayer;
extern juce::String kStrUserNoEditedLayerSymbol;
extern juce::String kStrUserNoEditedLayerMarker;
extern juce::String kStrUserNoRubricLibSelSymbol;
extern juce::String kStrUserNoRubricLibSelMarker;
extern juce::String kStrChanumPopupItems;
extern juce::String kStrChanumNameMono;
inline constexpr int kStrChanumNameCount = 9;
extern juce::String kStrChanumNames[kStrChanumNameCount];

// The shared texts and pictures: filled at start-up, read-only until shut-down releases the
// pictures. Main thread only.
class CAppResources {
public:
    // The texts, then the pictures.
    static void Initialize();
    // The pictures let go.
    static void Terminate() { ReleaseResourceBitmaps(); }

    static void InitLocaleStrings();
    // Each picture from its file; a missing one is logged (−895) and stays empty.
    static void LoadResourceBitmaps();
    // Every JUCE picture becomes the null image, every graphics-library picture is cleared.
    static void ReleaseResourceBitmaps();

    // The file names of the pictures, each once (76), for the build's checks.
    static juce::StringArray GetResourceFileNames();
};
