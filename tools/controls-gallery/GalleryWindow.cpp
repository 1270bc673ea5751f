/*
 * Builds a grid of titled sections holding sample controls and, alongside them, a list of named
 * closures that can each produce one picture. The section builders place widgets and append to
 * m_shots; nothing is grabbed until writePngs runs the closures in the order they were added. The
 * closures hold plain pointers to widgets that the layouts have given to this window, so those
 * widgets must live as long as the window does. Menus differ: their popups are created, driven by
 * key presses and closed inside the closure. Focus and popups depend on a window that is already
 * on screen, so show it before writing pictures.
 */
#include "GalleryWindow.h"

#include "GalleryPictures.h"

#include "ui/controls/BmpMenuModel.h"
#include "ui/controls/CBmpMenu.h"
#include "ui/controls/FilteredEdit.h"
#include "ui/controls/FilteredTextEdit.h"
#include "ui/controls/HandCursorButton.h"
#include "ui/controls/HandCursorPicture.h"
#include "ui/controls/HandCursorSlider.h"
#include "ui/controls/LevelMeter.h"
#include "ui/controls/OwnerDrawButton.h"
#include "ui/controls/OwnerDrawListBox.h"
#include "ui/controls/WindowTranslucency.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

namespace {

// The button is created without a parent and gets one when a layout takes it in. A check value of
// 0, 1 or 2 stands for unchecked, checked or indeterminate, as the check box samples show.
OwnerDrawButton *makeButton(OwnerDrawButton::Kind kind, const QString &text, quint32 styleBits, int check, QSize size)
{
    auto *b = new OwnerDrawButton(kind, text);
    b->setStyleBits(styleBits);
    b->setCheck(check);
    b->setFixedSize(size);
    return b;
}

} // namespace

GalleryWindow::GalleryWindow()
{
    setWindowTitle(QStringLiteral("Corvane controls gallery"));
    // Must exist before the calls below, since each of them goes through addSection, which places
    // its box in this layout. The order of the calls also sets the order in which the pictures are
    // taken.
    m_sections = new QGridLayout(this);
    addButtonRows();
    addLinkGrid();
    addEdits();
    addHandCursorControls();
    addListBoxes();
    addMeters();
    addMenus();
    addTranslucency();
}

// Returns the inner grid of a new titled box for the caller to fill. Row and column are a cell of
// the outer grid, so two sections must not be given the same one. The top-left alignment keeps the
// samples together when the box is larger than its contents.
QGridLayout *GalleryWindow::addSection(const QString &title, int row, int column, int rowSpan)
{
    auto *box = new QGroupBox(title, this);
    auto *grid = new QGridLayout(box);
    grid->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_sections->addWidget(box, row, column, rowSpan, 1, Qt::AlignTop);
    return grid;
}

// Puts a caption and its control on a new row and records how to picture the control. The name
// becomes the file name, so it must be unique among the shots or a later picture overwrites an
// earlier one.
void GalleryWindow::addState(QGridLayout *grid, const QString &name, const QString &caption, QWidget *widget,
                             bool focused)
{
    // An empty QGridLayout already reports one row, so the first state lands in row 1 and row 0
    // stays empty.
    const int row = grid->rowCount();
    grid->addWidget(new QLabel(caption), row, 0);
    grid->addWidget(widget, row, 1, Qt::AlignLeft);
    // Captures the pointer and the flag by value, because the closure runs long after this call
    // has returned.
    m_shots.append({name, [widget, focused] {
                        if (focused)
                            widget->setFocus(Qt::TabFocusReason);
                        // Lets pending focus, layout and paint events arrive before the grab, so
                        // the picture shows the state just set.
                        QCoreApplication::processEvents();
                        return widget->grab().toImage();
                    }});
}

