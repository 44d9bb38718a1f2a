#pragma once

// Status codes of the analysis cache. 0 is success; −1 refuses a set-up, a name or a block
// without a log line of its own (the caller knows what it asked); the kernel's codes come back
// as the kernel logged them.
inline constexpr int kSRNoErr = 0;
inline constexpr int kSRErrRefused = -1;
