#include "MainWindow.h"

#include "ChannelMatrix.h"
#include "CommandButtons.h"
#include "DeferredAction.h"
#include "DeviceList.h"
#include "EditCommands.h"
#include "EditHistory.h"
#include "GraphHandles.h"
#include "GraphMenu.h"
#include "GraphView.h"
#include "LinkStatusDisplay.h"
#include "MainWindowLayout.h"
#include "MeterDisplay.h"
#include "PanelLockAction.h"
#include "PanelPages.h"
#include "PictureView.h"
#include "RoutingDialogs.h"
#include "StatusLines.h"
#include "SystemBlock.h"
#include "UserPrompts.h"

#include "link/CommandBodies.h"
#include "link/ExitFarewell.h"
#include "link/LineRecord.h"
#include "link/PortLink.h"
#include "link/SerialPortLink.h"
#include "link/Waiter.h"
#include "model/LinkGroups.h"
#include "model/ProgramImage.h"
#include "resources/Artwork.h"
#include "ui/controls/OwnerDrawListBox.h"
#include "ui/dialogs/ConnectDialog.h"
#include "ui/dialogs/DeviceInfoDialog.h"
#include "ui/dialogs/ExitConfirmDialog.h"
#include "ui/dialogs/ProgramListDialog.h"
#include "ui/dialogs/RestoreProgramDialog.h"
#include "ui/panels/PanelFactory.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>

namespace L = MainWindowLayout;

namespace {

constexpr int DeferredRefreshMs = 100;
constexpr int MeterTickMs = 100;

} // namespace

