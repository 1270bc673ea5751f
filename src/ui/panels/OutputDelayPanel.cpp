#include "OutputDelayPanel.h"

#include "ActionScrollBar.h"
#include "DelayTexts.h"
#include "DisplayEdit.h"
#include "PanelContext.h"
#include "PanelLayout.h"
#include "Selection.h"

#include "link/CommandBodies.h"
#include "model/ProgramImage.h"
#include "ui/controls/FilteredEdit.h"

#include <QLabel>

#include <optional>

using namespace PanelLayout;

namespace {

// The master delay that comes before an output fed from `source`: none for
// the mix, that of IN-1 or IN-2; no value for a source code out of range.
std::optional<quint32> masterDelayOf(const ProgramImage &image, int source)
{
    switch (source) {
    case 0:
        return 0u;
    case 1:
    case 2:
        return image.masterDelay(source - 1);
    default:
        return std::nullopt;
    }
}

} // namespace

OutputDelayPanel::OutputDelayPanel(PanelContext &context, QWidget *pageArea)
    : DelayPanel(Kind::OutputDelay, context, pageArea, FieldIds{1234, 1237, 1238, 1240})
{
    setLayoutSize(105, 152);
    m_title = addTitle(this, QStringLiteral("title1235"), QStringLiteral("Output-A Delay"), 5, 6, 96);
    addLabel(this, QStringLiteral("Master (1/2)+ Output = Total"), 4, 19, 100);

    addLabel(this, QStringLiteral("Output Delay"), 9, 32, 60);
    place(entry(), 9, 41, 52, 13);
    place(bar(), 61, 40, 9, 15);
    addLabel(this, QStringLiteral("ms"), 73, 43, 24);
    place(metresField(), 9, 56, 52, 13);
    addLabel(this, QStringLiteral("m"), 73, 58, 24);
    place(feetField(), 9, 71, 22, 13);
    addLabel(this, QStringLiteral("Ft."), 33, 73, 12);
    place(inchesField(), 46, 71, 24, 13);
    addLabel(this, QStringLiteral("In."), 73, 73, 12);

    addLabel(this, QStringLiteral("Total Delay"), 9, 92, 60);
    const auto readout = [this](int id, int x, int y, int width) {
        auto *field = new DisplayEdit(this);
        field->setObjectName(QStringLiteral("edit%1").arg(id));
        field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        place(field, x, y, width, 13);
        return field;
    };
    m_totalMs = readout(1236, 9, 101, 52);
    addLabel(this, QStringLiteral("ms"), 73, 103, 24);
    m_totalMetres = readout(1239, 9, 116, 52);
    addLabel(this, QStringLiteral("m"), 73, 118, 24);
    m_totalFeet = readout(1241, 9, 131, 22);
    addLabel(this, QStringLiteral("Ft."), 33, 133, 12);
    m_totalInches = readout(1242, 46, 131, 24);
    addLabel(this, QStringLiteral("In."), 73, 133, 12);
    delayShown();
}

void OutputDelayPanel::setTitles(const QStringList &titles)
{
    if (!titles.isEmpty())
        m_title->setText(titles.first());
}

QStringList OutputDelayPanel::titles() const
{
    return {m_title->text()};
}

QStringList OutputDelayPanel::pageTitles(Page page, int channel) const
{
    Q_UNUSED(page);
    return {QStringLiteral("Output-%1 Delay").arg(outputLetter(channel))};
}

int OutputDelayPanel::selectedChannel() const
{
    return context().selection().pickedOutput;
}

void OutputDelayPanel::refreshFromImage(int)
{
    showDelay(storedDelay());
}

quint32 OutputDelayPanel::storedDelay() const
{
    return context().image().delaySteps(context().selection().selectedOutput);
}

void OutputDelayPanel::storeDelay(quint32 steps)
{
    context().image().setDelaySteps(context().selection().selectedOutput, steps);
}

QByteArray OutputDelayPanel::delayCommand(quint32 steps) const
{
    return CommandBody::outputDelay(context().selection().selectedOutput, steps);
}

void OutputDelayPanel::delayShown()
{
    if (!m_totalMs)
        return;
    const ProgramImage &image = context().image();
    const Selection &sel = context().selection();
    // The source is the picked output's, the delay the selected (lead) one's.
    const std::optional<quint32> master = masterDelayOf(image, image.source(sel.pickedOutput));
    const quint32 total = master ? *master + image.delaySteps(sel.selectedOutput) : 0u;
    m_totalMs->setText(DelayTexts::totalMs(total));
    m_totalMetres->setText(DelayTexts::metres(total));
    m_totalFeet->setText(DelayTexts::wholeFeet(total));
    m_totalInches->setText(DelayTexts::inches(total));
}
