#pragma once

#include "EqualiserBands.h"

#include <QList>
#include <QObject>
#include <QPixmap>

#include <array>

class BandScrollBar;
class FilteredEdit;
class HandCursorPicture;
class QComboBox;
class QLabel;
class QWidget;
class TypedLengthLimit;

// Where an equaliser panel puts the band editor, in dialog units, and the
// ids of its controls.
struct BandEditorLayout {
    // The type list; its fields and bars follow it: frequency field, bar,
    // Q field, bar, level field, bar.
    int typeListId = 0;
    // Ids of band 0's pictures; band k adds k.
    int idleId = 0;   // grey selector: band not in use
    int chosenId = 0; // pressed selector: the band just chosen
    int inUseId = 0;  // green selector: band in use
    int offId = 0;    // "OFF" switch
    int onId = 0;     // "ON" switch

    // The band column: selectors and switches, one row every 12 units.
    int selectorX = 0;
    int switchX = 0;
    int firstRowY = 0;
    bool bandNumbers = false; // "1--" .. "11-" left of the selectors

    // The fields, each under its label with its bar on the right; the type
    // list under its label "Filter Type".
    int left = 0;
    int fieldWidth = 0;
    int barX = 0;
    int typeLabelY = 0;
    std::array<int, 3> fieldLabelY{}; // frequency, Q, level
    int barHeight = 0;
};

// The band editor of the equaliser panels: the band column (a selector and a
// switch per band), the type list and the frequency, Q and level fields with
// their scroll bars. It edits the bands through EqualiserBands, which holds
// what differs between the input and the output panels.
//
// Every change is stored in the program image at once, sent as one command
// (when the port is open) and drawn on the graph with the chosen band
// highlighted. A value changed on a band that is switched off switches it on.
// A typed value is taken when its field loses the focus: to another control,
// or with the window itself (a dialog opening over it), as Enter would take
// it; not to a popup of the field's own, nor while the window closes.
class BandEditor : public QObject
{
    Q_OBJECT

public:
    using Field = EqualiserBands::Field;

    BandEditor(const BandEditorLayout &layout, EqualiserBands &bands, QWidget *panel);

    // The band being edited and highlighted, from 0.
    int selectedBand() const { return m_selected; }

    // Shows the bands of the image: each switch, the band column reset, the
    // focus to the panel. An entry still open in a field is dropped.
    void refresh();

    // Redraws the graph with the chosen band highlighted.
    void redraw();

    // The bands being edited (those of the selected channel).
    const EqualiserBands &bands() const { return m_bands; }
    // Whether a band type has a value for the field (its field and bar are
    // usable while a band of that type is chosen).
    static bool typeUses(int type, Field field);

    // What the graph's handles do, on the same path as the controls:
    // `band` chosen as its green selector chooses it, unless it is chosen
    // already (the fields then keep what they show).
    void chooseInUse(int band);
    bool isChosen(int band) const;
    // The chosen band's field moved to `value` as a line step of its bar
    // that lands there: bar, field text, image, command, band switch and
    // graph. Nothing when the field is not usable or already holds `value`.
    void stepTo(Field field, int value);

    // Controls, for the panels and for tests.
    QComboBox *typeList() const { return m_typeList; }
    FilteredEdit *edit(Field field) const { return m_edits[index(field)]; }
    BandScrollBar *bar(Field field) const { return m_bars[index(field)]; }
    HandCursorPicture *idleSelector(int band) const { return m_rows[size_t(band)].idle; }
    HandCursorPicture *chosenSelector(int band) const { return m_rows[size_t(band)].chosen; }
    HandCursorPicture *inUseSelector(int band) const { return m_rows[size_t(band)].inUse; }
    HandCursorPicture *offSwitch(int band) const { return m_rows[size_t(band)].off; }
    HandCursorPicture *onSwitch(int band) const { return m_rows[size_t(band)].on; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Row {
        HandCursorPicture *idle = nullptr;
        HandCursorPicture *chosen = nullptr;
        HandCursorPicture *inUse = nullptr;
        HandCursorPicture *off = nullptr;
        HandCursorPicture *on = nullptr;
    };

    static size_t index(Field field) { return size_t(field); }

    void build(const BandEditorLayout &layout);
    QLabel *addLabel(const QString &text, int x, int y, int width);
    HandCursorPicture *addPicture(int id, const QPixmap &pixmap, const QRect &rect);

    // Operator actions
    void chooseBand(int band, bool inUse);
    void clickChosen();
    void clickSwitch(int band, bool switchOn);
    void changeType(int type);
    void scrolled(Field field, int position);
    void commit(Field field);

    void resetColumn();
    void markChosen(int band);
    void loadBand(int band);
    void fillFields(const PeqBand &band, int type);
    void enableField(Field field, bool on);
    void showSwitch(int band, bool on);
    void nameRow(int band);
    void setOffUsable(int band, bool usable);
    void switchOnAfterEdit();
    void store(Field field, int value);
    void focusPanel();
    void dropEntries();
    bool focusInside() const;

    QWidget *m_panel;
    EqualiserBands &m_bands;
    int m_selected = 0;
    QList<Row> m_rows;
    QComboBox *m_typeList = nullptr;
    std::array<FilteredEdit *, 3> m_edits{};
    std::array<TypedLengthLimit *, 3> m_limits{};
    std::array<BandScrollBar *, 3> m_bars{};
    std::array<bool, 3> m_entryOpen{}; // the operator is in the field
    QPixmap m_offPixmap;
    QPixmap m_offUnusablePixmap;
};
