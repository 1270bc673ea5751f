#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class BackdropWindow;
class QWidget;

// The full-screen backdrop behind the main window and the operator's choice
// to show it or not ("Show Desktop" / "Hide Desktop"), kept in the program's
// settings. While the backdrop shows, it has the taskbar button and the main
// window is a tool window; while it is hidden, the main window has its own.
//
// A backdrop the setting hides is not made at start-up (its fade would hold
// the program for nothing); the first "Show Desktop" makes it.
class BackdropControl : public QObject
{
    Q_OBJECT

public:
    // `restyle(true)` gives the main window the tool-window style, false the
    // normal one. With `enabled` false there is no backdrop at all (tests).
    BackdropControl(QWidget *mainWindow, std::function<void(bool toolWindow)> restyle, bool enabled, int stepDelayMs);
    ~BackdropControl() override;

    // At start-up: read the setting and, unless it hides the backdrop, make
    // the backdrop (its fade runs now) and centre the main window.
    void start();
    // "Show  Desktop": show a hidden backdrop or hide a shown one, and write
    // the setting. Nothing happens when there is no backdrop to be had.
    void toggle();
    // At exit.
    void destroy();

    BackdropWindow *window() const { return m_window; }
    // The setting: the operator hid the backdrop.
    bool hidden() const { return m_hidden; }
    // A backdrop exists or can be made on demand.
    bool available() const { return m_available; }
    // The text of the "Show  Desktop" button.
    QString buttonText() const;

signals:
    // The button text or the window style may have changed.
    void changed();

private:
    bool make(int stepDelayMs);
    void closedByUser();
    void setHidden(bool hidden);

    QWidget *m_mainWindow;
    std::function<void(bool)> m_restyle;
    int m_stepDelayMs;
    QPointer<BackdropWindow> m_window;
    bool m_available;
    bool m_hidden = false;
};
