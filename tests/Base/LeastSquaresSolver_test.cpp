// The least-squares solver layer: small systems with known answers through both the
// iterative and the direct branch, locked variables on the right-hand side, rank
// deficiency, iteration limits, bad input and the context life cycle.
#include "Base/LeastSquaresSolver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <utility>

namespace {

enum class Branch { Iterative, Direct };

// Opens a context with n variables for the branch (the iterative one the way a caller
// without the direct extension sets it up).
NLContext open(Branch branch, int n, int maxIterations = 1000, double threshold = 1e-12)
{
    NLContext c = nlNewContext();
    if (branch == Branch::Direct) {
        nlSolverParameteri(NL_SOLVER, NL_PERM_SUPERLU_EXT);
    } else {
        nlSolverParameteri(NL_SOLVER, NL_CG);
        nlSolverParameteri(NL_PRECONDITIONER, NL_PRECOND_JACOBI);
    }
    nlSolverParameteri(NL_NB_VARIABLES, n);
    nlSolverParameteri(NL_LEAST_SQUARES, NL_TRUE);
    nlSolverParameteri(NL_MAX_ITERATIONS, maxIterations);
    nlSolverParameterd(NL_THRESHOLD, threshold);
    return c;
}

void row(std::initializer_list<std::pair<int, double>> coefficients)
{
    nlBegin(NL_ROW);
    for (auto [index, value] : coefficients)
        nlCoefficient(NLuint(index), value);
    nlEnd(NL_ROW);
}

class LeastSquaresBranch : public ::testing::TestWithParam<Branch> {
protected:
    void TearDown() override
    {
        if (nlGetCurrent())
            nlDeleteContext(nlGetCurrent());
    }
};

} // namespace

// y = m x + k through (0, 1), (1, 3), (2, 4), (3, 8): m = 2.2, k = 0.7. The constant term
// comes from variable 2, locked at 1, so the right-hand side is built from locked values.
TEST_P(LeastSquaresBranch, FitsALineThroughALockedConstant)
{
    open(GetParam(), 3);
    nlBegin(NL_SYSTEM);
    nlSetVariable(2, 1.0);
    nlLockVariable(2);
    nlBegin(NL_MATRIX);
    const double points[4][2] = {{0, 1}, {1, 3}, {2, 4}, {3, 8}};
    // m's coefficient comes in two halves: repeats within a row add up.
    for (const auto& p : points)
        row({{0, 0.5 * p[0]}, {1, 1.0}, {0, 0.5 * p[0]}, {2, -p[1]}});
    nlEnd(NL_MATRIX);
    nlEnd(NL_SYSTEM);
    ASSERT_TRUE(nlSolve());
    EXPECT_NEAR(nlGetVariable(0), 2.2, 1e-9);
    EXPECT_NEAR(nlGetVariable(1), 0.7, 1e-9);
    EXPECT_EQ(nlGetVariable(2), 1.0);
    const NLSolveReport& report = nlLastSolveReport();
    EXPECT_EQ(report.solver, GetParam() == Branch::Direct ? NL_PERM_SUPERLU_EXT : NL_CG);
    EXPECT_EQ(report.unknowns, 2);
    EXPECT_EQ(report.rows, 4);
    EXPECT_TRUE(report.succeeded);
    EXPECT_FALSE(report.usedQR);
    EXPECT_FALSE(report.usedComplexForm);
}

// A chain x[i+1] - x[i] = 0 held at 0 and 6 at its ends spreads evenly; the locked ends stay
// exactly put, a variable in no row keeps its start and one with only zero coefficients too.
TEST_P(LeastSquaresBranch, LockedEndsStayAndUnusedVariablesKeepTheirStart)
{
    open(GetParam(), 9);
    nlBegin(NL_SYSTEM);
    for (int i = 0; i < 9; i++)
        nlSetVariable(NLuint(i), 100.0 + i);
    nlSetVariable(0, 0.0);
    nlSetVariable(6, 6.0);
    nlLockVariable(0);
    nlLockVariable(6);
    nlBegin(NL_MATRIX);
    for (int i = 0; i < 6; i++)
        row({{i + 1, 1.0}, {i, -1.0}});
    row({{8, 0.0}});
    nlEnd(NL_MATRIX);
    nlEnd(NL_SYSTEM);
    ASSERT_TRUE(nlSolve());
    for (int i = 0; i <= 6; i++)
        EXPECT_NEAR(nlGetVariable(NLuint(i)), double(i), 1e-9) << i;
    EXPECT_EQ(nlGetVariable(0), 0.0);
    EXPECT_EQ(nlGetVariable(6), 6.0);
    EXPECT_EQ(nlGetVariable(7), 107.0);
    EXPECT_EQ(nlGetVariable(8), 108.0);
    EXPECT_EQ(nlLastSolveReport().unknowns, 5);
}

