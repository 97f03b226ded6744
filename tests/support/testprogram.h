#pragma once

#include "app/program.h"
#include "support/fakedesktop.h"
#include "support/fakedialogs.h"
#include "support/fakehttpconnection.h"

#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace tunetrawl {

// A whole program whose settings and files live in a temporary directory, answering
// its boxes from a script, with fake HTTP connections (scripted per slot) or real ones.
// Tests, the window tests and the benchmarks build their programs through it.
struct TestProgram
{
    enum class Connections { Fake, Real };

    explicit TestProgram(Connections kind = Connections::Fake,
                         QString serverHost = QStringLiteral("server.test:8080"));
    ~TestProgram();

    // Where the program's files live (its application directory), ending in "/".
    QString appDir() const { return dir.path() + QLatin1Char('/'); }
    QString settingsFile() const { return dir.filePath(QStringLiteral("settings.ini")); }
    // The environment to build a further program on the same files (a restart).
    Program::Environment environment();
    // Writes the engine list file the program reads at start-up: name, template, checked.
    void writeEngines(const QList<std::tuple<QString, QString, int>> &engines) const;

    // Only with fake connections.
    FakeHttpConnection &fake(int i) { return *fakes.at(size_t(i)); }

    QTemporaryDir dir;
    FakeDialogs dialogs;
    FakeDesktop desktop; // what the program hands to the desktop's "Open"
    std::vector<FakeHttpConnection *> fakes; // owned by the program
    QString serverHost;
    Connections kind;
    std::unique_ptr<Program> program;
};

} // namespace tunetrawl
