// The voxel merge: the fallback of Merge Elements when a Boolean step fails.
#include "casting/finishing/CCastFinalize.h"

#include "casting/finishing/CCastMeshHealing.h"
#include "core/services/CQNLMonitorSilence.h"
#include "meshops/volume/CQNLExtMCGrid.h"
#include "objects/CObjTriMesh.h"
#include "platform/StrFormat.h"

namespace {

// Scan-converts a copy of the mesh (normals and box made current) into the volume.
int ScanConvertCopy(CQNLExtMCGrid& volume, const CObjTriMesh* mesh)
{
    // Box and normals are updated on a copy because the caller's mesh belongs to the document and
    // must not change.
    CObjTriMesh copy(*mesh);
    copy.CalcBoundingBox();
    copy.CalcNormals();
    return volume.ScanConvert(&copy, CCastFinalize::kVoxelResolution);
}

} // namespace

int CCastFinalize::MergeVolumetric(CObjTriMesh* /*model*/, const std::vector<CObjTriMesh*>& elements,
                                   const std::vector<CObjTriMesh*>& extras, CObjTriMesh* result)
{
    // The accumulator starts from the first element, so the list must hold at least one.
    if (elements.empty())
        return -1;
    CQNLMonitorSilence silence;
    silence.Speak("\n*** Volumetric Fallback ***\n");
    CQNLExtMCGrid accumulator, work;
    if (ScanConvertCopy(accumulator, elements.front()) != 0)
        return -1;
    // Element 0 is already in the accumulator, so a single element needs no union. The log
    // therefore calls the second element 1, whereas the extras below count from 1 for the first.
    for (size_t i = 1; i < elements.size(); ++i) {
        silence.Speak(StrFormat("Adding element %d\n", static_cast<int>(i)));
        if (ScanConvertCopy(work, elements[i]) != 0 || accumulator.Union(0, 0, 0, &work) != 0)
            return -1;
    }
    // Extras are subtracted after the last union; taken out earlier, their space could be filled
    // again by a later element.
    for (size_t j = 0; j < extras.size(); ++j) {
        silence.Speak(StrFormat(extras[j]->GetName() == "RetentionOffset" ? "Removing element %d (Retention Offset)\n"
                                                                          : "Removing element %d (Cement Gap)\n",
                                static_cast<int>(j + 1)));
        if (ScanConvertCopy(work, extras[j]) != 0 || accumulator.Difference(0, 0, 0, &work) != 0)
            return -1;
    }
    // The result is untouched up to here, so a failed conversion, union or difference leaves it as
    // it was passed in.
    result->Clear();
    if (accumulator.MeshDualMC(result, true) != 0)
        return -1;
    result->CalcBoundingBox();
    result->CalcNormals();
    // The answer is not used here: Merge runs its own checks on the result and heals it further if
    // they fail.
    CCastMeshHealing().HealMesh(result, 1, 0, 100);
    return 0;
}
