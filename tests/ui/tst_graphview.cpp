#include "RecordingPrompts.h"
#include "TestFiles.h"

#include "link/LinkObserver.h"
#include "model/BandActiveFlags.h"
#include "model/ProgramImage.h"
#include "response/GraphPens.h"
#include "response/ResponseGraph.h"
#include "ui/controls/DialogUnits.h"
#include "ui/main/GraphSaveAction.h"
#include "ui/main/GraphView.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Icon = UserPrompts::Icon;

class StatusLines : public LinkObserver
{
public:
    QStringList lines;
    void statusMessage(const QString &text) override { lines << text; }
};

QRgb px(const QImage &image, int x, int y)
{
    return image.pixel(x, y) | 0xff000000;
}

} // namespace

// The graph as the window shows it, on a screen of two device pixels per
// pixel (the test's main sets the scale), and the graph saved to a file.
class TestGraphView : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void pictureIsDrawnAtTheScreensDensity();
    void legendLettersHaveTheOverlaysColours();
    void savesThePictureAsShown_data();
    void savesThePictureAsShown();
    void failedSaveKeepsTheFile();

private:
    ProgramImage m_image;
    BandActiveFlags m_flags;
    ResponseGraph m_graph;
    QTemporaryDir m_files;
};

void TestGraphView::init()
{
    // Outputs on their own and flat; C shown, all outputs and a sum under it.
    m_image.resetToDefaults();
    for (int k = 0; k < ProgramImage::OutputCount; ++k) {
        m_image.setLinkMask(k, ownLinkBit(k));
        m_image.setHpFreqIndex(k, 0);
        m_image.setLpFreqIndex(k, 122);
        m_image.setSource(k, 1);
    }
    m_image.setOutputBand(5, 0, PeqBand{1, 69, 48, 20});
    m_flags = BandActiveFlags::fromImage(m_image);
    m_graph.outputView(m_image, m_flags, GraphSelection{2, 2, 0}, -1);
    GraphOverlay overlay;
    overlay.allOutputs = true;
    overlay.sum = true;
    overlay.sumOutputs = {0, 1};
    m_graph.drawUnderView(m_image, m_flags, overlay);
}

void TestGraphView::pictureIsDrawnAtTheScreensDensity()
{
    QWidget window;
    GraphView view(DialogUnits(6, 13), &window);
    view.showGraph(m_graph);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(view.picture()->devicePixelRatioF(), 2.0);
    // The control keeps the picture's size; the picture has twice the pixels.
    QCOMPARE(view.picture()->size(), QSize(ResponseGraph::Width, ResponseGraph::Height));
    const QImage shown = view.picture()->shownPicture();
    QCOMPARE(shown.size(), QSize(2 * ResponseGraph::Width, 2 * ResponseGraph::Height));
    QCOMPARE(shown.devicePixelRatio(), 2.0);

    // What reaches the screen is that picture, not the 1:1 one enlarged:
    // the grid column at 34 is two sharp device pixels, the shown red line
    // on row 56 two whole device rows.
    const QImage grabbed = view.picture()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(grabbed.size(), shown.size());
    const QRgb grey = ResponseGraph::GridColour;
    const QRgb black = ResponseGraph::BackgroundColour;
    QCOMPARE(QList<QRgb>({px(grabbed, 67, 300), px(grabbed, 68, 300), px(grabbed, 69, 300), px(grabbed, 70, 300)}),
             QList<QRgb>({black, grey, grey, black}));
    const QRgb red = graphPenColour(GraphPen::Red).rgb();
    QCOMPARE(px(grabbed, 300, 112), red);
    QCOMPARE(px(grabbed, 300, 113), red);
    QCOMPARE(grabbed, shown.convertToFormat(QImage::Format_RGB32));
}

