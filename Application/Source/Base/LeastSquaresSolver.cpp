#include "Base/LeastSquaresSolver.h"

// Eigen stays in this one file: its sparse solvers are slow to compile.
#include <Eigen/IterativeLinearSolvers>
#include <Eigen/OrderingMethods>
#include <Eigen/SparseCholesky>
#include <Eigen/SparseCore>
#include <Eigen/SparseQR>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <vector>

using SparseMatrix = Eigen::SparseMatrix<double>;
using ComplexMatrix = Eigen::SparseMatrix<std::complex<double>>;

struct NLContextState {
    enum Stage { Setup, InSystem, InMatrix, InRow, Built };

    // Parameters.
    NLenum solver = NL_CG;
    NLenum preconditioner = NL_PRECOND_NONE;
    NLint variableCount = 0;
    bool leastSquares = false;
    NLint maxIterations = -1;
    double threshold = 1e-6;

    Stage stage = Setup;
    bool badCall = false;

    std::vector<double> values;
    std::vector<char> locked;

    // Rows: one coefficient per free variable entry (variable index, not yet a column), and
    // the right-hand side gathered from the locked ones.
    struct Entry {
        int row;
        int variable;
        double value;
    };
    std::vector<Entry> entries;
    std::vector<double> rhs;
    int rowCount = 0;
    double rowRhs = 0.0;

    // Built at the end of NL_MATRIX: column of every variable (-1: locked or in no row).
    std::vector<int> column;
    SparseMatrix matrix;
    Eigen::VectorXd rightSide;
};

