/*
 * Joins a description with clef, key and meter tags into GUIDO text, runs it through the engraver
 * and returns the drawn outlines as a new path. The engraver draws into one static device, which
 * exists from a successful Initialize until Terminate. Build goes through text, parse, layout,
 * draw and scaled copy in that order, then empties the device for the next build.
 */
#include "plugins/notation/CGuidoPathBuilder.h"

#include <algorithm>
#include <atomic>

#include "graphics/geometry/ZGAffineTransform.h"
#include "graphics/low/ZGNativePath.h"
#include "kernel/system/ZKLog.h"
#include "kernel/system/ZKSys.h"
#include "plugins/notation/CGuidoDevice.h"
#include "plugins/notation/engraver/GuidoEngine.h"

CGuidoDevice* CGuidoPathBuilder::sGuidoDevice = nullptr;

namespace {

// These tables are indexed by the note's stored numbers, so their order must match the enums and
// menus in CStdNote.cpp: clef 5 is "gg" here and Double Treble there.
constexpr const char* kArrayClef[] = {"none", "treble", "bass", "alto", "tenor", "gg"};
// Flats come first, then sharps: index 3 gives "-3", three flats, and index 8 gives "1", one
// sharp.
constexpr const char* kArraySignat[] = {"0", "-1", "-2", "-3", "-4", "-5", "-6", "-7",
                                        "1", "2",  "3",  "4",  "5",  "6",  "7"};
constexpr const char* kArrayMeter1[] = {"1", "2",  "3",  "4",  "5",  "6",  "7",  "8",
                                        "9", "10", "11", "12", "13", "14", "15", "16"};
constexpr const char* kArrayMeter2[] = {"1", "2", "4", "6", "8", "10", "12", "14", "16"};
// Must stay the same bit as CStdNote::kOptionMeasure, since the note passes its options here
// unchanged.
constexpr unsigned kOptionMeasure = 1;
// The size at which one engraver unit is one unit of the path.
constexpr double kUnitFontSize = 200.0;

// Atomic because several threads can be refused at once; the exchange in Build lets just the first
// of them log.
std::atomic<bool> sLoggedOffThread{false};

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Whether the description opens a segment itself: "{" then "[", white space before and between
// them. A multi-line text field may start with a line break.
bool IsEnclosed(const ZKString& description) {
    const char* p = description.c_str();
    const char* end = p + description.Length();
    while (p < end && IsBlank(*p)) ++p;
    if (p == end || *p != '{') return false;
    ++p;
    while (p < end && IsBlank(*p)) ++p;
    return p < end && *p == '[';
}

}  // namespace

bool CGuidoPathBuilder::Initialize() {
    if (sGuidoDevice != nullptr) return true;
    gCanDeinit = false;
    sGuidoDevice = new CGuidoDevice();
    GuidoInitDesc desc;
    desc.graphicDevice = sGuidoDevice;
    // After a failed start the pointer is null again, so Build refuses to work and a later
    // Initialize tries afresh.
    if (GuidoInit(&desc) != kGuidoNoErr) {
        delete sGuidoDevice;
        sGuidoDevice = nullptr;
        return false;
    }
    return true;
}

void CGuidoPathBuilder::Terminate() {
    gCanDeinit = true;
    delete sGuidoDevice;
    sGuidoDevice = nullptr;
}

const CGuidoDevice* CGuidoPathBuilder::GetSharedDevice() {
    return sGuidoDevice;
}

// With clef 1, signature 2, the measure bit, meter1 3 and meter2 2, "do re" becomes
// {[\clef<"treble">\key<-2>\meter<"4/4">do re]}. A description with its own "{[" is not wrapped
// again, and the tags stand before it.
ZKString CGuidoPathBuilder::MakeText(const ZKString& description, unsigned options, unsigned clef,
                                     unsigned signature, unsigned meter1, unsigned meter2) {
    const bool enclosed = IsEnclosed(description);
    ZKString text;
    if (!enclosed) text = "{[";
    // The clamps keep a number past a table's end from reading outside it: clef 9 gives "gg".
    text.Appendf("\\clef<\"%s\">", kArrayClef[std::min(clef, 5u)]);
    if (signature != 0) text.Appendf("\\key<%s>", kArraySignat[std::min(signature, 14u)]);
    if ((options & kOptionMeasure) != 0) {
        text.Appendf("\\meter<\"%s/%s\">", kArrayMeter1[std::min(meter1, 15u)],
                     kArrayMeter2[std::min(meter2, 8u)]);
    }
    text.Append(description);
    if (!enclosed) text.Append("]}");
    return text;
}

ZGPath* CGuidoPathBuilder::Build(const ZKString& description, double fontSize, unsigned options,
                                 unsigned clef, unsigned signature, unsigned meter1,
                                 unsigned meter2) {
    // Asked once per thread: the question is two system calls, a twentieth of a build's time.
    thread_local const bool sOnMainThread = ZKSys::IsMainThread();
    if (!sOnMainThread) {
        if (!sLoggedOffThread.exchange(true)) {
            ZKLog("### WARNING: music can be engraved on the main thread only\n");
        }
        return nullptr;
    }
    if (sGuidoDevice == nullptr) return nullptr;
    const ZKString text = MakeText(description, options, clef, signature, meter1, meter2);
    ARHandler abstract = nullptr;
    GRHandler graphic = nullptr;
    // Each step runs only if the one before succeeded. Both handles start as null, and both free
    // calls are reached whatever failed.
    int code = GuidoParseBuffer(text.c_str(), text.Length(), &abstract);
    if (code == kGuidoNoErr) code = GuidoAR2GR(abstract, nullptr, &graphic);
    if (code == kGuidoNoErr) {
        GuidoOnDrawDesc desc;
        desc.handle = graphic;
        desc.hdc = sGuidoDevice;
        desc.page = 1;
        desc.updateRegion.erase = true;
        code = GuidoOnDraw(&desc);
    }
    GuidoFreeGR(graphic);
    GuidoFreeAR(abstract);
    ZGPath* result = nullptr;
    if (code == kGuidoNoErr) {
        // At font size 50, s is 0.25, so the device point (400, 100) becomes (100, -25); the minus
        // sign turns y upward.
        const double s = fontSize / kUnitFontSize;
        const ZGAffineTransform scale{s, 0.0, 0.0, -s, 0.0, 0.0};
        const ZGPath& drawn = sGuidoDevice->GetPath();
        // A copy takes exactly the room of the outlines; the device keeps its own for the next
        // build. Copied and scaled in one pass: the path runs to thousands of elements.
        if (drawn.HasOrigin() && !drawn.IsEmpty()) {
            // The origin is held apart from the native path, so both need the same transform to
            // stay together.
            result = new ZGPath(nullptr, ZGAffineTransformApply(scale, drawn.Origin()));
            result->NativePathToModify()->AssignTransformed(
                drawn.NativePath(), ZGNativeAffineTransform{s, 0.0, 0.0, -s, 0.0, 0.0});
        } else {
            // A drawing with no outlines still gives a path, since null stands for an error.
            result = new ZGPath(drawn);
        }
    }
    // Done after a failure too, so that outlines of a half-drawn note cannot turn up in the next
    // one.
    sGuidoDevice->ClearPath();
    return result;
}
