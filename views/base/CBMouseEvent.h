#pragma once

#include "graphics/geometry/ZGPoint.h"
#include "widgets/controller/JCController.h"

// A mouse event of a renderer: the JUCE event with its kind, and its point in view pixels (y
// upward) and in map units, with the same two for the press of its gesture. JUCE sends a drag
// only once the pointer has moved from the press, so a gesture that starts on its first drag
// starts at the press point, not at the drag's own: it would lose its first step.
class CBMouseEvent : public JCMouseEvent {
public:
    CBMouseEvent(const JCMouseEvent& event, const ZGPoint& context, const ZGPoint& map,
                 const ZGPoint& pressContext, const ZGPoint& pressMap)
        : JCMouseEvent(event),
          ctxPoint(context),
          mapPoint(map),
          ctxPressPoint(pressContext),
          mapPressPoint(pressMap) {}

    const ZGPoint ctxPoint;
    const ZGPoint mapPoint;
    // Where the button went down, for a drag or a release; the event's own point otherwise.
    const ZGPoint ctxPressPoint;
    const ZGPoint mapPressPoint;
};
