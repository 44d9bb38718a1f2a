#pragma once

#include <cstdint>

// Where a box goes inside another: the low nibble places it horizontally, the high nibble
// vertically. With no bit of a direction set the box sits at its start (left, bottom). Each
// direction is tested in the order stretch, end, centre.
using ZGPlacement = uint32_t;

inline constexpr ZGPlacement kZGPlacementLeft = 0x00;
inline constexpr ZGPlacement kZGPlacementHCenter = 0x01;
inline constexpr ZGPlacement kZGPlacementRight = 0x02;
inline constexpr ZGPlacement kZGPlacementHStretch = 0x04;
inline constexpr ZGPlacement kZGPlacementBottom = 0x00;
inline constexpr ZGPlacement kZGPlacementVCenter = 0x10;
inline constexpr ZGPlacement kZGPlacementTop = 0x20;
inline constexpr ZGPlacement kZGPlacementVStretch = 0x40;
