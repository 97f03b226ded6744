#include "ui/qtdialogs.h"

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

} // namespace

QtDialogs::QtDialogs(QWidget *parent) : m_parent(parent) {}

void QtDialogs::message(const QString &title, MessageIcon icon, const QString &text)
{
    QMessageBox box(boxIconFor(icon), title, text, QMessageBox::Ok, m_parent);
    box.exec();
}

bool QtDialogs::question(const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, m_parent);
    box.setDefaultButton(QMessageBox::Yes);
    // Esc and the close box answer No.
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

std::optional<QString> QtDialogs::input(const QString &title, const QString &prompt,
                                        const QString &defaultText)
{
    bool ok = false;
    const QString text =
        QInputDialog::getText(m_parent, title, prompt, QLineEdit::Normal, defaultText, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

} // namespace tunetrawl
