#include "ui/dialogs/close_session_dialog.h"

#include "ui/controls/app_button.h"
#include "ui/controls/spread_row.h"
#include "ui/controls/tone_label.h"
#include "ui/theme/text_styles.h"

#include <QVBoxLayout>

namespace {

constexpr int contentWidth = 340;
constexpr QMargins insets(22, 18, 22, 14);

} // namespace

CloseSessionDialog::CloseSessionDialog(QWidget *parent, const QString &sessionName)
    : AppDialog(parent, QSize(contentWidth + insets.left() + insets.right() + 2, QWIDGETSIZE_MAX), insets)
{
    setObjectName(QStringLiteral("closeSession"));
    auto *note = new ToneLabel(tr("会话「%1」的通道仍打开。关闭会话会先关闭通道，并丢弃它的日志。").arg(sessionName),
                               &Pal::textDim, uiFont(12));
    note->setWordWrap(true);

    auto *back = new AppButton(AppButton::Look::text, tr("返回"));
    connect(back, &QAbstractButton::clicked, this, &QDialog::reject);
    auto *close = new AppButton(AppButton::Look::filled, tr("关闭会话"));
    close->setObjectName(QStringLiteral("closeSessionConfirm"));
    connect(close, &QAbstractButton::clicked, this, [this] {
        Q_EMIT closeChosen();
        accept();
    });

    QVBoxLayout *column = this->column();
    column->addWidget(new ToneLabel(tr("关闭会话？"), &Pal::text, uiFont(15)));
    column->addSpacing(16);
    column->addWidget(note);
    column->addSpacing(18);
    column->addWidget(spreadRow({back}, {close}, 8));
}
