/*
 * Shows the loaded sounds as a table with one row per sound, buttons that send commands to the
 * engine, and a drop area for sound files. RefreshAll copies the manager's sorted identifiers into
 * fRows, and the table then asks getCellContent for texts, looking each sound up again by
 * identifier. The selection is held as an identifier too, so it survives a change of order. While
 * the panel is showing, an idle callback compares the manager's two stamps with those of the last
 * refresh and rebuilds when either differs. A drag is filtered once, kept in members until it
 * leaves or drops, and then loaded through the same command object the buttons use.
 */
#include "app/CPanelProviders.h"

#include <cstdio>

#include "app/CAppResources.h"
#include "app/CUtilWindow.h"
#include "engine/commands/WKGandler.h"
#include "engine/commands/WKGandlerLibext.h"
#include "engine/commands/WKGandlerParam.h"
#include "kernel/system/ZKLog.h"
#include "kernel/text/ZKStringForms.h"
#include "objects/plugin/WKServices.h"
#include "sound/descriptions/WKAudioFormat.h"
#include "sound/providers/WKProvider.h"
#include "sound/providers/WKProviderMgr.h"
#include "widgets/conversions/JCConversions.h"
#include "widgets/dialogs/JCDialogs.h"
#include "widgets/windows/JCWindowPlacement.h"

