#pragma once

#include "platform/dialogs.h"

#include <QPointer>
#include <QWidget>

namespace tunetrawl {

// The dialog interface as the user sees it: modal message boxes and an input box.
class QtDialogs final : public Dialogs
{
public:
    explicit QtDialogs(QWidget *parent = nullptr);

    void message(const QString &title, MessageIcon icon, const QString &text) override;
    bool question(const QString &title, const QString &text) override;
    std::optional<QString> input(const QString &title, const QString &prompt,
                                 const QString &defaultText) override;

private:
    // The window may close before the logic stops asking; the boxes then have no owner.
    QPointer<QWidget> m_parent;
};

} // namespace tunetrawl
