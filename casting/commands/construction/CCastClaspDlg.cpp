/*
 * Runs the bar dialog for three modes that differ in one table row each: title, default members,
 * start sizes, taper type and cap mode. A new or edited element first settles its mode and sizes,
 * then the volume limits, then the fields, and then goes on to the base class's common start. The
 * sizes along the bar travel packed in the state of each smoothed point, written afresh from the
 * dialog's sizes or read back from the volume. Edits of fields and combo boxes change the members
 * and end in OnLineChanged, whose index tells how much has changed.
 */
#include "casting/commands/construction/CCastClaspDlg.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "app/view/CQNLView.h"
#include "casting/commands/common/CastLineMinimum.h"
#include "core/model/CQNLConstructionRecord.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"
#include "platform/CQNLViewHost.h"

namespace {

// What a mode starts from and where its dimensions are kept.
struct CClaspMode {
    const char* title;
    // Pointers to members of the application object, so that the same code reads and writes the
    // defaults of whichever mode is active. The width kept there is the full one, twice
    // m_fHalfWidth.
    float CQNLApp::*width;
    float CQNLApp::*height;
    float CQNLApp::*offset;
    // Start sizes while m_nPeekDefaults is 1; width0 and height0 serve otherwise. Stored
    // dimensions override both pairs.
    float peekWidth, peekHeight;
    float width0, height0;
    int type;
    int capMode;
};

// Indexed by m_nMode, so the rows must stay in the order of kClasp, kLowerBase and kConnector.
const CClaspMode kModes[3] = {
    {"Clasp", &CQNLApp::m_fDefClaspDiameter, &CQNLApp::m_fDefClaspHeight, &CQNLApp::m_fDefClaspOffset, 3.0f, 2.0f,
     2.0f, 1.0f, CCastClaspDlg::kDoubleArmed, 0},
    {"Lower Base", &CQNLApp::m_fDefLowerBaseDiameter, &CQNLApp::m_fDefLowerBaseHeight,
     &CQNLApp::m_fDefLowerBaseOffset, 5.0f, 2.0f, 4.0f, 1.5f, CCastClaspDlg::kConstant, 1},
    {"Connector", &CQNLApp::m_fDefConnectorDiameter, &CQNLApp::m_fDefConnectorHeight,
     &CQNLApp::m_fDefConnectorOffset, 3.0f, 2.0f, 3.0f, 2.0f, CCastClaspDlg::kConstant, 0},
};

// The position in each list is the value kept in m_nProfile, m_nType or m_nAdjust and in the
// construction record, so reordering entries would change what stored elements mean.
const char* const kProfiles[] = {"Half-Round", "Half-Drop"};
const char* const kTypes[] = {"Double-Armed", "Single-Armed1", "Single-Armed2", "Constant"};
const char* const kAdjust[] = {"Width", "Height", "Total Size"};

} // namespace

CCastClaspDlg::CCastClaspDlg() : CCastCurveElementDlg(497) {}

CCastClaspDlg::~CCastClaspDlg() = default;

const char* CCastClaspDlg::Title(int mode)
{
    // A mode out of range gets the nearest title: 7 gives "Connector".
    return kModes[std::clamp(mode, 0, 2)].title;
}

void CCastClaspDlg::SetVolumeLimits()
{
    // A half width of 1.5 gives limits of 0.5 and 4.5. The height limits also follow the half
    // width, which is why a new height alone needs no new limits.
    m_Volume.m_fMinHeight = m_Volume.m_fMinWidth = m_fHalfWidth / 3;
    m_Volume.m_fMaxHeight = m_Volume.m_fMaxWidth = 3 * m_fHalfWidth;
    // The mode indexes the table unchecked here, so it must be clamped before this call, as both
    // Init methods do.
    m_Volume.m_nCapMode = kModes[m_nMode].capMode;
}

void CCastClaspDlg::ShowValues()
{
    SetDlgItemFloat(IDC_CLASP_WIDTH, 2 * m_fHalfWidth);
    SetDlgItemFloat(IDC_CLASP_HEIGHT, m_fHeight);
    SetDlgItemFloat(IDC_CAST_OFFSET, m_fOffset);
    const std::pair<int, std::vector<const char*>> combos[] = {
        {IDC_CLASP_PROFILE, {std::begin(kProfiles), std::end(kProfiles)}},
        {IDC_CLASP_TYPE, {std::begin(kTypes), std::end(kTypes)}},
        {IDC_CAST_ADJUST, {std::begin(kAdjust), std::end(kAdjust)}},
    };
    // Each box is emptied before it is filled, so a repeated call does not double the entries.
    for (const auto& [id, items] : combos) {
        ResetContent(id);
        for (const char* item : items)
            AddString(id, item);
    }
    SetCurSel(IDC_CLASP_PROFILE, m_nProfile);
    SetCurSel(IDC_CLASP_TYPE, m_nType);
    SetCurSel(IDC_CAST_ADJUST, m_nAdjust);
    SetWindowText(Title(m_nMode));
}

