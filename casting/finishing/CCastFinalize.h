#pragma once
// The casting finishing on whole elements: merging every construction element into the final
// casting (Boolean unions, the retention offsets and cement gaps subtracted, the seams smoothed
// and thinned, a voxel merge when a Boolean step fails), separating a merge again, and removing
// the antagonist's penetration from elements. Callers construct one on the stack, call one
// operation and drop it.
//
// The algorithms (CCastFinalize.cpp, CCastFinalize_Volumetric.cpp, CCastFinalize_Seams.cpp)
// work on copies: the document's elements, extras and model never move. The document
// operations (casting/commands/finishing/CCastFinalize_Commands.cpp) put the results into the document.

#include <string>
#include <vector>

#include "core/model/CQNLBase.h"

class CObjPtCloud;
class CObjTriMesh;

// What the antagonist's difference took off one element: the volume (mm³), how deep the
// antagonist reached under the element's surface (mm) and the deepest point.
struct CCastPenetration {
    double volume = 0.0;
    float depth = 0.0f;
    float at[3] = {0, 0, 0};
};

class CCastFinalize : public CQNLBase {
public:
    // Tries of each Boolean step of a merge (jitter table of the Booleans) and of a penetration
    // difference.
    static constexpr int kMergeTries = 4;
    static constexpr int kPenetrationTries = 10;
    // Extras move along their normals before they are subtracted: a retention offset outwards,
    // a cement gap inwards (mm).
    static constexpr float kRetentionOffsetShift = 0.02f;
    static constexpr float kCementGapShift = -0.01f;
    // Resolution of the voxel merge (mm).
    static constexpr float kVoxelResolution = 0.0897f;
    // Parts smaller than this many vertices go in the repairs of a merge.
    static constexpr int kSmallPartLimit = 100;
    // An antagonist that reaches less deep than this (mm) under an element's surface only
    // grazes it: nothing penetrates.
    static constexpr float kPenetrationDepth = 0.01f;

    CCastFinalize() = default;
    ~CCastFinalize() override = default;

    // ---- Document operations ------------------------------------------------------------------

    // Merge Elements: the result "FinalConstruction" (group "CastConst") is added and each
    // element is replaced by a locked copy whose id the result's attribute vector lists, in one
    // undo step "Merge Elements" begun only on success; then the order is autosaved. A missing
    // model or no element is refused with a message; a merge that fails shows "Merging failed!"
    // and changes nothing.
    void MergeElements(CObjTriMesh* model, const std::vector<CObjTriMesh*>& elements,
                       const std::vector<CObjTriMesh*>& extras);
    // Separate Elements: each locked copy named by the attribute vector is replaced by an
    // unlocked copy with a new id and the final construction leaves the document (undo step
    // "Separate Elements"). An id that names no object is refused with a message first.
    void SeparateElements(CObjTriMesh* finalConstruction);
    // Remove Penetration: each element the antagonist reaches into (kPenetrationDepth or more)
    // is replaced by itself minus the antagonist (undo step "Remove Penetration"), and the user
    // is told, for each element, how much was removed, how deep and where, or that nothing
    // penetrates it. When nothing penetrates any element the user is told so and nothing
    // changes: no undo step. Any element failing shows "Removing penetration failed!" once, with
    // the element and the cause on the next line, and changes nothing; no antagonist is
    // refused with a message.
    void RemovePenetration(CObjTriMesh* antagonist, const std::vector<CObjTriMesh*>& elements);

    // ---- Algorithms -----------------------------------------------------------------------------

    // The whole merge into the empty result: the Boolean merge; when it fails, or its result
    // does not pass the casting checks even after healing, the voxel merge, which must pass them
    // as well. 0 success, -1 failure (the result is then undefined).
    int Merge(CObjTriMesh* model, const std::vector<CObjTriMesh*>& elements, const std::vector<CObjTriMesh*>& extras,
              CObjTriMesh* result);
    // Repairs copies of the elements (self-intersections, fold-overs), unites them one after the
    // other and subtracts the shifted copies of the extras (names "RetentionOffset" and others
    // by the originals), then reduces the seams away from the model. 0, or -1 when a Boolean
    // step returns anything but 0.
    int MergeByBoolean(CObjTriMesh* model, const std::vector<CObjTriMesh*>& elements,
                       const std::vector<CObjTriMesh*>& extras, CObjTriMesh* result);
    // The same union and differences in a sparse voxel volume at kVoxelResolution, meshed by
    // dual marching cubes and healed. The model is not read and the extras are not shifted.
    int MergeVolumetric(CObjTriMesh* model, const std::vector<CObjTriMesh*>& elements,
                        const std::vector<CObjTriMesh*>& extras, CObjTriMesh* result);
    // Marks the result's vertices on the seam points (within 0.01 mm) that lie off the model
    // surface (no model triangle within 0.02 mm; a null model has none) and reduces the band
    // around them. Kept only when the result then passes the casting checks, if need be after
    // repairing where the band crosses the surface; else, or when the reduction fails, the
    // result stays as it was (point states aside).
    void ReduceSeams(CObjTriMesh* model, CObjTriMesh* result, CObjPtCloud* seams);
    // The two rings of triangles around the vertices of state 0 or more are smoothed, reduced
    // within 0.01 mm, put back and the gaps closed. 0, or -1 with the mesh's points and
    // triangles unchanged (an edge of more than two triangles in the band, a failed reduction).
    int ReduceIntersectionArea(CObjTriMesh* mesh);
    // Every vertex moves by distance x its stored normal; the search grid is dropped and the
    // box recomputed.
    void OffsetAlongNormals(CObjTriMesh* mesh, float distance);
    // One element minus the antagonist into the result, on a copy of the element whose holes
    // are filled first; the antagonist is flipped for the difference when it faces the wrong
    // way (a closed one when the volume it encloses is negative, an open one when its vertex
    // normals' z components add up to more than 0), and flipped back on every way out. The
    // Boolean difference's code: 0, 1 (only a lower curve: the result is the filled copy) or
    // -1, when a given why names the element and the cause. Pieces of no volume the difference
    // leaves are removed; a given removed gets what the difference took off (depth 0 for code 1).
    int RemovePenetrationFromElement(CObjTriMesh* antagonist, CObjTriMesh* element, CObjTriMesh* result,
                                     std::string* why = nullptr, CCastPenetration* removed = nullptr);
    // What the difference with the antagonist took off the element: the volume between element
    // and result, and of the element's points that went, the one deepest inside the antagonist
    // (its distance to the antagonist's surface, within reach mm; one deeper counts reach).
    static CCastPenetration MeasureRemoved(const CObjTriMesh& element, const CObjTriMesh& result,
                                           const CObjTriMesh& antagonist, float reach = 5.0f);
    // Whether every edge of the mesh has a triangle on either side (its edge list is built).
    static bool IsClosedSurface(CObjTriMesh* mesh);

private:
    // Holes of any size closed in place by simple patches.
    void CloseAllHoles(CObjTriMesh* mesh);
};
