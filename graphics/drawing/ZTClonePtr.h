#pragma once

#include <memory>
#include <utility>

// An owning pointer to an optional part of a value type (a brush's custom gradient, a pen's
// arrow, a context's clip) that copies what it points to. A copy of the holder owns a copy of the
// object, or nothing when the original holds nothing, so that the value type's copy constructor
// and assignment can be the defaulted ones and no field is ever left out of a hand-written copy.
// Copies are independent: changing one never shows in the other. Moving hands the object over
// without copying it and leaves the moved-from holder empty.
//
// T must be copy constructible, and complete wherever the holder is copied, assigned or
// destroyed: a class that only forward-declares T declares its copy, move and destructor in its
// header and defaults them in its source file.
template <class T>
class ZTClonePtr {
public:
    // Empty.
    ZTClonePtr() = default;
    // Owns the object (empty for null).
    explicit ZTClonePtr(std::unique_ptr<T> object) : fObject(std::move(object)) {}
    // Owns a copy of other's object; empty when other is.
    ZTClonePtr(const ZTClonePtr& other) : fObject(CopyOf(other)) {}
    ZTClonePtr(ZTClonePtr&& other) noexcept = default;
    // The copy is made before the current object is let go, so a failed copy leaves this holder
    // as it was, and a holder assigned to itself keeps an equal object.
    ZTClonePtr& operator=(const ZTClonePtr& other) {
        fObject = CopyOf(other);
        return *this;
    }
    ZTClonePtr& operator=(ZTClonePtr&& other) noexcept = default;
    // Owns the object (empty for null), freeing the current one.
    ZTClonePtr& operator=(std::unique_ptr<T> object) noexcept {
        fObject = std::move(object);
        return *this;
    }
    ~ZTClonePtr() = default;

    // The object, owned by the holder; null when empty.
    T* get() const { return fObject.get(); }
    T& operator*() const { return *fObject; }
    T* operator->() const { return fObject.get(); }
    explicit operator bool() const { return fObject != nullptr; }
    // Frees the object; the holder becomes empty.
    void reset() { fObject.reset(); }

    // Equal contents: both empty, or both holding objects that compare equal.
    friend bool operator==(const ZTClonePtr& a, const ZTClonePtr& b) {
        return a && b ? *a == *b : !a && !b;
    }

private:
    static std::unique_ptr<T> CopyOf(const ZTClonePtr& other) {
        return other.fObject ? std::make_unique<T>(*other.fObject) : nullptr;
    }

    std::unique_ptr<T> fObject;
};