namespace {

thread_local NLContext currentContext = nullptr;
thread_local NLSolveReport lastReport;
bool directSolverEnabled = true;

bool validIndex(const NLContextState* c, NLuint index)
{
    return index < NLuint(c->variableCount);
}

// Columns for the free variables that take part in some row, then the compressed sparse
// matrix straight from the entries.
void buildMatrix(NLContextState* c)
{
    // Columns in variable order, so that pairs of variables (u and v of a point) stay
    // neighbours for the complex form of the direct solve.
    c->column.assign(size_t(c->variableCount), -1);
    for (const NLContextState::Entry& e : c->entries)
        if (e.value != 0.0)
            c->column[size_t(e.variable)] = 0;
    int columns = 0;
    for (int& col : c->column)
        if (col == 0)
            col = columns++;

    // The entries arrive row by row, so filling the columns in entry order leaves every
    // column sorted by row, and a repeated coefficient of one row lands next to the first:
    // two passes build the compressed matrix without sorting.
    SparseMatrix& m = c->matrix;
    m.resize(c->rowCount, columns);
    std::vector<int> start(size_t(columns) + 1, 0);
    for (const NLContextState::Entry& e : c->entries) {
        const int col = c->column[size_t(e.variable)];
        if (col >= 0)
            start[size_t(col) + 1]++;
    }
    for (int j = 0; j < columns; j++)
        start[size_t(j) + 1] += start[size_t(j)];
    m.resizeNonZeros(Eigen::Index(start[size_t(columns)]));
    int* inner = m.innerIndexPtr();
    double* value = m.valuePtr();
    std::vector<int> end(start.begin(), start.end() - 1);
    for (const NLContextState::Entry& e : c->entries) {
        const int col = c->column[size_t(e.variable)];
        if (col < 0)
            continue;
        int& at = end[size_t(col)];
        if (at > start[size_t(col)] && inner[at - 1] == e.row) {
            value[at - 1] += e.value;
        } else {
            inner[at] = e.row;
            value[at] = e.value;
            at++;
        }
    }
    // Close the gaps the merged repeats left.
    int* outer = m.outerIndexPtr();
    int write = 0;
    for (int j = 0; j < columns; j++) {
        const int from = start[size_t(j)];
        outer[j] = write;
        for (int k = from; k < end[size_t(j)]; k++, write++) {
            inner[write] = inner[k];
            value[write] = value[k];
        }
    }
    outer[columns] = write;
    m.resizeNonZeros(write);
    c->rightSide = Eigen::Map<const Eigen::VectorXd>(c->rhs.data(), Eigen::Index(c->rhs.size()));
    std::vector<NLContextState::Entry>().swap(c->entries);
    std::vector<double>().swap(c->rhs);
}

// LDLᵀ pivots of a rank-deficient AᵀA come out as rounding noise; treat those as failure.
bool pivotsSound(const Eigen::VectorXd& d)
{
    if (d.size() == 0)
        return true;
    if (!d.allFinite())
        return false;
    const double largest = d.maxCoeff();
    return largest > 0.0 && d.minCoeff() > largest * 1e-13;
}

// When the rows come in pairs that are the real and imaginary parts of one complex row over
// the column pairs (2j, 2j + 1), as the rows of a conformal map do (u and v of one point),
// A is the real form of a complex matrix Ac of half the size in each direction:
// Re(w z) = wr u - wi v and Im(w z) = wi u + wr v. Then min |A x - b| is min |Ac z - bc|,
// whose normal matrix Ac* Ac is a quarter of AᵀA's size and far cheaper to factorise.
// False (nothing usable in the outputs) when the rows are not of that form.
bool complexForm(const SparseMatrix& a, const Eigen::VectorXd& b, ComplexMatrix& ac, Eigen::VectorXcd& bc)
{
    if (a.rows() % 2 != 0 || a.cols() % 2 != 0)
        return false;
    const SparseMatrix at = a.transpose(); // column r holds row r of A, by column
    struct Slot {
        double realU = 0, realV = 0, imagU = 0, imagV = 0;
    };
    std::vector<int> slotOf(size_t(a.cols() / 2), -1);
    std::vector<Eigen::Index> used;
    std::vector<Slot> slots;
    std::vector<Eigen::Triplet<std::complex<double>>> triplets;
    triplets.reserve(size_t(a.nonZeros() / 2));
    for (Eigen::Index k = 0; k < a.rows() / 2; k++) {
        for (int part = 0; part < 2; part++)
            for (SparseMatrix::InnerIterator it(at, 2 * k + part); it; ++it) {
                const Eigen::Index j = it.row() / 2;
                if (slotOf[size_t(j)] < 0) {
                    slotOf[size_t(j)] = int(slots.size());
                    slots.emplace_back();
                    used.push_back(j);
                }
                Slot& slot = slots[size_t(slotOf[size_t(j)])];
                const bool isU = it.row() % 2 == 0;
                (part == 0 ? (isU ? slot.realU : slot.realV) : (isU ? slot.imagU : slot.imagV)) += it.value();
            }
        bool ok = true;
        for (size_t q = 0; q < used.size(); q++) {
            const Slot& slot = slots[q];
            ok = ok && slot.realU == slot.imagV && slot.realV == -slot.imagU;
            triplets.emplace_back(k, used[q], std::complex<double>(slot.realU, slot.imagU));
            slotOf[size_t(used[q])] = -1;
        }
        used.clear();
        slots.clear();
        if (!ok)
            return false;
    }
    ac.resize(a.rows() / 2, a.cols() / 2);
    ac.setFromTriplets(triplets.begin(), triplets.end());
    bc.resize(a.rows() / 2);
    for (Eigen::Index k = 0; k < bc.size(); k++)
        bc[k] = std::complex<double>(b[2 * k], b[2 * k + 1]);
    return true;
}

bool solveDirect(const NLContextState* c, Eigen::VectorXd& x, NLSolveReport& report)
{
    const SparseMatrix& a = c->matrix;
    {
        ComplexMatrix ac;
        Eigen::VectorXcd bc;
        if (complexForm(a, c->rightSide, ac, bc)) {
            report.usedComplexForm = true;
            const ComplexMatrix acAdjoint = ac.adjoint();
            const ComplexMatrix normal = acAdjoint * ac;
            const Eigen::VectorXcd rhs = acAdjoint * bc;
            Eigen::SimplicialLDLT<ComplexMatrix> ldlt(normal);
            if (ldlt.info() == Eigen::Success && pivotsSound(ldlt.vectorD().real())) {
                const Eigen::VectorXcd solution = ldlt.solve(rhs);
                if (ldlt.info() == Eigen::Success && solution.allFinite()) {
                    for (Eigen::Index i = 0; i < solution.size(); i++) {
                        x[2 * i] = solution[i].real();
                        x[2 * i + 1] = solution[i].imag();
                    }
                    return true;
                }
            }
        } else {
            const SparseMatrix at = a.transpose();
            const SparseMatrix normal = at * a;
            const Eigen::VectorXd atb = at * c->rightSide;
            Eigen::SimplicialLDLT<SparseMatrix> ldlt(normal);
            if (ldlt.info() == Eigen::Success && pivotsSound(ldlt.vectorD())) {
                const Eigen::VectorXd solution = ldlt.solve(atb);
                if (ldlt.info() == Eigen::Success && solution.allFinite()) {
                    x = solution;
                    return true;
                }
            }
        }
    }
    report.usedQR = true;
    Eigen::SparseQR<SparseMatrix, Eigen::COLAMDOrdering<int>> qr;
    qr.compute(a);
    if (qr.info() != Eigen::Success)
        return false;
    Eigen::VectorXd solution = qr.solve(c->rightSide);
    if (qr.info() != Eigen::Success || !solution.allFinite())
        return false;
    x = solution;
    return true;
}

template <class Preconditioner>
bool solveIterative(const NLContextState* c, Eigen::VectorXd& x, NLSolveReport& report)
{
    Eigen::LeastSquaresConjugateGradient<SparseMatrix, Preconditioner> cg;
    const int limit = c->maxIterations >= 0 ? c->maxIterations : int(2 * c->matrix.cols());
    cg.setMaxIterations(limit);
    cg.setTolerance(c->threshold);
    cg.compute(c->matrix);
    report.maxIterations = limit;
    if (limit == 0)
        return false;
    Eigen::VectorXd solution = cg.solveWithGuess(c->rightSide, x);
    report.iterations = NLint(cg.iterations());
    report.error = cg.error();
    // Stopping at the limit keeps what was reached, as long as it is finite.
    if (solution.allFinite())
        x = solution;
    else
        return false;
    return cg.info() == Eigen::Success;
}

} // namespace

