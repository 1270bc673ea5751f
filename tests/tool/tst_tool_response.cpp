// Runs the built corvane-tool on configuration files written here.

#include "ToolProcess.h"
#include "response/ChannelResponse.h"
#include "response/ComplexResponse.h"
#include "response/FilterResponse.h"
#include "response/ResponseGraph.h"

#include "files/ConfigFile.h"
#include "model/BandActiveFlags.h"
#include "model/ProgramImage.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Response;

namespace { } // namespace

class TestToolResponse : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void csvLines_data();
    void csvLines();
    void csvHasEveryPoint();
    void linkedOutputPrintsLeadValues();
    void outOfRangeFieldsAreNoted();

    void sumOfCrossoverPairIsFlat_data();
    void sumOfCrossoverPairIsFlat();
    void sumLines_data();
    void sumLines();

    void pngIsTheView_data();
    void pngIsTheView();
    void pngNotWritable();

    void badArguments_data();
    void badArguments();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    void write(const QString &name, const ProgramImage &image) { QVERIFY(ConfigFile::save(path(name), image).ok()); }

    QTemporaryDir m_dir;
    ProgramImage m_busy;
    int m_pngCount = 0;
};

void TestToolResponse::initTestCase()
{
    QVERIFY(m_dir.isValid());
    write(QStringLiteral("startup.kvr"), ProgramImage());

    ProgramImage crossover;
    crossover.setHpFreqIndex(1, HighPassOffIndex);
    crossover.setLpType(1, 0);
    crossover.setLpFreqIndex(1, 69);
    crossover.setHpType(2, 7);
    crossover.setHpFreqIndex(2, 29);
    crossover.setLpFreqIndex(2, LowPassOffIndex);
    crossover.setInputBand(0, 5, PeqBand{quint8(Notch), 68, 24, 45});
    crossover.setInputBand(1, 0, PeqBand{quint8(Peaking), 68, 36, 20});
    crossover.setPeqOn(1, 1);
    write(QStringLiteral("crossover.kvr"), crossover);

    // Outputs A and C linked (A leads), with different settings of their own.
    ProgramImage linked;
    linked.setLinkMask(0, 0x20 | 0x08);
    linked.setLinkMask(2, 0x20 | 0x08);
    linked.setOutputBand(0, 0, PeqBand{quint8(Peaking), 50, 48, 20});
    write(QStringLiteral("linked.kvr"), linked);

    ProgramImage &b = m_busy;
    b.setHpType(4, 8);
    b.setHpFreqIndex(4, 25);
    b.setLpType(4, 11);
    b.setLpFreqIndex(4, 95);
    b.setOutputBand(4, 0, PeqBand{quint8(Peaking), 40, 40, 20});
    b.setOutputBand(4, 1, PeqBand{quint8(Notch), 69, 24, 45});
    b.setOutputBand(4, 2, PeqBand{quint8(HiShelf), 100, 10, 0});
    b.setPeqOn(1, 1);
    for (int band = 0; band < ProgramImage::InputBandCount; ++band)
        b.setInputBand(1, band,
                       PeqBand{quint8(1 + band % 5), quint8(8 + 10 * band), quint8(4 * band), quint8(6 * band)});
    b.setInGain(1, 170);
    write(QStringLiteral("busy.kvr"), b);

    // Output A the low way and B the high way of a 24 dB Linkwitz-Riley
    // crossover at 1 kHz, both on IN-1.
    ProgramImage pair;
    pair.setHpFreqIndex(0, HighPassOffIndex);
    pair.setLpType(0, 11);
    pair.setLpFreqIndex(0, 69);
    pair.setHpType(1, 11);
    pair.setHpFreqIndex(1, 69);
    pair.setLpFreqIndex(1, LowPassOffIndex);
    write(QStringLiteral("lr24.kvr"), pair);

    ProgramImage garbled;
    garbled.setHpType(0, 200);
    write(QStringLiteral("garbled.kvr"), garbled);
}

void TestToolResponse::csvLines_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("line");
    const QString startup = path(QStringLiteral("startup.kvr"));
    const QString crossover = path(QStringLiteral("crossover.kvr"));
    // Start-up outputs: high-pass 20 Hz and low-pass 1 kHz, both -12 dB Butterworth.
    QTest::newRow("start-up total at 1 kHz") << QStringList{startup, "--output", "A"} << "69,1000,-3.0103,64";
    QTest::newRow("start-up total at 16 Hz") << QStringList{startup, "--output", "f"} << "0,16,-5.3674,70";
    QTest::newRow("low-pass octave above")
        << QStringList{crossover, "--output", "B", "--curve", "crossover"} << "81,2000,-12.3045,89";
    QTest::newRow("low-pass as total") << QStringList{crossover, "--output", "B"} << "81,2000,-12.3045,89";
    QTest::newRow("Bessel high-pass at 50 Hz")
        << QStringList{crossover, "--output", "C", "--curve", "crossover"} << "17,50,-13.4054,92";
    QTest::newRow("notch band at its centre")
        << QStringList{crossover, "--input", "1", "--curve", "band", "6"} << "68,950,-80.0000,276";
    QTest::newRow("peaking total of IN-2") << QStringList{crossover, "--input", "2"} << "80,1900,1.9608,51";
    QTest::newRow("IN-1 total with the equaliser off") << QStringList{crossover, "--input", "1"} << "68,950,0.0000,56";
    QTest::newRow("None band") << QStringList{startup, "--input", "2", "--curve", "band", "11"}
                               << "121,20000,0.0000,56";
}

