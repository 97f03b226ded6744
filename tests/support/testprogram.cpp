/*
 * Builds a Program for tests inside a scratch directory. It can use fake HTTP connections, which
 * are gathered into fakes as the program creates them. Teardown stops any search that is still
 * running.
 */
#include "support/testprogram.h"

#include "platform/itemlist.h"
#include "search/searchrun.h"
#include "support/eventwait.h"

namespace tunetrawl {

TestProgram::TestProgram(Connections connections, QString host)
    : serverHost(std::move(host)), kind(connections)
{
    program = std::make_unique<Program>(environment(), dialogs);
}

TestProgram::~TestProgram()
{
    // Never leave a suspended run behind.
    if (program && program->search().isRunning()) {
        // The wait gives the run up to five seconds in the event loop to finish; its result is
        // ignored.
        program->search().stop();
        (void)waitUntil([this] { return !program->search().isRunning(); }, 5000);
    }
}

Program::Environment TestProgram::environment()
{
    Program::Environment env;
    env.settingsFile = settingsFile();
    env.paths.executableDir = dir.path();
    env.paths.userDataDir = dir.filePath(QStringLiteral("user"));
    env.paths.installedEngineList = dir.filePath(QStringLiteral("none.SRV"));
    env.serverHost = serverHost;
    env.openOnDesktop = desktop.opener();
    if (kind == Connections::Fake) {
        // Cleared on each call, so fakes lists only the connections made for the latest
        // environment. It keeps raw pointers, while ownership goes to the caller through the
        // returned unique_ptr.
        fakes.clear();
        env.makeConnection = [self = this](int index) {
            auto fake = std::make_unique<FakeHttpConnection>(index);
            self->fakes.push_back(fake.get());
            return fake;
        };
    }
    return env;
}

void TestProgram::writeEngines(const QList<std::tuple<QString, QString, int>> &engines) const
{
    ItemList list;
    // Each tuple is a name, an address and a checked state, and the list is saved as the engine
    // list file in the scratch directory.
    for (const auto &[name, address, checked] : engines)
        list.append(name, address, checked);
    list.save(dir.filePath(QStringLiteral("TuneTrawl.SRV")));
}

} // namespace tunetrawl
