/*
 * Runs a menu as a chain of levels, each open one with its own object and popup, linked by
 * m_parentMenu and m_child. open() builds and shows a level; the popup's events come back as calls
 * such as choose(), setHighlight(), openSubmenu() or cancel(). A chosen command or a cancel at any
 * level goes to root(), whose finish() tears the chain down, then informs the owner, emits the
 * signals and ends the loop of track(). tearDown() by itself closes a level and those below it
 * without telling the owner.
 */
#include "ui/controls/CBmpMenu.h"

#include "ui/controls/BmpMenuOwner.h"
#include "ui/controls/BmpMenuPopup.h"

#include <QApplication>
#include <QEventLoop>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

// Gives null for a null owner as well as for one without the interface, so callers test only the
// result.
BmpMenuOwner *ownerInterface(QWidget *owner)
{
    return dynamic_cast<BmpMenuOwner *>(owner);
}

} // namespace

CBmpMenu::CBmpMenu(int sideWidth, bool inherit, const QPixmap &sidePicture, bool stretch, QObject *parent)
    : QObject(parent)
    , m_sideWidth(qMax(0, sideWidth))
    , m_inherit(inherit)
    // Only a real picture is kept.
    , m_sidePicture(sidePicture.isNull() ? QPixmap() : sidePicture)
    , m_stretch(stretch)
{ }

CBmpMenu::~CBmpMenu()
{
    tearDown();
    if (m_loop)
        m_loop->quit();
}

// Set the items before opening: the popup works on a copy taken in open(), while choose() looks
// positions up in m_menu.
void CBmpMenu::attach(const BmpMenuModel &menu)
{
    m_menu = menu;
}

BmpMenuModel CBmpMenu::detach()
{
    BmpMenuModel menu = m_menu;
    m_menu = BmpMenuModel();
    return menu;
}

bool CBmpMenu::isOpen() const
{
    return m_popup && m_popup->isVisible();
}

QWidget *CBmpMenu::popupWidget() const
{
    return m_popup;
}

QRect CBmpMenu::itemRect(int position) const
{
    return m_popup ? m_popup->itemRect(position) : QRect();
}

int CBmpMenu::highlighted() const
{
    return m_popup ? m_popup->highlighted() : -1;
}

// Flips the popup to the other side of the point rather than sliding it: on a screen 1920 wide, a
// popup of 150 pixels asked for at x = 1900 starts at 1750. The final clamp keeps the top left
// corner visible when the popup is larger than the screen.
QPoint CBmpMenu::placeTopLevel(QPoint at, QSize size, const QRect &screen)
{
    QPoint p = at;
    if (p.x() + size.width() > screen.x() + screen.width())
        p.rx() -= size.width();
    if (p.y() + size.height() > screen.y() + screen.height())
        p.ry() -= size.height();
    p.setX(qMax(p.x(), screen.x()));
    p.setY(qMax(p.y(), screen.y()));
    return p;
}

QPoint CBmpMenu::placeSubmenu(const QRect &parentItem, QSize size, const QRect &screen)
{
    const int right = parentItem.x() + parentItem.width();
    const int left = parentItem.x() - size.width();
    const int down = parentItem.y();
    // Lines the submenu's bottom up with the row's: a row at y = 700, 22 high, and a submenu 200
    // high give 522.
    const int up = parentItem.y() + parentItem.height() - size.height();
    const QPoint candidates[] = {{right, down}, {right, up}, {left, down}, {left, up}};
    for (const QPoint &p : candidates) {
        if (screen.contains(QRect(p, size)))
            return p;
    }
    return placeTopLevel(candidates[0], size, screen);
}

bool CBmpMenu::track(int x, int y, QWidget *owner, const QRect &exclude)
{
    if (!open(x, y, owner, exclude, nullptr))
        return false;
    // The owner's callbacks in open() may already have closed the menu; a loop started then would
    // have nothing to end it.
    if (isOpen()) {
        QEventLoop loop;
        m_loop = &loop;
        loop.exec(QEventLoop::DialogExec);
        m_loop = nullptr;
    }
    return true;
}

bool CBmpMenu::popup(int x, int y, QWidget *owner, const QRect &exclude)
{
    return open(x, y, owner, exclude, nullptr);
}

