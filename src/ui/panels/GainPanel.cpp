#include "GainPanel.h"

#include "BarInput.h"
#include "DisplayEdit.h"
#include "InputSwitches.h"
#include "PanelContext.h"
#include "PanelLayout.h"
#include "Selection.h"

#include "link/CommandBodies.h"
#include "link/DeviceController.h"
#include "model/ProgramImage.h"
#include "model/ValueTables.h"
#include "response/ResponseGraph.h"
#include "ui/controls/DialogUnits.h"
#include "ui/controls/HandCursorSlider.h"
#include "ui/controls/OwnerDrawButton.h"

#include <QButtonGroup>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionSlider>

using namespace PanelLayout;

namespace {

constexpr int SliderMaximum = 204;
constexpr int StartPosition = 24; // 0.0 dB

// The scale beside the track bar: each text at the position of its level.
struct ScaleMark {
    const char *text;
    int position;
};
constexpr ScaleMark Scale[] = {
    {"12 -", 0},    {"   0 -", 24}, {"-12 -", 48},  {"-36 -", 96},
    {"-48 -", 120}, {"-60 -", 144}, {"-72 -", 168}, {"-90 -", 204},
};

double levelDbAt(int position)
{
    return 12.0 - 0.5 * position;
}

} // namespace

GainPanel::GainPanel(PanelContext &context, QWidget *pageArea)
    : EditorPanel(Kind::Gain, context, pageArea)
{
    setLayoutSize(105, 152);
    setFocusPolicy(Qt::ClickFocus);
    m_title = addTitle(this, QStringLiteral("title1114"), QStringLiteral("Output-A Gain"), 5, 6, 96);

    for (int i = 0; i < 2; ++i) {
        const bool input = i == 1;
        auto *slider = new HandCursorSlider(Qt::Vertical, this);
        slider->setObjectName(input ? QStringLiteral("slider1100") : QStringLiteral("slider1099"));
        slider->setRange(0, SliderMaximum);
        slider->setSingleStep(1);
        slider->setPageStep(2);
        // Position 0 (+12 dB) at the top; the up arrow and the wheel move up.
        slider->setInvertedAppearance(true);
        slider->setInvertedControls(true);
        slider->setValue(StartPosition);
        place(slider, 27, 22, 16, 116);
        connect(slider, &QAbstractSlider::actionTriggered, this, [this, input] { levelScrolled(input); });
        connect(slider, &QAbstractSlider::sliderReleased, this, [this, input] { levelScrolled(input); });
        BarInput::apply(slider);
        m_sliders[i] = slider;
    }
    for (const ScaleMark &mark : Scale) {
        QLabel *label = addLabel(this, QString::fromLatin1(mark.text), 2, 0, 24);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_scale << label;
    }
    QLabel *off = addLabel(this, QStringLiteral("Off"), 2, 0, 24);
    off->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_scale << off;
    placeScale();

    m_levelLabel = addLabel(this, QStringLiteral("Level (dB)"), 53, 26, 48);
    m_readout = new DisplayEdit(this);
    m_readout->setObjectName(QStringLiteral("edit1210"));
    m_readout->setAlignment(Qt::AlignCenter);
    m_readout->setText(QStringLiteral("0.0"));
    place(m_readout, 53, 36, 40, 13);

    m_phaseLabel = addLabel(this, QStringLiteral("Phase"), 53, 62, 40);
    m_phaseLabel->setObjectName(QStringLiteral("label1256"));
    auto *polarity = new QButtonGroup(this);
    m_normal = new OwnerDrawButton(OwnerDrawButton::RadioButton, QStringLiteral("Normal"), this);
    m_normal->setObjectName(QStringLiteral("radio1651"));
    m_inverse = new OwnerDrawButton(OwnerDrawButton::RadioButton, QStringLiteral("Inverse"), this);
    m_inverse->setObjectName(QStringLiteral("radio1652"));
    for (OwnerDrawButton *b : {m_normal, m_inverse})
        polarity->addButton(b);
    m_normal->setCheck(OwnerDrawButton::Checked);
    place(m_normal, 53, 73, 48, 12);
    place(m_inverse, 53, 87, 48, 12);
    connect(m_normal, &OwnerDrawButton::clicked, this, [this] { polarityClicked(false); });
    connect(m_inverse, &OwnerDrawButton::clicked, this, [this] { polarityClicked(true); });

    m_switches = new InputSwitchControls(context, this);
    place(m_switches->peqOnBox(), 53, 62, 38, 14);
    const DialogUnits &u = units();
    m_switches->setLampGeometry(u.rect(93, 65, 9, 9));
    place(m_switches->linkLabel(), 53, 86, 50, 8);
    place(m_switches->linkBox(), 53, 96, 12, 12);

    setInputMode(false);
}

QString GainPanel::levelText(int code)
{
    if (code == Units::GainOff)
        return QStringLiteral(" Off ");
    return QString::asprintf("%4.1f", (code - 1) * 0.5 - 90.0);
}

