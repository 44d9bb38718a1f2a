/*
 * Builds and runs the modal dialog in which the user sets up an image export, a movie export or a
 * print. The panel edits its own copy of the job: a control's event calls a setter of that copy,
 * and the refresh methods then write the resulting values back into the controls, so the fields
 * show what the job accepted. The constructor first loads the remembered settings, and DoClose
 * stores the current ones again. DoSDialogScoxp measures the panel before fitting it to the
 * screen, and hands the edited job to the caller only when the dialog ends with a result other
 * than 0.
 */
#include "export/ui/CSPanelScoxp.h"

#include <algorithm>
#include <cmath>

#include "engine/documents/WKDocumentMgr.h"
#include "engine/prefs/WKPrefs.h"
#include "export/prefs/ZKScoxpPrefs.h"
#include "export/ui/CSPanelScoxpPreview.h"
#include "kernel/text/ZKStringForms.h"
#include "objects/plugin/WKServices.h"
#include "widgets/conversions/JCConversions.h"
#include "widgets/dialogs/JCDialogKeys.h"
#include "widgets/dialogs/JCDialogs.h"
#include "widgets/dialogs/JCResponder.h"
#include "widgets/windows/JCWindowPlacement.h"

namespace {

constexpr char kLocaleDomain[] = "Application";
constexpr unsigned int kBottomLeft = kJCBindLeft | kJCBindBottom;
constexpr unsigned int kBottomRight = kJCBindRight | kJCBindBottom;
// The groups' first rows and the options' rows, by kind.
constexpr int kGroupTop = 200;
// The groups are stacked with gaps of 14. The images group starts at 200 and is 74 high, so the
// size group starts at 200 + 74 + 14 = 288; the movie group is 138 high, which gives 352. A change
// of a group's height in resized must be carried into these numbers.
constexpr int kSizeTopImages = 288;
constexpr int kSizeTopMovie = 352;
// The size group is 106 high: 288 + 106 + 14 = 408, and 352 + 106 + 14 = 472.
constexpr int kOptionsTopImages = 408;
constexpr int kOptionsTopMovie = 472;
constexpr int kRow = 28;
constexpr int kButtonsTop = 820;
// The options group reaches this far below its rows; below it, its margin in the scrolled area,
// and the buttons' strip ends the height a kind needs this far below the rows.
constexpr int kOptionsBelowRows = 102;
constexpr int kGroupsBottomMargin = 12;
// Together with the two distances above, this leaves 176 - 102 - 12 = 62 for the strip of buttons,
// the same for every kind.
constexpr int kOptionsToButtons = 176;
constexpr int kDurationDecimals = 2;
// The number fields' ranges.
constexpr int kMinQuality = 1;
constexpr int kMaxQuality = 100;
constexpr int kMinOverlapPercent = 0;
constexpr int kMaxOverlapPercent = 50;
constexpr int kMinSide = 32;
constexpr int kMaxSide = 8192;
// Shown in a quality field whose format has none.
constexpr char kNoQualityText[] = "n/a";

// Stands in until real calls are set, so the dialog can call both hooks without testing them.
void NoRubrics() {}

CScoxpRubricsCalls sRubrics{&NoRubrics, &NoRubrics};

// Looks the text up after the locale domain has been set. RefreshAtStart relies on the
// constructor's setting; the other users in this code set the domain themselves.
juce::String Localised(const char* text) {
    return juce::String(WKLocaleGetString(text));
}

int IndexOfText(const juce::ComboBox& box, const juce::String& text) {
    for (int i = 0; i < box.getNumItems(); ++i) {
        if (box.getItemText(i) == text) return i;
    }
    return -1;
}

// Works for boxes whose items are untranslated format names. A name that is not in the box leaves
// the selection as it was. No notification is sent, since comboBoxChanged would treat it as a
// choice by the user.
void SelectText(juce::ComboBox& box, const ZKString& name) {
    const int index = IndexOfText(box, ZK2JCString(name));
    if (index >= 0) box.setSelectedItemIndex(index, juce::dontSendNotification);
}

}  // namespace

// Returns the previous pair so that a caller can put it back. Both functions must be set, because
// DoSDialogScoxp calls them without a test.
CScoxpRubricsCalls CScoxpSetRubricsCalls(const CScoxpRubricsCalls& calls) {
    const CScoxpRubricsCalls previous = sRubrics;
    sRubrics = calls;
    return previous;
}

