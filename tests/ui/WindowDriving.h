#pragma once

#include "model/ProgramImage.h"
#include "ui/controls/OwnerDrawListBox.h"
#include "ui/dialogs/ConnectDialog.h"
#include "ui/main/MainWindow.h"

#include <QDialog>
#include <QPushButton>
#include <QStringList>
#include <QTest>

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

// Clicks device `number` (from 1) of the window's device list, then
// double-clicks it: the Connect dialog opens.
inline void doubleClickDevice(MainWindow &window, int number)
{
    OwnerDrawListBox *devices = window.deviceList();
    const QRect r = devices->visualItemRect(devices->item(number - 1));
    QTest::mouseClick(devices->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(devices->viewport(), Qt::LeftButton, {}, r.center());
}
