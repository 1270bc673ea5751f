// Start-up of the program as an operator sees it: from launch until the main
// window is on the screen, then the process ends. The backdrop is hidden by
// the setting (in a settings folder of its own, written before the program
// starts). Prints the milliseconds to the shown window and the resident
// memory at that moment.
//
//     corvane-bench-startup            the program
//     corvane-bench-startup --minimal  a minimal Qt Widgets program with one dialog
//
// Time whole processes against each other with the system's own tools, e.g.
//     /usr/bin/time -v build/bench/corvane-bench-startup

#include "link/PortMap.h"
#include "ui/main/Application.h"
#include "ui/main/BackdropSetting.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSettings>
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

// The backdrop hidden by the setting, written as a plain file: saving it
// through the settings class would take its lock file and flush that to the
// disk, which can take longer than the program's own start-up steps and is
// no part of them.
void hideBackdropBySetting()
{
    const QString path = PortMap::userSettings()->fileName();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write("[backdrop]\nhidden=1\n");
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
    hideBackdropBySetting();
    if (!BackdropSetting::hidden()) {
        std::fprintf(stderr, "the backdrop setting did not take\n");
        return 1;
    }
    return Application::run(app);
}
