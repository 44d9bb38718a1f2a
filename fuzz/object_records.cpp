// Object records come from documents, histories and the pasteboard: reading one of any
// registered class from arbitrary bytes must give an object or a status, never a crash, a leak
// or an allocation sized by a stored count. Every object read must write back a record that
// reads again into the same record. The shape classes read them in both byte orders and as
// records of 2.0.0 documents too, and take the bytes read as a dictionary as their properties:
// a spiral keeps finite natural bounds and never has more than its most points; a note keeps its
// font size and table indices in their ranges, and the music it draws has finite bounds.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "graphics/drawing/ZGContext.h"
#include "graphics/images/ZGBitmap.h"
#include "kernel/files/ZKFile.h"
#include "kernel/values/ZKDictionary.h"
#include "objects/draw/ZKDrawEvent.h"
#include "objects/host/ZKClassBuilder.h"
#include "objects/host/ZKClassMgr.h"
#include "objects/host/ZKHostTables.h"
#include "objects/plugin/ZKMethodSlots.h"
#include "objects/plugin/ZKObject.h"
#include "plugins/notation/CStdNote.h"
#include "plugins/shapes/image/CStdImage.h"
#include "plugins/shapes/rectangle/CStdRect.h"
#include "plugins/shapes/spiral/CStdSpiral.h"
#include "tests/objects/TestClasses.h"

