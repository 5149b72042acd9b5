/*
 * Runs a message bus and a mock disk service as child processes and ends them again in the
 * destructors. The bus constructor reads the address that the daemon prints; the service
 * constructor takes that address, hands devices, errors and delays to the mock template as one
 * JSON argument and waits until the name is owned on the bus. A failed start is not thrown but
 * left as a text in error_, which a test has to look at first. The bus must outlive the services
 * on it, since their destructors ask it whether the name is free.
 */
#include "mock_udisks.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <sstream>

namespace zopt::test {
namespace {

const QString kServiceName = QStringLiteral("org.freedesktop.UDisks2");

// Waits until the service name is owned (or no longer owned) on the bus, up to 15 s.
bool WaitForName(const std::string& address, bool owned, QProcess* owner) {
    const QString connectionName = QStringLiteral("zopt-test-name-watch");
    bool reached = false;
    {
        // This handle has to be gone before disconnectFromBus below, because a connection stays
        // open as long as a QDBusConnection object refers to it; hence the inner block.
        QDBusConnection bus =
            QDBusConnection::connectToBus(QString::fromStdString(address), connectionName);
        QElapsedTimer clock;
        clock.start();
        while (bus.isConnected() && clock.elapsed() < 15000) {
            if (bus.interface()->isServiceRegistered(kServiceName).value() == owned) {
                reached = true;
                break;
            }
            // A service that ended (dbusmock missing, a fault in the template) never comes.
            if (owner) {
                // The wait for the process doubles as the 20 ms pause between two looks at the
                // bus; it returns true when the process has ended, and the result then stays
                // false.
                if (owner->waitForFinished(20)) break;
            } else {
                QThread::msleep(20);
            }
        }
    }
    QDBusConnection::disconnectFromBus(connectionName);
    return reached;
}

QJsonObject ToJson(const MockDevice& d) {
    QJsonObject o;
    o["name"] = QString::fromStdString(d.name);
    o["device_number"] = static_cast<qint64>(d.deviceNumber);
    o["id_type"] = QString::fromStdString(d.idType);
    o["id_version"] = QString::fromStdString(d.idVersion);
    o["id_label"] = QString::fromStdString(d.idLabel);
    o["hint_system"] = d.hintSystem;
    o["removable"] = d.removable;
    o["media_removable"] = d.mediaRemovable;
    o["filesystem"] = d.filesystem;
    return o;
}

// Debian's python3-dbusmock belongs to the system's interpreter, which another python3 earlier in
// PATH would not see.
QString Python() {
    const QString system = QStringLiteral("/usr/bin/python3");
    return QFile::exists(system) ? system : QStringLiteral("python3");
}

}  // namespace

PrivateBus::PrivateBus() {
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"),
                   QStringLiteral("--nopidfile"), QStringLiteral("--print-address")});
    if (!daemon_.waitForStarted(10000)) {
        error_ = "dbus-daemon did not start (install the dbus package): " +
                 daemon_.errorString().toStdString();
        return;
    }
    QByteArray line;
    QElapsedTimer clock;
    clock.start();
    // The address can arrive in pieces, so output is gathered until the newline, for about 10 s at
    // most or until the daemon ends.
    while (!line.contains('\n') && clock.elapsed() < 10000 &&
           daemon_.state() == QProcess::Running) {
        daemon_.waitForReadyRead(100);
        line += daemon_.readAllStandardOutput();
    }
    address_ = line.trimmed().toStdString();
    if (address_.empty()) {
        error_ = "dbus-daemon gave no address: " + daemon_.readAllStandardError().toStdString();
    }
}

PrivateBus::~PrivateBus() {
    if (daemon_.state() == QProcess::NotRunning) return;
    daemon_.terminate();
    if (!daemon_.waitForFinished(5000)) {
        daemon_.kill();
        daemon_.waitForFinished(5000);
    }
}

MockUdisks::MockUdisks(const PrivateBus& bus, const std::vector<MockDevice>& devices,
                       const MockBehaviour& behaviour)
    : busAddress_(bus.Address()) {
    if (busAddress_.empty()) {
        error_ = "no private bus: " + bus.Error();
        return;
    }
    QJsonObject parameters;
    // The template is given a file in this object's own temporary folder; Calls() reads the same
    // file back.
    parameters["record"] = QString::fromStdString(dir_.Join("calls"));
    QJsonArray deviceList;
    for (const auto& d : devices) deviceList.append(ToJson(d));
    parameters["devices"] = deviceList;
    QJsonObject errors;
    for (const auto& [method, name] : behaviour.errors) {
        errors[QString::fromStdString(method)] = QString::fromStdString(name);
    }
    parameters["errors"] = errors;
    QJsonObject delays;
    for (const auto& [method, seconds] : behaviour.delays) {
        delays[QString::fromStdString(method)] = seconds;
    }
    parameters["delays"] = delays;

    // setProcessEnvironment replaces the child's whole environment, so PATH and the rest are
    // carried over first. The address is then overwritten, because --session makes dbusmock
    // connect to the bus named there, which would otherwise be the desktop's.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QString::fromStdString(busAddress_));
    service_.setProcessEnvironment(environment);
    // Python reports a missing module on its error output; merged, it shows up in readAll below,
    // where that text decides which message is given.
    service_.setProcessChannelMode(QProcess::MergedChannels);
    service_.start(Python(),
                   {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--session"),
                    QStringLiteral("--template"), QStringLiteral(ZOPT_UDISKS2_MOCK_TEMPLATE),
                    QStringLiteral("--parameters"),
                    QString::fromUtf8(QJsonDocument(parameters).toJson(QJsonDocument::Compact))});
    if (!service_.waitForStarted(10000)) {
        error_ = "python3 did not start: " + service_.errorString().toStdString();
        return;
    }
    // A started interpreter does not yet answer calls; the owned name is what shows that the mock
    // is on the bus.
    if (!WaitForName(busAddress_, true, &service_)) {
        std::string output = service_.readAll().toStdString();
        error_ = output.find("No module named") != std::string::npos
                     ? "python3-dbusmock is missing (install it): " + output
                     : "the mock disk service did not come up: " + output;
    }
}

MockUdisks::~MockUdisks() {
    if (service_.state() != QProcess::NotRunning) {
        service_.terminate();
        if (!service_.waitForFinished(5000)) {
            service_.kill();
            service_.waitForFinished(5000);
        }
    }
    // The next test's service must not find the name still taken.
    if (!busAddress_.empty()) WaitForName(busAddress_, false, nullptr);
}

std::vector<std::string> MockUdisks::Calls() const {
    std::vector<std::string> calls;
    // The file is read afresh each time, so calls recorded later are seen only by asking again.
    std::istringstream in(ReadFile(dir_.Join("calls")));
    std::string line;
    while (std::getline(in, line)) calls.push_back(line);
    return calls;
}

}  // namespace zopt::test