NLContext nlNewContext()
{
    currentContext = new NLContextState;
    return currentContext;
}

void nlDeleteContext(NLContext context)
{
    if (context == currentContext)
        currentContext = nullptr;
    delete context;
}

NLContext nlGetCurrent()
{
    return currentContext;
}

NLboolean nlInitExtension(const char* name)
{
    if (name && std::strcmp(name, "SUPERLU") == 0)
        return directSolverEnabled ? NL_TRUE : NL_FALSE;
    return NL_FALSE;
}

void nlSetDirectSolverEnabled(bool enabled)
{
    directSolverEnabled = enabled;
}

bool nlDirectSolverEnabled()
{
    return directSolverEnabled;
}

void nlSolverParameteri(NLenum parameter, NLint value)
{
    NLContextState* c = currentContext;
    if (!c)
        return;
    switch (parameter) {
    case NL_SOLVER:
        if (value == NLint(NL_CG) || value == NLint(NL_PERM_SUPERLU_EXT))
            c->solver = NLenum(value);
        break;
    case NL_PRECONDITIONER:
        if (value == NLint(NL_PRECOND_NONE) || value == NLint(NL_PRECOND_JACOBI))
            c->preconditioner = NLenum(value);
        break;
    case NL_NB_VARIABLES:
        if (c->stage == NLContextState::Setup && value >= 0)
            c->variableCount = value;
        else
            c->badCall = true;
        break;
    case NL_LEAST_SQUARES:
        c->leastSquares = value != 0;
        break;
    case NL_MAX_ITERATIONS:
        c->maxIterations = value < 0 ? -1 : value;
        break;
    default:
        break;
    }
}

void nlSolverParameterd(NLenum parameter, NLdouble value)
{
    NLContextState* c = currentContext;
    if (c && parameter == NL_THRESHOLD && std::isfinite(value) && value >= 0.0)
        c->threshold = value;
}

NLint nlGetSolverParameteri(NLenum parameter)
{
    const NLContextState* c = currentContext;
    if (!c)
        return -1;
    switch (parameter) {
    case NL_SOLVER:
        return NLint(c->solver);
    case NL_PRECONDITIONER:
        return NLint(c->preconditioner);
    case NL_NB_VARIABLES:
        return c->variableCount;
    case NL_LEAST_SQUARES:
        return c->leastSquares ? NL_TRUE : NL_FALSE;
    case NL_MAX_ITERATIONS:
        return c->maxIterations;
    default:
        return -1;
    }
}

