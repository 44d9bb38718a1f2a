/*
 * Pairs a file format box with a sample format box and keeps the two compatible. Codes, labels and
 * item ids line up by position in the lists, and the kernel's values are converted through those
 * text codes in both directions. A format change by the user or by setSoundFormat leads to
 * RefreshPopupPCMInfo, which limits the sample formats while FLAC is chosen.
 */
#include "widgets/controls/JCBoxSoundFormat.h"

#include <algorithm>

#include "widgets/conversions/JCConversions.h"

namespace {

constexpr int kGap = 4;

// Both label arrays must keep the order and length of sPCMInfos(), since the constructor indexes
// them with its ids.
const char* const kPCMLabels[] = {
    "", "16 Bits Integer", "24 Bits Integer", "32 Bits Integer", "32 Bits Float", "64 Bits Float"};
const char* const kPCMShortLabels[] = {"",        "16 Bits",   "24 Bits",
                                       "32 Bits", "32 Bits F", "64 Bits F"};

// The id of the code in the list, 0 (nothing) for the empty code; -1 when it is not listed.
int IdOf(const juce::StringArray& list, const ZKString& code) {
    // The comparison is case-sensitive, so the listed codes must match the kernel's spelling
    // exactly.
    return list.indexOf(ZK2JCString(code));
}

// The code of the selected id; the kernel's null string for an id outside the list.
ZKString CodeOf(const juce::StringArray& list, int id) {
    if (id < 0 || id >= list.size()) return ZKString();
    return JC2ZKString(list[id]);
}

}  // namespace

const juce::StringArray& JCBoxSoundFormat::sFormats() {
    static const juce::StringArray formats{"", "aiff", "wav", "flac"};
    return formats;
}

const juce::StringArray& JCBoxSoundFormat::sPCMInfos() {
    static const juce::StringArray infos{"", "16", "24", "32", "32F", "64F"};
    return infos;
}

JCBoxSoundFormat::JCBoxSoundFormat(bool shortLabels) {
    const juce::StringArray& formats = sFormats();
    for (int id = 1; id < formats.size(); ++id) fFormat.addItem(formats[id].toUpperCase(), id);
    const char* const* labels = shortLabels ? kPCMShortLabels : kPCMLabels;
    for (int id = 1; id < sPCMInfos().size(); ++id) fPCMInfo.addItem(labels[id], id);
    fFormat.addListener(this);
    fPCMInfo.addListener(this);
    addAndMakeVisible(fFormat);
    addAndMakeVisible(fPCMInfo);
}

JCBoxSoundFormat::~JCBoxSoundFormat() {
    fFormat.removeListener(this);
    fPCMInfo.removeListener(this);
}

void JCBoxSoundFormat::addListener(juce::ComboBox::Listener* listener) {
    fFormat.addListener(listener);
    fPCMInfo.addListener(listener);
    // JUCE calls the listeners last added first: this box goes back to the end of both lists, so
    // that it corrects the sample format before the others read it.
    fFormat.removeListener(this);
    fFormat.addListener(this);
    fPCMInfo.removeListener(this);
    fPCMInfo.addListener(this);
}

void JCBoxSoundFormat::setSoundFormat(WKAudioFormat format, WKAudioPCMInfo pcmInfo) {
    const int formatId = IdOf(sFormats(), WKAudioFormatToZKString(format));
    // A format that is not listed leaves the current choice as it was; the sample format below is
    // treated the same way.
    if (formatId >= 0) fFormat.setSelectedId(formatId, juce::dontSendNotification);
    const int pcmId = IdOf(sPCMInfos(), WKAudioPCMInfoToZKString(pcmInfo, false));
    if (pcmId >= 0) fPCMInfo.setSelectedId(pcmId, juce::dontSendNotification);
    // The silent selections above do not trigger comboBoxChanged, so the FLAC limits have to be
    // applied here. It runs after both selections so that it judges the new pair: FLAC with 32-bit
    // integer ends as 24-bit.
    RefreshPopupPCMInfo();
}

WKAudioFormat JCBoxSoundFormat::getSoundFormat() const {
    return WKAudioFormatFromZKString(CodeOf(sFormats(), fFormat.getSelectedId()));
}

WKAudioPCMInfo JCBoxSoundFormat::getSoundPCMInfo() const {
    return WKAudioPCMInfoFromZKString(CodeOf(sPCMInfos(), fPCMInfo.getSelectedId()));
}

void JCBoxSoundFormat::resized() {
    const int width = getWidth();
    // Width 200 gives 80 + 4 + 116, width 140 gives 60 + 4 + 76, and width 100 splits evenly into
    // 48 + 4 + 48. The clamps keep very small widths from going negative.
    const int formatWidth = width >= 200 ? 80 : width >= 140 ? 60 : std::max(0, (width - kGap) / 2);
    fFormat.setBounds(0, 0, formatWidth, getHeight());
    fPCMInfo.setBounds(formatWidth + kGap, 0, std::max(0, width - formatWidth - kGap), getHeight());
}

void JCBoxSoundFormat::comboBoxChanged(juce::ComboBox* box) {
    if (box == &fFormat) RefreshPopupPCMInfo();
}

void JCBoxSoundFormat::RefreshPopupPCMInfo() {
    const bool flac = fFormat.getSelectedId() == kFormatFLAC;
    for (int id : {kPCM32, kPCM32Float, kPCM64Float}) fPCMInfo.setItemEnabled(id, !flac);
    // Disabling an item does not deselect it, so a choice above 24 bits is moved down here. The
    // comparison relies on the ids after kPCM24 being exactly the disabled ones. Going back to
    // another format enables the items again but does not restore the earlier choice.
    if (flac && fPCMInfo.getSelectedId() > kPCM24) {
        fPCMInfo.setSelectedId(kPCM24, juce::dontSendNotification);
    }
}
