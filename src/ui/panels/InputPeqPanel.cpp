#include "InputPeqPanel.h"

#include "InputSwitches.h"

#include "ui/controls/DialogUnits.h"
#include "ui/controls/OwnerDrawButton.h"

#include <QLabel>

namespace {

// Page area: 105 x 152 dialog units. The band column stands on the right,
// the switches and the fields on the left.
BandEditorLayout inputLayout()
{
    BandEditorLayout l;
    l.typeListId = 1115;
    l.idleId = 1125;
    l.chosenId = 1136;
    l.inUseId = 1169;
    l.offId = 1147;
    l.onId = 1158;
    l.selectorX = 73;
    l.switchX = 89;
    l.firstRowY = 21;
    l.bandNumbers = true;
    l.left = 3;
    l.fieldWidth = 44;
    l.barX = 49;
    l.typeLabelY = 36;
    l.fieldLabelY = {59, 90, 121};
    l.barHeight = 29;
    return l;
}

} // namespace

InputPeqPanel::InputPeqPanel(PanelContext &context, QWidget *pageArea)
    : EditorPanel(Kind::InputPeq, context, pageArea)
    , m_bands(context)
{
    setFont(DialogUnits::dialogFont());
    setFocusPolicy(Qt::ClickFocus);
    setLayoutSize(105, 152);
    const DialogUnits &u = units();

    m_title = new QLabel(QStringLiteral("Input-1 PEQ  (11 Bands)"), this);
    m_title->setObjectName(QStringLiteral("title1181"));
    m_title->setProperty("role", QStringLiteral("caption"));
    m_title->setGeometry(u.rect(3, 1, 100, 9));

    m_switches = new InputSwitchControls(context, this);
    m_switches->peqOnBox()->setGeometry(u.rect(3, 11, 36, 12));
    m_switches->setLampGeometry(u.rect(42, 12, 9, 9));
    m_switches->linkBox()->setGeometry(u.rect(3, 25, 10, 9));
    m_switches->linkLabel()->setGeometry(u.rect(14, 25, 44, 9));
    connect(m_switches, &InputSwitchControls::peqSwitched, this, &InputPeqPanel::peqSwitched);

    m_editor = new BandEditor(inputLayout(), m_bands, this);
}

void InputPeqPanel::setTitles(const QStringList &titles)
{
    if (!titles.isEmpty())
        m_title->setText(titles.first());
}

QStringList InputPeqPanel::titles() const
{
    return {m_title->text()};
}

QStringList InputPeqPanel::pageTitles(Page page, int channel) const
{
    Q_UNUSED(page);
    return {QStringLiteral("Input-%1 PEQ  (11 Bands)").arg(channel + 1)};
}

void InputPeqPanel::refreshFromImage(int)
{
    m_switches->refresh();
    m_editor->refresh();
}

void InputPeqPanel::peqSwitched()
{
    // Drawn and shown before the command goes out.
    m_editor->redraw();
    refreshFromImage(-1);
}
