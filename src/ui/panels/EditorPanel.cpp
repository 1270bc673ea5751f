#include "EditorPanel.h"

#include "PanelContext.h"
#include "Selection.h"

#include "ui/controls/DialogUnits.h"

EditorPanel::EditorPanel(Kind kind, PanelContext &context, QWidget *pageArea)
    : QWidget(pageArea)
    , m_kind(kind)
    , m_context(context)
{
    if (pageArea)
        setGeometry(pageArea->rect());
}

const DialogUnits &EditorPanel::units()
{
    return DialogUnits::standard();
}

void EditorPanel::setLayoutSize(int width, int height)
{
    setGeometry(QRect(QPoint(0, 0), units().size(width, height)));
}

bool EditorPanel::isOutputRefresh(int channel) const
{
    switch (m_kind) {
    case Kind::OutputPeq:
    case Kind::OutputDelay:
    case Kind::Limiter:
    case Kind::Crossover:
        return true;
    case Kind::Gain:
        return channel >= 0 && channel <= 5;
    case Kind::InputPeq:
    case Kind::MasterDelay:
        break;
    }
    return false;
}

void EditorPanel::refresh(int channel)
{
    if (isOutputRefresh(channel)) {
        const int output = m_kind == Kind::Crossover ? m_context.selection().selectedOutput : channel;
        m_context.updateLinkGroup(qBound(0, output, 5));
    }
    refreshFromImage(channel);
}
