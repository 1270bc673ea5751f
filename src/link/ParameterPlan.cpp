#include "ParameterPlan.h"

#include "CommandBodies.h"
#include "CommandExchange.h"
#include "InputSelectExchange.h"
#include "ProgramFrameLayout.h"
#include "ProgramTransfer.h"

#include "model/LinkGroups.h"
#include "model/ProgramComparison.h"
#include "model/ProgramImage.h"

#include <algorithm>
#include <initializer_list>

namespace {

// What the device takes in a command's value fields; a value outside is
// refused, so such a field is left to a download.
struct Limits {
    int min;
    int max;
    bool holds(int v) const { return v >= min && v <= max; }
};
constexpr Limits BandTypes{0, 5};
constexpr Limits FrequencySteps{0, 121};
constexpr Limits BandLevels{0, 48};
constexpr Limits QSteps{0, 72};
constexpr Limits GainCodes{0, 205};
constexpr Limits Switches{0, 1};
constexpr Limits InputSelectModes{0, 4};
constexpr Limits LinkMasks{1, 63};

bool bandFits(const PeqBand &b)
{
    return BandTypes.holds(b.type) && FrequencySteps.holds(b.freqIndex) && BandLevels.holds(b.levelIndex)
           && QSteps.holds(b.qIndex);
}

// The mask of F is not sent with the others: the device puts F with every
// output whose mask holds F's bit.
int maskOfF(const ProgramImage &image)
{
    int mask = ownLinkBit(5);
    for (int k = 0; k < 5; ++k)
        if (image.linkMask(k) & ownLinkBit(5))
            mask |= ownLinkBit(k);
    return mask;
}

// One band's change: the whole band (type, frequency, level, Q) when the
// type changes, when the device's bands disagree, or when more than one
// value changes (one whole-band exchange is cheaper than two); otherwise
// the one value alone, as the band's scroll bar sends it.
template <typename Whole, typename Field>
QByteArray bandBody(const PeqBand &now, bool agreed, const PeqBand &target, Whole whole, Field field)
{
    const int changed = int(now.freqIndex != target.freqIndex) + int(now.levelIndex != target.levelIndex)
                        + int(now.qIndex != target.qIndex);
    if (!agreed || now.type != target.type || changed > 1)
        return whole(target);
    if (now.freqIndex != target.freqIndex)
        return field(BandField::freqIndex, target.freqIndex);
    if (now.levelIndex != target.levelIndex)
        return field(BandField::levelIndex, target.levelIndex);
    return field(BandField::qIndex, target.qIndex);
}

// Walks the program field by field and keeps, beside the bodies, what the
// device holds after each of them; what still differs at the end only a
// download can set.
class Planner
{
public:
    Planner(const ProgramImage &from, const ProgramImage &to)
        : m_device(from)
        , m_to(to)
    { }

    ParameterPlan run()
    {
        inputSelect();
        inputs();
        outputs();
        ParameterPlan plan;
        plan.bodies = m_bodies;
        for (const FieldDifference &d :
             ProgramComparison::compare(m_device, m_to, ProgramComparison::Scope::DeviceTransfer))
            plan.downloadOnly << d.name;
        plan.readBackSeconds = ParameterPlanner::uploadSeconds();
        plan.commandSeconds = plan.readBackSeconds;
        for (const QByteArray &body : plan.bodies)
            plan.commandSeconds += ParameterPlanner::exchangeSeconds(body);
        plan.downloadSeconds = ParameterPlanner::wholeDownloadSeconds() + plan.readBackSeconds;
        return plan;
    }

private:
    void send(const QByteArray &body) { m_bodies << body; }

    void inputSelect()
    {
        const int mode = m_to.inputSelectMode();
        if (m_device.inputSelectMode() == mode || !InputSelectModes.holds(mode))
            return;
        send(CommandBody::inputSelectMode(mode));
        m_device.setInputSelectMode(mode);
    }

    // Inputs: a mute goes first and an unmute last, so nothing is heard
    // half changed; the link before the settings it decides the channel of.
    void inputs()
    {
        for (int i = 0; i < ProgramImage::InputCount; ++i)
            if (m_to.inMute(i) != 0)
                inputMute(i);

        const bool link = m_to.inputLink();
        if (m_device.inputLink() && !link) {
            send(CommandBody::inputLink('0', false));
            m_device.setInputLink(false);
        } else if (!m_device.inputLink() && link) {
            // Linking copies the chosen input's bands, gain and PEQ switch to
            // the other; choose the one that leaves the fewest to send.
            const int from = changesToReach(1, 0) < changesToReach(0, 0) ? 1 : 0;
            send(CommandBody::inputLink(CommandBody::inputDigit(from, false), true));
            const int other = 1 - from;
            for (int b = 0; b < ProgramImage::InputBandCount; ++b)
                m_device.setInputBand(other, b, m_device.inputBand(from, b));
            m_device.setInGain(other, m_device.inGain(from));
            m_device.setPeqOn(other, m_device.peqOn(from));
            m_device.setInputLink(true);
        }
        if (m_device.inputLink()) {
            inputSettings({0, 1}, 0);
        } else {
            inputSettings({0}, 0);
            inputSettings({1}, 1);
        }

        for (int i = 0; i < ProgramImage::InputCount; ++i) {
            const quint32 steps = m_to.masterDelay(i);
            if (m_device.masterDelay(i) != steps && steps <= MaxDelaySteps) {
                send(CommandBody::masterDelay(i, steps));
                m_device.setMasterDelay(i, steps);
            }
        }
        for (int i = 0; i < ProgramImage::InputCount; ++i)
            if (m_to.inMute(i) == 0)
                inputMute(i);
    }

