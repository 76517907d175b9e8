// Debug markers and debug objects that tools and algorithms leave in the view.
#include "app/view/CQNLView.h"

#include "core/model/CQNLObject.h"
#include "objects/primitives/CObjCircle.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {

// A marker record: position, size or width in the normal's x, colour in the state.
CQNLPt MarkerRecord(float x, float y, float z, float size, int color)
{
    CQNLPt p;
    p.x = x;
    p.y = y;
    p.z = z;
    // The cloud's point type has no field for marker size, so the normal's x carries it and the
    // state the colour. DrawMarkers reads them back from the same two fields, so both places must
    // change together.
    p.nx = size;
    p.state = color;
    return p;
}

CObjPtCloud* Create(CObjPtCloud*& cloud)
{
    // The pointer comes in by reference, so the new cloud is stored in the view's member and later
    // calls add to it.
    if (!cloud)
        cloud = new CObjPtCloud;
    return cloud;
}

// The view owns the objects in these lists. A pointer kept elsewhere to one of them is invalid
// after this.
void DeleteAll(std::vector<CQNLObject*>& objects)
{
    for (CQNLObject* o : objects)
        delete o;
    objects.clear();
}

} // namespace

void CQNLView::AddMarkerPoint(const float* point, float size, int colorIndex)
{
    Create(m_pMarkerPoints)->AddPoint(MarkerRecord(point[0], point[1], point[2], size, ColorFromIndex(colorIndex)));
}

void CQNLView::AddMarkerPointOfPt(const CQNLPt& point, float size, int colorIndex)
{
    const float p[3] = {point.x, point.y, point.z};
    AddMarkerPoint(p, size, colorIndex);
}

void CQNLView::AddMarkerPointXYZ(float x, float y, float z, float size, int r, int g, int b)
{
    // Packs red into the low byte: 255, 128, 0 gives 255 + 32768 = 33023, or 0x80FF. Each part
    // must be 0 to 255, or it spills into the next colour.
    Create(m_pMarkerPoints)->AddPoint(MarkerRecord(x, y, z, size, r + 256 * g + 65536 * b));
}

void CQNLView::AddMarkerLine(const float* start, const float* end, float width, int colorIndex)
{
    MakeCurrent();
    CObjPtCloud* lines = Create(m_pMarkerLines);
    // Each line must add two records, start then end, because DrawMarkers pairs them by position.
    // Only the start carries width and colour.
    lines->AddPoint(MarkerRecord(start[0], start[1], start[2], width, ColorFromIndex(colorIndex)));
    CQNLPt e;
    e.x = end[0];
    e.y = end[1];
    e.z = end[2];
    lines->AddPoint(e);
}

void CQNLView::AddMarkerLineOfPts(const CQNLPt& start, const CQNLPt& end, float width, int colorIndex)
{
    const float s[3] = {start.x, start.y, start.z}, e[3] = {end.x, end.y, end.z};
    AddMarkerLine(s, e, width, colorIndex);
}

CObjTriMesh* CQNLView::MarkerMesh()
{
    // Created on first use and owned by the view; the caller fills it and gives each triangle its
    // colour value in flag.
    if (!m_pMarkerMesh)
        m_pMarkerMesh = new CObjTriMesh;
    return m_pMarkerMesh;
}

void CQNLView::AddMarkerCircle(const float* center, const float* normal, float radius, int colorIndex)
{
    auto* circle = new CObjCircle;
    circle->SetCenterPoint(center[0], center[1], center[2]);
    circle->SetNormal(normal[0], normal[1], normal[2]);
    circle->SetRadius(radius);
    circle->SetColor(ColorFromIndex(colorIndex));
    m_MarkerCircles.push_back(circle);
}

void CQNLView::AddDebugPointsOfCloud(const CObjPointCloud* cloud, float size, int colorIndex)
{
    if (!cloud)
        return;
    // Copies the positions only, so the marker does not depend on the source cloud afterwards.
    auto* points = new CObjPtCloud;
    for (const CQNLPoint* q : cloud->m_Points) {
        CQNLPt p;
        p.x = q->x;
        p.y = q->y;
        p.z = q->z;
        points->AddPoint(p);
    }
    points->CalcBoundingBox();
    points->SetDisplayMode(cloud->GetDisplayMode());
    // For size and colour index, -1 means the cloud's own value, so here -1 does not reach the
    // palette.
    points->SetPointSize(size == -1 ? cloud->GetPointSize() : size);
    points->SetColor(colorIndex == -1 ? cloud->GetColor() : ColorFromIndex(colorIndex));
    m_DebugObjects.push_back(points);
}

void CQNLView::AddDebugCloud(const CObjPtCloud* cloud, float size, int colorIndex, int kind)
{
    if (!cloud)
        return;
    auto* copy = new CObjPtCloud(*cloud);
    if (size != -1)
        copy->SetPointSize(size);
    if (colorIndex != -1)
        copy->SetColor(ColorFromIndex(colorIndex));
    // Kind 0 or less shows points, anything higher a polyline, and 2 also closes it.
    copy->SetDisplayMode(kind < 1 ? CQNLObject::kPoints : CQNLObject::kPolyline);
    if (kind == 2)
        copy->m_DisplayFlags |= CObjPtCloud::kFlagLineClosed;
    m_DebugObjects.push_back(copy);
}

void CQNLView::ClearMarkerPoints()
{
    // Empties the cloud but keeps it for the next marker.
    if (m_pMarkerPoints)
        m_pMarkerPoints->m_Points.clear();
}

void CQNLView::ClearMarkerLines()
{
    if (m_pMarkerLines)
        m_pMarkerLines->m_Points.clear();
}

void CQNLView::ClearMarkerMesh()
{
    if (m_pMarkerMesh)
        m_pMarkerMesh->Clear();
}

void CQNLView::ClearDebugObjects()
{
    DeleteAll(m_DebugObjects);
}

void CQNLView::DeleteTemporaryObjects()
{
    DeleteAll(m_TemporaryObjects);
}

// Clears the objects of all seven marker and debug holders; the list of highlighted ids is not
// touched. No redraw happens here, so the caller asks for one.
void CQNLView::ClearAllMarkers()
{
    ClearMarkerMesh();
    ClearMarkerPoints();
    ClearMarkerLines();
    DeleteAll(m_DebugObjects);
    DeleteAll(m_TemporaryObjects);
    DeleteAll(m_MarkerCircles);
    DeleteAll(m_ColoredObjects);
}

void CQNLView::DrawOrigin()
{
    // A scene size of 50 gives axes of length 10. Palette indices 0, 2 and 1 make x red, y green
    // and z blue. The lines join the other marker lines and stay until those are cleared.
    const float length = 0.2f * m_OpenGLFunc.GetSceneSize();
    const float origin[3] = {0, 0, 0};
    const float x[3] = {length, 0, 0}, y[3] = {0, length, 0}, z[3] = {0, 0, length};
    AddMarkerLine(origin, x, 1, 0);
    AddMarkerLine(origin, y, 1, 2);
    AddMarkerLine(origin, z, 1, 1);
    Redraw();
}
