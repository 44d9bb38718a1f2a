#include "widgets/native/JCStaticImageNative.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>

#include "graphics/drawing/ZGContext.h"
#include "graphics/low/ZGDisplayScale.h"
#include "graphics/low/ZGNativePort.h"

namespace {

// Copies premultiplied 4-byte pixels (little-endian order: blue, green, red, alpha; else alpha,
// red, green, blue) over the opaque background into an opaque image of the same size.
void StaticImageComposeOver(const uint8_t* pixels, size_t rowBytes, bool littleEndian,
                            juce::Colour background, juce::Image& into) {
    const size_t iBlue = littleEndian ? 0 : 3;
    const size_t iGreen = littleEndian ? 1 : 2;
    const size_t iRed = littleEndian ? 2 : 1;
    const size_t iAlpha = littleEndian ? 3 : 0;
    // What shows of the background under each alpha: no branch and no division per pixel, as a
    // page mixes empty, covered and antialiased pixels along every row.
    std::array<uint8_t, 256> backRed{};
    std::array<uint8_t, 256> backGreen{};
    std::array<uint8_t, 256> backBlue{};
    for (uint32_t alpha = 0; alpha < 256; ++alpha) {
        const uint32_t rest = 255 - alpha;
        backRed[alpha] = static_cast<uint8_t>((background.getRed() * rest + 127) / 255);
        backGreen[alpha] = static_cast<uint8_t>((background.getGreen() * rest + 127) / 255);
        backBlue[alpha] = static_cast<uint8_t>((background.getBlue() * rest + 127) / 255);
    }
    const juce::Image::BitmapData out(into, juce::Image::BitmapData::writeOnly);
    const size_t width = static_cast<size_t>(out.width);
    const size_t stride = static_cast<size_t>(out.pixelStride);
    const auto composeOne = [&](const uint8_t* p, uint8_t* d) {
        const uint8_t alpha = p[iAlpha];
        // Premultiplied: a component never exceeds its alpha, so the sums stay below 256.
        reinterpret_cast<juce::PixelRGB*>(d)->setARGB(
            255, static_cast<uint8_t>(p[iRed] + backRed[alpha]),
            static_cast<uint8_t>(p[iGreen] + backGreen[alpha]),
            static_cast<uint8_t>(p[iBlue] + backBlue[alpha]));
    };
    // Four opaque pixels in the host's order are three words of three-byte pixels in the same
    // order: pages are mostly opaque, and this is a copy without a lookup.
    const bool packed = JUCE_LITTLE_ENDIAN && littleEndian && stride == 3;
    for (int y = 0; y < out.height; ++y) {
        const uint8_t* s = pixels + rowBytes * static_cast<size_t>(y);
        uint8_t* d = out.getLinePointer(y);
        size_t x = 0;
        if (packed) {
            for (; x + 4 <= width; x += 4) {
                std::array<uint32_t, 4> q{};
                std::memcpy(q.data(), s + 4 * x, sizeof(q));
                if ((q[0] & q[1] & q[2] & q[3]) >= 0xFF000000u) {
                    const std::array<uint32_t, 3> w{(q[0] & 0xFFFFFFu) | (q[1] << 24),
                                                    ((q[1] >> 8) & 0xFFFFu) | (q[2] << 16),
                                                    ((q[2] >> 16) & 0xFFu) | (q[3] << 8)};
                    std::memcpy(d + 3 * x, w.data(), sizeof(w));
                } else {
                    for (size_t k = x; k < x + 4; ++k) composeOne(s + 4 * k, d + 3 * k);
                }
            }
        }
        for (; x < width; ++x) composeOne(s + 4 * x, d + x * stride);
    }
}

// Keeps the image when it has that format and size and nobody else holds it, else makes a new
// one: pages of one size follow each other, and fresh megabytes cost the system's page faults
// every time.
void StaticImageReuse(juce::Image& image, juce::Image::PixelFormat format, int width, int height) {
    if (image.isValid() && image.getFormat() == format && image.getWidth() == width &&
        image.getHeight() == height && image.getReferenceCount() == 1) {
        return;
    }
    image = juce::Image(format, width, height, false, juce::SoftwareImageType());
}

// Whether every pixel of the picture, in the host's order, has full alpha.
bool StaticImageIsOpaque(const ZGImagePixels& pixels) {
    if (!JUCE_LITTLE_ENDIAN || !pixels.littleEndian) return false;
    for (uint32_t y = 0; y < pixels.height; ++y) {
        const uint8_t* row = pixels.pixels.data() + static_cast<size_t>(pixels.rowBytes) * y;
        uint32_t all = 0xFFFFFFFFu;
        for (uint32_t x = 0; x < pixels.width; ++x) {
            uint32_t word = 0;
            std::memcpy(&word, row + 4 * static_cast<size_t>(x), sizeof(word));
            all &= word;
        }
        if (all < 0xFF000000u) return false;
    }
    return true;
}

// An opaque picture's pixels as JUCE reads them without a copy: in the host's order the first
// three bytes of each four are a three-byte colour. Only ever read, and let go before the
// picture is; a context asked of it draws into a copy.
class JCStaticImageOpaquePixels : public juce::ImagePixelData {
public:
    explicit JCStaticImageOpaquePixels(const ZGImagePixels& pixels)
        : juce::ImagePixelData(juce::Image::RGB, static_cast<int>(pixels.width),
                               static_cast<int>(pixels.height)),
          fPixels(pixels) {}

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override {
        return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer>(juce::Image(clone()));
    }
    void initialiseBitmapData(juce::Image::BitmapData& bitmap, int x, int y,
                              juce::Image::BitmapData::ReadWriteMode) override {
        const size_t offset =
            static_cast<size_t>(x) * 4 + static_cast<size_t>(y) * fPixels.rowBytes;
        bitmap.data = const_cast<uint8_t*>(fPixels.pixels.data()) + offset;
        bitmap.size = static_cast<size_t>(fPixels.rowBytes) * fPixels.height - offset;
        bitmap.pixelFormat = juce::Image::RGB;
        bitmap.lineStride = static_cast<int>(fPixels.rowBytes);
        bitmap.pixelStride = 4;
    }
    Ptr clone() override {
        juce::Image copy(juce::Image::RGB, width, height, false, juce::SoftwareImageType());
        StaticImageComposeOver(fPixels.pixels.data(), fPixels.rowBytes, fPixels.littleEndian,
                               juce::Colours::black, copy);
        return copy.getPixelData();
    }
    std::unique_ptr<juce::ImageType> createType() const override {
        return std::make_unique<juce::SoftwareImageType>();
    }

private:
    const ZGImagePixels& fPixels;
};

}  // namespace

