// Element records of the elements swept along a curve: finish line (3, version 2), clasp,
// lower base or connector bar (4, version 2) and connector between crowns (9, version 1).
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "core/model/CQNLConstructionRecord.h"

// Stores and reads back records made of a fixed header of 4-byte fields followed by blocks of
// varying length. A setter adds its header size to the sizes of its blocks, passes the sum to
// Begin, and only then writes fields and blocks; a getter goes on to read only when Open returns
// kRead. Finish line and clasp end in the same five blocks, so three shared helpers size, write
// and read them, and a block added to one helper must be added to all three. Their getters also
// choose between two header layouts by m_nVersion, while the connector has a single layout.
size_t CQNLConstructionRecord::SweptItemsSize(const CObjPtCloud* drawnLine, const CObjPtCloud* controlCurve,
                                              const CObjPtCloud* sweptCurve, const std::vector<float>* sweptValues,
                                              const CObjTriMesh* element)
{
    return PtCloudSize(drawnLine) + PtCloudSize(controlCurve) + PtCloudSize(sweptCurve) +
           ValueListSize(sweptValues) + TriMeshSize(element);
}

// The offset is a by-value copy that moves on from block to block, so the caller's own position
// does not change. The order of the calls is the stored order and has to agree with
// UnpackSweptItems and with the "PPPVM" pattern both getters pass to Open.
void CQNLConstructionRecord::PackSweptItems(size_t offset, const CObjPtCloud* drawnLine,
                                            const CObjPtCloud* controlCurve, const CObjPtCloud* sweptCurve,
                                            const std::vector<float>* sweptValues, const CObjTriMesh* element)
{
    PackPtCloud(offset, drawnLine);
    PackPtCloud(offset, controlCurve);
    PackPtCloud(offset, sweptCurve);
    PackValueList(offset, sweptValues);
    PackTriMesh(offset, element);
}

// A block is found only by where the one before it ended, so all five calls run in stored order
// even for a caller that wants just the mesh.
void CQNLConstructionRecord::UnpackSweptItems(size_t offset, CObjPtCloud* drawnLine, CObjPtCloud* controlCurve,
                                              CObjPtCloud* sweptCurve, std::vector<float>* sweptValues,
                                              CObjTriMesh* element) const
{
    UnpackPtCloud(offset, drawnLine);
    UnpackPtCloud(offset, controlCurve);
    UnpackPtCloud(offset, sweptCurve);
    UnpackIntList(offset, sweptValues);
    UnpackTriMesh(offset, element);
}

// ---- Finish line. Version 2: 0 width, 4 height, 8 angle, 12 offset, 16 adjust mode,
// 20 smoothing; version 1 lacks the offset (0 width, 4 height, 8 angle, 12 adjust mode,
// 16 smoothing). Then: drawn line, control curve, swept curve, swept values, element mesh. -----

void CQNLConstructionRecord::SetFinishLine(float width, float height, int angle, float offset, int adjustMode,
                                           int smoothing, const CObjPtCloud* drawnLine,
                                           const CObjPtCloud* controlCurve, const CObjPtCloud* sweptCurve,
                                           const std::vector<float>* sweptValues, const CObjTriMesh* element)
{
    // Six 4-byte fields make the 24 bytes, and the same 24 is the start of the blocks below. A
    // change of layout needs a new version number too, because the getter tells layouts apart by
    // nothing else.
    Begin(kFinishLine, 2, 24 + SweptItemsSize(drawnLine, controlCurve, sweptCurve, sweptValues, element));
    Put<float>(0, width);
    Put<float>(4, height);
    Put<int32_t>(8, angle);
    Put<float>(12, offset);
    Put<int32_t>(16, adjustMode);
    Put<int32_t>(20, smoothing);
    PackSweptItems(24, drawnLine, controlCurve, sweptCurve, sweptValues, element);
}

int CQNLConstructionRecord::GetFinishLine(float* width, float* height, int* angle, float* offset, int* adjustMode,
                                          int* smoothing, CObjPtCloud* drawnLine, CObjPtCloud* controlCurve,
                                          CObjPtCloud* sweptCurve, std::vector<float>* sweptValues,
                                          CObjTriMesh* element) const
{
    // Has to be settled before Open, which is given the header length. Any version other than 2
    // selects the 20-byte layout here.
    const bool current = m_nVersion == 2;
    const size_t header = current ? 24 : 20;
    const int result = Open(kFinishLine, header, "PPPVM");
    // Open is not given the output pointers, so on any result but kRead the caller's variables
    // keep their values and the code is passed on as it is.
    if (result != kRead)
        return result;
    Out(width, At<float>(0));
    Out(height, At<float>(4));
    Out(angle, At<int32_t>(8));
    // In the older layout bytes 12 to 15 hold the adjust mode, so they must not be read as the
    // offset; such records report 0.
    Out(offset, current ? At<float>(12) : 0.0f);
    Out(adjustMode, At<int32_t>(current ? 16 : 12));
    Out(smoothing, At<int32_t>(current ? 20 : 16));
    UnpackSweptItems(header, drawnLine, controlCurve, sweptCurve, sweptValues, element);
    return kRead;
}

