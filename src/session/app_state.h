#pragma once

#include "ble/ble_central.h"
#include "codec/frame_cutter.h"
#include "codec/plot_line_parser.h"
#include "config/settings.h"
#include "config/stored_window.h"
#include "probe/ble_adv_source.h"
#include "probe/net_info_service.h"
#include "probe/port_scanner.h"
#include "probe/port_watcher.h"
#include "model/enums.h"
#include "model/errors.h"
#include "session/auto_reply_matcher.h"
#include "session/exchange_timing.h"
#include "session/file_sender.h"
#include "session/log_file_writer.h"
#include "session/read_stamps.h"
#include "session/reconnect_schedule.h"
#include "transport/ble_link.h"
#include "model/records.h"

#include <QByteArray>
#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QTimer>

#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>

class BaseLink;
class SequenceRunner;

// One session: the settings it runs with, its run-time state, and the
// operations the screens call. Views read `settings` and the run-time state,
// change a setting in `settings` and call touch(), and refresh on changed().
// The run-time fields below are the session's to write; its link, timers and
// subscriptions are private. Nothing assumes a single session: each owns its
// own link, log, counters and timers.
class AppState : public QObject {
    Q_OBJECT
public:
    // A frame that never pauses is still closed at this size, so a steady
    // stream shows up and the pending buffer stays bounded.
    static constexpr qsizetype maxFrameBytes = 4096;
    static constexpr int rxIdleGapMs = 25;
    // How long a character cut by the idle gap waits for its last bytes
    // before its first ones are shown as they are.
    static constexpr int rxHeldCharMs = 250;

    // Reads config.xml into its settings and saves them there.
    explicit AppState(QObject *parent = nullptr);
    // A further session of a window, on the settings given: config.xml is the
    // first session's to read and write, so this one announces its edits by
    // touched() and never writes the file itself.
    AppState(const Settings &start, QObject *parent);
    ~AppState() override;

    // What config.xml stores.
    Settings settings;

    // --- application ---------------------------------------------------------
    int themeRevision = 0;
    bool dirty = false;
    QString configPath;
    // Why config.xml could not be read whole at start; until the file has
    // been kept aside, the first save copies it rather than overwriting it.
    std::optional<QString> configLoadFault;
    std::optional<QString> lastSaved;
    // While settings.app.logToFile is on, every appended line also goes to a
    // file of its own per opened channel; while the writer has a fixed file
    // (one run's log file), to that file.
    LogFileWriter logFile;
    // The session's name in its window, given to each log file as it is
    // created, so that sessions logging at the same time keep files of their
    // own; none for a session on its own. The workspace sets it.
    std::function<QString()> nameInWindow;

    // --- channel and link ----------------------------------------------------
    // The open link, or none; owned by the session.
    BaseLink *link() const { return link_; }
    bool connected = false;
    QString status = tr("未连接");
    // The open link failed or was closed by its peer; it stays until the next
    // press of connect, which opens the channel again.
    bool linkLost = false;
    // The last open of the channel failed; it stays until the user opens,
    // closes or switches the channel.
    bool openFailed = false;

    // --- serial --------------------------------------------------------------
    QList<SerialPortInfo> ports;
    bool scanningPorts = false;
    // The port scan; tests replace it.
    std::function<QFuture<PortScanResult>()> portScan = [] { return PortScanner::scan(); };

    // --- network -------------------------------------------------------------
    QList<NetIface> netIfaces;
    std::optional<QString> gateway;
    std::optional<QString> publicIp;
    bool publicIpLoading = false;
    bool netLoaded = false;

    // --- BLE -----------------------------------------------------------------
    // The open device's characteristics and services, as the link found them.
    std::optional<BleChar> txChar;
    std::optional<BleChar> rxChar;
    bool bleScanning = false;
    QList<BleDevice> bleDevices;
    std::optional<BleDevice> selectedDevice;
    bool bleConnecting = false;
    QList<BleService> bleServices;
    QTimer bleScanTimer;
    QTimer advPumpTimer;
    BleAdvSource bleAdvSource;
    BleLink::Deadlines bleDeadlines;

