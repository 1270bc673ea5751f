/*
 * Builds the context menu of the response graph and answers which extra curves the graph should
 * draw. Export, import, comparison and saving are handed to three helper objects; the channel for
 * an export or import is worked out from the page selection at the moment the command runs. The
 * check marks of the actions are themselves the overlay's state: overlay() reads them back, and
 * overlayChanged tells listeners to ask again. The letters of the sum submenu follow the picked
 * output until m_sumChosen is set, and from then on they hold the user's own set.
 */
#include "GraphMenu.h"

#include "EditHistory.h"

#include "ui/panels/PanelContext.h"
#include "ui/panels/Selection.h"

#include <QMenu>
#include <QWidget>

const QString GraphMenu::ExportText = QStringLiteral("Export equaliser\u2026");
const QString GraphMenu::ImportText = QStringLiteral("Import equaliser\u2026");
const QString GraphMenu::CompareText = QStringLiteral("Compare with file\u2026");
const QString GraphMenu::ShowOutputsText = QStringLiteral("Show all outputs");
const QString GraphMenu::ShowInputsText = QStringLiteral("Show both inputs");
const QString GraphMenu::ShowSumText = QStringLiteral("Show sum");
const QString GraphMenu::SumOfText = QStringLiteral("Sum of\u2026");
const QString GraphMenu::SaveText = QStringLiteral("Save graph as\u2026");

// The graph's window is looked up once, here, so the graph must already sit in its top-level
// window; GraphSaveAction keeps that pointer as the owner of its prompts.
GraphMenu::GraphMenu(QWidget *graph, PanelContext &context, UserPrompts &prompts, LinkObserver &status,
                     std::function<void()> changed, EditHistory *history)
    : m_graph(graph)
    , m_context(context)
    , m_history(history)
    , m_exchange(graph->window(), context, prompts, status, std::move(changed))
    , m_comparison(graph->window(), context.image(), prompts)
    , m_saving(graph->window(), context.graph(), prompts, status)
    , m_menu(new QMenu(graph))
{
    m_menu->setObjectName(QStringLiteral("graphMenu"));
    // The channel's name heads the menu; it is not a command.
    m_title = m_menu->addAction(QString());
    m_title->setObjectName(QStringLiteral("graphMenuChannel"));
    m_title->setEnabled(false);
    m_menu->addSeparator();
    connect(m_menu->addAction(ExportText), &QAction::triggered, this, &GraphMenu::exportEqualiser);
    connect(m_menu->addAction(ImportText), &QAction::triggered, this, &GraphMenu::importEqualiser);
    m_menu->addSeparator();
    connect(m_menu->addAction(CompareText), &QAction::triggered, this, &GraphMenu::compareWithFile);

    m_menu->addSeparator();
    const auto checkable = [this](const QString &text, const char *name) {
        QAction *a = m_menu->addAction(text);
        a->setObjectName(QLatin1String(name));
        a->setCheckable(true);
        // toggled also fires when code calls setChecked(), which sumLetterToggled() relies on to
        // announce the sum it switches on.
        connect(a, &QAction::toggled, this, &GraphMenu::overlayChanged);
        return a;
    };
    m_showOutputs = checkable(ShowOutputsText, "graphShowOutputs");
    m_showInputs = checkable(ShowInputsText, "graphShowInputs");
    m_showSum = checkable(ShowSumText, "graphShowSum");
    QMenu *sumOf = m_menu->addMenu(SumOfText);
    sumOf->setObjectName(QStringLiteral("graphSumOf"));
    for (int k = 0; k < ProgramImage::OutputCount; ++k) {
        QAction *a = sumOf->addAction(QString(QChar(u'A' + k)));
        a->setCheckable(true);
        // triggered, unlike toggled, stays silent on setChecked(), so showSumLetters() can set the
        // ticks without their counting as the user's choice.
        connect(a, &QAction::triggered, this, &GraphMenu::sumLetterToggled);
        m_sumLetters[size_t(k)] = a;
    }
    // The picked output or its source may have changed since the ticks were last set, so they are
    // worked out again as the submenu opens.
    connect(sumOf, &QMenu::aboutToShow, this, &GraphMenu::showSumLetters);

    m_menu->addSeparator();
    m_save = m_menu->addAction(SaveText);
    m_save->setObjectName(QStringLiteral("graphSave"));
    connect(m_save, &QAction::triggered, this, &GraphMenu::saveGraph);

    // Without this policy the widget would not emit customContextMenuRequested. The signal's point
    // is in the graph's own coordinates, hence the mapping to global ones.
    graph->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(graph, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { popup(m_graph->mapToGlobal(at)); });
}

