/*
 * Gives C++ code direct access to Fortran linear algebra for products, linear systems, singular
 * values, eigenvalues and least squares. Several routines work in sequence: a factorisation
 * overwrites its matrix, and the matching solve reads that result together with its pivots. The
 * LAPACK routines report failure only through info, where 0 means success, so callers must test it
 * before using any output.
 */
#pragma once
// The BLAS and LAPACK routines the matrix classes call, declared through their Fortran
// interface: every argument by address, 32-bit integers, column-major arrays. Character
// arguments carry the hidden length arguments that gfortran-built libraries expect at the end.

#include <cstddef>

extern "C" {

// Single precision
void sgemm_(const char* transa, const char* transb, const int* m, const int* n, const int* k,
            const float* alpha, const float* a, const int* lda, const float* b, const int* ldb,
            const float* beta, float* c, const int* ldc, std::size_t lta, std::size_t ltb);
void sgemv_(const char* trans, const int* m, const int* n, const float* alpha, const float* a,
            const int* lda, const float* x, const int* incx, const float* beta, float* y,
            const int* incy, std::size_t lt);
// ipiv receives 1-based row numbers. A positive info means an exactly zero pivot, and solving with
// those factors would divide by zero.
void sgetrf_(const int* m, const int* n, float* a, const int* lda, int* ipiv, int* info);
// Expects a and ipiv exactly as sgetrf_ left them; b is replaced by the solution.
void sgetrs_(const char* trans, const int* n, const int* nrhs, const float* a, const int* lda,
             const int* ipiv, float* b, const int* ldb, int* info, std::size_t lt);
// The band array needs kl extra rows for fill-in, so ldab is at least 2 * kl + ku + 1. With kl =
// ku = 1 that is 4 rows, the diagonal in the third.
void sgbtrf_(const int* m, const int* n, const int* kl, const int* ku, float* ab,
             const int* ldab, int* ipiv, int* info);
// kl, ku and ldab must match the factorisation call.
void sgbtrs_(const char* trans, const int* n, const int* kl, const int* ku, const int* nrhs,
             const float* ab, const int* ldab, const int* ipiv, float* b, const int* ldb,
             int* info, std::size_t lt);
// Destroys a, and returns V already transposed. Singular values come in descending order. An lwork
// of -1 only asks for the best workspace size, returned in work[0].
void sgesvd_(const char* jobu, const char* jobvt, const int* m, const int* n, float* a,
             const int* lda, float* s, float* u, const int* ldu, float* vt, const int* ldvt,
             float* work, const int* lwork, int* info, std::size_t lju, std::size_t ljvt);
// First step of a singular value decomposition in stages: a is reduced to bidiagonal form, with d
// and e holding the two diagonals and a, tauq and taup the reflectors.
void sgebd2_(const int* m, const int* n, float* a, const int* lda, float* d, float* e, float* tauq,
             float* taup, float* work, int* info);
// Turns the reflectors stored in a into explicit orthonormal columns, overwriting them.
void sorg2r_(const int* m, const int* n, const int* k, float* a, const int* lda, const float* tau,
             float* work, int* info);
// Multiplies its rotations into the vt, u and c passed in, so these must hold the earlier
// orthogonal factors, or the identity, on entry. A positive info means no convergence.
void sbdsqr_(const char* uplo, const int* n, const int* ncvt, const int* nru, const int* ncc, float* d,
             float* e, float* vt, const int* ldvt, float* u, const int* ldu, float* c, const int* ldc,
             float* work, int* info, std::size_t lu);
// Eigenvalues come in ascending order, the reverse of the singular values from sgesvd_.
void ssyev_(const char* jobz, const char* uplo, const int* n, float* a, const int* lda, float* w,
            float* work, const int* lwork, int* info, std::size_t ljobz, std::size_t luplo);
// Packed symmetric positive definite: Cholesky factorisation, reciprocal condition, solve.
void spptrf_(const char* uplo, const int* n, float* ap, int* info, std::size_t lu);
// anorm is the norm of the original matrix, so it must be computed before spptrf_ overwrites ap.
void sppcon_(const char* uplo, const int* n, const float* ap, const float* anorm, float* rcond,
             float* work, int* iwork, int* info, std::size_t lu);
// uplo must be the same as in spptrf_. Packed storage holds n * (n + 1) / 2 elements, 6 for n = 3.
void spptrs_(const char* uplo, const int* n, const int* nrhs, const float* ap, float* b,
             const int* ldb, int* info, std::size_t lu);
// Least squares by QR (full-rank A): the solution in the first n rows of b.
void sgels_(const char* trans, const int* m, const int* n, const int* nrhs, float* a, const int* lda,
            float* b, const int* ldb, float* work, const int* lwork, int* info, std::size_t lt);
// jpvt is input as well as output: zero leaves a column free to be pivoted, and the call
// overwrites it with the permutation, so it must be reset before each solve.
void sgelsx_(const int* m, const int* n, const int* nrhs, float* a, const int* lda, float* b,
             const int* ldb, int* jpvt, const float* rcond, int* rank, float* work, int* info);

// Double precision
void dgetrf_(const int* m, const int* n, double* a, const int* lda, int* ipiv, int* info);
void dgetrs_(const char* trans, const int* n, const int* nrhs, const double* a, const int* lda,
             const int* ipiv, double* b, const int* ldb, int* info, std::size_t lt);
void dgbtrf_(const int* m, const int* n, const int* kl, const int* ku, double* ab,
             const int* ldab, int* ipiv, int* info);
void dgbtrs_(const char* trans, const int* n, const int* kl, const int* ku, const int* nrhs,
             const double* ab, const int* ldab, const int* ipiv, double* b, const int* ldb,
             int* info, std::size_t lt);
void dgelsx_(const int* m, const int* n, const int* nrhs, double* a, const int* lda, double* b,
             const int* ldb, int* jpvt, const double* rcond, int* rank, double* work, int* info);
// Works through singular values, returned in s; those at or below rcond times the largest count as
// zero when rank is determined.
void dgelss_(const int* m, const int* n, const int* nrhs, double* a, const int* lda, double* b,
             const int* ldb, double* s, const double* rcond, int* rank, double* work, const int* lwork,
             int* info);
void dgesvd_(const char* jobu, const char* jobvt, const int* m, const int* n, double* a,
             const int* lda, double* s, double* u, const int* ldu, double* vt, const int* ldvt,
             double* work, const int* lwork, int* info, std::size_t lju, std::size_t ljvt);
void dgebd2_(const int* m, const int* n, double* a, const int* lda, double* d, double* e, double* tauq,
             double* taup, double* work, int* info);
void dorg2r_(const int* m, const int* n, const int* k, double* a, const int* lda, const double* tau,
             double* work, int* info);
// Final stage after dgebd2_ and dorg2r_; d ends up holding the singular values in descending
// order.
void dbdsqr_(const char* uplo, const int* n, const int* ncvt, const int* nru, const int* ncc, double* d,
             double* e, double* vt, const int* ldvt, double* u, const int* ldu, double* c, const int* ldc,
             double* work, int* info, std::size_t lu);
}
