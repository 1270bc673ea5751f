// The filter-text reader beyond single Filter lines: shelf slopes and
// corners, preamps and delays that add up, configuration commands that are
// left out rather than refused, and the table a measurement program exports.
// The real texts under data/filters are read as they are.

#include "EqMessageLists.h"

#include "files/EqFilterText.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <cmath>
#include <limits>

namespace {

using Kind = EqMessage::Kind;

// A data column of type double has no empty state, so rows write NaN where a value must be absent.
// Only same() understands it; a row's NaN has to go through that helper and not through a plain
// comparison.
constexpr double None = std::numeric_limits<double>::quiet_NaN();

// Returns the first message on the line; a second one on the same line is not looked at. Without a
// match the text is empty, so a search for a non-empty phrase in it fails and the missing message
// shows up as a test failure.
QString messageOn(const QList<EqMessage> &messages, int line)
{
    for (const EqMessage &m : messages)
        if (m.line == line)
            return m.text;
    return {};
}

// The folder comes from a macro the build must define as a string literal. Bytes are returned
// undecoded because EqFilterText::read takes the file's raw content, while parse takes text.
QByteArray realText(const QString &path)
{
    QFile f(QStringLiteral(CORVANE_FILTER_TEXTS) + QLatin1Char('/') + path);
    // A file that cannot be opened looks the same as an empty one here, so a caller has to check
    // the result itself.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Compares an optional value with a number, NaN standing for "not given".
bool same(const std::optional<double> &value, double expected)
{
    // NaN is unequal even to itself, so it must be detected with isnan before the subtraction
    // below, which would otherwise yield NaN and compare false.
    if (std::isnan(expected))
        return !value.has_value();
    // The tolerance is absolute, so it also works where 0 is expected, as for "Preamp: 0 dB". An
    // empty optional fails against any number.
    return value && std::abs(*value - expected) < 1e-9;
}

} // namespace

// Qt Test runs a slot once for each row its partner with the suffix _data adds; readsEveryRealText
// has no such partner and runs once. A slot and its partner must agree on column names and types,
// since QFETCH looks a column up by its name.
class TestEqFilterText : public QObject
{
    Q_OBJECT

private slots:
    void readsShelves_data();
    void readsShelves();
    void addsPreampsAndDelays_data();
    void addsPreampsAndDelays();
    void leavesOutWhatOnlyAConfigurationDoes_data();
    void leavesOutWhatOnlyAConfigurationDoes();
    void readsRealTables_data();
    void readsRealTables();
    void readsTableVariants_data();
    void readsTableVariants();
    void refusesTableRows_data();
    void refusesTableRows();
    void readsEveryRealText();
};

// The rows separate two notations. LS and HS give a corner frequency, with or without a slope;
// LSC, HSC, LSQ and HSQ do not set that flag. The order is 1 for a slope of 6 dB and 2 for 12 dB
// or for no slope at all.
void TestEqFilterText::readsShelves_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("shelfOrder");
    QTest::addColumn<bool>("corner");
    QTest::addColumn<double>("q");
    QTest::addColumn<double>("hz");
    QTest::addColumn<double>("gain");

