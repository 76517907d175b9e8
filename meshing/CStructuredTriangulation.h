#pragma once
// The slice meshing of a stump as the move-prep-line-point tool sees it: the stump's slices
// (each an ordered list of the slice's points), the chosen preparation-line point of every slice,
// and the re-meshing of the strips around slices whose chosen point moved. The slice meshing
// itself fills the slices and the chosen points; this build has no re-meshing of its own yet:
// MovePLPoint logs that and answers -1, leaving the meshed result as it is.

#include <memory>
#include <vector>

#include "core/model/CQNLBase.h"
#include "objects/CObjPointCloud.h"

class CObjTriangCloud;

class CStructuredTriangulation : public CQNLBase {
public:
    CStructuredTriangulation() = default;
    ~CStructuredTriangulation() override = default;

    // Rebuilds the strips of the meshed result next to every slice whose chosen point index
    // (one per slice) differs from the one it was meshed with: 0, or -1 when nothing changed.
    virtual int MovePLPoint(CObjTriangCloud* result, const std::vector<int>& chosen);

    // The slices around the stump in order; the chosen point index of each.
    std::vector<std::unique_ptr<CObjPointCloud>> m_Slices;
    std::vector<int> m_ChosenPoints;
};
