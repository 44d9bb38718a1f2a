// The digest that tells whether bytes are the same without a copy of them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kernel/values/ZKDigest.h"

namespace {

// Bytes of every value, then a tail that is not a whole stripe.
std::string Pattern(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
    return bytes;
}

// The values the reference implementation of XXH64 gives with seed 0: a digest that other tools
// compute alike.
TEST(Digest, IsXXH64WithSeedZero) {
    std::string mixed;
    for (int round = 0; round < 4; ++round) {
        for (int value = 0; value < 256; ++value) mixed += static_cast<char>(value);
    }
    mixed += "xyz";
    const struct {
        std::string bytes;
        uint64_t digest;
    } cases[] = {
        {"", 0xEF46DB3751D8E999ull},
        {"a", 0xD24EC4F1A98C6E5Bull},
        {"abc", 0x44BC2CF5AD770999ull},
        {"0123456789abcdef0123456789abcdef", 0x642A94958E71E6C5ull},
        {"Nobody inspects the spammish repetition", 0xFBCEA83C8A378BF1ull},
        {mixed, 0xE146CB31B65BC21Aull},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.size());
        EXPECT_EQ(ZKDigest::Of(c.bytes.data(), c.bytes.size()), c.digest);
    }
}

// A file read a block at a time gives the digest of its whole bytes, however they were cut, and
// one byte changed anywhere gives another.
TEST(Digest, DoesNotDependOnHowTheBytesAreCut) {
    const std::string bytes = Pattern(5000);
    const uint64_t whole = ZKDigest::Of(bytes.data(), bytes.size());
    for (const size_t piece : {size_t{1}, size_t{3}, size_t{8}, size_t{31}, size_t{32}, size_t{33},
                               size_t{100}, size_t{4096}}) {
        SCOPED_TRACE(piece);
        ZKDigest digest;
        for (size_t at = 0; at < bytes.size(); at += piece) {
            digest.Add(bytes.data() + at, std::min(piece, bytes.size() - at));
            // Asking on the way changes nothing of what follows.
            if (at == piece * 5) {
                EXPECT_NE(digest.Value(), whole);
            }
        }
        EXPECT_EQ(digest.Value(), whole);
    }
    for (const size_t at : {size_t{0}, size_t{31}, size_t{32}, size_t{4999}}) {
        std::string other = bytes;
        other[at] = static_cast<char>(other[at] ^ 1);
        EXPECT_NE(ZKDigest::Of(other.data(), other.size()), whole) << at;
    }
    EXPECT_NE(ZKDigest::Of(bytes.data(), bytes.size() - 1), whole);
}

}  // namespace