namespace {

// The rectangle in which resized() places the children, and the panel's first size. The two must
// agree: the table's 4 + 792 leaves a margin of 4 at the right of 800.
constexpr int kDesignWidth = 800;
constexpr int kDesignHeight = 400;
constexpr int kWindowWidth = 1024;
constexpr int kWindowHeight = 640;
constexpr int kWindowMinHeight = 320;
constexpr int kDecodedBitCount = 32;
// Ends with a line feed, and filesDropped starts each name with another, so a blank line separates
// this text from the list.
constexpr const char* kRefusedNamesText =
    "These sound files can't be loaded: their names hold bytes that are not UTF-8 or characters "
    "that Zonoscribe cannot keep in its documents. Rename them, or drop others.\n";

// Binding flags of the children: all edges; left and bottom; left, right and bottom; right and
// bottom.
constexpr unsigned int kBindAll = kJCBindLeft | kJCBindTop | kJCBindRight | kJCBindBottom;
constexpr unsigned int kBindBottomLeft = kJCBindLeft | kJCBindBottom;
constexpr unsigned int kBindBottomWide = kJCBindLeft | kJCBindRight | kJCBindBottom;
constexpr unsigned int kBindBottomRight = kJCBindRight | kJCBindBottom;

// One column of the header. The title is the untranslated key, which the constructor passes
// through Localised; the array's order is the order in which columns are added.
struct ColumnSpec {
    int id;
    const char* title;
    int width;
    int minimum;
};
constexpr ColumnSpec kColumns[] = {
    {CPanelProviders::kColumnSound, "Sound", 180, 180},
    {CPanelProviders::kColumnFormat, "Format", 60, 20},
    {CPanelProviders::kColumnChannels, "Chann", 60, 20},
    {CPanelProviders::kColumnSampleRate, "S.Rate", 60, 20},
    {CPanelProviders::kColumnBitDepth, "B.Depth", 60, 20},
    {CPanelProviders::kColumnBitRate, "B.Rate", 60, 20},
    {CPanelProviders::kColumnDuration, "Dur", 60, 20},
    {CPanelProviders::kColumnReader, "Reader", 70, 20},
    {CPanelProviders::kColumnStatus, "Status", 70, 20},
    {CPanelProviders::kColumnCharge, "Charge", 70, 20},
    {CPanelProviders::kColumnPath, "Path", 180, 20},
};

// Sets the domain before the lookup, as getCellContent does; keep the two calls together and in
// this order.
juce::String Localised(const char* text) {
    WKLocaleSetDomain("Application");
    return ZK2JCString(ZKString(WKLocaleGetString(text)));
}

juce::String MemoryText(unsigned long long bytes) {
    char text[64];
    strSetasMemory(text, static_cast<long long>(bytes));
    return text;
}

// Rounds instead of cutting off: 127.6 gives "128".
juce::String NoDecimals(double value) {
    char text[64];
    std::snprintf(text, sizeof(text), "%.0lf", value);
    return text;
}

// The text of a progress cell, with three decimals: 0.5 gives "0.500".
juce::String Progress(double value) {
    char text[64];
    std::snprintf(text, sizeof(text), "%.3lf", value);
    return text;
}

// Pads to two digits and marks floating samples: 8 gives "08", and 32 with floats gives "32 F".
juce::String BitDepthText(int bits, bool floating) {
    char text[32];
    std::snprintf(text, sizeof(text), "%02d", bits);
    juce::String result(text);
    if (floating) result << " F";
    return result;
}

// The format column of a sound in error: its file's extension in capitals, with the usual
// names of the two that have a short form.
juce::String ExtensionFormatText(const WKProvider& provider) {
    // Capitals first, so that the comparisons below ignore case: "aif" becomes "AIF" and is shown
    // as "AIFF". An empty extension stays empty, and getCellContent turns it into "n/a".
    const juce::String extension =
        ZK2JCString(provider.GetFilePath().Extension()).toUpperCase();
    if (extension == "AIF") return "AIFF";
    if (extension == "OGA") return "OGG";
    return extension;
}

// Returns untranslated keys; getCellContent looks up the translation. An error code without a case
// here still gets a visible text.
juce::String StatusErrorText(uint32_t error) {
    switch (error) {
        case WKProvider::kErrorLost:
            return "Not Found";
        case WKProvider::kErrorFailed:
            return "Unknown Format";
        default:
            return "???";
    }
}

// The text of a cell of a sound without error; the status is handled by the caller.
juce::String DescriptionText(const WKProvider& provider, int column) {
    // An empty result means that the value is unknown, which getCellContent shows as a grey "n/a".
    // Returning the local buffer is fine because the juce::String copies it.
    const WKAudioFileInfo& info = provider.GetFileInfo();
    char text[128];
    switch (column) {
        case CPanelProviders::kColumnFormat:
            return ZK2JCString(WKAudioFormatGetName(info.format));
        case CPanelProviders::kColumnChannels:
            strSetasChannCount(text, static_cast<int>(info.channelCount));
            return text;
        case CPanelProviders::kColumnSampleRate:
            return NoDecimals(info.sampleRate);
        case CPanelProviders::kColumnBitDepth:
            // A decoded sound holds floats; a mapped one reads its file's own samples.
            if (provider.GetKind() == WKProvider::kKindDecoded)
                return BitDepthText(kDecodedBitCount, true);
            // pcmInfo packs the bit count, under the mask, with a flag for floats. When it is 0, a
            // mapped sound falls through to the plain bitDepth below, as do the kinds not tested
            // here: a bitDepth of 16 gives "16", and 0 gives an empty text.
            if (provider.GetKind() == WKProvider::kKindMapped && info.pcmInfo != 0) {
                return BitDepthText(static_cast<int>(info.pcmInfo & kWKAudioPCMBitCountMask),
                                    (info.pcmInfo & kWKAudioPCMFloat) != 0);
            }
            if (info.bitDepth > 0) return BitDepthText(static_cast<int>(info.bitDepth), false);
            return {};
        case CPanelProviders::kColumnBitRate:
            return info.bitRate > 0.0 ? NoDecimals(info.bitRate) : juce::String();
        case CPanelProviders::kColumnDuration:
            strSetasDuration(text, info.duration, -1);
            return text;
        case CPanelProviders::kColumnReader:
            return ZK2JCString(provider.GetReaderName());
        case CPanelProviders::kColumnCharge:
            return MemoryText(provider.GetUsedMemory());
        default:
            return {};
    }
}

// Turns null by itself when the window is deleted, which is how DoShowWindowProviders knows that
// it must build a new one.
juce::Component::SafePointer<CUtilWindow> sWindowProviders;

}  // namespace

