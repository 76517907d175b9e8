/*
 * Collects curvature feature points and an evenly spaced surface sample from a mesh, clearing
 * earlier results first.
 */
#include "registration/CIOMeshFeatures.h"

#include "analysis/CQNLCurvatures.h"
#include "core/services/CQNLMonitor.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjTriMesh.h"

namespace {
// Fixed spacing of the surface sample, independent of the spacing argument, which thins the
// feature points only.
constexpr float kSampleSpacing = 1.5f;
} // namespace

void CIOMeshFeatures::Clear()
{
    m_Features.Clear();
    m_FirstDirections.clear();
    m_SecondDirections.clear();
    m_Values.clear();
    m_Samples.Clear();
}

void CIOMeshFeatures::Compute(CObjTriMesh* mesh, float spacing, float convexLimit, float concaveLimit)
{
    Clear();
    CQNLCurvatures().CalcFeaturePoints(mesh, spacing, convexLimit, concaveLimit, &m_Features, m_FirstDirections,
                                       m_SecondDirections, m_Values);
    CQNLMeshFunc().SampleMeshSpaced(mesh, kSampleSpacing, &m_Samples);
    // The mesh is dereferenced here, so it must not be null; rad logs the sample spacing.
    m_pMonitor->LogFormat("numTris = %d, numPts = %d, rad = %f, sample Points = %d\n", mesh->GetNumTriangles(),
                          mesh->GetNumPoints(), kSampleSpacing, m_Samples.GetNumPoints());
}
