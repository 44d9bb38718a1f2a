#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LogCapture.h"
#include "kernel/files/ZKFileUtils.h"
#include "widgets/conversions/JCConversions.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

TEST(JCConversions, TextRoundTripKeepsMacRomanCharactersOnly) {
    const struct {
        const char* utf8;
        bool survives;
    } cases[] = {
        {"\xC3\xA9t\xC3\xA9", true},  // "été"
        {"Null Output", true},
        {"\xE4\xB8\xAD", false},  // a CJK character: no Mac Roman form
    };
    for (const auto& c : cases) {
        const juce::String text = juce::String::fromUTF8(c.utf8);
        const juce::String back = ZK2JCString(JC2ZKString(text));
        EXPECT_EQ(back == text, c.survives) << c.utf8;
    }
    // The kernel side holds Mac Roman: é is one byte, 0x8E.
    EXPECT_EQ(JC2ZKString(juce::String::fromUTF8("\xC3\xA9")), ZKString("\x8E"));
}

// Fills every sample of a JUCE buffer with a marker value.
void Fill(juce::AudioBuffer<float>* buffer, float value) {
    for (int c = 0; c < buffer->getNumChannels(); ++c)
        juce::FloatVectorOperations::fill(buffer->getWritePointer(c), value,
                                          buffer->getNumSamples());
}

TEST(JCConversions, EngineBlockFillsOnlyTheFramesAndChannelsBothSidesHold) {
    WTSampleBuffer<double> engine;
    ASSERT_TRUE(engine.AllocateClean(2, 256, 44100.0));
    for (uint32_t c = 0; c < 2; ++c)
        for (uint64_t f = 0; f < 256; ++f)
            *engine.SamplePtr(c, f) = 0.25 * (c + 1) + static_cast<double>(f) / 1024.0;

    juce::AudioBuffer<float> out(3, 520);
    Fill(&out, 9.0f);
    WK2JCAudioSampleBuffer(juce::AudioSourceChannelInfo(&out, 8, 512), engine);
    for (int c = 0; c < 3; ++c) {
        for (int f = 0; f < 520; ++f) {
            const bool written = c < 2 && f >= 8 && f < 8 + 256;
            const float expected =
                written ? static_cast<float>(*engine.SamplePtrConst(static_cast<uint32_t>(c),
                                                                    static_cast<uint64_t>(f - 8)))
                        : 9.0f;
            ASSERT_EQ(out.getSample(c, f), expected) << "channel " << c << " frame " << f;
        }
    }
}

TEST(JCConversions, JuceBlockFillsTheEngineFromFrameZero) {
    juce::AudioBuffer<float> in(1, 64);
    for (int f = 0; f < 64; ++f) in.setSample(0, f, static_cast<float>(f));
    WTSampleBuffer<double> engine;
    ASSERT_TRUE(engine.AllocateClean(2, 32, 44100.0));
    JC2WKAudioSampleBuffer(&engine, juce::AudioSourceChannelInfo(&in, 16, 48));
    for (uint64_t f = 0; f < 32; ++f) {
        EXPECT_EQ(*engine.SamplePtrConst(0, f), static_cast<double>(16 + f));
        EXPECT_EQ(*engine.SamplePtrConst(1, f), 0.0);
    }
}

