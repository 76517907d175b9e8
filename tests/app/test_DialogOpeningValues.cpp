// Every dialog opens with values it takes: on a first start (an empty settings file) the
// program reads each setting that a dialog field edits from its built-in value, and none of them
// lies outside the range of its field (the settings check at start would set it aside and say
// so in the log, and the dialog would refuse it on OK, as Crown Extensions refused its 60
// degrees).
#include "tests/app/AppFixture.h"

#include "tests/support/LogCapture.h"

namespace {
using DialogOpeningValues = AppFixture;
} // namespace

TEST_F(DialogOpeningValues, AFirstStartReadsNoBuiltInValueOutsideItsFieldsRange)
{
    CMonitorLogCapture log;
    CQNLApp app;
    app.ReadSettings();
    app.LoadConstructionDefaults();
    EXPECT_FALSE(log.Has("Settings: ")) << log.Text();
}
