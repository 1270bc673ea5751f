/*
 * Reads the scale through a checked cast, so a missing or console-only application gives 1.
 */
#include "Artwork.h"

#include <QGuiApplication>

namespace Artwork {

qreal pictureRatio()
{
    const auto *app = qobject_cast<const QGuiApplication *>(QCoreApplication::instance());
    const qreal ratio = app ? app->devicePixelRatio() : 1.0;
    return ratio > 0 ? ratio : 1.0;
}

} // namespace Artwork
