/*
 * Checks the exchange of equaliser settings as text: text is parsed into filters, filters are
 * snapped to the device's value tables, written into the bands of a channel, and exported again.
 * EqFilterText::parse() and read() give a list of filters and messages; EqBandSnap::snap() turns
 * one filter into a band; EqImport::importText() runs the whole path on an image and
 * EqExport::text() goes the other way. Messages carry a line number and a kind, which the tests
 * compare. A text with a refused line leaves the image as it was. The tests share no state, so
 * their order doesn't matter.
 */
#include "EqMessageLists.h"

#include "files/EqBandSnap.h"
#include "files/EqChannel.h"
#include "files/EqExport.h"
#include "files/EqFilterText.h"
#include "files/EqImport.h"
#include "model/ProgramImage.h"

#include <QStringConverter>
#include <QStringEncoder>
#include <QTest>

#include <cmath>

namespace {

using Kind = EqMessage::Kind;

// Marks a value the filter line doesn't give. NaN is unequal even to itself, so it has to be
// tested with std::isnan(), not with ==.
constexpr double None = std::numeric_limits<double>::quiet_NaN();

EqFilter filter(int type, double hz, double gain, double q)
{
    EqFilter f;
    f.line = 3;
    f.bandType = type;
    f.frequencyHz = hz;
    // NaN leaves the optional empty: a missing gain or Q and a given one take different paths in
    // snap().
    if (!std::isnan(gain))
        f.gainDb = gain;
    if (!std::isnan(q))
        f.q = q;
    return f;
}

// Every kind of band, with values their types do not use set away from
// the start-up values, on IN-1 bands 1 .. 7 and Output-B bands 1 .. 2.
ProgramImage busyBands()
{
    ProgramImage image;
    // The fields are type, frequency index, level index and Q index. The level is (index - 24) / 2
    // dB, so 14 stands for -5 dB, 0 for -12 dB and 48 for +12 dB.
    image.setInputBand(0, 0, PeqBand{1, 21, 14, 46});  // PK 63 Hz -5 dB Q 4.33
    image.setInputBand(0, 1, PeqBand{4, 30, 30, 10});  // Lo-Shelf, hidden Q 0.55
    image.setInputBand(0, 2, PeqBand{5, 80, 40, 50});  // Notch, hidden level
    image.setInputBand(0, 3, PeqBand{2, 100, 3, 20});  // Bandpass
    image.setInputBand(0, 4, PeqBand{3, 110, 4, 72});  // Hi-Shelf
    image.setInputBand(0, 5, PeqBand{1, 1, 0, 0});     // lowest everything
    image.setInputBand(0, 6, PeqBand{1, 121, 48, 72}); // highest everything
    // An unused band still holds values. An import must leave them alone, which the byte
    // comparison in roundTripGivesTheSameBytes() checks.
    image.setInputBand(0, 7, PeqBand{0, 5, 7, 9});     // None, values kept
    image.setPeqOn(0, 1);
    image.setOutputBand(1, 0, PeqBand{3, 69, 36, 46});
    image.setOutputBand(1, 1, PeqBand{1, 68, 25, 20});
    image.setOutputBand(1, 2, PeqBand{0, 1, 2, 3});
    image.setHpType(1, 11);
    image.setHpFreqIndex(1, 25);
    // A low-pass type is stored although the frequency says off, and the export has to print "Off"
    // all the same.
    image.setLpType(1, 5);
    image.setLpFreqIndex(1, LowPassOff);
    return image;
}

} // namespace

class TestEqExchange : public QObject
{
    Q_OBJECT

private slots:
    void readsRealWorldLines_data();
    void readsRealWorldLines();
    void refusesWhatHasNoBand_data();
    void refusesWhatHasNoBand();
    void refusalsNameTheirLines();
    void decodesByteOrderMarksAndLineEnds_data();
    void decodesByteOrderMarksAndLineEnds();
    void snapsToTheTables_data();
    void snapsToTheTables();
    void roundTripGivesTheSameBytes_data();
    void roundTripGivesTheSameBytes();
    void importFillsBandsInOrder();
    void importFitsMoreFiltersThanBands_data();
    void importFitsMoreFiltersThanBands();
    void importOutcome_data();
    void importOutcome();
    void linkedChannels();
    void exportNamesTypesAndValues();
    void exportSaysWhenPeqIsOff();
};

