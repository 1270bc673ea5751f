#include "PanelFactory.h"

#include "CrossoverPanel.h"
#include "GainPanel.h"
#include "InputPeqPanel.h"
#include "LimiterPanel.h"
#include "MasterDelayPanel.h"
#include "OutputDelayPanel.h"
#include "OutputPeqPanel.h"

EditorPanel *createPanel(EditorPanel::Kind kind, PanelContext &context, QWidget *pageArea)
{
    EditorPanel *panel = nullptr;
    switch (kind) {
    case EditorPanel::Kind::Crossover:
        panel = new CrossoverPanel(context, pageArea);
        break;
    case EditorPanel::Kind::Gain:
        panel = new GainPanel(context, pageArea);
        break;
    case EditorPanel::Kind::MasterDelay:
        panel = new MasterDelayPanel(context, pageArea);
        break;
    case EditorPanel::Kind::OutputDelay:
        panel = new OutputDelayPanel(context, pageArea);
        break;
    case EditorPanel::Kind::Limiter:
        panel = new LimiterPanel(context, pageArea);
        break;
    case EditorPanel::Kind::InputPeq:
        panel = new InputPeqPanel(context, pageArea);
        break;
    case EditorPanel::Kind::OutputPeq:
        panel = new OutputPeqPanel(context, pageArea);
        break;
    }
    panel->hide();
    return panel;
}