// Columns are added before the panel becomes the table's model, and RefreshAll comes last because
// it fills the table, sets the label and switches the buttons. It also records the stamps, so the
// idle callback has nothing to do until the manager changes.
CPanelProviders::CPanelProviders(WKProviderMgr& manager)
    : fManager(manager),
      fTable(this, kTableOptions),
      fPlusButton(kJCImage_GenericPlus),
      fMinusButton(kJCImage_GenericMinus),
      fRetrieveButton(Localised("Retrieve Lost Sounds...")),
      fReplaceButton(Localised("Replace...")),
      fRevealButton(Localised("Reveal")) {
    setupOptionsInternal(kTableOptions);
    juce::TableHeaderComponent& header = fTable.getHeader();
    for (const ColumnSpec& column : kColumns) {
        // Only the sound column gets the resizable flag. All columns are visible at first and
        // listed in the column menu; the -1 below means no maximum width.
        const int flags = column.id == kColumnSound
                              ? juce::TableHeaderComponent::visible |
                                    juce::TableHeaderComponent::resizable |
                                    juce::TableHeaderComponent::appearsOnColumnMenu
                              : juce::TableHeaderComponent::visible |
                                    juce::TableHeaderComponent::appearsOnColumnMenu;
        header.addColumn(Localised(column.title), column.id, column.width, column.minimum, -1,
                         flags);
    }
    fTable.setModel(this);
    addAndMakeVisible(fTable);
    addAndMakeVisible(fLabel);
    // A braced list in a range loop needs a single element type, hence the casts to the common
    // base.
    for (juce::Button* button : {static_cast<juce::Button*>(&fPlusButton),
                                 static_cast<juce::Button*>(&fMinusButton),
                                 static_cast<juce::Button*>(&fRetrieveButton),
                                 static_cast<juce::Button*>(&fReplaceButton),
                                 static_cast<juce::Button*>(&fRevealButton)}) {
        button->addListener(this);
        addAndMakeVisible(button);
    }
    setIdlingPeriod(kIdlingPeriodMs);
    setSize(kDesignWidth, kDesignHeight);
    RefreshAll();
}

// The table is a member and is destroyed after this body has run, so idling is stopped and the
// model detached first; otherwise either could call back into a panel that is being taken apart.
CPanelProviders::~CPanelProviders() {
    giveMeIdling(false);
    fTable.setModel(nullptr);
}

// Counts the copy made by the last RefreshAll, not the manager's present list, so that row numbers
// and fRows always agree.
int CPanelProviders::getNumRows() {
    return static_cast<int>(fRows.size());
}

// Fills one cell. A row out of range, or an identifier the manager no longer knows because the
// sound went away since the last refresh, leaves the outputs as the caller set them. The order of
// the tests matters: name and path come before the error test, so a sound in error still shows
// both.
void CPanelProviders::getCellContent(int rowNumber, int columnId, JCTableCellKind* kind,
                                     juce::String* text, juce::Justification* justification,
                                     juce::Colour* colour) {
    if (rowNumber < 0 || rowNumber >= getNumRows()) return;
    const WKProvider* provider = fManager.GetProviderByID(fRows[static_cast<size_t>(rowNumber)]);
    if (provider == nullptr) return;
    const uint32_t error = provider->GetError();
    juce::String cell;
    bool errorText = false;
    *kind = kJCTableCellText;
    if (columnId == kColumnSound) {
        cell = ZK2JCString(provider->GetName());
    } else if (columnId == kColumnPath) {
        cell = ZK2JCString(provider->GetFilePath().String());
    } else if (error != WKProvider::kErrorNone) {
        // For a sound in error, just the format and the status have a text; its other columns stay
        // empty and become "n/a".
        if (columnId == kColumnFormat) cell = ExtensionFormatText(*provider);
        if (columnId == kColumnStatus) {
            cell = StatusErrorText(error);
            errorText = true;
        }
    } else if (columnId == kColumnStatus) {
        // A load that isn't done shows its progress as a number and changes the cell's kind, which
        // also keeps it out of the translation below.
        if (provider->GetLoadState() == WKProvider::kLoadDone) {
            cell = provider->GetKind() == WKProvider::kKindMapped ? "Mapped" : "Loaded";
        } else {
            cell = Progress(provider->LoadingProgress());
            *kind = kJCTableCellProgress;
        }
    } else {
        cell = DescriptionText(*provider, columnId);
    }
    // Remembered before "n/a" is filled in, because the choice of colour below needs to know that
    // there was no value. "n/a" is set before the lookup so that it is translated too.
    const bool empty = cell.isEmpty();
    if (empty) cell = "n/a";
    if (*kind == kJCTableCellText) {
        WKLocaleSetDomain("Application");
        cell = ZK2JCString(ZKString(WKLocaleGetString(cell.toRawUTF8())));
    }
    *text = cell;
    // The status of a sound in error is tested first, since it would also match the second case.
    // The rest of such a sound's cells are grey, name and path included, as is an "n/a" of a sound
    // without error.
    if (errorText) {
        *colour = kColorError;
    } else if (error != WKProvider::kErrorNone || empty) {
        *colour = kColorGrey;
    } else {
        *colour = JCTableListBoxModel::kColorTextDefault;
    }
    *justification = columnId == kColumnSound || columnId == kColumnPath
                         ? juce::Justification::centredLeft
                         : juce::Justification::centred;
}

