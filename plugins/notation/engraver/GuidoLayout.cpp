/*
 * Turns a score into a flat list of positioned elements in page units, y downward, with one staff
 * for each voice. PlanVoice first splits a voice into its opening signs and its timed items,
 * adding bars that the meter asks for. Layout::Run then merges the onsets of all voices into one
 * time grid and walks it from left to right. At each time, bars and changes must be placed before
 * the events are planned, because both work on the voice's clef, key and measure alterations.
 * Heads that start together share a column, fixed once the room each voice needs is known.
 */
#include <algorithm>
#include <cmath>
#include <utility>

#include "plugins/notation/engraver/GuidoGlyphs.h"
#include "plugins/notation/engraver/GuidoMusic.h"

namespace {

// Steps of the middle line for each clef's staff (middle C is step 7).
int MiddleStep(GuidoClef clef) {
    // A head's position is its step less this value, in half spaces above the middle line. In the
    // bass, middle C is 7 - 1 = 6, the first ledger line above. A voice without a clef takes the
    // default and is read as treble.
    switch (clef) {
        case GuidoClef::kBass:
            return 1;
        case GuidoClef::kAlto:
            return 7;
        case GuidoClef::kTenor:
            return 5;
        default:
            return 13;
    }
}

// Staff positions of the key signature's sharps and flats, in the order they are added.
void KeyPositions(GuidoClef clef, bool sharps, int out[7]) {
    // Positions count half spaces up from the middle line, so 4 is the top line and -4 the bottom
    // one. The first sharp, F, is step 17 in the treble, and 17 - 13 = 4.
    static constexpr int kTrebleSharps[7] = {4, 1, 5, 2, -1, 3, 0};
    static constexpr int kTrebleFlats[7] = {0, 3, -1, 2, -2, 1, -3};
    // Treble sharps moved up by 1 would put the first and third at 5 and 6, above the staff, so
    // these two stand an octave (7 positions) lower, at -2 and -1.
    static constexpr int kTenorSharps[7] = {-2, 2, -1, 3, 0, 4, 1};
    for (int i = 0; i < 7; ++i) {
        const int treble = sharps ? kTrebleSharps[i] : kTrebleFlats[i];
        switch (clef) {
            case GuidoClef::kBass:
                // The same degree sits two positions lower here: F, at 4 in the treble, becomes
                // step 3 less the middle step 1, which is 2.
                out[i] = treble - 2;
                break;
            case GuidoClef::kAlto:
                out[i] = treble - 1;
                break;
            case GuidoClef::kTenor:
                out[i] = sharps ? kTenorSharps[i] : treble + 1;
                break;
            default:
                out[i] = treble;
        }
    }
}

// The alteration a key gives a degree (do 0 … si 6).
int KeyAlter(int key, int degree) {
    // Degrees in the order in which keys take them up, so a key of 2 raises degrees 3 and 0 and a
    // key of -1 lowers degree 6. These orders must agree with the position tables in KeyPositions,
    // or signs and notes would contradict each other.
    static constexpr int kSharpOrder[7] = {3, 0, 4, 1, 5, 2, 6};
    static constexpr int kFlatOrder[7] = {6, 2, 5, 1, 4, 0, 3};
    for (int i = 0; i < std::abs(key) && i < 7; ++i) {
        if ((key > 0 ? kSharpOrder[i] : kFlatOrder[i]) == degree) return key > 0 ? 1 : -1;
    }
    return 0;
}

// The default serves alteration 0: a natural is asked for only where the key or an earlier note
// has set something else.
char32_t AccidentalGlyph(int alter) {
    switch (alter) {
        case -2:
            return kGlyphDoubleFlat;
        case -1:
            return kGlyphFlat;
        case 1:
            return kGlyphSharp;
        case 2:
            return kGlyphDoubleSharp;
        default:
            return kGlyphNatural;
    }
}

// Rounds towards minus infinity, where plain division rounds towards zero. Step -1 gives -1, so
// its degree is -1 + 7 = 6, and step -8 gives -2, so its degree is again 6.
int FloorDiv7(int v) {
    return v >= 0 ? v / 7 : -((-v + 6) / 7);
}

// The item points into the ARMusic being laid out, which must stay unchanged until the run ends.
struct Timed {
    GuidoFraction t;
    const ARItem* item = nullptr;  // null: a bar that the meter adds
};

// What a voice shows before its first event, and everything after that with its onset. The timed
// list is in time order, so Run can walk it with one index per voice.
struct VoicePlan {
    GuidoClef clef = GuidoClef::kNone;
    int key = 0;
    int meterNum = 0;
    int meterDen = 0;
    std::vector<const ARItem*> startBars;
    std::vector<Timed> timed;
    GuidoFraction end;
    bool hasEvents = false;
};

// Fails when a fraction operation on the running time or the measure count fails, and the plan is
// then incomplete.
bool PlanVoice(const ARVoice& voice, VoicePlan* plan) {
    // Items ahead of the first event make up the opening signs, where a later clef, key or meter
    // replaces an earlier one. In a voice without events every item counts as such.
    size_t first = 0;
    while (first < voice.items.size() && voice.items[first].kind != ARItemKind::kEvent) ++first;
    plan->hasEvents = first < voice.items.size();
    bool hasMeter = false;
    GuidoFraction measure;
    GuidoFraction meterStart;
    GuidoFraction t;
    for (size_t i = 0; i < voice.items.size(); ++i) {
        const ARItem& item = voice.items[i];
        if (i < first) {
            if (item.kind == ARItemKind::kClef) plan->clef = item.clef;
            if (item.kind == ARItemKind::kKey) plan->key = item.key;
            // Opening bars are kept as timed items at time zero, so they are drawn after the
            // opening clef, key and meter whatever their order in the voice.
            if (item.kind == ARItemKind::kBar) plan->timed.push_back(Timed{t, &item});
            if (item.kind == ARItemKind::kMeter) {
                plan->meterNum = item.meterNum;
                plan->meterDen = item.meterDen;
                hasMeter = true;
                measure = GuidoFraction{item.meterNum, item.meterDen};
                GuidoFraction::Multiply(measure, GuidoFraction{1, 1}, &measure);
            }
            continue;
        }
        // A meter change restarts the count of measures at its own onset, so bars fall at whole
        // measures from here rather than from the start of the voice.
        if (item.kind == ARItemKind::kMeter) {
            hasMeter = true;
            meterStart = t;
            GuidoFraction::Multiply(GuidoFraction{item.meterNum, 1},
                                    GuidoFraction{1, item.meterDen}, &measure);
        }
        // Added bars are looked for at event onsets alone: a note held across a measure's end gets
        // none inside it, and neither does the end of the voice. The meter's own start is excluded
        // because zero measures would also count as whole.
        if (item.kind == ARItemKind::kEvent && hasMeter &&
            GuidoFraction::Compare(t, meterStart) > 0) {
            GuidoFraction since;
            GuidoFraction measures;
            if (!GuidoFraction::Add(t, GuidoFraction{-meterStart.num, meterStart.den}, &since) ||
                !GuidoFraction::Multiply(since, GuidoFraction{measure.den, measure.num},
                                         &measures)) {
                return false;
            }
            const bool barBefore = !plan->timed.empty() && plan->timed.back().t == t &&
                                   (plan->timed.back().item == nullptr ||
                                    plan->timed.back().item->kind == ARItemKind::kBar);
            // A whole number of measures has denominator 1, which relies on Multiply reducing its
            // result. In 3/4, an onset of 3/4 gives 3/4 × 4/3 = 1 and a bar; an onset of 1 gives
            // 4/3 and none. A written bar just before the event takes the place of the added one.
            if (measures.den == 1 && !barBefore) plan->timed.push_back(Timed{t, nullptr});
        }
        // The event goes in with its onset before the time moves on by its duration; bars, clefs,
        // keys and meters take no time.
        plan->timed.push_back(Timed{t, &item});
        if (item.kind == ARItemKind::kEvent && !GuidoFraction::Add(t, item.duration, &t)) {
            return false;
        }
    }
    plan->end = t;
    return true;
}

// Serves a single run: the plans, voice states and working lists belong to one score, and elements
// are appended to a graphic the caller owns and has emptied.
class Layout {
public:
    explicit Layout(GRMusic* graphic) : fGR(graphic) {}

