#pragma once
// The placement of a turntable scan: a scan at angle theta is turned by theta about the
// calibrated axis, T(theta) = T_C o Rz(theta) o T_C^-1 with T_C(p) = C p + c.
#include "core/model/CQNLBase.h"
#include "scanmodules/dravin/CDravinRotCalibration.h"

// A member of the scanning object without operations of its own.
class CDravinImport : public CQNLBase {
public:
    CDravinImport() = default;
    ~CDravinImport() override = default;
};

class CDravinRotScanning : public CQNLBase {
public:
    CDravinRotScanning() : m_pCalibration(GetRotScanStaticCell()) {}
    ~CDravinRotScanning() override = default;

    // The rigid transform of a scan at the angle (radians): rotation row by row, translation.
    void GetScanTransform(float angle, float* rotation, float* translation) const;
    // A scan id's angle in radians (whole degrees times pi / 180 in single precision).
    static float AngleOf(int scanId) { return static_cast<float>(scanId) * 3.1415927f / 180.0f; }

    CDravinImport m_Import;
    const CDravinRotCalibration* m_pCalibration;
};