void JCStaticImageNative::setStaticImage(const ZGImage& image, ZGImageQuality quality) {
    completeCreationIfNeeded();
    letPictureGo();
    fImage.Assign(image);
    fQuality = quality;
    changed();
}

void JCStaticImageNative::setStaticImage(ZGImage&& image, ZGImageQuality quality) {
    completeCreationIfNeeded();
    letPictureGo();
    fImage = std::move(image);
    fQuality = quality;
    changed();
}

void JCStaticImageNative::setBackgroundColor(juce::Colour colour) {
    completeCreationIfNeeded();
    // The graphics library clears pixels opaque: so is the background, whatever the colour's alpha.
    const juce::Colour opaque = colour.withAlpha(static_cast<uint8_t>(255));
    if (opaque == fBackground) return;
    fBackground = opaque;
    changed();
}

void JCStaticImageNative::changed() {
    fShownFor = {};
    // Whatever is behind the view need not be painted: once it exists, every pixel is ours.
    setOpaque(hasNativeView());
    repaint();
}

void JCStaticImageNative::nativeViewPaint(const ZGContext& context) {
    ZGContext ctx(context);
    ctx.ClearPixels(ZGColor{fBackground.getRed(), fBackground.getGreen(), fBackground.getBlue(),
                            fBackground.getAlpha()});
    if (fImage.IsEmpty()) return;
    const double divisor = fQuality == kZGImageQualityHigh2 ? 2.0 : 1.0;
    const double width = fImage.GetWidth() / divisor;
    const double height = fImage.GetHeight() / divisor;
    const double boundsWidth = getWidth();
    const double boundsHeight = getHeight();
    if (boundsWidth >= width && boundsHeight >= height) {
        const double x = (boundsWidth - width) / 2;
        const double y = (boundsHeight - height) / 2;
        ctx.DrawImage(fImage, ZGRect{x, y, x + width, y + height}, false, fQuality);
    } else {
        ctx.DrawImage(fImage, ZGRect{0, 0, boundsWidth, boundsHeight}, true, fQuality);
    }
}