    bool Run(const ARMusic& music) {
        fMusic = &music;
        const size_t n = music.voices.size();
        fPlans.resize(n);
        for (size_t v = 0; v < n; ++v) {
            // Every voice is planned before anything is drawn, since the time grid needs the
            // onsets of all of them.
            if (!PlanVoice(music.voices[v], &fPlans[v])) return false;
        }
        fGR->staves = static_cast<int>(n);
        // Room for what events usually add (a head, a stem, a flag or an accidental, a ledger),
        // so that the list is not copied over and over as it grows.
        size_t items = 0;
        for (const ARVoice& voice : music.voices) items += voice.items.size() + voice.notes.size();
        fGR->elements.reserve(2 * n + 1 + 4 * items);
        // Staves and the start of each voice.
        for (size_t v = 0; v < n; ++v) {
            GRElement staff;
            staff.kind = GRKind::kStaff;
            staff.staff = static_cast<int>(v);
            staff.y = StaffTop(static_cast<int>(v));
            fGR->elements.push_back(staff);
        }
        // The staves fill the list from index 0 up to here, so their right ends can be set once
        // the music's width is known.
        fStaffEnd = fGR->elements.size();
        if (n > 1) {
            GRElement join;
            join.kind = GRKind::kJoin;
            join.y = StaffTop(0);
            join.y2 = StaffTop(static_cast<int>(n) - 1) + kStaffHeight;
            fGR->elements.push_back(join);
        }
        fStates.resize(n);
        float startEnd = 0.0f;
        float emptyEnd = 0.0f;
        for (size_t v = 0; v < n; ++v) {
            VoiceState& s = fStates[v];
            const VoicePlan& p = fPlans[v];
            // The state must have its clef before AddKey runs, which reads it to place the signs.
            s.clef = p.clef;
            s.key = p.key;
            float x = 0.4f * kSpace;
            if (!AddClef(static_cast<int>(v), p.clef, &x)) return false;
            // A previous key of 0 means there is nothing to cancel, so a voice without a key draws
            // no signs here.
            if (!AddKey(static_cast<int>(v), 0, p.key, &x)) return false;
            if (p.meterNum > 0) AddMeter(static_cast<int>(v), p.meterNum, p.meterDen, &x);
            startEnd = std::max(startEnd, x);
            // A staff without events still runs at least 300 units past its opening signs.
            if (!p.hasEvents) emptyEnd = std::max(emptyEnd, x + kEmptyVoiceLength);
        }
        // The time grid.
        std::vector<GuidoFraction> times;
        for (const VoicePlan& p : fPlans) {
            for (const Timed& t : p.timed) times.push_back(t.t);
            // The end of a voice is a time of its own, so that its last event has a next time to
            // be spaced against.
            times.push_back(p.end);
        }
        std::sort(times.begin(), times.end(), [](const GuidoFraction& a, const GuidoFraction& b) {
            return GuidoFraction::Compare(a, b) < 0;
        });
        // Only neighbours are compared, so this needs the sort above. Voices that share an onset
        // then share one grid entry and so one column.
        times.erase(std::unique(times.begin(), times.end()), times.end());
        std::vector<size_t> next(n, 0);
        std::vector<Sounding> sounding(n);
        // All voices begin their music at the same x, past the widest set of opening signs.
        float cursor = startEnd + 0.6f * kSpace;
        float right = cursor;
        // Made once and refilled at every time: a score has hundreds of them.
        std::vector<const ARItem*> events(n);
        std::vector<EventPlan> plans(n);
        for (size_t ti = 0; ti < times.size(); ++ti) {
            const GuidoFraction& t = times[ti];
            const bool last = ti + 1 == times.size();
            // Items before the events.
            std::fill(events.begin(), events.end(), nullptr);
            float pre = 0.0f;
            for (size_t v = 0; v < n; ++v) {
                float x = cursor;
                const VoicePlan& p = fPlans[v];
                // Takes the voice's bars and changes at this time up to its event and then stops.
                // The loop relies on the timed items and the grid both being in time order.
                while (next[v] < p.timed.size() && p.timed[next[v]].t == t) {
                    const Timed& item = p.timed[next[v]++];
                    if (item.item != nullptr && item.item->kind == ARItemKind::kEvent) {
                        events[v] = item.item;
                        break;
                    }
                    if (!AddChange(static_cast<int>(v), item.item, &x, last)) return false;
                }
                // The widest run of changes in any voice pushes the heads of all voices, which
                // keeps them in one column.
                pre = std::max(pre, x - cursor);
            }
            // The events, their heads on one column.
            for (EventPlan& plan : plans) plan.Clear();
            float left = 0.0f;
            float extent = 0.0f;
            for (size_t v = 0; v < n; ++v) {
                if (events[v] == nullptr) continue;
                if (!PlanEvent(static_cast<int>(v), *events[v], &plans[v])) return false;
                left = std::max(left, plans[v].left);
                extent = std::max(extent, plans[v].right);
            }
            // The left room is what accidentals need. With changes 60 wide in one voice and
            // accidentals 40 wide in another, the heads stand at cursor + 100.
            const float column = cursor + pre + left;
            for (size_t v = 0; v < n; ++v) {
                for (GRElement e : plans[v].elements) {
                    e.x += column;
                    // Of the planned elements, ledger lines alone use x2 as a second horizontal
                    // end, so only they have it moved too.
                    if (e.kind == GRKind::kLedger) e.x2 += column;
                    fGR->elements.push_back(e);
                }
            }
            bool anyEvent = false;
            for (size_t v = 0; v < n; ++v) {
                if (events[v] == nullptr) continue;
                anyEvent = true;
                // Noted before Advance is called, so that the new events count towards the
                // spacing. A voice without an event here keeps its earlier one, which may still be
                // sounding.
                sounding[v] = Sounding{t, events[v]};
            }
            // With no event, as usual at the final end, the time takes only the room of its bars
            // and changes.
            if (!anyEvent) {
                cursor += pre;
                right = std::max(right, cursor);
                continue;
            }
            float advance = 0.0f;
            if (!last) advance = Advance(t, times[ti + 1], sounding);
            // Time sets the distance to the next column, but never less than what was drawn right
            // of this one plus 20, so short notes with flags or dots do not run into their
            // successors.
            cursor = column + std::max(advance, extent + 0.4f * kSpace);
            right = std::max(right, column + std::max(advance, extent + 0.4f * kSpace));
        }
        right = std::max({right, emptyEnd, startEnd + 0.6f * kSpace});
        // The staves were added with no right end, and all get the same one here, so they finish
        // together.
        for (size_t i = 0; i < fStaffEnd; ++i) fGR->elements[i].x2 = right;
        return true;
    }

private:
    // These lengths are in page units. The staff height has to remain four spaces, because Y
    // counts from its half and expects positions 4 and -4 to be the outer lines.
    static constexpr float kSpace = 50.0f;
    static constexpr float kStaffHeight = 200.0f;
    static constexpr float kStaffGap = 400.0f;
    static constexpr float kQuarterAdvance = 150.0f;
    static constexpr float kDoublingFactor = 1.4f;
    static constexpr float kStemLength = 175.0f;
    static constexpr float kEmptyVoiceLength = 300.0f;
    static constexpr float kMeterFontSize = 140.0f;

