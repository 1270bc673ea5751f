#include "ui/controls/BmpMenuOwner.h"
#include "ui/controls/CBmpMenu.h"

#include <QApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// A main window stand-in that records what the menu tells it.
class Owner : public QWidget, public BmpMenuOwner
{
public:
    QList<int> commands;
    QList<QChar> unmatched;
    int inits = 0;
    int entered = 0;
    int exited = 0;
    CharAnswer answer;

    void menuCommand(int command) override { commands.append(command); }
    void menuInit(const BmpMenuModel &, bool) override { ++inits; }
    void menuLoopEntered() override { ++entered; }
    void menuLoopExited() override { ++exited; }
    CharAnswer menuChar(QChar ch, const BmpMenuModel &) override
    {
        unmatched.append(ch);
        return answer;
    }
};

QPixmap picture(const QColor &colour)
{
    QPixmap p(16, 16);
    p.fill(colour);
    return p;
}

// The main window's Device menu, offline: the first two items grayed.
BmpMenuModel deviceMenu(bool connected)
{
    BmpMenuModel menu;
    menu.addItem("Device Information", 32772);
    menu.addItem("Panel Lock", 32775);
    menu.addItem("Externtion Devices", 32773);
    menu.setPictures(0, picture(Qt::blue));
    menu.setPictures(1, picture(Qt::red));
    menu.setEnabled(32772, connected);
    menu.setEnabled(32775, connected);
    menu.setEnabled(32773, false);
    return menu;
}

BmpMenuModel programMenu(bool connected)
{
    BmpMenuModel menu;
    menu.addItem("&Program Restore", 65535);
    menu.addItem("&Program List ", 32771);
    menu.setEnabled(65535, connected);
    menu.setEnabled(32771, connected);
    return menu;
}

QRect screenArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

} // namespace

class TestCBmpMenu : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void grayedItemCannotBeChosenByClick();
    void grayedItemCannotBeChosenByMnemonic();
    void clickChoosesAndThePostedCommandReachesTheOwner();
    void mnemonicIsCaseInsensitive();
    void severalMnemonicMatchesMoveTheHighlight();
    void unmatchedMnemonicAsksTheOwner();
    void enterChoosesTheHighlightedItem();
    void escapeClosesWithoutCommand_data();
    void escapeClosesWithoutCommand();
    void ownerGoingAwayClosesTheMenu();
    void clickOutsideClosesWithoutCommand();
    void activatingAnotherWindowCloses();
    void trackRunsUntilTheMenuCloses();
    void trackWithoutOwnerShowsNothing();
    void placementAtTheEdges_data();
    void placementAtTheEdges();
    void popupNearTheBottomRightOpensUpAndLeft();
    void submenuPlacement_data();
    void submenuPlacement();
    void submenuOpensClosesAndChooses();
    void mnemonicsOfTheItemTexts();

private:
    Owner *m_owner = nullptr;
};

void TestCBmpMenu::init()
{
    m_owner = new Owner;
    m_owner->resize(300, 200);
    m_owner->show();
    m_owner->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_owner));
}

void TestCBmpMenu::cleanup()
{
    delete m_owner;
    m_owner = nullptr;
    QVERIFY(!QApplication::activePopupWidget());
}

void TestCBmpMenu::grayedItemCannotBeChosenByClick()
{
    CBmpMenu menu;
    menu.attach(deviceMenu(false));
    QSignalSpy chosen(&menu, &CBmpMenu::commandChosen);
    QVERIFY(menu.popup(100, 100, m_owner));
    QVERIFY(menu.isOpen());

    for (int position : {0, 1, 2})
        QTest::mouseClick(menu.popupWidget(), Qt::LeftButton, {}, menu.itemRect(position).center());
    QVERIFY(menu.isOpen());
    QCOMPARE(chosen.count(), 0);

    menu.cancel();
    QCoreApplication::processEvents();
    QVERIFY(m_owner->commands.isEmpty());
    QVERIFY(!menu.chosenCommand());
}

void TestCBmpMenu::grayedItemCannotBeChosenByMnemonic()
{
    CBmpMenu menu;
    menu.attach(programMenu(false));
    QSignalSpy chosen(&menu, &CBmpMenu::commandChosen);
    QVERIFY(menu.popup(100, 100, m_owner));
    QTest::keyClick(menu.popupWidget(), Qt::Key_P);
    QVERIFY(menu.isOpen());
    QCOMPARE(chosen.count(), 0);
    QCOMPARE(menu.highlighted(), -1);
    // A grayed item's letter counts as no match.
    QCOMPARE(m_owner->unmatched, QList<QChar>{QChar('p')});
    menu.cancel();
}

