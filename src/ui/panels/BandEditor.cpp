#include "BandEditor.h"

#include "BandScrollBar.h"
#include "EntryCommit.h"
#include "PanelContext.h"
#include "TypedLengthLimit.h"

#include "link/DeviceController.h"
#include "model/ValueParsers.h"
#include "model/ValueTables.h"
#include "resources/Artwork.h"
#include "ui/controls/DialogUnits.h"
#include "ui/controls/FilteredEdit.h"
#include "ui/controls/HandCursorPicture.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>

namespace {

using Field = EqualiserBands::Field;

constexpr std::array<Field, 3> Fields = {Field::Frequency, Field::Q, Field::Level};
constexpr int TypedCharacters = 5;
constexpr int RowStep = 12;
constexpr int PictureWidth = 14;
constexpr int PictureHeight = 11;

enum BandType { None = 0, Peaking = 1, Bandpass = 2, HiShelf = 3, LoShelf = 4, Notch = 5 };

} // namespace

bool BandEditor::typeUses(int type, Field field)
{
    switch (field) {
    case Field::Frequency:
        return type != None;
    case Field::Q:
        return type == Peaking || type == Bandpass || type == Notch;
    case Field::Level:
        break;
    }
    return type == Peaking || type == HiShelf || type == LoShelf;
}

namespace {

// The bar's range: position 0 at the top is the highest value.
int barMaximum(Field field)
{
    switch (field) {
    case Field::Frequency:
        return Tables::FrequencyCount - 1;
    case Field::Q:
        return Tables::QCount - 1;
    case Field::Level:
        break;
    }
    return 48;
}

// FrequencyTable entry of a stored frequency step (1 .. 121).
int frequencyEntry(int step)
{
    return qBound(0, step - 1, Tables::FrequencyCount - 1);
}

// The stored value a bar position stands for.
int valueAt(Field field, int position)
{
    if (field == Field::Frequency)
        return Tables::FrequencyCount - position; // step = entry + 1
    return barMaximum(field) - position;
}

// The bar position that shows a stored value.
int positionOf(Field field, int value)
{
    if (field == Field::Frequency)
        return barMaximum(field) - frequencyEntry(value);
    return barMaximum(field) - qBound(0, value, barMaximum(field));
}

QString valueText(Field field, int value)
{
    switch (field) {
    case Field::Frequency:
        return Tables::frequencyWithUnit(frequencyEntry(value));
    case Field::Q:
        return Tables::textAt(Tables::qTexts(), qBound(0, value, Tables::QCount - 1));
    case Field::Level:
        break;
    }
    return Units::levelText(value) + QLatin1String("dB");
}

// The value to store for what the operator typed: the nearest entry.
int typedValue(Field field, const QString &text)
{
    switch (field) {
    case Field::Frequency:
        return Parse::frequencyEntry(text) + 1;
    case Field::Q:
        return Parse::qIndex(text);
    case Field::Level:
        break;
    }
    return Parse::levelIndex(text);
}

QString fieldLabel(Field field)
{
    switch (field) {
    case Field::Frequency:
        return QStringLiteral("Frequency");
    case Field::Q:
        return QStringLiteral("Q(Bandwidth)");
    case Field::Level:
        break;
    }
    return QStringLiteral("Level");
}

QString bandNumber(int band)
{
    const QString n = QString::number(band + 1);
    return n + QString(3 - n.size(), QLatin1Char('-'));
}

} // namespace

BandEditor::BandEditor(const BandEditorLayout &layout, EqualiserBands &bands, QWidget *panel)
    : QObject(panel)
    , m_panel(panel)
    , m_bands(bands)
{
    build(layout);
    m_panel->installEventFilter(this);
}

QLabel *BandEditor::addLabel(const QString &text, int x, int y, int width)
{
    auto *label = new QLabel(text, m_panel);
    const DialogUnits &u = DialogUnits::standard();
    QRect r = u.rect(x, y, width, 8);
    r.setWidth(qMax(r.width(), label->sizeHint().width()));
    label->setGeometry(r);
    return label;
}

HandCursorPicture *BandEditor::addPicture(int id, const QPixmap &pixmap, const QRect &rect)
{
    auto *picture = new HandCursorPicture(pixmap, m_panel);
    picture->setObjectName(QStringLiteral("picture%1").arg(id));
    picture->setGeometry(rect);
    return picture;
}