// Free space: megabytes are whole millions of bytes, the text the kernel's size text; a full
// volume is a known 0, and only a failed query is unknown.
TEST(JCConversions, DiskFreeSpaceFromBytes) {
    const struct {
        bool known;
        unsigned long long bytes;
        bool result;
        double megabytes;
        const char* text;
    } cases[] = {
        {true, 1999999ull, true, 1.0, "2.0 MB"},
        {true, 3000000000ull, true, 3000.0, "3.0 GB"},
        {true, 3000999999ull, true, 3000.0, "3.0 GB"},
        {true, 0ull, true, 0.0, "0 Byte"},
        {false, 123456789ull, false, 0.0, "?? MB"},
    };
    for (const auto& c : cases) {
        double megabytes = -1.0;
        juce::String text;
        EXPECT_EQ(JCDiskFreeSpaceFromBytes(c.known, c.bytes, &megabytes, &text), c.result)
            << c.bytes;
        EXPECT_EQ(megabytes, c.megabytes) << c.bytes;
        EXPECT_EQ(text, juce::String(c.text)) << c.bytes;
        EXPECT_EQ(JCDiskFreeSpaceFromBytes(c.known, c.bytes, nullptr, nullptr), c.result);
    }
}

TEST(JCConversions, DiskFreeSpaceOfRealFolders) {
    const juce::File here(std::filesystem::temp_directory_path().string());
    double megabytes = -1.0;
    juce::String text;
    EXPECT_TRUE(JCGetDiskFreeSpace(here, &megabytes, &text));
    EXPECT_GE(megabytes, 0.0);
    EXPECT_NE(text, "?? MB");
    EXPECT_FALSE(JCGetDiskFreeSpace(here.getChildFile("no-such-folder-of-zonoscribe"), &megabytes,
                                    &text));
    EXPECT_EQ(megabytes, 0.0);
    EXPECT_EQ(text, "?? MB");
}

}  // namespace

