#pragma once
// The model with insertable stumps from a jaw scan and the stump lines drawn on it (a tapered
// root below each line, the stump regions cut out of the jaw), and the Z-level unification that
// brings stumps (meshes open at the bottom) down to one common bottom plane: each is clipped at
// the level and its bottom border is extended by a wall straight down to it. Function object
// without state of its own; results are 0 or -1 unless said otherwise.
//
// Working loops of one stump (Z-level): the boundary loop q of the clipped stump (point states:
// the clipped stump's vertex at the point), the top loop r (a copy of q whose states index q)
// and the bottom loop s (r with every z at the level). The steps shorten r and s together,
// point for point, so that r[i] and s[i] stay one above the other.
// Sources: CQNLCreateModel.cpp (roots and the cut jaw), _ZLevel.cpp (clip and the loops'
// clean-up), _Wall.cpp (wall, gap patches and the merge).

#include <vector>

#include "core/model/CQNLFailureCause.h"
#include "core/model/CQNLBase.h"

class CObjPtCloud;
class CObjTriMesh;
class CQNLObject;

class CQNLCreateModel : public CQNLBase {
public:
    // Why the last model creation failed, for its command to name.
    CQNLFailureCause m_Failure;
    CQNLCreateModel() = default;
    ~CQNLCreateModel() override = default;

    // ---- Model with insertable stumps (CQNLCreateModel.cpp) -----------------------------------

    // Command 33371 "Create Model" on the stump lines and the jaw (commands/meshops/): dialog
    // 416, the roots as "Modelroot" and the cut jaw as "Modeljaw".
    void CreateModelWithStumps(const std::vector<CQNLObject*>& lines, CObjTriMesh* jaw);
    // A root per line (new meshes appended to roots, which the caller owns) and the jaw model
    // without the stump regions. -1 when a line is unusable or a cut fails.
    int CreateModel(const std::vector<CQNLObject*>& lines, CObjTriMesh* jaw, float rootLength, float rootAngle,
                    std::vector<CObjTriMesh*>& roots, CObjTriMesh* model);
    // The root below the closed line: the line itself, a lower ring the root length below the
    // line's lowest point drawn in toward the centroid by tan(angle) times each point's drop,
    // and a flat bottom fan; open at the top. -1 (mesh unchanged) for a line of fewer than 3
    // points or one whose points all stand on its centroid (no direction to taper in).
    int CreateRoot(CObjPtCloud* line, CObjTriMesh* mesh, float rootLength, float rootAngle);
    // The jaw copied into the model and split along each line; the larger part stays (the
    // outer one on a tie), then the cut slivers are collapsed.
    int CutStumpsFromJaw(const std::vector<CObjPtCloud*>& lines, CObjTriMesh* jaw, CObjTriMesh* model);

    // ---- Z-level unification (CQNLCreateModel_ZLevel.cpp, _Wall.cpp) ---------------------------

    // Command 33400 "Unify Z-Level" on the stumps and their preparation lines
    // (commands/meshops/): dialog 425, the results as "Z-Unified".
    void UnifyZLevel(const std::vector<CQNLObject*>& stumps, const std::vector<CQNLObject*>& lines);
    // The stump clipped at the level and (unless just clipping) extended by a wall down to it.
    // 0; -1 when the clip, the collapse or the boundary fails; -2 when the steep-area deletion
    // leaves fewer than three points of the boundary (no wall can stand on them).
    int UnifyStump(CObjTriMesh* stump, float level, int justClipping, CObjTriMesh* out);
    // out = the triangles with no vertex strictly below the level, edges shorter than half the
    // mesh's average edge length collapsed. The collapse's result.
    int ClipBelowLevel(CObjTriMesh* mesh, float level, CObjTriMesh* out);
    // Deletes the higher end of every segment of r steeper than 45 degrees, steepest first,
    // until none is left (at least one point stays); s loses the same points. Always 0.
    int DeleteSteepAreas(CObjPtCloud* r, CObjPtCloud* s);
    // Drops the runs of footprint points more than 2.3 from the footprint's 2 mm offset whose
    // bounding points some run point sees under 45 degrees or less. -1 (loops unchanged) when
    // the offset fails.
    int RemoveConcaveAreas(CObjPtCloud* r, CObjPtCloud* s);
    // Cuts the loops out of s where it crosses itself and keeps r matching.
    void RemoveLoopCrossings(CObjPtCloud* r, CObjPtCloud* s);
    // W = r's points (states kept), s's points (state -1) and two triangles per segment.
    int BuildWall(CObjPtCloud* r, CObjPtCloud* s, CObjTriMesh* wall);
    // Closes every gap between the wall's top edge and the real boundary q (where r skips q's
    // points) with a triangulated patch appended to the wall. Always 0.
    int FillWallGaps(CObjPtCloud* q, CObjPtCloud* r, CObjTriMesh* wall);
    // Appends the patch to the target: a point state of 0 or more names a target vertex, a
    // negative one adds the point. With smooth 1 the added inner vertices are smoothed.
    void MergeIntoMesh(CObjTriMesh* patch, int smooth, CObjTriMesh* target);
};
