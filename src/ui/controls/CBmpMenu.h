#pragma once

#include "ui/controls/BmpMenuModel.h"

#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QRect>

#include <optional>

class BmpMenuPopup;
class QEventLoop;
class QWidget;

// A popup menu with one row per item, each with its picture, and an
// optional side picture strip. It lives on the caller's stack for one
// track() call:
//
//     CBmpMenu menu;                       // no side picture
//     menu.attach(programMenu);            // a BmpMenuModel
//     menu.track(pos.x() - 10, pos.y() - 50, this);
//
// The chosen command reaches the owner through BmpMenuOwner::menuCommand()
// (posted, after the menu has closed) when the owner implements that
// interface, and through the commandChosen() signal in any case. Grayed
// items and separators cannot be chosen.
//
// Keys: Up / Down move the highlight, Enter chooses it, a mnemonic letter
// chooses its item (several items with the same letter: the highlight moves
// to the next of them), Right opens a submenu, Left closes one, Escape and
// Alt close the whole chain. A click outside the menus or the activation of
// another window closes the chain without a command.
class CBmpMenu : public QObject
{
    Q_OBJECT
public:
    explicit CBmpMenu(int sideWidth = 0, bool inherit = false, const QPixmap &sidePicture = QPixmap(),
                      bool stretch = false, QObject *parent = nullptr);
    ~CBmpMenu() override;

    void attach(const BmpMenuModel &menu);
    BmpMenuModel detach();
    const BmpMenuModel &menu() const { return m_menu; }

    int sideWidth() const { return m_sideWidth; }
    QPixmap sidePicture() const { return m_sidePicture; }
    bool stretchesSidePicture() const { return m_stretch; }
    bool inheritsSidePicture() const { return m_inherit; }

    // Shows the popup with its top-left corner at (x, y) (global pixels,
    // moved to stay on the screen), runs until it closes and returns
    // whether it could be shown. A valid exclude rectangle (the parent
    // item of a submenu) places the popup beside it instead.
    bool track(int x, int y, QWidget *owner, const QRect &exclude = QRect());
    // The same without waiting: returns at once; closed() tells the end.
    bool popup(int x, int y, QWidget *owner, const QRect &exclude = QRect());
    // Closes this menu and the whole chain without a command.
    void cancel();

    bool isOpen() const;
    // The popup window while open (for placement and tests).
    QWidget *popupWidget() const;
    // The open submenu, if any.
    CBmpMenu *openChild() const { return m_child; }
    // Row of an item in popup coordinates (empty when closed).
    QRect itemRect(int position) const;
    int highlighted() const;

    // The command chosen by the last track() or popup(), if any.
    std::optional<int> chosenCommand() const { return m_chosen; }

    // Placement of a top-level popup of size at the point: moved left by its
    // width past the right edge of the screen, up by its height past the
    // bottom, and never beyond the left or top edge.
    static QPoint placeTopLevel(QPoint at, QSize size, const QRect &screen);
    // Placement of a submenu beside its parent item: right going down,
    // right going up, left going down, left going up; the first that fits.
    static QPoint placeSubmenu(const QRect &parentItem, QSize size, const QRect &screen);

signals:
    // The chosen command; emitted by the menu that track() or popup() was
    // called on, for items of its submenus too.
    void commandChosen(int command);
    void highlightChanged(int position);
    void closed();

private:
    friend class BmpMenuPopup;

    bool open(int x, int y, QWidget *owner, const QRect &exclude, CBmpMenu *parentMenu);
    CBmpMenu *root();
    void choose(int position);
    void setHighlight(int position);
    void openSubmenu(int position, bool selectFirst);
    void closeChild();
    void closeThis(); // Left in a submenu: only this level
    void finish(std::optional<int> command);
    void tearDown();
    void popupHidden();
    void unmatchedMnemonic(QChar ch);
    static bool isMenuWindow(const QWindow *window);

    int m_sideWidth;
    bool m_inherit;
    QPixmap m_sidePicture;
    bool m_stretch;
    BmpMenuModel m_menu;

    QPointer<QWidget> m_owner;
    CBmpMenu *m_parentMenu = nullptr;
    QPointer<CBmpMenu> m_child;
    int m_childPosition = -1;
    QPointer<BmpMenuPopup> m_popup;
    QEventLoop *m_loop = nullptr;
    std::optional<int> m_chosen;
    bool m_closing = false;
    QMetaObject::Connection m_focusWatch;
    QMetaObject::Connection m_stateWatch;
    QMetaObject::Connection m_ownerWatch;
};
