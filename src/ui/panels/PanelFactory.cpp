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

EditorPanel::Kind panelKindOf(Page page)
{
    switch (page) {
    case Page::InputDelay:
        return EditorPanel::Kind::MasterDelay;
    case Page::InputPeq:
        return EditorPanel::Kind::InputPeq;
    case Page::InputGain:
    case Page::OutputGain:
        return EditorPanel::Kind::Gain;
    case Page::OutputDelay:
        return EditorPanel::Kind::OutputDelay;
    case Page::Crossover:
        return EditorPanel::Kind::Crossover;
    case Page::OutputPeq:
        return EditorPanel::Kind::OutputPeq;
    case Page::Limiter:
        break;
    }
    return EditorPanel::Kind::Limiter;
}

const QList<EditorPanel::Kind> &panelKinds()
{
    using K = EditorPanel::Kind;
    static const QList<K> kinds{K::InputPeq,    K::Gain,        K::OutputPeq, K::Crossover,
                                K::MasterDelay, K::OutputDelay, K::Limiter};
    return kinds;
}
