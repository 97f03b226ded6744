#include "fakedialogs.h"

namespace tunetrawl {

void FakeDialogs::message(const QString &title, MessageIcon icon, const QString &text)
{
    shown.append({Kind::Message, title, icon, text});
}

bool FakeDialogs::question(const QString &title, const QString &text)
{
    shown.append({Kind::Question, title, MessageIcon::Question, text});
    return questionAnswers.isEmpty() ? false : questionAnswers.takeFirst();
}

std::optional<QString> FakeDialogs::input(const QString &title, const QString &prompt,
                                          const QString &)
{
    shown.append({Kind::Input, title, MessageIcon::None, prompt});
    return inputAnswers.isEmpty() ? std::nullopt : inputAnswers.takeFirst();
}

QStringList FakeDialogs::texts() const
{
    QStringList out;
    for (const auto &s : shown)
        out << s.text;
    return out;
}

} // namespace tunetrawl
