#include "ui/controls/EditFilter.h"
#include "ui/controls/FilteredEdit.h"
#include "ui/controls/FilteredTextEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

Q_DECLARE_METATYPE(EditKind)

namespace {

// A panel with two edits side by side, as the equaliser panels have.
struct Panel {
    QDialog dialog;
    FilteredEdit *edit;
    FilteredEdit *next;
    QPushButton *defaultButton;

    explicit Panel(EditKind kind)
    {
        edit = new FilteredEdit(kind, &dialog);
        next = new FilteredEdit(kind, &dialog);
        defaultButton = new QPushButton("OK", &dialog);
        defaultButton->setDefault(true);
        edit->setGeometry(10, 10, 80, 22);
        next->setGeometry(10, 40, 80, 22);
        defaultButton->setGeometry(10, 70, 80, 22);
        dialog.resize(120, 100);
        QObject::connect(defaultButton, &QPushButton::clicked, &dialog, &QDialog::accept);
        dialog.show();
        dialog.activateWindow();
    }
};

// Types text key by key; characters without a key of their own arrive as
// the text of an unnamed key, as a keyboard layout or compose key sends them.
void typeText(QWidget *widget, const QString &text)
{
    for (QChar ch : text) {
        if (ch.unicode() < 128) {
            QTest::keyClick(widget, char(ch.unicode()));
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &release);
    }
}

// A drag that enters the widget and is dropped on it.
void dragAndDrop(QWidget *target, const QString &text)
{
    QMimeData mime;
    mime.setText(text);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

} // namespace

class TestFilteredEdit : public QObject
{
    Q_OBJECT

private slots:
    void typedCharacters_data();
    void typedCharacters();
    void pastedText_data();
    void pastedText();
    void parenthesesNeverReachTheTextByAnyPath_data();
    void parenthesesNeverReachTheTextByAnyPath();
    void controlCharactersOfPastedText();
    void pasteIsCutToTheMaximumLength();
    void focusKeys_data();
    void focusKeys();
    void focusKeysDoNotReachTheDialog();
    void tabThatBroughtTheFocusDoesNotSendItAway();
    void leftReleaseSelectsAll();
    void rightClickGivesFocusAndSelectsAll();
    void multiLineKeepsLineBreaksAndDropsParentheses();
    void multiLineMaximumLength();
};

void TestFilteredEdit::typedCharacters_data()
{
    QTest::addColumn<EditKind>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");

    QTest::newRow("frequency 12k5") << EditKind::FrequencyQ << "12k5"
                                    << "12k5";
    QTest::newRow("frequency -3") << EditKind::FrequencyQ << "-3"
                                  << "3";
    QTest::newRow("frequency 1.2K Hz") << EditKind::FrequencyQ << "1.2K Hz"
                                       << "1.2K ";
    QTest::newRow("Q 0.40") << EditKind::FrequencyQ << "0.40"
                            << "0.40";
    QTest::newRow("level -3") << EditKind::Level << "-3"
                              << "-3";
    QTest::newRow("level Off") << EditKind::Level << "Off"
                               << "";
    QTest::newRow("level -12.5dB") << EditKind::Level << "-12.5dB"
                                   << "-12.5";
    QTest::newRow("crossover Off") << EditKind::Crossover << "Off"
                                   << "Off";
    QTest::newRow("crossover 2.5k") << EditKind::Crossover << "2.5k"
                                    << "2.5k";
    QTest::newRow("crossover OFF+") << EditKind::Crossover << "oFf+"
                                    << "oFf";
    QTest::newRow("delay 1.5ms") << EditKind::Delay << "1.5ms"
                                 << "1.5";
    QTest::newRow("delay -2") << EditKind::Delay << "-2"
                              << "2";
    QTest::newRow("text") << EditKind::Text << "Hall (left) #2"
                          << "Hall left #2";
    QTest::newRow("text outside ASCII") << EditKind::Text << QString::fromUtf8("Saal \u00e4")
                                        << QString::fromUtf8("Saal \u00e4");
}

void TestFilteredEdit::typedCharacters()
{
    QFETCH(EditKind, kind);
    QFETCH(QString, typed);
    QFETCH(QString, kept);

    FilteredEdit edit(kind);
    typeText(&edit, typed);
    QCOMPARE(edit.text(), kept);

    // Backspace and the other control keys still reach the edit.
    if (!kept.isEmpty()) {
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QCOMPARE(edit.text(), kept.chopped(1));
    }
}

void TestFilteredEdit::pastedText_data()
{
    typedCharacters_data();
}

void TestFilteredEdit::pastedText()
{
    QFETCH(EditKind, kind);
    QFETCH(QString, typed);
    QFETCH(QString, kept);

    FilteredEdit edit(kind);
    QGuiApplication::clipboard()->setText(typed);
    QTest::keySequence(&edit, QKeySequence::Paste);
    QCOMPARE(edit.text(), kept);
}

void TestFilteredEdit::parenthesesNeverReachTheTextByAnyPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<EditKind>("kind");
    QTest::addColumn<QString>("offered");
    QTest::addColumn<QString>("kept");