bool CBmpMenu::open(int x, int y, QWidget *owner, const QRect &exclude, CBmpMenu *parentMenu)
{
    if (!owner || m_popup)
        return false;
    m_owner = owner;
    m_parentMenu = parentMenu;
    m_chosen.reset();
    m_closing = false;

    BmpMenuOwner *iface = ownerInterface(owner);
    // Comes before the popup copies m_menu, so changes the owner makes to it now are still shown.
    if (iface)
        iface->menuInit(m_menu, parentMenu != nullptr);

    m_popup = new BmpMenuPopup(this, m_menu, m_sideWidth, m_sidePicture, m_stretch);
    // The popup belongs to this object, not to the owner, but the window
    // system learns whose popup it is (some place popups only beside it).
    m_popup->winId();
    // A handle exists only once winId() has created the native window, which is why it is forced
    // on both widgets. A submenu is linked to its parent's popup, a top level menu to the owner's
    // window.
    if (QWindow *handle = m_popup->windowHandle()) {
        QWidget *over
            = parentMenu && parentMenu->m_popup ? static_cast<QWidget *>(parentMenu->m_popup) : owner->window();
        over->winId();
        handle->setTransientParent(over->windowHandle());
    }
    const QSize size = m_popup->sizeHint();
    m_popup->resize(size);

    // For a submenu the row decides the screen; the point just past its right edge may already lie
    // on the next one.
    QScreen *screen = QGuiApplication::screenAt(exclude.isValid() ? exclude.center() : QPoint(x, y));
    if (!screen)
        screen = owner->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(QPoint(x, y), size);
    m_popup->move(exclude.isValid() ? placeSubmenu(exclude, size, area) : placeTopLevel(QPoint(x, y), size, area));

    if (!parentMenu) {
        QWidget *ownerWindow = owner->window();
        ownerWindow->raise();
        ownerWindow->activateWindow();
    }
    m_popup->show();
    m_popup->setFocus(Qt::PopupFocusReason);

    if (!parentMenu) {
        // The activation of any window that is not a bitmap menu (nor the
        // owner's window, which is brought forward just now) closes the
        // chain, as does the program losing the desktop.
        m_focusWatch = connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *window) {
            // A null window is ignored here; the loss of the whole application is left to the
            // state watch below.
            if (!window || !window->isVisible() || isMenuWindow(window))
                return;
            if (m_owner && m_owner->window()->windowHandle() == window)
                return;
            cancel();
        });
        m_stateWatch
            = connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
                  if (state == Qt::ApplicationActive)
                      return;
                  // Passing states while the focus moves
                  // between our own windows do not count.
                  QTimer::singleShot(0, this, [this] {
                      // Reads the state again after a turn of the event loop, so a change to
                      // inactive and straight back keeps the menu open.
                      if (QGuiApplication::applicationState() != Qt::ApplicationActive)
                          cancel();
                  });
              });
        // An owner that goes away takes its menu with it.
        m_ownerWatch = connect(owner, &QObject::destroyed, this, &CBmpMenu::cancel);
        if (iface)
            iface->menuLoopEntered();
    }
    return true;
}

CBmpMenu *CBmpMenu::root()
{
    CBmpMenu *menu = this;
    while (menu->m_parentMenu)
        menu = menu->m_parentMenu;
    return menu;
}

bool CBmpMenu::isMenuWindow(const QWindow *window)
{
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget *widget : widgets) {
        if (widget->windowHandle() == window)
            return qobject_cast<BmpMenuPopup *>(widget) != nullptr;
    }
    return false;
}

void CBmpMenu::choose(int position)
{
    // Also guards positions supplied by the owner's menuChar() answer, whose default is -1.
    if (position < 0 || position >= m_menu.count())
        return;
    const BmpMenuItem &item = m_menu.item(position);
    if (!item.isChoosable())
        return;
    if (item.hasSubmenu()) {
        openSubmenu(position, true);
        return;
    }
    root()->finish(item.command);
}

void CBmpMenu::cancel()
{
    root()->finish(std::nullopt);
}

void CBmpMenu::setHighlight(int position)
{
    if (!m_popup || m_popup->highlighted() == position)
        return;
    m_popup->setHighlighted(position);
    emit highlightChanged(position);
    if (BmpMenuOwner *iface = ownerInterface(m_owner)) {
        const int command = position >= 0 ? m_menu.item(position).command : 0;
        iface->menuSelect(position, command);
    }
}