void BandEditor::build(const BandEditorLayout &l)
{
    const DialogUnits &u = DialogUnits::standard();

    // The band column.
    const QSize pictureSize = u.size(PictureWidth, PictureHeight);
    const QPixmap idle = Artwork::bandSelector(Artwork::BandSelector::Idle, pictureSize);
    const QPixmap chosen = Artwork::bandSelector(Artwork::BandSelector::Chosen, pictureSize);
    const QPixmap inUse = Artwork::bandSelector(Artwork::BandSelector::InUse, pictureSize);
    const QPixmap on = Artwork::bandSwitch(true, pictureSize);
    m_offPixmap = Artwork::bandSwitch(false, pictureSize);
    m_offUnusablePixmap = Artwork::bandSwitch(false, pictureSize, false);

    auto *filter
        = addLabel(QStringLiteral("-Filter-"), l.selectorX, l.firstRowY - 10, l.switchX + PictureWidth - l.selectorX);
    filter->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    for (int b = 0; b < m_bands.bandCount(); ++b) {
        const int y = l.firstRowY + RowStep * b;
        const QRect selector = u.rect(l.selectorX, y, PictureWidth, PictureHeight);
        const QRect switchRect = u.rect(l.switchX, y, PictureWidth, PictureHeight);
        Row row;
        row.idle = addPicture(l.idleId + b, idle, selector);
        row.chosen = addPicture(l.chosenId + b, chosen, selector);
        row.inUse = addPicture(l.inUseId + b, inUse, selector);
        row.off = addPicture(l.offId + b, m_offPixmap, switchRect);
        row.on = addPicture(l.onId + b, on, switchRect);
        row.idle->setAccessibleValue(QStringLiteral("not in use"));
        row.chosen->setAccessibleValue(QStringLiteral("chosen"));
        row.inUse->setAccessibleValue(QStringLiteral("in use"));
        row.off->setAccessibleValue(QStringLiteral("off"));
        row.on->setAccessibleValue(QStringLiteral("on"));
        row.chosen->hide();
        row.inUse->hide();
        row.on->hide();
        m_rows << row;
        nameRow(b);
        connect(row.idle, &HandCursorPicture::clicked, this, [this, b] { chooseBand(b, false); });
        connect(row.inUse, &HandCursorPicture::clicked, this, [this, b] { chooseBand(b, true); });
        connect(row.chosen, &HandCursorPicture::clicked, this, &BandEditor::clickChosen);
        connect(row.off, &HandCursorPicture::clicked, this, [this, b] { clickSwitch(b, true); });
        connect(row.on, &HandCursorPicture::clicked, this, [this, b] { clickSwitch(b, false); });
        if (l.bandNumbers) {
            QLabel *number = addLabel(bandNumber(b), l.selectorX - 12, y + 1, 11);
            number->setObjectName(QStringLiteral("bandNumber%1").arg(b + 1));
        }
    }
    for (int b = 0; b < m_bands.bandCount(); ++b)
        setOffUsable(b, false);

    // The type list.
    addLabel(QStringLiteral("Filter Type"), l.left, l.typeLabelY, l.fieldWidth);
    m_typeList = new QComboBox(m_panel);
    m_typeList->setObjectName(QStringLiteral("combo%1").arg(l.typeListId));
    m_typeList->addItems(Tables::bandTypeTexts());
    m_typeList->setGeometry(u.rect(l.left, l.typeLabelY + 9, l.barX + 8 - l.left, 12));
    m_typeList->setEnabled(false);
    connect(m_typeList, &QComboBox::activated, this, &BandEditor::changeType);

    // The fields and their bars.
    for (Field f : Fields) {
        const size_t i = index(f);
        const int y = l.fieldLabelY[i];
        addLabel(fieldLabel(f), l.left, y, l.fieldWidth);
        auto *edit = new FilteredEdit(f == Field::Level ? EditKind::Level : EditKind::FrequencyQ, m_panel);
        edit->setObjectName(QStringLiteral("edit%1").arg(l.typeListId + 1 + 2 * int(i)));
        edit->setGeometry(u.rect(l.left, y + 9, l.fieldWidth, 12));
        edit->setEnabled(false);
        edit->installEventFilter(this);
        m_limits[i] = new TypedLengthLimit(TypedCharacters, edit);
        m_edits[i] = edit;

        auto *bar = new BandScrollBar(barMaximum(f), m_panel);
        bar->setObjectName(QStringLiteral("scroll%1").arg(l.typeListId + 2 + 2 * int(i)));
        bar->setGeometry(u.rect(l.barX, y, 8, l.barHeight));
        bar->setValue(f == Field::Level ? 24 : barMaximum(f));
        bar->setEnabled(false);
        connect(bar, &BandScrollBar::acted, this, [this, f](int position) { scrolled(f, position); });
        m_bars[i] = bar;
    }
}

