#pragma once

#include <QChar>

class BmpMenuModel;

// What a window that owns a CBmpMenu may hear of it. The owner passed to
// CBmpMenu::track() receives these calls when it implements this interface
// (next to being a QWidget); every call but menuCommand() has a default that
// does nothing.
class BmpMenuOwner
{
public:
    // The answer to an unmatched mnemonic.
    struct CharAnswer {
        enum Action { Ignore, Close, Execute };
        Action action = Ignore;
        int position = -1; // with Execute: the item to choose
    };

    virtual ~BmpMenuOwner() = default;

    // The chosen item's command, delivered through the owner's event queue
    // after the menu has closed, as any other menu command of the window.
    virtual void menuCommand(int command) = 0;

    // A menu (or submenu) is about to show.
    virtual void menuInit(const BmpMenuModel &menu, bool submenu)
    {
        Q_UNUSED(menu)
        Q_UNUSED(submenu)
    }
    virtual void menuLoopEntered() { }
    // The highlighted item changed (-1: none).
    virtual void menuSelect(int position, int command)
    {
        Q_UNUSED(position)
        Q_UNUSED(command)
    }
    // A character matched no mnemonic of the menu.
    virtual CharAnswer menuChar(QChar ch, const BmpMenuModel &menu)
    {
        Q_UNUSED(ch)
        Q_UNUSED(menu)
        return {};
    }
    virtual void menuLoopExited() { }
};
