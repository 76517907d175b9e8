// Rotations and rigid transforms (R of nine floats row by row, t of three; p' = R p + t).

#include "core/math/CQNLMathCore.h"

namespace {

// out = R p (out may be p).
void RotateVector(const float* R, const float* p, float* out)
{
    // The three sums go into locals first; writing out[0] straight away would feed the new x into
    // the other two rows whenever out is p.
    const float x = R[0] * p[0] + R[1] * p[1] + R[2] * p[2];
    const float y = R[3] * p[0] + R[4] * p[1] + R[5] * p[2];
    const float z = R[6] * p[0] + R[7] * p[1] + R[8] * p[2];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

// t = target - R p: the translation that makes R p + t land on target.
void TranslationOnto(const float* R, const float* p, const float* target, float* t)
{
    // p and target may be the same point, as in RotationAboutAxis. With a quarter turn about z and
    // both at (1, 0, 0), R p is (0, 1, 0) and t becomes (1, -1, 0).
    float rp[3];
    RotateVector(R, p, rp);
    for (int k = 0; k < 3; ++k)
        t[k] = target[k] - rp[k];
}

void SetIdentity(float* R)
{
    // The diagonal of a row-by-row 3x3 matrix sits at indices 0, 4 and 8, the multiples of 4.
    for (int k = 0; k < 9; ++k)
        R[k] = (k % 4 == 0) ? 1.0f : 0.0f;
}

} // namespace

// Rodrigues' formula, c I + (1 - c) a a^T + s [a]x. The axis a must have unit length, and c and s
// must belong to one angle, or R is no rotation. Positive angles follow the right-hand rule: a =
// (0, 0, 1), c = 0, s = 1 gives R[3] = 1 and R[1] = -1, turning x onto y.
void CQNLMathCore::AxisRotation(const float* a, float c, float s, float* R) noexcept
{
    const float t = 1.0f - c;
    R[0] = c + t * a[0] * a[0];
    R[1] = t * a[0] * a[1] - s * a[2];
    R[2] = t * a[0] * a[2] + s * a[1];
    R[3] = t * a[1] * a[0] + s * a[2];
    R[4] = c + t * a[1] * a[1];
    R[5] = t * a[1] * a[2] - s * a[0];
    R[6] = t * a[2] * a[0] - s * a[1];
    R[7] = t * a[2] * a[1] + s * a[0];
    R[8] = c + t * a[2] * a[2];
}

void CQNLMathCore::RotationAboutAxis(const float* M, const float* a, float theta, float* R,
                                     float* t) const noexcept
{
    // theta is in radians and a is used as given, so the caller supplies it normalised.
    AxisRotation(a, std::cos(theta), std::sin(theta), R);
    TranslationOnto(R, M, M, t);
}

void CQNLMathCore::RotationFromToThreshold(const float* f, const float* g, bool tolerant,
                                           float* R) const noexcept
{
    float axis[3];
    Cross(f, g, axis);
    bool crossed;
    // For unit f and g the squared length of the cross product is the squared sine of their angle.
    // The tolerant limit treats sines below about 3.2e-5 as parallel, the strict one only those
    // below 1e-15.
    if (tolerant) {
        const double nn = double(axis[0]) * axis[0] + double(axis[1]) * axis[1] +
                          double(axis[2]) * axis[2];
        crossed = nn > 1e-9;
    } else {
        crossed = Dot(axis, axis) > 1e-30f;
    }
    if (!crossed) {
        // Parallel (or opposite) vectors: turn about a fixed axis perpendicular to f.
        if (std::fabs(f[0]) > 0.5f) {
            // Each branch swaps two components and negates one, which makes the dot product with f
            // zero. The tests pick a component well away from zero, so a unit f never yields a
            // zero axis; f = (1, 0, 0) gives (0, -1, 0).
            axis[0] = f[1];
            axis[1] = -f[0];
            axis[2] = 0.0f;
        } else if (std::fabs(f[1]) > 0.5f) {
            axis[0] = 0.0f;
            axis[1] = f[2];
            axis[2] = -f[1];
        } else {
            axis[0] = -f[2];
            axis[1] = 0.0f;
            axis[2] = f[0];
        }
    }
    // Only a zero f leaves no axis; it has no direction to turn, so R stays the identity.
    if (Normalize(axis[0], axis[1], axis[2]) != 0) {
        SetIdentity(R);
        return;
    }
    // The angle is unsigned, 0 to pi; the direction of f x g supplies the sense of the turn.
    // AngleBetween reads the dot product as a cosine, hence f and g must be unit vectors.
    const float theta = AngleBetween(f, g);
    AxisRotation(axis, std::cos(theta), std::sin(theta), R);
}

void CQNLMathCore::RotationFromTo(const float* f, const float* g, float* R) const noexcept
{
    RotationFromToThreshold(f, g, false, R);
}

void CQNLMathCore::RotationFromToTolerant(const float* f, const float* g, float* R) const noexcept
{
    RotationFromToThreshold(f, g, true, R);
}

// Turns the unit vector v towards the unit vector g until the angle phi is left between them. With
// 90 degrees between them and phi at 30 degrees, v turns by 60. When v is already that close the
// result is -1 and out is not written.
int CQNLMathCore::RotateTowards(const float* v, const float* g, float phi,
                                float* out) const noexcept
{
    const float alpha = AngleBetween(v, g);
    if (phi >= alpha)
        return -1;
    float n[3];
    Cross(v, g, n);
    if (Normalize(n[0], n[1], n[2]) != 0) {
        // Opposite vectors: every plane holds both, and the result is the target itself.
        out[0] = -v[0];
        out[1] = -v[1];
        out[2] = -v[2];
        return 0;
    }
    float R[9];
    AxisRotation(n, std::cos(alpha - phi), std::sin(alpha - phi), R);
    RotateVector(R, v, out);
    return 0;
}

void CQNLMathCore::TransformFromFrames(const float* O1, const float* O2, const float* U1,
                                       const float* U2, const float* V1, const float* V2,
                                       const float* W1, const float* W2, float* R,
                                       float* t) const noexcept
{
    // A sum of outer products: for an orthonormal first frame, R U1 = U2, and likewise for V and
    // W. Both frames need the same handedness, otherwise R is a reflection.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            R[3 * i + j] = U2[i] * U1[j] + V2[i] * V1[j] + W2[i] * W1[j];
    TranslationOnto(R, O1, O2, t);
}

void CQNLMathCore::TransformFromAxisPairs(const float* O1, const float* O2, const float* U1,
                                          const float* U2, const float* V1, const float* V2,
                                          float* R, float* t) const noexcept
{
    // Deriving both third axes by the same cross product gives the frames equal handedness. U and
    // V must be perpendicular unit vectors in each pair, since the product's length is the sine of
    // their angle.
    float W1[3], W2[3];
    Cross(U1, V1, W1);
    Cross(U2, V2, W2);
    TransformFromFrames(O1, O2, U1, U2, V1, V2, W1, W2, R, t);
}

void CQNLMathCore::TransformFromDirections(const float* p, const float* q, const float* f,
                                           const float* g, float* R, float* t,
                                           bool tolerant) const noexcept
{
    RotationFromToThreshold(f, g, tolerant, R);
    TranslationOnto(R, p, q, t);
}

void CQNLMathCore::AppendTransform(float* R1, float* t1, const float* R2,
                                   const float* t2) const noexcept
{
    // The first transform is both input and output, which works because CombineTransforms finishes
    // its reads before it writes.
    CombineTransforms(R1, t1, R2, t2, R1, t1);
}

void CQNLMathCore::CombineTransforms(const float* R1, const float* t1, const float* R2,
                                     const float* t2, float* R, float* t) const noexcept
{
    // Applies transform 1 first, then 2: R = R2 R1 and t = R2 t1 + t2. Both results are built in
    // locals, so R and t may share storage with either input.
    float P[9], q[3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            P[3 * i + j] =
                R2[3 * i] * R1[j] + R2[3 * i + 1] * R1[3 + j] + R2[3 * i + 2] * R1[6 + j];
    TransformPoint(t1, q, R2, t2);
    for (int k = 0; k < 9; ++k)
        R[k] = P[k];
    t[0] = q[0];
    t[1] = q[1];
    t[2] = q[2];
}
