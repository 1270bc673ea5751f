/*
 * Turns a program image into a tree of named leaves and prints, converts or compares such trees.
 * Describer builds the tree in a fixed order and shape, each leaf holding the stored value and a
 * text for it. Text and JSON output walk that one tree, and differingFields walks two of them side
 * by side, so a field added to Describer appears in all three. Values are described as stored;
 * those out of range are marked, not changed.
 */
#include "ImageDescription.h"

#include "model/ProgramFields.h"
#include "model/ProgramImage.h"
#include "model/ValueTables.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

namespace {

// Holds a reference to the image, so it must not outlive it. describeImage uses it as a temporary,
// and the finished tree owns its own values.
class Describer
{
public:
    explicit Describer(const ProgramImage &image)
        : m_image(image)
    {
        // The check is run on a copy because the description must show the values as stored. Its
        // findings are keyed by offset, which lets field() look up a problem without knowing what
        // kind of field it describes.
        ProgramImage copy = image;
        QList<RangeCorrection> corrections;
        copy.checkRanges(&corrections);
        for (const RangeCorrection &c : corrections)
            m_bad.insert(c.field.offset, c);
    }

    // The order of the children here and in the functions below is the order of the printed text
    // and of the list of differences.
    DescriptionNode describe()
    {
        DescriptionNode root = object(QString());
        root.children << program() << system() << inputs() << outputs();
        root.children << leaf(QStringLiteral("imageTrailer"), hexCode(ImageOffset::imageTrailer, 14),
                              QStringLiteral("kept in files only"));
        return root;
    }

private:
    static DescriptionNode object(const QString &key)
    {
        DescriptionNode n;
        n.kind = DescriptionNode::Object;
        n.key = key;
        return n;
    }

    // Differs from an object in its kind alone: the children still have keys for text and paths,
    // but descriptionJson drops them.
    static DescriptionNode array(const QString &key)
    {
        DescriptionNode n = object(key);
        n.kind = DescriptionNode::Array;
        return n;
    }

    // The kind is not set because DescriptionNode starts as a Leaf. Nothing is looked up in m_bad
    // here; fields that can be out of range go through field().
    static DescriptionNode leaf(const QString &key, const QJsonValue &code, const QString &text)
    {
        DescriptionNode n;
        n.key = key;
        n.code = code;
        n.text = text;
        return n;
    }

    // A one-byte or four-byte field whose meaning depends on its value;
    // out-of-range values say so and what they would be reset to.
    DescriptionNode field(const QString &key, int offset, const QString &meaning, int size = 1)
    {
        // Any size but 4 reads a single byte, so a four-byte field must pass 4 or just one of its
        // bytes is shown and compared.
        const quint32 value = size == 4 ? m_image.u32(offset) : m_image.byte(offset);
        QString text = meaning;
        const auto bad = m_bad.constFind(offset);
        // The caller has already worked out `meaning` from the raw value; for a bad value it is
        // thrown away here. The stored number still goes into the leaf.
        if (bad != m_bad.constEnd()) {
            text = bad->kept ? QStringLiteral("out of range (0 .. 50), shown as XX")
                             : QStringLiteral("out of range (%1 .. %2), reset to %3 on loading")
                                   .arg(bad->field.min)
                                   .arg(bad->field.max)
                                   .arg(bad->resetTo);
        }
        // JSON numbers are doubles, which hold every 32-bit value exactly, up to 4294967295.
        return leaf(key, double(value), text);
    }

    // Two upper-case digits for each byte with spaces between: the bytes 10 and 255 give "0A FF".
    QJsonValue hexCode(int offset, int length) const
    {
        return QString::fromLatin1(m_image.bytes(offset, length).toHex(' ').toUpper());
    }

    QString textField(int offset, int length) const { return QString::fromLatin1(m_image.bytes(offset, length)); }

    static QString yesNo(int v, const char *one, const char *zero) { return QLatin1String(v ? one : zero); }

    static QString frequency(int entry) { return ProgramFields::frequencyText(entry); }
    static QString delayText(quint32 steps) { return ProgramFields::delayText(steps); }
    static QString gain(int code) { return ProgramFields::gainText(code); }