namespace {

// A folder of its own under the system's temporary folder, removed with its content at the end.
class ScratchFolder {
public:
    ScratchFolder()
        : fFolder(juce::File::getSpecialLocation(juce::File::tempDirectory)
                      .getNonexistentChildFile("jc_conversions", "", false)) {
        fFolder.createDirectory();
    }
    ~ScratchFolder() { fFolder.deleteRecursively(); }
    const juce::File& Folder() const { return fFolder; }
    juce::File File(const char* utf8Name) const {
        return fFolder.getChildFile(juce::String::fromUTF8(utf8Name));
    }

private:
    juce::File fFolder;
};

const char* const kJapaneseName = "\xE6\x97\xA5\xE6\x9C\xAC.zks";  // "日本.zks"

TEST(JCConversions, FilePathsFollowTheKernelPathRule) {
    LogCapture log;
    const struct {
        const char* what;
        const char* utf8;
        bool asDirectory;
        const char* expected;  // Mac Roman; "" for a path that can't be held
    } cases[] = {
        {"folder with the flag", "/tmp/Sons", true, "/tmp/Sons/"},
        {"folder without the flag", "/tmp/Sons", false, "/tmp/Sons"},
        {"accented name", "/tmp/\xC3\xA9t\xC3\xA9.zks", false, "/tmp/\x8Et\x8E.zks"},
        {"name outside Mac Roman", "/tmp/\xE6\x97\xA5\xE6\x9C\xAC.zks", false, ""},
        {"backslash in a name", "/tmp/a\\b.zks", false, ""},
    };
    for (const auto& c : cases) {
        const ZKFilePath path =
            JC2ZKFilePath(juce::File(juce::String::fromUTF8(c.utf8)), c.asDirectory);
        EXPECT_EQ(path.String(), ZKString(c.expected)) << c.what;
        const std::vector<std::string> lines = log.Take();
        if (c.expected[0] == '\0') {
            // One reason, with the code of the path rule, and never a "?" stand-in.
            ASSERT_EQ(lines.size(), 1u) << c.what;
            EXPECT_NE(lines[0].find("-898"), std::string::npos) << lines[0];
        } else {
            EXPECT_TRUE(lines.empty()) << c.what;
            EXPECT_EQ(ZK2JCFilePath(path).getFullPathName(),
                      juce::String::fromUTF8(c.utf8) + (c.asDirectory ? "/" : ""))
                << c.what;
        }
    }
}

TEST(JCConversions, ANameOutsideMacRomanIsNeverSavedUnderQuestionMarks) {
    LogCapture log;
    ScratchFolder scratch;
    // The file that a "?" stand-in would overwrite.
    ASSERT_TRUE(scratch.File("??.zks").replaceWithText("another document"));
    const ZKFilePath path = JC2ZKFilePath(scratch.File(kJapaneseName), false);
    EXPECT_TRUE(path.IsEmpty());
    EXPECT_EQ(log.Take().size(), 1u);
    EXPECT_EQ(scratch.File("??.zks").loadFileAsString(), "another document");
}

// Files as a chooser or a drop gives them. JUCE keeps a listed name's bytes, but a text that it
// has read again names another file: "Score\xE9.zks" then reads as "Score\t.zks", "\xA9.zks" as
// ").zks", and a dropped "drop.zks\xE9" is trimmed to "drop.zks".
TEST(JCConversions, NamesThatAreNotUTF8AreRefusedNotTakenForOthers) {
    LogCapture log;
    ScratchFolder scratch;
    const std::string folder = scratch.Folder().getFullPathName().toStdString() + "/";
    for (const char* name : {"Score\xE9.zks", "Score\t.zks", "\xA9.zks", "plain\xC3\xA9.zks",
                             "drop.zks", "drop.zks\xE9", "alone.zks\xE9"}) {
        std::ofstream(folder + name) << "document";
    }
    std::filesystem::create_directory(folder + "dir\xFF");
    std::ofstream(folder + "dir\xFF/inner.zks") << "document";
    constexpr const char* kHeld = "";
    constexpr const char* kMoreThanOne = "can stand for more than one file";
    struct Case {
        std::string text;  // the file's text in JUCE, as JUCE keeps it
        const char* told;  // what the log tells: the name as the system shows it, kMoreThanOne
        ZKPathRefusal refusal;
    };
    constexpr ZKPathRefusal kNotHeld = ZKPathRefusal::kNotHeld;
    constexpr ZKPathRefusal kAmbiguous = ZKPathRefusal::kAmbiguous;
    const Case cases[] = {
        // Two entries that JUCE reads as this text: it can't tell which file was meant.
        {"Score\xE9.zks", kMoreThanOne, kAmbiguous},
        {"Score\t.zks", kMoreThanOne, kAmbiguous},
        // As JUCE lists it.
        {"alone.zks\xE9", "The path \"alone.zks?\" can't be held", kNotHeld},
        {").zks", "The path \"?.zks\" can't be held", kNotHeld},
        {"plain\xC3\xA9.zks", kHeld, ZKPathRefusal::kNone},
        {"drop.zks", kMoreThanOne, kAmbiguous},
        {"alone.zks", "The path \"alone.zks?\" can't be held", kNotHeld},
        // A whole path of 1030 bytes.
        {std::string(1030 - folder.size(), 'a'), "is longer than 1023 bytes",
         ZKPathRefusal::kTooLong},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const juce::File file =
            scratch.Folder().getChildFile(juce::String(juce::CharPointer_UTF8(c.text.c_str())));
        ZKPathRefusal refusal = ZKPathRefusal::kNotHeld;
        const ZKFilePath path = JC2ZKFilePath(file, false, &refusal);
        EXPECT_EQ(refusal, c.refusal);
        const std::vector<std::string> lines = log.Take();
        if (c.told == kHeld) {
            EXPECT_EQ(ZK2JCFilePath(path), file);
            EXPECT_TRUE(lines.empty());
            continue;
        }
        EXPECT_TRUE(path.IsEmpty());
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("-898: "), std::string::npos) << lines[0];
        std::string told = c.told;
        if (told != kMoreThanOne && c.refusal != ZKPathRefusal::kTooLong) {
            told.insert(told.find('"') + 1, folder);
            EXPECT_EQ(JCFilePathForDisplay(file).toStdString(),
                      told.substr(told.find('"') + 1, told.rfind('"') - told.find('"') - 1));
        }
        EXPECT_NE(lines[0].find(told), std::string::npos) << lines[0];
    }
    // A folder's name counts as much as the file's (JUCE's text of the folder's name, as its
    // listing reads it).
    const juce::File inner = scratch.Folder()
                                 .getChildFile(juce::String(juce::CharPointer_UTF8("dir\xFF")))
                                 .getChildFile("inner.zks");
    EXPECT_TRUE(JC2ZKFilePath(inner, false).IsEmpty());
    EXPECT_EQ(JCFilePathForDisplay(inner), juce::String(folder + "dir?/inner.zks"));
    // Every name that JUCE lists for the folder is either held as exactly its bytes or refused.
    size_t held = 0;
    for (const juce::DirectoryEntry& entry :
         juce::RangedDirectoryIterator(scratch.Folder(), false, "*.zks")) {
        const ZKFilePath path = JC2ZKFilePath(entry.getFile(), false);
        if (path.IsEmpty()) continue;
        ++held;
        char system[kZKSystemPathBufferSize];
        ASSERT_TRUE(ZKFileUtils::GetAsSystemPath(system, path, false));
        EXPECT_EQ(juce::String(juce::CharPointer_UTF8(system)), entry.getFile().getFullPathName());
        EXPECT_EQ(std::string(system), entry.getFile().getFullPathName().toStdString());
    }
    EXPECT_EQ(held, 1u);
    log.Take();
}

