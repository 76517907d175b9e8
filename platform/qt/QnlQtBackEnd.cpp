/*
 * Connects the platform layer to Qt in order: the default surface format and object sharing are
 * set before the application object exists, the interface service and dialog factory are
 * registered once it does, and both are cleared again at the end.
 */
#include "platform/qt/QnlQtBackEnd.h"

#include <QCoreApplication>
#include <QSurfaceFormat>

#include "platform/CQNLDialog.h"
#include "platform/qt/CQtDialogPeer.h"
#include "platform/qt/CQtUserInterface.h"

namespace {
CQtUserInterface& QtUserInterface()
{
    // Built on first use; installing again hands out the same object.
    static CQtUserInterface ui;
    return ui;
}
} // namespace

void QnlQtPrepareApplication()
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(2, 1);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setDepthBufferSize(24);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    QSurfaceFormat::setDefaultFormat(format);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

void QnlQtInstallBackEnd()
{
    SetQnlUI(&QtUserInterface());
    SetQnlDialogPeerFactory([](CQNLDialog& dialog) -> std::unique_ptr<CQNLDialogPeer> {
        return std::make_unique<CQtDialogPeer>(dialog);
    });
}

void QnlQtRemoveBackEnd()
{
    SetQnlDialogPeerFactory(nullptr);
    SetQnlUI(nullptr);
}
