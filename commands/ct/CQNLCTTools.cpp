/*
 * Edits CT image stacks and traces the iso line of one slice into a point cloud. Each command
 * filters the selection down to its stacks and treats them one after the other, so a cancelled
 * dialog skips that stack and the next one still runs. Levels are fractions in the stacks and
 * percentages in the dialogs, converted on the way in and out. The contour command sets the user's
 * level on the stack just for the trace and restores the saved geometry before the cloud goes into
 * the document.
 */
#include "commands/ct/CQNLCTTools.h"

#include <cmath>

#include "app/document/CQNLDoc.h"
#include "app/program/CQNLApp.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "core/services/CQNLMonitor.h"
#include "ct/CQNLCTImage.h"
#include "ct/CQNLCTImageStack.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"
#include "tools/ct/CBuild2DPointCloudDlg.h"
#include "tools/ct/CCTOptionsDlg.h"
#include "tools/ct/CResizeVoxelModelDlg.h"

namespace {
constexpr int kRed = 255;
constexpr float kCornerEpsilon = 0.003f;

std::vector<CQNLCTImageStack*> SelectedStacks(const std::vector<CQNLObject*>& selection)
{
    // Selection order is kept. An object of another kind, or a null entry, fails the cast and is
    // left out.
    std::vector<CQNLCTImageStack*> stacks;
    for (CQNLObject* object : selection)
        if (auto* stack = dynamic_cast<CQNLCTImageStack*>(object))
            stacks.push_back(stack);
    return stacks;
}

// A corner value relative to the level, kept at least the epsilon away from 0 (0 is below).
float Corner(const CQNLCTImage& image, int c, int r, float level)
{
    // With a level of 0.5, a pixel of 0.501 gives 0.001 and is pushed out to 0.003, while a pixel
    // of exactly 0.5 gives 0 and becomes -0.003. Two corners of opposite sign therefore differ by
    // at least 0.006, which keeps the divisions in TraceSliceContour away from zero.
    const float v = image.Value(c, r) - level;
    return std::fabs(v) <= kCornerEpsilon ? (v > 0 ? kCornerEpsilon : -kCornerEpsilon) : v;
}
} // namespace

void CQNLCTTools::InvertImages(const std::vector<CQNLObject*>& selection)
{
    CQNLWaitCursor wait;
    for (CQNLCTImageStack* stack : SelectedStacks(selection)) {
        // The stack hands out its cached image; inverting it lasts until the entry is dropped.
        auto* image = const_cast<CQNLCTImage*>(stack->GetCurrentImage(0));
        if (!image)
            continue;
        CQNLCTImage inverted;
        // The size has to be set first, because the loop writes both arrays by index.
        inverted.SetSizeLike(*image);
        for (size_t i = 0; i < image->m_Values.size(); ++i) {
            // Mirrors the value about 0.5: 0.25 becomes 0.75, and a second inversion brings it
            // back.
            inverted.m_Values[i] = 1.0f - image->m_Values[i];
            inverted.m_Flags[i] = 1;
        }
        image->CopyFrom(inverted);
        image->m_bTextureValid = 0;
    }
}

void CQNLCTTools::Resample(const std::vector<CQNLObject*>& selection)
{
    CQNLWaitCursor wait;
    for (CQNLCTImageStack* stack : SelectedStacks(selection)) {
        CResizeVoxelModelDlg dlg;
        stack->GetSize(dlg.m_nResX, dlg.m_nResY, dlg.m_nResZ);
        if (dlg.DoModal() == IDOK)
            stack->SetResampling(dlg.m_nResX, dlg.m_nResY, dlg.m_nResZ);
    }
}

void CQNLCTTools::EnableSubvoxeling(const std::vector<CQNLObject*>& selection)
{
    CQNLWaitCursor wait;
    for (CQNLCTImageStack* stack : SelectedStacks(selection)) {
        CCTOptionsDlg dlg;
        stack->GetSubvoxeling(dlg.m_nNeighbourhood, dlg.m_fCalibration);
        // A stack level of 0.35 is shown as 35; the division after the dialog turns it back.
        dlg.m_fThreshold = stack->GetIsoLevel() * 100.0f;
        if (dlg.DoModal() != IDOK)
            continue;
        stack->SetSubvoxeling(dlg.m_nNeighbourhood, dlg.m_fCalibration);
        stack->SetIsoLevel(dlg.m_fThreshold / 100.0f);
    }
}

