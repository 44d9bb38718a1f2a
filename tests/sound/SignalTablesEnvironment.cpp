#include <gtest/gtest.h>

#include "sound/signal/WKSigTables.h"

namespace {

// The engine builds the signal tables once at start-up; a test program does it here.
class SignalTablesEnvironment : public ::testing::Environment {
public:
    void SetUp() override { WKSig::InitTables(); }
};

[[maybe_unused]] ::testing::Environment* const gSignalTables =
    ::testing::AddGlobalTestEnvironment(new SignalTablesEnvironment);

}  // namespace
