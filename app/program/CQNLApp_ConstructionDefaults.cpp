// The construction defaults of the casting dialogs and the marking colours of the automatic
// construction: the profile section "CASTCONST".
#include "app/program/CQNLApp.h"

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
};

// In reading and writing order: the order of the table of dimensions, except that the three
// heights of lower base, clasp and connector and the finish-line offset come last.
const CDimensionKey kDimensions[] = {
    {"DefOkRetAreaDiameter", &CQNLApp::m_fDefOkRetAreaDiameter, 2.00},
    {"DefOKRetAreaOffset", &CQNLApp::m_fDefOKRetAreaOffset, 0.50},
    {"DefOKRetAreaThickness", &CQNLApp::m_fDefOKRetAreaThickness, 0.60},
    {"DefUKRetAreaOffset", &CQNLApp::m_fDefUKRetAreaOffset, 0.50},
    {"DefUkRetAreaDiameter", &CQNLApp::m_fDefUkRetAreaDiameter, 1.60},
    {"DefUkRetAreaDiameterY", &CQNLApp::m_fDefUkRetAreaDiameterY, 1.60},
    {"DefUkRetHoleDiameter", &CQNLApp::m_fDefUkRetHoleDiameter, 2.80},
    {"DefUpperBaseThickness", &CQNLApp::m_fDefUpperBaseThickness, 0.60},
    {"DefUpperBaseEnhanceThickness", &CQNLApp::m_fDefUpperBaseEnhanceThickness, 0.30},
    {"DefUpperBaseEnhanceWidth", &CQNLApp::m_fDefUpperBaseEnhanceWidth, 10.00},
    {"DefLowerBaseDiameter", &CQNLApp::m_fDefLowerBaseDiameter, 4.00},
    {"DefLowerBaseOffset", &CQNLApp::m_fDefLowerBaseOffset, 0.00},
    {"DefClaspDiameter", &CQNLApp::m_fDefClaspDiameter, 2.00},
    {"DefClaspOffset", &CQNLApp::m_fDefClaspOffset, 0.00},
    {"DefOccRestThickness", &CQNLApp::m_fDefOccRestThickness, 0.60},
    {"DefOccRestOffset", &CQNLApp::m_fDefOccRestOffset, 0.00},
    {"DefConnectorDiameter", &CQNLApp::m_fDefConnectorDiameter, 3.00},
    {"DefConnectorOffset", &CQNLApp::m_fDefConnectorOffset, 0.00},
    {"DefFinishLineWidth", &CQNLApp::m_fDefFinishLineWidth, 1.80},
    {"DefFinishLineHeight", &CQNLApp::m_fDefFinishLineHeight, 2.00},
    {"DefLibToothThickness", &CQNLApp::m_fDefLibToothThickness, 0.50},
    {"DefAddGeomThickness", &CQNLApp::m_fDefAddGeomThickness, 0.50},
    {"DefStabilizerDiameter", &CQNLApp::m_fDefStabilizerDiameter, 2.50},
    {"DefRetBeadsDiameter", &CQNLApp::m_fDefRetBeadsDiameter, 0.40},
    {"DefConnectorXRad", &CQNLApp::m_fDefConnectorXRad, 0.618},
    {"DefConnectorYRad", &CQNLApp::m_fDefConnectorYRad, 1.03},
    {"DefPartRedDepth", &CQNLApp::m_fDefPartRedDepth, 0.20},
    {"DefCrownAngle", &CQNLApp::m_fDefCrownAngle, 60.00},
    {"DefCrownDiameter", &CQNLApp::m_fDefCrownDiameter, 16.00},
    {"DefFinRad", &CQNLApp::m_fDefFinRad, 1.50},
    {"DefFinDepth", &CQNLApp::m_fDefFinDepth, 0.50},
    {"DefFinIntensity", &CQNLApp::m_fDefFinIntensity, 50.00},
    {"DefOccSpacing", &CQNLApp::m_fDefOccSpacing, 0.04},
    {"DefTransSpacing", &CQNLApp::m_fDefTransSpacing, 0.025},
    {"DefLatSpacing", &CQNLApp::m_fDefLatSpacing, 0.00},
    {"DefAddSpacing", &CQNLApp::m_fDefAddSpacing, 0.00},
    {"DefMWTGeneral", &CQNLApp::m_fDefMWTGeneral, 0.50},
    {"DefMWTPL", &CQNLApp::m_fDefMWTPL, 0.30},
    {"DefMWTPLDist", &CQNLApp::m_fDefMWTPLDist, 2.00},
    {"DefOffCrownGeneral", &CQNLApp::m_fDefOffCrownGeneral, 0.50},
    {"DefOffCrownPL", &CQNLApp::m_fDefOffCrownPL, 0.30},
    {"DefOffCrownPLDist", &CQNLApp::m_fDefOffCrownPLDist, 2.00},
    {"DefLingBandHeight", &CQNLApp::m_fDefLingBandHeight, 1.00},
    {"DefLingBandWidth", &CQNLApp::m_fDefLingBandWidth, 0.50},
    {"DefLingBandAngle", &CQNLApp::m_fDefLingBandAngle, 10.00},
    {"DefTCPartRedDepth", &CQNLApp::m_fDefTCPartRedDepth, 0.20},
    {"DefOccRedDepth", &CQNLApp::m_fDefOccRedDepth, 0.30},
    {"DefLabRedDepth", &CQNLApp::m_fDefLabRedDepth, 0.10},
    {"DefLingRedDepth", &CQNLApp::m_fDefLingRedDepth, 0.20},
    {"DefMesRedDepth", &CQNLApp::m_fDefMesRedDepth, 0.20},
    {"DefDistRedDepth", &CQNLApp::m_fDefDistRedDepth, 0.10},
    {"DefLowerBaseHeight", &CQNLApp::m_fDefLowerBaseHeight, 1.50},
    {"DefClaspHeight", &CQNLApp::m_fDefClaspHeight, 1.00},
    {"DefConnectorHeight", &CQNLApp::m_fDefConnectorHeight, 2.00},
    {"DefFinishLineOffset", &CQNLApp::m_fDefFinishLineOffset, 0.00},
};