// The types are the device's band types: 1 peaking, 2 bandpass, 3 high shelf, 4 low shelf, 5
// notch. In rows with 0 filters the type and value columns don't count, because the test returns
// before it compares them.
void TestEqExchange::readsRealWorldLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("filters");
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("hz");
    QTest::addColumn<double>("gain");
    QTest::addColumn<double>("q");
    QTest::addColumn<QList<int>>("ignoredLines");
    QTest::addColumn<QList<int>>("noteLines");

    const QList<int> none;
    QTest::newRow("measurement program, aligned") << "Filter  1: ON  PK       Fc    63.0 Hz  Gain  -5.0 dB  Q  4.00"
                                                  << 1 << 1 << 63.0 << -5.0 << 4.0 << none << none;
    QTest::newRow("units glued on") << "Filter 2: ON PK Fc 1000Hz Gain 3.5dB Q 1.41" << 1 << 1 << 1000.0 << 3.5 << 1.41
                                    << none << none;
    QTest::newRow("lower case") << "filter 3: on pk fc 125 hz gain -2 db q 2" << 1 << 1 << 125.0 << -2.0 << 2.0 << none
                                << none;
    QTest::newRow("tabs") << "Filter\t1:\tON\tPK\tFc\t63\tHz\tGain\t-5\tdB\tQ\t4" << 1 << 1 << 63.0 << -5.0 << 4.0
                          << none << none;
    QTest::newRow("without number") << "Filter: ON PK Fc 50 Hz Gain -3.0 dB Q 10.00" << 1 << 1 << 50.0 << -3.0 << 10.0
                                    << none << none;
    QTest::newRow("number without space")
        << "Filter12: ON PK Fc 50 Hz Gain +3 dB Q 1" << 1 << 1 << 50.0 << 3.0 << 1.0 << none << none;
    QTest::newRow("comma decimals") << "Filter 1: ON PK Fc 63,5 Hz Gain -5,5 dB Q 4,33" << 1 << 1 << 63.5 << -5.5
                                    << 4.33 << none << none;
    QTest::newRow("kHz") << "Filter 1: ON PK Fc 1.5 kHz Gain 2 dB Q 1" << 1 << 1 << 1500.0 << 2.0 << 1.0 << none
                         << none;
    // A bandwidth of N octaves becomes Q = sqrt(2^N) / (2^N - 1). For one octave that is sqrt(2) /
    // 1, about 1.414.
    QTest::newRow("PEQ with bandwidth") << "Filter  2: ON  PEQ      Fc     100 Hz  Gain   1.0 dB  BW Oct 1" << 1 << 1
                                        << 100.0 << 1.0 << std::sqrt(2.0) << none << none;
    QTest::newRow("shelf without Q") << "Filter 4: ON LSC Fc 105 Hz Gain 5.5 dB" << 1 << 4 << 105.0 << 5.5 << None
                                     << none << none;
    QTest::newRow("plain high shelf") << "Filter: ON HS Fc 10000 Hz Gain -5 dB" << 1 << 3 << 10000.0 << -5.0 << None
                                      << none << none;
    QTest::newRow("shelf with its slope")
        << "Filter: ON HSC 12 dB Fc 1800 Hz Gain 7 dB Q 0.71" << 1 << 3 << 1800.0 << 7.0 << 0.71 << none << none;
    QTest::newRow("shelf slope glued") << "Filter 7: ON LS 12dB Fc 80 Hz Gain 4 dB" << 1 << 4 << 80.0 << 4.0 << None
                                       << none << none;
    QTest::newRow("notch without Q") << "Filter: ON NO Fc 50 Hz" << 1 << 5 << 50.0 << None << None << none << none;
    QTest::newRow("bandpass") << "Filter 5: ON BP Fc 2 kHz Q 1.5" << 1 << 2 << 2000.0 << None << 1.5 << none << none;
    // A filter that is switched off counts as a filter line and is reported as ignored, but gives
    // no filter. An empty slot, in the next row, passes without a message.
    QTest::newRow("switched off") << "Filter 1: OFF PK Fc 63 Hz Gain -5 dB Q 4" << 0 << 0 << 0.0 << None << None << none
                                  << QList<int>{1};
    QTest::newRow("empty slot") << "Filter 8: ON None" << 0 << 0 << 0.0 << None << None << none << none;
    QTest::newRow("preamp") << "Preamp: -3 dB\nFilter 1: ON PK Fc 63 Hz Gain -5 dB Q 4" << 1 << 1 << 63.0 << -5.0 << 4.0
                            << none << none;
    QTest::newRow("preamp glued, lower case")
        << "preamp: -6.5db\nFilter 1: ON PK Fc 63 Hz Gain -5 dB Q 4" << 1 << 1 << 63.0 << -5.0 << 4.0 << none << none;
    QTest::newRow("preamp of nothing") << "Preamp: 0.0 dB\nFilter 1: ON PK Fc 63 Hz Gain -5 dB Q 4" << 1 << 1 << 63.0
                                       << -5.0 << 4.0 << none << none;
    QTest::newRow("title block")
        << "Filter Settings file\n\nRoom EQ V5.20\nDated: 09-02-2021 16:28:20\n\nNotes:Living room\n\n"
           "Equaliser: Generic\nAverage 1\nFilter  1: ON  PK       Fc   45.2 Hz  Gain  -8.0 dB  Q  5.000"
        << 1 << 1 << 45.2 << -8.0 << 5.0 << none << none;
    // A Channel line before the filters is only noted. After the first filter it is reported as
    // ignored instead, see refusalsNameTheirLines().
    QTest::newRow("comments and a channel before the filters")
        << "# made by hand\nChannel: L\n  # indented comment\nFilter 1: ON PK Fc 63 Hz Gain -5 dB Q 4" << 1 << 1 << 63.0
        << -5.0 << 4.0 << none << QList<int>{2};
    QTest::newRow("no-break spaces everywhere")
        << "Filter\u00A01:\u00A0ON\u00A0PK\u00A0Fc\u00A063\u00A0Hz\u00A0Gain\u00A0-5\u00A0dB\u00A0Q\u00A04" << 1 << 1
        << 63.0 << -5.0 << 4.0 << none << none;
    QTest::newRow("narrow no-break, thin and ideographic spaces")
        << "Filter 1:\u202FON PK Fc\u2009100\u3000Hz Gain\u2009-2 dB Q\u200A2" << 1 << 1 << 100.0 << -2.0 << 2.0 << none
        << none;
    QTest::newRow("no-break space in a preamp line")
        << "Preamp:\u00A0-3\u00A0dB\nFilter 1: ON PK Fc 63 Hz Gain -5 dB Q 4" << 1 << 1 << 63.0 << -5.0 << 4.0 << none
        << none;
    // A blank followed by three digits groups thousands, so 1 276 reads as 1276.
    QTest::newRow("thousands after a no-break space")
        << "Filter 1: ON PK Fc 1\u00A0276 Hz Gain -5.0 dB Q 4.00" << 1 << 1 << 1276.0 << -5.0 << 4.0 << none << none;
    QTest::newRow("thousands after a space, unit glued")
        << "Filter 1: ON PK Fc 1 276Hz Gain -5 dB Q 4" << 1 << 1 << 1276.0 << -5.0 << 4.0 << none << none;
    QTest::newRow("thousands after a space, decimal comma")
        << "Filter 1: ON PK Fc 12\u202F500,5 Hz Gain -5,0 dB Q 4" << 1 << 1 << 12500.5 << -5.0 << 4.0 << none << none;
    // "1,276" alone could mean 1276 or 1.276. The points in "-5.0" and "4.00" settle it: this text
    // uses a decimal point, so the comma groups thousands.
    QTest::newRow("thousands after a comma, decimal points elsewhere")
        << "Filter 1: ON PK Fc 1,276 Hz Gain -5.0 dB Q 4.00" << 1 << 1 << 1276.0 << -5.0 << 4.0 << none << none;
    QTest::newRow("thousands after a comma, decimal point behind")
        << "Filter 1: ON PK Fc 1,276.5 Hz Gain -5 dB Q 4" << 1 << 1 << 1276.5 << -5.0 << 4.0 << none << none;
    // The same pattern read the other way: "-5,0" shows a decimal comma, so "1,414" is 1.414.
    QTest::newRow("three decimals after a comma, decimal commas elsewhere")
        << "Filter 1: ON PK Fc 100 Hz Gain -5,0 dB Q 1,414" << 1 << 1 << 100.0 << -5.0 << 1.414 << none << none;
    // With decimal commas the point in "8.000" groups thousands and gives 8000 Hz. The rule stops
    // at Q: 1.414 keeps its decimal point and doesn't become 1414.
    QTest::newRow("thousands after a point among decimal commas, a Q keeps its point")
        << "Filter 1: ON PK Fc 8.000 Hz Gain -5,5 dB Q 1.414" << 1 << 1 << 8000.0 << -5.5 << 1.414 << none << none;
    // No number with grouped thousands starts with a lone 0, so the comma in "0,707" can only be
    // decimal, even with no other hint in the text.
    QTest::newRow("a comma after 0 is a decimal comma")
        << "Filter 1: ON PK Fc 100 Hz Gain -5 dB Q 0,707" << 1 << 1 << 100.0 << -5.0 << 0.707 << none << none;
}

