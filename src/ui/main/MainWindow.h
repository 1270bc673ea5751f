#pragma once

#include "AnimatedCursor.h"
#include "BackdropControl.h"
#include "BackdropWindow.h"
#include "CommandButtons.h"
#include "ConfigFileActions.h"
#include "CustomConfigurationActions.h"
#include "DeferredAction.h"
#include "MainMenus.h"
#include "PanelPages.h"
#include "SystemBlock.h"
#include "TonePlayer.h"
#include "ui/controls/BmpMenuOwner.h"
#include "ui/controls/DialogUnits.h"

#include "link/DeviceController.h"
#include "link/DeviceSession.h"
#include "link/LinkObserver.h"
#include "model/BandActiveFlags.h"
#include "response/ResponseGraph.h"
#include "ui/dialogs/ConnectDialog.h"
#include "ui/dialogs/ProgramMemoryContext.h"
#include "ui/panels/EditorPanel.h"
#include "ui/panels/PanelContext.h"
#include "ui/panels/PanelFactory.h"
#include "ui/panels/Selection.h"

#include <QDialog>
#include <QLabel>
#include <QTimer>

#include <memory>

class EditCommands;
class EditHistory;
class GraphHandles;
class GraphMenu;
class GraphView;
class LineRecord;
class LinkStatusDisplay;
class MeterDisplay;
class OwnerDrawListBox;
class ProgramImage;
class QComboBox;
class RoutingDialogs;
class SerialLink;
class UserPrompts;
class Waiter;

// What the main window works with; the defaults are the real ones. Tests
// give a fake link and waiter, prompts that answer by themselves, and no
// backdrop.
struct MainWindowParts {
    SerialLink *link = nullptr;     // nullptr: the QSerialPort link
    Waiter *waiter = nullptr;       // nullptr: the blocking waiter
    UserPrompts *prompts = nullptr; // nullptr: real dialogs and message boxes
    bool backdrop = true;           // create the backdrop (by the setting)
    int backdropStepMs = 100;
    ConnectPorts ports; // empty: the system's serial ports
    // The program list's own port; empty: a new QSerialPort link.
    ProgramMemoryContext::LinkFactory makeListLink;
    QString catalogueBase; // empty: the installed catalogue
};

// The program's window. It composes the parts (status lines, graph, device
// list, meters, page area with the editing panels, System Block, channel
// matrix, command buttons), keeps the selection, and is the link's observer
// and the owner of its popup menus.
class MainWindow : public QDialog, public PanelContext, public LinkObserver, public BmpMenuOwner
{
    Q_OBJECT

public:
    static constexpr const char *Caption = "Corvane V1.0b     ";

    using Parts = MainWindowParts;

    explicit MainWindow(ProgramImage &image, Parts parts = Parts(), QWidget *parent = nullptr);
    ~MainWindow() override;

    // PanelContext
    ProgramImage &image() override { return m_image; }
    BandActiveFlags &bandFlags() override { return m_bandFlags; }
    Selection &selection() override { return m_selection; }
    DeviceController &device() override { return *m_controller; }
    void updateLinkGroup(int output) override;
    ResponseGraph &graph() override { return m_graph; }
    void graphDrawn() override;

    // LinkObserver
    void statusMessage(const QString &text) override;
    void connectionStatus(const QString &line) override;
    void tone(Tone tone) override;
    void warning(const QString &title, const QString &text) override;
    void programReplaced(ProgramReplacement how) override;
    void connectedChanged(bool connected) override;
    void meterUpdate(const MeterReading &reading, const MeterLamps &lamps) override;

    // BmpMenuOwner: the commands of the "Program" and "Device" menus.
    void menuCommand(int command) override;

    // Parts, for the dialogs of later versions and for tests.
    DeviceSession &session() { return m_session; }
    SerialLink &link() { return *m_link; }
    ChannelMatrix &matrix() const { return *m_matrix; }
    MeterDisplay &meters() const { return *m_meters; }
    LinkStatusDisplay &linkStatus() const { return *m_linkStatus; }
    OwnerDrawListBox *deviceList() const { return m_devices; }
    QComboBox *sourceList() const { return m_source; }
    // The panel of a kind, made now if it was not yet.
    // Every panel is there for whoever asks; making one does not change
    // what the window shows.
    EditorPanel *panel(EditorPanel::Kind kind) const { return m_pages->panel(kind); }
    EditorPanel *panelOf(Page page) const { return panel(panelKindOf(page)); }
    // The panel if it has been made, else nullptr. Panels are made when
    // their page is first shown (or when panel() asks for them).
    EditorPanel *builtPanel(EditorPanel::Kind kind) const { return m_pages->built(kind); }
    QString commandStatusText() const { return m_commandStatus->text(); }
    QString connectionStatusText() const { return m_connectionStatus->text(); }
    QWidget *button(int id) const { return m_commands->button(id); }
    const QImage &graphImage() const { return m_graph.image(); }
    const QImage &routingImage() const { return m_systemBlock->routingImage(); }
    BackdropWindow *backdrop() const { return m_backdrop->window(); }
    bool backdropHidden() const { return m_backdrop->hidden(); }
    MainMenus &menus() { return m_menus; }
    GraphMenu &graphMenu() { return *m_graphMenu; }
    GraphHandles &graphHandles() { return *m_graphHandles; }
    // The picture of the graph as the window shows it.
    QWidget *graphPicture() const;
    EditHistory &history() { return *m_history; }
    EditCommands &editCommands() { return *m_editCommands; }
    RoutingDialogs &routing() { return *m_routingDialogs; }
    TonePlayer &tones() { return m_tones; }
    AnimatedCursor &cursorAnimation() { return m_cursor; }
    QTimer &refreshTimer() { return m_refresh->timer(); }
    QTimer &meterTimer() { return m_meterTimer; }
    QTimer &programMenuTimer() { return m_commands->deferred(CommandButtons::Program)->timer(); }
    QTimer &deviceMenuTimer() { return m_commands->deferred(CommandButtons::Device)->timer(); }

