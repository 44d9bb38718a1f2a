/*
 * Defines the pictures and texts that the program shares as globals, and fills and empties them.
 * The picture lists of the header are expanded here once per task (define, load, release, name),
 * each time with another macro, so one entry in a list is enough to add a picture everywhere.
 * Initialize must run before the globals are used. They have static storage, so without Terminate
 * the pictures would be freed only as the program exits.
 */
#include "app/CAppResources.h"

#include "kernel/text/ZKString.h"
#include "objects/plugin/WKServices.h"
#include "widgets/conversions/JCConversions.h"
#include "widgets/conversions/JCConversionsGui.h"

// X(FolderClosed) becomes kJCImage_FolderClosed in one list and kZGImage_FolderClosed in the
// other: the prefixes let a name stand in both.
#define C_APP_DEFINE_JUCE_IMAGE(name) juce::Image kJCImage_##name;
#define C_APP_DEFINE_ZG_IMAGE(name) ZGImage kZGImage_##name;
C_APP_JUCE_IMAGES(C_APP_DEFINE_JUCE_IMAGE)
C_APP_ZG_IMAGES(C_APP_DEFINE_ZG_IMAGE)
#undef C_APP_DEFINE_JUCE_IMAGE
#undef C_APP_DEFINE_ZG_IMAGE

juce::String kStrMenu_File;
juce::String kStrMenu_Edit;
juce::String kStrMenu_View;
juce::String kStrMenu_Library;
juce::String kStrMenu_Score;
juce::String kStrMenu_ScoreTools;
juce::String kStrMenu_Window;
juce::String kStrMenu_Help;
juce::String kStrUntitled;
juce::String kStrMore;
juce::String kStrUserPressEscapeToSkip;
juce::String kStrUserNoEditedLayer;
juce::String kStrUserNoEditedLayerSymbol;
juce::String kStrUserNoEditedLayerMarker;
juce::String kStrUserNoRubricLibSelSymbol;
juce::String kStrUserNoRubricLibSelMarker;
juce::String kStrChanumPopupItems;
juce::String kStrChanumNameMono;
juce::String kStrChanumNames[kStrChanumNameCount];

namespace {

constexpr const char* kLocaleDomain = "Application";
constexpr const char* kPicturePrefix = "Btm";
constexpr const char* kPictureSuffix = ".png";
// Indexed by channel, with 0 for the mix. The size is fixed by kStrChanumNameCount: with fewer
// names than that the rest would be null pointers, which the loop in InitLocaleStrings would pass
// on.
constexpr const char* const kChanumNames[kStrChanumNameCount] = {"Mix", "L",   "R",   "Ch3", "Ch4",
                                                                 "Ch5", "Ch6", "Ch7", "Ch8"};

juce::String Localised(const char* text) {
    return ZK2JCString(ZKString(WKLocaleGetString(text)));
}

// "FolderClosed" gives "BtmFolderClosed.png". Loading and GetResourceFileNames both use it, so the
// names checked are the names loaded.
juce::String PictureFile(const char* name) {
    return juce::String(kPicturePrefix) + name + kPictureSuffix;
}

}  // namespace

void CAppResources::Initialize() {
    InitLocaleStrings();
    LoadResourceBitmaps();
}

void CAppResources::InitLocaleStrings() {
    // Comes before the first lookup, since Localised passes only the text and no domain.
    WKLocaleSetDomain(kLocaleDomain);
    kStrMenu_File = Localised("File");
    kStrMenu_Edit = Localised("Edit");
    kStrMenu_View = Localised("View");
    kStrMenu_Library = Localised("Library");
    kStrMenu_Score = Localised("Score");
    kStrMenu_ScoreTools = Localised("Tools");
    kStrMenu_Window = Localised("Window");
    kStrMenu_Help = Localised("Help");
    kStrUntitled = Localised("Untitled");
    kStrMore = Localised("More...");
    kStrUserPressEscapeToSkip = Localised("Press <Esc> To Complete");
    kStrUserNoEditedLayer = Localised("Select a layer");
    kStrUserNoEditedLayerSymbol = Localised("Select a layer of symbols");
    kStrUserNoEditedLayerMarker = Localised("Select a layer of markers");
    kStrUserNoRubricLibSelSymbol = Localised("Select a unique symbol in palette");
    kStrUserNoRubricLibSelMarker = Localised("Select a unique marker in palette");
    // The literals join into one text that is looked up as a whole, so changing a single character
    // changes the key. Its nine items stand in the order of kStrChanumNames.
    kStrChanumPopupItems = Localised(
        "Mixed, Channel 1-Left, Channel 2-Right, Channel 3, Channel 4, Channel 5, Channel 6, "
        "Channel 7, Channel 8");
    kStrChanumNameMono = Localised("Mono");
    for (int i = 0; i < kStrChanumNameCount; ++i) kStrChanumNames[i] = Localised(kChanumNames[i]);
}

void CAppResources::LoadResourceBitmaps() {
#define C_APP_LOAD_JUCE_IMAGE(name) kJCImage_##name = JCGetImageFromResources(PictureFile(#name));
// The pointer from toRawUTF8 lasts only as long as the temporary string, to the end of the
// statement, so it is used within the same expression.
#define C_APP_LOAD_ZG_IMAGE(name) \
    kZGImage_##name.SetupFromResources(ZKString(PictureFile(#name).toRawUTF8()));
    C_APP_JUCE_IMAGES(C_APP_LOAD_JUCE_IMAGE)
    C_APP_ZG_IMAGES(C_APP_LOAD_ZG_IMAGE)
#undef C_APP_LOAD_JUCE_IMAGE
#undef C_APP_LOAD_ZG_IMAGE
}

void CAppResources::ReleaseResourceBitmaps() {
// Drops this reference only: JUCE images share their pixels, which go when the last copy does.
#define C_APP_RELEASE_JUCE_IMAGE(name) kJCImage_##name = juce::Image();
#define C_APP_RELEASE_ZG_IMAGE(name) kZGImage_##name.Clear();
    C_APP_JUCE_IMAGES(C_APP_RELEASE_JUCE_IMAGE)
    C_APP_ZG_IMAGES(C_APP_RELEASE_ZG_IMAGE)
#undef C_APP_RELEASE_JUCE_IMAGE
#undef C_APP_RELEASE_ZG_IMAGE
}

juce::StringArray CAppResources::GetResourceFileNames() {
    juce::StringArray names;
// The five folder pictures stand in both lists but share their files, hence the test for names
// already there.
#define C_APP_NAME_OF_IMAGE(name) names.addIfNotAlreadyThere(PictureFile(#name));
    C_APP_JUCE_IMAGES(C_APP_NAME_OF_IMAGE)
    C_APP_ZG_IMAGES(C_APP_NAME_OF_IMAGE)
#undef C_APP_NAME_OF_IMAGE
    return names;
}