// ---- Clasp. Version 2: 0 half width, 4 height, 8 offset, 12 mode, 16 profile, 20 type,
// 24 adjust mode, 28 smoothing; version 1 has one size (0 half width, 4 offset, 8 mode,
// 12 profile, 16 type, 20 adjust mode, 24 smoothing) whose old profiles are converted. Then:
// drawn line, control curve, swept curve, swept values, element mesh. --------------------------

void CQNLConstructionRecord::SetClasp(float halfWidth, float height, float offset, int mode, int profile, int type,
                                      int adjustMode, int smoothing, const CObjPtCloud* drawnLine,
                                      const CObjPtCloud* controlCurve, const CObjPtCloud* sweptCurve,
                                      const std::vector<float>* sweptValues, const CObjTriMesh* element)
{
    // Eight 4-byte fields give 32, which is also where the swept items start.
    Begin(kClasp, 2, 32 + SweptItemsSize(drawnLine, controlCurve, sweptCurve, sweptValues, element));
    Put<float>(0, halfWidth);
    Put<float>(4, height);
    Put<float>(8, offset);
    Put<int32_t>(12, mode);
    Put<int32_t>(16, profile);
    Put<int32_t>(20, type);
    Put<int32_t>(24, adjustMode);
    Put<int32_t>(28, smoothing);
    PackSweptItems(32, drawnLine, controlCurve, sweptCurve, sweptValues, element);
}

int CQNLConstructionRecord::GetClasp(float* halfWidth, float* height, float* offset, int* mode, int* profile,
                                     int* type, int* adjustMode, int* smoothing, CObjPtCloud* drawnLine,
                                     CObjPtCloud* controlCurve, CObjPtCloud* sweptCurve,
                                     std::vector<float>* sweptValues, CObjTriMesh* element) const
{
    const bool current = m_nVersion == 2;
    const size_t header = current ? 32 : 28;
    const int result = Open(kClasp, header, "PPPVM");
    if (result != kRead)
        return result;
    // These three values stay in locals because the version 1 conversion may change them before
    // they are handed out. Until then the single old size serves as both half width and height.
    float width = At<float>(0);
    float size = current ? At<float>(4) : width;
    int32_t shape = At<int32_t>(current ? 16 : 12);
    // With a stored size of 2.0, profile 1 becomes half width 2.5 and height 2.0 and stays 1;
    // profile 2 becomes 2.0 by 1.0 and profile 3 becomes 2.0 by 3.0, both as profile 0. Profile 0
    // passes through unchanged. Version 2 values must skip this step, or a profile 1 clasp would
    // be widened again.
    if (!current) {
        // Version 1 had four profiles and a single size; they map onto the two current
        // profiles with their own width and height.
        if (shape == 1)
            width *= 1.25f;
        else if (shape == 2)
            size *= 0.5f, shape = 0;
        else if (shape == 3)
            size *= 1.5f, shape = 0;
    }
    // Everything from the offset on lies 4 bytes later in version 2, which stores a height before
    // it. The type, for example, is at 8 + 12 = 20 there and at 4 + 12 = 16 in version 1.
    const size_t fields = current ? 8 : 4; // offset of the offset field
    Out(halfWidth, width);
    Out(height, size);
    Out(offset, At<float>(fields));
    Out(mode, At<int32_t>(fields + 4));
    Out(profile, shape);
    Out(type, At<int32_t>(fields + 12));
    Out(adjustMode, At<int32_t>(fields + 16));
    Out(smoothing, At<int32_t>(fields + 20));
    UnpackSweptItems(header, drawnLine, controlCurve, sweptCurve, sweptValues, element);
    return kRead;
}

// ---- Connector between crowns: 0 X radius, 4 Y radius, 8 margin; six point blocks; element
// mesh. ----------------------------------------------------------------------------------------

void CQNLConstructionRecord::SetConnector(float radiusX, float radiusY, float margin,
                                          const CObjPtCloud* const pointLists[6], const CObjTriMesh* element)
{
    // The size is summed with the same null handling as the packing loop below. A null array
    // counts as six null lists, so six point blocks are always accounted for and the pattern in
    // GetConnector holds.
    size_t size = 12 + TriMeshSize(element);
    for (int i = 0; i < 6; ++i)
        size += PtCloudSize(pointLists ? pointLists[i] : nullptr);
    Begin(kConnector, 1, size);
    Put<float>(0, radiusX);
    Put<float>(4, radiusY);
    Put<float>(8, margin);
    size_t at = 12;
    for (int i = 0; i < 6; ++i)
        PackPtCloud(at, pointLists ? pointLists[i] : nullptr);
    PackTriMesh(at, element);
}

int CQNLConstructionRecord::GetConnector(float* radiusX, float* radiusY, float* margin,
                                         CObjPtCloud* const pointLists[6], CObjTriMesh* element) const
{
    const int result = Open(kConnector, 12, "PPPPPPM");
    if (result != kRead)
        return result;
    Out(radiusX, At<float>(0));
    Out(radiusY, At<float>(4));
    Out(margin, At<float>(8));
    size_t at = 12;
    // All six blocks are stepped through even without a destination, since the element mesh is
    // reached only through the running offset.
    for (int i = 0; i < 6; ++i)
        UnpackPtCloud(at, pointLists ? pointLists[i] : nullptr);
    UnpackTriMesh(at, element);
    return kRead;
}
