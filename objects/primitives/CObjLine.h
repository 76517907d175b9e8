#pragma once
// Line segment primitive (type code 5): start and end point, drawn through an end-point cloud
// that the line keeps and refills whenever its points change.

#include <memory>
#include <string>

#include "core/model/CQNLObject.h"

class CObjPointCloud;

class CObjLine : public CQNLObject {
public:
    // Type 5, display mode 5, both points at the origin.
    explicit CObjLine(int id);
    ~CObjLine() override;

    void SetStartPoint(float x, float y, float z);
    void GetStartPoint(float& x, float& y, float& z) const;
    void SetEndPoint(float x, float y, float z);
    void GetEndPoint(float& x, float& y, float& z) const;
    // Unit vector from start to end; left unnormalised when its length is not above 1e-7.
    void GetDirection(float& x, float& y, float& z) const;
    // The end-point cloud (start, end; display mode 5), made when missing.
    CObjPointCloud* GetEndPoints();

    // The segment against a tube of radius sqrt(tol2) around the pick ray: the hit nearer to
    // the origin and its plain distance from the origin; -1 when none.
    float PickDistance(const float* origin, const float* dir, float tol2, int& element, int& second,
                       float* hit) override;
    // Moves both points.
    void Transform(const CQNLQTrafo& trafo) override;
    int Duplicate() override;
    // The segment; the label at the midpoint.
    void Draw(int mode, int labelPass) override;
    // "Line Point: " start, "Line Vector: " direction.
    void GetInfo(std::string& text) override;
    // 24 bytes: start, end. Read returns false (line unchanged) for a short record.
    bool Read(CFile& file) override;
    bool Write(CFile& file) override;
    // Box of the two points.
    void CalcBoundingBox() override;

private:
    float m_Start[3] = {0, 0, 0};
    float m_End[3] = {0, 0, 0};
    std::unique_ptr<CObjPointCloud> m_pEndPoints;
};
