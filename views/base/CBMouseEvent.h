#pragma once

#include "graphics/geometry/ZGPoint.h"
#include "widgets/controller/JCController.h"

// A mouse event of a renderer: the JUCE event with its kind, and its point in view pixels (y
// upward) and in map units.
class CBMouseEvent : public JCMouseEvent {
public:
    CBMouseEvent(const JCMouseEvent& event, const ZGPoint& context, const ZGPoint& map)
        : JCMouseEvent(event), ctxPoint(context), mapPoint(map) {}

    const ZGPoint ctxPoint;
    const ZGPoint mapPoint;
};
