#include "CrossoverPanel.h"

#include "ActionScrollBar.h"
#include "CrossoverFrequency.h"
#include "EntryCommit.h"
#include "PanelContext.h"
#include "PanelLayout.h"
#include "Selection.h"
#include "TypedLengthLimit.h"

#include "link/CommandBodies.h"
#include "link/DeviceController.h"
#include "model/ProgramImage.h"
#include "model/ValueParsers.h"
#include "model/ValueTables.h"
#include "response/ResponseGraph.h"
#include "ui/controls/DialogUnits.h"
#include "ui/controls/FilteredEdit.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>

using namespace PanelLayout;

namespace {

constexpr int BarMaximum = 121;
constexpr int EditLength = 5;
constexpr int StartHighPassPosition = 120; // 20.0 Hz
constexpr int StartLowPassPosition = 53;   // 1.00 kHz

// Bar position of a stored step, and the step of a position.
int positionOf(CrossoverPanel::Filter f, int step)
{
    return f == CrossoverPanel::HighPass ? BarMaximum - step : LowPassOff - step;
}

int stepAt(CrossoverPanel::Filter f, int position)
{
    return f == CrossoverPanel::HighPass ? BarMaximum - position : LowPassOff - position;
}

} // namespace

CrossoverPanel::CrossoverPanel(PanelContext &context, QWidget *pageArea)
    : EditorPanel(Kind::Crossover, context, pageArea)
{
    setLayoutSize(105, 152);
    setFocusPolicy(Qt::ClickFocus);

    struct Place {
        int titleY, typeY, editY, barY;
        const char *title;
        int titleId, typeId, editId, barId;
    };
    const Place places[2] = {
        {5, 28, 54, 51, " Output-A High Pass", 1225, 1228, 1230, 1181},
        {82, 103, 130, 127, " Output-A Low  Pass", 1226, 1227, 1229, 1180},
    };
    for (Filter f : {HighPass, LowPass}) {
        const Place &p = places[f];
        m_titles[f]
            = addTitle(this, QStringLiteral("title%1").arg(p.titleId), QString::fromLatin1(p.title), 14, p.titleY, 88);
        addLabel(this, QStringLiteral("Filter Type"), 6, p.typeY - 10, 60);
        m_types[f] = new QComboBox(this);
        m_types[f]->setObjectName(QStringLiteral("combo%1").arg(p.typeId));
        m_types[f]->addItems(Tables::filterTypeTexts());
        m_types[f]->setMaxVisibleItems(Tables::FilterTypeCount);
        place(m_types[f], 6, p.typeY, 96, 13);
        connect(m_types[f], &QComboBox::activated, this, [this, f](int type) { typeChosen(f, type); });

        addLabel(this, QStringLiteral("Frequency"), 19, p.editY - 10, 60);
        m_edits[f] = new FilteredEdit(EditKind::Crossover, this);
        m_edits[f]->setObjectName(QStringLiteral("edit%1").arg(p.editId));
        m_limits[f] = new TypedLengthLimit(EditLength, m_edits[f]);
        m_edits[f]->setAlignment(Qt::AlignCenter);
        m_edits[f]->installEventFilter(this);
        place(m_edits[f], 19, p.editY, 51, 13);

        m_bars[f] = new ActionScrollBar(this);
        m_bars[f]->setObjectName(QStringLiteral("scroll%1").arg(p.barId));
        m_bars[f]->setRange(0, BarMaximum);
        place(m_bars[f], 71, p.barY, 12, 18);
        connect(m_bars[f], &ActionScrollBar::acted, this, [this, f](int position) { scrolled(f, position); });
    }
    // The separator between the halves, on both sides of the low-pass title.
    addEtchedLine(this, 2, 85, 10);
    m_separatorRight = addEtchedLine(this, 73, 85, 30);

    m_bars[HighPass]->setValue(StartHighPassPosition);
    m_limits[HighPass]->show(frequencyText(HighPass, stepAt(HighPass, StartHighPassPosition)));
    m_bars[LowPass]->setValue(StartLowPassPosition);
    m_limits[LowPass]->show(frequencyText(LowPass, stepAt(LowPass, StartLowPassPosition)));
}

QString CrossoverPanel::frequencyText(Filter f, int step)
{
    const bool off = f == HighPass ? step == HighPassOff : step == LowPassOff;
    if (off)
        return QStringLiteral("Off");
    return Tables::frequencyWithUnit(Tables::entryOfStep(step));
}

