#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace tunetrawl {

enum class MessageIcon { None, Critical, Information, Exclamation, Question };

// The logic's only way to talk to the user besides the main view model. Every box is
// awaited, never run in a loop of its own: while it is up, the event loop goes on
// delivering notifications and timer ticks to the rest of the program. The window
// library shows modal boxes; tests use a scripted fake.
// Arguments are taken by value: the caller's texts may be gone when the box closes.
class Dialogs
{
public:
    virtual ~Dialogs() = default;
    virtual QCoro::Task<> message(QString title, MessageIcon icon, QString text) = 0;
    // true = Yes
    virtual QCoro::Task<bool> question(QString title, QString text) = 0;
    // std::nullopt when the user cancels
    virtual QCoro::Task<std::optional<QString>> input(QString title, QString prompt,
                                                      QString defaultText) = 0;
};

} // namespace tunetrawl
