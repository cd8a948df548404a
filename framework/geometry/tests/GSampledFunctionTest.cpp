/*
 * Checks functions given by a table of samples, and the classes that chain or bundle functions. An
 * input is clipped to the domain, mapped to a grid position, interpolated at order 1 or 3, then
 * scaled from the sample range to the decode range. Simple formulas serve as sources, so expected
 * values can be worked out by hand. The pair tests feed one function's output into the next, while
 * the adapter gathers several outputs for one input.
 */
#include "GFunctionPair.h"
#include "GGeometryFunctionTestSupport.h"
#include "GSampledFunction.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

double At(const GFunction& f, double x)
{
    GTable<double> out;
    f.GetOutputValues(Table({x}), out);
    return out[0];
}

GSampledFunction OneInput(const GTable<double>& samples, double lo, double hi, int32_t order)
{
    GSampledFunction f;
    f.SetDomain(Table({0.0, 1.0}));
    f.SetRange(Table({lo, hi}));
    // The sample range equals the output range, so the samples come out unscaled unless a test
    // sets a decode range.
    f.SetSamples(samples, Table<int32_t>({samples.GetCount()}), Table({lo, hi}));
    f.SetOrder(order);
    return f;
}

TEST(GSampledFunctionTest, LinearAndCubicOneInput)
{
    const GSampledFunction linear = OneInput(Table({0.0, 5.0, 10.0}), 0, 10, 1);
    // 0.25 falls at grid position 0.25 * 2 = 0.5, halfway between the samples 0 and 5.
    EXPECT_DOUBLE_EQ(At(linear, 0.25), 2.5);
    EXPECT_EQ(At(linear, 1), 10);
    EXPECT_EQ(At(linear, -1), 0);
    EXPECT_EQ(At(linear, 2), 10);
    const GSampledFunction cubic = OneInput(Table({0.0, 1.0, 2.0, 3.0}), 0, 3, 3);
    for (int k = 0; k <= 3; ++k) EXPECT_NEAR(At(cubic, k / 3.0), k, 1e-12) << k;
    // Cubic interpolation can overshoot its samples, so values between them must be shown to stay
    // within the range too.
    for (int k = 0; k <= 30; ++k) {
        const double v = At(cubic, k / 30.0);
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 3);
    }
    EXPECT_EQ(cubic.GetEncode().GetCount(), 2);
    EXPECT_EQ(cubic.GetEncode()[1], 3);
}

TEST(GSampledFunctionTest, DecodeAndFlatRanges)
{
    GSampledFunction f = OneInput(Table({5.0, 5.0}), 100, 200, 1);
    f.SetSamples(Table({5.0, 5.0}), Table<int32_t>({2}), Table({0.0, 10.0}));
    f.SetDecode(Table({100.0, 200.0}));
    // Sample 5 lies halfway through 0 to 10 and so decodes to halfway through 100 to 200.
    EXPECT_EQ(At(f, 0.5), 150);
    // A flat chain: sample range and range of zero width give the constant, not NaN.
    const GSampledFunction flat = OneInput(Table({7.0, 7.0, 7.0}), 7, 7, 3);
    EXPECT_EQ(At(flat, 0.4), 7);
}

// The PDF reference's sample layout: two inputs, the first fastest, one output.
TEST(GSampledFunctionTest, TwoInputsFirstDimensionFastest)
{
    GSampledFunction f;
    f.SetDomain(Table({0.0, 1.0, 0.0, 1.0}));
    f.SetRange(Table({0.0, 100.0}));
    // z = 10 x + 20 y on an 8 x 8 grid of (x, y) = (i / 7, j / 7).
    GTable<double> samples;
    // x is the inner loop, so sample (i, j) is stored at i + 8 * j.
    for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i) samples.Append(10.0 * i / 7 + 20.0 * j / 7);
    f.SetSamples(samples, Table<int32_t>({8, 8}), Table({0.0, 100.0}));
    GTable<double> out;
    f.GetDecodedSample(Table({1.0, 2.0}), out);
    EXPECT_NEAR(out[0], 10.0 / 7 + 40.0 / 7, 1e-12);
    for (int32_t order : {1, 3}) {
        f.SetOrder(order);
        SCOPED_TRACE(order);
        // Away from the edges (the six samples from c - 2 to c + 3 inside the grid) the cubic
        // reproduces the ramp exactly, as the linear one does everywhere.
        for (double x : {0.3, 0.4, 0.5})
            for (double y : {0.3, 0.45, 0.55}) {
                f.GetOutputValues(Table({x, y}), out);
                EXPECT_NEAR(out[0], 10 * x + 20 * y, 1e-9) << x << " " << y;
            }
    }
    EXPECT_EQ(f.GetEncode().GetCount(), 4);
    EXPECT_EQ(f.GetEncode()[3], 7);
    // Sizes (2, 2) store (0, 0), (1, 0), (0, 1), (1, 1).
    GSampledFunction corners;
    corners.SetDomain(Table({0.0, 1.0, 0.0, 1.0}));
    corners.SetRange(Table({0.0, 3.0}));
    corners.SetSamples(Table({0.0, 1.0, 2.0, 3.0}), Table<int32_t>({2, 2}), Table({0.0, 3.0}));
    // (1, 0) must reach the second stored sample and (0, 1) the third; with the dimensions swapped
    // the results 1 and 2 would trade places.
    corners.GetOutputValues(Table({1.0, 0.0}), out);
    EXPECT_EQ(out[0], 1);
    corners.GetOutputValues(Table({0.0, 1.0}), out);
    EXPECT_EQ(out[0], 2);
}

