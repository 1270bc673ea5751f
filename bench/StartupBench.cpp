// Start-up of the program as an operator sees it: from launch until the main
// window is on the screen, then the process ends. The backdrop is hidden by
// the setting (in a settings folder of its own). Prints the milliseconds to
// the shown window and the resident memory at that moment.
//
//     corvane-bench-startup            the program
//     corvane-bench-startup --minimal  a minimal Qt Widgets program with one dialog
//
// Time whole processes against each other with the system's own tools, e.g.
//     /usr/bin/time -v build/bench/corvane-bench-startup

#include "ui/main/Application.h"
#include "ui/main/BackdropSetting.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace {

long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

QElapsedTimer sinceLaunch;

// Ends the modal loop of whatever dialog is up as soon as it is shown.
void closeWhenShown()
{
    QTimer::singleShot(0, [] {
        QWidget *modal = QApplication::activeModalWidget();
        auto *dialog = qobject_cast<QDialog *>(modal);
        if (!dialog || !dialog->isVisible()) {
            closeWhenShown();
            return;
        }
        std::printf("shown after %lld ms, resident %ld KiB\n", sinceLaunch.elapsed(), residentKiB());
        std::fflush(stdout);
        dialog->done(0);
    });
}

} // namespace

int main(int argc, char **argv)
{
    sinceLaunch.start();
    const bool minimal = argc > 1 && qstrcmp(argv[1], "--minimal") == 0;
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());

    QApplication app(argc, argv);
    closeWhenShown();
    if (minimal) {
        QDialog dialog;
        auto *layout = new QVBoxLayout(&dialog);
        layout->addWidget(new QLabel(QStringLiteral("Hello")));
        dialog.exec();
        return 0;
    }
    BackdropSetting::setHidden(true);
    return Application::run(app);
}
