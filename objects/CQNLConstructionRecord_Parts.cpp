// Element records of the parts placed on the model: stabilizer (0), library tooth (1),
// retention (2), occlusal rest (5) and imported geometry (11). All are version 1.
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "core/model/CQNLConstructionRecord.h"

// ---- Stabilizer: 0 radius; point block of the two end points. -------------------------------

void CQNLConstructionRecord::SetStabilizer(float radius, const CObjPtCloud* endPoints)
{
    // The test comes before Begin, so a null cloud or one with, say, three points leaves the
    // record exactly as it was. The caller gets no return value to tell the two outcomes apart.
    if (!endPoints || endPoints->m_Points.size() != 2)
        return;
    // Begin takes the type, version and total byte count, so it must run before the first Put; the
    // 4 is the one float of the header.
    Begin(kStabilizer, 1, 4 + PtCloudSize(endPoints));
    Put<float>(0, radius);
    // A variable rather than a literal, because the pack functions move the offset past what they
    // write.
    size_t offset = 4;
    PackPtCloud(offset, endPoints);
}

int CQNLConstructionRecord::GetStabilizer(float* radius, CObjPtCloud* endPoints) const
{
    // The "P" stands for the single point block behind the 4-byte header. Both arguments must
    // follow any change made in SetStabilizer.
    const int result = Open(kStabilizer, 4, "P");
    if (result != kRead)
        return result;
    Out(radius, At<float>(0));
    size_t offset = 4;
    UnpackPtCloud(offset, endPoints);
    return kRead;
}

// ---- Library tooth: 0 library, 4 tooth, 8 solid, 12 thickness, 16/28/40 axes; mesh block. ----

void CQNLConstructionRecord::SetLibraryTooth(int library, int tooth, int solid, float thickness,
                                             const float* axis1, const float* axis2, const float* axis3,
                                             const CObjTriMesh* toothMesh)
{
    // Four 4-byte fields and three vectors of 12 bytes give 16 + 36 = 52, the same value at which
    // the mesh block starts.
    Begin(kLibraryTooth, 1, 52 + TriMeshSize(toothMesh));
    Put<int32_t>(0, library);
    Put<int32_t>(4, tooth);
    Put<int32_t>(8, solid);
    Put<float>(12, thickness);
    PutVector(16, axis1);
    PutVector(28, axis2);
    PutVector(40, axis3);
    size_t offset = 52;
    PackTriMesh(offset, toothMesh);
}

int CQNLConstructionRecord::GetLibraryTooth(int* library, int* tooth, int* solid, float* thickness, float* axis1,
                                            float* axis2, float* axis3, CObjTriMesh* toothMesh) const
{
    // The 52 and the "M" repeat the layout written by SetLibraryTooth; nothing is read from the
    // record before Open has returned kRead.
    const int result = Open(kLibraryTooth, 52, "M");
    if (result != kRead)
        return result;
    Out(library, At<int32_t>(0));
    Out(tooth, At<int32_t>(4));
    Out(solid, At<int32_t>(8));
    Out(thickness, At<float>(12));
    // Each vector takes three floats, hence the steps of 12 from 16 to 28 to 40. The last one ends
    // at 52, where the mesh begins.
    GetVector(16, axis1);
    GetVector(28, axis2);
    GetVector(40, axis3);
    size_t offset = 52;
    UnpackTriMesh(offset, toothMesh);
    return kRead;
}

// ---- Retention: 0 library, 4 kind, 8 length, 12/24/36 axes, 48 normal, 60 point; element
// mesh; library part. -------------------------------------------------------------------------

void CQNLConstructionRecord::SetRetention(int library, int kind, float length, const float* axis1,
                                          const float* axis2, const float* axis3, const float* normal,
                                          const float* point, const CObjTriMesh* element, const CObjTriMesh* part)
{
    // Three 4-byte fields and five vectors: 12 + 5 * 12 = 72.
    Begin(kRetention, 1, 72 + TriMeshSize(element) + TriMeshSize(part));
    Put<int32_t>(0, library);
    Put<int32_t>(4, kind);
    Put<float>(8, length);
    PutVector(12, axis1);
    PutVector(24, axis2);
    PutVector(36, axis3);
    PutVector(48, normal);
    PutVector(60, point);
    size_t offset = 72;
    // Both blocks are meshes, so the "MM" pattern cannot reveal a swap. Only the matching order
    // here and in GetRetention keeps the element and the library part apart.
    PackTriMesh(offset, element);
    PackTriMesh(offset, part);
}

