/*
 * Keeps the drawing state that devices share and builds lines and frames from MoveTo and LineTo.
 * Each setter stores the new value first and then calls its Do operation, so a device that reads
 * the state from inside the notice already sees the change.
 */
#include "plugins/notation/engraver/VGDevice.h"

#include <atomic>

namespace {

// Atomic, so devices made on different threads still get different serials.
std::atomic<uint64_t> sNextSerial{1};

}  // namespace

VGDevice::VGDevice(int width, int height)
    : fWidth(width), fHeight(height), fSerial(sNextSerial.fetch_add(1)) {}

void VGDevice::Line(float x1, float y1, float x2, float y2) {
    MoveTo(x1, y1);
    LineTo(x2, y2);
}

void VGDevice::Frame(float left, float top, float right, float bottom) {
    MoveTo(left, top);
    LineTo(right, top);
    LineTo(right, bottom);
    LineTo(left, bottom);
    // Back to the first corner, which closes the outline.
    LineTo(left, top);
}

void VGDevice::NotifySize(int width, int height) {
    fWidth = width;
    fHeight = height;
}

void VGDevice::DoSelectPen(const VGColor&, float) {}
void VGDevice::DoSelectBrush(const VGColor&) {}
void VGDevice::DoSetTextColor(const VGColor&) {}
void VGDevice::DoSetTextBackgroundColor(const VGColor&) {}

void VGDevice::SetScale(float x, float y) {
    fXScale = x;
    fYScale = y;
    DoSetScale(x, y);
}

void VGDevice::SetOrigin(float x, float y) {
    fXOrigin = x;
    fYOrigin = y;
    DoSetOrigin(x, y);
}

void VGDevice::OffsetOrigin(float dx, float dy) {
    // Goes through SetOrigin, so the device is told the resulting origin, not the offset.
    SetOrigin(fXOrigin + dx, fYOrigin + dy);
}

void VGDevice::SetTextAlign(unsigned flags) {
    fTextAlign = flags;
    DoSetTextAlign(flags);
}

void VGDevice::SelectPen(const VGColor& color, float width) {
    fPenColor = color;
    fPenWidth = width;
    DoSelectPen(color, width);
}

void VGDevice::SelectBrush(const VGColor& color) {
    fBrushColor = color;
    DoSelectBrush(color);
}

void VGDevice::SetTextColor(const VGColor& color) {
    fTextColor = color;
    DoSetTextColor(color);
}

void VGDevice::SetTextBackgroundColor(const VGColor& color) {
    fTextBackgroundColor = color;
    DoSetTextBackgroundColor(color);
}
