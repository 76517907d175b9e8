/*
 * Copies the slices and the line of an inlay estimation into the frame's lists and draws them in
 * the single-slice and the all-slices pass. SetSlices fills two sets index for index, m_Slices in
 * slice coordinates and m_ModelSlices mapped from it. The single-slice pass reads the first set
 * and the all-slices pass the second, and both colour the classified points through DrawClasses.
 */
#include "tools/prepline/CPLEstInlayDebugDlg.h"

#include <GL/gl.h>

#include <algorithm>

namespace {

// A new list with the points of the source only; none for a missing source.
std::unique_ptr<CObjPtCloud> PointsOf(const CObjPtCloud* source)
{
    if (!source)
        return nullptr;
    auto out = std::make_unique<CObjPtCloud>();
    // Only the points are taken over, not the source's other attributes. The box has to be
    // computed here because the profile's box gives the extent of the single-slice view.
    out->m_Points = source->m_Points;
    out->CalcBoundingBox();
    return out;
}

// The buttons' class codes and colours.
struct PLClassButton {
    int id;
    int code;
    float rgb[3];
};
const PLClassButton kButtons[] = {{CPLDebugFrame::IDC_CLASS3, 5, {0.5f, 0.5f, 1}},
                                  {CPLDebugFrame::IDC_CLASS2, 7, {0.5f, 1, 0.5f}},
                                  {CPLDebugFrame::IDC_CLASS1, 9, {1, 0.5f, 0.5f}}};

} // namespace

void CPLEstInlayDebugDlg::SetSlices(const CObjPtCloud& model, const std::vector<CQNLPLInlaySlice>& slices,
                                    const CObjPtCloud& line)
{
    m_Slices.clear();
    m_Slices.resize(slices.size());
    m_ModelSlices.clear();
    m_ModelSlices.resize(slices.size());
    for (size_t i = 0; i < slices.size(); ++i) {
        const CQNLPLInlaySlice& in = slices[i];
        PLDebugSlice& s = m_Slices[i];
        s.m_pProfile = PointsOf(in.m_pSection.get());
        s.m_pCandidates = PointsOf(in.m_pCandidates.get());
        std::copy(in.m_Rotation, in.m_Rotation + 9, s.m_Rotation);
        std::copy(in.m_Translation, in.m_Translation + 3, s.m_Translation);
        s.m_LinePt = in.m_LinePt;
        s.m_FinalPt = in.m_SmoothedPt;
        s.m_Classes = in.m_Labels;
        s.m_Scores = in.m_CandidateLabels;
        // Mapped last, when s has its lists, points and transform; anything set on s after this
        // would be missing from the model copy.
        m_ModelSlices[i] = ToModelSlice(s);
    }
    SetModelAndLine(model, line);
    SetProfileHeights(m_Slices);
}

void CPLEstInlayDebugDlg::SetInitialStates()
{
    for (const int id : {IDC_SORTED, IDC_CLASS1, IDC_CLASS2, IDC_CLASS3, IDC_CORRECT})
        SetOn(id, true);
    for (const int id : {IDC_NONE, IDC_RAW, IDC_AXIS, IDC_PL, IDC_PL_FIN, IDC_OBJECT, IDC_SHOW_ALL})
        SetOn(id, false);
}

void CPLEstInlayDebugDlg::MapModelToSlice()
{
    MapModelInto(m_Slices[static_cast<size_t>(GetCurrentSlice())], true);
}

// "Correct" switches points and codes together, because code k belongs to point k of its own list:
// m_Classes to the profile, m_Scores to the candidates. A point whose code is not 5, 7 or 9 is not
// drawn here.
void CPLEstInlayDebugDlg::DrawClasses(const PLDebugSlice& slice)
{
    const bool candidates = IsOn(IDC_CORRECT);
    for (const PLClassButton& b : kButtons)
        if (IsOn(b.id))
            DrawClassCode(candidates ? slice.m_pCandidates.get() : slice.m_pProfile.get(),
                          candidates ? slice.m_Scores : slice.m_Classes, b.code, b.rgb);
}

void CPLEstInlayDebugDlg::DrawSingleSlice()
{
    const PLDebugSlice& s = m_Slices[static_cast<size_t>(GetCurrentSlice())];
    DrawPassStart(false);
    // "Raw" and "Sorted" show the same profile.
    for (const int id : {IDC_RAW, IDC_SORTED})
        if (IsOn(id) && s.m_pProfile)
            DrawPoints(*s.m_pProfile, 1, 1.0f, 1.0f, 1.0f);
    DrawClasses(s);
    if (IsOn(IDC_PL)) {
        glColor3f(0.0f, 1.0f, 1.0f);
        DrawPoint(s.m_LinePt);
    }
    if (IsOn(IDC_PL_FIN))
        DrawFinalPoint(s.m_FinalPt);
}

void CPLEstInlayDebugDlg::DrawAllSlices()
{
    DrawPassStart(true);
    for (size_t i = 0; i < m_ModelSlices.size(); ++i) {
        const PLDebugSlice& s = m_ModelSlices[i];
        const bool current = static_cast<int>(i) == GetCurrentSlice();
        // The current slice does not depend on "Raw": with "Raw" and "Sorted" off and slice 3
        // current, slice 3 alone shows its profile.
        if (IsOn(IDC_RAW) || current)
            DrawProfile(s.m_pProfile.get(), current);
        if (IsOn(IDC_SORTED))
            DrawProfile(s.m_pProfile.get(), current);
        DrawClasses(s);
    }
    if (IsOn(IDC_PL))
        DrawLineThroughSlices(m_ModelSlices);
    if (IsOn(IDC_PL_FIN))
        DrawPolyline(m_FoundLine, 1.0f, 1.0f, 0.0f);
}
