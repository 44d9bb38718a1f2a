#pragma once

#include <cstddef>
#include <cstdint>
#include <list>

#include "graphics/geometry/ZGAffineTransform.h"
#include "graphics/geometry/ZGPoint.h"
#include "graphics/images/ZGImage.h"
#include "graphics/images/ZGScaledImageCache.h"
#include "graphics/low/ZGImageQuality.h"
#include "kernel/files/ZKFilePath.h"

class ZGContext;
class ZGScaledImage;

// The decoded pictures of the holders (ZGScaledImage) under one memory budget of their own: a
// photo of 12 megapixels takes 48 MB decoded whole, while what the screen shows draws from the
// holders' scaled copies. When the pictures held exceed the budget, the least recently used ones
// are let go (never the one just used); a holder reads its file again when a draw needs the
// picture's pixels (a new size, a direct draw) or GetImage is asked, reduced when the draw makes a
// copy much smaller than the picture (a JPEG's eighth takes 750 kB for such a photo).
// Main thread only, as images are.
class ZGDecodedPictures {
public:
    // The one registry, ready before any code runs and never destroyed, so that holders kept by
    // static objects may still leave it while the program ends.
    static ZGDecodedPictures sShared;

    // Room for the originals of five 12-megapixel photos (48 MB each): those that a Score's view
    // shows at once and that a zoom needs again, while a Score of forty stays within the budget.
    static constexpr size_t kDefaultBudget = size_t{256} << 20;

    constexpr ZGDecodedPictures() = default;
    ZGDecodedPictures(const ZGDecodedPictures&) = delete;
    ZGDecodedPictures& operator=(const ZGDecodedPictures&) = delete;

    // The bytes the decoded pictures may take together; a lower budget lets the least recently
    // used ones go until they fit.
    void SetBudget(size_t bytes);
    size_t GetBudget() const { return fBudget; }
    // The bytes the decoded pictures of the holders take (width × height × 4 each, at the size
    // read, whole or reduced), and their number.
    size_t GetBytes() const { return fBytes; }
    size_t GetCount() const { return fUsed != nullptr ? fUsed->size() : 0; }
    // How many times a holder read its file again, its picture let go, since the program started.
    uint64_t GetReadAgainCount() const { return fReadAgain; }

private:
    friend class ZGScaledImage;
    using UseList = std::list<const ZGScaledImage*>;

    // The holder's picture was used now: it goes first, counted, then the least recently used
    // others go until the pictures fit.
    void Use(const ZGScaledImage* holder);
    // The holder lets its picture go; nothing when it holds none.
    void Release(const ZGScaledImage* holder);
    // Lets the least recently used pictures go, never keep's, until more bytes fit.
    void MakeRoom(const ZGScaledImage* keep, size_t more);

    // Most recently used first; made at the first use and intentionally never freed.
    UseList* fUsed = nullptr;
    size_t fBudget = kDefaultBudget;
    size_t fBytes = 0;
    uint64_t fReadAgain = 0;
};

// A picture file that is drawn again and again at the same size, with the scaled copies that the
// shared cache (ZGScaledImageCache::sShared) keeps of it for this holder: every change of the
// picture goes through the holder and lets its copies go, so that a copy always shows the
// picture held. The decoded picture itself is kept under the budget of ZGDecodedPictures and read
// again from the file when needed after it was let go: whole for GetImage and a direct draw, and
// for a copy at least half the picture's size; reduced for a smaller copy (see
// ZGImageFile::ReadReducedFromPath), so that a photo of many megapixels shown small is neither
// decoded whole nor held whole again. The picture held serves every copy it is large enough for;
// a larger one reads the file again. A file that can then no longer be read, or holds a picture
// of another size, leaves the holder empty (its copies go at its next draw). A copy of a holder
// holds the same picture and no copies; the holder's end lets its copies go.
// Main thread only, as images are.
class ZGScaledImage {
public:
    ZGScaledImage() = default;
    // The other's file and picture (ZGImage's copy, when the other holds it decoded), without its
    // copies.
    ZGScaledImage(const ZGScaledImage& other);
    // The copies and the picture go, then the other's are taken as the copy constructor does.
    ZGScaledImage& operator=(const ZGScaledImage& other);
    // The copies and the picture go.
    ~ZGScaledImage();

    // The whole picture, read again from its file when it was let go or only a reduced one is
    // held; it stays valid until another holder's picture is used (which may let this one go).
    // Empty for an empty holder.
    const ZGImage& GetImage() const;
    // Whether there is no picture, and its size in pixels (0 × 0 when empty), known without
    // reading the file again.
    bool IsEmpty() const { return fWidth == 0; }
    uint32_t GetWidth() const { return fWidth; }
    uint32_t GetHeight() const { return fHeight; }
    // Whether the whole decoded picture is in memory now (a reduced one is not).
    bool IsDecoded() const { return !fImage.IsEmpty() && fFactor == 1; }
    // The copies and the picture go; empty.
    void Clear();
    // The copies go, then the first picture of the file is read (ZGImage::SetupFromFile): true
    // when it was read; otherwise the holder is empty.
    bool SetupFromFile(const ZKFilePath& path);

    // Draws the picture as ctx.DrawImage(GetImage(), at, t, quality) draws it, through a copy
    // kept for the device pixels it lands on (see ZGScaledImageCache::DrawImage), the picture
    // read again only when no copy serves, and then reduced for a copy much smaller than the
    // picture; returns what that draw returns.
    bool Draw(const ZGContext& ctx, const ZGPoint& at, const ZGAffineTransform& t,
              ZGImageQuality quality) const;

private:
    friend class ZGDecodedPictures;

    // The bytes of the decoded picture held, whole or reduced (0 when let go), and of the whole.
    size_t DecodedBytes() const { return size_t{fImage.GetWidth()} * fImage.GetHeight() * 4; }
    size_t WholeBytes() const { return size_t{fWidth} * fHeight * 4; }
    // The picture held when it holds at least least × the picture's width and height, else one
    // read again from the file at least that large (ZGImageFile::ReadReducedFromPath), listed as
    // used; an empty image, the holder emptied, when the file no longer holds a picture of its
    // size.
    ZGScaledImageCache::SourcePicture GetPictureAtLeast(double least) const;
    // Takes the other's file, size and decoded picture.
    void TakeFrom(const ZGScaledImage& other);

    // Empty while let go (see ZGDecodedPictures); smaller than the picture when read reduced. It
    // changes only while not listed, so that the registry takes off the bytes it added.
    mutable ZGImage fImage;
    // By how much fImage was reduced along each side (see ZGImageReduction::factor).
    mutable uint32_t fFactor = 1;
    ZKFilePath fPath;
    // The picture's size: it places the picture while the decoded pixels are let go.
    mutable uint32_t fWidth = 0;
    mutable uint32_t fHeight = 0;
    // The holder's place in the registry's list while its picture is decoded.
    mutable ZGDecodedPictures::UseList::iterator fUse{};
    mutable bool fListed = false;
};
