#include "LimiterPanel.h"

#include "BarInput.h"
#include "PanelContext.h"
#include "PanelLayout.h"
#include "Selection.h"

#include "link/CommandBodies.h"
#include "link/DeviceController.h"
#include "model/ProgramImage.h"
#include "model/ValueTables.h"
#include "ui/controls/OwnerDrawListBox.h"

#include <QLabel>
#include <QScrollBar>

using namespace PanelLayout;

LimiterPanel::LimiterPanel(PanelContext &context, QWidget *pageArea)
    : EditorPanel(Kind::Limiter, context, pageArea)
{
    setLayoutSize(105, 152);
    setFocusPolicy(Qt::ClickFocus);
    m_title = addTitle(this, QStringLiteral("title1251"), QStringLiteral("Output-A Limiter"), 5, 6, 96);

    m_list = new OwnerDrawListBox(this);
    m_list->setObjectName(QStringLiteral("list1250"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    for (const QString &text : Tables::limiterTexts())
        m_list->addText(text);
    place(m_list, 8, 20, 89, 124);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &LimiterPanel::selectionChanged);
    // The list's own scroll bar: a click on it gives the list the focus.
    BarInput::apply(m_list->verticalScrollBar(), m_list);
}

void LimiterPanel::setTitles(const QStringList &titles)
{
    if (!titles.isEmpty())
        m_title->setText(titles.first());
}

QStringList LimiterPanel::titles() const
{
    return {m_title->text()};
}

QStringList LimiterPanel::pageTitles(Page page, int channel) const
{
    Q_UNUSED(page);
    return {QStringLiteral("Output-%1 Limiter").arg(outputLetter(channel))};
}

int LimiterPanel::selectedChannel() const
{
    return context().selection().pickedOutput;
}

void LimiterPanel::refreshFromImage(int)
{
    const int index = context().image().limiterIndex(context().selection().selectedOutput);
    m_refreshing = true;
    if (index < m_list->count()) {
        m_list->setCurrentRow(index);
        m_list->scrollToItem(m_list->item(index));
    } else {
        m_list->setCurrentRow(-1);
        m_list->clearSelection();
    }
    m_refreshing = false;
}

void LimiterPanel::selectionChanged()
{
    if (m_refreshing)
        return;
    const QList<QListWidgetItem *> selected = m_list->selectedItems();
    if (selected.isEmpty())
        return;
    const int index = m_list->row(selected.first());
    const int o = context().selection().selectedOutput;
    context().storeAndSend([&](ProgramImage &image) {
        image.setLimiterIndex(o, index);
        return CommandBody::outputLimiter(o, index);
    });
}
