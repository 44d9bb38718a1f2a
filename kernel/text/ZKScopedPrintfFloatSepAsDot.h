#pragma once

// While it exists, printf-style formatting on the constructing thread writes "." as its decimal
// point (and follows the "C" conventions in general), whatever locale the process or the thread
// uses; the thread's previous locale comes back when it is destroyed. Scopes nest. Use it on the
// stack only, destroyed on the thread that made it.
class ZKScopedPrintfFloatSepAsDot {
public:
    ZKScopedPrintfFloatSepAsDot();
    ~ZKScopedPrintfFloatSepAsDot();
    ZKScopedPrintfFloatSepAsDot(const ZKScopedPrintfFloatSepAsDot&) = delete;
    ZKScopedPrintfFloatSepAsDot& operator=(const ZKScopedPrintfFloatSepAsDot&) = delete;

private:
    void* fPrevious;  // the thread's locale before, owned by the C library
};