void TestCBmpMenu::clickChoosesAndThePostedCommandReachesTheOwner()
{
    CBmpMenu menu;
    menu.attach(deviceMenu(true));
    QSignalSpy chosen(&menu, &CBmpMenu::commandChosen);
    QSignalSpy closed(&menu, &CBmpMenu::closed);
    QVERIFY(menu.popup(100, 100, m_owner));
    QCOMPARE(m_owner->inits, 1);
    QCOMPARE(m_owner->entered, 1);

    QTest::mouseClick(menu.popupWidget(), Qt::LeftButton, {}, menu.itemRect(1).center());
    QVERIFY(!menu.isOpen());
    QCOMPARE(closed.count(), 1);
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.first().first().toInt(), 32775);
    QCOMPARE(menu.chosenCommand(), std::optional<int>(32775));
    QCOMPARE(m_owner->exited, 1);

    // Posted: it arrives through the owner's event queue, after the close.
    QVERIFY(m_owner->commands.isEmpty());
    QTRY_COMPARE(m_owner->commands, QList<int>{32775});
}

void TestCBmpMenu::mnemonicIsCaseInsensitive()
{
    BmpMenuModel model;
    model.addItem("&Device Information", 32772);
    model.addItem("Panel &Lock", 32775);
    CBmpMenu menu;
    menu.attach(model);
    QVERIFY(menu.popup(100, 100, m_owner));
    QTest::keyClick(menu.popupWidget(), Qt::Key_L, Qt::ShiftModifier); // "L"
    QVERIFY(!menu.isOpen());
    QCOMPARE(menu.chosenCommand(), std::optional<int>(32775));
}

void TestCBmpMenu::severalMnemonicMatchesMoveTheHighlight()
{
    BmpMenuModel model;
    model.addItem("&Alpha", 1);
    model.addItem("&apple", 2);
    model.addItem("&Beta", 3);
    model.addItem("&Avocado", 4);
    model.addItem("&Apricot", 5);
    model.setEnabled(5, false);
    CBmpMenu menu;
    menu.attach(model);
    QSignalSpy highlight(&menu, &CBmpMenu::highlightChanged);
    QVERIFY(menu.popup(100, 100, m_owner));

    QWidget *popup = menu.popupWidget();
    QTest::keyClick(popup, Qt::Key_A);
    QCOMPARE(menu.highlighted(), 0);
    QTest::keyClick(popup, Qt::Key_A);
    QCOMPARE(menu.highlighted(), 1);
    QTest::keyClick(popup, Qt::Key_A);
    QCOMPARE(menu.highlighted(), 3); // the grayed "Apricot" is passed over
    QTest::keyClick(popup, Qt::Key_A);
    QCOMPARE(menu.highlighted(), 0);
    QVERIFY(menu.isOpen());
    QCOMPARE(highlight.count(), 4);

    QTest::keyClick(popup, Qt::Key_Return);
    QCOMPARE(menu.chosenCommand(), std::optional<int>(1));
}

void TestCBmpMenu::unmatchedMnemonicAsksTheOwner()
{
    CBmpMenu menu;
    menu.attach(programMenu(true));
    QVERIFY(menu.popup(100, 100, m_owner));
    QTest::keyClick(menu.popupWidget(), Qt::Key_X);
    QVERIFY(menu.isOpen());
    QCOMPARE(m_owner->unmatched, QList<QChar>{QChar('x')});

    m_owner->answer = {BmpMenuOwner::CharAnswer::Execute, 1};
    QTest::keyClick(menu.popupWidget(), Qt::Key_Y);
    QCOMPARE(menu.chosenCommand(), std::optional<int>(32771));

    CBmpMenu other;
    other.attach(programMenu(true));
    m_owner->answer = {BmpMenuOwner::CharAnswer::Close, -1};
    QVERIFY(other.popup(100, 100, m_owner));
    QTest::keyClick(other.popupWidget(), Qt::Key_Z);
    QVERIFY(!other.isOpen());
    QVERIFY(!other.chosenCommand());
}

void TestCBmpMenu::enterChoosesTheHighlightedItem()
{
    BmpMenuModel model = deviceMenu(true);
    model.addSeparator();
    model.addItem("Last", 7);
    CBmpMenu menu;
    menu.attach(model);
    QVERIFY(menu.popup(100, 100, m_owner));
    QWidget *popup = menu.popupWidget();

    QTest::keyClick(popup, Qt::Key_Return); // nothing highlighted yet
    QVERIFY(menu.isOpen());
    QTest::keyClick(popup, Qt::Key_Down);
    QCOMPARE(menu.highlighted(), 0);
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Down); // over the grayed item and the separator
    QCOMPARE(menu.highlighted(), 4);
    QTest::keyClick(popup, Qt::Key_Down);
    QCOMPARE(menu.highlighted(), 0);
    QTest::keyClick(popup, Qt::Key_Up);
    QCOMPARE(menu.highlighted(), 4);
    QTest::keyClick(popup, Qt::Key_Enter);
    QCOMPARE(menu.chosenCommand(), std::optional<int>(7));
}