MainWindow::MainWindow(ProgramImage &image, Parts parts, QWidget *parent)
    : QDialog(parent)
    , m_image(image)
    , m_units(DialogUnits::standard())
    , m_cursor(this)
    , m_ports(parts.ports)
{
    if (!parts.link) {
        auto link = std::make_unique<PortLink>();
        link->setGathering(SerialPortLink::MeterGatherMs);
        m_ownLink = std::move(link);
    }
    if (!parts.waiter)
        m_ownWaiter = std::make_unique<BlockingWaiter>();
    if (!parts.prompts)
        m_ownPrompts = std::make_unique<UserPrompts>();
    m_link = parts.link ? parts.link : m_ownLink.get();
    m_waiter = parts.waiter ? parts.waiter : m_ownWaiter.get();
    m_prompts = parts.prompts ? parts.prompts : m_ownPrompts.get();
    m_controller = std::make_unique<DeviceController>(*m_link, *m_waiter, m_session, m_image, *this, this);
    m_files = std::make_unique<ConfigFileActions>(this, m_image, *m_prompts, *this,
                                                  [this] { programReplaced(ProgramReplacement::FileOpen); });
    m_catalogue = std::make_unique<CustomConfigurationActions>(
        this, m_image, *m_prompts, *this, [this] { programReplaced(ProgramReplacement::Catalogue); },
        parts.catalogueBase);
    m_memory = std::make_unique<ProgramMemoryContext>(
        ProgramMemoryContext{*m_link, *m_waiter, m_session, *this, m_image, *m_prompts, m_slotStatus});
    // The program list's own port is written into the record too.
    m_memory->makeListLink = [this, make = parts.makeListLink]() -> std::unique_ptr<SerialLink> {
        std::unique_ptr<SerialLink> link = make ? make() : std::make_unique<PortLink>();
        if (auto *port = qobject_cast<PortLink *>(link.get()); port && m_record)
            m_record->watch(*port, "list");
        return link;
    };
    m_routingDialogs = std::make_unique<RoutingDialogs>(this, m_image, *m_controller, *m_prompts);
    m_history = std::make_unique<EditHistory>(
        EditHistory::Parts{m_image, m_bandFlags, *m_controller, m_session, *this, [this] { refreshRestored(); }});
    m_backdrop = std::make_unique<BackdropControl>(
        this, [this](bool toolWindow) { setToolWindowStyle(toolWindow); }, parts.backdrop, parts.backdropStepMs);
    connect(m_backdrop.get(), &BackdropControl::changed, this, &MainWindow::stabilize);
    m_refresh = new DeferredAction(
        DeferredRefreshMs, [this] { redrawViews(); }, this);

    setObjectName(QStringLiteral("MainWindow"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFont(DialogUnits::dialogFont());
    setFixedSize(m_units.size(L::Window.width(), L::Window.height()));
    setWindowTitle(QLatin1String(Caption));
    setWindowIcon(QIcon(Artwork::programIcon(64)));
    m_cursor.start();

    StatusLines::build(this, m_units, m_connectionStatus, m_commandStatus);
    m_graphView = new GraphView(m_units, this);
    m_graphView->showGraph(m_graph);
    m_graphMenu = std::make_unique<GraphMenu>(
        m_graphView->picture(), *this, *m_prompts, *this,
        [this] {
            refreshAll();
            deferredRefresh();
        },
        m_history.get());
    connect(m_graphMenu.get(), &GraphMenu::overlayChanged, this, &MainWindow::redrawViews);
    m_graphHandles = std::make_unique<GraphHandles>(m_graphView->picture(), *m_history, [this]() -> BandEditor * {
        // Only the equaliser pages have handles.
        const Page page = m_selection.activePage;
        if (page != Page::InputPeq && page != Page::OutputPeq)
            return nullptr;
        EditorPanel *shown = m_pages ? m_pages->built(panelKindOf(page)) : nullptr;
        return shown ? shown->bandEditor() : nullptr;
    });
    m_graphView->picture()->setDecoration([this](QPainter &painter) {
        if (m_graphHandles)
            m_graphHandles->paint(painter);
    });
    m_editCommands = std::make_unique<EditCommands>(this, *m_history, m_session, *m_prompts, *this);
    {
        const QList<QAction *> commands = m_editCommands->menuActions();
        m_graphMenu->addCommands(commands.mid(0, 1));
        m_graphMenu->addCommands(commands.mid(1));
        connect(m_graphMenu->menu(), &QMenu::aboutToShow, m_editCommands.get(), &EditCommands::stabilize);
    }
    m_devices = buildDeviceList(this, m_units);
    connect(m_devices, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { openConnectDialog(m_devices->row(item) + 1); });
    m_meters = new MeterDisplay(this, m_units);
    buildSystemBlock();
    buildButtons();
    m_pages = std::make_unique<PanelPages>(this, m_units, *this);

    // Output-A's crossover cell is the selected cell at start. Only its
    // panel is made now; the others when first needed.
    m_matrix->select(1013);
    m_pages->panel(EditorPanel::Kind::Crossover, false)->show();
    refreshBuiltPanels();

    m_meterTimer.setInterval(MeterTickMs);
    m_meterTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_meterTimer, &QTimer::timeout, this, [this] { m_controller->meterTick(); });

    m_backdrop->start();
    stabilize();
    m_refresh->arm();
}

MainWindow::~MainWindow()
{
    // Hidden while every part still lives: an entry still open in a panel
    // is taken on this last focus loss, not after the device link is gone.
    hide();
    m_meterTimer.stop();
    m_backdrop->destroy();
}

QString MainWindow::startRecord(const QString &path)
{
    stopRecord();
    QString error;
    const QString version = QCoreApplication::applicationVersion();
    m_record = LineRecord::create(
        path, version.isEmpty() ? QStringLiteral("corvane") : QLatin1String("corvane ") + version, &error);
    if (!m_record)
        return error;
    if (auto *port = qobject_cast<PortLink *>(m_link))
        m_record->watch(*port, "main");
    return {};
}

void MainWindow::stopRecord()
{
    m_record.reset();
}

QString MainWindow::recordPath() const
{
    return m_record ? m_record->path() : QString();
}

void MainWindow::buildSystemBlock()
{
    m_systemBlock = std::make_unique<SystemBlock>(this, m_units, m_image);
    m_matrix = m_systemBlock->matrix();
    m_linkStatus = m_systemBlock->linkStatus();
    m_source = m_systemBlock->source();
    connect(m_source, &QComboBox::activated, this, &MainWindow::changeSource);
    connect(m_linkStatus, &LinkStatusDisplay::clicked, this, &MainWindow::openChannelLink);
    connect(m_matrix, &ChannelMatrix::cellClicked, this, &MainWindow::clickCell);
    connect(m_matrix, &ChannelMatrix::outputMuteClicked, this, &MainWindow::toggleOutputMute);
    connect(m_matrix, &ChannelMatrix::inputMuteClicked, this, &MainWindow::toggleInputMute);
}

void MainWindow::buildButtons()
{
    m_commands = new CommandButtons(this, m_units);
    const auto thenStabilize = [this](std::function<void()> action) {
        return [this, action] {
            action();
            stabilize();
        };
    };
    using B = CommandButtons;
    m_commands->onClick(B::InputSelect, [this] { openInputSelect(); });
    m_commands->onDeferredClick(B::FileOpen, thenStabilize([this] { m_files->openConfigFile(); }));
    m_commands->onDeferredClick(B::FileSave, thenStabilize([this] { m_files->saveConfigFile(); }));
    m_commands->onDeferredClick(B::Program,
                                thenStabilize([this] { m_menus.showProgramMenu(this, m_session.connected); }));
    m_commands->onDeferredClick(B::Device,
                                thenStabilize([this] { m_menus.showDeviceMenu(this, m_session.connected); }));
    m_commands->onDeferredClick(B::CustomConfiguration, thenStabilize([this] {
                                    // An entry applied is one edit, which can be undone.
                                    const EditGroup step(*m_history, QStringLiteral("Custom Configuration"));
                                    m_catalogue->showCatalogue();
                                }));
    m_commands->onClick(B::ShowDesktop, [this] { toggleBackdrop(); });
    m_commands->onClick(B::Exit, [this] { requestExit(); });
}

void MainWindow::toggleBackdrop()
{
    m_backdrop->toggle();
    stabilize();
}

void MainWindow::setToolWindowStyle(bool toolWindow)
{
    const Qt::WindowType type = toolWindow ? Qt::Tool : Qt::Window;
    if (windowType() == type)
        return;
    // A new style means a new native window: the window hides and shows
    // again, which must not end its run (see setVisible).
    const bool shown = isVisible();
    const QPoint at = pos();
    m_restyling = true;
    setWindowFlags((windowFlags() & ~Qt::WindowType_Mask) | type);
    move(at);
    if (shown)
        show();
    m_restyling = false;
}

void MainWindow::setVisible(bool visible)
{
    if (m_restyling) {
        QWidget::setVisible(visible);
        return;
    }
    QDialog::setVisible(visible);
}

void MainWindow::clickCell(int id)
{
    const ChannelMatrix::Cell *cell = m_matrix->cell(id);
    if (!cell || id == m_matrix->selectedId())
        return;
    // The focus goes to the cell: a panel's edit that had it commits its
    // text, and no key reaches a command button. The grey picture hides
    // below, so the yellow one takes it.
    m_matrix->selectedPicture(id)->setFocus(Qt::MouseFocusReason);
    if (!cell->input) {
        m_selection.selectedOutput = cell->channel;
        m_selection.pickedOutput = cell->channel;
    }
    showPage(cell->page, cell->input, cell->channel);
    m_matrix->select(id);
    // The page changed: draw its view once the click is handled.
    m_refresh->arm();
    stabilize();
}

void MainWindow::showPage(Page page, bool input, int channel)
{
    EditorPanel *target = m_pages->show(page);
    if (!input)
        m_linkStatus->setAsterisk(channel);
    target->setTitles(target->pageTitles(page, input ? channel : m_selection.pickedOutput));
    if (input)
        m_selection.selectedInput = channel;
    target->refreshSelected();
}

void MainWindow::updateLinkGroup(int output)
{
    const int mask = m_image.linkMask(output);
    m_linkStatus->showGroup(mask);
    m_selection.selectedOutput = LinkGroups::leadOutput(mask);
    const int source = m_image.source(m_selection.pickedOutput);
    if (source >= 0 && source < m_source->count())
        m_source->setCurrentIndex(source);
}

void MainWindow::changeSource(int source)
{
    const int k = m_selection.pickedOutput;
    storeAndSend([&](ProgramImage &image) {
        image.setSource(k, source);
        return CommandBody::outputSource(k, source);
    });
    // A panel that counts the source in (the output delay's total) shows
    // the new one.
    for (EditorPanel *panel : m_pages->builtPanels())
        if (panel->followsSource())
            panel->refreshSelected();
    m_systemBlock->redrawRouting(m_image);
    stabilize();
}

void MainWindow::openChannelLink()
{
    {
        const EditGroup step(*m_history, QStringLiteral("Channel Link Setting"));
        m_routingDialogs->editLinkGroups([this] { refreshPanels(); });
    }
    stabilize();
}

void MainWindow::openInputSelect()
{
    {
        const EditGroup step(*m_history, QStringLiteral("Input Select"));
        m_routingDialogs->selectInput();
    }
    stabilize();
}

void MainWindow::openPanelLock()
{
    PanelLockAction(this, *m_controller, *m_prompts).run();
    stabilize();
}

void MainWindow::menuCommand(int command)
{
    // What the program memory writes into the image (a slot's number, its
    // name) is not an edit: the history takes it into every step.
    m_history->takeEdits();
    // The menus offer these only while a device is connected; a command
    // that comes after the session ended opens nothing.
    switch (command) {
    case MainMenus::ProgramList:
        if (m_session.connected)
            openProgramList();
        break;
    case MainMenus::ProgramRestore:
        if (m_session.connected)
            openRestoreProgram();
        break;
    case MainMenus::DeviceInformation:
        if (m_session.connected)
            openDeviceInformation();
        break;
    case MainMenus::PanelLock:
        openPanelLock();
        break;
    default:
        break;
    }
    m_history->adopt();
    stabilize();
}

void MainWindow::openProgramList()
{
    ProgramListDialog dialog(*m_memory, this);
    m_prompts->execDialog(dialog);
}

void MainWindow::openRestoreProgram()
{
    RestoreProgramDialog dialog(*m_memory, this);
    m_prompts->execDialog(dialog);
}

void MainWindow::openDeviceInformation()
{
    DeviceInfoDialog dialog(*m_memory, this);
    m_prompts->execDialog(dialog);
}

void MainWindow::toggleOutputMute(int output)
{
    const bool muting = !m_matrix->outputMuted(output);
    storeAndSend([&](ProgramImage &image) {
        image.setOutputOn(output, muting ? 0 : 1);
        return CommandBody::outputOn(output, !muting);
    });
    m_matrix->setOutputMuted(output, muting);
    stabilize();
}

void MainWindow::toggleInputMute(int input)
{
    const bool muting = !m_matrix->inputMuted(input);
    storeAndSend([&](ProgramImage &image) {
        image.setInMute(input, muting ? 1 : 0);
        return CommandBody::inputMute(input == 0 ? '1' : '2', muting);
    });
    m_matrix->setInputMuted(input, muting);
    stabilize();
}

void MainWindow::openConnectDialog(int deviceNumber)
{
    m_history->takeEdits();
    ConnectDialog dialog(*m_controller, deviceNumber, this, m_ports);
    ConnectRecording recording;
    recording.choosePath = [this] {
        UserPrompts::FileRequest request;
        request.save = true;
        request.title = tr("Record the line");
        request.filters = {tr("Line record (*.txt)"), tr("All files (*)")};
        request.defaultSuffix = QStringLiteral("txt");
        return m_prompts->chooseFile(this, request).path;
    };
    recording.start = [this](const QString &path) { return startRecord(path); };
    recording.stop = [this] { stopRecord(); };
    recording.path = [this] { return recordPath(); };
    recording.tell = [this](const QString &problem) {
        m_prompts->showMessage(this, UserPrompts::Icon::Warning, tr("Record the line"), problem);
    };
    dialog.setRecording(std::move(recording));
    connect(&dialog, &ConnectDialog::busScanProgress, this,
            [this](const QString &text) { StatusLines::showAtOnce(m_commandStatus, text); });
    connect(&dialog, &ConnectDialog::busScanned, this, [this](const QList<int> &answering, const QString &summary) {
        markAnsweringDevices(m_devices, answering);
        StatusLines::showAtOnce(m_commandStatus, summary);
    });
    m_prompts->execDialog(dialog);
    m_history->adopt();
    stabilize();
}

void MainWindow::requestExit()
{
    ExitConfirmDialog confirm(this);
    if (m_prompts->execDialog(confirm) != QDialog::Accepted)
        return;
    ExitFarewell(m_controller->context()).run();
    m_meterTimer.stop();
    m_backdrop->destroy();
    m_closing = true;
    done(QDialog::Accepted);
}

void MainWindow::deferredRefresh()
{
    m_refresh->runNow();
}

void MainWindow::redrawViews()
{
    m_systemBlock->redrawRouting(m_image);
    m_graph.refresh(m_selection.activePage, m_image, m_bandFlags, m_selection, m_pages->highlight());
    graphDrawn();
}

void MainWindow::graphDrawn()
{
    // The curves chosen in the graph's menu go under the view just drawn.
    if (m_graphMenu)
        m_graph.drawUnderView(m_image, m_bandFlags, m_graphMenu->overlay());
    // The equaliser bands' handles are painted on top of it by the canvas.
    m_graphView->showGraph(m_graph);
}

QWidget *MainWindow::graphPicture() const
{
    return m_graphView->picture();
}

void MainWindow::refreshAll()
{
    m_systemBlock->showMutes(m_image);
    refreshPanels();
}

void MainWindow::refreshRestored()
{
    m_graph.crossoverResponse().clear();
    refreshAll();
    deferredRefresh();
}

void MainWindow::refreshPanels()
{
    refreshBuiltPanels();
    m_refresh->arm();
}

void MainWindow::refreshBuiltPanels()
{
    // Every output panel shows the picked output (the lead of its group),
    // and the link group display is left on its group, as a refresh of an
    // output panel leaves it; the crossover panel follows the selected
    // output, which this makes the lead of the picked output's group.
    // Panels not made yet are refreshed when they are made.
    updateLinkGroup(m_selection.pickedOutput);
    m_pages->refreshBuilt();
}

void MainWindow::stabilize()
{
    const bool connected = m_session.connected;
    // Loading a whole program is for the computer's side only while no
    // device holds a session.
    using B = CommandButtons;
    button(B::FileOpen)->setEnabled(!connected);
    button(B::CustomConfiguration)->setEnabled(!connected);
    for (int id : {B::FileSave, B::Program, B::Device, B::InputSelect, B::ShowDesktop, B::Exit})
        button(id)->setEnabled(true);
    button(B::ShowDesktop)->setProperty("text", m_backdrop->buttonText());
    // A switch to A or B is offered while a program is kept there.
    if (m_editCommands)
        m_editCommands->stabilize();
}

// LinkObserver

void MainWindow::statusMessage(const QString &text)
{
    StatusLines::showAtOnce(m_commandStatus, text);
}

void MainWindow::connectionStatus(const QString &line)
{
    StatusLines::showAtOnce(m_connectionStatus, line);
}

void MainWindow::tone(Tone tone)
{
    m_tones.play(tone == Tone::Success ? TonePlayer::Signal::Success : TonePlayer::Signal::Failure);
}

void MainWindow::warning(const QString &title, const QString &text)
{
    QWidget *owner = QApplication::activeModalWidget();
    m_prompts->showMessage(owner ? owner : this, UserPrompts::Icon::Warning, title, text);
}

void MainWindow::programReplaced(ProgramReplacement how)
{
    m_bandFlags.setFromImage(m_image, how);
    m_graph.crossoverResponse().clear();
    refreshAll();
    // A catalogue entry is an edit like any other (see the Custom
    // Configuration button); every other whole program starts a new history.
    switch (how) {
    case ProgramReplacement::Upload:
        m_history->replaced(QStringLiteral("Program replaced: upload from the device"));
        break;
    case ProgramReplacement::FileOpen:
        m_history->replaced(QStringLiteral("Program replaced: configuration file opened"));
        break;
    case ProgramReplacement::Recall:
        m_history->replaced(QStringLiteral("Program replaced: recall of program %1").arg(m_image.programIdText()));
        break;
    case ProgramReplacement::Catalogue:
        break;
    }
}

void MainWindow::connectedChanged(bool connected)
{
    stabilize();
    if (connected) {
        refreshAll();
        m_meterTimer.start();
    } else {
        m_meterTimer.stop();
        StatusLines::showDisconnected(m_connectionStatus);
    }
}

void MainWindow::meterUpdate(const MeterReading &reading, const MeterLamps &lamps)
{
    m_meters->show(reading, lamps);
}

// Events

void MainWindow::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    if (!isMinimized())
        m_refresh->arm();
}

void MainWindow::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && !isMinimized())
        m_refresh->arm();
}

void MainWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept(); // Enter does nothing here
        return;
    }
    QDialog::keyPressEvent(event); // Escape ends in reject()
}

void MainWindow::reject()
{
    requestExit();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (m_closing) {
        event->accept();
        return;
    }
    event->ignore();
    requestExit();
}