void TestGraphView::legendLettersHaveTheOverlaysColours()
{
    // Output k's curve under the view is drawn in the colour of the k-th
    // letter of the legend, A .. F from the left.
    QWidget window;
    GraphView view(DialogUnits(6, 13), &window);
    QLabel *legend = nullptr;
    for (QLabel *l : view.findChildren<QLabel *>())
        if (!l->pixmap().isNull())
            legend = l;
    QVERIFY(legend);
    const QImage letters = legend->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
    const int cell = letters.width() / ProgramImage::OutputCount;
    QCOMPARE(m_graph.overlayStrokes().size(), size_t(ProgramImage::OutputCount + 1)); // and the sum
    for (int k = 0; k < ProgramImage::OutputCount; ++k) {
        const QRgb colour = m_graph.overlayStrokes()[size_t(k)].pen.color().rgb();
        int inCell = 0;
        for (int y = 0; y < letters.height(); ++y)
            for (int x = k * cell; x < (k + 1) * cell; ++x)
                inCell += px(letters, x, y) == colour ? 1 : 0;
        QVERIFY2(inCell > 0, qPrintable(QStringLiteral("letter %1").arg(QChar(u'A' + k))));
    }
}

void TestGraphView::savesThePictureAsShown_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("filter");
    QTest::addColumn<bool>("svg");
    QTest::newRow("png") << "graph.png" << 0 << false;
    QTest::newRow("svg") << "graph.svg" << 0 << true; // the extension decides
    QTest::newRow("no extension, svg chosen") << "graph" << 1 << true;
}

void TestGraphView::savesThePictureAsShown()
{
    QFETCH(QString, name);
    QFETCH(int, filter);
    QFETCH(bool, svg);
    RecordingPrompts prompts;
    StatusLines status;
    prompts.savePath = m_files.filePath(name);
    prompts.chosenFilter = filter;
    GraphSaveAction(nullptr, m_graph, prompts, status).save();

    QCOMPARE(prompts.fileRequests.size(), 1);
    QCOMPARE(prompts.fileRequests[0].filters, GraphSaveAction::filters());
    QVERIFY(prompts.messages.isEmpty());
    QCOMPARE(status.lines, QStringList{QStringLiteral("Graph saved to %1").arg(name)});
    const QByteArray bytes = readFile(prompts.savePath);
    if (svg) {
        QVERIFY(QSvgRenderer(bytes).isValid());
        QVERIFY(bytes.count("<polyline") >= 8);
    } else {
        // The 1:1 picture with its overlay, whatever the screen's density.
        QCOMPARE(QImage::fromData(bytes, "PNG").convertToFormat(QImage::Format_RGB32), m_graph.image());
    }
}

void TestGraphView::failedSaveKeepsTheFile()
{
    RecordingPrompts prompts;
    StatusLines status;
    const QString path = m_files.filePath(QStringLiteral("kept.png"));
    writeFile(path, "the file that was there");
    prompts.savePath = path;
    {
        SizeLimit limit(40);
        QVERIFY(limit.isSet());
        GraphSaveAction(nullptr, m_graph, prompts, status).save();
    }
    QCOMPARE(readFile(path), QByteArray("the file that was there"));
    QCOMPARE(QDir(m_files.path()).entryList({QStringLiteral("kept*")}, QDir::AllEntries | QDir::Hidden),
             QStringList{QStringLiteral("kept.png")});
    QVERIFY(status.lines.isEmpty());
    QCOMPARE(prompts.messages.size(), 1);
    QCOMPARE(prompts.messages[0].icon, Icon::Error);
    QCOMPARE(prompts.messages[0].title, QStringLiteral("Save graph"));
    QVERIFY2(prompts.messages[0].text.startsWith(path + QLatin1String(" could not be written: ")),
             qPrintable(prompts.messages[0].text));
    QVERIFY(prompts.messages[0].text.contains(QLatin1String("kept as it was")));
}

int main(int argc, char **argv)
{
    // A screen of two device pixels per pixel, as on a dense display.
    qputenv("QT_SCALE_FACTOR", "2");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestGraphView test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_graphview.moc"
