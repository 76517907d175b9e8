#pragma once
// Region-growing sphere detection around a picked point of a cloud, in the scheme of
// CQNLDetectPlane, with the algebraic sphere of the region's exact central moments updated
// after every accepted point and a final least-squares fit of the grown region. Lengths in
// mm, angles in radians. Logs the point counts of the initial and the grown region.

#include <vector>

#include "analysis/detection/DetectRegion.h"
#include "core/model/CQNLBase.h"
#include "core/model/CQNLPt.h"

class CObjPtCloud;
class CObjSphere;

class CQNLDetectSphere : public CQNLBase {
public:
    // The accepted points with their centred second and third moments and the algebraic
    // sphere they give.
    class COneRegion : public QnlDetect::CRegionPoints {
    public:

        void AddPoint(CQNLPt* p);
        // The algebraic sphere of the moments; -1 with centre and radius kept when the points
        // span no volume (a singular value of the scatter is 0 against the largest) or the
        // decomposition fails.
        int UpdateSphere();

        QnlDetect::CScatter m_Scatter;
        float m_Third[3] = {0, 0, 0};
        float m_Centre[3] = {0, 0, 0};
        float m_fRadius = 0.0f;
    };

    CQNLDetectSphere() = default;
    ~CQNLDetectSphere() override = default;

    // 0 with the region cloud and the fitted sphere; -1 for fewer than 3 initial
    // points with a normal (nothing logged); -1 also when the initial region spans no
    // volume.
    int Detect(CObjPtCloud* cloud, int seed, float growRadius, float initialRadius, float maxDeviation, float maxAngle,
               CObjPtCloud* regionCloud, CObjSphere* sphere);
    // Accepts neighbours whose normal is within the maximum angle of their direction from the
    // centre and whose distance from the centre is within the deviation of the radius; a
    // neighbour at the centre has no direction and is rejected.
    int Grow(CObjPtCloud* cloud, float growRadius, float maxDeviation, float maxAngle, COneRegion& region);
};
