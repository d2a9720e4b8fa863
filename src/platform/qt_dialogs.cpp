#include "platform/qt_dialogs.h"

#include "platform/colors.h"
#include "platform/text_width.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace torgal {

QString messageCaption(MsgKind kind) {
    switch (kind) {
    case MsgKind::Error:
        return QStringLiteral("Ошибка");
    case MsgKind::Warning:
        return QStringLiteral("Предупреждение");
    case MsgKind::Confirmation:
        return QStringLiteral("Подтверждение");
    case MsgKind::Information:
        return QStringLiteral("Информация");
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

// Gives the focus back once a box has gone: to the window it belonged to or, when the answer
// closed that window (a question before closing), to the nearest window under it that is still
// shown. Window managers usually do this themselves, but a window closed right after its box
// can leave nothing focused. Deferred to the event loop, so that such a closing is over first;
// nothing is done when a window has the focus or when the caller has shown a new window since
// (the find window after "Найти товар"), which takes the focus itself.
class FocusBack {
public:
    explicit FocusBack(QWidget* owner) {
        for (QWidget* w = owner; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
            chain_ << QPointer<QWidget>(w);
    }
    ~FocusBack() {
        QList<QPointer<QWidget>> shown;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                shown << QPointer<QWidget>(w);
        QTimer::singleShot(0, qApp, [chain = chain_, shown] {
            const QWidget* active = QApplication::activeWindow();
            if (active && active->isVisible())
                return;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && !w->testAttribute(Qt::WA_ShowWithoutActivating) && !shown.contains(w))
                    return;
            for (const QPointer<QWidget>& w : chain) {
                if (w && w->isVisible()) {
                    w->raise();
                    w->activateWindow();
                    return;
                }
            }
        });
    }
    FocusBack(const FocusBack&) = delete;
    FocusBack& operator=(const FocusBack&) = delete;

private:
    QList<QPointer<QWidget>> chain_;
};

// Wide enough for its title ("Новый пароль..." is wider than the box's field). The input dialog's
// layout sets its own minimum size, so the width is given as the starting size.
void fitTitle(QDialog& dlg) {
    const QSize hint = dlg.sizeHint();
    dlg.resize(std::max(hint.width(), titleBarWidth(dlg.windowTitle())), hint.height());
}

// A message box sizes itself to its text whenever it is shown: a spacer across its layout keeps
// it as wide as its title ("Предупреждение" over "Код 5 уже существует!").
void fitTitle(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    const QMargins m = grid->contentsMargins();
    const int width = titleBarWidth(box.windowTitle()) - m.left() - m.right();
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
}
} // namespace

QWidget* QtDialogs::owner() const {
    if (QWidget* active = QApplication::activeWindow(); active && active->isVisible())
        return active;
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible())
        return modal;
    return parent_;
}

Answer QtDialogs::message(MsgKind kind, const QString& text, MsgButtons buttons) {
    QWidget* asking = owner();
    const FocusBack back(asking);
    QMessageBox::Icon icon = QMessageBox::Information;
    switch (kind) {
    case MsgKind::Error:
        icon = QMessageBox::Critical;
        break;
    case MsgKind::Warning:
        icon = QMessageBox::Warning;
        break;
    case MsgKind::Confirmation:
        icon = QMessageBox::Question;
        break;
    case MsgKind::Information:
        icon = QMessageBox::Information;
        break;
    }
    QMessageBox box(icon, messageCaption(kind), boxText(text), QMessageBox::NoButton, asking);
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    QPushButton* cancel = nullptr;
    if (buttons == MsgButtons::OkCancel)
        cancel = box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(cancel ? static_cast<QAbstractButton*>(cancel) : ok);
    fitTitle(box);
    box.exec();
    if (buttons == MsgButtons::Ok)
        return Answer::Ok;
    return box.clickedButton() == ok ? Answer::Ok : Answer::Cancel;
}

void QtDialogs::showMessage(const QString& text) {
    QWidget* asking = owner();
    const FocusBack back(asking);
    QMessageBox box(QMessageBox::NoIcon, applicationTitle(), boxText(text), QMessageBox::NoButton, asking);
    box.setDefaultButton(box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole));
    fitTitle(box);
    box.exec();
}

QString QtDialogs::inputBox(const QString& caption, const QString& prompt, const QString& preset) {
    QWidget* asking = owner();
    const FocusBack back(asking);
    QInputDialog dlg(asking);
    dlg.setWindowTitle(caption);
    dlg.setLabelText(prompt);
    dlg.setTextValue(preset);
    dlg.setOkButtonText(QStringLiteral("OK"));
    dlg.setCancelButtonText(QStringLiteral("Отмена"));
    fitTitle(dlg);
    if (dlg.exec() == QDialog::Accepted)
        return dlg.textValue();
    return preset;
}

std::optional<QString> QtDialogs::secretInputBox(const QString& caption, const QString& prompt) {
    QWidget* asking = owner();
    const FocusBack back(asking);
    QInputDialog dlg(asking);
    dlg.setWindowTitle(caption);
    dlg.setLabelText(prompt);
    dlg.setTextEchoMode(QLineEdit::Password);
    dlg.setOkButtonText(QStringLiteral("OK"));
    dlg.setCancelButtonText(QStringLiteral("Отмена"));
    fitTitle(dlg);
    if (dlg.exec() == QDialog::Accepted)
        return dlg.textValue();
    return std::nullopt;
}

std::optional<QString> QtDialogs::openFile(const QString& caption, const QString& dir, const QString& filter) {
    QWidget* asking = owner();
    const FocusBack back(asking);
    const QString f = QFileDialog::getOpenFileName(asking, caption, dir, filter);
    if (f.isEmpty())
        return std::nullopt;
    return f;
}

std::optional<QString> QtDialogs::saveFile(const QString& caption, const QString& dir, const QString& filter) {
    QWidget* asking = owner();
    const FocusBack back(asking);
    const QString f = QFileDialog::getSaveFileName(asking, caption, dir, filter);
    if (f.isEmpty())
        return std::nullopt;
    return f;
}

std::optional<WinColor> QtDialogs::chooseColor(WinColor initial) {
    QWidget* asking = owner();
    const FocusBack back(asking);
    const QColor c = QColorDialog::getColor(toQColor(initial), asking);
    if (!c.isValid())
        return std::nullopt;
    return fromQColor(c);
}

std::optional<FontSpec> QtDialogs::chooseFont(const FontSpec& initial) {
    QWidget* asking = owner();
    const FocusBack back(asking);
    QFont f(initial.face, initial.points);
    f.setBold(initial.bold);
    f.setItalic(initial.italic);
    f.setUnderline(initial.underline);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, f, asking);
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
