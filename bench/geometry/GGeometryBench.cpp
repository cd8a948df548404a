// Root solving against Boost.Math's cubic solver, Bezier evaluation against a plain Horner loop
// over the same polynomial, and walking a million-node outline against a vector of unpacked nodes.
#include "GEquationSolvers.h"
#include "GOutline.h"

#include <benchmark/benchmark.h>
#include <boost/math/tools/cubic_roots.hpp>

#include <cmath>
#include <random>
#include <vector>

namespace {

// Cubics with three real roots in [-10, 10], as coefficients a, b, c, d.
std::vector<double> MakeCubics(int n)
{
    // The fixed seed gives both solvers the same 1024 cubics in the same order, so their times can
    // be compared.
    std::mt19937 random(3);
    std::uniform_real_distribution<double> root(-10, 10);
    std::vector<double> k;
    for (int i = 0; i < n; ++i) {
        const double r1 = root(random), r2 = root(random), r3 = root(random);
        // Expands (x - r1)(x - r2)(x - r3), so the leading coefficient is 1: roots 1, 2 and 3 give
        // 1, -6, 11, -6. Each cubic takes four consecutive values, which is why the loops over k
        // step by 4.
        k.insert(k.end(), {1, -(r1 + r2 + r3), r1 * r2 + r1 * r3 + r2 * r3, -r1 * r2 * r3});
    }
    return k;
}

void BM_SolveCubic_Ours(benchmark::State& state)
{
    const std::vector<double> k = MakeCubics(1024);
    for (auto _ : state) {
        double sum = 0;
        for (size_t i = 0; i < k.size(); i += 4) {
            double x1 = 0, x2 = 0, x3 = 0;
            SolveThirdDegreeFunction(k[i], k[i + 1], k[i + 2], k[i + 3], x1, x2, x3);
            // Adding up all three results makes each root count towards the value kept below;
            // otherwise the compiler could drop work whose result nobody reads.
            sum += x1 + x2 + x3;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 1024);
}

// Boost.Math's closed form for the real roots, polished by Halley steps.
void BM_SolveCubic_Peer(benchmark::State& state)
{
    const std::vector<double> k = MakeCubics(1024);
    for (auto _ : state) {
        double sum = 0;
        for (size_t i = 0; i < k.size(); i += 4) {
            const auto roots = boost::math::tools::cubic_roots(k[i], k[i + 1], k[i + 2], k[i + 3]);
            sum += roots[0] + roots[1] + roots[2];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 1024);
}

void BM_BezierValue_Ours(benchmark::State& state)
{
    for (auto _ : state) {
        double sum = 0;
        // Both ends are included, t = 0 and t = 1, hence 1025 evaluations and the 1025 in the item
        // count. Dividing by a power of two keeps each t exact.
        for (int i = 0; i <= 1024; ++i) sum += CalcBezValue(i / 1024.0, 0.5, 3, -2, 1);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 1025);
}

// The power form a·t³ + b·t² + c·t + d of the same segment, by Horner.
void BM_BezierValue_Peer(benchmark::State& state)
{
    const double p0 = 0.5, p1 = 3, p2 = -2, p3 = 1;
    // With these points a = 15.5, b = -22.5, c = 7.5 and d = 0.5; at t = 1 they add up to 1, which
    // is p3. Worked out before the loop, so only the Horner steps are timed.
    const double a = 3 * p1 - p0 - 3 * p2 + p3, b = 3 * p0 - 6 * p1 + 3 * p2, c = 3 * p1 - 3 * p0, d = p0;
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i <= 1024; ++i) {
            const double t = i / 1024.0;
            sum += ((a * t + b) * t + c) * t + d;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 1025);
}

// 1048576 nodes, the opening move included, so the building loops start at 1.
constexpr int cNodes = 1 << 20;

void BM_OutlineIterate_Ours(benchmark::State& state)
{
    GOutline outline;
    outline.AppendMoveTo(GPointBase<double>(0, 0));
    for (int i = 1; i < cNodes; ++i) {
        // Three of four nodes are lines; each multiple of 4 is a curve. The peer must keep the
        // same pattern.
        if (i % 4)
            outline.AppendLineTo(GPointBase<double>(i, i));
        else
            outline.AppendBezier(GPointBase<double>(i, 0), GPointBase<double>(0, i), GPointBase<double>(i, i));
    }
    for (auto _ : state) {
        double sum = 0;
        GOutlineIterator it(outline);
        while (it.Next()) sum += it.GetPoint().GetX();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * cNodes);
}

// The same nodes unpacked into a vector of fixed-size records.
void BM_OutlineIterate_Peer(benchmark::State& state)
{
    // Each record has room for a curve's three points, so moves and lines take as much memory as
    // curves.
    struct Node { unsigned char op; double values[6]; };
    std::vector<Node> nodes;
    nodes.push_back({1, {0, 0}});
    for (int i = 1; i < cNodes; ++i) {
        const double v = i;
        // Values left out of the braces become zero. values[0] is i for lines and curves alike.
        nodes.push_back(i % 4 ? Node{3, {v, v}} : Node{4, {v, 0, 0, v, v, v}});
    }
    for (auto _ : state) {
        double sum = 0;
        for (const Node& n : nodes) sum += n.values[0];
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * cNodes);
}

BENCHMARK(BM_SolveCubic_Ours);
BENCHMARK(BM_SolveCubic_Peer);
BENCHMARK(BM_BezierValue_Ours);
BENCHMARK(BM_BezierValue_Peer);
BENCHMARK(BM_OutlineIterate_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutlineIterate_Peer)->Unit(benchmark::kMillisecond);

} // namespace
