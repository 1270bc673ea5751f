/*
 * Runs the custom configuration catalogue from entry files in a temporary folder to the program
 * image in memory. Some tests examine CustomConfigurationDialog alone; the others go through
 * run(), which starts CustomConfigurationActions and lets a callback operate the dialog in place
 * of a person. The recording prompts and observer then hold the messages and tones, and a counter
 * tells whether the load callback fired. init() must restore the folder, the image and the records
 * before each test, because they are members shared by all of them.
 */
#include "RecordingObserver.h"
#include "RecordingPrompts.h"

#include "files/Catalogue.h"
#include "model/ProgramImage.h"
#include "ui/dialogs/CustomConfigurationDialog.h"
#include "ui/main/CustomConfigurationActions.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {

using Icon = UserPrompts::Icon;
using Tone = LinkObserver::Tone;

// Used both as the dialog's title and as the title the prompts record. The two spaces in the
// middle belong to it.
const QString Caption = QStringLiteral("Custom configuration for application  usually...");

// Builds an image that can be recognised by its id: marked(7) has program id 7, the name "Entry 7"
// and an output gain of 170 + 7 = 177. The tests use 1 for the image in memory, 7 for the entry to
// load and 5 for a bystander.
ProgramImage marked(int id)
{
    ProgramImage image;
    image.setProgramId(id);
    image.setProgramName("Entry " + QByteArray::number(id));
    image.setOutGain(3, 170 + id);
    return image;
}

// A failed check in here returns from this helper alone; the calling test is marked as failed but
// runs on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Compares the whole description column and gives -1 if no row matches. Tests look rows up this
// way so that they do not depend on the order of the files.
int rowOf(const QTreeWidget *list, const QString &description)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(1) == description)
            return i;
    return -1;
}

// Goes through a real mouse event at the row's centre, so the dialog must be shown, and the row
// must exist.
void clickRow(QTreeWidget *list, int row)
{
    const QRect r = list->visualItemRect(list->topLevelItem(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
}

} // namespace

class TestCustomConfiguration : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void dialogAsItOpens();
    void rowsShowDescriptionAndTime();
    void choosingARow();

    void applyOutcomes_data();
    void applyOutcomes();
    void missingFolderIsReportedAndListStaysEmpty();
    void emptyFolderOpensWithoutAMessage();
    void cancelLoadsNothing();
    void entryGoneBeforeApply();

private:
    // Runs the action; `operate` acts on the open dialog like the operator.
    void run(const std::function<void(CustomConfigurationDialog &)> &operate);
    // Asks the catalogue itself where entries belong, so the files the tests write land where the
    // action will look.
    QString entries() const { return Catalogue::entryFolder(m_dir.path()); }
    QString entry(const QString &name) const { return entries() + QLatin1Char('/') + name; }

    QTemporaryDir m_dir;
    ProgramImage m_image;
    RecordingPrompts m_prompts;
    RecordingObserver m_observer;
    // Counts the calls of the load callback, so a double notification is noticed as well as a
    // missing one.
    int m_loaded = 0;
    // Stays -1 if no dialog ran or if the dialog was still open when the operator's part ended.
    int m_dialogResult = -1;
    QStringList m_rowsShown;
};

void TestCustomConfiguration::init()
{
    QVERIFY(m_dir.isValid());
    // Clears whatever the last test left, then the next line creates the folder and its parents
    // again under the same path.
    QDir(m_dir.path()).removeRecursively();
    QVERIFY(QDir().mkpath(entries()));
    // The image in memory differs from every entry written to disk, so a load, wanted or not, can
    // be seen.
    m_image = marked(1);
    m_prompts = RecordingPrompts();
    m_observer = RecordingObserver();
    m_loaded = 0;
    m_dialogResult = -1;
    m_rowsShown.clear();
}

void TestCustomConfiguration::cleanup()
{
    QDir(m_dir.path()).removeRecursively();
}

