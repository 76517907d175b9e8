/*
 * Answers the program's Windows-style requests with Qt's dialogs and main window, translating
 * button types, filters and menu ids on the way in and results on the way out. Message, file and
 * folder dialogs block until answered and take the active modal widget as parent. Status, progress
 * and event draining act only on the interface thread; elsewhere they do nothing. Draining
 * installs a temporary input filter and sets the shared pumping flag, which holds back the ticks
 * of CQtTimers.
 */
#include "platform/qt/CQtUserInterface.h"

#include <QApplication>
#include <QThread>
#include <QCursor>
#include <QMenu>
#include <QDesktopServices>
#include <QUrl>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>

#include <sstream>

#include "platform/qt/CQtMainWindow.h"
#include "platform/qt/CQtTimers.h"

namespace {
// Swallows the user's input while the queue is drained; remembers an ESC press.
class CInputSwallower : public QObject {
public:
    // Set by an ESC press and not cleared again; each drain uses a fresh swallower, so an old ESC
    // cannot cancel a later operation.
    bool m_bEscape = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
                m_bEscape = true;
            return true;
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        // A swallowed close request is lost, so the user cannot close a window under the running
        // operation and has to ask again afterwards.
        case QEvent::Close:
            return true;
        default:
            return QObject::eventFilter(watched, event);
        }
    }
};

// A box opened from a modal dialog has to belong to that dialog, or it could come up behind it.
QWidget* DialogParent()
{
    QWidget* active = QApplication::activeModalWidget();
    return active ? active : QnlQtMainWindow();
}

std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}
} // namespace

std::string QnlQtFileFilter(const std::string& filter)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(filter);
    while (std::getline(in, part, '|'))
        parts.push_back(part);
    std::string out;
    // Parts go in pairs of description and patterns; a last part without a partner is dropped. For
    // example, "Mesh|*.stl; *.obj" becomes "Mesh (*.stl *.obj)".
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        std::string description = Trim(parts[i]);
        std::string patterns;
        std::istringstream list(parts[i + 1]);
        std::string pattern;
        while (std::getline(list, pattern, ';')) {
            pattern = Trim(pattern);
            // On Windows *.* means every file, but Qt would match only names with a dot.
            if (pattern == "*.*")
                pattern = "*";
            if (!pattern.empty())
                patterns += (patterns.empty() ? "" : " ") + pattern;
        }
        // Qt takes the patterns from the parentheses of the description.
        const size_t open = description.rfind('(');
        if (open != std::string::npos && description.back() == ')')
            description = Trim(description.substr(0, open));
        if (!out.empty())
            out += ";;";
        out += description + " (" + patterns + ")";
    }
    return out;
}