void TestEqExchange::readsRealWorldLines()
{
    QFETCH(QString, text);
    QFETCH(int, filters);
    QFETCH(int, type);
    QFETCH(double, hz);
    QFETCH(double, gain);
    QFETCH(double, q);
    QFETCH(QList<int>, ignoredLines);
    QFETCH(QList<int>, noteLines);

    const EqFilterList list = EqFilterText::parse(text);
    QVERIFY2(!list.refused(), qPrintable(allText(list.messages)));
    QCOMPARE(list.filters.size(), filters);
    // Holds for rows with 0 filters too: a line that is off or empty still counts, which tells
    // such a text from one without filter lines.
    QVERIFY(list.filterLines >= 1);
    QCOMPARE(linesOf(list.messages, Kind::Ignored), ignoredLines);
    QCOMPARE(linesOf(list.messages, Kind::Note), noteLines);
    if (filters == 0)
        return;
    const EqFilter &f = list.filters[0];
    QCOMPARE(f.bandType, type);
    QCOMPARE(f.frequencyHz, hz);
    QCOMPARE(f.gainDb.has_value(), !std::isnan(gain));
    if (f.gainDb)
        QCOMPARE(*f.gainDb, gain);
    QCOMPARE(f.q.has_value(), !std::isnan(q));
    if (f.q)
        QVERIFY2(std::abs(*f.q - q) < 1e-9, qPrintable(QString::number(*f.q)));
    // The filter stands on the last line in each of these rows, so its number is the count of line
    // breaks plus one.
    QCOMPARE(f.line, text.count(QLatin1Char('\n')) + 1);
}

// The reason is a fragment of the message, so the full wording may grow around it. The test puts
// the line third in a text whose first two lines are good.
void TestEqExchange::refusesWhatHasNoBand_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("reason");
    QTest::newRow("low-pass") << "Filter 3: ON LP Fc 80 Hz"
                              << "low-pass or high-pass";
    QTest::newRow("high-pass with Q") << "Filter 3: ON HPQ Fc 30 Hz Q 0.5"
                                      << "low-pass or high-pass";
    QTest::newRow("all-pass") << "Filter: ON AP Fc 1000 Hz Q 0.7"
                              << "all-pass";
    QTest::newRow("shelf of 9 dB per octave") << "Filter 2: ON LSC 9 dB Fc 100 Hz Gain 3 dB"
                                              << "a shelf of 9 dB per octave: only shelves of 6 or 12 dB per octave";
    QTest::newRow("shelf of 24 dB per octave") << "Filter 2: ON HS 24dB Fc 8000 Hz Gain 3 dB"
                                               << "24 dB per octave";
    QTest::newRow("slope on a shelf with its own Q") << "Filter 2: ON LSQ 12dB Fc 100 Hz Gain 3 dB Q 0.7"
                                                     << "LSQ takes a Q, not a slope";
    QTest::newRow("slope on a peak") << "Filter 2: ON PK 12dB Fc 100 Hz Gain 3 dB Q 0.7"
                                     << "PK takes no slope";
    QTest::newRow("modal") << "Filter 1: ON Modal Fc 40 Hz Gain -6 dB"
                           << "\"Modal\" is not a band type";
    QTest::newRow("no frequency") << "Filter 1: ON PK Gain -3 dB Q 2"
                                  << "no frequency";
    QTest::newRow("frequency 0") << "Filter 1: ON PK Fc 0 Hz Gain -3 dB Q 2"
                                 << "above 0 Hz";
    QTest::newRow("peaking without gain") << "Filter 1: ON PK Fc 100 Hz Q 2"
                                          << "no gain";
    QTest::newRow("Q and bandwidth") << "Filter 1: ON PK Fc 100 Hz Gain 1 dB Q 2 BW Oct 1"
                                     << "not both";
    QTest::newRow("Q 0") << "Filter 1: ON PK Fc 100 Hz Gain 1 dB Q 0"
                         << "above 0";
    QTest::newRow("trailing word") << "Filter 1: ON PK Fc 63 Hz Gain -5 dB Q 4 maybe"
                                   << "\"maybe\"";
    QTest::newRow("not a number") << "Filter 1: ON PK Fc sixty Hz Gain -5 dB Q 4"
                                  << "not a number";
    QTest::newRow("wrong unit") << "Filter 1: ON PK Fc 63 dB Gain -5 dB Q 4"
                                << "not understood";
    QTest::newRow("gain twice") << "Filter 1: ON PK Fc 63 Hz Gain -5 dB Gain 2 dB Q 4"
                                << "twice";
    QTest::newRow("no ON") << "Filter 1: PK Fc 63 Hz Gain -5 dB Q 4"
                           << "ON or OFF";
    QTest::newRow("no colon") << "Filter 1 ON PK Fc 63 Hz Gain -5 dB Q 4"
                              << "without \":\"";
    // Refused, not skipped: without the condition the filters after it would apply unconditionally
    // and change the sound.
    QTest::newRow("condition") << "If: sampleRate == 44100"
                               << "\"If:\" cannot be imported: the equaliser cannot make filters depend on a condition";
    QTest::newRow("end of a condition") << "EndIf:"
                                        << "\"EndIf:\" cannot be imported";
    QTest::newRow("stage") << "Stage: pre-mix"
                           << "\"Stage:\" cannot be imported";
    QTest::newRow("convolution") << "Convolution: room.wav"
                                 << "an impulse response";
    QTest::newRow("expression") << "Eval: gain = -3"
                                << "\"Eval:\" cannot be imported";
    QTest::newRow("loudness correction") << "LoudnessCorrection: State 1"
                                         << "follows the volume";
    QTest::newRow("graphic equaliser") << "GraphicEQ: 25 -3; 40 2"
                                       << "GraphicEQ";
    QTest::newRow("no-break spaces, no colon") << "Filter\u00A02\u00A0ON PK Fc 63 Hz Gain -5 dB Q 4"
                                               << "without \":\"";
    // The counterpart of the thousands rows above: with no decimal separator anywhere else nothing
    // settles what the comma means, so the line is refused instead of being off by a factor of
    // 1000.
    QTest::newRow("thousands or three decimals")
        << "Filter 2: ON PK Fc 1,276 Hz Gain -5 dB Q 4"
        << "Fc \"1,276\" may be 1276 or 1.276 (the text shows no decimal separator elsewhere)";
    // A group after a blank needs three digits, so "27" is left as a stray word.
    QTest::newRow("a group of two digits") << "Filter 2: ON PK Fc 1 27 Hz Gain -5 dB Q 4"
                                           << "\"27\" is not understood";
    QTest::newRow("infinity") << "Filter 2: ON PK Fc inf Hz Gain -5 dB Q 4"
                              << "Fc \"inf\" is not a number";
    QTest::newRow("NaN") << "Filter 2: ON PK Fc 100 Hz Gain NaN dB Q 4"
                         << "Gain \"NaN\" is not a number";
    // 1 followed by 400 zeros is beyond the largest double, about 1.8e308.
    QTest::newRow("overflowing number")
        << QStringLiteral("Filter 2: ON PK Fc 63 Hz Gain -5 dB Q 1%1").arg(QString(400, QLatin1Char('0')))
        << "is too large a number";
    // 1e307 still fits into a double; the factor 1000 for kHz takes it to 1e310, so the range has
    // to be checked after the unit too.
    QTest::newRow("overflowing in kHz")
        << QStringLiteral("Filter 2: ON PK Fc 1%1 kHz Gain -5 dB Q 4").arg(QString(307, QLatin1Char('0')))
        << "is too large a number";
    QTest::newRow("BW Oct 101") << "Filter 2: ON PK Fc 100 Hz Gain 1 dB BW Oct 101"
                                << "BW Oct 101: the bandwidth is too large";
    // For so few octaves 2^N rounds to exactly 1 in double precision, 2^N - 1 becomes 0 and the Q
    // formula would divide by zero.
    QTest::newRow("BW Oct too small for a Q") << "Filter 2: ON PK Fc 100 Hz Gain 1 dB BW Oct 0.00000000000000000001"
                                              << "too small";
}

