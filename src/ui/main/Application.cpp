#include "Application.h"

#include "MainWindow.h"
#include "Skin.h"
#include "ui/controls/DialogUnits.h"

#include "model/ProgramImage.h"

#include <QApplication>

static void initResources()
{
    Q_INIT_RESOURCE(resources);
}

namespace Application {

int run(QApplication &app)
{
    initResources();
    app.setApplicationName(QStringLiteral("Corvane"));
    app.setFont(DialogUnits::dialogFont());
    Skin::apply(app, Skin::loadFromTemporaryFile());

    // The one program image of the process, at its start-up values before
    // anything reads it.
    static ProgramImage image;
    image.resetToDefaults();

    MainWindow window(image);
    window.exec();
    return 0;
}

} // namespace Application
