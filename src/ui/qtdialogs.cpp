#include "ui/qtdialogs.h"

#include "platform/events.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

namespace tunetrawl {

namespace {

struct IconMapping
{
    MessageIcon icon;
    QMessageBox::Icon boxIcon;
};

constexpr IconMapping IconTable[] = {
    {MessageIcon::None, QMessageBox::NoIcon},
    {MessageIcon::Critical, QMessageBox::Critical},
    {MessageIcon::Information, QMessageBox::Information},
    {MessageIcon::Exclamation, QMessageBox::Warning},
    {MessageIcon::Question, QMessageBox::Question},
};

QMessageBox::Icon boxIconFor(MessageIcon icon)
{
    for (const auto &row : IconTable)
        if (row.icon == icon)
            return row.boxIcon;
    return QMessageBox::NoIcon;
}

// Opens the dialog modally and suspends until it is closed, or destroyed with its owner.
// Returns the dialog's result code (QDialog::Rejected when it went away unanswered).
QCoro::Task<int> openAndWait(QDialog *dialog)
{
    const QPointer<QDialog> guard(dialog);
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setWindowModality(Qt::ApplicationModal);
    int result = QDialog::Rejected;
    QObject::connect(dialog, &QDialog::finished, dialog, [&result](int r) { result = r; });
    Wakeup wake;
    wake.on(dialog, &QDialog::finished);
    wake.on(dialog, &QObject::destroyed);
    dialog->open();
    co_await wake;
    if (guard)
        guard->deleteLater();
    co_return result;
}

} // namespace

QtDialogs::QtDialogs(QWidget *parent) : m_parent(parent) {}

QWidget *QtDialogs::owner() const
{
    // A box asked for while another window (the setup dialog) is in front belongs to it.
    if (QWidget *active = QApplication::activeWindow(); active && active->isVisible())
        return active;
    return m_parent;
}

QCoro::Task<> QtDialogs::message(QString title, MessageIcon icon, QString text)
{
    auto *box = new QMessageBox(boxIconFor(icon), title, text, QMessageBox::Ok, owner());
    co_await openAndWait(box);
}

QCoro::Task<bool> QtDialogs::question(QString title, QString text)
{
    auto *box = new QMessageBox(QMessageBox::Question, title, text,
                                QMessageBox::Yes | QMessageBox::No, owner());
    box->setDefaultButton(QMessageBox::Yes);
    // Esc and the close box answer No.
    box->setEscapeButton(QMessageBox::No);
    const QPointer<QMessageBox> guard(box);
    co_await openAndWait(box);
    // open() ends with the pressed button's role, not its standard button: ask the box.
    co_return guard && guard->clickedButton() == guard->button(QMessageBox::Yes);
}

QCoro::Task<std::optional<QString>> QtDialogs::input(QString title, QString prompt,
                                                     QString defaultText)
{
    auto *dialog = new QInputDialog(owner());
    dialog->setWindowTitle(title);
    dialog->setLabelText(prompt);
    dialog->setTextValue(defaultText);
    const QPointer<QInputDialog> guard(dialog);
    const int result = co_await openAndWait(dialog);
    if (!guard || result != QDialog::Accepted)
        co_return std::nullopt;
    co_return guard->textValue();
}

} // namespace tunetrawl
