/*
 * Builds the main window's menus, tool bars, status bar and splitter panes, and forwards what the
 * user does to one CQNLFrameEvents sink. Menu items, buttons and accelerators are all QActions
 * that carry a command id; triggering one goes through RunCommand, while UpdateAction copies the
 * state the sink reports back onto the action. SetEvents may come before or after the panes are
 * created, and the window's own handlers do without a sink while it is null. CreateBars has to run
 * before status texts, progress or a saved bar layout can take effect.
 */
#include "platform/qt/CQtMainWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QProgressBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include "platform/CQNLEventGuard.h"
#include "platform/CQNLStringTable.h"
#include "platform/qt/CQtStatusBarFeed.h"
#include "platform/qt/CQtViewPane.h"
#include "platform/qt/QtToolBarPictures.h"

namespace {
// Set by the constructor to the newest window; a window being destroyed clears it only if it is
// still the one recorded.
CQtMainWindow* g_pMainWindow = nullptr;
constexpr int kButtonSize = 32;

// Gives 0 for an action without data, such as a separator or the entry of a submenu; UpdateAction
// relies on this to leave those alone.
unsigned CommandId(const QAction* action)
{
    return action->data().toUInt();
}
} // namespace

CQtMainWindow* QnlQtMainWindow()
{
    return g_pMainWindow;
}

CQtMainWindow::CQtMainWindow(QWidget* parent) : QMainWindow(parent)
{
    g_pMainWindow = this;
    setAcceptDrops(true);
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks);
    m_pOuter = new QSplitter(Qt::Horizontal, this);
    // Dragging a splitter handle can then never shrink a side to nothing; hiding the right column
    // is left to ShowRightColumn.
    m_pOuter->setChildrenCollapsible(false);
    m_pRight = new QSplitter(Qt::Vertical, m_pOuter);
    m_pRight->setChildrenCollapsible(false);
    m_pOuter->addWidget(m_pRight);
    setCentralWidget(m_pOuter);
    resize(1000, 700);
}

CQtMainWindow::~CQtMainWindow()
{
    // The timer callbacks capture this window, so they are dropped before anything else is torn
    // down.
    m_Timers.Clear();
    if (g_pMainWindow == this)
        g_pMainWindow = nullptr;
}

void CQtMainWindow::SetEvents(CQNLFrameEvents* events)
{
    m_pEvents = events;
    // Panes that already exist are switched to the new sink here; those created later receive it
    // in CreatePane.
    for (CQtViewPane* pane : m_pPanes)
        if (pane)
            pane->SetEvents(events);
}

// ---- Menus, bars, accelerators --------------------------------------------------------------

QAction* CQtMainWindow::MakeCommandAction(unsigned id, const QString& text)
{
    auto* action = new QAction(text, this);
    action->setData(id);
    connect(action, &QAction::triggered, this, [this, action] { RunCommand(CommandId(action)); });
    return action;
}

void CQtMainWindow::RunCommand(unsigned id)
{
    if (!m_pEvents)
        return;
    // As with accelerators on Windows, a disabled command is not sent.
    CQNLCmdUI ui;
    ui.id = id;
    // The state is asked for at the moment of the command, since the action's own enabled flag may
    // date from the last timer pass or menu opening.
    m_pEvents->OnUpdateCommand(ui);
    if (ui.enabled)
        QnlRunGuarded([this, id] { m_pEvents->OnCommand(id); });
}

void CQtMainWindow::UpdateAction(QAction* action)
{
    const unsigned id = CommandId(action);
    if (!m_pEvents || id == 0)
        return;
    CQNLCmdUI ui;
    ui.id = id;
    m_pEvents->OnUpdateCommand(ui);
    action->setEnabled(ui.enabled);
    // A disabled item tells why in its tip and status prompt (hovered, a disabled tool-bar
    // button still shows its tip); enabled again, it has its own tip back.
    const QVariant own = action->property("qnlOwnTip");
    // The action's own tip is saved once, on the first pass that finds a reason. With the tip
    // "Open" and the reason "No file" it shows "Open", a line break, then "No file"; the next pass
    // starts again from the saved "Open", so reasons do not pile up.
    if (!ui.enabled && !ui.disabledTip.empty()) {
        if (!own.isValid())
            action->setProperty("qnlOwnTip", action->toolTip());
        const QString base = action->property("qnlOwnTip").toString();
        const QString why = QString::fromStdString(ui.disabledTip);
        action->setToolTip(base.isEmpty() ? why : base + "\n" + why);
        action->setStatusTip(action->toolTip());
    } else if (own.isValid()) {
        action->setToolTip(own.toString());
        action->setStatusTip(own.toString());
        // Setting an invalid QVariant removes the property, so the next disabling saves the tip
        // afresh.
        action->setProperty("qnlOwnTip", QVariant());
    }
    // An action becomes checkable the first time its command reports a check and stays so, which
    // lets a later 0 clear the mark. Qt flips a checkable action by itself when it is triggered;
    // this puts the mark back to what the program reports.
    if (ui.check || action->isCheckable()) {
        action->setCheckable(true);
        action->setChecked(ui.check != 0);
    }
    if (ui.textChanged)
        action->setText(QString::fromStdString(ui.text));
    action->setVisible(ui.visible);
}