// Works on a copy of the job, so the caller's object stays untouched while the dialog is open.
CSPanelScoxp::CSPanelScoxp(const ZKScoxpParam& param) : fParam(param) {
    WKLocaleSetDomain(kLocaleDomain);
    // The area is a member of the panel, so the viewport must not delete it.
    fScroller.setViewedComponent(&fGroupsArea, false);
    fScroller.setScrollBarsShown(true, false);
    addAndMakeVisible(fScroller);
    for (auto [group, text] : {std::pair{&fGroupSetup, "Setup"},
                               {&fGroupImages, "Images"},
                               {&fGroupMovie, "Movie"},
                               {&fGroupSize, "Size"},
                               {&fGroupOptions, "Options"}}) {
        group->setText(Localised(text));
        fGroupsArea.addAndMakeVisible(group);
    }
    // Each of these helpers but AddLabel makes the panel a listener. Values set from code must
    // therefore be set without notification, or they would run the handlers.
    AddBox(fPageMode);
    AddLabel(fAspectLabel, "Aspect", juce::Justification::centredLeft);
    AddBox(fAspect);
    AddLabel(fCountLabel, "Pages Count", juce::Justification::centredLeft);
    AddSpin(fCount, 1, static_cast<int>(kZKScoxpMaxPageCount));
    AddLabel(fDuration, "", juce::Justification::centredLeft);
    AddLabel(fOverlapLabel, "Overlap (%)", juce::Justification::centredLeft);
    AddSpin(fOverlap, kMinOverlapPercent, kMaxOverlapPercent);
    AddToggle(fBestOverlap, "Best Overlap");
    AddLabel(fImgFormatLabel, "Format", juce::Justification::centredLeft);
    AddBox(fImgFormat);
    AddLabel(fImgQualityLabel, "Quality", juce::Justification::centredLeft);
    AddSpin(fImgQuality, kMinQuality, kMaxQuality);
    AddLabel(fMovFormatLabel, "Format", juce::Justification::centredLeft);
    AddBox(fMovFormat);
    AddLabel(fMovImgLabel, "Images", juce::Justification::centredLeft);
    AddBox(fMovImg);
    AddLabel(fMovImgQualityLabel, "Quality", juce::Justification::centredLeft);
    AddSpin(fMovImgQuality, kMinQuality, kMaxQuality);
    AddLabel(fMovSndLabel, "Sound", juce::Justification::centredLeft);
    AddBox(fMovSnd);
    AddLabel(fNoSound, "(No Sound)", juce::Justification::centredLeft);
    fNoSound.setVisible(false);
    AddLabel(fMovSndQualityLabel, "Quality", juce::Justification::centredLeft);
    AddSpin(fMovSndQuality, kMinQuality, kMaxQuality);
    AddLabel(fSizeLabel, "Size (Pixels)", juce::Justification::centredLeft);
    AddSpin(fWidth, kMinSide, kMaxSide);
    fTimes.setText("x", juce::dontSendNotification);
    fTimes.setJustificationType(juce::Justification::centred);
    fGroupsArea.addAndMakeVisible(fTimes);
    AddSpin(fHeight, kMinSide, kMaxSide);
    AddLabel(fProportion, "", juce::Justification::centredLeft);
    AddToggle(fKeepProportions, "Keep Proportions");
    AddToggle(fShowCursor, "Show Playing Cursor");
    AddToggle(fRulebarH, "Show Horizontal Rule Bar");
    AddToggle(fRulebarV, "Show Vertical Rule Bar");
    AddToggle(fHighResolution, "High Resolution (144 DPI)");
    AddToggle(fImageToFit, "Scale Image To Fit");
    AddToggle(fDocTitle, "Show Document Title");
    AddToggle(fPageNumbers, "Show Pages Numbers");
    // The kind is fixed for the life of the panel and decides the button text here, the menus in
    // RefreshAtStart and the layout in resized.
    const bool print = fParam.Kind() == ZKScoxpParam::kKindPrint;
    for (auto [button, text] : {std::pair{&fPreview, "Preview..."},
                                {&fCancel, "Cancel"},
                                {&fExport, print ? "Print..." : "Export..."}}) {
        button->setButtonText(Localised(text));
        button->addListener(this);
        addAndMakeVisible(button);
    }
    JCDialogKeys::SetButtons(fCancel, fExport);

    // Replaces the settings that came with the job by the remembered ones; the kind is not among
    // them. It must run before RefreshAtStart, which fills the controls from the job.
    WKPrefs::sShared.DefaultExportPrefs().CopyExportPrefsToParam(&fParam);
    RefreshAtStart();
}

CSPanelScoxp::~CSPanelScoxp() = default;

