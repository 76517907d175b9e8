/*
 * Shows a CQNLDialog as a Qt window with one widget for each control and keeps the two in step.
 * The dialog owns the state: Connect sends user input to its User methods, and a refused input is
 * undone by applying the dialog's state again. Changes made by the dialog arrive through
 * ControlChanged and Apply, which blocks the widget's signals so that they do not come back as
 * input. Window and handlers reach the dialog through the shared CQtDialogLink; Destroy clears its
 * pointer, so a late event finds no dialog and does nothing.
 */
#include "platform/qt/CQtDialogPeer.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QPainter>
#include <QResizeEvent>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>
#include <QWheelEvent>

#include <algorithm>
#include <map>

#include "platform/CQNLEventGuard.h"
#include "platform/QnlVirtualKeys.h"
#include "platform/qt/CQtDrawContext.h"
#include "platform/qt/CQtIconButton.h"
#include "platform/qt/CQtMainWindow.h"
#include "platform/qt/CQtPicture.h"
#include "platform/qt/CQtToolTip.h"
#include "platform/qt/CQtViewPane.h"

namespace {
using K = CQNLControlKind;

// Maps each dialog to its live peer without owning either. The peer's constructor adds the entry
// and its destructor takes it out; as a function static the map exists before the first peer needs
// it.
std::map<const CQNLDialog*, CQtDialogPeer*>& Peers()
{
    static std::map<const CQNLDialog*, CQtDialogPeer*> peers;
    return peers;
}

// The bytes are read as UTF-8, and Connect's toStdString writes UTF-8, so a typed text compares
// equal when Apply checks it against the widget.
QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

// A static that reports a click of the left button released over it (a link).
class CQtClickLabel : public QLabel {
public:
    using QLabel::QLabel;
    // Filled by Connect. It stays empty for a label with the id IDC_STATIC, whose clicks then go
    // to QLabel.
    std::function<void()> m_OnClick;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The rectangle test lets the user take a click back by moving off the label before
        // letting go of the button.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_OnClick) {
            m_OnClick();
            return;
        }
        QLabel::mouseReleaseEvent(event);
    }
};

// An area the program draws itself through the control's owner-drawn part.
class CQtCustomArea : public QWidget {
public:
    CQtCustomArea(std::shared_ptr<CQtDialogLink> link, int id, QWidget* parent)
        : QWidget(parent), m_pLink(std::move(link)), m_nId(id)
    {
        // Qt does not clear the background of an opaque widget, so paintEvent has to cover the
        // whole rectangle itself.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Looked up at each paint and not stored, since the dialog may be gone or may have no
        // owner-drawn part for this id. The area is then filled with the window colour, as nothing
        // else would paint it.
        CQNLOwnerDrawControl* control = m_pLink->dialog ? m_pLink->dialog->GetOwnerDraw(m_nId) : nullptr;
        if (!control) {
            painter.fillRect(rect(), palette().window());
            return;
        }
        CQtDrawContext dc(painter, font());
        CQNLDrawItem item;
        item.dc = &dc;
        // The rectangle is in the area's own coordinates, so drawing starts at 0, 0 wherever the
        // control lies in the dialog.
        item.rect = {0, 0, width(), height()};
        item.state = isEnabled() ? 0u : ODS_DISABLED;
        item.ctlId = m_nId;
        control->DrawItem(item);
    }

private:
    std::shared_ptr<CQtDialogLink> m_pLink;
    int m_nId;
};

// Dialog texts mark mnemonics with '&' as Qt does; static texts show them too.
QString StaticText(const std::string& text)
{
    return Q(text);
}
} // namespace

CQtDialogPeer* QnlQtDialogPeer(const CQNLDialog& dialog)
{
    // Handlers depend on the null answer: it tells them that the dialog has no peer to refresh.
    auto it = Peers().find(&dialog);
    return it == Peers().end() ? nullptr : it->second;
}

CQNLDialog* QnlQtDialogOfWindow(const QWidget* window)
{
    // The map is keyed by dialog, so the way back from a window is a search through the peers. The
    // test for a null window keeps it from matching a peer that has no window at the moment.
    for (const auto& [dialog, peer] : Peers())
        if (window && peer->Window() == window)
            return const_cast<CQNLDialog*>(dialog);
    return nullptr;
}

// ---- The window -----------------------------------------------------------------------------

CQtDialogWindow::CQtDialogWindow(std::shared_ptr<CQtDialogLink> link, QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), m_pLink(std::move(link))
{
}

// Goes straight to QDialog::done, which ends exec() with this result. It is the way out that does
// not ask the dialog, unlike closeEvent and reject, which hand the decision to UserClose.
void CQtDialogWindow::Finish(int result)
{
    QDialog::done(result);
}

// True when eventFilter has already offered this very press to the dialog. Address, time stamp and
// key must all agree.
bool CQtDialogWindow::IsPreviewed(const QKeyEvent* event) const
{
    // Key events live on the stack: the address alone may be an earlier press's.
    return event == m_Previewed.event && event->timestamp() == m_Previewed.timestamp &&
           event->key() == m_Previewed.key;
}

