#pragma once
// The nineteen parameter fields of the telescopic crown wizard with their "CASTCONST" member
// (the default of the next crown), built-in default, the default of PEEK frameworks and the
// invalidation level of a change.

#include <vector>

class CQNLApp;

struct TelCrownWizardParameter {
    int id;
    float CQNLApp::*key;
    float builtIn;
    float peek; // replaces builtIn when "PeekDefaults" is 1
    int level;
};

// In page order: spacings, minimum thickness, offset crown, band, reduction depths.
const std::vector<TelCrownWizardParameter>& TelCrownWizardParameters();

// The default a field shows for a new crown: the stored member with "StoreDimensions" 1, else
// the built-in value (the PEEK one with "PeekDefaults" 1). Built-in values without an application.
float TelCrownWizardDefault(const TelCrownWizardParameter& parameter, const CQNLApp* app);