    struct VoiceState {
        GuidoClef clef = GuidoClef::kNone;
        int key = 0;
        // Step → alteration shown earlier in the measure: a few pairs, searched in order.
        std::vector<std::pair<int, int>> measure;

        // The pointer is good only until a pair is added to the list. Steps are absolute, so a
        // sharp in one octave leaves the same degree in another octave alone.
        int* MeasureAlter(int step) {
            for (auto& [s, alter] : measure) {
                if (s == step) return &alter;
            }
            return nullptr;
        }
    };

    // The last event a voice has started, which may still sound.
    struct Sounding {
        GuidoFraction onset;
        const ARItem* event = nullptr;
    };

    struct EventPlan {
        std::vector<GRElement> elements;  // x relative to the column of heads
        float left = 0.0f;                // room needed left of the column
        float right = 0.0f;               // reach right of the column

        // Empty again, keeping the room of its elements.
        void Clear() {
            elements.clear();
            left = right = 0.0f;
        }
    };

    // Position depends on the clef in force, while step is the pitch itself and is what the
    // measure's alterations are kept by.
    struct Head {
        int position;
        int step;
        int alter;
        // Set when the head stands on the far side of the stem, next to a neighbour one position
        // away.
        bool beside = false;
    };

    struct Shown {
        int position;
        int alter;
    };

