#pragma once

#include <cairo.h>

#include "graphics/low/ZGNativePort.h"

// The port's layout, for the Cairo layer only. The base matrix maps the port's native user space
// (y up, display scale applied) to the surface's pixels: (scale, 0, 0, -scale, 0, height in
// pixels). The drawing state cr starts with it and every drawing call leaves it as it found it.
struct ZGNativePort {
    cairo_surface_t* surface = nullptr;  // owned reference
    cairo_t* cr = nullptr;               // owned
    cairo_matrix_t base{};
};
