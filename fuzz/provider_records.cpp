// A document's provider records: the "Providers" array of a binary dictionary, read by the
// provider manager in a temporary folder that holds a few sound files. Input: the bytes of a
// dictionary chunk (little-endian). Every provider registered must be the one its path finds,
// every identifier mapped must name a provider, and the records must write back, one at most per
// provider.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/fuzz_support.h"
#include "kernel/files/ZKFile.h"
#include "kernel/system/ZKStatus.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValue.h"
#include "kernel/values/ZKValueArray.h"
#include "sound/providers/WKProviderMgr.h"

namespace {

// The folder of the fixtures: "one.wav" and "sub/two.wav" (16-bit PCM, 64 frames) and "bad.wav"
// (text). Made once, removed at exit.
struct Fixtures {
    std::string folder = Make();
    ~Fixtures() { std::filesystem::remove_all(folder); }

    static std::string Make() {
        const std::filesystem::path root = std::filesystem::temp_directory_path() /
                                           ("zono-fuzz-providers-" + std::to_string(getpid()));
        std::filesystem::create_directories(root / "sub");
        auto wav = [](const std::filesystem::path& path, uint16_t channels) {
            const uint32_t frames = 64, bytes = frames * channels * 2;
            std::string header("RIFF\0\0\0\0WAVEfmt \x10\0\0\0\x01\0", 22);
            auto put = [&header](uint32_t value, int size) {
                for (int i = 0; i < size; ++i) header.push_back(static_cast<char>(value >> 8 * i));
            };
            put(channels, 2);
            put(44100, 4);
            put(44100u * channels * 2, 4);
            put(channels * 2u, 2);
            put(16, 2);
            header += "data";
            put(bytes, 4);
            for (size_t i = 0; i < 4; ++i) header[4 + i] = static_cast<char>((36 + bytes) >> 8 * i);
            std::string samples(bytes, '\0');
            for (uint32_t i = 0; i < bytes; ++i) samples[i] = static_cast<char>(i * 37);
            std::ofstream(path, std::ios::binary) << header << samples;
        };
        wav(root / "one.wav", 2);
        wav(root / "sub/two.wav", 1);
        std::ofstream(root / "bad.wav") << "not a sound\n";
        return root.string() + "/";
    }
};

const std::string& FixtureFolder() {
    static const Fixtures fixtures;
    return fixtures.folder;
}

// Marks every provider as used by the one open document.
class AllUsed : public WKProviderDocuments {
public:
    void GrabOpenDocuments(ZTArray<const WKDocument*>* documents) const override {
        documents->assign(1, nullptr);
    }
    void MarkUsedProviders(const WKDocument*, ZTArray<uint8_t>* marks) const override {
        marks->assign(marks->size(), 1);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ZKFilePath base(FixtureFolder());
    ZKFile input(data, static_cast<unsigned int>(size));
    Check(input.OpenForRead() == kZKNoErr);
    ZKDictionary dictionary;
    if (dictionary.ReadFromFile(input) != kZKNoErr) return 0;

    WKProviderMgr& mgr = WKProviderMgr::sShared;
    WKProviderRenum renum;
    Check(mgr.ReadMoreFromDictionary(dictionary, base, &renum) == 0);
    for (WKProvider* provider : mgr.GetProviders()) {
        Check(provider->GetFilePath().IsAbsolute());
        Check(mgr.GetProviderByPath(provider->GetFilePath(), false) == provider);
        // Only the fixtures are loaded, never a file elsewhere that the input names.
        if (provider->GetFilePath().view().starts_with(base.view())) provider->LoadSoundSync();
    }
    for (WKProviderID old = 1; old <= WKProviderRenum::kMaxID; ++old) {
        WKProviderID id = old;
        if (renum.MatchID(&id)) Check(mgr.GetProviderByID(id) != nullptr);
    }
    AllUsed documents;
    WKProviderMgr::InstallDocuments(&documents);
    ZKDictionary written;
    Check(mgr.WriteLinkedToDictionary(&written, base, nullptr) == 0);
    WKProviderMgr::InstallDocuments(nullptr);
    const ZKValueArray* records = written.GetValue("Providers").GetasZKValueArray();
    Check(records == nullptr || records->size() <= mgr.GetProviders().size());
    mgr.RemoveAllProviders();
    return 0;
}
