#pragma once

#include <QDialog>

class EditHistory;
class QUndoView;

// "History": the steps of the edit history, oldest first, below the entry
// the history starts from. Choosing a step undoes or redoes up to it. It
// stays open beside the main window.
class HistoryWindow : public QDialog
{
    Q_OBJECT

public:
    static const QString Title;

    HistoryWindow(EditHistory &history, QWidget *parent);

    QUndoView *view() const { return m_view; }

private:
    QUndoView *m_view;
};
