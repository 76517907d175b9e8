// Element records of the area elements: lower-jaw retention area (6), upper base (7) and
// retention area (8), each written as version 2 and read also in its version-1 layout.
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "core/model/CQNLConstructionRecord.h"

// ---- Lower-jaw retention area. Version 2: 0 half X diameter, 4 half Y diameter, 8 half hole
// diameter, 12 contour scale; version 1 has one diameter (0 half diameter, 4 half hole
// diameter, 8 contour scale). Then: border line, offset surface, list of stops. ----------------

void CQNLConstructionRecord::SetLowerJawRetentionArea(float halfDiameterX, float halfDiameterY,
                                                      float halfHoleDiameter, float contourScale,
                                                      const CObjPtCloud* border, const CObjTriMesh* offsetSurface,
                                                      const std::vector<CObjTriMesh>* stops)
{
    Begin(kLowerJawRetentionArea, 2, 16 + PtCloudSize(border) + TriMeshSize(offsetSurface) + MeshListSize(stops));
    Put<float>(0, halfDiameterX);
    Put<float>(4, halfDiameterY);
    Put<float>(8, halfHoleDiameter);
    Put<float>(12, contourScale);
    size_t at = 16;
    PackPtCloud(at, border);
    PackTriMesh(at, offsetSurface);
    PackMeshList(at, stops);
}

int CQNLConstructionRecord::GetLowerJawRetentionArea(float* halfDiameterX, float* halfDiameterY,
                                                     float* halfHoleDiameter, float* contourScale,
                                                     CObjPtCloud* border, CObjTriMesh* offsetSurface,
                                                     std::vector<CObjTriMesh>* stops) const
{
    const bool current = m_nVersion == 2;
    const size_t header = current ? 16 : 12;
    const int result = Open(kLowerJawRetentionArea, header, "PML");
    if (result != kRead)
        return result;
    const size_t shift = current ? 4 : 0; // version 1 has no Y diameter
    Out(halfDiameterX, At<float>(0));
    Out(halfDiameterY, At<float>(shift));
    Out(halfHoleDiameter, At<float>(4 + shift));
    Out(contourScale, At<float>(8 + shift));
    size_t at = header;
    UnpackPtCloud(at, border);
    UnpackTriMesh(at, offsetSurface);
    UnpackMeshList(at, stops);
    return kRead;
}

// ---- Upper base: 0 thickness, 4 enhancement thickness, 8 enhancement width, 12 texture; then
// border, skeleton border, base surface (coloured mesh block; a plain one in version 1),
// enhancement mesh and three value lists. ------------------------------------------------------

void CQNLConstructionRecord::SetUpperBase(float thickness, float enhanceThickness, float enhanceWidth, int texture,
                                          const CObjPtCloud* border, const CObjPtCloud* skeletonBorder,
                                          const CObjTriMesh* baseSurface, const CObjTriMesh* enhancement,
                                          const std::vector<float>* strokeWeights,
                                          const std::vector<float>* accumulatedWeights,
                                          const std::vector<float>* vertexValues)
{
    Begin(kUpperBase, 2,
          16 + PtCloudSize(border) + PtCloudSize(skeletonBorder) + ColoredTriMeshSize(baseSurface) +
              TriMeshSize(enhancement) + ValueListSize(strokeWeights) + ValueListSize(accumulatedWeights) +
              ValueListSize(vertexValues));
    Put<float>(0, thickness);
    Put<float>(4, enhanceThickness);
    Put<float>(8, enhanceWidth);
    Put<int32_t>(12, texture);
    size_t at = 16;
    PackPtCloud(at, border);
    PackPtCloud(at, skeletonBorder);
    PackColoredTriMesh(at, baseSurface);
    PackTriMesh(at, enhancement);
    PackValueList(at, strokeWeights);
    PackValueList(at, accumulatedWeights);
    PackValueList(at, vertexValues);
}