// Stores the identifier rather than the row, because a refresh can move the sound to another row.
// A row outside the list, such as the -1 for no selection, clears the selection and disables the
// two buttons that need one.
void CPanelProviders::selectedRowsChanged(int lastRowSelected) {
    fSelectedID = lastRowSelected >= 0 && lastRowSelected < getNumRows()
                      ? fRows[static_cast<size_t>(lastRowSelected)]
                      : kWKNullProviderID;
    const bool selected = fSelectedID != kWKNullProviderID;
    fReplaceButton.setEnabled(selected);
    fRevealButton.setEnabled(selected);
}

// The branches that run an engine command end in RefreshAll, so the table shows the outcome
// without waiting for the idle callback. Revealing a folder changes no sound and returns early.
void CPanelProviders::buttonClicked(juce::Button* button) {
    if (button == &fPlusButton) {
        WKGandler::sShared.DoCmd_ApplicationStandardDialog(kWKGandlerDialogLoadSounds);
    } else if (button == &fMinusButton) {
        WKGandler::sShared.DoCmd_ApplicationStandardDialog(kWKGandlerDialogPurgeUnusedSounds);
    } else if (button == &fRetrieveButton) {
        WKGandler::sShared.DoCmd_ApplicationStandardDialog(kWKGandlerDialogRetrieveLostSounds);
    } else if (button == &fReplaceButton) {
        if (fSelectedID == kWKNullProviderID) return;
        // The engine designates a sound by "#" and its identifier.
        char path[32];
        // Identifier 12 becomes "#12", passed as a path in the "OldPath" option.
        std::snprintf(path, sizeof(path), "#%u", static_cast<unsigned>(fSelectedID));
        WKGandlerParam param(nullptr);
        param.WithOptionAsZKFilePath("OldPath", ZKFilePath(path));
        WKGandler::sShared.DoCmd_ApplicationReplaceSound(param, true);
    } else if (button == &fRevealButton) {
        Reveal();
        return;
    } else {
        return;
    }
    RefreshAll();
}

// Shows the folder that holds the selected sound, "/music" for "/music/a.wav". The sound is looked
// up again because it may have gone since it was selected. A failure is logged and also told to
// the user.
void CPanelProviders::Reveal() {
    const WKProvider* provider = fManager.GetProviderByID(fSelectedID);
    if (provider == nullptr) return;
    // The folder goes to the desktop's program as its one argument: a path that came from a
    // Score never reaches a shell.
    const juce::File file(ZK2JCString(provider->GetFilePath().String()));
    const juce::File folder = file.getParentDirectory();
    if (!JCExecuteOpen(folder.getFullPathName())) {
        ZKLog("# The folder %s could not be shown.\n", folder.getFullPathName().toRawUTF8());
        JCAlertWarning("The folder \"" + folder.getFullPathName() +
                           "\" could not be shown: no program that shows folders is installed "
                           "(the desktop's \"xdg-open\" is missing, or found no file manager). "
                           "Open the folder in a file manager of your own, or install one.",
                       0, this);
    }
}