void CCastClaspDlg::InitNewElement()
{
    m_nMode = std::clamp(m_nMode, 0, 2);
    const CClaspMode& mode = kModes[m_nMode];
    const CQNLApp* app = m_pApp;
    const bool peek = app && app->m_nPeekDefaults == 1;
    float width = peek ? mode.peekWidth : mode.width0;
    m_fHeight = peek ? mode.peekHeight : mode.height0;
    m_fOffset = 0;
    // Stored dimensions win over both start sizes of the table; without them the offset stays 0.
    if (app && app->m_nStoreDimensions == 1) {
        width = app->*mode.width;
        m_fHeight = app->*mode.height;
        m_fOffset = app->*mode.offset;
    }
    // Table and application hold full widths: the clasp's 2.0 becomes a half width of 1.0.
    m_fHalfWidth = width / 2;
    // A lower base starts half-drop, a clasp does so only with the peek defaults, and a connector
    // starts half-round.
    m_nProfile = m_nMode == kLowerBase || (m_nMode == kClasp && peek) ? kHalfDrop : kHalfRound;
    m_nType = mode.type;
    m_nAdjust = kAdjustTotal;
    m_nSmoothing = 2;
    SetVolumeLimits();
    ShowValues();
    InitNewCommon(mode.title, mode.title);
}

void CCastClaspDlg::InitEditElement()
{
    CObjTriMesh stored;
    float halfWidth = 1, height = 1, offset = 0;
    int mode = 0, profile = 0, type = 0, adjust = kAdjustTotal, smoothing = 2;
    m_pEditedObject->m_ConstructionRecord.GetClasp(&halfWidth, &height, &offset, &mode, &profile, &type, &adjust,
                                                   &smoothing, &m_Contour, &m_Smoothed, &m_Volume.m_ControlCurve,
                                                   &m_Volume.m_Angles, &stored);
    // Values from a stored order are kept within what the dialog offers.
    m_nMode = std::clamp(mode, 0, 2);
    // The limit applies to the half width, so a stored bar may be up to 20 wide, as
    // OnEditFocusLost also allows.
    m_fHalfWidth = std::clamp(halfWidth, 0.1f, 10.0f);
    m_fHeight = std::clamp(height, 0.1f, 10.0f);
    m_fOffset = std::clamp(offset, 0.0f, 5.0f);
    m_nProfile = std::clamp(profile, 0, 1);
    m_nType = std::clamp(type, 0, 3);
    m_nAdjust = std::clamp(adjust, 0, 2);
    m_nSmoothing = std::clamp(smoothing, 0, kMaxSmoothing);
    SetVolumeLimits();
    ShowValues();
    InitEditCommon(stored, Title(m_nMode), Title(m_nMode));
}

void CCastClaspDlg::ApplyTaper()
{
    // The factor rises linearly from 0.5 at the tip to 1 at kTaperLength: 2.5 along the curve it
    // is 0.75. Points farther in are not written, so the caller must have set their sizes before.
    std::vector<CQNLPt>& points = m_Smoothed.m_Points;
    const int n = static_cast<int>(points.size());
    if (n == 0)
        return;
    const std::vector<float> arc = CCastVolume::ArcLengths(m_Smoothed);
    const float length = arc.back();
    auto taper = [&](int i, float u) {
        if (u > kTaperLength)
            return;
        const float f = 0.5f + 0.5f * u / kTaperLength;
        points[static_cast<size_t>(i)].state = CCastVolume::PackSizes(m_fHalfWidth * f, m_fHeight * f);
    };
    // On a double-armed curve shorter than two taper lengths the end is written last and wins:
    // with length 6, the point at 2 gets 0.7 from the start, then 0.9 from the end.
    for (int i = 0; i < n; ++i) {
        if (m_nType == kDoubleArmed || m_nType == kSingleArmed1)
            taper(i, arc[static_cast<size_t>(i)]);
        if (m_nType == kDoubleArmed || m_nType == kSingleArmed2)
            taper(i, length - arc[static_cast<size_t>(i)]);
    }
}

