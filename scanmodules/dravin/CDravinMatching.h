#pragma once
// Matching of one turntable scan set with restricted freedom: the camera displacement h is
// estimated, every scan is placed by its angle about the calibrated axis after the shift h d,
// and, by the mode, the placement is refined by the simultaneous matching with frozen
// parameters (the low byte of each working copy's scan id is its parameter mask):
//   0 placement only; 1 all six parameters free; 2 translation only (mask 56);
//   3 x and y translation in the axis frame (mask 60).
// The result is one 4 x 4 matrix per scan in the scanner's left-camera frame (16 floats row by
// row), in ascending scan-id order. The command body (Matching2Dim, 33188) is in
// commands/scanmodules.
//
// Per-scan transforms are 12 floats: the rotation column by column, then the translation.
#include <vector>

#include "core/model/CQNLBase.h"
#include "registration/CQNLMultiMatching.h"
#include "scanmodules/dravin/CDravinRotCalibration.h"

class CObjPtCloud;
class CQNLObject;

class CDravinMatching : public CQNLBase {
public:
    CDravinMatching() : m_pCalibration(GetRotScanStaticCell()) {}
    ~CDravinMatching() override = default;

    // The scans sorted by ascending scan id (equal ids keep their selection order).
    static std::vector<CObjPtCloud*> SortedByScanId(const std::vector<CObjPtCloud*>& scans);
    // 0; -2 (nothing done) when the resolution of the Dravin settings is not positive or the
    // calibration record cannot place scans; -1 when the displacement was not found; otherwise the simultaneous matching's code
    // (-3 no overlap). matrices: 16 floats per scan in ascending scan-id order.
    int MatchRotationScans(const std::vector<CObjPtCloud*>& scans, int mode, bool singleProjections, float* matrices);
    // Mode 3: the working scans moved into the axis frame, mask 60, matched; the translations
    // turned back into the scan frame. 0 or the matching's code.
    int MatchTranslationalXY(const std::vector<CObjPtCloud*>& working, float radiusFactor, float toleranceFactor,
                             int samples, int preset, int minPairs, bool showSamples, bool verbose, float* transforms);
    // Command 33188 "Matching 2-Dim".
    void Matching2Dim(const std::vector<CQNLObject*>& selection);

    // A transform (12 floats) as the camera-frame matrix for the resolution g (mm), and back.
    static void ToCameraMatrix(const float* transform12, float resolution, float* matrix16);
    static void FromCameraMatrix(const float* matrix16, float resolution, float* rotationRows, float* translation);
    // "  %f  %f  %f  %f\n" per column of every matrix, an empty line after each.
    void LogCameraMatrices(const float* matrices, int count);
    // The log line of a mode.
    static const char* ModeLine(int mode);

    CQNLMultiMatching m_Matching;
    const CDravinRotCalibration* m_pCalibration;
};
