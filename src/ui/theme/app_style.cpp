#include "ui/theme/app_style.h"

#include <QStyleFactory>

namespace {

QString css(const QColor &color)
{
    return color.alpha() == 255 ? color.name(QColor::HexRgb)
                                : QStringLiteral("rgba(%1,%2,%3,%4)")
                                      .arg(color.red())
                                      .arg(color.green())
                                      .arg(color.blue())
                                      .arg(color.alpha());
}

} // namespace

QPalette qtPalette(const Pal &pal)
{
    QPalette palette;
    palette.setColor(QPalette::Window, pal.bg);
    palette.setColor(QPalette::WindowText, pal.text);
    palette.setColor(QPalette::Base, pal.input);
    palette.setColor(QPalette::AlternateBase, pal.panel);
    palette.setColor(QPalette::ToolTipBase, pal.popup);
    palette.setColor(QPalette::ToolTipText, pal.text);
    palette.setColor(QPalette::PlaceholderText, pal.textMuted);
    palette.setColor(QPalette::Text, pal.text);
    palette.setColor(QPalette::Button, pal.input);
    palette.setColor(QPalette::ButtonText, pal.text);
    palette.setColor(QPalette::BrightText, pal.onAccent);
    palette.setColor(QPalette::Light, pal.bar);
    palette.setColor(QPalette::Midlight, pal.divider);
    palette.setColor(QPalette::Mid, pal.border);
    palette.setColor(QPalette::Dark, pal.textDim);
    palette.setColor(QPalette::Shadow, pal.border);
    palette.setColor(QPalette::Highlight, withAlpha(pal.accent, 0.28));
    palette.setColor(QPalette::HighlightedText, pal.text);
    palette.setColor(QPalette::Link, pal.accent);
    palette.setColor(QPalette::LinkVisited, pal.accent);
    // Disabled editors: the field greys out to the bar colour with muted text.
    palette.setColor(QPalette::Disabled, QPalette::Base, pal.bar);
    palette.setColor(QPalette::Disabled, QPalette::Text, pal.textMuted);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, pal.textMuted);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, pal.textMuted);
    return palette;
}

QString appStyleSheet(const Pal &pal)
{
    QString sheet = QStringLiteral(R"(
QToolTip { background: %popup; color: %text; border: 1px solid %border; border-radius: 3px;
           padding: 3px 6px; font-size: 11px; }
QMenu { background: %popup; color: %text; border: 1px solid %border; border-radius: 3px;
        padding: 4px 0; font-size: 12px; }
QMenu::item { padding: 5px 16px; }
QMenu::item:selected { background: %hover; }
QDialog { background: %popup; }
QLineEdit, QPlainTextEdit, QTextEdit, QSpinBox { background: %input; color: %text;
        border: 1px solid %border; border-radius: 3px; padding: 6px 8px; selection-background-color: %selection;
        selection-color: %text; }
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QSpinBox:focus { border-color: %accent; }
QLineEdit[bare="true"] { background: transparent; border: none; padding: 0; }
QPushButton { font-size: 12px; min-height: 26px; padding: 0 10px; border-radius: 3px; color: %text;
        background: transparent; border: 1px solid %border; }
QPushButton:hover { background: %hover; }
QPushButton[variant="filled"] { color: %onAccent; background: %accent; border: 1px solid %accent; }
QPushButton[variant="filled"][lost="true"] { background: %error; border-color: %error; }
QPushButton[variant="text"] { color: %accent; border: none; padding: 0 8px; }
QToolButton { color: %textDim; background: transparent; border: none; border-radius: 3px;
        min-width: 24px; min-height: 24px; padding: 4px; }
QToolButton:hover { background: %hover; }
QCheckBox::indicator { width: 14px; height: 14px; border: 1px solid %border; border-radius: 2px;
        background: transparent; }
QCheckBox::indicator:checked { background: %accent; border-color: %accent; }
QSlider::groove:horizontal { height: 2px; background: %border; }
QSlider::sub-page:horizontal { height: 2px; background: %accent; }
QSlider::handle:horizontal { width: 12px; height: 12px; margin: -5px 0; border-radius: 6px; background: %accent; }
QSlider::handle:horizontal:hover { border: 4px solid %overlay; }
QScrollBar:vertical { width: 8px; background: transparent; margin: 0; }
QScrollBar:horizontal { height: 8px; background: transparent; margin: 0; }
QScrollBar::handle:vertical { background: %thumb; border-radius: 2px; margin: 0 2px; min-height: 24px; }
QScrollBar::handle:horizontal { background: %thumb; border-radius: 2px; margin: 2px 0; min-width: 24px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }
QListWidget { background: %input; color: %text; border: 1px solid %border; border-radius: 3px; outline: 0;
        padding: 2px; }
QListWidget::item { padding: 4px 6px; border-radius: 2px; }
QListWidget::item:selected { background: %selection; color: %text; }
QListWidget::item:hover:!selected { background: %hover; }
QComboBox QAbstractItemView { background: %popup; color: %text; border: 1px solid %border; border-radius: 3px;
        outline: 0; selection-background-color: %hover; selection-color: %text; }
)");
    // Longest names first, so that %text does not eat the start of %textDim.
    const std::initializer_list<std::pair<const char16_t *, QColor>> colours{
        {u"%selection", withAlpha(pal.accent, 0.28)},
        {u"%overlay", withAlpha(pal.accent, 0.12)},
        {u"%onAccent", pal.onAccent},
        {u"%textDim", pal.textDim},
        {u"%border", pal.border},
        {u"%accent", pal.accent},
        {u"%error", pal.error},
        {u"%popup", pal.popup},
        {u"%input", pal.input},
        {u"%thumb", withAlpha(pal.border, 0.8)},
        {u"%hover", withAlpha(pal.text, 0.06)},
        {u"%text", pal.text},
    };
    for (const auto &[name, colour] : colours)
        sheet.replace(QString::fromUtf16(name), css(colour));
    return sheet;
}

AppStyle::AppStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

int AppStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                        QStyleHintReturn *returnData) const
{
    if (hint == SH_ToolTip_WakeUpDelay)
        return toolTipDelayMs;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