bool CQtDialogWindow::eventFilter(QObject* watched, QEvent* event)
{
    // A key press on one of the dialog's controls: the dialog sees it first, once (a press
    // that a control passes on climbs through its parents). Its release ends the press.
    if (event->type() == QEvent::KeyRelease)
        m_Previewed = {};
    if (event->type() == QEvent::KeyPress && m_pLink->dialog) {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        if (!IsPreviewed(keyEvent)) {
            m_Previewed = {keyEvent, keyEvent->timestamp(), keyEvent->key()};
            // A result of 0 means that the key has no virtual key code; such a press goes on to
            // the control without being offered to the dialog.
            const unsigned key = QnlVirtualKeyOfQt(keyEvent->key(), keyEvent->modifiers());
            if (key != 0 && m_pLink->dialog->UserPreviewKey(key))
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Gets the presses that no control has used up, and those that arrive while the window itself has
// the focus. Escape and Enter become the dialog's UserKey; the others are offered once through
// UserPreviewKey and then left to Qt.
void CQtDialogWindow::keyPressEvent(QKeyEvent* event)
{
    CQNLDialog* dialog = m_pLink->dialog;
    const int key = event->key();
    // This has to be read before the record is cleared on the next line, since IsPreviewed
    // compares with that record.
    const bool previewed = IsPreviewed(event);
    m_Previewed = {};
    // Escape and Enter are left out here because UserKey takes them below, together with the flag
    // that says whether the filter has already offered this press.
    if (dialog && !previewed && !(key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter)) {
        const unsigned virtualKey = QnlVirtualKeyOfQt(key, event->modifiers());
        if (virtualKey != 0 && dialog->UserPreviewKey(virtualKey)) {
            event->accept();
            return;
        }
    }
    // With Ctrl or Alt held, Escape and Enter are not the dialog's keys and take Qt's usual path.
    if (!dialog || (key != Qt::Key_Escape && key != Qt::Key_Return && key != Qt::Key_Enter) ||
        event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
        QDialog::keyPressEvent(event);
        return;
    }
    event->accept();
    if (key == Qt::Key_Escape) {
        dialog->UserKey(VK_ESCAPE, previewed);
        return;
    }
    // Enter on a focused push button presses that button; elsewhere it is the dialog's key.
    if (auto* button = qobject_cast<QPushButton*>(focusWidget()); button && !button->isCheckable()) {
        // click() emits clicked, so the press takes the same path through Connect as the mouse. A
        // checkable button is left out by the test above: Enter there does not toggle it but goes
        // to the dialog.
        button->click();
        return;
    }
    dialog->UserKey(VK_RETURN, previewed);
}

// Offers the wheel to the dialog with the pointer in screen coordinates, and falls back to Qt when
// the dialog does not take it. A purely horizontal turn has a vertical delta of 0 and is not
// offered.
void CQtDialogWindow::wheelEvent(QWheelEvent* event)
{
    CQNLDialog* dialog = m_pLink->dialog;
    const int delta = event->angleDelta().y();
    const QPointF screen = event->globalPosition();
    if (dialog && delta != 0 &&
        dialog->UserWheel(QnlMouseFlagsOfQt(event->buttons(), event->modifiers()), delta, static_cast<int>(screen.x()),
                          static_cast<int>(screen.y()))) {
        event->accept();
        return;
    }
    QDialog::wheelEvent(event);
}

void CQtDialogWindow::resizeEvent(QResizeEvent* event)
{
    // The base class goes first, so that its own handling of the new size is finished when the
    // dialog starts to move its controls.
    QDialog::resizeEvent(event);
    if (CQNLDialog* dialog = m_pLink->dialog)
        dialog->UserResize(event->size().width(), event->size().height());
}

void CQtDialogWindow::closeEvent(QCloseEvent* event)
{
    // The dialog decides (its OnClose); the window goes only through Destroy or Finish.
    event->ignore();
    if (CQNLDialog* dialog = m_pLink->dialog)
        dialog->UserClose();
}

// Qt's own cancel paths end here. Without this override QDialog would hide the window and end a
// modal loop before the dialog had decided.
void CQtDialogWindow::reject()
{
    if (CQNLDialog* dialog = m_pLink->dialog)
        dialog->UserClose();
}

// ---- The peer ---------------------------------------------------------------------------------

CQtDialogPeer::CQtDialogPeer(CQNLDialog& dialog) : m_Dialog(dialog), m_pLink(std::make_shared<CQtDialogLink>())
{
    m_pLink->dialog = &dialog;
    // A second peer for the same dialog would take over this entry, which is why the destructor
    // compares the stored pointer before it erases.
    Peers()[&dialog] = this;
}

CQtDialogPeer::~CQtDialogPeer()
{
    // The window and the timers go first; the link is cut at the same time, so handlers still
    // waiting in the event loop no longer reach the dialog.
    Destroy();
    auto it = Peers().find(&m_Dialog);
    if (it != Peers().end() && it->second == this)
        Peers().erase(it);
}

// Turns dialog units into pixels, rounding to the nearest. With a base width of 7, 10 units give
// 10 * 7 / 4 = 17.5 and so 18 pixels; with a base height of 16, 14 units give 28. Create must have
// measured the font first, as both bases come from there.
QRect CQtDialogPeer::ToPixels(int x, int y, int cx, int cy) const
{
    auto px = [this](int units) { return static_cast<int>(units * m_fBaseX / 4 + 0.5); };
    auto py = [this](int units) { return static_cast<int>(units * m_fBaseY / 8 + 0.5); };
    return QRect(px(x), py(y), px(cx), py(cy));
}

QRect CQtDialogPeer::ControlRect(const CQNLControlTemplate& c, const QWidget& widget) const
{
    // For a combo box the smaller height wins: 60 units at a base height of 16 make 120 pixels,
    // but with a size hint of 24 the closed box gets 24. A template height below the hint is kept.
    QRect r = ToPixels(c.x, c.y, c.cx, c.cy);
    // A combo box's template height holds its open list as well: closed, it is one line high,
    // and it must not lie over the controls below it.
    if (c.kind == K::kComboBox || c.kind == K::kDropList)
        r.setHeight(std::min(r.height(), widget.sizeHint().height()));
    return r;
}

// Builds the window in an order that matters: the font is measured before any rectangle is
// converted, each widget is placed and filled before its signals are connected, and tool tips wait
// until all widgets exist. The key filter comes last, because findChildren finds just the widgets
// that are there by then, inner ones such as a combo box's line edit included.
bool CQtDialogPeer::Create(bool modal)
{
    const CQNLDialogTemplate& t = m_Dialog.GetTemplate();
    const bool tool = (t.style & kDialogToolWindow) != 0;
    const bool resizable = (t.style & kDialogResizable) != 0;
    // CustomizeWindowHint turns off the default title bar buttons, so the close, minimise and
    // maximise buttons appear just when the flags below ask for them.
    Qt::WindowFlags flags = (tool ? Qt::Tool : Qt::Dialog) | Qt::WindowTitleHint | Qt::CustomizeWindowHint;
    if (!(t.style & kDialogNoClose))
        flags |= Qt::WindowCloseButtonHint;
    if (resizable)
        flags |= Qt::WindowMinMaxButtonsHint;
    m_pWindow = new CQtDialogWindow(m_pLink, QnlQtMainWindow(), flags);
    // Destroy deletes the window. If Qt also deleted it on closing, m_pWindow and the widget map
    // would point to freed memory.
    m_pWindow->setAttribute(Qt::WA_DeleteOnClose, false);
    m_pWindow->setModal(modal);
    m_pWindow->setWindowTitle(Q(m_Dialog.GetWindowText()));

    // Dialog units: a quarter of the average character width, an eighth of the line height.
    const QFontMetrics metrics(m_pWindow->font());
    // The string holds 52 letters, so a total of 364 pixels gives a base of 7. The division is in
    // floating point to keep the fraction for ToPixels.
    m_fBaseX = metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 52.0;
    m_fBaseY = metrics.height();
    const QRect client = ToPixels(0, 0, t.cx, t.cy);
    if (resizable)
        m_pWindow->resize(client.width(), client.height());
    else
        m_pWindow->setFixedSize(client.width(), client.height());

    std::vector<QWidget*> groupBoxes;
    for (const CQNLControlState& control : m_Dialog.GetControls()) {
        QWidget* widget = MakeWidget(control);
        const CQNLControlTemplate& c = control.tmpl;
        // The template position comes first. Apply, further down, replaces it when the dialog has
        // placed the control itself, so a placed picture does not keep its bitmap's size either.
        widget->setGeometry(ControlRect(c, *widget));
        // A picture keeps its bitmap's size, as a picture control sizes itself.
        if (auto* picture = dynamic_cast<CQtPicture*>(widget); picture && !picture->Image().isNull())
            picture->resize(picture->Image().size());
        if (c.kind == K::kGroupBox)
            groupBoxes.push_back(widget);
        // Controls with the id IDC_STATIC share that id and cannot be told apart, so they stay out
        // of the map. Apply and Widget do not find them, and they keep the text of the template.
        if (c.id != IDC_STATIC)
            m_Widgets[c.id] = widget;
        // All bits are set, so the widget takes over the control's complete present state and not
        // just a change.
        Apply(control, ~0u);
        Connect(widget, control);
    }
    for (const CQNLControlState& control : m_Dialog.GetControls())
        if (m_Dialog.GetToolTip(control.tmpl.id))
            ToolTipChanged(control.tmpl.id);
    // Frames lie behind the controls they surround.
    for (QWidget* box : groupBoxes)
        box->lower();
    // Key presses on every control reach the dialog first.
    for (QWidget* child : m_pWindow->findChildren<QWidget*>())
        child->installEventFilter(m_pWindow);
    return true;
}

// Creates the Qt widget for a control's kind and sets what stays fixed: style, alignment,
// selection mode. Values that can change, such as items, positions or check marks, are left to
// Apply. The window is the parent and so owns the widget.
QWidget* CQtDialogPeer::MakeWidget(const CQNLControlState& control)
{
    const CQNLControlTemplate& c = control.tmpl;
    QWidget* parent = m_pWindow;
    switch (c.kind) {
    case K::kStatic: {
        // The label that can be clicked is made just for the notify style; Connect recognises it
        // by its class.
        auto* label = (c.style & kStyleNotify) ? new CQtClickLabel(StaticText(c.text), parent)
                                               : new QLabel(StaticText(c.text), parent);
        if (c.style & kStyleNotify)
            label->setCursor(Qt::PointingHandCursor);
        label->setWordWrap(true);
        label->setAlignment(((c.style & kStyleCenter) ? Qt::AlignHCenter
                             : (c.style & kStyleRight) ? Qt::AlignRight
                                                       : Qt::AlignLeft) |
                            Qt::AlignTop);
        if (c.style & kStyleBorder)
            label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        return label;
    }
    case K::kGroupBox:
        return new QGroupBox(Q(c.text), parent);
    case K::kIconButton: {
        auto* button = new CQtIconButton(m_pLink, c.id, Q(c.text), parent);
        // Keeps Qt from making this a default button, which would take the Enter key away from the
        // dialog.
        button->setAutoDefault(false);
        button->setDefault(false);
        return button;
    }
    case K::kPushButton: {
        auto* button = new QPushButton(Q(c.text), parent);
        // Enter is the dialog's key (see the window's key handling).
        button->setAutoDefault(false);
        button->setDefault(false);
        return button;
    }
    case K::kCustomArea:
        return new CQtCustomArea(m_pLink, c.id, parent);
    case K::kBitmap:
        return new CQtPicture(c.text, parent);
    case K::kEdit:
    case K::kRichEdit:
        // A rich edit shares the plain text widget and is read-only whatever its style says.
        // Connect leaves read-only text widgets unconnected, so these two conditions belong
        // together.
        if (c.style & kStyleMultiLine || c.kind == K::kRichEdit) {
            auto* edit = new QPlainTextEdit(parent);
            edit->setReadOnly(c.style & kStyleReadOnly || c.kind == K::kRichEdit);
            // With the bar always shown, the width left for the text does not change as lines are
            // added. Apply also uses this bar to set the position.
            edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            return edit;
        } else {
            auto* edit = new QLineEdit(parent);
            edit->setReadOnly(c.style & kStyleReadOnly);
            if (c.style & kStylePassword)
                edit->setEchoMode(QLineEdit::Password);
            if (c.style & kStyleNumber)
                edit->setInputMask("");
            return edit;
        }
    case K::kCheckBox:
        // A push-like check box is a checkable push button. Apply therefore has a second branch
        // for the check mark, and the window's Enter key passes it by.
        if (c.style & kStylePushLike) {
            auto* button = new QPushButton(Q(c.text), parent);
            button->setCheckable(true);
            button->setAutoDefault(false);
            return button;
        }
        return new QCheckBox(Q(c.text), parent);
    case K::kRadio: {
        auto* radio = new QRadioButton(Q(c.text), parent);
        radio->setAutoExclusive(false); // the dialog keeps the groups
        return radio;
    }
    case K::kComboBox:
    case K::kDropList: {
        auto* combo = new QComboBox(parent);
        combo->setEditable(c.kind == K::kComboBox);
        // The items belong to the dialog; Qt must not add a typed text to the list by itself when
        // Enter is pressed.
        combo->setInsertPolicy(QComboBox::NoInsert);
        return combo;
    }
    case K::kListBox: {
        auto* list = new QListWidget(parent);
        list->setSelectionMode((c.style & kStyleMultiSel) ? QAbstractItemView::ExtendedSelection
                                                          : QAbstractItemView::SingleSelection);
        return list;
    }
    case K::kReportList: {
        // A tree widget with top-level items alone serves as a table: without root decoration and
        // expanding it looks like a flat list with columns.
        auto* list = new QTreeWidget(parent);
        list->setRootIsDecorated(false);
        list->setItemsExpandable(false);
        list->setUniformRowHeights(true);
        list->setSortingEnabled(false); // the dialog sorts
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        list->setSelectionMode((c.style & kStyleMultiSel) ? QAbstractItemView::ExtendedSelection
                                                          : QAbstractItemView::SingleSelection);
        list->header()->setSectionsClickable(true);
        list->header()->setStretchLastSection(false);
        list->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        return list;
    }
    case K::kTab: {
        // The tabs only: the pages' controls are the dialog's own, shown and hidden by it.
        auto* tabs = new QTabBar(parent);
        tabs->setExpanding(false);
        tabs->setDrawBase(true);
        return tabs;
    }
    case K::kSlider:
        return new QSlider((c.style & kStyleVertical) ? Qt::Vertical : Qt::Horizontal, parent);
    case K::kColorChooser: {
        // Qt's colour chooser as a control of the dialog, without buttons of its own.
        auto* chooser = new QColorDialog(parent);
        // QColorDialog is a top-level window by default; as a plain widget it is embedded in the
        // dialog. The native chooser is ruled out below, since it would open as a window of its
        // own.
        chooser->setWindowFlags(Qt::Widget);
        chooser->setOptions(QColorDialog::NoButtons | QColorDialog::DontUseNativeDialog);
        return chooser;
    }
    case K::kProgress: {
        auto* bar = new QProgressBar(parent);
        bar->setTextVisible(false);
        bar->setOrientation((c.style & kStyleVertical) ? Qt::Vertical : Qt::Horizontal);
        return bar;
    }
    // Such a frame matches no branch in Connect and none of the special ones in Apply: it sends no
    // input and follows just the enabled, visible, look and geometry changes.
    default: {
        // Kinds not built yet: an empty frame; the values live in the dialog.
        auto* frame = new QFrame(parent);
        frame->setFrameStyle(QFrame::Box | QFrame::Plain);
        return frame;
    }
    }
}

// Ties the widget's signals to the dialog's User methods for its kind. Where such a method answers
// false, the dialog has refused the input and the widget is set back from the dialog's state.
void CQtDialogPeer::Connect(QWidget* widget, const CQNLControlState& control)
{
    const int id = control.tmpl.id;
    if (id == IDC_STATIC)
        return;
    // The handlers hold the link and not this peer, because a signal may still arrive after the
    // peer or the dialog has gone.
    std::shared_ptr<CQtDialogLink> link = m_pLink;
    // After an input the dialog may be gone (a handler destroyed it): only a refused input
    // looks at the dialog again, to show its unchanged state.
    auto refused = [link, id] {
        // The peer is looked up again through the map, as the dialog may have lost it since the
        // handler was connected.
        if (CQNLDialog* dialog = link->dialog)
            if (CQtDialogPeer* peer = QnlQtDialogPeer(*dialog))
                if (const CQNLControlState* c = dialog->FindControl(id))
                    peer->Apply(*c, ~0u);
    };
    // Serves as the context object of the connections: Qt drops them when the window is deleted.
    QObject* guard = m_pWindow;
    if (auto* clickable = dynamic_cast<CQtClickLabel*>(widget)) {
        clickable->m_OnClick = [link, id] {
            if (link->dialog)
                QnlRunGuarded([&] { link->dialog->UserClick(id); });
        };
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        // Qt has already switched a checkable button when clicked arrives, so a refused click
        // needs refused() to bring the old check mark back. That happens just when the guarded
        // call reports success and UserClick answers false.
        QObject::connect(button, &QAbstractButton::clicked, guard, [link, id, refused] {
            bool taken = true;
            if (link->dialog && QnlRunGuarded([&] { taken = link->dialog->UserClick(id); }) && !taken)
                refused();
        });
    } else if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        // textEdited reports the user's typing and not setText, so a text set by the program does
        // not return as input.
        QObject::connect(line, &QLineEdit::textEdited, guard, [link, id, refused](const QString& text) {
            if (link->dialog && !link->dialog->UserSetText(id, text.toStdString()))
                refused();
        });
        QObject::connect(line, &QLineEdit::editingFinished, guard, [link, id] {
            if (link->dialog)
                link->dialog->UserLeaveEdit(id);
        });
    } else if (auto* edit = qobject_cast<QPlainTextEdit*>(widget); edit && !edit->isReadOnly()) {
        // textChanged also fires when the program sets the text; the signal blocker in Apply is
        // what keeps that from reaching UserSetText.
        QObject::connect(edit, &QPlainTextEdit::textChanged, guard, [link, id, edit, refused] {
            if (link->dialog && !link->dialog->UserSetText(id, edit->toPlainText().toStdString()))
                refused();
        });
    } else if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
        // Only a click on another tab changes the selection (and notifies).
        QObject::connect(tabs, &QTabBar::tabBarClicked, guard, [link, id, refused, tabs](int index) {
            // A click beside the tabs gives the index -1 and is ignored, as is a click on the tab
            // that is already current.
            if (index >= 0 && index != tabs->currentIndex() && link->dialog && !link->dialog->UserSelect(id, index))
                refused();
        });
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        // activated is sent for a choice by the user, even of the same entry, but not for
        // setCurrentIndex.
        QObject::connect(combo, &QComboBox::activated, guard, [link, id, refused](int index) {
            if (link->dialog && !link->dialog->UserSelect(id, index))
                refused();
        });
        // A drop list has no line edit, so typed text is connected for the editable combo box
        // alone.
        if (QLineEdit* line = combo->lineEdit())
            QObject::connect(line, &QLineEdit::textEdited, guard, [link, id, refused](const QString& text) {
                if (link->dialog && !link->dialog->UserSetText(id, text.toStdString()))
                    refused();
            });
    } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
        QObject::connect(list, &QListWidget::itemSelectionChanged, guard, [link, id, list, refused] {
            // The dialog gets the complete selection in ascending row order and not the difference
            // from the last one, so it can simply replace what it had.
            std::vector<int> rows;
            for (int row = 0; row < list->count(); ++row)
                if (list->item(row)->isSelected())
                    rows.push_back(row);
            if (link->dialog && !link->dialog->UserSelectItems(id, rows))
                refused();
        });
        QObject::connect(list, &QListWidget::itemDoubleClicked, guard, [link, id, list](QListWidgetItem* item) {
            if (link->dialog)
                link->dialog->UserDoubleClick(id, list->row(item));
        });
        // The right button released over the list reaches the dialog (a context menu there).
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(list, &QListWidget::customContextMenuRequested, guard, [link, id](const QPoint&) {
            if (link->dialog)
                link->dialog->UserRightButtonUp(id);
        });
    } else if (auto* tree = qobject_cast<QTreeWidget*>(widget)) {
        QObject::connect(tree, &QTreeWidget::itemSelectionChanged, guard, [link, id, tree, refused] {
            std::vector<int> rows;
            for (int row = 0; row < tree->topLevelItemCount(); ++row)
                if (tree->topLevelItem(row)->isSelected())
                    rows.push_back(row);
            if (link->dialog && !link->dialog->UserSelectItems(id, rows))
                refused();
        });
        // The item is turned into its row number, since the dialog knows rows and not Qt's items.
        QObject::connect(tree, &QTreeWidget::itemDoubleClicked, guard, [link, id, tree](QTreeWidgetItem* item, int) {
            if (link->dialog)
                link->dialog->UserDoubleClick(id, tree->indexOfTopLevelItem(item));
        });
        QObject::connect(tree->header(), &QHeaderView::sectionClicked, guard, [link, id](int column) {
            if (link->dialog)
                link->dialog->UserColumnClick(id, column);
        });
    } else if (auto* chooser = qobject_cast<QColorDialog*>(widget)) {
        QObject::connect(chooser, &QColorDialog::currentColorChanged, guard, [link, id, refused](const QColor& c) {
            // Packs the colour with red in the low byte: red 255, green 128 and blue 0 give 255 +
            // 128 * 256 = 33023. Apply takes it apart in the same way.
            const int colorRef = c.red() | (c.green() << 8) | (c.blue() << 16);
            if (link->dialog && !link->dialog->UserChooseColor(id, colorRef))
                refused();
        });
    } else if (auto* slider = qobject_cast<QSlider*>(widget)) {
        // valueChanged comes for changes by the program as well; they stay silent because Apply
        // blocks the slider's signals.
        QObject::connect(slider, &QSlider::valueChanged, guard, [link, id, refused](int value) {
            if (link->dialog && !link->dialog->UserMoveSlider(id, value))
                refused();
        });
    }
}

