#include "MainWindow.h"

#include "BackdropControl.h"
#include "BackdropWindow.h"
#include "ChannelMatrix.h"
#include "GraphMenu.h"
#include "LinkStatusDisplay.h"
#include "MainWindowLayout.h"
#include "MeterDisplay.h"
#include "PanelLockAction.h"
#include "PictureView.h"
#include "RoutingDialogs.h"
#include "UserPrompts.h"

#include "link/CommandBodies.h"
#include "link/ExitFarewell.h"
#include "link/LinkTexts.h"
#include "link/SerialPortLink.h"
#include "link/Waiter.h"
#include "model/LinkGroups.h"
#include "model/ProgramImage.h"
#include "model/ValueTables.h"
#include "resources/Artwork.h"
#include "ui/controls/HandCursorButton.h"
#include "ui/controls/HandCursorPicture.h"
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
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>

namespace L = MainWindowLayout;

namespace {

// Button ids of the command row.
constexpr int FileOpenId = 1002;
constexpr int FileSaveId = 1003;
constexpr int ProgramId = 1006;
constexpr int DeviceId = 1007;
constexpr int ShowDesktopId = 1008;
constexpr int CustomConfigurationId = 1009;
constexpr int ExitId = 3;
constexpr int InputSelectId = 1255;

constexpr int DeferredRefreshMs = 100;
constexpr int DeferredActionMs = 50;
constexpr int MeterTickMs = 100;

QStringList pageTitles(Page page, int channel)
{
    const QString out = outputLetter(channel);
    const QString in = QString::number(channel + 1);
    switch (page) {
    case Page::InputDelay:
        return {channel == 0 ? QStringLiteral("Input-1 Master delay") : QStringLiteral("Input-2 Master Delay")};
    case Page::InputPeq:
        return {QStringLiteral("Input-%1 PEQ  (11 Bands)").arg(in)};
    case Page::InputGain:
        return {QStringLiteral("Input-%1 Gain").arg(in)};
    case Page::OutputDelay:
        return {QStringLiteral("Output-%1 Delay").arg(out)};
    case Page::Crossover:
        return {QStringLiteral(" Output-%1 High Pass").arg(out), QStringLiteral(" Output-%1 Low  Pass").arg(out)};
    case Page::OutputPeq:
        return {QStringLiteral("Output-%1 PEQ  (3 Bands)").arg(out)};
    case Page::OutputGain:
        return {QStringLiteral("Output-%1 Gain").arg(out)};
    case Page::Limiter:
        return {QStringLiteral("Output-%1 Limiter").arg(out)};
    }
    return {};
}

EditorPanel::Kind panelKindOf(Page page)
{
    switch (page) {
    case Page::InputDelay:
        return EditorPanel::Kind::MasterDelay;
    case Page::InputPeq:
        return EditorPanel::Kind::InputPeq;
    case Page::InputGain:
    case Page::OutputGain:
        return EditorPanel::Kind::Gain;
    case Page::OutputDelay:
        return EditorPanel::Kind::OutputDelay;
    case Page::Crossover:
        return EditorPanel::Kind::Crossover;
    case Page::OutputPeq:
        return EditorPanel::Kind::OutputPeq;
    case Page::Limiter:
        break;
    }
    return EditorPanel::Kind::Limiter;
}

QImage systemBlockPicture(const DialogUnits &units)
{
    QList<int> rows;
    for (int y : L::OutputRowY)
        rows << units.y(y + L::CellHeight / 2) - units.y(L::SystemBlock.y());
    return Artwork::systemBlockBackground(units.size(L::SystemBlock.width(), L::SystemBlock.height()), rows);
}

} // namespace