    // A record of the line in a new file (for support): everything that
    // goes over the window's port and the program list's own, from now
    // until stopRecord() or the window's end. Returns why it could not be
    // made, or "" (a record already running ends first).
    QString startRecord(const QString &path);
    void stopRecord();
    bool isRecording() const { return m_record != nullptr; }
    // Where the running record goes ("" when none runs).
    QString recordPath() const;

    // Operator actions (the handlers of the controls).
    void clickCell(int id);
    void toggleOutputMute(int output);
    void toggleInputMute(int input);
    void openConnectDialog(int deviceNumber);
    void requestExit();
    void toggleBackdrop();
    void changeSource(int source);
    void openChannelLink();
    void openInputSelect();
    void openPanelLock();

    // The deferred refresh, at once: routing lines, then the graph view of
    // the shown page.
    void deferredRefresh();
    // After a whole program replaced the image: band switches, mute cells,
    // panels, graph.
    void refreshAll();
    // After an undo, redo or switch put a program back: the same, with the
    // routing lines and the graph drawn at once.
    void refreshRestored();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void reject() override;
    void setVisible(bool visible) override;

private:
    void buildSystemBlock();
    void buildButtons();
    void showPage(Page page, bool input, int channel);
    void redrawViews();
    void refreshPanels();
    void refreshBuiltPanels();
    // The one place that decides what can be used and what the buttons say;
    // run after every handler.
    void stabilize();
    // The tool-window style (no taskbar button) while the backdrop shows.
    void setToolWindowStyle(bool toolWindow);
    // Menu commands whose dialogs come with the program memory.
    void openProgramList();
    void openRestoreProgram();
    void openDeviceInformation();

    ProgramImage &m_image;
    DialogUnits m_units;
    BandActiveFlags m_bandFlags;
    Selection m_selection;
    DeviceSession m_session;
    std::unique_ptr<SerialLink> m_ownLink;
    std::unique_ptr<LineRecord> m_record;
    std::unique_ptr<Waiter> m_ownWaiter;
    std::unique_ptr<UserPrompts> m_ownPrompts;
    SerialLink *m_link;
    Waiter *m_waiter;
    UserPrompts *m_prompts;
    std::unique_ptr<DeviceController> m_controller;
    ResponseGraph m_graph;
    TonePlayer m_tones;
    AnimatedCursor m_cursor;
    std::unique_ptr<ConfigFileActions> m_files;
    std::unique_ptr<CustomConfigurationActions> m_catalogue;
    SlotStatusTable m_slotStatus{};
    std::unique_ptr<ProgramMemoryContext> m_memory;
    std::unique_ptr<RoutingDialogs> m_routingDialogs;
    std::unique_ptr<EditHistory> m_history;
    std::unique_ptr<EditCommands> m_editCommands;
    std::unique_ptr<BackdropControl> m_backdrop;
    MainMenus m_menus;
    std::unique_ptr<GraphMenu> m_graphMenu;       // the graph's right-click menu
    std::unique_ptr<GraphHandles> m_graphHandles; // the equaliser bands' handles on the graph

    QLabel *m_connectionStatus = nullptr;
    QLabel *m_commandStatus = nullptr;
    GraphView *m_graphView = nullptr;
    OwnerDrawListBox *m_devices = nullptr;
    MeterDisplay *m_meters = nullptr;
    std::unique_ptr<SystemBlock> m_systemBlock;
    std::unique_ptr<PanelPages> m_pages;
    ChannelMatrix *m_matrix = nullptr;
    LinkStatusDisplay *m_linkStatus = nullptr;
    QComboBox *m_source = nullptr;
    CommandButtons *m_commands = nullptr;

    DeferredAction *m_refresh = nullptr; // 100 ms after a paint
    QTimer m_meterTimer;                 // the 100 ms meter tick

    ConnectPorts m_ports;
    bool m_closing = false;
    bool m_restyling = false;
};