// Sends the press straight to the button, so no real pointer is involved and the handler has run
// when this returns. A 110 x 20 button is pressed at (55, 10).
void GalleryWindow::holdPressed(OwnerDrawButton *button)
{
    // Left button down in the middle, never released.
    const QPointF centre(button->width() / 2.0, button->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, centre, button->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(button, &press);
}

void GalleryWindow::addButtonRows()
{
    using B = OwnerDrawButton;
    const QSize markSize(110, 20);
    const QSize pushSize(70, 24);

    QGridLayout *box = addSection(QStringLiteral("OwnerDrawButton: check box"), 0, 0);
    addState(box, "checkbox-unchecked", "unchecked", makeButton(B::CheckBox, "Link(On/Off)", 0, 0, markSize));
    addState(box, "checkbox-checked", "checked", makeButton(B::CheckBox, "Link(On/Off)", 0, 1, markSize));
    addState(box, "checkbox-indeterminate", "indeterminate", makeButton(B::CheckBox, "Link(On/Off)", 0, 2, markSize));
    auto *cross = makeButton(B::CheckBox, "Cross tick", 0, 1, markSize);
    cross->setTickStyle(B::Cross);
    addState(box, "checkbox-cross", "cross tick", cross);
    // Created like the unchecked sample; it becomes the pressed one through the queued call at the
    // end of this method. The same holds for pushPressed, radioPressed and flatPressed.
    auto *pressed = makeButton(B::CheckBox, "Link(On/Off)", 0, 0, markSize);
    addState(box, "checkbox-pressed", "pressed", pressed);
    auto *disabled = makeButton(B::CheckBox, "Link(On/Off)", 0, 1, markSize);
    disabled->setEnabled(false);
    addState(box, "checkbox-disabled", "disabled", disabled);
    addState(box, "checkbox-focus", "focus", makeButton(B::CheckBox, "Link(On/Off)", 0, 1, markSize), true);
    addState(box, "checkbox-text-left", "text left",
             makeButton(B::CheckBox, "Link(On/Off)", B::TextLeftBit, 1, markSize));

    QGridLayout *push = addSection(QStringLiteral("OwnerDrawButton: push-like check box"), 1, 0);
    addState(push, "pushlike-off", "off", makeButton(B::CheckBox, "PEQ OFF", B::PushLikeBit, 0, pushSize));
    addState(push, "pushlike-on", "on", makeButton(B::CheckBox, "PEQ ON", B::PushLikeBit, 1, pushSize));
    auto *pushPressed = makeButton(B::CheckBox, "PEQ OFF", B::PushLikeBit, 0, pushSize);
    addState(push, "pushlike-pressed", "pressed", pushPressed);
    auto *pushDisabled = makeButton(B::CheckBox, "PEQ OFF", B::PushLikeBit, 0, pushSize);
    pushDisabled->setEnabled(false);
    addState(push, "pushlike-disabled", "disabled", pushDisabled);
    addState(push, "pushlike-focus", "focus", makeButton(B::CheckBox, "PEQ ON", B::PushLikeBit, 1, pushSize), true);
    // Wider than the other push-like samples, 90 against 70 pixels, which leaves room for the left
    // alignment to be seen.
    addState(push, "pushlike-left", "text left-aligned",
             makeButton(B::CheckBox, "PEQ ON", B::PushLikeBit | B::AlignLeftBit, 1, QSize(90, 24)));

    QGridLayout *radio = addSection(QStringLiteral("OwnerDrawButton: radio button"), 2, 0);
    addState(radio, "radio-unchecked", "unchecked", makeButton(B::RadioButton, "Inverse", 0, 0, markSize));
    addState(radio, "radio-checked", "checked", makeButton(B::RadioButton, "Normal", 0, 1, markSize));
    auto *radioPressed = makeButton(B::RadioButton, "Inverse", 0, 0, markSize);
    addState(radio, "radio-pressed", "pressed", radioPressed);
    auto *radioDisabled = makeButton(B::RadioButton, "Normal", 0, 1, markSize);
    radioDisabled->setEnabled(false);
    addState(radio, "radio-disabled", "disabled", radioDisabled);
    addState(radio, "radio-focus", "focus", makeButton(B::RadioButton, "Normal", 0, 1, markSize), true);
    addState(radio, "radio-text-left", "text left", makeButton(B::RadioButton, "Normal", B::TextLeftBit, 1, markSize));

    QGridLayout *flat = addSection(QStringLiteral("OwnerDrawButton: flat push-like radio"), 3, 0);
    const quint32 flatBits = B::PushLikeBit | B::FlatBit;
    addState(flat, "flat-off", "off", makeButton(B::RadioButton, "C", flatBits, 0, QSize(24, 21)));
    addState(flat, "flat-on", "on", makeButton(B::RadioButton, "C", flatBits, 1, QSize(24, 21)));
    auto *flatPressed = makeButton(B::RadioButton, "C", flatBits, 0, QSize(24, 21));
    addState(flat, "flat-pressed", "pressed", flatPressed);
    auto *flatDisabled = makeButton(B::RadioButton, "C", flatBits, 0, QSize(24, 21));
    flatDisabled->setEnabled(false);
    addState(flat, "flat-disabled", "disabled", flatDisabled);
    auto *nonFlatRadio = makeButton(B::RadioButton, "C", B::PushLikeBit, 1, QSize(24, 21));
    addState(flat, "pushlike-radio-on", "not flat, on", nonFlatRadio);

    // Held down once the window exists (the press takes the focus).
    for (OwnerDrawButton *b : {pressed, pushPressed, radioPressed, flatPressed})
        QMetaObject::invokeMethod(
            b, [b] { holdPressed(b); }, Qt::QueuedConnection);
}

// Columns are the channels A to F and rows are the groups 1 to 6. The button group of a column
// allows one checked button in it, so a channel belongs to one group, and channels checked in the
// same row are linked.
void GalleryWindow::addLinkGrid()
{
    QGridLayout *section = addSection(QStringLiteral("Channel link grid (6 x 6, a group per column)"), 0, 1);
    auto *grid = new QWidget;
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSize(8);
    grid->setFont(arial);
    auto *layout = new QGridLayout(grid);
    layout->setSpacing(1);
    // Zero-based row to check for each column: A and B both get row 0, labelled "1 Group", while C
    // gets row 2, labelled "3 Group".
    const int groupOf[6] = {0, 0, 2, 3, 3, 5}; // A+B linked, D+E linked
    for (int c = 0; c < 6; ++c) {
        auto *group = new QButtonGroup(grid);
        for (int r = 0; r < 6; ++r) {
            auto *b = new OwnerDrawButton(OwnerDrawButton::RadioButton, QString(QChar('A' + c)));
            b->setStyleBits(OwnerDrawButton::PushLikeBit | OwnerDrawButton::FlatBit);
            b->setFixedSize(24, 21);
            // The row serves as the button's id, which is how the checked button is looked up once
            // the column is filled.
            group->addButton(b, r);
            // Shifted by one because column 0 holds the row labels.
            layout->addWidget(b, r, c + 1);
        }
        group->button(groupOf[c])->setChecked(true);
    }
    for (int r = 0; r < 6; ++r)
        layout->addWidget(new QLabel(QString("%1 Group").arg(r + 1)), r, 0);
    section->addWidget(grid, 0, 0);
    // Recorded directly instead of through addState, as the whole grid makes one picture and has
    // no caption.
    m_shots.append({QStringLiteral("link-grid"), [grid] { return grid->grab().toImage(); }});
}

void GalleryWindow::addEdits()
{
    QGridLayout *edits = addSection(QStringLiteral("Filtered edits"), 1, 1);
    struct Sample {
        const char *name;
        const char *caption;
        EditKind kind;
        const char *text;
    };
    const Sample samples[] = {
        {"edit-frequency", "frequency / Q", EditKind::FrequencyQ, "12.5k"},
        {"edit-level", "level", EditKind::Level, "-3.5"},
        {"edit-crossover", "crossover", EditKind::Crossover, "Off"},
        {"edit-delay", "delay", EditKind::Delay, "1.250"},
        {"edit-text", "text", EditKind::Text, "Main hall left"},
    };
    for (const Sample &s : samples) {
        auto *edit = new FilteredEdit(s.kind);
        edit->setText(QString::fromLatin1(s.text));
        edit->setFixedWidth(110);
        addState(edits, QString::fromLatin1(s.name), QString::fromLatin1(s.caption), edit);
    }
    auto *selected = new FilteredEdit(EditKind::FrequencyQ);
    selected->setText(QStringLiteral("1.00k"));
    selected->setFixedWidth(110);
    // Needs its own closure because the click has to come right before the grab. In a window that
    // is merely shown, this edit stays unclicked.
    m_shots.append({QStringLiteral("edit-selected-after-click"), [selected] {
                        QTest::mouseClick(selected, Qt::LeftButton, {}, QPoint(5, 5));
                        return selected->grab().toImage();
                    }});
    // Read once and used for both widgets: adding the label makes the grid grow, so a second
    // rowCount() would put the edit one row lower.
    const int row = edits->rowCount();
    edits->addWidget(new QLabel(QStringLiteral("after a click")), row, 0);
    edits->addWidget(selected, row, 1, Qt::AlignLeft);

    auto *info = new FilteredTextEdit(EditKind::Text);
    info->setMaxLength(256);
    info->setPlainText(QStringLiteral("Rack 2, amplifier room\nOutputs A-F to the main array"));
    info->setFixedSize(200, 60);
    addState(edits, "edit-multiline", "information text", info);
}

void GalleryWindow::addHandCursorControls()
{
    QGridLayout *hand = addSection(QStringLiteral("Hand-cursor controls"), 2, 1);
    addState(hand, "hand-button", "push button", new HandCursorButton(QStringLiteral("File Open")));
    auto *slider = new HandCursorSlider(Qt::Horizontal);
    slider->setRange(0, 100);
    slider->setValue(70);
    slider->setFixedWidth(140);
    addState(hand, "hand-slider", "track bar", slider);
    // A plain container lets two pictures count as one state and end up in one file; the zero
    // margins keep an empty border out of it.
    auto *row = new QWidget;
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->addWidget(new HandCursorPicture(GalleryPictures::matrixCell(QStringLiteral("PEQ"), false)));
    rowLayout->addWidget(new HandCursorPicture(GalleryPictures::matrixCell(QStringLiteral("PEQ"), true)));
    addState(hand, "hand-pictures", "pictures (normal, selected)", row);
}

void GalleryWindow::addListBoxes()
{
    QGridLayout *lists = addSection(QStringLiteral("Owner-drawn list box"), 0, 2);
    auto *devices = new OwnerDrawListBox;
    devices->setImageList({GalleryPictures::device()}, QSize(16, 16));
    for (int n = 1; n <= 50; ++n)
        devices->addText(QString(" Device.........%1").arg(n), 0);
    // Rows count from zero but the texts from one: this disables "Device.........3", and the next
    // line selects "Device.........2".
    devices->enableItem(2, false);
    devices->setCurrentRow(1);
    devices->setFixedSize(170, 130);
    addState(lists, "listbox-icons", "with icons (2 selected, 3 disabled)", devices);

    auto *limiter = new OwnerDrawListBox;
    for (const char *t : {"  Off", "   0.0  dBFS", "  -1.0  dBFS", "  -2.0  dBFS", "  -3.0  dBFS"})
        limiter->addText(QString::fromLatin1(t));
    // Row 3 is the "-2.0  dBFS" entry and row 1, disabled next, is "0.0  dBFS"; the caption counts
    // them from one, as 4 and 2.
    limiter->setCurrentRow(3);
    limiter->enableItem(1, false);
    limiter->setFixedSize(170, 110);
    addState(lists, "listbox-text", "text only (4 selected, 2 disabled)", limiter);

    auto *styles = new OwnerDrawListBox;
    styles->setImageList({GalleryPictures::device()}, QSize(16, 16));
    styles->setSelectionStyle(OwnerDrawListBox::TextOnly);
    styles->addText(QStringLiteral(" Text-only highlight"), 0);
    styles->addText(QStringLiteral(" A long entry that wraps onto a second line"), 0);
    styles->setCurrentRow(0);
    styles->setFixedSize(170, 80);
    addState(lists, "listbox-style2", "selection style 2, word wrap", styles);
}

// The two main window meters go through a fixed order: settings, settling, values, then a few
// ticks. Values set before settling would be worn down by its ticks.
void GalleryWindow::addMeters()
{
    QGridLayout *meters = addSection(QStringLiteral("LevelMeter"), 1, 2);
    auto setUp = [](LevelMeter *m, int bars) {
        m->setColours(QColor(0, 255, 0), QColor(255, 255, 0), QColor(255, 0, 0));
        m->setBackground(QColor(0, 64, 64));
        m->setGrid(true);
        m->setPeakLine(true);
        m->setHoldCount(20);
        m->setBarsAndLeds(bars, 41);
        m->setThresholds(70, 85, 90);
    };
    // The work is done in the loop condition: it ticks until falloffTick() reports nothing more to
    // do. The limit of 500 ends the loop even if that never happens.
    auto settle = [](LevelMeter *m) {
        for (int i = 0; i < 500 && m->falloffTick(); ++i) {
        }
    };

    auto *input = new LevelMeter;
    setUp(input, 2);
    settle(input);
    input->setValues({90, 40}, 0, 2);
    for (int i = 0; i < 6; ++i)
        input->falloffTick(); // peaks held above the values
    input->setFixedSize(29, 133);

    auto *output = new LevelMeter;
    setUp(output, 6);
    settle(output);
    // Spread around the thresholds 70, 85 and 90: 15 and 55 lie below the first, 72 and 86 fall in
    // the two bands between them, and 95 and 130 lie above the last.
    output->setValues({15, 55, 72, 86, 95, 130}, 0, 6);
    // Four ticks here and six for the input meter, both fewer than the hold count of 20 set above.
    for (int i = 0; i < 4; ++i)
        output->falloffTick();
    output->setFixedSize(90, 133);

    auto *pair = new QWidget;
    auto *pairLayout = new QHBoxLayout(pair);
    pairLayout->setContentsMargins(0, 0, 0, 0);
    pairLayout->addWidget(input);
    pairLayout->addWidget(output);
    addState(meters, "meter-main-window", "main window (IN-1, IN-2 | A..F)", pair);

    auto *start = new LevelMeter;
    // Deliberately not settled or given values, so the picture shows the meter as it is before its
    // first tick.
    setUp(start, 6);
    start->setFixedSize(90, 133);
    addState(meters, "meter-start", "at start (full bars)", start);

    // Skips setUp, so colours, thresholds and the number of bars are the control's own.
    auto *defaults = new LevelMeter;
    defaults->setValues({10, 25, 40, 55, 65, 75, 85, 100}, 0, 8);
    defaults->setFixedSize(120, 80);
    addState(meters, "meter-defaults", "default settings", defaults);
}

// Places just a note in the window, since a popup is no part of its layout. The models built here
// are handed to closures that open each menu when its picture is taken.
void GalleryWindow::addMenus()
{
    QGridLayout *menus = addSection(QStringLiteral("CBmpMenu (popups)"), 2, 2);
    menus->addWidget(new QLabel(QStringLiteral("Written as menu-*.png with --png.")), 0, 0);

    // Records one menu picture. The model is captured by value because the local models below are
    // gone when the closure runs; changes made to a model after this call do not reach the
    // picture.
    auto shootMenu
        = [this](const QString &name, BmpMenuModel model, int highlightDowns, int sideWidth, bool openSubmenu) {
              m_shots.append(
                  {name, [this, model, highlightDowns, sideWidth, openSubmenu] {
                       // A side width of 0 means no side picture. The 20 used below equals the
                       // width of the strip drawn by sideStrip().
                       CBmpMenu menu(sideWidth, true, sideWidth ? GalleryPictures::sideStrip() : QPixmap(), false);
                       menu.attach(model);
                       menu.popup(40, 40, this);
                       for (int i = 0; i < highlightDowns; ++i)
                           QTest::keyClick(menu.popupWidget(), Qt::Key_Down);
                       QImage image;
                       if (openSubmenu) {
                           // Right opens the submenu of the highlighted entry, and openChild() is
                           // used straight after. The number of Down keys must therefore end on an
                           // entry that has one: in the last menu, three Downs pass Restore and
                           // List, skip the separator and reach More.
                           QTest::keyClick(menu.popupWidget(), Qt::Key_Right);
                           QCoreApplication::processEvents();
                           // Parent and submenu side by side.
                           const QRect parent = menu.popupWidget()->geometry();
                           const QRect child = menu.openChild()->popupWidget()->geometry();
                           const QRect both = parent.united(child);
                           image = QImage(both.size(), QImage::Format_RGB32);
                           // The rectangle around both popups can include corners that neither
                           // covers, and a new QImage is uninitialised, so it is filled first.
                           image.fill(Qt::white);
                           QPainter painter(&image);
                           painter.drawImage(parent.topLeft() - both.topLeft(), menu.popupWidget()->grab().toImage());
                           // Subtracting the common corner turns screen positions into image
                           // positions. With the parent at (40, 40) and the child at (180, 90),
                           // the child is drawn at (140, 50).
                           painter.drawImage(child.topLeft() - both.topLeft(),
                                             menu.openChild()->popupWidget()->grab().toImage());
                       } else {
                           QCoreApplication::processEvents();
                           image = menu.popupWidget()->grab().toImage();
                       }
                       // The picture is already a separate image, so the popup can be closed
                       // before the next shot opens its own.
                       menu.cancel();
                       return image;
                   }});
          };

    BmpMenuModel program;
    program.addItem(QStringLiteral("&Program Restore"), 65535);
    program.addItem(QStringLiteral("&Program List "), 32771);
    program.setPictures(0, GalleryPictures::restoreProgram());
    program.setPictures(1, GalleryPictures::programList());
    shootMenu(QStringLiteral("menu-program-connected"), program, 1, 0, false);

    BmpMenuModel device;
    device.addItem(QStringLiteral("Device Information"), 32772);
    device.addItem(QStringLiteral("Panel Lock"), 32775);
    device.addItem(QStringLiteral("Externtion Devices"), 32773);
    device.setPictures(0, GalleryPictures::deviceInformation());
    device.setPictures(1, GalleryPictures::panelLock());
    // Entries are enabled by their id, whereas setPictures above takes their position in the menu.
    device.setEnabled(32772, false);
    device.setEnabled(32775, false);
    device.setEnabled(32773, false);
    shootMenu(QStringLiteral("menu-device-offline"), device, 0, 0, false);

    BmpMenuModel rich;
    rich.addItem(QStringLiteral("&Restore"), 1, GalleryPictures::restoreProgram());
    rich.addItem(QStringLiteral("&List"), 2, GalleryPictures::programList());
    rich.setChecked(2, true);
    rich.addSeparator();
    // Refers to the submenu inside rich, so the entries added through it are part of rich when
    // shootMenu copies the model.
    BmpMenuModel &more = rich.addSubmenu(QStringLiteral("&More"), GalleryPictures::deviceInformation());
    more.addItem(QStringLiteral("&Lock"), 31, GalleryPictures::panelLock());
    more.addItem(QStringLiteral("&Grayed"), 32);
    more.setEnabled(32, false);
    rich.addItem(QStringLiteral("&Grayed with picture"), 4, GalleryPictures::panelLock());
    rich.setEnabled(4, false);
    shootMenu(QStringLiteral("menu-side-picture-submenu"), rich, 3, 20, true);
}

// Shows computed values as text and records no shot, so they appear in gallery.png alone.
void GalleryWindow::addTranslucency()
{
    QGridLayout *t = addSection(QStringLiteral("Window translucency"), 3, 1);
    QString text;
    for (int p : {90, 95, 100})
        text += QString("%1 % -> alpha %2\n").arg(p).arg(WindowTranslucency::alphaForPercent(p));
    // Trimming removes the line break after the last entry, which would otherwise add an empty
    // line to the label.
    t->addWidget(new QLabel(text.trimmed()), 0, 0);
}

// Takes the shots in order and stops at the first failure, leaving the files written so far in
// place. An existing directory is accepted.
int GalleryWindow::writePngs(const QString &dir)
{
    if (!QDir().mkpath(dir))
        return -1;
    // Delivers the presses queued by addButtonRows, if they are still waiting, before the first
    // shot is taken.
    QCoreApplication::processEvents();
    int written = 0;
    for (const Shot &shot : std::as_const(m_shots)) {
        const QImage image = shot.take();
        // A null image counts as a failure too, for example when a control has no size to grab.
        if (image.isNull() || !image.save(QDir(dir).filePath(shot.name + QStringLiteral(".png"))))
            return -1;
        ++written;
    }
    // Takes the focus away from the control that had it last, so the picture of the whole window
    // shows none of them focused.
    setFocus();
    QCoreApplication::processEvents();
    if (!grab().toImage().save(QDir(dir).filePath(QStringLiteral("gallery.png"))))
        return -1;
    // One more for gallery.png, which is not in the shot list.
    return written + 1;
}