void CrossoverPanel::setTitles(const QStringList &titles)
{
    for (int i = 0; i < 2 && i < titles.size(); ++i)
        m_titles[i]->setText(titles[i]);
    placeSeparator();
}

void CrossoverPanel::showEvent(QShowEvent *event)
{
    EditorPanel::showEvent(event);
    placeSeparator();
}

void CrossoverPanel::placeSeparator()
{
    // The right part of the line starts where the low-pass title ends.
    QLabel *title = m_titles[LowPass];
    title->ensurePolished();
    const int gap = units().x(2);
    const int titleEnd = title->x() + title->fontMetrics().horizontalAdvance(title->text()) + gap;
    const int left = qMax(units().x(73), titleEnd);
    const int right = units().x(103);
    m_separatorRight->setGeometry(left, m_separatorRight->y(), qMax(0, right - left), m_separatorRight->height());
}

QStringList CrossoverPanel::titles() const
{
    return {m_titles[HighPass]->text(), m_titles[LowPass]->text()};
}

QStringList CrossoverPanel::pageTitles(Page page, int channel) const
{
    Q_UNUSED(page);
    const QString out = outputLetter(channel);
    return {QStringLiteral(" Output-%1 High Pass").arg(out), QStringLiteral(" Output-%1 Low  Pass").arg(out)};
}

std::optional<int> CrossoverPanel::linkGroupOutput(int) const
{
    return context().selection().selectedOutput;
}

void CrossoverPanel::refreshFromImage(int)
{
    const ProgramImage &image = context().image();
    const int o = context().selection().selectedOutput;
    showFrequency(LowPass, image.lpFreqIndex(o));
    showFrequency(HighPass, image.hpFreqIndex(o));
    m_types[HighPass]->setCurrentIndex(image.hpType(o) < Tables::FilterTypeCount ? image.hpType(o) : -1);
    m_types[LowPass]->setCurrentIndex(image.lpType(o) < Tables::FilterTypeCount ? image.lpType(o) : -1);
}

void CrossoverPanel::showFrequency(Filter f, int step)
{
    m_bars[f]->setValue(positionOf(f, step));
    m_limits[f]->show(frequencyText(f, step));
}

int CrossoverPanel::storedStep(Filter f) const
{
    const int o = context().selection().selectedOutput;
    return f == HighPass ? context().image().hpFreqIndex(o) : context().image().lpFreqIndex(o);
}

void CrossoverPanel::storeStep(Filter f, int step)
{
    const int o = context().selection().selectedOutput;
    if (f == HighPass)
        context().image().setHpFreqIndex(o, step);
    else
        context().image().setLpFreqIndex(o, step);
}

bool CrossoverPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (endsEntry(this, event)) {
        for (Filter f : {HighPass, LowPass})
            if (watched == m_edits[f])
                commitTyped(f);
    }
    return EditorPanel::eventFilter(watched, event);
}

void CrossoverPanel::typeChosen(Filter f, int type)
{
    if (type < 0)
        return;
    ProgramImage &image = context().image();
    const int o = context().selection().selectedOutput;
    if (f == HighPass)
        image.setHpType(o, type);
    else
        image.setLpType(o, type);
    drawCrossover();
    context().device().sendParameter(f == HighPass ? CommandBody::outputHighPassType(o, type)
                                                   : CommandBody::outputLowPassType(o, type));
}

void CrossoverPanel::scrolled(Filter f, int position)
{
    const int step = stepAt(f, qBound(0, position, BarMaximum));
    // Only a step this output does not hold yet is shown, stored and sent:
    // holding an arrow at an end repeats nothing.
    if (step == storedStep(f))
        return;
    m_limits[f]->show(frequencyText(f, step));
    storeStep(f, step);
    frequencyChanged(f);
}

void CrossoverPanel::commitTyped(Filter f)
{
    const QString text = m_edits[f]->text();
    const int step = f == HighPass ? Parse::highPassFreqIndex(text) : Parse::lowPassFreqIndex(text);
    storeStep(f, step);
    showFrequency(f, step);
    frequencyChanged(f);
}

void CrossoverPanel::frequencyChanged(Filter f)
{
    drawCrossover();
    CrossoverFrequency::send(context(), f == HighPass ? CrossoverFrequency::Filter::HighPass
                                                      : CrossoverFrequency::Filter::LowPass);
}

void CrossoverPanel::drawCrossover()
{
    context().graph().crossoverView(context().image(), context().selection(), ResponseGraph::CrossoverDraw::Draw);
    context().graphDrawn();
}
