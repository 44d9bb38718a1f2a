/*
 * Keeps the installed source in one unowned pointer; null there stands for a default source, built
 * on first use, so a lookup works before any Install.
 */
#include "engine/commands/WKGandlerDocumentSource.h"

namespace {

const WKGandlerDocumentSource& DefaultSource() {
    static const WKGandlerDocumentSource sDefault;
    return sDefault;
}

const WKGandlerDocumentSource* sInstalled = nullptr;

}  // namespace

const WKGandlerDocumentSource& WKGandlerDocumentSource::Installed() {
    return sInstalled != nullptr ? *sInstalled : DefaultSource();
}

void WKGandlerDocumentSource::Install(const WKGandlerDocumentSource* source) {
    sInstalled = source;
}