    static float StaffTop(int staff) {
        // Staves repeat every 600 units: the second has its top at 600 and its bottom at 800.
        return static_cast<float>(staff) * (kStaffHeight + kStaffGap);
    }
    float Y(int staff, int position) const {
        // Each position is 25 units and a higher one has a smaller y. On staff 1, position 4 gives
        // 600 + 100 - 100 = 600, its top line.
        return StaffTop(staff) + kStaffHeight / 2 - static_cast<float>(position) * kSpace / 2;
    }

    GRElement Glyph(GRKind kind, int staff, char32_t code, float x, float top) {
        GRElement e;
        e.kind = kind;
        e.staff = staff;
        e.glyph = code;
        e.x = x;
        e.y = top;
        return e;
    }

    // The ink top of an accidental at a position: flats stand on their bowl.
    float AccidentalTop(int staff, int position, char32_t code, const GuidoGlyph& g) const {
        const float y = Y(staff, position);
        // The ink of a flat ends 27.5 below the note's height; other signs are centred on it.
        if (code == kGlyphFlat || code == kGlyphDoubleFlat) return y + 0.55f * kSpace - g.height;
        return y - g.height / 2;
    }

    bool AddClef(int staff, GuidoClef clef, float* x) {
        if (clef == GuidoClef::kNone) return true;
        const int copies = clef == GuidoClef::kDoubleTreble ? 2 : 1;
        const char32_t code = clef == GuidoClef::kBass                                ? kGlyphClefF
                              : clef == GuidoClef::kAlto || clef == GuidoClef::kTenor ? kGlyphClefC
                                                                                      : kGlyphClefG;
        const GuidoGlyph* g = GuidoGetGlyph(code);
        if (g == nullptr) return false;
        const float top = StaffTop(staff);
        float y = top - 1.5f * kSpace;
        if (code == kGlyphClefF) y = top - 0.1f * kSpace;
        // A C clef is centred on middle C, step 7: position 0 in the alto, whose middle step is 7,
        // and 2 in the tenor, whose middle step is 5.
        if (clef == GuidoClef::kAlto) y = Y(staff, 0) - g->height / 2;
        if (clef == GuidoClef::kTenor) y = Y(staff, 2) - g->height / 2;
        for (int i = 0; i < copies; ++i) {
            GRElement e = Glyph(GRKind::kClef, staff, code, *x, y);
            e.value = static_cast<int>(clef);
            fGR->elements.push_back(e);
            *x += g->width + (i + 1 < copies ? 0.1f : 0.6f) * kSpace;
        }
        return true;
    }

