#pragma once

#include <QString>
#include <optional>

namespace tunetrawl {

enum class MessageIcon { None, Critical, Information, Exclamation, Question };

// The logic's only way to talk to the user besides the main view model.
// The window library implements it with modal boxes; tests use a scripted fake.
class Dialogs
{
public:
    virtual ~Dialogs() = default;
    virtual void message(const QString &title, MessageIcon icon, const QString &text) = 0;
    // true = Yes
    virtual bool question(const QString &title, const QString &text) = 0;
    // std::nullopt when the user cancels
    virtual std::optional<QString> input(const QString &title, const QString &prompt,
                                         const QString &defaultText) = 0;
};

} // namespace tunetrawl
