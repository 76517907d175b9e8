/*
 * Holds a segment as two points and keeps a small cloud of the same points, which drawing and the
 * bounding box use. The cloud is a cache: the setters and Transform empty it, and GetEndPoints
 * adds both points again when it finds none. Picking and the direction work straight from the
 * stored points and leave the cloud alone.
 */
#include "objects/primitives/CObjLine.h"

#include <cmath>

#include "objects/CObjPointCloud.h"
#include "objects/primitives/PrimitiveSupport.h"
#include "platform/CFile.h"

CObjLine::CObjLine(int id) : m_pEndPoints(std::make_unique<CObjPointCloud>(-1, true))
{
    m_nId = id;
    m_nType = kLine;
    m_nDisplayMode = kPolyline;
}

CObjLine::~CObjLine() = default;

void CObjLine::SetStartPoint(float x, float y, float z)
{
    m_Start[0] = x, m_Start[1] = y, m_Start[2] = z;
    m_pEndPoints->RemoveAll();
}

void CObjLine::GetStartPoint(float& x, float& y, float& z) const
{
    x = m_Start[0], y = m_Start[1], z = m_Start[2];
}

void CObjLine::SetEndPoint(float x, float y, float z)
{
    m_End[0] = x, m_End[1] = y, m_End[2] = z;
    m_pEndPoints->RemoveAll();
}

void CObjLine::GetEndPoint(float& x, float& y, float& z) const
{
    x = m_End[0], y = m_End[1], z = m_End[2];
}

void CObjLine::GetDirection(float& x, float& y, float& z) const
{
    x = m_End[0] - m_Start[0];
    y = m_End[1] - m_Start[1];
    z = m_End[2] - m_Start[2];
    const float len = std::sqrt(x * x + y * y + z * z);
    // Keeps nearly equal points from causing a division by almost zero; equal points give (0, 0,
    // 0). A difference of (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8).
    if (len > 1e-7f) {
        x /= len;
        y /= len;
        z /= len;
    }
}

CObjPointCloud* CObjLine::GetEndPoints()
{
    // Both points are added together, so a count of zero is enough to tell that a refill is due.
    if (m_pEndPoints->GetNumPoints() == 0) {
        m_pEndPoints->AddPoint(m_Start[0], m_Start[1], m_Start[2]);
        m_pEndPoints->AddPoint(m_End[0], m_End[1], m_End[2]);
        m_pEndPoints->SetDisplayMode(kPolyline);
    }
    return m_pEndPoints.get();
}

float CObjLine::PickDistance(const float* origin, const float* dir, float tol2, int& element, int& second,
                             float* hit)
{
    // A line has no numbered parts to report, so both stay -1 on a hit as well as on a miss.
    element = second = -1;
    float first[3], other[3];
    // The tolerance arrives squared while this call takes a radius: 0.25 becomes 0.5.
    const int hits = m_pMath->IntersectSegmentCylinder(m_Start, m_End, origin, dir, std::sqrt(tol2), first, other);
    if (hits <= 0)
        return -1.0f;
    const float d1 = m_pMath->SquaredDistance(first, origin);
    const float* best = first;
    // The second point is looked at only when there are two hits, and it wins a tie. Squared
    // distances are enough for the comparison; the root is taken once, for the result.
    if (hits == 2 && !(d1 < m_pMath->SquaredDistance(other, origin)))
        best = other;
    hit[0] = best[0], hit[1] = best[1], hit[2] = best[2];
    return std::sqrt(m_pMath->SquaredDistance(best, origin));
}

void CObjLine::Transform(const CQNLQTrafo& trafo)
{
    QnlPrimitive::MapPoint(trafo, m_Start);
    QnlPrimitive::MapPoint(trafo, m_End);
    // The old points must go before CalcBoundingBox, which reads the cloud through GetEndPoints.
    m_pEndPoints->RemoveAll();
    CalcBoundingBox();
}

int CObjLine::Duplicate()
{
    CObjLine* copy = new CObjLine(-1);
    copy->SetStartPoint(m_Start[0], m_Start[1], m_Start[2]);
    copy->SetEndPoint(m_End[0], m_End[1], m_End[2]);
    QnlPrimitive::CopyBox(*this, *copy);
    return QnlPrimitive::AddDuplicate(this, copy, QnlPrimitive::CopiedGroup(*this));
}

void CObjLine::Draw(int mode, int labelPass)
{
    if (mode != kDrawFull && mode != kDrawReduced && mode != kDrawHighlight)
        return;
    if (mode == kDrawHighlight)
        QnlPrimitive::SetHighlightColour();
    CObjPointCloud* ends = GetEndPoints();
    ends->SetPointSize(m_fPointSize);
    // The cloud is drawn in full mode whatever mode came in; here the mode decides only whether to
    // draw and whether to set the highlight colour first.
    ends->Draw(kDrawFull, 0);
    if (labelPass == 1) {
        const float middle[3] = {(m_Start[0] + m_End[0]) / 2, (m_Start[1] + m_End[1]) / 2,
                                 (m_Start[2] + m_End[2]) / 2};
        QnlPrimitive::DrawLabel(*this, middle);
    }
}

void CObjLine::GetInfo(std::string& text)
{
    float d[3];
    GetDirection(d[0], d[1], d[2]);
    // Assigns rather than appends, so earlier text in the caller's string is replaced.
    text = QnlPrimitive::VectorLine("Line Point: ", m_Start);
    text += QnlPrimitive::VectorLine("Line Vector: ", d);
}

bool CObjLine::Read(CFile& file)
{
    float record[6];
    // Both points are read before either setter runs, which keeps the line whole on a short
    // record.
    if (!QnlPrimitive::ReadBytes(file, record, sizeof record))
        return false;
    SetStartPoint(record[0], record[1], record[2]);
    SetEndPoint(record[3], record[4], record[5]);
    return true;
}

bool CObjLine::Write(CFile& file)
{
    const float record[6] = {m_Start[0], m_Start[1], m_Start[2], m_End[0], m_End[1], m_End[2]};
    return QnlPrimitive::WriteBytes(file, record, sizeof record);
}

void CObjLine::CalcBoundingBox()
{
    // GetEndPoints refills an emptied cloud first, so the box copied below belongs to the current
    // points.
    CObjPointCloud* ends = GetEndPoints();
    ends->CalcBoundingBox();
    QnlPrimitive::CopyBox(*ends, *this);
}
