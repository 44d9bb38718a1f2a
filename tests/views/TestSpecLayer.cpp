/*
 * Paints flat rectangles in place of a spectrum, so a test can read from one pixel which channel a
 * view asked for. pluginMain registers the class with its two slots; the draw slot then takes the
 * channel from the event's client, and the property slot answers from a static that tests set
 * beforehand.
 */
#include "tests/views/TestSpecLayer.h"

#include "graphics/drawing/ZGContext.h"
#include "kernel/text/ZKString.h"
#include "kernel/values/ZKValue.h"
#include "objects/draw/ZKDrawEvent.h"
#include "objects/plugin/ZKClassEntry.h"

namespace {

ZKClass* sSpecLayerClass = nullptr;

void DeclareSpecLayerSlots(ZKClass* cls) {
    ZKDeclareSlot<kZKSlotDraw>(cls, &CTestSpecLayer::zkmDraw);
    ZKDeclareSlot<kZKSlotGetInstantProperty>(cls, &CTestSpecLayer::zkmGetInstantProperty);
}

}  // namespace

int CTestSpecLayer::sLogScale = -1;

// Red tells the channels apart: 20, 45, 70 and so on, staying below 256 up to channel 9 (245).
ZGColor CTestSpecLayer::ChannelColor(unsigned int channel) {
    return ZGColor{static_cast<uint8_t>(20 + 25 * channel), 40, 90, 255};
}

ZGColor CTestSpecLayer::BandColor(unsigned int channel) {
    return ZGColor{static_cast<uint8_t>(60 + 20 * channel), 120, 170, 255};
}

int CTestSpecLayer::zkmDraw(const ZGContext& ctx, const ZKDrawEvent& event) const {
    const unsigned int channel = kallViewedChannelNumber(event.client);
    ZGContext drawing(ctx);
    // Smoothed edges would mix colours and break exact pixel comparisons.
    drawing.flags &= ~kZGContextFlagAntialias;
    drawing.pen = ZGPen();
    drawing.brush = ZGBrush();
    drawing.brush.SetStyleSolid(ChannelColor(channel));
    drawing.DrawRect(event.rect);
    // 0 to 2000 Hz, in map units of 50 Hz.
    const ZGRect band{event.rect.x0, 0.0, event.rect.x1, 40.0};
    // A rectangle that merely touches the band, such as one starting at y 40, gets none of it.
    if (band.y1 > event.rect.y0 && band.y0 < event.rect.y1) {
        drawing.brush.SetStyleSolid(BandColor(channel));
        drawing.DrawRect(band);
    }
    return 0;
}

int CTestSpecLayer::zkmGetInstantProperty(const ZKString& key, ZKValue* value) const {
    if (key.view() == "LogScale" && sLogScale >= 0) value->SetasBool(sLogScale != 0);
    return 0;
}

int CTestSpecLayer::pluginMain(void* record) {
    return ZKClassEntry<CTestSpecLayer, ZKObjectLayerSpectro>(
        record, &sSpecLayerClass, {"CTestSpecLayer", "Tests", "Test Sonogram"},
        &DeclareSpecLayerSlots);
}
