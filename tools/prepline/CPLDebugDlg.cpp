/*
 * Copies the detection's slices for viewing, keeps each one both in its own slice coordinates and
 * mapped to model coordinates, and draws one or all of them. SetSlices fills both lists under the
 * same index. The single-slice pass reads m_Slices and the all-slices pass m_ModelSlices, and both
 * share the helpers for classes and undercuts.
 */
#include "tools/prepline/CPLDebugDlg.h"

#include <GL/gl.h>

#include <algorithm>

namespace {

// The class codes each button shows, in drawing order.
const int kClassCodes[3][3] = {{4, 9, 13}, {3, 7, 8}, {2, 5, 6}};

} // namespace

// Writes rgb only for a listed code. DrawClasses ignores the result, so each code in kClassCodes
// needs an entry in kCodes here.
bool CPLDebugDlg::ClassColour(int code, float rgb[3])
{
    struct Code {
        int code;
        float rgb[3];
    };
    static const Code kCodes[] = {{2, {0, 0, 0.5f}}, {5, {0.5f, 0.5f, 1}}, {6, {0, 0, 1}},
                                  {3, {0, 0.5f, 0}}, {7, {0.5f, 1, 0.5f}}, {8, {0, 1, 0}},
                                  {4, {0.5f, 0, 0}}, {9, {1, 0.5f, 0.5f}}, {13, {1, 0, 0}}};
    for (const Code& c : kCodes)
        if (c.code == code) {
            std::copy(c.rgb, c.rgb + 3, rgb);
            return true;
        }
    return false;
}

void CPLDebugDlg::SetSlices(const CObjPtCloud& model, const std::vector<PLSlice>& slices, const CObjPtCloud& foundLine,
                            const std::vector<CObjPtCloud*>* borders)
{
    const int n = static_cast<int>(slices.size());
    m_Slices.clear();
    m_Slices.resize(static_cast<size_t>(n));
    m_ModelSlices.clear();
    m_ModelSlices.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const PLSlice& in = slices[static_cast<size_t>(i)];
        Slice& s = m_Slices[static_cast<size_t>(i)];
        // The field names shift between the two structures: the section becomes m_pProfile, the
        // profile m_pSorted, the tracked point m_LinePt and the line point m_FinalPt. Do not match
        // them by name.
        s.m_pProfile = PLCopyList(in.m_pSection.get());
        s.m_pSorted = PLCopyList(in.m_pProfile.get());
        s.m_pCandidates = PLCopyList(in.m_pCandidates.get());
        std::copy(in.m_Rotation, in.m_Rotation + 9, s.m_Rotation);
        std::copy(in.m_Translation, in.m_Translation + 3, s.m_Translation);
        s.m_Classes = in.m_Marks;
        s.m_Scores = in.m_CandidateTypes;
        s.m_LinePt = in.m_TrackedPt;
        s.m_FinalPt = in.m_LinePt;
        s.m_Undercuts = in.m_Undercuts;

        // Mapped last, because ToModelSlice copies what s holds at this moment.
        m_ModelSlices[static_cast<size_t>(i)] = ToModelSlice(s);
    }
    SetModelAndLine(model, foundLine);
    m_Borders.clear();
    if (borders)
        for (const CObjPtCloud* b : *borders) {
            if (!b)
                continue;
            auto copy = std::make_unique<CObjPtCloud>(*b);
            copy->CalcBoundingBox();
            copy->SetPointSize(static_cast<float>(DefaultPointSize() + 2));
            copy->SetDisplayMode(CQNLObject::kPolyline);
            // As many points as slices means the border goes all the way round: with 72 slices, 72
            // points are drawn as a loop and 40 as an open strip.
            if (copy->GetNumPoints() == n)
                copy->m_DisplayFlags |= CObjPtCloud::kFlagLineClosed;
            m_Borders.push_back(std::move(copy));
        }
    // Measured in slice coordinates, because DrawAxisY uses the heights in the single-slice pass.
    SetProfileHeights(m_Slices);
}

void CPLDebugDlg::SetInitialStates()
{
    // With IDC_CORRECT on, the class buttons first show the candidates and not the sorted profile.
    for (const int id : {IDC_SORTED, IDC_CLASS1, IDC_CLASS2, IDC_CLASS3, IDC_CORRECT, IDC_AXIS})
        SetOn(id, true);
    for (const int id : {IDC_NONE, IDC_RAW, IDC_PL, IDC_PL_FIN, IDC_OBJECT, IDC_SHOW_ALL, IDC_UCUT})
        SetOn(id, false);
}

void CPLDebugDlg::MapModelToSlice()
{
    // The current slice must be a valid index, which OnButtonClicked checks before this call.
    // Passing false keeps the coordinates of the model points and nothing else of them.
    MapModelInto(m_Slices[static_cast<size_t>(GetCurrentSlice())], false);
}

