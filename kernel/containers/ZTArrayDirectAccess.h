#pragma once

#include <cstdint>

#include "kernel/containers/ZTArray.h"

// How the containers learn an object's 32-bit identifier: by default its GetID(); a type whose
// identifier is reached otherwise specialises this.
template <class T>
struct ZTObjectIdentifier {
    static int32_t Get(const T& object) { return static_cast<int32_t>(object.GetID()); }
};

// An array of object pointers in which each object sits at the index equal to its identifier;
// empty places hold null. It does not own the objects.
template <class TPtr>
class ZTArrayDirectAccess : public ZTArray<TPtr> {
    using Object = std::remove_pointer_t<TPtr>;

public:
    static constexpr int32_t kMaxIdentifier = 9999;

    // Places the object at its identifier: appended when that equals the size, the array grown
    // with nulls when larger, the place overwritten otherwise. Identifiers above 9999 (or
    // negative ones) are refused with false.
    bool SetAccess(TPtr object) {
        if (object == nullptr) return false;
        const int32_t id = ZTObjectIdentifier<Object>::Get(*object);
        if (id < 0 || id > kMaxIdentifier) return false;
        const size_t index = static_cast<size_t>(id);
        if (index >= this->size()) this->resize(index + 1, nullptr);
        (*this)[index] = object;
        return true;
    }
};

namespace ZKArrayMore {

// Fills ids with the identifiers of the objects in order. With skipNull, null entries are left
// out; without it every entry should be an object, and a null one gives 0.
template <class IDArray, class Objects>
void GrabAnyObjectIDs(IDArray* ids, const Objects& objects, bool skipNull) {
    using Object = std::remove_cv_t<std::remove_pointer_t<typename Objects::value_type>>;
    using ID = typename IDArray::value_type;
    ids->clear();
    ids->reserve(objects.size());
    for (const auto* object : objects) {
        if (object == nullptr) {
            if (!skipNull) ids->push_back(ID(0));
            continue;
        }
        ids->push_back(ID(ZTObjectIdentifier<Object>::Get(*object)));
    }
}

}  // namespace ZKArrayMore
