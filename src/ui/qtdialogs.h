#pragma once

#include "platform/dialogs.h"

#include <QPointer>
#include <QWidget>

namespace tunetrawl {

// The dialog interface as the user sees it: modal message boxes and an input box,
// opened with open() and awaited, so no nested event loop runs while they are up.
class QtDialogs final : public Dialogs
{
public:
    explicit QtDialogs(QWidget *parent = nullptr);
    void setParent(QWidget *parent) { m_parent = parent; }

    QCoro::Task<> message(QString title, MessageIcon icon, QString text) override;
    QCoro::Task<bool> question(QString title, QString text) override;
    QCoro::Task<std::optional<QString>> input(QString title, QString prompt,
                                              QString defaultText) override;

private:
    QWidget *owner() const;

    // The window may close before the logic stops asking; the boxes then have no owner.
    QPointer<QWidget> m_parent;
};

} // namespace tunetrawl