    // Held as int because the value streamed into a row must have exactly the type its column was
    // declared with. For the same reason frequencies are written 300.0 and not 300.
    const int lo = EqBandType::LoShelf;
    const int hi = EqBandType::HiShelf;
    // Lines of the real texts first: the measurement program's demonstration
    // of every type (comma decimals, points between thousands), then
    // equaliser configurations.
    QTest::newRow("LS") << "Filter  7: ON  LS       Fc     300 Hz  Gain   5,0 dB" << lo << 2 << true << None << 300.0
                        << 5.0;
    // The point groups thousands here: 1.000 is 1000 Hz, not 1 Hz, while the gain beside it uses a
    // decimal comma. A reader that took the point for a decimal one would be wrong by a factor of
    // 1000 without any message.
    QTest::newRow("HS, thousands after a point")
        << "Filter  8: ON  HS       Fc   1.000 Hz  Gain  -3,0 dB" << hi << 2 << true << None << 1000.0 << -3.0;
    // A written slope of 12 dB gives the same order as a plain LS, so both spellings must end in
    // equal filters apart from their numbers.
    QTest::newRow("LS 12dB") << "Filter  9: ON  LS 12dB  Fc   2.000 Hz  Gain  -5,0 dB" << lo << 2 << true << None
                             << 2000.0 << -5.0;
    QTest::newRow("HS 12dB") << "Filter 10: ON  HS 12dB  Fc     500 Hz  Gain   5,0 dB" << hi << 2 << true << None
                             << 500.0 << 5.0;
    // The frequency has a decimal comma, 50,0 being 50 Hz, and the slope glued to its unit must
    // not be taken for the gain, which is 7.2 dB.
    QTest::newRow("LS 6dB") << "Filter 11: ON  LS 6dB   Fc    50,0 Hz  Gain   7,2 dB" << lo << 1 << true << None << 50.0
                            << 7.2;
    QTest::newRow("HS 6dB") << "Filter 12: ON  HS 6dB   Fc  12.000 Hz  Gain  10,0 dB" << hi << 1 << true << None
                            << 12000.0 << 10.0;
    QTest::newRow("LS, points") << "Filter: ON LS Fc 500 Hz Gain -3 dB" << lo << 2 << true << None << 500.0 << -3.0;
    QTest::newRow("HS of a measurement program")
        << "Filter 16: ON  HS       Fc    3000 Hz  Gain  -4.8 dB" << hi << 2 << true << None << 3000.0 << -4.8;
    QTest::newRow("HSC with Q") << "Filter: ON HSC Fc 6000 Hz Gain 3 dB Q 0.5" << hi << 2 << false << 0.5 << 6000.0
                                << 3.0;
    QTest::newRow("LSC with Q") << "Filter: ON LSC Fc 105 Hz Gain 5.5 dB Q 0.71" << lo << 2 << false << 0.71 << 105.0
                                << 5.5;
    // The counterpart to the thousands rows: with two digits after it the point is a decimal one,
    // so 1032.83 stays a little above 1 kHz.
    QTest::newRow("LSC, fractional Fc") << "Filter: ON LSC Fc 1032.83 Hz Gain -1 dB Q 0.9" << lo << 2 << false << 0.9
                                        << 1032.83 << -1.0;
    // A missing Q stays missing. The reader neither fills in a default nor complains, and leaves
    // the choice to whoever uses the filter.
    QTest::newRow("LSC without Q") << "Filter 4: ON LSC Fc 105 Hz Gain 5.5 dB" << lo << 2 << false << None << 105.0
                                   << 5.5;
    // Slopes and Q as equaliser configurations write them.
    QTest::newRow("LSC 6dB") << "Filter: ON LSC 6dB Fc 80 Hz Gain 4 dB" << lo << 1 << false << None << 80.0 << 4.0;
    // Number and unit of the slope stand apart here. Both words belong to the type, so "6" must
    // not be read as a value of its own.
    QTest::newRow("HSC 6 dB") << "Filter: ON HSC 6 dB Fc 8000 Hz Gain -2 dB" << hi << 1 << false << None << 8000.0
                              << -2.0;
    QTest::newRow("LSC 12dB") << "Filter: ON LSC 12dB Fc 100 Hz Gain 4 dB" << lo << 2 << false << None << 100.0 << 4.0;
    QTest::newRow("HSC 12 dB with Q") << "Filter: ON HSC 12 dB Fc 1800 Hz Gain 7 dB Q 0.71" << hi << 2 << false << 0.71
                                      << 1800.0 << 7.0;
    // The slope changes the order but not the meaning of the frequency: an LS stays a corner shelf
    // when a slope follows it.
    QTest::newRow("LS 6 dB, slope apart")
        << "Filter: ON LS 6 dB Fc 200 Hz Gain 2 dB" << lo << 1 << true << None << 200.0 << 2.0;
    QTest::newRow("LSQ") << "Filter: ON LSQ Fc 120 Hz Gain 3 dB Q 0.9" << lo << 2 << false << 0.9 << 120.0 << 3.0;
    // Keywords and units are matched without regard to case, and the unit scales the number: 4 khz
    // becomes 4000 Hz.
    QTest::newRow("HSQ, lower case") << "filter: on hsq fc 4 khz gain -2 db q 1.2" << hi << 2 << false << 1.2 << 4000.0
                                     << -2.0;
    // A peak carries the shelf fields at their defaults, order 2 and no corner, so code that reads
    // them must look at the band type first. The enumerator is cast to fit the int column.
    QTest::newRow("a peak is no shelf") << "Filter  1: ON  PK       Fc    50,0 Hz  Gain -10,0 dB  Q  2,50"
                                        << int(EqBandType::Peaking) << 2 << false << 2.5 << 50.0 << -10.0;
}

