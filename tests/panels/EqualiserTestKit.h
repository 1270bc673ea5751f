#pragma once

#include "PanelHost.h"

#include "ui/controls/FilteredEdit.h"
#include "ui/controls/HandCursorPicture.h"
#include "ui/panels/BandEditor.h"
#include "ui/panels/BandScrollBar.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QTest>
#include <QTimer>

// The program's own look (its skin), so that the panels' controls have the
// sizes they have on the screen: the scroll bars' arrows and thumbs.
inline bool applyProgramSkin()
{
    Q_INIT_RESOURCE(resources);
    QFile skin(QStringLiteral(":/skins/Dialog.qss"));
    if (!skin.open(QIODevice::ReadOnly))
        return false;
    qApp->setStyleSheet(QString::fromUtf8(skin.readAll()));
    return true;
}

// Real mouse and key events on the band editor of an equaliser panel.
namespace EqualiserTestKit {

using Field = EqualiserBands::Field;

// Shows the page area as the active window, so that the focus moves as it
// does on the screen.
inline bool activate(PanelHost &host)
{
    host.pageArea()->activateWindow();
    return QTest::qWaitForWindowActive(host.pageArea());
}

// Waits until the application has made `window` its active window (the
// window system may report it active a little earlier).
inline bool becameActive(QWidget *window)
{
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
}

// How the panel's window loses the focus while the operator is typing.
enum class FocusLoss {
    OtherWindow, // another window of the program becomes active
    ModalDialog, // a modal dialog opens over the window
};

// Takes the focus away from the page area's window as `how` says, runs
// `whileAway` while it is away, and gives the window the focus back.
template <typename WhileAway> void loseWindowFocus(PanelHost &host, FocusLoss how, WhileAway whileAway)
{
    if (how == FocusLoss::OtherWindow) {
        QWidget other;
        other.resize(100, 100);
        other.show();
        other.activateWindow();
        QVERIFY(becameActive(&other));
        whileAway();
    } else {
        QDialog dialog(host.pageArea());
        bool shown = false;
        QTimer::singleShot(0, &dialog, [&] {
            shown = becameActive(&dialog);
            whileAway();
            dialog.accept();
        });
        dialog.exec();
        QVERIFY(shown);
    }
    QVERIFY(activate(host));
}

inline void click(QWidget *widget, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseClick(widget, button, {}, widget->rect().center());
}

inline void clickPart(BandScrollBar *bar, QStyle::SubControl part)
{
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->partRect(part).center());
}

inline void lineUp(BandScrollBar *bar)
{
    clickPart(bar, QStyle::SC_ScrollBarSubLine);
}
inline void lineDown(BandScrollBar *bar)
{
    clickPart(bar, QStyle::SC_ScrollBarAddLine);
}

// Clicks into the field (which selects its text), types `text` and ends the
// entry with `key`.
inline void type(FilteredEdit *edit, const QString &text, Qt::Key key = Qt::Key_Tab)
{
    click(edit);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, key);
}

// Chooses a band through whichever of its selectors is showing.
inline void choose(BandEditor &editor, int band)
{
    HandCursorPicture *selector
        = editor.inUseSelector(band)->isHidden() ? editor.idleSelector(band) : editor.inUseSelector(band);
    click(selector);
}

// "%03d"
inline QByteArray n3(int v)
{
    return QByteArray::number(v).rightJustified(3, '0');
}

// "%02d"
inline QByteArray n2(int v)
{
    return QByteArray::number(v).rightJustified(2, '0');
}

// The body of a whole band as the device takes it.
inline QByteArray bandBody(const char *code, char channel, int band, int type, const PeqBand &b)
{
    return QByteArray(code) + channel + n2(band) + n3(type) + n3(b.freqIndex) + n3(b.levelIndex) + n3(b.qIndex);
}

inline QByteArray fieldBody(const char *code, char channel, int band, int value)
{
    return QByteArray(code) + channel + n2(band) + n3(value);
}

// Pixels of `colour` on the graph picture above and below one row.
inline int pixelsOffRow(const QImage &image, QRgb colour, int row)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (y != row && image.pixel(x, y) == colour)
                ++count;
    return count;
}

inline int pixelsOnRow(const QImage &image, QRgb colour, int row)
{
    int count = 0;
    for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, row) == colour)
            ++count;
    return count;
}

} // namespace EqualiserTestKit
