#pragma once

#include "platform/dialogs.h"

#include <QList>
#include <QString>
#include <optional>

namespace tunetrawl {

// Records every dialog the logic shows and answers from a script.
class FakeDialogs final : public Dialogs
{
public:
    enum class Kind { Message, Question, Input };
    struct Shown
    {
        Kind kind;
        QString title;
        MessageIcon icon;
        QString text;
    };

    void message(const QString &title, MessageIcon icon, const QString &text) override;
    bool question(const QString &title, const QString &text) override;
    std::optional<QString> input(const QString &title, const QString &prompt,
                                 const QString &defaultText) override;

    // Answers used in order; when the script runs dry, questions answer No and inputs cancel.
    QList<bool> questionAnswers;
    QList<std::optional<QString>> inputAnswers;

    QList<Shown> shown;
    QStringList texts() const;
};

} // namespace tunetrawl
