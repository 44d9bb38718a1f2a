// Text that arrives from outside (files, XML, the toolkit) as UTF-8 or Windows Latin-1 and is
// converted to the in-memory Mac Roman and back.
#include <cstdint>
#include <cstdlib>

#include "kernel/text/ZKString.h"
#include "kernel/text/ZKStringEncoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ZKString input(reinterpret_cast<const char*>(data), static_cast<unsigned int>(size));

    const ZKString mac =
        ZKStringCopyWithEncoding(input, kZKStringEncodingUTF8, kZKStringEncodingMacRoman);
    if (!mac.IsEmpty()) {
        // Valid UTF-8 gives one byte per character, and Mac Roman always survives a round trip.
        if (mac.Length() > input.Length()) std::abort();
        const ZKString utf8 =
            ZKStringCopyWithEncoding(mac, kZKStringEncodingMacRoman, kZKStringEncodingUTF8);
        if (ZKStringCopyWithEncoding(utf8, kZKStringEncodingUTF8, kZKStringEncodingMacRoman) != mac)
            std::abort();
    }
    const ZKString fromWindows =
        ZKStringCopyWithEncoding(input, kZKStringEncodingWindowsLatin1, kZKStringEncodingUTF8);
    if (ZKStringCopyWithEncoding(fromWindows, kZKStringEncodingUTF8,
                                 kZKStringEncodingWindowsLatin1) != input) {
        std::abort();
    }

    const ZKUniStringArray units(reinterpret_cast<const uint16_t*>(data),
                                 reinterpret_cast<const uint16_t*>(data) + size / 2);
    const ZKString fromUnits = ZKAsciiStringFromUniString(units);
    if (fromUnits.Length() > units.size()) std::abort();
    return 0;
}
