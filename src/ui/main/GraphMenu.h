#pragma once

#include "EqualiserExchangeActions.h"
#include "GraphSaveAction.h"
#include "ProgramComparisonAction.h"

#include "files/EqChannel.h"
#include "response/ResponseGraph.h"

#include <QMenu>
#include <QObject>
#include <QPointer>

#include <array>
#include <functional>

class EditHistory;
class LinkObserver;
class PanelContext;
class QAction;
class UserPrompts;

// The right-click menu of the response graph: the equaliser of the channel
// the graph shows to and from a filter text, the program compared with a
// configuration file, the curves drawn under the shown channel (all
// outputs, both inputs, the acoustic sum of a set of outputs), and the graph
// as shown saved to a picture file.
class GraphMenu : public QObject
{
    Q_OBJECT

public:
    static const QString ExportText;
    static const QString ImportText;
    static const QString CompareText;
    static const QString ShowOutputsText;
    static const QString ShowInputsText;
    static const QString ShowSumText;
    static const QString SumOfText;
    static const QString SaveText;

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
    void saveGraph();

    // The curves to draw under the shown channel. Until a letter of "Sum of"
    // is ticked, the sum is of the outputs fed by the picked output's source.
    GraphOverlay overlay() const;
    QList<int> sumOutputs() const;
    QAction *showOutputsAction() const { return m_showOutputs; }
    QAction *showInputsAction() const { return m_showInputs; }
    QAction *showSumAction() const { return m_showSum; }
    QAction *saveAction() const { return m_save; }
    // The letter A .. F of the "Sum of" submenu.
    QAction *sumLetterAction(int output) const { return m_sumLetters[size_t(output)]; }

signals:
    // One of the overlay's settings changed; the graph needs a redraw.
    void overlayChanged();

private:
    QList<int> defaultSumOutputs() const;
    void showSumLetters();
    void sumLetterToggled();

    QWidget *m_graph;
    PanelContext &m_context;
    EditHistory *m_history;
    EqualiserExchangeActions m_exchange;
    ProgramComparisonAction m_comparison;
    GraphSaveAction m_saving;
    QPointer<QMenu> m_menu;
    QAction *m_title = nullptr;
    QAction *m_showOutputs = nullptr;
    QAction *m_showInputs = nullptr;
    QAction *m_showSum = nullptr;
    QAction *m_save = nullptr;
    std::array<QAction *, ProgramImage::OutputCount> m_sumLetters{};
    bool m_sumChosen = false; // a letter was ticked: the letters hold the set
};