void TestToolResponse::csvLines()
{
    QFETCH(QStringList, args);
    QFETCH(QString, line);
    const ToolRun r = runTool(QStringList{QStringLiteral("response")} + args);
    QCOMPARE(r.exitCode, 0);
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.value(0), QStringLiteral("point,frequency_hz,db,row"));
    QVERIFY2(lines.contains(line), qPrintable(r.out));
}

void TestToolResponse::csvHasEveryPoint()
{
    const ToolRun r = runTool(
        {QStringLiteral("response"), path(QStringLiteral("busy.kvr")), QStringLiteral("--input"), QStringLiteral("2")});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.err.isEmpty());
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1 + PointCount);
    const ResponseCurve total = inputTotal(m_busy, BandActiveFlags::fromImage(m_busy), 1);
    for (int i = 0; i < PointCount; ++i) {
        const QStringList fields = lines[i + 1].split(QLatin1Char(','));
        QCOMPARE(fields.size(), 4);
        QCOMPARE(fields[0].toInt(), i);
        QCOMPARE(fields[1].toDouble(), axisFrequency(i));
        QVERIFY(fields[2].section(QLatin1Char('.'), 1).size() >= 4);
        QVERIFY(qAbs(fields[2].toDouble() - total.db[size_t(i)]) < 0.00005);
        QCOMPARE(fields[3].toInt(), total.rows[size_t(i)]);
    }
}

void TestToolResponse::linkedOutputPrintsLeadValues()
{
    const QString file = path(QStringLiteral("linked.kvr"));
    const ToolRun c = runTool({QStringLiteral("response"), file, QStringLiteral("--output"), QStringLiteral("C")});
    const ToolRun a = runTool({QStringLiteral("response"), file, QStringLiteral("--output"), QStringLiteral("A")});
    QCOMPARE(c.exitCode, 0);
    QCOMPARE(c.out, a.out);
    QVERIFY(c.err.contains(QLatin1String("lead output A")));
    QVERIFY(a.err.isEmpty());
}

void TestToolResponse::outOfRangeFieldsAreNoted()
{
    // The file is range-checked on loading; the curves are those of the
    // corrected program, and the tool says that fields were reset.
    const ToolRun r = runTool({QStringLiteral("response"), path(QStringLiteral("garbled.kvr")),
                               QStringLiteral("--output"), QStringLiteral("A")});
    const ToolRun s = runTool({QStringLiteral("response"), path(QStringLiteral("startup.kvr")),
                               QStringLiteral("--output"), QStringLiteral("A")});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, s.out);
    QVERIFY(r.err.contains(QLatin1String("out of range")));
}

void TestToolResponse::sumOfCrossoverPairIsFlat_data()
{
    QTest::addColumn<QStringList>("grid");
    QTest::addColumn<bool>("fine");
    QTest::newRow("plot points (default)") << QStringList() << false;
    QTest::newRow("plot points") << QStringList{"--grid", "plot"} << false;
    QTest::newRow("1/24 octave") << QStringList{"--grid", "fine"} << true;
}

void TestToolResponse::sumOfCrossoverPairIsFlat()
{
    QFETCH(QStringList, grid);
    QFETCH(bool, fine);
    const ToolRun r = runTool(QStringList{QStringLiteral("response"), path(QStringLiteral("lr24.kvr")),
                                          QStringLiteral("--sum"), QStringLiteral("A,B")}
                              + grid);
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.err.isEmpty());
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const std::vector<double> hz = fine ? fineGridHz() : plotGridHz();
    QCOMPARE(lines.size(), 1 + qsizetype(hz.size()));
    QCOMPARE(lines[0], QStringLiteral("point,frequency_hz,db_A+B,row"));
    for (size_t k = 0; k < hz.size(); ++k) {
        const QStringList fields = lines[qsizetype(k) + 1].split(QLatin1Char(','));
        QCOMPARE(fields.size(), 4);
        QCOMPARE(fields[0].toInt(), int(k));
        QVERIFY(qAbs(fields[1].toDouble() / hz[k] - 1.0) < 1e-9);
        QVERIFY2(qAbs(fields[2].toDouble()) < 0.1, qPrintable(lines[qsizetype(k) + 1]));
        QCOMPARE(fields[3].toInt(), ZeroDbRow);
    }
}

