#pragma once

#include <QPushButton>

// A push button that shows the pointing hand while the pointer is over it
// (command buttons of the main window and of the small dialogs).
class HandCursorButton : public QPushButton
{
    Q_OBJECT
public:
    explicit HandCursorButton(QWidget *parent = nullptr);
    explicit HandCursorButton(const QString &text, QWidget *parent = nullptr);
};
