/*
 * Shows the edit history in a list view attached directly to its undo stack, so the window holds
 * no copy of the steps to keep in line.
 */
#include "HistoryWindow.h"

#include "EditHistory.h"

#include <QUndoView>
#include <QVBoxLayout>

const QString HistoryWindow::Title = QStringLiteral("History");

HistoryWindow::HistoryWindow(EditHistory &history, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("historyWindow"));
    setWindowTitle(Title);
    setModal(false);
    m_view = new QUndoView(&history.stack(), this);
    m_view->setObjectName(QStringLiteral("historyView"));
    // Set by hand once, as the signal connected below reports only later changes.
    m_view->setEmptyLabel(history.origin());
    connect(&history, &EditHistory::originChanged, m_view, &QUndoView::setEmptyLabel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_view);
    resize(460, 320);
}
