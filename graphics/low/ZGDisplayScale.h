#pragma once

// The main screen's backing scale factor (1 on ordinary screens, 2 on high-density ones): 1 until
// the graphics library is started, which reads it once. A plug-in takes the host's value when it is
// set up.
extern double gZGDisplayScale;

// A function that answers the main screen's backing scale factor. The application installs one
// that asks its windowing toolkit, since the graphics library does not know the screens.
using ZGDisplayScaleProvider = double (*)();

// Installs the provider (null removes it).
void ZGSetDisplayScaleProvider(ZGDisplayScaleProvider provider);

// The provider's answer when one is installed and the answer is a finite number above 0;
// otherwise 1.
double _LowZGGetMainScreenDisplayScale();