void CQtMainWindow::FillMenu(QMenu* menu, const std::vector<CQNLMenuItem>& items)
{
    for (const CQNLMenuItem& item : items) {
        if (item.IsSeparator()) {
            menu->addSeparator();
        } else if (item.IsPopup()) {
            // The recursion gives each submenu its own aboutToShow handler, so its items are
            // updated when that submenu opens.
            FillMenu(menu->addMenu(QString::fromStdString(item.text)), item.popup);
        } else {
            // Tab-separated accelerator labels show as the item's shortcut text.
            menu->addAction(MakeCommandAction(item.id, QString::fromStdString(item.text)));
        }
    }
    // The action list is read at each opening, not captured here, so items added later by
    // InsertMenuItems are updated as well.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        for (QAction* action : menu->actions())
            UpdateAction(action);
    });
}

bool CQtMainWindow::CreateBars(const std::vector<CQNLMenuItem>& menu, const std::vector<CQNLToolBarTemplate>& bars,
                               const std::vector<CQNLAccelerator>& accelerators)
{
    for (const CQNLMenuItem& popup : menu)
        FillMenu(menuBar()->addMenu(QString::fromStdString(popup.text)), popup.popup);

    for (size_t i = 0; i < bars.size(); ++i) {
        const CQNLToolBarTemplate& t = bars[i];
        const QString title = QString::fromStdString(QnlLoadString(t.titleStringId));
        auto* bar = new QToolBar(title, this);
        // Qt's saveState and restoreState match tool bars by object name, so it must be unique and
        // the same in every run. Control id 200, for example, gives "ToolBar200".
        bar->setObjectName(QString("ToolBar%1").arg(t.controlId));
        bar->setIconSize(QSize(kButtonSize, kButtonSize));
        bar->setMovable(true);
        bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
        for (unsigned id : t.buttons) {
            if (id == 0) {
                bar->addSeparator();
                continue;
            }
            // The button shows its picture; its command's text is the tip and the status prompt.
            const QString tip = QString::fromStdString(QnlCommandTip(id));
            QAction* action = MakeCommandAction(id, tip);
            action->setIcon(QnlToolBarIcon(id, kButtonSize));
            action->setToolTip(tip);
            action->setStatusTip(tip);
            bar->addAction(action);
        }
        // Functions and Viewer share the first row; Rendering starts the second.
        if (i == 2)
            addToolBarBreak(Qt::TopToolBarArea);
        addToolBar(Qt::TopToolBarArea, bar);
        m_Bars.push_back(bar);
    }
    // With any other number of bars, the menus and bars made so far stay, but there are no
    // accelerators, no status feed and no update timer. The status methods check the feed for null
    // for this reason.
    if (m_Bars.size() != 4)
        return false;

    for (const CQNLAccelerator& a : accelerators) {
        QAction* action = MakeCommandAction(a.id, QString::fromStdString(QnlCommandTip(a.id)));
        action->setShortcut(QKeySequence(QString::fromStdString(a.keys)));
        // Arrow keys belong to the main window (dialog controls keep theirs); the others stay
        // active while a tool dialog has the focus.
        const bool arrow = a.keys == "Up" || a.keys == "Down" || a.keys == "Left" || a.keys == "Right";
        action->setShortcutContext(arrow ? Qt::WindowShortcut : Qt::ApplicationShortcut);
        // This action sits in no menu or bar; adding it to the window itself is what makes its
        // shortcut work.
        addAction(action);
    }

    QStatusBar* status = statusBar();
    auto* message = new QLabel(this);
    auto* hint = new QLabel(this);
    hint->setFixedWidth(600);
    auto* progress = new QProgressBar(this);
    progress->setRange(0, 1000);
    progress->setValue(0);
    progress->setTextVisible(false);
    progress->setFixedWidth(200);
    // The stretch of 1 gives the message label whatever width the two fixed panes, 600 and 200
    // pixels, leave over.
    status->addWidget(message, 1);
    status->addPermanentWidget(hint);
    status->addPermanentWidget(progress);
    m_pStatusFeed = new CQtStatusBarFeed(message, hint, progress, this);

    // The tool-bar buttons follow their commands' state, as the idle update did.
    m_pToolBarUpdate = new QTimer(this);
    connect(m_pToolBarUpdate, &QTimer::timeout, this, &CQtMainWindow::UpdateToolBarButtons);
    // Four passes a second, so a button may show an outdated state for up to about 250 ms.
    m_pToolBarUpdate->start(250);
    return true;
}

