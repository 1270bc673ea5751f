#pragma once

#include "EditorPanel.h"

class ActionScrollBar;
class DisplayEdit;
class FilteredEdit;

// What the two delay panels share: the millisecond entry field with the
// one-step scroll bar beside it (its top end is the largest delay, so the
// up arrow adds one step) and the metre, feet and inch read-outs of the
// delay being edited.
//
// A line step or a released thumb stores the bar's delay and sends it when
// it differs from the delay the program holds; a thumb being dragged sends
// nothing. A typed value is taken whenever the entry field loses the focus
// (Enter and Escape hand the focus to the panel, as does a click on the
// panel or on a read-out): clamped to the range, cut to whole steps, stored
// and always sent.
class DelayPanel : public EditorPanel
{
    Q_OBJECT

public:
    // Object-name ids of the entry field and the three read-outs.
    struct FieldIds {
        int entry;
        int metres;
        int feet;
        int inches;
    };

    FilteredEdit *entry() const { return m_entry; }
    ActionScrollBar *bar() const { return m_bar; }
    DisplayEdit *metresField() const { return m_metres; }
    DisplayEdit *feetField() const { return m_feet; }
    DisplayEdit *inchesField() const { return m_inches; }

protected:
    DelayPanel(Kind kind, PanelContext &context, QWidget *pageArea, const FieldIds &ids);

    // The delay being edited, as the program holds it, and its command.
    virtual quint32 storedDelay() const = 0;
    virtual void storeDelay(quint32 steps) = 0;
    virtual QByteArray delayCommand(quint32 steps) const = 0;
    // Called after the delay's own fields show a new value.
    virtual void delayShown() { }

    // Entry field, bar and read-outs for a delay (the refresh).
    void showDelay(quint32 steps);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showReadouts(quint32 steps);
    void scrolled(int position);
    void commitEntry();

    FilteredEdit *m_entry;
    ActionScrollBar *m_bar;
    DisplayEdit *m_metres;
    DisplayEdit *m_feet;
    DisplayEdit *m_inches;
};