// The empty message list is the strict part: a line that gives the right filter but also a note or
// an ignored word fails.
void TestEqFilterText::readsShelves()
{
    QFETCH(QString, line);
    QFETCH(int, type);
    QFETCH(int, shelfOrder);
    QFETCH(bool, corner);
    QFETCH(double, q);
    QFETCH(double, hz);
    QFETCH(double, gain);

    const EqFilterList list = EqFilterText::parse(line);
    QVERIFY2(list.messages.isEmpty(), qPrintable(allText(list.messages)));
    QCOMPARE(list.filters.size(), 1);
    const EqFilter &f = list.filters[0];
    QCOMPARE(f.bandType, type);
    QCOMPARE(f.shelfOrder, shelfOrder);
    QCOMPARE(f.cornerFrequency, corner);
    // The -1 is only what the failure text prints for an absent Q; the comparison itself uses the
    // optional.
    QVERIFY2(same(f.q, q), qPrintable(QString::number(f.q.value_or(-1))));
    QCOMPARE(f.frequencyHz, hz);
    QVERIFY(same(f.gainDb, gain));
}

// A line number of 0 goes with an absent value, so each row states both whether the value was
// found and where. Preamp and delay are checked side by side, which shows that one never leaks
// into the other.
void TestEqFilterText::addsPreampsAndDelays_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("preamp");
    QTest::addColumn<int>("preampLine");
    QTest::addColumn<double>("delay");
    QTest::addColumn<int>("delayLine");
    QTest::addColumn<int>("ignoredLine"); // 0: none
    QTest::addColumn<QString>("ignored"); // part of its message

    const QString pk = QStringLiteral("Filter 1: ON PK Fc 63 Hz Gain -5 dB Q 4\n");
    QTest::newRow("preamp") << "Preamp: -6.2 dB\n" + pk << -6.2 << 1 << None << 0 << 0 << "";
    // Zero is a given value and not an absent one: the optional holds 0.0 and the line is 1.
    QTest::newRow("preamp 0") << "Preamp: 0 dB\n" + pk << 0.0 << 1 << None << 0 << 0 << "";
    QTest::newRow("preamp as the last line") << pk + "Preamp: -4.55 dB" << -4.55 << 2 << None << 0 << 0 << "";
    QTest::newRow("two preamps add up, the first line is kept") << "Preamp: -3 dB\n" + pk + "Preamp: -1.5dB\n"
                                                                << -4.5 << 1 << None << 0 << 0 << "";
    QTest::newRow("preamp with a decimal comma") << "Preamp: -2,5 dB\nFilter 1: ON PK Fc 63 Hz Gain -5,5 dB Q 4\n"
                                                 << -2.5 << 1 << None << 0 << 0 << "";
    // A commented-out command counts for nothing: no value, no line and no Ignored message.
    QTest::newRow("commented-out preamp") << "# Preamp: -5.3 dB\n" + pk << None << 0 << None << 0 << 0 << "";
    QTest::newRow("preamp not understood") << "Preamp: loud\n" + pk << None << 0 << None << 0 << 1 << "\"loud\"";
    QTest::newRow("preamp in Hz") << "Preamp: -3 Hz\n" + pk << None << 0 << None << 0 << 1 << "Preamp \"-3 Hz\"";
    QTest::newRow("a bad preamp before a good one") << "Preamp: x dB\n" + pk + "Preamp: -1 dB\n"
                                                    << -1.0 << 3 << None << 0 << 1 << "left out";

    QTest::newRow("delay") << pk + "Delay: 2.5 ms" << None << 0 << 2.5 << 2 << 0 << "";
    QTest::newRow("delay glued, lower case") << "delay: 0.75ms\n" + pk << None << 0 << 0.75 << 1 << 0 << "";
    QTest::newRow("delay 0") << "Delay: 0 ms\n" + pk << None << 0 << 0.0 << 1 << 0 << "";
    // As with preamps, 1 + 0.5 = 1.5 ms under the line of the first delay.
    QTest::newRow("two delays add up") << "Delay: 1 ms\n" + pk + "Delay: 0.5 ms\n" << None << 0 << 1.5 << 1 << 0 << "";
    // The length of a sample depends on the rate: 120 samples are 2.5 ms at 48000 Hz but about
    // 2.72 ms at 44100 Hz. The delay is therefore left out with a message instead of being
    // converted.
    QTest::newRow("delay in samples")
        << "Delay: 120 samples\n" + pk << None << 0 << None << 0 << 1
        << "Delay 120 samples not applied: give the delay in ms (the device's sample rate is not known here)";
    QTest::newRow("negative delay") << "Delay: -2 ms\n" + pk << None << 0 << None << 0 << 1 << "negative";
    // No unit is assumed for a bare number; taking it for milliseconds could hide a value meant in
    // samples.
    QTest::newRow("delay without unit") << "Delay: 5\n" + pk << None << 0 << None << 0 << 1 << "Delay \"5\"";
    QTest::newRow("delay in seconds") << "Delay: 1 s\n" + pk << None << 0 << None << 0 << 1 << "Delay \"1 s\"";
    // Both commands in one text keep their own lines, 1 and 2, and neither raises an Ignored
    // message.
    QTest::newRow("preamp and delay") << "Preamp: -3 dB\nDelay: 3 ms\n" + pk << -3.0 << 1 << 3.0 << 2 << 0 << "";
}

