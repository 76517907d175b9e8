/*
 * Fills a new point cloud, adds it to the document and then sets its name, group and look.
 */
#include "casting/commands/common/CastDefinedLine.h"

#include "app/document/CQNLDoc.h"

CObjPtCloud* AddDefinedLine(CQNLDoc& doc, const std::vector<CQNLPt>& points, const std::string& name, bool closed)
{
    auto* line = new CObjPtCloud;
    line->m_Points = points;
    // The points were assigned straight to the member, so the box is computed before the document
    // receives the line.
    line->CalcBoundingBox();
    doc.AddObject(nullptr, line, 0);
    line->SetName(name);
    line->SetGroupName("Defined");
    line->SetColor(0xFFFF);
    line->SetDisplayMode(CQNLObject::kPolyline);
    line->SetPointSize(3);
    line->m_DisplayFlags |= CObjPtCloud::kFlag3D | (closed ? CObjPtCloud::kFlagLineClosed : 0);
    return line;
}
