// Element record of the telescopic crown (10, version 1): a 151-byte header with 12-byte
// vectors at odd offsets, then two value lists, 13 point blocks, 18 mesh blocks and the
// outer-crown history as a mesh list. Absent point lists and meshes are packed empty, so the
// number of items is fixed.
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "core/model/CQNLConstructionRecord.h"

namespace {
// Sum of the parts: 84 bytes of floats, 16 of ints, 3 single bytes and 4 vectors of 12 bytes, 84 +
// 16 + 3 + 48 = 151. The items start right behind it.
constexpr size_t kHeader = 151;
constexpr size_t kInts = 84;     // 21 floats before
constexpr size_t kBytes = 100;   // 4 ints before
// There is no padding after the three bytes, so the vectors lie at 103, 115, 127 and 139. Rounding
// up to 104 would shift every later item and stored records would no longer be read correctly.
constexpr size_t kVectors = 103; // 3 bytes before
// Layout of the items after the header.
constexpr char kItems[] = "VV"
                          "PPPPPPPPPPPPP"
                          "MMMMMMMMMMMMMMMMMM"
                          "L";
} // namespace

void CQNLConstructionRecord::SetTelescopicCrown(const CTelCrownHeader& header, const std::vector<float>* list1,
                                                const std::vector<float>* list2,
                                                const CObjPtCloud* const pointLists[13],
                                                const CObjTriMesh* const meshes[18],
                                                const std::vector<CObjTriMesh>* history)
{
    // The total has to cover each item packed below, with the same treatment of null arrays and
    // null entries, because Begin receives it before anything is written.
    size_t size = kHeader + ValueListSize(list1) + ValueListSize(list2) + MeshListSize(history);
    for (int i = 0; i < kTelCrownPointLists; ++i)
        size += PtCloudSize(pointLists ? pointLists[i] : nullptr);
    for (int i = 0; i < kTelCrownMeshes; ++i)
        size += TriMeshSize(meshes ? meshes[i] : nullptr);
    Begin(kTelescopicCrown, 1, size);
    for (int i = 0; i < 21; ++i)
        Put<float>(4 * i, header.values[i]);
    for (int i = 0; i < 4; ++i)
        Put<int32_t>(kInts + 4 * i, header.ints[i]);
    for (int i = 0; i < 3; ++i)
        Put<uint8_t>(kBytes + i, header.bytes[i]);
    // Vector i starts at 103 + 12 * i, so the last one covers bytes 139 to 150 and ends exactly at
    // kHeader.
    for (int i = 0; i < 4; ++i)
        PutVector(kVectors + 12 * i, header.vectors[i]);
    size_t at = kHeader;
    PackValueList(at, list1);
    PackValueList(at, list2);
    for (int i = 0; i < kTelCrownPointLists; ++i)
        PackPtCloud(at, pointLists ? pointLists[i] : nullptr);
    for (int i = 0; i < kTelCrownMeshes; ++i)
        PackTriMesh(at, meshes ? meshes[i] : nullptr);
    PackMeshList(at, history);
}

int CQNLConstructionRecord::GetTelescopicCrown(CTelCrownHeader* header, std::vector<float>* list1,
                                               std::vector<float>* list2, CObjPtCloud* const pointLists[13],
                                               CObjTriMesh* const meshes[18],
                                               std::vector<CObjTriMesh>* history) const
{
    // kItems lists 2 + 13 + 18 + 1 = 34 items. Its letter counts must stay equal to the loop
    // limits used for packing and unpacking.
    const int result = Open(kTelescopicCrown, kHeader, kItems);
    if (result != kRead)
        return result;
    // A null header skips all the fixed fields at once; the items can still be read, since their
    // start is the constant kHeader and does not depend on this block.
    if (header) {
        for (int i = 0; i < 21; ++i)
            header->values[i] = At<float>(4 * i);
        for (int i = 0; i < 4; ++i)
            header->ints[i] = At<int32_t>(kInts + 4 * i);
        for (int i = 0; i < 3; ++i)
            header->bytes[i] = At<uint8_t>(kBytes + i);
        for (int i = 0; i < 4; ++i)
            GetVector(kVectors + 12 * i, header->vectors[i]);
    }
    size_t at = kHeader;
    UnpackIntList(at, list1);
    UnpackIntList(at, list2);
    // Lists without a destination are still visited, because the meshes and the history behind
    // them are located only by the advancing offset.
    for (int i = 0; i < kTelCrownPointLists; ++i)
        UnpackPtCloud(at, pointLists ? pointLists[i] : nullptr);
    for (int i = 0; i < kTelCrownMeshes; ++i)
        UnpackTriMesh(at, meshes ? meshes[i] : nullptr);
    UnpackMeshList(at, history);
    return kRead;
}
