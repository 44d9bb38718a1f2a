/*
 * Pins down the bytes that numbers, chunks, strings, blocks and counted arrays take in a file, and
 * what their readers do with damaged input. A typical test writes into a MemoryStream, compares
 * its bytes or position, rewinds it and reads the values back in the order they were written,
 * since plain values carry no type marks. The byte order belongs to the stream's file; signatures
 * and single-byte values ignore it. A chunk's header goes first and its size is settled once the
 * payload is written, inner chunks before outer ones. Failed reads return a status, and LogCapture
 * collects what they log.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "FileTestSupport.h"
#include "LogCapture.h"
#include "MemoryStream.h"
#include "graphics/geometry/ZGColor.h"
#include "graphics/geometry/ZGPoint.h"
#include "graphics/geometry/ZGRect.h"
#include "kernel/files/ZKFile.h"
#include "kernel/files/ZKFileChunk.h"
#include "kernel/files/ZKFilePath.h"
#include "kernel/files/ZKFileTyped.h"
#include "kernel/memory/ZKMemoryBlock.h"
#include "kernel/system/ZKStatus.h"
#include "kernel/text/ZKString.h"

namespace {

using Bytes = std::vector<unsigned char>;

using Stream = MemoryStream;

// The number is 0x01020304, so each byte shows where it went: big-endian order gives 1, 2, 3, 4
// and little-endian the reverse.
TEST(FileTyped, NumbersFollowTheOrderArgument) {
    struct Case {
        // A callOrder of 0 keeps the file's own order. 1 gives big-endian bytes in a little-endian
        // file, and 2 gives little-endian bytes in a big-endian one.
        unsigned int fileOrder, callOrder;
        Bytes expected;
    };
    const Case cases[] = {
        {kZKFileLittleEndian, 0, {0x04, 0x03, 0x02, 0x01}},
        {kZKFileLittleEndian, 1, {0x01, 0x02, 0x03, 0x04}},
        {kZKFileBigEndian, 0, {0x01, 0x02, 0x03, 0x04}},
        {kZKFileBigEndian, 2, {0x04, 0x03, 0x02, 0x01}},
    };
    for (const Case& c : cases) {
        Stream s(c.fileOrder);
        ASSERT_EQ(ZKFileWriteUInt32(s.file(), 16909060u, c.callOrder), 0);
        EXPECT_EQ(s.bytes(), c.expected) << c.fileOrder << "/" << c.callOrder;
        s.rewind();
        uint32_t back = 0;
        // The reader must be given the same order argument as the writer: the bytes do not record
        // which order was used.
        ASSERT_EQ(ZKFileReadUInt32(s.file(), &back, c.callOrder), 0);
        EXPECT_EQ(back, 16909060u);
    }
}

// A signature reads as text in a dump of either kind of file, because its first character is the
// top byte of the number and is written first: 'd' is 0x64, so "dict" is 0x64696374.
TEST(FileTyped, SignaturesAreBigEndianInEveryFile) {
    for (unsigned int order : {kZKFileLittleEndian, kZKFileBigEndian}) {
        Stream s(order);
        ASSERT_EQ(ZKFileWriteSignat32(s.file(), ZKFourCC("dict")), 0);
        EXPECT_EQ(s.bytes(), (Bytes{0x64, 0x69, 0x63, 0x74}));
    }
    EXPECT_EQ(ZKFourCC("dict"), 0x64696374u);
}

TEST(FileTyped, EveryWidthRoundTripsInBothOrders) {
    for (unsigned int order : {kZKFileLittleEndian, kZKFileBigEndian}) {
        Stream s(order);
        ZKFile& f = s.file();
        ASSERT_EQ(ZKFileWriteSInt8(f, -3), 0);
        ASSERT_EQ(ZKFileWriteUInt16(f, 0xBEEF), 0);
        ASSERT_EQ(ZKFileWriteSInt16(f, -12345), 0);
        ASSERT_EQ(ZKFileWriteSInt32(f, -7), 0);
        ASSERT_EQ(ZKFileWriteUInt64(f, 0x0102030405060708ull), 0);
        ASSERT_EQ(ZKFileWriteSInt64(f, -1234567890123ll), 0);
        // The value is passed as a double but stored in 4 bytes, so it is rounded to the nearest
        // float here and comes back as that float widened to double, not as 1.1.
        ASSERT_EQ(ZKFileWriteFloat32(f, 1.1), 0);
        ASSERT_EQ(ZKFileWriteFloat64(f, -2.75), 0);
        ASSERT_EQ(ZKFileWriteZGRect(f, ZGRect{1.5, -2, 3, 4.25}), 0);
        ASSERT_EQ(ZKFileWriteZGPoint(f, ZGPoint{7, 8}), 0);
        ASSERT_EQ(ZKFileWriteZGColor(f, ZGColor{1, 2, 3, 4}), 0);
        ASSERT_EQ(ZKFileWriteBool(f, true), 0);
        // Nothing is padded between values: the sum is 90 bytes, with 32 for the four doubles of a
        // rectangle, 16 for a point and 4 for a colour.
        EXPECT_EQ(s.bytes().size(), 1u + 2 + 2 + 4 + 8 + 8 + 4 + 8 + 32 + 16 + 4 + 1);
        s.rewind();
        int8_t i8;
        uint16_t u16;
        int16_t i16;
        int32_t i32;
        uint64_t u64;
        int64_t i64;
        double f32, f64;
        ZGRect r;
        ZGPoint p;
        ZGColor c;
        bool b = false;
        ASSERT_EQ(ZKFileReadSInt8(f, &i8), 0);
        ASSERT_EQ(ZKFileReadUInt16(f, &u16), 0);
        ASSERT_EQ(ZKFileReadSInt16(f, &i16), 0);
        ASSERT_EQ(ZKFileReadSInt32(f, &i32), 0);
        ASSERT_EQ(ZKFileReadUInt64(f, &u64), 0);
        ASSERT_EQ(ZKFileReadSInt64(f, &i64), 0);
        ASSERT_EQ(ZKFileReadFloat32(f, &f32), 0);
        ASSERT_EQ(ZKFileReadFloat64(f, &f64), 0);
        ASSERT_EQ(ZKFileReadZGRect(f, &r), 0);
        ASSERT_EQ(ZKFileReadZGPoint(f, &p), 0);
        ASSERT_EQ(ZKFileReadZGColor(f, &c), 0);
        ASSERT_EQ(ZKFileReadBool(f, &b), 0);
        EXPECT_EQ(i8, -3);
        EXPECT_EQ(u16, 0xBEEF);
        EXPECT_EQ(i16, -12345);
        EXPECT_EQ(i32, -7);
        EXPECT_EQ(u64, 0x0102030405060708ull);
        EXPECT_EQ(i64, -1234567890123ll);
        EXPECT_EQ(f32, static_cast<double>(1.1f));
        EXPECT_EQ(f64, -2.75);
        EXPECT_EQ(r.x0, 1.5);
        EXPECT_EQ(r.y0, -2.0);
        EXPECT_EQ(r.x1, 3.0);
        EXPECT_EQ(r.y1, 4.25);
        EXPECT_EQ(p.x, 7.0);
        EXPECT_EQ(p.y, 8.0);
        EXPECT_EQ(c.red, 1);
        EXPECT_EQ(c.alpha, 4);
        EXPECT_TRUE(b);
    }
}

// Single bytes have no order to convert, so a colour keeps red, green, blue, alpha even in a
// big-endian file. Swapping it as one 32-bit number would give 0x40 first.
TEST(FileTyped, ColoursAndBoolsAreSingleBytes) {
    Stream big(kZKFileBigEndian);
    ASSERT_EQ(ZKFileWriteZGColor(big.file(), ZGColor{0x10, 0x20, 0x30, 0x40}), 0);
    ASSERT_EQ(ZKFileWriteBool(big.file(), true), 0);
    EXPECT_EQ(big.bytes(), (Bytes{0x10, 0x20, 0x30, 0x40, 0x01})) << "colours are never converted";

    // True is written as 1, but a reader takes another nonzero byte, here 0x7F, as true as well.
    Stream odd(Bytes{0x7F});
    bool value = false;
    ASSERT_EQ(ZKFileReadBool(odd.file(), &value), 0);
    EXPECT_TRUE(value);
}

// Each double is reversed within its own 8 bytes, and x stays before y: 1.0 is 0x3FF0000000000000
// and 2.0 is 0x4000000000000000. Reversing the 16 bytes as a whole would put y first.
TEST(FileTyped, PointWrittenBigEndianConvertsEachField) {
    Stream s(kZKFileBigEndian);
    ASSERT_EQ(ZKFileWriteZGPoint(s.file(), ZGPoint{1.0, 2.0}), 0);
    EXPECT_EQ(s.bytes(), (Bytes{0x3F, 0xF0, 0, 0, 0, 0, 0, 0, 0x40, 0x00, 0, 0, 0, 0, 0, 0}));
}

// The layout is the outer header at 0, the inner header at 8, its 4-byte payload at 16 and the
// empty chunk's header at 20, ending at 28. A size leaves out the chunk's own 8-byte header but
// counts the whole of the chunks inside, so the outer one is 28 - 8 = 20.
TEST(FileChunk, NestedChunksGetTheirSizes) {
    for (unsigned int order : {kZKFileLittleEndian, kZKFileBigEndian}) {
        Stream s(order);
        ZKFile& f = s.file();
        ZKFileChunk outer, inner, empty;
        outer.signature = ZKFourCC("outr");
        inner.signature = ZKFourCC("innr");
        empty.signature = ZKFourCC("none");
        ASSERT_EQ(ZKFileWriteChunkHeader(f, outer), 0);
        ASSERT_EQ(ZKFileWriteChunkHeader(f, inner), 0);
        ASSERT_EQ(ZKFileWriteUInt32(f, 2), 0);
        // Completing a chunk takes the current position as its end, so it must come right after
        // the chunk's last payload byte. Writing then goes on from that end, where the next header
        // belongs.
        ASSERT_EQ(ZKFileWriteChunkComplete(f, inner), 0);
        ASSERT_EQ(ZKFileWriteChunkHeader(f, empty), 0);
        ASSERT_EQ(ZKFileWriteChunkComplete(f, empty), 0);
        ASSERT_EQ(ZKFileWriteChunkComplete(f, outer), 0);
        EXPECT_EQ(inner.size, 4u);
        EXPECT_EQ(empty.size, 0u);
        EXPECT_EQ(outer.size, 12u + 8u) << "the outer size counts the inner headers";
        EXPECT_EQ(s.pos(), 28u);

        s.rewind();
        ZKFileChunk read;
        // The signature set here is the one wanted; the size is filled in from the file.
        read.signature = ZKFourCC("outr");
        ASSERT_EQ(ZKFileCheckChunkHeader(f, &read), 0);
        EXPECT_EQ(read.size, 20u);
        ZKFileChunk first;
        ASSERT_EQ(ZKFileReadChunkHeader(f, &first), 0);
        EXPECT_EQ(first.signature, ZKFourCC("innr"));
        // The inner payload runs from 16 to 20, so this lands on the second header even though its
        // number was never read.
        ASSERT_EQ(ZKFileGotoChunkEnd(f, first), 0) << "skips the payload that was not read";
        ZKFileChunk second;
        ASSERT_EQ(ZKFileReadChunkHeader(f, &second), 0);
        EXPECT_EQ(second.size, 0u);
        ASSERT_EQ(ZKFileGotoChunkEnd(f, second), 0);
        EXPECT_EQ(s.pos(), 28u);
    }
}

TEST(FileChunk, ABoundCountsTheBytesLeftToItsChunksEnd) {
    // The payload of "outr" (8 to 32) holds "innr" (payload 16 to 24) and 8 more bytes; 16 bytes
    // follow it.
    Bytes bytes = {'o', 'u', 't', 'r', 24, 0, 0, 0, 'i', 'n', 'n', 'r', 8, 0, 0, 0};
    bytes.resize(48, 0);
    Stream s(bytes);
    ZKFile& f = s.file();
    // Whether exactly n bytes are left at the position: n are, n + 1 are not.
    auto leaves = [&](unsigned long long n) {
        LogCapture log;
        const bool left = ZKFileCheckBytesLeft(f, n) == 0;
        const bool notMore = ZKFileCheckBytesLeft(f, n + 1) == kZKErrFileRead;
        return left && notMore && log.Take().size() == 1;
    };
    ZKFileChunk outer, inner;
    ASSERT_EQ(ZKFileReadChunkHeader(f, &outer), 0);
    EXPECT_TRUE(leaves(40)) << "no bound: the file's end";
    {
        // A bound works for as long as it is in scope: it limits reads to its chunk's end, 32 - 8
        // = 24 bytes from here, and its destructor brings back the limit that held before. Bounds
        // must therefore be nested like the chunks.
        const ZKFileChunkBound outerBound(f, outer);
        EXPECT_TRUE(leaves(24));
        ASSERT_EQ(ZKFileReadChunkHeader(f, &inner), 0);
        {
            const ZKFileChunkBound innerBound(f, inner);
            EXPECT_TRUE(leaves(8));
        }
        EXPECT_TRUE(leaves(16)) << "the enclosing bound is back";
        ZKFileChunk greedy = inner;
        // From 16 this claims to reach 1016, but a bound can only narrow the one around it, so the
        // limit stays at 32 and 16 bytes are left.
        greedy.size = 1000;
        const ZKFileChunkBound greedyBound(f, greedy);
        EXPECT_TRUE(leaves(16)) << "a chunk claiming more than the one around it";
    }
    // With the outer bound gone the limit is the file's end again: 48 - 16 = 32.
    EXPECT_TRUE(leaves(32));
    ZKFileChunk beyond = outer;
    beyond.size = 1000;
    const ZKFileChunkBound beyondBound(f, beyond);
    EXPECT_TRUE(leaves(32)) << "a chunk claiming more than the file";

    // Past a bound's end no byte is left, not even none.
    ASSERT_EQ(f.SetPos(40), 0);
    LogCapture log;
    // The chunk remembers where its payload lies, so the bound ends at 24 although it is made at
    // position 40. An end counted from the current position would be 48 and would let the check
    // below pass.
    const ZKFileChunkBound innerBound(f, inner);
    EXPECT_EQ(ZKFileCheckBytesLeft(f, 0), kZKErrFileRead);
    EXPECT_EQ(ZKFileCheckInsideChunk(f, inner), kZKErrFileRead);
    EXPECT_EQ(ZKFileCheckInsideChunk(f, outer), kZKErrFileRead);
    // The position may equal a chunk's end, as it does after the last payload byte. The check goes
    // by the chunk it is given: the inner bound, which ends at 24, is still in force here.
    ASSERT_EQ(f.SetPos(32), 0);
    EXPECT_EQ(ZKFileCheckInsideChunk(f, outer), 0) << "at the chunk's end";
    // One message for each of the three refusals; the check that passed adds none.
    EXPECT_EQ(log.Take().size(), 3u);
}

// The order changes the size and the payload number but not the signature. The size is 4 in both,
// for the one number inside.
TEST(FileChunk, DictChunkBytesInBothOrders) {
    struct Case {
        unsigned int order;
        Bytes expected;
    };
    const Case cases[] = {
        {kZKFileLittleEndian, {0x64, 0x69, 0x63, 0x74, 4, 0, 0, 0, 2, 0, 0, 0}},
        {kZKFileBigEndian, {0x64, 0x69, 0x63, 0x74, 0, 0, 0, 4, 0, 0, 0, 2}},
    };
    for (const Case& c : cases) {
        Stream s(c.order);
        ZKFileChunk chunk;
        chunk.signature = ZKFourCC("dict");
        ASSERT_EQ(ZKFileWriteChunkHeader(s.file(), chunk), 0);
        ASSERT_EQ(ZKFileWriteUInt32(s.file(), 2), 0);
        ASSERT_EQ(ZKFileWriteChunkComplete(s.file(), chunk), 0);
        EXPECT_EQ(s.bytes(), c.expected);
    }
}

// On a mismatch the caller still gets the signature and size that were found, so it can tell which
// chunk is there or skip it. The message names position 4, just after the signature, while the
// stream ends at 8, after the size.
TEST(FileChunk, WrongSignatureIsLoggedAndLeavesThePositionAfterTheHeader) {
    Stream s(Bytes{'a', 'r', 'r', 'y', 6, 0, 0, 0, 1, 2, 3, 4, 5, 6});
    LogCapture capture;
    ZKFileChunk chunk;
    chunk.signature = ZKFourCC("dict");
    EXPECT_EQ(ZKFileCheckChunkHeader(s.file(), &chunk), kZKErrChunkSignature);
    EXPECT_EQ(chunk.signature, ZKFourCC("arry"));
    EXPECT_EQ(chunk.size, 6u);
    EXPECT_EQ(s.pos(), 8u);
    EXPECT_EQ(
        capture.Take(),
        std::vector<std::string>{
            "# ZKLib Error -880: In file \"\" at pos 4, want chunk [dict] but has [arry].\n"});

    s.rewind();
    uint32_t found = 0;
    EXPECT_EQ(ZKFileCheckSignat32(s.file(), ZKFourCC("dict"), &found), kZKErrChunkSignature);
    EXPECT_EQ(found, ZKFourCC("arry"));
    // Take also empties the capture, so only the message of the second check is counted here.
    EXPECT_EQ(capture.Take().size(), 1u);
}

// With exactly four bytes left the answer is no, even when they match, and nothing is read. The
// last argument says whether to return to the start after a match; when it is false, the four
// bytes stay consumed even if they differ.
TEST(FileChunk, IsSignatNeedsMoreThanFourBytesLeft) {
    Stream exact(Bytes{'d', 'i', 'c', 't'});
    EXPECT_FALSE(ZKFileIsSignat32(exact.file(), ZKFourCC("dict"), true));
    EXPECT_EQ(exact.pos(), 0u) << "nothing read";

    Stream more(Bytes{'d', 'i', 'c', 't', 0});
    EXPECT_TRUE(ZKFileIsSignat32(more.file(), ZKFourCC("dict"), true));
    EXPECT_EQ(more.pos(), 0u);
    EXPECT_FALSE(ZKFileIsSignat32(more.file(), ZKFourCC("arry"), false));
    EXPECT_EQ(more.pos(), 4u);
}

// Padding runs to the next multiple of 8 of the position and is nothing when already there: 8 + 5
// = 13 takes 3 bytes to reach 16.
TEST(FileChunk, PaddingAndZeros) {
    Stream s;
    ASSERT_EQ(ZKFileWriteZeros(s.file(), 8), 0);
    ASSERT_EQ(ZKFileWritePadding64(s.file()), 0);
    EXPECT_EQ(s.pos(), 8u) << "aligned: nothing written";
    ASSERT_EQ(ZKFileWriteZeros(s.file(), 5), 0);
    ASSERT_EQ(ZKFileWritePadding64(s.file()), 0);
    EXPECT_EQ(s.pos(), 16u);
    ASSERT_EQ(ZKFileWriteZeros(s.file(), 40000), 0);
    EXPECT_EQ(s.bytes().size(), 40016u);
    for (unsigned char b : s.bytes()) ASSERT_EQ(b, 0);

    s.file().SetPos(13);
    ASSERT_EQ(ZKFileReadPadding64(s.file()), 0);
    EXPECT_EQ(s.pos(), 16u);

    Stream shortFile(Bytes{1, 2, 3});
    // From 1 the padding would run to 8, which needs 7 bytes, but only 2 are left.
    shortFile.file().SetPos(1);
    LogCapture capture;
    EXPECT_EQ(ZKFileReadPadding64(shortFile.file()), kZKErrFileRead);
}

// The leading count is of UTF-8 bytes with the zero padding included, so "abc" stores 4 and the
// reader has to drop the zeros at the end. "abcd" fills its four bytes and gets no terminator, and
// an empty string is its count alone.
TEST(FileString, FormsArePaddedToFourBytes) {
    struct Case {
        const char* text;
        Bytes expected;
    };
    const Case cases[] = {
        {"abc", {4, 0, 0, 0, 'a', 'b', 'c', 0}},
        {"abcd", {4, 0, 0, 0, 'a', 'b', 'c', 'd'}},
        {"", {0, 0, 0, 0}},
        {"\x8E", {4, 0, 0, 0, 0xC3, 0xA9, 0, 0}},  // Mac Roman é is two UTF-8 bytes
    };
    for (const Case& c : cases) {
        Stream s;
        ASSERT_EQ(ZKFileWriteZKString(s.file(), ZKString(c.text)), 0);
        EXPECT_EQ(s.bytes(), c.expected) << c.text;
        s.rewind();
        // Starting from other text shows that reading replaces it, also when the stored string is
        // empty.
        ZKString back("stale");
        ASSERT_EQ(ZKFileReadZKString(s.file(), &back), 0);
        EXPECT_EQ(back.str(), c.text);
        s.rewind();
        ASSERT_EQ(ZKString::SkipFromFile(s.file()), 0);
        EXPECT_EQ(s.pos(), c.expected.size());
    }
}

// Three outcomes: a character that Mac Roman lacks becomes '?', bytes that are not UTF-8 give an
// empty string with status 0, and a length the file cannot hold is an error. Callers cannot tell
// the second from a string stored empty by the status.
TEST(FileString, ForeignCharactersAndBadBytesOnReading) {
    Stream foreign(Bytes{4, 0, 0, 0, 0xC5, 0x81, 'a', 0});  // Ł, outside Mac Roman
    ZKString text;
    ASSERT_EQ(text.ReadFromFile(foreign.file()), 0);
    EXPECT_EQ(text.str(), "?a");

    Stream invalid(Bytes{4, 0, 0, 0, 0xFF, 'a', 'b', 'c'});
    text = "stale";
    EXPECT_EQ(text.ReadFromFile(invalid.file()), 0) << "the read itself succeeds";
    EXPECT_TRUE(text.IsEmpty());

    // A length far beyond the bytes left fails without reserving room for it.
    Stream damaged(Bytes{0xFC, 0xFF, 0xFF, 0x7F, 'a', 'b', 'c', 'd'});
    // The length is 0x7FFFFFFC, about 2 GB, with 4 bytes behind it.
    LogCapture capture;
    text = "stale";
    EXPECT_EQ(text.ReadFromFile(damaged.file()), kZKErrFileRead);
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(capture.Take().size(), 1u);
}

// Each slash is stored as the byte 1 and turned back on reading. The path's 8 bytes need no
// padding, so skipping it ends at 4 + 8 = 12.
TEST(FileString, PathsStoreSlashesAsOne) {
    Stream s;
    ASSERT_EQ(ZKFileWriteZKFilePath(s.file(), ZKFilePath("/a/b.txt")), 0);
    EXPECT_EQ(s.bytes(), (Bytes{8, 0, 0, 0, 0x01, 'a', 0x01, 'b', '.', 't', 'x', 't'}));
    s.rewind();
    ZKFilePath back;
    ASSERT_EQ(ZKFileReadZKFilePath(s.file(), &back), 0);
    EXPECT_EQ(back.String().str(), "/a/b.txt");
    s.rewind();
    ASSERT_EQ(ZKFilePath::SkipFromFile(s.file()), 0);
    EXPECT_EQ(s.pos(), 12u);
}

// The payload is a byte count, the bytes and zeros up to a multiple of four. For five bytes the
// chunk size is 4 + 5 + 3 = 12 while the count stays 5, which is how the reader tells data from
// padding.
TEST(FileBlock, BinaChunksArePaddedAndSkipExtraPayload) {
    const unsigned char five[] = {1, 2, 3, 4, 5};
    Stream s;
    ASSERT_EQ(ZKMemoryBlock(five, 5).WriteToFile(s.file()), 0);
    EXPECT_EQ(s.bytes(),
              (Bytes{0x62, 0x69, 0x6E, 0x61, 0x0C, 0, 0, 0, 5, 0, 0, 0, 1, 2, 3, 4, 5, 0, 0, 0}));
    s.rewind();
    ZKMemoryBlock back;
    ASSERT_EQ(back.ReadFromFile(s.file()), 0);
    EXPECT_EQ(back, ZKMemoryBlock(five, 5));

    Stream four;
    ASSERT_EQ(ZKMemoryBlock(five, 4).WriteToFile(four.file()), 0);
    EXPECT_EQ(four.bytes().size(), 16u);
    EXPECT_EQ(four.bytes()[4], 8) << "no padding: chunk size 4 + 4";
    Stream none;
    ASSERT_EQ(ZKMemoryBlock().WriteToFile(none.file()), 0);
    EXPECT_EQ(none.bytes(), (Bytes{0x62, 0x69, 0x6E, 0x61, 4, 0, 0, 0, 0, 0, 0, 0}));

    // A chunk larger than its padded bytes: the reader lands at the chunk's end.
    Stream roomy(
        Bytes{0x62, 0x69, 0x6E, 0x61, 12, 0, 0, 0, 2, 0, 0, 0, 9, 8, 0, 0, 7, 7, 7, 7, 0xEE});
    // The two bytes and their padding end at 16, but the chunk ends at 8 + 12 = 20. Stopping at 16
    // would make the next reader take the 7s for a header.
    ASSERT_EQ(back.ReadFromFile(roomy.file()), 0);
    EXPECT_EQ(back.Size(), 2u);
    EXPECT_EQ(roomy.pos(), 20u);
}

// The cases are a wrong signature, a count of 9 with 2 bytes left, a count of 0xFFFFFFFF with none
// left, and a header cut short. Rounding that largest count up to a multiple of four in 32 bits
// would wrap to 0, so it also guards the size arithmetic.
TEST(FileBlock, DamagedBinaChunksLeaveTheBlockEmpty) {
    LogCapture capture;
    struct Case {
        Bytes bytes;
        int status;
    };
    const Case cases[] = {
        {{'d', 'i', 'c', 't', 4, 0, 0, 0, 0, 0, 0, 0}, kZKErrChunkSignature},
        {{0x62, 0x69, 0x6E, 0x61, 8, 0, 0, 0, 9, 0, 0, 0, 1, 2}, kZKErrFileRead},
        {{0x62, 0x69, 0x6E, 0x61, 8, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}, kZKErrFileRead},
        {{0x62, 0x69}, kZKErrFileRead},
    };
    for (const Case& c : cases) {
        Stream s(c.bytes);
        const unsigned char old[] = {1};
        // The block starts with a byte in it, so being empty afterwards means that the failed read
        // dropped the old content.
        ZKMemoryBlock block(old, 1);
        EXPECT_EQ(block.ReadFromFile(s.file()), c.status);
        EXPECT_TRUE(block.IsEmpty());
    }
}

// An array is a 4-byte element count followed by its elements without padding: two ints take 4 + 8
// bytes, one rectangle 4 + 32 and two 16-bit characters 4 + 4.
TEST(FileNumbers, CountedArrays) {
    for (unsigned int order : {kZKFileLittleEndian, kZKFileBigEndian}) {
        Stream s(order);
        ZTNumberArray<int, int, 32> ids;
        ids.push_back(1);
        ids.push_back(-2);
        ZGRectArray rects;
        rects.push_back(ZGRect{1, 2, 3, 4});
        ZKUniStringArray units{0x41, 0x20AC};
        ASSERT_EQ(ZKFileWriteNumbersT(s.file(), ids), 0);
        ASSERT_EQ(ZKFileWriteNumbersT(s.file(), rects), 0);
        ASSERT_EQ(ZKFileWriteZKUniChars(s.file(), units), 0);
        ASSERT_EQ(ZKFileWriteNumbersT(s.file(), ZTNumberArray<int, int, 32>()), 0);
        EXPECT_EQ(s.bytes().size(), 4u + 8 + 4 + 32 + 4 + 4 + 4);
        s.rewind();
        ZTNumberArray<int, int, 32> idsBack;
        ZGRectArray rectsBack;
        ZKUniStringArray unitsBack;
        ASSERT_EQ(ZKFileReadNumbersT(s.file(), &idsBack), 0);
        ASSERT_EQ(ZKFileReadNumbersT(s.file(), &rectsBack), 0);
        ASSERT_EQ(ZKFileReadZKUniChars(s.file(), &unitsBack), 0);
        EXPECT_EQ(idsBack, ids);
        ASSERT_EQ(rectsBack.size(), 1u);
        EXPECT_EQ(rectsBack[0].y1, 4.0);
        EXPECT_EQ(unitsBack, units);
        const unsigned long long before = s.pos();
        // The 5 must be gone after reading a count of 0, which replaces the content like any other
        // count.
        ZTNumberArray<int, int, 32> empty{5};
        ASSERT_EQ(ZKFileReadNumbersT(s.file(), &empty), 0);
        EXPECT_TRUE(empty.empty());
        EXPECT_EQ(s.pos(), before + 4) << "a count of 0 reads 4 bytes";

        s.rewind();
        // Skipping goes by the count in the file and the element size: 4 + 2 * 4 = 12, the start
        // of the rectangles.
        ASSERT_EQ(ZKFileSkipNumbersT(s.file(), ids), 0);
        EXPECT_EQ(s.pos(), 12u);
    }
}

// The count is 0x0FFFFFFF, which for doubles means almost 2 GB, against 4 bytes left. The old
// element is dropped on this failure too.
TEST(FileNumbers, AHugeCountIsRefusedBeforeSizingTheArray) {
    LogCapture capture;
    Stream s(Bytes{0xFF, 0xFF, 0xFF, 0x0F, 1, 2, 3, 4});
    ZTNumberArray<double> values{1.0};
    EXPECT_EQ(ZKFileReadNumbersT(s.file(), &values), kZKErrFileRead);
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(capture.Take().size(), 1u);
}

// The first file is closed before the second opens the same path, so the values come from disk.
// The byte order is set on both objects because the file does not record it.
TEST(FileTyped, DiskFilesBehaveLikeStreams) {
    TestFolder folder;
    const std::string path = folder / "typed.bin";
    {
        ZKFile file(ZKFilePath(path.c_str()), 0);
        file.SetEndianness(kZKFileBigEndian);
        ASSERT_EQ(file.CreateForReadWrite(), 0);
        ZKFileChunk chunk;
        chunk.signature = ZKFourCC("test");
        ASSERT_EQ(ZKFileWriteChunkHeader(file, chunk), 0);
        ASSERT_EQ(ZKFileWriteZKString(file, ZKString("disk")), 0);
        ASSERT_EQ(ZKFileWriteFloat64(file, 0.5), 0);
        ASSERT_EQ(ZKFileWriteChunkComplete(file, chunk), 0);
        ASSERT_EQ(file.Close(), 0);
    }
    ZKFile file(ZKFilePath(path.c_str()), 0);
    file.SetEndianness(kZKFileBigEndian);
    ASSERT_EQ(file.OpenForRead(), 0);
    ZKFileChunk chunk;
    chunk.signature = ZKFourCC("test");
    ASSERT_EQ(ZKFileCheckChunkHeader(file, &chunk), 0);
    // The string takes 4 + 4 bytes and the double 8, which makes 16.
    EXPECT_EQ(chunk.size, 16u);
    ZKString text;
    double value = 0;
    ASSERT_EQ(ZKFileReadZKString(file, &text), 0);
    ASSERT_EQ(ZKFileReadFloat64(file, &value), 0);
    EXPECT_EQ(text.str(), "disk");
    EXPECT_EQ(value, 0.5);
    ASSERT_EQ(ZKFileGotoChunkEnd(file, chunk), 0);
    EXPECT_TRUE(file.IsEndOfFile(1));
}

}  // namespace
