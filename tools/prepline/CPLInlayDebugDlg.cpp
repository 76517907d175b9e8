/*
 * Shows the records of the inlay detections; the data kind, 0 to 3, decides which coordinates the
 * input is in, the class codes and colours, and what the switches draw. SetData brings each record
 * into slice and model coordinates, m_Slices and m_ModelSlices, at the same index for the
 * single-slice and the all-slices pass. Kind 2 can carry a second set, the planes, which both
 * passes show instead while PlanesShown holds. The viewer's m_nKind is this data kind, while a
 * slice's m_nKind marks it as failed or as slice kind 1 or 2.
 */
#include "tools/prepline/CPLInlayDebugDlg.h"

#include <GL/gl.h>

#include <algorithm>

#include "objects/CSharedData.h"

namespace {

// The record's data as they come, each list copied.
PLDebugSlice CopyRecord(const CQNLPLInlaySlice& in, bool withKind)
{
    PLDebugSlice s;
    // The names shift here: the record's section becomes the viewer's profile, and the record's
    // profile becomes the sorted list.
    s.m_pProfile = PLCopyList(in.m_pSection.get());
    s.m_pSorted = PLCopyList(in.m_pProfile.get());
    s.m_pCandidates = PLCopyList(in.m_pCandidates.get());
    std::copy(in.m_Rotation, in.m_Rotation + 9, s.m_Rotation);
    std::copy(in.m_Translation, in.m_Translation + 3, s.m_Translation);
    s.m_Classes = in.m_Labels;
    s.m_Scores = in.m_CandidateLabels;
    s.m_LinePt = in.m_LinePt;
    s.m_FinalPt = in.m_SmoothedPt;
    s.m_nKind = withKind ? in.m_nType : 0;
    return s;
}

struct PLCodeColour {
    int code;
    float rgb[3];
};
// Indexed by the data kind, so one code can have several colours: code 2 is dark blue for kind 1,
// dark green for kind 2 and light green for kind 3.
const std::vector<PLCodeColour> kColours[4] = {
    {{5, {0.5f, 0.5f, 1}}, {7, {0.5f, 1, 0.5f}}, {9, {1, 0.5f, 0.5f}}},
    {{2, {0, 0, 0.5f}}, {3, {0, 0.5f, 0}}, {4, {0.5f, 0, 0}}, {5, {0.5f, 0.5f, 1}}, {6, {0, 0, 1}},
     {7, {0.5f, 1, 0.5f}}, {8, {0, 1, 0}}, {9, {1, 0.5f, 0.5f}}, {10, {1, 0, 0}}},
    {{1, {0, 0, 0.5f}}, {2, {0, 0.5f, 0}}, {3, {0.5f, 0, 0}}, {7, {0.5f, 0.5f, 1}}, {8, {0.5f, 1, 0.5f}},
     {9, {1, 0.5f, 0.5f}}},
    {{1, {0.5f, 0.5f, 1}}, {2, {0.5f, 1, 0.5f}}, {5, {1, 0.5f, 0.5f}}},
};

// The codes of "Class3", "Class2" and "Class1" per data kind.
const std::vector<int> kButtonCodes[4][3] = {
    {{5}, {7}, {9}},
    {{2, 5, 6}, {3, 7, 8}, {4, 9, 10}},
    {{1, 7}, {2, 8}, {3, 9}},
    {{1}, {2}, {5}},
};

} // namespace