// Showing the image

void BandEditor::refresh()
{
    for (int b = 0; b < m_bands.bandCount(); ++b)
        showSwitch(b, m_bands.switchShowsOn(b));
    resetColumn();
    focusPanel();
}

void BandEditor::redraw()
{
    m_bands.redraw(m_selected);
}

void BandEditor::resetColumn()
{
    // What is in the fields now belongs to no band.
    dropEntries();
    if (focusInside())
        focusPanel();
    for (int b = 0; b < m_bands.bandCount(); ++b) {
        const Row &row = m_rows[b];
        const bool inUse = m_bands.inUse(b);
        row.idle->setVisible(!inUse);
        row.chosen->hide();
        row.inUse->setVisible(inUse);
        if (inUse) {
            setOffUsable(b, true);
        } else {
            row.on->hide();
            row.off->show();
            setOffUsable(b, false);
        }
    }
    for (Field f : Fields) {
        m_limits[index(f)]->show(QString());
        enableField(f, false);
    }
    m_typeList->setCurrentIndex(None);
    m_typeList->setEnabled(false);
}

void BandEditor::markChosen(int band)
{
    resetColumn();
    const Row &row = m_rows[band];
    row.idle->hide();
    row.inUse->hide();
    row.chosen->show();
}

void BandEditor::loadBand(int band)
{
    const PeqBand b = m_bands.band(band);
    m_typeList->setEnabled(true);
    m_typeList->setCurrentIndex(qBound(0, int(b.type), Tables::BandTypeCount - 1));
    fillFields(b, b.type);
    for (Field f : Fields)
        enableField(f, typeUses(b.type, f));
    focusPanel();
}

void BandEditor::fillFields(const PeqBand &band, int type)
{
    for (Field f : Fields) {
        if (!typeUses(type, f))
            continue;
        const int value = EqualiserBands::fieldOf(band, f);
        m_bars[index(f)]->setValue(positionOf(f, value));
        m_limits[index(f)]->show(valueText(f, value));
    }
}

void BandEditor::enableField(Field field, bool on)
{
    m_edits[index(field)]->setEnabled(on);
    m_bars[index(field)]->setEnabled(on);
}

void BandEditor::showSwitch(int band, bool on)
{
    m_rows[band].on->setVisible(on);
    m_rows[band].off->setVisible(!on);
    nameRow(band);
}

void BandEditor::nameRow(int band)
{
    // A screen reader reads "IN-1 band 3, in use" and "IN-1 band 3 switch, on".
    const Row &row = m_rows[band];
    const QString name = QStringLiteral("%1 band %2").arg(m_bands.channelName()).arg(band + 1);
    for (HandCursorPicture *selector : {row.idle, row.chosen, row.inUse})
        selector->setAccessibleName(name);
    for (HandCursorPicture *bandSwitch : {row.off, row.on})
        bandSwitch->setAccessibleName(name + QStringLiteral(" switch"));
}

