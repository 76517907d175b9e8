#pragma once
// Thinning of a random surface sample to a spacing: the points of the raw sample are taken in
// their order and each is kept unless a point kept before it lies closer than the spacing.
// The result does not depend on the number of threads.

class CObjPtCloud;

namespace QnlThinSample {

// Appends to out the points of raw in order, each unless a kept point lies within s (with
// minDot: one whose normal agrees, dot >= *minDot); without minDot the nearest such kept
// point (of equally near ones the first kept) absorbs the point's normal, and every kept
// point's normal becomes the normalised sum of the normals it absorbed, its own included (a
// zero sum leaves its own normal). Renews out's box when a point was added.
void Thin(const CObjPtCloud& raw, float s, const float* minDot, CObjPtCloud* out);

} // namespace QnlThinSample