void TestCBmpMenu::escapeClosesWithoutCommand_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Escape") << int(Qt::Key_Escape);
    QTest::newRow("Alt") << int(Qt::Key_Alt);
}

void TestCBmpMenu::escapeClosesWithoutCommand()
{
    QFETCH(int, key);
    CBmpMenu menu;
    menu.attach(deviceMenu(true));
    QSignalSpy closed(&menu, &CBmpMenu::closed);
    QVERIFY(menu.popup(100, 100, m_owner));
    QTest::keyClick(menu.popupWidget(), Qt::Key_Down);
    QTest::keyClick(menu.popupWidget(), Qt::Key(key));
    QVERIFY(!menu.isOpen());
    QCOMPARE(closed.count(), 1);
    QVERIFY(!menu.chosenCommand());
    QCoreApplication::processEvents();
    QVERIFY(m_owner->commands.isEmpty());
    QCOMPARE(m_owner->exited, 1);
}

void TestCBmpMenu::ownerGoingAwayClosesTheMenu()
{
    auto *owner = new Owner;
    owner->show();
    CBmpMenu menu;
    menu.attach(deviceMenu(true));
    QTimer::singleShot(0, owner, [owner] { delete owner; });
    QVERIFY(menu.track(100, 100, owner));
    QVERIFY(!menu.isOpen());
    QVERIFY(!menu.chosenCommand());
}

void TestCBmpMenu::clickOutsideClosesWithoutCommand()
{
    CBmpMenu menu;
    menu.attach(deviceMenu(true));
    QVERIFY(menu.popup(100, 100, m_owner));
    QWidget *popup = menu.popupWidget();
    QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(popup->width() + 40, popup->height() + 40));
    QVERIFY(!menu.isOpen());
    QVERIFY(!menu.chosenCommand());
    QCoreApplication::processEvents();
    QVERIFY(m_owner->commands.isEmpty());
}

void TestCBmpMenu::activatingAnotherWindowCloses()
{
    CBmpMenu menu;
    menu.attach(deviceMenu(true));
    QVERIFY(menu.popup(100, 100, m_owner));
    QWidget other;
    other.show();
    other.activateWindow();
    QTRY_VERIFY(!menu.isOpen());
    QVERIFY(!menu.chosenCommand());
}

void TestCBmpMenu::trackRunsUntilTheMenuCloses()
{
    CBmpMenu menu;
    menu.attach(deviceMenu(true));
    // The operator's key press arrives while track() runs its loop.
    QTimer::singleShot(0, this, [] {
        QWidget *popup = QApplication::activePopupWidget();
        QVERIFY(popup);
        QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Return);
    });
    QVERIFY(menu.track(120, 80, m_owner));
    QVERIFY(!menu.isOpen());
    QCOMPARE(menu.chosenCommand(), std::optional<int>(32775));
    QTRY_COMPARE(m_owner->commands, QList<int>{32775});
}

void TestCBmpMenu::trackWithoutOwnerShowsNothing()
{
    CBmpMenu menu;
    menu.attach(deviceMenu(true));
    QVERIFY(!menu.track(10, 10, nullptr));
    QVERIFY(!menu.isOpen());
}

void TestCBmpMenu::placementAtTheEdges_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QPoint>("placed");

    // Screen 800 x 600, popup 150 x 60.
    QTest::newRow("room everywhere") << QPoint(100, 100) << QPoint(100, 100);
    QTest::newRow("exactly fits") << QPoint(650, 540) << QPoint(650, 540);
    QTest::newRow("right edge") << QPoint(700, 100) << QPoint(550, 100);
    QTest::newRow("bottom edge") << QPoint(100, 590) << QPoint(100, 530);
    QTest::newRow("bottom-right corner") << QPoint(790, 590) << QPoint(640, 530);
    QTest::newRow("above the top") << QPoint(100, -40) << QPoint(100, 0);
    QTest::newRow("left of the left") << QPoint(-30, 100) << QPoint(0, 100);
}

