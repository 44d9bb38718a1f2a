// Command texts split into arguments (object creation, panel descriptions, tool launching).
#include <cstdint>
#include <cstdlib>

#include "kernel/containers/ZKArgs.h"

// Splits the same text with quotes dropped, then kept.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ZKString text(reinterpret_cast<const char*>(data), static_cast<unsigned int>(size));
    for (bool dropQuotes : {true, false}) {
        const ZKArgs args(text, dropQuotes);
        size_t bytes = 0;
        for (const ZKString& arg : args) bytes += arg.Length();
        // Splitting may lose bytes but not add any: "a b" has three, its arguments two.
        if (bytes > text.Length()) std::abort();
        for (int i = 0; i < static_cast<int>(args.size()); ++i) {
            if (args.argv(i) == nullptr) std::abort();
        }
        // The result is ignored; the search just has to survive any arguments.
        args.GetParam("-name:");
    }
    return 0;
}