// A command that cannot be used must cost only itself: the text is not refused and its one filter
// is still there, even in the rows with a bad preamp or delay.
void TestEqFilterText::addsPreampsAndDelays()
{
    QFETCH(QString, text);
    QFETCH(double, preamp);
    QFETCH(int, preampLine);
    QFETCH(double, delay);
    QFETCH(int, delayLine);
    QFETCH(int, ignoredLine);
    QFETCH(QString, ignored);

    const EqFilterList list = EqFilterText::parse(text);
    QVERIFY2(!list.refused(), qPrintable(allText(list.messages)));
    QCOMPARE(list.filters.size(), 1);
    QVERIFY2(same(list.preampDb, preamp), qPrintable(QString::number(list.preampDb.value_or(-999))));
    QCOMPARE(list.preampLine, preampLine);
    QVERIFY2(same(list.delayMs, delay), qPrintable(QString::number(list.delayMs.value_or(-999))));
    QCOMPARE(list.delayLine, delayLine);
    // The column's 0 turns into an empty list, so rows without a message also fail when an
    // unexpected Ignored one appears.
    QCOMPARE(linesOf(list.messages, Kind::Ignored), ignoredLine ? QList<int>{ignoredLine} : QList<int>{});
    if (ignoredLine)
        QVERIFY2(messageOn(list.messages, ignoredLine).contains(ignored), qPrintable(allText(list.messages)));
}