void TestCustomConfiguration::run(const std::function<void(CustomConfigurationDialog &)> &operate)
{
    QWidget owner;
    CustomConfigurationActions actions(
        &owner, m_image, m_prompts, m_observer, [this] { ++m_loaded; }, m_dir.path());
    // Takes the place of showing the dialog modally: the action hands its dialog to this function
    // and gets the result code back. It refers to locals of run(), so it is valid just until run()
    // returns; init() replaces the prompts before the next test.
    m_prompts.onDialog = [&](QDialog &d) {
        // Any other kind of dialog is turned away as rejected, without calling the operator's
        // part.
        auto *dialog = qobject_cast<CustomConfigurationDialog *>(&d);
        if (!dialog)
            return int(QDialog::Rejected);
        dialog->show();
        // The rows are noted before the operator acts, so they show what the action had filled in
        // by the time the dialog opened.
        for (int i = 0; i < dialog->list()->topLevelItemCount(); ++i)
            m_rowsShown << dialog->list()->topLevelItem(i)->text(1);
        operate(*dialog);
        // A dialog still on screen has no final result, and -1 keeps that apart from rejected and
        // accepted.
        m_dialogResult = dialog->isVisible() ? -1 : dialog->result();
        return dialog->result();
    };
    actions.showCatalogue();
}

void TestCustomConfiguration::dialogAsItOpens()
{
    CustomConfigurationDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.windowTitle(), Caption);
    // Compared on a scale of 0 to 255 after rounding, since 229 / 255, about 0.898, has no exact
    // floating-point value.
    QCOMPARE(qRound(dialog.windowOpacity() * 255), 229);

    QTreeWidget *list = dialog.list();
    QCOMPARE(list->objectName(), QStringLiteral("list1265"));
    QCOMPARE(list->columnCount(), 3);
    const QTreeWidgetItem *header = list->headerItem();
    QCOMPARE(header->text(0), QStringLiteral("No."));
    QCOMPARE(header->text(1), QStringLiteral("Description"));
    QCOMPARE(header->text(2), QStringLiteral("Created Time"));
    // The number column is filled but hidden from the operator.
    QVERIFY(list->isColumnHidden(0));
    QCOMPARE(list->columnWidth(1), 380);
    QCOMPARE(list->columnWidth(2), 280);
    // The choice is passed on as a row index, so the rows must keep the order in which they were
    // given; neither a header click nor sorting may move them.
    QVERIFY(!list->header()->sectionsClickable());
    QVERIFY(!list->isSortingEnabled());
    QCOMPARE(list->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(list->palette().color(QPalette::Base), QColor(0, 64, 64));
    QCOMPARE(list->palette().color(QPalette::Text), QColor(Qt::white));
    // The chosen row has to keep its colour when the list or window loses the focus.
    QCOMPARE(list->palette().color(QPalette::Inactive, QPalette::Highlight),
             list->palette().color(QPalette::Active, QPalette::Highlight));

    QCOMPARE(dialog.applyButton()->text(), QStringLiteral("Apply"));
    QVERIFY(dialog.applyButton()->isDefault());
    QCOMPARE(dialog.cancelButton()->text(), QStringLiteral("Cancel"));
    for (QWidget *w : {static_cast<QWidget *>(list), static_cast<QWidget *>(dialog.applyButton()),
                       static_cast<QWidget *>(dialog.cancelButton())})
        QVERIFY2(dialog.rect().contains(w->geometry()), qPrintable(w->objectName()));
    QCOMPARE(dialog.chosenRow(), -1);
}

void TestCustomConfiguration::rowsShowDescriptionAndTime()
{
    Catalogue::Entry a;
    a.number = 0;
    a.description = QStringLiteral("Large Hall");
    a.written = QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5));
    Catalogue::Entry b = a;
    b.number = 1;
    b.description = QStringLiteral("Small Room");
    // Earlier than the first entry's time, yet expected in the second row: the list keeps the
    // given order and does not sort by date.
    b.written = QDateTime(QDate(2023, 12, 31), QTime(23, 59, 58));

    CustomConfigurationDialog dialog;
    dialog.setEntries({a, b});
    QTreeWidget *list = dialog.list();
    QCOMPARE(list->topLevelItemCount(), 2);
    QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("0"));
    QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("Large Hall"));
    QCOMPARE(list->topLevelItem(0)->text(2), QStringLiteral("2024-01-02 03:04:05"));
    QCOMPARE(list->topLevelItem(1)->text(0), QStringLiteral("1"));
    QCOMPARE(list->topLevelItem(1)->text(2), QStringLiteral("2023-12-31 23:59:58"));
    // Filling the list must not preselect a row, or Apply would load an entry that nobody chose.
    QVERIFY(list->selectedItems().isEmpty());
    QCOMPARE(dialog.chosenRow(), -1);
}