void TestToolResponse::sumLines_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("note");
    const QString startup = path(QStringLiteral("startup.kvr"));
    const QString linked = path(QStringLiteral("linked.kvr"));
    // At start-up every output is the same Butterworth band-pass (-3.01 dB
    // at 1 kHz); two of them in phase add 6.02 dB, wherever they are fed from.
    QTest::newRow("two outputs on IN-1") << QStringList{startup, "--sum", "A,B"} << "point,frequency_hz,db_A+B,row"
                                         << "69,1000,3.0103,48"
                                         << "";
    QTest::newRow("IN-1 and IN-2, small letters, blanks")
        << QStringList{startup, "--sum", "d, a"} << "point,frequency_hz,db_D+A,row"
        << "69,1000,3.0103,48"
        << "";
    QTest::newRow("one output") << QStringList{startup, "--sum", "F"} << "point,frequency_hz,db_F,row"
                                << "69,1000,-3.0103,64"
                                << "";
    QTest::newRow("fine grid from 20 Hz")
        << QStringList{startup, "--sum", "A,B", "--grid", "fine"} << "point,frequency_hz,db_A+B,row"
        << "0,20,3.0103,48"
        << "";
    QTest::newRow("linked output") << QStringList{linked, "--sum", "A,C"} << "point,frequency_hz,db_A+C,row"
                                   << ""
                                   << "its lead output A";
}

void TestToolResponse::sumLines()
{
    QFETCH(QStringList, args);
    QFETCH(QString, header);
    QFETCH(QString, line);
    QFETCH(QString, note);
    const ToolRun r = runTool(QStringList{QStringLiteral("response")} + args);
    QCOMPARE(r.exitCode, 0);
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.value(0), header);
    if (!line.isEmpty())
        QVERIFY2(lines.contains(line), qPrintable(r.out));
    if (note.isEmpty())
        QVERIFY(r.err.isEmpty());
    else
        QVERIFY2(r.err.contains(note), qPrintable(r.err));
}

void TestToolResponse::pngIsTheView_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("view");
    QTest::addColumn<bool>("output");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("band");
    QTest::newRow("output crossover (default view)") << QStringList{"--output", "E"} << "crossover" << true << 4 << -1;
    QTest::newRow("output equaliser, band 2")
        << QStringList{"--output", "E", "--view", "peq", "--band", "2"} << "peq" << true << 4 << 1;
    QTest::newRow("input equaliser (default view)") << QStringList{"--input", "2"} << "peq" << false << 1 << -1;
    QTest::newRow("input equaliser, band 11")
        << QStringList{"--input", "2", "--band", "11"} << "peq" << false << 1 << 10;
    QTest::newRow("input gain") << QStringList{"--input", "2", "--view", "gain"} << "gain" << false << 1 << -1;
}

void TestToolResponse::pngIsTheView()
{
    QFETCH(QStringList, args);
    QFETCH(QString, view);
    QFETCH(bool, output);
    QFETCH(int, channel);
    QFETCH(int, band);

    const QString png = path(QStringLiteral("view%1.png").arg(++m_pngCount));
    const ToolRun r = runTool(QStringList{QStringLiteral("graph"), path(QStringLiteral("busy.kvr"))} + args
                              + QStringList{QStringLiteral("--png"), png});
    QCOMPARE(r.exitCode, 0);
    QImage written(png);
    QCOMPARE(written.size(), QSize(580, 224));

    ResponseGraph graph;
    const BandActiveFlags flags = BandActiveFlags::fromImage(m_busy);
    const GraphSelection selection{output ? channel : 0, output ? channel : 0, output ? 0 : channel};
    if (view == QLatin1String("crossover")) {
        graph.crossoverView(m_busy, selection, ResponseGraph::CrossoverDraw::Draw);
    } else if (view == QLatin1String("gain")) {
        graph.inputGainView(m_busy, selection);
    } else if (output) {
        graph.crossoverView(m_busy, selection, ResponseGraph::CrossoverDraw::RecomputeOnly);
        graph.outputView(m_busy, flags, selection, band);
    } else {
        graph.inputView(m_busy, flags, selection, band);
    }
    QVERIFY(graph.image() != graph.background());
    QCOMPARE(written.convertToFormat(QImage::Format_RGB32), graph.image());
}