// Copies the parts of the control's state named by the bits in what to its widget. The shared
// properties come first, then the branch for the widget's class. An id without a widget is
// ignored.
void CQtDialogPeer::Apply(const CQNLControlState& control, unsigned what)
{
    auto it = m_Widgets.find(control.tmpl.id);
    if (it == m_Widgets.end())
        return;
    QWidget* widget = it->second;
    // Blocks the widget's signals until the method returns. Without it, setValue or setPlainText
    // would report the dialog's own change back to it as user input.
    const QSignalBlocker block(widget);
    if (what & kChangedEnabled)
        widget->setEnabled(control.enabled);
    if (what & kChangedVisible)
        widget->setVisible(control.visible);
    // A repaint is enough for areas the program draws itself; labels also get a new style sheet
    // further down.
    if (what & kChangedLook)
        widget->update();
    // Until the dialog has placed the control, rect is not used and the position from the template
    // stays. A placed rect is in pixels already and needs no conversion.
    if ((what & kChangedGeometry) && control.placed)
        widget->setGeometry(control.rect.left, control.rect.top, control.rect.Width(), control.rect.Height());

    if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        // An equal text is not set again, because setText moves the cursor to the end, which would
        // disturb someone typing in the middle.
        if ((what & kChangedText) && line->text() != Q(control.text))
            line->setText(Q(control.text));
    } else if (auto* edit = qobject_cast<QPlainTextEdit*>(widget)) {
        if ((what & kChangedText) && edit->toPlainText() != Q(control.text))
            edit->setPlainText(Q(control.text));
        QScrollBar* bar = edit->verticalScrollBar();
        // The test for a real range also keeps the division below from dividing by zero.
        if ((what & (kChangedPos | kChangedRange)) && control.rangeMax > control.rangeMin) {
            // The position's share of the range; its end is the last line.
            if (control.pos >= control.rangeMax) {
                edit->moveCursor(QTextCursor::End);
                edit->ensureCursorVisible();
            }
            // Position 50 in a range of 0 to 200 is a share of 0.25; on a bar from 0 to 400 it
            // sets the value 100.
            const double share = double(control.pos - control.rangeMin) / (control.rangeMax - control.rangeMin);
            bar->setValue(bar->minimum() + static_cast<int>(share * (bar->maximum() - bar->minimum()) + 0.5));
        }
        // Moves on by two single steps from the present place; the bar stops at its maximum by
        // itself.
        if (what & kChangedScroll)
            bar->setValue(bar->value() + 2 * bar->singleStep());
    } else if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
        if (what & kChangedItems) {
            while (tabs->count() > 0)
                tabs->removeTab(0);
            for (const std::string& item : control.items)
                tabs->addTab(Q(item));
        }
        // Refilling the tabs loses the current one, so new items always bring the selection with
        // them. The same rule holds for the lists below.
        if (what & (kChangedSelection | kChangedItems))
            tabs->setCurrentIndex(control.curSel);
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        // The line edit is an object of its own and not covered by the blocker on the combo box.
        // For a drop list the pointer is null, which QSignalBlocker accepts.
        const QSignalBlocker blockEdit(combo->lineEdit());
        if (what & kChangedItems) {
            combo->clear();
            for (const std::string& item : control.items)
                combo->addItem(Q(item));
        }
        if (what & (kChangedSelection | kChangedItems))
            combo->setCurrentIndex(control.curSel);
        // The text has to come last: setCurrentIndex writes the chosen entry into the edit line
        // and would overwrite a text that is not in the list.
        if ((what & (kChangedText | kChangedItems | kChangedSelection)) && combo->isEditable())
            combo->setEditText(Q(control.text));
    } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
        if (what & kChangedItems) {
            list->clear();
            for (const std::string& item : control.items)
                list->addItem(Q(item));
        }
        if (what & (kChangedSelection | kChangedItems)) {
            for (int row = 0; row < list->count(); ++row) {
                // With multiple selection the flags decide, so selected needs an entry for each
                // row; otherwise curSel names the one row, and a value of -1 selects none.
                const bool selected = (control.tmpl.style & kStyleMultiSel) ? control.selected[row]
                                                                            : row == control.curSel;
                list->item(row)->setSelected(selected);
            }
            // NoUpdate moves the current row, which the keyboard starts from, without changing the
            // selection just set.
            if (control.curSel >= 0 && control.curSel < list->count())
                list->setCurrentRow(control.curSel, QItemSelectionModel::NoUpdate);
        }
        if ((what & (kChangedExtent | kChangedItems)) && control.horizontalExtent > 0) {
            // The rows are as wide as the extent: the horizontal scroll range covers it.
            const int rowHeight = list->fontMetrics().height() + 2;
            for (int row = 0; row < list->count(); ++row)
                list->item(row)->setSizeHint(QSize(control.horizontalExtent, rowHeight));
        }
    } else if (auto* tree = qobject_cast<QTreeWidget*>(widget)) {
        ApplyReportList(*tree, control, what);
    } else if (auto* chooser = qobject_cast<QColorDialog*>(widget)) {
        if (what & kChangedPos)
            chooser->setCurrentColor(QColor(control.pos & 0xFF, (control.pos >> 8) & 0xFF, (control.pos >> 16) & 0xFF));
    } else if (auto* slider = qobject_cast<QSlider*>(widget)) {
        if (what & kChangedRange)
            slider->setRange(control.rangeMin, control.rangeMax);
        // The range is set before the value, because the slider limits a value to its range: at
        // Qt's default of 0 to 99 a position of 150 would end up as 99.
        if (what & (kChangedPos | kChangedRange))
            slider->setValue(control.pos);
    } else if (auto* bar = qobject_cast<QProgressBar*>(widget)) {
        if (what & kChangedRange)
            bar->setRange(control.rangeMin, control.rangeMax);
        // A progress bar ignores a value outside its range, so here too a new range is followed by
        // setting the position again.
        if (what & (kChangedPos | kChangedRange))
            bar->setValue(control.pos);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        if (what & kChangedText)
            button->setText(Q(control.text));
        // The check box comes before the general case because it can show a third state; the
        // checkable push button below knows on and off alone.
        if (auto* box = qobject_cast<QCheckBox*>(button); box && (what & kChangedCheck)) {
            // The mixed state shows as such; a click then checks the box (the dialog decides).
            box->setTristate(control.check == 2);
            box->setCheckState(control.check == 2 ? Qt::PartiallyChecked
                                                  : control.check ? Qt::Checked : Qt::Unchecked);
        } else if ((what & kChangedCheck) && button->isCheckable()) {
            button->setChecked(control.check != 0);
        }
    } else if (auto* box = qobject_cast<QGroupBox*>(widget)) {
        if (what & kChangedText)
            box->setTitle(Q(control.text));
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        if (what & kChangedText)
            label->setText(StaticText(control.text));
        if (what & kChangedLook) {
            // A Windows colour holds red in its low byte.
            const long c = control.textColor;
            // A negative colour means that the label has none of its own and keeps the palette's.
            // The value 255 gives rgb(255, 0, 0), since red is the low byte.
            const QString color = c < 0 ? QString() : QString("color: rgb(%1, %2, %3);").arg(c & 0xFF).arg((c >> 8) & 0xFF).arg((c >> 16) & 0xFF);
            label->setStyleSheet(color + (control.underline ? "text-decoration: underline;" : ""));
        }
    }
}

