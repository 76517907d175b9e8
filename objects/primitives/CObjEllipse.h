#pragma once
// Ellipse primitive (type code 9): normal, in-plane angle of axis A, centre and the two axis
// lengths, drawn and picked through a closed polyline of 1000 samples that the ellipse keeps
// and refills whenever its geometry changes.

#include <memory>
#include <string>

#include "core/model/CQNLObject.h"

class CObjPtCloud;

class CObjEllipse : public CQNLObject {
public:
    // Type 9, display mode 5, normal (1, 0, 0), angle 0, centre 0, axis lengths 0.
    explicit CObjEllipse(int id);
    ~CObjEllipse() override;

    void SetNormal(float x, float y, float z);
    void GetNormal(float& x, float& y, float& z) const;
    void SetAngle(float angle);
    float GetAngle() const { return m_fAngle; }
    void SetCenterPoint(float x, float y, float z);
    void GetCenterPoint(float& x, float& y, float& z) const;
    void SetAxes(float a, float b);
    void GetAxes(float& a, float& b) const;

    // Appends count samples to the cloud: (A cos t, B sin t), t = (i / count) 2 pi, turned by
    // the angle and placed in the frame of the normal.
    void UpdateSamples(int count, CObjPtCloud* cloud) const;
    // The ellipse's own samples, made when missing (a closed polyline, display mode 5).
    CObjPtCloud* GetSamples();

    float PickDistance(const float* origin, const float* dir, float tol2, int& element, int& second,
                       float* hit) override;
    // Moves centre and normal and turns the angle with the plane, so that the axes follow.
    void Transform(const CQNLQTrafo& trafo) override;
    int Duplicate() override;
    // The samples as a line loop, both axes through the centre, the label at the centre.
    void Draw(int mode, int labelPass) override;
    // "Axis A: ", "Axis B: ", "Angle: ", "Center: ", "Normal: ".
    void GetInfo(std::string& text) override;
    // 36 bytes: centre, normal, angle, axis A, axis B. Read returns false (ellipse unchanged)
    // for a short record.
    bool Read(CFile& file) override;
    bool Write(CFile& file) override;
    // Box of the samples.
    void CalcBoundingBox() override;

private:
    // Samples first .. last - 1 of a run of count samples, three floats each, into out.
    void SamplePoints(int count, int first, int last, float* out) const;

    float m_Normal[3] = {1, 0, 0};
    float m_fAngle = 0.0f;
    float m_Centre[3] = {0, 0, 0};
    float m_fAxisA = 0.0f;
    float m_fAxisB = 0.0f;
    std::unique_ptr<CObjPtCloud> m_pSamples;
};
