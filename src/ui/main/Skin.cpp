#include "Skin.h"

#include <QApplication>
#include <QFile>
#include <QPalette>
#include <QTemporaryDir>

namespace Skin {

QString loadFromTemporaryFile()
{
    QFile resource(QStringLiteral(":/skins/%1.qss").arg(QLatin1String(Name)));
    if (!resource.open(QIODevice::ReadOnly))
        return {};
    const QByteArray skin = resource.readAll();

    // A folder of our own (mode 0700, random name): nobody else can plant or
    // swap a file under the fixed name while it is being read back.
    QTemporaryDir dir;
    if (!dir.isValid())
        return {};
    const QString path = dir.filePath(QLatin1String(FileName));
    {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(skin) != skin.size())
            return {};
    }
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    const QString sheet = QString::fromUtf8(in.readAll());
    in.close();
    QFile::remove(path);
    return sheet;
}

void apply(QApplication &app, const QString &styleSheet)
{
    QPalette pal = app.palette();
    pal.setColor(QPalette::Window, QColor(58, 64, 73));
    pal.setColor(QPalette::WindowText, QColor(226, 230, 236));
    pal.setColor(QPalette::Button, QColor(92, 99, 110));
    pal.setColor(QPalette::ButtonText, QColor(236, 238, 242));
    pal.setColor(QPalette::Base, QColor(16, 18, 21));
    pal.setColor(QPalette::Text, QColor(236, 238, 242));
    pal.setColor(QPalette::Highlight, QColor(85, 170, 255));
    pal.setColor(QPalette::HighlightedText, Qt::black);
    pal.setColor(QPalette::Light, QColor(140, 148, 160));
    pal.setColor(QPalette::Midlight, QColor(110, 118, 130));
    pal.setColor(QPalette::Mid, QColor(70, 76, 86));
    pal.setColor(QPalette::Dark, QColor(34, 38, 44));
    pal.setColor(QPalette::Shadow, QColor(10, 11, 13));
    pal.setColor(QPalette::Disabled, QPalette::WindowText, QColor(130, 136, 146));
    pal.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(130, 136, 146));
    pal.setColor(QPalette::Disabled, QPalette::Text, QColor(130, 136, 146));
    app.setPalette(pal);
    if (!styleSheet.isEmpty())
        app.setStyleSheet(styleSheet);
}

} // namespace Skin