// Works in the order columns, rows, selection. A change in an earlier part also runs the later
// ones, because new columns rebuild the rows and new rows lose their selection. Apply calls it
// with the tree's signals blocked, so the rebuild does not reach the dialog as a selection by the
// user.
void CQtDialogPeer::ApplyReportList(QTreeWidget& tree, const CQNLControlState& control, unsigned what)
{
    if (what & kChangedColumns) {
        QStringList titles;
        for (const std::string& title : control.columns)
            titles << Q(title);
        // At least one column is kept even when the dialog has none, so that the row texts still
        // have a place; the header is hidden in that case.
        tree.setColumnCount(std::max<int>(static_cast<int>(control.columns.size()), 1));
        tree.setHeaderLabels(titles);
        tree.setHeaderHidden(control.columns.empty());
        // The widths are in dialog units: 40 units at a base width of 7 make 70 pixels.
        for (size_t column = 0; column < control.columnWidths.size(); ++column)
            tree.setColumnWidth(static_cast<int>(column), ToPixels(0, 0, control.columnWidths[column], 0).width());
    }
    if (what & (kChangedItems | kChangedColumns)) {
        tree.clear();
        QList<QTreeWidgetItem*> rows;
        for (size_t row = 0; row < control.items.size(); ++row) {
            // The first column comes from items and the further ones from subItems, which may hold
            // fewer rows; a row missing there shows its first text alone.
            QStringList texts{Q(control.items[row])};
            if (row < control.subItems.size())
                for (const std::string& text : control.subItems[row])
                    texts << Q(text);
            rows.append(new QTreeWidgetItem(texts));
        }
        tree.addTopLevelItems(rows);
    }
    if (what & (kChangedSelection | kChangedItems | kChangedColumns)) {
        const bool multiple = control.tmpl.style & kStyleMultiSel;
        for (int row = 0; row < tree.topLevelItemCount(); ++row)
            tree.topLevelItem(row)->setSelected(multiple ? static_cast<bool>(control.selected[row]) : row == control.curSel);
        if (control.curSel >= 0 && control.curSel < tree.topLevelItemCount()) {
            // Makes the row current without touching the selection, then scrolls it into view, as
            // clearing the tree has lost the scroll position.
            QTreeWidgetItem* current = tree.topLevelItem(control.curSel);
            tree.setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
            tree.scrollToItem(current);
        }
    }
}

