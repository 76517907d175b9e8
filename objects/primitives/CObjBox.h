#pragma once
// Box primitive (type code 12): centre, rotation angles about x, y and z (radians) and edge
// lengths along the box's own axes. The box keeps no record in stored files: its record is
// empty, as the workspace formats expect.

#include <string>

#include "core/model/CQNLObject.h"

class CObjBox : public CQNLObject {
public:
    // Type 12, display mode 6, centre 0, angles 0, lengths 1, 2 and 3.
    explicit CObjBox(int id);
    ~CObjBox() override = default;

    void SetCenterPoint(float x, float y, float z);
    void GetCenterPoint(float& x, float& y, float& z) const;
    void SetAngles(float ax, float ay, float az);
    void GetAngles(float& ax, float& ay, float& az) const;
    void SetLengths(float lx, float ly, float lz);
    void GetLengths(float& lx, float& ly, float& lz) const;
    // The rotation R = Rz(az) Ry(ay) Rx(ax), nine floats row by row.
    void GetRotationMatrix(float* R) const;
    // World position of corner k (0 .. 7): local (+-lx/2, +-ly/2, +-lz/2), the signs from bits
    // 2, 1 and 0 of k (set = +), turned by R and moved to the centre.
    void GetCorner(int k, float* out) const;

    // Moves the centre and composes the rotation with the transformation's.
    void Transform(const CQNLQTrafo& trafo) override;
    // A copy in group "Copied"; 0, or -1 without a document.
    int Duplicate() override;
    // Wireframe (two loops and four edges) or six shaded faces; no label.
    void Draw(int mode, int labelPass) override;
    // "Center: ", "Angle: " (degrees), "Length: ".
    void GetInfo(std::string& text) override;
    // The empty record: nothing is transferred, both succeed.
    bool Read(CFile& file) override;
    bool Write(CFile& file) override;
    // Box of the eight corners.
    void CalcBoundingBox() override;

private:
    void DrawWire() const;
    void DrawFaces() const;

    float m_Centre[3] = {0, 0, 0};
    float m_Angles[3] = {0, 0, 0};
    float m_Lengths[3] = {1, 2, 3};
};
