#pragma once

#include "platform/dialogs.h"

#include <QList>
#include <QString>
#include <optional>

namespace tunetrawl {

// Records every dialog the logic shows and answers from a script, at once.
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

    QCoro::Task<> message(QString title, MessageIcon icon, QString text) override;
    QCoro::Task<bool> question(QString title, QString text) override;
    QCoro::Task<std::optional<QString>> input(QString title, QString prompt,
                                              QString defaultText) override;

    // Answers used in order; when the script runs dry, questions answer No and inputs cancel.
    QList<bool> questionAnswers;
    QList<std::optional<QString>> inputAnswers;

    QList<Shown> shown;
    QStringList texts() const;
};

} // namespace tunetrawl
