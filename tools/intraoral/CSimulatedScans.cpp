/*
 * Holds raw owning pointers to simulated scans, draws them and passes them to the document, and
 * computes the corners of a scan field.
 */
#include "tools/intraoral/CSimulatedScans.h"

#include <GL/gl.h>

#include "app/document/CQNLDoc.h"
#include "objects/CObjPtCloud.h"
#include "platform/StrFormat.h"

CSimulatedScans::~CSimulatedScans()
{
    for (CObjPtCloud* scan : m_Clouds)
        delete scan;
}

void CSimulatedScans::Draw() const
{
    // 255 is clamped to full intensity: white; the newest scan is green.
    glColor3f(255.0f, 255.0f, 255.0f);
    for (size_t i = 0; i < m_Clouds.size(); ++i) {
        if (i + 1 == m_Clouds.size())
            glColor3f(0.0f, 255.0f, 0.0f);
        m_Clouds[i]->Draw(1, 0);
    }
}

void CSimulatedScans::HandOver(CQNLDoc& doc, CQNLObject* source)
{
    if (m_Clouds.empty() || !source)
        return;
    doc.m_Undo.Begin("Scan Simulation");
    for (size_t i = 0; i < m_Clouds.size(); ++i) {
        CObjPtCloud* scan = m_Clouds[i];
        doc.AddObject(source, scan, 1);
        // Counting starts at 0 and the two digits are a minimum: 0 gives "_scan00", 100 gives
        // "_scan100".
        scan->SetName(source->GetName() + StrFormat("_scan%02d", static_cast<int>(i)));
        scan->SetGroupName("Simulated");
        scan->SetColorIndex(scan->GetId());
    }
    // Dropped without delete: the document owns the scans now, and the destructor would otherwise
    // delete them as well.
    m_Clouds.clear();
    doc.UpdateAllViews(1);
}

void QnlScanFieldCorners(const float* p, const float* r, const float* u, float w, float h, CObjPtCloud& out)
{
    out.Clear();
    // The order runs round the rectangle, so a closed polyline draws its border. With w = 10 and h
    // = 6 the offsets are (-5, -3), (5, -3), (5, 3) and (-5, 3).
    const float corners[4][2] = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}};
    for (const auto& c : corners) {
        CQNLPt q;
        q.x = p[0] + c[0] * r[0] + c[1] * u[0];
        q.y = p[1] + c[0] * r[1] + c[1] * u[1];
        q.z = p[2] + c[0] * r[2] + c[1] * u[2];
        out.AddPoint(q);
    }
    out.CalcBoundingBox();
}
