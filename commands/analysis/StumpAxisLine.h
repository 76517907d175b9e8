#pragma once
// The stump-axis line the tooth-analysis commands add: 30 mm along the axis, 20 mm below and
// 10 mm above the axis point, group "Axis", colour 0x80FF80, point size 2, the analysed object
// as its kept source.

#include "commands/geometry/CQNLToolboxCommand.h"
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