TEST(JCConversions, ArraysKeepTheOrderAndSkipPathsThatCantBeHeld) {
    LogCapture log;
    juce::StringArray texts;
    texts.add(juce::String::fromUTF8("b\xC3\xA9"));
    texts.add("a");
    ZKStringArray kernelTexts;
    kernelTexts.push_back("stale");
    JC2ZKStringArray(&kernelTexts, texts);
    ASSERT_EQ(kernelTexts.size(), 2u);
    EXPECT_EQ(kernelTexts[0], ZKString("b\x8E"));
    EXPECT_EQ(kernelTexts[1], ZKString("a"));
    juce::StringArray back("stale");
    ZK2JCStringArray(&back, kernelTexts);
    EXPECT_EQ(back, texts);

    juce::Array<juce::File> files;
    files.add(juce::File("/tmp/z.wav"));
    files.add(juce::File(juce::String::fromUTF8("/tmp/") + juce::String::fromUTF8(kJapaneseName)));
    files.add(juce::File("/tmp/a.wav"));
    ZKFilePathArray paths;
    paths.push_back("/stale");
    JC2ZKFilePathArray(&paths, files);
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[0].String(), ZKString("/tmp/z.wav"));
    EXPECT_EQ(paths[1].String(), ZKString("/tmp/a.wav"));
    EXPECT_EQ(log.Take().size(), 1u);

    juce::Array<juce::File> filesBack;
    filesBack.add(juce::File("/stale"));
    ZK2JCFilePathArray(&filesBack, paths);
    ASSERT_EQ(filesBack.size(), 2);
    EXPECT_EQ(filesBack[0], juce::File("/tmp/z.wav"));
    EXPECT_EQ(filesBack[1], juce::File("/tmp/a.wav"));
}