// Runs until EndModal or Destroy takes the window away. Without a window there is nobody to ask,
// so the answer is that of a cancelled dialog.
int CQtDialogPeer::RunModal()
{
    if (!m_pWindow)
        return IDCANCEL;
    return m_pWindow->exec();
}

// Ends the loop started by RunModal with this result. The window is hidden but still exists, so
// its controls can be read until Destroy.
void CQtDialogPeer::EndModal(int result)
{
    if (m_pWindow)
        m_pWindow->Finish(result);
}

void CQtDialogPeer::Show(bool show)
{
    if (!m_pWindow)
        return;
    if (show) {
        m_pWindow->show();
        // A window that is already open but covered by others comes to the front as well.
        m_pWindow->raise();
    } else {
        m_pWindow->hide();
    }
}

bool CQtDialogPeer::IsShown() const
{
    return m_pWindow && m_pWindow->isVisible();
}

// Cuts the ties to the dialog first and then takes the window down. It may be called again, as the
// destructor does: without a window it stops after the timers and the link.
void CQtDialogPeer::Destroy()
{
    m_Timers.Clear();
    // Cleared before the window is hidden, so that events caused by hiding it no longer reach the
    // dialog.
    m_pLink->dialog = nullptr;
    if (!m_pWindow)
        return;
    m_pWindow->hide();
    // The window may be in one of its own signal handlers: it goes when the event loop runs.
    m_pWindow->deleteLater();
    // From here on the other methods find no window and return, although the object lives until
    // the event loop deletes it. Its child widgets go with it, so the map just forgets them.
    m_pWindow = nullptr;
    m_Widgets.clear();
    m_ToolTips.clear();
    m_pTipBox = nullptr;
    m_nCaptureId = 0;
}

