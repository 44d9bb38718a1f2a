#pragma once

// Compiler annotations shared by the kernel's headers.

// Marks a printf-style function: fmt is the index of the format argument, first the index of
// the first variadic argument (0 for a va_list form). Member functions count `this` as 1.
#define ZK_PRINTF_FORMAT(fmt, first) __attribute__((format(printf, fmt, first)))
#define ZK_SCANF_FORMAT(fmt, first) __attribute__((format(scanf, fmt, first)))

// Marks the entry procedure that a plug-in bundle exports; the bundle is compiled with every
// other symbol hidden.
#define ZK_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

// The value every query reports for an index or position that does not exist.
inline constexpr unsigned int kZKNotFound = 0xFFFFFFFFu;