    // The key signature `key`, after `previous`: its own signs, or naturals for the signs of the
    // previous key when the new key has none.
    bool AddKey(int staff, int previous, int key, float* x) {
        // Going from 2 sharps to none draws two naturals where the sharps stood. Going from 3 to 1
        // draws just the one sharp, without naturals.
        const int count = key != 0 ? std::abs(key) : std::abs(previous);
        if (count == 0) return true;
        const bool sharps = key != 0 ? key > 0 : previous > 0;
        const char32_t code = key == 0 ? kGlyphNatural : (sharps ? kGlyphSharp : kGlyphFlat);
        const GuidoGlyph* g = GuidoGetGlyph(code);
        if (g == nullptr) return false;
        int positions[7];
        // The positions follow the clef now in force, so a clef change at the same time must have
        // been handled first.
        KeyPositions(fStates[staff].clef, sharps, positions);
        for (int i = 0; i < count; ++i) {
            GRElement e = Glyph(GRKind::kKeySign, staff, code, *x,
                                AccidentalTop(staff, positions[i], code, *g));
            e.step = positions[i];
            e.value = key == 0 ? 0 : (sharps ? 1 : -1);
            fGR->elements.push_back(e);
            *x += g->width + 0.15f * kSpace;
        }
        *x += 0.45f * kSpace;
        return true;
    }

    void AddMeter(int staff, int num, int den, float* x) {
        // The wider of the two numbers sets the room, at 70 units a digit: 12/8 takes 140. The
        // element's x is the centre of that room, not its left edge.
        const int digits = std::max(num >= 10 ? 2 : 1, den >= 10 ? 2 : 1);
        const float width = static_cast<float>(digits) * 0.5f * kMeterFontSize;
        GRElement e;
        e.kind = GRKind::kMeter;
        e.staff = staff;
        e.x = *x + width / 2;
        // The two heights are the middle and bottom lines, the lower edges of the staff's two
        // halves.
        e.y = Y(staff, 0);
        e.y2 = Y(staff, -4);
        e.value = num;
        e.value2 = den;
        fGR->elements.push_back(e);
        *x += width + 0.6f * kSpace;
    }

    bool AddChange(int staff, const ARItem* item, float* x, bool last) {
        VoiceState& s = fStates[staff];
        if (item == nullptr || item->kind == ARItemKind::kBar) {
            GRElement e;
            e.kind = GRKind::kBar;
            e.staff = staff;
            e.x = *x;
            e.y = StaffTop(staff);
            e.y2 = StaffTop(staff) + kStaffHeight;
            fGR->elements.push_back(e);
            // A bar at the last time takes no room after it, so the staves can end on it.
            if (!last) *x += kSpace;
            // Alterations hold until the bar; forgetting them makes the next altered note show its
            // sign again.
            s.measure.clear();
            return true;
        }
        *x += 0.2f * kSpace;
        switch (item->kind) {
            case ARItemKind::kClef:
                // The alterations of the measure survive a clef change, as they are kept by step
                // and not by position.
                s.clef = item->clef;
                if (item->clef == GuidoClef::kNone) return true;
                return AddClef(staff, item->clef, x);
            case ARItemKind::kKey: {
                const int previous = s.key;
                s.key = item->key;
                // Notes after the change are judged by the new key alone, without what was shown
                // under the old one.
                s.measure.clear();
                return AddKey(staff, previous, item->key, x);
            }
            case ARItemKind::kMeter:
                AddMeter(staff, item->meterNum, item->meterDen, x);
                return true;
            default:
                return true;
        }
    }

    // The room a time step takes: a quarter advances 150, 1.4 times more per doubling of the
    // shortest duration sounding at its start, in proportion to the step's share of it.
    float Advance(const GuidoFraction& t, const GuidoFraction& next,
                  const std::vector<Sounding>& sounding) {
        double shortest = 0.0;
        for (const Sounding& s : sounding) {
            // No event yet in this voice. Notes that ended at or before t are passed over below,
            // as is one whose end cannot be computed.
            if (s.event == nullptr) continue;
            GuidoFraction end;
            if (!GuidoFraction::Add(s.onset, s.event->duration, &end)) continue;
            if (GuidoFraction::Compare(end, t) <= 0) continue;
            const double d = s.event->duration.Value();
            // Zero stands for none found, which works because an event of no length has ended at
            // its onset and is skipped above.
            if (shortest == 0.0 || d < shortest) shortest = d;
        }
        if (shortest <= 0.0) return 0.0f;
        const double span = next.Value() - t.Value();
        // Music repeats a few durations: the step of the last one is kept.
        if (shortest != fAdvanceShortest) {
            fAdvanceShortest = shortest;
            fAdvancePerShortest =
                kQuarterAdvance * std::pow(kDoublingFactor, std::log2(shortest * 4.0));
        }
        // With a quarter as the shortest, a step of 1/4 takes 150 and one of 1/8 takes 75. With a
        // half as the shortest, a step of 1/2 takes 150 × 1.4 = 210.
        return static_cast<float>(fAdvancePerShortest * span / shortest);
    }