void CPLInlayDebugDlg::SetData(const CObjPtCloud& model, const std::vector<CQNLPLInlaySlice>& slices,
                               const CObjPtCloud& line, int kind, const std::vector<CQNLPLInlaySlice>* planes)
{
    // Clamped because the kind indexes kColours and kButtonCodes, which have four rows; a kind of
    // 7 is taken as 3.
    m_nKind = std::clamp(kind, 0, 3);
    m_Slices.clear();
    m_ModelSlices.clear();
    m_Planes.clear();
    for (const CQNLPLInlaySlice& in : slices) {
        PLDebugSlice given = CopyRecord(in, m_nKind != 3);
        if (m_nKind == 0) {
            // Given in model coordinates: the slice set is made from them.
            m_Slices.push_back(ToModelSlice(given, false));
            m_ModelSlices.push_back(std::move(given));
        } else if (m_nKind == 2) {
            // Profiles in slice coordinates, candidates and line points in model coordinates.
            PLDebugSlice model = ToModelSlice(given, true);
            // Each mapping is right for only part of the record, so the rest is put back from the
            // given one: the slice copy gets its profiles back, the model copy its candidates and
            // points. Both mappings have to come before the swaps, which leave wrongly mapped
            // lists in given.
            PLDebugSlice slice = ToModelSlice(given, false);
            std::swap(slice.m_pProfile, given.m_pProfile);
            std::swap(slice.m_pSorted, given.m_pSorted);
            std::swap(model.m_pCandidates, given.m_pCandidates);
            model.m_LinePt = given.m_LinePt;
            model.m_FinalPt = given.m_FinalPt;
            m_Slices.push_back(std::move(slice));
            m_ModelSlices.push_back(std::move(model));
        } else {
            m_ModelSlices.push_back(ToModelSlice(given, true));
            m_Slices.push_back(std::move(given));
        }
    }
    // Planes are kept as they come, without mapping and with slice kind 0; both planes passes draw
    // this one set.
    if (m_nKind == 2 && planes)
        for (const CQNLPLInlaySlice& in : *planes)
            m_Planes.push_back(CopyRecord(in, false));
    // Outside the loop, model is again the parameter with the model's points, not the mapped slice
    // of the kind 2 branch.
    SetModelAndLine(model, line);
    SetProfileHeights(m_Slices);
}

int CPLInlayDebugDlg::SliceCount() const
{
    return static_cast<int>(PlanesShown() ? m_Planes.size() : m_Slices.size());
}

// The current index counts in the set being shown, so the profile must come from the same set that
// SliceCount measures; the two can differ in length.
const CObjPtCloud* CPLInlayDebugDlg::CurrentProfile() const
{
    const std::vector<PLDebugSlice>& set = PlanesShown() ? m_Planes : m_Slices;
    return set[static_cast<size_t>(GetCurrentSlice())].m_pProfile.get();
}

void CPLInlayDebugDlg::SetInitialStates()
{
    for (const int id : {IDC_NONE, IDC_CLASS1, IDC_CLASS2, IDC_CLASS3, IDC_CORRECT, IDC_PL, IDC_OBJECT, IDC_SHOW_ALL})
        SetOn(id, true);
    for (const int id : {IDC_RAW, IDC_SORTED, IDC_AXIS, IDC_PL_FIN, IDC_UCUT})
        SetOn(id, false);
}

bool CPLInlayDebugDlg::OnInitDialog()
{
    CPLDebugFrame::OnInitDialog();
    // "U-Cut" serves as the planes switch here and is enabled for kind 2 only, the one kind
    // SetData stores planes for.
    SetDlgItemText(IDC_UCUT, "Planes");
    EnableDlgItem(IDC_UCUT, m_nKind == 2);
    m_nSavedSliceIndex = m_nSavedPlanesIndex = 0;
    return true;
}

void CPLInlayDebugDlg::OnButtonClicked(int id)
{
    if (id == IDC_UCUT)
        OnPlanes();
    else
        CPLDebugFrame::OnButtonClicked(id);
}

// PlanesShown already gives the new state here, while the current slice still belongs to the set
// being left, so that index is saved before the jump. Leaving slice 12 for the planes stores 12
// and goes to the plane last shown, 0 at first; switching back returns to 12.
void CPLInlayDebugDlg::OnPlanes()
{
    if (PlanesShown()) {
        m_nSavedSliceIndex = GetCurrentSlice();
        JumpToSlice(m_nSavedPlanesIndex, static_cast<int>(m_Planes.size()));
    } else {
        m_nSavedPlanesIndex = GetCurrentSlice();
        JumpToSlice(m_nSavedSliceIndex, static_cast<int>(m_Slices.size()));
    }
    Redraw(1);
}

void CPLInlayDebugDlg::MapModelToSlice()
{
    // The planes are drawn unmapped, so the model keeps its model coordinates too. Only the points
    // are replaced, hence the new box.
    if (PlanesShown()) {
        m_ModelInSlice.m_Points = m_Model.m_Points;
        m_ModelInSlice.CalcBoundingBox();
    } else {
        MapModelInto(m_Slices[static_cast<size_t>(GetCurrentSlice())], true);
    }
}

