#pragma once

#include <QList>
#include <QPixmap>
#include <QString>

#include <memory>

class BmpMenuModel;

// One entry of a bitmap menu.
struct BmpMenuItem {
    QString text;           // "&" marks the mnemonic letter, "&&" is a literal "&"
    int command = 0;        // delivered to the owner when chosen
    QPixmap picture;        // shown while unchecked
    QPixmap checkedPicture; // shown while checked (the unchecked one when empty)
    bool enabled = true;    // false: grayed, cannot be chosen
    bool checked = false;
    bool separator = false;
    std::shared_ptr<BmpMenuModel> submenu;

    bool hasSubmenu() const { return submenu != nullptr; }
    bool isChoosable() const { return enabled && !separator; }
    // The letter after "&" (null when there is none).
    QChar mnemonic() const;
};

// The contents of a CBmpMenu: items in order, each with its command,
// pictures and state. Submenus are menus of their own.
//
//     BmpMenuModel menu;
//     menu.addItem("&Program Restore", 65535);
//     menu.addItem("&Program List ", 32771);
//     menu.setPictures(0, restorePicture);
//     menu.setEnabled(65535, connected);
class BmpMenuModel
{
public:
    // Appends an item; returns its position.
    int addItem(const QString &text, int command, const QPixmap &picture = QPixmap());
    int addSeparator();
    // Appends an item that opens a submenu and returns the submenu to fill.
    BmpMenuModel &addSubmenu(const QString &text, const QPixmap &picture = QPixmap());

    int count() const { return int(m_items.size()); }
    bool isEmpty() const { return m_items.isEmpty(); }
    const BmpMenuItem &item(int position) const { return m_items.at(position); }
    BmpMenuItem &item(int position) { return m_items[position]; }
    const QList<BmpMenuItem> &items() const { return m_items; }

    // Position of the item with this command, -1 when there is none.
    int positionOf(int command) const;

    // By command, as the owner enables or grays its items; false when no
    // item has that command.
    bool setEnabled(int command, bool enabled);
    bool setChecked(int command, bool checked);
    // By position: the pictures of the item (checked defaults to unchecked).
    bool setPictures(int position, const QPixmap &unchecked, const QPixmap &checked = QPixmap());

    static QChar mnemonicOf(const QString &text);

private:
    QList<BmpMenuItem> m_items;
};