// The message column holds just a part of the expected text. It is matched with contains, so words
// around it may change without breaking a row.
void TestEqFilterText::leavesOutWhatOnlyAConfigurationDoes_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");

    QTest::newRow("include") << "Include: other.txt" << int(Kind::Ignored)
                             << "\"Include: other.txt\" not applied: only this text's own filters are read";
    QTest::newRow("copy") << "Copy: L=R" << int(Kind::Ignored) << "\"Copy: L=R\" not applied";
    // The command would limit later filters to one channel. As it is not obeyed, the message has
    // to say that filters of different channels end up together.
    QTest::newRow("channel") << "Channel: R" << int(Kind::Ignored)
                             << "\"Channel: R\" not applied: the filters of every channel in the text are imported "
                                "together into the chosen channel";
    QTest::newRow("device") << "Device: Speakers; Headphones" << int(Kind::Ignored)
                            << "the filters of every device in the text";
}

// Each command stands after the first filter and before the second: both
// filters are read and the command gets its message.
void TestEqFilterText::leavesOutWhatOnlyAConfigurationDoes()
{
    QFETCH(QString, line);
    QFETCH(int, kind);
    QFETCH(QString, message);

    const EqFilterList list = EqFilterText::parse(QStringLiteral("Filter: ON PK Fc 63 Hz Gain -3.8 dB Q 0.7\n") + line
                                                  + QStringLiteral("\nFilter: ON PK Fc 160 Hz Gain -2.6 dB Q 0.7\n"));
    QVERIFY2(!list.refused(), qPrintable(allText(list.messages)));
    QCOMPARE(list.filters.size(), 2);
    // One message in total, so the two filters add none and the command is not reported twice.
    QCOMPARE(list.messages.size(), 1);
    QCOMPARE(int(list.messages[0].kind), kind);
    QCOMPARE(list.messages[0].line, 2);
    QVERIFY2(list.messages[0].text.contains(message), qPrintable(list.messages[0].text));

    // Before the first filter, a channel or a device only picks where the
    // filters go.
    const EqFilterList before = EqFilterText::parse(line + QStringLiteral("\nFilter: ON PK Fc 63 Hz Gain -3 dB Q 1\n"));
    const bool picks = line.startsWith(QLatin1String("Channel")) || line.startsWith(QLatin1String("Device"));
    QCOMPARE(linesOf(before.messages, picks ? Kind::Note : Kind::Ignored), QList<int>{1});
}

void TestEqFilterText::readsRealTables_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("filters");
    QTest::addColumn<int>("firstLine");
    QTest::addColumn<double>("firstHz");
    QTest::addColumn<double>("firstGain");
    QTest::addColumn<double>("firstQ");
    QTest::addColumn<int>("lastLine");
    QTest::addColumn<double>("lastHz");

    // 20 rows of filters and 2 of crossover or compound filters each.
    QTest::newRow("spaces, trailing spaces, empty rows")
        << "rew-autoeq-zapco/rew.txt" << 3 << 4 << 546.0 << -18.1 << 4.318 << 6 << 993.0;
    QTest::newRow("commas, a shelf without Q") << "reweq2eqpreset-cloudflare/LeftEQ_new_generic_formatted.txt" << 20
                                               << 4 << 49.85 << 3.0 << 4.505 << 23 << 9072.0;
    QTest::newRow("spaces, 14 columns, no final line end")
        << "reweq2eqpreset-cloudflare/sirblew new generic.txt" << 10 << 3 << 52.0 << -7.8 << 3.76 << 12 << 2091.0;
}

