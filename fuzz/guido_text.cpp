// A note's music text reaches the engraver as the user typed it or as a document stored it: any
// bytes, with any clef, key and meter indices, must give either no path or a path whose every
// point is finite, and leave nothing behind.
//
// The input: the clef, key and the two meter indices (a byte each), a byte whose bit 0 asks for
// the meter, then the description.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz_support.h"
#include "plugins/notation/CGuidoPathBuilder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = CGuidoPathBuilder::Initialize();
    Check(started);
    constexpr size_t kHeader = 5;
    if (size < kHeader) return 0;
    const ZKString description(reinterpret_cast<const char*>(data + kHeader),
                               static_cast<unsigned int>(size - kHeader));
    const std::unique_ptr<ZGPath> path(
        CGuidoPathBuilder::Build(description, 36.0, data[4], data[0], data[1], data[2], data[3]));
    if (path == nullptr) return 0;
    const ZGRect box = path->GetBoundingBox();
    Check(std::isfinite(box.x0) && std::isfinite(box.y0) && std::isfinite(box.x1) &&
          std::isfinite(box.y1));
    return 0;
}
