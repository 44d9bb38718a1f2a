/*
 * Checks the arithmetic of track zones, which place a stretch of source time on a local timeline.
 * A zone made from an identifier, a start and a duration gets its local bounds from
 * UpdateZoneLocalTime, which also moves the cursor on for the next zone. Mapping, clipping and
 * shrinking then work from those bounds and from the scale, whose sign gives the direction and
 * whose size stretches the length. BSearchZone is tried on zones in ascending local order.
 */
#include <gtest/gtest.h>

#include "sound/player/WKTrackZone.h"

namespace {

// A zone of the source [begin, end] laid at the cursor with the scale and no fade.
WKTrackZone Laid(double begin, double end, double scale, double cursor) {
    WKTrackZone zone = WKTrackZone::Make(5, begin, end - begin);
    zone.scale = scale;
    // This advances the function's own copy of the cursor, so the caller's value stays as it was.
    zone.UpdateZoneLocalTime(&cursor, 0.0);
    return zone;
}

TEST(WKTrackZone, MakeNeverGivesANegativeSourceLength) {
    struct Case {
        double begin, duration, end;
    };
    // A duration of -1 from 2 counts as 0, so the source ends at 2 and not at 1.
    for (const Case c : {Case{2, -1, 2}, Case{2, 3, 5}, Case{0, 0, 0}}) {
        const WKTrackZone zone = WKTrackZone::Make(7, c.begin, c.duration);
        WKTrackZone expected = kWKNullTrackZone;
        expected.identifier = 7;
        expected.sourceBegin = c.begin;
        expected.sourceEnd = c.end;
        EXPECT_EQ(zone, expected) << c.begin << " + " << c.duration;
    }
    EXPECT_EQ(kWKNullTrackZone.scale, 1.0);
}

TEST(WKTrackZone, LaysItselfAtTheCursorWithItsFadeBorder) {
    struct Case {
        double sourceLength, scale, cursor, fade;
        double localBegin, localEnd, fadeBegin, fadeEnd;
    };
    // The border lies half on each side of a bound, as in 2 − 0.0025 and 3 + 0.0025. The 0.003 s
    // zone is shorter than the border and measures from its middle, giving −0.0035 to 0.0065. At
    // exactly 0.005 s both rules give −0.0025 to 0.0075.
    const Case cases[] = {
        // A zone shorter than its fade: the fade on each side of its middle.
        {0.003, 1, 0, 0.005, 0, 0.003, 0.0015 - 0.005, 0.0015 + 0.005},
        {1, 1, 2, 0.005, 2, 3, 1.9975, 3.0025},
        {1, -2, 0, 0.005, 0, 2, -0.0025, 2.0025},  // backwards, twice as slow
        {0.005, 1, 0, 0.005, 0, 0.005, -0.0025, 0.0075},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sourceLength << " s at scale " << c.scale);
        WKTrackZone zone = WKTrackZone::Make(1, 0, c.sourceLength);
        zone.scale = c.scale;
        double cursor = c.cursor;
        zone.UpdateZoneLocalTime(&cursor, c.fade);
        EXPECT_DOUBLE_EQ(zone.localBegin, c.localBegin);
        EXPECT_DOUBLE_EQ(zone.localEnd, c.localEnd);
        EXPECT_DOUBLE_EQ(cursor, c.localEnd);
        EXPECT_DOUBLE_EQ(zone.fadeBegin, c.fadeBegin);
        EXPECT_DOUBLE_EQ(zone.fadeEnd, c.fadeEnd);
    }
}