void TestCBmpMenu::placementAtTheEdges()
{
    QFETCH(QPoint, at);
    QFETCH(QPoint, placed);
    QCOMPARE(CBmpMenu::placeTopLevel(at, QSize(150, 60), QRect(0, 0, 800, 600)), placed);
}

void TestCBmpMenu::popupNearTheBottomRightOpensUpAndLeft()
{
    const QRect area = screenArea();
    const QPoint at(area.right() - 5, area.bottom() - 5);
    CBmpMenu menu;
    menu.attach(programMenu(true));
    QVERIFY(menu.popup(at.x(), at.y(), m_owner));
    const QRect geometry = menu.popupWidget()->geometry();
    QCOMPARE(geometry.topLeft(), at - QPoint(geometry.width(), geometry.height()));
    QVERIFY(area.contains(geometry));
    menu.cancel();
}

void TestCBmpMenu::submenuPlacement_data()
{
    QTest::addColumn<QRect>("item");
    QTest::addColumn<QPoint>("placed");

    // Screen 800 x 600, submenu 150 x 100, parent item 120 x 20.
    QTest::newRow("right, down") << QRect(100, 100, 120, 20) << QPoint(220, 100);
    QTest::newRow("right, up") << QRect(100, 550, 120, 20) << QPoint(220, 470);
    QTest::newRow("left, down") << QRect(600, 100, 120, 20) << QPoint(450, 100);
    QTest::newRow("left, up") << QRect(600, 550, 120, 20) << QPoint(450, 470);
}

void TestCBmpMenu::submenuPlacement()
{
    QFETCH(QRect, item);
    QFETCH(QPoint, placed);
    QCOMPARE(CBmpMenu::placeSubmenu(item, QSize(150, 100), QRect(0, 0, 800, 600)), placed);
}

void TestCBmpMenu::submenuOpensClosesAndChooses()
{
    BmpMenuModel model;
    model.addItem("&First", 1);
    BmpMenuModel &more = model.addSubmenu("&More");
    more.addItem("I&nner", 21);
    more.addItem("In&ner grayed", 22);
    more.setEnabled(22, false);
    CBmpMenu menu;
    menu.attach(model);
    QSignalSpy chosen(&menu, &CBmpMenu::commandChosen);
    QVERIFY(menu.popup(100, 100, m_owner));
    QWidget *popup = menu.popupWidget();

    // Right opens the highlighted item's submenu beside it, Left closes only it.
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Down);
    QCOMPARE(menu.highlighted(), 1);
    QTest::keyClick(popup, Qt::Key_Right);
    CBmpMenu *child = menu.openChild();
    QVERIFY(child && child->isOpen());
    const QRect parentRow(popup->mapToGlobal(menu.itemRect(1).topLeft()), menu.itemRect(1).size());
    QCOMPARE(child->popupWidget()->geometry().topLeft(), QPoint(parentRow.right() + 1, parentRow.top()));
    QCOMPARE(child->highlighted(), 0);
    QTest::keyClick(child->popupWidget(), Qt::Key_Left);
    QVERIFY(!menu.openChild());
    QVERIFY(menu.isOpen());

    // Resting the pointer on the item opens it; a mnemonic in it chooses,
    // and the command reaches the owner of the whole chain.
    QTest::mouseMove(popup->windowHandle(), menu.itemRect(1).center());
    child = menu.openChild();
    QVERIFY(child && child->isOpen());
    QTest::mouseMove(popup->windowHandle(), menu.itemRect(0).center());
    QTRY_VERIFY(!menu.openChild());
    QTest::keyClick(popup, Qt::Key_M); // "&More" opens, it has a submenu
    QPointer<CBmpMenu> opened = menu.openChild();
    QVERIFY(opened);
    QTest::keyClick(opened->popupWidget(), Qt::Key_N); // the grayed "In&ner" does not count
    QVERIFY(!menu.isOpen());
    QVERIFY(!opened || !opened->isOpen());
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.first().first().toInt(), 21);
    QTRY_COMPARE(m_owner->commands, QList<int>{21});
}

void TestCBmpMenu::mnemonicsOfTheItemTexts()
{
    QCOMPARE(BmpMenuModel::mnemonicOf("&Program List "), QChar('P'));
    QCOMPARE(BmpMenuModel::mnemonicOf("Panel &Lock"), QChar('L'));
    QCOMPARE(BmpMenuModel::mnemonicOf("Save && &Exit"), QChar('E'));
    QCOMPARE(BmpMenuModel::mnemonicOf("Device Information"), QChar());
    QCOMPARE(BmpMenuModel::mnemonicOf("Trailing &"), QChar());
}

QTEST_MAIN(TestCBmpMenu)
#include "tst_cbmpmenu.moc"