// Can be asked more than once in a drag, so a positive answer is kept in fInterested and the paths
// aren't filtered again until ClearDrag. A drag with nothing but refused names is accepted too;
// otherwise filesDropped would never run and the user wouldn't learn why nothing loads.
bool CPanelProviders::isInterestedInFileDrag(const juce::StringArray& files) {
    if (fInterested) return true;
    const bool kept = JCFilterAndConvertSoundFilePaths(&fDragPaths, files, &fDragRefused);
    fInterested = kept || !fDragRefused.isEmpty();
    return fInterested;
}

// Entering just turns on the frame that paint draws; the paths were already gathered by
// isInterestedInFileDrag.
void CPanelProviders::fileDragEnter(const juce::StringArray& /*files*/, int /*x*/, int /*y*/) {
    if (!fInterested) return;
    fHovering = true;
    repaint();
}

void CPanelProviders::fileDragMove(const juce::StringArray& /*files*/, int /*x*/, int /*y*/) {}

// Forgets the gathered paths as well as the frame, so the next drag is filtered afresh.
void CPanelProviders::fileDragExit(const juce::StringArray& /*files*/) {
    if (!fInterested) return;
    ClearDrag();
    repaint();
}

// Works from the paths gathered during the drag, not from its argument. Refused names are reported
// first, then the rest is loaded: with two good files and one refused, the warning lists one name
// and two files go to the command.
void CPanelProviders::filesDropped(const juce::StringArray& /*files*/, int /*x*/, int /*y*/) {
    if (!fInterested) return;
    if (!fDragRefused.isEmpty()) {
        juce::String text(kRefusedNamesText);
        for (const juce::String& name : fDragRefused) text << "\n- " << name;
        JCAlertWarning(text, 0, this);
    }
    // Nothing is left to load, so no command is sent and the table needs no refresh; the drag's
    // state must still be cleared.
    if (fDragPaths.empty()) {
        ClearDrag();
        repaint();
        return;
    }
    WKGandlerParam param(nullptr);
    param.WithOptionAsZKFilePathArray("SoundPaths", fDragPaths);
    WKGandler::sShared.DoCmd_ApplicationLoadSounds(param, false);
    // One sound file kept: its row is selected, whatever else was dragged along.
    if (fDragPaths.size() == 1) {
        // If the manager has no sound for the path after the command, the earlier selection stays.
        // The identifier has to be set before RefreshAll, which finds its row and enables the
        // buttons.
        if (const WKProvider* provider = fManager.GetProviderByPath(fDragPaths[0], true))
            fSelectedID = provider->GetID();
    }
    ClearDrag();
    repaint();
    RefreshAll();
}

// Resets the four members together. If fInterested stayed true with the lists emptied, the next
// drag would be accepted without being filtered and its drop would load nothing.
void CPanelProviders::ClearDrag() {
    fInterested = false;
    fHovering = false;
    fDragPaths.clear();
    fDragRefused.clear();
}

// Children are painted after their parent, so the frame shows in the margin that resized() leaves
// around the table.
void CPanelProviders::paint(juce::Graphics& g) {
    ++fPaintCount;
    if (!fHovering) return;
    g.setColour(kColorHilite);
    g.drawRect(getLocalBounds(), kHiliteFrame);
}

