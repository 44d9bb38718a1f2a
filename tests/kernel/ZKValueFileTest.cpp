// The binary forms of values, value arrays and dictionaries.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "AllocationWatch.h"
#include "FileTestSupport.h"
#include "LogCapture.h"
#include "ValueItems.h"
#include "kernel/files/ZKFile.h"
#include "kernel/system/ZKStatus.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValueArray.h"

namespace {

using Bytes = std::vector<unsigned char>;

// A memory stream open for reading and writing, in the given byte order.
std::unique_ptr<ZKFile> NewStream(unsigned int order, const Bytes& content = {}) {
    auto file = std::make_unique<ZKFile>(content.data(), static_cast<unsigned int>(content.size()));
    EXPECT_EQ(file->OpenForReadWrite(), kZKNoErr);
    file->SetEndianness(order);
    return file;
}

Bytes StreamBytes(const ZKFile& file) {
    const void* data = nullptr;
    unsigned long long size = 0;
    file.GetMemoryStreamDataPtr(&data, &size);
    const auto* bytes = static_cast<const unsigned char*>(data);
    // The result is a copy, because the pointer leads into the stream's own memory and Written
    // destroys its file as it returns.
    return Bytes(bytes, bytes + size);
}

// Works for a value, an array or a dictionary alike, since each has a WriteToFile that takes just
// the file. The byte order is a setting of the stream, not an argument of the write.
template <class T>
Bytes Written(const T& object, unsigned int order) {
    auto file = NewStream(order);
    EXPECT_EQ(object.WriteToFile(*file), kZKNoErr);
    return StreamBytes(*file);
}

unsigned long long Position(const ZKFile& file) {
    unsigned long long position = 0;
    file.GetPos(&position);
    return position;
}

ZKDictionary SingleEntry(const char* key, const ZKValue& value) {
    ZKDictionary d;
    d.SetValue(key, value);
    return d;
}

TEST(ZKValueFile, ValuesAreWrittenByteExact) {
    ZKValueArray one;
    one.push_back(IntegerValue(1));
    // A chunk is a four-byte tag, a four-byte size and the payload. The tag bytes stand in the
    // same order in both forms; sizes, counts and numbers are swapped. The size covers the payload
    // with its padding to a multiple of four: "abc" gives 4, and "abcd" also gives 4 because no
    // terminator is stored. Five raw bytes give 12, from a count of 4 bytes, the 5 bytes and 3 of
    // padding. The dictionary's 0x18 is 24: count 4, key size 4, padded key 4 and a bool chunk of
    // 12.
    struct Case {
        const char* name;
        ZKValue value;
        Bytes little;
        Bytes big;
    } cases[] = {
        {"bool true",
         BoolValue(true),
         {0x62, 0x6F, 0x6F, 0x6C, 0x04, 0, 0, 0, 0x01, 0, 0, 0},
         {0x62, 0x6F, 0x6F, 0x6C, 0, 0, 0, 0x04, 0, 0, 0, 0x01}},
        {"bool false",
         BoolValue(false),
         {0x62, 0x6F, 0x6F, 0x6C, 0x04, 0, 0, 0, 0, 0, 0, 0},
         {0x62, 0x6F, 0x6F, 0x6C, 0, 0, 0, 0x04, 0, 0, 0, 0}},
        {"integer 5",
         IntegerValue(5),
         {0x69, 0x6E, 0x74, 0x67, 0x08, 0, 0, 0, 0x05, 0, 0, 0, 0, 0, 0, 0},
         {0x69, 0x6E, 0x74, 0x67, 0, 0, 0, 0x08, 0, 0, 0, 0, 0, 0, 0, 0x05}},
        {"integer -2",
         IntegerValue(-2),
         {0x69, 0x6E, 0x74, 0x67, 0x08, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         {0x69, 0x6E, 0x74, 0x67, 0, 0, 0, 0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE}},
        {"real 1.5",
         RealValue(1.5),
         {0x72, 0x65, 0x61, 0x6C, 0x08, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F},
         {0x72, 0x65, 0x61, 0x6C, 0, 0, 0, 0x08, 0x3F, 0xF8, 0, 0, 0, 0, 0, 0}},
        {"text abc",
         TextValue("abc"),
         {0x73, 0x74, 0x72, 0x67, 0x04, 0, 0, 0, 0x61, 0x62, 0x63, 0},
         {0x73, 0x74, 0x72, 0x67, 0, 0, 0, 0x04, 0x61, 0x62, 0x63, 0}},
        {"text abcd",
         TextValue("abcd"),
         {0x73, 0x74, 0x72, 0x67, 0x04, 0, 0, 0, 0x61, 0x62, 0x63, 0x64},
         {0x73, 0x74, 0x72, 0x67, 0, 0, 0, 0x04, 0x61, 0x62, 0x63, 0x64}},
        {"text e-acute in UTF-8",
         TextValue("\x8E"),
         {0x73, 0x74, 0x72, 0x67, 0x04, 0, 0, 0, 0xC3, 0xA9, 0, 0},
         {0x73, 0x74, 0x72, 0x67, 0, 0, 0, 0x04, 0xC3, 0xA9, 0, 0}},
        {"empty text",
         TextValue(""),
         {0x73, 0x74, 0x72, 0x67, 0, 0, 0, 0},
         {0x73, 0x74, 0x72, 0x67, 0, 0, 0, 0}},
        {"raw bytes",
         BinaryValue("\x01\x02\x03\x04\x05"),
         {0x62, 0x69, 0x6E, 0x61, 0x0C, 0, 0, 0, 0x05, 0, 0, 0, 1, 2, 3, 4, 5, 0, 0, 0},
         {0x62, 0x69, 0x6E, 0x61, 0, 0, 0, 0x0C, 0, 0, 0, 0x05, 1, 2, 3, 4, 5, 0, 0, 0}},
        {"empty value", ZKValue(), {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"array of the integer 1",
         ArrayValue(one),
         {0x61, 0x72, 0x72, 0x79, 0x14, 0, 0,    0, 0x01, 0, 0, 0, 0x69, 0x6E,
          0x74, 0x67, 0x08, 0,    0,    0, 0x01, 0, 0,    0, 0, 0, 0,    0},
         {0x61, 0x72, 0x72, 0x79, 0, 0,    0, 0x14, 0, 0, 0, 0x01, 0x69, 0x6E,
          0x74, 0x67, 0,    0,    0, 0x08, 0, 0,    0, 0, 0, 0,    0,    0x01}},
        {"dictionary a = true",
         DictionaryValue(SingleEntry("a", BoolValue(true))),
         {0x64, 0x69, 0x63, 0x74, 0x18, 0,    0,    0,    0x01, 0, 0, 0, 0x04, 0, 0, 0,
          0x61, 0,    0,    0,    0x62, 0x6F, 0x6F, 0x6C, 0x04, 0, 0, 0, 0x01, 0, 0, 0},
         {0x64, 0x69, 0x63, 0x74, 0,    0,    0,    0x18, 0, 0, 0, 0x01, 0, 0, 0, 0x04,
          0x61, 0,    0,    0,    0x62, 0x6F, 0x6F, 0x6C, 0, 0, 0, 0x04, 0, 0, 0, 0x01}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Written(c.value, kZKFileLittleEndian), c.little) << c.name;
        EXPECT_EQ(Written(c.value, kZKFileBigEndian), c.big) << c.name;
        for (const auto& [order, bytes] :
             {std::pair{kZKFileLittleEndian, c.little}, std::pair{kZKFileBigEndian, c.big}}) {
            auto file = NewStream(order, bytes);
            // Starting from a text shows that the read replaces the old content, which matters
            // most for the empty value, where a read that did nothing would otherwise pass.
            ZKValue back = TextValue("stale");
            EXPECT_EQ(back.ReadFromFile(*file), kZKNoErr) << c.name;
            EXPECT_TRUE(back.IsEqual(c.value)) << c.name;
            // The reader must also consume the padding, or the next chunk in a stream would be
            // read from the wrong place.
            EXPECT_EQ(Position(*file), bytes.size()) << c.name;
        }
    }
}

// The order is that of the character codes: B is 0x42, _ is 0x5F, a is 0x61 and b is 0x62. An
// order that ignored case would put B beside b.
TEST(ZKValueFile, EntriesAreWrittenInKeyOrder) {
    ZKDictionary d;
    for (const char* key : {"b", "B", "_", "a"}) d.SetValue(key, IntegerValue(0));
    // Tag, size and count take the first 12 bytes. Each entry then takes 24: key size 4, key 4 and
    // integer chunk 16. The four letters therefore stand at offsets 16, 40, 64 and 88.
    const Bytes bytes = Written(d, kZKFileLittleEndian);
    std::string keys;
    // Each pair: a key of length 4 ("x" and padding), then a 16-byte integer chunk.
    for (size_t offset = 12; offset + 24 <= bytes.size(); offset += 24) keys += bytes[offset + 4];
    EXPECT_EQ(keys, "B_ab");
}

TEST(ZKValueFile, UnknownChunksAreSkipped) {
    Bytes bytes = {'w', 'h', 'a', 't', 12, 0, 0, 0};
    // The 8-byte header and the 12 bytes it announces make 20, so the bool chunk that follows
    // starts at 20.
    bytes.resize(20, 0xAA);
    bytes.insert(bytes.end(), {0x62, 0x6F, 0x6F, 0x6C, 0x04, 0, 0, 0, 0x01, 0, 0, 0});
    auto file = NewStream(kZKFileLittleEndian, bytes);
    ZKValue value = IntegerValue(3);
    EXPECT_EQ(value.ReadFromFile(*file), kZKNoErr);
    // Skipping counts as a successful read of an empty value: the old 3 is gone and the stream
    // stands at the next chunk, ready for the second read.
    EXPECT_TRUE(value.IsEmpty());
    EXPECT_EQ(Position(*file), 20u);
    EXPECT_EQ(value.ReadFromFile(*file), kZKNoErr);
    EXPECT_TRUE(value.IsEqual(BoolValue(true)));
}

// The size field says 9 though four bytes follow, and the read still succeeds. Those four bytes
// are 00 01 00 00, which is 256 in little-endian order and so true. Testing just the first byte
// would give false.
TEST(ZKValueFile, ABoolPayloadOfAnySizeReadsItsFirstNumber) {
    // The size field is not checked against the type's.
    auto file =
        NewStream(kZKFileLittleEndian, {0x62, 0x6F, 0x6F, 0x6C, 0x09, 0, 0, 0, 0x00, 0x01, 0, 0});
    ZKValue value;
    EXPECT_EQ(value.ReadFromFile(*file), kZKNoErr);
    EXPECT_TRUE(value.IsEqual(BoolValue(true)));
}

// The size field claims 64 bytes, but with a count of 0 the reader does not use it to move on. It
// stops at 12, after tag, size and count, and leaves the two 0xEE bytes unread.
TEST(ZKValueFile, AnEmptyDictionaryChunkStopsAfterItsCount) {
    auto file = NewStream(kZKFileLittleEndian,
                          {0x64, 0x69, 0x63, 0x74, 0x40, 0, 0, 0, 0, 0, 0, 0, 0xEE, 0xEE});
    ZKDictionary d;
    d.SetValue("stale", IntegerValue(1));
    EXPECT_EQ(d.ReadFromFile(*file), kZKNoErr);
    EXPECT_TRUE(d.IsEmpty());
    EXPECT_EQ(Position(*file), 12u);
}

TEST(ZKValueFile, KeysFromAFileAreKeptAsTheyAre) {
    // The key "a.b" as one key, then the same key again: the later value wins.
    const Bytes pair = {0x04, 0, 0, 0, 'a',  '.', 'b', 0, 0x69, 0x6E, 0x74, 0x67,
                        0x08, 0, 0, 0, 0x01, 0,   0,   0, 0,    0,    0,    0};
    // The size field is 0 while the count is 2; the entries are read by the count.
    Bytes bytes = {0x64, 0x69, 0x63, 0x74, 0, 0, 0, 0, 0x02, 0, 0, 0};
    bytes.insert(bytes.end(), pair.begin(), pair.end());
    bytes.insert(bytes.end(), pair.begin(), pair.end());
    // The last eight bytes are the second pair's integer, lowest byte first, so this turns its
    // value from 1 into 2 and lets the two pairs be told apart.
    bytes[bytes.size() - 8] = 0x02;
    auto file = NewStream(kZKFileLittleEndian, bytes);
    ZKDictionary d;
    ASSERT_EQ(d.ReadFromFile(*file), kZKNoErr);
    EXPECT_EQ(d.Count(), 1u);
    EXPECT_EQ(d.begin()->first, ZKString("a.b"));
    EXPECT_TRUE(d.begin()->second.IsEqual(IntegerValue(2)));
    // A key path cannot reach it.
    EXPECT_FALSE(d.ContainsKey("a.b"));
}

TEST(ZKValueFile, ATruncatedDictionaryIsOneReadErrorAndEmpty) {
    const ZKDictionary full = DictionaryOfEveryType();
    const Bytes bytes = Written(full, kZKFileLittleEndian);
    // The cuts fall inside the tag (3), inside the count (10), further on in the entries, and one
    // byte before the end.
    for (size_t cut : {size_t{3}, size_t{10}, size_t{40}, bytes.size() / 2, bytes.size() - 1}) {
        LogCapture log;
        auto file = NewStream(kZKFileLittleEndian, Bytes(bytes.begin(), bytes.begin() + cut));
        ZKDictionary d;
        d.SetValue("stale", IntegerValue(1));
        EXPECT_EQ(d.ReadFromFile(*file), kZKErrFileRead) << cut;
        // Both the stale entry and the entries read before the cut must be gone; a failed read
        // leaves no partial dictionary.
        EXPECT_TRUE(d.IsEmpty()) << cut;
        const std::vector<std::string> lines = log.Take();
        // An error met deep inside nested values is logged once, not again by each enclosing
        // reader on the way out.
        ASSERT_EQ(lines.size(), 1u) << cut;
        EXPECT_EQ(lines[0].rfind("# ZKLib Error -890: ", 0), 0u) << lines[0];
    }
}

TEST(ZKValueFile, AWrongSignatureIsRefused) {
    LogCapture log;
    auto file = NewStream(kZKFileLittleEndian, Written(ZKValueArray(), kZKFileLittleEndian));
    ZKDictionary d;
    EXPECT_EQ(d.ReadFromFile(*file), kZKErrChunkSignature);
    // The refused read may have moved the position, so the same array chunk is offered to the skip
    // from its start.
    file->SetPos(0);
    EXPECT_EQ(ZKDictionary::SkipFromFile(*file), kZKErrChunkSignature);
    file = NewStream(kZKFileLittleEndian, Written(ZKDictionary(), kZKFileLittleEndian));
    ZKValueArray a;
    EXPECT_EQ(a.ReadFromFile(*file), kZKErrChunkSignature);
    // Each of the three refusals logs one line.
    EXPECT_EQ(log.Take().size(), 3u);
}

TEST(ZKValueFile, SkippingPassesTheWholeDictionary) {
    Bytes bytes = Written(DictionaryOfEveryType(), kZKFileBigEndian);
    const size_t size = bytes.size();
    // The extra byte lies after the dictionary, so a skip that runs too far has room to do so and
    // shows up in the position.
    bytes.push_back(0x7A);
    auto file = NewStream(kZKFileBigEndian, bytes);
    EXPECT_EQ(ZKDictionary::SkipFromFile(*file), kZKNoErr);
    EXPECT_EQ(Position(*file), size);
}

// A bare dictionary and the same dictionary wrapped in a value are written back to back. The
// second can be read just when the first read stops exactly at its own end, and the end-of-file
// check does the same for the second.
TEST(ZKValueFile, EveryTypeRoundTripsInBothByteOrders) {
    const ZKDictionary d = DictionaryOfEveryType();
    for (unsigned int order : {kZKFileLittleEndian, kZKFileBigEndian}) {
        auto file = NewStream(order);
        ASSERT_EQ(d.WriteToFile(*file), kZKNoErr);
        ASSERT_EQ(DictionaryValue(d).WriteToFile(*file), kZKNoErr);
        file->SetPos(0);
        ZKDictionary back;
        EXPECT_EQ(back.ReadFromFile(*file), kZKNoErr);
        EXPECT_TRUE(back.IsEqual(d)) << order;
        ZKValue value;
        EXPECT_EQ(value.ReadFromFile(*file), kZKNoErr);
        EXPECT_TRUE(value.IsEqual(DictionaryValue(d))) << order;
        EXPECT_TRUE(file->IsEndOfFile(0));
    }
}

TEST(ZKValueFile, EveryTypeRoundTripsThroughDiskFiles) {
    TestFolder folder;
    const ZKDictionary d = DictionaryOfEveryType();
    const ZKFilePath path(folder / "values.bin");
    ASSERT_EQ(d.SaveToBinFile(path), kZKNoErr);
    // The saved file must hold the same bytes as a little-endian memory stream, so SaveToBinFile
    // adds no header of its own. The lambda turns those bytes into a string for the comparison.
    EXPECT_EQ(ReadFileText(folder / "values.bin"), [&] {
        const Bytes bytes = Written(d, kZKFileLittleEndian);
        return std::string(bytes.begin(), bytes.end());
    }());
    ZKDictionary back;
    ASSERT_EQ(back.LoadFromBinFile(path), kZKNoErr);
    EXPECT_TRUE(back.IsEqual(d));

    // A big-endian disk file, written and read through the file object.
    ZKFile out(ZKFilePath(folder / "big.bin"), 0);
    ASSERT_EQ(out.CreateForReadWrite(), kZKNoErr);
    out.SetEndianness(kZKFileBigEndian);
    ASSERT_EQ(d.WriteToFile(out), kZKNoErr);
    ASSERT_EQ(out.Close(), kZKNoErr);
    ZKFile in(ZKFilePath(folder / "big.bin"), 0);
    ASSERT_EQ(in.OpenForRead(), kZKNoErr);
    // The chunks carry no mark of their byte order, so the reader has to be told the order that
    // was used for writing.
    in.SetEndianness(kZKFileBigEndian);
    ZKDictionary bigBack;
    EXPECT_EQ(bigBack.ReadFromFile(in), kZKNoErr);
    EXPECT_TRUE(bigBack.IsEqual(d));
}

TEST(ZKValueFile, AMissingFileGivesTheOpenStatus) {
    TestFolder folder;
    LogCapture log;
    ZKDictionary d;
    d.SetValue("stale", IntegerValue(1));
    EXPECT_EQ(d.LoadFromBinFile(ZKFilePath(folder / "missing.bin")), kZKErrFileCantOpen);
    // A load that cannot even open its file still empties the dictionary, so the caller never goes
    // on with old entries.
    EXPECT_TRUE(d.IsEmpty());
}

TEST(ZKValueFile, AFailedBinarySaveKeepsTheOldFile) {
    TestFolder folder;
    const std::string old = folder.WriteFile("values.bin", "old bytes");
    ZKDictionary d;
    // Each entry takes at least 24 bytes, so the hundred need more than 2400, far beyond the limit
    // of 64 set below, and the save must fail while writing.
    for (int i = 0; i < 100; ++i) d.SetValue(ZKString().Assignf("Key%d", i), IntegerValue(i));
    EXPECT_TRUE(RunWithFileSizeLimit(64, [&] {
        LogCapture log;
        return d.SaveToBinFile(ZKFilePath(old)) == kZKErrFileWrite;
    }));
    EXPECT_EQ(ReadFileText(old), "old bytes");
    // The old file is the folder's one entry, so the failed save leaves no partly written file
    // beside it.
    EXPECT_EQ(CountFolderEntries(folder.Path()), 1);
}

// Arrays nested levels deep around the integer 1, written by hand as a damaged file might be.
Bytes NestedArrays(unsigned int levels) {
    // Each level is an array chunk of 12 bytes with a count of 1 and a size field left at 0, which
    // the array reader does not hold against it.
    const Bytes level = {0x61, 0x72, 0x72, 0x79, 0, 0, 0, 0, 0x01, 0, 0, 0};
    Bytes bytes;
    bytes.reserve(levels * level.size() + 16);
    for (unsigned int i = 0; i < levels; ++i) bytes.insert(bytes.end(), level.begin(), level.end());
    bytes.insert(bytes.end(), {0x69, 0x6E, 0x74, 0x67, 0x08, 0, 0, 0, 0x01, 0, 0, 0, 0, 0, 0, 0});
    return bytes;
}

// The integer in the middle does not count as a level: exactly kZKValueMaxDepth arrays around it
// can be read, and one more cannot. Without a limit, a reader that calls itself for each level
// could use up the stack on the 100000-level stream.
TEST(ZKValueFile, NestingIsLimited) {
    {
        auto file = NewStream(kZKFileLittleEndian, NestedArrays(kZKValueMaxDepth));
        ZKValue value;
        EXPECT_EQ(value.ReadFromFile(*file), kZKNoErr);
        EXPECT_EQ(value.Type(), kZKValueTypeArray);
    }
    for (unsigned int levels : {kZKValueMaxDepth + 1, 100000u}) {
        LogCapture log;
        auto file = NewStream(kZKFileLittleEndian, NestedArrays(levels));
        ZKValue value;
        EXPECT_EQ(value.ReadFromFile(*file), kZKErrFileRead) << levels;
        EXPECT_TRUE(value.IsEmpty());
        const std::vector<std::string> lines = log.Take();
        ASSERT_EQ(lines.size(), 1u);
        // The position is where the first array beyond the limit starts, since each level before
        // it takes 12 bytes. It is the same for both depths, so the reader stops there however
        // much follows. The file name is empty for a memory stream.
        EXPECT_EQ(lines[0], "# ZKLib Error -890: In file \"\" at pos " +
                                std::to_string(12 * kZKValueMaxDepth) +
                                ", values nested deeper than 256 levels.\n");
    }
    // A dictionary reads its values one level deeper.
    Bytes inDictionary = {0x64, 0x69, 0x63, 0x74, 0, 0, 0,   0, 0x01, 0,
                          0,    0,    0x04, 0,    0, 0, 'k', 0, 0,    0};
    // These same bytes are accepted at the top of this test as a value on their own; inside the
    // dictionary they are one level too deep.
    const Bytes nested = NestedArrays(kZKValueMaxDepth);
    inDictionary.insert(inDictionary.end(), nested.begin(), nested.end());
    LogCapture log;
    auto file = NewStream(kZKFileLittleEndian, inDictionary);
    ZKDictionary d;
    EXPECT_EQ(d.ReadFromFile(*file), kZKErrFileRead);
}

// Copies the value in the machine's own byte order, so the little-endian streams built with it
// need a little-endian machine. The four bytes from at on must already exist, as nothing is
// resized here.
void PutU32(Bytes* bytes, size_t at, uint32_t value) {
    std::memcpy(bytes->data() + at, &value, 4);
}

// A little-endian "arry" of size bytes made of 16-byte cells: a "bina" chunk of size 0 whose count
// claims the rest of the file, then a word 0 that a reader back at the block chunk's end reads as
// the size of a chunk of unknown kind, which it skips. Read as written, every block would copy
// the rest of the file.
Bytes OverlappingBlocks(size_t size) {
    const size_t cells = (size - 12) / 16;
    Bytes bytes(size, 0);
    std::memcpy(bytes.data(), "arry", 4);
    PutU32(&bytes, 4, static_cast<uint32_t>(size - 8));
    // A cell counts as two values, the block and the unknown chunk a reader finds after it. For
    // 256 KB there are 16383 cells, hence a count of 32766.
    PutU32(&bytes, 8, static_cast<uint32_t>(2 * cells));
    for (size_t at = 12; at + 16 <= size; at += 16) {
        std::memcpy(bytes.data() + at, "bina", 4);
        // A block's data would start 12 bytes into its cell, so this count reaches exactly to the
        // end of the file. In a 256 KB file the first claims 262120 bytes and the last 8, together
        // about 2 GB.
        PutU32(&bytes, at + 8, static_cast<uint32_t>(size - at - 12));
    }
    return bytes;
}

// A "bina" chunk of the given size field and count, then payload bytes (enough of them that the
// few bytes a refusal's log line takes stay far below the file's size).
Bytes Block(uint32_t size, uint32_t count, size_t payload) {
    Bytes bytes = {'b', 'i', 'n', 'a', 0, 0, 0, 0, 0, 0, 0, 0};
    PutU32(&bytes, 4, size);
    PutU32(&bytes, 8, count);
    bytes.resize(bytes.size() + payload, 0x5A);
    return bytes;
}

TEST(ZKValueFile, ABlockIsReadInsideItsChunk) {
    // A block needs a chunk size of at least its count plus 4 for the count field. In the second
    // row a size of 8 leaves room for 4 bytes, not 4096. In the third, a size of 0 cannot hold
    // even the count. In the last, size and count agree with each other, so just the end of the
    // file disproves them, and adding the 8 header bytes to the size in 32 bits would wrap to 0.
    const struct Row {
        const char* what;
        Bytes bytes;
    } rows[] = {
        {"a 256 KB file of blocks claiming the rest of it", OverlappingBlocks(256 * 1024)},
        {"a count past its chunk, inside the file", Block(8, 4096, 4 + 4096)},
        {"a chunk too short for its count", Block(0, 0, 4096)},
        {"a chunk that ends beyond the file", Block(0xFFFFFFF8, 0xFFFFFFF4, 4096)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        LogCapture log;
        auto file = NewStream(kZKFileLittleEndian, row.bytes);
        ZKValue value;
        // Declared after the stream so that building the file's own bytes stays out of the
        // measured total.
        AllocationWatch allocations;
        EXPECT_EQ(value.ReadFromFile(*file), kZKErrFileRead);
        if (AllocationWatch::Available()) {
            // The total allocated must stay within the file's size, so a claimed length has to be
            // checked before memory is taken for it.
            EXPECT_LE(allocations.TotalBytes(), row.bytes.size());
        }
        EXPECT_TRUE(value.IsEmpty());
        const std::vector<std::string> lines = log.Take();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].rfind("# ZKLib Error -890: ", 0), 0u) << lines[0];
    }
}

// The count is 0xFFFFFFFF, but just eight zero bytes follow, which form one complete empty value.
// The first element can be read and the second meets the end of the file. The array must then be
// empty again, with one line logged.
TEST(ZKValueFile, HugeCountsFailAtTheEndOfTheFile) {
    LogCapture log;
    auto file = NewStream(kZKFileLittleEndian, {0x61, 0x72, 0x72, 0x79, 0, 0, 0, 0, 0xFF, 0xFF,
                                                0xFF, 0xFF, 0,    0,    0, 0, 0, 0, 0,    0});
    ZKValueArray array;
    EXPECT_EQ(array.ReadFromFile(*file), kZKErrFileRead);
    EXPECT_TRUE(array.empty());
    EXPECT_EQ(log.Take().size(), 1u);
}

}  // namespace
