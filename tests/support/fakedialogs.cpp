/*
 * Each dialog call appends a record to shown and finishes without waiting. Questions and inputs
 * take the next scripted answer, if there is one.
 */
#include "fakedialogs.h"

namespace tunetrawl {

QCoro::Task<> FakeDialogs::message(QString title, MessageIcon icon, QString text)
{
    shown.append({Kind::Message, title, icon, text});
    co_return;
}

QCoro::Task<bool> FakeDialogs::question(QString title, QString text)
{
    shown.append({Kind::Question, title, MessageIcon::Question, text});
    co_return questionAnswers.isEmpty() ? false : questionAnswers.takeFirst();
}

// The default text is not recorded; only the prompt goes into the record's text field.
QCoro::Task<std::optional<QString>> FakeDialogs::input(QString title, QString prompt, QString)
{
    shown.append({Kind::Input, title, MessageIcon::None, prompt});
    co_return inputAnswers.isEmpty() ? std::nullopt : inputAnswers.takeFirst();
}

QStringList FakeDialogs::texts() const
{
    QStringList out;
    for (const auto &s : shown)
        out << s.text;
    return out;
}

} // namespace tunetrawl
