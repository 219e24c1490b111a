#pragma once
// A small sparse least-squares solver with a state-machine interface: the caller opens a
// context, names the variable count and solver, sets and locks variables, adds rows of
// coefficients one at a time and solves; the unknowns are the free variables, and every
// locked variable's coefficient moves its fixed value to the right-hand side. Used by the
// conformal UV unwrapping.
//
//     nlNewContext();
//     nlSolverParameteri(NL_NB_VARIABLES, n);  nlSolverParameteri(NL_LEAST_SQUARES, NL_TRUE);
//     nlBegin(NL_SYSTEM);
//       nlSetVariable(i, x); nlLockVariable(i);  ...
//       nlBegin(NL_MATRIX);
//         nlBegin(NL_ROW); nlCoefficient(i, a); ... nlEnd(NL_ROW);  ...
//       nlEnd(NL_MATRIX);
//     nlEnd(NL_SYSTEM);
//     nlSolve();  x = nlGetVariable(i);
//     nlDeleteContext(nlGetCurrent());
//
// Every row asks sum(a_i * x_i) = 0 in the least-squares sense. Two solvers: conjugate
// gradients on the normal equations (NL_CG, optionally with the diagonal of AᵀA as Jacobi
// preconditioner), and a direct one (NL_PERM_SUPERLU_EXT): a sparse LDLᵀ factorisation of
// AᵀA (of the half-size complex normal matrix when the rows come in pairs that are the real
// and imaginary parts of complex rows over the complex unknowns (variable 2i + i·variable
// 2i + 1), as conformal maps give them), falling back to a sparse QR of A when that
// factorisation fails (rank deficiency).
// A free variable that takes part in no row keeps the value it was set to. A solve that
// fails or stops at the iteration limit leaves the finite values it reached (never NaN; a
// non-finite starting value counts as 0).
//
// Calls out of order, out-of-range variable indices and calls without a current context
// are ignored; an ignored coefficient makes the next solve report failure. One current
// context per thread.

#include <cstdint>

using NLenum = uint32_t;
using NLint = int32_t;
using NLuint = uint32_t;
using NLdouble = double;
using NLboolean = uint8_t;
struct NLContextState;
using NLContext = NLContextState*;

// Truth values.
constexpr NLboolean NL_FALSE = 0;
constexpr NLboolean NL_TRUE = 1;

// What nlBegin / nlEnd open and close.
constexpr NLenum NL_SYSTEM = 0x100;
constexpr NLenum NL_MATRIX = 0x101;
constexpr NLenum NL_ROW = 0x102;

// Solver parameters.
constexpr NLenum NL_SOLVER = 0x200;
constexpr NLenum NL_NB_VARIABLES = 0x201;
constexpr NLenum NL_LEAST_SQUARES = 0x202;
constexpr NLenum NL_MAX_ITERATIONS = 0x203;
constexpr NLenum NL_THRESHOLD = 0x204;
constexpr NLenum NL_PRECONDITIONER = 0x205;

// Values of NL_SOLVER.
constexpr NLenum NL_CG = 0x300;
constexpr NLenum NL_PERM_SUPERLU_EXT = 0x301;

// Values of NL_PRECONDITIONER.
constexpr NLenum NL_PRECOND_NONE = 0x400;
constexpr NLenum NL_PRECOND_JACOBI = 0x401;

// A new context, which becomes the current one. Defaults: no variables, NL_CG without
// preconditioner, least squares off (the system is still solved in the least-squares
// sense), iteration limit unset (twice the unknowns), threshold 1e-6.
NLContext nlNewContext();
// Frees the context; when it is the current one, there is no current context afterwards.
void nlDeleteContext(NLContext context);
NLContext nlGetCurrent();

// True for "SUPERLU" while the direct solver is enabled (see nlSetDirectSolverEnabled).
NLboolean nlInitExtension(const char* name);

// NL_SOLVER, NL_PRECONDITIONER, NL_NB_VARIABLES (only before NL_SYSTEM is begun),
// NL_LEAST_SQUARES and NL_MAX_ITERATIONS (negative: unset).
void nlSolverParameteri(NLenum parameter, NLint value);
// NL_THRESHOLD: the relative residual of the normal equations at which CG stops.
void nlSolverParameterd(NLenum parameter, NLdouble value);
// The integer parameter's current value in the current context; -1 when unknown.
NLint nlGetSolverParameteri(NLenum parameter);

void nlBegin(NLenum what);
void nlEnd(NLenum what);

// Inside NL_SYSTEM, before NL_MATRIX: the variable's starting value (and, when locked,
// its fixed value).
void nlSetVariable(NLuint index, NLdouble value);
void nlLockVariable(NLuint index);
// Inside NL_ROW: adds value × variable to the row.
void nlCoefficient(NLuint index, NLdouble value);
// After NL_SYSTEM has ended: solves and writes the free variables. True when the solver
// succeeded (CG: reached the threshold within the limit).
NLboolean nlSolve();
// The variable's value (the solution after nlSolve); 0 for an unknown index.
NLdouble nlGetVariable(NLuint index);

// ---- Control and diagnostics (this layer's own)

// Whether nlInitExtension("SUPERLU") answers true; on by default. Turned off, callers that
// ask first take the iterative branch, so both branches can be exercised.
void nlSetDirectSolverEnabled(bool enabled);
bool nlDirectSolverEnabled();

// What the last nlSolve on this thread did.
struct NLSolveReport {
    NLenum solver = 0;          // NL_CG or NL_PERM_SUPERLU_EXT
    NLint maxIterations = -1;   // the limit CG ran with (after the default was applied)
    NLdouble threshold = 0.0;
    NLint iterations = 0;       // CG iterations taken
    NLdouble error = 0.0;       // CG's estimated relative residual
    bool succeeded = false;
    bool usedComplexForm = false; // the direct branch solved the half-size complex form
    bool usedQR = false;        // the direct branch fell back to QR
    NLint unknowns = 0;         // free variables that take part in some row
    NLint rows = 0;
};
const NLSolveReport& nlLastSolveReport();