int CQtUserInterface::MessageBox(const std::string& text, unsigned type)
{
    QMessageBox box(DialogParent());
    box.setWindowTitle(QApplication::applicationName());
    box.setText(QString::fromStdString(text));
    // The icon sits in the second-lowest hex digit of type and the buttons in the lowest, so each
    // is masked out and matched by itself.
    switch (type & 0xF0) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    switch (type & 0x0F) {
    case MB_OKCANCEL:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    case MB_YESNOCANCEL:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    case MB_YESNO:
        // Without a Cancel button the box cannot be escaped, as on Windows.
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    default:
        box.setStandardButtons(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    case QMessageBox::Cancel: return IDCANCEL;
    case QMessageBox::Ok: return IDOK;
    // Reached when the box ends without one of the four buttons: a plain OK box still counts as
    // confirmed, the others as cancelled.
    default: return (type & 0x0F) == MB_OK ? IDOK : IDCANCEL;
    }
}

// Windows belong to the user-interface thread: a worker thread of a parallel algorithm (the
// builders of the automated construction run the offsets and Booleans on four of them) neither
// paints the status bar nor pumps events.
static bool OnInterfaceThread()
{
    return qApp && QThread::currentThread() == qApp->thread();
}

void CQtUserInterface::SetStatusText(const std::string& text, int pane)
{
    // Text from a worker thread is dropped, not queued for later.
    if (!OnInterfaceThread())
        return;
    if (CQtMainWindow* window = QnlQtMainWindow())
        window->SetStatusText(text, pane);
}

void CQtUserInterface::ShowProgress(int perMille)
{
    if (!OnInterfaceThread())
        return;
    if (CQtMainWindow* window = QnlQtMainWindow())
        window->SetProgress(perMille);
}

bool CQtUserInterface::PumpEventsCheckCancel()
{
    if (!OnInterfaceThread())
        return false;
    // Windows keep painting; input is dropped; the program's timers wait (QnlQtEventsPumping).
    CInputSwallower swallower;
    // An application-wide filter sees an event before its receiver does, and the filter installed
    // last runs first, so the swallower has to be in place before the queue is drained.
    qApp->installEventFilter(&swallower);
    const bool wasPumping = QnlQtEventsPumping();
    QnlQtSetEventsPumping(true);
    QApplication::processEvents(QEventLoop::AllEvents);
    // Puts back the earlier value rather than false, so that a drain nested in another one does
    // not let the timers fire too soon.
    QnlQtSetEventsPumping(wasPumping);
    qApp->removeEventFilter(&swallower);
    return swallower.m_bEscape;
}

void CQtUserInterface::BeginWaitCursor()
{
    // Override cursors stack in Qt: each begin needs its own end.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void CQtUserInterface::EndWaitCursor()
{
    if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

bool CQtUserInterface::FileDialog(const CQNLFileDialogRequest& request, std::vector<std::string>& paths)
{
    paths.clear();
    const QString title = QString::fromStdString(request.title);
    const QString filter = QString::fromStdString(QnlQtFileFilter(request.filter));
    QString start = QString::fromStdString(request.folder);
    // Folder "/a" and name "b.stl" start the dialog at "/a/b.stl"; without a folder the name
    // stands alone.
    if (!request.fileName.empty())
        start = start.isEmpty() ? QString::fromStdString(request.fileName)
                                : start + "/" + QString::fromStdString(request.fileName);
    if (request.open && request.multiple) {
        for (const QString& path : QFileDialog::getOpenFileNames(DialogParent(), title, start, filter))
            paths.push_back(path.toStdString());
    } else if (request.open) {
        const QString path = QFileDialog::getOpenFileName(DialogParent(), title, start, filter);
        if (!path.isEmpty())
            paths.push_back(path.toStdString());
    } else {
        QString path = QFileDialog::getSaveFileName(DialogParent(), title, start, filter);
        // Only a name without a suffix gets the default one: "part" with "stl" becomes "part.stl",
        // while "part.v2" stays, since Qt takes "v2" as its suffix.
        if (!path.isEmpty() && !request.defaultExtension.empty() && QFileInfo(path).suffix().isEmpty())
            path += "." + QString::fromStdString(request.defaultExtension);
        if (!path.isEmpty())
            paths.push_back(path.toStdString());
    }
    return !paths.empty();
}

bool CQtUserInterface::FolderDialog(const std::string& title, const std::string& start, std::string& folder)
{
    const QString chosen = QFileDialog::getExistingDirectory(DialogParent(), QString::fromStdString(title),
                                                             QString::fromStdString(start));
    // On cancel folder keeps its value, unlike the path list of FileDialog, which is emptied at
    // the start.
    if (chosen.isEmpty())
        return false;
    folder = chosen.toStdString();
    return true;
}

bool CQtUserInterface::OpenUrl(const std::string& url)
{
    const QUrl address(QString::fromStdString(url), QUrl::StrictMode);
    return address.isValid() && QDesktopServices::openUrl(address);
}

void CQtUserInterface::Beep()
{
    QApplication::beep();
}

int CQtUserInterface::TrackPopupMenu(const std::vector<CQNLPopupItem>& items)
{
    QMenu menu;
    for (const CQNLPopupItem& item : items) {
        QAction* action = menu.addAction(QString::fromStdString(item.text));
        action->setData(item.id);
        action->setEnabled(item.enabled);
    }
    const QAction* chosen = menu.exec(QCursor::pos());
    // 0 stands for a menu closed without a choice, so an item with id 0 could not be told from
    // that.
    return chosen ? chosen->data().toInt() : 0;
}