void CQNLCTTools::AddContourPoint(CObjPtCloud& cloud, float fx, float fy, float dx, float dy, const CQNLPt& origin)
{
    CQNLPt p;
    // fx and fy are fractions of one cell, measured from its corner a at origin: fx 0.75 with dx
    // 0.2 moves the point by 0.15.
    p.x = origin.x + fx * dx;
    p.y = origin.y + fy * dy;
    p.z = origin.z;
    cloud.AddPoint(p);
}

void CQNLCTTools::TraceSliceContour(CObjPtCloud& cloud, const CQNLCTImage* image, float level, float x0, float y0,
                                    float dx, float dy, float z)
{
    if (!image)
        return;
    // An image with fewer than two rows or columns has no cell and adds no point.
    int rows = 0, columns = 0;
    image->GetSize(rows, columns);
    enum { kBottom = 1, kLeft = 2, kRight = 4, kTop = 8 };
    // Crossed edges by case (bit i: corner i above the level; a, b, c, d counter-clockwise).
    static const int kEdges[16] = {0,
                                   kBottom | kLeft,
                                   kBottom | kRight,
                                   kLeft | kRight,
                                   kRight | kTop,
                                   kBottom | kLeft | kRight | kTop,
                                   kBottom | kTop,
                                   kLeft | kTop,
                                   kLeft | kTop,
                                   kBottom | kTop,
                                   kBottom | kLeft | kRight | kTop,
                                   kRight | kTop,
                                   kLeft | kRight,
                                   kBottom | kRight,
                                   kBottom | kLeft,
                                   0};
    for (int i = 0; i + 1 < rows; ++i) {
        for (int j = 0; j + 1 < columns; ++j) {
            // Row i is the bottom of the cell and row i + 1 its top, so a and b lie below d and c.
            const float a = Corner(*image, j, i, level), b = Corner(*image, j + 1, i, level);
            const float c = Corner(*image, j + 1, i + 1, level), d = Corner(*image, j, i + 1, level);
            // If a alone is above the level the index is 1, and the line crosses the bottom and
            // left edges. The opposite case, 14, crosses the same two.
            const int edges = kEdges[(a > 0) + 2 * (b > 0) + 4 * (c > 0) + 8 * (d > 0)];
            if (!edges)
                continue;
            CQNLPt origin;
            origin.x = x0 + float(j) * dx;
            origin.y = y0 + float(i) * dy;
            origin.z = z;
            // Bottom and left edges are emitted just in the first row and column; elsewhere the
            // neighbouring cell has already emitted them as its top or right edge. With a = 0.3
            // and b = -0.1 the crossing lies at 0.3 / 0.4 = 0.75 of the way from a to b.
            if ((edges & kBottom) && i == 0)
                AddContourPoint(cloud, std::fabs(a) / std::fabs(a - b), 0, dx, dy, origin);
            if ((edges & kLeft) && j == 0)
                AddContourPoint(cloud, 0, std::fabs(a) / std::fabs(a - d), dx, dy, origin);
            if (edges & kRight)
                AddContourPoint(cloud, 1, std::fabs(b) / std::fabs(b - c), dx, dy, origin);
            if (edges & kTop)
                AddContourPoint(cloud, std::fabs(d) / std::fabs(d - c), 1, dx, dy, origin);
        }
    }
}

void CQNLCTTools::Build2DPointCloud(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    const std::vector<CQNLCTImageStack*> stacks = SelectedStacks(selection);
    CQNLToolboxCommand command(*m_pDoc, "Build 2D Pointcloud");
    for (CQNLCTImageStack* stack : stacks) {
        auto* cloud = new CObjPtCloud;
        float level = 0, x0 = 0, y0 = 0, dx = 0, dy = 0, z = 0;
        stack->GetPlaneParams(level, x0, y0, dx, dy, z);
        CBuild2DPointCloudDlg dlg;
        dlg.m_fThreshold = level * 100.0f;
        if (dlg.DoModal() != IDOK) {
            // The cloud has not been handed to the command yet, so it must be freed here.
            delete cloud;
            continue;
        }
        // Must come before SetIsoLevel, so that RestoreGeometry brings back the state from before
        // the trace.
        stack->SaveGeometry();
        level = dlg.m_fThreshold / 100.0f;
        stack->SetIsoLevel(level);
        TraceSliceContour(*cloud, stack->GetCurrentImage(0), level, x0, y0, dx, dy, z);
        stack->RestoreGeometry();
        command.AddResult(stack, cloud, 1, "Generated", false);
        cloud->SetColor(kRed);
    }
}