    void inputMute(int i)
    {
        if (m_device.inMute(i) == m_to.inMute(i))
            return;
        // The mute of the matrix always names its own input.
        const bool muted = m_to.inMute(i) != 0;
        send(CommandBody::inputMute(CommandBody::inputDigit(i), muted));
        m_device.setInMute(i, muted ? 1 : 0);
    }

    // How many of the linked settings of input `from` differ from those of
    // input `target` in the new program.
    int changesToReach(int from, int target) const
    {
        int n = int(m_device.inGain(from) != m_to.inGain(target)) + int(m_device.peqOn(from) != m_to.peqOn(target));
        for (int b = 0; b < ProgramImage::InputBandCount; ++b)
            n += int(m_device.inputBand(from, b) != m_to.inputBand(target, b));
        return n;
    }

    // The settings of `inputs` (both while linked, on channel "0") brought
    // to those of input `target` of the new program. The PEQ is switched
    // off before its bands change and on after them, so the bands it is
    // switched on with are already the new ones.
    void inputSettings(std::initializer_list<int> inputs, int target)
    {
        const char channel = CommandBody::inputDigit(target, inputs.size() > 1);
        const auto anyDiffers = [&](auto value) {
            return std::any_of(inputs.begin(), inputs.end(),
                               [&](int i) { return value(m_device, i) != value(m_to, target); });
        };

        const bool peqOn = m_to.peqOn(target) != 0;
        const bool switchPeq = anyDiffers([](const ProgramImage &p, int i) { return p.peqOn(i); });
        const auto sendPeq = [&] {
            send(CommandBody::inputPeqOn(channel, peqOn));
            for (int i : inputs)
                m_device.setPeqOn(i, peqOn ? 1 : 0);
        };
        if (switchPeq && !peqOn)
            sendPeq();

        for (int b = 0; b < ProgramImage::InputBandCount; ++b) {
            const PeqBand want = m_to.inputBand(target, b);
            const PeqBand now = m_device.inputBand(*inputs.begin(), b);
            const bool agreed
                = std::all_of(inputs.begin(), inputs.end(), [&](int i) { return m_device.inputBand(i, b) == now; });
            if ((agreed && now == want) || !bandFits(want))
                continue;
            send(bandBody(
                now, agreed, want, [&](const PeqBand &w) { return CommandBody::inputBand(channel, b, w); },
                [&](int field, int value) {
                    return field == BandField::freqIndex    ? CommandBody::inputBandFrequency(channel, b, value)
                           : field == BandField::levelIndex ? CommandBody::inputBandLevel(channel, b, value)
                                                            : CommandBody::inputBandQ(channel, b, value);
                }));
            for (int i : inputs)
                m_device.setInputBand(i, b, want);
        }

        if (switchPeq && peqOn)
            sendPeq();

        const int gain = m_to.inGain(target);
        if (anyDiffers([](const ProgramImage &p, int i) { return p.inGain(i); }) && GainCodes.holds(gain)) {
            send(CommandBody::inputGain(channel, gain));
            for (int i : inputs)
                m_device.setInGain(i, gain);
        }
    }

    // Outputs: those that fall silent first, those that sound again last.
    // A linked group is edited through its lead output, as the panels do:
    // an output that leads its group only before the link masks change gets
    // its settings before them, one that leads after, after them.
    void outputs()
    {
        for (int k = 0; k < ProgramImage::OutputCount; ++k)
            if (m_to.outputOn(k) == 0)
                outputOn(k);

        bool masksDiffer = m_device.linkMask(5) != m_to.linkMask(5) && m_to.linkMask(5) == maskOfF(m_to);
        bool masksFit = true;
        for (int k = 0; k < 5; ++k) {
            masksDiffer = masksDiffer || m_device.linkMask(k) != m_to.linkMask(k);
            masksFit = masksFit && LinkMasks.holds(m_to.linkMask(k));
        }
        if (masksDiffer && masksFit) {
            for (int k = 0; k < ProgramImage::OutputCount; ++k)
                if (leads(m_device, k) && !leads(m_to, k))
                    outputSettings(k);
            send(CommandBody::linkMasks(m_to));
            for (int k = 0; k < 5; ++k)
                m_device.setLinkMask(k, m_to.linkMask(k));
            m_device.setLinkMask(5, maskOfF(m_to));
        }
        for (int k = 0; k < ProgramImage::OutputCount; ++k) {
            if (leads(m_device, k))
                outputSettings(k);
            // The source belongs to the output picked on the main window,
            // linked or not.
            outputValue(k, OutputField::source, {0, 2}, CommandBody::outputSource);
        }

        for (int k = 0; k < ProgramImage::OutputCount; ++k)
            if (m_to.outputOn(k) != 0)
                outputOn(k);
    }

