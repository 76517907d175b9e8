// Program entry: OpenMP workers that sleep while they wait (QnlSleepingWorkers), the Qt
// application (compatibility-profile OpenGL contexts sharing their objects), the "C" numeric
// locale restored, the Qt back end of the platform layer, the main
// window with the program's frame and three views, and the files named on the command line.
//
// Test hook: with the environment variable QNL_SNAPSHOT set to an image file name, the program
// saves an image of its main window there once the window has been painted, then ends.
#include <QApplication>
#include <QTimer>

#include <memory>

#include "app/program/CQNLProgram.h"
#include "app/view/CQNLView.h"
#include "platform/QnlSleepingWorkers.h"
#include "platform/StrFormat.h"
#include "platform/qt/CQtMainWindow.h"
#include "platform/qt/QnlQtBackEnd.h"

namespace {
// Saves the window's image to path after the first paints, then closes the window.
void SnapshotAndQuit(CQtMainWindow* window, const QString& path)
{
    QTimer::singleShot(1500, window, [window, path] {
        const bool saved = window->grab().save(path);
        if (!saved)
            qWarning("could not save the window image to %s", qPrintable(path));
        window->close();
    });
}
} // namespace

int main(int argc, char** argv)
{
    // OpenMP's waiting threads sleep instead of spinning (may start the program anew).
    QnlSleepingWorkers();
    QnlQtPrepareApplication();
    QApplication application(argc, argv);
    SetNumericLocaleC();
    QApplication::setApplicationName("Casting");
    QApplication::setOrganizationName("Tarvok Systems");
    QnlQtInstallBackEnd();

    std::vector<std::string> files;
    for (const QString& argument : QApplication::arguments().mid(1))
        files.push_back(argument.toStdString());

    int result = 1;
    {
        CQNLProgram program;
        auto window = std::make_unique<CQtMainWindow>();
        const bool started =
            program.Start(window.get(), [] { return std::make_unique<CQNLView>(); }, files);
        if (started) {
            const QString snapshot = qEnvironmentVariable("QNL_SNAPSHOT");
            if (!snapshot.isEmpty())
                SnapshotAndQuit(window.get(), snapshot);
            result = application.exec();
        }
        program.Exit();
        window.reset();
    }
    QnlQtRemoveBackEnd();
    return result;
}