// An empty text is left unset and not looked up: the duration and proportion labels get theirs
// from the refresh methods.
void CSPanelScoxp::AddLabel(JCLabel& label, const char* text, juce::Justification justification) {
    if (*text != '\0') label.setText(Localised(text), juce::dontSendNotification);
    label.setJustificationType(justification);
    fGroupsArea.addAndMakeVisible(label);
}

void CSPanelScoxp::AddToggle(juce::ToggleButton& toggle, const char* text) {
    toggle.setButtonText(Localised(text));
    toggle.addListener(this);
    fGroupsArea.addAndMakeVisible(toggle);
}

// The listener is added after the first item is selected. Boxes that are still empty here get
// their items in RefreshAtStart.
void CSPanelScoxp::AddBox(JCComboBox& box) {
    if (box.getNumItems() > 0) box.setSelectedItemIndex(0, juce::dontSendNotification);
    box.addListener(this);
    fGroupsArea.addAndMakeVisible(box);
}

void CSPanelScoxp::AddSpin(JCSpinEditor& spin, int minimum, int maximum) {
    spin.setValueRange(minimum, maximum, false);
    spin.listeners.add(this);
    fGroupsArea.addAndMakeVisible(spin);
}

// A format without quality shows a text in place of the number and disables the field; the job's
// stored quality is not changed by this.
void CSPanelScoxp::ShowQuality(JCLabel& label, JCSpinEditor& spin, bool hasQuality,
                               uint32_t quality) {
    label.setEnabled(hasQuality);
    spin.setEnabled(hasQuality);
    if (hasQuality) {
        // Writes the number again even when the value is the same, replacing an "n/a".
        spin.setValueAsUInt(quality, false);
    } else {
        spin.setText(kNoQualityText, false);
    }
}

// Fills the menus that depend on the kind, then the controls from the job, and ends with the
// refreshes that also run after later changes. The menus must be filled before anything is
// selected in them.
void CSPanelScoxp::RefreshAtStart() {
    const uint32_t kind = fParam.Kind();
    static const char* const kModes[3][3] = {
        {"Export Image Of Current View", "Export Images From Current View", "Export All Zonogram"},
        {"Movie With Image Of Current View", "Movie With Images From Current View",
         "Movie With All Zonogram"},
        {"Print Image Of Current View", "Print Images From Current View", "Print All Zonogram"}};
    // Kinds count from 1, so kind 2 takes row 1, the movie texts. A kind outside 1 to 3 takes the
    // first row instead of reading past the table.
    const auto* modes = kModes[kind >= 1 && kind <= 3 ? kind - 1 : 0];
    fPageMode.setItemList(1, Localised(modes[0]), Localised(modes[1]), Localised(modes[2]));
    fAspect.setItemList(1, Localised("Separated"), Localised("Continuous"));
    if (kind == ZKScoxpParam::kKindImages) {
        fImgFormat.clear(juce::dontSendNotification);
        for (unsigned int i = 0; i < ZKScoxpTypes::ImageTypeCount(); ++i) {
            // Item ids start at 1 because JUCE keeps 0 for "nothing selected". The items follow
            // the table's order, so the item index can later go straight to SetImageType.
            fImgFormat.addItem(ZK2JCString(ZKScoxpTypes::ImageType(i, false).Name()),
                               static_cast<int>(i) + 1);
        }
    } else if (kind == ZKScoxpParam::kKindMovie) {
        fMovFormat.clear(juce::dontSendNotification);
        for (unsigned int i = 0; i < ZKScoxpTypes::MovieTypeCount(); ++i) {
            fMovFormat.addItem(ZK2JCString(ZKScoxpTypes::MovieType(i, false).Name()),
                               static_cast<int>(i) + 1);
        }
        // Without sound the box becomes a disabled placeholder, and the "(No Sound)" label takes
        // the place of the quality field.
        if (!HasSound()) {
            fMovSnd.setItemList(1, Localised("None"));
            fMovSnd.setSelectedItemIndex(0, juce::dontSendNotification);
            fMovSnd.setEnabled(false);
            fMovSndQualityLabel.setVisible(false);
            fMovSndQuality.setVisible(false);
            fNoSound.setVisible(true);
        }
    }
    // Page modes and aspects count from 1 and box items from 0; comboBoxChanged adds the 1 again.
    fPageMode.setSelectedItemIndex(static_cast<int>(fParam.PageMode()) - 1,
                                   juce::dontSendNotification);
    fAspect.setSelectedItemIndex(static_cast<int>(fParam.PageAspect()) - 1,
                                 juce::dontSendNotification);
    const bool separated = fParam.PageAspect() == ZKScoxpParam::kPageAspectSeparated;
    // The tick needs both the option and separated pages. Clearing it here changes the control and
    // leaves the job's option flag alone.
    fBestOverlap.setToggleState(fParam.HasOption(kZKScoxpOptionBestOverlap) && separated,
                                juce::dontSendNotification);
    fKeepProportions.setToggleState(fParam.HasOption(kZKScoxpOptionProportional),
                                    juce::dontSendNotification);
    fRulebarH.setToggleState(fParam.HasOption(kZKScoxpOptionShowRulebarH),
                             juce::dontSendNotification);
    fRulebarV.setToggleState(fParam.HasOption(kZKScoxpOptionShowRulebarV) && separated,
                             juce::dontSendNotification);
    fHighResolution.setToggleState(fParam.HasOption(kZKScoxpOptionHighResolution),
                                   juce::dontSendNotification);
    if (kind == ZKScoxpParam::kKindPrint) {
        fImageToFit.setToggleState(fParam.HasOption(kZKScoxpOptionPrintImageToFit),
                                   juce::dontSendNotification);
        fDocTitle.setToggleState(fParam.HasOption(kZKScoxpOptionPrintDocTitle),
                                 juce::dontSendNotification);
        fPageNumbers.setToggleState(fParam.HasOption(kZKScoxpOptionPrintPageNum),
                                    juce::dontSendNotification);
    } else if (kind == ZKScoxpParam::kKindMovie) {
        SelectText(fMovFormat, fParam.MovieType().Name());
        fShowCursor.setToggleState(fParam.HasOption(kZKScoxpOptionShowPlayCursor),
                                   juce::dontSendNotification);
    } else if (kind == ZKScoxpParam::kKindImages) {
        SelectText(fImgFormat, fParam.ImageType().Name());
    }
    RefreshPageCount();
    RefreshImageQuality();
    RefreshMovieMenus();
}

