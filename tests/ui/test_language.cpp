// The interface in English and in Chinese: every screen and dialog is drawn
// into a recorder that keeps the texts it paints, and its tooltips and list
// entries are read, so a text that missed translation shows up here.
#include "session/app_state.h"
#include "support/refresh_wait.h"
#include "support/ble_session_fixture.h"
#include "ui/controls/chip_button.h"
#include "ui/controls/tone_label.h"
#include "ui/dialogs/about_dialog.h"
#include "ui/dialogs/adv_dialog.h"
#include "ui/dialogs/auto_reply_dialog.h"
#include "ui/dialogs/crc_dialog.h"
#include "ui/dialogs/edit_form.h"
#include "ui/dialogs/quick_send_dialog.h"
#include "ui/dialogs/settings_dialog.h"
#include "ui/home_page.h"
#include "ui/language.h"
#include "ui/window_channel.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QLabel>
#include <QPaintEngine>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTest>
#include <QTextItem>

namespace {

// A paint engine that draws nothing and keeps every text item it is given.
class TextRecordingEngine : public QPaintEngine {
public:
    TextRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    QStringList texts;

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override {}
    void drawTiledPixmap(const QRectF &, const QPixmap &, const QPointF &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint *, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath &) override {}
    void drawRects(const QRectF *, int) override {}
    void drawRects(const QRect *, int) override {}
    void drawLines(const QLineF *, int) override {}
    void drawLines(const QLine *, int) override {}
    void drawEllipse(const QRectF &) override {}
    void drawPoints(const QPointF *, int) override {}
    void drawTextItem(const QPointF &, const QTextItem &item) override { texts << item.text(); }
    Type type() const override { return QPaintEngine::User; }
};

class TextRecorder : public QPaintDevice {
public:
    explicit TextRecorder(QSize size) : size_(size) {}
    QStringList texts() const { return engine_.texts; }
    QPaintEngine *paintEngine() const override { return &engine_; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return size_.width();
        case PdmHeight: return size_.height();
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        case PdmDepth: return 32;
        case PdmNumColors: return INT_MAX;
        default: return 0;
        }
    }

private:
    QSize size_;
    mutable TextRecordingEngine engine_;
};

// What a user can read on `root`: texts it paints (the inner content of
// scroll areas in full), tooltips of shown widgets and entries of drop-downs.
QStringList visibleTexts(QWidget *root)
{
    QList<QWidget *> surfaces{root};
    for (QScrollArea *area : root->findChildren<QScrollArea *>()) {
        if (area->isVisibleTo(root) && area->widget())
            surfaces << area->widget();
    }
    QStringList texts;
    for (QWidget *surface : surfaces) {
        TextRecorder recorder(surface->size());
        surface->render(&recorder);
        texts << recorder.texts();
    }
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(root))
            continue;
        texts << widget->toolTip();
        if (auto *dropdown = qobject_cast<QComboBox *>(widget)) {
            for (int i = 0; i < dropdown->count(); ++i)
                texts << dropdown->itemText(i);
        }
    }
    texts << root->windowTitle();
    texts.removeAll(QString());
    texts.removeDuplicates();
    return texts;
}

// The labels and chips on `root` too narrow for their text: a label sized for
// one language cuts or elides the other's longer words. Values that may run
// long (paths, identifiers, summaries) are elided by design and not counted.
QStringList cutTexts(QWidget *root)
{
    QStringList cut;
    for (QLabel *label : root->findChildren<QLabel *>()) {
        const QString text = label->text();
        const auto *tone = qobject_cast<ToneLabel *>(label);
        if (!label->isVisibleTo(root) || label->wordWrap() || text.contains(u'\n') || Qt::mightBeRichText(text)
            || (tone && tone->isElided()))
            continue;
        if (label->fontMetrics().horizontalAdvance(text) > label->contentsRect().width())
            cut << text;
    }
    for (ChipButton *chip : root->findChildren<ChipButton *>()) {
        if (chip->isVisibleTo(root) && chip->width() < chip->sizeHint().width())
            cut << chip->label();
    }
    return cut;
}

bool hasChinese(const QString &text)
{
    static const QRegularExpression han(QStringLiteral("[\\x{3000}-\\x{303F}\\x{4E00}-\\x{9FFF}\\x{FF00}-\\x{FFEF}]"));
    return han.match(text).hasMatch();
}

// English words a Chinese screen shows on purpose: technical terms and names.
// Painted text arrives in runs of one script, so these may stand alone.
bool isTechnical(const QString &word)
{
    static const QStringList words{QStringLiteral("root"), QStringLiteral("notify"), QStringLiteral("exe"),
                                   QStringLiteral("xml"), QStringLiteral("libserialport")};
    return words.contains(word);
}

// A text with no Chinese that reads as English prose: a lower-case word that
// is not one of the technical ones.
QString strayEnglish(const QString &text)
{
    if (hasChinese(text))
        return {};
    static const QRegularExpression word(QStringLiteral("(?<![\\w./:-])[a-z]{3,}(?![\\w./-])"));
    for (const QRegularExpressionMatch &found : word.globalMatch(text)) {
        if (!isTechnical(found.captured()))
            return found.captured();
    }
    return {};
}

// What the screens showed: their texts, and those a label or chip cut.
struct Seen {
    QStringList texts;
    QStringList cut;

    void look(QWidget *root)
    {
        texts << visibleTexts(root);
        cut << cutTexts(root);
    }
};

