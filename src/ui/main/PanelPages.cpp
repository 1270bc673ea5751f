#include "PanelPages.h"

#include "MainWindowLayout.h"

#include "ui/controls/DialogUnits.h"
#include "ui/panels/PanelContext.h"
#include "ui/panels/PanelFactory.h"

#include <QGroupBox>

namespace L = MainWindowLayout;

PanelPages::PanelPages(QWidget *window, const DialogUnits &units, PanelContext &context)
    : m_context(context)
{
    auto *frame = new QGroupBox(window);
    frame->setGeometry(units.rect(L::PageFrame));
    m_area = new QWidget(window);
    m_area->setObjectName(QStringLiteral("pageArea1095"));
    m_area->setGeometry(units.rect(L::PageArea));
}

EditorPanel *PanelPages::panel(EditorPanel::Kind kind, bool refresh)
{
    EditorPanel *&slot = m_panels[kind];
    if (!slot) {
        slot = createPanel(kind, m_context, m_area);
        if (refresh)
            slot->refreshSelected();
    }
    return slot;
}

EditorPanel *PanelPages::built(EditorPanel::Kind kind) const
{
    const auto it = m_panels.find(kind);
    return it == m_panels.end() ? nullptr : it->second;
}

QList<EditorPanel *> PanelPages::builtPanels() const
{
    QList<EditorPanel *> out;
    for (EditorPanel::Kind kind : panelKinds())
        if (EditorPanel *p = built(kind))
            out << p;
    return out;
}

EditorPanel *PanelPages::show(Page page)
{
    EditorPanel *target = panel(panelKindOf(page), false);
    if (m_context.selection().activePage != page) {
        target->setInputMode(page == Page::InputGain);
        target->show();
    }
    m_context.selection().activePage = page;
    for (EditorPanel *p : builtPanels())
        if (p != target && p->isVisible())
            p->hide();
    return target;
}

void PanelPages::refreshBuilt()
{
    for (EditorPanel *p : builtPanels())
        p->refreshSelected();
}

GraphHighlight PanelPages::highlight() const
{
    GraphHighlight highlight;
    if (const EditorPanel *peq = built(EditorPanel::Kind::InputPeq))
        highlight.inputBand = peq->selectedBand();
    if (const EditorPanel *peq = built(EditorPanel::Kind::OutputPeq))
        highlight.outputBand = peq->selectedBand();
    return highlight;
}
