/*
 * Keeps the ordered items of one menu and finds them by position or by command. Items are only
 * appended here, so a position returned by an add call keeps naming the same item. Command lookups
 * share positionOf(), which takes the first match and does not look inside submenus.
 */
#include "ui/controls/BmpMenuModel.h"

QChar BmpMenuItem::mnemonic() const
{
    return BmpMenuModel::mnemonicOf(text);
}

QChar BmpMenuModel::mnemonicOf(const QString &text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != u'&')
            continue;
        // Skips both characters of the pair, so "A&&B &Close" gives C. A lone "&" at the very end
        // is never reached.
        if (text.at(i + 1) == u'&') {
            ++i; // literal "&"
            continue;
        }
        return text.at(i + 1);
    }
    return QChar();
}

int BmpMenuModel::addItem(const QString &text, int command, const QPixmap &picture)
{
    BmpMenuItem item;
    item.text = text;
    item.command = command;
    item.picture = picture;
    m_items.append(item);
    return count() - 1;
}

int BmpMenuModel::addSeparator()
{
    BmpMenuItem item;
    item.separator = true;
    item.enabled = false;
    m_items.append(item);
    return count() - 1;
}

BmpMenuModel &BmpMenuModel::addSubmenu(const QString &text, const QPixmap &picture)
{
    BmpMenuItem item;
    item.text = text;
    item.picture = picture;
    // The submenu lives on the heap, so the returned reference survives later appends to m_items;
    // copies of this model share it.
    item.submenu = std::make_shared<BmpMenuModel>();
    m_items.append(item);
    return *m_items.last().submenu;
}

int BmpMenuModel::positionOf(int command) const
{
    for (int i = 0; i < count(); ++i) {
        const BmpMenuItem &it = m_items.at(i);
        if (!it.separator && !it.hasSubmenu() && it.command == command)
            return i;
    }
    return -1;
}

bool BmpMenuModel::setEnabled(int command, bool enabled)
{
    const int position = positionOf(command);
    if (position < 0)
        return false;
    m_items[position].enabled = enabled;
    return true;
}

bool BmpMenuModel::setChecked(int command, bool checked)
{
    const int position = positionOf(command);
    if (position < 0)
        return false;
    m_items[position].checked = checked;
    return true;
}

bool BmpMenuModel::setPictures(int position, const QPixmap &unchecked, const QPixmap &checked)
{
    if (position < 0 || position >= count())
        return false;
    m_items[position].picture = unchecked;
    m_items[position].checkedPicture = checked;
    return true;
}
