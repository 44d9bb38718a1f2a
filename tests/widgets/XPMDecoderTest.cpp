/*
 * Checks XPM decoding at two levels: the calls the decoder makes on its client, and the JUCE
 * images and the static image component fed with the same kind of lines. Decode turns a list of
 * strings into a null-terminated array and runs the decoder on it with a RecordingClient, whose
 * size, mask and pixels the tests then read back. Result 0 means a decoded picture, -1 a refused
 * one. Table tests take a fresh client per case, so nothing recorded carries over.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "GuiTestSupport.h"
#include "widgets/drawing/JCDrawing.h"
#include "widgets/drawing/JCStaticImage.h"
#include "widgets/drawing/XPMDecoder.h"

namespace {

// Records what the decoder asks of its client.
class RecordingClient : public XPMDecoderClient {
public:
    // Counted rather than flagged, so a test can tell a picture refused at its header (0) from one
    // refused after the image was made (1). Returning 0 lets the decoder go on.
    int CreateImage(unsigned int w, unsigned int h) override {
        ++creations;
        width = w;
        height = h;
        return 0;
    }
    void SetMaskColor(unsigned char r, unsigned char g, unsigned char b) override {
        mask = {r, g, b};
        hasMask = true;
    }
    void SetPixel(unsigned int x, unsigned int y, unsigned char r, unsigned char g,
                  unsigned char b) override {
        // A second write to one position replaces the first, so pixels.size() counts positions,
        // not calls.
        pixels[{x, y}] = {r, g, b};
    }
    int creations = 0;
    unsigned width = 0, height = 0;
    bool hasMask = false;
    std::tuple<int, int, int> mask{-1, -1, -1};
    std::map<std::pair<unsigned, unsigned>, std::tuple<int, int, int>> pixels;
};

// The lines as a null-terminated array.
struct Lines {
    // The pointers lead into the strings of text, so text must stay unchanged from here on and the
    // object must outlive each use of get(). The closing null marks the end, as no count is
    // passed.
    explicit Lines(std::vector<std::string> l) : text(std::move(l)) {
        for (const std::string& s : text) pointers.push_back(s.c_str());
        pointers.push_back(nullptr);
    }
    const char* const* get() const { return pointers.data(); }
    std::vector<std::string> text;
    std::vector<const char*> pointers;
};

int Decode(const std::vector<std::string>& lines, RecordingClient* client) {
    const Lines l(lines);
    return XPMDecoder_ReadDataFromLines(client, l.get());
}

// 8 wide, 8 high, 2 colours, 1 character per pixel. B draws a square outline from 1 to 6 on both
// axes; the o pixels around and inside it are transparent.
const std::vector<std::string> kTwoColours = {
    "8 8 2 1",       "o c none",      "B c #000000000000", "oooooooo", "oBBBBBBo",
    "oBooooBo",      "oBooooBo",      "oBooooBo",          "oBooooBo", "oBBBBBBo",
    "oooooooo",
};

TEST(XPMDecoder, TwoColourPictureWithTransparentBackground) {
    RecordingClient client;
    ASSERT_EQ(Decode(kTwoColours, &client), 0);
    EXPECT_EQ(client.width, 8u);
    EXPECT_EQ(client.height, 8u);
    // Black is the only colour used: the mask is the next value up.
    ASSERT_TRUE(client.hasMask);
    EXPECT_EQ(client.mask, std::make_tuple(0, 0, 1));
    // Asserted before the reads below, because the map's operator[] adds a black entry for a
    // position never set.
    ASSERT_EQ(client.pixels.size(), 64u);
    EXPECT_EQ(client.pixels[std::make_pair(0u, 0u)], std::make_tuple(0, 0, 1));
    EXPECT_EQ(client.pixels[std::make_pair(1u, 1u)], std::make_tuple(0, 0, 0));

    const Lines lines(kTwoColours);
    // As an image, the same lines give alpha 0 for o both outside the outline, at (0, 0), and
    // inside it, at (3, 3).
    const juce::Image image = JCImageMakeFromXPM(lines.get());
    ASSERT_TRUE(image.isValid());
    EXPECT_EQ(image.getFormat(), juce::Image::ARGB);
    EXPECT_EQ(image.getPixelAt(0, 0).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(3, 3).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(1, 1), juce::Colour(0, 0, 0));
    EXPECT_EQ(image.getPixelAt(6, 6), juce::Colour(0, 0, 0));
}

TEST(XPMDecoder, ColourLines) {
    const struct {
        const char* what;
        std::string colourLine;
        int result;
        std::tuple<int, int, int> pixel;  // of the code "x"; the mask when transparent
        bool transparent;
    } cases[] = {
        {"short hex", "x c #FF8000", 0, {255, 128, 0}, false},
        {"long hex, lower case", "x c #ffff80800000", 0, {255, 128, 0}, false},
        {"key g", "x g #00FF00", 0, {0, 255, 0}, false},
        {"key g4", "x g4 #0000FF", 0, {0, 0, 255}, false},
        {"key m", "x m #010203", 0, {1, 2, 3}, false},
        {"c is tried before g", "x g #00FF00 c #FF0000", 0, {255, 0, 0}, false},
        {"a key needs white space before it", "xc #FF0000", -1, {}, false},
        {"None", "x c None", 0, {0, 0, 0}, true},
        {"No ne with a space", "x c No ne", 0, {0, 0, 0}, true},
        {"a named colour", "x c red", -1, {}, false},
        {"grey is no none", "x c grey", -1, {}, false},
        {"no key", "x #FF0000", -1, {}, false},
        {"too short", "x c ", -1, {}, false},
        {"a long name", std::string("x c ").append(64, 'n'), -1, {}, false},
    };
    for (const auto& c : cases) {
        RecordingClient client;
        // One row of two pixels: x takes the colour line under test, y is white. In the long form
        // four digits become one byte, so 8080 gives 128. A transparent x gives black, which white
        // leaves free as the mask.
        ASSERT_EQ(Decode({"2 1 2 1", "y c #FFFFFF", c.colourLine, "xy"}, &client), c.result)
            << c.what;
        if (c.result != 0) continue;
        EXPECT_EQ(client.pixels[std::make_pair(0u, 0u)], c.pixel) << c.what;
        // Tells a transparent x from a black one, since both would be recorded as (0, 0, 0).
        EXPECT_EQ(client.hasMask, c.transparent) << c.what;
        EXPECT_EQ(client.pixels[std::make_pair(1u, 0u)], std::make_tuple(255, 255, 255)) << c.what;
    }
}

TEST(XPMDecoder, RefusedPictures) {
    const std::string code63(63, 'a');
    const std::string code64(64, 'a');
    const struct {
        const char* what;
        std::vector<std::string> lines;
        // Whether the image was asked for before the refusal: false for faults in the header, true
        // for those met in the colour lines or rows. In 32 bits 65537 x 65537 wraps to 131073, a
        // product that looks harmless.
        bool createsImage;
    } cases[] = {
        {"three header numbers", {"8 8 2", "o c none", "B c #000000"}, false},
        {"a side of 0", {"0 8 1 1", "o c none"}, false},
        {"no colour", {"1 1 0 1", "o"}, false},
        {"a side above 1024", {"1025 1 1 1", "o c #000000", std::string(1025, 'o')}, false},
        {"a header of 14 GB", {"60000 60000 2 1", "o c none", "B c #000000"}, false},
        {"a product that wraps in 32 bits", {"65537 65537 1 1", "o c #000000"}, false},
        {"64 characters per pixel", {"1 1 1 64", code64 + " c #000000", code64}, false},
        {"a missing colour line", {"1 1 2 1", "o c #000000"}, true},
        {"a row one character short", {"3 2 1 1", "o c #000000", "ooo", "oo"}, true},
        {"a missing row", {"3 2 1 1", "o c #000000", "ooo"}, true},
        {"a code missing from the table", {"3 1 1 1", "o c #000000", "oxo"}, true},
    };
    for (const auto& c : cases) {
        RecordingClient client;
        EXPECT_EQ(Decode(c.lines, &client), -1) << c.what;
        EXPECT_EQ(client.creations, c.createsImage ? 1 : 0) << c.what;
        // The image must come out invalid even where the decoder had already asked its client to
        // create one.
        const Lines lines(c.lines);
        EXPECT_FALSE(JCImageMakeFromXPM(lines.get()).isValid()) << c.what;
    }
    RecordingClient client;
    EXPECT_EQ(XPMDecoder_ReadDataFromLines(&client, nullptr), -1);
    const char* const noLines[] = {nullptr};
    EXPECT_EQ(XPMDecoder_ReadDataFromLines(&client, noLines), -1);

    // The limits themselves are accepted.
    RecordingClient wide;
    EXPECT_EQ(Decode({"1024 1 1 1", "o c #102030", std::string(1024, 'o')}, &wide), 0);
    EXPECT_EQ(wide.pixels.size(), 1024u);
    RecordingClient longCode;
    // One character below the refused 64; 0x10, 0x20 and 0x30 come back as 16, 32 and 48.
    EXPECT_EQ(Decode({"1 1 1 63", code63 + " c #102030", code63}, &longCode), 0);
    EXPECT_EQ(longCode.pixels[std::make_pair(0u, 0u)], std::make_tuple(16, 32, 48));
}

TEST(XPMDecoder, LaterLinesReplaceEarlierOnes) {
    RecordingClient client;
    ASSERT_EQ(Decode({"2 1 3 2", "aa c #FF0000", "bb c None", "aa c #00FF00", "aabb"}, &client),
              0);
    EXPECT_EQ(client.pixels[std::make_pair(0u, 0u)], std::make_tuple(0, 255, 0));
    // The mask avoids the colours in use, whatever their order.
    EXPECT_EQ(client.mask, std::make_tuple(0, 0, 0));
    RecordingClient used;
    // Black and (0, 0, 1) are both taken here, so the mask moves on to (0, 0, 2).
    ASSERT_EQ(Decode({"3 1 3 1", "a c #000000", "b c #000001", "n c none", "abn"}, &used), 0);
    EXPECT_EQ(used.mask, std::make_tuple(0, 0, 2));
}

TEST(JCStaticImage, DecodesTheSameArrayOnce) {
    // Equal text at two addresses: what counts is the array's pointer, so giving first again keeps
    // the decoded pixels, while second is decoded anew.
    const Lines first(kTwoColours);
    const Lines second(kTwoColours);
    JCStaticImage image;
    image.setBounds(0, 0, 12, 12);
    image.setStaticImageWithXPM(first.get());
    const juce::ImagePixelData* decoded = image.getStaticImage().getPixelData();
    ASSERT_NE(decoded, nullptr);
    image.setStaticImageWithXPM(first.get());
    EXPECT_EQ(image.getStaticImage().getPixelData(), decoded);
    image.setStaticImageWithXPM(second.get());
    EXPECT_NE(image.getStaticImage().getPixelData(), decoded);

    // Painted centred; lightened when disabled.
    const juce::Image enabled = Snapshot(image);
    // The 8 x 8 picture starts at (12 - 8) / 2 = 2, so (3, 3) shows its black pixel (1, 1) and (2,
    // 2) its transparent corner.
    EXPECT_EQ(enabled.getPixelAt(3, 3), juce::Colour(0, 0, 0));
    EXPECT_EQ(enabled.getPixelAt(2, 2).getAlpha(), 0);
    image.setEnabled(false);
    const juce::Image disabled = Snapshot(image);
    EXPECT_EQ(disabled.getPixelAt(3, 3), juce::Colour(96, 96, 96));

    // A picture set directly makes the next XPM array decode again.
    image.setStaticImage(juce::Image(juce::Image::ARGB, 2, 2, true));
    image.setStaticImageWithXPM(second.get());
    // It would still be 2 if second were remembered as the last array and not decoded again.
    EXPECT_EQ(image.getStaticImage().getWidth(), 8);
}

}  // namespace