    static bool leads(const ProgramImage &image, int k) { return LinkGroups::leadOutput(image.linkMask(k)) == k; }

    void outputOn(int k)
    {
        if (m_device.outputOn(k) == m_to.outputOn(k))
            return;
        const bool on = m_to.outputOn(k) != 0;
        send(CommandBody::outputOn(k, on));
        m_device.setOutputOn(k, on ? 1 : 0);
    }

    void outputValue(int k, int field, Limits limits, QByteArray (*body)(int, int))
    {
        const int want = m_to.outByte(k, field);
        if (m_device.outByte(k, field) == want || !limits.holds(want))
            return;
        send(body(k, want));
        m_device.setOutByte(k, field, want);
    }

    // Each filter's type before its frequency.
    void outputSettings(int k)
    {
        outputValue(k, OutputField::hpType, {0, 11}, CommandBody::outputHighPassType);
        outputValue(k, OutputField::hpFreqIndex, {0, 121}, CommandBody::outputHighPassFrequency);
        outputValue(k, OutputField::lpType, {0, 11}, CommandBody::outputLowPassType);
        outputValue(k, OutputField::lpFreqIndex, {1, 122}, CommandBody::outputLowPassFrequency);
        for (int b = 0; b < ProgramImage::OutputBandCount; ++b) {
            const PeqBand want = m_to.outputBand(k, b);
            const PeqBand now = m_device.outputBand(k, b);
            if (now == want || !bandFits(want))
                continue;
            send(bandBody(
                now, true, want, [&](const PeqBand &w) { return CommandBody::outputBand(k, b, w); },
                [&](int field, int value) {
                    return field == BandField::freqIndex    ? CommandBody::outputBandFrequency(k, b, value)
                           : field == BandField::levelIndex ? CommandBody::outputBandLevel(k, b, value)
                                                            : CommandBody::outputBandQ(k, b, value);
                }));
            m_device.setOutputBand(k, b, want);
        }
        outputValue(k, OutputField::outGain, GainCodes, CommandBody::outputGain);
        outputValue(k, OutputField::limiterIndex, {0, 53}, CommandBody::outputLimiter);
        const quint32 steps = m_to.delaySteps(k);
        if (m_device.delaySteps(k) != steps && steps <= MaxDelaySteps) {
            send(CommandBody::outputDelay(k, steps));
            m_device.setDelaySteps(k, steps);
        }
        const int inverse = m_to.phaseInverse(k);
        if (m_device.phaseInverse(k) != inverse && Switches.holds(inverse)) {
            send(CommandBody::outputPolarity(k, inverse != 0));
            m_device.setPhaseInverse(k, inverse);
        }
    }

    ProgramImage m_device;
    const ProgramImage &m_to;
    QList<QByteArray> m_bodies;
};

} // namespace

namespace ParameterPlanner {

ParameterPlan between(const ProgramImage &from, const ProgramImage &to)
{
    return Planner(from, to).run();
}

double lineSeconds(qsizetype characters)
{
    return double(characters) * BitsPerCharacter / BaudRate;
}

// The fixed waits start as soon as a frame is handed to the port, so the
// line's time counts only where it outlasts them. Each exchange spends a
// little more than its waits (writing, reading, waking up): 0.6 to 1.7 ms
// against the virtual device paced like the line.
double exchangeSeconds(const QByteArray &body)
{
    constexpr double OverheadMs = 1.0;
    const qsizetype frame = 3 + body.size();
    const double lineMs = lineSeconds(2 * frame) * 1000; // out, and echoed back
    const bool inputSelect = body.startsWith("$007");
    const int settleMs = inputSelect ? InputSelectExchange::SettleWaitMs : CommandExchange::SettleWaitMs;
    const int replyMs = inputSelect ? InputSelectExchange::ReplyWaitMs : CommandExchange::ReplyWaitMs;
    return (settleMs + std::max<double>(replyMs, lineMs) + OverheadMs) / 1000.0;
}

double wholeDownloadSeconds()
{
    return std::max(ProgramTransfer::TransferWaitMs / 1000.0, lineSeconds(ProgramFrameLayout::DownloadLength));
}

double uploadSeconds()
{
    const qsizetype request = 3 + CommandBody::upload().size();
    return std::max(ProgramTransfer::TransferWaitMs / 1000.0, lineSeconds(request + ProgramFrameLayout::UploadLength));
}

} // namespace ParameterPlanner
