#include "EqualiserBands.h"

#include "PanelContext.h"
#include "Selection.h"

#include "link/CommandBodies.h"
#include "link/DeviceController.h"
#include "model/BandActiveFlags.h"
#include "response/ResponseGraph.h"

namespace {

int byteOf(EqualiserBands::Field field)
{
    switch (field) {
    case EqualiserBands::Field::Frequency:
        return BandField::freqIndex;
    case EqualiserBands::Field::Q:
        return BandField::qIndex;
    case EqualiserBands::Field::Level:
        break;
    }
    return BandField::levelIndex;
}

} // namespace

int EqualiserBands::fieldOf(const PeqBand &band, Field field)
{
    switch (field) {
    case Field::Frequency:
        return band.freqIndex;
    case Field::Q:
        return band.qIndex;
    case Field::Level:
        break;
    }
    return band.levelIndex;
}

void EqualiserBands::send(const QByteArray &body)
{
    m_context.device().sendParameter(body);
}

// Inputs

int InputBands::input() const
{
    return qBound(0, context().selection().selectedInput, ProgramImage::InputCount - 1);
}

QString InputBands::channelName() const
{
    return QStringLiteral("IN-%1").arg(input() + 1);
}

char InputBands::channel() const
{
    return CommandBody::inputDigit(input(), context().image().inputLink());
}

QList<int> InputBands::targets() const
{
    if (context().image().inputLink())
        return {0, 1};
    return {input()};
}

PeqBand InputBands::band(int band) const
{
    return context().image().inputBand(input(), band);
}

void InputBands::setType(int band, int type)
{
    ProgramImage &image = context().image();
    for (int i : targets())
        image.setByte(inputBandOffset(i, band) + BandField::type, quint8(type));
}

void InputBands::setField(int band, Field field, int value)
{
    ProgramImage &image = context().image();
    for (int i : targets())
        image.setByte(inputBandOffset(i, band) + byteOf(field), quint8(value));
}

void InputBands::setSwitch(int band, bool on)
{
    BandActiveFlags &flags = context().bandFlags();
    for (int i : targets()) {
        flags.input[size_t(i)][size_t(band)] = on ? 1 : 0;
        flags.savedInput[size_t(i)][size_t(band)] = on ? 1 : 0;
    }
}

bool InputBands::inUse(int band) const
{
    return this->band(band).type != 0 || context().bandFlags().input[size_t(input())][size_t(band)] != 0;
}

bool InputBands::switchShowsOn(int band) const
{
    return this->band(band).type != 0 && context().image().peqOn(input()) != 0
           && context().bandFlags().input[size_t(input())][size_t(band)] != 0;
}

QByteArray InputBands::bandCommand(int band, int type) const
{
    PeqBand b = this->band(band);
    b.type = quint8(type);
    return CommandBody::inputBand(channel(), band, b);
}

QByteArray InputBands::fieldCommand(int band, Field field, int value) const
{
    switch (field) {
    case Field::Frequency:
        return CommandBody::inputBandFrequency(channel(), band, value);
    case Field::Q:
        return CommandBody::inputBandQ(channel(), band, value);
    case Field::Level:
        break;
    }
    return CommandBody::inputBandLevel(channel(), band, value);
}

void InputBands::redraw(int band)
{
    context().graph().inputView(context().image(), context().bandFlags(), context().selection(), band);
    context().graphDrawn();
}

// Outputs

int OutputBands::output() const
{
    return qBound(0, context().selection().selectedOutput, ProgramImage::OutputCount - 1);
}

QString OutputBands::channelName() const
{
    return QStringLiteral("Output-%1").arg(QChar(u'A' + output()));
}

PeqBand OutputBands::band(int band) const
{
    return context().image().outputBand(output(), band);
}

void OutputBands::setType(int band, int type)
{
    context().image().setByte(outputBandOffset(output(), band) + BandField::type, quint8(type));
}

void OutputBands::setField(int band, Field field, int value)
{
    context().image().setByte(outputBandOffset(output(), band) + byteOf(field), quint8(value));
}

void OutputBands::setSwitch(int band, bool on)
{
    context().bandFlags().output[size_t(output())][size_t(band)] = on ? 1 : 0;
}

bool OutputBands::inUse(int band) const
{
    return this->band(band).type != 0;
}

bool OutputBands::switchShowsOn(int band) const
{
    return this->band(band).type != 0 && context().bandFlags().output[size_t(output())][size_t(band)] != 0;
}

QByteArray OutputBands::bandCommand(int band, int type) const
{
    PeqBand b = this->band(band);
    b.type = quint8(type);
    return CommandBody::outputBand(output(), band, b);
}

QByteArray OutputBands::fieldCommand(int band, Field field, int value) const
{
    switch (field) {
    case Field::Frequency:
        return CommandBody::outputBandFrequency(output(), band, value);
    case Field::Q:
        return CommandBody::outputBandQ(output(), band, value);
    case Field::Level:
        break;
    }
    return CommandBody::outputBandLevel(output(), band, value);
}

void OutputBands::redraw(int band)
{
    context().graph().outputView(context().image(), context().bandFlags(), context().selection(), band);
    context().graphDrawn();
}