// The source [10, 12] on the local [0, 2], forwards and backwards.
TEST(WKTrackZone, MapsLocalTimesOntoItsSourceInEitherDirection) {
    struct Case {
        double scale;
        double sourceAtHalf;
        ZKTimeIntv clippedSource;  // of the local [−1, 0.5]
        ZKTimeIntv restSource;     // of the rest [0.5, 1]
    };
    const ZKTimeIntv local{-1, 0.5};
    // Forwards, local 0.5 is source 10 + 0.5; backwards it is 12 − 0.5. Source intervals come out
    // ascending in both directions, so local [0, 0.5] played backwards is [11.5, 12].
    for (const Case c :
         {Case{1, 10.5, {10, 10.5}, {10.5, 11}}, Case{-1, 11.5, {11.5, 12}, {11, 11.5}}}) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale);
        const WKTrackZone zone = Laid(10, 12, c.scale, 0);
        EXPECT_DOUBLE_EQ(zone.GetSourceTimeFromLocalTime(0.5), c.sourceAtHalf);
        EXPECT_EQ(zone.GetSourceTimeIntvFromLocalTimeIntv({0.5, 0.5}),
                  (ZKTimeIntv{c.sourceAtHalf, c.sourceAtHalf}));
        EXPECT_EQ(zone.GetClippedLocalTimeIntv(local), (ZKTimeIntv{0, 0.5}));
        EXPECT_EQ(zone.GetClippedSourceTimeIntvFromLocalTimeIntv(local), c.clippedSource);
        EXPECT_EQ(zone.GetClippedSourceTimeIntvFromLocalTimeIntv({-1, 5}), (ZKTimeIntv{10, 12}));
        EXPECT_EQ(zone.GetClippedLocalTimeIntv({3, 4}), kZKNullTimeIntv);
        EXPECT_EQ(zone.GetClippedSourceTimeIntvFromLocalTimeIntv({3, 4}), kZKNullTimeIntv);

        // The rest keeps its place on the local timeline while its source is cut to match.
        // Backwards, local 0.75 is 12 − 0.75 in the zone and 11.5 − 0.25 in the rest, 11.25 both
        // times.
        const WKTrackZone rest = zone.GetShrunkRest({0.5, 1});
        EXPECT_EQ(rest.localBegin, 0.5);
        EXPECT_EQ(rest.localEnd, 1.0);
        EXPECT_EQ((ZKTimeIntv{rest.sourceBegin, rest.sourceEnd}), c.restSource);
        EXPECT_EQ(rest.scale, c.scale);
        // The rest plays what the zone played there.
        EXPECT_DOUBLE_EQ(rest.GetSourceTimeFromLocalTime(0.75),
                         zone.GetSourceTimeFromLocalTime(0.75));
        // An interval that reaches outside the zone is refused here rather than clipped, and so is
        // a reversed one.
        EXPECT_EQ(zone.GetShrunkRest({-1, 1}), kWKNullTrackZone);
        EXPECT_EQ(zone.GetShrunkRest({1, 0.5}), kWKNullTrackZone);
    }
}

// Zones on [0, 1], [1, 2] and [3, 4], a gap between the last two.
TEST(WKTrackZoneArray, FindsTheZoneThatHoldsATime) {
    WKTrackZoneArray zones;
    for (const ZKTimeIntv local : {ZKTimeIntv{0, 1}, ZKTimeIntv{1, 2}, ZKTimeIntv{3, 4}}) {
        WKTrackZone zone = WKTrackZone::Make(1, 0, local.end - local.begin);
        // Each zone gets a cursor of its own, which is what leaves the gap from 2 to 3.
        double cursor = local.begin;
        zone.UpdateZoneLocalTime(&cursor, 0.0);
        zones.push_back(zone);
    }
    struct Case {
        double t;
        bool clamp;
        int32_t index;
    };
    // A shared bound belongs to the later zone, so 1.0 gives index 1, while the end of the last
    // zone still counts as inside it. A time in the gap gives the zone before it, even without the
    // clamp. Before the first zone or after the last, the clamp decides between the nearest zone
    // and -1.
    const Case cases[] = {
        {-0.5, true, 0}, {-0.5, false, -1},                                     // before
        {0.5, false, 0}, {1.0, false, 1},   {1.5, false, 1},  {3.5, false, 2},  // inside
        {2.5, false, 1},                                                        // between
        {4.0, false, 2}, {4.5, true, 2},    {4.5, false, -1},                   // after
    };
    for (const Case& c : cases) {
        int32_t index = 99;
        EXPECT_EQ(zones.BSearchZone(c.t, &index, c.clamp), c.index >= 0)
            << c.t << (c.clamp ? " clamped" : "");
        EXPECT_EQ(index, c.index) << c.t << (c.clamp ? " clamped" : "");
    }
    const WKTrackZoneArray empty;
    // An empty array has no zone to clamp to, so even a clamped search fails.
    int32_t index = 99;
    EXPECT_FALSE(empty.BSearchZone(0.0, &index, true));
    EXPECT_EQ(index, -1);
}

}  // namespace
