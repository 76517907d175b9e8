#pragma once
// Circle primitive (type code 8): centre, normal and radius, drawn and picked through a closed
// polyline of 10000 samples that the circle keeps and refills whenever its geometry changes.

#include <memory>
#include <string>

#include "core/model/CQNLObject.h"

class CObjPtCloud;

class CObjCircle : public CQNLObject {
public:
    // Type 8, display mode 5, centre, normal and radius 0, no samples yet.
    CObjCircle();
    ~CObjCircle() override;

    void SetCenterPoint(float x, float y, float z);
    void GetCenterPoint(float& x, float& y, float& z) const;
    void SetNormal(float x, float y, float z);
    void GetNormal(float& x, float& y, float& z) const;
    void SetRadius(float radius);
    float GetRadius() const { return m_fRadius; }

    // Appends count samples centre + r cos t u + r sin t v, t = (i / count) 2 pi, of the circle
    // to the cloud (normal 0, colour 0xC0C0C0, state 0); u, v of the frame of the normal.
    void UpdateSamples(int count, CObjPtCloud* cloud) const;
    // The circle's own samples, made when missing (a closed polyline, display mode 5).
    CObjPtCloud* GetSamples();

    // The samples picked as a closed polyline.
    float PickDistance(const float* origin, const float* dir, float tol2, int& element, int& second,
                       float* hit) override;
    // Moves centre and normal; the samples are made anew.
    void Transform(const CQNLQTrafo& trafo) override;
    int Duplicate() override;
    // The samples as a line loop, the centre as a large point, the label at the centre.
    void Draw(int mode, int labelPass) override;
    // "Radius: ", "Center: ", "Normal: ".
    void GetInfo(std::string& text) override;
    // 28 bytes: centre, normal, radius. Read returns false (circle unchanged) for a short
    // record.
    bool Read(CFile& file) override;
    bool Write(CFile& file) override;
    // Box of the samples.
    void CalcBoundingBox() override;

private:
    float m_Centre[3] = {0, 0, 0};
    float m_Normal[3] = {0, 0, 0};
    float m_fRadius = 0.0f;
    std::unique_ptr<CObjPtCloud> m_pSamples;
};
