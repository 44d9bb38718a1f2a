#pragma once

#include "graphics/geometry/ZGColor.h"
#include "objects/layers/ZKObjectLayerSpectro.h"

class ZGContext;
class ZKString;
class ZKValue;
struct ZKDrawEvent;

// CTestSpecLayer ("tstSpec", under "_lySpec"): a sonogram as the plug-ins make them, drawing a
// picture that tells which channel the view shows: the whole rectangle asked for in the
// channel's colour, and a brighter band from 0 to 2000 Hz. It answers "LogScale" as the test
// set it (nothing for a negative value).
class CTestSpecLayer : public ZKObjectLayerSpectro {
    ZK_DECLARE_CONCRETE_CLASS(CTestSpecLayer, "tstSpec")

public:
    static int pluginMain(void* record);
    // The colour of the picture of a channel, and of its band.
    static ZGColor ChannelColor(unsigned int channel);
    static ZGColor BandColor(unsigned int channel);

    static int sLogScale;

    int zkmDraw(const ZGContext& ctx, const ZKDrawEvent& event) const;
    int zkmGetInstantProperty(const ZKString& key, ZKValue* value) const;
};