// Checks the count and both ends of each table, which catches a lost row or a shift in the line
// numbers without listing every filter.
void TestEqFilterText::readsRealTables()
{
    QFETCH(QString, path);
    QFETCH(int, filters);
    QFETCH(int, firstLine);
    QFETCH(double, firstHz);
    QFETCH(double, firstGain);
    QFETCH(double, firstQ);
    QFETCH(int, lastLine);
    QFETCH(double, lastHz);

    const QByteArray bytes = realText(path);
    // Without this check an unreadable file would show up further down as a puzzling count.
    QVERIFY(!bytes.isEmpty());
    const EqFilterList list = EqFilterText::read(bytes);
    QVERIFY2(list.messages.isEmpty(), qPrintable(allText(list.messages)));
    // This counts rows that hold no filter as well, so it is 22 even where only 3 filters come
    // out. The empty rows must stay silent, as the check for no messages above demands.
    QCOMPARE(list.filterLines, 22);
    QCOMPARE(list.filters.size(), filters);
    // Safe to take because the size was compared just before and no row expects fewer than 3
    // filters.
    const EqFilter &first = list.filters.first();
    QCOMPARE(first.line, firstLine);
    QCOMPARE(first.bandType, int(EqBandType::Peaking));
    QCOMPARE(first.frequencyHz, firstHz);
    QVERIFY(same(first.gainDb, firstGain));
    QVERIFY(same(first.q, firstQ));
    QCOMPARE(list.filters.last().line, lastLine);
    QCOMPARE(list.filters.last().frequencyHz, lastHz);

    // "3, True, Manual, LS, 80.00, 8.00, ": the one shelf, without Q.
    for (const EqFilter &f : list.filters) {
        // The loop also guards the other two tables: a type misread as something other than a peak
        // there would have to pass the checks for this one shelf.
        if (f.bandType == EqBandType::Peaking)
            continue;
        QCOMPARE(f.line, 6);
        QCOMPARE(f.bandType, int(EqBandType::LoShelf));
        QVERIFY(f.cornerFrequency);
        QCOMPARE(f.frequencyHz, 80.0);
        QVERIFY(same(f.gainDb, 8.0));
        QVERIFY(!f.q);
    }
}

// The variants differ in separator, number format and column set but use mostly the same peak, so
// a wrong field is easy to spot. The last column lists the lines that must carry a Note, in order.
void TestEqFilterText::readsTableVariants_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("filters");
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("hz");
    QTest::addColumn<double>("gain");
    QTest::addColumn<double>("q");
    QTest::addColumn<int>("shelfOrder");
    QTest::addColumn<QList<int>>("noteLines");

    const int pk = EqBandType::Peaking;
    const QList<int> none;
    QTest::newRow("short header") << "Number Enabled Control Type Frequency Gain Q\n1 True Auto PK 63.0 -5.0 4.000" << 1
                                  << pk << 63.0 << -5.0 << 4.0 << 2 << none;
    // The row ends in a tab and so has an empty eighth cell under seven columns. An empty cell at
    // the end is accepted, unlike a value there.
    QTest::newRow("tabs") << "Number\tEnabled\tControl\tType\tFrequency(Hz)\tGain(dB)\tQ\n"
                             "1\tTrue\tAuto\tPK\t63.0\t-5.0\t4.000\t\n"
                          << 1 << pk << 63.0 << -5.0 << 4.0 << 2 << none;
    // With semicolons between the cells a comma is free to be the decimal sign, so 63,5 is one
    // number and not two cells.
    QTest::newRow("semicolons, decimal commas")
        << "Number; Enabled; Control; Type; Frequency(Hz); Gain(dB); Q;\n1; True; Auto; PK; 63,5; -5,0; 4,000;\n"
        << 1 << pk << 63.5 << -5.0 << 4.0 << 2 << none;
    // The hardest split: eight words stand under seven columns. Joining "1" and "276" into 1276 Hz
    // is what makes the gain and the Q fall into their own columns.
    QTest::newRow("spaces, decimal commas, thousands in groups")
        << "Number Enabled Control Type Frequency(Hz) Gain(dB) Q\n1 True Auto PK 1 276 -5,0 4,000\n"
        << 1 << pk << 1276.0 << -5.0 << 4.0 << 2 << none;
    QTest::newRow("ON and OFF")
        << "Number Enabled Control Type Frequency Gain Q\n1 OFF Auto PK 63.0 -5.0 4.0\n2 ON Auto PK 100 2.5 1.0\n"
        << 1 << pk << 100.0 << 2.5 << 1.0 << 2 << QList<int>{2};
    // With no filters expected, the type and number columns are fillers that the test never
    // compares. The second row also shows that a type of None does no harm when the row is off.
    QTest::newRow("switched off")
        << "Number Enabled Control Type Frequency Gain Q\n1 False Auto PK 63.0 -5.0 4.0\n2 false Manual None\n"
        << 0 << 0 << 0.0 << None << None << 2 << QList<int>{2, 3};
    // The slope belongs to the type and uses up no column, so 80.0 still lands under Frequency and
    // 3.0 under Gain. The row then ends early, which leaves Q absent.
    QTest::newRow("a slope after the type") << "Number Enabled Control Type Frequency Gain Q\n"
                                               "1 True Manual LS 6dB 80.0 3.0\n"
                                            << 1 << int(EqBandType::LoShelf) << 80.0 << 3.0 << None << 1 << none;
    QTest::newRow("a slope apart after the type")
        << "Number Enabled Control Type Frequency Gain Q\n"
           "1 True Manual HS 6 dB 8000 -3.0\n"
        << 1 << int(EqBandType::HiShelf) << 8000.0 << -3.0 << None << 1 << none;
    // The slope comes from its own column here, 6 giving order 1. The empty cells before it must
    // keep their places, or the 6 would fall under Bandwidth.
    QTest::newRow("a slope in its column")
        << "Number, Enabled, Control, Type, Frequency(Hz), Gain(dB), Q, Bandwidth(Hz), TargetT60(ms), Shape, "
           "Slope_dB/oct,\n1, True, Manual, LSC, 80.00, 4.00, , , , , 6,\n"
        << 1 << int(EqBandType::LoShelf) << 80.0 << 4.0 << None << 1 << none;
    // The same Frequency2 value gets an enabled row refused in refusesTableRows; in a row switched
    // off it only leads to the usual Note.
    QTest::newRow("what a row switched off holds is not read")
        << "Number, Enabled, Control, Type, Frequency(Hz), Gain(dB), Q, Frequency2(Hz)\n"
           "1, False, Manual, LS, 80.00, 8.00, , 200\n2, True, Auto, PK, 63.0, -5.0, 4.0\n"
        << 1 << pk << 63.0 << -5.0 << 4.0 << 2 << QList<int>{2};
    // Table rows and Filter lines add to the same list in the order of the text, so the table's
    // peak comes first.
    QTest::newRow("a table and Filter lines")
        << "Number Enabled Control Type Frequency Gain Q\n1 True Auto PK 63.0 -5.0 4.0\n"
           "Filter 2: ON PK Fc 100 Hz Gain 1 dB Q 2\n"
        << 2 << pk << 63.0 << -5.0 << 4.0 << 2 << none;
}