// Runs `walk` in `language` and checks every text it returns, and that none was cut.
void checkScreens(const QString &language, const std::function<Seen()> &walk)
{
    QVERIFY(Language::apply(language));
    const Seen seen = walk();
    const QStringList &texts = seen.texts;
    QVERIFY(texts.size() > 200);
    QVERIFY2(seen.cut.isEmpty(), qPrintable(QStringLiteral("cut: ") + seen.cut.join(QStringLiteral(" | "))));
    QStringList wrong;
    for (const QString &text : texts) {
        // The language list names each language in its own script.
        const bool bad = language == Language::english ? hasChinese(text) && text != QStringLiteral("简体中文")
                                                       : !strayEnglish(text).isEmpty();
        if (bad)
            wrong << text;
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral(" | "))));
}

// The main window on each channel, then every dialog over it.
Seen everyScreen()
{
    Seen seen;
    BleSession ble;
    AppState &state = ble.state;
    state.configPath = QStringLiteral("/home/user/quorvix/config.xml");
    WindowChannel channel;
    HomePage page(state, channel);
    page.resize(1440, 900);
    page.show();
    if (!QTest::qWaitForWindowExposed(&page))
        return {};

    const auto settle = [&state] {
        state.notifyListeners();
        settleRefreshes();
    };
    // Each channel at the widths the window is used at, down to its least.
    for (ChannelKind kind : {ChannelKind::serial, ChannelKind::tcpClient, ChannelKind::tcpServer, ChannelKind::udp}) {
        state.setChannel(kind);
        for (const QSize size : {QSize(660, 560), QSize(800, 600), QSize(1440, 900)}) {
            page.resize(size);
            settle();
            seen.look(&page);
        }
    }
    // BLE with a device found, connected and its characteristics locked.
    state.setChannel(ChannelKind::ble);
    BleDevice device = BleSession::device();
    device.advData = QByteArray::fromHex("020106");
    state.mergeDevice(device);
    if (!ble.connect(device))
        return {};
    settle();
    seen.look(&page);

    // The receive panel paused, over some lines, with the tooltips that follow.
    state.paused = true;
    state.addSys(QStringLiteral("AT"));
    settle();
    seen.look(&page);

    // The narrow layout shows the title bar's menu button.
    page.resize(900, 700);
    settle();
    seen.look(&page);
    page.resize(1440, 900);

    const auto dialogTexts = [&seen](AppDialog *dialog) {
        dialog->present();
        if (QTest::qWaitForWindowExposed(dialog))
            seen.look(dialog);
    };
    dialogTexts(new SettingsDialog(state, &page));
    dialogTexts(new AboutDialog(state, &page));
    dialogTexts(new CrcDialog(QStringLiteral("AA 55 01"), &page));
    dialogTexts(new AdvDialog(device, &page));
    for (ListDialog *list : std::initializer_list<ListDialog *>{new QuickSendDialog(state, &page),
                                                                new AutoReplyDialog(state, &page)}) {
        dialogTexts(list);
        for (std::optional<int> index : {std::optional<int>(), std::optional<int>(0)}) {
            list->edit(index);
            if (auto *form = list->findChild<EditForm *>()) {
                if (QTest::qWaitForWindowExposed(form))
                    seen.look(form);
                form->deleteLater();
            }
        }
    }
    seen.texts.removeDuplicates();
    seen.cut.removeDuplicates();
    return seen;
}

} // namespace

class TestLanguage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void englishShowsNoChinese() { checkScreens(Language::english.toString(), everyScreen); }

    void chineseShowsNoStrayEnglish() { checkScreens(Language::chinese.toString(), everyScreen); }

    // Before the user chooses, the first of the user's preferred languages
    // decides: Chinese in any of its regions and scripts, else English.
    void firstStartFollowsTheSystemLanguage_data()
    {
        QTest::addColumn<QStringList>("preferred");
        QTest::addColumn<QString>("language");
        const QString zh = Language::chinese.toString();
        const QString en = Language::english.toString();
        QTest::newRow("zh_CN") << QStringList{QStringLiteral("zh-CN"), QStringLiteral("zh")} << zh;
        QTest::newRow("zh_TW") << QStringList{QStringLiteral("zh-Hant-TW")} << zh;
        QTest::newRow("plain zh") << QStringList{QStringLiteral("zh")} << zh;
        QTest::newRow("en_US") << QStringList{QStringLiteral("en-US")} << en;
        QTest::newRow("de_DE") << QStringList{QStringLiteral("de-DE")} << en;
        QTest::newRow("C locale") << QStringList{QStringLiteral("C")} << en;
        QTest::newRow("nothing known") << QStringList{} << en;
        QTest::newRow("English before Chinese") << QStringList{QStringLiteral("en-GB"), QStringLiteral("zh-CN")} << en;
        QTest::newRow("Chinese before English") << QStringList{QStringLiteral("zh-SG"), QStringLiteral("en-US")} << zh;
        QTest::newRow("not Chinese, starts with z") << QStringList{QStringLiteral("zu-ZA")} << en;
    }

    void firstStartFollowsTheSystemLanguage()
    {
        QFETCH(QStringList, preferred);
        QFETCH(QString, language);
        QCOMPARE(Language::forUiLanguages(preferred), language);
    }

    // The session's own texts follow the language it was built under.
    void sessionTextsFollowTheLanguage()
    {
        QVERIFY(Language::apply(Language::english.toString()));
        AppState english;
        QCOMPARE(english.status, QStringLiteral("Not connected"));
        QVERIFY(english.logs.back().text.value_or(QString()).startsWith(QStringLiteral("Ready")));
        QCOMPARE(label(ChannelKind::serial), QStringLiteral("Serial"));

        QVERIFY(Language::apply(Language::chinese.toString()));
        AppState chinese;
        QCOMPARE(chinese.status, QStringLiteral("未连接"));
        QCOMPARE(label(ChannelKind::serial), QStringLiteral("串口"));
    }
};

QTEST_MAIN(TestLanguage)
#include "test_language.moc"
