#include "export/ZKScoxpHelpers.h"

#include <cstdio>
#include <new>

#include "export/ZKScoxpParam.h"
#include "graphics/drawing/ZGContext.h"
#include "graphics/images/ZGImageFile.h"
#include "graphics/low/ZGNativePort.h"
#include "graphics/rulebar/ZGRulebarRender.h"
#include "kernel/files/ZKFileUtils.h"
#include "objects/draw/ZKDrawEvent.h"
#include "objects/layers/ZKObjectMasterLayer.h"
#include "tree/nodes/ZKNode.h"

namespace {

// The drawing flags of the layers' event: what the view draws of unselected shapes.
constexpr uint32_t kPageDrawFlags = 2;
// A strip's frame reaches past the picture's sides, so that only its top and bottom edges show
// and consecutive pages join.
constexpr double kStripFrameOverhang = 4.0;
constexpr double kFrameWidth = 1.0;
constexpr double kQualityScale = 0.01;
constexpr uint32_t kPixelBytes = 4;

double ScaleOf(const ZKScoxpParam& param) {
    return param.HasOption(kZKScoxpOptionHighResolution) ? 2.0 : 1.0;
}

const ZKObjectMasterLayer* MasterLayerOf(const ZKScoxpParam& param) {
    const ZKNode* node = param.MasterLayerNode();
    const ZKObject* object = node != nullptr ? node->Object() : nullptr;
    if (object == nullptr || !object->IsKindOf(ZKObjectMasterLayer::_Class())) return nullptr;
    return static_cast<const ZKObjectMasterLayer*>(object);
}

ZGContext ScaledContext(const ZGContext& ctx, double scale, const ZGAffineTransform& first) {
    ZGContext scaled(ctx);
    scaled.transform = ZGAffineTransformConcat(
        first, ZGAffineTransformConcat(ZGAffineTransformMakeScale(scale, scale), ctx.transform));
    return scaled;
}

void StrokeRect(ZGContext ctx, const ZGRect& rect, bool fillWhite) {
    ctx.brush = fillWhite ? ZGBrush(kZGBrushStyleSolid, kZGColorWhite, kZGColorWhite) : ZGBrush();
    ctx.pen = ZGPen(kZGBrushStyleSolid, kZGColorBlack, kZGColorBlack, kFrameWidth,
                    kZGPenSizeModeAbsolute);
    ctx.DrawRect(rect);
}

}  // namespace

int ZKScoxpHelpers::SaveOneImage(const ZKFilePath& file, const ZKScoxpParam& param,
                                 unsigned int page) {
    return SavePixels(file, param, BuildOnePixels(param, page));
}

ZGImage ZKScoxpHelpers::BuildOneImage(const ZKScoxpParam& param, unsigned int page) {
    ZGImage image;
    image.SetupFromPixels(BuildOnePixels(param, page));
    return image;
}

ZGImagePixels ZKScoxpHelpers::BuildOnePixels(const ZKScoxpParam& param, unsigned int page) {
    // The page is drawn straight into the memory that the picture keeps: a page is megabytes,
    // and a bitmap copied into an image, then into pixels, took longer than drawing it.
    const double s = ScaleOf(param);
    const ZGSize size = param.ImageCtxSize();
    const auto width = static_cast<uint32_t>(size.width * s);
    const auto height = static_cast<uint32_t>(size.height * s);
    if (width == 0 || height == 0 || width > kZGNativePortMaxSide ||
        height > kZGNativePortMaxSide) {
        return ZGImagePixels();
    }
    ZGImagePixels pixels;
    pixels.width = width;
    pixels.height = height;
    pixels.rowBytes = width * kPixelBytes;
    pixels.littleEndian = ZGNativePortPixelsAreLittleEndian();
    pixels.hasAlpha = true;
    try {
        // Transparent where nothing is drawn.
        pixels.pixels.assign(static_cast<size_t>(pixels.rowBytes) * height, 0);
    } catch (const std::bad_alloc&) {
        return ZGImagePixels();
    }
    ZGNativePortPtr port =
        ZGNativePortCreateForPixels(pixels.pixels.data(), width, height, pixels.rowBytes, 1.0);
    if (port == nullptr) return ZGImagePixels();
    {
        const ZGContext ctx(port.get(),
                            ZGSize{static_cast<double>(width), static_cast<double>(height)});
        FillBitmapContext(ctx, param, page);
    }
    // The port goes before the memory is handed on: every drawing has reached it.
    ZGNativePortFlush(port.get());
    port.reset();
    return pixels;
}

