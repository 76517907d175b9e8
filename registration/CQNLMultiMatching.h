#pragma once
// Simultaneous matching of several point clouds and meshes ("Universal Matching"): samples,
// correspondences between all overlapping pairs, parts of connected clouds, one solve per part
// per iteration, two levels of search radius and a stop criterion per preset. Base of the
// registrations onto nominal objects and of the fixed-point pre-registration, which use its
// solver, its flags and its moved-copy operations.
//
// Transforms buffers hold 12 floats per object in list order: the rotation column by column,
// then the translation; p' = R p + t moves the object to its matched place.
//
// The command bodies (MatchClouds, MatchMeshes) and the operations that put moved copies into
// the document or touch the view are in commands/registration.
#include <string>
#include <vector>

#include "core/model/CQNLBase.h"
#include "registration/CQNLMatchingFunc.h"

class CObjPointCloud;
class CObjPtCloud;
class CObjTriMesh;
class CQNLMultiMatchingData;
class CQNLObject;

class CQNLMultiMatching : public CQNLBase {
public:
    CQNLMultiMatching() = default;
    ~CQNLMultiMatching() override = default;

    // Matches the objects (record point clouds and meshes) onto each other; the first object
    // never moves. A negative tolerance factor matches with normals. Presets 1, 2, 3 choose the
    // iteration limits and criteria (any other value: 20 iterations). Fills transforms (12 x n),
    // the last mean distance and average pair count. 0, or -3 when no two clouds overlap. With
    // showSamples the iterations show as progress, and ESC stops the matching (kStoppedByEsc).
    static constexpr int kNoOverlap = -3;
    static constexpr int kStoppedByEsc = -4;
    int UniversalMatching(const std::vector<CQNLObject*>& objects, float searchRadiusFactor, float toleranceFactor,
                          int sampleSize, int preset, int minPairs, bool showSamples, bool verbose,
                          float* transforms, float& averageDistance, int& averagePairs);
    // One solve per part; averageDistance is the plain mean of the parts' distances. 0.
    int SolveParts(CQNLMultiMatchingData& data, float& averageDistance, int partCount);

    // The command "Matching" for point clouds (record and indexed) and meshes sampled over
    // their area; fixedIndex is the position of the object that stays. 0, -3 for fewer than
    // two objects, or the matching's negative result.
    int MatchClouds(const std::vector<CQNLObject*>& objects, float searchRadiusFactor, float toleranceFactor,
                    int sampleSize, int preset, int minPairs, int fixedIndex);
    // The same with meshes matched as clouds of their vertices (with normals when all have
    // them).
    int MatchMeshes(const std::vector<CQNLObject*>& objects, float searchRadiusFactor, float toleranceFactor,
                    int sampleSize, int preset, int minPairs, int fixedIndex);
    // Replaces each indexed point cloud (type 17) of the list by a temporary record cloud with
    // its points and scan id, and each record cloud by a temporary copy (appended to
    // temporaries, which the caller deletes), so that the matching changes no document cloud.
    void ConvertPointClouds(const std::vector<CQNLObject*>& objects, std::vector<CQNLObject*>& converted,
                            std::vector<CQNLObject*>& temporaries);
    // The same for meshes (type 2): record clouds of their vertices with normals; record clouds
    // are copied as above.
    void ConvertMeshes(const std::vector<CQNLObject*>& objects, std::vector<CQNLObject*>& converted,
                       std::vector<CQNLObject*>& temporaries);

    // Replace the object in the document by a moved copy in the group (rotation nine floats
    // row by row, translation three floats); the source goes into the current undo step.
    void AddTransformedPtCloud(CObjPtCloud* cloud, const float* translation, const float* rotation,
                               const std::string& group);
    void AddTransformedTriMesh(CObjTriMesh* mesh, const float* translation, const float* rotation,
                               const std::string& group);
    void AddTransformedPointCloud(CObjPointCloud* cloud, const float* translation, const float* rotation,
                                  const std::string& group);
    // AddTransformed... by the object's type; other types stay. The 12 floats are a transform
    // as in the buffers (rotation column by column).
    void AddTransformedObject(CQNLObject* object, const float* transform12, const std::string& group);
    // Shows every listed object again and clears the view's markers.
    void RestoreObjects(const std::vector<CQNLObject*>& objects);
    // Hides every listed object (while the samples are drawn).
    void HideObjects(const std::vector<CQNLObject*>& objects);

    CQNLMatchingFunc m_MatchingFunc;
    int m_nLevel = 1;
    float m_fSearchRadiusFactor = 0.0f;
    bool m_bShowProgress = true;
    bool m_bVerbose = true;
    bool m_bSingleProjections = false;
    // Keeps the registration parameter masks (the low byte of each object's scan id) that the
    // matching dialog set, instead of clearing the scan ids before matching.
    bool m_bKeepMasks = false;

protected:
    // Status text in pane 0 of the status bar.
    static void ShowStatus(const std::string& text);
    // The shared body of MatchClouds and MatchMeshes.
    int MatchObjects(const std::vector<CQNLObject*>& objects, float searchRadiusFactor, float toleranceFactor,
                     int sampleSize, int preset, int minPairs, int fixedIndex, bool meshesAsVertices);
};