bool CPLInlayDebugDlg::ClassColour(int code, float rgb[3]) const
{
    for (const PLCodeColour& c : kColours[m_nKind])
        if (c.code == code) {
            std::copy(c.rgb, c.rgb + 3, rgb);
            return true;
        }
    return false;
}

// "Correct" chooses between the candidates with m_Scores and the sorted profile with m_Classes;
// list and codes change together because they belong to each other by index.
void CPLInlayDebugDlg::DrawClassCodes(const PLDebugSlice& slice, const std::vector<int>& codes)
{
    const bool candidates = IsOn(IDC_CORRECT);
    for (const int code : codes) {
        float rgb[3];
        if (!ClassColour(code, rgb))
            glGetFloatv(GL_CURRENT_COLOR, rgb); // an unlisted code keeps the current colour
        DrawClassCode(candidates ? slice.m_pCandidates.get() : slice.m_pSorted.get(),
                      candidates ? slice.m_Scores : slice.m_Classes, code, rgb);
    }
}

// The buttons stand in the order of the second index of kButtonCodes. Without "Class3" the loop
// starts at 1; the slices of kind 2 use this, as DrawAllSlices draws their "Class3" separately.
void CPLInlayDebugDlg::DrawClassButtons(const PLDebugSlice& slice, bool withClass3)
{
    const int buttons[3] = {IDC_CLASS3, IDC_CLASS2, IDC_CLASS1};
    for (int b = withClass3 ? 0 : 1; b < 3; ++b)
        if (IsOn(buttons[b]))
            DrawClassCodes(slice, kButtonCodes[m_nKind][b]);
}

// The kind is the slice's own, not the data kind: the line is green for 2, olive for 1 and violet
// for other values.
void CPLInlayDebugDlg::DrawSortedByKind(const CObjPtCloud* sorted, int kind, bool current)
{
    if (!sorted)
        return;
    if (kind == 2)
        DrawPolyline(*sorted, 0.0f, 0.5f, 0.0f);
    else if (kind == 1)
        DrawPolyline(*sorted, 0.6f, 0.6f, 0.0f);
    else
        DrawPolyline(*sorted, 0.5f, 0.0f, 0.8f);
    if (current)
        DrawPoints(*sorted, 2, kind == 2 ? 0.0f : 1.0f, 1.0f, 0.0f);
    else
        DrawPoints(*sorted, 1, 1.0f, 1.0f, 1.0f);
    // Drawn after the other points and in its own colour, to mark where the ordered list starts;
    // an empty list has no such point.
    if (sorted->GetNumPoints() > 0) {
        glColor3f(0.7f, 0.3f, 1.0f);
        DrawPoint(sorted->m_Points[0]);
    }
}

void CPLInlayDebugDlg::DrawObjectByKind(const CObjPtCloud* points, int kind, bool highlighted)
{
    if (!points)
        return;
    if (highlighted)
        DrawPoints(*points, 2, kind == 2 ? 0.0f : 1.0f, 1.0f, 0.0f);
    else
        DrawPoints(*points, 1, 1.0f, 1.0f, 1.0f);
}

// Draws in the GL colour the caller has set. The crossings come in the coordinates of slice c, so
// they fit the single-slice pass only.
void CPLInlayDebugDlg::DrawPartPoints(int c)
{
    std::vector<CQNLPt> points;
    CollectPartCrossings(c, points);
    for (const CQNLPt& p : points)
        DrawPoint(p);
}

// Reads the shared list at drawing time, not a copy, and takes only parts of type 8. Point states
// 1 to 6 get the colour of the part type with that number, 7 is skipped, and other states keep the
// colour in force: a point of state 0 after one of state 3 has the colour of 3.
void CPLInlayDebugDlg::DrawPartPointStates()
{
    CSharedData& shared = QnlSharedData();
    glPointSize(static_cast<float>(DefaultPointSize() + 5));
    for (int i = 0; i < shared.GetCount(); ++i) {
        const PLTrackPart* part = shared.GetEntry(i);
        if (!part || !part->m_pPoints || part->m_nType != 8)
            continue;
        glBegin(GL_POINTS);
        for (const CQNLPt& p : part->m_pPoints->m_Points) {
            if (p.state == 7)
                continue;
            float rgb[3];
            if (p.state >= 1 && p.state <= 6 && TrackPartColour(p.state, rgb))
                glColor3fv(rgb);
            glVertex3f(p.x, p.y, p.z);
        }
        glEnd();
    }
}