    const QStringList paths{"typed", "paste key", "context menu", "drop", "input method", "insertFiltered"};
    for (const QString &path : paths) {
        QTest::addRow("text, %s", qPrintable(path))
            << path << EditKind::Text << QStringLiteral("Main (FOH) )(") << QStringLiteral("Main FOH ");
        QTest::addRow("frequency, %s", qPrintable(path))
            << path << EditKind::FrequencyQ << QStringLiteral("1x(2)k") << QStringLiteral("12k");
    }
    // AltGr arrives as Ctrl+Alt with the character as text.
    QTest::newRow("text, AltGr") << "AltGr" << EditKind::Text << QStringLiteral("a(b)") << QStringLiteral("ab");
    QTest::newRow("level, AltGr") << "AltGr" << EditKind::Level << QStringLiteral("-1k") << QStringLiteral("-1");
    // A paste by a way this class does not know still leaves no parenthesis
    // in a name or information text.
    QTest::newRow("text, unfiltered paste")
        << "unfiltered paste" << EditKind::Text << QStringLiteral("Main (FOH) )(") << QStringLiteral("Main FOH ");
}

void TestFilteredEdit::parenthesesNeverReachTheTextByAnyPath()
{
    QFETCH(QString, path);
    QFETCH(EditKind, kind);
    QFETCH(QString, offered);
    QFETCH(QString, kept);

    QWidget window;
    auto *edit = new FilteredEdit(kind, &window);
    edit->resize(200, 24);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    edit->setFocus();

    if (path == "typed") {
        QTest::keyClicks(edit, offered);
    } else if (path == "paste key") {
        QGuiApplication::clipboard()->setText(offered);
        QTest::keySequence(edit, QKeySequence::Paste);
    } else if (path == "context menu") {
        QGuiApplication::clipboard()->setText(offered);
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5), edit->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(edit, &event);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QAction *paste = nullptr;
        for (QAction *a : menu->actions()) {
            if (a->text().startsWith(QLineEdit::tr("&Paste")))
                paste = a;
        }
        QVERIFY(paste);
        paste->trigger();
        menu->close();
    } else if (path == "drop") {
        dragAndDrop(edit, offered);
    } else if (path == "input method") {
        QInputMethodEvent event;
        event.setCommitString(offered);
        QApplication::sendEvent(edit, &event);
    } else if (path == "AltGr") {
        for (QChar ch : offered)
            QTest::keyClick(edit, char(ch.unicode()), Qt::ControlModifier | Qt::AltModifier);
    } else if (path == "unfiltered paste") {
        QGuiApplication::clipboard()->setText(offered);
        edit->QLineEdit::paste();
    } else if (path == "insertFiltered") {
        edit->insertFiltered(offered);
    }
    QCOMPARE(edit->text(), kept);
}

