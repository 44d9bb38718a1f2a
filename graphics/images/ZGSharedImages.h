#pragma once

#include <cstdint>

#include "graphics/images/ZGImage.h"
#include "kernel/containers/ZTFastMap.h"
#include "kernel/text/ZKString.h"

// A shared image and the number of its users.
struct ZGImageRec {
    ZGNativeImageRef image;
    int32_t useCount = 0;
};

// The registry of the images read from the application bundle's resources folder, by resource
// file name: every ZGImage set up from the same name shares one native image, read once.
// Main thread only.
class ZGSharedImages {
public:
    // The one registry, ready before any code runs and never destroyed, so that images held by
    // static objects may still give their use back while the program ends.
    static ZGSharedImages sShared;

    constexpr ZGSharedImages() = default;
    ZGSharedImages(const ZGSharedImages&) = delete;
    ZGSharedImages& operator=(const ZGSharedImages&) = delete;

    // A registered name gets one more user and gives its image. Otherwise the file of that name
    // in the bundle's resources folder is read as ZGImage::SetupFromFile reads and registered
    // with one user; when it does not exist or cannot be read, logs −895 "Can't find resource
    // \"name\"" and returns null.
    ZGNativeImageRef RegisterImage(const ZKString& name);
    // One user fewer (never below 0); the last user's going lets the image go and forgets the
    // name unless the option kZGImageOptionKeepShared is set. Nothing for an unknown name.
    void UnregisterImage(const ZKString& name);
    // Lets every image go, whatever its users, and forgets every name. Images still held by a
    // ZGImage stay alive until it lets them go.
    void DeleteAllImages();

    // The number of names registered, those without users included.
    uint32_t GetImageCount() const;
    // The users of the name; false (0) when it is not registered.
    bool GetUseCount(const ZKString& name, int32_t* count) const;

private:
    using ImageMap = ZTFastMap<ZKString, ZGImageRec>;

    // Made at the first registration and intentionally never freed (see sShared); its content is
    // what DeleteAllImages empties.
    ImageMap* fImages = nullptr;
};