// Rows that treat (x0, x1), (x2, x3), (x4, x5) as complex numbers z0, z1, z2: z0 locked at
// 1 + 2i, z1 = w z0, z2 = w' z1 and, redundantly, z2 = w' w z0, with w = 0.5 + i and
// w' = 1.5 - i. The direct branch solves the half-size complex form; both branches give
// z1 = -1.5 + 2i and z2 = -0.25 + 4.5i.
TEST_P(LeastSquaresBranch, ComplexRowsSolveInTheirComplexForm)
{
    open(GetParam(), 6);
    nlBegin(NL_SYSTEM);
    nlSetVariable(0, 1.0);
    nlSetVariable(1, 2.0);
    nlLockVariable(0);
    nlLockVariable(1);
    nlBegin(NL_MATRIX);
    // to - w·from = 0, as its real and imaginary rows.
    auto complexRow = [](int to, int from, double wr, double wi) {
        row({{2 * to, 1.0}, {2 * from, -wr}, {2 * from + 1, wi}});
        row({{2 * to + 1, 1.0}, {2 * from, -wi}, {2 * from + 1, -wr}});
    };
    complexRow(1, 0, 0.5, 1.0);
    complexRow(2, 1, 1.5, -1.0);
    complexRow(2, 0, 0.5 * 1.5 + 1.0, 1.5 - 0.5); // w'w = 1.75 + 1i
    nlEnd(NL_MATRIX);
    nlEnd(NL_SYSTEM);
    ASSERT_TRUE(nlSolve());
    const double expected[6] = {1.0, 2.0, -1.5, 2.0, -0.25, 4.5};
    for (int i = 0; i < 6; i++)
        EXPECT_NEAR(nlGetVariable(NLuint(i)), expected[i], 1e-9) << i;
    EXPECT_EQ(nlLastSolveReport().usedComplexForm, GetParam() == Branch::Direct);
}

// One row x0 - x1 = 1 for two unknowns: AᵀA is singular. The direct branch falls back to
// QR; both give a finite least-squares solution that satisfies the row.
TEST_P(LeastSquaresBranch, RankDeficientSystemGivesAFiniteSolution)
{
    open(GetParam(), 3);
    nlBegin(NL_SYSTEM);
    nlSetVariable(2, 1.0);
    nlLockVariable(2);
    nlBegin(NL_MATRIX);
    row({{0, 1.0}, {1, -1.0}, {2, -1.0}});
    nlEnd(NL_MATRIX);
    nlEnd(NL_SYSTEM);
    EXPECT_TRUE(nlSolve());
    const double x0 = nlGetVariable(0), x1 = nlGetVariable(1);
    ASSERT_TRUE(std::isfinite(x0) && std::isfinite(x1));
    EXPECT_NEAR(x0 - x1, 1.0, 1e-9);
    EXPECT_EQ(nlLastSolveReport().usedQR, GetParam() == Branch::Direct);
}

// Non-finite input never reaches the results: a NaN locked value leaves the free variables
// at their start and the solve reports failure; a NaN coefficient is refused; a NaN start
// of a free variable is solved from 0.
TEST_P(LeastSquaresBranch, NonFiniteInputFailsAndLeavesTheStart)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (int variant = 0; variant < 3; variant++) {
        open(GetParam(), 3);
        nlBegin(NL_SYSTEM);
        nlSetVariable(0, 5.0);
        nlSetVariable(1, variant == 2 ? nan : 6.0);
        nlSetVariable(2, variant == 0 ? nan : 1.0);
        nlLockVariable(2);
        nlBegin(NL_MATRIX);
        row({{0, 1.0}, {2, -1.0}});
        row({{1, variant == 1 ? nan : 1.0}, {0, -1.0}});
        nlEnd(NL_MATRIX);
        nlEnd(NL_SYSTEM);
        EXPECT_EQ(bool(nlSolve()), variant == 2) << variant;
        EXPECT_TRUE(std::isfinite(nlGetVariable(0)) && std::isfinite(nlGetVariable(1))) << variant;
        if (variant == 0) {
            EXPECT_EQ(nlGetVariable(0), 5.0);
            EXPECT_EQ(nlGetVariable(1), 6.0);
        }
        if (variant == 2) {
            EXPECT_NEAR(nlGetVariable(0), 1.0, 1e-9);
            EXPECT_NEAR(nlGetVariable(1), 1.0, 1e-9);
        }
        nlDeleteContext(nlGetCurrent());
    }
}

