#include "BackdropWindow.h"

#include "resources/Artwork.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QTimer>

namespace {

const char *const MainWindowCaption = "Corvane V1.0b     ";

} // namespace

BackdropWindow::BackdropWindow(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , m_picture(Artwork::backdropPicture())
{
    setWindowTitle(QLatin1String(Caption));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setObjectName(QStringLiteral("BackdropWindow"));
}

bool BackdropWindow::create(int stepDelayMs)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    setGeometry(screen->geometry());
    m_alpha = 0;
    m_faded = false;
    show();
    raise();
    // The fade holds the program, as it always has: nothing but painting
    // runs until the picture is in.
    for (int step = 0; step < FadeSteps; ++step) {
        m_alpha = step * AlphaStep;
        repaint();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (stepDelayMs > 0)
            QThread::msleep(ulong(stepDelayMs));
    }
    m_faded = true;
    update();
    return true;
}

QWidget *BackdropWindow::findMainWindow()
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows)
        if (w->windowTitle() == QLatin1String(MainWindowCaption))
            return w;
    return nullptr;
}

void BackdropWindow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (m_faded) {
        p.drawImage(0, 0, m_picture);
        keepMainWindowAbove();
    } else {
        p.setOpacity(m_alpha / 255.0);
        p.drawImage(0, 0, m_picture);
    }
}

void BackdropWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A click on the backdrop activates it without a repaint: the main
    // window comes back on top all the same.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_faded)
        keepMainWindowAbove();
}

void BackdropWindow::closeEvent(QCloseEvent *event)
{
    // Closed from the window system (Alt+F4, the taskbar): the backdrop only
    // hides, as with "Hide Desktop"; the program destroys it at exit.
    event->ignore();
    hide();
    emit closedByUser();
}

void BackdropWindow::keepMainWindowAbove()
{
    // After the paint, not inside it: raising another window repaints.
    QTimer::singleShot(0, this, [] {
        if (QWidget *main = findMainWindow(); main && main->isVisible())
            main->raise();
    });
}
