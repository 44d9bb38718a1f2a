/*
 * Drives the sound-related boxes through their setters and through simulated user choices, then
 * reads back the selection, the text, the enabled items and the layout. ItemTexts, ItemIds and
 * Enabled turn a combo box into vectors that compare in one step, and the listener structs record
 * who was notified and in what order. The last tests put the controls, the level meters and a
 * table into pictures and save them as screenshots. Several tests set a known selection before the
 * value under test, so that a kept selection and a cleared one can be told apart.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "GuiTestSupport.h"
#include "sound/descriptions/WKAudioFormat.h"
#include "sound/descriptions/WKAudioPCMInfo.h"
#include "widgets/controls/JCBoxChannelCount.h"
#include "widgets/controls/JCBoxSampleRate.h"
#include "widgets/controls/JCBoxSoundFormat.h"
#include "widgets/controls/JCBoxValueRange.h"
#include "widgets/controls/JCLevelMeters.h"
#include "widgets/controls/JCTableListBox.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Walks the items by position, so the order in the list is compared as well as the texts.
std::vector<juce::String> ItemTexts(const juce::ComboBox& box) {
    std::vector<juce::String> texts;
    for (int i = 0; i < box.getNumItems(); ++i) texts.push_back(box.getItemText(i));
    return texts;
}

std::vector<int> ItemIds(const juce::ComboBox& box) {
    std::vector<int> ids;
    for (int i = 0; i < box.getNumItems(); ++i) ids.push_back(box.getItemId(i));
    return ids;
}

// Records the sender of each change, so a test can check both that silent setters stay silent and
// how many changes were announced.
struct ComboChanges : juce::ComboBox::Listener {
    void comboBoxChanged(juce::ComboBox* box) override { changed.push_back(box); }
    std::vector<juce::ComboBox*> changed;
};

// The item id is the channel count itself, and 0, which JUCE uses for no selection, doubles as the
// count when nothing is chosen. A count outside 1 to 8 clears the box instead of keeping the old
// choice.
TEST(JCBoxChannelCount, OneToEightChannelsAndNothingElse) {
    JCBoxChannelCount box;
    EXPECT_EQ(ItemTexts(box), (std::vector<juce::String>{"Mono", "Stereo", "3Ch", "4Ch", "5Ch",
                                                         "6Ch", "7Ch", "8Ch"}));
    EXPECT_EQ(ItemIds(box), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(box.getChannelCount(), 0u) << "nothing selected at first";
    ComboChanges listener;
    box.addListener(&listener);
    const struct {
        unsigned int count;
        unsigned int shown;
        const char* text;
    } cases[] = {{2, 2, "Stereo"}, {0, 0, ""},     {8, 8, "8Ch"},
                 {9, 0, ""},       {1, 1, "Mono"}, {0xFFFFFFFFu, 0, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        // Selecting Stereo first makes a result of 0 mean that the call cleared the box.
        box.setChannelCount(2, juce::dontSendNotification);
        box.setChannelCount(c.count, juce::dontSendNotification);
        EXPECT_EQ(box.getChannelCount(), c.shown);
        EXPECT_EQ(box.getText(), c.text);
    }
    EXPECT_TRUE(listener.changed.empty());
    // The table ended with nothing selected, so 5 is one change, and clearing the box with 9 is
    // the second.
    box.setChannelCount(5, juce::sendNotificationSync);
    box.setChannelCount(9, juce::sendNotificationSync);
    EXPECT_EQ(listener.changed.size(), 2u);
    // The listener is declared after the box and destroyed before it, so it is taken off while it
    // still exists.
    box.removeListener(&listener);
}

// The list starts with an entry of -1 that the box does not offer, so a rate's index in the list
// equals its item id: 44100 is entry 6 and item 6. The raw array has one more entry, 0, to mark
// its end, and sSampleRates() leaves that out.
TEST(JCBoxSampleRate, SelectsTheNearestListedRate) {
    EXPECT_EQ(kSampleRates[0], -1.0);
    EXPECT_EQ(kSampleRates[10], 0.0) << "the end mark";
    EXPECT_EQ(
        JCBoxSampleRate::sSampleRates(),
        (std::vector<double>{-1, 8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000}));
    JCBoxSampleRate box;
    EXPECT_EQ(ItemTexts(box),
              (std::vector<juce::String>{"8000 Hz", "11025 Hz", "16000 Hz", "22050 Hz", "32000 Hz",
                                         "44100 Hz", "48000 Hz", "88200 Hz", "96000 Hz"}));
    EXPECT_EQ(ItemIds(box), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(box.getSampleRate(), -1.0);
    // The results follow the nearest entry, with the -1 counted as a candidate. 4000 is 4000 away
    // from 8000 and 4001 from -1, so 8000 wins, while 3999 is nearer to -1 and selects nothing.
    // 46050 lies halfway between 44100 and 48000 and goes to the lower rate. NaN and infinity
    // select nothing.
    const struct {
        double rate;
        double selected;  // -1: nothing
    } cases[] = {
        {44000, 44100}, {44100, 44100},
        {0, -1},        {8000, 8000},
        {96000, 96000}, {192000, 96000},
        {46050, 44100}, {46051, 48000},
        {10000, 11025}, {4000, 8000},
        {3999, -1},     {-500, -1},
        {kNaN, -1},     {std::numeric_limits<double>::infinity(), -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        // A known selection first, so that -1 afterwards proves the box was cleared.
        box.setSampleRate(48000, juce::dontSendNotification);
        box.setSampleRate(c.rate, juce::dontSendNotification);
        EXPECT_EQ(box.getSampleRate(), c.selected);
        EXPECT_EQ(box.getSelectedId() == 0, c.selected < 0);
    }
}

WKAudioFormat Format(const char* code) {
    return WKAudioFormatFromZKString(ZKString(code));
}

WKAudioPCMInfo PCM(const char* code) {
    return WKAudioPCMInfoFromZKString(ZKString(code));
}

// The ids 1 to 5 are the five sample formats, so position 0 of the result belongs to id 1, the 16
// bit item.
std::vector<bool> Enabled(const juce::ComboBox& box) {
    std::vector<bool> enabled;
    for (int id = 1; id <= 5; ++id) enabled.push_back(box.isItemEnabled(id));
    return enabled;
}

// Both code lists have a leading entry that the boxes do not offer, which makes the position in a
// list equal to the item id: "flac" is at 3 and has id 3. The short form changes the labels of the
// sample formats and keeps their ids.
TEST(JCBoxSoundFormat, ListsAndLabels) {
    EXPECT_EQ(JCBoxSoundFormat::sFormats(), juce::StringArray({"", "aiff", "wav", "flac"}));
    EXPECT_EQ(JCBoxSoundFormat::sPCMInfos(),
              juce::StringArray({"", "16", "24", "32", "32F", "64F"}));
    JCBoxSoundFormat longForm(false);
    JCBoxSoundFormat shortForm(true);
    EXPECT_EQ(ItemTexts(longForm.getFormatBox()),
              (std::vector<juce::String>{"AIFF", "WAV", "FLAC"}));
    EXPECT_EQ(ItemIds(longForm.getFormatBox()), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(ItemTexts(longForm.getPCMInfoBox()),
              (std::vector<juce::String>{"16 Bits Integer", "24 Bits Integer", "32 Bits Integer",
                                         "32 Bits Float", "64 Bits Float"}));
    EXPECT_EQ(
        ItemTexts(shortForm.getPCMInfoBox()),
        (std::vector<juce::String>{"16 Bits", "24 Bits", "32 Bits", "32 Bits F", "64 Bits F"}));
    EXPECT_EQ(ItemIds(shortForm.getPCMInfoBox()), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(longForm.getSoundFormat().IsNull()) << "nothing selected";
    EXPECT_EQ(longForm.getSoundPCMInfo(), 0u);
}

// Format and sample format are handled apart: a code that is not listed keeps the selection of its
// own box, and the other box still changes. With "mp3" and 24 the format stays WAV and the samples
// become 24 bits. The null format is the exception, as it clears the format box.
TEST(JCBoxSoundFormat, SetsAndReadsTheEngineCodes) {
    const struct {
        const char* what;
        WKAudioFormat format;
        WKAudioPCMInfo info;
        const char* formatText;  // shown after the call
        const char* pcmText;
        WKAudioFormat readFormat;
        WKAudioPCMInfo readInfo;
    } cases[] = {
        {"WAV 16", Format("wav"), 16, "WAV", "16 Bits Integer", Format("wav"), 16},
        {"AIFF 32 float", Format("aiff"), 32 | kWKAudioPCMFloat, "AIFF", "32 Bits Float",
         Format("aiff"), 32 | kWKAudioPCMFloat},
        {"WAV 64 float", Format("wav"), 64 | kWKAudioPCMFloat, "WAV", "64 Bits Float",
         Format("wav"), PCM("64F")},
        {"FLAC 24", Format("flac"), 24, "FLAC", "24 Bits Integer", Format("flac"), 24},
        {"FLAC asked with 32 bits steps down to 24", Format("flac"), 32, "FLAC", "24 Bits Integer",
         Format("flac"), 24},
        {"an unlisted format keeps the selection", Format("mp3"), 24, "WAV", "24 Bits Integer",
         Format("wav"), 24},
        {"samples with a byte order are not listed: kept", Format("aiff"),
         16 | kWKAudioPCMLittleEndian, "AIFF", "32 Bits Float", Format("aiff"),
         32 | kWKAudioPCMFloat},
        {"the null format selects no format; 0 samples (\"00\") are not listed", kWKNullAudioFormat,
         0, "", "32 Bits Float", kWKNullAudioFormat, 32 | kWKAudioPCMFloat},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        JCBoxSoundFormat box(false);
        ComboChanges listener;
        box.addListener(&listener);
        // Every row starts from WAV with 32 bit float, which is what the rows with an unlisted
        // code expect to find kept.
        box.setSoundFormat(Format("wav"), 32 | kWKAudioPCMFloat);
        box.setSoundFormat(c.format, c.info);
        // A notification sent asynchronously would arrive only when the loop runs, so the loop
        // runs before the listener is checked.
        PumpMessages(20);
        EXPECT_TRUE(listener.changed.empty()) << "set without notification";
        EXPECT_EQ(box.getFormatBox().getText(), c.formatText);
        EXPECT_EQ(box.getPCMInfoBox().getText(), c.pcmText);
        EXPECT_TRUE(box.getSoundFormat() == c.readFormat);
        EXPECT_EQ(box.getSoundPCMInfo(), c.readInfo);
    }
}

// Follows one box through a series of user choices, so each step depends on the selection left by
// the step before.
TEST(JCBoxSoundFormat, FlacStepsDownTheLargerSampleFormats) {
    JCBoxSoundFormat box(false);
    // What a listener sees of the box when the user's choice reaches it.
    struct Reader : juce::ComboBox::Listener {
        explicit Reader(JCBoxSoundFormat& b) : box(b) {}
        // Reads the box during the callback, because a value corrected only after the listeners
        // had run would look right by the end of the test.
        void comboBoxChanged(juce::ComboBox*) override { seen.push_back(box.getSoundPCMInfo()); }
        JCBoxSoundFormat& box;
        std::vector<WKAudioPCMInfo> seen;
    } reader(box);
    box.addListener(&reader);
    // This setter sends no notification, so the record is still empty when the user's first choice
    // comes.
    box.setSoundFormat(Format("wav"), 32 | kWKAudioPCMFloat);
    EXPECT_EQ(Enabled(box.getPCMInfoBox()), (std::vector<bool>{true, true, true, true, true}));

    // The user chooses FLAC.
    box.getFormatBox().setSelectedId(JCBoxSoundFormat::kFormatFLAC, juce::sendNotificationSync);
    EXPECT_EQ(box.getPCMInfoBox().getText(), "24 Bits Integer");
    EXPECT_EQ(box.getSoundPCMInfo(), 24u);
    EXPECT_EQ(Enabled(box.getPCMInfoBox()), (std::vector<bool>{true, true, false, false, false}));
    // A single entry also shows that the step down from 32 bit float to 24 is not announced as a
    // second change.
    EXPECT_EQ(reader.seen, (std::vector<WKAudioPCMInfo>{24})) << "corrected before it is read";

    // Back to WAV: the larger ones come back, the choice stays.
    box.getFormatBox().setSelectedId(JCBoxSoundFormat::kFormatWAV, juce::sendNotificationSync);
    // Enabling the larger formats again does not bring back the 32 bit float that FLAC replaced.
    EXPECT_EQ(Enabled(box.getPCMInfoBox()), (std::vector<bool>{true, true, true, true, true}));
    EXPECT_EQ(box.getPCMInfoBox().getText(), "24 Bits Integer");

    // FLAC with 16 bits keeps 16; the user's choice of samples reaches the listener too.
    box.getPCMInfoBox().setSelectedId(JCBoxSoundFormat::kPCM16, juce::sendNotificationSync);
    box.getFormatBox().setSelectedId(JCBoxSoundFormat::kFormatFLAC, juce::sendNotificationSync);
    EXPECT_EQ(box.getSoundPCMInfo(), 16u);
    // One entry for each of the four choices: 24 after FLAC, 24 after WAV, 16 when the samples are
    // chosen, and 16 after FLAC again, which has nothing to correct.
    EXPECT_EQ(reader.seen, (std::vector<WKAudioPCMInfo>{24, 24, 16, 16}));
    EXPECT_TRUE(box.getSoundFormat() == Format("flac"));
}

// From a width of 200 the format box takes 80 pixels, and from 140 to 199 it takes 60. Below 140
// it gets half of what the gap of 4 leaves, rounded down: (139 - 4) / 2 = 67 and (100 - 4) / 2 =
// 48. A width of 3 would give a negative size and is held at 0.
TEST(JCBoxSoundFormat, FormatBoxWidthFollowsTheBoxWidth) {
    const struct {
        int width;
        int format;  // the format box's width; the sample formats follow 4 pixels on
    } cases[] = {{220, 80}, {200, 80}, {199, 60}, {150, 60},
                 {140, 60}, {139, 67}, {100, 48}, {3, 0}};
    for (const bool shortLabels : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.width);
            JCBoxSoundFormat box(shortLabels);
            box.setBounds(0, 0, c.width, 22);
            EXPECT_EQ(box.getFormatBox().getBounds(), juce::Rectangle<int>(0, 0, c.format, 22));
            // The sample formats take the rest: 220 - 80 - 4 = 136. At a width of 3 the rest is
            // -1, so the box is empty but still placed at x = 4.
            EXPECT_EQ(
                box.getPCMInfoBox().getBounds(),
                juce::Rectangle<int>(c.format + 4, 0, std::max(0, c.width - c.format - 4), 22));
        }
    }
}

// Stores the editors in the order their changes arrive, so the test can tell the low field from
// the high one.
struct TextChanges : juce::TextEditor::Listener {
    void textEditorTextChanged(juce::TextEditor& editor) override { changed.push_back(&editor); }
    std::vector<juce::TextEditor*> changed;
};

TEST(JCBoxValueRange, TwoFieldsAroundTo) {
    JCBoxValueRange range(kJCTextEditFormatFloat, 10);
    EXPECT_EQ(range.getLabel().getText(), "to");
    EXPECT_EQ(range.getLabel().getJustificationType(), juce::Justification::centred);
    EXPECT_EQ(range.getLowEditor().getFormat(), kJCTextEditFormatFloat);
    EXPECT_EQ(range.getHighEditor().getFormat(), kJCTextEditFormatFloat);
    EXPECT_EQ(range.getLowEditor().getFloatPrecision(), 3);
    EXPECT_EQ(range.getHighEditor().getFloatPrecision(), 3);
    // The default precision of 3 decimals rounds the shown text, from 1.23456 to 1.235.
    range.getLowEditor().setValueLow(1.23456, false);
    EXPECT_EQ(range.getLowEditor().getText(), "1.235");

    // The label keeps its 24 pixels and the two fields share the rest equally: (224 - 24) / 2 =
    // 100. At 225 the odd pixel stays free at the right end. At 24 and below the fields have no
    // width, and the label stays 24 wide even in a box of 10.
    const struct {
        int width;
        int half;
    } layouts[] = {{224, 100}, {225, 100}, {24, 0}, {10, 0}};
    for (const auto& l : layouts) {
        SCOPED_TRACE(l.width);
        range.setBounds(0, 0, l.width, 20);
        EXPECT_EQ(range.getLowEditor().getBounds(), juce::Rectangle<int>(0, 0, l.half, 20));
        EXPECT_EQ(range.getLabel().getBounds(), juce::Rectangle<int>(l.half, 0, 24, 20));
        EXPECT_EQ(range.getHighEditor().getBounds(),
                  juce::Rectangle<int>(l.half + 24, 0, l.half, 20));
    }

    TextChanges listener;
    range.addListener(&listener);
    range.getLowEditor().setText("1", true);
    range.getHighEditor().setText("2", true);
    // JUCE posts the text change as a message, so the listener hears of both edits only once the
    // loop runs.
    PumpMessages(20);
    EXPECT_EQ(listener.changed,
              (std::vector<juce::TextEditor*>{&range.getLowEditor(), &range.getHighEditor()}));
    // Both fields must take the limit. The characters are filtered before the length is cut:
    // "1a2b21" becomes "1221" and then "122". Cutting first would leave "12".
    range.setInputRestrictions(3, "12");
    for (JCTextEditor* editor : {&range.getLowEditor(), &range.getHighEditor()}) {
        editor->setText({}, false);
        editor->insertTextAtCaret("1a2b21");
        EXPECT_EQ(editor->getText(), "122");
    }
    range.setFloatPrecision(1);
    EXPECT_EQ(range.getHighEditor().getFloatPrecision(), 1);
    // The range passed the listener on to both editors, so it is taken off each of them before it
    // is destroyed.
    range.getLowEditor().removeListener(&listener);
    range.getHighEditor().removeListener(&listener);
}

// The fields of a range are JCTextEditors too, so a search through the children could reach them.
// They must keep their 3 decimals, whether the range is a direct child or sits in a group.
TEST(JCBoxValueRange, ParentPrecisionLeavesRangesAlone) {
    juce::Component panel;
    juce::Component group;
    JCTextEditor plain(kJCTextEditFormatFloat, 0);
    JCTextEditor nested(kJCTextEditFormatFloat, 0);
    JCBoxValueRange range(kJCTextEditFormatFloat, 0);
    JCBoxValueRange nestedRange(kJCTextEditFormatFloat, 0);
    panel.addAndMakeVisible(plain);
    panel.addAndMakeVisible(range);
    panel.addAndMakeVisible(group);
    group.addAndMakeVisible(nested);
    group.addAndMakeVisible(nestedRange);
    // The pass without recursion comes first, while the nested editor still has its initial
    // precision of 6. The recursive pass then changes it to 1.
    for (const bool recursive : {false, true}) {
        SCOPED_TRACE(recursive);
        JCTextEditor::setChildrenFloatPrecision(&panel, recursive ? 1 : 2, recursive);
        EXPECT_EQ(plain.getFloatPrecision(), recursive ? 1 : 2);
        EXPECT_EQ(nested.getFloatPrecision(), recursive ? 1 : 6);
        for (JCBoxValueRange* r : {&range, &nestedRange}) {
            EXPECT_EQ(r->getLowEditor().getFloatPrecision(), 3);
            EXPECT_EQ(r->getHighEditor().getFloatPrecision(), 3);
        }
    }
}

// A light grey panel, as the program's panels are.
struct Backdrop : juce::Component {
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::lightgrey); }
};

// Sizes are compared first, which keeps every pixel read inside both images.
bool SameImages(const juce::Image& a, const juce::Image& b) {
    if (a.getBounds() != b.getBounds()) return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y)) return false;
    return true;
}

// The new controls side by side, as a user would first meet them, saved as screenshots.
TEST(JCSoundBoxes, Screenshots) {
    Backdrop panel;
    panel.setSize(520, 240);
    // Declared after the panel, so the controls are deleted while the panel they sit in still
    // exists.
    juce::OwnedArray<juce::Component> parts;
    // Hands the control over to the array, so callers must not delete it. The pointer stays usable
    // until the test ends.
    const auto add = [&](juce::Component* c, juce::Rectangle<int> bounds) {
        parts.add(c);
        c->setBounds(bounds);
        panel.addAndMakeVisible(c);
    };
    // Covers silence, values up to and beyond 1, and NaN, so that the picture shows how the meters
    // draw a level out of range.
    const double levels[] = {0.0, 0.5, 1.0, 1.15, 2.0, kNaN};
    for (int i = 0; i < 6; ++i) {
        auto* vertical = new JCLevelMeters;
        vertical->setEnergyLevel(levels[i]);
        add(vertical, {10 + i * 20, 10, 12, 104});
        auto* horizontal = new JCLevelMeters;
        horizontal->setEnergyLevel(levels[i]);
        add(horizontal, {140, 10 + i * 18, 160, 12});
    }
    auto* rate = new JCBoxSampleRate;
    rate->setSampleRate(44100, juce::dontSendNotification);
    add(rate, {320, 10, 190, 22});
    auto* channels = new JCBoxChannelCount;
    channels->setChannelCount(2, juce::dontSendNotification);
    add(channels, {320, 40, 190, 22});
    auto* range = new JCBoxValueRange(kJCTextEditFormatFloat, 0);
    range->getLowEditor().setValueLow(0.5, false);
    range->getHighEditor().setValueLow(12.25, false);
    add(range, {320, 70, 190, 22});
    // One width for each layout of the format box, giving it 80, 60 and 48 pixels. The narrowest
    // box has the short labels.
    const int widths[] = {220, 150, 100};
    for (int i = 0; i < 3; ++i) {
        auto* format = new JCBoxSoundFormat(i == 2);
        // The bitwise or binds tighter than the conditional, so the middle box gets 24 and the
        // other two get 32 bits with the float flag.
        format->setSoundFormat(WKAudioFormatFromZKString(ZKString(i == 1 ? "flac" : "wav")),
                               i == 1 ? 24 : 32 | kWKAudioPCMFloat);
        add(format, {10, 140 + i * 30, widths[i], 22});
    }
    auto* format = new JCBoxSoundFormat(false);
    format->setSoundFormat(WKAudioFormatFromZKString(ZKString("aiff")), 16);
    add(format, {250, 140, 260, 22});
    SaveScreenshot(Snapshot(panel), "level_meters_and_sound_boxes");
    // A selected rate shows its text; nothing selected shows none.
    JCBoxSampleRate none;
    none.setBounds(rate->getBounds());
    // The two boxes have the same size and differ in the selection, so a difference means that the
    // text was drawn. It also gives weight to the next comparison, which would pass with two blank
    // boxes.
    EXPECT_FALSE(SameImages(Snapshot(*rate), Snapshot(none)));
    none.setSampleRate(44100, juce::dontSendNotification);
    EXPECT_TRUE(SameImages(Snapshot(*rate), Snapshot(none)));
}

// A table as the loaded-sounds panel draws it.
class SoundsModel : public JCTableListBoxModel {
public:
    int getNumRows() override { return 8; }
    void getCellContent(int row, int column, JCTableCellKind* kind, juce::String* text,
                        juce::Justification* justification, juce::Colour* colour) override {
        switch (column) {
            case 1:
                *text = "Sound " + juce::String(row + 1) + ".wav";
                break;
            // Dividing the row by 8 spreads the hues over the eight rows, so no two squares share
            // a colour.
            case 2:
                *kind = kJCTableCellColorSquare;
                *colour = juce::Colour::fromHSV(static_cast<float>(row) / 8.0f, 0.7f, 0.9f, 1.0f);
                break;
            // Progress travels as text. Rows 0 to 5 go from 0 to 1 in steps of 0.2, and the last
            // two rows hold a value that is no number and one above 1, to show how such cells are
            // drawn.
            case 3:
                *kind = kJCTableCellProgress;
                *text = row == 6 ? "nan" : row == 7 ? "1.7" : juce::String(row / 5.0);
                break;
            case 4:
                *text = juce::String(44100 + row) + " Hz";
                *justification = juce::Justification::centredRight;
                break;
            default:
                break;
        }
    }
};

TEST(JCSoundBoxes, TableScreenshot) {
    // The model comes before the table, so it outlives the table that points to it.
    SoundsModel model;
    JCTableListBox table(&model, 0x5F);
    // The ids 1 to 4 are the column numbers that the model's switch tests, so the two must be
    // changed together.
    table.getHeader().addColumn("Name", 1, 140, 20);
    table.getHeader().addColumn("Colour", 2, 50, 20);
    table.getHeader().addColumn("Loaded", 3, 110, 20);
    table.getHeader().addColumn("Rate", 4, 100, 20);
    table.setModel(&model);
    table.setBounds(0, 0, 420, 150);
    table.selectRangeOfRows(2, 3, juce::dontSendNotification);
    SaveScreenshot(Snapshot(table), "table_list_box");
    // The last column was added with a width of 100 and is stretched over the room left by the
    // other three, 140 + 50 + 110 = 300. That makes 420 - 300 - 14 = 106.
    EXPECT_EQ(table.getHeader().getColumnWidth(4), 420 - 300 - 14);
}

}  // namespace
