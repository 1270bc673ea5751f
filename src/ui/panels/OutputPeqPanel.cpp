#include "OutputPeqPanel.h"

#include "PanelContext.h"

#include "model/ProgramImage.h"
#include "ui/controls/DialogUnits.h"

#include <QLabel>

namespace {

// Page area: 105 x 152 dialog units. The three bands stand on the right, the
// fields on the left.
BandEditorLayout outputLayout()
{
    BandEditorLayout l;
    l.typeListId = 1183;
    l.idleId = 1190;
    l.chosenId = 1193;
    l.inUseId = 1196;
    l.offId = 1199;
    l.onId = 1202;
    l.selectorX = 69;
    l.switchX = 85;
    l.firstRowY = 65;
    l.bandNumbers = false;
    l.left = 3;
    l.fieldWidth = 44;
    l.barX = 50;
    l.typeLabelY = 14;
    l.fieldLabelY = {40, 77, 114};
    l.barHeight = 35;
    return l;
}

} // namespace

OutputPeqPanel::OutputPeqPanel(PanelContext &context, QWidget *pageArea)
    : EditorPanel(Kind::OutputPeq, context, pageArea)
    , m_bands(context)
{
    setFont(DialogUnits::dialogFont());
    setFocusPolicy(Qt::ClickFocus);
    setLayoutSize(105, 152);

    m_title = new QLabel(QStringLiteral("Output A PEQ  (3 Bands)"), this);
    m_title->setObjectName(QStringLiteral("title1182"));
    m_title->setProperty("role", QStringLiteral("caption"));
    m_title->setGeometry(units().rect(3, 1, 100, 9));

    m_editor = new BandEditor(outputLayout(), m_bands, this);
}

void OutputPeqPanel::setTitles(const QStringList &titles)
{
    if (!titles.isEmpty())
        m_title->setText(titles.first());
}

QStringList OutputPeqPanel::titles() const
{
    return {m_title->text()};
}

QStringList OutputPeqPanel::pageTitles(Page page, int channel) const
{
    Q_UNUSED(page);
    return {QStringLiteral("Output-%1 PEQ  (3 Bands)").arg(outputLetter(channel))};
}

int OutputPeqPanel::selectedChannel() const
{
    return context().selection().pickedOutput;
}

void OutputPeqPanel::refreshFromImage(int)
{
    // The link-group update has made the lead output the selected output.
    m_editor->refresh();
}