void TestEqFilterText::readsTableVariants()
{
    QFETCH(QString, text);
    QFETCH(int, filters);
    QFETCH(int, type);
    QFETCH(double, hz);
    QFETCH(double, gain);
    QFETCH(double, q);
    QFETCH(int, shelfOrder);
    QFETCH(QList<int>, noteLines);

    const EqFilterList list = EqFilterText::parse(text);
    QVERIFY2(!list.refused(), qPrintable(allText(list.messages)));
    QCOMPARE(linesOf(list.messages, Kind::Note), noteLines);
    // Together with the line above this rules out other kinds of message: the notes are the whole
    // list.
    QCOMPARE(list.messages.size(), noteLines.size());
    QCOMPARE(list.filters.size(), filters);
    // An empty list has no element 0, so the test must stop before the access below.
    if (filters == 0)
        return;
    const EqFilter &f = list.filters[0];
    QCOMPARE(f.bandType, type);
    QCOMPARE(f.frequencyHz, hz);
    QVERIFY(same(f.gainDb, gain));
    QVERIFY(same(f.q, q));
    QCOMPARE(f.shelfOrder, shelfOrder);
}

void TestEqFilterText::refusesTableRows_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("reason");

    const QString header = QStringLiteral("Number Enabled Control Type Frequency(Hz) Gain(dB) Q\n");
    QTest::newRow("enabled neither true nor false")
        << header + "1 Maybe Auto PK 63.0 -5.0 4.0" << 2 << "Enabled is True or False, not \"Maybe\"";
    QTest::newRow("no type") << "Number, Enabled, Control, Type, Frequency(Hz)\n1, True, Auto, , 63.0\n"
                             << 2 << "the row has no type";
    // The eighth value cannot be part of a grouped number, so it is refused, not dropped; a value
    // silently lost could mean that the others sit in the wrong columns.
    QTest::newRow("a value beyond the last column")
        << header + "1 True Auto PK 63.0 -5.0 4.0 9" << 2 << "\"9\" stands after the table's last column";
    // The type is recognised but no band can take it, which calls for its own reason and not for
    // "unknown type".
    QTest::newRow("a type without band") << header + "1 True Auto LP 80.0" << 2 << "low-pass or high-pass";
    QTest::newRow("a slope of 9 dB") << header + "1 True Manual LSC 9 dB 80.0 3.0" << 2 << "9 dB per octave";
    QTest::newRow("bad frequency") << header + "1 True Auto PK 6x3 -5.0 4.0" << 2 << "Fc \"6x3\" is not a number";
    QTest::newRow("a compound column") << "Number, Enabled, Control, Type, Frequency(Hz), Gain(dB), Q, Frequency2(Hz)\n"
                                          "1, True, Auto, LS, 80.00, 8.00, , 200\n"
                                       << 2 << "Frequency2(Hz) \"200\": the column Frequency2(Hz) cannot be read";
    QTest::newRow("no Type column") << "Number Enabled Frequency Gain Q\n1 True 63.0 -5.0 4.0" << 1
                                    << "without a Type and a Frequency column";
}

