#pragma once

#include "ui/controls/OwnerDrawListBox.h"

#include "ui/dialogs/ConnectDialog.h"
#include "ui/main/UserPrompts.h"
#include <QPushButton>

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTest>

#include <functional>

// Answers the main window's questions without a modal loop: file dialogs
// return the paths queued, message boxes are recorded, and dialogs are handed
// to a function of the test (default: rejected at once).
class RecordingPrompts : public UserPrompts
{
public:
    struct Message {
        Icon icon;
        QString title;
        QString text;
    };

    QString openPath;
    QString savePath;
    QList<Message> messages;
    QList<QString> dialogTitles;
    std::function<int(QDialog &)> onDialog;
    int chosenFilter = 0; // what chooseFile() answers with the paths above
    QList<FileRequest> fileRequests;

    QString chooseOpenFile(QWidget *) override { return openPath; }
    QString chooseSaveFile(QWidget *) override { return savePath; }
    FileChoice chooseFile(QWidget *, const FileRequest &request) override
    {
        fileRequests.append(request);
        return {request.save ? savePath : openPath, chosenFilter};
    }
    void showMessage(QWidget *, Icon icon, const QString &title, const QString &text) override
    {
        messages.append({icon, title, text});
    }
    int execDialog(QDialog &dialog) override
    {
        dialogTitles.append(dialog.windowTitle());
        return onDialog ? onDialog(dialog) : int(QDialog::Rejected);
    }
};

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