    // `offset` is the start of the band's record, for inputs and outputs alike; `number` counts
    // from 1 and is used for the key alone.
    DescriptionNode band(int offset, int number)
    {
        DescriptionNode b = object(QStringLiteral("band %1").arg(number));
        const int type = m_image.byte(offset + BandField::type);
        const int freq = m_image.byte(offset + BandField::freqIndex);
        const int level = m_image.byte(offset + BandField::levelIndex);
        const int q = m_image.byte(offset + BandField::qIndex);
        b.children << field(QStringLiteral("bandType"), offset + BandField::type,
                            Tables::textAt(Tables::bandTypeTexts(), type).trimmed())
                   << field(QStringLiteral("freqIndex"), offset + BandField::freqIndex,
                            frequency(freq == 0 ? 0 : freq - 1))
                   << field(QStringLiteral("levelIndex"), offset + BandField::levelIndex,
                            Units::levelText(level) + QLatin1String(" dB"))
                   << field(QStringLiteral("qIndex"), offset + BandField::qIndex,
                            QLatin1String("Q ") + Tables::textAt(Tables::qTexts(), q));
        return b;
    }

    // Single-byte fields use field(), which reports range problems; runs of bytes are shown whole
    // through leaf().
    DescriptionNode program()
    {
        DescriptionNode p = object(QStringLiteral("program"));
        p.children << field(QStringLiteral("programId"), ImageOffset::programId, m_image.programIdText())
                   << field(QStringLiteral("programValid"), ImageOffset::programValid,
                            yesNo(m_image.byte(ImageOffset::programValid), "valid", "not valid"))
                   << field(QStringLiteral("recallLock"), ImageOffset::recallLock,
                            yesNo(m_image.byte(ImageOffset::recallLock), "locked", "not locked"))
                   << field(QStringLiteral("writeProtect"), ImageOffset::writeProtect,
                            yesNo(m_image.byte(ImageOffset::writeProtect), "protected", "not protected"))
                   << leaf(QStringLiteral("headerReserved"), hexCode(ImageOffset::headerReserved, 6),
                           QStringLiteral("opaque"))
                   << leaf(QStringLiteral("programName"), textField(ImageOffset::programName, 21),
                           QStringLiteral("program name"))
                   << leaf(QStringLiteral("programInfo"), textField(ImageOffset::programInfo, 256),
                           QStringLiteral("program information"));
        return p;
    }

    DescriptionNode system()
    {
        DescriptionNode s = object(QStringLiteral("system"));
        const QString opaque = QStringLiteral("opaque");
        s.children << field(QStringLiteral("sysFlag0"), ImageOffset::sysFlag0, opaque)
                   << field(QStringLiteral("sysFlag1"), ImageOffset::sysFlag1, opaque)
                   << field(QStringLiteral("sysValueA"), ImageOffset::sysValueA, opaque)
                   << field(QStringLiteral("sysValueB"), ImageOffset::sysValueB, opaque)
                   << field(QStringLiteral("sysValueC"), ImageOffset::sysValueC, opaque)
                   << field(QStringLiteral("sysFlag2"), ImageOffset::sysFlag2, opaque)
                   << field(QStringLiteral("inputSelectMode"), ImageOffset::inputSelectMode,
                            Tables::textAt(Tables::inputSelectTexts(), m_image.inputSelectMode()))
                   << leaf(QStringLiteral("sysReserved"), hexCode(ImageOffset::sysReserved, 8), opaque);
        return s;
    }

    DescriptionNode inputs()
    {
        DescriptionNode all = object(QStringLiteral("inputs"));
        all.children << field(QStringLiteral("inputLink"), ImageOffset::inputLink,
                              yesNo(m_image.inputLink(), "IN-1 and IN-2 linked", "not linked"));
        // Two separate runs of reserved bytes, 1 and 18 long, share one leaf of 19 hex pairs. A
        // change in either run is therefore reported under the same name.
        QString reserved = hexCode(ImageOffset::inReserved1, 1).toString() + QLatin1Char(' ')
                           + hexCode(ImageOffset::inReserved2, 18).toString();
        all.children << leaf(QStringLiteral("inReserved"), reserved, QStringLiteral("opaque"));
        // Single-byte fields of the inputs lie side by side, so input i is found at the field's
        // offset plus i. Outputs differ: each has a block of its own, and the field's offset is
        // added to the block's start.
        for (int i = 0; i < ProgramImage::InputCount; ++i) {
            DescriptionNode in = object(inputName(i));
            in.children << field(QStringLiteral("inFlagA"), ImageOffset::inFlagA + i, QStringLiteral("opaque"))
                        << field(QStringLiteral("inFlagB"), ImageOffset::inFlagB + i, QStringLiteral("opaque"));
            // The 31 values form one leaf, so field() with its single offset does not fit and the
            // range problems are gathered by hand. They are numbered from 1: bad values at v = 0
            // and v = 4 give "values 1, 5 out of range". In a comparison the table counts as one
            // field, however many values differ.
            QJsonArray table;
            QStringList badValues;
            for (int v = 0; v < 31; ++v) {
                table.append(m_image.byte(inTableOffset(i, v)));
                if (m_bad.contains(inTableOffset(i, v)))
                    badValues << QString::number(v + 1);
            }
            in.children << leaf(QStringLiteral("inTable"), table,
                                badValues.isEmpty()
                                    ? QStringLiteral("opaque")
                                    : QStringLiteral("values %1 out of range (0 .. 48), reset to 0 on loading")
                                          .arg(badValues.join(QLatin1String(", "))));
            in.children << field(QStringLiteral("inValueC"), ImageOffset::inValueC + i, QStringLiteral("opaque"))
                        << field(QStringLiteral("peqOn"), ImageOffset::peqOn + i,
                                 yesNo(m_image.peqOn(i), "PEQ ON", "PEQ OFF"))
                        << field(QStringLiteral("inGain"), ImageOffset::inGain + i, gain(m_image.inGain(i)))
                        << field(QStringLiteral("inMute"), ImageOffset::inMute + i,
                                 yesNo(m_image.inMute(i), "muted", "not muted"))
                        << field(QStringLiteral("masterDelay"), masterDelayOffset(i), delayText(m_image.masterDelay(i)),
                                 4);
            // The bands are an array, so in JSON their position replaces the "band 1" key that
            // text and paths show.
            DescriptionNode bands = array(QStringLiteral("bands"));
            for (int b = 0; b < ProgramImage::InputBandCount; ++b)
                bands.children << band(inputBandOffset(i, b), b + 1);
            in.children << bands;
            all.children << in;
        }
        return all;
    }