void CBmpMenu::openSubmenu(int position, bool selectFirst)
{
    if (!m_popup || position < 0 || position >= m_menu.count())
        return;
    const BmpMenuItem &item = m_menu.item(position);
    if (!item.isChoosable() || !item.hasSubmenu())
        return;
    setHighlight(position);
    // A submenu already opened by hovering is kept; the Right key then only selects its first
    // choosable item.
    if (!m_child || m_childPosition != position) {
        closeChild();
        auto *child = new CBmpMenu(m_inherit ? m_sideWidth : 0, m_inherit, m_inherit ? m_sidePicture : QPixmap(),
                                   m_stretch, this);
        child->attach(*item.submenu);
        const QRect row = m_popup->itemRect(position);
        const QRect globalRow(m_popup->mapToGlobal(row.topLeft()), row.size());
        if (!child->open(globalRow.right() + 1, globalRow.top(), m_owner, globalRow, this)) {
            delete child;
            return;
        }
        m_child = child;
        m_childPosition = position;
    }
    if (selectFirst && m_child && m_child->m_popup)
        m_child->setHighlight(m_child->m_popup->nextChoosable(-1, +1));
}

void CBmpMenu::closeChild()
{
    if (!m_child)
        return;
    CBmpMenu *child = m_child;
    // Cleared before the teardown, so calls that come back during it find no child. Deletion is
    // deferred because the request may come from an event handler of the child's own popup.
    m_child = nullptr;
    m_childPosition = -1;
    child->tearDown();
    child->deleteLater();
    if (m_popup)
        m_popup->setFocus(Qt::PopupFocusReason);
}

void CBmpMenu::closeThis()
{
    if (m_parentMenu)
        m_parentMenu->closeChild();
}

void CBmpMenu::tearDown()
{
    // Set first so that popupHidden() and finish() ignore what the teardown itself sets off.
    m_closing = true;
    if (m_child) {
        CBmpMenu *child = m_child;
        m_child = nullptr;
        m_childPosition = -1;
        child->tearDown();
        child->deleteLater();
    }
    disconnect(m_focusWatch);
    disconnect(m_stateWatch);
    disconnect(m_ownerWatch);
    if (m_popup) {
        BmpMenuPopup *popup = m_popup;
        m_popup = nullptr;
        popup->detachMenu();
        popup->hide();
        popup->deleteLater();
    }
}

void CBmpMenu::finish(std::optional<int> command)
{
    // Only the menu that was tracked finishes, once.
    if (m_closing || !m_popup)
        return;
    m_chosen = command;
    // Hides the popups before the owner or a connected slot hears of the end.
    tearDown();
    QPointer<QWidget> owner = m_owner;
    if (BmpMenuOwner *iface = ownerInterface(owner))
        iface->menuLoopExited();
    if (command) {
        const int id = *command;
        // menuLoopExited() may have destroyed the owner, so the guarded pointer is tested again.
        if (owner && ownerInterface(owner)) {
            // Queued with the owner as context: the call is dropped if the owner is destroyed
            // first, and since id is copied it no longer needs this menu.
            QMetaObject::invokeMethod(
                owner,
                [owner, id] {
                    if (BmpMenuOwner *iface = ownerInterface(owner))
                        iface->menuCommand(id);
                },
                Qt::QueuedConnection);
        }
        emit commandChosen(id);
    }
    emit closed();
    if (m_loop)
        m_loop->quit();
}

void CBmpMenu::popupHidden()
{
    // Hidden by the window system or by the toolkit (not by this class):
    // the chain closes without a command.
    if (m_closing)
        return;
    cancel();
}

void CBmpMenu::unmatchedMnemonic(QChar ch)
{
    BmpMenuOwner *iface = ownerInterface(m_owner);
    if (!iface)
        return;
    const BmpMenuOwner::CharAnswer answer = iface->menuChar(ch, m_menu);
    // The default answer, Ignore, leaves the menu open. The position in an Execute answer counts
    // in this level's items, not the top menu's.
    if (answer.action == BmpMenuOwner::CharAnswer::Close)
        cancel();
    else if (answer.action == BmpMenuOwner::CharAnswer::Execute)
        choose(answer.position);
}