MainWindow::MainWindow(ProgramImage &image, Parts parts, QWidget *parent)
    : QDialog(parent)
    , m_image(image)
    , m_units(DialogUnits::standard())
    , m_routing(systemBlockPicture(m_units))
    , m_cursor(this)
    , m_ports(parts.ports)
{
    if (!parts.link) {
        auto link = std::make_unique<SerialPortLink>();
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
    m_memory->makeListLink = parts.makeListLink;
    m_routingDialogs = std::make_unique<RoutingDialogs>(this, m_image, *m_controller, *m_prompts);
    m_backdrop = std::make_unique<BackdropControl>(
        this, [this](bool toolWindow) { setToolWindowStyle(toolWindow); }, parts.backdrop, parts.backdropStepMs);
    connect(m_backdrop.get(), &BackdropControl::changed, this, &MainWindow::stabilize);

    setObjectName(QStringLiteral("MainWindow"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFont(DialogUnits::dialogFont());
    setFixedSize(m_units.size(L::Window.width(), L::Window.height()));
    setWindowTitle(QLatin1String(Caption));
    setWindowIcon(QIcon(Artwork::programIcon(64)));
    m_cursor.start();

    buildStatusLines();
    buildGraph();
    buildDeviceList();
    m_meters = new MeterDisplay(this, m_units);
    buildSystemBlock();
    buildButtons();
    buildPanels();

    // Output-A's crossover cell is the selected cell at start. Only its
    // panel is made now; the others when first needed.
    m_matrix->select(1013);
    ensurePanel(EditorPanel::Kind::Crossover, false)->show();
    refreshBuiltPanels();

    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setInterval(DeferredRefreshMs);
    connect(&m_refreshTimer, &QTimer::timeout, this, &MainWindow::deferredRefresh);
    for (QTimer *t : {&m_programMenuTimer, &m_deviceMenuTimer, &m_openTimer, &m_saveTimer, &m_catalogueTimer}) {
        t->setSingleShot(true);
        t->setInterval(DeferredActionMs);
    }
    connect(&m_programMenuTimer, &QTimer::timeout, this, [this] {
        m_menus.showProgramMenu(this, m_session.connected);
        stabilize();
    });
    connect(&m_deviceMenuTimer, &QTimer::timeout, this, [this] {
        m_menus.showDeviceMenu(this, m_session.connected);
        stabilize();
    });
    connect(&m_openTimer, &QTimer::timeout, this, [this] {
        m_files->openConfigFile();
        stabilize();
    });
    connect(&m_saveTimer, &QTimer::timeout, this, [this] {
        m_files->saveConfigFile();
        stabilize();
    });
    connect(&m_catalogueTimer, &QTimer::timeout, this, [this] {
        m_catalogue->showCatalogue();
        stabilize();
    });
    m_meterTimer.setInterval(MeterTickMs);
    m_meterTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_meterTimer, &QTimer::timeout, this, [this] { m_controller->meterTick(); });

    m_backdrop->start();
    stabilize();
    m_refreshTimer.start();
}

MainWindow::~MainWindow()
{
    // Hidden while every part still lives: an entry still open in a panel
    // is taken on this last focus loss, not after the device link is gone.
    hide();
    m_meterTimer.stop();
    m_backdrop->destroy();
}

QLabel *MainWindow::addLabel(const QString &text, const QRect &units, const char *role)
{
    auto *label = new QLabel(text, this);
    if (role)
        label->setProperty("role", QLatin1String(role));
    QRect r = m_units.rect(units);
    r.setWidth(qMax(r.width(), label->sizeHint().width())); // never cut a text
    label->setGeometry(r);
    return label;
}

HandCursorButton *MainWindow::addButton(int id, const QString &text, int x, int width)
{
    auto *b = new HandCursorButton(text, this);
    b->setObjectName(QStringLiteral("button%1").arg(id));
    b->setGeometry(m_units.rect(x, L::ButtonY, width, L::ButtonHeight));
    // Enter does nothing in this window: no button takes it.
    b->setAutoDefault(false);
    b->setDefault(false);
    m_buttons.insert(id, b);
    return b;
}

void MainWindow::buildStatusLines()
{
    m_connectionStatus = addLabel(initialConnectionStatusLine(), L::ConnectionStatus, "statusLine");
    m_connectionStatus->setObjectName(QStringLiteral("status1001"));
    m_connectionStatus->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_commandStatus = addLabel(QString(), L::CommandStatus, "statusLine");
    m_commandStatus->setObjectName(QStringLiteral("status1000"));
    m_commandStatus->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (QLabel *l : {m_connectionStatus, m_commandStatus}) {
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l->setTextFormat(Qt::PlainText);
    }
}

void MainWindow::buildGraph()
{
    auto *frame = new QFrame(this);
    frame->setProperty("role", QStringLiteral("etched"));
    frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    frame->setGeometry(m_units.rect(L::GraphFrame));

    addLabel(QStringLiteral("Legend"), L::LegendLabel);
    auto *legend = new QLabel(this);
    const QRect legendRect = m_units.rect(L::Legend);
    legend->setGeometry(legendRect);
    QList<QColor> colours;
    for (int k = 0; k < 6; ++k)
        colours << graphPenColour(outputPen(k));
    legend->setPixmap(Artwork::graphLegend(legendRect.size(), colours));

    m_graphView = new PictureView(this);
    m_graphView->setObjectName(QStringLiteral("graph1259"));
    m_graphView->move(m_units.point(L::Graph.x(), L::Graph.y()));
    m_graphView->setImage(m_graph.image());
    m_graphMenu = std::make_unique<GraphMenu>(m_graphView, *this, *m_prompts, *this, [this] {
        refreshAll();
        deferredRefresh();
    });

    // Axis texts: dB beside the grid rows, frequencies under their columns.
    const QPoint origin = m_graphView->pos();
    const struct {
        const char *text;
        int row;
    } dbLabels[] = {{"+20", 1}, {"0", 56}, {"-20", 112}, {"-40", 168}, {"-60", 221}};
    const int labelHeight = m_units.y(8);
    for (const auto &d : dbLabels) {
        auto *l = new QLabel(QLatin1String(d.text), this);
        l->setProperty("role", QStringLiteral("axis"));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        const int x = m_units.x(L::DbLabelX);
        l->setGeometry(x, origin.y() + d.row - labelHeight / 2, origin.x() - x - 2, labelHeight);
    }
    const struct {
        const char *text;
        int column;
    } hzLabels[] = {{"20Hz", 0},   {"50Hz", 77},  {"100Hz", 135}, {"200Hz", 193}, {"500Hz", 270},
                    {"1kHz", 328}, {"2kHz", 387}, {"5kHz", 464},  {"20kHz", 579}};
    const int labelWidth = m_units.x(24);
    for (const auto &h : hzLabels) {
        auto *l = new QLabel(QLatin1String(h.text), this);
        l->setProperty("role", QStringLiteral("axis"));
        l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        int x = origin.x() + h.column - labelWidth / 2;
        x = qMin(x, frame->geometry().right() - labelWidth);
        l->setGeometry(x, origin.y() + ResponseGraph::Height + 2, labelWidth, labelHeight);
    }
}

void MainWindow::buildDeviceList()
{
    addLabel(QStringLiteral("Device Select !"), L::DeviceLabel);
    m_devices = new OwnerDrawListBox(this);
    m_devices->setObjectName(QStringLiteral("list1005"));
    m_devices->setGeometry(m_units.rect(L::DeviceList));
    m_devices->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_devices->setImageList({Artwork::deviceIcon(16)}, QSize(16, 16));
    for (int n = 1; n <= 50; ++n)
        m_devices->addText(QStringLiteral(" Device.........%1").arg(n), 0);
    m_devices->setCurrentRow(-1);
    m_devices->clearSelection();
    connect(m_devices, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { openConnectDialog(m_devices->row(item) + 1); });

    auto *meterFrame = new QFrame(this);
    meterFrame->setProperty("role", QStringLiteral("etched"));
    meterFrame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    meterFrame->setGeometry(m_units.rect(L::MeterFrame));
    meterFrame->lower();
}

void MainWindow::buildSystemBlock()
{
    addLabel(QStringLiteral("System Block..."), L::SystemBlockLabel);

    m_routingView = new PictureView(this);
    m_routingView->setObjectName(QStringLiteral("systemBlock1242"));
    m_routingView->move(m_units.point(L::SystemBlock.x(), L::SystemBlock.y()));
    m_routing.redraw(m_image);
    m_routingView->setImage(m_routing.image());

    for (int y : L::SeparatorY) {
        auto *line = new QLabel(this);
        line->setPixmap(Artwork::separatorLine(QSize(L::SeparatorPixels, 1)));
        line->setGeometry(QRect(m_units.point(L::SeparatorX, y), QSize(L::SeparatorPixels, 1)));
    }
    for (int i = 0; i < 2; ++i)
        addLabel(inputName(i), L::InputRowLabels[i], "caption");
    for (int k = 0; k < 6; ++k)
        addLabel(outputLetter(k), QRect(L::OutputRowLabelX, L::OutputRowLabelY[k], 8, 8), "caption");

    addLabel(QStringLiteral("Chn Source"), L::ChnSourceLabel);
    m_source = new QComboBox(this);
    m_source->setObjectName(QStringLiteral("combo1205"));
    m_source->setGeometry(m_units.rect(L::ChnSource));
    m_source->addItems(Tables::sourceTexts());
    m_source->setCurrentIndex(1);
    connect(m_source, &QComboBox::activated, this, &MainWindow::changeSource);

    // Two labels squeezed between the list and the status letters.
    for (QLabel *l : {addLabel(QStringLiteral("Chn Status"), L::ChnStatusLabel),
                      addLabel(QStringLiteral("Chn Link Set"), L::ChnLinkSetLabel)}) {
        QFont f = l->font();
        f.setPixelSize(f.pixelSize() - 1);
        l->setFont(f);
    }
    auto *statusFrame = new QFrame(this);
    statusFrame->setProperty("role", QStringLiteral("etched"));
    statusFrame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    statusFrame->setGeometry(m_units.rect(L::StatusFrame));
    m_linkStatus = new LinkStatusDisplay(this, m_units);
    connect(m_linkStatus, &LinkStatusDisplay::clicked, this, &MainWindow::openChannelLink);

    m_matrix = new ChannelMatrix(this, m_units);
    connect(m_matrix, &ChannelMatrix::cellClicked, this, &MainWindow::clickCell);
    connect(m_matrix, &ChannelMatrix::outputMuteClicked, this, &MainWindow::toggleOutputMute);
    connect(m_matrix, &ChannelMatrix::inputMuteClicked, this, &MainWindow::toggleInputMute);

    auto *inputSelect = new HandCursorButton(QStringLiteral("Input Select"), this);
    inputSelect->setObjectName(QStringLiteral("button%1").arg(InputSelectId));
    inputSelect->setGeometry(m_units.rect(L::InputSelect));
    inputSelect->setAutoDefault(false);
    inputSelect->setDefault(false);
    m_buttons.insert(InputSelectId, inputSelect);
    connect(inputSelect, &QPushButton::clicked, this, &MainWindow::openInputSelect);
}

void MainWindow::buildButtons()
{
    connect(addButton(FileOpenId, QStringLiteral("File Open"), L::FileOpen.x, L::FileOpen.width), &QPushButton::clicked,
            this, [this] { m_openTimer.start(); });
    connect(addButton(FileSaveId, QStringLiteral("File Save"), L::FileSave.x, L::FileSave.width), &QPushButton::clicked,
            this, [this] { m_saveTimer.start(); });
    connect(addButton(ProgramId, QStringLiteral("Program"), L::ProgramButton.x, L::ProgramButton.width),
            &QPushButton::clicked, this, [this] { m_programMenuTimer.start(); });
    connect(addButton(DeviceId, QStringLiteral("Device"), L::DeviceButton.x, L::DeviceButton.width),
            &QPushButton::clicked, this, [this] { m_deviceMenuTimer.start(); });
    connect(addButton(CustomConfigurationId, QStringLiteral("Custom Configuration"), L::CustomConfiguration.x,
                      L::CustomConfiguration.width),
            &QPushButton::clicked, this, [this] { m_catalogueTimer.start(); });
    connect(addButton(ShowDesktopId, QStringLiteral("Show  Desktop"), L::ShowDesktop.x, L::ShowDesktop.width),
            &QPushButton::clicked, this, &MainWindow::toggleBackdrop);
    connect(addButton(ExitId, QStringLiteral("Exit"), L::Exit.x, L::Exit.width), &QPushButton::clicked, this,
            &MainWindow::requestExit);
}

void MainWindow::buildPanels()
{
    auto *frame = new QGroupBox(this);
    frame->setGeometry(m_units.rect(L::PageFrame));
    m_pageArea = new QWidget(this);
    m_pageArea->setObjectName(QStringLiteral("pageArea1095"));
    m_pageArea->setGeometry(m_units.rect(L::PageArea));
}

EditorPanel *MainWindow::ensurePanel(EditorPanel::Kind kind, bool refresh)
{
    EditorPanel *&slot = m_panels[size_t(kind)];
    if (!slot) {
        slot = createPanel(kind, *this, m_pageArea);
        // A panel made after the image changed shows the image as it is.
        if (refresh)
            refreshPanel(slot);
    }
    return slot;
}

void MainWindow::toggleBackdrop()
{
    m_backdrop->toggle();
    stabilize();
}

BackdropWindow *MainWindow::backdrop() const
{
    return m_backdrop->window();
}

bool MainWindow::backdropHidden() const
{
    return m_backdrop->hidden();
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

EditorPanel *MainWindow::panel(EditorPanel::Kind kind) const
{
    // Every panel is there for whoever asks; making one does not change
    // what the window shows.
    return const_cast<MainWindow *>(this)->ensurePanel(kind, true);
}

EditorPanel *MainWindow::builtPanel(EditorPanel::Kind kind) const
{
    return m_panels[size_t(kind)];
}

QList<EditorPanel *> MainWindow::builtPanels() const
{
    // In the order the panels have always been refreshed in.
    using K = EditorPanel::Kind;
    QList<EditorPanel *> out;
    for (K kind : {K::InputPeq, K::Gain, K::OutputPeq, K::Crossover, K::MasterDelay, K::OutputDelay, K::Limiter})
        if (EditorPanel *p = builtPanel(kind))
            out << p;
    return out;
}

EditorPanel *MainWindow::panelOf(Page page) const
{
    return panel(panelKindOf(page));
}

QWidget *MainWindow::button(int id) const
{
    return m_buttons.value(id);
}

QString MainWindow::commandStatusText() const
{
    return m_commandStatus->text();
}

QString MainWindow::connectionStatusText() const
{
    return m_connectionStatus->text();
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
    m_refreshTimer.start();
    stabilize();
}

void MainWindow::showPage(Page page, bool input, int channel)
{
    // Refreshed below, once its titles and mode are set.
    EditorPanel *target = ensurePanel(panelKindOf(page), false);
    if (m_selection.activePage != page) {
        if (page == Page::InputGain || page == Page::OutputGain)
            target->setInputMode(page == Page::InputGain);
        target->show();
    }
    m_selection.activePage = page;
    for (EditorPanel *p : builtPanels())
        if (p != target && p->isVisible())
            p->hide();
    if (!input)
        m_linkStatus->setAsterisk(channel);
    target->setTitles(pageTitles(page, input ? channel : m_selection.pickedOutput));
    if (input)
        m_selection.selectedInput = channel;
    refreshPanel(target);
}

void MainWindow::refreshPanel(EditorPanel *p)
{
    switch (p->kind()) {
    case EditorPanel::Kind::Gain:
        p->refresh(p->inputMode() ? 6 + m_selection.selectedInput : m_selection.pickedOutput);
        break;
    case EditorPanel::Kind::OutputPeq:
    case EditorPanel::Kind::OutputDelay:
    case EditorPanel::Kind::Limiter:
        p->refresh(m_selection.pickedOutput);
        break;
    default:
        p->refresh(-1);
        break;
    }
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
    m_image.setSource(k, source);
    if (EditorPanel *delay = builtPanel(EditorPanel::Kind::OutputDelay))
        refreshPanel(delay);
    m_routing.redraw(m_image);
    m_routingView->setImage(m_routing.image());
    m_controller->sendParameter(CommandBody::outputSource(k, source));
    stabilize();
}

void MainWindow::openChannelLink()
{
    m_routingDialogs->editLinkGroups([this] { refreshPanels(); });
    stabilize();
}

void MainWindow::openInputSelect()
{
    m_routingDialogs->selectInput();
    stabilize();
}

void MainWindow::openPanelLock()
{
    PanelLockAction(this, *m_controller, *m_prompts).run();
    stabilize();
}

void MainWindow::menuCommand(int command)
{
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
    m_image.setOutputOn(output, muting ? 0 : 1);
    m_controller->sendParameter(CommandBody::outputOn(output, !muting));
    m_matrix->setOutputMuted(output, muting);
    stabilize();
}

void MainWindow::toggleInputMute(int input)
{
    const bool muting = !m_matrix->inputMuted(input);
    m_image.setInMute(input, muting ? 1 : 0);
    m_controller->sendParameter(CommandBody::inputMute(input == 0 ? '1' : '2', muting));
    m_matrix->setInputMuted(input, muting);
    stabilize();
}

void MainWindow::openConnectDialog(int deviceNumber)
{
    ConnectDialog dialog(*m_controller, m_session, *m_link, deviceNumber, this, m_ports);
    m_prompts->execDialog(dialog);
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
    m_refreshTimer.stop();
    m_routing.redraw(m_image);
    m_routingView->setImage(m_routing.image());

    // An equaliser panel not made yet has its first band selected.
    GraphHighlight highlight;
    if (const EditorPanel *peq = builtPanel(EditorPanel::Kind::InputPeq))
        highlight.inputBand = peq->selectedBand();
    if (const EditorPanel *peq = builtPanel(EditorPanel::Kind::OutputPeq))
        highlight.outputBand = peq->selectedBand();
    m_graph.refresh(m_selection.activePage, m_image, m_bandFlags, m_selection, highlight);
    graphDrawn();
}

void MainWindow::graphDrawn()
{
    m_graphView->setImage(m_graph.image());
}

void MainWindow::refreshMuteCells()
{
    for (int k = 0; k < ProgramImage::OutputCount; ++k)
        m_matrix->setOutputMuted(k, m_image.outputOn(k) == 0);
    for (int i = 0; i < ProgramImage::InputCount; ++i)
        m_matrix->setInputMuted(i, m_image.inMute(i) == 1);
}

void MainWindow::refreshAll()
{
    refreshMuteCells();
    refreshPanels();
}

void MainWindow::refreshPanels()
{
    refreshBuiltPanels();
    m_refreshTimer.start();
}

void MainWindow::refreshBuiltPanels()
{
    // Every output panel shows the picked output (the lead of its group),
    // and the link group display is left on its group, as a refresh of an
    // output panel leaves it; the crossover panel follows the selected
    // output, which this makes the lead of the picked output's group.
    // Panels not made yet are refreshed when they are made.
    updateLinkGroup(m_selection.pickedOutput);
    for (EditorPanel *p : builtPanels())
        refreshPanel(p);
}

void MainWindow::stabilize()
{
    const bool connected = m_session.connected;
    // Loading a whole program is for the computer's side only while no
    // device holds a session.
    button(FileOpenId)->setEnabled(!connected);
    button(CustomConfigurationId)->setEnabled(!connected);
    for (int id : {FileSaveId, ProgramId, DeviceId, InputSelectId, ShowDesktopId, ExitId})
        button(id)->setEnabled(true);
    button(ShowDesktopId)->setProperty("text", m_backdrop->buttonText());
}

// LinkObserver

void MainWindow::statusMessage(const QString &text)
{
    showStatusAtOnce(m_commandStatus, text);
}

void MainWindow::connectionStatus(const QString &line)
{
    showStatusAtOnce(m_connectionStatus, line);
}

void MainWindow::showStatusAtOnce(QLabel *line, const QString &text)
{
    // Shown at once, also inside a blocking exchange; the same text again
    // needs no new picture.
    if (line->text() == text)
        return;
    line->setText(text);
    line->repaint();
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
}

void MainWindow::connectedChanged(bool connected)
{
    stabilize();
    if (connected) {
        refreshAll();
        m_meterTimer.start();
    } else {
        m_meterTimer.stop();
        // The disconnect leaves the line as the connect made it; a line
        // that still says "Connected" with the port closed would mislead.
        const QString line = m_connectionStatus->text();
        const QLatin1String connectedSuffix(LinkText::SuffixConnected);
        if (line.endsWith(connectedSuffix))
            connectionStatus(line.chopped(connectedSuffix.size()) + QLatin1String(LinkText::SuffixNotConnected));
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
        m_refreshTimer.start();
}

void MainWindow::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && !isMinimized())
        m_refreshTimer.start();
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