void JCStaticImageNative::letPictureGo() {
    if (!fShownIsPicture) return;
    fShown = {};
    fShownIsPicture = false;
}

void JCStaticImageNative::composeIfNeeded() {
    const juce::Rectangle<int> bounds = getLocalBounds();
    if (fShownFor == bounds || bounds.isEmpty()) return;
    fShownFor = bounds;
    if (fImage.IsEmpty()) {
        fShown = {};
        return;
    }
    ++fComposeCount;
    const ZGImagePixels& pixels = ZGNativeImageGetPixels(*fImage.GetNativeImage());
    const auto width = static_cast<int>(fImage.GetWidth());
    const auto height = static_cast<int>(fImage.GetHeight());
    if (gZGDisplayScale == 1.0 && fQuality != kZGImageQualityHigh2 && bounds.getWidth() >= width &&
        bounds.getHeight() >= height &&
        pixels.pixels.size() >= static_cast<size_t>(pixels.rowBytes) * pixels.height) {
        // At its own size: the pixels themselves, on whole pixels so that nothing blurs; an
        // opaque picture (an exported page is) is shown from its own pixels.
        fShownArea = bounds.withSizeKeepingCentre(width, height);
        if (StaticImageIsOpaque(pixels)) {
            fShown = juce::Image(new JCStaticImageOpaquePixels(pixels));
            fShownIsPicture = true;
            return;
        }
        letPictureGo();
        StaticImageReuse(fShown, juce::Image::RGB, width, height);
        StaticImageComposeOver(pixels.pixels.data(), pixels.rowBytes, pixels.littleEndian,
                               fBackground, fShown);
        return;
    }
    letPictureGo();
    // Scaled: the graphics library draws the whole view once, as a paint through the view would.
    const int pixelWidth =
        std::max(1, static_cast<int>(std::lround(bounds.getWidth() * gZGDisplayScale)));
    const int pixelHeight =
        std::max(1, static_cast<int>(std::lround(bounds.getHeight() * gZGDisplayScale)));
    StaticImageReuse(fDrawn, juce::Image::ARGB, pixelWidth, pixelHeight);
    {
        const juce::Image::BitmapData data(fDrawn, juce::Image::BitmapData::readWrite);
        ZGNativePortPtr port = ZGNativePortCreateForPixels(
            data.data, static_cast<uint32_t>(pixelWidth), static_cast<uint32_t>(pixelHeight),
            static_cast<uint32_t>(data.lineStride), gZGDisplayScale);
        if (port == nullptr) {
            fShown = {};
            return;
        }
        {
            const ZGContext context(port.get(), ZGSize{static_cast<double>(bounds.getWidth()),
                                                       static_cast<double>(bounds.getHeight())});
            nativeViewPaint(context);
        }
        ZGNativePortFlush(port.get());
        port.reset();
        StaticImageReuse(fShown, juce::Image::RGB, pixelWidth, pixelHeight);
        StaticImageComposeOver(data.data, static_cast<size_t>(data.lineStride),
                               ZGNativePortPixelsAreLittleEndian(), fBackground, fShown);
    }
    fShownArea = bounds;
}

void JCStaticImageNative::paint(juce::Graphics& g) {
    // Nothing before the view exists, as for every native component.
    if (!hasNativeView()) return;
    composeIfNeeded();
    // Native components paint unclipped: the fills must keep to the view.
    const juce::Graphics::ScopedSaveState inside(g);
    if (!g.reduceClipRegion(getLocalBounds())) return;
    if (!fShown.isValid()) {
        g.fillAll(fBackground);
        return;
    }
    {
        const juce::Graphics::ScopedSaveState state(g);
        g.excludeClipRegion(fShownArea);
        g.fillAll(fBackground);
    }
    g.setOpacity(1.0f);
    if (fShown.getWidth() == fShownArea.getWidth() &&
        fShown.getHeight() == fShownArea.getHeight()) {
        g.drawImageAt(fShown, fShownArea.getX(), fShownArea.getY());
    } else {
        g.drawImage(fShown, fShownArea.toFloat());
    }
}
