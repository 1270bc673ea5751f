/*
 * Builds the grid of function cells and mute pictures on the main window and keeps track of which
 * cell is selected and which channels are muted. The tables drive the constructor, which places a
 * cell per channel and function and a grey and a red mute picture per channel. Clicks are passed
 * on as signals and change nothing here; the pictures change through select() and the two mute
 * setters. The mute state has no field of its own: it is read from which picture is hidden.
 */
#include "ChannelMatrix.h"

#include "MainWindowLayout.h"
#include "ui/controls/DialogUnits.h"

#include "ui/controls/HandCursorPicture.h"

#include <QLabel>

namespace L = MainWindowLayout;
using Artwork::CellFunction;

namespace {

// One column of cells for outputs A to F. An output's id is the first id plus its number: the
// delay cell of output C is 1031 + 2 = 1033, its selected picture 1075 + 2 = 1077.
struct OutputColumn {
    Page page;
    CellFunction function;
    L::Column column;
    int firstId;
    int firstSelectedId;
};

// Ids run from output A to F within each range.
constexpr OutputColumn OutputColumns[] = {
    {Page::OutputDelay, CellFunction::Delay, L::OutputDelay, 1031, 1075},
    {Page::Crossover, CellFunction::Crossover, L::OutputCrossover, 1013, 1057},
    {Page::OutputPeq, CellFunction::Peq, L::OutputPeq, 1019, 1063},
    {Page::OutputGain, CellFunction::Gain, L::OutputGain, 1040, 1081},
    {Page::Limiter, CellFunction::Limiter, L::OutputLimiter, 1025, 1069},
};

// The input ids do not run on by channel, so each is listed: the gain cell of the second input is
// 1109 and its selected picture 1108.
struct InputColumn {
    Page page;
    CellFunction function;
    L::Column column;
    int ids[2][2]; // [input][normal, selected]
};

constexpr InputColumn InputColumns[] = {
    {Page::InputDelay, CellFunction::Delay, L::InputDelay, {{1103, 1102}, {1105, 1104}}},
    {Page::InputPeq, CellFunction::Peq, L::InputPeq, {{1101, 1100}, {1107, 1106}}},
    {Page::InputGain, CellFunction::Gain, L::InputGain, {{1097, 1096}, {1109, 1108}}},
};

constexpr int OutputMuteIds[2] = {1046, 1087};                   // grey, red; + output
// Red follows grey for the first input and precedes it for the second, so the ids are listed, not
// added up.
constexpr int InputMuteIds[2][2] = {{1093, 1094}, {1111, 1110}}; // [input][grey, red]

QString pictureName(int id)
{
    return QStringLiteral("cell%1").arg(id);
}

} // namespace

ChannelMatrix::ChannelMatrix(QWidget *window, const DialogUnits &units)
    : QObject(window)
    , m_window(window)
{
    for (const InputColumn &c : InputColumns) {
        for (int i = 0; i < 2; ++i) {
            Cell cell;
            cell.id = c.ids[i][0];
            cell.selectedId = c.ids[i][1];
            cell.page = c.page;
            cell.input = true;
            cell.channel = i;
            cell.function = c.function;
            addCell(window, units, cell, c.column.x, c.column.width, L::InputRowY[i]);
        }
    }
    for (const OutputColumn &c : OutputColumns) {
        for (int k = 0; k < 6; ++k) {
            Cell cell;
            cell.id = c.firstId + k;
            cell.selectedId = c.firstSelectedId + k;
            cell.page = c.page;
            cell.channel = k;
            cell.function = c.function;
            addCell(window, units, cell, c.column.x, c.column.width, L::OutputRowY[k]);
        }
    }
    // Both colours are made for each channel at the same place and emit the same signal, so
    // whichever is showing takes the click.
    for (int red = 0; red < 2; ++red) {
        for (int k = 0; k < 6; ++k) {
            auto *p = addMuteImage(window, units, OutputMuteIds[red] + k, red, L::OutputMute.x, L::OutputMute.width,
                                   L::OutputRowY[k]);
            p->setAccessibleName(QStringLiteral("Output-%1 mute").arg(QChar(u'A' + k)));
            p->setAccessibleValue(red ? QStringLiteral("muted") : QStringLiteral("sounding"));
            m_outputMute[red] << p;
            connect(p, &HandCursorPicture::clicked, this, [this, k] { emit outputMuteClicked(k); });
        }
        for (int i = 0; i < 2; ++i) {
            auto *p = addMuteImage(window, units, InputMuteIds[i][red], red, L::InputMute.x, L::InputMute.width,
                                   L::InputRowY[i]);
            p->setAccessibleName(QStringLiteral("IN-%1 mute").arg(i + 1));
            p->setAccessibleValue(red ? QStringLiteral("muted") : QStringLiteral("sounding"));
            m_inputMute[red] << p;
            connect(p, &HandCursorPicture::clicked, this, [this, i] { emit inputMuteClicked(i); });
        }
    }
    for (int k = 0; k < 6; ++k)
        setOutputMuted(k, false);
    for (int i = 0; i < 2; ++i)
        setInputMuted(i, false);
}

