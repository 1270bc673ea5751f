#include "EqChannel.h"

#include "model/LinkGroups.h"

std::optional<EqChannel> EqChannel::fromInputText(const QString &text)
{
    const QString t = text.trimmed();
    if (t == QLatin1String("1") || t == QLatin1String("2"))
        return input(t.toInt() - 1);
    return std::nullopt;
}

std::optional<EqChannel> EqChannel::fromOutputText(const QString &text)
{
    const QString t = text.trimmed().toUpper();
    if (t.size() == 1 && t[0] >= QLatin1Char('A') && t[0] <= QLatin1Char('F'))
        return output(t[0].unicode() - 'A');
    return std::nullopt;
}

QString EqChannel::name() const
{
    return m_output ? QLatin1String("Output-") + outputLetter(m_index) : inputName(m_index);
}

int EqChannel::owner(const ProgramImage &image) const
{
    return m_output ? LinkGroups::leadOutput(image.linkMask(m_index)) : m_index;
}

PeqBand EqChannel::band(const ProgramImage &image, int b) const
{
    return m_output ? image.outputBand(owner(image), b) : image.inputBand(m_index, b);
}

void EqChannel::setBand(ProgramImage &image, int b, const PeqBand &band) const
{
    if (m_output) {
        image.setOutputBand(owner(image), b, band);
    } else if (image.inputLink()) {
        for (int i = 0; i < ProgramImage::InputCount; ++i)
            image.setInputBand(i, b, band);
    } else {
        image.setInputBand(m_index, b, band);
    }
}

QString EqChannel::linkNote(const ProgramImage &image) const
{
    if (m_output) {
        const int lead = owner(image);
        if (lead == m_index)
            return {};
        return QStringLiteral("%1 is linked: its lead output %2 holds the group's bands")
            .arg(name(), outputLetter(lead));
    }
    if (image.inputLink())
        return QStringLiteral("IN-1 and IN-2 are linked: their bands are edited together");
    return {};
}

bool EqChannel::equaliserOff(const ProgramImage &image) const
{
    return !m_output && image.peqOn(m_index) == 0;
}
