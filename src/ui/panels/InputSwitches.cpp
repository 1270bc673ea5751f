#include "InputSwitches.h"

#include "PanelContext.h"
#include "Selection.h"

#include "link/CommandBodies.h"
#include "link/DeviceController.h"
#include "model/BandActiveFlags.h"
#include "model/ProgramImage.h"
#include "resources/Artwork.h"
#include "ui/controls/OwnerDrawButton.h"

#include <QLabel>

namespace InputSwitches {

QByteArray switchPeq(ProgramImage &image, BandActiveFlags &flags, int selectedInput, bool on)
{
    const bool linked = image.inputLink();
    for (int i = 0; i < ProgramImage::InputCount; ++i) {
        if (!linked && i != selectedInput)
            continue;
        image.setPeqOn(i, on ? 1 : 0);
        auto &live = flags.input[size_t(i)];
        auto &saved = flags.savedInput[size_t(i)];
        if (on) {
            live = saved;
        } else {
            saved = live;
            live.fill(0);
        }
    }
    return CommandBody::inputPeqOn(CommandBody::inputDigit(selectedInput, linked), on);
}

QByteArray switchLink(ProgramImage &image, BandActiveFlags &flags, int selectedInput, bool on)
{
    const char channel = CommandBody::inputDigit(selectedInput, image.inputLink());
    if (on) {
        const int from = selectedInput;
        const int to = 1 - selectedInput;
        for (int b = 0; b < ProgramImage::InputBandCount; ++b)
            image.setInputBand(to, b, image.inputBand(from, b));
        flags.input[size_t(to)] = flags.input[size_t(from)];
        image.setInGain(to, image.inGain(from));
        image.setPeqOn(to, image.peqOn(from));
    }
    image.setInputLink(on);
    return CommandBody::inputLink(channel, on);
}

} // namespace InputSwitches

InputSwitchControls::InputSwitchControls(PanelContext &context, QWidget *panel)
    : QObject(panel)
    , m_context(context)
{
    m_peqOn = new OwnerDrawButton(OwnerDrawButton::CheckBox, QStringLiteral("PEQ ON"), panel);
    m_peqOn->setObjectName(QStringLiteral("check1432"));
    m_peqOn->setPushLike(true);
    m_greenLamp = new QLabel(panel);
    m_greenLamp->setObjectName(QStringLiteral("lamp1263"));
    m_greyLamp = new QLabel(panel);
    m_greyLamp->setObjectName(QStringLiteral("lamp1262"));
    m_link = new OwnerDrawButton(OwnerDrawButton::CheckBox, QString(), panel);
    m_link->setObjectName(QStringLiteral("check1468"));
    m_link->setAccessibleName(QStringLiteral("Link(On/Off)")); // its caption is a label of its own
    m_linkLabel = new QLabel(QStringLiteral("Link(On/Off)"), panel);
    m_linkLabel->setObjectName(QStringLiteral("label1264"));
    connect(m_peqOn, &OwnerDrawButton::clicked, this, &InputSwitchControls::peqClicked);
    connect(m_link, &OwnerDrawButton::clicked, this, &InputSwitchControls::linkClicked);
    m_greenLamp->hide();
}

void InputSwitchControls::setLampGeometry(const QRect &rect)
{
    for (bool green : {true, false}) {
        QLabel *lamp = green ? m_greenLamp : m_greyLamp;
        lamp->setGeometry(rect);
        lamp->setPixmap(Artwork::peqLamp(green, rect.size()));
    }
}

void InputSwitchControls::refresh(bool showLamps)
{
    const ProgramImage &image = m_context.image();
    m_peqOn->setCheck(image.peqOn(m_context.selection().selectedInput) ? OwnerDrawButton::Checked
                                                                       : OwnerDrawButton::Unchecked);
    m_link->setCheck(image.inputLink() ? OwnerDrawButton::Checked : OwnerDrawButton::Unchecked);
    if (showLamps)
        showPeqState();
}

void InputSwitchControls::showPeqState()
{
    const bool on = m_peqOn->isChecked();
    m_peqOn->setText(on ? QStringLiteral("PEQ ON") : QStringLiteral("PEQ OFF"));
    m_greenLamp->setVisible(on);
    m_greyLamp->setVisible(!on);
}

void InputSwitchControls::hideLamps()
{
    m_greenLamp->hide();
    m_greyLamp->hide();
}

void InputSwitchControls::peqClicked()
{
    const bool on = m_peqOn->isChecked();
    showPeqState();
    const QByteArray body
        = InputSwitches::switchPeq(m_context.image(), m_context.bandFlags(), m_context.selection().selectedInput, on);
    emit peqSwitched(on);
    m_context.device().sendParameter(body);
}

void InputSwitchControls::linkClicked()
{
    const bool on = m_link->isChecked();
    m_context.storeAndSend([&](ProgramImage &image) {
        return InputSwitches::switchLink(image, m_context.bandFlags(), m_context.selection().selectedInput, on);
    });
    emit linkSwitched(on);
}
