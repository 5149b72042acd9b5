/*
 * Sends blocking D-Bus requests to UDisks2 and turns each reply into a plain result struct.
 * FindBlock fetches the service's whole object tree in one call, decodes it and searches it for a
 * device number; Call invokes one method on an object path, such as the one FindBlock returned.
 * Both open a connection of their own and sort an error reply through FailureOf and Reason, so the
 * caller meets the same failure kinds from either.
 */
#include "platform/card_volume/udisks_bus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QMap>
#include <QVariantMap>
#include <atomic>

namespace zopt::platform {
namespace {

const QString kService = QStringLiteral("org.freedesktop.UDisks2");
const QString kRoot = QStringLiteral("/org/freedesktop/UDisks2");
const QString kBlock = QStringLiteral("org.freedesktop.UDisks2.Block");
const QString kFilesystem = QStringLiteral("org.freedesktop.UDisks2.Filesystem");
const QString kDrive = QStringLiteral("org.freedesktop.UDisks2.Drive");

using Interfaces = QMap<QString, QVariantMap>;
using ManagedObjects = QMap<QString, Interfaces>;

// Owns one private, named connection. Qt keeps connections in a process-wide table by name, so the
// name has to be released there, and the member destroyed, before the connection closes.
class ScopedConnection {
  public:
    explicit ScopedConnection(const std::string& address)
        : name_(NextName()), connection_(Connect(name_, address)) {}
    ~ScopedConnection() { QDBusConnection::disconnectFromBus(name_); }
    ScopedConnection(const ScopedConnection&) = delete;
    ScopedConnection& operator=(const ScopedConnection&) = delete;
    QDBusConnection& Get() { return connection_; }

  private:
    static QString NextName() {
        // A name still in Qt's table would return the existing connection, so each gets its own:
        // zopt-card-volume-0, then zopt-card-volume-1. The counter is atomic so that threads
        // cannot draw the same number.
        static std::atomic<int> counter{0};
        return QStringLiteral("zopt-card-volume-%1").arg(counter.fetch_add(1));
    }
    static QDBusConnection Connect(const QString& name, const std::string& address) {
        if (address.empty()) {
            return QDBusConnection::connectToBus(QDBusConnection::SystemBus, name);
        }
        return QDBusConnection::connectToBus(QString::fromStdString(address), name);
    }