INSTANTIATE_TEST_SUITE_P(Branches, LeastSquaresBranch, ::testing::Values(Branch::Iterative, Branch::Direct),
                         [](const ::testing::TestParamInfo<Branch>& info) {
                             return info.param == Branch::Direct ? "Direct" : "Iterative";
                         });

// The iteration limit: 0 leaves the start, 1 stops short of the answer with finite values
// and reports failure; the default limit converges.
TEST(LeastSquaresSolver, IterationLimitStopsWithTheValuesReached)
{
    const int n = 60;
    struct Case {
        int limit;
        bool converges;
    };
    for (Case k : {Case{0, false}, Case{1, false}, Case{-1, true}}) {
        open(Branch::Iterative, n, k.limit);
        nlBegin(NL_SYSTEM);
        for (int i = 0; i < n; i++)
            nlSetVariable(NLuint(i), 0.5);
        nlSetVariable(0, 0.0);
        nlSetVariable(n - 1, 1.0);
        nlLockVariable(0);
        nlLockVariable(NLuint(n - 1));
        nlBegin(NL_MATRIX);
        for (int i = 0; i + 1 < n; i++)
            row({{i + 1, 1.0}, {i, -1.0}});
        nlEnd(NL_MATRIX);
        nlEnd(NL_SYSTEM);
        EXPECT_EQ(bool(nlSolve()), k.converges) << k.limit;
        const NLSolveReport& report = nlLastSolveReport();
        EXPECT_EQ(report.maxIterations, k.limit < 0 ? 2 * (n - 2) : k.limit);
        double worst = 0;
        for (int i = 0; i < n; i++) {
            const double x = nlGetVariable(NLuint(i));
            ASSERT_TRUE(std::isfinite(x)) << k.limit;
            worst = std::max(worst, std::fabs(x - double(i) / (n - 1)));
        }
        if (k.limit == 0) {
            EXPECT_EQ(nlGetVariable(1), 0.5);
        }
        if (k.converges) {
            EXPECT_LT(worst, 1e-8);
        } else {
            EXPECT_GT(worst, 1e-3) << k.limit;
        }
        nlDeleteContext(nlGetCurrent());
    }
}

TEST(LeastSquaresSolver, SuperluExtensionFollowsTheSwitch)
{
    EXPECT_TRUE(nlDirectSolverEnabled());
    EXPECT_TRUE(nlInitExtension("SUPERLU"));
    EXPECT_FALSE(nlInitExtension("SOMETHING ELSE"));
    EXPECT_FALSE(nlInitExtension(nullptr));
    nlSetDirectSolverEnabled(false);
    EXPECT_FALSE(nlInitExtension("SUPERLU"));
    nlSetDirectSolverEnabled(true);
    EXPECT_TRUE(nlInitExtension("SUPERLU"));
}

TEST(LeastSquaresSolver, ContextsAndCallsOutOfOrder)
{
    EXPECT_EQ(nlGetCurrent(), nullptr);
    // Without a context every call is harmless.
    nlSolverParameteri(NL_NB_VARIABLES, 4);
    nlBegin(NL_SYSTEM);
    nlCoefficient(0, 1.0);
    EXPECT_FALSE(nlSolve());
    EXPECT_EQ(nlGetVariable(0), 0.0);
    EXPECT_EQ(nlGetSolverParameteri(NL_MAX_ITERATIONS), -1);

    NLContext first = nlNewContext();
    EXPECT_EQ(nlGetCurrent(), first);
    nlSolverParameteri(NL_MAX_ITERATIONS, 200);
    EXPECT_EQ(nlGetSolverParameteri(NL_MAX_ITERATIONS), 200);
    NLContext second = nlNewContext();
    EXPECT_EQ(nlGetCurrent(), second);
    EXPECT_EQ(nlGetSolverParameteri(NL_MAX_ITERATIONS), -1);
    nlDeleteContext(first);
    EXPECT_EQ(nlGetCurrent(), second);

    // A coefficient outside a row, an index past the end and a solve before the system is
    // closed are refused; the solve then reports failure.
    nlSolverParameteri(NL_NB_VARIABLES, 2);
    nlBegin(NL_SYSTEM);
    EXPECT_FALSE(nlSolve());
    nlSetVariable(5, 1.0);
    nlBegin(NL_MATRIX);
    nlCoefficient(0, 1.0);
    row({{0, 1.0}, {1, -1.0}, {7, 2.0}});
    nlEnd(NL_MATRIX);
    nlEnd(NL_SYSTEM);
    EXPECT_FALSE(nlSolve());
    EXPECT_TRUE(std::isfinite(nlGetVariable(0)));
    EXPECT_EQ(nlGetVariable(5), 0.0);
    nlDeleteContext(nlGetCurrent());
    EXPECT_EQ(nlGetCurrent(), nullptr);
}
