#pragma once

#include "graphics/images/ZGImage.h"
#include "graphics/low/ZGImagePixels.h"
#include "kernel/files/ZKFilePath.h"
#include "kernel/text/ZKString.h"

class ZGContext;
class ZKScoxpParam;

// The export's status codes.
inline constexpr int kZKScoxpErrHtmlDir = -499;
inline constexpr int kZKScoxpErrTempDir = -498;
inline constexpr int kZKScoxpErrImagesDir = -497;
inline constexpr int kZKScoxpErrSoundDir = -496;
inline constexpr int kZKScoxpErrHtmlTemplate = -495;
inline constexpr int kZKScoxpErrHtmlSave = -494;
inline constexpr int kZKScoxpErrImageSave = -493;
inline constexpr int kZKScoxpErrImageBuild = -492;

// The common name of the page pictures: "img" then the four-digit page number.
inline constexpr char kZKScoxpImageFileName[] = "img";

// One page of an export job as a picture: the score part drawn by the document's master layer
// for the page's map rectangle, with the time rulebar under it, the frequency rulebar at its
// right and a frame as the job's options ask. Pages count from 1. Drawing reads the document's
// tree and fonts, so BuildOneImage, FillBitmapContext and SaveOneImage run on the main thread;
// the pixels they give are plain values, and SavePixels writes them from any thread.
class ZKScoxpHelpers {
public:
    // Builds and writes the page: 0, kZKScoxpErrImageBuild (nothing drawn) or
    // kZKScoxpErrImageSave (the file could not be written).
    static int SaveOneImage(const ZKFilePath& file, const ZKScoxpParam& param, unsigned int page);
    // The page's picture: the picture size in points times 2 in pixels with the high-resolution
    // option; transparent where nothing is drawn. Empty when its memory cannot be made.
    static ZGImage BuildOneImage(const ZKScoxpParam& param, unsigned int page);
    // The same as plain pixels (empty when nothing could be drawn).
    static ZGImagePixels BuildOnePixels(const ZKScoxpParam& param, unsigned int page);
    // Writes pixels of the job's page in the picture format of the job's kind (pictures: the
    // image type; otherwise the movie's image type) with its quality: 0, kZKScoxpErrImageBuild
    // for empty pixels, kZKScoxpErrImageSave when the file could not be written. Any thread.
    static int SavePixels(const ZKFilePath& file, const ZKScoxpParam& param,
                          const ZGImagePixels& pixels);
    // Draws the page into a context whose units are pixels; false, drawing nothing, when the
    // job's node holds no master layer.
    static bool FillBitmapContext(const ZGContext& ctx, const ZKScoxpParam& param,
                                  unsigned int page);
    // The folder plus "img", the page number in four digits, "." and the extension.
    static ZKFilePath GetOneImageFileName(const ZKFilePath& folder, const ZKString& extension,
                                          unsigned int page);
    // Deletes the page files count down to 1, then the extra file when given, then the folder;
    // true when the folder is gone.
    static int RemoveTempFiles(const ZKFilePath& folder, const ZKString& extension,
                               const ZKFilePath& extraFile, unsigned int count);
};