// Brings everything that depends on the page mode, aspect, count or overlap up to date, ending
// with the size, so those handlers need no other refresh. The range is set before the value, and
// the maximum is raised to at least 1 so that the range cannot be upside down.
void CSPanelScoxp::RefreshPageCount() {
    const bool userCount = fParam.HasUserPageCount();
    fCountLabel.setEnabled(userCount);
    fCount.setEnabled(userCount);
    // Outside the user's mode the field only shows the count, which never passes the most pages.
    fCount.setValueRange(
        1, static_cast<int>(userCount ? std::max(1u, fParam.PageCountMax()) : kZKScoxpMaxPageCount),
        false);
    fCount.setValueAsUInt(fParam.PageCount(), false);
    const bool overlap = fParam.HasUserPageOverlap();
    const bool separated = fParam.PageAspect() == ZKScoxpParam::kPageAspectSeparated;
    fBestOverlap.setEnabled(overlap);
    fOverlapLabel.setEnabled(overlap);
    fOverlap.setEnabled(overlap);
    // The job keeps a fraction and the field shows whole percent. Rounding is needed: 0.29 * 100
    // comes out just below 29 in binary arithmetic, and plain truncation would show 28.
    fOverlap.setValueAsSInt(static_cast<int>(std::floor(fParam.UserPageOverlap() * 100.0 + 0.5)),
                            false);
    // Repeated from RefreshAtStart because the aspect may have changed since; the vertical rulebar
    // below follows the same rule.
    fBestOverlap.setToggleState(fParam.HasOption(kZKScoxpOptionBestOverlap) && separated,
                                juce::dontSendNotification);
    fRulebarV.setEnabled(separated);
    fRulebarV.setToggleState(fParam.HasOption(kZKScoxpOptionShowRulebarV) && separated,
                             juce::dontSendNotification);
    char duration[64];
    strSetasDuration(duration, fParam.GlobalDuration(), kDurationDecimals);
    fDuration.setText("(" + juce::String(duration) + ")", juce::dontSendNotification);
    RefreshImageCtxSize();
}

// Writes both sides whichever one was edited, so a change that the job makes to the other side is
// shown as well.
void CSPanelScoxp::RefreshImageCtxSize() {
    const ZGSize size = fParam.ImageCtxSize();
    fWidth.setValueAsSInt(static_cast<int>(std::lround(size.width)), false);
    fHeight.setValueAsSInt(static_cast<int>(std::lround(size.height)), false);
    // Without the proportional option there is no single scale to show, so the text is emptied.
    if (!fParam.HasOption(kZKScoxpOptionProportional)) {
        fProportion.setText({}, juce::dontSendNotification);
        return;
    }
    WKLocaleSetDomain(kLocaleDomain);
    const double proportion = fParam.CurrentCtxScoreProportion();
    const juce::String percent = JCStringFormatted("%.1lf%%", 100.0 * proportion);
    juce::String text = "(";
    // 1.25 gives "(Expand To 125.0%)", 0.755 gives "(Reduce To 75.5%)" and exactly 1 gives
    // "(100.0%)", before translation. The choice uses the unrounded value, so 0.9999 still reads
    // as a reduction, with "100.0%".
    if (proportion > 1.0) {
        text << Localised("Expand To") << " " << percent;
    } else if (proportion < 1.0) {
        text << Localised("Reduce To") << " " << percent;
    } else {
        text << percent;
    }
    fProportion.setText(text + ")", juce::dontSendNotification);
}

