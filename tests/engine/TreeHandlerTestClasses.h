#pragma once

#include "objects/shapes/ZKObjectSymbolVect.h"

class ZKFile;

// CFailingVectSymbol ("tstFVSy", under "_syVect"): a vector symbol whose record level is empty
// and whose record writer fails on demand: while sWritesBeforeFailure is not negative, each
// record written counts it down, and the one that finds it at 0 fails with kRecordFailure and
// sets it back to −1.
class CFailingVectSymbol : public ZKObjectSymbolVect {
    ZK_DECLARE_CONCRETE_CLASS(CFailingVectSymbol, "tstFVSy")

public:
    static constexpr int kRecordFailure = -1;
    static inline int sWritesBeforeFailure = -1;

    int zkmWriteToFile(ZKFile& file) const;
    static int pluginMain(void* record);
};
