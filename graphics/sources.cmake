# The graphics library's sources, in one list that the host's library and the plug-ins' own copy
# share. ZG_GRAPHICS_HOST_ONLY_SOURCES holds what no plug-in uses (the graphics manager, the
# rotated-rectangle functions, the rulers and the off-screen buffers). The geometry values are
# built with the kernel (see kernel/sources.cmake).
set(ZG_GRAPHICS_SOURCES
    cairo/ZGCairoPathGuard.cpp
    cairo/ZGCairoState.cpp
    cairo/ZGGraphicsLowCairo.cpp
    cairo/ZGGraphicsLowCairoImage.cpp
    cairo/ZGGraphicsLowCairoText.cpp
    cairo/ZGNativeImage.cpp
    cairo/ZGNativePort.cpp
    codecs/ZGImageCodecJPEG.cpp
    codecs/ZGImageCodecPNG.cpp
    codecs/ZGImageCodecPixbuf.cpp
    codecs/ZGImageCodecTIFF.cpp
    curves/ZGBezier.cpp
    drawing/ZGBrush.cpp
    drawing/ZGBrushValues.cpp
    drawing/ZGContext.cpp
    drawing/ZGContextText.cpp
    drawing/ZGPen.cpp
    drawing/ZGShadingRobot.cpp
    freetype/ZGNativeFont.cpp
    images/ZGBitmap.cpp
    images/ZGBitmapTransform.cpp
    images/ZGContextImage.cpp
    images/ZGImage.cpp
    images/ZGImageCacheInfo.cpp
    images/ZGImageFile.cpp
    images/ZGPicture.cpp
    images/ZGScaledImage.cpp
    images/ZGScaledImageCache.cpp
    images/ZGSharedImages.cpp
    low/ZGDisplayScale.cpp
    low/ZGImagePixels.cpp
    low/ZGLinux.cpp
    low/ZGNativePath.cpp
    paths/ZGGraphicsLow.cpp
    paths/ZGPath.cpp
    text/ZGFont.cpp
    text/ZGFontFamilyAlias.cpp
    text/ZGGraphicsLowText.cpp
    text/ZGTextLines.cpp
)
set(ZG_GRAPHICS_HOST_ONLY_SOURCES
    geometry/ZGRectRotated.cpp
    manager/ZGGraphicsMgr.cpp
    offscreen/ZGOffScreen.cpp
    rulebar/ZGRulebarRender.cpp
    rulebar/ZGRulebarStyle.cpp
)
list(TRANSFORM ZG_GRAPHICS_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
list(TRANSFORM ZG_GRAPHICS_HOST_ONLY_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
