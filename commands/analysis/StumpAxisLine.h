#pragma once
// The stump-axis line and the equator the tooth-analysis commands add, the analysed object as
// their kept source: the axis 30 mm along it, 20 mm below and 10 mm above the axis point, group
// "Axis", colour 0x80FF80, point size 2; the equator a closed blue 3-D polyline in "Equator".

#include "commands/geometry/CQNLToolboxCommand.h"
#include "objects/CObjPtCloud.h"
#include "objects/primitives/CObjLine.h"

inline CObjLine* NewStumpAxisLine(const float* point, const float* direction)
{
    auto* line = new CObjLine(0);
    line->SetStartPoint(point[0] - 20.0f * direction[0], point[1] - 20.0f * direction[1],
                        point[2] - 20.0f * direction[2]);
    line->SetEndPoint(point[0] + 10.0f * direction[0], point[1] + 10.0f * direction[1],
                      point[2] + 10.0f * direction[2]);
    return line;
}

inline void AddStumpAxisLine(CQNLToolboxCommand& command, CQNLObject* source, CObjLine* line)
{
    command.AddResult(source, line, 1, "Axis", false);
    line->SetColor(0x80FF80);
    line->SetPointSize(2.0f);
}

inline void AddEquatorLine(CQNLToolboxCommand& command, CQNLObject* source, CObjPtCloud* equator)
{
    command.AddResult(source, equator, 1, "Equator", false);
    equator->SetColor(0x0000FF);
    equator->SetDisplayMode(CQNLObject::kPolyline);
    equator->SetPointSize(2.0f);
    equator->m_DisplayFlags |= CObjPtCloud::kFlagLineClosed | CObjPtCloud::kFlag3D;
}
