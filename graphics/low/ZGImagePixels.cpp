/*
 * Empties a picture; clear() alone would keep the buffer's capacity, hence shrink_to_fit().
 */
#include "graphics/low/ZGImagePixels.h"

void ZGImagePixels::Clear() {
    width = height = rowBytes = 0;
    hasAlpha = false;
    pixels.clear();
    pixels.shrink_to_fit();
}
