// The Qt back-end tests run with one QApplication (under a virtual X server) and the Qt back end
// installed, as the program does.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>

#include "platform/StrFormat.h"
#include "platform/qt/QnlQtBackEnd.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (ctest's discovery) needs no display and no application.
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    QnlQtPrepareApplication();
    auto* application = new QApplication(argc, argv);
    SetNumericLocaleC();
    QApplication::setApplicationName("Casting");
    QnlQtInstallBackEnd();
    const int result = RUN_ALL_TESTS();
    QnlQtRemoveBackEnd();
    // The application stays until the process ends: the OpenGL driver then stays loaded, so
    // that the sanitizer build can tell the driver's own memory (suppressed) from the program's.
    (void)application;
    std::exit(result);
}