void CSPanelScoxp::RefreshImageQuality() {
    if (fParam.Kind() != ZKScoxpParam::kKindImages) return;
    ShowQuality(fImgQualityLabel, fImgQuality, fParam.HasUserImageQuality(), fParam.ImageQuality());
}

// Lists the names in the order of the movie format's own lists, because comboBoxChanged passes the
// item index on as a list index. Clearing drops the selection, so the caller has to select an item
// afterwards.
void CSPanelScoxp::FillMovieBox(JCComboBox& box, bool sounds) {
    box.clear(juce::dontSendNotification);
    const ZKScoxpMovieType& movie = fParam.MovieType();
    const unsigned int count = sounds ? movie.SndTypeCount() : movie.ImgTypeCount();
    for (unsigned int i = 0; i < count; ++i) {
        const ZKString& name =
            sounds ? movie.SndType(i, false).Name() : movie.ImgType(i, false).Name();
        box.addItem(ZK2JCString(name), static_cast<int>(i) + 1);
    }
}

// Runs at the start and after a change of movie format, when the lists may differ. The selected
// names are read from the job, and both qualities follow because they depend on the chosen
// formats.
void CSPanelScoxp::RefreshMovieMenus() {
    if (fParam.Kind() != ZKScoxpParam::kKindMovie) return;
    FillMovieBox(fMovImg, false);
    SelectText(fMovImg, fParam.MovieImgType().Name());
    if (HasSound()) {
        FillMovieBox(fMovSnd, true);
        SelectText(fMovSnd, fParam.MovieSndType().Name());
    }
    RefreshMovieImgQuality();
    RefreshMovieSndQuality();
}

void CSPanelScoxp::RefreshMovieImgQuality() {
    if (fParam.Kind() != ZKScoxpParam::kKindMovie) return;
    ShowQuality(fMovImgQualityLabel, fMovImgQuality, fParam.HasUserMovieImgQuality(),
                fParam.MovieImgQuality());
}

void CSPanelScoxp::RefreshMovieSndQuality() {
    // Without sound the quality controls are hidden, so there is nothing to update.
    if (fParam.Kind() != ZKScoxpParam::kKindMovie || !HasSound()) return;
    ShowQuality(fMovSndQualityLabel, fMovSndQuality, fParam.HasUserMovieSndQuality(),
                fParam.MovieSndQuality());
}

// Lays the panel out at its design size to learn the height its kind needs. The explicit call is
// needed because setSize does not call resized when the size stays the same.
int CSPanelScoxp::ComputeExpectedHeight() {
    setSize(kDesignWidth, kDesignHeight);
    resized();
    return fExpectedHeight;
}

// Needs the height found by ComputeExpectedHeight. With enough room the panel takes just that
// height. With less it is widened by the scroll bar, so that the bar does not cover the groups: a
// movie needs 704, and in 600 the scroller gets 538 for groups 642 high.
void CSPanelScoxp::SetFittedHeight(int height) {
    if (height >= fExpectedHeight) {
        setSize(kDesignWidth, fExpectedHeight);
        return;
    }
    setSize(kDesignWidth + fScroller.getScrollBarThickness(), std::max(height, 0));
}