// Takes the cell by value, fills in its place and normal picture and stores it. The selected
// picture is left to selectedPicture(), which makes it when first needed.
void ChannelMatrix::addCell(QWidget *window, const DialogUnits &units, Cell cell, int x, int width, int y)
{
    const QRect r = units.rect(x, y, width, L::CellHeight);
    cell.place = r;
    cell.normal = new HandCursorPicture(picture(cell.function, false, r.size()), window);
    cell.normal->setObjectName(pictureName(cell.id));
    cell.normal->setGeometry(r);
    cell.normal->setFocusPolicy(Qt::ClickFocus);
    const QString channel = cell.input ? QStringLiteral("IN-%1").arg(cell.channel + 1)
                                       : QStringLiteral("Output-%1").arg(QChar(u'A' + cell.channel));
    cell.normal->setAccessibleName(channel + QLatin1Char(' ') + Artwork::cellCaption(cell.function));
    // The connection captures the id, not the cell, because `cell` is a local that is gone by the
    // time of a click.
    const int id = cell.id;
    connect(cell.normal, &HandCursorPicture::clicked, this, [this, id] { emit cellClicked(id); });
    m_cells << cell;
}

HandCursorPicture *ChannelMatrix::addMuteImage(QWidget *window, const DialogUnits &units, int id, bool red, int x,
                                               int width, int y)
{
    const QRect r = units.rect(x, y, width, L::CellHeight);
    auto *p = new HandCursorPicture(mutePicture(red, r.size()), window);
    p->setObjectName(pictureName(id));
    p->setGeometry(r);
    return p;
}

QPixmap ChannelMatrix::picture(CellFunction function, bool selected, QSize size)
{
    // Cells alike in function, state and size share one drawing, so six outputs of equal size in a
    // column need it drawn once per state.
    const QString key
        = QStringLiteral("%1/%2/%3x%4").arg(int(function)).arg(selected).arg(size.width()).arg(size.height());
    auto it = m_pictures.constFind(key);
    if (it == m_pictures.cend())
        it = m_pictures.insert(key, Artwork::functionCell(function, selected, size));
    return it.value();
}

QPixmap ChannelMatrix::mutePicture(bool red, QSize size)
{
    // The "mute/" in front keeps these apart from the function cells, whose keys in the same store
    // begin with a number.
    const QString key = QStringLiteral("mute/%1/%2x%3").arg(red).arg(size.width()).arg(size.height());
    auto it = m_pictures.constFind(key);
    if (it == m_pictures.cend())
        it = m_pictures.insert(key, Artwork::muteCell(red, size));
    return it.value();
}

const ChannelMatrix::Cell *ChannelMatrix::cell(int id) const
{
    for (const Cell &c : m_cells)
        if (c.id == id)
            return &c;
    return nullptr;
}

const ChannelMatrix::Cell *ChannelMatrix::cellFor(Page page, int channel) const
{
    // The page also tells inputs from outputs, since no page stands in both tables; the channel
    // number alone would be ambiguous.
    for (const Cell &c : m_cells)
        if (c.page == page && c.channel == channel)
            return &c;
    return nullptr;
}

// Gives the cell's selected picture, making it on the first call, or null if the id is not the
// normal id of a cell.
QLabel *ChannelMatrix::selectedPicture(int id)
{
    for (Cell &c : m_cells) {
        if (c.id != id)
            continue;
        if (!c.selected) {
            c.selected = new QLabel(m_window);
            c.selected->setObjectName(pictureName(c.selectedId));
            c.selected->setGeometry(c.place);
            c.selected->setPixmap(picture(c.function, true, c.place.size()));
            // Under the grey picture, as if it had always been there.
            c.selected->stackUnder(c.normal);
            c.selected->show();
        }
        return c.selected;
    }
    return nullptr;
}

void ChannelMatrix::select(int id)
{
    if (!selectedPicture(id))
        return;
    // Shown before the new one is hidden: in the other order, selecting the same cell again would
    // leave its normal picture up.
    if (const Cell *previous = cell(m_selected))
        previous->normal->show();
    // Hiding the normal picture uncovers the selected one, which stays shown beneath it.
    cell(id)->normal->hide();
    m_selected = id;
}

void ChannelMatrix::setOutputMuted(int output, bool muted)
{
    m_outputMute[1][output]->setVisible(muted);
    m_outputMute[0][output]->setVisible(!muted);
}

void ChannelMatrix::setInputMuted(int input, bool muted)
{
    m_inputMute[1][input]->setVisible(muted);
    m_inputMute[0][input]->setVisible(!muted);
}

bool ChannelMatrix::outputMuted(int output) const
{
    // isHidden() and not isVisible(): while the window itself is not shown, no picture on it is
    // visible, even for a muted channel.
    return !m_outputMute[1][output]->isHidden();
}

bool ChannelMatrix::inputMuted(int input) const
{
    return !m_inputMute[1][input]->isHidden();
}

HandCursorPicture *ChannelMatrix::outputMuteImage(int output, bool red) const
{
    return m_outputMute[red ? 1 : 0][output];
}

HandCursorPicture *ChannelMatrix::inputMuteImage(int input, bool red) const
{
    return m_inputMute[red ? 1 : 0][input];
}