    // The platform central is created on first use unless one is set here.
    void setBleCentral(std::unique_ptr<BleCentral> central);
    QFuture<void> scanBle();
    QFuture<void> stopBleScan();
    void onBleScanResult(const BleScanResult &result);
    void mergeDevice(const BleDevice &device);
    QFuture<void> pumpAdvEvents();
    QFuture<void> connectBleDevice(const BleDevice &device);
    void disconnectBle();
    QFuture<void> disconnectBleQuiet();
    void lockTx(const std::optional<BleChar> &characteristic);
    void lockRx(const std::optional<BleChar> &characteristic);

    // --- receive -------------------------------------------------------------
    bool paused = false;
    // Oldest first; a deque so that appending and trimming cost the same at
    // any length.
    std::deque<LogLine> logs;
    // Lines ever appended; views follow new lines by this, not by the size.
    quint64 appendedLines = 0;
    qint64 rxBytes = 0;
    qint64 txBytes = 0;
    qint64 rxFrames = 0;
    qint64 txFrames = 0;
    double rxRate = 0.0;
    std::optional<QDateTime> lastRxAt;

    // The local clock; tests replace it to drive time.
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };

    // The session's own timers, to be looked at (whether and how often they run).
    const QTimer &timedSendTimer() const { return timedSendTimer_; }
    const QTimer &autoSaveTimer() const { return autoSaveTimer_; }
    const QTimer &rxFlushTimer() const { return rxFlushTimer_; }
    const QTimer &statsTimer() const { return statsTimer_; }
    const QTimer &heartbeatTimer() const { return heartbeatTimer_; }
    // Received bytes not yet closed into a frame.
    const QByteArray &rxPending() const { return rxPending_; }
    // Sends answered or timed out since the log was last cleared, and their reply times.
    const ExchangeStats &exchangeStats() const { return exchangeTiming_.stats(); }
    // Whether received bytes are cut into messages (by a frame definition or
    // a protocol) rather than by the idle gap or at line ends.
    bool cutsMessages() const;
    // Whether sends wait for replies and received frames are timed as replies.
    bool timesExchanges() const;

    // --- change notification -------------------------------------------------
    void notifyListeners();
    // Appends a system line; it shows with the next announcement.
    void addSys(const QString &text);

    // --- channel lifecycle ---------------------------------------------------
    void setChannel(ChannelKind kind);
    ToggleResult toggleConnection();
    QFuture<void> openLink();
    QFuture<void> closeLink(bool quiet = false);
    QString channelSummary() const;
    // "本地 :<local port> → <peer>" for the UDP channel.
    QString udpRoute(const QString &peer) const;
    QList<ClientInfo> clients() const;
    // Drops one client of the open TCP server as if it had left.
    void disconnectClient(const QString &peer);
    // TCP server clients that left, or were let go when the server closed,
    // newest first, with their counters as they ended; kept until cleared,
    // up to maxDepartedClients (the oldest go first).
    QList<ClientInfo> departedClients;
    static constexpr qsizetype maxDepartedClients = 1000;
    void clearDepartedClients();
    std::optional<SerialPortInfo> selectedPortInfo() const;
    // A path chosen by hand that no scan lists: whether it is a usable port
    // is known only once it has been opened.
    bool isTypedPort(const QString &name) const { return manualPorts_.contains(name); }

    void startStats();
    void dispose();

    // --- reconnect -----------------------------------------------------------
    // A serial port that went away while open, or a TCP client connection that
    // dropped with tcpReconnect on, is being opened again: retries back off up
    // to ReconnectSchedule::maxDelayMs, a serial port is tried once it exists
    // again. A press of connect or a channel change ends it.
    bool reconnecting() const;

    // --- sequences -----------------------------------------------------------
    // The one run of a sequence, for the window and for a run without one.
    SequenceRunner &sequenceRunner() { return *sequenceRunner_; }
    const Sequence *findSequence(const QString &name) const;

    // --- serial ports --------------------------------------------------------
    void selectPort(const QString &name);
    QFuture<void> refreshPorts(bool silent = false);

    // --- receive pipeline ----------------------------------------------------
    // `reads` stamps the bytes where the link read them on a thread of its
    // own; without them they count as read now.
    void onRxRaw(const QByteArray &bytes, const QString &sender = {}, const ChunkReads &reads = {});
    void flushRx();
    void addRx(const QByteArray &bytes, const std::optional<QString> &source);
    void clearLogs();
    void togglePause();
    void injectDemoRx();

    // --- transmit pipeline ---------------------------------------------------
    void send(const std::optional<QString> &text = std::nullopt);
    bool sendNow(const std::optional<QString> &text = std::nullopt, bool silent = false);
    // `peer` narrows the write to one peer of the link (see BaseLink::writeTo).
    // Logs and writes the bytes; the future ends with the write.
    QFuture<void> sendBytes(const QByteArray &bytes, const QString &peer = {});
    // Fails when the write was refused or failed; a refusal has failed on return.
    QFuture<void> writeToLink(const QByteArray &bytes, const QString &peer = {});
    // Bytes that come from another session (a SessionBridge) go where this
    // session's sends go, and are logged and counted as sent like theirs. A
    // refused or failed write adds no line of its own: under a flood the
    // forwarder says so once, not for every chunk.
    QFuture<void> forwardBytes(const QByteArray &bytes);
    void toggleTimedSend();
    void updateTimedInterval(int ms);
    void maybeAutoReply(const QByteArray &bytes, const QString &sender = {});
    // How often the rule at `index` of the auto-reply rules answered in this run.
    qint64 autoReplyHits(int index);
    // What sendNow does with the text, read as hex or as text with escapes;
    // the write's future, or none when nothing was sent.
    std::optional<QFuture<void>> transmit(const QString &text, bool silent, bool hex);
    static constexpr int minSendIntervalMs = 20;
    static constexpr int maxSendIntervalMs = 600000;

    // --- quick commands ------------------------------------------------------
    // Sends the command once: its data with the escapes expanded unless it is
    // hex; the global hex mode decides how that text is read. The write's
    // future, or none when nothing was sent.
    std::optional<QFuture<void>> sendQuickCommand(int index);
    void addQuickCommand(const QuickCommand &command);
    // A running loop follows the new record: a new interval, or a stop when
    // the record no longer loops.
    void replaceQuickCommand(int index, const QuickCommand &command);
    void removeQuickCommand(int index);
    // Starts or stops sending the command every `intervalMs` while connected.
    void toggleQuickLoop(int index);
    bool isQuickLoopRunning(int index) const;
    // Indices of the commands whose loop runs, in list order.
    QList<int> runningQuickLoops() const;
    // A loop stops by itself after this many failed sends in a row.
    static constexpr int maxQuickLoopFailures = 5;

    // --- file send -----------------------------------------------------------
    // One file at a time through the open channel; progress and cancel are the
    // sender's. The log gets one line per file, the counters every chunk.
    FileSender fileSender;
    void sendFile(const QString &path);
    void cancelFileSend();
    // The channel's natural write size: MTU - 3 on BLE, what a serial port
    // carries in a short moment at its baud rate, 4 KiB elsewhere.
    qsizetype fileChunkSize() const;

    // --- network information -------------------------------------------------
    // The probes behind refreshNetInfo; tests replace them to feed known answers.
    std::function<QList<NetIface>()> interfaceProbe = &NetInfoService::interfaces;
    std::function<QFuture<std::optional<QString>>()> gatewayProbe = &NetInfoService::gateway;
    // Rereads interfaces and gateway and seeds empty bind addresses from the
    // first interface; a failure changes nothing.
    QFuture<void> refreshNetInfo();
    // Asks for the public address unless a request is already running.
    QFuture<void> fetchPublicIp();

    // --- change and save -----------------------------------------------------
    static constexpr int autoSaveDelayMs = 900;
    void touch();
    void saveConfig();
    // The settings as config.xml gets them: the BLE device and characteristics
    // chosen now in place of the stored ones, and the stored value of every
    // setting still as applyForThisRun set it.
    Settings settingsToSave() const;
    // Saves unsaved changes now when auto-save is on (the window is closing).
    void saveIfPending();
    void setDark(bool value);
    void resetConfig();
    // Settings for this run only (given on the command line): `change` sets
    // them now without marking anything unsaved, and config.xml keeps its own
    // values for them until the user changes them here.
    void applyForThisRun(const std::function<void(AppState &)> &change);
    // When set, what a save writes to config.xml in place of this session's
    // settings alone: the sessions of its window, this one first, and the
    // bridges between them. The workspace sets it on the session that owns
    // the file.
    std::function<StoredWindow()> windowToSave;
    // What config.xml held when this session read it: the sessions of the
    // window it was saved from, this one first, and their bridges. Empty for
    // a session that did not read the file.
    const StoredWindow &loadedWindow() const { return loadedWindow_; }
    // From now on this session saves config.xml in place of `previous`, which
    // is going and saves it no more. A file `previous` could not read whole
    // is still kept aside before the first save replaces it.
    void takeConfigFrom(AppState &previous);