    // Must stay declared before connection_: members are initialised in this order, and Connect
    // reads the name.
    QString name_;
    QDBusConnection connection_;
};

std::string Describe(const QDBusError& error) {
    return (error.name() + QStringLiteral(": ") + error.message()).toStdString();
}

// The reason a person can read: the message, which the disk service words for people; its
// error's name only when it gave none.
std::string Reason(const QDBusError& error) {
    return (error.message().isEmpty() ? error.name() : error.message()).toStdString();
}

// Sorts by Qt's error type first; errors for which Qt has no type are told by name. For example,
// org.freedesktop.DBus.Error.Spawn.ChildExited becomes kNotRunning, and whatever matches nothing
// counts as refused.
ServiceFailure FailureOf(const QDBusError& error) {
    switch (error.type()) {
        case QDBusError::ServiceUnknown:
            return ServiceFailure::kNotRunning;
        case QDBusError::NoReply:
        case QDBusError::Timeout:
        case QDBusError::TimedOut:
            return ServiceFailure::kNoAnswer;
        default:
            break;
    }
    // No one holds the service's name, or the bus could not start the service on demand.
    if (error.name() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner") ||
        error.name().startsWith(QLatin1String("org.freedesktop.DBus.Error.Spawn.")))
        return ServiceFailure::kNotRunning;
    return ServiceFailure::kRefused;
}

// Decodes a map of object paths to interfaces, each with its properties. The two outer maps are
// walked by hand, and Qt reads the innermost straight into a QVariantMap; each begin call needs
// its matching end, or the reading position is lost.
bool ReadManagedObjects(const QDBusMessage& reply, ManagedObjects* objects) {
    if (reply.arguments().size() != 1) return false;
    QVariant first = reply.arguments().at(0);
    if (!first.canConvert<QDBusArgument>()) return false;
    const QDBusArgument map = first.value<QDBusArgument>();
    // Tested before any reading, because the extraction below presumes exactly this shape.
    if (map.currentSignature() != QLatin1String("a{oa{sa{sv}}}")) return false;
    map.beginMap();
    while (!map.atEnd()) {
        QDBusObjectPath path;
        Interfaces interfaces;
        map.beginMapEntry();
        map >> path;
        map.beginMap();
        while (!map.atEnd()) {
            QString name;
            QVariantMap properties;
            map.beginMapEntry();
            map >> name >> properties;
            map.endMapEntry();
            interfaces.insert(name, properties);
        }
        map.endMap();
        map.endMapEntry();
        objects->insert(path.path(), interfaces);
    }
    map.endMap();
    return true;
}

// A missing property gives an empty string, which matches no object.
QString ObjectPathOf(const QVariant& value) {
    if (value.canConvert<QDBusObjectPath>()) return value.value<QDBusObjectPath>().path();
    return value.toString();
}

}  // namespace

BlockLookup UdisksBus::FindBlock(uint64_t device, int timeoutMs) {
    BlockLookup lookup;
    ScopedConnection bus(address_);
    if (!bus.Get().isConnected()) {
        lookup.why = Unreachable::kNoMessageBus;
        lookup.detail = Describe(bus.Get().lastError());
        return lookup;
    }
    QDBusMessage request = QDBusMessage::createMethodCall(
        kService, kRoot, QStringLiteral("org.freedesktop.DBus.ObjectManager"),
        QStringLiteral("GetManagedObjects"));
    QDBusMessage reply = bus.Get().call(request, QDBus::Block, timeoutMs);
    ManagedObjects objects;
    if (reply.type() != QDBusMessage::ReplyMessage) {
        const QDBusError error(reply);
        lookup.why = Unreachable::kNoAnswer;
        lookup.service = FailureOf(error);
        lookup.detail = Reason(error);
        return lookup;
    }
    if (!ReadManagedObjects(reply, &objects)) {
        lookup.why = Unreachable::kUnexpectedAnswer;
        lookup.detail = reply.signature().toStdString();
        return lookup;
    }
    // The service has answered, so the result moves from the default kUnreachable to kNoDevice
    // until a match is found.
    lookup.status = LookupStatus::kNoDevice;
    for (auto object = objects.cbegin(); object != objects.cend(); ++object) {
        auto block = object.value().find(kBlock);
        if (block == object.value().end()) continue;
        const QVariantMap& p = block.value();
        bool numberOk = false;
        uint64_t number = p.value(QStringLiteral("DeviceNumber")).toULongLong(&numberOk);
        // A block without a readable number converts to 0; numberOk keeps it from matching device
        // 0.
        if (!numberOk || number != device) continue;
        UdisksBlock& found = lookup.block;
        found.path = object.key();
        found.idType = p.value(QStringLiteral("IdType")).toString();
        found.idVersion = p.value(QStringLiteral("IdVersion")).toString();
        found.idLabel = p.value(QStringLiteral("IdLabel")).toString();
        found.hintSystem = p.value(QStringLiteral("HintSystem")).toBool();
        found.hasFilesystem = object.value().contains(kFilesystem);
        // The drive is a separate object in the same reply. If its path is not there, value()
        // gives empty maps and removable stays false.
        Interfaces drive = objects.value(ObjectPathOf(p.value(QStringLiteral("Drive"))));
        QVariantMap driveProperties = drive.value(kDrive);
        found.removable = driveProperties.value(QStringLiteral("Removable")).toBool() ||
                          driveProperties.value(QStringLiteral("MediaRemovable")).toBool();
        lookup.status = LookupStatus::kFound;
        break;
    }
    return lookup;
}

CallOutcome UdisksBus::Call(const QString& path, const QString& interface, const QString& method,
                            const QVariantList& arguments, int timeoutMs) {
    CallOutcome outcome;
    ScopedConnection bus(address_);
    QDBusMessage request = QDBusMessage::createMethodCall(kService, path, interface, method);
    request.setArguments(arguments);
    // Lets the service ask the user for a password instead of refusing at once.
    request.setInteractiveAuthorizationAllowed(true);
    // Waits without running an event loop, and the time the user spends on a password prompt
    // counts against timeoutMs; when it runs out, the error reply is sorted as kNoAnswer.
    QDBusMessage reply = bus.Get().call(request, QDBus::Block, timeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage) {
        outcome.ok = true;
        return outcome;
    }
    const QDBusError error(reply);
    // Kept apart from detail, which holds the name only when the message is empty.
    outcome.errorName = error.name();
    outcome.service = FailureOf(error);
    outcome.detail = Reason(error);
    return outcome;
}

}  // namespace zopt::platform