void nlBegin(NLenum what)
{
    NLContextState* c = currentContext;
    if (!c)
        return;
    if (what == NL_SYSTEM && c->stage == NLContextState::Setup) {
        c->values.assign(size_t(c->variableCount), 0.0);
        c->locked.assign(size_t(c->variableCount), 0);
        c->stage = NLContextState::InSystem;
    } else if (what == NL_MATRIX && c->stage == NLContextState::InSystem) {
        c->stage = NLContextState::InMatrix;
    } else if (what == NL_ROW && c->stage == NLContextState::InMatrix) {
        c->rowRhs = 0.0;
        c->stage = NLContextState::InRow;
    } else {
        c->badCall = true;
    }
}

void nlEnd(NLenum what)
{
    NLContextState* c = currentContext;
    if (!c)
        return;
    if (what == NL_ROW && c->stage == NLContextState::InRow) {
        c->rhs.push_back(c->rowRhs);
        c->rowCount++;
        c->stage = NLContextState::InMatrix;
    } else if (what == NL_MATRIX && c->stage == NLContextState::InMatrix) {
        buildMatrix(c);
        c->stage = NLContextState::Built;
    } else if (what == NL_SYSTEM && c->stage == NLContextState::Built) {
        // Nothing left to do: the matrix was built when it closed.
    } else {
        c->badCall = true;
    }
}

void nlSetVariable(NLuint index, NLdouble value)
{
    NLContextState* c = currentContext;
    if (!c)
        return;
    if (c->stage == NLContextState::InSystem && validIndex(c, index))
        c->values[index] = value;
    else
        c->badCall = true;
}

void nlLockVariable(NLuint index)
{
    NLContextState* c = currentContext;
    if (!c)
        return;
    if (c->stage == NLContextState::InSystem && validIndex(c, index))
        c->locked[index] = 1;
    else
        c->badCall = true;
}

void nlCoefficient(NLuint index, NLdouble value)
{
    NLContextState* c = currentContext;
    if (!c)
        return;
    if (c->stage != NLContextState::InRow || !validIndex(c, index) || !std::isfinite(value)) {
        c->badCall = true;
        return;
    }
    // a·x with x fixed: the row asks the rest to equal -a·x.
    if (c->locked[index])
        c->rowRhs -= value * c->values[index];
    else
        c->entries.push_back({c->rowCount, int(index), value});
}

NLboolean nlSolve()
{
    NLContextState* c = currentContext;
    if (!c)
        return NL_FALSE;
    NLSolveReport report;
    report.solver = c->solver;
    report.maxIterations = c->maxIterations;
    report.threshold = c->threshold;
    if (c->stage != NLContextState::Built) {
        lastReport = report;
        return NL_FALSE;
    }
    report.unknowns = NLint(c->matrix.cols());
    report.rows = NLint(c->matrix.rows());

    // The starting guess (and what a failed solve leaves) is the values as set, a
    // non-finite one replaced by 0 so that no NaN comes out.
    Eigen::VectorXd x(c->matrix.cols());
    for (size_t i = 0; i < c->column.size(); i++)
        if (c->column[i] >= 0)
            x[c->column[i]] = std::isfinite(c->values[i]) ? c->values[i] : 0.0;

    bool ok = true;
    if (c->matrix.cols() > 0) {
        if (!c->rightSide.allFinite())
            ok = false;
        else if (c->solver == NL_PERM_SUPERLU_EXT)
            ok = solveDirect(c, x, report);
        else if (c->preconditioner == NL_PRECOND_JACOBI)
            ok = solveIterative<Eigen::LeastSquareDiagonalPreconditioner<double>>(c, x, report);
        else
            ok = solveIterative<Eigen::IdentityPreconditioner>(c, x, report);
    }
    for (size_t i = 0; i < c->column.size(); i++)
        if (c->column[i] >= 0)
            c->values[i] = x[c->column[i]];

    ok = ok && !c->badCall;
    report.succeeded = ok;
    lastReport = report;
    return ok ? NL_TRUE : NL_FALSE;
}

NLdouble nlGetVariable(NLuint index)
{
    const NLContextState* c = currentContext;
    if (!c || index >= c->values.size())
        return 0.0;
    return c->values[index];
}

const NLSolveReport& nlLastSolveReport()
{
    return lastReport;
}
