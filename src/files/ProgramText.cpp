/*
 * Reads a program written as sections of "key = value" lines into a program image. The parser
 * starts from the default program; a section header picks the channels, and each key after it is
 * converted and written to all of them. A line that cannot be used adds an error and reading goes
 * on, so one pass reports as many mistakes as it can, and a result with errors may hold a partly
 * filled image. Once the lines are done, the checks that need the whole program run. Reading from
 * a file puts a size limit and UTF-8 decoding in front of the same parser.
 */
#include "ProgramText.h"

#include "BoundedFile.h"
#include "Catalogue.h"
#include "TextDecoding.h"

#include "model/ValueTables.h"

#include <QRegularExpression>

#include <cmath>
#include <optional>

namespace ProgramText {

namespace {

constexpr double StepTolerance = 0.03; // nearest table step within 3 %

// Also trims and folds each run of whitespace to one blank. The patterns and comparisons below
// rely on that and allow for a single blank only.
QString lower(const QString &s)
{
    return s.simplified().toLower();
}

// "2.5 kHz" -> (2.5, "khz"); the unit may be missing or touch the number.
std::optional<std::pair<double, QString>> numberWithUnit(const QString &value)
{
    // Digits are required before a decimal point, and there is no exponent: ".5 khz" and "1e3 hz"
    // do not match. A missing unit comes back as an empty string, which the callers that check the
    // unit refuse, so a bare "1000" is not taken as a frequency.
    static const QRegularExpression re(QStringLiteral("^([+-]?[0-9]+(?:\\.[0-9]+)?)\\s*([a-z]*)$"));
    const QRegularExpressionMatch m = re.match(lower(value));
    if (!m.hasMatch())
        return std::nullopt;
    return std::make_pair(m.captured(1).toDouble(), m.captured(2));
}

// A value on a grid of half units: true and the number of half units.
std::optional<int> halfSteps(double v)
{
    // -3.5 gives -7 half units; 0.3 gives 0.6, which is no whole number, and is refused instead of
    // rounded.
    const double twice = v * 2.0;
    // Far beyond any level of the device, and beyond what an int holds: no step.
    if (!(std::fabs(twice) <= 1e6))
        return std::nullopt;
    const double rounded = std::round(twice);
    // The small slack absorbs floating-point error only.
    if (std::fabs(twice - rounded) > 1e-9)
        return std::nullopt;
    return int(rounded);
}

// Holds the state of one reading: the result so far, the current line, and the section's scope and
// channels. Nothing resets these members at the start of a run, so each text needs a new Parser.
class Parser
{
public:
    Result run(const QString &text);

private:
    enum class Scope { None, Program, Inputs, Outputs };

    void error(const QString &message) { m_result.errors << QStringLiteral("line %1: %2").arg(m_line).arg(message); }
    void section(const QString &name);
    void programKey(const QString &key, const QString &value);
    void inputKey(const QString &key, const QString &value);
    void outputKey(const QString &key, const QString &value);
    void finish();

    // These converters record their own error before they return nothing, so the callers just skip
    // the write and must not report again. bandNumber is the exception: an empty answer from it
    // means that the key is no band key, and nothing has been reported.
    std::optional<int> frequencyStep(const QString &value);
    std::optional<std::pair<int, int>> filter(const QString &value, int offStep); // type, step
    std::optional<int> gainCode(const QString &value);
    std::optional<int> limiterIndex(const QString &value);
    std::optional<quint32> delaySteps(const QString &value);
    std::optional<bool> onOff(const QString &value);
    std::optional<PeqBand> band(const QString &value);
    std::optional<int> bandNumber(const QString &key, int count);