struct CIntegerKey {
    const char* key;
    int CQNLApp::*member;
    int value;
    bool marking; // one of the ten marking colour and tolerance keys
};

const CIntegerKey kIntegers[] = {
    {"StoreDimensions", &CQNLApp::m_nStoreDimensions, 1, false},
    {"PeekDefaults", &CQNLApp::m_nPeekDefaults, 0, false},
    {"DefColRA", &CQNLApp::m_nDefColRA, 0xDFCDD6, true},
    {"CompareRA", &CQNLApp::m_nCompareRA, 50, true},
    {"DefColBase", &CQNLApp::m_nDefColBase, 0x9DFCA9, true},
    {"CompareBase", &CQNLApp::m_nCompareBase, 111, true},
    {"DefColClasp", &CQNLApp::m_nDefColClasp, 0x4B53FE, true},
    {"CompareClasp", &CQNLApp::m_nCompareClasp, 160, true},
    {"DefColOR", &CQNLApp::m_nDefColOR, 0x23DFFE, true},
    {"CompareOR", &CQNLApp::m_nCompareOR, 90, true},
    {"DefColFL", &CQNLApp::m_nDefColFL, 0xE3F9FE, true},
    {"CompareFL", &CQNLApp::m_nCompareFL, 25, true},
};
} // namespace

void CQNLApp::LoadConstructionDefaults()
{
    CQNLProfile& p = QnlProfile();
    for (const CDimensionKey& d : kDimensions) {
        const std::string text = p.GetProfileString(kCastConst, d.key, StrFormat("%.2f", d.value));
        ParseFloatC(text.c_str(), this->*d.member);
    }
    for (const CIntegerKey& k : kIntegers)
        this->*k.member = p.GetProfileInt(kCastConst, k.key, k.value);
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