void CQtMainWindow::UpdateToolBarButtons()
{
    // A tick that falls while events are being pumped is skipped; a later tick catches up.
    if (QnlQtEventsPumping())
        return;
    for (QToolBar* bar : m_Bars)
        if (bar->isVisible())
            for (QAction* action : bar->actions())
                UpdateAction(action);
}

QToolBar* CQtMainWindow::Bar(int bar) const
{
    // An index out of range gives null, which IsBarVisible reports as not visible and ShowBar
    // ignores. The status bar is no entry of m_Bars, so both handle kStatusBar first.
    return bar >= 0 && bar < static_cast<int>(m_Bars.size()) ? m_Bars[bar] : nullptr;
}

bool CQtMainWindow::IsBarVisible(int bar) const
{
    // isHidden tells the bar's own setting; isVisible would also be false whenever the main window
    // itself is not on screen.
    if (bar == kStatusBar)
        return !statusBar()->isHidden();
    const QToolBar* b = Bar(bar);
    return b && !b->isHidden();
}

void CQtMainWindow::ShowBar(int bar, bool show)
{
    if (bar == kStatusBar)
        statusBar()->setVisible(show);
    else if (QToolBar* b = Bar(bar))
        b->setVisible(show);
}

void CQtMainWindow::InsertMenuItems(int menu, int position, const std::vector<CQNLMenuItem>& items)
{
    const QList<QAction*> top = menuBar()->actions();
    if (menu < 0 || menu >= top.size() || !top[menu]->menu())
        return;
    QMenu* popup = top[menu]->menu();
    const QList<QAction*> entries = popup->actions();
    // Separators count as positions: in a menu of Open, separator, Exit, position 2 inserts before
    // Exit. A position out of range leaves this null, and Qt then appends. All new items go before
    // the same entry, so they keep their order.
    QAction* before = position >= 0 && position < entries.size() ? entries[position] : nullptr;
    for (const CQNLMenuItem& item : items) {
        if (item.IsSeparator())
            popup->insertSeparator(before);
        else
            popup->insertAction(before, MakeCommandAction(item.id, QString::fromStdString(item.text)));
    }
}

std::vector<std::string> CQtMainWindow::GetMenuTexts(int menu) const
{
    std::vector<std::string> texts;
    const QList<QAction*> top = menuBar()->actions();
    if (menu < 0 || menu >= top.size() || !top[menu]->menu())
        return texts;
    // A separator yields an empty string, so an index in the result is also a position for
    // InsertMenuItems.
    for (const QAction* action : top[menu]->menu()->actions())
        texts.push_back(action->isSeparator() ? std::string() : action->text().toStdString());
    return texts;
}

void CQtMainWindow::RemoveMenu(int position)
{
    const QList<QAction*> top = menuBar()->actions();
    // The menus after the removed one move down by one index, which matters to callers that go on
    // using menu numbers.
    if (position >= 0 && position < top.size())
        menuBar()->removeAction(top[position]);
}

std::string CQtMainWindow::SaveBarState() const
{
    // Qt's state is binary; base64 turns it into plain text that a std::string setting can hold.
    return saveState().toBase64().toStdString();
}

bool CQtMainWindow::RestoreBarState(const std::string& state)
{
    if (state.empty())
        return false;
    // Only bars that already exist can be placed, so this belongs after CreateBars. The result is
    // false when Qt does not accept the state.
    return restoreState(QByteArray::fromBase64(QByteArray::fromStdString(state)));
}

// ---- Panes and splitters --------------------------------------------------------------------

bool CQtMainWindow::CreatePane(int pane, CQNLViewClient* client)
{
    // Each pane can be created only once, and the range check keeps the index inside m_pPanes.
    if (pane < kLeftPane || pane > kRightBottomPane || m_pPanes[pane] || !client)
        return false;
    // Made without a parent; the splitter it is put into below becomes its owner.
    auto* view = new CQtViewPane(client, pane, m_pEvents);
    m_pPanes[pane] = view;
    if (pane == kLeftPane) {
        m_pOuter->insertWidget(0, view);
        view->setMinimumSize(100, 100);
    } else {
        // Right-hand panes stack in the order they are created, so the upper one has to come
        // first.
        m_pRight->addWidget(view);
    }
    return true;
}