void TestFilteredEdit::controlCharactersOfPastedText()
{
    QCOMPARE(EditFilter::filtered(EditKind::Text, "a\tb\r\nc"), QStringLiteral("abc"));
    QCOMPARE(EditFilter::filtered(EditKind::Text, "a\tb\r\nc\rd", true), QStringLiteral("ab\nc\nd"));
    QCOMPARE(EditFilter::filtered(EditKind::Delay, " 1.5\n"), QStringLiteral(" 1.5"));
}

void TestFilteredEdit::pasteIsCutToTheMaximumLength()
{
    FilteredEdit edit(EditKind::FrequencyQ);
    edit.setMaxLength(5);
    QGuiApplication::clipboard()->setText("1x2y3z4k5678");
    QTest::keySequence(&edit, QKeySequence::Paste);
    QCOMPARE(edit.text(), QStringLiteral("1234k"));
    QTest::keyClicks(&edit, "9");
    QCOMPARE(edit.text(), QStringLiteral("1234k"));
}

void TestFilteredEdit::focusKeys_data()
{
    QTest::addColumn<EditKind>("kind");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("focusAfter"); // "panel", "next", "edit"

    QTest::newRow("frequency Tab") << EditKind::FrequencyQ << int(Qt::Key_Tab) << "panel";
    QTest::newRow("frequency Enter") << EditKind::FrequencyQ << int(Qt::Key_Return) << "panel";
    QTest::newRow("level keypad Enter") << EditKind::Level << int(Qt::Key_Enter) << "panel";
    QTest::newRow("crossover Escape") << EditKind::Crossover << int(Qt::Key_Escape) << "panel";
    QTest::newRow("crossover Backtab") << EditKind::Crossover << int(Qt::Key_Backtab) << "panel";
    QTest::newRow("delay Tab moves on") << EditKind::Delay << int(Qt::Key_Tab) << "next";
    QTest::newRow("delay Enter") << EditKind::Delay << int(Qt::Key_Return) << "panel";
    QTest::newRow("delay Escape") << EditKind::Delay << int(Qt::Key_Escape) << "panel";
    QTest::newRow("text Tab moves on") << EditKind::Text << int(Qt::Key_Tab) << "next";
}

void TestFilteredEdit::focusKeys()
{
    QFETCH(EditKind, kind);
    QFETCH(int, key);
    QFETCH(QString, focusAfter);

    Panel panel(kind);
    QVERIFY(QTest::qWaitForWindowActive(&panel.dialog));
    panel.edit->setFocus();
    QTest::keyClicks(panel.edit, "5");
    QSignalSpy released(panel.edit, &FilteredEdit::focusKeyReleased);
    QSignalSpy finished(panel.edit, &QLineEdit::editingFinished);

    QTest::keyPress(panel.edit, Qt::Key(key));
    if (focusAfter == "panel") {
        // The press alone ends nothing; the release hands the focus over.
        QVERIFY(panel.edit->hasFocus());
        QCOMPARE(released.count(), 0);
    }
    QTest::keyRelease(QApplication::focusWidget(), Qt::Key(key));

    if (focusAfter == "panel") {
        QVERIFY(panel.dialog.hasFocus());
        QCOMPARE(released.count(), 1);
        QCOMPARE(released.first().first().toInt(), key);
        // The panel commits when the field loses the focus, once.
        QCOMPARE(finished.count(), 1);
        QCOMPARE(panel.edit->text(), QStringLiteral("5"));
    } else {
        QVERIFY(panel.next->hasFocus());
        QCOMPARE(released.count(), 0);
    }
}

void TestFilteredEdit::focusKeysDoNotReachTheDialog()
{
    // Enter and Escape end the entry in the field; they neither press the
    // default button nor close the dialog.
    Panel panel(EditKind::FrequencyQ);
    QVERIFY(QTest::qWaitForWindowActive(&panel.dialog));
    panel.edit->setFocus();
    QSignalSpy accepted(&panel.dialog, &QDialog::accepted);
    QSignalSpy rejected(&panel.dialog, &QDialog::rejected);
    QTest::keyClick(panel.edit, Qt::Key_Return);
    panel.edit->setFocus();
    QTest::keyClick(panel.edit, Qt::Key_Escape);
    QCOMPARE(accepted.count(), 0);
    QCOMPARE(rejected.count(), 0);
    QVERIFY(panel.dialog.isVisible());
}