int ZKScoxpHelpers::SavePixels(const ZKFilePath& file, const ZKScoxpParam& param,
                               const ZGImagePixels& pixels) {
    if (pixels.IsEmpty()) return kZKScoxpErrImageBuild;
    const bool images = param.Kind() == ZKScoxpParam::kKindImages;
    const ZKScoxpImageType& type = images ? param.ImageType() : param.MovieImgType();
    const uint32_t quality = images ? param.ImageQuality() : param.MovieImgQuality();
    // A series writes hundreds of pages, each of which an export can make again: waiting for
    // every one to reach the disk took longer than encoding it. Each still replaces its old file
    // in one step.
    if (!ZGImageFile::WriteToPath(file, pixels, type.FileFormat(), quality * kQualityScale,
                                  param.HasOption(kZKScoxpOptionHighResolution),
                                  ZKFileReplaceSync::kNoWriteThrough)) {
        return kZKScoxpErrImageSave;
    }
    return 0;
}

bool ZKScoxpHelpers::FillBitmapContext(const ZGContext& ctx, const ZKScoxpParam& param,
                                       unsigned int page) {
    const ZKObjectMasterLayer* master = MasterLayerOf(param);
    if (master == nullptr) return false;
    const double s = ScaleOf(param);
    const ZGRect map = param.ScoreMapBounds(page);
    const ZGRect score = param.ScoreCtxBounds();

    // The score: the page's map rectangle onto the score area, map x0 on its left edge and map
    // y0 on its bottom edge.
    ZGAffineTransform mapToScore = kZGAffineTransformIdentity;
    mapToScore.a = score.Width() / map.Width();
    mapToScore.d = score.Height() / map.Height();
    mapToScore.tx = score.x0 - map.x0 * mapToScore.a;
    mapToScore.ty = score.y0 - map.y0 * mapToScore.d;
    const ZGContext scoreCtx = ScaledContext(ctx, s, mapToScore);
    ZKDrawEvent event;
    event.rect = map;
    event.flags = kPageDrawFlags;
    event.client = param.ViewClient();
    master->DrawBackLayers(scoreCtx, event);
    master->DrawForeLayers(scoreCtx, event);

    // The decorations, in picture points.
    const ZGContext deco = ScaledContext(ctx, s, kZGAffineTransformIdentity);
    const bool strip = param.PageAspect() == ZKScoxpParam::kPageAspectContinuous;
    const bool rulerH = param.HasOption(kZKScoxpOptionShowRulebarH);
    const bool rulerV = param.HasOption(kZKScoxpOptionShowRulebarV) && !strip;
    const double w = score.Width();
    const double t = kZKScoxpRulebarThickness;
    if (rulerH) {
        ZGRulebarRender::DrawHorizontalRulebar(
            deco, param.TimeRulebarStyle(), {0.0, 0.0, w, t}, {map.x0, map.x1}, kZGNullInterval,
            strip ? kZGRulebarFlagNoFrame | kZGRulebarFlagNoUnit : kZGRulebarFlagNoFrame,
            kZGRulebarTextFontDefault, kZGRulebarColorsDefault);
        if (strip) StrokeRect(deco, {-kStripFrameOverhang, 0.0, w + kStripFrameOverhang, t}, false);
    }
    if (rulerV) {
        ZGRulebarRender::DrawVerticalRulebar(deco, param.FreqRulebarStyle(),
                                             {w, score.y0, w + t, score.y1}, {map.y0, map.y1},
                                             kZGNullInterval, kZGRulebarFlagNoFrame,
                                             kZGRulebarTextFontDefault, kZGRulebarColorsDefault);
    }
    if (rulerH && rulerV) StrokeRect(deco, {w, 0.0, w + t, t}, true);
    const ZGRect bounds = param.ImageCtxBounds();
    if (strip) {
        StrokeRect(deco, {-kStripFrameOverhang, 0.0, bounds.x1 + kStripFrameOverhang, bounds.y1},
                   false);
    } else {
        StrokeRect(deco, bounds, false);
    }
    return true;
}

ZKFilePath ZKScoxpHelpers::GetOneImageFileName(const ZKFilePath& folder,
                                               const ZKString& extension, unsigned int page) {
    char name[32];
    std::snprintf(name, sizeof(name), "%s%04u", kZKScoxpImageFileName, page);
    ZKFilePath path = folder;
    path.SetFileName(name);
    path.SetExtension(extension);
    return path;
}

int ZKScoxpHelpers::RemoveTempFiles(const ZKFilePath& folder, const ZKString& extension,
                                    const ZKFilePath& extraFile, unsigned int count) {
    for (unsigned int page = count; page >= 1; --page) {
        ZKFileUtils::RemoveFile(GetOneImageFileName(folder, extension, page));
    }
    if (!extraFile.IsEmpty()) ZKFileUtils::RemoveFile(extraFile);
    return ZKFileUtils::RemoveDir(folder) ? 1 : 0;
}
