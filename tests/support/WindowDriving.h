#pragma once

#include "model/ProgramImage.h"
#include "ui/controls/CBmpMenu.h"
#include "ui/controls/OwnerDrawListBox.h"
#include "ui/dialogs/ConnectDialog.h"
#include "ui/main/MainWindow.h"

#include <QDialog>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <functional>

// The main window driven as the operator drives it, for the tests that run
// it against the virtual device.

// The fields whose values differ, by name, with both values.
inline QStringList fieldDifferences(const ProgramImage &a, const ProgramImage &b)
{
    QStringList out;
    for (const FieldInfo &f : ProgramImage::rangedFields()) {
        const quint32 va = f.size == 4 ? a.u32(f.offset) : a.byte(f.offset);
        const quint32 vb = f.size == 4 ? b.u32(f.offset) : b.byte(f.offset);
        if (va != vb)
            out << QStringLiteral("%1: %2 / %3").arg(f.label()).arg(va).arg(vb);
    }
    return out;
}

// The window's parts for a test: its questions go to `prompts`, no backdrop,
// and COM1 is `portPath`; the serial adapter and waits are the program's own.
inline MainWindow::Parts partsOnPort(UserPrompts &prompts, const QString &portPath)
{
    MainWindow::Parts parts;
    parts.prompts = &prompts;
    parts.backdrop = false;
    parts.ports.paths = [portPath] { return QStringList{portPath, QString(), QString(), QString(), QString()}; };
    return parts;
}

// Answers the Connect dialog as the operator does: the first port entry,
// then "Connect". With `entries`, the texts of the port entries are kept.
inline int connectOnFirstPort(QDialog &dialog, QStringList *entries = nullptr)
{
    auto *connect = qobject_cast<ConnectDialog *>(&dialog);
    if (!connect)
        return int(QDialog::Rejected);
    connect->show();
    OwnerDrawListBox *list = connect->portList();
    for (int i = 0; entries && i < list->count(); ++i)
        *entries << list->item(i)->text();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    QTest::mouseClick(connect->connectButton(), Qt::LeftButton);
    return connect->result();
}

// Answers the Connect dialog with a click on "Disconnect".
inline int disconnectInDialog(QDialog &dialog)
{
    auto *connect = qobject_cast<ConnectDialog *>(&dialog);
    if (!connect)
        return int(QDialog::Rejected);
    connect->show();
    QTest::mouseClick(connect->disconnectButton(), Qt::LeftButton);
    return connect->result();
}

// What an open menu shows.
struct MenuSeen {
    QStringList texts;
    QList<bool> enabled;
    QList<bool> pictures;
    QPoint at;
};

// Clicks a command button of the window ("Program" 1006, "Device" 1007) and
// runs `act` on its menu once it is open (the menu is cancelled afterwards
// if still open); returns what the menu showed.
inline MenuSeen throughMenu(MainWindow &window, int buttonId, const std::function<void(CBmpMenu &)> &act = {})
{
    MenuSeen seen;
    bool done = false;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
        CBmpMenu *menu = window.menus().openMenu();
        if (!menu || !menu->isOpen())
            return;
        watch.stop();
        for (const BmpMenuItem &item : menu->menu().items()) {
            seen.texts << item.text;
            seen.enabled << item.enabled;
            seen.pictures << !item.picture.isNull();
        }
        seen.at = menu->popupWidget()->pos();
        if (act)
            act(*menu);
        if (menu->isOpen())
            menu->cancel();
        done = true;
    });
    watch.start();
    qobject_cast<QPushButton *>(window.button(buttonId))->click();
    // The menu opens 50 ms after the click and runs its own loop.
    if (!QTest::qWaitFor([&] { return done; }, 3000))
        qWarning("the menu never opened");
    return seen;
}

// Clicks device `number` (from 1) of the window's device list, then
// double-clicks it: the Connect dialog opens.
inline void doubleClickDevice(MainWindow &window, int number)
{
    OwnerDrawListBox *devices = window.deviceList();
    const QRect r = devices->visualItemRect(devices->item(number - 1));
    QTest::mouseClick(devices->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(devices->viewport(), Qt::LeftButton, {}, r.center());
}
