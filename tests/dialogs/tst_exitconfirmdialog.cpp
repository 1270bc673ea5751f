#include "ui/controls/DialogUnits.h"
#include "ui/dialogs/ExitConfirmDialog.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

class TestExitConfirmDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void layout()
    {
        ExitConfirmDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Exit Confirm"));
        QCOMPARE(dialog.question()->text(), QStringLiteral("Are you sure you want to exit ?"));
        QCOMPARE(dialog.okButton()->text(), QStringLiteral("OK"));
        QCOMPARE(dialog.cancelButton()->text(), QStringLiteral("Cancel"));
        QVERIFY(dialog.okButton()->isDefault());

        // Ten points: the eight-point dialog font a quarter larger.
        const QFont small = DialogUnits::dialogFont();
        QCOMPARE(dialog.font().family(), small.family());
        QCOMPARE(dialog.font().pixelSize(), qRound(small.pixelSize() * 1.25));

        const DialogUnits u(dialog.font());
        QCOMPARE(dialog.size(), u.size(143, 50));
        QCOMPARE(dialog.picture()->pos(), u.point(11, 5));
        QVERIFY(!dialog.picture()->pixmap().isNull());
        QCOMPARE(dialog.question()->pos(), u.point(41, 11));
        QCOMPARE(dialog.okButton()->geometry(), u.rect(18, 31, 50, 14));
        QCOMPARE(dialog.cancelButton()->geometry(), u.rect(80, 31, 50, 14));
        QCOMPARE(dialog.okButton()->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(dialog.cancelButton()->cursor().shape(), Qt::PointingHandCursor);

        // The question is not cut off.
        const QFontMetrics m(dialog.question()->font());
        QVERIFY(dialog.question()->width() >= m.horizontalAdvance(dialog.question()->text()));
        QVERIFY(dialog.rect().contains(dialog.question()->geometry()));
    }

    void answers_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("result");
        QTest::newRow("OK") << "ok" << int(QDialog::Accepted);
        QTest::newRow("Cancel") << "cancel" << int(QDialog::Rejected);
        QTest::newRow("Enter") << "enter" << int(QDialog::Accepted);
        QTest::newRow("Return") << "return" << int(QDialog::Accepted);
        QTest::newRow("Escape") << "escape" << int(QDialog::Rejected);
    }

    void answers()
    {
        QFETCH(QString, how);
        QFETCH(int, result);
        ExitConfirmDialog dialog;
        dialog.setResult(-1);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        if (how == QLatin1String("ok"))
            QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        else if (how == QLatin1String("cancel"))
            QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
        else if (how == QLatin1String("enter"))
            QTest::keyClick(&dialog, Qt::Key_Enter);
        else if (how == QLatin1String("return"))
            QTest::keyClick(&dialog, Qt::Key_Return);
        else
            QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), result);
    }
};

QTEST_MAIN(TestExitConfirmDialog)
#include "tst_exitconfirmdialog.moc"
