/*
 * Checks a matrix of gains whose rows are destinations and whose columns are sources, with
 * coefficients kept row by row. Two tables drive the routing patterns, one diagonal and one
 * panned, and compare the whole matrix after each call. The remaining tests cover shape against
 * capacity: a shape is taken only if its coefficients fit the room already reserved, and a refused
 * call leaves the earlier shape in place. Products, gains and equality come last, with their
 * tolerances and their treatment of NaN.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "sound/signal/WKGainMatrix.h"

namespace {

std::vector<double> Coeffs(const WKGainMatrix& m) {
    return std::vector<double>(m.GetCoeffs().begin(), m.GetCoeffs().end());
}

// The squares of two such gains add up to 1, which is what keeps the power equal at the centre.
const double kHalf = std::sqrt(0.5);

TEST(WKGainMatrix, DiagonalPatternsRouteAsTheirFlagsSay) {
    struct Case {
        uint32_t rows, columns, flags, offset;
        std::vector<double> expected;  // row-major
    };
    // Flag 0x2 sends surplus sources round again and 0x1 repeats the pattern over further
    // destinations. With 4 × 2, flag 0x1 and offset 3, source 0 reaches destinations 3 and 1, and
    // source 1 wraps to 0 and then 2. Flag 0x4 sends a lone source to a pair at 0.707 each.
    const Case cases[] = {
        {2, 2, 0, 0, {1, 0, 0, 1}},
        {2, 2, 0, 1, {0, 1, 1, 0}},
        {2, 1, 0, 0, {1, 0}},
        {2, 1, 0x4, 0, {0.707, 0.707}},
        {2, 1, 0x1, 0, {1, 0}},
        {2, 1, 0x5, 0, {0.707, 0.707}},
        {3, 1, 0x4, 2, {0.707, 0, 0.707}},  // the pair wraps onto destination 0
        {1, 1, 0x4, 0, {0.707}},
        {4, 1, 0x1, 1, {0, 1, 0, 1}},
        {2, 4, 0, 0, {1, 0, 0, 0, 0, 1, 0, 0}},
        {2, 4, 0x2, 0, {1, 0, 1, 0, 0, 1, 0, 1}},
        {4, 2, 0, 0, {1, 0, 0, 1, 0, 0, 0, 0}},
        {4, 2, 0x1, 0, {1, 0, 0, 1, 1, 0, 0, 1}},
        {4, 2, 0x1, 3, {0, 1, 1, 0, 0, 1, 1, 0}},
    };
    for (const Case& c : cases) {
        WKGainMatrix m(c.rows, c.columns);
        // Starting from 5.0 everywhere exposes any cell that the pattern fails to reset to zero.
        m.FillWithCoeffs(std::vector<double>(c.rows * c.columns, 5.0).data(), c.rows, c.columns);
        m.DistributeDiagonal(c.flags, c.offset);
        EXPECT_EQ(Coeffs(m), c.expected)
            << c.rows << "x" << c.columns << " flags " << c.flags << " offset " << c.offset;
    }
}

TEST(WKGainMatrix, PanoramicPatternsKeepEqualPower) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        uint32_t rows, columns, flags, offset;
        double pan;
        std::vector<double> expected;
    };
    // Pans beyond ±1 act as ±1. With two sources only the one panned away from is split: at 0.5
    // source 0 goes half-power to both destinations while source 1 stays whole on the right.
    const Case cases[] = {
        {2, 1, 0, 0, 0.0, {kHalf, kHalf}},
        {2, 1, 0, 0, 1.0, {0, 1}},
        {2, 1, 0, 0, 2.0, {0, 1}},
        {2, 1, 0, 0, -1.0, {1, 0}},
        // A NaN pan counts as the centre.
        {2, 1, 0, 0, nan, {kHalf, kHalf}},
        {2, 2, 0, 0, nan, {1, 0, 0, 1}},
        // The right-hand destination never wraps.
        {3, 1, 0, 2, 0.0, {0, 0, kHalf}},
        {4, 1, 0x1, 0, 0.0, {kHalf, kHalf, kHalf, kHalf}},
        {2, 2, 0, 0, 0.0, {1, 0, 0, 1}},
        {2, 2, 0, 0, 0.5, {kHalf, 0, kHalf, 1}},
        {2, 2, 0, 0, -0.5, {1, kHalf, 0, kHalf}},
        // An odd last source is not sent.
        {3, 3, 0, 0, 0.0, {1, 0, 0, 0, 1, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        WKGainMatrix m(c.rows, c.columns);
        m.DistributePanoramics(c.flags, c.offset, c.pan);
        const std::vector<double> got = Coeffs(m);
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t k = 0; k < got.size(); ++k) {
            EXPECT_NEAR(got[k], c.expected[k], 1e-15)
                << c.rows << "x" << c.columns << " pan " << c.pan << " at " << k;
        }
    }
}

TEST(WKGainMatrix, PatternsAfterAllocateAloneStayInsideTheirShape) {
    // Allocate reserves the room but leaves no coefficients: the patterns size them first, so
    // they neither write past the array nor read as garbage.
    WKGainMatrix diagonal;
    ASSERT_TRUE(diagonal.Allocate(6, 6));
    ASSERT_TRUE(diagonal.GetCoeffs().empty());
    diagonal.DistributeDiagonal(0, 0);
    ASSERT_EQ(diagonal.GetCoeffs().size(), 36u);
    for (uint32_t i = 0; i < 6; ++i)
        for (uint32_t j = 0; j < 6; ++j) EXPECT_EQ(diagonal.GetCoeff(i, j), i == j ? 1.0 : 0.0);

    WKGainMatrix panned;
    ASSERT_TRUE(panned.Allocate(2, 1));
    // An unchanged capacity shows that the pattern sized its coefficients within the room Allocate
    // reserved.
    const uint64_t capacity = panned.GetCapacity();
    panned.DistributePanoramics(0, 0, 0.0);
    EXPECT_EQ(Coeffs(panned), (std::vector<double>{kHalf, kHalf}));
    EXPECT_EQ(panned.GetCapacity(), capacity);

    // A cleared matrix has no shape: nothing to write.
    panned.Clear();
    panned.DistributeDiagonal(0, 0);
    EXPECT_TRUE(panned.GetCoeffs().empty());
}

TEST(WKGainMatrix, ReshapesWithinItsCapacityOnly) {
    WKGainMatrix m;
    ASSERT_TRUE(m.Allocate(2, 16));
    EXPECT_TRUE(m.GetCoeffs().empty());
    ASSERT_TRUE(m.SetSize(2, 16));
    // 3 × 16 needs 48 coefficients and only 32 were asked for, so the call fails and the 2 × 16
    // shape stays.
    EXPECT_FALSE(m.SetSize(3, 16));
    EXPECT_EQ(m.GetRows(), 2u);
    EXPECT_EQ(m.GetColumns(), 16u);
    const double* storage = m.GetCoeffs().data();
    ASSERT_TRUE(m.SetSize(2, 8));
    EXPECT_EQ(m.GetCoeffs().data(), storage);
    EXPECT_EQ(Coeffs(m), std::vector<double>(16, 0.0));
    m.Clear();
    EXPECT_EQ(m.GetRows(), 0u);
    EXPECT_GE(m.GetCapacity(), 32u);
    m.Free();
    EXPECT_EQ(m.GetCapacity(), 0u);
    // A shape whose coefficient count does not fit 32 bits is refused.
    EXPECT_FALSE(m.Allocate(0x10000, 0x10001));
}

TEST(WKGainMatrix, FillWithoutCoefficientsGivesZerosOfTheShape) {
    WKGainMatrix m;
    ASSERT_TRUE(m.Allocate(2, 3));
    ASSERT_TRUE(m.FillWithCoeffs(nullptr, 2, 3));
    EXPECT_EQ(m.GetRows(), 2u);
    EXPECT_EQ(Coeffs(m), std::vector<double>(6, 0.0));
    const double values[] = {1, 2, 3, 4, 5, 6};
    ASSERT_TRUE(m.FillWithCoeffs(values, 3, 2));
    EXPECT_EQ(m.GetCoeff(2, 1), 6.0);
    // Seven coefficients do not fit the six allocated, although 3 × 2 did; the previous shape
    // survives the refusal.
    EXPECT_FALSE(m.FillWithCoeffs(values, 7, 1));
    EXPECT_EQ(m.GetRows(), 3u);
}

TEST(WKGainMatrix, ProductGainAndEquality) {
    const double av[] = {1, 2, 3, 4, 5, 6};  // 2 × 3
    const double bv[] = {1, 0, 0, 1, 1, 1};  // 3 × 2
    WKGainMatrix a(2, 3), b(3, 2), p(2, 2), bad(2, 2);
    a.FillWithCoeffs(av, 2, 3);
    b.FillWithCoeffs(bv, 3, 2);
    ASSERT_TRUE(p.MakeProduct(a, b));
    EXPECT_EQ(Coeffs(p), (std::vector<double>{4, 5, 10, 11}));
    EXPECT_FALSE(p.MakeProduct(a, bad));  // 2 × 3 by 2 × 2
    // The shapes agree here, so the refusal comes from the result being its own operand.
    EXPECT_FALSE(p.MakeProduct(p, p));
    WKGainMatrix small(1, 1);
    EXPECT_FALSE(small.MakeProduct(a, b));
    EXPECT_EQ(Coeffs(p), (std::vector<double>{4, 5, 10, 11}));

    WKGainMatrix q(2, 2);
    q.FillWithCoeffs(Coeffs(p).data(), 2, 2);
    EXPECT_TRUE(p.IsEqual(q));
    // A gain this close to 1 is not applied at all: otherwise the halving below would give
    // 2.000001 instead of exactly 2.
    q.MulByGain(1.0000005);
    EXPECT_TRUE(p.IsEqual(q));
    q.MulByGain(0.5);
    EXPECT_EQ(Coeffs(q), (std::vector<double>{2, 2.5, 5, 5.5}));
    EXPECT_FALSE(p.IsEqual(q));
    // A gain this close to 0 counts as 0, since 2 × 0.0000005 would otherwise leave 0.000001.
    q.MulByGain(0.0000005);
    EXPECT_EQ(Coeffs(q), std::vector<double>(4, 0.0));
    const double withNan[] = {std::numeric_limits<double>::quiet_NaN()};
    WKGainMatrix n1(1, 1), n2(1, 1);
    n1.FillWithCoeffs(withNan, 1, 1);
    n2.FillWithCoeffs(withNan, 1, 1);
    // A matrix equals itself even when it holds NaN, but two separate matrices with NaN in the
    // same cell differ.
    EXPECT_TRUE(n1.IsEqual(n1));
    EXPECT_FALSE(n1.IsEqual(n2));
}

}  // namespace