void TestEqExchange::refusesWhatHasNoBand()
{
    QFETCH(QString, line);
    QFETCH(QString, reason);
    const QString text = QStringLiteral("# first line\nFilter 1: ON PK Fc 63 Hz Gain -5 dB Q 4\n") + line;
    const EqFilterList list = EqFilterText::parse(text);
    QVERIFY(list.refused());
    QCOMPARE(linesOf(list.messages, Kind::Refused), QList<int>{3});
    QVERIFY2(list.messages.last().text.contains(reason), qPrintable(list.messages.last().text));

    const EqImportResult r = EqImport::importText(ProgramImage(), EqChannel::input(0), text);
    QCOMPARE(r.outcome, EqImportResult::Outcome::Refused);
    // All or nothing: Filter 1 is good, yet it isn't written either.
    QCOMPARE(r.image, ProgramImage());
}

void TestEqExchange::refusalsNameTheirLines()
{
    const QString text = QStringLiteral("Filter 1: ON PK Fc 63 Hz Gain -5 dB Q 4\n"
                                        "Filter 2: ON LP Fc 80 Hz\n"
                                        "\n"
                                        "Filter 3: ON PK Fc 100 Hz Gain 1 dB Q 2\n"
                                        "Filter 4: ON AP Fc 100 Hz Q 1\n"
                                        "Channel: R\n"
                                        "Filter 5: ON PK Fc 200 Hz Gain 1 dB Q 2\n"
                                        "Convolution: room.wav\n");
    const EqImportResult r = EqImport::importText(ProgramImage(), EqChannel::output(0), text);
    QCOMPARE(r.outcome, EqImportResult::Outcome::Refused);
    QCOMPARE(linesOf(r.messages, Kind::Refused), (QList<int>{2, 5, 8}));
    QCOMPARE(linesOf(r.messages, Kind::Ignored), QList<int>{6}); // the channel, left out
    QVERIFY(r.messages[0].lineText().startsWith(QLatin1String("line 2: ")));

    // An empty or foreign text is refused as a whole.
    const EqImportResult empty = EqImport::importText(ProgramImage(), EqChannel::input(0), QStringLiteral("hello\n"));
    QCOMPARE(empty.outcome, EqImportResult::Outcome::Refused);
    QCOMPARE(linesOf(empty.messages, Kind::Refused), QList<int>{0});
}