GraphMenu::~GraphMenu() = default;

EqChannel GraphMenu::shownChannel() const
{
    const Selection &s = m_context.selection();
    switch (s.activePage) {
    case Page::InputDelay:
    case Page::InputPeq:
    case Page::InputGain:
        // The clamp keeps the index usable whatever the selection holds: -1 becomes 0, and a
        // number past the end becomes the last input.
        return EqChannel::input(qBound(0, s.selectedInput, ProgramImage::InputCount - 1));
    default:
        break;
    }
    return EqChannel::output(qBound(0, s.pickedOutput, ProgramImage::OutputCount - 1));
}

void GraphMenu::popup(const QPoint &globalPos)
{
    m_title->setText(shownChannel().name());
    showSumLetters();
    m_menu->popup(globalPos);
}

void GraphMenu::exportEqualiser()
{
    m_exchange.exportBands(shownChannel());
}

void GraphMenu::addCommands(const QList<QAction *> &actions)
{
    m_menu->addSeparator();
    m_menu->addActions(actions);
}

void GraphMenu::importEqualiser()
{
    const EqChannel channel = shownChannel();
    if (!m_history) {
        m_exchange.importBands(channel);
        return;
    }
    // The step needs a name to live until the function returns; an unnamed temporary would be
    // destroyed before importBands() starts, leaving the import outside the group.
    const EditGroup step(*m_history, QStringLiteral("Equaliser import into %1").arg(channel.name()));
    m_exchange.importBands(channel);
}

void GraphMenu::compareWithFile()
{
    m_comparison.compareWithFile();
}

void GraphMenu::saveGraph()
{
    m_saving.save();
}

// Collects the outputs with the same source as the picked one. With sources 1, 2, 1, 0, 7, 2 and
// output 2 picked, the result is 0 and 2; with output 4 picked, its 7 is read as 0 and the result
// is 3 and 4. The picked output matches itself, so the list is not empty.
QList<int> GraphMenu::defaultSumOutputs() const
{
    // MIX, and what the range check reads as MIX, counts as one source.
    const auto sourceOf = [this](int output) {
        const int s = m_context.image().source(output);
        return s == 1 || s == 2 ? s : 0;
    };
    const int picked = qBound(0, m_context.selection().pickedOutput, ProgramImage::OutputCount - 1);
    const int source = sourceOf(picked);
    QList<int> outputs;
    for (int k = 0; k < ProgramImage::OutputCount; ++k)
        if (sourceOf(k) == source)
            outputs << k;
    return outputs;
}

QList<int> GraphMenu::sumOutputs() const
{
    // Once a letter has been ticked or unticked by hand, the ticks are taken literally: clearing
    // them all gives an empty list, not the default set again.
    if (!m_sumChosen)
        return defaultSumOutputs();
    QList<int> outputs;
    for (int k = 0; k < ProgramImage::OutputCount; ++k)
        if (m_sumLetters[size_t(k)]->isChecked())
            outputs << k;
    return outputs;
}

GraphOverlay GraphMenu::overlay() const
{
    GraphOverlay o;
    o.allOutputs = m_showOutputs->isChecked();
    o.bothInputs = m_showInputs->isChecked();
    o.sum = m_showSum->isChecked();
    if (o.sum)
        o.sumOutputs = sumOutputs();
    return o;
}

void GraphMenu::showSumLetters()
{
    if (m_sumChosen)
        return;
    const QList<int> outputs = defaultSumOutputs();
    for (int k = 0; k < ProgramImage::OutputCount; ++k)
        m_sumLetters[size_t(k)]->setChecked(outputs.contains(k));
}

void GraphMenu::sumLetterToggled()
{
    // Ticking a letter asks for the sum: it is shown from then on with the
    // letters' set.
    m_sumChosen = true;
    // Both branches announce the change. With the sum already shown, setChecked(true) would change
    // nothing and emit nothing, so the signal is sent directly; otherwise the action's toggled
    // signal passes it on.
    if (m_showSum->isChecked())
        emit overlayChanged();
    else
        m_showSum->setChecked(true);
}
