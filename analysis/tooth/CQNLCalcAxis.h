#pragma once
// The axis of a stump (a prepared tooth standing roughly upright along +z) from horizontal
// cross sections: 20 sections from 50 % to 88 % of the object's height, the centre of each
// section's x-y box, the sections whose box area lies within 20 % of the median area, a line
// fitted through their centres and again through the nearest half of them, the direction
// limited to 15 degrees from +z.

#include <vector>

#include "core/model/CQNLBase.h"

class CObjPtCloud;
class CObjTriMesh;
class CQNLObject;

class CQNLCalcAxis : public CQNLBase {
public:
    struct Section {
        float cx = 0, cy = 0; // middle of the section box's x and y ranges
        float height = 0;     // z of the section's first point
        float area = 0;       // x range times y range of the section box
    };

    CQNLCalcAxis() = default;
    ~CQNLCalcAxis() override = default;

    // Framework command 33218: one axis line per selected cloud or mesh, in one undo step.
    void CalcAxisCommand(const std::vector<CQNLObject*>& selection);

    // 0 with the axis point and unit direction, -1 when no section was found.
    int CalcAxisOfCloud(CObjPtCloud* cloud, float* point, float* direction);
    int CalcAxisOfMesh(CObjTriMesh* mesh, float* point, float* direction);
    // The fit of the collected sections; -1 when there are none (or none pass the area test).
    int FitAxisToSections(float* point, float* direction);

    // The direction turned to +z when it points downwards, then limited to 15 degrees from +z.
    void LimitDirection(float* direction) const;

    std::vector<Section> m_Sections;

private:
    // Appends the section of the points when there are any.
    void AddSection(CObjPtCloud& section, float* point);
};
