#pragma once
// The fissures of a tooth standing upright (chewing surface towards +z), on a point cloud or a
// triangle mesh, as polylines: the strongly concave regions are found from curvature, each
// region's outline is traced and smoothed in x-y, the centres of the largest empty circles
// inside the outline (the medial points) are lifted onto the region's top surface, and the
// medial points, thinned to an even spacing, form one fissure per region.
//
// The input object is not changed: clouds are analysed on a copy (the normal estimation
// rewrites states and normals), and a mesh gets its triangle flags back.

#include <vector>

#include "core/model/CQNLBase.h"

class CObjPtCloud;
class CObjTriMesh;
class CQNLNbCloud;
class CQNLObject;

class CQNLCalcFissure : public CQNLBase {
public:
    CQNLCalcFissure() = default;
    ~CQNLCalcFissure() override = default;

    // Framework command 33226: every fissure of every selected object, "Fissure %d" from 1.
    void CalcFissuresCommand(const std::vector<CQNLObject*>& selection);
    // Framework command 33220: the axis, the equator and the fissures above it merged into one.
    void CalcFissureCommand(const std::vector<CQNLObject*>& selection);

    // Append the fissures found to the list (the caller owns them): 0 when this call appended
    // at least one, -1 otherwise.
    int CalcMeshFissures(CObjTriMesh* mesh, std::vector<CObjPtCloud*>& fissures);
    int CalcCloudFissures(CObjPtCloud* cloud, std::vector<CObjPtCloud*>& fissures);

    // The medial points of a region inside its closed outline (outline normals and states are
    // written into the outline); appended to medial.
    void CalcMedialPoints(CObjPtCloud* region, CObjPtCloud* outline, CObjPtCloud* medial);
    // Copies the points of state 0 or more whose value reaches the threshold; 0, or -1 for none.
    int CollectCurvedPoints(CQNLNbCloud& neighbours, const std::vector<float>& values, float threshold,
                            CObjPtCloud* out);
    // Drops fissures under 10 points and those below the equator's centre, merges the rest into
    // out and deletes every fissure of the list. 0.
    int FilterAndMergeFissures(std::vector<CObjPtCloud*>& fissures, CObjPtCloud* equator, CObjPtCloud* out);
    // Deletes the fissures whose highest point lies below the height of the equator's centre.
    void RemoveLowFissures(std::vector<CObjPtCloud*>& fissures, CObjPtCloud* equator);

    // The curvature threshold of a cloud of the average point distance.
    static float CurvatureThreshold(float avgPointDistance);

private:
    // The outline smoothed and turned counter-clockwise, its medial points thinned to the
    // spacing and appended to the list when there are any; true when one was appended.
    bool AddFissureOfRegion(CObjPtCloud* region, CObjPtCloud& outline, float spacing,
                            std::vector<CObjPtCloud*>& fissures);
};
