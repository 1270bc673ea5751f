#pragma once

#include <QDialog>

class QGroupBox;
class QPushButton;
class QRadioButton;

// The question behind "Protection" and "Recall Lock" of the program list: a
// group of two radio buttons, OK and Cancel. Its value is the index of the
// checked button, 0 for the first ("Disprotect", "Unlock") and 1 for the
// second ("Protect", "Lock"); it starts at the slot's flag.
class SlotFlagDialog : public QDialog
{
    Q_OBJECT

public:
    struct Texts {
        QString caption;
        QString group;
        QString first; // index 0
        int firstId = 0;
        QString second; // index 1
        int secondId = 0;
    };

    SlotFlagDialog(const Texts &texts, int initialIndex, QWidget *parent = nullptr);

    // 0 or 1, as checked.
    int choice() const;

    QRadioButton *firstButton() const { return m_first; }
    QRadioButton *secondButton() const { return m_second; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    QGroupBox *m_group;
    QRadioButton *m_first;
    QRadioButton *m_second;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};