void BandEditor::setOffUsable(int band, bool usable)
{
    HandCursorPicture *off = m_rows[band].off;
    off->setEnabled(usable);
    off->setPixmap(usable ? m_offPixmap : m_offUnusablePixmap);
    off->setCursor(usable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// Operator actions

void BandEditor::chooseBand(int band, bool inUse)
{
    focusPanel(); // an entry still open goes to the band it was made for
    m_selected = band;
    markChosen(band);
    loadBand(band);
    // Only a band in use is drawn at once; a grey one waits for the next redraw.
    if (inUse)
        redraw();
}

void BandEditor::chooseInUse(int band)
{
    if (band < 0 || band >= m_bands.bandCount() || isChosen(band))
        return;
    chooseBand(band, true);
}

bool BandEditor::isChosen(int band) const
{
    return band == m_selected && band >= 0 && band < m_rows.size() && !m_rows[band].chosen->isHidden();
}

void BandEditor::stepTo(Field field, int value)
{
    BandScrollBar *bar = m_bars[index(field)];
    if (!bar->isEnabled())
        return;
    const int position = positionOf(field, value);
    bar->setValue(position);
    scrolled(field, position);
}

void BandEditor::clickChosen()
{
    focusPanel();
    resetColumn();
}

void BandEditor::clickSwitch(int band, bool switchOn)
{
    focusPanel();
    showSwitch(band, switchOn);
    m_selected = band;
    m_bands.setSwitch(band, switchOn);
    markChosen(band);
    loadBand(band);
    m_bands.send(m_bands.bandCommand(band, switchOn ? int(m_bands.band(band).type) : None));
    redraw();
}

void BandEditor::changeType(int type)
{
    const bool on = type != None;
    if (on)
        fillFields(m_bands.band(m_selected), type);
    for (Field f : Fields)
        enableField(f, typeUses(type, f));
    showSwitch(m_selected, on);
    setOffUsable(m_selected, on);
    m_bands.setType(m_selected, type);
    m_bands.setSwitch(m_selected, on);
    m_bands.send(m_bands.bandCommand(m_selected, type));
    redraw();
}

void BandEditor::scrolled(Field field, int position)
{
    const int value = valueAt(field, position);
    // A bar shows what the image holds: a step that lands on the stored
    // value (an arrow at the end of the bar, a thumb put back) does nothing.
    if (value == EqualiserBands::fieldOf(m_bands.band(m_selected), field))
        return;
    m_limits[index(field)]->show(valueText(field, value));
    store(field, value);
}

void BandEditor::commit(Field field)
{
    const int value = typedValue(field, m_edits[index(field)]->text());
    m_bars[index(field)]->setValue(positionOf(field, value));
    m_limits[index(field)]->show(valueText(field, value));
    store(field, value);
}

void BandEditor::store(Field field, int value)
{
    m_bands.setField(m_selected, field, value);
    m_bands.send(m_bands.fieldCommand(m_selected, field, value));
    switchOnAfterEdit();
    redraw();
}

void BandEditor::switchOnAfterEdit()
{
    const Row &row = m_rows[m_selected];
    if (!row.off->isHidden()) {
        m_bands.setSwitch(m_selected, true);
        m_bands.send(m_bands.bandCommand(m_selected, m_bands.band(m_selected).type));
    }
    showSwitch(m_selected, true);
}

// Focus and entries

void BandEditor::focusPanel()
{
    if (m_panel->isVisible() && !m_panel->hasFocus())
        m_panel->setFocus(Qt::OtherFocusReason);
}

void BandEditor::dropEntries()
{
    m_entryOpen.fill(false);
}

bool BandEditor::focusInside() const
{
    const QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return false;
    if (focus == m_typeList)
        return true;
    for (size_t i = 0; i < m_edits.size(); ++i)
        if (focus == m_edits[i] || focus == m_bars[i])
            return true;
    return false;
}

bool BandEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_panel) {
        if (event->type() == QEvent::MouseButtonPress) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            // The background takes the focus, which ends an entry; a right
            // click also resets the band column.
            focusPanel();
            if (mouse->button() == Qt::RightButton)
                resetColumn();
        }
        return false;
    }
    for (Field f : Fields) {
        if (watched != m_edits[index(f)])
            continue;
        if (event->type() == QEvent::FocusIn) {
            m_entryOpen[index(f)] = true;
        } else if (endsEntry(m_panel, event)) {
            // Also when the window loses the focus (a dialog opens over it):
            // what was typed is taken then, as Enter would take it.
            const bool open = m_entryOpen[index(f)];
            m_entryOpen[index(f)] = false;
            if (open && m_edits[index(f)]->isEnabled())
                commit(f);
        }
        break;
    }
    return false;
}
