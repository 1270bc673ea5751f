#include "ui/controls/DialogUnits.h"
#include "ui/dialogs/PanelLockDialog.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTest>

class TestPanelLockDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void layout()
    {
        PanelLockDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Panel Lock Operation"));
        // Twelve points: the eight-point dialog font half as large again.
        QCOMPARE(dialog.font().pixelSize(), qRound(DialogUnits::dialogFont().pixelSize() * 1.5));
        const DialogUnits u(dialog.font());
        QCOMPARE(dialog.size(), u.size(152, 38));
        QCOMPARE(dialog.lockButton()->objectName(), QStringLiteral("radio1260"));
        QCOMPARE(dialog.lockButton()->text(), QStringLiteral("Pannel Lock"));
        QCOMPARE(dialog.lockButton()->pos(), u.point(19, 9));
        QCOMPARE(dialog.unlockButton()->objectName(), QStringLiteral("radio1261"));
        QCOMPARE(dialog.unlockButton()->text(), QStringLiteral("Pannel Unlock"));
        QCOMPARE(dialog.unlockButton()->pos(), u.point(81, 9));
        QVERIFY(dialog.lockButton()->geometry().right() < dialog.unlockButton()->x());
        QVERIFY(dialog.rect().contains(dialog.unlockButton()->geometry()));
        QCOMPARE(dialog.okButton()->geometry(), u.rect(19, 24, 50, 11));
        QCOMPARE(dialog.cancelButton()->geometry(), u.rect(83, 24, 50, 11));
        QVERIFY(dialog.okButton()->isDefault());
    }

    void startsFromTheReportedState_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("lock");
        QTest::addColumn<bool>("unlock");
        QTest::newRow("locked") << int(PanelLockDialog::Lock) << true << false;
        QTest::newRow("unlocked") << int(PanelLockDialog::Unlock) << false << true;
        QTest::newRow("not known") << int(PanelLockDialog::None) << false << false;
    }

    void startsFromTheReportedState()
    {
        QFETCH(int, value);
        QFETCH(bool, lock);
        QFETCH(bool, unlock);
        PanelLockDialog dialog(value);
        QCOMPARE(dialog.lockButton()->isChecked(), lock);
        QCOMPARE(dialog.unlockButton()->isChecked(), unlock);
        QCOMPARE(dialog.value(), value);
    }

    void choiceAndAnswer_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("click"); // "lock", "unlock" or ""
        QTest::addColumn<QString>("close"); // "ok", "enter", "cancel"
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("value");
        QTest::newRow("lock, OK") << -1 << "lock"
                                  << "ok" << int(QDialog::Accepted) << 0;
        QTest::newRow("unlock over lock, Enter") << 0 << "unlock"
                                                 << "enter" << int(QDialog::Accepted) << 1;
        QTest::newRow("nothing checked, OK") << -1 << ""
                                             << "ok" << int(QDialog::Accepted) << -1;
        QTest::newRow("lock, Cancel") << 1 << "lock"
                                      << "cancel" << int(QDialog::Rejected) << 0;
    }

    void choiceAndAnswer()
    {
        QFETCH(int, start);
        QFETCH(QString, click);
        QFETCH(QString, close);
        QFETCH(int, result);
        QFETCH(int, value);
        PanelLockDialog dialog(start);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        if (click == QLatin1String("lock"))
            QTest::mouseClick(dialog.lockButton(), Qt::LeftButton);
        else if (click == QLatin1String("unlock"))
            QTest::mouseClick(dialog.unlockButton(), Qt::LeftButton);
        if (close == QLatin1String("ok"))
            QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        else if (close == QLatin1String("enter"))
            QTest::keyClick(&dialog, Qt::Key_Return);
        else
            QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), result);
        QCOMPARE(dialog.value(), value);
    }
};

QTEST_MAIN(TestPanelLockDialog)
#include "tst_panellockdialog.moc"
