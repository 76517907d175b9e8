// The construction defaults of the casting dialogs and the marking colours of the automatic
// construction: the profile section "CASTCONST".
#include "app/program/CQNLApp.h"

#include "app/program/QnlStoredNumber.h"
#include "resources/CrownDialogIds.h"
#include "resources/MeshModellingIds.h"
#include "resources/TelCrownWizardIds.h"

#include "platform/CQNLProfile.h"
#include "platform/CQNLStringTable.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"

namespace {
const char kCastConst[] = "CASTCONST";

struct CDimensionKey {
    const char* key;
    float CQNLApp::*member;
    double value; // built-in value; the profile default is its "%.2f" text
    // The dialog field that edits the value; without a range in the table (or without a field)
    // the value must be a number and not negative, as every dimension here is.
    CQNLStoredField field;
};

// The dialogs whose fields edit the dimensions (their ranges are in the number-field table).
constexpr int kRetArea = 112, kUpperBase = 496, kSwept = 497, kOccRest = 498, kFinishLine = 499,
              kLibraryTooth = 500, kStabilizer = 504, kRetOffset = 505, kRetAreaLower = 506, kRetBeads = 601,
              kPartialReduction = 603, kCrownExtensions = 604, kImportGeometry = 643, kMarkingColors = 645,
              kTelCrownWizard = 546;

// In reading and writing order: the order of the table of dimensions, except that the three
// heights of lower base, clasp and connector and the finish-line offset come last.
const CDimensionKey kDimensions[] = {
    {"DefOkRetAreaDiameter", &CQNLApp::m_fDefOkRetAreaDiameter, 2.00, {kRetArea, 1632}},
    {"DefOKRetAreaOffset", &CQNLApp::m_fDefOKRetAreaOffset, 0.50, {kRetArea, 1630}},
    {"DefOKRetAreaThickness", &CQNLApp::m_fDefOKRetAreaThickness, 0.60, {kRetArea, 1631}},
    {"DefUKRetAreaOffset", &CQNLApp::m_fDefUKRetAreaOffset, 0.50, {kRetOffset, 1630}},
    {"DefUkRetAreaDiameter", &CQNLApp::m_fDefUkRetAreaDiameter, 1.60, {kRetAreaLower, 1632}},
    {"DefUkRetAreaDiameterY", &CQNLApp::m_fDefUkRetAreaDiameterY, 1.60, {kRetAreaLower, 1633}},
    {"DefUkRetHoleDiameter", &CQNLApp::m_fDefUkRetHoleDiameter, 2.80, {kRetAreaLower, 1641}},
    {"DefUpperBaseThickness", &CQNLApp::m_fDefUpperBaseThickness, 0.60, {kUpperBase, 1631}},
    {"DefUpperBaseEnhanceThickness", &CQNLApp::m_fDefUpperBaseEnhanceThickness, 0.30, {kUpperBase, 1633}},
    {"DefUpperBaseEnhanceWidth", &CQNLApp::m_fDefUpperBaseEnhanceWidth, 10.00, {kUpperBase, 1634}},
    {"DefLowerBaseDiameter", &CQNLApp::m_fDefLowerBaseDiameter, 4.00, {kSwept, 1632}},
    {"DefLowerBaseOffset", &CQNLApp::m_fDefLowerBaseOffset, 0.00, {kSwept, 1630}},
    {"DefClaspDiameter", &CQNLApp::m_fDefClaspDiameter, 2.00, {kSwept, 1632}},
    {"DefClaspOffset", &CQNLApp::m_fDefClaspOffset, 0.00, {kSwept, 1630}},
    {"DefOccRestThickness", &CQNLApp::m_fDefOccRestThickness, 0.60, {kOccRest, 1631}},
    {"DefOccRestOffset", &CQNLApp::m_fDefOccRestOffset, 0.00, {kOccRest, 1630}},
    {"DefConnectorDiameter", &CQNLApp::m_fDefConnectorDiameter, 3.00, {kSwept, 1632}},
    {"DefConnectorOffset", &CQNLApp::m_fDefConnectorOffset, 0.00, {kSwept, 1630}},
    {"DefFinishLineWidth", &CQNLApp::m_fDefFinishLineWidth, 1.80, {kFinishLine, 1634}},
    {"DefFinishLineHeight", &CQNLApp::m_fDefFinishLineHeight, 2.00, {kFinishLine, 1632}},
    {"DefLibToothThickness", &CQNLApp::m_fDefLibToothThickness, 0.50, {kLibraryTooth, 1631}},
    {"DefAddGeomThickness", &CQNLApp::m_fDefAddGeomThickness, 0.50, {kImportGeometry, 1631}},
    {"DefStabilizerDiameter", &CQNLApp::m_fDefStabilizerDiameter, 2.50, {kStabilizer, 1635}},
    {"DefRetBeadsDiameter", &CQNLApp::m_fDefRetBeadsDiameter, 0.40, {kRetBeads, 1632}},
    {"DefConnectorXRad", &CQNLApp::m_fDefConnectorXRad, 0.618, {}},
    {"DefConnectorYRad", &CQNLApp::m_fDefConnectorYRad, 1.03, {}},
    {"DefPartRedDepth", &CQNLApp::m_fDefPartRedDepth, 0.20, {kPartialReduction, 1487}},
    {"DefCrownAngle", &CQNLApp::m_fDefCrownAngle, 60.00, {kCrownExtensions, 1766}},
    {"DefCrownDiameter", &CQNLApp::m_fDefCrownDiameter, 16.00, {kCrownExtensions, 1632}},
    // The mesh-modelling dialog's fields check their own ranges (the radius clamps, the depth
    // field holds the intensity in the smoothing mode, so the table has no range for them).
    {"DefFinRad", &CQNLApp::m_fDefFinRad, 1.50,
     {IDD_MESH_MODELLING, IDC_MM_RADIUS, true, kMeshModellingMinRadius, kMeshModellingMaxRadius}},
    {"DefFinDepth", &CQNLApp::m_fDefFinDepth, 0.50,
     {IDD_MESH_MODELLING, IDC_MM_DEPTH, true, kMeshModellingMinDepth, kMeshModellingMaxDepth}},
    {"DefFinIntensity", &CQNLApp::m_fDefFinIntensity, 50.00,
     {IDD_MESH_MODELLING, IDC_MM_DEPTH, true, kMeshModellingMinIntensity, kMeshModellingMaxIntensity}},
    {"DefOccSpacing", &CQNLApp::m_fDefOccSpacing, 0.04, {kTelCrownWizard, IDC_CROWN_SPACING_OCCLUSAL}},
    {"DefTransSpacing", &CQNLApp::m_fDefTransSpacing, 0.025, {kTelCrownWizard, IDC_CROWN_SPACING_TRANSITIONAL}},
    {"DefLatSpacing", &CQNLApp::m_fDefLatSpacing, 0.00, {kTelCrownWizard, IDC_CROWN_SPACING_LATERAL}},
    {"DefAddSpacing", &CQNLApp::m_fDefAddSpacing, 0.00, {kTelCrownWizard, IDC_CROWN_SPACING_ADDITIONAL}},
    {"DefMWTGeneral", &CQNLApp::m_fDefMWTGeneral, 0.50, {kTelCrownWizard, IDC_TCW_WALL_GENERAL}},
    {"DefMWTPL", &CQNLApp::m_fDefMWTPL, 0.30, {kTelCrownWizard, IDC_TCW_WALL_MARGIN}},
    {"DefMWTPLDist", &CQNLApp::m_fDefMWTPLDist, 2.00, {kTelCrownWizard, IDC_TCW_WALL_HEIGHT}},
    {"DefOffCrownGeneral", &CQNLApp::m_fDefOffCrownGeneral, 0.50, {kTelCrownWizard, IDC_TCW_OFFSET_GENERAL}},
    {"DefOffCrownPL", &CQNLApp::m_fDefOffCrownPL, 0.30, {kTelCrownWizard, IDC_TCW_OFFSET_MARGIN}},
    {"DefOffCrownPLDist", &CQNLApp::m_fDefOffCrownPLDist, 2.00, {kTelCrownWizard, IDC_TCW_OFFSET_HEIGHT}},
    {"DefLingBandHeight", &CQNLApp::m_fDefLingBandHeight, 1.00, {kTelCrownWizard, IDC_TCW_BAND_HEIGHT}},
    {"DefLingBandWidth", &CQNLApp::m_fDefLingBandWidth, 0.50, {kTelCrownWizard, IDC_TCW_BAND_WIDTH}},
    {"DefLingBandAngle", &CQNLApp::m_fDefLingBandAngle, 10.00, {kTelCrownWizard, IDC_TCW_BAND_ANGLE}},
    {"DefTCPartRedDepth", &CQNLApp::m_fDefTCPartRedDepth, 0.20, {kTelCrownWizard, IDC_TCW_DEPTH}},
    {"DefOccRedDepth", &CQNLApp::m_fDefOccRedDepth, 0.30, {kTelCrownWizard, IDC_TCW_RED_OCCLUSAL}},
    {"DefLabRedDepth", &CQNLApp::m_fDefLabRedDepth, 0.10, {kTelCrownWizard, IDC_TCW_RED_LABIAL}},
    {"DefLingRedDepth", &CQNLApp::m_fDefLingRedDepth, 0.20, {kTelCrownWizard, IDC_TCW_RED_LINGUAL}},
    {"DefMesRedDepth", &CQNLApp::m_fDefMesRedDepth, 0.20, {kTelCrownWizard, IDC_TCW_RED_MESIAL}},
    {"DefDistRedDepth", &CQNLApp::m_fDefDistRedDepth, 0.10, {kTelCrownWizard, IDC_TCW_RED_DISTAL}},
    {"DefLowerBaseHeight", &CQNLApp::m_fDefLowerBaseHeight, 1.50, {kSwept, 1634}},
    {"DefClaspHeight", &CQNLApp::m_fDefClaspHeight, 1.00, {kSwept, 1634}},
    {"DefConnectorHeight", &CQNLApp::m_fDefConnectorHeight, 2.00, {kSwept, 1634}},
    {"DefFinishLineOffset", &CQNLApp::m_fDefFinishLineOffset, 0.00, {kFinishLine, 1630}},
};

struct CIntegerKey {
    const char* key;
    int CQNLApp::*member;
    int value;
    bool marking; // one of the ten marking colour and tolerance keys
    CQNLStoredField field = {};
    bool colour = false; // a marking colour, stored in decimal or as "0x" hexadecimal
};

const CIntegerKey kIntegers[] = {
    {"StoreDimensions", &CQNLApp::m_nStoreDimensions, 1, false},
    {"PeekDefaults", &CQNLApp::m_nPeekDefaults, 0, false},
    {"DefColRA", &CQNLApp::m_nDefColRA, 0xDFCDD6, true, {}, true},
    {"CompareRA", &CQNLApp::m_nCompareRA, 50, true, {kMarkingColors, 1774}},
    {"DefColBase", &CQNLApp::m_nDefColBase, 0x9DFCA9, true, {}, true},
    {"CompareBase", &CQNLApp::m_nCompareBase, 111, true, {kMarkingColors, 1776}},
    {"DefColClasp", &CQNLApp::m_nDefColClasp, 0x4B53FE, true, {}, true},
    {"CompareClasp", &CQNLApp::m_nCompareClasp, 160, true, {kMarkingColors, 1781}},
    {"DefColOR", &CQNLApp::m_nDefColOR, 0x23DFFE, true, {}, true},
    {"CompareOR", &CQNLApp::m_nCompareOR, 90, true, {kMarkingColors, 1786}},
    {"DefColFL", &CQNLApp::m_nDefColFL, 0xE3F9FE, true, {}, true},
    {"CompareFL", &CQNLApp::m_nCompareFL, 25, true, {kMarkingColors, 1791}},
};
} // namespace

