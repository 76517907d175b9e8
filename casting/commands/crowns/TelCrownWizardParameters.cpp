/*
 * Keeps one fixed table that ties each wizard field to its CQNLApp member, two fallback values and
 * a level, and works out the default a field starts with. The table stores pointers to members,
 * not values, so TelCrownWizardDefault reads the application's current number at every call.
 */
#include "casting/commands/crowns/TelCrownWizardParameters.h"

#include "app/program/CQNLApp.h"
#include "resources/TelCrownWizardIds.h"

const std::vector<TelCrownWizardParameter>& TelCrownWizardParameters()
{
    // Built on the first call and shared by later ones, so references to its rows stay valid. The
    // rows are filled by position: swapping the two floats would still compile.
    static const std::vector<TelCrownWizardParameter> parameters = {
        {IDC_CROWN_SPACING_OCCLUSAL, &CQNLApp::m_fDefOccSpacing, 0.04f, 0.04f, 0},
        {IDC_CROWN_SPACING_TRANSITIONAL, &CQNLApp::m_fDefTransSpacing, 0.025f, 0.025f, 0},
        {IDC_CROWN_SPACING_LATERAL, &CQNLApp::m_fDefLatSpacing, 0.0f, 0.0f, 0},
        {IDC_CROWN_SPACING_ADDITIONAL, &CQNLApp::m_fDefAddSpacing, 0.0f, 0.0f, 0},
        {IDC_TCW_WALL_GENERAL, &CQNLApp::m_fDefMWTGeneral, 0.5f, 1.5f, 1},
        {IDC_TCW_WALL_MARGIN, &CQNLApp::m_fDefMWTPL, 0.3f, 1.5f, 1},
        {IDC_TCW_WALL_HEIGHT, &CQNLApp::m_fDefMWTPLDist, 2.0f, 2.0f, 1},
        {IDC_TCW_OFFSET_GENERAL, &CQNLApp::m_fDefOffCrownGeneral, 0.5f, 1.5f, 2},
        {IDC_TCW_OFFSET_MARGIN, &CQNLApp::m_fDefOffCrownPL, 0.3f, 1.5f, 2},
        {IDC_TCW_OFFSET_HEIGHT, &CQNLApp::m_fDefOffCrownPLDist, 2.0f, 2.0f, 2},
        {IDC_TCW_BAND_HEIGHT, &CQNLApp::m_fDefLingBandHeight, 1.0f, 1.0f, 3},
        {IDC_TCW_BAND_WIDTH, &CQNLApp::m_fDefLingBandWidth, 0.5f, 0.5f, 3},
        {IDC_TCW_BAND_ANGLE, &CQNLApp::m_fDefLingBandAngle, 10.0f, 10.0f, 3},
        {IDC_TCW_DEPTH, &CQNLApp::m_fDefTCPartRedDepth, 0.2f, 0.2f, 4},
        {IDC_TCW_RED_OCCLUSAL, &CQNLApp::m_fDefOccRedDepth, 0.3f, 0.3f, 4},
        {IDC_TCW_RED_LABIAL, &CQNLApp::m_fDefLabRedDepth, 0.1f, 0.1f, 4},
        {IDC_TCW_RED_LINGUAL, &CQNLApp::m_fDefLingRedDepth, 0.2f, 0.2f, 4},
        {IDC_TCW_RED_MESIAL, &CQNLApp::m_fDefMesRedDepth, 0.2f, 0.2f, 4},
        {IDC_TCW_RED_DISTAL, &CQNLApp::m_fDefDistRedDepth, 0.1f, 0.1f, 4},
    };
    return parameters;
}

float TelCrownWizardDefault(const TelCrownWizardParameter& parameter, const CQNLApp* app)
{
    // A stored value wins over both fallbacks, even when it is 0.
    if (app && app->m_nStoreDimensions == 1)
        return app->*parameter.key;
    // For IDC_TCW_WALL_GENERAL this gives 1.5 with m_nPeekDefaults at 1, else 0.5.
    return app && app->m_nPeekDefaults == 1 ? parameter.peek : parameter.builtIn;
}