void TestEqExchange::decodesByteOrderMarksAndLineEnds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("refusedLine"); // 0: the text decodes cleanly
    const QString text = QStringLiteral("Preamp: -2 dB\r\nFilter 1: ON PK Fc 63 Hz Gain -5 dB Q 4\r\n"
                                        "Filter 2: ON LSC Fc 100 Hz Gain 3 dB\r\n");
    QTest::newRow("UTF-8 with BOM, CRLF") << QByteArray("\xEF\xBB\xBF") + text.toUtf8() << 0;
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringEncoder::Flag::WriteBom);
    // Starts with the two bytes of the byte order mark; after it, this text takes two bytes a
    // character. The rows below rely on both when they cut into the bytes.
    const QByteArray utf16Bytes = utf16.encode(text);
    QTest::newRow("UTF-16 with BOM") << utf16Bytes << 0;
    QString bare = text;
    bare.replace(QLatin1String("\r\n"), QLatin1String("\r"));
    QTest::newRow("CR only") << bare.toLatin1() << 0;
    // The literal is split because "C" is a hex digit and would otherwise be read as part of the
    // escape \xB0.
    QTest::newRow("Latin-1 note") << QByteArray("Notes: 20\xB0"
                                                "C\n")
                                         + text.toLatin1()
                                  << 0;
    QTest::newRow("UTF-16 without BOM") << utf16Bytes.mid(2) << 0;
    QStringEncoder utf16be(QStringConverter::Utf16BE);
    QTest::newRow("UTF-16 big-endian without BOM") << QByteArray(utf16be.encode(text)) << 0;

    QTest::newRow("damaged UTF-8") << QByteArray("Notes: 20\xC2\xB0"
                                                 "C\nPreamp: -2 dB\nFilter 1: ON PK Fc 63\xB0Hz\n")
                                   << 3;
    // The byte order mark settles the encoding, so a byte that is not UTF-8 is refused even though
    // it would do as Latin-1.
    QTest::newRow("UTF-8 BOM, then a Latin-1 byte") << QByteArray("\xEF\xBB\xBFNotes: 20\xB0"
                                                                  "C\n")
                                                           + text.toLatin1()
                                                    << 1;
    QTest::newRow("UTF-16 cut off in a character") << utf16Bytes.chopped(3) << 3;
    QByteArray lone = utf16Bytes;
    lone.insert(2 + 2 * text.indexOf(QLatin1String("Fc")), QByteArray("\x00\xD8", 2)); // a lone high surrogate
    QTest::newRow("UTF-16 with a lone surrogate") << lone << 2;
    // The NUL is added as a character of its own, because a QByteArray built from a plain literal
    // ends at the first zero byte.
    QTest::newRow("NUL character") << QByteArray("Preamp: -2 dB\nFilter 1: ON PK Fc 63 Hz") + '\0' + "Gain -5 dB Q 4\n"
                                   << 2;
}

void TestEqExchange::decodesByteOrderMarksAndLineEnds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, refusedLine);
    const EqFilterList list = EqFilterText::read(bytes);
    if (refusedLine > 0) {
        QVERIFY(list.refused());
        QCOMPARE(linesOf(list.messages, Kind::Refused), QList<int>{refusedLine});
        // Not even the filters on good lines survive when the bytes can't be decoded.
        QVERIFY(list.filters.isEmpty());
        return;
    }
    QVERIFY2(!list.refused(), qPrintable(allText(list.messages)));
    QCOMPARE(list.filters.size(), 2);
    QCOMPARE(list.filters[1].bandType, int(EqBandType::LoShelf));
    QVERIFY(list.messages.isEmpty());
    QCOMPARE(list.preampDb, std::optional<double>(-2.0));
}

void TestEqExchange::snapsToTheTables_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("hz");
    QTest::addColumn<double>("gain");
    QTest::addColumn<double>("q");
    QTest::addColumn<int>("freqIndex");
    QTest::addColumn<int>("levelIndex");
    QTest::addColumn<int>("qIndex");
    QTest::addColumn<QStringList>("said"); // the messages, in order

    // Three tables are in play: frequency index 1 to 121 for 20 Hz to 20 kHz, level index 24 + 2 *
    // dB from 0 to 48, and Q index 0 to 72 for 0.31 to 19.4.
    const QStringList nothing;
    // The band before the import holds level 30 and Q entry 10: values a
    // type does not use keep them.
    QTest::newRow("exact") << 1 << 63.0 << -5.0 << 4.33 << 21 << 14 << 46 << nothing;
    QTest::newRow("within the tolerance") << 1 << 63.5 << -5.04 << 4.36 << 21 << 14 << 46 << nothing;
    QTest::newRow("below 20 Hz") << 1 << 15.0 << 0.0 << 0.97 << 1 << 24 << 20
                                 << QStringList{"Fc 15 Hz set to 20.0 Hz, the lowest step"};
    QTest::newRow("20 Hz") << 1 << 20.0 << 0.0 << 0.97 << 1 << 24 << 20 << nothing;
    QTest::newRow("above 20 kHz") << 1 << 22000.0 << 0.0 << 0.97 << 121 << 24 << 20
                                  << QStringList{"Fc 22000 Hz set to 20.0 kHz, the highest step"};
    QTest::newRow("20 kHz") << 1 << 20000.0 << 0.0 << 0.97 << 121 << 24 << 20 << nothing;
    // The steps are 950 and 1000 Hz, so 975 is exactly halfway and goes up to index 69. The next
    // row, 974.9, goes down to 68.
    QTest::newRow("frequency midpoint goes up")
        << 1 << 975.0 << 0.0 << 0.97 << 69 << 24 << 20 << QStringList{"Fc 975 Hz set to 1.00 kHz"};
    QTest::newRow("just below the midpoint")
        << 1 << 974.9 << 0.0 << 0.97 << 68 << 24 << 20 << QStringList{"Fc 974.9 Hz set to 950.0 Hz"};
    QTest::newRow("lowest midpoint") << 1 << 20.6 << 0.0 << 0.97 << 2 << 24 << 20
                                     << QStringList{"Fc 20.6 Hz set to 21.2 Hz"};
    QTest::newRow("Q below 0.31") << 1 << 100.0 << 0.0 << 0.2 << 29 << 24 << 0
                                  << QStringList{"Q 0.2 set to Q 0.31, the lowest Q"};
    QTest::newRow("Q 0.31") << 1 << 100.0 << 0.0 << 0.31 << 29 << 24 << 0 << nothing;
    QTest::newRow("Q above 19.4") << 5 << 100.0 << None << 25.0 << 29 << 30 << 72
                                  << QStringList{"Q 25 set to Q 19.4, the highest Q"};
    QTest::newRow("Q 19.4") << 2 << 100.0 << None << 19.4 << 29 << 30 << 72 << nothing;
    // 4.21 is halfway between the steps 4.09 and 4.33. The Q of 4 in the next row is nearer to
    // 4.09.
    QTest::newRow("Q midpoint goes up") << 1 << 100.0 << 0.0 << 4.21 << 29 << 24 << 46
                                        << QStringList{"Q 4.21 set to Q 4.33"};
    QTest::newRow("Q 4 of a measurement program")
        << 1 << 100.0 << 0.0 << 4.0 << 29 << 24 << 45 << QStringList{"Q 4 set to Q 4.09"};
    QTest::newRow("gain above 12 dB") << 1 << 100.0 << 15.0 << 0.97 << 29 << 48 << 20
                                      << QStringList{"gain +15 dB limited to +12.0 dB"};
    QTest::newRow("gain below -12 dB") << 4 << 100.0 << -12.5 << None << 29 << 0 << 10
                                       << QStringList{"gain -12.5 dB limited to -12.0 dB"};
    QTest::newRow("gain 12 dB") << 3 << 100.0 << 12.0 << None << 29 << 48 << 10 << nothing;
    QTest::newRow("gain midpoint goes up")
        << 1 << 100.0 << 0.25 << 0.97 << 29 << 25 << 20 << QStringList{"gain +0.25 dB set to +0.5 dB"};
    // Halfway goes up, not away from zero: -0.25 lies between -0.5 and 0 and gives 0, index 24.
    QTest::newRow("negative gain midpoint goes up")
        << 1 << 100.0 << -0.25 << 0.97 << 29 << 24 << 20 << QStringList{"gain -0.25 dB set to 0.0 dB"};
    QTest::newRow("gain of a measurement program")
        << 1 << 100.0 << -5.3 << 0.97 << 29 << 13 << 20 << QStringList{"gain -5.3 dB set to -5.5 dB"};
    QTest::newRow("peaking without Q") << 1 << 100.0 << 1.0 << None << 29 << 26 << 46
                                       << QStringList{"no Q given: Q 4.33 used, the device's default"};
    QTest::newRow("shelf without Q keeps the band's Q") << 4 << 100.0 << 3.0 << None << 29 << 30 << 10 << nothing;
    // 0.707 is close enough to the fixed 0.71 and isn't reported; a Q of 2 in the next row is.
    // Neither changes the stored Q entry.
    QTest::newRow("shelf with its own slope") << 3 << 100.0 << 3.0 << 0.707 << 29 << 30 << 10 << nothing;
    QTest::newRow("shelf with another Q")
        << 3 << 100.0 << 3.0 << 2.0 << 29 << 30 << 10
        << QStringList{"Q 2 ignored: the device's shelves have the fixed slope of Q 0.71"};
    // Two messages in a fixed order, gain before Q. The unused level stays at 30.
    QTest::newRow("notch with a gain") << 5 << 50.0 << -3.0 << 30.0 << 17 << 30 << 72
                                       << QStringList{"gain -3 dB ignored: a notch band has no gain",
                                                      "Q 30 set to Q 19.4, the highest Q"};
}

