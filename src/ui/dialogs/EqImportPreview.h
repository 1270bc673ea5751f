#pragma once

#include "files/EqChannel.h"
#include "files/EqFilter.h"
#include "files/EqImport.h"
#include "model/ProgramImage.h"

#include <QDialog>
#include <QString>

class EqPreviewGraph;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

// What an equaliser import would do, shown before anything is stored or
// sent: the file's response and the device's bands drawn together, how
// close they come, and what the import has to say about the file. The
// operator picks how many bands to use (1 .. the channel's bands; the rest
// stay as they are) and, for an input whose equaliser is off, whether to
// switch it on. "Apply" accepts, "Cancel" rejects; the dialog itself
// changes nothing, the caller stores and sends importResult().
//
//     EqImportPreview preview(image, channel, filters, fileName, this);
//     if (preview.importResult().outcome != EqImportResult::Outcome::Refused
//         && prompts.execDialog(preview) == QDialog::Accepted)
//         ... preview.importResult() ...
class EqImportPreview : public QDialog
{
    Q_OBJECT

public:
    // `image` is the program the import starts from; the dialog keeps a copy.
    EqImportPreview(const ProgramImage &image, const EqChannel &channel, const EqFilterList &filters,
                    const QString &fileName, QWidget *parent = nullptr);

    // The import with the options shown now.
    const EqImportResult &importResult() const { return m_result; }
    EqImportOptions options() const;

    // What went where, e.g. "14 filters fitted into bands 1 to 11 of IN-1",
    // "3 filters into bands 1 to 3 of IN-2; bands 4 to 11 set to None",
    // followed by "; bands 6 to 11 kept as they are" when fewer bands are
    // used than the channel has.
    static QString summaryText(const EqImportResult &result, const EqChannel &channel);

    EqPreviewGraph *graph() const { return m_graph; }
    QLabel *summary() const { return m_summary; }
    QLabel *quality() const { return m_quality; }
    QSpinBox *bandsBox() const { return m_bands; }
    QCheckBox *peqOnBox() const { return m_peqOn; } // hidden unless the input's equaliser is off
    QPlainTextEdit *report() const { return m_report; }
    QPushButton *applyButton() const { return m_apply; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    void recompute();

    const ProgramImage m_image;
    const EqChannel m_channel;
    const EqFilterList m_filters;
    const std::vector<double> m_fileCurve;
    EqImportResult m_result;

    EqPreviewGraph *m_graph;
    QLabel *m_summary;
    QLabel *m_quality;
    QSpinBox *m_bands;
    QCheckBox *m_peqOn;
    QPlainTextEdit *m_report;
    QPushButton *m_apply = nullptr;
    QPushButton *m_cancel = nullptr;
};
