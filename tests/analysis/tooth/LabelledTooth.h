#pragma once
// A tooth of the segmented upper arch scan, cut by its face labels: the crown of the label with
// the most faces, turned so that the arch's occlusal normal is +z.

#include <map>
#include <string>
#include <vector>

#include "core/math/CQNLMathCore.h"
#include "fitting/CCalcFitPlane.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "tests/support/FaceLabels.h"
#include "tests/support/TestSupport.h"

namespace labelled_tooth {

// The crown of the label with the most faces (label 0 is the gingiva), turned so that the
// occlusal normal of the arch (from the gingiva towards the teeth) is +z.
inline bool CutLargestTooth(CObjTriMesh& tooth)
{
    const std::string path = SharedDataPath("dental/upper_ios_100k.ply");
    CObjTriMesh arch;
    if (CQNLImportData(1).ReadPLY(path, &arch) != 0)
        return false;
    const std::vector<int> labels = ReadPlyFaceLabels(path);
    if (labels.size() != arch.m_Triangles.size())
        return false;
    std::map<int, int> counts;
    for (int l : labels)
        ++counts[l];
    int best = -1;
    for (const auto& [label, count] : counts)
        if (label != 0 && (best < 0 || count > counts[best]))
            best = label;
    CObjPtCloud all;
    all.m_Points = arch.m_Points;
    float centre[3], normal[3];
    if (CCalcFitPlane().FitPlane(&all, centre, normal) != 0)
        return false;
    double gum[3] = {0, 0, 0}, teeth[3] = {0, 0, 0};
    int nGum = 0, nTeeth = 0;
    std::vector<CQNLMeshTri*> crown;
    for (size_t t = 0; t < labels.size(); ++t) {
        const CQNLPt& p = arch.m_Points[static_cast<size_t>(arch.m_Triangles[t].v[0])];
        double* sum = labels[t] == 0 ? gum : teeth;
        (labels[t] == 0 ? nGum : nTeeth)++;
        sum[0] += p.x, sum[1] += p.y, sum[2] += p.z;
        if (labels[t] == best)
            crown.push_back(&arch.m_Triangles[t]);
    }
    double side = 0;
    for (int k = 0; k < 3; ++k)
        side += (teeth[k] / nTeeth - gum[k] / nGum) * normal[k];
    if (side < 0)
        for (float& n : normal)
            n = -n;
    arch.ExtractTriangles(crown, &tooth);
    float R[9];
    const float up[3] = {0, 0, 1}, zero[3] = {0, 0, 0};
    CQNLMathCore math;
    math.RotationFromTo(normal, up, R);
    CQNLMeshFunc().TransformMesh(&tooth, &tooth, R, zero);
    tooth.BuildEdges();
    tooth.CalcNormals();
    tooth.CalcBoundingBox();
    return tooth.GetNumTriangles() > 1000;
}

} // namespace labelled_tooth