    bool PlanRest(int staff, const ARItem& event, EventPlan* plan) {
        static constexpr GuidoFraction kLimits[6] = {{1, 1}, {1, 2},  {1, 4},
                                                     {1, 8}, {1, 16}, {1, 32}};
        int kind = 6;
        // Picks the longest plain value not above the written one, so 3/8 is drawn as a quarter
        // rest, kind 2. Anything under 1/32 keeps kind 6.
        for (int i = 0; i < 6; ++i) {
            if (GuidoFraction::Compare(event.written, kLimits[i]) >= 0) {
                kind = i;
                break;
            }
        }
        // The rests' code points follow one another from whole to sixty-fourth, so the kind serves
        // as the offset.
        const char32_t code = kGlyphRestWhole + static_cast<char32_t>(kind);
        const GuidoGlyph* g = GuidoGetGlyph(code);
        if (g == nullptr) return false;
        float top = 0.0f;
        switch (kind) {
            case 0:
                // The whole rest hangs from the line above the middle one, while the half rest
                // below stands on the middle line.
                top = Y(staff, 2);
                break;
            case 1:
                top = Y(staff, 0) - g->height;
                break;
            case 3:
            case 5:
                top = Y(staff, 1) - g->height / 2;
                break;
            default:
                top = Y(staff, 0) - g->height / 2;
        }
        GRElement e = Glyph(GRKind::kRest, staff, code, 0.0f, top);
        e.value = kind;
        plan->elements.push_back(e);
        plan->right = g->width;
        // A rest's dots go in the space just above the middle line, position 1.
        fPositions.assign(1, 1);
        AddDots(staff, event.dots, fPositions, g->width, plan);
        return true;
    }

    void AddDots(int staff, int dots, const std::vector<int>& positions, float from,
                 EventPlan* plan) {
        for (int d = 0; d < dots; ++d) {
            // With from at 60, two dots stand at 85 and 110, and the reach becomes 120.
            const float x = from + (0.5f + 0.5f * static_cast<float>(d)) * kSpace;
            for (int p : positions) {
                GRElement e;
                e.kind = GRKind::kDot;
                e.staff = staff;
                e.step = p;
                e.x = x;
                e.y = Y(staff, p);
                plan->elements.push_back(e);
            }
            plan->right = std::max(plan->right, x + 0.2f * kSpace);
        }
    }

