#pragma once

#include "ui/main/UserPrompts.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

// Answers the main window's questions without a modal loop: file dialogs
// return the paths queued, message boxes are recorded, and dialogs are handed
// to a function of the test (default: rejected at once).
class RecordingPrompts : public UserPrompts {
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

    QString chooseOpenFile(QWidget *) override { return openPath; }
    QString chooseSaveFile(QWidget *) override { return savePath; }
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
