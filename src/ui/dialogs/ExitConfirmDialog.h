#pragma once

#include <QDialog>

class DialogUnits;
class QLabel;
class QPushButton;

// "Exit Confirm": the question before the program ends. OK accepts, Cancel
// rejects; Enter is OK (the default button), Escape is Cancel. What happens
// after OK (the farewell to the device, closing the windows) is the caller's.
//
//     ExitConfirmDialog question(mainWindow);
//     if (question.exec() == QDialog::Accepted) { ExitFarewell(context).run(); ... }
class ExitConfirmDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ExitConfirmDialog(QWidget *parent = nullptr);

    // The dialog's font: the dialog font at 10 points instead of 8.
    static QFont dialogFont();
    // Dialog units of that font; the layout is measured in them.
    static DialogUnits units();

    QLabel *picture() const { return m_picture; }
    QLabel *question() const { return m_question; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    QLabel *m_picture;
    QLabel *m_question;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};