void CPLDebugDlg::DrawClasses(const Slice& slice, int button)
{
    const int group = button == IDC_CLASS1 ? 0 : button == IDC_CLASS2 ? 1 : 2;
    const bool candidates = IsOn(IDC_CORRECT);
    // Points and codes have to be switched together, since code k describes point k of its own
    // list.
    const CObjPtCloud* points = candidates ? slice.m_pCandidates.get() : slice.m_pSorted.get();
    const std::vector<int>& codes = candidates ? slice.m_Scores : slice.m_Classes;
    for (const int code : kClassCodes[group]) {
        float rgb[3];
        ClassColour(code, rgb);
        DrawClassCode(points, codes, code, rgb);
    }
}

void CPLDebugDlg::DrawUndercuts(const Slice& slice, bool directions)
{
    glPointSize(static_cast<float>(DefaultPointSize() + 3));
    glBegin(GL_POINTS);
    for (size_t k = 0; k < slice.m_Undercuts.m_Points.size(); ++k) {
        const CQNLPt& p = slice.m_Undercuts.m_Points[k];
        // Alternating colours tell the two points of each consecutive pair apart, 0 from 1 and 2
        // from 3.
        if (k % 2 == 0)
            glColor3f(1.0f, 0.0f, 1.0f);
        else
            glColor3f(0.6f, 0.0f, 0.3f);
        glVertex3f(p.x, p.y, p.z);
    }
    glEnd();
    if (!directions)
        return;
    glColor3f(1.0f, 0.5f, 0.0f);
    // This needs a loop after glEnd, because DrawVectorLine opens its own glBegin and these cannot
    // be nested.
    for (const CQNLPt& p : slice.m_Undercuts.m_Points)
        DrawVectorLine(p);
}

void CPLDebugDlg::DrawSingleSlice()
{
    const Slice& s = m_Slices[static_cast<size_t>(GetCurrentSlice())];
    DrawPassStart(false);
    if (IsOn(IDC_RAW) && s.m_pProfile)
        DrawPoints(*s.m_pProfile, 1, 1.0f, 1.0f, 1.0f);
    if (IsOn(IDC_SORTED))
        DrawSortedProfile(s.m_pSorted.get(), false);
    for (const int button : {IDC_CLASS3, IDC_CLASS2, IDC_CLASS1})
        if (IsOn(button))
            DrawClasses(s, button);
    if (IsOn(IDC_UCUT))
        DrawUndercuts(s, true);
    if (IsOn(IDC_PL)) {
        std::vector<CQNLPt> crossings;
        // The crossings come back already mapped into this slice's coordinates, so they can be
        // drawn beside its own points.
        CollectPartCrossings(GetCurrentSlice(), crossings);
        glColor3f(1.0f, 0.25f, 0.25f);
        for (const CQNLPt& p : crossings)
            DrawPoint(p);
        glColor3f(0.0f, 1.0f, 1.0f);
        DrawPoint(s.m_LinePt);
    }
    if (IsOn(IDC_PL_FIN))
        DrawFinalPoint(s.m_FinalPt);
}

void CPLDebugDlg::DrawAllSlices()
{
    const int n = SliceCount();
    DrawPassStart(true);
    for (int i = 0; i < n; ++i) {
        const Slice& s = m_ModelSlices[static_cast<size_t>(i)];
        const bool current = i == GetCurrentSlice();
        // The current slice's profile is shown even with IDC_RAW off, so the selection stays
        // visible among all slices.
        if (IsOn(IDC_RAW) || current)
            DrawProfile(s.m_pProfile.get(), current);
        if (IsOn(IDC_SORTED))
            DrawSortedProfile(s.m_pSorted.get(), current);
        for (const int button : {IDC_CLASS3, IDC_CLASS2, IDC_CLASS1})
            if (IsOn(button))
                DrawClasses(s, button);
        if (IsOn(IDC_UCUT))
            DrawUndercuts(s, false);
    }
    if (IsOn(IDC_PL)) {
        DrawTrackParts();
        DrawLineThroughSlices(m_ModelSlices);
    }
    if (IsOn(IDC_PL_FIN))
        DrawPolyline(m_FoundLine, 1.0f, 1.0f, 0.0f);
    if (IsOn(IDC_UCUT)) {
        // Neighbouring borders form a pair, 0 with 1 and 2 with 3; a last one without a partner is
        // not drawn.
        for (size_t k = 0; k + 1 < m_Borders.size(); k += 2) {
            const CObjPtCloud& a = *m_Borders[k];
            const CObjPtCloud& b = *m_Borders[k + 1];
            DrawPolyline(a, 1.0f, 0.5f, 0.75f);
            DrawPolyline(b, 1.0f, 0.5f, 0.75f);
            // A first border with n points was flagged as closed in SetSlices and needs no end
            // lines; the empty checks protect front and back below.
            if (a.GetNumPoints() == n || a.m_Points.empty() || b.m_Points.empty())
                continue;
            // A pair that does not go round the stump is closed at both ends.
            glLineWidth(static_cast<float>(DefaultPointSize() + 2));
            glBegin(GL_LINES);
            // GL_LINES takes the vertices two by two, so this gives one line between the first
            // points and one between the last points.
            for (const auto* end : {&a.m_Points.front(), &b.m_Points.front(), &a.m_Points.back(), &b.m_Points.back()})
                glVertex3f(end->x, end->y, end->z);
            glEnd();
            glLineWidth(static_cast<float>(DefaultPointSize() + 1));
        }
    }
}
