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

void EditorPanel::refresh(int channel)
{
    if (const std::optional<int> output = linkGroupOutput(channel))
        m_context.updateLinkGroup(qBound(0, *output, 5));
    refreshFromImage(channel);
}