TEST(JCConversions, SoundFileFilterKeepsOnlySoundFilesInOrder) {
    LogCapture log;
    ScratchFolder scratch;
    ASSERT_TRUE(scratch.File("second.wav").replaceWithText("RIFF"));
    ASSERT_TRUE(scratch.File("first.WAV").replaceWithText("RIFF"));
    ASSERT_TRUE(scratch.File("notes.txt").replaceWithText("text"));
    ASSERT_TRUE(scratch.File("folder.wav").createDirectory());
    ASSERT_TRUE(scratch.File("\xE6\x97\xA5.wav").replaceWithText("RIFF"));

    juce::StringArray dropped;
    for (const char* name : {"second.wav", "folder.wav", "notes.txt", "\xE6\x97\xA5.wav",
                             "first.WAV"}) {
        dropped.add(scratch.File(name).getFullPathName());
    }
    ZKFilePathArray kept;
    kept.push_back("/stale");
    EXPECT_TRUE(JCFilterAndConvertSoundFilePaths(&kept, dropped));
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(ZK2JCFilePath(kept[0]), scratch.File("second.wav"));
    EXPECT_EQ(ZK2JCFilePath(kept[1]), scratch.File("first.WAV"));
    // The name that can't be held is skipped with its one line.
    EXPECT_EQ(log.Take().size(), 1u);
    // And told to whoever asks, as the system shows it, a name that is not UTF-8 too; a refused
    // file that is no sound is not.
    ASSERT_TRUE(scratch.File("\xE6\x97\xA5.txt").replaceWithText("text"));
    dropped.add(scratch.File("\xE6\x97\xA5.txt").getFullPathName());
    const std::string latin1 = scratch.Folder().getFullPathName().toStdString() + "/caf\xE9.wav";
    std::ofstream(latin1) << "RIFF";
    dropped.add(juce::String(juce::CharPointer_UTF8(latin1.c_str())));
    juce::StringArray refused("stale");
    EXPECT_TRUE(JCFilterAndConvertSoundFilePaths(&kept, dropped, &refused));
    EXPECT_EQ(kept.size(), 2u);
    juce::StringArray told;
    told.add(scratch.File("\xE6\x97\xA5.wav").getFullPathName());
    told.add(scratch.Folder().getFullPathName() + "/caf?.wav");
    EXPECT_EQ(refused, told);
    log.Take();

    juce::StringArray noSound;
    noSound.add(scratch.File("notes.txt").getFullPathName());
    noSound.add(scratch.File("folder.wav").getFullPathName());
    EXPECT_FALSE(JCFilterAndConvertSoundFilePaths(&kept, noSound));
    EXPECT_TRUE(kept.empty());
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-zero-length"  // the empty format is a case under test
TEST(JCConversions, FormattedStrings) {
    EXPECT_EQ(JCStringFormatted(""), juce::String());
    EXPECT_EQ(JCStringFormatted("%.0lf Hz", 44100.0), "44100 Hz");
    EXPECT_EQ(JCStringFormatted("%s", ""), juce::String());
    // The bytes are read as UTF-8.
    EXPECT_EQ(JCStringFormatted("%s!", "\xC3\xA9t\xC3\xA9"), juce::String::fromUTF8("été!"));
}
#pragma GCC diagnostic pop

TEST(JCConversions, DelayAndApplicationClockAgree) {
    const double before = JCGetApplicationTime();
    JCDelay(0.02);
    JCYield();
    const double elapsed = JCGetApplicationTime() - before;
    EXPECT_GE(elapsed, 0.019);
    EXPECT_LT(elapsed, 5.0);
}

double sTestTime = 0.0;

TEST(JCConversions, AReplacedApplicationClockIsReadUntilRestored) {
    sTestTime = 12345.5;
    const JCApplicationTimeProc testClock = [] { return sTestTime; };
    const JCApplicationTimeProc application = JCSetApplicationTimeProc(testClock);
    ASSERT_NE(application, nullptr);
    EXPECT_EQ(JCGetApplicationTime(), 12345.5);
    sTestTime = 12347.75;
    EXPECT_EQ(JCGetApplicationTime(), 12347.75);
    // Null brings the application's clock back, and hands over the test's.
    EXPECT_EQ(JCSetApplicationTimeProc(nullptr), testClock);
    EXPECT_EQ(JCSetApplicationTimeProc(nullptr), application);
    // It counts from the program's start, far below the test's times.
    const double now = JCGetApplicationTime();
    EXPECT_GE(now, 0.0);
    EXPECT_LT(now, 12345.0);
}

}  // namespace