    DescriptionNode outputs()
    {
        DescriptionNode all = object(QStringLiteral("outputs"));
        for (int k = 0; k < ProgramImage::OutputCount; ++k) {
            const int base = outputOffset(k);
            DescriptionNode o = object(QLatin1String("Output-") + outputLetter(k));
            // Collects the letter of each output whose bit is set in this output's mask: with the
            // bits of A and C set the text is "link group A, C", with none of them "link group
            // none".
            QStringList group;
            for (int x = 0; x < ProgramImage::OutputCount; ++x)
                if (m_image.linkMask(k) & ownLinkBit(x))
                    group << outputLetter(x);
            // Stored filter frequencies are one higher than the table entry, so 5 shows entry 4.
            // The Off code is tested first because it stands for no frequency and must not reach
            // the table.
            const int hp = m_image.hpFreqIndex(k);
            const int lp = m_image.lpFreqIndex(k);
            o.children << field(QStringLiteral("linkMask"), base + OutputField::linkMask,
                                QLatin1String("link group ")
                                    + (group.isEmpty() ? QStringLiteral("none") : group.join(QLatin1String(", "))))
                       << field(QStringLiteral("source"), base + OutputField::source,
                                Tables::textAt(Tables::sourceTexts(), m_image.source(k)))
                       << field(QStringLiteral("hpType"), base + OutputField::hpType,
                                Tables::textAt(Tables::filterTypeTexts(), m_image.hpType(k)))
                       << field(QStringLiteral("hpFreqIndex"), base + OutputField::hpFreqIndex,
                                hp == HighPassOff ? QStringLiteral("Off") : frequency(hp - 1))
                       << field(QStringLiteral("lpType"), base + OutputField::lpType,
                                Tables::textAt(Tables::filterTypeTexts(), m_image.lpType(k)))
                       << field(QStringLiteral("lpFreqIndex"), base + OutputField::lpFreqIndex,
                                lp == LowPassOff ? QStringLiteral("Off") : frequency(lp - 1));
            DescriptionNode bands = array(QStringLiteral("bands"));
            for (int b = 0; b < ProgramImage::OutputBandCount; ++b)
                bands.children << band(outputBandOffset(k, b), b + 1);
            o.children << bands;
            // simplified() trims the table text and reduces inner runs of spaces to one.
            const int limiter = m_image.limiterIndex(k);
            o.children << field(QStringLiteral("outGain"), base + OutputField::outGain, gain(m_image.outGain(k)))
                       << field(QStringLiteral("limiterIndex"), base + OutputField::limiterIndex,
                                Tables::textAt(Tables::limiterTexts(), limiter).simplified())
                       << field(QStringLiteral("delaySteps"), base + OutputField::delaySteps,
                                delayText(m_image.delaySteps(k)), 4)
                       << field(QStringLiteral("phaseInverse"), base + OutputField::phaseInverse,
                                yesNo(m_image.phaseInverse(k), "Inverse", "Normal"))
                       << field(QStringLiteral("outputOn"), base + OutputField::outputOn,
                                yesNo(m_image.outputOn(k), "on", "muted"))
                       << leaf(QStringLiteral("outReserved"), hexCode(base + OutputField::outReserved, 2),
                               QStringLiteral("opaque"));
            all.children << o;
        }
        return all;
    }