TEST(GSampledFunctionTest, SampledFromOtherFunctionsAndCopies)
{
    const GTable<double> unit = Table({0.0, 1.0});
    const GLambdaFunction square([](double x) { return x * x; }, 0, 1, &unit);
    const GSampledFunction sampled(square, 5);
    for (int k = 0; k <= 4; ++k) EXPECT_NEAR(At(sampled, k / 4.0), (k / 4.0) * (k / 4.0), 1e-12);
    // A function sampled from a pair equals the pair at the grid.
    const GTable<double> wide = Table({0.0, 3.0});
    const GLambdaFunction twice([](double y) { return 2 * y + 1; }, 0, 1, &wide);
    const GFunctionPair pair(&square, &twice);
    const GSampledFunction fromPair(pair, 9);
    GTable<const GFunction*> chain;
    chain.Append(&square);
    chain.Append(&twice);
    // The chain applies its functions in table order: x = 0.5 gives 0.25, then 2 * 0.25 + 1 = 1.5,
    // the same as the pair.
    const GSampledFunction fromChain(chain, Table<int32_t>({9}));
    for (int k = 0; k <= 8; ++k) {
        EXPECT_NEAR(At(fromPair, k / 8.0), At(pair, k / 8.0), 1e-12);
        EXPECT_NEAR(At(fromChain, k / 8.0), At(pair, k / 8.0), 1e-12);
    }
    // Copies own their tables: the original stays usable after the copy is gone.
    GSampledFunction original = OneInput(Table({0.0, 1.0}), 0, 1, 1);
    original.SetEncode(Table({0.0, 1.0}));
    // An interpolated 0.5 decodes to 1, so the checks below also show that the copies took the
    // decode range along.
    original.SetDecode(Table({0.0, 2.0}));
    {
        GSampledFunction copy(original);
        GSampledFunction assigned;
        assigned = original;
        EXPECT_EQ(At(copy, 0.5), 1);
        EXPECT_EQ(At(assigned, 0.5), 1);
    }
    EXPECT_EQ(At(original, 0.5), 1);
    EXPECT_EQ(original.GetDecode()[1], 2);
}

TEST(GFunctionPairTest, PairComposerAndShadingAdapter)
{
    const GTable<double> unit = Table({0.0, 1.0}), big = Table({0.0, 10.0});
    const GLambdaFunction f([](double x) { return 2 * x; }, 0, 1, &unit);
    const GLambdaFunction g([](double y) { return y + 1; }, 0, 2, &big);
    const GFunctionPair pair(&f, &g);
    EXPECT_EQ(At(pair, 0.25), 1.5);
    // Comparing addresses shows that the pair hands out the first function's own domain, not a
    // copy.
    EXPECT_EQ(&pair.GetDomain(), &f.GetDomain());
    EXPECT_EQ(pair.GetRange(), g.GetRange());

    std::vector<GTable<double>> results;
    // Three steps over 0 to 1 are x = 0, 0.5 and 1, giving 2x + 1 = 1, 2 and 3.
    GFunctionComposer(&f, &g, 3).GetInterpollatedValues(results);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0][0], 1);
    EXPECT_EQ(results[1][0], 2);
    EXPECT_EQ(results[2][0], 3);

    GTable<GFunction*> one;
    GSampledFunction rgb;
    rgb.SetDomain(unit);
    rgb.SetRange(Table({0.0, 1.0, 0.0, 1.0, 0.0, 1.0}));
    // Outputs are interleaved: the two samples are (0, 0.5, 1) and (1, 0.5, 0).
    rgb.SetSamples(Table({0.0, 0.5, 1.0, 1.0, 0.5, 0.0}), Table<int32_t>({2}), Table({0.0, 1.0, 0.0, 1.0, 0.0, 1.0}));
    one.Append(&rgb);
    const GShadingFunctionAdapter single(one);
    EXPECT_EQ(single.GetNumberOfOutputValues(), 3);
    EXPECT_EQ(single.GetRange(), rgb.GetRange());
    EXPECT_EQ(single.GetNrRangeElements(), 6);

    GLambdaFunction a([](double x) { return x; }, 0, 1), b([](double x) { return 2 * x; }, 0, 1),
        c([](double x) { return 3 * x; }, 0, 1);
    GTable<GFunction*> three;
    three.Append(&a);
    three.Append(&b);
    three.Append(&c);
    // One function with three outputs and three functions with one output each both count as three
    // outputs. These three were given no range, so the adapter has none to report.
    const GShadingFunctionAdapter many(three);
    EXPECT_EQ(many.GetNumberOfOutputValues(), 3);
    EXPECT_EQ(many.GetRange(), nullptr);
    EXPECT_EQ(many.GetNrRangeElements(), 0);   // none, as the range says
    GTable<double> out;
    many.GetOutputValues(Table({0.5}), out);
    ASSERT_EQ(out.GetCount(), 3);
    EXPECT_EQ(out[2], 1.5);
}

} // namespace
