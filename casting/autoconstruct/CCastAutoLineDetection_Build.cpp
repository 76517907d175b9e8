// Element builders of the swept elements (clasp, lower base, finish line) from detected curves,
// their sizes along the curve, and the subtraction of the model that every swept element ends
// with. They read only the model, the curve and the settings, so several run at once.
#include <cmath>

#include "casting/autoconstruct/CCastAutoLineDetection.h"
#include "casting/construction/CCastSweptFinish.h"
#include "casting/construction/CCastVolume.h"
#include "casting/finishing/CCastMeshHealing.h"
#include "core/model/CQNLConstructionRecord.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLStringTable.h"

namespace {

constexpr int kElementColour = 0x4A9543;
// The sweep is smoothed at this level and the same constant goes into the construction record, so
// the record states the smoothing that was really applied. The two uses must stay on one value.
constexpr int kSmoothingLevel = 2;
constexpr int kAdjustTotalSize = 2;
// Millimetres of curve length, measured along the chords between points and not in point counts,
// so uneven point spacing does not change the shape of a taper.
constexpr float kTaperLength = 5.0f;

// Chooses sizes, cap mode, name, taper, profile and record type in BuildSwept. Most of those
// choices end in a plain else, which would treat a new value as a finish line or as a lower base.
enum ESwept { kClasp, kLowerBase, kFinishLine };

// Rounds to the nearest whole micrometre, halves away from zero, so 0.8 mm becomes exactly 800
// even when the float product falls just short of it.
int Micrometres(float millimetres)
{
    return static_cast<int>(std::lround(1000.0f * millimetres));
}

// Width in the upper 16 bits, height in the lower 16, both in micrometres: 1.5 x 0.8 mm gives 1500
// * 65536 + 800 = 98304800. The height must lie within 0 to 65.535 mm or it spills into the width,
// and the width must stay below 32.768 mm or the int overflows.
int Packed(float width, float height)
{
    return Micrometres(width) * 65536 + Micrometres(height);
}

} // namespace

// Overwrites the state of every point, so control point numbers or marks kept there are lost. An
// empty curve is left alone, which also keeps the s[n - 1] below valid.
void CCastAutoLineDetection::SetSweepSizes(float a, float b, int taperType, CObjPtCloud* curve)
{
    std::vector<CQNLPt>& p = curve->m_Points;
    const size_t n = p.size();
    if (n == 0)
        return;
    std::vector<float> s(n, 0.0f);
    for (size_t j = 1; j < n; ++j) {
        const float dx = p[j].x - p[j - 1].x, dy = p[j].y - p[j - 1].y, dz = p[j].z - p[j - 1].z;
        const float d2 = dx * dx + dy * dy + dz * dz;
        // Running length from the first point. Coincident points add nothing and so share one
        // length and one size.
        s[j] = s[j - 1] + (d2 > 0 ? std::sqrt(d2) : 0.0f);
    }
    const float L = s[n - 1];
    for (CQNLPt& q : p)
        q.state = Packed(a, b);
    const auto tapered = [&](float v) { return Packed(0.5f * a + 0.5f * a * v, 0.5f * b + 0.5f * b * v); };
    // The factor runs from 0.5 at the first point to 1 at 5 mm: with a = 2 mm the half width is 1
    // mm at the start, 1.5 mm at 2.5 mm and 2 mm at 5 mm, where it meets the full size set above
    // without a step. The lengths never decrease, so the loop can stop at the first point beyond.
    if (taperType == 0 || taperType == 1)
        for (size_t j = 0; j < n && s[j] / kTaperLength <= 1; ++j)
            p[j].state = tapered(s[j] / kTaperLength);
    // Walks back from the last point with the distance still to go. It runs after the start taper,
    // so where both reach the same point this value stands.
    if (taperType == 0 || taperType == 2)
        for (size_t j = n; j-- > 0 && (L - s[j]) / kTaperLength <= 1;)
            p[j].state = tapered((L - s[j]) / kTaperLength);
}

int CCastAutoLineDetection::SubtractModel(CObjTriMesh* model, CObjTriMesh* element)
{
    // Healing and the difference work on a copy, so a failure returns with the caller's element
    // unchanged.
    CObjTriMesh work(*element);
    CCastMeshHealing().HealMesh(&work, 0, 1, -1);
    // Only the model's triangles around the element take part: the same difference, and the
    // model itself is only read, so that several builders may subtract at once.
    CObjTriMesh result;
    if (CCastSweptFinish::SubtractAround(&work, model, &result, true) != 0)
        return -1;
    // The assignment replaces the whole mesh, so the name is saved first and put back afterwards,
    // and group, colour and display flags are set again on the new content.
    const std::string name = element->GetName();
    *element = result;
    element->SetName(name);
    element->SetGroupName("CastConst");
    element->SetColor(kElementColour);
    element->m_DisplayFlags = 0;
    return 0;
}

// Returns the failure code itself, so that a builder can set the reason and leave in a single
// return statement. A null why just drops the text.
int CCastAutoLineDetection::Failed(std::string* why, const std::string& text)
{
    if (why)
        *why = text;
    return -1;
}