void TestFilteredEdit::tabThatBroughtTheFocusDoesNotSendItAway()
{
    Panel panel(EditKind::FrequencyQ);
    QVERIFY(QTest::qWaitForWindowActive(&panel.dialog));
    panel.edit->setFocus(Qt::TabFocusReason);
    QTest::keyRelease(panel.edit, Qt::Key_Tab);
    QVERIFY(panel.edit->hasFocus());
}

void TestFilteredEdit::leftReleaseSelectsAll()
{
    Panel panel(EditKind::FrequencyQ);
    QVERIFY(QTest::qWaitForWindowActive(&panel.dialog));
    panel.edit->setText("12.5k");
    QTest::mouseClick(panel.edit, Qt::LeftButton, {}, QPoint(5, 10));
    QVERIFY(panel.edit->hasFocus());
    QCOMPARE(panel.edit->selectedText(), QStringLiteral("12.5k"));
}

void TestFilteredEdit::rightClickGivesFocusAndSelectsAll()
{
    Panel panel(EditKind::Level);
    QVERIFY(QTest::qWaitForWindowActive(&panel.dialog));
    panel.edit->setText("-3.5");
    panel.next->setFocus();
    QTest::mouseClick(panel.edit, Qt::RightButton, {}, QPoint(5, 10));
    if (QWidget *menu = QApplication::activePopupWidget())
        menu->close();
    QVERIFY(panel.edit->hasFocus());
    QCOMPARE(panel.edit->selectedText(), QStringLiteral("-3.5"));
}

void TestFilteredEdit::multiLineKeepsLineBreaksAndDropsParentheses()
{
    FilteredTextEdit edit;
    QTest::keyClicks(&edit, "Rack (1)");
    QTest::keyClick(&edit, Qt::Key_Return);
    QTest::keyClicks(&edit, "ok");
    QCOMPARE(edit.toPlainText(), QStringLiteral("Rack 1\nok"));

    QGuiApplication::clipboard()->setText("\r\n(A)\tB");
    QTest::keySequence(&edit, QKeySequence::Paste);
    QCOMPARE(edit.toPlainText(), QStringLiteral("Rack 1\nok\nAB"));

    dragAndDrop(edit.viewport(), ")(C");
    QVERIFY(!edit.toPlainText().contains('('));
    QVERIFY(!edit.toPlainText().contains(')'));
    QVERIFY(edit.toPlainText().contains('C'));

    QTest::keyClick(&edit, '(', Qt::ControlModifier | Qt::AltModifier);
    QVERIFY(!edit.toPlainText().contains('('));

    QInputMethodEvent event;
    event.setCommitString("(D)");
    QApplication::sendEvent(&edit, &event);
    QVERIFY(!edit.toPlainText().contains('('));
    QVERIFY(edit.toPlainText().contains('D'));
}

void TestFilteredEdit::multiLineMaximumLength()
{
    FilteredTextEdit edit;
    edit.setMaxLength(256);
    QGuiApplication::clipboard()->setText(QString(300, 'x'));
    QTest::keySequence(&edit, QKeySequence::Paste);
    QCOMPARE(edit.toPlainText().size(), 256);
    QTest::keyClicks(&edit, "yz");
    QTest::keyClick(&edit, Qt::Key_Return);
    QCOMPARE(edit.toPlainText(), QString(256, 'x'));

    // With a selection the typed character replaces it.
    edit.selectAll();
    QTest::keyClicks(&edit, "q");
    QCOMPARE(edit.toPlainText(), QStringLiteral("q"));
}

QTEST_MAIN(TestFilteredEdit)
#include "tst_filterededit.moc"