    const ProgramImage &m_image;
    // Range problems by offset in the image. Each value of an input table has an offset, and so an
    // entry, of its own.
    QHash<int, RangeCorrection> m_bad;
};

// Writes a stored value for text output: numbers without decimals, lists separated by spaces,
// strings in quotes. Quotes inside a string are not escaped, so this is for reading, not for
// parsing back.
QString codeText(const QJsonValue &code)
{
    // Goes through qint64 because a four-byte field can exceed the range of int, for which toInt()
    // would return 0.
    if (code.isDouble())
        return QString::number(qint64(code.toDouble()));
    if (code.isArray()) {
        QStringList parts;
        for (const QJsonValue &v : code.toArray())
            parts << QString::number(v.toInt());
        return parts.join(QLatin1Char(' '));
    }
    return QLatin1Char('"') + code.toString() + QLatin1Char('"');
}

// Appends the node and everything below it to `out`, two spaces of indent for each level.
void appendText(QString &out, const DescriptionNode &node, int depth)
{
    const QString indent(2 * depth, QLatin1Char(' '));
    if (node.kind == DescriptionNode::Leaf) {
        out += indent + node.key + QLatin1String(": ") + codeText(node.code);
        if (!node.text.isEmpty())
            out += QLatin1String("  (") + node.text + QLatin1Char(')');
        out += QLatin1Char('\n');
        return;
    }
    // The root has no key, so it prints no heading and adds no level: "program:" starts at the
    // left edge and its fields are indented by two spaces.
    int childDepth = depth;
    if (!node.key.isEmpty()) {
        out += indent + node.key + QLatin1String(":\n");
        ++childDepth;
    }
    for (const DescriptionNode &child : node.children)
        appendText(out, child, childDepth);
}

QString leafText(const DescriptionNode &leaf)
{
    QString out = codeText(leaf.code);
    if (!leaf.text.isEmpty())
        out += QLatin1String(" (") + leaf.text + QLatin1Char(')');
    return out;
}

// Both trees come from describeImage, so they have the same shape.
void collectDifferences(const DescriptionNode &a, const DescriptionNode &b, const QString &path,
                        QList<FieldDifference> &out)
{
    // Builds the name on the way down. The root gives an empty path, its child then gives
    // "outputs", and below that the parts are joined to "outputs / Output-C". A node without a key
    // passes the path on unchanged.
    const QString here = path.isEmpty() ? a.key : a.key.isEmpty() ? path : path + QLatin1String(" / ") + a.key;
    if (a.kind == DescriptionNode::Leaf) {
        // The stored codes decide, not the texts: two codes that read the same still count as a
        // difference.
        if (a.code != b.code)
            out.append({here, leafText(a), leafText(b)});
        return;
    }
    // Children are paired by position and their keys are not compared. Describer must therefore
    // not leave out or reorder nodes depending on values, or unrelated fields would be compared
    // under the wrong name.
    for (qsizetype i = 0; i < a.children.size() && i < b.children.size(); ++i)
        collectDifferences(a.children[i], b.children[i], here, out);
}

} // namespace

// The order of the arguments matters: values of the first image end up in `expected`, those of the
// second in `actual`. Equal programs give an empty list.
QList<FieldDifference> differingFields(const ProgramImage &expected, const ProgramImage &actual)
{
    QList<FieldDifference> out;
    collectDifferences(describeImage(expected), describeImage(actual), QString(), out);
    return out;
}

DescriptionNode describeImage(const ProgramImage &image)
{
    return Describer(image).describe();
}

QString descriptionText(const DescriptionNode &root)
{
    QString out;
    appendText(out, root, 0);
    return out;
}

// Converts the tree from the top down: a leaf becomes an object with "code" and "text", an array a
// list of its children, an object a set of named members.
QJsonValue descriptionJson(const DescriptionNode &node)
{
    switch (node.kind) {
    case DescriptionNode::Leaf: {
        QJsonObject o;
        o.insert(QStringLiteral("code"), node.code);
        o.insert(QStringLiteral("text"), node.text);
        return o;
    }
    case DescriptionNode::Array: {
        QJsonArray a;
        for (const DescriptionNode &child : node.children)
            a.append(descriptionJson(child));
        return a;
    }
    case DescriptionNode::Object:
        break;
    }
    // Keys must be unique among the children of one object, since a second insert under the same
    // key replaces the first. QJsonObject sorts its keys, so the JSON does not follow the order of
    // the text output.
    QJsonObject o;
    for (const DescriptionNode &child : node.children)
        o.insert(child.key, descriptionJson(child));
    return o;
}
