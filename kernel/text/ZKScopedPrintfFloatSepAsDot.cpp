/*
 * Switches the thread's locale on construction and puts the old one back on destruction.
 */
#include "kernel/text/ZKScopedPrintfFloatSepAsDot.h"

#include "kernel/linux/ZKLinux.h"

ZKScopedPrintfFloatSepAsDot::ZKScopedPrintfFloatSepAsDot()
    : fPrevious(ZKLinux::UseCLocaleInThread()) {}

ZKScopedPrintfFloatSepAsDot::~ZKScopedPrintfFloatSepAsDot() {
    ZKLinux::RestoreThreadLocale(fPrevious);
}