void CQtDialogPeer::ControlChanged(int id, unsigned what)
{
    if (!m_pWindow)
        return;
    // An id that the dialog does not know is ignored. The state is read from the dialog at this
    // moment, so the caller must have changed the control first.
    if (const CQNLControlState* control = m_Dialog.FindControl(id))
        Apply(*control, what);
}

void CQtDialogPeer::CaptionChanged()
{
    if (m_pWindow)
        m_pWindow->setWindowTitle(Q(m_Dialog.GetWindowText()));
}

void CQtDialogPeer::SetFocusTo(int id)
{
    if (QWidget* widget = Widget(id))
        widget->setFocus(Qt::OtherFocusReason);
}

void CQtDialogPeer::StartTimer(int id, int milliseconds)
{
    // The timer callback holds the link and not the peer, so a tick that comes after Destroy does
    // nothing.
    std::shared_ptr<CQtDialogLink> link = m_pLink;
    m_Timers.Start(id, milliseconds, [link](int tick) {
        if (link->dialog)
            link->dialog->UserTimer(tick);
    });
}

void CQtDialogPeer::KillTimer(int id)
{
    m_Timers.Kill(id);
}

void CQtDialogPeer::GetWindowRect(int& left, int& top, int& right, int& bottom) const
{
    left = top = right = bottom = 0;
    if (!m_pWindow)
        return;
    const QRect frame = m_pWindow->frameGeometry();
    left = frame.left();
    top = frame.top();
    // QRect::right() would be one less, since Qt counts the last pixel: a frame at 100 with a
    // width of 300 ends at 400 here, while right() gives 399.
    right = frame.left() + frame.width();
    bottom = frame.top() + frame.height();
}

