// Program entry: creates the Qt application, restores the "C" numeric locale and shows the
// main window of the Qt back end.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

#include "platform/StrFormat.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    SetNumericLocaleC();
    QApplication::setApplicationName("Casting");
    QApplication::setOrganizationName("Tarvok Systems");

    QMainWindow window;
    window.setWindowTitle("Casting");
    auto* label = new QLabel(
        "Casting: the workspace core is in place; the views and tools follow.", &window);
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(900, 600);
    window.show();
    return app.exec();
}
