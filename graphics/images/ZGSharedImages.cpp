/*
 * Keeps one counted record per resource name, so that repeated registrations share an image
 * instead of reading its file again. RegisterImage adds a use and UnregisterImage takes one back,
 * so calls are meant to come in pairs. The map is made on the first successful read, which is why
 * the other methods check it for null.
 */
#include "graphics/images/ZGSharedImages.h"

#include "kernel/files/ZKFileUtils.h"
#include "kernel/linux/ZKFileUtilsLinux.h"
#include "kernel/system/ZKLog.h"
#include "kernel/system/ZKStatus.h"

constinit ZGSharedImages ZGSharedImages::sShared;

ZGNativeImageRef ZGSharedImages::RegisterImage(const ZKString& name) {
    if (fImages != nullptr) {
        if (ZGImageRec* rec = fImages->LowFindPair(name)) {
            ++rec->useCount;
            return rec->image;
        }
    }
    const ZKFilePath path = ZKFileUtilsLinux::GetApplicationBundleResourceFilePath(name);
    ZGNativeImageRef image;
    // A missing file and a failed read both leave image null and end in the same error, with
    // nothing registered, so a later call tries the file again.
    if (ZKFileUtils::FileExists(path)) image = ZGImage::LowReadImageFile(path);
    if (image == nullptr) {
        ZKLogError(kZKErrResourceNotFound, "Can't find resource \"%s\"", name.c_str());
        return nullptr;
    }
    if (fImages == nullptr) fImages = new ImageMap;
    fImages->LowAddOrReplacePair(name, ZGImageRec{image, 1}, false);
    return image;
}

void ZGSharedImages::UnregisterImage(const ZKString& name) {
    ZGImageRec* rec = fImages != nullptr ? fImages->LowFindPair(name) : nullptr;
    if (rec == nullptr) return;
    const int32_t before = rec->useCount;
    if (before > 0) rec->useCount = before - 1;
    // From 2 uses the record stays with 1; from 1 it is removed. With the keep option it stays at
    // 0, and the next RegisterImage raises it to 1 without reading the file.
    if (before <= 1 && (ZGImage::GetOptions() & kZGImageOptionKeepShared) == 0) {
        fImages->LowRemovePair(name);
    }
}

void ZGSharedImages::DeleteAllImages() {
    if (fImages != nullptr) fImages->Free();
}

uint32_t ZGSharedImages::GetImageCount() const {
    return fImages != nullptr ? fImages->GetPairCount() : 0;
}

bool ZGSharedImages::GetUseCount(const ZKString& name, int32_t* count) const {
    const ZGImageRec* rec = fImages != nullptr ? fImages->LowFindPair(name) : nullptr;
    *count = rec != nullptr ? rec->useCount : 0;
    return rec != nullptr;
}
