#pragma once

#include "ui/dialogs/DialogPrompts.h"

#include <QString>
#include <QStringList>

// Everything the main window asks the operator through a modal window: the
// file dialogs, message boxes and the dialogs it runs. Tests put a recording
// version in its place, so that no modal loop waits for a click.
class UserPrompts : public DialogPrompts
{
public:
    // The chosen path, or empty when cancelled. Filter
    // "Speaker Controller Config(*.kvr)", default extension "kvr"; the save
    // dialog asks before replacing an existing file.
    virtual QString chooseOpenFile(QWidget *parent);
    virtual QString chooseSaveFile(QWidget *parent);

    // A file dialog for files other than configurations (filter texts).
    struct FileRequest {
        bool save = false;
        QString title;
        QStringList filters;   // name filters, the first one chosen at first
        QString defaultSuffix; // added to a name typed without one
    };
    struct FileChoice {
        QString path;   // empty when cancelled
        int filter = 0; // the name filter chosen, by its index
    };
    // The save dialog asks before replacing an existing file.
    virtual FileChoice chooseFile(QWidget *parent, const FileRequest &request);

    // A message box with an OK button.
    void showMessage(QWidget *parent, Icon icon, const QString &title, const QString &text) override;

    // Runs a dialog modally and returns its result.
    int execDialog(QDialog &dialog) override;
};
