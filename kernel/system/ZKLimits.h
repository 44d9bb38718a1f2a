#pragma once

// Stand-ins for "no such number": a distance or a size that nothing real reaches.
inline constexpr float kZKHugeFloat32 = 1e30f;
inline constexpr double kZKHugeFloat64 = 1e30;