// Joins the candidates of the code in list order and bridges the others: with scores 1, 7, 1, 1
// and code 1 the line runs through points 0, 2 and 3. It uses the candidates whatever "Correct"
// says.
void CPLInlayDebugDlg::DrawCorrectedClassLine(const PLDebugSlice& slice, int code)
{
    if (!slice.m_pCandidates)
        return;
    CObjPtCloud line;
    const size_t count = std::min(slice.m_Scores.size(), slice.m_pCandidates->m_Points.size());
    for (size_t k = 0; k < count; ++k)
        if (slice.m_Scores[k] == code)
            line.AddPoint(slice.m_pCandidates->m_Points[k]);
    DrawSortedProfile(&line, false);
}

void CPLInlayDebugDlg::DrawPlanesPass(bool allSlices)
{
    const int c = GetCurrentSlice();
    DrawPassStart(allSlices);
    for (size_t j = 0; j < m_Planes.size(); ++j) {
        const bool current = static_cast<int>(j) == c;
        if (!allSlices && !current)
            continue;
        const PLDebugSlice& s = m_Planes[j];
        // Among all planes the current one keeps its profile visible without "Raw"; in the single
        // view "Raw" alone decides.
        if (IsOn(IDC_RAW) || (allSlices && current)) {
            if (allSlices)
                DrawProfile(s.m_pProfile.get(), current);
            else if (s.m_pProfile)
                DrawPoints(*s.m_pProfile, 1, 1.0f, 1.0f, 1.0f);
        }
        if (IsOn(IDC_SORTED))
            DrawSortedProfile(s.m_pSorted.get(), allSlices && current);
        DrawClassButtons(s, true);
    }
    if (allSlices) {
        if (IsOn(IDC_PL))
            DrawTrackParts();
        if (IsOn(IDC_PL_FIN))
            DrawPolyline(m_FoundLine, 1.0f, 1.0f, 0.0f);
    }
}

void CPLInlayDebugDlg::DrawSingleSlice()
{
    if (m_nKind == 2 && PlanesShown()) {
        DrawPlanesPass(false);
        return;
    }
    const int c = GetCurrentSlice();
    const PLDebugSlice& s = m_Slices[static_cast<size_t>(c)];
    DrawPassStart(false);
    // The return below leaves the class, "PL" and "PL fin." switches without effect on a failed
    // slice; "Axis" and "Object" are already done by DrawPassStart.
    if (s.m_nKind == -1 && (m_nKind == 1 || m_nKind == 2)) {
        // A failed slice shows only its profile, in red.
        if (s.m_pProfile)
            DrawPoints(*s.m_pProfile, 1, 1.0f, 0.0f, 0.0f);
        return;
    }
    if (IsOn(IDC_RAW) && s.m_pProfile)
        DrawPoints(*s.m_pProfile, 1, 1.0f, 1.0f, 1.0f);
    if (IsOn(IDC_SORTED)) {
        if (m_nKind == 1 || m_nKind == 2)
            DrawSortedByKind(s.m_pSorted.get(), s.m_nKind, false);
        else
            DrawSortedProfile(s.m_pSorted.get(), false);
    }
    DrawClassButtons(s, m_nKind != 2);
    if (IsOn(IDC_PL)) {
        // Kind 2 shows only the crossings of the tracked parts, in cyan (0, 1, 1). Kind 3 shows
        // them in light red (1, 0.25, 0.25) and the slice's line point in cyan; kinds 0 and 1 have
        // just the line point.
        if (m_nKind == 2 || m_nKind == 3) {
            glColor3f(m_nKind == 2 ? 0.0f : 1.0f, m_nKind == 2 ? 1.0f : 0.25f, m_nKind == 2 ? 1.0f : 0.25f);
            DrawPartPoints(c);
        }
        if (m_nKind != 2) {
            glColor3f(0.0f, 1.0f, 1.0f);
            DrawPoint(s.m_LinePt);
        }
    }
    if (IsOn(IDC_PL_FIN)) {
        if (m_nKind == 0 || m_nKind == 1) {
            DrawFinalPoint(s.m_FinalPt);
        } else if (m_nKind == 3) {
            glColor3f(1.0f, 1.0f, 0.0f);
            DrawPoint(s.m_FinalPt);
        }
    }
}