void TestCustomConfiguration::choosingARow()
{
    Catalogue::Entry e;
    QList<Catalogue::Entry> rows;
    for (int i = 0; i < 3; ++i) {
        e.number = i;
        e.description = QStringLiteral("Entry %1").arg(i);
        rows << e;
    }
    CustomConfigurationDialog dialog;
    dialog.setEntries(rows);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Focus alone chooses nothing.
    dialog.list()->setFocus();
    QCOMPARE(dialog.chosenRow(), -1);
    clickRow(dialog.list(), 2);
    QCOMPARE(dialog.chosenRow(), 2);
    // One step up from row 2 chooses row 1, so the keyboard moves the choice just as the mouse
    // does.
    QTest::keyClick(dialog.list(), Qt::Key_Up);
    QCOMPARE(dialog.chosenRow(), 1);
    QCOMPARE(dialog.list()->selectedItems().size(), 1);

    QList<int> applied;
    connect(&dialog, &CustomConfigurationDialog::applyRequested, this, [&](int row) { applied << row; });
    // The key goes to the list, yet it must reach Apply once and carry the current row, 1.
    QTest::keyClick(dialog.list(), Qt::Key_Return); // the default button
    QCOMPARE(applied, QList<int>{1});
}

void TestCustomConfiguration::applyOutcomes_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("choose"); // description of the row to choose; empty: none
    QTest::addColumn<QList<Tone>>("tones");
    QTest::addColumn<QStringList>("messages"); // "ICON|TITLE|TEXT"
    QTest::addColumn<bool>("loaded");

    const QByteArray good = marked(7).toByteArray();
    ProgramImage hot = marked(7);
    // 60 is outside what this field accepts; the expected image further down has 0 in its place.
    hot.setLimiterIndex(2, 60);
    const QString success = QStringLiteral("none|Current Custom Configuration|Load Success...!");

    // The ending "tovplant" follows the name without a dot, so "Large Halltovplant" is listed as
    // "Large Hall". In the next row the dotted name is listed as just "Concert", so the file
    // cannot be rebuilt from the description and each row has to remember its own.
    QTest::newRow("Large Hall") << "Large Halltovplant" << good << "Large Hall" << QList<Tone>{Tone::Success}
                                << QStringList{success} << true;
    // The row keeps its file: a dot in the name no longer loses it.
    QTest::newRow("dotted name") << "Concert Hall v1.2tovplant" << good << "Concert" << QList<Tone>{Tone::Success}
                                 << QStringList{success} << true;
    // One byte more than a valid image of 674, so the size check has to refuse the file before
    // anything is loaded.
    QTest::newRow("675 bytes") << "Too Longtovplant" << good + QByteArray(1, '\0') << "Too Long"
                               << QList<Tone>{Tone::Failure}
                               << QStringList{"error|Warning|This Configuration is invalid...!"} << false;
    // The file is loaded and reported as a success first, then the bad field brings a warning. It
    // still counts as loaded, with the field corrected.
    QTest::newRow("field out of range") << "Hottovplant" << hot.toByteArray() << "Hot"
                                        << QList<Tone>{Tone::Success, Tone::Failure}
                                        << QStringList{success, "warning|Warning|Error exsited in File Data...!"}
                                        << true;
    QTest::newRow("no row chosen") << "Large Halltovplant" << good << "" << QList<Tone>{Tone::Failure}
                                   << QStringList{"error|ERROR|File Open Error...!"} << false;
}

void TestCustomConfiguration::applyOutcomes()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(QString, choose);
    QFETCH(QList<Tone>, tones);
    QFETCH(QStringList, messages);
    QFETCH(bool, loaded);

    writeFile(entry(fileName), content);
    // A second entry makes sure that the chosen row is loaded, not simply the only one there.
    writeFile(entry(QStringLiteral("Otherstovplant")), marked(5).toByteArray());
    const ProgramImage before = m_image;

    run([&](CustomConfigurationDialog &dialog) {
        // With an empty description no row is clicked, and Apply is pressed without a choice.
        if (!choose.isEmpty()) {
            const int row = rowOf(dialog.list(), choose);
            // Inside the lambda a failed check leaves the lambda alone, so Apply is not pressed
            // and the comparisons below fail too.
            QVERIFY2(row >= 0, qPrintable(choose));
            clickRow(dialog.list(), row);
        }
        QTest::mouseClick(dialog.applyButton(), Qt::LeftButton);
    });

    QStringList shown;
    for (const RecordingPrompts::Message &m : m_prompts.messages) {
        const char *icon = m.icon == Icon::Error ? "error" : m.icon == Icon::Warning ? "warning" : "none";
        shown << QLatin1String(icon) + QLatin1Char('|') + m.title + QLatin1Char('|') + m.text;
    }
    // Compares the full list, so the order of the messages matters and an extra one fails.
    QCOMPARE(shown, messages);
    QCOMPARE(m_observer.tones, tones);
    QCOMPARE(m_loaded, loaded ? 1 : 0);
    QCOMPARE(m_prompts.dialogTitles, QStringList{Caption});
    QCOMPARE(m_dialogResult, int(QDialog::Accepted)); // Apply closes the dialog

    if (!loaded) {
        QCOMPARE(m_image, before);
    } else if (QTest::currentDataTag() == QByteArray("field out of range")) {
        // Expects the loaded entry with the one bad field set to 0 and all else as in the file,
        // not a refusal of the whole image.
        ProgramImage corrected = marked(7);
        corrected.setLimiterIndex(2, 0);
        QCOMPARE(m_image, corrected);
    } else {
        QCOMPARE(m_image.toByteArray(), content);
    }
}