void TestEqExchange::snapsToTheTables()
{
    QFETCH(int, type);
    QFETCH(double, hz);
    QFETCH(double, gain);
    QFETCH(double, q);
    QFETCH(int, freqIndex);
    QFETCH(int, levelIndex);
    QFETCH(int, qIndex);
    QFETCH(QStringList, said);

    QList<EqMessage> messages;
    // Starts from a band whose frequency 69, level 30 and Q entry 10 show whether a field was
    // replaced or kept.
    const PeqBand band = EqBandSnap::snap(filter(type, hz, gain, q), PeqBand{0, 69, 30, 10}, &messages);
    QCOMPARE(int(band.type), type);
    QCOMPARE(int(band.freqIndex), freqIndex);
    QCOMPARE(int(band.levelIndex), levelIndex);
    QCOMPARE(int(band.qIndex), qIndex);
    QStringList texts;
    for (const EqMessage &m : messages) {
        texts << m.text;
        QCOMPARE(m.line, 3);
        QVERIFY(m.kind == Kind::Snapped || m.kind == Kind::Ignored);
    }
    QCOMPARE(texts, said);
}

void TestEqExchange::roundTripGivesTheSameBytes_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("output");
    QTest::newRow("rew, IN-1") << int(EqFormat::Rew) << false;
    QTest::newRow("apo, IN-1") << int(EqFormat::Apo) << false;
    QTest::newRow("rew, Output-B") << int(EqFormat::Rew) << true;
    QTest::newRow("apo, Output-B") << int(EqFormat::Apo) << true;
}

void TestEqExchange::roundTripGivesTheSameBytes()
{
    QFETCH(int, format);
    QFETCH(bool, output);
    const ProgramImage image = busyBands();
    const EqChannel channel = output ? EqChannel::output(1) : EqChannel::input(0);
    const QString text = EqExport::text(image, channel, EqFormat(format), QStringLiteral("busy.kvr"));
    // Imports into the image the text came from. Values the text leaves out, such as the Q entry
    // of a shelf, then come from the bands themselves, so the images can match to the last byte.
    const EqImportResult r = EqImport::importText(image, channel, text);
    QVERIFY2(r.outcome == EqImportResult::Outcome::Exact, qPrintable(allText(r.messages) + "\n" + text));
    // busyBands() uses 7 bands of IN-1 and 2 of Output-B; the None bands after them aren't written
    // as filters.
    QCOMPARE(r.imported, output ? 2 : 7);
    QCOMPARE(r.image.toByteArray(), image.toByteArray());

    // Into a program with the start-up values, the same bands come out.
    const EqImportResult fresh = EqImport::importText(ProgramImage(), channel, text);
    QCOMPARE(fresh.outcome, EqImportResult::Outcome::Exact);
    for (int b = 0; b < channel.bandCount(); ++b) {
        const PeqBand was = channel.band(image, b);
        const PeqBand now = channel.band(fresh.image, b);
        QCOMPARE(now.type, was.type);
        if (was.type == 0)
            continue;
        QCOMPARE(now.freqIndex, was.freqIndex);
        // A fresh program has start-up values where the text says nothing, so level and Q are
        // compared only for types that use them.
        if (EqBandType::usesLevel(was.type))
            QCOMPARE(now.levelIndex, was.levelIndex);
        if (EqBandType::usesQ(was.type))
            QCOMPARE(now.qIndex, was.qIndex);
    }
}