namespace {

// The built-in classes and the concrete test classes (a symbol among them), registered once.
void RegisterClasses() {
    ZKHostTables::Install();
    if (ZKClassMgr::sShared.RegisterBegin() != 0 || ZKClassBuilder::BuildInternalClasses() != 0 ||
        ZKClassBuilder::CreateClassWithEntryProc(&CTestPoint::pluginMain, "CTestPoint", true) !=
            0 ||
        ZKClassBuilder::CreateClassWithEntryProc(&CTestSymbol::pluginMain, "CTestSymbol", true) !=
            0 ||
        ZKClassBuilder::CreateClassWithEntryProc(&CStdRect::pluginMain, "CStdRect", true) != 0 ||
        ZKClassBuilder::CreateClassWithEntryProc(&CStdSpiral::pluginMain, "CStdSpiral", true) !=
            0 ||
        ZKClassBuilder::CreateClassWithEntryProc(&CStdImage::pluginMain, "CStdImage", true) != 0 ||
        ZKClassBuilder::CreateClassWithEntryProc(&CStdNote::pluginMain, "CStdNote", true) != 0 ||
        ZKClassMgr::sShared.RegisterComplete(nullptr) != 0) {
        std::abort();
    }
}

std::vector<uint8_t> RecordOf(const ZKObject* object) {
    ZKFile file(kZKFileMemory);
    const void* data = nullptr;
    unsigned long long size = 0;
    if (file.CreateForReadWrite() != 0 || ZKClass::WriteObjectToFile(object, file) != 0 ||
        file.GetMemoryStreamDataPtr(&data, &size) != 0) {
        std::abort();
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

bool IsFinite(const ZGRect& r) {
    return std::isfinite(r.x0) && std::isfinite(r.y0) && std::isfinite(r.x1) && std::isfinite(r.y1);
}

// A spiral's point count follows from numbers read from outside.
void CheckShape(const ZKObject* object) {
    if (object == nullptr || object->ClassID() != CStdSpiral::_ClassID()) return;
    const auto* spiral = static_cast<const CStdSpiral*>(object);
    ZGPointArray points;
    spiral->LowComputeNaturalPoints(&points);
    if (points.size() > CStdSpiral::kMaxPoints || !IsFinite(spiral->zkmGetNaturalBounds())) {
        std::abort();
    }
}

// A note's numbers drive the engraver and the placement of its music.
void CheckNote(const ZKObject* object) {
    if (object == nullptr || object->ClassID() != CStdNote::_ClassID()) return;
    const auto* note = static_cast<const CStdNote*>(object);
    const double size = note->GetFontSize();
    // A note read without "-default" keeps a size of 0 until its record sets one.
    if (!(size == 0.0 || (size >= CStdNote::kFontSizeMin && size <= CStdNote::kFontSizeMax)) ||
        note->GetClef() > CStdNote::kClefMax || note->GetSignature() > CStdNote::kSignatureMax ||
        note->GetMeter1() > CStdNote::kMeter1Max || note->GetMeter2() > CStdNote::kMeter2Max) {
        std::abort();
    }
    ZGBitmap bitmap(16, 16, kZGBitmapOptionZeroFill);
    ZGBrush brush;
    brush.SetStyleSolid(ZGColor{0, 0, 0, 255});
    ZKDrawEvent event;
    event.rect = ZGRect{0, 0, 16, 16};
    event.brush = &brush;
    const int status = ZKCallSlot<kZKSlotDraw>(note, note->Class()->ResolvedSlot(kZKSlotDraw),
                                               bitmap.GetContextOfBitmap(), event);
    if (status == 0 && (note->GetCachedPath() == nullptr ||
                        !IsFinite(note->GetCachedPath()->GetBoundingBox()))) {
        std::abort();
    }
}

void CheckRoundTrip(const ZKObject* object) {
    const std::vector<uint8_t> record = RecordOf(object);
    ZKFile file(record.data(), static_cast<unsigned int>(record.size()));
    if (file.OpenForRead() != 0) std::abort();
    ZKObject* copy = ZKClass::NewObjectFromFile(nullptr, file, 1);
    if (copy == nullptr || RecordOf(copy) != record) std::abort();
    ZKClass::DeleteObject(copy);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool sRegistered = (RegisterClasses(), true);
    (void)sRegistered;
    ZKFile file(data, static_cast<unsigned int>(size));
    if (file.OpenForRead() != 0) std::abort();
    // Records one after the other, as a node array holds them, until one cannot be read.
    for (int guard = 0; guard < 64; ++guard) {
        ZKObject* object = ZKClass::NewObjectFromFile(nullptr, file, 1);
        if (object == nullptr) break;
        CheckRoundTrip(object);
        ZKClass::DeleteObject(object);
    }
    // The same bytes re-read into an existing object.
    ZKObject* target = ZKNew<CTestPoint>("-name:target -note:kept");
    if (target == nullptr) std::abort();
    ZKFile again(data, static_cast<unsigned int>(size));
    if (again.OpenForRead() != 0) std::abort();
    ZKClass::ReinitObjectFromFile(target, again);
    ZKClass::DeleteObject(target);
    // And into a note that has drawn its music, which a re-read must drop.
    ZKObject* note = ZKNew<CStdNote>("-default");
    if (note == nullptr) std::abort();
    CheckNote(note);
    ZKFile into(data, static_cast<unsigned int>(size));
    if (into.OpenForRead() != 0) std::abort();
    ZKClass::ReinitObjectFromFile(note, into);
    CheckNote(note);
    ZKClass::DeleteObject(note);

    // The shape classes' records in either byte order, current or from 2.0.0 documents.
    for (unsigned int order : {1u, 2u}) {
        for (unsigned int version : {0u, CStdSpiral::kDocumentVersionIntegerAngles}) {
            ZKFile records(data, static_cast<unsigned int>(size));
            records.SetEndianness(order);
            records.SetDocumentVersion(version);
            if (records.OpenForRead() != 0) std::abort();
            ZKObject* object = ZKClass::NewObjectFromFile(nullptr, records, 1);
            if (object == nullptr) continue;
            CheckShape(object);
            CheckNote(object);
            CheckRoundTrip(object);
            ZKClass::DeleteObject(object);
        }
    }
    // The bytes as a dictionary, given as properties to each shape class.
    ZKFile form(data, static_cast<unsigned int>(size));
    ZKDictionary dictionary;
    if (form.OpenForRead() != 0) std::abort();
    if (dictionary.ReadFromFile(form) == 0) {
        for (ZKClassID id : {CStdRect::_ClassID(), CStdSpiral::_ClassID(), CStdImage::_ClassID(),
                             CStdNote::_ClassID()}) {
            ZKObject* shape = ZKNew<ZKObject>(id, "-default");
            if (shape == nullptr) std::abort();
            shape->kalcSetObjectProperties(dictionary);
            CheckShape(shape);
            CheckNote(shape);
            CheckRoundTrip(shape);
            ZKClass::DeleteObject(shape);
        }
        ZKObject* made = ZKClass::NewObjectFromDictionary(nullptr, dictionary);
        CheckShape(made);
        CheckNote(made);
        if (made != nullptr) ZKClass::DeleteObject(made);
    }
    return 0;
}
