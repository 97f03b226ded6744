#pragma once

#include "platform/mainview.h"
#include "platform/shellopen.h"

#include <QStringList>

namespace tunetrawl {

// Stands in for the desktop behind ShellOpen: records what it was asked to open (and
// whether the busy pointer was up meanwhile) and answers as told.
struct FakeDesktop
{
    QStringList opened;
    QList<bool> busyWhileOpening;
    ShellResult answer = ShellResult::Started;
    const MainView *view = nullptr;

    tunetrawl::ShellOpen::Opener opener()
    {
        return [this](QString target) { return open(this, std::move(target)); };
    }

private:
    static QCoro::Task<ShellResult> open(FakeDesktop *self, QString target)
    {
        self->opened << target;
        if (self->view)
            self->busyWhileOpening << self->view->busyCursor();
        co_return self->answer;
    }
};

} // namespace tunetrawl
