#include "ui/dialogs/about_dialog.h"

#include "session/app_state.h"
#include "ui/app_info.h"
#include "ui/controls/app_button.h"
#include "ui/controls/chip_button.h"
#include "ui/controls/flow_layout.h"
#include "ui/controls/icon_label.h"
#include "ui/controls/inset_box.h"
#include "ui/controls/section_title.h"
#include "ui/controls/spread_row.h"
#include "ui/controls/tone_label.h"
#include "ui/theme/text_styles.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int blockGap = 14;
constexpr double descriptionLineHeight = 1.6;

// The product's mark: a terminal on an accent tile that fades towards its
// lower right corner.
class ProductTile : public QWidget {
public:
    static constexpr int side = 38;

    ProductTile() { setFixedSize(side, side); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const Pal pal = Pal::of(this);
        QLinearGradient fill(rect().topLeft(), rect().bottomRight());
        fill.setColorAt(0, pal.accent);
        fill.setColorAt(1, withAlpha(pal.accent, 0.5));
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(rect(), 10, 10);
        paintIcon(painter, rect(), Icon::terminal, 20, pal.bg);
    }
};

// Two lines: a title above a smaller caption.
QWidget *titled(const QString &title, const QFont &titleFont, const QString &caption, const QFont &captionFont)
{
    auto *holder = new QWidget;
    auto *lines = new QVBoxLayout(holder);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);
    lines->addWidget(new ToneLabel(title, &Pal::text, titleFont));
    lines->addWidget(new ToneLabel(caption, &Pal::textMuted, captionFont));
    return holder;
}

// A compact section title over its content.
QWidget *titledBlock(const QString &title, QWidget *content)
{
    auto *holder = new QWidget;
    auto *lines = new QVBoxLayout(holder);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(0);
    lines->addWidget(new SectionTitle(title, nullptr, true));
    lines->addWidget(content);
    return holder;
}

QWidget *productBlock()
{
    return spreadRow({new ProductTile, titled(QStringLiteral("Quorvix"), uiFont(18),
                                              QCoreApplication::translate("AboutDialog", "多平台通讯调试工具 · ") + appVersion(), uiFont(11))},
                     {}, 12);
}

QWidget *description()
{
    const QString text = QCoreApplication::translate("AboutDialog", "Quorvix 是面向 Windows 与 Android 的串口 / 网络 / BLE 调试工具，"
                                        "目标形态为免安装的单文件 exe，配置保存在同目录的便携 config.xml 中。");
    auto *paragraph = new ToneLabel(QStringLiteral("<div style=\"line-height:%1%\">%2</div>")
                                        .arg(qRound(descriptionLineHeight * 100))
                                        .arg(text.toHtmlEscaped()),
                                    &Pal::textDim, uiFont(12));
    paragraph->setTextFormat(Qt::RichText);
    paragraph->setWordWrap(true);
    return paragraph;
}

QWidget *makerBlock()
{
    auto *box = new InsetBox(QMargins(10, 8, 10, 8));
    box->column()->setSpacing(4);
    box->column()->addWidget(spreadRow({new IconLabel(Icon::business, 13, &Pal::accent, QSize(13, 13)),
                                        new ToneLabel(QCoreApplication::translate("AboutDialog", "Quorvix 开发组"), &Pal::text, uiFont(12)),
                                        new ToneLabel(QUrl(appHomepage()).host(), &Pal::textMuted,
                                                      monoSmall().font)},
                                       {}, 8));
    box->column()->addWidget(
        new ToneLabel(QCoreApplication::translate("AboutDialog", "© 2026 Quorvix 开发组 保留所有权利"), &Pal::textMuted, uiFont(11)));
    return box;
}

QWidget *technologyChips()
{
    auto *holder = new QWidget;
    auto *flow = new FlowLayout(holder, 6);
    for (const QString &name : AboutDialog::technologies()) {
        auto *chip = new ChipButton(name);
        chip->setSmall(true);
        // No action: drawn without fill, and it takes no presses.
        chip->setEnabled(false);
        flow->addWidget(chip);
    }
    return holder;
}

QWidget *platformTile(Icon icon, const QString &title, const QString &caption)
{
    auto *tile = new InsetBox(QMargins(10, 10, 10, 10));
    tile->column()->addWidget(spreadRow(
        {new IconLabel(icon, 16, &Pal::accent, QSize(16, 16)), titled(title, uiFont(12), caption, uiFont(10.5))}, {},
        8));
    return tile;
}

QWidget *platformTiles()
{
    auto *holder = new QWidget;
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(platformTile(Icon::desktopWindows, QStringLiteral("Windows"), QCoreApplication::translate("AboutDialog", "主目标 · 单文件 exe")), 1);
    row->addWidget(platformTile(Icon::phoneAndroid, QStringLiteral("Android"), QCoreApplication::translate("AboutDialog", "OTG + root 串口")), 1);
    return holder;
}

QWidget *configPathText(const QString &path)
{
    auto *text = new ToneLabel(path, &Pal::textDim, monoSmall().font);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return text;
}

} // namespace

QStringList AboutDialog::technologies()
{
    return {
        QStringLiteral("Qt 6 Widgets"),
        QStringLiteral("C++20"),
        QStringLiteral("Qt Network"),
        tr("xml 配置 · QXmlStreamReader/Writer"),
        QStringLiteral("Qt Bluetooth"),
        QStringLiteral("libserialport"),
        tr("Android USB 串口库（桌面版不使用）"),
    };
}

AboutDialog::AboutDialog(const AppState &state, QWidget *parent)
    : AppDialog(parent, QSize(maxWidth, QWIDGETSIZE_MAX), QMargins(20, 18, 20, 14))
{
    auto *close = new AppButton(AppButton::Look::filled, tr("关闭"));
    connect(close, &QAbstractButton::clicked, this, &QDialog::accept);
    // Both libraries this build links are LGPL-3.0, so that is what the notice says.
    auto *licence = new ToneLabel(tr("依赖 Qt 6 与 libserialport，均为 LGPL-3.0 许可"), &Pal::textMuted,
                                  uiFont(11));

    const std::initializer_list<QWidget *> blocks{
        productBlock(),
        description(),
        titledBlock(tr("开发者"), makerBlock()),
        titledBlock(tr("技术栈"), technologyChips()),
        titledBlock(tr("目标平台"), platformTiles()),
        titledBlock(tr("配置文件"), configPathText(state.configPath)),
        spreadRow({licence}, {close}),
    };
    column()->setSpacing(blockGap);
    for (QWidget *block : blocks)
        column()->addWidget(block);
}

void showAboutDialogCustom(QWidget *parent, const AppState &state)
{
    (new AboutDialog(state, parent))->present();
}
