#pragma once

#include <QHash>
#include <QObject>
#include <QPushButton>

#include <functional>

class DeferredAction;
class DialogUnits;
class QWidget;

// The command buttons of the main window: "Input Select" in the System
// Block and the row along the bottom. None takes Enter. The buttons that
// open a menu, a file dialog or the catalogue only arm their action, which
// runs 50 ms later, once the click has been handled.
class CommandButtons : public QObject
{
    Q_OBJECT

public:
    enum Id {
        Exit = 3,
        FileOpen = 1002,
        FileSave = 1003,
        Program = 1006,
        Device = 1007,
        ShowDesktop = 1008,
        CustomConfiguration = 1009,
        InputSelect = 1255,
    };
    static constexpr int DeferredMs = 50;

    // The buttons are children of `window`, placed in its dialog units.
    CommandButtons(QWidget *window, const DialogUnits &units);

    QPushButton *button(int id) const { return m_buttons.value(id); }
    QList<int> ids() const { return m_buttons.keys(); }

    // `action` runs when the button is clicked.
    void onClick(int id, std::function<void()> action);
    // `action` runs DeferredMs after the button was last clicked.
    void onDeferredClick(int id, std::function<void()> action);
    // The deferral of a button given onDeferredClick(), else nullptr.
    DeferredAction *deferred(int id) const { return m_deferred.value(id); }

private:
    QPushButton *add(int id, const QString &text, const QRect &place);

    QHash<int, QPushButton *> m_buttons;
    QHash<int, DeferredAction *> m_deferred;
};
