/*
 * Starts a virtual device, shows a window connected to its port, and drives that window with mouse
 * clicks. setUp() comes first; start() then calls startDevice(), makes the window and calls
 * showWindow(). Connecting and disconnecting lend the prompts an answer for the dialog,
 * double-click the device and check the session. A failed QVERIFY leaves only the method it stands
 * in, so the caller's next line still runs.
 */
#include "DeviceWindowRig.h"

#include "TestSettings.h"

#include <QWidget>

DeviceWindowRig::DeviceWindowRig(int deviceNumber)
    : deviceNumber(deviceNumber)
{ }

DeviceWindowRig::~DeviceWindowRig()
{
    stop();
}

void DeviceWindowRig::setUp()
{
    QVERIFY(m_settings.isValid());
    QVERIFY(m_files.isValid());
    keepSettingsIn(m_settings.path());
}

QString DeviceWindowRig::filePath(const QString &name) const
{
    return m_files.filePath(name);
}

bool DeviceWindowRig::startDevice(const DeviceState &state, const Options &options)
{
    m_log = std::make_unique<DeviceLog>();
    QString error;
    m_host = startLoggedDevice(*m_log,
                               HostOptions{
                                   .deviceId = deviceNumber,
                                   .linkPath = filePath(options.linkName),
                                   .pacing = options.pacing,
                               },
                               state, &error);
    // qFail() records the failure but does not return; the false result is what keeps start() from
    // using a null host.
    if (!m_host)
        QTest::qFail(qPrintable(QStringLiteral("the virtual device did not start: ") + error), __FILE__, __LINE__);
    return bool(m_host);
}

void DeviceWindowRig::showWindow(bool activate)
{
    m_window->show();
    if (activate) {
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    } else {
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
}

void DeviceWindowRig::stop()
{
    // Resetting an empty pointer does nothing, so the destructor may follow an explicit stop().
    m_window.reset();
    m_prompts.reset();
    m_host.reset();
    m_log.reset();
}

void DeviceWindowRig::connectThroughTheDeviceList(const std::function<int(QDialog &)> &answer)
{
    if (answer)
        m_prompts->onDialog = answer;
    else
        m_prompts->onDialog = [](QDialog &dialog) { return connectOnFirstPort(dialog); };
    doubleClickDevice(*m_window, deviceNumber);
    // Cleared at once, so that this answer cannot serve a later dialog.
    m_prompts->onDialog = nullptr;
    QVERIFY(m_window->session().connected);
}

void DeviceWindowRig::disconnectThroughTheDeviceList(const std::function<int(QDialog &)> &answer)
{
    if (answer)
        m_prompts->onDialog = answer;
    else
        m_prompts->onDialog = disconnectInDialog;
    doubleClickDevice(*m_window, deviceNumber);
    m_prompts->onDialog = nullptr;
    QVERIFY(!m_window->session().connected);
}

void DeviceWindowRig::openPage(int cellId)
{
    // For 1101 this looks for the child object named "cell1101"; a missing one fails the test
    // before the click uses the pointer.
    auto *cell = m_window->findChild<QWidget *>(QStringLiteral("cell%1").arg(cellId));
    QVERIFY2(cell, qPrintable(QString::number(cellId)));
    QTest::mouseClick(cell, Qt::LeftButton, {}, cell->rect().center());
}