    Result m_result;
    int m_line = 0;
    Scope m_scope = Scope::None;
    // Zero-based indexes of the channels the current section writes to.
    QList<int> m_channels;
    bool m_haveDescription = false;
};

// Sections may repeat and overlap, and the later write wins: [outputs] can set all six outputs and
// a following [output C] change one of them. In the other order the common section would overwrite
// the single one.
void Parser::section(const QString &header)
{
    const QString name = lower(header);
    m_channels.clear();
    static const QRegularExpression input(QStringLiteral("^input ([12])$"));
    static const QRegularExpression output(QStringLiteral("^output ([a-f])$"));
    if (name == QLatin1String("program")) {
        m_scope = Scope::Program;
    } else if (name == QLatin1String("inputs")) {
        m_scope = Scope::Inputs;
        m_channels = {0, 1};
    } else if (name == QLatin1String("outputs")) {
        m_scope = Scope::Outputs;
        m_channels = {0, 1, 2, 3, 4, 5};
    } else if (const auto m = input.match(name); m.hasMatch()) {
        m_scope = Scope::Inputs;
        // "input 2" becomes index 1.
        m_channels = {m.captured(1).toInt() - 1};
    } else if (const auto o = output.match(name); o.hasMatch()) {
        m_scope = Scope::Outputs;
        // The name is lower case by now, so "Output C" gives 'c' - 'a' = 2.
        m_channels = {o.captured(1).at(0).unicode() - 'a'};
    } else {
        // Leaving the scope at None keeps the keys of an unknown section from landing in the
        // section before it; each of them is reported as outside a section.
        m_scope = Scope::None;
        error(QStringLiteral("unknown section [%1]; use [program], [inputs], [input 1|2], [outputs] or "
                             "[output A..F]")
                  .arg(header));
    }
}

std::optional<int> Parser::frequencyStep(const QString &value)
{
    const auto n = numberWithUnit(value);
    // Stays 0 if the number or its unit is unusable, so the test below catches that case together
    // with zero and negative frequencies. It also keeps the logarithms that follow defined.
    double hz = 0.0;
    if (n && n->second == QLatin1String("hz"))
        hz = n->first;
    else if (n && n->second == QLatin1String("khz"))
        hz = n->first * 1000.0;
    if (hz <= 0.0) {
        error(QStringLiteral("'%1' is no frequency; write it as 90 Hz or 2.5 kHz").arg(value));
        return std::nullopt;
    }
    // Nearest by ratio, not by difference. Between steps at 100 and 200 Hz, 145 Hz would go to
    // 200: the ratio 1.38 is smaller than 1.45, although 100 is fewer hertz away. On a tie the
    // lower step stays.
    int best = 0;
    for (int e = 1; e < Tables::FrequencyCount; ++e)
        if (std::fabs(std::log(Tables::frequencyHz(e) / hz)) < std::fabs(std::log(Tables::frequencyHz(best) / hz)))
            best = e;
    // The tolerance is on the ratio too. If the nearest step is 1000 Hz, 980 Hz is off by 0.020
    // and accepted, 960 Hz by 0.042 and refused.
    if (std::fabs(Tables::frequencyHz(best) / hz - 1.0) > StepTolerance) {
        error(QStringLiteral("%1 is not near a frequency step of the device (20 Hz .. 20 kHz)").arg(value));
        return std::nullopt;
    }
    // The table counts from 0, the stored step from 1.
    return best + 1;
}

// Returns the slope type and the frequency step. A type of -1 stands for "off": the caller then
// writes `offStep` and leaves the stored slope as it is.
std::optional<std::pair<int, int>> Parser::filter(const QString &value, int offStep)
{
    const QString v = lower(value);
    if (v == QLatin1String("off"))
        return std::make_pair(-1, offStep);
    // The position of a name is the type number that gets stored, so the order must not change.
    static const char *const Names[Tables::FilterTypeCount]
        = {"bw12", "bw18", "bw24", "bw30", "bw36", "bs12", "bs18", "bs24", "bs30", "bs36", "lr12", "lr24"};
    // Without a blank the index is -1, and left(-1) returns the whole string. "lr24" alone
    // therefore finds its type, and only the test on `space` below refuses it for the missing
    // frequency.
    const qsizetype space = v.indexOf(QLatin1Char(' '));
    const QString name = v.left(space);
    int type = -1;
    for (int t = 0; t < Tables::FilterTypeCount; ++t)
        if (name == QLatin1String(Names[t]))
            type = t;
    if (type < 0 || space < 0) {
        error(QStringLiteral("'%1': write off, or a slope (LR12, LR24, BW12 .. BW36, BS12 .. BS36) and a "
                             "frequency")
                  .arg(value));
        return std::nullopt;
    }
    const auto step = frequencyStep(v.mid(space + 1));
    if (!step)
        return std::nullopt;
    return std::make_pair(type, *step);
}

std::optional<int> Parser::gainCode(const QString &value)
{
    if (lower(value) == QLatin1String("off"))
        return Units::GainOff;
    const auto n = numberWithUnit(value);
    const auto half = n && n->second == QLatin1String("db") ? halfSteps(n->first) : std::nullopt;
    // The bounds are in half dB: -180 is -90 dB and 24 is +12 dB.
    if (!half || *half < -180 || *half > 24) {
        error(QStringLiteral("'%1': a gain is off, or -90 .. +12 dB in steps of 0.5 dB").arg(value));
        return std::nullopt;
    }
    // "-3.5 dB" is stored as seven codes below the 0 dB code.
    return Units::GainZeroDb + *half;
}

std::optional<int> Parser::limiterIndex(const QString &value)
{
    if (lower(value) == QLatin1String("off"))
        return 0;
    const auto n = numberWithUnit(value);
    const auto half = n && n->second == QLatin1String("dbfs") ? halfSteps(n->first) : std::nullopt;
    // Half units again: -48 is -24 dBFS, 4 is +2 dBFS.
    if (!half || *half < -48 || *half > 4) {
        error(QStringLiteral("'%1': a limiter is off, or +2 .. -24 dBFS in steps of 0.5 dB").arg(value));
        return std::nullopt;
    }
    // Index 0 is taken by "off", so +2 dBFS (4 half units) gives 1 and -24 dBFS gives 53.
    return 5 - *half; // 2.5 - 0.5 i dBFS
}

std::optional<quint32> Parser::delaySteps(const QString &value)
{
    const auto n = numberWithUnit(value);
    // Negative until a known unit is found, so a missing or wrong unit fails the range test below.
    // Unlike gains and levels, a delay between two steps is rounded without an error.
    double steps = -1.0;
    if (n && n->second == QLatin1String("ms"))
        steps = std::round(n->first * Units::DelayStepsPerMs);
    else if (n && n->second == QLatin1String("m"))
        steps = std::round(n->first / Units::MetresPerDelayStep);
    // Compared as a double before the cast, because a huge number would not fit a quint32.
    if (!(steps >= 0.0 && steps <= double(MaxDelaySteps))) {
        error(QStringLiteral("'%1': a delay is 0 .. 2033 ms, written in ms or in m").arg(value));
        return std::nullopt;
    }
    return quint32(steps);
}

std::optional<bool> Parser::onOff(const QString &value)
{
    const QString v = lower(value);
    for (const char *on : {"on", "yes", "true"})
        if (v == QLatin1String(on))
            return true;
    for (const char *off : {"off", "no", "false"})
        if (v == QLatin1String(off))
            return false;
    error(QStringLiteral("'%1': write on or off").arg(value));
    return std::nullopt;
}

// Converts a whole band, or nothing: a band with one unusable value is not written in part.
std::optional<PeqBand> Parser::band(const QString &value)
{
    const QString v = lower(value);
    // A default band replaces everything the band held, not just its type.
    if (v == QLatin1String("none"))
        return PeqBand{};
    // "peaking 1 kHz -3 dB q 1.41" splits into "peaking", "1 khz", "-3 db" and "1.41". All four
    // parts are required, whatever the type. The number patterns are loose: something like "1.2.3"
    // matches here and is refused by the conversions below.
    static const QRegularExpression re(QStringLiteral("^(\\S+) ([0-9.]+ ?k?hz) ([+-]?[0-9.]+ ?db) q ?([0-9.]+)$"));
    const QRegularExpressionMatch m = re.match(v);
    // As with the slopes, the position is the stored type number.
    static const char *const Types[] = {"none", "peaking", "bandpass", "hi-shelf", "lo-shelf", "notch"};
    int type = -1;
    for (int t = 0; m.hasMatch() && t < Tables::BandTypeCount; ++t)
        if (m.captured(1) == QLatin1String(Types[t]))
            type = t;
    if (type < 0) {
        error(QStringLiteral("'%1': a band is none, or a type (peaking, bandpass, hi-shelf, lo-shelf, notch), a "
                             "frequency, a level and a Q, as in: peaking 1 kHz -3 dB q 1.41")
                  .arg(value));
        return std::nullopt;
    }
    PeqBand b;
    b.type = quint8(type);
    // Not tested until the end, so a bad frequency does not hide a bad level or Q: both are
    // reported in one pass.
    const auto step = frequencyStep(m.captured(2));
    const auto level = numberWithUnit(m.captured(3));
    const auto half = level ? halfSteps(level->first) : std::nullopt;
    if (!half || *half < -24 || *half > 24) {
        error(QStringLiteral("'%1': a band level is -12 .. +12 dB in steps of 0.5 dB").arg(m.captured(3)));
        return std::nullopt;
    }
    const double q = m.captured(4).toDouble();
    // The same nearest-by-ratio search as for frequencies. The guard on q keeps zero out of the
    // division and the logarithm; text that is no number converts to 0 and is refused below.
    int bestQ = 0;
    for (int i = 1; i < Tables::QCount; ++i)
        if (q > 0 && std::fabs(std::log(Tables::qValue(i) / q)) < std::fabs(std::log(Tables::qValue(bestQ) / q)))
            bestQ = i;
    if (q <= 0 || std::fabs(Tables::qValue(bestQ) / q - 1.0) > StepTolerance) {
        error(QStringLiteral("Q %1 is not near a Q of the device (0.31 .. 19.4)").arg(m.captured(4)));
        return std::nullopt;
    }
    if (!step)
        return std::nullopt;
    b.freqIndex = quint8(*step);
    // Level index 24 is 0 dB: -3 dB is -6 half units and gives 18, and the ends -12 and +12 dB
    // give 0 and 48.
    b.levelIndex = quint8(24 + *half);
    b.qIndex = quint8(bestQ);
    return b;
}

// Three answers: nothing if the key is not "band N", -1 if it is but N is out of range (already
// reported), otherwise the zero-based index. Callers must keep the first two apart, or a wrong
// number would be reported a second time as an unknown key.
std::optional<int> Parser::bandNumber(const QString &key, int count)
{
    static const QRegularExpression re(QStringLiteral("^band ([0-9]+)$"));
    const QRegularExpressionMatch m = re.match(key);
    if (!m.hasMatch())
        return std::nullopt;
    // A number too long for an int converts to 0 and so fails the range test.
    const int n = m.captured(1).toInt();
    if (n < 1 || n > count) {
        error(QStringLiteral("there are bands 1 .. %1 here").arg(count));
        return -1;
    }
    return n - 1;
}

void Parser::programKey(const QString &key, const QString &value)
{
    // Checks the characters before the length, so by then one character is one byte and the size
    // can be compared with the device's limit. A text that is too long is refused, not cut.
    const auto ascii = [&](int limit) -> std::optional<QByteArray> {
        for (QChar c : value)
            if (c.unicode() < 0x20 || c.unicode() > 0x7e) {
                error(QStringLiteral("the %1 takes plain ASCII characters only").arg(key));
                return std::nullopt;
            }
        if (value.size() > limit) {
            error(
                QStringLiteral("the %1 has %2 characters; the device keeps %3").arg(key).arg(value.size()).arg(limit));
            return std::nullopt;
        }
        return value.toLatin1();
    };
    // Stored unchecked here; finish() judges it, since it must also notice a description that is
    // missing.
    if (key == QLatin1String("description")) {
        m_result.description = value;
        m_haveDescription = true;
    } else if (key == QLatin1String("name")) {
        if (const auto name = ascii(ProgramImage::NameLength))
            m_result.image.setProgramName(*name);
    } else if (key == QLatin1String("info")) {
        if (const auto info = ascii(ProgramImage::InfoLength))
            m_result.image.setProgramInfo(*info);
    } else if (key == QLatin1String("input select")) {
        // Both spellings are folded to one on either side of the comparison, so the text may use
        // either, whichever one the table has. The position in the table is the mode.
        const QStringList &texts = Tables::inputSelectTexts();
        QString v = lower(value);
        v.replace(QLatin1String("anolog"), QLatin1String("analog"));
        int mode = -1;
        for (int i = 0; i < texts.size(); ++i)
            if (lower(texts[i]).replace(QLatin1String("anolog"), QLatin1String("analog")) == v)
                mode = i;
        if (mode < 0)
            error(QStringLiteral("'%1': the input select is one of: %2").arg(value, texts.join(QLatin1String(", "))));
        else
            m_result.image.setInputSelectMode(mode);
    } else {
        error(QStringLiteral("unknown key '%1' in [program]").arg(key));
    }
}

void Parser::inputKey(const QString &key, const QString &value)
{
    ProgramImage &im = m_result.image;
    if (key == QLatin1String("link")) {
        // The link concerns the pair, so it is accepted only where the section selects both
        // inputs.
        if (m_channels.size() != 2) {
            error(QStringLiteral("the input link belongs to [inputs]"));
        } else if (const auto on = onOff(value)) {
            im.setInputLink(*on);
        }
    } else if (key == QLatin1String("gain")) {
        if (const auto g = gainCode(value))
            for (int i : m_channels)
                im.setInGain(i, *g);
    } else if (key == QLatin1String("peq")) {
        if (const auto on = onOff(value))
            for (int i : m_channels)
                im.setPeqOn(i, *on ? 1 : 0);
    } else if (key == QLatin1String("mute")) {
        if (const auto on = onOff(value))
            for (int i : m_channels)
                im.setInMute(i, *on ? 1 : 0);
    } else if (key == QLatin1String("delay")) {
        if (const auto d = delaySteps(value))
            for (int i : m_channels)
                im.setMasterDelay(i, *d);
    } else if (const auto n = bandNumber(key, ProgramImage::InputBandCount)) {
        // A negative index was reported by bandNumber already; the line just ends here.
        if (*n >= 0)
            if (const auto b = band(value))
                for (int i : m_channels)
                    im.setInputBand(i, *n, *b);
    } else {
        error(QStringLiteral("unknown key '%1' for an input").arg(key));
    }
}

void Parser::outputKey(const QString &key, const QString &value)
{
    ProgramImage &im = m_result.image;
    if (key == QLatin1String("source")) {
        // Underscores count as hyphens, so "IN_1" is read as "in-1".
        const QString v = lower(value).replace(QLatin1Char('_'), QLatin1Char('-'));
        const int source = v == QLatin1String("mix")    ? 0
                           : v == QLatin1String("in-1") ? 1
                           : v == QLatin1String("in-2") ? 2
                                                        : -1;
        if (source < 0)
            error(QStringLiteral("'%1': a source is MIX, IN-1 or IN-2").arg(value));
        else
            for (int k : m_channels)
                im.setSource(k, source);
    } else if (key == QLatin1String("link")) {
        // Collects one bit per output letter: "A D", "a,d" and "A+D" give the same mask. Any other
        // character makes it -1, and a value without letters leaves it 0; both are refused below.
        int mask = 0;
        for (QChar c : lower(value)) {
            if (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
                mask |= ownLinkBit(c.unicode() - 'a');
            else if (c != QLatin1Char(' ') && c != QLatin1Char(',') && c != QLatin1Char('+'))
                mask = -1;
            if (mask < 0)
                break;
        }
        if (mask <= 0)
            error(QStringLiteral("'%1': a link group is a list of outputs, as in: A D").arg(value));
        else
            for (int k : m_channels)
                im.setLinkMask(k, mask);
    } else if (key == QLatin1String("high-pass")) {
        if (const auto f = filter(value, HighPassOff))
            for (int k : m_channels) {
                // "off" comes as type -1: only the frequency step changes, and the slope stays
                // what it was.
                if (f->first >= 0)
                    im.setHpType(k, f->first);
                im.setHpFreqIndex(k, f->second);
            }
    } else if (key == QLatin1String("low-pass")) {
        if (const auto f = filter(value, LowPassOff))
            for (int k : m_channels) {
                // The same rule as for the high-pass.
                if (f->first >= 0)
                    im.setLpType(k, f->first);
                im.setLpFreqIndex(k, f->second);
            }
    } else if (key == QLatin1String("gain")) {
        if (const auto g = gainCode(value))
            for (int k : m_channels)
                im.setOutGain(k, *g);
    } else if (key == QLatin1String("limiter")) {
        if (const auto l = limiterIndex(value))
            for (int k : m_channels)
                im.setLimiterIndex(k, *l);
    } else if (key == QLatin1String("delay")) {
        if (const auto d = delaySteps(value))
            for (int k : m_channels)
                im.setDelaySteps(k, *d);
    } else if (key == QLatin1String("polarity")) {
        const QString v = lower(value);
        if (v != QLatin1String("normal") && v != QLatin1String("inverse"))
            error(QStringLiteral("'%1': the polarity is normal or inverse").arg(value));
        else
            for (int k : m_channels)
                im.setPhaseInverse(k, v == QLatin1String("inverse") ? 1 : 0);
    } else if (key == QLatin1String("mute")) {
        if (const auto on = onOff(value))
            for (int k : m_channels)
                im.setOutputOn(k, *on ? 0 : 1);
    } else if (const auto n = bandNumber(key, ProgramImage::OutputBandCount)) {
        if (*n >= 0)
            if (const auto b = band(value))
                for (int k : m_channels)
                    im.setOutputBand(k, *n, *b);
    } else {
        error(QStringLiteral("unknown key '%1' for an output").arg(key));
    }
}

// Checks that need the whole text. Running them after the last line means sections may come in any
// order, and an output may name a group before its partners do.
void Parser::finish()
{
    m_line = 0;
    // Adds the message as it is, without the "line N" prefix, because these faults belong to no
    // single line.
    auto fail = [this](const QString &message) { m_result.errors << message; };
    const QString &d = m_result.description;
    // The description has to survive the way into a catalogue file name and back. Comparing the
    // round trip with the original also catches changes that the separate tests for dots, slashes
    // and a leading blank do not name.
    if (!m_haveDescription || d.trimmed().isEmpty())
        fail(QStringLiteral("[program] needs a description: the name the catalogue lists"));
    else if (d.contains(QLatin1Char('/')) || d.contains(QLatin1Char('.')) || d.startsWith(QLatin1Char(' '))
             || Catalogue::descriptionOf(Catalogue::fileNameFor(d)) != d)
        fail(QStringLiteral("the description '%1' must not contain a dot or a slash, nor start or end with a "
                            "blank")
                 .arg(d));
    else
        for (QChar c : d)
            if (c.unicode() < 0x20) {
                fail(QStringLiteral("the description holds a control character"));
                break;
            }

    // Every member of a link group names the same group.
    const ProgramImage &im = m_result.image;
    for (int k = 0; k < ProgramImage::OutputCount; ++k) {
        const int mask = im.linkMask(k);
        // An output missing from its own mask gets this one error; comparing its group with others
        // would only add more.
        if (!(mask & ownLinkBit(k))) {
            fail(QStringLiteral("output %1: its link group must include itself").arg(outputLetter(k)));
            continue;
        }
        // If A names A and D but D names only itself, the error appears once, from A's side. If D
        // names A, D and E, both A and D report the mismatch.
        for (int j = 0; j < ProgramImage::OutputCount; ++j)
            if ((mask & ownLinkBit(j)) && im.linkMask(j) != mask)
                fail(QStringLiteral("output %1 is linked with %2, but output %2 names another link group")
                         .arg(outputLetter(k), outputLetter(j)));
    }

    // The range check runs on a copy, so the returned image stays as the text set it and only the
    // list of findings is used.
    ProgramImage copy = im;
    QList<RangeCorrection> corrections;
    if (copy.checkRanges(&corrections))
        for (const RangeCorrection &c : corrections)
            fail(QStringLiteral("%1 is out of range (%2)").arg(c.field.label()).arg(c.found));
}

// Goes through the text once, line by line, and runs the closing checks even when lines have
// failed.
Result Parser::run(const QString &text)
{
    // Keys that the text leaves out keep the value of the default program.
    m_result.image.resetToDefaults();
    const QStringList lines = text.split(QLatin1Char('\n'));
    // A # starts a comment only at the start of a line or after whitespace, so "Room#2" stays
    // whole as a value.
    static const QRegularExpression comment(QStringLiteral("(^|\\s)#.*$"));
    for (const QString &raw : lines) {
        ++m_line;
        QString line = raw;
        line.remove(comment);
        // Also takes off the carriage return that a Windows line end leaves after the split.
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        // Tested before the search for "=", so a bracketed line is a header even if it contains
        // one.
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section(line.mid(1, line.size() - 2));
            continue;
        }
        // The first "=" splits the line, so a value may contain more of them. Position 0 is
        // refused as well, since the key would be empty.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0) {
            error(QStringLiteral("expected key = value"));
            continue;
        }
        // The key is folded to lower case but the value is not: name, info and description keep
        // their case, and the other handlers fold the value themselves.
        const QString key = lower(line.left(eq));
        const QString value = line.mid(eq + 1).trimmed();
        switch (m_scope) {
        case Scope::Program:
            programKey(key, value);
            break;
        case Scope::Inputs:
            inputKey(key, value);
            break;
        case Scope::Outputs:
            outputKey(key, value);
            break;
        case Scope::None:
            error(QStringLiteral("'%1' stands outside a section").arg(key));
            break;
        }
    }
    finish();
    return m_result;
}

} // namespace

// A fresh Parser for each call, so nothing carries over from an earlier text.
Result parse(const QString &text)
{
    return Parser().run(text);
}

// A file that cannot be read or decoded gives a result with that single error; the parser does not
// run, and the image is not filled with the default program.
Result parseFile(const QString &path)
{
    const BoundedFile::Result read = BoundedFile::read(path, MaxBytes, QStringLiteral("a program text"));
    if (!read.ok()) {
        Result r;
        r.errors << QStringLiteral("cannot read the file: %1").arg(read.reason);
        return r;
    }
    const TextDecoding::Text text = TextDecoding::decode(read.bytes, QStringConverter::Utf8, QStringLiteral("UTF-8"));
    if (!text.ok()) {
        Result r;
        r.errors << QStringLiteral("line %1: %2").arg(text.badLine).arg(text.problem);
        return r;
    }
    return parse(text.text);
}

} // namespace ProgramText