void TestToolResponse::pngNotWritable()
{
    const QString png = path(QStringLiteral("missing-folder/out.png"));
    const ToolRun r = runTool({QStringLiteral("graph"), path(QStringLiteral("busy.kvr")), QStringLiteral("--input"),
                               QStringLiteral("1"), QStringLiteral("--png"), png});
    QCOMPARE(r.exitCode, 2);
    QVERIFY(r.err.contains(png));
}

void TestToolResponse::badArguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("reason");
    const QString f = path(QStringLiteral("startup.kvr"));
    const QString png = path(QStringLiteral("never.png"));
    QTest::newRow("no channel") << QStringList{"response", f} << "either --output";
    QTest::newRow("two channels") << QStringList{"response", f, "--output", "A", "--input", "1"} << "either --output";
    QTest::newRow("output G") << QStringList{"response", f, "--output", "G"} << "A .. F";
    QTest::newRow("input 3") << QStringList{"response", f, "--input", "3"} << "1 or 2";
    QTest::newRow("no file") << QStringList{"response", "--output", "A"} << "FILE.kvr";
    QTest::newRow("two files") << QStringList{"response", f, f, "--output", "A"} << "one file";
    QTest::newRow("unknown option") << QStringList{"response", f, "--output", "A", "--png", png} << "unknown option";
    QTest::newRow("missing value") << QStringList{"response", f, "--output"} << "needs a value";
    QTest::newRow("crossover of an input")
        << QStringList{"response", f, "--input", "1", "--curve", "crossover"} << "outputs only";
    QTest::newRow("unknown curve") << QStringList{"response", f, "--input", "1", "--curve", "sum"}
                                   << "total, crossover";
    QTest::newRow("band 0") << QStringList{"response", f, "--output", "A", "--curve", "band", "0"} << "1 .. 3";
    QTest::newRow("band 4 of an output") << QStringList{"response", f, "--output", "A", "--curve", "band", "4"}
                                         << "1 .. 3";
    QTest::newRow("band 12 of an input") << QStringList{"response", f, "--input", "2", "--curve", "band", "12"}
                                         << "1 .. 11";
    QTest::newRow("band without number") << QStringList{"response", f, "--input", "2", "--curve", "band"}
                                         << "band number";
    QTest::newRow("sum of output G") << QStringList{"response", f, "--sum", "A,G"} << "not \"A,G\"";
    QTest::newRow("sum with an empty item") << QStringList{"response", f, "--sum", "A,,B"} << "A .. F";
    QTest::newRow("sum of a number") << QStringList{"response", f, "--sum", "1,2"} << "A .. F";
    QTest::newRow("sum naming an output twice") << QStringList{"response", f, "--sum", "A,b,B"} << "B twice";
    QTest::newRow("sum and an output") << QStringList{"response", f, "--sum", "A,B", "--output", "A"} << "--sum A,B";
    QTest::newRow("sum of a curve") << QStringList{"response", f, "--sum", "A,B", "--curve", "crossover"}
                                    << "not go with --sum";
    QTest::newRow("grid without sum") << QStringList{"response", f, "--output", "A", "--grid", "fine"}
                                      << "goes with --sum";
    QTest::newRow("unknown grid") << QStringList{"response", f, "--sum", "A,B", "--grid", "third"} << "plot or fine";
    QTest::newRow("sum of a graph") << QStringList{"graph", f, "--sum", "A,B", "--png", png} << "unknown option";
    QTest::newRow("graph without --png") << QStringList{"graph", f, "--output", "A"} << "--png";
    QTest::newRow("gain view of an output")
        << QStringList{"graph", f, "--output", "A", "--view", "gain", "--png", png} << "inputs only";
    QTest::newRow("crossover view of an input")
        << QStringList{"graph", f, "--input", "1", "--view", "crossover", "--png", png} << "outputs only";
    QTest::newRow("band with crossover view")
        << QStringList{"graph", f, "--output", "A", "--band", "1", "--png", png} << "--view peq";
    QTest::newRow("unknown view") << QStringList{"graph", f, "--input", "1", "--view", "eq", "--png", png}
                                  << "crossover, peq";
    QTest::newRow("missing file") << QStringList{"response", path(QStringLiteral("none.kvr")), "--output", "A"}
                                  << "none.kvr";
    QTest::newRow("not a .kvr file") << QStringList{"graph", png, "--input", "1", "--png", png} << "never.png";
}

void TestToolResponse::badArguments()
{
    QFETCH(QStringList, args);
    QFETCH(QString, reason);
    const ToolRun r = runTool(args);
    QCOMPARE(r.exitCode, 2);
    QVERIFY(r.out.isEmpty());
    QVERIFY2(r.err.contains(reason), qPrintable(r.err));
    QVERIFY(!QFile::exists(path(QStringLiteral("never.png"))));
}

QTEST_GUILESS_MAIN(TestToolResponse)
#include "tst_tool_response.moc"
