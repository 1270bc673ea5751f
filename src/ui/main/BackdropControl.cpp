/*
 * Makes, shows and hides the backdrop and keeps the main window's style, the stored choice and the
 * button text in step with it. start() follows the stored choice; toggle() and a close by the
 * window system change it through setHidden(), which stores and announces it. If the backdrop
 * cannot be made, the control turns unavailable and toggle() does nothing from then on.
 */
#include "BackdropControl.h"

#include "BackdropSetting.h"
#include "BackdropWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

BackdropControl::BackdropControl(QWidget *mainWindow, std::function<void(bool)> restyle, bool enabled, int stepDelayMs)
    : m_mainWindow(mainWindow)
    , m_restyle(std::move(restyle))
    , m_stepDelayMs(stepDelayMs)
    , m_available(enabled)
{ }

BackdropControl::~BackdropControl()
{
    destroy();
}

QString BackdropControl::buttonText() const
{
    if (!m_available)
        return QStringLiteral("Show  Desktop");
    return m_hidden ? QStringLiteral("Show Desktop") : QStringLiteral("Hide Desktop");
}

void BackdropControl::start()
{
    if (!m_available)
        return;
    m_hidden = BackdropSetting::hidden();
    if (!m_hidden) {
        if (!make(m_stepDelayMs)) {
            m_available = false;
            m_hidden = false;
        } else {
            m_restyle(true);
            // Centre on centre: on a 1920 x 1080 screen at 0, 0 an 800 x 600 window moves to 959 -
            // 399 = 560, 539 - 299 = 240.
            if (QScreen *screen = QGuiApplication::primaryScreen())
                m_mainWindow->move(screen->geometry().center() - m_mainWindow->rect().center());
        }
    }
    emit changed();
}

void BackdropControl::toggle()
{
    if (!m_available)
        return;
    if (m_hidden) {
        // No backdrop exists yet if the setting hid it at start-up; it is made now, with no wait
        // between the fade steps.
        if (!m_window && !make(0)) {
            m_available = false;
            m_hidden = false;
            emit changed();
            return;
        }
        m_restyle(true);
        m_window->show();
        m_mainWindow->raise();
        m_mainWindow->activateWindow();
        setHidden(false);
    } else {
        m_restyle(false);
        if (m_window)
            m_window->hide();
        setHidden(true);
    }
}

void BackdropControl::destroy()
{
    // The QPointer is null after the first delete, so the destructor's call after an earlier
    // destroy() does nothing.
    delete m_window;
}

bool BackdropControl::make(int stepDelayMs)
{
    auto *backdrop = new BackdropWindow;
    if (!backdrop->create(stepDelayMs)) {
        delete backdrop;
        return false;
    }
    m_window = backdrop;
    connect(backdrop, &BackdropWindow::closedByUser, this, &BackdropControl::closedByUser);
    return true;
}

void BackdropControl::closedByUser()
{
    // The window system closed it: as after "Hide Desktop", the main window
    // takes the taskbar button back.
    m_restyle(false);
    setHidden(true);
}

void BackdropControl::setHidden(bool hidden)
{
    m_hidden = hidden;
    BackdropSetting::setHidden(hidden);
    emit changed();
}