void TestCustomConfiguration::missingFolderIsReportedAndListStaysEmpty()
{
    // Undoes the folder that init() created, so the action finds none.
    QDir(m_dir.path()).removeRecursively();
    // Starts at a value no list can give, so the later comparison with 0 also proves that the
    // dialog was reached.
    int rows = -1;
    bool visible = false;
    run([&](CustomConfigurationDialog &dialog) {
        rows = dialog.list()->topLevelItemCount();
        visible = dialog.isVisible();
        dialog.cancelButton()->click();
    });
    QCOMPARE(m_observer.tones, QList<Tone>{Tone::Failure});
    QCOMPARE(m_prompts.messages.size(), 1);
    QCOMPARE(m_prompts.messages[0].icon, Icon::Error);
    QCOMPARE(m_prompts.messages[0].title, QStringLiteral("Error"));
    QCOMPARE(m_prompts.messages[0].text, QStringLiteral("The Custom Configuration lost,Please reinstall Software...!"));
    QCOMPARE(m_prompts.dialogTitles, QStringList{Caption}); // the dialog still opens
    QVERIFY(visible);
    QCOMPARE(rows, 0);
    QCOMPARE(m_image, marked(1));
}

void TestCustomConfiguration::emptyFolderOpensWithoutAMessage()
{
    // The folder exists but holds no files. That is a normal state and must stay silent, unlike
    // the missing folder above.
    run([](CustomConfigurationDialog &dialog) { dialog.cancelButton()->click(); });
    QVERIFY(m_rowsShown.isEmpty());
    QVERIFY(m_prompts.messages.isEmpty());
    QVERIFY(m_observer.tones.isEmpty());
    QCOMPARE(m_prompts.dialogTitles, QStringList{Caption});
}

void TestCustomConfiguration::cancelLoadsNothing()
{
    writeFile(entry(QStringLiteral("Large Halltovplant")), marked(7).toByteArray());
    run([](CustomConfigurationDialog &dialog) {
        // Chooses a row first, so there is something that Escape could wrongly load.
        clickRow(dialog.list(), 0);
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    QCOMPARE(m_rowsShown, QStringList{QStringLiteral("Large Hall")});
    QCOMPARE(m_dialogResult, int(QDialog::Rejected));
    QCOMPARE(m_loaded, 0);
    QVERIFY(m_prompts.messages.isEmpty());
    QCOMPARE(m_image, marked(1));
}

void TestCustomConfiguration::entryGoneBeforeApply()
{
    writeFile(entry(QStringLiteral("Large Halltovplant")), marked(7).toByteArray());
    run([this](CustomConfigurationDialog &dialog) {
        clickRow(dialog.list(), 0);
        // Removes the file after the list was filled. The entry is read at Apply time, so the row
        // is still there but opening its file fails.
        QVERIFY(QFile::remove(entry(QStringLiteral("Large Halltovplant"))));
        dialog.applyButton()->click();
    });
    QCOMPARE(m_observer.tones, QList<Tone>{Tone::Failure});
    QCOMPARE(m_prompts.messages.size(), 1);
    QCOMPARE(m_prompts.messages[0].text, QStringLiteral("File Open Error...!"));
    // A failed open must leave the image in memory exactly as it was.
    QCOMPARE(m_image, marked(1));
}

// Supplies main() with an application object for the widgets; the generated code included after it
// completes the Q_OBJECT class defined above.
QTEST_MAIN(TestCustomConfiguration)
#include "tst_customconfiguration.moc"
