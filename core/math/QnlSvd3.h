#pragma once
// Singular value decomposition of a 3 x 3 matrix with all left singular vectors and no right
// ones, bit for bit what LAPACK's ?GESVD returns for JOBU 'A', JOBVT 'N'. For a square
// matrix that driver bidiagonalises it (?GEBD2), forms the left reflectors (?ORG2R) and runs
// the implicit-shift QR sweeps (?BDSQR) on them; here those three are called directly. The
// driver's own set-up (option parsing and workspace queries through ILAENV) costs as much as
// the arithmetic of so small a matrix, and the fits call it for every point of a scan.
// A matrix the driver would scale first (largest magnitude zero, tiny, huge, or not finite)
// goes through the driver itself. Safe from several threads.

namespace QnlSvd3 {

// a: column-major 3 x 3, destroyed. s: the singular values, decreasing. u: the left singular
// vectors, column by column in the order of s. Returns LAPACK's INFO (0 on success).
int LeftSingularVectors(double* a, double* s, double* u);
int LeftSingularVectors(float* a, float* s, float* u);

}  // namespace QnlSvd3
