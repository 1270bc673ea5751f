#pragma once

#include "model/ProgramComparison.h"

#include <QDialog>
#include <QList>
#include <QString>

class QLabel;
class QTreeWidget;

// The fields in which two programs differ, one row each: the field's name
// and its value on either side, with the value's meaning in units. Read
// only; "OK" or Escape closes it.
class ComparisonDialog : public QDialog
{
    Q_OBJECT

public:
    // `firstName` and `secondName` head the value columns (e.g. "Program"
    // and the file's name); `differences` come from ProgramComparison.
    ComparisonDialog(const QString &firstName, const QString &secondName, const QList<FieldDifference> &differences,
                     QWidget *parent = nullptr);

    QLabel *summary() const { return m_summary; }
    QTreeWidget *list() const { return m_list; }

    // "No differences", or e.g. "3 fields differ".
    static QString summaryText(qsizetype count);

private:
    QLabel *m_summary;
    QTreeWidget *m_list;
};
