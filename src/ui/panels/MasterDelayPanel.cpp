#include "MasterDelayPanel.h"

#include "ActionScrollBar.h"
#include "DisplayEdit.h"
#include "PanelContext.h"
#include "PanelLayout.h"
#include "Selection.h"

#include "link/CommandBodies.h"
#include "model/ProgramImage.h"
#include "ui/controls/FilteredEdit.h"

#include <QLabel>

using namespace PanelLayout;

MasterDelayPanel::MasterDelayPanel(PanelContext &context, QWidget *pageArea)
    : DelayPanel(Kind::MasterDelay, context, pageArea, FieldIds{1230, 1231, 1232, 1234})
{
    setLayoutSize(105, 152);
    m_title = addTitle(this, QStringLiteral("title1233"), QStringLiteral("Input-1 Master delay"), 5, 6, 96);
    addLabel(this, QStringLiteral("Delay Time   0--2.033s"), 9, 24, 92);

    place(entry(), 9, 40, 52, 13);
    place(bar(), 61, 39, 9, 15);
    addLabel(this, QStringLiteral("ms"), 73, 42, 24);
    place(metresField(), 9, 60, 52, 13);
    addLabel(this, QStringLiteral("m"), 73, 62, 24);
    place(feetField(), 9, 80, 22, 13);
    place(inchesField(), 33, 80, 28, 13);
    addLabel(this, QStringLiteral("Ft./In."), 73, 82, 30);
}

void MasterDelayPanel::setTitles(const QStringList &titles)
{
    if (!titles.isEmpty())
        m_title->setText(titles.first());
}

QStringList MasterDelayPanel::titles() const
{
    return {m_title->text()};
}

QStringList MasterDelayPanel::pageTitles(Page page, int channel) const
{
    Q_UNUSED(page);
    // The two inputs' titles have always been spelt differently.
    return {channel == 0 ? QStringLiteral("Input-1 Master delay") : QStringLiteral("Input-2 Master Delay")};
}

void MasterDelayPanel::refreshFromImage(int)
{
    showDelay(storedDelay());
}

quint32 MasterDelayPanel::storedDelay() const
{
    return context().image().masterDelay(context().selection().selectedInput);
}

void MasterDelayPanel::storeDelay(quint32 steps)
{
    context().image().setMasterDelay(context().selection().selectedInput, steps);
}

QByteArray MasterDelayPanel::delayCommand(quint32 steps) const
{
    return CommandBody::masterDelay(context().selection().selectedInput, steps);
}
