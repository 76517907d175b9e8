#pragma once
// The calibration of the rotation scanner, one record for the whole process: the displacement
// base vector v and matrix A (the module's displacement direction is d = A^T v, not
// normalised) and the axis transform (rotation C row by row, translation c) that maps the axis
// frame, whose z axis is the turntable's axis, into scan coordinates. The record starts
// zero-filled; a calibration source (the scanner's device link) fills it. The program has no
// device link yet: until one is installed every reader sees the zero record, which the
// commands refuse.

struct CDravinRotCalibration {
    float v[3];
    float A[9];
    float C[9];
    float c[3];
};

// The process-wide record (zero-filled on first use).
CDravinRotCalibration* GetRotScanStaticCell();

// Where calibration values come from: a device link or a calibration file fills the record.
class CDravinCalibrationSource {
public:
    virtual ~CDravinCalibrationSource() = default;
    // Fills the record; 0, or -1 when no calibration is available (the record stays).
    virtual int FillCalibration(CDravinRotCalibration& record) = 0;
};

// Installs the source the module asks (not owned; null: none).
void SetQnlDravinCalibrationSource(CDravinCalibrationSource* source);
// Asks the installed source to fill the record. 0, or -1 without a source or when it failed.
int QnlLoadDravinCalibration();
// The displacement direction d = A^T v of the record.
void QnlDravinDisplacementDirection(const CDravinRotCalibration& record, float* d);
// True when the record can place scans: a non-zero displacement direction and an axis
// rotation whose rows are unit length.
bool QnlDravinCalibrationUsable(const CDravinRotCalibration& record);