// Moves the frame, and resizes it when neither size is negative; a negative cx or cy means that
// the present size stays.
void CQtDialogPeer::MoveWindow(int left, int top, int cx, int cy)
{
    if (!m_pWindow)
        return;
    m_pWindow->move(left, top);
    if (cx >= 0 && cy >= 0) {
        // The frame size given; the client keeps the window decorations' share.
        const QSize decoration = m_pWindow->frameGeometry().size() - m_pWindow->size();
        // If the frame is 16 by 39 pixels larger than the client area, a request for 400 by 300
        // leaves 384 by 261 for the client. The result does not go below 0.
        const int w = std::max(cx - decoration.width(), 0), h = std::max(cy - decoration.height(), 0);
        // A dialog of fixed size has equal minimum and maximum sizes, so a plain resize would have
        // no effect; setFixedSize moves both limits.
        if (m_Dialog.GetTemplate().style & kDialogResizable)
            m_pWindow->resize(w, h);
        else
            m_pWindow->setFixedSize(w, h);
    }
}

bool CQtDialogPeer::GetClientSize(int& cx, int& cy) const
{
    // Without a window the two sizes are left as the caller had them.
    if (!m_pWindow)
        return false;
    cx = m_pWindow->width();
    cy = m_pWindow->height();
    return true;
}