void TestEqExchange::importFillsBandsInOrder()
{
    ProgramImage image;
    for (int b = 0; b < 11; ++b)
        image.setInputBand(1, b, PeqBand{1, quint8(10 + b), 30, 20});
    // Bands fill in the order of the lines. The numbers 3 and 7 don't matter, and the switched-off
    // filter takes no band.
    const QString text = QStringLiteral("Filter 3: ON PK Fc 63 Hz Gain -5 dB Q 4.33\n"
                                        "Filter 1: OFF PK Fc 1000 Hz Gain -5 dB Q 4.33\n"
                                        "Filter 7: ON HSC Fc 8 kHz Gain 2 dB\n");
    const EqImportResult r = EqImport::importText(image, EqChannel::input(1), text);
    QCOMPARE(r.outcome, EqImportResult::Outcome::Exact);
    QCOMPARE(r.imported, 2);
    QCOMPARE(r.image.inputBand(1, 0), (PeqBand{1, 21, 14, 46}));
    // 8 kHz is index 105 and +2 dB is 24 + 4 = 28. The shelf has no Q of its own here, so 20 stays
    // from before.
    QCOMPARE(r.image.inputBand(1, 1), (PeqBand{3, 105, 28, 20}));
    // Bands left over are set to None but keep their frequency, level and Q.
    for (int b = 2; b < 11; ++b)
        QCOMPARE(r.image.inputBand(1, b), (PeqBand{0, quint8(10 + b), 30, 20}));
    // Nothing else moved.
    ProgramImage rest = r.image;
    // Puts back the old bands of this input; if the import touched nothing else, the whole image
    // equals the original again.
    for (int b = 0; b < 11; ++b)
        rest.setInputBand(1, b, image.inputBand(1, b));
    QCOMPARE(rest, image);
}

void TestEqExchange::importFitsMoreFiltersThanBands_data()
{
    QTest::addColumn<bool>("output");
    QTest::addColumn<int>("filters");
    // An input has 11 bands, an output 3, so each kind gets a row that just fits and one with a
    // filter too many.
    QTest::newRow("11 into an input") << false << 11;
    QTest::newRow("12 into an input") << false << 12;
    QTest::newRow("3 into an output") << true << 3;
    QTest::newRow("4 into an output") << true << 4;
}

void TestEqExchange::importFitsMoreFiltersThanBands()
{
    QFETCH(bool, output);
    QFETCH(int, filters);
    QString text;
    // A "None" line follows each filter and must not count, neither as a filter nor as a band.
    for (int i = 1; i <= filters; ++i)
        text += QStringLiteral("Filter %1: ON PK Fc %2 Hz Gain -1 dB Q 1.03\nFilter: ON None\n").arg(i).arg(i * 100);
    const EqChannel channel = output ? EqChannel::output(5) : EqChannel::input(0);
    const EqImportResult r = EqImport::importText(ProgramImage(), channel, text);
    QCOMPARE(r.outcome, EqImportResult::Outcome::Snapped); // 300 Hz is not a step, nor are the fitted values
    QCOMPARE(linesOf(r.messages, Kind::Refused), QList<int>{});
    QCOMPARE(r.imported, filters);
    // Up to the band count, filters go one to a band. Beyond it they are replaced by bands whose
    // joint response comes close to theirs, and rmsDb says how far off it is.
    const bool fitted = filters > channel.bandCount();
    QCOMPARE(r.fitted, fitted);
    QVERIFY(r.bandsUsed <= channel.bandCount());
    if (fitted)
        QVERIFY2(allText(r.messages).contains(QStringLiteral("%1 filters fitted into %2 bands of %3")
                                                  .arg(filters)
                                                  .arg(channel.bandCount())
                                                  .arg(channel.name())),
                 qPrintable(allText(r.messages)));
    // A gentle dip over the whole range: the device's bands follow it closely.
    QVERIFY2(r.quality.rmsDb < 0.5, qPrintable(r.qualityLine()));
}

void TestEqExchange::importOutcome_data()
{
    QTest::addColumn<QString>("text");
    // 0 is Exact, 1 Snapped and 2 Refused, the enum's values as numbers.
    QTest::addColumn<int>("outcome");
    QTest::newRow("exact") << "Filter 1: ON PK Fc 1000 Hz Gain 2.5 dB Q 0.97" << 0;
    QTest::newRow("only off and empty filters") << "Filter 1: OFF PK Fc 63 Hz Gain -5 dB Q 4\nFilter 2: ON None" << 0;
    QTest::newRow("snapped") << "Filter 1: ON PK Fc 1000 Hz Gain 2.3 dB Q 0.97" << 1;
    // The preamp goes into the channel's gain, which has steps of 0.5 dB up to +12 dB. -1.5 dB
    // fits exactly; 20 dB in the next row is above the top and makes the result Snapped.
    QTest::newRow("preamp into the gain") << "Preamp: -1.5 dB\nFilter 1: ON PK Fc 1000 Hz Gain 2.5 dB Q 0.97" << 0;
    QTest::newRow("preamp beyond the gain") << "Preamp: 20 dB\nFilter 1: ON PK Fc 1000 Hz Gain 2.5 dB Q 0.97" << 1;
    QTest::newRow("refused") << "Filter 1: ON PK Fc 1000 Hz Gain 2.3 dB Q 0.97\nFilter 2: ON LP Fc 80 Hz" << 2;
}

void TestEqExchange::importOutcome()
{
    QFETCH(QString, text);
    QFETCH(int, outcome);
    const EqImportResult r = EqImport::importText(ProgramImage(), EqChannel::output(2), text);
    QCOMPARE(int(r.outcome), outcome);
}

