// The element builders of the areas: the retention grid of the upper jaw and the lattice of the
// lower jaw, each with its offset body.
#include "casting/autoconstruct/CCastAutoLineDetection.h"
#include "casting/construction/CCastRetentionArea.h"
#include "casting/construction/CCastRetentionAreaLJ.h"
#include "casting/construction/CCastSweptFinish.h"
#include "core/model/CQNLConstructionRecord.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {

constexpr float kHoleGap = 2.0f;
// The lift of the hole pattern and the resolution of the grid's voxel difference, as the
// retention-area dialog passes them.
constexpr float kPatternLift = 0.8f;
constexpr float kGridResolution = 0.1187f;
// Shared by both area builders, for a failed patch cut and for a failed offset body.
constexpr const char* kAreaNoPatch =
    "its border cuts no patch out of the model (it must be a closed line on the model)";

} // namespace

void CCastAutoLineDetection::NameOffsetBody(CObjTriMesh* offsetBody)
{
    offsetBody->SetName("RetentionOffset");
    offsetBody->SetGroupName("Calculated");
    offsetBody->SetColor(0x10C2EF);
}

// Cuts the patch inside the border out of the model, derives an aligned copy for the hole pattern,
// and builds the grid and its offset body over the uncut original position of the patch. Both
// outputs may be partly filled when it fails.
int CCastAutoLineDetection::BuildRetentionArea(CObjPtCloud* border, CObjTriMesh* element, CObjTriMesh* offsetBody,
                                               std::string* why)
{
    CObjTriMesh* model = m_pModel;
    if (!model || !border || !element || !offsetBody)
        return Failed(why, "there is no model or no border");
    const std::array<float, 3> dims = m_Settings.RetentionArea();
    const float diameter = dims[0], offset = dims[1], thickness = dims[2];
    CCastRetentionArea area;
    area.m_nPeekDefaults = m_Settings.peekDefaults;
    CObjTriMesh patch, aligned;
    if (area.CutPatch(model, border, &patch, nullptr) != 0)
        return Failed(why, kAreaNoPatch);
    area.AlignMeanNormalToZ(&patch, &aligned);
    float centre[3];
    aligned.GetCenter(centre);
    // Plain x and y directions, usable for the pattern because it is laid on the aligned patch.
    // The record receives the same two axes as axis1 and axis2 with z = 0, so the pairs must be
    // changed together.
    const float row[2] = {1, 0}, column[2] = {0, 1};
    // With peekDefaults 1 the gap is a fixed 2 mm, otherwise it grows with the hole: a diameter of
    // 1.6 mm gives a spacing of 3.6 mm in the first case and 2 mm in the second.
    const float spacing = m_Settings.peekDefaults == 1 ? kHoleGap + diameter : 1.25f * diameter;
    CObjTriMesh pattern;
    area.CreateHolePattern(&aligned, centre, kPatternLift, row, column, diameter, spacing, 0, 0, &pattern);
    // The automated run places no stops. Create takes a list of pointers and the record a list of
    // meshes, hence the second empty list further down.
    const std::vector<CObjTriMesh*> noStops;
    if (area.Create(model, &patch, offset, thickness, row, column, diameter, 0, kGridResolution, noStops, element,
                    offsetBody) != 0)
        return Failed(why, "the grid could not be built over the patch inside its border");
    NameOffsetBody(offsetBody);
    // Fetched once and given to both meshes. A second call would return a different tag and the
    // element would no longer be linked to its offset body.
    const std::string tag = NewLinkTag();
    offsetBody->SetLinkTag(tag);
    element->SetLinkTag(tag);
    const float axis1[3] = {1, 0, 0}, axis2[3] = {0, 1, 0};
    const std::vector<CObjTriMesh> noStopMeshes;
    element->m_ConstructionRecord.SetRetentionArea(diameter, kHoleGap, m_Settings.peekDefaults, offset, thickness,
                                                   0.5f * diameter, axis1, axis2, 0, border, &patch, &aligned,
                                                   &noStopMeshes);
    Finish(element, "RetentionArea");
    return 0;
}

// Works in a fixed order: the offset body over the border's area, the retention line fitted onto
// that body, the lattice along the line, then the model subtracted from the lattice. Each step
// takes the output of the one before it.
int CCastAutoLineDetection::BuildLowerJawRetentionArea(CObjPtCloud* border,
                                                       const std::vector<CObjPtCloud*>& retentionCurves,
                                                       CObjTriMesh* element, CObjTriMesh* offsetBody,
                                                       std::string* why)
{
    CObjTriMesh* model = m_pModel;
    if (!model || !border || !element || !offsetBody)
        return Failed(why, "there is no model or no border");
    // The first value is the offset of the body; the other three shape the lattice and are the
    // ones passed on to the record.
    const std::array<float, 4> dims = m_Settings.LowerJawRetentionArea();
    CCastRetentionArea area;
    if (area.CreateRetentionOffset(model, border, dims[0], offsetBody) != 0)
        return Failed(why, kAreaNoPatch);
    NameOffsetBody(offsetBody);
    CObjPtCloud contour;
    CObjTriMesh outer;
    // Any failure to fit, including an empty list of curves, becomes -2 with why left untouched,
    // so a caller that reports reasons has to supply its own text for this code. The offset body
    // is already filled and named by then.
    if (FitCurveToOffsetSurface(offsetBody, retentionCurves, &contour, &outer) != 0)
        return -2;
    CCastRetentionAreaLJ lattice;
    // Taken before the link tag is set, so the record holds the body as the lattice was built on
    // it.
    const CObjTriMesh offsetCopy(*offsetBody);
    std::vector<CObjTriMesh> noStops;
    // Assemble runs only when Create has succeeded. The two report differently: any non-zero value
    // from Create is a failure, but only a negative one from Assemble.
    if (lattice.Create(&outer, &contour, element, dims[1], dims[2], dims[3]) != 0 ||
        lattice.Assemble(element, noStops, nullptr) < 0)
        return Failed(why, "the lattice could not be built along the retention line on its area");
    // Without healing; only the model's triangles around the lattice take part, so the model is
    // only read.
    CObjTriMesh result;
    // The difference goes into a separate mesh, so the lattice is not overwritten while it is
    // still being read.
    if (CCastSweptFinish::SubtractAround(element, model, &result) != 0)
        return Failed(why, "the model could not be subtracted from the lattice (the Boolean difference failed)");
    *element = result;
    // Tag, record and name are set after the assignment above, since that replaces the element's
    // whole content.
    const std::string tag = NewLinkTag();
    offsetBody->SetLinkTag(tag);
    element->SetLinkTag(tag);
    element->m_ConstructionRecord.SetLowerJawRetentionArea(dims[1], dims[2], dims[3], dims[1], &contour, &offsetCopy,
                                                           &noStops);
    Finish(element, "RetentionArea");
    return 0;
}
