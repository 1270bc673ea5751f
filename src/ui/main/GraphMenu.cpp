#include "GraphMenu.h"

#include "EditHistory.h"

#include "ui/panels/PanelContext.h"
#include "ui/panels/Selection.h"

#include <QMenu>
#include <QWidget>

const QString GraphMenu::ExportText = QStringLiteral("Export equaliser\u2026");
const QString GraphMenu::ImportText = QStringLiteral("Import equaliser\u2026");
const QString GraphMenu::CompareText = QStringLiteral("Compare with file\u2026");

GraphMenu::GraphMenu(QWidget *graph, PanelContext &context, UserPrompts &prompts, LinkObserver &status,
                     std::function<void()> changed, EditHistory *history)
    : m_graph(graph)
    , m_context(context)
    , m_history(history)
    , m_exchange(graph->window(), context, prompts, status, std::move(changed))
    , m_comparison(graph->window(), context.image(), prompts)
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
        return EqChannel::input(qBound(0, s.selectedInput, ProgramImage::InputCount - 1));
    default:
        break;
    }
    return EqChannel::output(qBound(0, s.pickedOutput, ProgramImage::OutputCount - 1));
}

void GraphMenu::popup(const QPoint &globalPos)
{
    m_title->setText(shownChannel().name());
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
    const EditGroup step(*m_history, QStringLiteral("Equaliser import into %1").arg(channel.name()));
    m_exchange.importBands(channel);
}

void GraphMenu::compareWithFile()
{
    m_comparison.compareWithFile();
}
