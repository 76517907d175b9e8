// The Qt back-end tests run with one QApplication (under a virtual X server) and the Qt back end
// installed, as the program does.
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/StrFormat.h"
#include "platform/qt/QnlQtBackEnd.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QnlQtPrepareApplication();
    QApplication application(argc, argv);
    SetNumericLocaleC();
    QApplication::setApplicationName("Casting");
    QnlQtInstallBackEnd();
    const int result = RUN_ALL_TESTS();
    QnlQtRemoveBackEnd();
    return result;
}