void CSPanelScoxp::resized() {
    // The groups keep their design places in their area, which scrolls when the panel is
    // shorter than its kind needs; the buttons follow the panel's bottom.
    const JCAutoResizer resizer({0, 0, kDesignWidth, kDesignHeight}, getLocalBounds(), 0);
    const auto place = [](juce::Component& c, int x, int y, int w, int h) {
        c.setBounds(x, y, w, h);
    };
    // Controls of the other kinds stay, without bounds.
    for (juce::Component* child : fGroupsArea.getChildren()) child->setBounds({});
    const uint32_t kind = fParam.Kind();
    place(fGroupSetup, 12, 16, 336, 170);
    place(fPageMode, 30, 44, 300, 24);
    place(fAspectLabel, 30, 76, 96, 24);
    place(fAspect, 130, 76, 200, 24);
    place(fCountLabel, 30, 108, 96, 24);
    place(fCount, 130, 108, 70, 24);
    place(fDuration, 210, 108, 120, 24);
    place(fOverlapLabel, 30, 140, 96, 24);
    place(fOverlap, 130, 140, 70, 24);
    place(fBestOverlap, 210, 140, 120, 24);
    // y2 is the top of the options group and d the row of its first common toggle, the horizontal
    // rulebar. The toggles of one kind lie between them, so d also sets the group's height and the
    // height of the whole panel.
    int y2 = kGroupTop;
    int d = 0;
    if (kind == ZKScoxpParam::kKindImages || kind == ZKScoxpParam::kKindMovie) {
        const int y0 = kGroupTop;
        int y1 = kSizeTopImages;
        if (kind == ZKScoxpParam::kKindImages) {
            place(fGroupImages, 12, y0, 336, 74);
            place(fImgFormatLabel, 30, y0 + 28, 56, 24);
            place(fImgFormat, 90, y0 + 28, 100, 24);
            place(fImgQualityLabel, 200, y0 + 28, 56, 24);
            place(fImgQuality, 260, y0 + 28, 70, 24);
            y2 = kOptionsTopImages;
            d = y2 + kRow;
        } else {
            place(fGroupMovie, 12, y0, 336, 138);
            place(fMovFormatLabel, 30, y0 + 28, 56, 24);
            place(fMovFormat, 90, y0 + 28, 100, 24);
            place(fMovImgLabel, 30, y0 + 60, 56, 24);
            place(fMovImg, 90, y0 + 60, 100, 24);
            place(fMovImgQualityLabel, 200, y0 + 60, 56, 24);
            place(fMovImgQuality, 260, y0 + 60, 70, 24);
            place(fMovSndLabel, 30, y0 + 92, 56, 24);
            place(fMovSnd, 90, y0 + 92, 100, 24);
            // Shares its place with the quality label and field; RefreshAtStart shows either this
            // or those two.
            place(fNoSound, 200, y0 + 92, 130, 24);
            place(fMovSndQualityLabel, 200, y0 + 92, 56, 24);
            place(fMovSndQuality, 260, y0 + 92, 70, 24);
            y1 = kSizeTopMovie;
            y2 = kOptionsTopMovie;
            // The second row makes room for the cursor toggle: 472 + 28 + 28 = 528, against 408 +
            // 28 = 436 for images.
            d = y2 + kRow + kRow;
            place(fShowCursor, 30, y2 + 28, 300, 24);
        }
        place(fGroupSize, 12, y1, 336, 106);
        place(fSizeLabel, 30, y1 + 28, 106, 24);
        place(fWidth, 140, y1 + 28, 80, 24);
        place(fTimes, 223, y1 + 28, 24, 24);
        place(fHeight, 250, y1 + 28, 80, 24);
        place(fKeepProportions, 30, y1 + 60, 146, 24);
        place(fProportion, 180, y1 + 60, 150, 24);
    } else {
        // A print has no format or size group, so its options start at 200. Its three toggles lie
        // at 228, 256 and 284, and the common ones start at 312.
        d = y2 + kRow + 3 * kRow;
        place(fImageToFit, 30, y2 + 28, 300, 24);
        place(fDocTitle, 30, y2 + 56, 300, 24);
        place(fPageNumbers, 30, y2 + 84, 300, 24);
    }
    // The height follows the number of rows: 130 for images, 158 for a movie and 214 for a print.
    place(fGroupOptions, 12, y2, 336, d - y2 + kOptionsBelowRows);
    place(fRulebarH, 30, d, 300, 24);
    place(fRulebarV, 30, d + 28, 300, 24);
    place(fHighResolution, 30, d + 56, 300, 24);
    resizer.SetBounds(&fPreview, 16, kButtonsTop, 96, 24, kBottomLeft);
    resizer.SetBounds(&fCancel, 140, kButtonsTop, 96, 24, kBottomRight);
    resizer.SetBounds(&fExport, 248, kButtonsTop, 96, 24, kBottomRight);
    // Gives 612 for images, 704 for a movie and 488 for a print. It depends on the kind and not on
    // the panel's current size, so a later layout in a smaller window does not alter it.
    fExpectedHeight = d + kOptionsToButtons;
    const int groupsHeight = d + kOptionsBelowRows + kGroupsBottomMargin;
    fGroupsArea.setSize(kDesignWidth, groupsHeight);
    // The scroller gets what the strip of buttons leaves, and no negative height in a very low
    // panel.
    fScroller.setBounds(0, 0, getWidth(),
                        std::max(0, getHeight() - (fExpectedHeight - groupsHeight)));
}