void GainPanel::setTitles(const QStringList &titles)
{
    if (!titles.isEmpty())
        m_title->setText(titles.first());
}

QStringList GainPanel::titles() const
{
    return {m_title->text()};
}

QStringList GainPanel::pageTitles(Page page, int channel) const
{
    if (page == Page::InputGain)
        return {QStringLiteral("Input-%1 Gain").arg(channel + 1)};
    return {QStringLiteral("Output-%1 Gain").arg(outputLetter(channel))};
}

int GainPanel::selectedChannel() const
{
    const Selection &sel = context().selection();
    return m_inputMode ? 6 + sel.selectedInput : sel.pickedOutput;
}

std::optional<int> GainPanel::linkGroupOutput(int channel) const
{
    // 0 .. 5 are the outputs; 6 and 7 the inputs, which have no link group.
    if (channel >= 0 && channel <= 5)
        return channel;
    return std::nullopt;
}

void GainPanel::setInputMode(bool input)
{
    m_inputMode = input;
    for (QWidget *w : std::initializer_list<QWidget *>{inputSlider(), m_switches->peqOnBox(), m_switches->linkBox(),
                                                       m_switches->linkLabel()})
        w->setVisible(input);
    for (QWidget *w : std::initializer_list<QWidget *>{outputSlider(), m_phaseLabel, m_normal, m_inverse})
        w->setVisible(!input);
    if (input)
        m_switches->showPeqState();
    else
        m_switches->hideLamps();
}

void GainPanel::refreshFromImage(int channel)
{
    const ProgramImage &image = context().image();
    const Selection &sel = context().selection();
    // The lamps belong to the input pages only.
    m_switches->refresh(m_inputMode);
    int code;
    if (channel >= 0 && channel < ProgramImage::OutputCount) {
        const int o = sel.selectedOutput;
        const bool inverse = image.phaseInverse(o) != 0;
        m_normal->setCheck(inverse ? OwnerDrawButton::Unchecked : OwnerDrawButton::Checked);
        m_inverse->setCheck(inverse ? OwnerDrawButton::Checked : OwnerDrawButton::Unchecked);
        code = image.outGain(o);
        outputSlider()->setValue(Units::gainSliderFromCode(code));
    } else {
        code = image.inGain(channel == 7 ? 1 : 0);
        inputSlider()->setValue(Units::gainSliderFromCode(code));
    }
    m_readout->setText(levelText(code));
}

void GainPanel::showEvent(QShowEvent *event)
{
    EditorPanel::showEvent(event);
    placeScale();
}

void GainPanel::placeScale()
{
    // Each scale text faces the middle of the thumb at its level.
    const HandCursorSlider *slider = outputSlider();
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = Qt::Vertical;
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = 0;
    option.sliderValue = 0;
    option.upsideDown = false;
    const QRect handle = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
    const int span = slider->height() - handle.height();
    const int top = slider->y() + handle.height() / 2;
    const int lineHeight = units().y(8);
    for (int i = 0; i < m_scale.size(); ++i) {
        QLabel *label = m_scale[i];
        const int position = i < int(std::size(Scale)) ? Scale[i].position : SliderMaximum;
        int y = top + QStyle::sliderPositionFromValue(0, SliderMaximum, position, span) - lineHeight / 2;
        if (i == int(std::size(Scale)))
            y += lineHeight; // "Off" below the bottom end
        label->move(label->x(), y);
    }
}

void GainPanel::levelScrolled(bool input)
{
    ProgramImage &image = context().image();
    const Selection &sel = context().selection();
    HandCursorSlider *slider = m_sliders[input ? 1 : 0];
    const int position = slider->sliderPosition();
    const int stored = input ? image.inGain(sel.selectedInput) : image.outGain(sel.selectedOutput);
    // A drag reports every pixel; only a new position is a change.
    if (position == Units::gainSliderFromCode(stored))
        return;
    const int code = Units::gainCodeFromSlider(position);
    m_readout->setText(QString::asprintf("%.1f", levelDbAt(position)));
    context().storeAndSend([&](ProgramImage &program) {
        if (!input) {
            program.setOutGain(sel.selectedOutput, code);
            return CommandBody::outputGain(sel.selectedOutput, code);
        }
        const bool linked = program.inputLink();
        for (int i = 0; i < ProgramImage::InputCount; ++i)
            if (linked || i == sel.selectedInput)
                program.setInGain(i, code);
        return CommandBody::inputGain(CommandBody::inputDigit(sel.selectedInput, linked), code);
    });
    if (input) {
        context().graph().inputGainView(image, sel);
        context().graphDrawn();
    }
}

void GainPanel::polarityClicked(bool inverse)
{
    ProgramImage &image = context().image();
    const int o = context().selection().selectedOutput;
    // Only the button that is not checked yet changes anything.
    if (image.phaseInverse(o) != (inverse ? 0 : 1))
        return;
    context().storeAndSend([&](ProgramImage &program) {
        program.setPhaseInverse(o, inverse ? 1 : 0);
        return CommandBody::outputPolarity(o, inverse);
    });
}