// The list of refused lines is compared as a whole, so a fault reported twice or on a neighbouring
// line fails as well.
void TestEqFilterText::refusesTableRows()
{
    QFETCH(QString, text);
    QFETCH(int, line);
    QFETCH(QString, reason);

    const EqFilterList list = EqFilterText::parse(text);
    QVERIFY(list.refused());
    QCOMPARE(linesOf(list.messages, Kind::Refused), QList<int>{line});
    QVERIFY2(messageOn(list.messages, line).contains(reason), qPrintable(allText(list.messages)));
}

// Every real text reads; only the demonstration of every type the
// measurement program knows holds lines that no band can take.
void TestEqFilterText::readsEveryRealText()
{
    // Texts are looked for exactly one folder deep; a file placed directly in the top folder or
    // deeper down is not read by this test.
    const QDir dir(QStringLiteral(CORVANE_FILTER_TEXTS));
    QStringList paths;
    for (const QString &folder : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        for (const QString &name : QDir(dir.filePath(folder)).entryList({QStringLiteral("*.txt")}, QDir::Files))
            paths << folder + QLatin1Char('/') + name;
    // A wrong or empty folder would leave the loop below with nothing to do and the test would
    // pass. This lower bound prevents that.
    QVERIFY(paths.size() >= 50);
    for (const QString &path : std::as_const(paths)) {
        const EqFilterList list = EqFilterText::read(realText(path));
        QVERIFY2(list.filterLines > 0, qPrintable(path));
        QVERIFY2(!list.filters.isEmpty(), qPrintable(path));
        // The path is compared with a forward slash, which is how the list above joins folder and
        // name on any platform.
        if (path != QLatin1String("equalizerapo-setup/demo.txt")) {
            QVERIFY2(!list.refused(), qPrintable(path + QLatin1Char('\n') + allText(list.messages)));
            continue;
        }
        // Modal, LP, HP, LPQ, HPQ and AP.
        QCOMPARE(linesOf(list.messages, Kind::Refused), (QList<int>{11, 12, 13, 14, 15, 23}));
        // A refused text still hands out the filters that could be read, 8 here beside 6 refused
        // lines. Having filters is thus no sign of success: refused() has to be asked first.
        QCOMPARE(list.filters.size(), 8); // PK, four shelves, two 6 dB shelves, NO
    }
}

// Runs the tests without a GUI application, so no display is needed. The moc output is included
// after it because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestEqFilterText)
#include "tst_eqfiltertext.moc"