void TestEqExchange::linkedChannels()
{
    const QString text = QStringLiteral("Filter 1: ON PK Fc 63 Hz Gain -5 dB Q 4.33\n");

    // Linked inputs: the band goes into both, as the panel writes it.
    ProgramImage linked;
    // The import below names input 1, and linking makes it write input 0 as well.
    linked.setInputLink(true);
    const EqImportResult in = EqImport::importText(linked, EqChannel::input(1), text);
    QCOMPARE(in.image.inputBand(0, 0), (PeqBand{1, 21, 14, 46}));
    QCOMPARE(in.image.inputBand(1, 0), (PeqBand{1, 21, 14, 46}));
    QCOMPARE(in.messages.first().kind, Kind::Note);
    QVERIFY(in.messages.first().text.contains(QLatin1String("linked")));

    // An output of a link group: its lead output holds the bands.
    ProgramImage group;
    group.setLinkMask(1, 0x18);
    group.setLinkMask(2, 0x18);
    const EqImportResult out = EqImport::importText(group, EqChannel::output(2), text);
    QCOMPARE(out.image.outputBand(1, 0), (PeqBand{1, 21, 14, 46}));
    // C itself stays untouched, though the import was asked for C.
    QCOMPARE(out.image.outputBand(2, 0), PeqBand());
    QCOMPARE(out.messages.first().text,
             QStringLiteral("Output-C is linked: its lead output B holds the group's bands"));
    QCOMPARE(out.outcome, EqImportResult::Outcome::Exact);
    // The export follows the link the same way: asked for C, it writes the bands of B.
    const QString exported = EqExport::text(out.image, EqChannel::output(2), EqFormat::Apo);
    QVERIFY(exported.contains(QLatin1String("Filter 1: ON PK Fc 63.0 Hz Gain -5.0 dB Q 4.33\n")));
    QVERIFY(exported.contains(QLatin1String("# Output-C is linked")));
}

void TestEqExchange::exportNamesTypesAndValues()
{
    const ProgramImage image = busyBands();
    const QString apo = EqExport::text(image, EqChannel::input(0), EqFormat::Apo, QStringLiteral("busy.kvr"));
    // Blank lines aside, the list is complete, so an extra line would fail too. Band 8 is None and
    // gets no line. Shelves show the fixed Q 0.71 instead of their stored entry, and the notch has
    // no gain although a level is stored.
    const QStringList expected = {
        "# Corvane equaliser settings: IN-1 of busy.kvr",
        "Filter 1: ON PK Fc 63.0 Hz Gain -5.0 dB Q 4.33",
        "Filter 2: ON LSC Fc 106.0 Hz Gain 3.0 dB Q 0.71",
        "Filter 3: ON NO Fc 1900 Hz Q 5.46",
        "Filter 4: ON BP Fc 5950 Hz Q 0.97",
        "Filter 5: ON HSC Fc 10600 Hz Gain -10.0 dB Q 0.71",
        "Filter 6: ON PK Fc 20.0 Hz Gain -12.0 dB Q 0.31",
        "Filter 7: ON PK Fc 20000 Hz Gain 12.0 dB Q 19.4",
    };
    QCOMPARE(apo.split(QLatin1Char('\n'), Qt::SkipEmptyParts), expected);

    const QString rew = EqExport::text(image, EqChannel::output(1), EqFormat::Rew);
    QVERIFY2(rew.startsWith(QLatin1String("Filter Settings file\n")), qPrintable(rew));
    QVERIFY2(rew.contains(QLatin1String("\nEqualiser: Generic\n")), qPrintable(rew));
    // The crossover is written as comment lines, not as filters, so reading the text back skips
    // it.
    QVERIFY2(rew.contains(QLatin1String("\n# crossover high-pass: -24dB LinkWitz-Riley at 80.0 Hz\n"
                                        "# crossover low-pass: Off\n")),
             qPrintable(rew));
    // From the indices in busyBands(): level 36 is (36 - 24) / 2 = 6 dB and 25 is 0.5 dB.
    // Frequency index 69 is 1000 Hz, 68 is 950 Hz.
    QVERIFY2(rew.contains(QLatin1String("\nFilter  1: ON  HSC      Fc    1000 Hz  Gain   6.0 dB  Q  0.71\n"
                                        "Filter  2: ON  PK       Fc   950.0 Hz  Gain   0.5 dB  Q  0.97\n")),
             qPrintable(rew));

    // A file name cannot add lines of its own.
    const QString named = EqExport::text(image, EqChannel::output(1), EqFormat::Rew,
                                         QStringLiteral("x\nFilter 9: ON PK Fc 50 Hz Gain 3 dB Q 1\r.kvr"));
    // Line breaks in the name become "?". If they got through, "Filter 9" would begin a line and
    // be read as a third filter.
    QCOMPARE(EqFilterText::parse(named).filters.size(), 2);
    QVERIFY(named.contains(QLatin1String("Notes:Output-B of x?Filter 9: ON PK Fc 50 Hz Gain 3 dB Q 1?.kvr\n")));

    const QString empty = EqExport::text(ProgramImage(), EqChannel::output(0), EqFormat::Apo);
    QVERIFY(empty.endsWith(QLatin1String("# no band of Output-A is switched on\n")));
    QCOMPARE(EqImport::importText(ProgramImage(), EqChannel::output(0), empty).outcome,
             EqImportResult::Outcome::Refused); // no Filter lines at all
}

void TestEqExchange::exportSaysWhenPeqIsOff()
{
    ProgramImage image;
    image.setInputBand(1, 0, PeqBand{1, 21, 14, 46});
    image.setPeqOn(1, 0);
    const QString text = EqExport::text(image, EqChannel::input(1), EqFormat::Apo);
    QVERIFY2(text.contains(QLatin1String("\n# PEQ OFF: the equaliser of IN-2 is switched off")), qPrintable(text));
    QVERIFY(text.contains(QLatin1String("\nFilter 1: ON PK Fc 63.0 Hz Gain -5.0 dB Q 4.33\n")));
    // Reading the text back changes nothing: the bands are the same, and the equaliser isn't
    // switched on by the way. The PEQ OFF line alone gives a message.
    const EqImportResult r = EqImport::importText(image, EqChannel::input(1), text);
    QCOMPARE(r.outcome, EqImportResult::Outcome::Exact);
    QCOMPARE(r.image, image);
    QCOMPARE(r.messages.size(), 1);
    QVERIFY(r.messages[0].text.contains(QLatin1String("PEQ OFF")));
}

QTEST_GUILESS_MAIN(TestEqExchange)
#include "tst_eqexchange.moc"
