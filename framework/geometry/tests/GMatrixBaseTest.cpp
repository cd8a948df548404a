/*
 * Checks the six-value affine matrix in double: its constructors by kind, the order of
 * concatenation, inversion and text form. Expected results follow the row-vector convention, where
 * the last two values are the translation. Known answers pin down single cases, and a run of
 * pseudo-random matrices checks that a matrix and its inverse cancel from both sides.
 */
#include "GGeometryTestSupport.h"
#include "GMatrixBase.h"

#include <gtest/gtest.h>

#include <random>

namespace {

typedef GMatrixBase<double> M;

TEST(GMatrixBaseTest, KindConstructors)
{
    EXPECT_EQ(M(), M(1, 0, 0, 1, 0, 0));
    EXPECT_EQ(M(1, 3.0, 4.0), M(1, 0, 0, 1, 3, 4));
    EXPECT_EQ(M(2, 3.0, 4.0), M(3, 0, 0, 4, 0, 0));
    EXPECT_EQ(M(1, 2.0), M(1, 0, 0, 1, 2, 2));
    EXPECT_EQ(M(2, 2.0), M(2, 0, 0, 2, 0, 0));
    EXPECT_EQ(M(3, 90.0), M(0, 1, -1, 0, 0, 0));
    // An unknown kind yields the identity rather than an error.
    EXPECT_EQ(M(9, 5.0), M());
    EXPECT_EQ(M(3, 1.0, 2.0), M());   // rotation takes one value only
}

TEST(GMatrixBaseTest, ConcatenationOrder)
{
    // Translate then scale, against scale then translate.
    M post(1, 10.0, 0.0);
    // The scale comes after the shift and so stretches it: 10 * 2 = 20. With PreConcat below, the
    // scale comes first and the shift stays 10.
    post.PostConcat(M(2, 2.0, 3.0));
    EXPECT_EQ(post, M(2, 0, 0, 3, 20, 0));
    M pre(1, 10.0, 0.0);
    pre.PreConcat(M(2, 2.0, 3.0));
    EXPECT_EQ(pre, M(2, 0, 0, 3, 10, 0));
}

TEST(GMatrixBaseTest, InvertKnownAnswers)
{
    EXPECT_EQ(M(2, 0, 0, 4, 10, 20).GetInverse(), M(0.5, 0, 0, 0.25, -5, -5));
    EXPECT_EQ(M(0, 0, 0, 0, 1, 1).GetInverse(), M());
    EXPECT_FALSE(M(1, 2, 2, 4, 0, 0).CanInvert());
    EXPECT_EQ(M(1, 2, 2, 4, 3, 3).GetInverse(), M());   // singular with b, c set
    // The shift (-7, 5) undoes the old one after the turn: (5, 7) turns to (7, -5), which the
    // shift takes back to the origin.
    EXPECT_EQ(M(0, 1, -1, 0, 5, 7).GetInverse(), M(0, -1, 1, 0, -7, 5));
}

TEST(GMatrixBaseTest, MatrixTimesInverseIsIdentity)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> value(-10, 10);
    GLocalPrecisionSetter precision(1e-9, GLocalPrecisionSetter::cRelative);
    for (int i = 0; i < 200; ++i) {
        M m(value(random), value(random), value(random), value(random), value(random), value(random));
        if (!m.CanInvert()) continue;
        M product = m;
        product.PostConcat(m.GetInverse());
        EXPECT_EQ(product, M()) << TextOf(m);
        product = m;
        product.PreConcat(m.GetInverse());
        EXPECT_EQ(product, M()) << TextOf(m);
    }
}

class GMatrixBaseTextTest : public GEncodingTestBase {};

TEST_F(GMatrixBaseTextTest, TextForm)
{
    EXPECT_EQ(TextOf(M()), "1 0 0 1 0 0");
    // Doubles are written with up to 15 significant digits, so 1 / 3 is cut to fifteen threes.
    EXPECT_EQ(TextOf(M(0.1, -2, 1e-20, 3, 123456.789, 1.0 / 3)),
              "0.1 -2 1e-20 3 123456.789 0.333333333333333");
    EXPECT_EQ(M(GString("")), M());
    EXPECT_EQ(M(GString("2 0 0 2 5 6")), M(2, 0, 0, 2, 5, 6));
    EXPECT_EQ(M(GString("2 0.5")), M(2, 0.5, 0, 1, 0, 0));   // what is missing keeps the identity's
}

} // namespace
