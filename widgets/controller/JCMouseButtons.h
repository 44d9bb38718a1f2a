#pragma once

// The system's current mouse buttons: true when exactly the left button (the right button) is
// pressed, no other.
bool JCGetCurrentMouseButtonStateLeft();
bool JCGetCurrentMouseButtonStateRight();
