#pragma once

#include "EqualiserExchangeActions.h"
#include "ProgramComparisonAction.h"

#include "files/EqChannel.h"

#include <QMenu>
#include <QObject>
#include <QPointer>

#include <functional>

class EditHistory;
class LinkObserver;
class PanelContext;
class QAction;
class UserPrompts;

// The right-click menu of the response graph: the equaliser of the channel
// the graph shows to and from a filter text, and the program compared with
// a configuration file.
class GraphMenu : public QObject
{
    Q_OBJECT

public:
    static const QString ExportText;
    static const QString ImportText;
    static const QString CompareText;

    // Hooks itself to `graph`'s context menu. `changed` runs after an import
    // stored new bands; with `history`, an import is one step of it.
    GraphMenu(QWidget *graph, PanelContext &context, UserPrompts &prompts, LinkObserver &status,
              std::function<void()> changed, EditHistory *history = nullptr);
    ~GraphMenu() override;

    // The channel the graph shows: the selected input on the input pages;
    // on the output pages the picked output, whose group's lead output holds
    // the bands drawn.
    EqChannel shownChannel() const;

    // Opens the menu at `globalPos` (it does not wait for a choice).
    void popup(const QPoint &globalPos);
    QMenu *menu() const { return m_menu; }
    // More commands at the end of the menu, after a separator.
    void addCommands(const QList<QAction *> &actions);

    // The menu's commands, for the channel shown.
    void exportEqualiser();
    void importEqualiser();
    void compareWithFile();

private:
    QWidget *m_graph;
    PanelContext &m_context;
    EditHistory *m_history;
    EqualiserExchangeActions m_exchange;
    ProgramComparisonAction m_comparison;
    QPointer<QMenu> m_menu;
    QAction *m_title = nullptr;
};