int CQNLConstructionRecord::GetUpperBase(float* thickness, float* enhanceThickness, float* enhanceWidth,
                                         int* texture, CObjPtCloud* border, CObjPtCloud* skeletonBorder,
                                         CObjTriMesh* baseSurface, CObjTriMesh* enhancement,
                                         std::vector<float>* strokeWeights, std::vector<float>* accumulatedWeights,
                                         std::vector<float>* vertexValues) const
{
    const bool current = m_nVersion == 2;
    const int result = Open(kUpperBase, 16, current ? "PPCMVVV" : "PPMMVVV");
    if (result != kRead)
        return result;
    Out(thickness, At<float>(0));
    Out(enhanceThickness, At<float>(4));
    Out(enhanceWidth, At<float>(8));
    Out(texture, At<int32_t>(12));
    size_t at = 16;
    UnpackPtCloud(at, border);
    UnpackPtCloud(at, skeletonBorder);
    if (current)
        UnpackColoredTriMesh(at, baseSurface);
    else
        UnpackTriMesh(at, baseSurface);
    UnpackTriMesh(at, enhancement);
    UnpackIntList(at, strokeWeights);
    UnpackIntList(at, accumulatedWeights);
    UnpackIntList(at, vertexValues);
    return kRead;
}

// ---- Retention area. Version 2: 0 diameter, 4 gap, 8 pitch mode, 12 offset, 16 thickness,
// 20 contour scale, 24/36 pattern axes, 48 pattern; version 1 lacks gap and pitch mode
// (0 diameter, 4 offset, 8 thickness, 12 contour scale, 16/28 axes, 40 pattern) and reads back
// gap -1 and pitch mode 0. Then: border, model surface, hole pattern, list of stops. -----------

void CQNLConstructionRecord::SetRetentionArea(float diameter, float gap, int pitchMode, float offset,
                                              float thickness, float contourScale, const float* axis1,
                                              const float* axis2, int pattern, const CObjPtCloud* border,
                                              const CObjTriMesh* surface, const CObjTriMesh* holes,
                                              const std::vector<CObjTriMesh>* stops)
{
    Begin(kRetentionArea, 2,
          52 + PtCloudSize(border) + TriMeshSize(surface) + TriMeshSize(holes) + MeshListSize(stops));
    Put<float>(0, diameter);
    Put<float>(4, gap);
    Put<int32_t>(8, pitchMode);
    Put<float>(12, offset);
    Put<float>(16, thickness);
    Put<float>(20, contourScale);
    PutVector(24, axis1);
    PutVector(36, axis2);
    Put<int32_t>(48, pattern);
    size_t at = 52;
    PackPtCloud(at, border);
    PackTriMesh(at, surface);
    PackTriMesh(at, holes);
    PackMeshList(at, stops);
}

int CQNLConstructionRecord::GetRetentionArea(float* diameter, float* gap, int* pitchMode, float* offset,
                                             float* thickness, float* contourScale, float* axis1, float* axis2,
                                             int* pattern, CObjPtCloud* border, CObjTriMesh* surface,
                                             CObjTriMesh* holes, std::vector<CObjTriMesh>* stops) const
{
    const bool current = m_nVersion == 2;
    const size_t header = current ? 52 : 44;
    const int result = Open(kRetentionArea, header, "PMML");
    if (result != kRead)
        return result;
    const size_t shift = current ? 8 : 0; // version 1 has no gap and pitch mode
    Out(diameter, At<float>(0));
    Out(gap, current ? At<float>(4) : -1.0f);
    Out(pitchMode, current ? At<int32_t>(8) : 0);
    Out(offset, At<float>(4 + shift));
    Out(thickness, At<float>(8 + shift));
    Out(contourScale, At<float>(12 + shift));
    GetVector(16 + shift, axis1);
    GetVector(28 + shift, axis2);
    Out(pattern, At<int32_t>(40 + shift));
    size_t at = header;
    UnpackPtCloud(at, border);
    UnpackTriMesh(at, surface);
    UnpackTriMesh(at, holes);
    UnpackMeshList(at, stops);
    return kRead;
}
