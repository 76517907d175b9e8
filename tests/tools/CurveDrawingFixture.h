#pragma once
// A headless session with a 400 x 400 view on a real lower-jaw scan seen from its occlusal
// side, and the user's input as the view receives it: clicks, moves and the right button at
// window pixels, for the curve-drawing tools.

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "app/view/CInteractionDlg.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "platform/QnlVirtualKeys.h"
#include "tests/app/ViewTestSupport.h"

struct CPixel {
    int x = 0;
    int y = 0;
};

// A dialog that opens the curve definition and records what it is told.
class CRecordingOpener : public CInteractionDlg {
public:
    CRecordingOpener() : CInteractionDlg(357) { EndInteraction(); }
    void OnLineDefined(int mode, bool accepted) override
    {
        defined.push_back({mode, accepted ? 1 : 0});
        if (m_pDoc)
            lineInDocumentWhenDefined = m_pDoc->m_Objects.FindByName(expectedName, 0) != nullptr;
    }
    void OnLineChanged(CObjPtCloud* curve, int value) override
    {
        changes.push_back(curve ? static_cast<int>(curve->m_Points.size()) : -1);
    }
    std::vector<std::pair<int, int>> defined;
    std::vector<int> changes;
    std::string expectedName;
    bool lineInDocumentWhenDefined = false;
};

class CurveDrawingFixture : public ViewFixture {
protected:
    int Width() const override { return 400; }
    int Height() const override { return 400; }

    // The scan in the document, seen from +y (its occlusal side), or null when it is absent.
    CObjTriMesh* LoadScan(const std::string& relative, const char* name)
    {
        const std::string path = SharedDataPath(relative);
        auto* mesh = new CObjTriMesh;
        CQNLImportData importer;
        if (importer.ReadPLY(path, mesh) != 0) {
            delete mesh;
            return nullptr;
        }
        mesh->SetName(name);
        mesh->CalcBoundingBox();
        Doc().AddObject(nullptr, mesh, 0);
        Fit();
        View().m_OpenGLFunc.SetFrontView();
        View().Redraw();
        return mesh;
    }
    // The window pixel of a world point.
    CPixel PixelOf(const float* p)
    {
        CPixel out;
        View().MakeCurrent();
        View().m_OpenGLFunc.Project(p[0], p[1], p[2], out.x, out.y);
        return out;
    }
    // The highest point of the scan along +y (a cusp tip).
    static const CQNLPt& CuspTip(const CObjTriMesh& scan)
    {
        const CQNLPt* best = &scan.m_Points.front();
        for (const CQNLPt& p : scan.m_Points)
            if (p.y > best->y)
                best = &p;
        return *best;
    }
    // n pixels on a circle of the radius (pixels) around the centre, counter-clockwise on the
    // screen (first = last point not repeated).
    static std::vector<CPixel> Circle(CPixel centre, double radius, int n)
    {
        std::vector<CPixel> out;
        for (int i = 0; i < n; ++i) {
            const double a = 2 * std::numbers::pi * i / n;
            out.push_back({centre.x + static_cast<int>(std::lround(radius * std::cos(a))),
                           centre.y - static_cast<int>(std::lround(radius * std::sin(a)))});
        }
        return out;
    }
    // A left click as the view gets it: button down, then up.
    void Click(CPixel p, unsigned keys = 0)
    {
        View().OnMouseMove(p.x, p.y, keys);
        View().OnLButtonDown(p.x, p.y, MK_LBUTTON | keys);
        View().OnLButtonUp(p.x, p.y, keys);
    }
    void Move(CPixel p) { View().OnMouseMove(p.x, p.y, 0); }
    // The right button at the pixel (ends the view's drawing state).
    void RightClick(CPixel p)
    {
        Move(p);
        View().OnRButtonDown(p.x, p.y, MK_RBUTTON);
        View().OnRButtonUp(p.x, p.y, 0);
    }
    // Clicks along the pixels, then the right button back on the first one.
    void DrawClosed(const std::vector<CPixel>& pixels)
    {
        for (const CPixel& p : pixels)
            Click(p);
        RightClick(pixels.front());
    }
    // The objects of the document of a group.
    std::vector<CQNLObject*> GroupObjects(const std::string& group)
    {
        std::vector<CQNLObject*> out;
        for (CQNLObject* o = Doc().m_Objects.GetFirst(); o; o = o->GetNext())
            if (o->GetGroupName() == group)
                out.push_back(o);
        return out;
    }
    int ObjectCount()
    {
        int n = 0;
        for (CQNLObject* o = Doc().m_Objects.GetFirst(); o; o = o->GetNext())
            ++n;
        return n;
    }
};