void CQtDialogPeer::SetResizing(int minCx, int minCy, bool grip)
{
    if (!m_pWindow)
        return;
    m_pWindow->setMinimumSize(minCx, minCy);
    m_pWindow->setSizeGripEnabled(grip);
}

bool CQtDialogPeer::GetWorkArea(CQNLRect& area) const
{
    // Before the window exists, the primary screen stands in, so the dialog can already work out a
    // position.
    const QScreen* screen = m_pWindow ? m_pWindow->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    // The available geometry leaves out task bars and similar areas. The right and bottom edges
    // are computed as in GetWindowRect, one past the last pixel.
    const QRect g = screen->availableGeometry();
    area = {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    return true;
}

QWidget* CQtDialogPeer::Widget(int id) const
{
    auto it = m_Widgets.find(id);
    return it == m_Widgets.end() ? nullptr : it->second;
}

// ---- Owner-drawn controls -----------------------------------------------------------------------

bool CQtDialogPeer::GetControlRect(int id, CQNLRect& rect) const
{
    const QWidget* widget = Widget(id);
    if (!widget)
        return false;
    // geometry() is relative to the parent, so the rectangle is in the client coordinates of the
    // dialog window.
    const QRect g = widget->geometry();
    rect = {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    return true;
}

bool CQtDialogPeer::GetClientOrigin(CQNLScreenPoint& origin) const
{
    if (!m_pWindow)
        return false;
    const QPoint p = m_pWindow->mapToGlobal(QPoint(0, 0));
    origin = {p.x(), p.y()};
    return true;
}

bool CQtDialogPeer::MeasureText(const std::string& text, int& cx, int& cy) const
{
    if (!m_pWindow)
        return false;
    // Uses the window's font, the same one that Create measured for the dialog units. The height
    // is that of one line, whatever the text holds.
    const QFontMetrics metrics(m_pWindow->font());
    cx = metrics.horizontalAdvance(Q(text));
    cy = metrics.height();
    return true;
}

void CQtDialogPeer::SetCapture(int id)
{
    // Releases the mouse just when the earlier control still holds it, so a grab taken by another
    // widget in the meantime is left alone.
    if (QWidget* previous = Widget(m_nCaptureId); previous && QWidget::mouseGrabber() == previous)
        previous->releaseMouse();
    // An id without a widget ends the capture: the earlier grab has been released above and no new
    // one follows.
    m_nCaptureId = id;
    if (QWidget* widget = Widget(id); widget && widget->isVisible())
        widget->grabMouse();
}

// Follows the dialog's tip box through its three states: not saved removes the widget, saved but
// not drawn keeps it hidden, and drawn shows it.
void CQtDialogPeer::TipBoxChanged()
{
    if (!m_pWindow)
        return;
    const CQNLDialog::CQNLTipBox& box = m_Dialog.GetTipBox();
    if (!box.saved) {
        // The box may go while a control paints: it is deleted when the event loop runs.
        if (m_pTipBox) {
            m_pTipBox->hide();
            m_pTipBox->deleteLater();
        }
        m_pTipBox = nullptr;
        return;
    }
    if (!m_pTipBox)
        m_pTipBox = new CQtTipBox(m_pLink, m_pWindow);
    m_pTipBox->setGeometry(box.rect.left, box.rect.top, box.rect.Width(), box.rect.Height());
    m_pTipBox->setVisible(box.drawn);
    // Raised above the controls, which are children of the same window and would otherwise cover
    // it.
    m_pTipBox->raise();
    m_pTipBox->update();
}

void CQtDialogPeer::ToolTipChanged(int id)
{
    QWidget* widget = Widget(id);
    if (!widget)
        return;
    // A reference to the map's entry, which is created as null for a new id. It ends with the
    // erase below, so the removal branch has to return at once.
    CQtToolTip*& tip = m_ToolTips[id];
    const CQNLDialog::CQNLToolTip* settings = m_Dialog.GetToolTip(id);
    if (!settings) {
        delete tip;
        m_ToolTips.erase(id);
        return;
    }
    // An existing tip is reused and just gets the new settings, so repeated changes do not pile up
    // tips on one control.
    if (!tip)
        tip = new CQtToolTip(widget);
    tip->Set(*settings);
}

// Null when the control has no tip; otherwise the tip itself answers which window it is showing.
QLabel* CQtDialogPeer::ToolTipWindow(int id) const
{
    auto it = m_ToolTips.find(id);
    return it == m_ToolTips.end() ? nullptr : it->second->ShownWindow();
}
