#include "ui/dialogs/EqImportPreview.h"

#include "files/EqFit.h"
#include "ui/controls/DialogUnits.h"
#include "ui/dialogs/DialogButtons.h"
#include "ui/dialogs/EqPreviewGraph.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

// Layout in dialog units.
constexpr int Width = 400;
constexpr int Height = 300;
constexpr QRect SummaryRect(7, 5, 386, 10);
constexpr QRect GraphRect(7, 17, 386, 150);
constexpr QRect QualityRect(7, 171, 386, 10);
constexpr QRect BandsLabelRect(7, 187, 52, 9);
constexpr QRect BandsRect(60, 185, 46, 13);
constexpr QRect PeqOnRect(124, 186, 120, 11);
constexpr QRect ReportRect(7, 203, 386, 70);
constexpr QRect ApplyRect(287, 280, 50, 14);
constexpr QRect CancelRect(343, 280, 50, 14);

// "band 11", "bands 4 to 11" (0-based in, 1-based out)
QString bandRange(int first, int last)
{
    if (first == last)
        return QStringLiteral("band %1").arg(first + 1);
    return QStringLiteral("bands %1 to %2").arg(first + 1).arg(last + 1);
}

QString filterCount(int n)
{
    return n == 1 ? QStringLiteral("1 filter") : QStringLiteral("%1 filters").arg(n);
}

} // namespace

EqImportPreview::EqImportPreview(const ProgramImage &image, const EqChannel &channel, const EqFilterList &filters,
                                 const QString &fileName, QWidget *parent)
    : QDialog(parent)
    , m_image(image)
    , m_channel(channel)
    , m_filters(filters)
    , m_fileCurve(EqFit::textCurve(filters.filters))
    , m_graph(new EqPreviewGraph(this))
    , m_summary(new QLabel(this))
    , m_quality(new QLabel(this))
    , m_bands(new QSpinBox(this))
    , m_peqOn(new QCheckBox(QStringLiteral("Switch PEQ on"), this))
    , m_report(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("EqImportPreview"));
    setWindowTitle(QStringLiteral("Import equaliser into %1 from %2").arg(channel.name(), fileName));
    setFont(DialogUnits::dialogFont());
    const DialogUnits &u = DialogUnits::standard();
    setFixedSize(u.size(Width, Height));

    m_summary->setObjectName(QStringLiteral("summary"));
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->setGeometry(u.rect(SummaryRect));
    m_graph->setObjectName(QStringLiteral("graph"));
    m_graph->setGeometry(u.rect(GraphRect));
    m_quality->setObjectName(QStringLiteral("quality"));
    m_quality->setTextFormat(Qt::PlainText);
    m_quality->setGeometry(u.rect(QualityRect));

    auto *bandsLabel = new QLabel(QStringLiteral("Bands to use:"), this);
    bandsLabel->setGeometry(u.rect(BandsLabelRect));
    bandsLabel->setBuddy(m_bands);
    m_bands->setObjectName(QStringLiteral("bands"));
    m_bands->setGeometry(u.rect(BandsRect));
    m_bands->setRange(1, channel.bandCount());
    m_bands->setValue(channel.bandCount());
    m_bands->setSuffix(QStringLiteral(" of %1").arg(channel.bandCount()));
    m_bands->setToolTip(QStringLiteral("The file goes into bands 1 to this one; the bands after it stay as they are"));

    m_peqOn->setObjectName(QStringLiteral("peqOn"));
    m_peqOn->setGeometry(u.rect(PeqOnRect));
    m_peqOn->setChecked(true);
    m_peqOn->setToolTip(
        QStringLiteral("The equaliser of %1 is off (PEQ OFF): its bands sound only after PEQ ON").arg(channel.name()));
    m_peqOn->setVisible(channel.equaliserOff(image));

    m_report->setObjectName(QStringLiteral("report"));
    m_report->setGeometry(u.rect(ReportRect));
    m_report->setReadOnly(true);
    m_report->setLineWrapMode(QPlainTextEdit::WidgetWidth);

    const DialogButtons buttons = DialogButtons::add(this, u, ApplyRect, CancelRect, QStringLiteral("Apply"));
    m_apply = buttons.ok;
    m_cancel = buttons.cancel;

    connect(m_bands, &QSpinBox::valueChanged, this, &EqImportPreview::recompute);
    connect(m_peqOn, &QCheckBox::toggled, this, &EqImportPreview::recompute);
    recompute();
    m_apply->setFocus();
}

EqImportOptions EqImportPreview::options() const
{
    EqImportOptions o;
    o.bands = m_bands->value() < m_channel.bandCount() ? m_bands->value() : 0;
    o.peqOn = !m_peqOn->isHidden() && m_peqOn->isChecked();
    return o;
}

void EqImportPreview::recompute()
{
    m_result = EqImport::apply(m_image, m_channel, m_filters, options());
    const bool refused = m_result.outcome == EqImportResult::Outcome::Refused;

    QList<PeqBand> bands;
    for (int b = 0; b < m_channel.bandCount(); ++b)
        bands.append(m_channel.band(refused ? m_image : m_result.image, b));
    m_graph->setCurves(m_fileCurve, EqFit::bandsCurve(bands));

    m_summary->setText(refused ? QStringLiteral("Nothing can be imported into %1 from this file.").arg(m_channel.name())
                               : summaryText(m_result, m_channel) + QLatin1Char('.'));
    m_quality->setText(refused ? QString() : m_result.qualityLine());
    QStringList lines;
    for (const EqMessage &m : std::as_const(m_result.messages))
        lines << m.lineText();
    m_report->setPlainText(lines.join(QLatin1Char('\n')));
    m_apply->setEnabled(!refused);
}

QString EqImportPreview::summaryText(const EqImportResult &r, const EqChannel &channel)
{
    const int changed = r.bandsChanged;
    QString text;
    if (r.imported == 0)
        text = QStringLiteral("no filter is switched on; %1 of %2 set to None")
                   .arg(bandRange(0, changed - 1), channel.name());
    else if (r.fitted)
        text = QStringLiteral("%1 fitted into %2 of %3")
                   .arg(filterCount(r.imported), bandRange(0, r.bandsUsed - 1), channel.name());
    else if (r.bandsUsed >= changed)
        text = QStringLiteral("%1 into %2 of %3")
                   .arg(filterCount(r.imported), bandRange(0, r.bandsUsed - 1), channel.name());
    else
        text = QStringLiteral("%1 into %2 of %3; %4 set to None")
                   .arg(filterCount(r.imported), bandRange(0, r.bandsUsed - 1), channel.name(),
                        bandRange(r.bandsUsed, changed - 1));
    const int last = channel.bandCount() - 1;
    if (changed == last)
        text += QStringLiteral("; %1 kept as it is").arg(bandRange(changed, last));
    else if (changed < last)
        text += QStringLiteral("; %1 kept as they are").arg(bandRange(changed, last));
    return text;
}