void CSPanelScoxp::comboBoxChanged(juce::ComboBox* box) {
    const int item = box->getSelectedItemIndex();
    // Nothing is selected, for instance after a clear; converted to unsigned, -1 would become a
    // huge index.
    if (item < 0) return;
    const auto index = static_cast<unsigned int>(item);
    if (box == &fPageMode) {
        // Modes and aspects count from 1; the format setters below take the index as it is,
        // matching the order in which the boxes were filled.
        fParam.SetPageMode(index + 1);
        RefreshPageCount();
    } else if (box == &fAspect) {
        fParam.SetPageAspect(index + 1);
        RefreshPageCount();
    } else if (box == &fImgFormat) {
        fParam.SetImageType(index);
        RefreshImageQuality();
    } else if (box == &fMovFormat) {
        fParam.SetMovieType(index);
        // The new format brings its own picture and sound lists, so both boxes are filled again
        // and not just selected anew.
        RefreshMovieMenus();
    } else if (box == &fMovImg) {
        fParam.SetMovieImgType(index);
        RefreshMovieImgQuality();
    } else if (box == &fMovSnd && HasSound()) {
        fParam.SetMovieSndType(index);
        RefreshMovieSndQuality();
    }
}

void CSPanelScoxp::controllerChanged(JCController* controller) {
    auto* spin = dynamic_cast<JCSpinEditor*>(controller);
    if (spin == nullptr) return;
    const int value = spin->getValueAsSInt();
    // Counts and qualities are unsigned in the job. A negative entry becomes 0 here, since a plain
    // conversion would turn -1 into 4294967295.
    const auto positive = static_cast<uint32_t>(std::max(value, 0));
    if (spin == &fCount) {
        fParam.SetPageCount(positive);
        // Writes the count that the job accepted back into the field, with the duration that goes
        // with it.
        RefreshPageCount();
    } else if (spin == &fOverlap) {
        // The reverse of RefreshPageCount: 25 in the field becomes 0.25 in the job.
        fParam.SetPageOverlap(value * 0.01);
        RefreshPageCount();
    } else if (spin == &fImgQuality) {
        fParam.SetImageQuality(positive);
        RefreshImageQuality();
    } else if (spin == &fMovImgQuality) {
        fParam.SetMovieImgQuality(positive);
    } else if (spin == &fMovSndQuality) {
        fParam.SetMovieSndQuality(positive);
    } else if (spin == &fWidth) {
        fParam.SetImageCtxSizeX(value);
        RefreshImageCtxSize();
    } else if (spin == &fHeight) {
        fParam.SetImageCtxSizeY(value);
        RefreshImageCtxSize();
    }
}

// JUCE flips a toggle before it tells the listeners, so the state read here is the new one.
void CSPanelScoxp::buttonClicked(juce::Button* button) {
    const bool on = button->getToggleState();
    if (button == &fCancel) {
        DoClose(0);
    } else if (button == &fExport) {
        // Cancelling the choice of a destination leaves the panel open with its settings.
        if (DoSaveDialog()) DoClose(1);
    } else if (button == &fPreview) {
        // Confirming the preview confirms the export; its "Cancel" comes back here.
        if (DoSDialogScoxpPreview(fParam, nullptr) && DoSaveDialog()) DoClose(1);
    } else if (button == &fBestOverlap) {
        fParam.SetOptionBestOverlap(on);
        // This option bears on the overlap as well as the size, so the wider refresh is used; the
        // options below refresh the size at most.
        RefreshPageCount();
    } else if (button == &fKeepProportions) {
        fParam.SetOptionProportional(on);
        RefreshImageCtxSize();
    } else if (button == &fRulebarH) {
        fParam.SetOptionShowRulebarH(on);
        RefreshImageCtxSize();
    } else if (button == &fRulebarV) {
        fParam.SetOptionShowRulebarV(on);
        RefreshImageCtxSize();
    } else if (button == &fHighResolution) {
        fParam.SetOptionHighResolution(on);
        RefreshImageCtxSize();
    } else if (button == &fShowCursor) {
        fParam.SetOptionShowPlayCursor(on);
    } else if (button == &fImageToFit) {
        fParam.SetOptionPrintImageToFit(on);
    } else if (button == &fDocTitle) {
        fParam.SetOptionPrintDocTitle(on);
    } else if (button == &fPageNumbers) {
        fParam.SetOptionPrintPageNum(on);
    }
}