void CQtMainWindow::ShowRightColumn(bool show)
{
    m_pRight->setVisible(show);
}

bool CQtMainWindow::IsRightColumnShown() const
{
    return !m_pRight->isHidden();
}

void CQtMainWindow::ArrangeHalves()
{
    const int width = m_pOuter->width();
    // Before its first layout the right column may have no height yet; the outer splitter's height
    // stands in.
    const int height = m_pRight->height() > 0 ? m_pRight->height() : m_pOuter->height();
    // The second half takes the odd pixel: a width of 1001 gives 500 and 501.
    m_pOuter->setSizes({std::max(width / 2, 0), std::max(width - width / 2, 0)});
    m_pRight->setSizes({std::max(height / 2, 0), std::max(height - height / 2, 0)});
}

void CQtMainWindow::GetSplitterSizes(int& leftWidth, int& totalWidth, int& topHeight, int& totalHeight) const
{
    const QList<int> outer = m_pOuter->sizes();
    const QList<int> right = m_pRight->sizes();
    leftWidth = outer.isEmpty() ? 0 : outer[0];
    // The totals include the splitter handle, so they exceed the sum of the two sides.
    totalWidth = m_pOuter->width();
    topHeight = right.isEmpty() ? 0 : right[0];
    totalHeight = m_pRight->height();
}

// ---- Window ---------------------------------------------------------------------------------

void CQtMainWindow::SetTitle(const std::string& title)
{
    setWindowTitle(QString::fromStdString(title));
}

std::string CQtMainWindow::GetTitle() const
{
    return windowTitle().toStdString();
}

void CQtMainWindow::StartTimer(int id, int milliseconds)
{
    m_Timers.Start(id, milliseconds, [this](int tick) {
        // The sink is checked at each tick, so a timer may be started before SetEvents.
        if (m_pEvents)
            QnlRunGuarded([this, tick] { m_pEvents->OnFrameTimer(tick); });
    });
}

void CQtMainWindow::KillTimer(int id)
{
    m_Timers.Kill(id);
}

void CQtMainWindow::Show(bool maximised)
{
    if (maximised)
        showMaximized();
    else
        show();
    // The start-up picture stays in front of the main window until it goes.
    m_Splash.Raise();
}

bool CQtMainWindow::GetWindowScreenRect(int& left, int& top, int& right, int& bottom) const
{
    const QRect frame = frameGeometry();
    left = frame.left();
    top = frame.top();
    // Right and bottom are exclusive, as in a Windows RECT: a frame at 100 with width 1000 gives
    // 1100, where QRect::right() would give 1099.
    right = frame.left() + frame.width();
    bottom = frame.top() + frame.height();
    return true;
}

void CQtMainWindow::Close()
{
    // Goes through closeEvent, so the sink can still refuse.
    close();
}

bool CQtMainWindow::OpenDocumentFile(const std::string& path)
{
    // Opens the file with the desktop's program for its type; true means only that the request was
    // handed over.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

void CQtMainWindow::SetStatusText(const std::string& text, int pane)
{
    if (pane < 0 || pane > 1 || !m_pStatusFeed)
        return;
    m_pStatusFeed->SetText(pane, QString::fromStdString(text));
}

std::string CQtMainWindow::GetStatusText(int pane) const
{
    if (pane < 0 || pane > 1 || !m_pStatusFeed)
        return std::string();
    return m_pStatusFeed->Text(pane).toStdString();
}

void CQtMainWindow::SetProgress(int perMille)
{
    // Values outside the bar's range are pulled to its ends: 1250 becomes 1000 and -5 becomes 0.
    if (m_pStatusFeed)
        m_pStatusFeed->SetProgress(std::clamp(perMille, 0, 1000));
}

int CQtMainWindow::GetProgress() const
{
    return m_pStatusFeed ? m_pStatusFeed->Progress() : 0;
}

void CQtMainWindow::closeEvent(QCloseEvent* event)
{
    // The sink may veto the close by returning false; without a sink the window just closes.
    if (m_pEvents && !m_pEvents->OnFrameClose()) {
        event->ignore();
        return;
    }
    event->accept();
}

void CQtMainWindow::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    if (m_pEvents)
        m_pEvents->OnFrameMove();
}

void CQtMainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (m_pEvents)
        m_pEvents->OnFrameSize();
}

void CQtMainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    // Any URL is let in here; dropEvent sorts out the local files, so a drop of web links alone
    // does nothing.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CQtMainWindow::dropEvent(QDropEvent* event)
{
    std::vector<std::string> paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths.push_back(url.toLocalFile().toStdString());
    if (paths.empty())
        return;
    event->acceptProposedAction();
    if (m_pEvents)
        m_pEvents->OnDropFiles(paths);
}