Q_SIGNALS:
    void changed();
    // A setting was edited (touch()).
    void touched();
    // A further session was asked to save: the first session saves for it.
    void saveRequested();
    // config.xml now holds the settings.
    void configSaved();
    void themeRevisionChanged(int revision);
    // Each received frame as it is logged (demonstration frames included), with
    // the source it came from whether or not the log shows it.
    void rxFrame(const QByteArray &bytes, const QString &source, const QDateTime &time);
    // Received bytes as they arrive, before framing, and bytes dropped unseen
    // while paused: readers of the byte stream (the plot) see where it breaks.
    void rxArrived(const QByteArray &bytes, const QString &sender, const QDateTime &time);
    void rxDropped(const QByteArray &bytes, const QString &sender);
    // The receive panel's clear emptied the log.
    void logsCleared();
    // The named values of a received frame's fields, as it is logged.
    void rxValues(const QList<PlotLine::Value> &values, const QDateTime &time);
    // The session was disposed (it is also sent on its way to destruction):
    // whatever joined it to another session lets go.
    void disposed();

private:
    // What both constructors do before and after the settings are in place.
    void init();
    void addReadyLine();
    void startProbes();
    // Appends an error line; it shows with the next announcement.
    void addErr(const QString &text);
    // A fresh, unopened link for the current channel; throws when none can be built.
    BaseLink *buildLink();
    void bindLink(BaseLink *newLink);
    void stopTimers();
    void trim();
    void stopQuickLoops();
    // settings.app.logDir, or ConfigStore::defaultLogDir() while it is empty.
    QString logFolder() const;
    void onLinkState(BaseLink *source, LinkState state);
    void finishOpen(BaseLink *fresh, int generation, QFuture<void> opened);
    void onOpenSucceeded(BaseLink *opened);
    void onOpenFailed(BaseLink *failed, const QString &reason, const QString &hint = {});
    void finishClose(bool quiet);
    void unbindLink();
    void keepDeparted(const ClientInfo &client);
    void appendLog(LogLine line);
    void onLogFileFailed(const QString &reason);
    void onTimedSendTick();
    // Logs and counts bytes handed to the link as sent rows, each at most
    // `rowLimit` long and cut between characters; `peer` names the one peer
    // they went to, if any.
    void logSent(const QByteArray &bytes, const QString &peer,
                 qsizetype rowLimit = std::numeric_limits<qsizetype>::max());
    // Hands bytes to the link and fails with the reason.
    QFuture<void> writeChunk(const QByteArray &bytes);
    void onFileSendFinished(FileSender::Outcome outcome, const QString &error);
    QFuture<void> startOpen(BaseLink *fresh);
    void startReconnect(BaseLink *lost);
    void stopReconnect();
    void tryReconnect();
    void onReopenFailed(BaseLink *failed);
    // The device path to reopen a lost serial port at: the same path, or the
    // device its stable name now leads to; empty while neither exists.
    QString reappearedPort() const;
    void startQuickLoop(int index);
    void stopQuickLoop(int index);
    void onQuickLoopTick(QTimer *timer);
    void onQuickLoopSent(QTimer *timer, const std::optional<QString> &failure);
    // What a received frame's row names as its source: the peer, or the channel.
    QString rxSource(const QString &sender) const;
    void closeFrame(const QByteArray &frame, const QString &sender, const QString &source);
    // Logs a received line with what the receive path read in it, and counts it.
    void logRx(LogLine line, const std::optional<QString> &source);
    void onExchangeSent(const QByteArray &bytes);
    void onExchangeTimedOut(int timeoutMs);
    // What the message cutter was built for; any change builds a new one.
    struct CutterSetup {
        Framing framing = Framing::idleGap;
        int gapMs = 0;
        FrameDefinition definition;
        std::chrono::microseconds silence{};
        bool operator==(const CutterSetup &) const = default;
    };
    CutterSetup cutterSetup() const;
    // The cutter for the current settings, built afresh when they changed.
    FrameCutter &cutter();
    void cutRx(const QByteArray &bytes, const QString &sender);
    void expireCut();
    // Gives out what the cutter holds and ends it: the framing changed to one
    // the session cuts itself.
    void dropCutter();
    void armCutter();
    void logPieces(const std::vector<CutPiece> &pieces, const QString &sender);
    // Fills in what a frame says and which send it answers.
    void readFrame(const CutPiece &piece, LogLine &line);
    // Closes the pending frame; with `holdUnfinished`, a character it ends
    // inside stays pending for a while, to be finished by the next bytes.
    void closePending(bool holdUnfinished);
    BaseLink *buildSerialLink(const SerialPortInfo &info) const;
    void storePorts(const QList<SerialPortInfo> &scanned, bool silent);

    // Every open and close starts a new generation; an open or close that
    // finishes after a newer one started changes nothing.
    int linkGeneration_ = 0;
    // The generation of the open under way, -1 when none is.
    int openingGeneration_ = -1;
    // Why the last save failed, until a save succeeds.
    std::optional<QString> lastSaveFailure_;

    // A running quick command loop; its timer is a child of the session.
    struct QuickLoop {
        QTimer *timer = nullptr;
        int failuresInARow = 0;
    };
    // Running loops by command index. Ticks find their loop by timer, so a
    // loop whose command moved in the list stays the same loop.
    std::map<int, QuickLoop> quickLoops_;
    std::map<int, QuickLoop>::iterator quickLoopOf(const QTimer *timer);

    AutoReplyMatcher autoReplyMatcher_;

    PortWatcher portWatcher_;
    ReconnectSchedule reconnect_;
    // The open under way reopens a lost link.
    bool reopening_ = false;
    // The serial port being waited for, and its name under /dev/serial/by-id
    // when it had one when it was opened.
    QString lostPort_;
    QString lostPortStableName_;
    QString openedPortStableName_;

    void switchChannel(ChannelKind kind);
    void bumpThemeRevision();
    bool keepUnreadConfig();
    // Whether this session reads and writes config.xml itself.
    bool ownsConfig_ = true;
    StoredWindow loadedWindow_;
    // The settings before config.xml was read: what a reset returns to.
    Settings startSettings_;
    // The settings before and right after applyForThisRun.
    struct RunOnly {
        Settings stored;
        Settings applied;
    };
    std::optional<RunOnly> runOnly_;

    BaseLink *link_ = nullptr; // a child of this session
    QMetaObject::Connection dataSubscription_;
    QMetaObject::Connection stateSubscription_;
    QMetaObject::Connection noticeSubscription_;
    // A TCP server link's clients coming and going.
    QMetaObject::Connection clientsSubscription_;
    QMetaObject::Connection clientLeftSubscription_;
    // Device paths chosen by hand that no scan lists; they stay in `ports`
    // while they exist.
    QStringList manualPorts_;
    // The received bytes of the frame not yet closed, and where they came from.
    QByteArray rxPending_;
    QString rxPendingSender_;
    // rxPending_ is only the start of a character, held back from the last frame.
    bool rxCharHeld_ = false;
    // When the received bytes not yet in a row were read, pending or held by the cutter.
    ReadStamps rxReads_;
    ExchangeTiming exchangeTiming_;
    std::unique_ptr<FrameCutter> cutter_;
    CutterSetup cutterSetup_;
    QTimer timedSendTimer_;
    QTimer autoSaveTimer_;
    QTimer rxFlushTimer_;
    QTimer statsTimer_;
    QTimer heartbeatTimer_;
    // The byte counters at the last once-a-second tick.
    qint64 statRxMark_ = 0;
    qint64 statTxMark_ = 0;
    int demoSeq_ = 0;
    bool disposed_ = false;

    // --- BLE session internals -----------------------------------------------
    void initBle();
    BleCentral &bleCentral();
    BleLink *bleLink() const;
    BleLink::Options bleOptions() const;
    void bindBleLink(BleLink *ble);
    void onBleConnected(BleLink *ble);
    void onBleConnectFailed(const QString &reason);
    void onBleDropped(BleLink *ble);
    void onBleRetryFailed(const QString &reason, bool first, bool continuing);
    void disposeBle();
    QMetaObject::Connection bleDropSubscription_;
    QMetaObject::Connection bleRetrySubscription_;
    QMetaObject::Connection bleReconnectSubscription_;
    QMetaObject::Connection bleRefusalSubscription_;
    std::unique_ptr<SequenceRunner> sequenceRunner_;
    // Declared last so that it goes first: operations it fails on the way out
    // still find the session whole.
    std::unique_ptr<BleCentral> bleCentral_;
};