void CPLInlayDebugDlg::DrawAllSlices()
{
    if (m_nKind == 2 && PlanesShown()) {
        DrawPlanesPass(true);
        return;
    }
    const int c = GetCurrentSlice();
    DrawPassStart(true);
    if (m_nKind == 2 && IsOn(IDC_CLASS3))
        for (const PLDebugSlice& plane : m_Planes)
            DrawClassCodes(plane, {1, 7});
    for (size_t i = 0; i < m_ModelSlices.size(); ++i) {
        const PLDebugSlice& s = m_ModelSlices[i];
        const bool current = static_cast<int>(i) == c;
        // The slices' own share of "Class3" comes from the first slice alone. It stands before the
        // test for failure, so it is drawn even when that slice failed: code 1 as a line, code 7
        // as points.
        if (m_nKind == 2 && i == 0 && IsOn(IDC_CLASS3)) {
            DrawCorrectedClassLine(s, 1);
            DrawClassCodes(s, {7});
        }
        if (m_nKind == 1 || m_nKind == 2) {
            // A failed slice is left out unless it is the current one, whose profile then shows in
            // red without "Raw".
            if (s.m_nKind == -1) {
                if (current && s.m_pProfile)
                    DrawPoints(*s.m_pProfile, 2, 1.0f, 0.0f, 0.0f);
                continue;
            }
            if (IsOn(IDC_RAW) || current)
                DrawObjectByKind(s.m_pProfile.get(), s.m_nKind, current);
            if (IsOn(IDC_SORTED))
                DrawSortedByKind(s.m_pSorted.get(), s.m_nKind, current);
        } else {
            if (IsOn(IDC_RAW) || current)
                DrawProfile(s.m_pProfile.get(), current);
            if (IsOn(IDC_SORTED))
                DrawSortedProfile(s.m_pSorted.get(), current);
        }
        DrawClassButtons(s, m_nKind != 2);
    }
    if (IsOn(IDC_PL)) {
        if (m_nKind == 0) {
            // Only the slices with a valid line point; the strip ends on the first slice's point.
            const auto kindColour = [](int kind) {
                if (kind == 1)
                    glColor3f(1.0f, 0.0f, 0.0f);
                else if (kind == 2)
                    glColor3f(0.0f, 0.0f, 1.0f);
                else
                    glColor3f(0.0f, 1.0f, 1.0f);
            };
            glLineWidth(static_cast<float>(DefaultPointSize() + 3));
            glBegin(GL_LINE_STRIP);
            for (const PLDebugSlice& s : m_ModelSlices)
                if (s.m_LinePt.state == 0) {
                    // Set for each vertex, so the strip's colour follows the slice kind from point
                    // to point.
                    kindColour(s.m_nKind);
                    glVertex3f(s.m_LinePt.x, s.m_LinePt.y, s.m_LinePt.z);
                }
            if (!m_ModelSlices.empty()) {
                const PLDebugSlice& first = m_ModelSlices[0];
                kindColour(first.m_nKind);
                glVertex3f(first.m_LinePt.x, first.m_LinePt.y, first.m_LinePt.z);
            }
            glEnd();
            glLineWidth(1.0f);
        } else if (m_nKind == 1) {
            DrawLineThroughSlices(m_ModelSlices);
        } else if (m_nKind == 2) {
            DrawTrackParts();
            DrawPartPointStates();
        } else {
            DrawTrackParts();
            DrawLineThroughSlices(m_ModelSlices);
        }
    }
    // The found line is in model coordinates, so it is drawn as it is for each data kind, and
    // after the loop because it runs through all slices.
    if (IsOn(IDC_PL_FIN))
        DrawPolyline(m_FoundLine, 1.0f, 1.0f, 0.0f);
}
