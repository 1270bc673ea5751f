#pragma once

#include "ui/main/UserPrompts.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Answers the questions of the main window and of the dialogs without a
// modal loop: file dialogs return the paths queued, message boxes are
// recorded, and dialogs are handed to a function of the test (default:
// rejected at once).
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
    QStringList dialogTitles;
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

    // The messages as "title: text".
    QStringList texts() const
    {
        QStringList out;
        for (const Message &m : messages)
            out << m.title + QLatin1String(": ") + m.text;
        return out;
    }
};
