#pragma once

#include <cstdint>

#include "graphics/images/ZGImage.h"
#include "graphics/paths/ZGPath.h"
#include "kernel/text/ZKString.h"

// What a ZGPicture holds.
using ZGPictureKind = uint32_t;
inline constexpr ZGPictureKind kZGPictureKindNone = 0;
inline constexpr ZGPictureKind kZGPictureKindPath = 1;
inline constexpr ZGPictureKind kZGPictureKindImage = 2;

// One drawable thing, a vector path or an image, for code that need not care which; the drawing
// context draws it with DrawPicture.
class ZGPicture {
public:
    // Nothing: kind kZGPictureKindNone, empty path and image.
    ZGPicture() = default;
    // The kind, path and image copied (the image by ZGImage's rules: a shared image is registered
    // once more, an own image duplicated).
    ZGPicture(const ZGPicture& other);
    // A path picture holding a copy of the path.
    explicit ZGPicture(const ZGPath& path);
    // An image picture holding a copy of the image.
    explicit ZGPicture(const ZGImage& image);
    // Assign(other).
    ZGPicture& operator=(const ZGPicture& other);
    // The image goes first, then the path (the members' order).
    ~ZGPicture() = default;

    ZGPictureKind GetKind() const { return fKind; }
    // For an image picture whether its image is empty, for a path picture whether its path is;
    // true for a picture of nothing.
    bool IsEmpty() const;
    // Pictures have no resource name: always the empty text.
    const ZKString& RsrcName() const;
    // Back to nothing; the path and the image are cleared.
    void Clear();
    // Nothing for itself; otherwise the kind, path and image of other.
    void Assign(const ZGPicture& other);
    // The path of a path picture. Otherwise null, unless create: then the picture becomes an
    // empty path picture (path and image cleared) and its path is returned to be filled.
    ZGPath* GetAsPath(bool create);
    // The image of an image picture. Otherwise null, unless create: then the picture becomes an
    // empty image picture (path and image cleared) and its image is returned.
    ZGImage* GetAsImage(bool create);
    // The path and the image, whatever the kind (read-only).
    const ZGPath& GetPath() const { return fPath; }
    const ZGImage& GetImage() const { return fImage; }

private:
    ZGPictureKind fKind = kZGPictureKindNone;
    ZGPath fPath;
    ZGImage fImage;
};
