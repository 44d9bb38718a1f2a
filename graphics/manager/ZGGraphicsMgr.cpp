/*
 * Brings process-wide graphics state up and down in mirrored order, fonts before images and then
 * images before fonts, behind one unsynchronised flag that turns repeated calls into no-ops.
 */
#include "graphics/manager/ZGGraphicsMgr.h"

#include "graphics/images/ZGImage.h"
#include "graphics/low/ZGDisplayScale.h"
#include "graphics/low/ZGGraphicsLow.h"
#include "graphics/text/ZGFont.h"

bool ZGGraphicsMgr::sInitialized = false;

void ZGGraphicsMgr::Initialize(unsigned options) {
    if (sInitialized) return;
    gZGDisplayScale = ZGGraphicsLow::ZGGetMainScreenDisplayScale();
    ZGFont::LowInitialize(options);
    ZGImage::LowInitialize(options);
    sInitialized = true;
}

void ZGGraphicsMgr::Terminate() {
    if (!sInitialized) return;
    ZGImage::LowTerminate();
    ZGFont::LowTerminate();
    sInitialized = false;
}