// Asks where the export goes and returns whether it may start. The path is stored in the job after
// the user confirms, so a cancelled dialog leaves the old one in place.
bool CSPanelScoxp::DoSaveDialog() {
    WKLocaleSetDomain(kLocaleDomain);
    const bool images = fParam.Kind() == ZKScoxpParam::kKindImages;
    if (fParam.IsExportToAtomicFile()) {
        // A copy that the file dialog may change freely; it starts at the job's current path.
        ZKFilePath path = fParam.ExportFilePath();
        if (!JCDialogSaveFile(&path, Localised(images ? "Export image" : "Export movie"),
                              ZK2JCString(fParam.ExportFileExtension()), this)) {
            return false;
        }
        fParam.SetExportFilePath(path);
        return true;
    }
    if (fParam.IsExportToDirectory()) {
        ZKFilePath path = fParam.ProposedExportDirPath();
        if (!JCDialogSaveDirectory(
                &path,
                Localised(images ? "Export images to directory" : "Export movie to directory"),
                this)) {
            return false;
        }
        fParam.SetExportDirPath(path);
        return true;
    }
    // A print needs no destination and goes ahead at once. Another kind that is neither one file
    // nor a directory is refused, which keeps the panel open.
    return fParam.Kind() == ZKScoxpParam::kKindPrint;
}

// Both "Cancel" and a confirmed export come here, so the choices are remembered even when nothing
// is exported. The preferences are stored before the modal state ends. Outside a dialog window
// just the result is kept.
void CSPanelScoxp::DoClose(int result) {
    ZKScoxpPrefs remembered = WKPrefs::sShared.DefaultExportPrefs();
    remembered.CopyExportPrefsFromParam(fParam);
    WKPrefs::sShared.SetDefaultExportPrefs(remembered);
    fResult = result;
    if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>()) {
        dialog->exitModalState(result);
    }
}

// Searches the panel's own buttons first, then the scrolled area, and returns the first match,
// hidden controls included. Texts are compared as shown, thus translated. Some occur twice:
// "Images" gives the group, which was added before the movie's label, and "Format" gives the label
// of the images group.
juce::Component* CSPanelScoxp::FindChildByText(const juce::String& text) {
    juce::Array<juce::Component*> children = getChildren();
    children.addArray(fGroupsArea.getChildren());
    for (juce::Component* child : children) {
        if (auto* button = dynamic_cast<juce::Button*>(child)) {
            if (button->getButtonText() == text) return child;
        } else if (auto* label = dynamic_cast<juce::Label*>(child)) {
            if (label->getText() == text) return child;
        } else if (auto* group = dynamic_cast<juce::GroupComponent*>(child)) {
            if (group->getText() == text) return child;
        }
    }
    return nullptr;
}

// Returns true when the user confirmed, with the job updated. A null job returns before anything
// is stopped or held.
bool DoSDialogScoxp(ZKScoxpParam* param, const juce::Component* parent) {
    if (param == nullptr) return false;
    WKDocumentMgr::sShared.StopAllPlayers();
    WKDocumentMgr::sShared.StopAllProcesses();
    // Paired with the restore at the end; a new return between the two would leave the rubrics
    // held.
    sRubrics.holdVisibility();
    WKLocaleSetDomain(kLocaleDomain);
    static const char* const kTitles[] = {"Export As Images", "Export As Movie", "Printing"};
    const uint32_t kind = param->Kind();
    const juce::String title = Localised(kTitles[kind >= 1 && kind <= 3 ? kind - 1 : 0]);

    auto panel = std::make_unique<CSPanelScoxp>(*param);
    // The needed height must be known before the panel is fitted to the work area near the parent.
    const int height = panel->ComputeExpectedHeight();
    panel->SetFittedHeight(JCFitContentSize(JCWindowOnScreen::GetWorkAreaNear(parent),
                                            CSPanelScoxp::kDesignWidth, height)
                               .getHeight());
    juce::DialogWindow::LaunchOptions options;
    // The panel stays owned here and has to outlive the dialog, because the edited job is read
    // from it afterwards.
    options.content.setNonOwned(panel.get());
    options.dialogTitle = title;
    options.dialogBackgroundColour = juce::Colours::lightgrey;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    // The launch options take a non-const component, hence the cast. Without a parent there is
    // nothing to centre around.
    options.componentToCentreAround =
        parent != nullptr ? const_cast<juce::Component*>(parent)->getTopLevelComponent() : nullptr;
    const int result = JCGetResponder().RunDialog(options);
    // Takes over the whole edited job at once; after a cancel the caller's job is as it was.
    if (result != 0) *param = panel->Param();
    panel.reset();
    sRubrics.restoreVisibility();
    return result != 0;
}