    // Plans one event around x = 0 without adding to the graphic. It also updates the voice's
    // alterations, so calling it twice for one event, or out of time order, would change which
    // accidentals appear.
    bool PlanEvent(int staff, const ARItem& event, EventPlan* plan) {
        if (event.noteCount == 0) return PlanRest(staff, event, plan);
        VoiceState& s = fStates[staff];
        const int middle = MiddleStep(s.clef);
        const bool whole = GuidoFraction::Compare(event.written, GuidoFraction{1, 1}) >= 0;
        const bool hollow =
            !whole && GuidoFraction::Compare(event.written, GuidoFraction{1, 2}) >= 0;
        const char32_t headCode =
            whole ? kGlyphHeadWhole : (hollow ? kGlyphHeadHollow : kGlyphHeadBlack);
        const GuidoGlyph* head = GuidoGetGlyph(headCode);
        if (head == nullptr) return false;
        const float w = head->width;

        std::vector<Head>& heads = fHeads;
        heads.clear();
        const ARNote* notes = fMusic->voices[staff].notes.data() + event.firstNote;
        for (uint32_t i = 0; i < event.noteCount; ++i)
            heads.push_back(Head{notes[i].step - middle, notes[i].step, notes[i].alter});
        // By position, notes at one position kept in their order: an insertion sort, as a chord
        // has a few notes and a stable sort takes a buffer from the heap.
        for (size_t i = 1; i < heads.size(); ++i) {
            const Head h = heads[i];
            size_t j = i;
            for (; j > 0 && heads[j - 1].position > h.position; --j) heads[j] = heads[j - 1];
            heads[j] = h;
        }
        const int low = heads.front().position;
        const int high = heads.back().position;
        // The head furthest from the middle line decides: positions -3 and 1 give stem up, -1 and
        // 3 give stem down. On a tie, such as -2 and 2 or a single note on the middle line, the
        // stem goes down.
        const bool up = std::abs(low) > std::abs(high) ? low < 0 : high < 0;
        // Heads a second apart stand on both sides of the stem.
        bool anyBeside = false;
        if (up) {
            // Going up from the lowest head, one moves only if the neighbour below stayed. In a
            // cluster at 0, 1, 2 just the 1 moves.
            for (size_t i = 1; i < heads.size(); ++i) {
                if (heads[i].position - heads[i - 1].position == 1 && !heads[i - 1].beside) {
                    heads[i].beside = anyBeside = true;
                }
            }
        } else {
            // With the stem down the walk starts at the top. The index is tested before it is
            // lowered, so a single head skips the loop.
            for (size_t i = heads.size() - 1; i-- > 0;) {
                if (heads[i + 1].position - heads[i].position == 1 && !heads[i + 1].beside) {
                    heads[i].beside = anyBeside = true;
                }
            }
        }
        // Displaced heads go left of a downward stem. Moving the main heads right by the same
        // amount keeps every head at x = 0 or more, so the left room has only accidentals to
        // cover.
        const float main = !up && anyBeside ? w - 2.0f : 0.0f;
        auto headX = [&](const Head& h) {
            if (!h.beside) return main;
            return up ? main + w - 2.0f : main - w + 2.0f;
        };
        float headsRight = 0.0f;
        for (const Head& h : heads) headsRight = std::max(headsRight, headX(h) + w);

        // Accidentals as the key and the measure ask, in columns that keep them apart.
        std::vector<Shown>& shown = fShown;
        shown.clear();
        for (const Head& h : heads) {
            // What a reader would assume for this note: the last alteration of the same step in
            // the measure, or else the key's. With no key, a first F sharp shows its sign, a
            // second shows none, and an F natural after that shows a natural.
            int* earlier = s.MeasureAlter(h.step);
            const int current =
                earlier != nullptr ? *earlier : KeyAlter(s.key, h.step - FloorDiv7(h.step) * 7);
            if (current != h.alter) shown.push_back(Shown{h.position, h.alter});
            if (earlier != nullptr) {
                *earlier = h.alter;
            } else {
                s.measure.emplace_back(h.step, h.alter);
            }
        }
        std::sort(shown.begin(), shown.end(),
                  [](const Shown& a, const Shown& b) { return a.position > b.position; });
        // Column c holds the shown accidentals i with columnOf[i] == c.
        std::vector<float>& widths = fWidths;
        std::vector<size_t>& columnOf = fColumnOf;
        widths.clear();
        columnOf.assign(shown.size(), 0);
        // From the top down, each sign takes the first column whose signs are all at least 6
        // positions away. For 4, 2 and -3, the 4 opens column 0, the 2 is too near and opens
        // column 1, and the -3 returns to column 0.
        for (size_t i = 0; i < shown.size(); ++i) {
            size_t c = 0;
            for (; c < widths.size(); ++c) {
                bool clear = true;
                for (size_t k = 0; k < i; ++k) {
                    if (columnOf[k] != c) continue;
                    clear = clear && std::abs(shown[k].position - shown[i].position) >= 6;
                }
                if (clear) break;
            }
            if (c == widths.size()) widths.push_back(0.0f);
            const GuidoGlyph* g = GuidoGetGlyph(AccidentalGlyph(shown[i].alter));
            if (g == nullptr) return false;
            widths[c] = std::max(widths[c], g->width);
            columnOf[i] = c;
        }
        std::vector<float>& columnRight = fColumnRight;
        columnRight.assign(widths.size(), 0.0f);
        // Column 0 is nearest the heads. With widths 20 and 18, the columns end at -10 and -37.5,
        // and the left room becomes 63, including a last gap of 7.5 before whatever precedes.
        float edge = -0.2f * kSpace;
        for (size_t c = 0; c < widths.size(); ++c) {
            columnRight[c] = edge;
            edge -= widths[c] + 0.15f * kSpace;
        }
        plan->left = widths.empty() ? 0.0f : -edge;
        for (size_t i = 0; i < shown.size(); ++i) {
            const char32_t code = AccidentalGlyph(shown[i].alter);
            // The loop above has already found a glyph for each of these signs and failed
            // otherwise.
            const GuidoGlyph* g = GuidoGetGlyph(code);
            GRElement e =
                Glyph(GRKind::kAccidental, staff, code, columnRight[columnOf[i]] - g->width,
                      AccidentalTop(staff, shown[i].position, code, *g));
            e.step = shown[i].position;
            e.value = shown[i].alter;
            plan->elements.push_back(e);
        }

        for (const Head& h : heads) {
            GRElement e = Glyph(GRKind::kHead, staff, headCode, headX(h),
                                Y(staff, h.position) - head->height / 2);
            e.step = h.position;
            e.value = whole ? 2 : (hollow ? 1 : 0);
            e.value2 = h.beside ? 1 : 0;
            plan->elements.push_back(e);
        }
        // Ledger lines above and below, as wide as the heads that reach them.
        for (int side = 1; side >= -1; side -= 2) {
            // Ledgers start at 6, the first line position beyond the staff's outer lines at 4 and
            // -4. A head at 9 gets lines at 6 and 8.
            for (int q = 6; q <= std::abs(side > 0 ? high : low); q += 2) {
                float x0 = 1e9f;
                float x1 = -1e9f;
                for (const Head& h : heads) {
                    if (h.position * side < q) continue;
                    x0 = std::min(x0, headX(h));
                    x1 = std::max(x1, headX(h) + w);
                }
                // No head reaches this line on this side. It happens because the loop bound
                // ignores the sign: a single head at -7 also enters the pass for the upper side.
                if (x0 > x1) continue;
                GRElement e;
                e.kind = GRKind::kLedger;
                e.staff = staff;
                e.step = q * side;
                e.x = x0 - 0.3f * kSpace;
                e.x2 = x1 + 0.3f * kSpace;
                e.y = Y(staff, q * side);
                plan->elements.push_back(e);
            }
        }
        plan->right = headsRight;
        if (!whole) {
            int flags = 0;
            static constexpr GuidoFraction kFlagLimits[4] = {{1, 8}, {1, 16}, {1, 32}, {1, 64}};
            if (GuidoFraction::Compare(event.written, GuidoFraction{1, 4}) < 0) {
                // Values below 1/64 keep four flags. A written 3/16 is at least 1/8 and gets one.
                flags = 4;
                for (int i = 0; i < 4; ++i) {
                    if (GuidoFraction::Compare(event.written, kFlagLimits[i]) >= 0) {
                        flags = i + 1;
                        break;
                    }
                }
            }
            // Third and fourth flags lengthen the stem by 37.5 each to make room for them.
            const float extra = static_cast<float>(std::max(0, flags - 2)) * 0.75f * kSpace;
            GRElement stem;
            stem.kind = GRKind::kStem;
            stem.staff = staff;
            stem.value = up ? 1 : 0;
            stem.x = up ? main + w - 1.75f : main + 1.75f;
            if (up) {
                stem.y = Y(staff, low);
                // A smaller y is higher, so the minimum takes the stem at least to the middle
                // line. A head at -9 on the first staff is at 325; 325 - 175 = 150 falls short,
                // and the stem ends at 100.
                stem.y2 = std::min(Y(staff, high) - kStemLength - extra, Y(staff, 0));
            } else {
                stem.y = Y(staff, high);
                stem.y2 = std::max(Y(staff, low) + kStemLength + extra, Y(staff, 0));
            }
            plan->elements.push_back(stem);
            if (flags > 0) {
                GRElement flag;
                flag.kind = GRKind::kFlag;
                flag.staff = staff;
                flag.x = stem.x - 1.75f;
                flag.y = stem.y2;
                flag.value = flags;
                flag.value2 = up ? 1 : 0;
                plan->elements.push_back(flag);
                plan->right = std::max(plan->right, flag.x + 1.1f * kSpace);
            }
        }
        if (event.dots > 0) {
            std::vector<int>& positions = fPositions;
            positions.clear();
            for (const Head& h : heads) {
                // A dot on a line would be hard to see, so heads on lines, the even positions,
                // have theirs in the space above. Heads at 2 and 3 both ask for 3 and share one
                // dot.
                const int p = (h.position % 2 == 0) ? h.position + 1 : h.position;
                if (std::find(positions.begin(), positions.end(), p) == positions.end()) {
                    positions.push_back(p);
                }
            }
            AddDots(staff, event.dots, positions, headsRight, plan);
        }
        return true;
    }

    GRMusic* fGR;
    const ARMusic* fMusic = nullptr;
    // Zero matches no real duration, so the first call to Advance computes its step.
    double fAdvanceShortest = 0.0;
    double fAdvancePerShortest = 0.0;
    std::vector<VoicePlan> fPlans;
    std::vector<VoiceState> fStates;
    size_t fStaffEnd = 0;
    // Each event's working lists, kept from one event to the next.
    std::vector<Head> fHeads;
    std::vector<Shown> fShown;
    std::vector<float> fWidths;
    std::vector<size_t> fColumnOf;
    std::vector<float> fColumnRight;
    std::vector<int> fPositions;
};

}  // namespace

// The graphic is emptied first, since the layout appends. On failure it is emptied again, so the
// caller gets either a complete layout or none.
bool GuidoLayOut(const ARMusic& music, GRMusic* graphic) {
    graphic->elements.clear();
    graphic->staves = 0;
    Layout layout(graphic);
    if (layout.Run(music)) return true;
    graphic->elements.clear();
    graphic->staves = 0;
    return false;
}