void CCastClaspDlg::CalcPointSizes(int index)
{
    std::vector<CQNLPt>& points = m_Smoothed.m_Points;
    // Without a previous build there are no sizes to keep.
    if (m_Volume.m_ControlCurve.m_Points.empty())
        index = -1;
    // Index -1 drops the sizes held by the volume: all points get the dialog's sizes, then the
    // taper.
    if (index == -1) {
        const int plain = CCastVolume::PackSizes(m_fHalfWidth, m_fHeight);
        for (CQNLPt& p : points)
            p.state = plain;
        ApplyTaper();
        return;
    }
    // Must precede the reading below: ApplyTaper writes just the ends that the type tapers, so an
    // end it skips keeps what the volume returns here.
    if (index == 1)
        m_Volume.SetPointSizes(true, true, kTaperLength, m_fHalfWidth, m_fHeight);
    float w, h, a;
    for (CQNLPt& p : points) {
        const float at[3] = {p.x, p.y, p.z};
        m_Volume.GetSizesAtPoint(at, w, h, a);
        p.state = CCastVolume::PackSizes(w, h);
    }
    if (index == 1) {
        ApplyTaper();
        return;
    }
    // For the remaining indices the sizes near both ends are looked up by arc length from that end
    // instead of by position.
    const int n = static_cast<int>(points.size());
    const std::vector<float> arc = CCastVolume::ArcLengths(m_Smoothed);
    const float length = n > 0 ? arc.back() : 0.0f;
    for (int i = 0; i < n; ++i) {
        const float s = arc[static_cast<size_t>(i)];
        if (s <= kTaperLength) {
            m_Volume.GetSizesAtStart(s, w, h, a);
            points[static_cast<size_t>(i)].state = CCastVolume::PackSizes(w, h);
        }
        if (length - s <= kTaperLength) {
            m_Volume.GetSizesAtEnd(length - s, w, h, a);
            points[static_cast<size_t>(i)].state = CCastVolume::PackSizes(w, h);
        }
    }
}

void CCastClaspDlg::WheelDeltas(float x, float& width, float& height, float& angle) const
{
    width = m_nAdjust == kAdjustWidth || m_nAdjust == kAdjustTotal ? x : 0.0f;
    height = m_nAdjust == kAdjustHeight || m_nAdjust == kAdjustTotal ? x : 0.0f;
    angle = 0;
}

void CCastClaspDlg::StoreDimensions(const CObjTriMesh& unsubtracted, float offset)
{
    if (CQNLApp* app = m_pApp) {
        const CClaspMode& mode = kModes[m_nMode];
        // Written whether or not m_nStoreDimensions is set; that flag is tested when
        // InitNewElement reads them.
        app->*mode.width = 2 * m_fHalfWidth;
        app->*mode.height = m_fHeight;
        app->*mode.offset = offset;
    }
    m_pElement->m_ConstructionRecord.SetClasp(m_fHalfWidth, m_fHeight, offset, m_nMode, m_nProfile, m_nType, m_nAdjust,
                                              m_nSmoothing, &m_Contour, &m_Smoothed, &m_Volume.m_ControlCurve,
                                              &m_Volume.m_Angles, &unsubtracted);
}

std::string CCastClaspDlg::ContourRefusal(const std::vector<CQNLPt>& contour) const
{
    return CastBarLineRefusal(Title(m_nMode), contour, 2 * m_fHalfWidth);
}

void CCastClaspDlg::OnEditFocusLost(int id)
{
    if (id != IDC_CLASP_WIDTH && id != IDC_CLASP_HEIGHT)
        return;
    const bool widthField = id == IDC_CLASP_WIDTH;
    float current = widthField ? m_fHalfWidth : m_fHeight;
    float value = 0;
    const bool read = GetDlgItemFloat(id, value);
    // The field shows the full width, so it is halved before the range check: widths from 0.2 to
    // 20 pass, heights from 0.1 to 10.
    if (widthField)
        value /= 2;
    auto restore = [&] { SetDlgItemFloat(id, widthField ? 2 * current : current); };
    if (!read || value < 0.1f || value > 10.0f) {
        restore();
        return;
    }
    // Leaving an unchanged field neither asks nor rebuilds.
    if (value == current)
        return;
    // Asked before a member changes, so a refusal needs no more than the old text put back.
    if (!ConfirmLosingWheelChanges()) {
        restore();
        return;
    }
    if (widthField) {
        m_fHalfWidth = value;
        SetVolumeLimits();
    } else {
        m_fHeight = value;
    }
    OnLineChanged(nullptr, -1);
}

void CCastClaspDlg::OnSelectionChanged(int id)
{
    const int selection = GetCurSel(id);
    int* target = id == IDC_CLASP_PROFILE ? &m_nProfile : id == IDC_CLASP_TYPE ? &m_nType : id == IDC_CAST_ADJUST ? &m_nAdjust : nullptr;
    // Ids without a target, an empty selection and a repeated choice end here.
    if (!target || selection < 0 || selection == *target)
        return;
    *target = selection;
    // Profile and type change the bar and rebuild it; the adjust choice merely steers WheelDeltas
    // for later wheel turns.
    if (id == IDC_CLASP_PROFILE)
        OnLineChanged(nullptr, 0);
    else if (id == IDC_CLASP_TYPE)
        OnLineChanged(nullptr, 1);
    if (m_pView && m_pView->GetHost())
        m_pView->GetHost()->SetFocus();
}
