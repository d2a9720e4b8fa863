#include "platform/qt_dialogs.h"

#include "platform/colors.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace torgal {

QString messageCaption(MsgKind kind) {
    switch (kind) {
    case MsgKind::Error: return QStringLiteral("Ошибка");
    case MsgKind::Warning: return QStringLiteral("Предупреждение");
    case MsgKind::Confirmation: return QStringLiteral("Подтверждение");
    case MsgKind::Information: return QStringLiteral("Информация");
    }
    return {};
}

namespace {
// Line breaks inside the program's messages are carriage returns.
QString boxText(const QString& text) {
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}
} // namespace

Answer QtDialogs::message(MsgKind kind, const QString& text, MsgButtons buttons) {
    QMessageBox::Icon icon = QMessageBox::Information;
    switch (kind) {
    case MsgKind::Error: icon = QMessageBox::Critical; break;
    case MsgKind::Warning: icon = QMessageBox::Warning; break;
    case MsgKind::Confirmation: icon = QMessageBox::Question; break;
    case MsgKind::Information: icon = QMessageBox::Information; break;
    }
    QMessageBox box(icon, messageCaption(kind), boxText(text), QMessageBox::NoButton, parent_);
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    QPushButton* cancel = nullptr;
    if (buttons == MsgButtons::OkCancel)
        cancel = box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(cancel ? static_cast<QAbstractButton*>(cancel) : ok);
    box.exec();
    if (buttons == MsgButtons::Ok)
        return Answer::Ok;
    return box.clickedButton() == ok ? Answer::Ok : Answer::Cancel;
}

void QtDialogs::showMessage(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, applicationTitle(), boxText(text), QMessageBox::NoButton, parent_);
    box.setDefaultButton(box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole));
    box.exec();
}

QString QtDialogs::inputBox(const QString& caption, const QString& prompt, const QString& preset) {
    QInputDialog dlg(parent_);
    dlg.setWindowTitle(caption);
    dlg.setLabelText(prompt);
    dlg.setTextValue(preset);
    dlg.setOkButtonText(QStringLiteral("OK"));
    dlg.setCancelButtonText(QStringLiteral("Отмена"));
    if (dlg.exec() == QDialog::Accepted)
        return dlg.textValue();
    return preset;
}

QString QtDialogs::secretInputBox(const QString& caption, const QString& prompt) {
    QInputDialog dlg(parent_);
    dlg.setWindowTitle(caption);
    dlg.setLabelText(prompt);
    dlg.setTextEchoMode(QLineEdit::Password);
    dlg.setOkButtonText(QStringLiteral("OK"));
    dlg.setCancelButtonText(QStringLiteral("Отмена"));
    if (dlg.exec() == QDialog::Accepted)
        return dlg.textValue();
    return QString();
}

std::optional<QString> QtDialogs::openFile(const QString& caption, const QString& dir, const QString& filter) {
    const QString f = QFileDialog::getOpenFileName(parent_, caption, dir, filter);
    if (f.isEmpty())
        return std::nullopt;
    return f;
}

std::optional<QString> QtDialogs::saveFile(const QString& caption, const QString& dir, const QString& filter) {
    const QString f = QFileDialog::getSaveFileName(parent_, caption, dir, filter);
    if (f.isEmpty())
        return std::nullopt;
    return f;
}

std::optional<WinColor> QtDialogs::chooseColor(WinColor initial) {
    const QColor c = QColorDialog::getColor(toQColor(initial), parent_);
    if (!c.isValid())
        return std::nullopt;
    return fromQColor(c);
}

std::optional<FontSpec> QtDialogs::chooseFont(const FontSpec& initial) {
    QFont f(initial.face, initial.points);
    f.setBold(initial.bold);
    f.setItalic(initial.italic);
    f.setUnderline(initial.underline);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, f, parent_);
    if (!ok)
        return std::nullopt;
    FontSpec out = initial;
    out.face = chosen.family();
    out.points = chosen.pointSize() > 0 ? chosen.pointSize() : initial.points;
    out.bold = chosen.bold();
    out.italic = chosen.italic();
    out.underline = chosen.underline();
    return out;
}

} // namespace torgal