const std::vector<CQNLStoredSetting>& QnlConstructionDefaultSettings()
{
    static const std::vector<CQNLStoredSetting> settings = [] {
        std::vector<CQNLStoredSetting> out;
        for (const CDimensionKey& d : kDimensions)
            out.push_back({kCastConst, d.key, d.field, false});
        for (const CIntegerKey& k : kIntegers)
            out.push_back({kCastConst, k.key, k.field, true});
        return out;
    }();
    return settings;
}

void CQNLApp::LoadConstructionDefaults()
{
    CQNLProfile& p = QnlProfile();
    for (const CDimensionKey& d : kDimensions) {
        // A value set aside is replaced by what a first start reads: the built-in value's text.
        const std::string builtInText = StrFormat("%.2f", d.value);
        float builtIn = static_cast<float>(d.value);
        ParseFloatC(builtInText.c_str(), builtIn);
        const std::string text = p.GetProfileString(kCastConst, d.key, builtInText);
        this->*d.member = QnlStoredFloat(kCastConst, d.key, text, builtIn, d.field);
    }
    for (const CIntegerKey& k : kIntegers)
        // A colour is checked as one by the profile; a marking's tolerance is negative while the
        // marking is switched off.
        this->*k.member = k.colour ? p.GetProfileColor(kCastConst, k.key, k.value)
                                   : QnlStoredInt(kCastConst, k.key, p.GetProfileInt(kCastConst, k.key, k.value),
                                                  k.value, k.field, k.marking);
    if (m_nStoreDimensions == 0) {
        m_fDefCrownAngle = 60.0f;
        m_fDefCrownDiameter = 16.0f;
    }
}

bool CQNLApp::SaveConstructionDefaults() const
{
    CQNLProfile& p = QnlProfile();
    bool ok = true;
    for (const CDimensionKey& d : kDimensions)
        ok = p.WriteProfileString(kCastConst, d.key, StrFormat("%f", this->*d.member)) && ok;
    for (const CIntegerKey& k : kIntegers)
        ok = p.WriteProfileInt(kCastConst, k.key, this->*k.member) && ok;
    return ok;
}

void CQNLApp::ResetDimensions()
{
    for (const CDimensionKey& d : kDimensions)
        this->*d.member = static_cast<float>(d.value);
    AfxMessageBox(QnlLoadString(313));
}

bool CQNLApp::SaveMarkingColors() const
{
    CQNLProfile& p = QnlProfile();
    bool ok = true;
    for (const CIntegerKey& k : kIntegers)
        if (k.marking)
            ok = p.WriteProfileInt(kCastConst, k.key, this->*k.member) && ok;
    return ok;
}