int CQNLConstructionRecord::GetRetention(int* library, int* kind, float* length, float* axis1, float* axis2,
                                         float* axis3, float* normal, float* point, CObjTriMesh* element,
                                         CObjTriMesh* part) const
{
    // On any other result the function returns before the first output is written, so callers have
    // to test for kRead before using the values.
    const int result = Open(kRetention, 72, "MM");
    if (result != kRead)
        return result;
    Out(library, At<int32_t>(0));
    Out(kind, At<int32_t>(4));
    Out(length, At<float>(8));
    GetVector(12, axis1);
    GetVector(24, axis2);
    GetVector(36, axis3);
    GetVector(48, normal);
    GetVector(60, point);
    size_t offset = 72;
    // The element has to be unpacked first even if only the part is wanted, as this call moves the
    // offset to the start of the part.
    UnpackTriMesh(offset, element);
    UnpackTriMesh(offset, part);
    return kRead;
}

// ---- Occlusal rest: 0 thickness, 4 offset; border point block. -------------------------------

void CQNLConstructionRecord::SetOcclusalRest(float thickness, float offset, const CObjPtCloud* border)
{
    // Two floats make the 8-byte header; the border is the only block and its length alone makes
    // the record size vary.
    Begin(kOcclusalRest, 1, 8 + PtCloudSize(border));
    Put<float>(0, thickness);
    Put<float>(4, offset);
    size_t at = 8;
    PackPtCloud(at, border);
}

int CQNLConstructionRecord::GetOcclusalRest(float* thickness, float* offset, CObjPtCloud* border) const
{
    // The expected type is passed along with the layout, which matters because a stabilizer record
    // also has "P" as its pattern and differs only in type and header length.
    const int result = Open(kOcclusalRest, 8, "P");
    if (result != kRead)
        return result;
    Out(thickness, At<float>(0));
    Out(offset, At<float>(4));
    size_t at = 8;
    UnpackPtCloud(at, border);
    return kRead;
}

// ---- Imported geometry: 0 solid, 4 scalable, 8 thickness, 12/24/36 axes; mesh block. ---------

void CQNLConstructionRecord::SetImportedGeometry(int solid, int scalable, float thickness, const float* axis1,
                                                 const float* axis2, const float* axis3,
                                                 const CObjTriMesh* geometry)
{
    // Three 4-byte fields and three vectors: 12 + 36 = 48. The header is 4 bytes shorter than that
    // of a library tooth, so the axes start at 12 and not at 16.
    Begin(kImportedGeometry, 1, 48 + TriMeshSize(geometry));
    Put<int32_t>(0, solid);
    Put<int32_t>(4, scalable);
    Put<float>(8, thickness);
    PutVector(12, axis1);
    PutVector(24, axis2);
    PutVector(36, axis3);
    size_t offset = 48;
    PackTriMesh(offset, geometry);
}

int CQNLConstructionRecord::GetImportedGeometry(int* solid, int* scalable, float* thickness, float* axis1,
                                                float* axis2, float* axis3, CObjTriMesh* geometry) const
{
    // Same "M" pattern as the library tooth, but with its own type and a 48-byte header, so the
    // two getters are not interchangeable.
    const int result = Open(kImportedGeometry, 48, "M");
    if (result != kRead)
        return result;
    Out(solid, At<int32_t>(0));
    Out(scalable, At<int32_t>(4));
    Out(thickness, At<float>(8));
    GetVector(12, axis1);
    GetVector(24, axis2);
    GetVector(36, axis3);
    size_t offset = 48;
    // The mesh is read from offset 48, directly behind the third axis, which fills bytes 36 to 47.
    UnpackTriMesh(offset, geometry);
    return kRead;
}
