#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/ZKScoxpParam.h"
#include "graphics/low/ZGImagePixels.h"
#include "tests/engine/CommandScore.h"
#include "tests/sound/ProviderFixtures.h"

// The view an export follows (number 1 is the tree's own).
inline constexpr ZKNSClientID kExportView = ZKNSClientIDMake(2);

// A Score holding the two vector symbols of CommandScore and a marker at x 15, registered with
// the document manager, with a folder of its own for the files a test writes.
class ExportScore : public CommandScore {
protected:
    void SetUp() override;
    void TearDown() override;

    // A job of the score: a view of size pixels over the map rectangle (0, 0)–(width, 40), the
    // score's map reaching x1 (at least the view's).
    ZKScoxpParam Job(const ZGSize& size, double width, double x1) const;
    // The file of that name in the test's folder.
    std::string File(const std::string& name) const { return folder + name; }

    ProviderSettings settings;
    ZKNode* marker = nullptr;
    std::string folder;
};

// The pixels of a file that ZGImageFile reads.
ZGImagePixels ReadPixels(const std::string& path);
// The dots per inch along x that a JPEG, PNG or TIFF file records (0 when none is found).
double RecordedDpi(const std::string& path);

class WKProvider;

// A sound file written at run time: channels × frames at the rate, channel c of frame i being
// Sample(c, i) stored as 16-bit integers. False on failure.
double Sample(uint32_t channel, uint64_t frame);
bool WriteWav(const std::string& path, uint32_t channels, uint64_t frames, double rate);
// The provider of the file, loaded whole; null on failure.
WKProvider* LoadedProvider(const std::string& path);
// Every frame of a provider's channel.
std::vector<double> ChannelOf(const WKProvider& provider, uint32_t channel);