// Positions are x, y, width and height within the design rectangle, followed by the edges to which
// the child is bound. A child that is moved here should still fit into 800 by 400: "Reveal" ends
// at 688 + 96 = 784, which leaves 16 at the right.
void CPanelProviders::resized() {
    const JCAutoResizer resizer({0, 0, kDesignWidth, kDesignHeight}, getLocalBounds(), 0);
    resizer.SetBounds(&fTable, 4, 4, 792, 340, kBindAll);
    resizer.SetBounds(&fPlusButton, 20, 364, 16, 16, kBindBottomLeft);
    resizer.SetBounds(&fMinusButton, 48, 364, 16, 16, kBindBottomLeft);
    resizer.SetBounds(&fLabel, 72, 360, 188, 24, kBindBottomWide);
    resizer.SetBounds(&fRetrieveButton, 376, 360, 192, 24, kBindBottomRight);
    resizer.SetBounds(&fReplaceButton, 580, 360, 96, 24, kBindBottomRight);
    resizer.SetBounds(&fRevealButton, 688, 360, 96, 24, kBindBottomRight);
}

// isShowing also takes the parents into account, so idling depends on the panel really being on
// screen. Changes made while it is hidden aren't lost: the stamps still differ when idling
// resumes.
void CPanelProviders::visibilityChanged() {
    giveMeIdling(isShowing());
}

// Two equal stamps mean that the table is up to date; this cheap test avoids rebuilding all rows
// at each idle call.
void CPanelProviders::idlingCallback() {
    if (fManager.GetListStamp() == fListStamp && fManager.GetDataStamp() == fDataStamp) return;
    RefreshAll();
}

// Rebuilds everything shown from the manager. fRows must be filled before the table is updated,
// since the table reads its row count and cells through it.
void CPanelProviders::RefreshAll() {
    ++fRefreshCount;
    fRows.clear();
    for (const WKProvider* provider : fManager.GetSortedProviders())
        fRows.push_back(provider->GetID());
    fTable.updateAndRepaint(true);
    int selectedRow = -1;
    // Finds the selected sound's new row by its identifier: if a load moves it from row 2 to row
    // 5, row 5 is selected. If it is no longer listed, the selection is cleared below.
    for (size_t row = 0; row < fRows.size(); ++row) {
        if (fSelectedID != kWKNullProviderID && fRows[row] == fSelectedID)
            selectedRow = static_cast<int>(row);
    }
    if (selectedRow >= 0) {
        fTable.selectRow(selectedRow, juce::dontSendNotification);
    } else {
        fSelectedID = kWKNullProviderID;
    }

    juce::String summary;
    const size_t count = fRows.size();
    // One sound gives "1 Sound", three give "3 Sounds", and an empty list gives "No Sound" without
    // a number; the memory in use follows after a slash.
    if (count == 1) {
        summary << "1 " << Localised("Sound");
    } else if (count > 1) {
        summary << juce::String(static_cast<unsigned>(count)) << " " << Localised("Sounds");
    } else {
        summary << Localised("No Sound");
    }
    summary << " / " << MemoryText(fManager.GetMemory());
    fLabel.setText(summary, juce::dontSendNotification);

    // Repeats the rule of selectedRowsChanged, because the selection may also have been set by a
    // drop or cleared just above.
    const bool selected = fSelectedID != kWKNullProviderID;
    fReplaceButton.setEnabled(selected);
    fRevealButton.setEnabled(selected);
    fMinusButton.setEnabled(count > 0);
    // Hidden, not merely disabled, while no sound is lost.
    fRetrieveButton.setVisible(fManager.GetTotalLostSoundCount() > 0);

    // Records what is now on display; without this the idle callback would refresh again and
    // again.
    fListStamp = fManager.GetListStamp();
    fDataStamp = fManager.GetDataStamp();
}

// Keeps to one window: the first call builds it, and later calls show the same one for as long as
// it exists. Its size limits take the opening width but half the opening height, 320 against 640.
void DoShowWindowProviders() {
    if (sWindowProviders == nullptr) {
        auto* panel = new CPanelProviders(WKProviderMgr::sShared);
        auto* window = new CUtilWindow(panel, Localised("Loaded Sounds"), kWindowWidth,
                                       kWindowHeight, true);
        JCWindowOnScreen::SetLimitsWithinWorkArea(window, kWindowWidth, kWindowMinHeight);
        sWindowProviders = window;
    }
    sWindowProviders->Show(true);
}

// Null while no window exists, so callers must test the result.
CUtilWindow* GetWindowProviders() {
    return sWindowProviders.getComponent();
}
