#pragma once

#include "files/SafeFile.h"

#include <QBuffer>
#include <QPixmap>
#include <QString>

#include <cstdio>

// Writes a picture of the screen as PNG, whatever the file's name says, and
// only once it is whole: a file that was there stays as it was when the
// picture cannot be written.
inline bool saveShot(const QPixmap &shot, const QString &file)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (shot.isNull() || !shot.save(&buffer, "PNG")) {
        std::fprintf(stderr, "cannot save %s: the picture is empty\n", qPrintable(file));
        return false;
    }
    const SafeFile::Result written = SafeFile::write(file, png);
    if (!written.ok()) {
        std::fprintf(stderr, "cannot save %s: %s\n", qPrintable(file), qPrintable(written.reason));
        return false;
    }
    return true;
}