// Must come last in a builder: the bounding box and the reduced mesh are computed from the
// triangles present now and would not follow a later change of the geometry.
void CCastAutoLineDetection::Finish(CObjTriMesh* element, const std::string& name)
{
    element->SetName(name);
    element->SetGroupName("CastConst");
    element->SetColor(kElementColour);
    element->CalcBoundingBox();
    element->BuildReducedMesh(0.02f, false);
}

// Smooths a copy of the curve, writes the bar's size into each point, sweeps the bar, subtracts
// the model, checks the outcome and records how it was made. After a failure the element may still
// hold the bare bar or an unsound result, so the caller must discard it on any non-zero return.
int CCastAutoLineDetection::BuildSwept(CObjPtCloud* curve, CObjTriMesh* element, int kind, std::string* why)
{
    CObjTriMesh* model = m_pModel;
    if (!model || !curve || !element)
        return Failed(why, "there is no model or no line");
    const std::array<float, 3> sizes = kind == kClasp       ? m_Settings.Clasp()
                                       : kind == kLowerBase ? m_Settings.LowerBase()
                                                            : m_Settings.FinishLine();
    CCastVolume volume;
    volume.m_nCapMode = kind == kClasp ? 0 : 1;
    const std::string name = kind == kClasp       ? QnlLoadString(542)
                             : kind == kLowerBase ? QnlLoadString(310)
                                                  : std::string("Finish Line");
    // Set before the sweep and the subtraction, because SubtractModel carries over whatever name
    // the element has at that point.
    element->SetName(name);

    // Only the points are copied. The detected curve stays as traced and goes into the record
    // beside the smoothed one.
    CObjPtCloud control;
    control.m_Points = curve->m_Points;
    // Smoothing moves points and so changes the lengths between them; it has to precede
    // SetSweepSizes, which places the tapers by length.
    SmoothCurveOnModel(&control, model, kSmoothingLevel);
    int profile = CCastVolume::kFinishLine;
    if (kind == kClasp) {
        SetSweepSizes(sizes[0], sizes[1], 0, &control);
        profile = m_Settings.peekDefaults == 1 ? 1 : 0;
    } else if (kind == kLowerBase) {
        SetSweepSizes(sizes[0], sizes[1], 3, &control);
        profile = 1;
    } else {
        for (CQNLPt& p : control.m_Points)
            p.state = Packed(sizes[0], sizes[1]);
    }
    // CreateVolume gets no profile argument; the choice travels in the scan id of the control
    // curve.
    control.m_nScanId = profile;
    const std::vector<float> values(control.m_Points.size(), 0.0f);
    volume.CreateVolume(&control, &values, element, nullptr);
    if (element->GetNumTriangles() == 0)
        return Failed(why, "no bar could be swept along its line");
    // The bar before subtraction is needed three times later: to find the cause of a failure, to
    // check whether the model crosses itself under it, and as part of the record.
    const CObjTriMesh swept(*element);
    if (SubtractModel(model, element) != 0) {
        const std::string cause = CCastSweptFinish::FailureCause(swept, model);
        return Failed(why, cause.empty() ? "the model could not be subtracted from the bar swept along its line (the "
                                           "Boolean difference failed or left nothing)"
                                         : "the model could not be subtracted from the bar swept along its line: " +
                                               cause);
    }
    // An open or self-crossing bar cannot be cast: it is named among the elements not built.
    const std::string faults = CCastSweptFinish::Unsoundness(element);
    if (!faults.empty())
        return Failed(why, CCastSweptFinish::RefusalOfUnsound(
                               name, faults, CCastSweptFinish::ModelCrossesItselfUnder(swept, model, element)));
    // The record holds the offset the element was built with: the swept builders subtract the
    // model itself.
    const float offset = 0.0f;
    // Filled only after SubtractModel, which assigns a new mesh to the element.
    CQNLConstructionRecord& record = element->m_ConstructionRecord;
    if (kind == kFinishLine)
        record.SetFinishLine(sizes[0], sizes[1], 0, offset, kAdjustTotalSize, kSmoothingLevel, curve, &control,
                             &volume.m_ControlCurve, &volume.m_Angles, &swept);
    else
        record.SetClasp(sizes[0], sizes[1], offset, kind == kClasp ? 0 : 1, profile, kind == kClasp ? 0 : 3,
                        kAdjustTotalSize, kSmoothingLevel, curve, &control, &volume.m_ControlCurve, &volume.m_Angles,
                        &swept);
    Finish(element, name);
    return 0;
}

int CCastAutoLineDetection::BuildClasp(CObjPtCloud* line, CObjTriMesh* element, std::string* why)
{
    return BuildSwept(line, element, kClasp, why);
}

int CCastAutoLineDetection::BuildLowerBase(CObjPtCloud* line, CObjTriMesh* element, std::string* why)
{
    return BuildSwept(line, element, kLowerBase, why);
}

int CCastAutoLineDetection::BuildFinishLine(CObjPtCloud* line, CObjTriMesh* element, std::string* why)
{
    return BuildSwept(line, element, kFinishLine, why);
}
