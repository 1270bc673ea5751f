#pragma once

#include "ui/panels/Selection.h"

#include "resources/Artwork.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QRect>

class DialogUnits;
class HandCursorPicture;
class QLabel;
class QWidget;

// The clickable cells of the main window: for IN-1, IN-2 and outputs A .. F
// a function cell per page, and a mute cell per channel. A function cell is
// a grey (clickable) picture and a yellow one at one place; the selected cell
// hides its grey picture, so the yellow one under it shows and cannot be
// clicked. A yellow picture is made when its cell is first selected. A mute cell is a
// grey "Mute" and a red "MUTE" picture at one place, one of them visible.
class ChannelMatrix : public QObject
{
    Q_OBJECT

public:
    struct Cell {
        int id = 0;         // id of the grey picture
        int selectedId = 0; // id of the yellow picture
        Page page = Page::Crossover;
        bool input = false;
        int channel = 0; // input 0 / 1 or output 0 .. 5
        Artwork::CellFunction function = Artwork::CellFunction::Crossover;
        HandCursorPicture *normal = nullptr;
        QLabel *selected = nullptr; // nullptr until the cell is first selected
        QRect place;
    };

    // The cells are children of `window`, placed in its dialog units.
    ChannelMatrix(QWidget *window, const DialogUnits &units);

    const QList<Cell> &cells() const { return m_cells; }
    const Cell *cell(int id) const;
    const Cell *cellFor(Page page, int channel) const;

    // Shows the grey picture of the previously selected cell and hides that
    // of `id`, whose yellow picture shows instead. Nothing happens for an
    // unknown id.
    void select(int id);
    // The yellow picture of a cell, made now if it was not yet (under the
    // grey picture until the cell is selected); nullptr for an unknown id.
    QLabel *selectedPicture(int id);
    int selectedId() const { return m_selected; }

    void setOutputMuted(int output, bool muted);
    void setInputMuted(int input, bool muted);
    bool outputMuted(int output) const;
    bool inputMuted(int input) const;
    // The two pictures of a mute cell (red = the "MUTE" one).
    HandCursorPicture *outputMuteImage(int output, bool red) const;
    HandCursorPicture *inputMuteImage(int input, bool red) const;

signals:
    void cellClicked(int id);
    void outputMuteClicked(int output);
    void inputMuteClicked(int input);

private:
    // A cell's picture; each kind is drawn once and shared by every cell of
    // its column that has the same size.
    QPixmap picture(Artwork::CellFunction function, bool selected, QSize size);
    QPixmap mutePicture(bool red, QSize size);

    void addCell(QWidget *window, const DialogUnits &units, Cell cell, int x, int width, int y);
    HandCursorPicture *addMuteImage(QWidget *window, const DialogUnits &units, int id, bool red, int x, int width,
                                    int y);

    QWidget *m_window;
    QList<Cell> m_cells;
    int m_selected = 0;
    QList<HandCursorPicture *> m_outputMute[2]; // [0] grey, [1] red; A .. F
    QList<HandCursorPicture *> m_inputMute[2];  // IN-1, IN-2
    QHash<QString, QPixmap> m_pictures;         // drawn once for every cell of a kind
};
