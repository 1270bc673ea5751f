#include "model/LinkGroups.h"
#include "ui/controls/DialogUnits.h"
#include "ui/controls/OwnerDrawButton.h"
#include "ui/dialogs/ChannelLinkDialog.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

using Groups = LinkGroups::GroupIndices;
using Masks = LinkGroups::Masks;

constexpr Groups OwnRows{0, 1, 2, 3, 4, 5};

// The row checked in each column, read from the buttons themselves.
Groups checkedRows(const ChannelLinkDialog &dialog)
{
    Groups rows{-1, -1, -1, -1, -1, -1};
    for (int c = 0; c < 6; ++c)
        for (int r = 0; r < 6; ++r)
            if (dialog.cell(c, r)->isChecked()) {
                if (rows[size_t(c)] != -1)
                    return {-2, -2, -2, -2, -2, -2}; // two in one column
                rows[size_t(c)] = r;
            }
    return rows;
}

void clickCell(ChannelLinkDialog &dialog, int column, int row)
{
    OwnerDrawButton *b
        = dialog.findChild<OwnerDrawButton *>(QStringLiteral("radio%1").arg(ChannelLinkDialog::cellId(column, row)));
    QVERIFY(b);
    QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
}

} // namespace

Q_DECLARE_METATYPE(Groups)

class TestChannelLinkDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowsFromMasks_data()
    {
        QTest::addColumn<Masks>("masks");
        QTest::addColumn<Groups>("before");
        QTest::addColumn<Groups>("rows");
        QTest::newRow("every output alone") << Masks{32, 16, 8, 4, 2, 1} << OwnRows << OwnRows;
        QTest::newRow("A and B linked") << Masks{48, 48, 8, 4, 2, 1} << OwnRows << Groups{1, 1, 2, 3, 4, 5};
        QTest::newRow("A with C, B alone") << Masks{40, 16, 40, 4, 2, 1} << OwnRows << Groups{2, 1, 2, 3, 4, 5};
        QTest::newRow("all six") << Masks{63, 63, 63, 63, 63, 63} << OwnRows << Groups{5, 5, 5, 5, 5, 5};
        // A later output overrides an earlier one, even where the masks
        // disagree.
        QTest::newRow("masks that disagree") << Masks{48, 16, 12, 4, 2, 1} << OwnRows << Groups{0, 1, 2, 3, 4, 5};
        QTest::newRow("C claims A") << Masks{32, 16, 40, 4, 2, 1} << OwnRows << Groups{2, 1, 2, 3, 4, 5};
        // Masks of 0 hold nobody: the rows kept from before stay.
        QTest::newRow("all masks 0") << Masks{0, 0, 0, 0, 0, 0} << Groups{3, 3, 1, 1, 0, 0} << Groups{3, 3, 1, 1, 0, 0};
        QTest::newRow("A's mask 0") << Masks{0, 16, 8, 4, 2, 1} << Groups{4, 1, 2, 3, 4, 5} << Groups{4, 1, 2, 3, 4, 5};
    }

    void rowsFromMasks()
    {
        QFETCH(Masks, masks);
        QFETCH(Groups, before);
        QFETCH(Groups, rows);
        Groups groups = before;
        LinkGroups::groupsFromMasks(masks, groups);
        QCOMPARE(groups, rows);
    }

    void masksFromRows_data()
    {
        QTest::addColumn<Groups>("rows");
        QTest::addColumn<Masks>("masks");
        QTest::newRow("own rows") << OwnRows << Masks{32, 16, 8, 4, 2, 1};
        QTest::newRow("all in row 4") << Groups{3, 3, 3, 3, 3, 3} << Masks{63, 63, 63, 63, 63, 63};
        QTest::newRow("C joins A in row 1") << Groups{0, 1, 0, 3, 4, 5} << Masks{40, 16, 40, 4, 2, 1};
        QTest::newRow("two pairs and F") << Groups{5, 2, 5, 2, 0, 1} << Masks{40, 20, 40, 20, 2, 1};
    }

    void masksFromRows()
    {
        QFETCH(Groups, rows);
        QFETCH(Masks, masks);
        QCOMPARE(LinkGroups::masksFromGroups(rows), masks);
    }

    void layout()
    {
        ChannelLinkDialog dialog(OwnRows);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Channel Link Setting"));
        const DialogUnits &u = DialogUnits::standard();
        QCOMPARE(dialog.size(), u.size(141, 117));
        for (int c = 0; c < 6; ++c) {
            for (int r = 0; r < 6; ++r) {
                OwnerDrawButton *b = dialog.cell(c, r);
                QCOMPARE(b->objectName(), QStringLiteral("radio%1").arg(1509 + 6 * c + r));
                QCOMPARE(b->text(), QString(QLatin1Char(char('A' + c))));
                QCOMPARE(b->kind(), OwnerDrawButton::RadioButton);
                QVERIFY(b->isPushLike());
                QVERIFY(b->isFlat());
                // inside its one-pixel edge
                const QRect place = QRect(b->parentWidget()->mapTo(&dialog, QPoint()), b->parentWidget()->size());
                QCOMPARE(place, u.rect(36 + 17 * c, 7 + 15 * r, 16, 14));
                QCOMPARE(b->geometry(), b->parentWidget()->rect().adjusted(1, 1, -1, -1));
            }
        }
        for (int r = 0; r < 6; ++r) {
            QCOMPARE(dialog.rowLabel(r)->text(), QStringLiteral("%1 Group").arg(r + 1));
            QCOMPARE(dialog.rowLabel(r)->x(), u.x(4));
            QVERIFY(dialog.rowLabel(r)->geometry().right() < dialog.cell(0, r)->parentWidget()->x());
        }
        QCOMPARE(dialog.okButton()->text(), QStringLiteral("OK"));
        QCOMPARE(dialog.okButton()->geometry(), u.rect(82, 102, 47, 12));
        QVERIFY(dialog.okButton()->isDefault());
        QCOMPARE(dialog.cancelButton()->text(), QStringLiteral("Cancel"));
        QCOMPARE(dialog.cancelButton()->geometry(), u.rect(16, 102, 47, 12));
    }

    void opensBesideTheMainWindow()
    {
        QWidget main;
        main.setWindowTitle(QStringLiteral("main"));
        main.resize(600, 500);
        main.move(40, 30);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        ChannelLinkDialog dialog(OwnRows, &main);
        dialog.show();
        QCOMPARE(dialog.pos(), main.pos() + QPoint(400, 75));
    }

    void opensWithTheRowsGiven()
    {
        // Outputs A and B linked: both in "2 Group", the others in 3 .. 6.
        Groups rows = OwnRows;
        LinkGroups::groupsFromMasks({48, 48, 8, 4, 2, 1}, rows);
        ChannelLinkDialog dialog(rows);
        QCOMPARE(checkedRows(dialog), (Groups{1, 1, 2, 3, 4, 5}));
        QCOMPARE(dialog.groups(), (Groups{1, 1, 2, 3, 4, 5}));
    }

    void eachColumnIsOneGroup()
    {
        ChannelLinkDialog dialog(OwnRows);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        clickCell(dialog, 2, 0); // C into row 1
        QCOMPARE(checkedRows(dialog), (Groups{0, 1, 0, 3, 4, 5}));
        clickCell(dialog, 2, 5); // and on to row 6: only C moves
        QCOMPARE(checkedRows(dialog), (Groups{0, 1, 5, 3, 4, 5}));
        clickCell(dialog, 2, 5); // a checked button stays checked
        QCOMPARE(checkedRows(dialog), (Groups{0, 1, 5, 3, 4, 5}));
    }

    void okHandsBackTheRows()
    {
        ChannelLinkDialog dialog(OwnRows);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        clickCell(dialog, 2, 0);
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.groups(), (Groups{0, 1, 0, 3, 4, 5}));
        QCOMPARE(LinkGroups::masksFromGroups(dialog.groups()), (Masks{40, 16, 40, 4, 2, 1}));
    }

    void cancelAndEscapeReject_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Cancel") << false;
        QTest::newRow("Escape") << true;
    }

    void cancelAndEscapeReject()
    {
        QFETCH(bool, escape);
        ChannelLinkDialog dialog(OwnRows);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        clickCell(dialog, 4, 0);
        if (escape)
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
};

QTEST_MAIN(TestChannelLinkDialog)
#include "tst_channellinkdialog.moc"
