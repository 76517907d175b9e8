#pragma once
// Registration of measured objects (record point clouds or meshes) onto a nominal object that
// stays in place: best fit in one or two levels of search radius, pre-registration by turning
// about an axis through a pair of marked points, a quiet best fit that only returns the
// transform, and the commands "Registration" and "Pre-Registration" (in commands/registration).
//
// Transforms buffers of the best fits: 12 floats per moving object (rotation column by column,
// then translation). Result transforms of PreRegisterByRotation and BestFitTransform: rotation
// nine floats row by row and translation three floats. Both mean p' = R p + t.
#include <vector>

#include "registration/CQNLMultiMatching.h"

class CObjPtCloud;
class CRegiMatchingData;

class CQNLRegiMatching : public CQNLMultiMatching {
public:
    // Show progress off, verbose on.
    CQNLRegiMatching();
    ~CQNLRegiMatching() override = default;

    // Iterative best fit with the search radius factor x each object's average point distance;
    // stops by a CMultiDiffCheck (50, 0.01), at the earliest after 51 iterations unless the
    // distance falls below 1e-6, at the latest after maxIterations. 0, or -3 when no moving
    // object overlaps the target ("NO OVERLAPPING, NO REGISTRATION!!!!\n").
    int BestFitLevel1(CQNLObject* target, const std::vector<CQNLObject*>& moving, float searchRadiusFactor,
                      int sampleSize, int maxIterations, int minPairs, bool showSamples, bool verbose,
                      float* transforms, float& averageDistance, int& pairs);
    // As BestFitLevel1 in two levels: the criterion (5, 0.01) ends level 1, then the radius
    // becomes the average point distance and (40, 0.01) ends level 2; maxIterations bounds both.
    int BestFitTwoLevels(CQNLObject* target, const std::vector<CQNLObject*>& moving, float searchRadiusFactor,
                         int sampleSize, int maxIterations, int minPairs, bool showSamples, bool verbose,
                         float* transforms, float& averageDistance, int& pairs);
    // Aligns the measured axis through the measured point with the nominal one, then tests
    // angleCount turns about the nominal axis, each with iterationsPerAngle best-fit steps, and
    // keeps the turn with most pairs (ties: the earlier). 0, or -3 when no angle overlapped (the
    // result then holds the start transform).
    int PreRegisterByRotation(CQNLObject* nominal, CQNLObject* measured, const float* nominalPoint,
                              const float* measuredPoint, const float* nominalAxis, const float* measuredAxis,
                              int angleCount, float searchRadiusFactor, int sampleSize, int iterationsPerAngle,
                              int minPairs, bool showSamples, bool verbose, float* rotation, float* translation);
    // Best fit without log texts (levels 1: one level, else two); the transform of the last
    // moving object. 0, or the best fit's negative result.
    int BestFitTransform(CQNLObject* target, const std::vector<CQNLObject*>& moving, float searchRadiusFactor,
                         int sampleSize, int maxIterations, int minPairs, int levels, float& averageDistance,
                         int& pairs, float* rotation, float* translation);

    // The command "Registration": every measured object moved by its own transform, every
    // companion by the last measured object's, as copies in group "Registrated". 0, -3 for
    // nominal objects of different types, or the best fit's negative result.
    int Register(const std::vector<CQNLObject*>& nominal, const std::vector<CQNLObject*>& measured,
                 const std::vector<CQNLObject*>& companions, float searchRadiusFactor, int sampleSize,
                 int maxIterations, int minPairs, int levels);
    // The command "Pre-Registration": all measured objects moved by one transform, as copies in
    // group "Pre-Registrated". 0, -3 for mixed types in a list, or the negative result.
    int PreRegister(const std::vector<CQNLObject*>& nominal, const std::vector<CQNLObject*>& measured,
                    const float* nominalPoint, const float* measuredPoint, const float* nominalAxis,
                    const float* measuredAxis);

private:
    int BestFit(CQNLObject* target, const std::vector<CQNLObject*>& moving, float searchRadiusFactor,
                int sampleSize, int maxIterations, int minPairs, bool showSamples, bool verbose,
                float* transforms, float& averageDistance, int& pairs, bool twoLevels);
    // One solve on the data's match matrix and its application; the RMS distance.
    float SolveAndApply(CRegiMatchingData& data, bool showSamples);
};
